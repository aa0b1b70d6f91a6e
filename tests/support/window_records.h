#ifndef TESTS_SUPPORT_WINDOW_RECORDS_H
#define TESTS_SUPPORT_WINDOW_RECORDS_H

// The open windows written to a savegame's window section and read back,
// as a test of a window's record does it.

#include <string>

#include <gtest/gtest.h>

#include "dataobj/loadsave.h"
#include "gui/kelwin.h"

// Writes every open window's record to `path`; false if the writer failed.
inline bool write_window_records(const std::string &path, int mode = loadsave_t::binary, const char *version = "0.120.7")
{
	loadsave_t out;
	if(!out.wr_open(path.c_str(), mode, "test/", version)) {
		ADD_FAILURE() << "cannot write " << path;
		return false;
	}
	const bool written = rdwr_all_win(&out);
	EXPECT_EQ(out.close(), nullptr);
	return written;
}

// Reads the records of `path` and opens their windows; what rdwr_all_win
// answers.
inline bool read_window_records(const std::string &path)
{
	loadsave_t in;
	if(!in.rd_open(path.c_str())) {
		ADD_FAILURE() << "cannot read " << path;
		return false;
	}
	const bool ok = rdwr_all_win(&in);
	in.close();
	return ok;
}

#endif
