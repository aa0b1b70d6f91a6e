/*
 * Takes a savegame through a full write and read cycle with the caller's callbacks, stopping at
 * the first stream step that fails.
 */
#include "savegame_file.h"

#include <gtest/gtest.h>

bool write_then_read(const std::string &path, int mode, const char *version_text,
	const std::function<void(loadsave_t &)> &write, const std::function<void(loadsave_t &)> &read)
{
	{
		// The inner scope destroys the writing stream before the same path is opened for reading.
		loadsave_t out;
		if(!out.wr_open(path.c_str(), mode, "pak/", version_text)) {
			ADD_FAILURE() << "cannot write " << path;
			return false;
		}
		write(out);
		if(const char *err = out.close()) {
			ADD_FAILURE() << "closing " << path << ": " << err;
			return false;
		}
	}
	loadsave_t in;
	if(!in.rd_open(path.c_str())) {
		ADD_FAILURE() << "cannot read " << path << ", error " << in.get_error();
		return false;
	}
	read(in);
	// Running out of data is checked only after the callback, which may by then have used
	// incomplete values.
	const bool complete = !in.had_short_read();
	EXPECT_TRUE(complete) << path << " ran out of data";
	return complete;
}
