#ifndef SQUIRREL_SQNUMBER_H
#define SQUIRREL_SQNUMBER_H

// Number texts independent of the process locale: a host that sets the
// user's locale must not turn 1.5 into "1,5" or parse "1.5" as 1.

#include "squirrel.h"

#include <cstddef>

// As strtod and strtoll, always with the "C" conventions.
double sq_strtod(const char *s, char **end);
SQInteger sq_strtoll(const char *s, char **end, int base);

// snprintf of one floating point value with the "C" decimal point; `fmt`
// is a constant of the engine holding one floating point conversion.
int sq_format_float(char *buf, size_t size, const char *fmt, double value) __attribute__((format(printf, 3, 0)));

#endif
