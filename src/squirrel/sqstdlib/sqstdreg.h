#ifndef SQUIRREL_SQSTDLIB_SQSTDREG_H
#define SQUIRREL_SQSTDLIB_SQSTDREG_H

// Entering a library's native functions into the table or class on top of
// the stack.

#include "squirrel/squirrel/squirrel.h"

// Adds each function of the list (ended by an entry without a name) as a new
// slot of its name, with its parameter check and its name for call stacks.
void sqstd_register_functions(HSQUIRRELVM v, const SQRegFunction *funcs);

#endif
