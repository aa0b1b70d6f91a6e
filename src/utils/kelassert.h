// KEL_ASSERT(cond, "reason") checks an internal invariant: something the code
// itself guarantees, never outside input (files, packets, scripts keep their
// own error paths in every build). On in debug and sanitizer builds, where a
// broken invariant is a fatal error through the log, naming the file, the
// line, the condition and the reason; off in release builds (NDEBUG), where
// the condition is compiled but not evaluated.
//
// KEL_ASSERT_ENABLED (0 or 1), when defined, overrides the choice. Like
// <cassert> the macro follows the settings of the last inclusion, so a file
// may include this header again after changing them.

#ifndef UTILS_KELASSERT_H
#define UTILS_KELASSERT_H

#include <cstdio>
#include <cstring>

#include "log.h"

// The fatal error of a failed KEL_ASSERT.
[[noreturn]] inline void kel_assert_failed(const char *file, int line, const char *condition, const char *reason)
{
	// The path from the source tree on: compilers give it as they were told.
	const char *src = nullptr;
	for(const char *p = strstr(file, "src/"); p; p = strstr(p + 1, "src/")) {
		src = p;
	}
	char where[256];
	snprintf(where, sizeof(where), "%s:%d", src ? src : file, line);
	dbg->fatal(where, "assertion \"%s\" failed: %s", condition, reason);
}

#endif

#undef KEL_ASSERT_ON_
#if defined(KEL_ASSERT_ENABLED)
#if KEL_ASSERT_ENABLED
#define KEL_ASSERT_ON_
#endif
#elif !defined(NDEBUG) || defined(KEL_SANITIZE_BUILD)
#define KEL_ASSERT_ON_
#endif

#undef KEL_ASSERT
#ifdef KEL_ASSERT_ON_
#define KEL_ASSERT(cond, reason) ((cond) ? (void)0 : kel_assert_failed(__FILE__, __LINE__, #cond, reason))
#else
#define KEL_ASSERT(cond, reason) ((void)sizeof(!(cond)), (void)sizeof(reason))
#endif
