// UTF-8 decoding, stepping and encoding, and the Latin-2 conversion.

#include "unicode.h"

#include <cstring>

namespace {

// The terminating zero fails this test, which is what stops the stepping loops below at the end of
// the text.
bool is_continuation(utf8 c) { return (c & 0xC0) == 0x80; }

} // namespace


utf32 utf8_decoder_t::decode(const utf8 *p, size_t &length)
{
	const utf8 lead = p[0];
	if(lead < 0x80) {
		length = lead ? 1 : 0;
		return lead;
	}
	// Number of continuation bytes, the lead's value bits, and the range of
	// the first continuation byte that excludes overlong forms, surrogates
	// and code points above U+10FFFF.
	int follow;
	utf32 value;
	utf8 low = 0x80, high = 0xBF;
	// 0x80 to 0xBF cannot start a character, and 0xC0 and 0xC1 could only start overlong forms of
	// code points below 0x80.
	if(lead < 0xC2) {
		follow = 0;
		value = 0;
	}
	else if(lead <= 0xDF) {
		follow = 1;
		value = lead & 0x1F;
	}
	else if(lead <= 0xEF) {
		follow = 2;
		value = lead & 0x0F;
		if(lead == 0xE0) {
			// A smaller second byte would give a value below 0x800, which fits in two bytes.
			low = 0xA0;
		}
		else if(lead == 0xED) {
			// 0xED 0xA0 would already be 0xD800, the first surrogate.
			high = 0x9F;
		}
	}
	else if(lead <= 0xF4) {
		follow = 3;
		value = lead & 0x07;
		if(lead == 0xF0) {
			low = 0x90;
		}
		else if(lead == 0xF4) {
			// 0xF4 0x90 would already be 0x110000.
			high = 0x8F;
		}
	}
	else {
		follow = 0;
		value = 0;
	}
	// `low` is at least 0x80, so a terminator in p[1] is rejected here and p[2] is never read.
	if(follow == 0 || p[1] < low || p[1] > high) {
		length = 1;
		return lead;
	}
	// Each byte adds six bits: for E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
	value = (value << 6) | (p[1] & 0x3F);
	// Each byte is only looked at after the one before it was a continuation
	// byte, so a truncated sequence stops at the terminator.
	for(int i = 2; i <= follow; i++) {
		if(!is_continuation(p[i])) {
			length = 1;
			return lead;
		}
		value = (value << 6) | (p[i] & 0x3F);
	}
	length = follow + 1;
	return value;
}


utf32 utf8_decoder_t::decode(const utf8 *&p)
{
	size_t length;
	const utf32 c = decode(p, length);
	p += length;
	return c;
}


size_t utf8_get_next_char(const utf8 *text, size_t pos)
{
	if(text[pos] == 0) {
		return pos;
	}
	// The first byte is skipped untested, so a stray continuation byte at `pos` still makes
	// progress.
	pos++;
	while(is_continuation(text[pos])) {
		pos++;
	}
	return pos;
}


size_t utf8_fit_length(const char *text, size_t max_bytes)
{
	const utf8 *t = reinterpret_cast<const utf8 *>(text);
	size_t len = 0;
	while(t[len] != 0) {
		const size_t next = utf8_get_next_char(t, len);
		// With "a" followed by E2 82 AC and a limit of 3, the second step would end at 4, so the
		// result is 1.
		if(next > max_bytes) {
			break;
		}
		len = next;
	}
	return len;
}


void utf8_copy_cut(char *dst, const char *src, size_t size)
{
	if(size == 0) {
		return;
	}
	// One byte is kept for the terminator; size 0 has to be gone by now, as the unsigned
	// subtraction would wrap.
	const size_t len = utf8_fit_length(src, size - 1);
	// memmove allows the two texts to overlap.
	memmove(dst, src, len);
	dst[len] = 0;
}


size_t utf8_get_prev_char(const utf8 *text, size_t pos)
{
	if(pos == 0) {
		return 0;
	}
	pos--;
	// The test of `pos` comes first, so a text that begins with continuation bytes ends at 0
	// instead of wrapping.
	while(pos > 0 && is_continuation(text[pos])) {
		pos--;
	}
	return pos;
}


size_t utf16_to_utf8(utf16 unicode, utf8 *out)
{
	if(unicode < 0x80) {
		out[0] = (utf8)unicode;
		return 1;
	}
	if(unicode < 0x800) {
		out[0] = (utf8)(0xC0 | (unicode >> 6));
		out[1] = (utf8)(0x80 | (unicode & 0x3F));
		return 2;
	}
	if(unicode >= 0xD800 && unicode <= 0xDFFF) {
		unicode = 0xFFFD;
	}
	out[0] = (utf8)(0xE0 | (unicode >> 12));
	out[1] = (utf8)(0x80 | ((unicode >> 6) & 0x3F));
	out[2] = (utf8)(0x80 | (unicode & 0x3F));
	return 3;
}


const utf16 latin2_to_unicode_lookup[96] = {
	0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, // A0
	0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B, // A8
	0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7, // B0
	0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, // B8
	0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
	0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
	0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
	0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
	0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
	0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
	0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
	0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};


uint8 unicode_to_latin2(utf32 unicode)
{
	// Code points below 0xA0 are not in the table, so ASCII gives 0 too; 0x0141 is found at index
	// 3 and gives 0xA3.
	for(int i = 0; i < 96; i++) {
		if(latin2_to_unicode_lookup[i] == unicode) {
			return (uint8)(0xA0 + i);
		}
	}
	return 0;
}


utf16 latin2_to_unicode(uint8 c)
{
	return c < 0xA0 ? c : latin2_to_unicode_lookup[c - 0xA0];
}
