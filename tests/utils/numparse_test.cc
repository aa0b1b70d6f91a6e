/*
 * Pins down how text becomes numbers in a 32-bit parser that wraps around, a 64-bit parser that is
 * held to a range, and a lookup for single hexadecimal digits. Both parsers skip leading white
 * space, accept one sign and report where they stopped, which is the start of the text if no digit
 * was found. The tables check value and stop position together, and the 64-bit parser is also
 * compared directly with strtoll.
 */
#include "utils/numparse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

// A row for parse_wrapping_u32(). A stop of 0 means that no number was found, even if blanks or a
// sign came first, as in " - 5".
struct wrapping_case_t
{
	const char *text;
	uint32 value;
	int stop;   // characters read, as strtol reports them
};

TEST(ParseWrapping, ReadsAtoiFormModulo2To32)
{
	// Digits beyond the range are still consumed and only the value wraps: "-4294967297" is -(2^32
	// + 1), which leaves -1, that is 4294967295, with all 11 characters read.
	const wrapping_case_t cases[] = {
		{ "", 0, 0 },
		{ "-", 0, 0 },
		{ "+", 0, 0 },
		{ "  \t\n\v\f\r7", 7, 8 },
		{ " - 5", 0, 0 },
		{ "+12", 12, 3 },
		{ "-12", 0u - 12u, 3 },
		{ "4294967295", 4294967295u, 10 },
		{ "4294967296", 0, 10 },
		{ "4294967297", 1, 10 },
		{ "2147483648", 2147483648u, 10 },
		{ "-2147483648", 2147483648u, 11 },
		{ "-2147483649", 2147483647u, 11 },
		{ "-4294967297", 4294967295u, 11 },
		{ "99999999999999999999", 1661992959u, 20 },
		{ "12abc", 12, 2 },
		{ "0x10", 0, 1 },
		{ "1.5", 1, 1 },
		{ "--1", 0, 0 },
	};
	for(const wrapping_case_t &c : cases) {
		SCOPED_TRACE(c.text);
		// Starts as null so that a parser that fails to set it cannot pass with a value from the
		// row before.
		const char *stop = nullptr;
		EXPECT_EQ(parse_wrapping_u32(c.text, nullptr, &stop), c.value);
		EXPECT_EQ(stop - c.text, c.stop);
	}
}


TEST(ParseWrapping, StopsAtTheEndOfTheSpan)
{
	const char text[] = "12345";
	const char *stop = nullptr;
	// The end pointer is exclusive: "45" stays unread.
	EXPECT_EQ(parse_wrapping_u32(text, text + 3, &stop), 123u);
	EXPECT_EQ(stop, text + 3);
	// a span that holds only the sign
	EXPECT_EQ(parse_wrapping_u32("-5", nullptr, nullptr), 0u - 5u);
	const char sign[] = "-5";
	// With the digit outside the span, the stop goes back to the sign instead of staying behind
	// it.
	EXPECT_EQ(parse_wrapping_u32(sign, sign + 1, &stop), 0u);
	EXPECT_EQ(stop, sign);
	// nothing is read past the span, even without a terminator
	const char unterminated[3] = { '4', '2', '7' };
	EXPECT_EQ(parse_wrapping_u32(unterminated, unterminated + 2), 42u);
}


// A row for parse_saturating(). Both lo and hi are allowed results. Base 10 knows no prefixes,
// while base 0 picks hexadecimal, octal or decimal from the C prefix.
struct saturating_case_t
{
	const char *text;
	int base;
	sint64 lo, hi;
	sint64 value;
	int stop;
};

TEST(ParseSaturating, HoldsTheValueAtTheNearerEnd)
{
	const sint64 MIN = INT64_MIN;
	const sint64 MAX = INT64_MAX;
	// Clamping does not shorten the reading: "100001" gives 100000 but stops at 6. The 0 of a text
	// without digits is clamped as well, so "" in 5 to 9 gives 5. In base 0, "08" is an octal 0
	// that stops before the 8.
	const saturating_case_t cases[] = {
		{ "", 10, MIN, MAX, 0, 0 },
		{ "-", 10, MIN, MAX, 0, 0 },
		{ "  +", 10, MIN, MAX, 0, 0 },
		{ " \t\n\v\f\r-42", 10, MIN, MAX, -42, 9 },
		{ "9223372036854775807", 10, MIN, MAX, MAX, 19 },
		{ "9223372036854775808", 10, MIN, MAX, MAX, 19 },
		{ "-9223372036854775808", 10, MIN, MAX, MIN, 20 },
		{ "-9223372036854775809", 10, MIN, MAX, MIN, 20 },
		{ "18446744073709551616", 10, MIN, MAX, MAX, 20 },
		{ "-99999999999999999999999", 10, MIN, MAX, MIN, 24 },
		{ "2147483647", 10, INT32_MIN, INT32_MAX, INT32_MAX, 10 },
		{ "2147483648", 10, INT32_MIN, INT32_MAX, INT32_MAX, 10 },
		{ "-2147483648", 10, INT32_MIN, INT32_MAX, INT32_MIN, 11 },
		{ "-2147483649", 10, INT32_MIN, INT32_MAX, INT32_MIN, 11 },
		{ "100001", 10, -100000, 100000, 100000, 6 },
		{ "-100001x", 10, -100000, 100000, -100000, 7 },
		{ "", 10, 5, 9, 5, 0 },
		{ "17 3", 10, MIN, MAX, 17, 2 },
		{ "0x1F", 10, MIN, MAX, 0, 1 },
		// the C prefixes
		{ "0x1F", 0, MIN, MAX, 31, 4 },
		{ "-0X1f", 0, MIN, MAX, -31, 5 },
		{ "0x", 0, MIN, MAX, 0, 1 },
		{ "0xg", 0, MIN, MAX, 0, 1 },
		{ "017", 0, MIN, MAX, 15, 3 },
		{ "08", 0, MIN, MAX, 0, 1 },
		{ "0", 0, MIN, MAX, 0, 1 },
		{ "19", 0, MIN, MAX, 19, 2 },
		{ "0x8000000000000000", 0, MIN, MAX, MAX, 18 },
		{ "0xFFFFFFFFFFFFFFFFF", 0, MIN, MAX, MAX, 19 },
	};
	for(const saturating_case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << '"' << c.text << "\" base " << c.base);
		const char *stop = nullptr;
		EXPECT_EQ(parse_saturating(c.text, c.lo, c.hi, &stop, c.base), c.value);
		EXPECT_EQ(stop - c.text, c.stop);
	}
}


TEST(ParseSaturating, AgreesWithTheCLibrary)
{
	const char *texts[] = {
		"", "-", "  12", "-0", "0x7fffffffffffffff", "0x10000000000000000", "-0x8000000000000001",
		"0777", "0789", "+0x", "99999999999999999999", "12e3", " -1 ", "0b1",
	};
	for(const char *t : texts) {
		SCOPED_TRACE(t);
		// The two bases must differ where a prefix counts: "0777" is 511 in base 0 and 777 in base
		// 10.
		for(int base : { 0, 10 }) {
			char *c_end = nullptr;
			const long long expected = strtoll(t, &c_end, base);
			const char *stop = nullptr;
			EXPECT_EQ(parse_saturating(t, INT64_MIN, INT64_MAX, &stop, base), expected);
			EXPECT_EQ(stop, c_end);
		}
	}
}


// The ranges the program reads numbers into (menu fields and tool numbers
// into int, number fields into 32 bits, waytype numbers into one byte with
// the neighbours marking "out of range", years and settings into the full
// width) read as the C library's strtoll held to the range did before.
TEST(ParseSaturating, TheCallersRangesReadAsTheCLibraryHeldToThem)
{
	const struct {
		sint64 lo, hi;
	} ranges[] = {
		{ INT32_MIN, INT32_MAX }, { -1, 256 }, { INT64_MIN, INT64_MAX }, { 0, 5462 },
	};
	const char *texts[] = {
		"", " ", "x", "+", "-", "0", "-0", "7", "+7", "-7", " \t12 ", "12abc", "255", "256", "-1", "-2",
		"2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296", "5461", "5462",
		"99999999999999999999", "-99999999999999999999", "1.5", "1e3", "0x10", "(3)",
	};
	for(const auto &r : ranges) {
		for(const char *t : texts) {
			SCOPED_TRACE(testing::Message() << '"' << t << "\" into [" << r.lo << ", " << r.hi << "]");
			char *c_end = nullptr;
			const long long c = strtoll(t, &c_end, 10);
			// strtoll saturates at the 64-bit limits itself, so clamping afterwards still picks
			// the right end: twenty nines become INT64_MAX and then 256 in the range -1 to 256.
			const sint64 expected = c < r.lo ? r.lo : c > r.hi ? r.hi : c;
			const char *stop = nullptr;
			EXPECT_EQ(parse_saturating(t, r.lo, r.hi, &stop), expected);
			EXPECT_EQ(stop, c_end);
		}
	}
}


TEST(ParseSaturating, StopsAtTheEndOfTheSpan)
{
	const char text[] = "0x12345";
	const char *stop = nullptr;
	// Only "0x12" lies inside the span, so the prefix is honoured and 345 is left.
	EXPECT_EQ(parse_saturating(text, INT64_MIN, INT64_MAX, &stop, 0, text + 4), 0x12);
	EXPECT_EQ(stop, text + 4);
	// "0x" cut behind the x is the number 0
	EXPECT_EQ(parse_saturating(text, INT64_MIN, INT64_MAX, &stop, 0, text + 2), 0);
	EXPECT_EQ(stop, text + 1);
}


TEST(HexDigit, EitherCaseAndNothingBeside)
{
	// The rejected characters are mostly the direct neighbours of the three digit ranges in ASCII.
	// 0xB1 is '1' with the top bit set: it is negative where char is signed, and must not be taken
	// for the digit.
	const struct {
		char c;
		int value;
	} cases[] = {
		{ '0', 0 }, { '9', 9 }, { 'a', 10 }, { 'f', 15 }, { 'A', 10 }, { 'F', 15 },
		{ '/', -1 }, { ':', -1 }, { '@', -1 }, { 'G', -1 }, { '`', -1 }, { 'g', -1 }, { 'x', -1 },
		{ 0, -1 }, { (char)0xB1, -1 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(hex_digit_value(c.c), c.value) << (int)(unsigned char)c.c;
	}
}

}
