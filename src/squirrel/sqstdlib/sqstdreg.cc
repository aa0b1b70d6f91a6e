// Entering a library's native functions into a table or class.

#include "sqstdreg.h"

void sqstd_register_functions(HSQUIRRELVM v, const SQRegFunction *funcs)
{
	for(const SQRegFunction *f = funcs; f->name; f++) {
		sq_pushstring(v, f->name, -1);
		sq_newclosure(v, f->f, 0);
		sq_setparamscheck(v, f->nparamscheck, f->typemask);
		sq_setnativeclosurename(v, -1, f->name);
		sq_newslot(v, -3, SQFalse);
	}
}
