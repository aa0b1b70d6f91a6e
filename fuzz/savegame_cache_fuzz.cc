// Reads the input as the savegame chooser's cache file "save/_cached.xml".
// Whatever it holds, reading must end with an empty cache or a cache of
// sound records (a size of at least 0), never with a fatal error: the fatal
// hook's exception is not caught here, so it ends the run as a finding. A
// cache that was read is written again and must read back to the same
// records.
//
// The first byte selects the compression (see format_fuzz_env.h): a
// compressed file is no cache and must give nothing. Seeds:
// fuzz/corpus/savegame_cache_fuzz/, written by tools/mkformatseeds.

#include "format_fuzz_env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "gui/loadsave_frame.h"

namespace {

struct seen_t
{
	std::string pak;
	sint64 modified;
	sint32 size;
	bool operator==(const seen_t &o) const { return pak == o.pak && modified == o.modified && size == o.size; }
};

std::map<std::string, seen_t> records(const loadsave_frame_t::cache_t &table)
{
	std::map<std::string, seen_t> m;
	for(const auto &n : table) {
		if(n.value->size < 0) {
			abort();
		}
		m[n.key.c_str()] = { n.value->pak_name.c_str(), n.value->modified, n.value->size };
	}
	return m;
}

} // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// The chooser's files lie in "save/" below the working folder: the
	// input is read in the private folder, and the fuzzer's own (relative)
	// paths count again when it returns.
	const std::string &dir = format_fuzz::folder();
	const int back = open(".", O_RDONLY | O_DIRECTORY);
	if(back < 0 || chdir(dir.c_str()) != 0 || (mkdir("save", 0700) != 0 && errno != EEXIST)) {
		abort();
	}
	unlink(loadsave_frame_t::CACHE_READ_FILE);
	const uint8_t selector = format_fuzz::write_stream_input(loadsave_frame_t::CACHE_FILE, data, size);

	loadsave_frame_t::forget_cache();
	loadsave_frame_t::read_cache();
	const std::map<std::string, seen_t> first = records(loadsave_frame_t::get_cache());
	if(((selector & 3) == 1 || (selector & 3) == 2) && !first.empty()) {
		// a compressed file is no cache
		abort();
	}
	if(!first.empty()) {
		if(!loadsave_frame_t::write_cache_file(loadsave_frame_t::CACHE_FILE, loadsave_frame_t::get_cache(), false)) {
			abort();
		}
		loadsave_frame_t::forget_cache();
		loadsave_frame_t::read_cache();
		if(!(records(loadsave_frame_t::get_cache()) == first)) {
			abort();
		}
	}
	loadsave_frame_t::forget_cache();
	if(fchdir(back) != 0) {
		abort();
	}
	close(back);
	return 0;
}
