#ifndef TESTS_SUPPORT_SCRIPT_EVAL_H
#define TESTS_SUPPORT_SCRIPT_EVAL_H

// Reading a running script's values: an expression evaluated on the
// instance's main VM.

#include <string>

#include "script/script.h"

// The integer value of `expr`, or -12345 when it fails or is no integer.
inline SQInteger script_int(script_vm_t *script, const std::string &expr)
{
	HSQUIRRELVM vm = script->get_vm();
	const std::string text = "return (" + expr + ");";
	SQInteger i = -12345;
	if(SQ_SUCCEEDED(sq_compilebuffer(vm, text.data(), (SQInteger)text.size(), "expr", SQTrue))) {
		sq_pushroottable(vm);
		if(SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQTrue, SQTrue, 100000))) {
			sq_getinteger(vm, -1, &i);
			sq_poptop(vm);
		}
		sq_poptop(vm);
	}
	return i;
}

#endif
