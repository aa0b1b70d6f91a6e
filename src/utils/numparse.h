#ifndef UTILS_NUMPARSE_H
#define UTILS_NUMPARSE_H

// Integers read from text, one routine per rule for a value that does not
// fit. Both read alike whatever the process locale: optional white space
// (space, \t \n \v \f \r), an optional "+" or "-", then digits; reading stops
// at the first character that is no digit, or at `end` (null: at the
// terminator). `stop`, when given, receives where reading stopped: behind the
// last digit, or `p` itself when there is no digit, as strtol does.

#include "../keltypes.h"

// Decimal, modulo 2^32 (a "-" negates modulo 2^32): "4294967297" gives 1 and
// "-1" gives 4294967295, the bits atoi gives where it does not overflow.
// No digits give 0.
uint32 parse_wrapping_u32(const char *p, const char *end = nullptr, const char **stop = nullptr);

// The value, held at `lo` or `hi` when beyond them (lo <= hi). `base` 10, or 0
// for the C prefixes: "0x" hexadecimal, a leading "0" octal, decimal
// otherwise ("0x" without a hexadecimal digit behind it is the number 0,
// stopping at the "x"). No digits give 0 (held into [lo, hi]).
sint64 parse_saturating(const char *p, sint64 lo, sint64 hi, const char **stop = nullptr, int base = 10, const char *end = nullptr);

// The value of a hexadecimal digit (either case), -1 for any other character.
int hex_digit_value(char c);

#endif
