// Formats with the string library's format: the format string is the input
// up to its first zero byte, the arguments are decoded from the bytes after
// it (a kind byte, then its payload). Every format must give a text whose
// length is the one reported, or a script error: never a read or write
// outside the arguments or the output buffer.
//
// Seeds: fuzz/corpus/sq_format_fuzz/.

#include "script_fuzz_env.h"

#include <cstdint>
#include <cstring>

namespace {

struct reader_t {
	const uint8_t *p;
	const uint8_t *end;

	bool more() const { return p < end; }
	uint8_t byte() { return p < end ? *p++ : 0; }
	void take(void *dest, size_t n)
	{
		memset(dest, 0, n);
		size_t k = size_t(end - p) < n ? size_t(end - p) : n;
		memcpy(dest, p, k);
		p += k;
	}
};

// Pushes one argument; arguments of every kind the format may meet.
void push_argument(HSQUIRRELVM v, reader_t &r)
{
	switch(r.byte() % 8) {
		case 0: {
			int64_t i;
			r.take(&i, sizeof(i));
			sq_pushinteger(v, i);
			break;
		}
		case 1: {
			float f;
			r.take(&f, sizeof(f));
			sq_pushfloat(v, f);
			break;
		}
		case 2: {
			// a string of up to 255 bytes, zero bytes included
			size_t n = r.byte();
			if(n > size_t(r.end - r.p)) {
				n = size_t(r.end - r.p);
			}
			sq_pushstring(v, reinterpret_cast<const SQChar *>(r.p), SQInteger(n));
			r.p += n;
			break;
		}
		case 3: sq_pushbool(v, r.byte() & 1); break;
		case 4: sq_pushnull(v); break;
		case 5: sq_newtable(v); break;
		case 6: sq_newarray(v, r.byte()); break;
		default: {
			// a small integer, the common width and precision argument
			sq_pushinteger(v, int8_t(r.byte()));
			break;
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	script_fuzz::vm_t vm;
	HSQUIRRELVM v = vm.v;
	const uint8_t *zero = static_cast<const uint8_t *>(memchr(data, 0, size));
	const size_t flen = zero ? size_t(zero - data) : size;
	reader_t r = { zero ? zero + 1 : data + size, data + size };

	const SQInteger base = sq_gettop(v);
	sq_pushroottable(v);
	sq_pushstring(v, reinterpret_cast<const SQChar *>(data), SQInteger(flen));
	const SQInteger fidx = sq_gettop(v);
	for(int n = 0; n < 32 && r.more(); n++) {
		push_argument(v, r);
	}
	SQInteger len = -1;
	SQChar *out = nullptr;
	if(SQ_SUCCEEDED(sqstd_format(v, fidx, &len, &out))) {
		if(len < 0 || !out) {
			abort();
		}
		// Touch every byte reported, so that ASan sees a short buffer.
		volatile SQChar sink = 0;
		for(SQInteger i = 0; i < len; i++) {
			sink = sink ^ out[i];
		}
	}
	sq_settop(v, base);
	return 0;
}
