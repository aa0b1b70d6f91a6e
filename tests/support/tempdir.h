#ifndef TESTS_SUPPORT_TEMPDIR_H
#define TESTS_SUPPORT_TEMPDIR_H

#include <string>

// A fresh, uniquely named folder below $TMPDIR (or /tmp), removed with all
// its contents when the object goes out of scope.
class temp_dir_t
{
public:
	temp_dir_t();
	~temp_dir_t();
	temp_dir_t(const temp_dir_t &) = delete;
	temp_dir_t &operator=(const temp_dir_t &) = delete;

	// Absolute path without a trailing "/"; empty when creation failed.
	const std::string &path() const { return dir; }
	// path() + "/" + name
	std::string file(const std::string &name) const;

	// Writes `content` to the file `name` below the folder; false on failure.
	bool write(const std::string &name, const std::string &content) const;
	// The whole content of a file (any path); empty when it cannot be read.
	static std::string read(const std::string &path);

private:
	std::string dir;
};

// Sets or unsets an environment variable for the lifetime of the object and
// restores the previous state afterwards.
class scoped_env_t
{
public:
	scoped_env_t(const char *name, const char *value); // value null: unset
	~scoped_env_t();
	scoped_env_t(const scoped_env_t &) = delete;
	scoped_env_t &operator=(const scoped_env_t &) = delete;

private:
	std::string name;
	std::string old_value;
	bool had_value;
};

// Makes a folder the working directory for the lifetime of the object and
// returns to the previous one afterwards.
class scoped_cwd_t
{
public:
	explicit scoped_cwd_t(const std::string &dir);
	~scoped_cwd_t();
	scoped_cwd_t(const scoped_cwd_t &) = delete;
	scoped_cwd_t &operator=(const scoped_cwd_t &) = delete;

private:
	std::string old_dir;
};

#endif
