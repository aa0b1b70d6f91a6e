#include "unicode.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const utf8 *bytes(const char *s) { return reinterpret_cast<const utf8 *>(s); }

// The shortest UTF-8 form of a Unicode scalar value, written out from the
// bit layout of RFC 3629 as an oracle for the decoder.
std::vector<utf8> encode_reference(utf32 cp)
{
	if(cp < 0x80) {
		return { utf8(cp) };
	}
	if(cp < 0x800) {
		return { utf8(0xC0 | (cp >> 6)), utf8(0x80 | (cp & 0x3F)) };
	}
	if(cp < 0x10000) {
		return { utf8(0xE0 | (cp >> 12)), utf8(0x80 | ((cp >> 6) & 0x3F)), utf8(0x80 | (cp & 0x3F)) };
	}
	return { utf8(0xF0 | (cp >> 18)), utf8(0x80 | ((cp >> 12) & 0x3F)), utf8(0x80 | ((cp >> 6) & 0x3F)), utf8(0x80 | (cp & 0x3F)) };
}

} // namespace


TEST(Utf8Decode, LeadBytesAndWellFormedness)
{
	struct { const char *in; utf32 cp; size_t length; } cases[] = {
		{ "A", 'A', 1 },
		{ "\x7F", 0x7F, 1 },
		{ "\xC3\xA9", 0xE9, 2 },
		{ "\xC3" "A", 0xC3, 1 },          // lead without continuation
		{ "\x80\x80", 0x80, 1 },          // lone continuation byte
		{ "\xC0\x80", 0xC0, 1 },          // overlong NUL
		{ "\xC1\xBF", 0xC1, 1 },          // overlong
		{ "\xC2\x80", 0x80, 2 },
		{ "\xDF\xBF", 0x7FF, 2 },
		{ "\xE0\x80\x80", 0xE0, 1 },      // overlong
		{ "\xE0\x9F\xBF", 0xE0, 1 },      // overlong
		{ "\xE0\xA0\x80", 0x800, 3 },
		{ "\xE2\x82\xAC", 0x20AC, 3 },
		{ "\xED\x9F\xBF", 0xD7FF, 3 },
		{ "\xED\xA0\x80", 0xED, 1 },      // surrogate
		{ "\xED\xBF\xBF", 0xED, 1 },      // surrogate
		{ "\xEE\x80\x80", 0xE000, 3 },
		{ "\xEF\xBF\xBF", 0xFFFF, 3 },
		{ "\xE2\x82", 0xE2, 1 },          // truncated at the end
		{ "\xE2\x82" "A", 0xE2, 1 },
		{ "\xF0\x8F\xBF\xBF", 0xF0, 1 },  // overlong
		{ "\xF0\x90\x80\x80", 0x10000, 4 },
		{ "\xF0\x9F\x98\x80", 0x1F600, 4 },
		{ "\xF4\x8F\xBF\xBF", 0x10FFFF, 4 },
		{ "\xF4\x90\x80\x80", 0xF4, 1 },  // above U+10FFFF
		{ "\xF0\x9F\x98", 0xF0, 1 },      // truncated
		{ "\xF5\x80\x80\x80", 0xF5, 1 },
		{ "\xFF", 0xFF, 1 },
	};
	for(auto &c : cases) {
		size_t length = 99;
		EXPECT_EQ(utf8_decoder_t::decode(bytes(c.in), length), c.cp) << c.in;
		EXPECT_EQ(length, c.length) << c.in;
		const utf8 *p = bytes(c.in);
		EXPECT_EQ(utf8_decoder_t::decode(p), c.cp);
		EXPECT_EQ(p, bytes(c.in) + c.length);
	}
	size_t length = 99;
	EXPECT_EQ(utf8_decoder_t::decode(bytes(""), length), 0u);
	EXPECT_EQ(length, 0u);
}


TEST(Utf8Decode, AcceptsExactlyTheShortestFormsOfScalarValues)
{
	// Every lead and second byte with a spread of third and fourth bytes: a
	// multi-byte result must be the shortest form of a scalar value, and a
	// one-byte result must not hide such a form.
	const utf8 tails[] = { 0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF };
	for(int lead = 1; lead < 256; lead++) {
		for(int second = 0; second < 256; second++) {
			for(utf8 third : tails) {
				for(utf8 fourth : tails) {
					const utf8 in[5] = { utf8(lead), utf8(second), third, fourth, 0 };
					size_t length;
					const utf32 cp = utf8_decoder_t::decode(in, length);
					if(length > 1) {
						ASSERT_TRUE(cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) << lead << " " << second;
						const std::vector<utf8> ref = encode_reference(cp);
						ASSERT_EQ(ref, std::vector<utf8>(in, in + length)) << lead << " " << second;
					}
					else {
						ASSERT_EQ(length, 1u);
						ASSERT_EQ(cp, utf32(lead));
						// No well-formed sequence starts here.
						for(size_t n = 2; n <= 4; n++) {
							utf32 v = n == 2 ? (lead & 0x1F) : n == 3 ? (lead & 0x0F) : (lead & 0x07);
							bool conts = true;
							for(size_t i = 1; i < n; i++) {
								conts = conts && (in[i] & 0xC0) == 0x80;
								v = (v << 6) | (in[i] & 0x3F);
							}
							if(conts && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
								ASSERT_NE(encode_reference(v), std::vector<utf8>(in, in + n)) << lead << " " << second;
							}
						}
					}
				}
			}
		}
	}
}


TEST(Utf8Decoder, WalksATextAndStopsAtItsEnd)
{
	const char *text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC3" "b";
	utf8_decoder_t dec(text);
	std::vector<utf32> got;
	while(dec.has_next()) {
		got.push_back(dec.next());
	}
	EXPECT_EQ(got, (std::vector<utf32>{ 'a', 0xE9, 0x20AC, 0x1F600, 0xC3, 'b' }));
	const utf8 *end = dec.get_position();
	EXPECT_EQ(*end, 0);
	EXPECT_EQ(dec.next(), 0u);
	EXPECT_EQ(dec.next(), 0u);
	EXPECT_EQ(dec.get_position(), end);
}


TEST(Utf8Stepping, NextAndPreviousCharacter)
{
	// a | é (2) | € (3) | 😀 (4) | end
	const char *text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
	const size_t starts[] = { 0, 1, 3, 6, 10 };
	for(size_t i = 0; i + 1 < lengthof(starts); i++) {
		EXPECT_EQ(utf8_get_next_char(text, starts[i]), starts[i + 1]);
		EXPECT_EQ(utf8_get_prev_char(text, starts[i + 1]), starts[i]);
	}
	// At the end and at the start, nothing moves out of the text.
	EXPECT_EQ(utf8_get_next_char(text, 10), 10u);
	EXPECT_EQ(utf8_get_prev_char(text, 0), 0u);
	// Continuation bytes at the start of a text do not lead below 0.
	EXPECT_EQ(utf8_get_prev_char("\x82\x82x", 2), 0u);
}


TEST(Utf8Cutting, CutsOnlyBetweenCharacters)
{
	// a | é (2) | € (3) | 😀 (4) | end
	const char *text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
	const struct { size_t limit, fit; } cases[] = {
		{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {9, 6}, {10, 10}, {200, 10},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(c.fit, utf8_fit_length(text, c.limit)) << c.limit;
	}
	// Stray continuation bytes are stepped over with the byte before them.
	EXPECT_EQ(2u, utf8_fit_length("\x82\x82x", 2));

	char buf[6];
	utf8_copy_cut(buf, text, sizeof(buf));
	EXPECT_STREQ("a\xC3\xA9", buf);
	utf8_copy_cut(buf, "abc", sizeof(buf));
	EXPECT_STREQ("abc", buf);
	char one[1] = {'x'};
	utf8_copy_cut(one, text, sizeof(one));
	EXPECT_EQ(0, one[0]);
}


TEST(Utf16ToUtf8, EncodesTheBasicPlane)
{
	struct { utf16 cp; const char *out; } cases[] = {
		{ 0x41, "A" }, { 0x7F, "\x7F" }, { 0x80, "\xC2\x80" }, { 0x7FF, "\xDF\xBF" },
		{ 0x800, "\xE0\xA0\x80" }, { 0x20AC, "\xE2\x82\xAC" }, { 0xFFFF, "\xEF\xBF\xBF" },
		// A lone surrogate has no UTF-8 form.
		{ 0xD800, "\xEF\xBF\xBD" }, { 0xDFFF, "\xEF\xBF\xBD" },
	};
	for(auto &c : cases) {
		utf8 out[4] = {};
		const size_t n = utf16_to_utf8(c.cp, out);
		EXPECT_EQ(std::string(reinterpret_cast<char *>(out), n), c.out) << c.cp;
	}

	// Every other code point decodes back to itself.
	for(utf32 cp = 1; cp <= 0xFFFF; cp++) {
		if(cp >= 0xD800 && cp <= 0xDFFF) {
			continue;
		}
		utf8 out[4] = {};
		const size_t n = utf16_to_utf8(utf16(cp), out);
		size_t length;
		ASSERT_EQ(utf8_decoder_t::decode(out, length), cp);
		ASSERT_EQ(length, n);
	}
}


TEST(Latin2, TableAndReverse)
{
	EXPECT_EQ(latin2_to_unicode(0xA3), 0x0141);
	EXPECT_EQ(unicode_to_latin2(0x0141), 0xA3);
	EXPECT_EQ(unicode_to_latin2(0x41), 0);
	EXPECT_EQ(unicode_to_latin2(0xA0), 0xA0);
	// A code point beyond 16 bits never matches a table entry by its low bits.
	EXPECT_EQ(unicode_to_latin2(0x10141), 0);

	struct { uint8 byte; utf16 cp; } samples[] = {
		{ 0xA1, 0x0104 }, { 0xA9, 0x0160 }, { 0xB9, 0x0161 }, { 0xC8, 0x010C },
		{ 0xD5, 0x0150 }, { 0xDF, 0x00DF }, { 0xE8, 0x010D }, { 0xF5, 0x0151 },
		{ 0xFB, 0x0171 }, { 0xFF, 0x02D9 },
	};
	for(auto &s : samples) {
		EXPECT_EQ(latin2_to_unicode(s.byte), s.cp) << int(s.byte);
	}
	for(int b = 0; b < 0xA0; b++) {
		EXPECT_EQ(latin2_to_unicode(uint8(b)), b);
	}
	for(int b = 0xA0; b <= 0xFF; b++) {
		EXPECT_EQ(unicode_to_latin2(latin2_to_unicode(uint8(b))), b);
	}
}
