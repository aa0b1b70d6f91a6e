// Compiles arbitrary bytes as script source text and runs what compiles on
// a budget of instructions, with the error handlers installed. The compiler
// must answer every input with a compile error or a function, and running
// that function must end in a result or a script error: never a crash,
// undefined behaviour, a hang or memory left behind when the VM closes.
//
// Seeds: fuzz/corpus/sq_compile_fuzz/ (small scripts of every statement and
// expression form).

#include "script_fuzz_env.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	script_fuzz::vm_t vm;
	if(SQ_SUCCEEDED(sq_compilebuffer(vm.v, reinterpret_cast<const SQChar *>(data), SQInteger(size), "fuzz.nut",
	                                 SQTrue))) {
		vm.run_top();
	}
	return 0;
}
