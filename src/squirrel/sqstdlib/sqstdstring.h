#ifndef SQUIRREL_SQSTDLIB_SQSTDSTRING_H
#define SQUIRREL_SQSTDLIB_SQSTDSTRING_H

#include "squirrel/squirrel/squirrel.h"

// Registers the class regexp and the string functions (format, printf, strip,
// lstrip, rstrip, split, escape, startswith, endswith) in the table on top of
// the stack; returns 1.
SQInteger sqstd_register_stringlib(HSQUIRRELVM v);

// Formats the string at stack index nformatstringidx with the arguments after
// it. The text lives in the VM's scratch pad until its next use.
SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger *outlen, SQChar **output);

#endif
