// The growable text buffer: appending texts and numbers, printf with
// positional arguments, and the checks of format strings.

#include "cbuffer.h"

#include <cstdio>
#include <cstring>

#include "../kelmem.h"
#include "kelstring.h"
#include "numparse.h"

namespace {

const uint32 INITIAL_CAPACITY = 256;

// Positional formatting works through two process-wide buffers (main thread
// only): the plain format built from the positional conversions, and the
// argument texts that format produces, separated by ARG_SEPARATOR.
const size_t FORMAT_BUFFER_SIZE = 256;
const size_t ARGUMENT_BUFFER_SIZE = 16000;
const char ARG_SEPARATOR = '\001';
char plain_format[FORMAT_BUFFER_SIZE];
char argument_texts[ARGUMENT_BUFFER_SIZE];

// Positional argument numbers the formatter copies: a single digit. The
// format check refuses larger ones, so that what it accepts can be formatted.
const int MAX_POSITIONAL = 9;

// A field width or precision above this is refused in formats that are
// checked: a language file must not make a single conversion allocate
// gigabytes.
const long MAX_FIELD_WIDTH = 1024;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits, saturating instead of overflowing.
long read_number(const char *&p)
{
	if(!is_digit(*p)) {
		return 0;
	}
	return (long)parse_saturating(p, 0, 1000000, &p);
}

// One conversion of a printf format, parsed as the C library parses it, so
// that what a format is said to consume is what the formatter really reads.
// Only the conversions of the C standard are taken at their word; anything
// else behind a "%" is flagged, and the format check refuses it, because a
// C library reads such a spec in its own way (glibc prints "%0$" as text and
// runs the conversion behind it, for one).
struct conversion_t
{
	const char *spec;   // behind "%"
	const char *body;   // behind "%" or behind "%k$": flags, width, ... conversion
	const char *end;    // behind the conversion character
	int argno;          // k of "%k$"; 0 when not positional; -1 when k is 0 or too large
	char conv;          // the conversion character, 0 at the end of the text
	char type;          // argument type (see type_of), 0 when nothing is consumed
	bool literal_percent; // "%%", or flags followed by "%"
	bool star;          // a "*" width or precision (consumes an extra int)
	bool too_wide;      // width or precision above MAX_FIELD_WIDTH
	bool unknown;       // a letter the C library may or may not consume for
	bool writes;        // %n (and %N): writes through a pointer argument
	bool bare;          // "%" directly followed by its conversion character
	bool malformed;     // not a conversion whose reading is certain: refused
};

// Length modifiers of the C standard.
enum length_t { LEN_NONE, LEN_HH, LEN_H, LEN_L, LEN_LL, LEN_J, LEN_Z, LEN_T, LEN_BIG_L };

// The type class of a conversion letter with its length modifier:
// c (char), i (int), l (64-bit integer), f (double), L (long double),
// s (narrow text), S (wide text), p (pointer); 0 when nothing is consumed
// or the modifier does not go with the letter.
char type_of(char conv, length_t length)
{
	switch(conv) {
		case 'c':
			return length == LEN_NONE || length == LEN_L ? 'c' : 0;
		case 'C':
			return length == LEN_NONE ? 'c' : 0;
		case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
			if(length == LEN_BIG_L) {
				return 0;
			}
			return length == LEN_NONE || length == LEN_H || length == LEN_HH ? 'i' : 'l';
		case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
			return length == LEN_NONE || length == LEN_L ? 'f' : length == LEN_BIG_L ? 'L' : 0;
		case 's':
			return length == LEN_NONE ? 's' : length == LEN_L ? 'S' : 0;
		case 'S':
			return length == LEN_NONE ? 'S' : 0;
		case 'p':
			return length == LEN_NONE ? 'p' : 0;
		default:
			return 0;
	}
}

// Parses the conversion that starts at the "%" at `p`.
void parse_conversion(const char *p, conversion_t &c)
{
	c = conversion_t();
	p++;
	c.spec = p;
	if(*p == '%') {
		c.literal_percent = true;
		c.bare = true;
		c.body = p;
		c.end = p + 1;
		c.conv = '%';
		return;
	}
	const char *q = p;
	long number = read_number(q);
	if(q > p && *q == '$') {
		c.argno = (number >= 1 && number <= MAX_POSITIONAL) ? (int)number : -1;
		p = q + 1;
	}
	c.body = p;
	while(*p && strchr("-+ #0'I", *p)) {
		p++;
	}
	// The width, and after a '.' the precision: a '*' or a number.
	auto read_field_size = [&c](const char *&at) {
		if(*at == '*') {
			c.star = true;
			at++;
		}
		else if(read_number(at) > MAX_FIELD_WIDTH) {
			c.too_wide = true;
		}
	};
	read_field_size(p);
	if(*p == '.') {
		p++;
		read_field_size(p);
	}
	// At most one modifier, as the C library reads it: "%hld" is no "%ld".
	length_t length = LEN_NONE;
	switch(*p) {
		case 'h': length = p[1] == 'h' ? LEN_HH : LEN_H; break;
		case 'l': length = p[1] == 'l' ? LEN_LL : LEN_L; break;
		case 'j': length = LEN_J; break;
		case 'z': length = LEN_Z; break;
		case 't': length = LEN_T; break;
		case 'L': length = LEN_BIG_L; break;
		default: break;
	}
	if(length != LEN_NONE) {
		p += (length == LEN_HH || length == LEN_LL) ? 2 : 1;
	}
	c.conv = *p;
	c.end = *p ? p + 1 : p;
	c.bare = p == c.spec;
	const bool letter = (c.conv >= 'a' && c.conv <= 'z') || (c.conv >= 'A' && c.conv <= 'Z');
	if(c.conv == '%') {
		// "%5%" and the like: what a C library makes of them differs.
		c.literal_percent = true;
		c.malformed = true;
	}
	else if(c.conv == 'n' || c.conv == 'N') {
		c.writes = true;
	}
	else if(c.conv == 0) {
		// The text ends inside the conversion; a lone "%" at the end is
		// text in a text that is never used as a format, and judged so
		// by the check.
		c.malformed = !c.bare;
	}
	else if(letter) {
		c.type = type_of(c.conv, length);
		// %m prints the error text and reads nothing; other letters are
		// conversions of some C library or other, or will be.
		c.unknown = type_of(c.conv, LEN_NONE) == 0 && c.conv != 'm';
		// A known letter with a modifier that does not go with it, or a
		// positional %m.
		c.malformed = c.type == 0 && !c.unknown && (length != LEN_NONE || c.argno != 0);
	}
	else {
		// "%)" or "%7_" is printed as it stands and reads nothing; with a
		// length modifier or an argument number it is not understood.
		c.malformed = length != LEN_NONE || c.argno != 0;
	}
}

} // namespace


cbuffer_t::cbuffer_t() :
	capacity(INITIAL_CAPACITY),
	size(0),
	buf(static_cast<char *>(xmalloc(INITIAL_CAPACITY)))
{
	buf[0] = 0;
}


cbuffer_t::~cbuffer_t()
{
	guarded_free(buf);
}


cbuffer_t::cbuffer_t(const cbuffer_t &other) :
	capacity(0),
	size(0),
	buf(nullptr)
{
	copy(other);
}


cbuffer_t &cbuffer_t::operator=(const cbuffer_t &other)
{
	if(this != &other) {
		free();
		copy(other);
	}
	return *this;
}


void cbuffer_t::free()
{
	guarded_free(buf);
	buf = nullptr;
	capacity = 0;
	size = 0;
}


void cbuffer_t::copy(const cbuffer_t &other)
{
	if(other.buf == nullptr) {
		// A freed buffer copies as a new, empty one.
		capacity = INITIAL_CAPACITY;
		size = 0;
		buf = static_cast<char *>(xmalloc(capacity));
		buf[0] = 0;
		return;
	}
	capacity = other.capacity;
	size = other.size;
	buf = static_cast<char *>(xmalloc(capacity));
	memcpy(buf, other.buf, size + 1);
}


void cbuffer_t::clear()
{
	if(buf) {
		buf[0] = 0;
	}
	size = 0;
}


void cbuffer_t::extend(size_t n)
{
	if(buf != nullptr && capacity - size > n) {
		return;
	}
	const size_t free_space = capacity - size;
	const size_t needed = n + 1 - free_space;
	size_t new_capacity = (size_t)capacity + (needed > capacity ? needed : capacity);
	if(buf == nullptr && new_capacity < INITIAL_CAPACITY) {
		new_capacity = INITIAL_CAPACITY;
	}
	if(new_capacity > 0xFFFFFFFFu) {
		dbg->fatal("cbuffer_t::extend", "Text of %lu characters is too long.", (unsigned long)(size + n));
	}
	char *new_buf = static_cast<char *>(xmalloc(new_capacity));
	if(buf) {
		memcpy(new_buf, buf, size + 1);
		guarded_free(buf);
	}
	else {
		new_buf[0] = 0;
	}
	buf = new_buf;
	capacity = (uint32)new_capacity;
}


void cbuffer_t::append(const char *text)
{
	if(text == nullptr) {
		return;
	}
	append(text, strlen(text));
}


void cbuffer_t::append(const char *text, size_t n)
{
	if(text == nullptr) {
		return;
	}
	n = strnlen(text, n);
	extend(n);
	memcpy(buf + size, text, n);
	size += (uint32)n;
	buf[size] = 0;
}


void cbuffer_t::append(double value, int decimals)
{
	char number[NUMBER_TEXT_SIZE];
	number_to_string(number, value, decimals);
	append(number);
}


void cbuffer_t::printf(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vprintf(format, args);
	va_end(args);
}


void cbuffer_t::vprintf(const char *format, va_list args)
{
	if(format == nullptr) {
		return;
	}
	extend(0);

	// Positional formats go through our own formatter; a "%1$" that is only
	// text after a literal "%%" does not count.
	if(strstr(format, "%1$")) {
		for(const char *p = strchr(format, '%'); p; ) {
			conversion_t c;
			parse_conversion(p, c);
			if(c.argno == 1) {
				append_positional(format, args);
				return;
			}
			p = strchr(c.end, '%');
		}
	}

	// The argument list may be used twice (once more after growing), so each
	// attempt works on its own copy.
	for(int attempt = 0; attempt < 2; attempt++) {
		const size_t room = capacity - size;
		va_list ap;
		va_copy(ap, args);
		const int n = vsnprintf(buf + size, room, format, ap);
		va_end(ap);
		if(n < 0) {
			break;
		}
		if((size_t)n < room) {
			size += (uint32)n;
			return;
		}
		extend((size_t)n);
	}
	buf[size] = 0;
}


void cbuffer_t::append_positional(const char *format, va_list args)
{
	// 1. The conversion of the first use of each argument number, in order.
	const char *body_of[MAX_POSITIONAL + 1] = {};
	const char *end_of[MAX_POSITIONAL + 1] = {};
	for(const char *p = strchr(format, '%'); p; ) {
		conversion_t c;
		parse_conversion(p, c);
		if(c.argno != 0 && !c.literal_percent) {
			// Everything that would read differently from what the plain
			// format says is refused as a whole.
			if(c.argno < 0 || c.type == 0 || c.star || c.writes || c.malformed) {
				dbg->warning("cbuffer_t::vprintf", "Unusable positional conversion in format '%s'", format);
				buf[size] = 0;
				return;
			}
			if(body_of[c.argno] == nullptr) {
				body_of[c.argno] = c.body;
				end_of[c.argno] = c.end;
			}
		}
		p = c.conv ? strchr(c.end, '%') : nullptr;
	}
	int count = 0;
	while(count < MAX_POSITIONAL && body_of[count + 1]) {
		count++;
	}

	// 2. The plain format: one conversion per argument, separated.
	size_t length = 0;
	for(int k = 1; k <= count; k++) {
		const size_t body_length = end_of[k] - body_of[k];
		const size_t entry = (k > 1 ? 1 : 0) + 1 + body_length;
		if(length + entry >= FORMAT_BUFFER_SIZE) {
			dbg->warning("cbuffer_t::vprintf", "Format too long: '%s'", format);
			buf[size] = 0;
			return;
		}
		if(k > 1) {
			plain_format[length++] = ARG_SEPARATOR;
		}
		plain_format[length++] = '%';
		memcpy(plain_format + length, body_of[k], body_length);
		length += body_length;
	}
	plain_format[length] = 0;

	// 3. The argument texts.
	va_list ap;
	va_copy(ap, args);
	const int formatted = vsnprintf(argument_texts, ARGUMENT_BUFFER_SIZE, plain_format, ap);
	va_end(ap);
	if(formatted < 0 || (size_t)formatted >= ARGUMENT_BUFFER_SIZE) {
		buf[size] = 0;
		return;
	}
	const char *arg_text[MAX_POSITIONAL + 1] = {};
	size_t arg_length[MAX_POSITIONAL + 1] = {};
	{
		const char *p = argument_texts;
		const char *end = argument_texts + formatted;
		for(int k = 1; k <= count; k++) {
			// The last argument takes the rest, even if a text held a separator.
			const char *sep = k < count ? static_cast<const char *>(memchr(p, ARG_SEPARATOR, end - p)) : nullptr;
			const char *stop = sep ? sep : end;
			arg_text[k] = p;
			arg_length[k] = stop - p;
			p = sep ? sep + 1 : end;
		}
	}

	// 4. Copy the format with the argument texts in place of the positional
	// conversions, measuring first. An argument number that was not
	// formatted (a gap) gives nothing; a conversion without an argument
	// number stays as it is written.
	for(int pass = 0; pass < 2; pass++) {
		size_t n = 0;
		char *out = buf + size;
		for(const char *p = format; *p; ) {
			if(*p != '%') {
				const char *next = strchr(p, '%');
				const size_t run = next ? (size_t)(next - p) : strlen(p);
				if(pass) {
					memcpy(out + n, p, run);
				}
				n += run;
				p += run;
				continue;
			}
			conversion_t c;
			parse_conversion(p, c);
			const char *chunk = nullptr;
			size_t chunk_length = 0;
			if(c.literal_percent) {
				chunk = "%";
				chunk_length = 1;
			}
			else if(c.argno > 0) {
				if(c.argno <= count) {
					chunk = arg_text[c.argno];
					chunk_length = arg_length[c.argno];
				}
			}
			else {
				chunk = p;
				chunk_length = c.end - p;
			}
			if(pass && chunk_length) {
				memcpy(out + n, chunk, chunk_length);
			}
			n += chunk_length;
			p = c.end;
		}
		if(pass == 0) {
			extend(n);
		}
		else {
			size += (uint32)n;
			buf[size] = 0;
		}
	}
}


// --- the format check -------------------------------------------------------

int cbuffer_t::get_format_mask(const char *format, char *typemask, cbuffer_t &error)
{
	memset(typemask, 0, MAX_PARAMS);
	int found = 0;
	int highest = 0;
	bool positional = false;
	bool incomplete_end = false;
	for(const char *p = strchr(format, '%'); p; ) {
		conversion_t c;
		parse_conversion(p, c);
		p = c.conv ? strchr(c.end, '%') : nullptr;
		if(c.literal_percent && !c.malformed) {
			continue;
		}
		if(c.writes) {
			error.append("Conversion %n is not allowed.");
			return -1;
		}
		if(c.star) {
			error.append("Field width or precision '*' is not allowed.");
			return -1;
		}
		if(c.too_wide) {
			error.printf("Field width or precision above %ld is not allowed.", MAX_FIELD_WIDTH);
			return -1;
		}
		if(c.argno < 0) {
			error.append("Positional parameter out of range.");
			return -1;
		}
		if(c.unknown) {
			error.printf("Unknown conversion '%%%c'.", c.conv);
			return -1;
		}
		if(c.malformed) {
			if(c.conv == 0) {
				error.append("Incomplete conversion at the end.");
			}
			else {
				error.printf("Conversion '%%%.*s' is not understood.", (int)(c.end - c.spec), c.spec);
			}
			return -1;
		}
		if(c.type == 0) {
			// Not a conversion: printed as it stands, reads no argument.
			// A lone "%" at the end is only text while nothing is read.
			incomplete_end = c.conv == 0;
			continue;
		}
		int pos;
		if(c.argno != 0) {
			if(found > 0 && !positional) {
				error.append("Either all or no parameters have to be positional.");
				return -1;
			}
			positional = true;
			pos = c.argno - 1;
		}
		else {
			if(found > 0 && positional) {
				error.append("Either all or no parameters have to be positional.");
				return -1;
			}
			if(found >= MAX_PARAMS) {
				error.append("Too many parameters.");
				return -1;
			}
			pos = found;
		}
		// A repeated argument number is read with its first conversion.
		if(typemask[pos] == 0) {
			typemask[pos] = c.type;
		}
		found++;
		if(pos + 1 > highest) {
			highest = pos + 1;
		}
	}
	if(incomplete_end && highest > 0) {
		error.append("Incomplete conversion at the end.");
		return -1;
	}
	if(positional) {
		for(int i = 0; i < highest; i++) {
			if(typemask[i] == 0) {
				error.printf("Positional parameter %d not specified.", i + 1);
				return -1;
			}
		}
	}
	return highest;
}


bool cbuffer_t::check_format_strings(const char *master, const char *translated)
{
	if(master == nullptr || translated == nullptr) {
		return false;
	}
	static cbuffer_t error;
	error.clear();

	char master_tm[MAX_PARAMS + 1] = {};
	char translated_tm[MAX_PARAMS + 1] = {};
	const int master_count = get_format_mask(master, master_tm, error);
	if(master_count < 0) {
		dbg->warning("cbuffer_t::check_format_strings", "Broken master string '%s': %s", master, error.get_str());
		return false;
	}
	const int translated_count = get_format_mask(translated, translated_tm, error);
	if(translated_count < 0) {
		dbg->warning("cbuffer_t::check_format_strings", "Broken translation string '%s': %s", translated, error.get_str());
		return false;
	}
	if(translated_count == 0) {
		return true;
	}

	// The masks are printed, so unused positions must not end them early.
	for(int i = 0; i < MAX_PARAMS; i++) {
		if(master_tm[i] == 0) {
			master_tm[i] = ' ';
		}
		if(translated_tm[i] == 0) {
			translated_tm[i] = ' ';
		}
	}
	for(int i = 0; i < translated_count; i++) {
		if(master_tm[i] == ' ') {
			// This includes a master without any arguments: its translation
			// is meant to be shown as text, never used as a format.
			dbg->warning("cbuffer_t::check_format_strings", "Translation string '%s' has more parameters than master string '%s'", translated, master);
			return false;
		}
		if(master_tm[i] != translated_tm[i]) {
			dbg->warning("cbuffer_t::check_format_strings",
				"Parameter %d in translation string '%s' of '%s' has to be of type '%%%c' instead of '%%%c', Typemasks: Master = %s vs Translated = %s",
				i + 1, translated, master, master_tm[i], translated_tm[i], master_tm, translated_tm);
			return false;
		}
	}
	return true;
}
