// The savegame stream's XML form: reading and writing numbers, texts and
// tags as indented text lines.

#include "loadsave.h"

#include <cstdio>

#include "../utils/log.h"
#include "loadsave_internal.h"

using namespace loadsave_detail;

namespace {

// The writer drops the terminating zero with sizeof - 1, and the reader compares its look-ahead
// with this array byte by byte.
const char CDATA_OPEN[] = "<![CDATA[";
const char CDATA_CLOSE[] = "]]>";
// A text containing "]]>" is stored as consecutive sections split between
// "]]" and ">"; the reader joins adjacent sections again.
const char CDATA_SPLIT[] = "]]]]><![CDATA[>";

// write_indent takes up to MAX_TEXT_INDENT blanks from here in one write, so that constant must
// not exceed this length.
const char BLANKS[] = "                                                                ";  // 64

// Decimal text of a value, locale-independent. Returns the length.
int format_number(char *out, sint64 value)
{
	char digits[24];
	int n = 0;
	// Negated as unsigned, because the smallest sint64 has no positive counterpart:
	// -9223372036854775808 becomes 9223372036854775808.
	uint64 u = value < 0 ? 0 - (uint64)value : (uint64)value;
	// The test comes last so that 0 still gives one digit. Digits come out lowest first; the loop
	// below turns them round.
	do {
		digits[n++] = (char)('0' + u % 10);
		u /= 10;
	} while(u != 0);
	int len = 0;
	if(value < 0) {
		out[len++] = '-';
	}
	while(n > 0) {
		out[len++] = digits[--n];
	}
	return len;
}

} // namespace


// ---------------------------------------------------------------------------
// XML helpers

int loadsave_t::lsgetc()
{
	// Unsigned, so that a byte 0xFF comes back as 255 and stays distinct from the -1 for no data.
	uint8 c;
	return read(&c, 1) == 1 ? c : -1;
}


size_t loadsave_t::read_exact(char *buf, size_t len)
{
	const size_t got = read(buf, len);
	// The buffer needs len + 1 bytes. After a short read the text ends early, and the caller's
	// strcmp then fails.
	buf[got] = 0;
	return got;
}


void loadsave_t::xml_skip_past(char c)
{
	int ch;
	do {
		ch = lsgetc();
		if(ch < 0) {
			dbg->fatal("loadsave_t::read", "savegame corrupt, not enough data");
		}
	} while(ch != c);
}


void loadsave_t::unread(const uint8 *bytes, size_t len)
{
	// Delivered in their original order: the last byte goes in first.
	for(size_t i = len; i > 0 && pushback_len < sizeof(pushback); i--) {
		pushback[pushback_len++] = bytes[i - 1];
	}
}


void loadsave_t::write_indent(int depth)
{
	while(depth > 0) {
		const int n = depth < MAX_TEXT_INDENT ? depth : MAX_TEXT_INDENT;
		write(BLANKS, (size_t)n);
		depth -= n;
	}
}


void loadsave_t::write_str(const char *s)
{
	write(s, strlen(s));
}


void loadsave_t::rdwr_xml_number(sint64 &value, const char *typ)
{
	const size_t tag_len = strlen(typ);
	if(tag_len > 250) {
		dbg->fatal("loadsave_t::rdwr_xml_number()", "element name \"%s\" too long", typ);
	}
	if(saving) {
		write_indent(indent);
		char line[300];
		size_t n = 0;
		line[n++] = '<';
		memcpy(line + n, typ, tag_len);
		n += tag_len;
		line[n++] = '>';
		n += (size_t)format_number(line + n, value);
		line[n++] = '<';
		line[n++] = '/';
		memcpy(line + n, typ, tag_len);
		n += tag_len;
		line[n++] = '>';
		line[n++] = '\n';
		write(line, n);
		return;
	}

	char buffer[256];
	// Also passes over the indentation and any line end left from the previous element.
	xml_skip_past('<');
	read_exact(buffer, tag_len);
	if(strcmp(buffer, typ) != 0) {
		dbg->fatal("loadsave_t::rdwr_xml_number()", "expected \"<%s>\", got \"<%s>\"", typ, buffer);
	}
	xml_skip_past('>');

	uint64 v = 0;   // unsigned, so that overlong digit runs wrap instead of overflowing
	bool negative = false;
	if(!is_eof()) {
		while(true) {
			const int c = lsgetc();
			// The "<" of the closing tag is consumed here, as it is on the way out after a blank,
			// so the next byte must be "/". Running out of data fails that same test.
			if(c < 0 || c == '<') {
				break;
			}
			if(is_digit(c)) {
				v = v * 10 + (uint64)(c - '0');
			}
			else if(v == 0 && c == '-') {
				negative = true;
			}
			else if(v == 0 && c == '+') {
				negative = false;
			}
			else if(c == ' ') {
				// A blank ends the number and the rest is ignored: "12 34<" gives 12.
				xml_skip_past('<');
				break;
			}
			else {
				dbg->fatal("loadsave_t::rdwr_xml_number()", "type %s, found %c in number!", typ, c);
			}
		}
	}
	if(lsgetc() != '/') {
		dbg->fatal("loadsave_t::rdwr_xml_number()", "missing '/' (not closing tag)");
	}
	read_exact(buffer, tag_len);
	if(strcmp(buffer, typ) != 0) {
		dbg->fatal("loadsave_t::rdwr_xml_number()", "expected \"</%s>\", got \"</%s>\"", typ, buffer);
	}
	xml_skip_past('>');
	value = (sint64)(negative ? 0 - v : v);
}


void loadsave_t::write_text(const char *s, size_t len)
{
	if(mode & xml) {
		write_indent(indent < MAX_TEXT_INDENT ? indent : MAX_TEXT_INDENT);
		write(CDATA_OPEN, sizeof(CDATA_OPEN) - 1);
		size_t start = 0;
		// Written as i + 2 < len because len - 2 would wrap for texts shorter than two characters.
		for(size_t i = 0; i + 2 < len; i++) {
			if(s[i] == ']' && s[i + 1] == ']' && s[i + 2] == '>') {
				write(s + start, i - start);
				write(CDATA_SPLIT, sizeof(CDATA_SPLIT) - 1);
				// CDATA_SPLIT already contains the three characters matched. "a]]>b" is written as
				// "a", the split, then "b" from start 4.
				start = i + 3;
				i += 2;
			}
		}
		write(s + start, len - start);
		write(CDATA_CLOSE, sizeof(CDATA_CLOSE) - 1);
		// The reader's look-ahead takes this byte and learns from it that no further section
		// follows.
		write("\n", 1);
	}
	else {
		uint16 l = (uint16)len;
		rdwr_short(l);
		write(s, len);
	}
}


bool loadsave_t::read_xml_text(std::string &text, size_t limit, bool &cut)
{
	text.clear();
	cut = false;
	auto emit = [&](char c) {
		// Characters beyond the limit are dropped but still read, so the stream ends up behind the
		// whole element.
		if(text.size() < limit) {
			text += c;
		}
		else {
			cut = true;
		}
	};

	char buf[16];
	xml_skip_past('<');
	// Both accepted openings, "![CDATA" and "string>", are seven characters long, so one read
	// tells them apart.
	read_exact(buf, 7);
	if(strcmp(buf, "![CDATA") == 0 && lsgetc() == '[') {
		while(true) {
			// One section: everything up to the first "]]>".
			int brackets = 0;
			while(true) {
				const int c = lsgetc();
				if(c < 0) {
					dbg->fatal("loadsave_t::read", "savegame corrupt, not enough data");
				}
				if(c == ']') {
					brackets++;
				}
				else if(c == '>' && brackets >= 2) {
					// Only the last two brackets belong to the end mark: "]]]>" leaves one "]" in
					// the text.
					for(int i = 2; i < brackets; i++) {
						emit(']');
					}
					break;
				}
				else {
					for(int i = 0; i < brackets; i++) {
						emit(']');
					}
					brackets = 0;
					emit((char)c);
				}
			}
			// A section that follows at once continues the text.
			uint8 ahead[sizeof(CDATA_OPEN)];
			size_t n = 0;
			int c = lsgetc();
			if(c != '<') {
				// Normally the line end; the next element reader skips to
				// its "<" anyway.
				break;
			}
			ahead[n++] = '<';
			bool more = true;
			for(size_t k = 1; k < sizeof(CDATA_OPEN) - 1; k++) {
				c = lsgetc();
				if(c < 0) {
					more = false;
					break;
				}
				ahead[n++] = (uint8)c;
				if(c != CDATA_OPEN[k]) {
					more = false;
					break;
				}
			}
			if(!more) {
				// The "<" goes back too, since the next element reader searches for it.
				unread(ahead, n);
				break;
			}
		}
		return true;
	}
	if(strcmp(buf, "string>") == 0) {
		// Older form: the text runs up to "</string", then ">".
		static const char END[] = "</string";
		size_t match = 0;
		while(true) {
			const int c = lsgetc();
			if(c < 0) {
				dbg->fatal("loadsave_t::read", "savegame corrupt, not enough data");
			}
			if(c == END[match]) {
				if(++match == sizeof(END) - 1) {
					break;
				}
				continue;
			}
			for(size_t i = 0; i < match; i++) {
				emit(END[i]);
			}
			match = 0;
			// "<" occurs only at the start of END, so a failed match can restart at 0 or 1 only:
			// "<</string>" yields the text "<".
			if(c == END[0]) {
				match = 1;
			}
			else {
				emit((char)c);
			}
		}
		xml_skip_past('>');
		return false;
	}
	dbg->fatal("loadsave_t::rdwr_str()", "expected str \"<![CDATA[\", got \"%s\"", buf);
}
