#ifndef TESTS_SUPPORT_SAVEGAME_FILE_H
#define TESTS_SUPPORT_SAVEGAME_FILE_H

#include <functional>
#include <string>

#include "dataobj/loadsave.h"

// Writes a savegame stream to `path` in `mode` as a file of `version_text`
// ("0.99.4" for a file of version 99004), with `write` calling the records'
// primitives; then opens it again for reading and hands the stream to `read`.
// Fails the calling test (and returns false) when a step of the stream fails.
bool write_then_read(const std::string &path, int mode, const char *version_text,
	const std::function<void(loadsave_t &)> &write, const std::function<void(loadsave_t &)> &read);

#endif
