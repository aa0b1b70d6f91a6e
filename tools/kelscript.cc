// Runs a script file with the base, math and system libraries, printing to
// standard output and error reports to standard error. Exit status 0 when
// the script ran to its end, 1 otherwise.

#include "squirrel/sqstdlib/sqstdaux.h"
#include "squirrel/sqstdlib/sqstdio.h"
#include "squirrel/sqstdlib/sqstdmath.h"
#include "squirrel/sqstdlib/sqstdstring.h"
#include "squirrel/sqstdlib/sqstdsystem.h"

#include <cstdarg>
#include <cstdio>

namespace {

void __attribute__((format(printf, 2, 3))) print_out(HSQUIRRELVM, const SQChar *fmt, ...)
{
	va_list vl;
	va_start(vl, fmt);
	vfprintf(stdout, fmt, vl);
	va_end(vl);
}

void __attribute__((format(printf, 2, 3))) print_err(HSQUIRRELVM, const SQChar *fmt, ...)
{
	va_list vl;
	va_start(vl, fmt);
	vfprintf(stderr, fmt, vl);
	va_end(vl);
	fputc('\n', stderr);
}

} // namespace

int main(int argc, char **argv)
{
	if(argc != 2) {
		fprintf(stderr, "usage: %s script.nut\n", argc > 0 ? argv[0] : "kelscript");
		return 2;
	}
	HSQUIRRELVM v = sq_open(1024);
	if(!v) {
		fprintf(stderr, "cannot create the script engine\n");
		return 1;
	}
	sq_setprintfunc(v, print_out, print_err);
	sqstd_seterrorhandlers(v);
	sq_pushroottable(v);
	sqstd_register_mathlib(v);
	sqstd_register_stringlib(v);
	sqstd_register_systemlib(v);
	sq_pop(v, 1);
	int status = 0;
	if(SQ_SUCCEEDED(sqstd_loadfile(v, argv[1], SQTrue))) {
		sq_pushroottable(v);
		// A budget no test script spends; a runaway loop still ends with an error.
		if(SQ_FAILED(sq_call_restricted(v, 1, SQFalse, SQTrue, SQInteger(1) << 36))) {
			status = 1;
		}
		sq_pop(v, 1);
	}
	else {
		const SQChar *err = "unknown error";
		sq_getlasterror(v);
		sq_getstring(v, -1, &err);
		fprintf(stderr, "%s: %s\n", argv[1], err);
		status = 1;
	}
	fflush(stdout);
	sq_close(v);
	return status;
}
