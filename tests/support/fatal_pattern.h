#ifndef TESTS_SUPPORT_FATAL_PATTERN_H
#define TESTS_SUPPORT_FATAL_PATTERN_H

#include <string>

// The text as a regular expression matching it literally (POSIX extended
// syntax, as death tests use it).
std::string regex_literal(const std::string &text);

// A death-test pattern for the fatal error reported by `who` with exactly
// this message: "FATAL ERROR: who - message" on a line of its own.
std::string fatal_pattern(const std::string &who, const std::string &message);

#endif
