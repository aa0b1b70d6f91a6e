#include "utils/cbuffer.h"

#include <cstring>
#include <cwchar>
#include <string>

#include <gtest/gtest.h>

namespace {

// Formats without the compiler's format checking, as translated formats
// reach the buffer at run time.
void format_into(cbuffer_t &buf, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	buf.vprintf(format, args);
	va_end(args);
}

std::string mask_of(const char *format, int *count = nullptr, std::string *error = nullptr)
{
	char mask[cbuffer_t::MAX_PARAMS + 1] = {};
	cbuffer_t err;
	const int n = cbuffer_t::get_format_mask(format, mask, err);
	if(count) {
		*count = n;
	}
	if(error) {
		*error = err.get_str();
	}
	return std::string(mask);
}

} // namespace


TEST(CbufferGrowth, DoublesOrTakesWhatIsNeeded)
{
	cbuffer_t buf;
	EXPECT_EQ(buf.get_capacity(), 256u);
	EXPECT_STREQ(buf.get_str(), "");

	std::string expected;
	for(int i = 0; i < 300; i++) {
		const char c[2] = { char('a' + i % 26), 0 };
		buf.append(c);
		expected += c;
		// Room for the terminator is part of the invariant.
		ASSERT_LT(buf.len(), buf.get_capacity());
	}
	EXPECT_EQ(buf.get_capacity(), 512u);
	EXPECT_EQ(buf.len(), 300u);
	EXPECT_EQ(expected, buf.get_str());

	// One append larger than the capacity grows to exactly what it needs.
	cbuffer_t big;
	const std::string text(1000, 'x');
	big.append(text.c_str());
	EXPECT_EQ(big.get_capacity(), 1001u);
	EXPECT_EQ(text, big.get_str());

	// clear keeps the capacity.
	big.clear();
	EXPECT_EQ(big.len(), 0u);
	EXPECT_EQ(big.get_capacity(), 1001u);
	EXPECT_STREQ(big.get_str(), "");
}


TEST(CbufferAppend, BoundedAppendAndNumbers)
{
	struct { const char *text; size_t n; const char *expected; } cases[] = {
		{ "hello", 0, "" },
		{ "hello", 3, "hel" },
		{ "hello", 5, "hello" },
		{ "hello", 500, "hello" },
	};
	for(auto &c : cases) {
		cbuffer_t buf;
		buf.append("[");
		buf.append(c.text, c.n);
		buf.append("]");
		EXPECT_EQ(std::string("[") + c.expected + "]", buf.get_str()) << c.n;
	}

	cbuffer_t buf;
	buf.append(1234567.891, 2);
	buf.append(" ");
	buf.append(42.0, 0);
	EXPECT_STREQ(buf.get_str(), "1,234,567.89 42");
}


TEST(CbufferCopy, CopiesAreIndependent)
{
	cbuffer_t a;
	a.append(std::string(600, 'q').c_str());
	cbuffer_t b(a);
	EXPECT_EQ(b.get_capacity(), a.get_capacity());
	EXPECT_STREQ(b.get_str(), a.get_str());
	b.append("!");
	EXPECT_EQ(a.len(), 600u);
	EXPECT_EQ(b.len(), 601u);

	cbuffer_t c;
	c.append("old");
	c = a;
	EXPECT_STREQ(c.get_str(), a.get_str());
	c = c;
	EXPECT_EQ(c.len(), 600u);

	// A freed buffer is empty and can be used again.
	c.free();
	EXPECT_STREQ(c.get_str(), "");
	c.printf("%d", 7);
	c.append("x");
	EXPECT_STREQ(c.get_str(), "7x");
	cbuffer_t d(c);
	c.free();
	cbuffer_t e(c);
	EXPECT_STREQ(d.get_str(), "7x");
	EXPECT_STREQ(e.get_str(), "");
}


TEST(CbufferPrintf, PlainFormatsGrowAndKeepTextOnError)
{
	cbuffer_t buf;
	buf.append("start ");
	const std::string long_text(5000, 'z');
	buf.printf("%s|%d", long_text.c_str(), 12);
	EXPECT_EQ("start " + long_text + "|12", buf.get_str());

	// A conversion the formatter cannot do (a wide character outside the
	// "C" locale) leaves the text as it was.
	cbuffer_t err;
	err.append("keep");
	format_into(err, "%lc", (wint_t)0x20AC);
	EXPECT_STREQ(err.get_str(), "keep");
	EXPECT_EQ(err.len(), 4u);
}


TEST(CbufferPrintf, PositionalArguments)
{
	struct { const char *format; const char *expected; } cases[] = {
		{ "%2$s %1$s", "beta alpha" },
		{ "%1$s, %2$s", "alpha, beta" },
		{ "%1$s%1$s", "alphaalpha" },
		{ "<%2$6s|%1$-6s>", "<  beta|alpha >" },
		{ "100%% %1$s", "100% alpha" },
		// An argument number that was not formatted gives nothing.
		{ "%1$s %3$s.", "alpha ." },
		// A conversion without a number is not read and stays as it is.
		{ "%1$s and %s", "alpha and %s" },
	};
	for(auto &c : cases) {
		cbuffer_t buf;
		buf.append("> ");
		format_into(buf, c.format, "alpha", "beta");
		EXPECT_EQ(std::string("> ") + c.expected, buf.get_str()) << c.format;
	}

	cbuffer_t mixed;
	format_into(mixed, "%3$s: %1$d of %2$.1f", 7, 2.25, "done");
	EXPECT_STREQ(mixed.get_str(), "done: 7 of 2.2");

	// "%1$" behind a literal percent is text; the format is a plain one.
	cbuffer_t literal;
	format_into(literal, "%%1$s %d", 5);
	EXPECT_STREQ(literal.get_str(), "%1$s 5");
}


TEST(CbufferPrintf, PositionalResultsOfAnyLength)
{
	// An argument used twice makes the result longer than arguments plus
	// format; the buffer must still grow to hold it.
	const std::string arg(9000, 'k');
	cbuffer_t buf;
	format_into(buf, "[%1$s|%1$s]", arg.c_str());
	EXPECT_EQ("[" + arg + "|" + arg + "]", buf.get_str());
	EXPECT_LT(buf.len(), buf.get_capacity());

	// Argument texts of 16000 characters or more append nothing.
	const std::string huge(16000, 'h');
	cbuffer_t refused;
	refused.append("before");
	format_into(refused, "%2$s%1$s", huge.c_str(), "x");
	EXPECT_STREQ(refused.get_str(), "before");
}


TEST(CbufferPrintf, UnusablePositionalFormatsAppendNothing)
{
	// More flag characters than the plain format can hold.
	const std::string overlong = "%1$" + std::string(300, '-') + "s";
	int written = 12345;
	const std::string star = "%1$*d";
	const char *formats[] = { overlong.c_str(), "%1$n", "%1$s %2$hhn", star.c_str(), "%1$s %2$D" };
	for(const char *f : formats) {
		cbuffer_t buf;
		buf.append("same");
		format_into(buf, f, "a", &written);
		EXPECT_STREQ(buf.get_str(), "same") << f;
	}
	EXPECT_EQ(written, 12345);
}


TEST(FormatMask, TypesAndErrors)
{
	int count = 0;
	std::string error;
	EXPECT_EQ(mask_of("%s %d %f %c %p %lu %Lf %ls", &count), "sifcplLS");
	EXPECT_EQ(count, 8);
	EXPECT_EQ(mask_of("%2$d %1$s", &count), "si");
	EXPECT_EQ(count, 2);
	EXPECT_EQ(mask_of("%1$s %1$s", &count), "s");
	EXPECT_EQ(count, 1);
	EXPECT_EQ(mask_of("100%% sure, 50%, 5%", &count), "");
	EXPECT_EQ(count, 0);
	// A blank is a flag to the formatter: "% d" reads an integer.
	EXPECT_EQ(mask_of("50 % des", &count), "i");
	// A character that ends no conversion is text to the formatter.
	EXPECT_EQ(mask_of("%7_CITY_SYLL % ) %-3!", &count), "");
	EXPECT_EQ(count, 0);

	struct { const char *format; const char *error; } errors[] = {
		{ "%1$s %d", "Either all or no parameters have to be positional." },
		{ "%d %1$s", "Either all or no parameters have to be positional." },
		{ "%1$s %3$s", "Positional parameter 2 not specified." },
		{ "%d %d %d %d %d %d %d %d %d %d %d", "Too many parameters." },
		{ "%10$s", "Positional parameter out of range." },
		{ "%0$s", "Positional parameter out of range." },
		{ "%n", "Conversion %n is not allowed." },
		{ "%*d", "Field width or precision '*' is not allowed." },
		{ "%.*s", "Field width or precision '*' is not allowed." },
		{ "%99999s", "Field width or precision above 1024 is not allowed." },
		{ "%D", "Unknown conversion '%D'." },
		// What the C library reads differently from the plain reading.
		{ "%s%0$%s", "Positional parameter out of range." },
		{ "%hld", "Unknown conversion '%l'." },     // one modifier, then the letter
		{ "%Ls", "Conversion '%Ls' is not understood." },
		{ "%5%", "Conversion '%5%' is not understood." },
		{ "%1$%", "Conversion '%1$%' is not understood." },
		{ "%l!", "Conversion '%l!' is not understood." },
		{ "%2$!", "Conversion '%2$!' is not understood." },
		{ "%1$m", "Conversion '%1$m' is not understood." },
		{ "%s %", "Incomplete conversion at the end." },
		{ "%s %l", "Incomplete conversion at the end." },
	};
	for(auto &e : errors) {
		mask_of(e.format, &count, &error);
		EXPECT_EQ(count, -1) << e.format;
		EXPECT_EQ(error, e.error) << e.format;
	}
}


TEST(FormatCheck, TranslationsAgainstTheirMaster)
{
	struct { const char *master; const char *translated; bool ok; } cases[] = {
		{ "%s %d", "%d %s", false },
		{ "%s %d", "%2$d %1$s", true },
		{ "%s %d", "%s", true },           // fewer arguments are fine
		{ "%s", "%s %s", false },
		{ "%d", "%x", true },              // same class of argument
		{ "%d", "%ld", false },            // different size
		{ "%s", "%S", false },             // wide text
		{ "%lld", "%lli", true },
		{ "%d %s", "%D %s", false },       // not read by the formatter
		{ "%d", "50 % des %d", false },    // "% d" reads a second integer
		{ "%d%%", "%d %%", true },
		{ "%s", "%1$s", true },
		{ "%1$s %d", "%s", false },        // broken master
		// Never accepted: writes through an argument.
		{ "%d", "%n", false },
		{ "%d", "%1$n", false },
		{ "%s %d", "%s %hhn", false },
		{ "Close", "%N", false },
		// A "%0$" is text to the C library, which then runs the conversion
		// behind it: a second string read, or a %n slipped past.
		{ "%s", "%s%0$%s", false },
		{ "%s", "%0$%n%s", false },
		{ "%s", "%00$%s", false },
		{ "%ld %s", "%hld%s", false },     // "%hl" is not "%l" to the C library
		{ "%s", "%Ls", false },            // a wide text to the C library
		{ "%f", "%hf", false },
		{ "%s", "%1$s%1$%", false },
		{ "%s", "%s%5%", false },
		{ "%d", "%d %q", false },
		// Dangling conversions are invalid for the C library.
		{ "%d", "%d %l", false },
		{ "%d", "%d %h", false },
		{ "%d", "%d %L", false },
		{ "%d", "%d %-", false },
		{ "%s", "%1$s %0$h", false },
		{ "%s %d", "%1$s %2$", false },
		{ "%d", "%d 50%", false },
		// Text after a lone "%" stays text.
		{ "%d", "%d (50%)", true },
		{ "%d", "(%d%)", true },
		// A master without arguments: its translation is shown as text and
		// must not carry conversions.
		{ "Close", "Schliessen", true },
		{ "Close", "100%% sure, 50%", true },
		{ "Close", "%s", false },
		{ "Close", "%d", false },
		{ nullptr, "x", false },
		{ "x", nullptr, false },
	};
	for(auto &c : cases) {
		EXPECT_EQ(cbuffer_t::check_format_strings(c.master, c.translated), c.ok)
			<< (c.master ? c.master : "(null)") << " / " << (c.translated ? c.translated : "(null)");
	}
}


TEST(FormatCheck, AcceptedTranslationFormatsTheMasterArguments)
{
	const char *master = "%s has %d trains";
	const char *translated = "%2$d Zuege hat %1$s";
	ASSERT_TRUE(cbuffer_t::check_format_strings(master, translated));
	cbuffer_t buf;
	format_into(buf, translated, "Nord", 5);
	EXPECT_STREQ(buf.get_str(), "5 Zuege hat Nord");
}
