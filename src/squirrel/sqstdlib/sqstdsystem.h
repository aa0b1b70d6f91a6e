#ifndef SQUIRREL_SQSTDLIB_SQSTDSYSTEM_H
#define SQUIRREL_SQSTDLIB_SQSTDSYSTEM_H

#include "squirrel/squirrel/squirrel.h"

// Registers clock, time and date in the table on top of the stack. Scripts
// get nothing else of the system: no environment, no commands, no files.
SQRESULT sqstd_register_systemlib(HSQUIRRELVM v);

#endif
