/*
 * Feeds texts to the lexer byte by byte through a reader callback and checks the tokens, their
 * values, the line count and the error messages. start() initialises the one lexer of the test
 * again for each text; tokens() and error_of() then read to the end, while string_of() and
 * integer_of() read a single token and take its value from the lexer. Errors leave Lex() as C++
 * exceptions thrown by the callback passed to Init().
 */
#include "squirrel/sqtest_env.h"

#include "squirrel/squirrel/sqlexer.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct lex_error_t {
	std::string message;
};

// Leaves the lexer in the middle of a token; the next start() sets it up afresh through Init().
void throw_lex_error(void *, const SQChar *message)
{
	throw lex_error_t{ message };
}

struct text_reader_t {
	std::string text;
	size_t pos = 0;
};

// Returns 0 at the end of the text and on every call after that. The cast keeps high bytes
// positive, so \xE4 arrives as 228 and not as -28.
SQInteger read_text(SQUserPointer up)
{
	text_reader_t *r = static_cast<text_reader_t *>(up);
	if(r->pos >= r->text.size()) {
		return 0;
	}
	return static_cast<unsigned char>(r->text[r->pos++]);
}

class SqLexerTest : public SqStateTest {
protected:
	void start(const std::string &text)
	{
		// The reader is filled before Init(), so that Init() can already read from it. It is a
		// member because the lexer keeps using it through the pointer after start() returns.
		reader.text = text;
		reader.pos = 0;
		lexer->Init(ss, read_text, &reader, throw_lex_error, nullptr);
	}
	// Every token up to the end of the text.
	std::vector<SQInteger> tokens(const std::string &text)
	{
		start(text);
		std::vector<SQInteger> out;
		// Lex() returns 0 at the end of the text, so the end never appears in the list.
		for(SQInteger t = lexer->Lex(); t != 0; t = lexer->Lex()) {
			out.push_back(t);
		}
		return out;
	}
	// The error text of lexing the whole text, "" when it lexes.
	std::string error_of(const std::string &text)
	{
		try {
			tokens(text);
		}
		catch(const lex_error_t &e) {
			return e.message;
		}
		return "";
	}
	std::string string_of(const std::string &text)
	{
		start(text);
		// A fatal ASSERT_EQ needs a function returning void, so a wrong token is reported here and
		// the value is still returned.
		EXPECT_EQ(lexer->Lex(), TK_STRING_LITERAL) << text;
		// Copies by length, since a literal may hold a zero byte: "x\0y" has to come back as three
		// bytes.
		return std::string(lexer->text_value, size_t(lexer->TextLength()));
	}
	SQInteger integer_of(const std::string &text)
	{
		start(text);
		EXPECT_EQ(lexer->Lex(), TK_INTEGER) << text;
		return lexer->int_value;
	}

	// Goes before the shared state whose table it holds.
	void TearDown() override
	{
		lexer.reset();
		SqStateTest::TearDown();
	}

	text_reader_t reader;
	std::unique_ptr<SQLexer> lexer = std::make_unique<SQLexer>();
};

// Lists of this type stand in extra parentheses inside the EXPECT macros, as the preprocessor
// would split the braces at their commas.
typedef std::vector<SQInteger> toks;
const SQInteger ID = TK_IDENTIFIER;

TEST_F(SqLexerTest, OperatorsTakeTheirLongestForm)
{
	// Single characters are returned as their own codes, other tokens as TK_ values. The longest
	// match wins even where it changes the meaning: a<-1 is a new slot operator and 1, not a
	// comparison with -1. There is no token for >>>=, so it splits into TK_USHIFTR and '='.
	struct {
		const char *text;
		toks expected;
	} cases[] = {
		{ "a<=>b", { ID, TK_3WAYSCMP, ID } },
		{ "a<-b", { ID, TK_NEWSLOT, ID } },
		{ "a<-1", { ID, TK_NEWSLOT, TK_INTEGER } },
		{ "x>>>=1", { ID, TK_USHIFTR, '=', TK_INTEGER } },
		{ "a>>b<<c>=d<=e", { ID, TK_SHIFTR, ID, TK_SHIFTL, ID, TK_GE, ID, TK_LE, ID } },
		{ "a==b!=c&&d||e", { ID, TK_EQ, ID, TK_NE, ID, TK_AND, ID, TK_OR, ID } },
		{ "a+=b-=c*=d/=e%=f", { ID, TK_PLUSEQ, ID, TK_MINUSEQ, ID, TK_MULEQ, ID, TK_DIVEQ, ID, TK_MODEQ, ID } },
		{ "++--::...", { TK_PLUSPLUS, TK_MINUSMINUS, TK_DOUBLE_COLON, TK_VARPARAMS } },
		{ "</ />", { TK_ATTR_OPEN, TK_ATTR_CLOSE } },
		{ "a.b", { ID, '.', ID } },
		{ "{}()[];,?^~!%&*+-/:<=>|", { '{', '}', '(', ')', '[', ']', ';', ',', '?', '^', '~', '!', '%', '&', '*', '+',
		                               '-', '/', ':', TK_3WAYSCMP, '|' } },
		{ "< > = . @", { '<', '>', '=', '.', '@' } },
		{ "@ @(x)", { '@', '@', '(', ID, ')' } },
		{ "$", { '$' } },
		{ "\xE4", { 0xE4 } },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(tokens(c.text), c.expected) << c.text;
	}
}

TEST_F(SqLexerTest, KeywordsAndTheirTexts)
{
	const char *const words[] = {
		"base", "delete", "switch", "if", "else", "while", "break", "for", "do", "null", "foreach", "in", "local",
		"clone", "function", "return", "typeof", "continue", "yield", "try", "catch", "throw", "resume", "case",
		"default", "this", "class", "extends", "constructor", "instanceof", "__LINE__", "__FILE__", "true", "false",
		"static", "enum", "const", "rawcall",
	};
	EXPECT_EQ(std::size(words), 38u);
	start("");
	for(const char *w : words) {
		std::vector<SQInteger> t = tokens(w);
		ASSERT_EQ(t.size(), 1u) << w;
		EXPECT_GT(t[0], TK_FLOAT) << w;
		// Names, operators and single characters have no text here, as the null checks below show,
		// so a keyword read as a plain name stops the test at this point.
		ASSERT_NE(lexer->Tok2Str(t[0]), nullptr) << w;
		EXPECT_STREQ(lexer->Tok2Str(t[0]), w);
	}
	// Lookups are exact and case-sensitive; keyword-like words are names.
	EXPECT_EQ(tokens("If WHILE locals _local"), (toks{ ID, ID, ID, ID }));
	EXPECT_EQ(lexer->Tok2Str(TK_IDENTIFIER), nullptr);
	EXPECT_EQ(lexer->Tok2Str(TK_EQ), nullptr);
	EXPECT_EQ(lexer->Tok2Str('+'), nullptr);
	// constructor leaves its text like an identifier.
	start("constructor");
	EXPECT_EQ(lexer->Lex(), TK_CONSTRUCTOR);
	EXPECT_STREQ(lexer->text_value, "constructor");
}

TEST_F(SqLexerTest, NewlinesAndComments)
{
	// A newline is recorded as the previous token without being returned.
	start("a\nb");
	EXPECT_EQ(lexer->Lex(), ID);
	EXPECT_EQ(lexer->Lex(), ID);
	// The newline lies between the two names, so it shows as the previous token once the second
	// name has been read.
	EXPECT_EQ(lexer->prev_token, '\n');
	EXPECT_EQ(lexer->current_line, 2);

	// A block comment over lines counts them but separates nothing.
	start("a /* x\ny */ b");
	lexer->Lex();
	EXPECT_EQ(lexer->Lex(), ID);
	EXPECT_EQ(lexer->prev_token, ID);
	EXPECT_EQ(lexer->current_line, 2);

	// Line comments end at the newline, which is seen.
	start("a // x\nb # y\nc");
	lexer->Lex();
	lexer->Lex();
	EXPECT_EQ(lexer->prev_token, '\n');
	EXPECT_EQ(lexer->Lex(), ID);
	EXPECT_EQ(lexer->current_line, 3);

	// A comment on the last line without a newline ends the text cleanly.
	EXPECT_EQ(tokens("a # end"), (toks{ ID }));
	EXPECT_EQ(tokens("a // end"), (toks{ ID }));
	// The end of the text leaves the tokens as they were.
	start("a b");
	// -1 means that no token has been read yet.
	EXPECT_EQ(lexer->prev_token, -1);
	lexer->Lex();
	lexer->Lex();
	EXPECT_EQ(lexer->Lex(), 0);
	// The closing 0 is returned but not stored: b is still the current token and a the previous
	// one.
	EXPECT_EQ(lexer->cur_token, ID);
	EXPECT_EQ(lexer->prev_token, ID);
}

TEST_F(SqLexerTest, StringLiterals)
{
	struct {
		const char *text;
		std::string value;
	} cases[] = {
		{ "\"a\\tb\\n\"", "a\tb\n" },
		{ "\"\\a\\b\\r\\v\\f\\\\\\\"\\'\"", "\a\b\r\v\f\\\"'" },
		{ "\"x\\0y\"", std::string("x\0y", 3) },
		{ "\"\\x41\\x4a2\"", "AJ2" },
		{ "\"\\u00e9\"", "\xC3\xA9" },
		{ "\"\\u00e9abc\"", "\xF3\xA9\xAA\xBC" },  // seven digits: one code point E9ABC
		{ "\"\\U41\\u7ff\\uFFFF\"", "A\xDF\xBF\xEF\xBF\xBF" },
		{ "\"\\U110000\"", "" },  // beyond the code space: nothing
		{ "@\"a\"\"b\"", "a\"b" },
		{ "@\"a\\nb\"", "a\\nb" },
		{ "@\"a\nb\"", "a\nb" },
		{ "\"\"", "" },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(string_of(c.text), c.value) << c.text;
	}
	// A newline in a verbatim string counts as a line.
	string_of("@\"a\nb\nc\"");
	// Lines count from 1, so the two newlines inside the literal lead to 3.
	EXPECT_EQ(lexer->current_line, 3);
}

TEST_F(SqLexerTest, CharacterConstantsAreIntegers)
{
	EXPECT_EQ(integer_of("'a'"), 97);
	// The escape is decoded first, and the single byte it leaves becomes the integer.
	EXPECT_EQ(integer_of("'\\n'"), 10);
	EXPECT_EQ(integer_of("'\\xff'"), -1);  // the byte read as signed
	EXPECT_EQ(integer_of("'\\''"), 39);
}

TEST_F(SqLexerTest, NumberLiterals)
{
	// A leading zero means octal, so 017 is 8 + 7 = 15, but 08 is read as decimal 8. Values wrap
	// at 64 bits: 9223372036854775808 is 2^63 and turns into INT64_MIN, and 18446744073709551617
	// is 2^64 + 1 and leaves 1.
	struct {
		const char *text;
		SQInteger value;
	} ints[] = {
		{ "0", 0 }, { "42", 42 }, { "0x", 0 }, { "0xff", 255 }, { "0XAbC", 0xABC }, { "017", 15 }, { "08", 8 },
		{ "00", 0 }, { "0xFFFFFFFFFFFFFFFF", -1 }, { "9223372036854775808", INT64_MIN },  // wraps silently
		{ "18446744073709551617", 1 },
	};
	for(const auto &c : ints) {
		EXPECT_EQ(integer_of(c.text), c.value) << c.text;
	}
	// Only the first token is checked, and its value stops at a second dot: 1.2.3 gives 1.2. 1e39
	// is above the largest float, about 3.4e38, and so becomes infinity.
	struct {
		const char *text;
		SQFloat value;
	} floats[] = {
		{ "1.", 1.0f }, { "1e5", 1e5f }, { "2.5", 2.5f }, { "1.5e-3", 1.5e-3f }, { "1E+2", 100.0f },
		{ "1.2.3", 1.2f }, { "1..2", 1.0f }, { "0.5", 0.5f }, { "1e400", HUGE_VALF }, { "1e-400", 0.0f },
		{ "1e39", HUGE_VALF },
		// exponents beyond the integer range
		{ "5e9559555959555595595", HUGE_VALF }, { "5e-9559555959555595595", 0.0f },
		{ "0.005e9223372036854775807", HUGE_VALF },
	};
	for(const auto &c : floats) {
		start(c.text);
		EXPECT_EQ(lexer->Lex(), TK_FLOAT) << c.text;
		// Compares exactly, so the lexer has to arrive at the same float as the C++ literal.
		EXPECT_EQ(lexer->float_value, c.value) << c.text;
	}
	// A number ends where a name begins.
	EXPECT_EQ(tokens("12ab"), (toks{ TK_INTEGER, ID }));
}

TEST_F(SqLexerTest, Errors)
{
	struct {
		const char *text;
		const char *message;
	} cases[] = {
		{ "/* x", "missing \"*/\" in comment" },
		{ "\"", "error parsing the string" },
		{ "'", "error parsing the string" },
		{ "a..b", "invalid token '..'" },
		{ "a\x01", "unexpected character(control)" },
		{ "a\x7f", "unexpected character(control)" },
		{ "\"\\x\"", "hexadecimal number expected" },
		{ "\"\\ug\"", "hexadecimal number expected" },
		{ "\"abc", "unfinished string" },
		{ "@\"abc", "unfinished string" },
		{ "\"a\nb\"", "newline in a constant" },
		{ "\"\\q\"", "unrecognised escaper char" },
		{ "\"\\", "unrecognised escaper char" },
		{ "''", "empty constant" },
		{ "'ab'", "constant too long" },
		{ "'\\u00e9'", "constant too long" },
		{ "018", "invalid octal number" },
		{ "0x12345678901234567", "too many digits for an Hex number" },
		{ "1e", "exponent expected" },
		{ "1e+x", "exponent expected" },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(error_of(c.text), c.message) << c.text;
	}
	// Sixteen hex digits are the most that fit, and they are accepted.
	EXPECT_EQ(error_of("0x1234567890123456"), "");
}

SQInteger read_wide(SQUserPointer up)
{
	int *n = static_cast<int *>(up);
	// The first call gives a valid character and later ones 300. Init() runs outside the try block
	// below, so a bad first value could raise the error where nothing catches it.
	return (*n)++ == 0 ? 'a' : 300;
}

TEST_F(SqLexerTest, ReaderValueAboveByteIsAnError)
{
	int n = 0;
	lexer->Init(ss, read_wide, &n, throw_lex_error, nullptr);
	try {
		lexer->Lex();
		// Without this the test would pass when no error is thrown at all.
		FAIL() << "no error";
	}
	catch(const lex_error_t &e) {
		EXPECT_EQ(e.message, "Invalid character");
	}
}

} // namespace
