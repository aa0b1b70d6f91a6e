// Listing the files of a folder by extension, and completing a file name
// with its folder and extension.

#include "searchfolder.h"

#include <cstring>
#include <dirent.h>

#include "../kelmem.h"

namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }


// True when `name` ends in `ending`, ignoring ASCII case.
bool ends_with_nocase(const char *name, const std::string &ending)
{
	const size_t len = strlen(name);
	if(len < ending.size()) {
		return false;
	}
	const char *tail = name + len - ending.size();
	for(size_t i = 0; i < ending.size(); i++) {
		if(lower_ascii(tail[i]) != lower_ascii(ending[i])) {
			return false;
		}
	}
	return true;
}

}


std::string searchfolder_t::complete(const std::string &filepath, const std::string &extension)
{
	if(!filepath.empty() && filepath.back() == '/') {
		return filepath;
	}
	const size_t slash = filepath.rfind('/');
	const size_t dot = filepath.rfind('.');
	if(dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
		return filepath;
	}
	return filepath + "." + extension;
}


void searchfolder_t::clear_list()
{
	for(char *name : files) {
		guarded_free(name);
	}
	files.clear();
}


void searchfolder_t::add_entry(const std::string &path, const char *name, bool prepend_path)
{
	const size_t path_len = prepend_path ? path.size() : 0;
	const size_t name_len = strlen(name);
	char *entry = static_cast<char *>(xmalloc(path_len + name_len + 1));
	memcpy(entry, path.data(), path_len);
	memcpy(entry + path_len, name, name_len + 1);
	files.append(entry);
}


int searchfolder_t::search(const std::string &filepath, const std::string &extension, bool /*only_directories*/, bool prepend_path)
{
	clear_list();

	const size_t slash = filepath.rfind('/');
	const std::string path = slash == std::string::npos ? std::string() : filepath.substr(0, slash + 1);
	const std::string name = slash == std::string::npos ? filepath : filepath.substr(slash + 1);

	// The ending every listed name must have. A name part with a "." of its
	// own is the whole pattern, unless the part before its "." is "*"; an
	// empty ending lets every name pass.
	std::string ending;
	if(!extension.empty()) {
		const size_t dot = name.find('.');
		if(dot == std::string::npos) {
			ending = name + "." + extension;
		}
		else if(name.compare(0, dot, "*") == 0) {
			ending = name.substr(dot);
		}
		else {
			ending = name;
		}
	}

	DIR *dir = opendir((path + ".").c_str());
	if(dir == nullptr) {
		return 0;
	}
	while(const dirent *entry = readdir(dir)) {
		const char *entry_name = entry->d_name;
		if(entry_name[0] == '.' && (entry_name[1] == 0 || entry_name[1] == '.')) {
			continue;
		}
		if(ends_with_nocase(entry_name, ending)) {
			add_entry(path, entry_name, prepend_path);
		}
	}
	closedir(dir);
	return (int)files.get_count();
}
