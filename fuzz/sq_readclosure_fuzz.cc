// Reads arbitrary bytes as a compiled-code stream. The reader must refuse
// every stream that is cut short or whose counts, objects or instructions
// do not make a function it can run safely; a stream it accepts is run on a
// budget of instructions, which must end in a result or a script error.
// Never a crash, undefined behaviour or memory left behind.
//
// Seeds: fuzz/corpus/sq_readclosure_fuzz/ (compiled forms of the compiler
// seeds, written by tools/mkscriptseeds).

#include "script_fuzz_env.h"

#include <cstdint>
#include <cstring>

namespace {

struct stream_t {
	const uint8_t *data;
	size_t size;
	size_t pos;
};

SQInteger read_bytes(SQUserPointer up, SQUserPointer dest, SQInteger n)
{
	stream_t *s = static_cast<stream_t *>(up);
	if(n < 0) {
		return -1;
	}
	size_t left = s->size - s->pos;
	size_t take = size_t(n) < left ? size_t(n) : left;
	if(take) {
		memcpy(dest, s->data + s->pos, take);
	}
	s->pos += take;
	return SQInteger(take);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	script_fuzz::vm_t vm;
	stream_t s = { data, size, 0 };
	const SQInteger top = sq_gettop(vm.v);
	if(SQ_SUCCEEDED(sq_readclosure(vm.v, read_bytes, &s))) {
		if(sq_gettop(vm.v) != top + 1 || sq_gettype(vm.v, -1) != OT_CLOSURE) {
			abort();
		}
		vm.run_top();
	}
	else if(sq_gettop(vm.v) != top) {
		abort();
	}
	return 0;
}
