#ifndef SQUIRREL_SQSTDLIB_SQSTDREX_H
#define SQUIRREL_SQSTDLIB_SQSTDREX_H

#include "squirrel/squirrel/squirrel.h"

// A small regular expression engine over byte strings. A repetition never
// gives back what it has consumed; alternatives are tried in order.

struct SQRex;

struct SQRexMatch {
	const SQChar *begin;  // null: the subexpression did not match
	SQInteger len;
};

// Deepest nesting of groups a pattern may have.
constexpr SQInteger SQREX_MAX_NESTING = 100;
// Matching steps one search or whole match may take before it gives up.
constexpr SQInteger SQREX_MAX_STEPS = 4000000;
// Deepest recursion of the matcher.
constexpr SQInteger SQREX_MAX_DEPTH = 1000;

// Compiles a zero-terminated pattern; null on failure, with the error text
// (a constant) in *error when error is given.
SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error);
void sqstd_rex_free(SQRex *exp);
// True when the expression matches the whole of text (up to its first zero).
SQBool sqstd_rex_match(SQRex *exp, const SQChar *text);
SQBool sqstd_rex_search(SQRex *exp, const SQChar *text, const SQChar **out_begin, const SQChar **out_end);
SQBool sqstd_rex_searchrange(SQRex *exp, const SQChar *text_begin, const SQChar *text_end,
	const SQChar **out_begin, const SQChar **out_end);
SQInteger sqstd_rex_getsubexpcount(SQRex *exp);
SQBool sqstd_rex_getsubexp(SQRex *exp, SQInteger n, SQRexMatch *subexp);
// True when the last search or whole match gave up because it took too many
// steps or recursed too deeply; its result then means nothing.
SQBool sqstd_rex_limitreached(SQRex *exp);

#endif
