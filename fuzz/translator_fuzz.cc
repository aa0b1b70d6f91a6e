// Loads a language file (as the program's base file of a language and again
// as a pakset's text file, so both readers and both encodings' paths run)
// and formats every translation that the format check accepted with
// arguments of the types its key's format reads. The check must accept only
// what the formatter really does with those arguments: a read of an
// argument that was not passed, a write through one (%n), or a text that
// does not end where it is reported to end is a fault.
//
// Seeds: fuzz/corpus/translator_fuzz/, written by tools/mkformatseeds.
// Run with -detect_leaks=0: the loaded languages stay, as in the program.

#include "format_fuzz_env.h"

#include <cstdarg>
#include <cwchar>
#include <sys/stat.h>

#include "dataobj/environment.h"
#include "dataobj/translator.h"
#include "utils/cbuffer.h"

namespace {

// Read-only, so that a write through an argument faults.
const char text_argument[] = "Text";
const wchar_t wide_argument[] = L"Wide";

// What the slots behind the passed arguments hold: an address that faults
// when it is read or written through.
const unsigned long long NOT_PASSED = 0x4B4B4B4B4B4B4B4Bull;

#if defined(__x86_64__) && defined(__linux__)

// The arguments of a variadic call as the x86-64 System V convention passes
// them once the registers are used up: in order in 8-byte slots, a long
// double in a 16-byte aligned slot of 16 bytes. A va_list that has used up
// its registers reads exactly these, so a format is given arguments of the
// types of a mask built at run time.
struct va_list_fields_t
{
	unsigned gp_offset;
	unsigned fp_offset;
	void *overflow_arg_area;
	void *reg_save_area;
};
static_assert(sizeof(va_list) == sizeof(va_list_fields_t), "the x86-64 System V va_list");

void format_with_mask(const char *format, const char *mask, int count)
{
	alignas(16) unsigned char area[16 * (cbuffer_t::MAX_PARAMS + 1)] = {};
	size_t at = 0;
	for(int i = 0; i < count; i++) {
		switch(mask[i]) {
			case 'c': { const long long v = 'x'; memcpy(area + at, &v, 8); at += 8; break; }
			case 'i': { const long long v = -1234567; memcpy(area + at, &v, 8); at += 8; break; }
			case 'l': { const long long v = -123456789012345ll; memcpy(area + at, &v, 8); at += 8; break; }
			case 'f': { const double v = 1.5e300; memcpy(area + at, &v, 8); at += 8; break; }
			case 'L': {
				at = (at + 15) & ~(size_t)15;
				const long double v = 2.5e-4000l;
				memcpy(area + at, &v, sizeof(v));
				at += 16;
				break;
			}
			case 's': { const char *v = text_argument; memcpy(area + at, &v, 8); at += 8; break; }
			case 'S': { const wchar_t *v = wide_argument; memcpy(area + at, &v, 8); at += 8; break; }
			default: { const void *v = area; memcpy(area + at, &v, 8); at += 8; break; }
		}
	}
	for(; at + 8 <= sizeof(area); at += 8) {
		memcpy(area + at, &NOT_PASSED, 8);
	}
	va_list args;
	const va_list_fields_t fields = { 48, 176, area, area };
	memcpy(&args[0], &fields, sizeof(fields));
	cbuffer_t buf;
	buf.vprintf(format, args);
	if(strlen(buf.get_str()) != buf.len()) {
		abort();
	}
}

#else

void format_with_mask(const char *, const char *, int)
{
}

#endif

void set_up()
{
	static bool done = false;
	if(done) {
		return;
	}
	done = true;
	const std::string &dir = format_fuzz::folder();
	if(dir.size() >= sizeof(env_t::program_dir) || mkdir((dir + "text").c_str(), 0700) != 0) {
		abort();
	}
	strcpy(env_t::program_dir, dir.c_str());
	env_t::user_dir = env_t::program_dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	set_up();
	format_fuzz::write_plain(format_fuzz::folder() + "text/en.tab", data, size);
	// Loading works in the program folder; the caller's folder comes back.
	char cwd[4096];
	if(getcwd(cwd, sizeof(cwd)) == nullptr) {
		abort();
	}
	bool loaded = true;
	try {
		translator::load("");
	}
	catch(const format_fuzz::fatal_exit_t &) {
		loaded = false;
	}
	if(chdir(cwd) != 0) {
		abort();
	}
	if(!loaded) {
		return 0;
	}
	for(int lang = 0; lang < translator::get_language_count(); lang++) {
		const translator::lang_info &info = translator::get_langs()[lang];
		for(const auto &entry : info.texts) {
			char mask[cbuffer_t::MAX_PARAMS + 1] = {};
			cbuffer_t error;
			const int count = cbuffer_t::get_format_mask(entry.key.c_str(), mask, error);
			if(count > 0) {
				format_with_mask(entry.value.c_str(), mask, count);
			}
		}
	}
	return 0;
}
