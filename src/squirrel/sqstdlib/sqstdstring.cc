// The string library of scripts: format, printf, strip, split, escape, the
// prefix and suffix tests, and the class regexp.

#include "sqstdstring.h"

#include "sqstdrex.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Native functions here read their arguments from the VM stack and return the number of results
// they pushed, or a negative value after raising an error. Formatting goes through do_format,
// which builds the text in a std::string, and sqstd_format, which copies it into the VM's scratch
// pad. A compiled expression hangs off its script instance as a user pointer: the constructor
// stores it, the methods fetch it through get_rex and the release hook frees it. Registration puts
// the tagged class and the plain functions into the table on top of the stack.
constexpr SQInteger MAX_FORMAT_LEN = 20;
// The limit is hit as soon as the third digit has been read, so a width or a precision has two
// digits at most: 99 passes, 100 is refused. This also bounds the buffer size computed from them.
constexpr SQInteger MAX_WFORMAT_LEN = 3;

// Fixed ASCII ranges, so the answer does not change with the C locale as that of isspace can.
bool is_space(int c) { return (c >= 9 && c <= 13) || c == 32; }
bool is_print(int c) { return c >= 32 && c <= 126; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The tag that marks the class regexp and its instances.
int rex_typetag;

// Appends one printf conversion; fmt holds only flags, digits, a point and
// the conversion, never script text.
template<typename T> void append_conversion(std::string &out, const char *fmt, T value, size_t bound)
{
	std::string buf(bound, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
	int n = snprintf(buf.data(), buf.size(), fmt, value);
#pragma GCC diagnostic pop
	if(n > 0) {
		// snprintf returns the length it wanted, which may exceed the buffer; then only bound - 1
		// characters were written before the terminator. Taking the length from n also keeps a
		// zero byte produced by %c.
		out.append(buf.data(), size_t(n) < bound ? size_t(n) : bound - 1);
	}
}

// Walks the format once, copying plain characters and giving each conversion the next stack
// argument. After an error out holds a partial text, which the caller has to drop.
SQInteger do_format(HSQUIRRELVM v, SQInteger nformatstringidx, std::string &out)
{
	const SQChar *format;
	SQInteger flen;
	if(SQ_FAILED(sq_getstringandsize(v, nformatstringidx, &format, &flen))) {
		return -1;
	}
	SQInteger nparam = nformatstringidx + 1;
	SQInteger top = sq_gettop(v);
	out.reserve(size_t(flen) + 2);
	SQInteger n = 0;
	while(n < flen) {
		if(format[n] != '%') {
			out.push_back(format[n]);
			n++;
			continue;
		}
		if(n + 1 < flen && format[n + 1] == '%') {
			out.push_back('%');
			n += 2;
			continue;
		}
		n++;
		if(nparam > top) {
			return sq_throwerror(v, "not enough parameters for the given format string");
		}
		SQInteger start = n;
		// strchr also finds the terminating zero of its own list, so a zero byte in the format has
		// to be excluded separately.
		while(n < flen && strchr("-+ #0", format[n]) && format[n] != '\0') {
			n++;
		}
		SQInteger width = 0, precision = 0;
		SQInteger wstart = n;
		while(n < flen && is_digit((unsigned char)format[n])) {
			width = width * 10 + (format[n] - '0');
			n++;
			if(n - wstart >= MAX_WFORMAT_LEN) {
				return sq_throwerror(v, "width format too long");
			}
		}
		if(n < flen && format[n] == '.') {
			n++;
			SQInteger pstart = n;
			while(n < flen && is_digit((unsigned char)format[n])) {
				precision = precision * 10 + (format[n] - '0');
				n++;
				if(n - pstart >= MAX_WFORMAT_LEN) {
					return sq_throwerror(v, "precision format too long");
				}
			}
		}
		if(n - start > MAX_FORMAT_LEN) {
			return sq_throwerror(v, "format too long");
		}
		if(n >= flen) {
			return sq_throwerror(v, "invalid format");
		}
		// The conversion is rebuilt from the parsed piece, so snprintf sees exactly one and never
		// a '*'. For "%5.2f" extra is 5 + 2 + 2 = 9.
		std::string fmt = "%";
		fmt.append(format + start, size_t(n - start));
		SQChar letter = format[n];
		size_t extra = size_t(width + precision + 2);
		switch(letter) {
			case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': {
				SQInteger i;
				if(SQ_FAILED(sq_getinteger(v, nparam, &i))) {
					return sq_throwerror(v, "integer expected for the specified format");
				}
				// The value is passed as long long, so the length modifier goes in before the
				// letter: "%5d" becomes "%5lld".
				fmt += "ll";
				fmt += letter;
				if(letter == 'd' || letter == 'i') {
					append_conversion(out, fmt.c_str(), (long long)i, 100 + extra);
				}
				else {
					append_conversion(out, fmt.c_str(), (unsigned long long)i, 100 + extra);
				}
				break;
			}
			case 'c': {
				SQInteger i;
				if(SQ_FAILED(sq_getinteger(v, nparam, &i))) {
					return sq_throwerror(v, "integer expected for the specified format");
				}
				fmt += letter;
				append_conversion(out, fmt.c_str(), int(i), 100 + extra);
				break;
			}
			case 'e': case 'E': case 'f': case 'g': case 'G': {
				SQFloat f;
				if(SQ_FAILED(sq_getfloat(v, nparam, &f))) {
					return sq_throwerror(v, "float expected for the specified format");
				}
				fmt += letter;
				// %f of the largest float needs about 40 digits before the point.
				append_conversion(out, fmt.c_str(), double(f), 100 + extra);
				break;
			}
			case 's': {
				const SQChar *s;
				SQInteger slen;
				if(sq_gettype(v, nparam) != OT_STRING || SQ_FAILED(sq_getstringandsize(v, nparam, &s, &slen))) {
					return sq_throwerror(v, "string expected for the specified format");
				}
				fmt += letter;
				// The output is no longer than the larger of string and width, so slen + extra
				// leaves room for the terminator. %s stops at a zero byte inside the string.
				append_conversion(out, fmt.c_str(), s, size_t(slen) + extra);
				break;
			}
			default:
				return sq_throwerror(v, "invalid format");
		}
		n++;
		nparam++;
	}
	return 0;
}

SQInteger string_format(HSQUIRRELVM v)
{
	SQChar *dest = nullptr;
	SQInteger length = 0;
	if(SQ_FAILED(sqstd_format(v, 2, &length, &dest))) {
		return -1;
	}
	sq_pushstring(v, dest, length);
	return 1;
}

SQInteger string_printf(HSQUIRRELVM v)
{
	SQChar *dest = nullptr;
	SQInteger length = 0;
	if(SQ_FAILED(sqstd_format(v, 2, &length, &dest))) {
		return -1;
	}
	SQPRINTFUNCTION print = sq_getprintfunc(v);
	if(print) {
		// Printed through "%s" so that percent signs in the finished text are not read as
		// conversions.
		print(v, "%s", dest);
	}
	return 0;
}

SQInteger strip_common(HSQUIRRELVM v, bool left, bool right)
{
	const SQChar *str;
	SQInteger len;
	sq_getstringandsize(v, 2, &str, &len);
	if(left && !right) {
		const SQChar *s = str;
		while(*s && is_space((unsigned char)*s)) {
			s++;
		}
		sq_pushstring(v, s, -1);
		return 1;
	}
	SQInteger b = 0;
	if(left) {
		while(b < len && str[b] && is_space((unsigned char)str[b])) {
			b++;
		}
	}
	SQInteger e = len;
	// Stopping at b keeps the range valid for a string of nothing but spaces, which gives an empty
	// string. For "  ab " b is 2 and e goes from 5 to 4, so two characters are pushed.
	while(e > b && is_space((unsigned char)str[e - 1])) {
		e--;
	}
	sq_pushstring(v, str + b, e - b);
	return 1;
}

SQInteger string_strip(HSQUIRRELVM v) { return strip_common(v, true, true); }
SQInteger string_lstrip(HSQUIRRELVM v) { return strip_common(v, true, false); }
SQInteger string_rstrip(HSQUIRRELVM v) { return strip_common(v, false, true); }

// Any one character of the third argument separates. Neighbouring separators give empty pieces,
// but one at the end adds none: "a,,b," split at "," gives "a", "" and "b". The walk ends at the
// first zero byte.
SQInteger string_split(HSQUIRRELVM v)
{
	const SQChar *str, *seps;
	SQInteger len, seplen;
	sq_getstringandsize(v, 2, &str, &len);
	sq_getstringandsize(v, 3, &seps, &seplen);
	if(seplen == 0) {
		return sq_throwerror(v, "empty separators string");
	}
	// The subject may be released by nothing here, but copy it as the pieces
	// are made while the stack changes.
	std::string subject(str, size_t(len));
	std::string separators(seps, size_t(seplen));
	sq_newarray(v, 0);
	size_t piece = 0;
	size_t i = 0;
	for(; i < subject.size() && subject[i] != '\0'; i++) {
		if(separators.find(subject[i]) != std::string::npos) {
			sq_pushstring(v, subject.data() + piece, SQInteger(i - piece));
			// The piece lies above the array, which is therefore at -2; appending pops the piece
			// and leaves the array on top.
			sq_arrayappend(v, -2);
			piece = i + 1;
		}
	}
	if(i > piece) {
		sq_pushstring(v, subject.data() + piece, SQInteger(i - piece));
		sq_arrayappend(v, -2);
	}
	return 1;
}

// Builds the escaped text but pushes it only if something was escaped; otherwise the original
// string is pushed again. A byte outside printable ASCII takes four characters, a backslash, x and
// two hex digits.
SQInteger string_escape(HSQUIRRELVM v)
{
	const SQChar *str;
	SQInteger len;
	sq_getstringandsize(v, 2, &str, &len);
	if(len == 0) {
		sq_push(v, 2);
		return 1;
	}
	std::string out;
	out.reserve(size_t(len) * 2);
	bool escaped = false;
	for(SQInteger i = 0; i < len; i++) {
		unsigned char c = (unsigned char)str[i];
		switch(c) {
			case 0: out += "\\0"; escaped = true; break;
			case '"': out += "\\\""; escaped = true; break;
			case '\'': out += "\\'"; escaped = true; break;
			case '\\': out += "\\\\"; escaped = true; break;
			default:
				if(is_print(c)) {
					out.push_back(char(c));
				}
				else {
					char buf[8];
					snprintf(buf, sizeof(buf), "\\x%02x", unsigned(c));
					out += buf;
					escaped = true;
				}
		}
	}
	if(!escaped) {
		sq_push(v, 2);
	}
	else {
		sq_pushstring(v, out.data(), SQInteger(out.size()));
	}
	return 1;
}

SQInteger string_startswith(HSQUIRRELVM v)
{
	const SQChar *str, *cmp;
	SQInteger len, cmplen;
	sq_getstringandsize(v, 2, &str, &len);
	sq_getstringandsize(v, 3, &cmp, &cmplen);
	// The length test comes first, so memcmp never reads past a shorter subject. An empty prefix
	// compares zero bytes and is true.
	sq_pushbool(v, cmplen <= len && memcmp(str, cmp, size_t(cmplen)) == 0);
	return 1;
}

SQInteger string_endswith(HSQUIRRELVM v)
{
	const SQChar *str, *cmp;
	SQInteger len, cmplen;
	sq_getstringandsize(v, 2, &str, &len);
	sq_getstringandsize(v, 3, &cmp, &cmplen);
	// For "hello" and "lo" the comparison starts at offset 5 - 2 = 3.
	sq_pushbool(v, cmplen <= len && memcmp(str + len - cmplen, cmp, size_t(cmplen)) == 0);
	return 1;
}

// regexp

SQRex *get_rex(HSQUIRRELVM v)
{
	SQUserPointer p = nullptr;
	// The tag test establishes the pointer's type before the cast below. A null pointer is refused
	// too, as the constructor has then stored no expression.
	if(SQ_FAILED(sq_getinstanceup(v, 1, &p, &rex_typetag)) || !p) {
		sq_throwerror(v, "the object is not a compiled regexp");
		return nullptr;
	}
	return (SQRex *)p;
}

// Runs when the instance is released and frees the expression that rex_constructor attached to it.
SQInteger rex_releasehook(SQUserPointer p, SQInteger)
{
	sqstd_rex_free((SQRex *)p);
	return 1;
}

SQInteger limit_error(HSQUIRRELVM v)
{
	return sq_throwerror(v, "regexp too complex: matching gave up");
}

// Leaves a table with two offsets on the stack, end being one past the last character. Each key
// and value lie above the table, hence the -3.
void push_span(HSQUIRRELVM v, SQInteger begin, SQInteger end)
{
	sq_newtable(v);
	sq_pushstring(v, "begin", -1);
	sq_pushinteger(v, begin);
	sq_newslot(v, -3, SQFalse);
	sq_pushstring(v, "end", -1);
	sq_pushinteger(v, end);
	sq_newslot(v, -3, SQFalse);
}

// Reads the subject and the optional start; false after raising an error.
bool get_subject(HSQUIRRELVM v, const SQChar **str, SQInteger *len, SQInteger *start)
{
	sq_getstringandsize(v, 2, str, len);
	*start = 0;
	if(sq_gettop(v) > 2) {
		sq_getinteger(v, 3, start);
	}
	// A start equal to the length is allowed and searches the empty rest.
	if(*start < 0 || *start > *len) {
		sq_throwerror(v, "start offset out of range");
		return false;
	}
	return true;
}

// The search shared by search() and capture(): 1 with the match in `begin`
// and `end`, 0 for no match, or the error result to return.
SQInteger search_subject(HSQUIRRELVM v, SQRex *&rex, const SQChar *&str, const SQChar *&begin, const SQChar *&end)
{
	rex = get_rex(v);
	if(!rex) {
		return -1;
	}
	SQInteger len, start;
	if(!get_subject(v, &str, &len, &start)) {
		return -1;
	}
	const SQBool found = sqstd_rex_searchrange(rex, str + start, str + len, &begin, &end);
	// Tested before found is used, since a search that gave up would otherwise pass for a plain
	// miss.
	if(sqstd_rex_limitreached(rex)) {
		return limit_error(v);
	}
	return found ? 1 : 0;
}

SQInteger rex_search(HSQUIRRELVM v)
{
	SQRex *rex;
	const SQChar *str, *begin, *end;
	const SQInteger r = search_subject(v, rex, str, begin, end);
	// 0 returns no value, so the script gets null for a miss; a negative result passes the error
	// on.
	if(r != 1) {
		return r;
	}
	// Offsets count from the beginning of the whole subject, not from the start argument.
	push_span(v, begin - str, end - str);
	return 1;
}

SQInteger rex_capture(HSQUIRRELVM v)
{
	SQRex *rex;
	const SQChar *str, *begin, *end;
	const SQInteger r = search_subject(v, rex, str, begin, end);
	if(r != 1) {
		return r;
	}
	SQInteger n = sqstd_rex_getsubexpcount(rex);
	sq_newarray(v, 0);
	for(SQInteger i = 0; i < n; i++) {
		SQRexMatch m;
		sqstd_rex_getsubexp(rex, i, &m);
		// A subexpression that did not match, or matched no characters, is entered as 0 to 0, so
		// positions in the array still equal subexpression numbers. Two characters matched at
		// offset 3 give 3 to 5.
		if(m.begin && m.len > 0) {
			push_span(v, m.begin - str, m.begin - str + m.len);
		}
		else {
			push_span(v, 0, 0);
		}
		sq_arrayappend(v, -2);
	}
	return 1;
}

SQInteger rex_match(HSQUIRRELVM v)
{
	SQRex *rex = get_rex(v);
	if(!rex) {
		return -1;
	}
	const SQChar *str;
	sq_getstring(v, 2, &str);
	SQBool ok = sqstd_rex_match(rex, str);
	if(sqstd_rex_limitreached(rex)) {
		return limit_error(v);
	}
	sq_pushbool(v, ok);
	return 1;
}

SQInteger rex_subexpcount(HSQUIRRELVM v)
{
	SQRex *rex = get_rex(v);
	if(!rex) {
		return -1;
	}
	sq_pushinteger(v, sqstd_rex_getsubexpcount(rex));
	return 1;
}

SQInteger rex_typeof(HSQUIRRELVM v)
{
	sq_pushstring(v, "regexp", -1);
	return 1;
}

SQInteger rex_constructor(HSQUIRRELVM v)
{
	// Only an instance of regexp (or of a class derived from it) may carry
	// a compiled expression.
	SQUserPointer old = nullptr;
	if(SQ_FAILED(sq_getinstanceup(v, 1, &old, &rex_typetag))) {
		return sq_throwerror(v, "the object is not a regexp");
	}
	const SQChar *pattern;
	const SQChar *error = nullptr;
	sq_getstring(v, 2, &pattern);
	// Compiling comes before the old expression is touched, so a bad pattern in a second
	// constructor call leaves the first expression in place.
	SQRex *rex = sqstd_rex_compile(pattern, &error);
	if(!rex) {
		return sq_throwerror(v, error ? error : "invalid regexp");
	}
	// A second constructor call through the same instance frees the first.
	if(old) {
		sqstd_rex_free((SQRex *)old);
	}
	sq_setinstanceup(v, 1, rex);
	sq_setreleasehook(v, 1, rex_releasehook);
	return 0;
}

// A positive count is exact and a negative one a minimum, both including this. "xsn" asks for an
// instance, a string and, where given, a number. The functions that ignore the result of reading a
// string depend on these checks.
const SQRegFunction rexobj_funcs[] = {
	{ "constructor", rex_constructor, 2, ".s" },
	{ "search", rex_search, -2, "xsn" },
	{ "match", rex_match, 2, "xs" },
	{ "capture", rex_capture, -2, "xsn" },
	{ "subexpcount", rex_subexpcount, 1, "x" },
	{ "_typeof", rex_typeof, 1, "x" },
	{ nullptr, nullptr, 0, nullptr }
};

const SQRegFunction stringlib_funcs[] = {
	{ "format", string_format, -2, ".s" },
	{ "printf", string_printf, -2, ".s" },
	{ "strip", string_strip, 2, ".s" },
	{ "lstrip", string_lstrip, 2, ".s" },
	{ "rstrip", string_rstrip, 2, ".s" },
	{ "split", string_split, 3, ".ss" },
	{ "escape", string_escape, 2, ".s" },
	{ "startswith", string_startswith, 3, ".ss" },
	{ "endswith", string_endswith, 3, ".ss" },
	{ nullptr, nullptr, 0, nullptr }
};

} // namespace

// The scratch pad is requested only when the final length is known. On failure outlen and output
// stay untouched; on success the length excludes the added terminator.
SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger *outlen, SQChar **output)
{
	std::string out;
	if(SQ_FAILED(do_format(v, nformatstringidx, out))) {
		return -1;
	}
	SQChar *dest = sq_getscratchpad(v, SQInteger(out.size()) + 1);
	memcpy(dest, out.data(), out.size());
	dest[out.size()] = '\0';
	*outlen = SQInteger(out.size());
	*output = dest;
	return 0;
}

// The name is pushed before the class, so once the class is tagged and filled the table lies at
// -3. sq_newslot pops both, which leaves the table on top for the second registration.
SQInteger sqstd_register_stringlib(HSQUIRRELVM v)
{
	sq_pushstring(v, "regexp", -1);
	sq_newclass(v, SQFalse);
	sq_settypetag(v, -1, &rex_typetag);
	sq_registerfunctions(v, rexobj_funcs);
	sq_newslot(v, -3, SQFalse);
	sq_registerfunctions(v, stringlib_funcs);
	return 1;
}
