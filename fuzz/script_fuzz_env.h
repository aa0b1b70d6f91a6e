#ifndef FUZZ_SCRIPT_FUZZ_ENV_H
#define FUZZ_SCRIPT_FUZZ_ENV_H

// A script VM for one fuzz input, set up as the game sets up its script
// instances: base, math, string and system libraries, the error handlers,
// and an allocation account with a limit, so that a script asking for huge
// blocks gets a script error instead of ending the run. Printed text and
// error reports are formatted into a buffer and dropped: formatting them is
// part of what the input exercises.

#include "squirrel/squirrel/sqmem.h"
#include "squirrel/sqstdlib/sqstdaux.h"
#include "squirrel/sqstdlib/sqstdmath.h"
#include "squirrel/sqstdlib/sqstdstring.h"
#include "squirrel/sqstdlib/sqstdsystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace script_fuzz {

// Instructions one run of fuzzed code may take.
constexpr SQInteger RUN_BUDGET = 10000;
// Bytes one input's VM may hold.
constexpr SQUnsignedInteger MEMORY_LIMIT = SQUnsignedInteger(64) << 20;

inline void __attribute__((format(printf, 2, 3))) print_nowhere(HSQUIRRELVM, const SQChar *fmt, ...)
{
	char buf[512];
	va_list vl;
	va_start(vl, fmt);
	vsnprintf(buf, sizeof(buf), fmt, vl);
	va_end(vl);
}

class vm_t {
public:
	vm_t() : _scope(&_account)
	{
		_account.limit = MEMORY_LIMIT;
		v = sq_open(1024);
		if(!v) {
			abort();
		}
		sq_setprintfunc(v, print_nowhere, print_nowhere);
		sqstd_seterrorhandlers(v);
		sq_pushroottable(v);
		sqstd_register_mathlib(v);
		sqstd_register_stringlib(v);
		sqstd_register_systemlib(v);
		sq_pop(v, 1);
	}
	~vm_t()
	{
		sq_close(v);
		// Everything the VM made must be given back when it closes.
		if(_account.used != 0) {
			fprintf(stderr, "script VM closed with %llu bytes still held\n", (unsigned long long)_account.used);
			abort();
		}
	}
	vm_t(const vm_t &) = delete;
	vm_t &operator=(const vm_t &) = delete;

	// Runs the closure on top with the root table as `this` on a budget
	// that raises an error when spent; pops the closure. The stack must be
	// as it was before the closure was pushed.
	void run_top()
	{
		const SQInteger top = sq_gettop(v) - 1;
		sq_pushroottable(v);
		sq_call_restricted(v, 1, SQFalse, SQTrue, RUN_BUDGET);
		sq_settop(v, top);
		sq_collectgarbage(v);
	}

	HSQUIRRELVM v;

private:
	SQAllocAccount _account;
	SQAllocScope _scope;
};

} // namespace script_fuzz

#endif
