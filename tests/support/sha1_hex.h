#ifndef TESTS_SUPPORT_SHA1_HEX_H
#define TESTS_SUPPORT_SHA1_HEX_H

#include <string>

#include "utils/sha1.h"

// The digest of what went into `sha` as 40 lower-case hex digits, in the
// byte order SHA1::Result writes; the form golden digests are pinned in.
std::string sha1_hex(SHA1 &sha);

#endif
