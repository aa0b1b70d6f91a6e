#ifndef SQUIRREL_SQSTDLIB_SQSTDMATH_H
#define SQUIRREL_SQSTDLIB_SQSTDMATH_H

#include "squirrel/squirrel/squirrel.h"

// Registers the math functions, RAND_MAX and PI in the table on top of the
// stack.
SQRESULT sqstd_register_mathlib(HSQUIRRELVM v);

#endif
