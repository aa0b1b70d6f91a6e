#ifndef SQUIRREL_SQSTDLIB_SQSTDAUX_H
#define SQUIRREL_SQSTDLIB_SQSTDAUX_H

// Error reports of a VM, written line by line through its error function and
// marked up for the error window: "<error>" opens a report, "</error>" ends
// it.

#include "squirrel/squirrel/squirrel.h"

// Installs the compile-error and run-time error handlers.
void sqstd_seterrorhandlers(HSQUIRRELVM v);
// Writes the call-stack dump, from the caller of the running function on.
void sqstd_printcallstack(HSQUIRRELVM v);

void _sqstd_compiler_error(HSQUIRRELVM v, const SQChar *desc, const SQChar *source, SQInteger line,
                           SQInteger column);
SQInteger _sqstd_aux_printerror(HSQUIRRELVM v);

#endif
