#ifndef SQUIRREL_SQSTDLIB_SQSTDIO_H
#define SQUIRREL_SQSTDLIB_SQSTDIO_H

// Loading of script files: source text (plain, UTF-8 with a byte order
// mark, UCS-2 in either byte order) or compiled code. Scripts themselves get
// no file access; only the host loads files.

#include "squirrel/squirrel/squirrel.h"

// On success pushes the file's main function and returns 0; on failure
// pushes nothing and leaves the reason in the VM's last error.
SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar *filename, SQBool printerror);

#endif
