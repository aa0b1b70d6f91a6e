/*
 * Holds guards for a temporary folder, an environment variable and the working directory. The
 * constructor makes the change and remembers what is needed to undo it in the destructor, so
 * nested guards must end in reverse order.
 */
#include "tempdir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

temp_dir_t::temp_dir_t()
{
	const char *base = getenv("TMPDIR");
	std::string templ = (base && *base) ? base : "/tmp";
	templ += "/kelvadore-test-XXXXXX";
	// mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated buffer.
	std::vector<char> buf(templ.begin(), templ.end());
	buf.push_back(0);
	if(mkdtemp(buf.data())) {
		std::error_code ec;
		// Symbolic links are resolved so that the path matches what the system reports as working
		// directory. If that fails, the name as created is kept.
		std::filesystem::path p = std::filesystem::canonical(buf.data(), ec);
		dir = ec ? std::string(buf.data()) : p.string();
	}
}


temp_dir_t::~temp_dir_t()
{
	if(!dir.empty()) {
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}
}


std::string temp_dir_t::file(const std::string &name) const
{
	return dir + "/" + name;
}


bool temp_dir_t::write(const std::string &name, const std::string &content) const
{
	FILE *f = fopen(file(name).c_str(), "wb");
	if(!f) {
		return false;
	}
	const bool ok = fwrite(content.data(), 1, content.size(), f) == content.size();
	// The file is closed even after a short write, and closing counts too, since buffered data may
	// fail only then.
	return fclose(f) == 0 && ok;
}


std::string temp_dir_t::read(const std::string &path)
{
	std::string out;
	FILE *f = fopen(path.c_str(), "rb");
	if(!f) {
		return out;
	}
	char buf[4096];
	size_t n;
	while((n = fread(buf, 1, sizeof(buf), f)) > 0) {
		out.append(buf, n);
	}
	fclose(f);
	return out;
}


scoped_env_t::scoped_env_t(const char *name_, const char *value) :
	name(name_)
{
	// A variable set to an empty text differs from an unset one, hence the separate flag. The old
	// value is copied before setenv can invalidate the pointer.
	const char *old = getenv(name_);
	had_value = old != nullptr;
	if(had_value) {
		old_value = old;
	}
	if(value) {
		setenv(name_, value, 1);
	}
	else {
		unsetenv(name_);
	}
}


scoped_env_t::~scoped_env_t()
{
	if(had_value) {
		setenv(name.c_str(), old_value.c_str(), 1);
	}
	else {
		unsetenv(name.c_str());
	}
}


scoped_cwd_t::scoped_cwd_t(const std::string &dir) : old_dir(std::filesystem::current_path().string())
{
	std::filesystem::current_path(dir);
}


scoped_cwd_t::~scoped_cwd_t()
{
	// The form with an error code does not throw, which would end the program from a destructor.
	std::error_code ignored;
	std::filesystem::current_path(old_dir, ignored);
}
