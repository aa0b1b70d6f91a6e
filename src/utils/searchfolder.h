#ifndef UTILS_SEARCHFOLDER_H
#define UTILS_SEARCHFOLDER_H

// Listing the files of a folder by extension. The names keep the folder's
// own order; nothing is sorted.

#include <string>

#include "../tpl/vector_tpl.h"

// Lists the entries of a folder whose names end in an extension: savegames
// for the file windows, pak files for the pak loader, language files for the
// translator. The names keep the order of the folder listing; nothing is
// sorted.
class searchfolder_t
{
public:
	typedef vector_tpl<char *>::const_iterator const_iterator;

	searchfolder_t() {}
	~searchfolder_t() { clear_list(); }
	searchfolder_t(const searchfolder_t &) = delete;
	searchfolder_t &operator=(const searchfolder_t &) = delete;

	// Lists the entries of the folder part of `filepath` (up to its last "/")
	// whose names end, compared without regard to ASCII case, in
	// - "." + `extension` when `filepath` ends in "/",
	// - the name part of `filepath` when it has a "." of its own,
	// - the name part + "." + `extension` otherwise;
	// with an empty `extension`, every entry is listed. The entries "." and
	// those beginning with ".." are left out. Folders are listed like files
	// (`only_directories` does not filter). With `prepend_path` each name
	// carries the folder part in front. Replaces the previous results and
	// returns their number; a folder that cannot be read gives none.
	int search(const std::string &filepath, const std::string &extension, bool only_directories, bool prepend_path);

	// `filepath` + "." + `extension` when `filepath` neither ends in "/" nor
	// has a "." after its last "/"; otherwise `filepath` unchanged.
	static std::string complete(const std::string &filepath, const std::string &extension);

	// Frees the results.
	void clear_list();

	const_iterator begin() const { return files.begin(); }
	const_iterator end() const { return files.end(); }

private:
	vector_tpl<char *> files;

	void add_entry(const std::string &path, const char *name, bool prepend_path);
};

#endif
