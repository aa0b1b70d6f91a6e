#include "utils/kelstring.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "support/tempdir.h"

namespace {

// The separator settings are global: every test starts from and returns to
// the initial ones.
class NumberFormat : public ::testing::Test
{
protected:
	void SetUp() override { reset(); }
	void TearDown() override { reset(); }
	static void reset()
	{
		set_thousand_sep(',');
		set_thousand_sep_exponent(3);
		set_fraction_sep('.');
		set_large_amout("M", 1e99);
	}
	static std::string money(double amount, bool show_decimal = true)
	{
		char buf[NUMBER_TEXT_SIZE];
		money_to_string(buf, amount, show_decimal);
		return buf;
	}
	static std::string number(double value, int decimals)
	{
		char buf[NUMBER_TEXT_SIZE];
		number_to_string(buf, value, decimals);
		return buf;
	}
	static std::string fit(double value, int decimals, int max_length)
	{
		char buf[NUMBER_TEXT_SIZE];
		number_to_string_fit(buf, value, decimals, max_length);
		return buf;
	}
};

} // namespace


TEST_F(NumberFormat, Money)
{
	struct { double amount; bool decimals; const char *expected; } cases[] = {
		{ 1234567.891, true, "1,234,567.89$" },
		{ 1234567.891, false, "1,234,567$" },
		{ -5, true, "-5.00$" },
		{ -1234.5, true, "-1,234.50$" },
		{ 0, true, "0.00$" },
		{ 100, true, "100.00$" },
		{ 123456, true, "123,456.00$" },
		// The rounding of the formatter carries into a new group.
		{ 999.999, true, "1,000.00$" },
		{ 999999.999, false, "1,000,000$" },
	};
	for(auto &c : cases) {
		EXPECT_EQ(money(c.amount, c.decimals), c.expected) << c.amount;
	}

	set_large_amout("M", 1000000);
	EXPECT_EQ(money(2.5e9), "2,500M$");
	// Only amounts above 1000 units are shortened.
	EXPECT_EQ(money(1e9), "1,000,000,000.00$");
	EXPECT_STREQ(get_large_money_string(), "M");

	// No factor: nothing is large.
	set_large_amout("", 0);
	EXPECT_EQ(money(2.5e9), "2,500,000,000.00$");
}


TEST_F(NumberFormat, SeparatorsAndGroups)
{
	EXPECT_EQ(number(1234.5, 1), "1,234.5");
	EXPECT_EQ(number(999, 0), "999");
	EXPECT_EQ(number(-1234567, 0), "-1,234,567");
	EXPECT_EQ(number(1234.5678, 2), "1,234.57");
	EXPECT_EQ(number(12.5, -1), "12");

	set_thousand_sep('.');
	set_fraction_sep(',');
	EXPECT_EQ(get_fraction_sep(), ',');
	EXPECT_EQ(number(1234567.25, 2), "1.234.567,25");
	EXPECT_EQ(money(1234.5), "1.234,50$");

	set_thousand_sep_exponent(4);
	EXPECT_EQ(number(12345678, 0), "1234.5678");
	EXPECT_EQ(number(123456789, 0), "1.2345.6789");
	EXPECT_EQ(money(99999.999), "10.0000,00$");

	set_thousand_sep_exponent(0);
	EXPECT_EQ(number(12345678, 0), "12.345.678");
	set_thousand_sep_exponent(-7);
	EXPECT_EQ(number(1234, 0), "1.234");
}


TEST_F(NumberFormat, FitShortens)
{
	EXPECT_EQ(fit(1234.56, 2, 8), "1,234.56");
	EXPECT_EQ(fit(1234.56, 2, 5), "1,234");
	set_large_amout("M", 1000000);
	EXPECT_EQ(fit(1234.56, 2, 3), "0M");
	EXPECT_EQ(fit(2500000, 0, 5), "2.50M");
	EXPECT_EQ(fit(2500000, 0, 4), "2M");
}


TEST_F(NumberFormat, WorstCasesStayWithinTheDocumentedSize)
{
	// One separator per digit, the largest doubles and a long large-number
	// text: the destination of NUMBER_TEXT_SIZE bytes must hold them all.
	const std::string long_suffix(40, 'W');
	set_thousand_sep_exponent(1);
	for(double v : { 1e300, -1e300, 1e126, 1e125, -1e124 }) {
		std::vector<char> dst(NUMBER_TEXT_SIZE);
		money_to_string(dst.data(), v, true);
		EXPECT_LT(strlen(dst.data()), NUMBER_TEXT_SIZE);
		number_to_string(dst.data(), v, 40);
		EXPECT_LT(strlen(dst.data()), NUMBER_TEXT_SIZE);
		set_large_amout(long_suffix.c_str(), 1.0);
		money_to_string(dst.data(), v, true);
		EXPECT_LT(strlen(dst.data()), NUMBER_TEXT_SIZE);
		number_to_string_fit(dst.data(), v, 2, 1);
		EXPECT_LT(strlen(dst.data()), NUMBER_TEXT_SIZE);
		set_large_amout("M", 1e99);
	}

	// A long large-number text is cut at a character boundary.
	std::string accents;
	for(int i = 0; i < 20; i++) {
		accents += "\xC3\xA9";
	}
	set_thousand_sep_exponent(3);
	set_large_amout(accents.c_str(), 1000);
	EXPECT_EQ(money(5e6), "5,000" + accents.substr(0, 30) + "$");
}


TEST(TextHelpers, Tstrncpy)
{
	char dst[8];
	memset(dst, 'x', sizeof(dst));
	EXPECT_EQ(tstrncpy(dst, "abcdef", 4), dst);
	EXPECT_STREQ(dst, "abc");
	EXPECT_EQ(dst[4], 'x');

	tstrncpy(dst, "ab", sizeof(dst));
	EXPECT_STREQ(dst, "ab");
	// Zero-filled like strncpy, so fixed-size records carry no stale bytes.
	for(size_t i = 2; i < sizeof(dst); i++) {
		EXPECT_EQ(dst[i], 0);
	}

	dst[0] = 'q';
	tstrncpy(dst, "abc", 0);
	EXPECT_EQ(dst[0], 'q');
	tstrncpy(dst, "abc", 1);
	EXPECT_STREQ(dst, "");
}


TEST(TextHelpers, SingleLine)
{
	struct { const char *text; int lines; const char *expected; } cases[] = {
		{ "first line\nsecond line", 1, "first line" },
		{ "first line\nsecond line", 2, "first line second line" },
		{ "first line\nsecond line\nthird", 2, "first line second line" },
		{ "  \n  leading", 1, "leading" },
		{ "a    b", 1, "a b" },
		{ "a\tb\rc", 1, "a b c" },
		{ "a \n\n b", 2, "a" },          // an empty line uses up a line
		{ "trailing   ", 1, "trailing" },
		{ "text", 0, "" },
		{ "", 3, "" },
		{ " \n ", 3, "" },
	};
	for(auto &c : cases) {
		EXPECT_STREQ(make_single_line_string(c.text, c.lines), c.expected) << c.text;
	}

	const std::string long_text(100, 'w');
	EXPECT_EQ(std::string(make_single_line_string(long_text.c_str(), 1)), long_text.substr(0, 62));
	// A blank at the limit is removed.
	const std::string blank_at_end = std::string(61, 'w') + " next";
	EXPECT_EQ(std::string(make_single_line_string(blank_at_end.c_str(), 1)), std::string(61, 'w'));
	// The limit never cuts a UTF-8 character in two.
	const std::string accent_at_end = std::string(61, 'a') + "\xC3\xA9" + "z";
	EXPECT_EQ(std::string(make_single_line_string(accent_at_end.c_str(), 1)), std::string(61, 'a'));
	const std::string euro_at_end = std::string(60, 'a') + "\xE2\x82\xAC" + "z";
	EXPECT_EQ(std::string(make_single_line_string(euro_at_end.c_str(), 1)), std::string(60, 'a'));
	const std::string accent_fits = std::string(60, 'a') + "\xC3\xA9" + "z";
	EXPECT_EQ(std::string(make_single_line_string(accent_fits.c_str(), 1)), accent_fits.substr(0, 62));
}


TEST(TextHelpers, Trims)
{
	char text[] = "abc \t\r\n";
	EXPECT_EQ(rtrim(text), 3u);
	EXPECT_STREQ(text, "abc");
	char empty[] = " \t";
	EXPECT_EQ(rtrim(empty), 0u);
	EXPECT_STREQ(empty, "");
	// Bytes of UTF-8 characters are above 127, not control characters.
	char accent[] = "caf\xC3\xA9 ";
	EXPECT_EQ(rtrim(accent), 5u);
	EXPECT_STREQ(accent, "caf\xC3\xA9");

	const char *lead = "\t\n \x01x y";
	EXPECT_EQ(ltrim(lead), lead + 4);
	const char *blank = "   ";
	EXPECT_EQ(ltrim(blank), blank + 3);
	const char *utf = "\xC3\xA9";
	EXPECT_EQ(ltrim(utf), utf);

	EXPECT_EQ(trim(" \t a b \t"), "a b");
	EXPECT_EQ(trim("\na\n"), "\na\n");
	EXPECT_EQ(trim(" \t "), "");
	EXPECT_EQ(trim("x"), "x");
}


TEST(TextHelpers, Strstart)
{
	const char *text = "prefix-rest";
	EXPECT_EQ(strstart(text, "prefix"), text + 6);
	EXPECT_EQ(strstart(text, ""), text);
	EXPECT_EQ(strstart("pre", "prefix"), nullptr);
	EXPECT_EQ(strstart("abc", "abd"), nullptr);
	EXPECT_EQ(strstart(nullptr, "a"), nullptr);
}


// Reading lines through a buffer smaller than some lines.
TEST(TextHelpers, ReadLine)
{
	temp_dir_t tmp;
	const uint8 old_level = env_t::verbose_debug;
	env_t::verbose_debug = 2;
	using namespace std::string_literals;
	struct {
		std::string content;
		int size;
		std::vector<std::string> lines;   // what read_line gives, in order
		bool warns;
	} cases[] = {
		{ "# a\n#b\nline\n#c\nlast", 64, { "line\n", "last" }, false },
		{ "# only\n#comments\n", 64, {}, false },
		{ "", 64, {}, false },
		{ " #not a comment\n", 64, { " #not a comment\n" }, false },
		// the rest of a long line is dropped, not read as the next line
		{ "0123456789\nok\n", 8, { "0123456", "ok\n" }, true },
		{ "0123456789", 8, { "0123456" }, true },
		// a line that just fills the buffer loses only its line end
		{ "0123456\r\nok\n", 8, { "0123456", "ok\n" }, false },
		// a zero byte does not hide how much was read
		{ "ab\0cdefghij\nok\n"s, 8, { "ab", "ok\n" }, true },
		{ "abc\n", 1, {}, false },
	};
	for(const auto &c : cases) {
		ASSERT_TRUE(tmp.write("lines.txt", c.content));
		FILE *f = fopen(tmp.file("lines.txt").c_str(), "r");
		ASSERT_NE(f, nullptr);
		::testing::internal::CaptureStderr();
		std::vector<std::string> lines;
		char buf[64];
		while(read_line(buf, c.size, f)) {
			lines.push_back(buf);
		}
		const std::string log = ::testing::internal::GetCapturedStderr();
		fclose(f);
		EXPECT_EQ(lines, c.lines) << c.content;
		EXPECT_EQ(log.find("Line longer than") != std::string::npos, c.warns) << c.content << log;
	}
	env_t::verbose_debug = old_level;
}
