#ifndef UNICODE_H
#define UNICODE_H

// All text inside the program is UTF-8. These helpers decode it one
// character at a time, step over whole characters, encode single code points
// and convert the ISO 8859-2 (Latin-2) single-byte code page.

#include <cstddef>

#include "keltypes.h"

typedef uint8  utf8;
typedef uint16 utf16;
typedef uint32 utf32;

// Reads a zero-terminated UTF-8 text character by character. Well-formed
// sequences (RFC 3629: no overlong forms, no surrogates, nothing above
// U+10FFFF) give their code point; any other byte is returned by itself as a
// character of one byte, and decoding goes on with the next byte. Decoding
// never reads past the terminating zero.
class utf8_decoder_t
{
public:
	explicit utf8_decoder_t(const utf8 *text) : utf8str(text) {}
	explicit utf8_decoder_t(const char *text) : utf8str(reinterpret_cast<const utf8 *>(text)) {}

	bool has_next() const { return *utf8str != 0; }
	// The next character; 0 at the end, where the position stays.
	utf32 next() { return decode(utf8str); }
	const utf8 *get_position() const { return utf8str; }

	// Decodes the character at p and moves p behind it (not at the end).
	static utf32 decode(const utf8 *&p);
	// Decodes the character at p and gives its length in bytes (0 at the end).
	static utf32 decode(const utf8 *p, size_t &length);

private:
	const utf8 *utf8str;
};

// The index behind the character that starts at `pos`; `pos` itself at the
// terminating zero.
size_t utf8_get_next_char(const utf8 *text, size_t pos);
inline size_t utf8_get_next_char(const char *text, size_t pos)
{
	return utf8_get_next_char(reinterpret_cast<const utf8 *>(text), pos);
}

// The index where the character before `pos` starts; 0 for `pos` 0.
size_t utf8_get_prev_char(const utf8 *text, size_t pos);
inline size_t utf8_get_prev_char(const char *text, size_t pos)
{
	return utf8_get_prev_char(reinterpret_cast<const utf8 *>(text), pos);
}

// The length in bytes of the longest start of `text` that holds at most
// `max_bytes` bytes and does not end inside a character (characters as
// utf8_get_next_char steps over them); never beyond the terminating zero.
size_t utf8_fit_length(const char *text, size_t max_bytes);

// Copies as much of `src` as fits into `size` bytes with the terminating
// zero, never cutting a character apart; nothing for size 0.
void utf8_copy_cut(char *dst, const char *src, size_t size);

// Writes the UTF-8 form of a code point of the Basic Multilingual Plane (1 to
// 3 bytes, no terminator) and returns its length. A lone surrogate has no
// UTF-8 form and is written as U+FFFD.
size_t utf16_to_utf8(utf16 unicode, utf8 *out);

// The characters of the bytes 0xA0 to 0xFF in ISO 8859-2.
extern const utf16 latin2_to_unicode_lookup[96];

// The Latin-2 byte (0xA0 to 0xFF) of a code point, 0 when it has none.
uint8 unicode_to_latin2(utf32 unicode);
// Bytes below 0xA0 are unchanged, the others from the table.
utf16 latin2_to_unicode(uint8 c);

#endif
