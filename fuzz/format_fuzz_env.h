#ifndef FUZZ_FORMAT_FUZZ_ENV_H
#define FUZZ_FORMAT_FUZZ_ENV_H

// What the targets of the file formats share: a private folder for the
// files an input is written to, a log that formats every line and shows
// none, and a fatal hook that ends the input instead of the run (a corrupt
// file may end the program: that is a clear answer, not a finding).
//
// The savegame stream targets take the first input byte as a selector:
//   bits 0-1  1: the rest is gzip-compressed before it is written,
//             2: the rest is bzip2-compressed, 0 and 3: written as it stands
//             (so real compressed files are read as they are);
//   bit 2     read through the double-buffered background reader;
//   bit 3     target's own choice (see the target).

#include <bzlib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "utils/log.h"

namespace format_fuzz {

struct fatal_exit_t {};

inline void throw_on_fatal(const char *)
{
	throw fatal_exit_t();
}

inline std::string &folder_name()
{
	static std::string dir;
	return dir;
}

inline void remove_folder()
{
	std::error_code ec;
	std::filesystem::remove_all(folder_name(), ec);
}

// The folder of this process's files, made on the first call and removed
// when the process exits; the log and the fatal hook are set up with it.
inline const std::string &folder()
{
	std::string &dir = folder_name();
	if(dir.empty()) {
		const char *base = getenv("TMPDIR");
		std::string d = std::string(base && *base ? base : "/tmp") + "/kel-format-fuzz-XXXXXX";
		if(mkdtemp(&d[0]) == nullptr) {
			abort();
		}
		dir = d + "/";
		atexit(remove_folder);
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
		log_t::fatal_hook = throw_on_fatal;
	}
	return dir;
}

inline void write_plain(const std::string &path, const uint8_t *data, size_t size)
{
	FILE *fp = fopen(path.c_str(), "wb");
	if(fp == nullptr || (size && fwrite(data, 1, size, fp) != size) || fclose(fp) != 0) {
		abort();
	}
}

inline void write_gzip(const std::string &path, const uint8_t *data, size_t size)
{
	gzFile gz = gzopen(path.c_str(), "wb");
	if(gz == nullptr || (size && gzwrite(gz, data, (unsigned)size) != (int)size) || gzclose(gz) != Z_OK) {
		abort();
	}
}

inline void write_bzip2(const std::string &path, const uint8_t *data, size_t size)
{
	FILE *fp = fopen(path.c_str(), "wb");
	if(fp == nullptr) {
		abort();
	}
	int error = BZ_OK;
	BZFILE *bz = BZ2_bzWriteOpen(&error, fp, 1, 0, 0);
	if(bz == nullptr || error != BZ_OK) {
		abort();
	}
	if(size) {
		BZ2_bzWrite(&error, bz, const_cast<uint8_t *>(data), (int)size);
	}
	BZ2_bzWriteClose(&error, bz, 0, nullptr, nullptr);
	if(error != BZ_OK || fclose(fp) != 0) {
		abort();
	}
}

// Writes a stream input (selector byte, then the data) to `path` as the
// selector says; returns the selector (0 for an empty input).
inline uint8_t write_stream_input(const std::string &path, const uint8_t *data, size_t size)
{
	const uint8_t selector = size ? data[0] : 0;
	const uint8_t *rest = size ? data + 1 : data;
	const size_t rest_size = size ? size - 1 : 0;
	switch(selector & 3) {
		case 1: write_gzip(path, rest, rest_size); break;
		case 2: write_bzip2(path, rest, rest_size); break;
		default: write_plain(path, rest, rest_size); break;
	}
	return selector;
}

} // namespace format_fuzz

#endif
