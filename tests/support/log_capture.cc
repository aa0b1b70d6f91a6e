/*
 * Swaps the global log pointer and level in the constructor, and answers queries by reading the
 * file again.
 */
#include "support/log_capture.h"

#include "dataobj/environment.h"


log_capture_t::log_capture_t() :
	path(dir.file("log.txt")),
	log(new log_t(path.c_str(), true, true, false, nullptr, nullptr)),
	previous(dbg),
	previous_level(env_t::verbose_debug)
{
	dbg = log.get();
	env_t::verbose_debug = 4;
}


log_capture_t::~log_capture_t()
{
	// Runs before the member log is destroyed, so dbg does not point at a deleted log.
	dbg = previous;
	env_t::verbose_debug = previous_level;
}


std::string log_capture_t::text() const
{
	return temp_dir_t::read(path);
}


int log_capture_t::count(const std::string &part) const
{
	const std::string all = text();
	int n = 0;
	for(size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size())) {
		n++;
	}
	return n;
}
