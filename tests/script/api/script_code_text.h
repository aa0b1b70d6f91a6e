#ifndef TESTS_SCRIPT_API_SCRIPT_CODE_TEXT_H
#define TESTS_SCRIPT_API_SCRIPT_CODE_TEXT_H

// The text a piece of code returns when it runs at the top level of a VM,
// with the root table as `this` and a budget of `budget` instructions:
// "<does not compile>" when it does not compile, "<no text>" when it fails
// or returns no string.

#include "squirrel/squirrel/squirrel.h"

#include <string>

inline std::string script_code_text(HSQUIRRELVM vm, const std::string &code, SQInteger budget = 1000000)
{
	std::string r = "<no text>";
	if(SQ_FAILED(sq_compilebuffer(vm, code.data(), (SQInteger)code.size(), "expr", SQTrue))) {
		return "<does not compile>";
	}
	sq_pushroottable(vm);
	if(SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQTrue, SQTrue, budget))) {
		const SQChar *s = nullptr;
		if(SQ_SUCCEEDED(sq_getstring(vm, -1, &s)) && s) {
			r = s;
		}
		sq_poptop(vm);
	}
	sq_poptop(vm);
	return r;
}

#endif
