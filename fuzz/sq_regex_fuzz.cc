// Compiles a regular expression and searches a subject with it. The input
// is the pattern up to its first zero byte and the subject after it (which
// may hold zero bytes); an input without a zero byte is searched for in
// itself. A pattern must compile or be refused with an error text; every
// search must end within the step limit, and every match and capture must
// lie inside the subject.
//
// Seeds: fuzz/corpus/sq_regex_fuzz/.

#include "squirrel/sqstdlib/sqstdrex.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Searches after a match that the harness follows in one subject.
const int MAX_SEARCHES = 16;

void check_inside(const char *p, const char *begin, const char *end)
{
	if(p < begin || p > end) {
		abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const char *bytes = reinterpret_cast<const char *>(data);
	const void *zero = memchr(data, 0, size);
	const std::string pattern(bytes, zero ? static_cast<const char *>(zero) - bytes : size);
	const std::string subject = zero ? std::string(bytes + pattern.size() + 1, size - pattern.size() - 1) : pattern;

	const SQChar *error = nullptr;
	SQRex *rex = sqstd_rex_compile(pattern.c_str(), &error);
	if(!rex) {
		if(!error || !*error) {
			abort();  // a refusal must say why
		}
		return 0;
	}
	const char *begin = subject.data();
	const char *end = begin + subject.size();
	const SQInteger nsub = sqstd_rex_getsubexpcount(rex);
	if(nsub < 1) {
		abort();
	}
	const char *from = begin;
	for(int n = 0; n < MAX_SEARCHES && from <= end; n++) {
		const char *mb = nullptr;
		const char *me = nullptr;
		if(!sqstd_rex_searchrange(rex, from, end, &mb, &me)) {
			break;
		}
		check_inside(mb, from, end);
		check_inside(me, mb, end);
		for(SQInteger i = 0; i < nsub; i++) {
			SQRexMatch m;
			if(!sqstd_rex_getsubexp(rex, i, &m)) {
				abort();
			}
			if(m.begin) {
				if(m.len < 0) {
					abort();
				}
				check_inside(m.begin, begin, end);
				check_inside(m.begin + m.len, m.begin, end);
			}
		}
		from = me > mb ? me : me + 1;
	}
	SQRexMatch none;
	if(sqstd_rex_getsubexp(rex, nsub, &none) || sqstd_rex_getsubexp(rex, -1, &none)) {
		abort();
	}
	// The whole-text match reads up to the first zero byte.
	sqstd_rex_match(rex, subject.c_str());
	sqstd_rex_free(rex);
	return 0;
}
