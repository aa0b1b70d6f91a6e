// The lexer of the script language: keywords, names, numbers, strings,
// comments and operators.

#include "sqlexer.h"

#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Pairs a reserved word with its token. Init loads the pairs into the keywords table, which serves
// lookups both ways: GetIDType from text to token, Tok2Str from token to text.
struct keyword_t {
	const SQChar *text;
	SQInteger token;
};

const keyword_t keyword_list[] = {
	{ "while", TK_WHILE }, { "do", TK_DO }, { "if", TK_IF }, { "else", TK_ELSE },
	{ "break", TK_BREAK }, { "continue", TK_CONTINUE }, { "return", TK_RETURN }, { "null", TK_NULL },
	{ "function", TK_FUNCTION }, { "local", TK_LOCAL }, { "for", TK_FOR }, { "foreach", TK_FOREACH },
	{ "in", TK_IN }, { "typeof", TK_TYPEOF }, { "base", TK_BASE }, { "delete", TK_DELETE },
	{ "try", TK_TRY }, { "catch", TK_CATCH }, { "throw", TK_THROW }, { "clone", TK_CLONE },
	{ "yield", TK_YIELD }, { "resume", TK_RESUME }, { "switch", TK_SWITCH }, { "case", TK_CASE },
	{ "default", TK_DEFAULT }, { "this", TK_THIS }, { "class", TK_CLASS }, { "extends", TK_EXTENDS },
	{ "constructor", TK_CONSTRUCTOR }, { "instanceof", TK_INSTANCEOF }, { "true", TK_TRUE }, { "false", TK_FALSE },
	{ "static", TK_STATIC }, { "enum", TK_ENUM }, { "const", TK_CONST }, { "__LINE__", TK___LINE__ },
	{ "__FILE__", TK___FILE__ }, { "rawcall", TK_RAWCALL },
};

// Character classes by fixed ASCII tables: the locale plays no part.
bool is_alpha(SQInteger c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(SQInteger c)
{
	return c >= '0' && c <= '9';
}

bool is_xdigit(SQInteger c)
{
	return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Zero is left out because it stands for the end of input.
bool is_control(SQInteger c)
{
	return (c >= 1 && c <= 31) || c == 127;
}

bool scisodigit(SQInteger c)
{
	return c >= '0' && c <= '7';
}

bool isexponent(SQInteger c)
{
	return c == 'e' || c == 'E';
}

// The caller must have checked is_xdigit, since any other character falls into the last line and
// gives a meaningless number. 'b' gives 11 and 'F' gives 15.
SQUnsignedInteger hex_value(SQInteger c)
{
	if(is_digit(c)) {
		return SQUnsignedInteger(c - '0');
	}
	if(c >= 'a' && c <= 'f') {
		return SQUnsignedInteger(c - 'a' + 10);
	}
	return SQUnsignedInteger(c - 'A' + 10);
}

// The converters accumulate in 64 bits and wrap on overflow.
SQInteger LexInteger(const SQChar *s)
{
	SQUnsignedInteger n = 0;
	for(; *s; s++) {
		n = n * 10 + SQUnsignedInteger(*s - '0');
	}
	return SQInteger(n);
}

// Sixteen digits fill all 64 bits, so FFFFFFFFFFFFFFFF comes out as -1.
SQInteger LexHexadecimal(const SQChar *s)
{
	SQUnsignedInteger n = 0;
	for(; *s; s++) {
		n = n * 16 + hex_value(*s);
	}
	return SQInteger(n);
}

// The text 17 gives 1 * 8 + 7 = 15.
SQInteger LexOctal(const SQChar *s)
{
	SQUnsignedInteger n = 0;
	for(; *s; s++) {
		n = n * 8 + SQUnsignedInteger(*s - '0');
	}
	return SQInteger(n);
}

// The collected text of a float literal as a 32-bit float. The conversion
// stops at the first character it cannot use (1.2.3 is 1.2). A value too
// large for a double is infinite, one too small is zero; a double beyond the
// float range becomes infinite explicitly.
SQFloat LexFloat(const SQChar *s, SQInteger len)
{
	double d = 0;
	std::from_chars_result r = std::from_chars(s, s + len, d, std::chars_format::general);
	// In this case from_chars leaves d unset and does not say whether the value was too large or
	// too small, so the text is scanned again. pos becomes the number of integer digits from the
	// first nonzero one, or minus the number of zeros between the point and that digit.
	if(r.ec == std::errc::result_out_of_range) {
		// Decimal exponent of the first significant digit decides which way.
		SQInteger pos = 0, scale = 0;
		bool seen_point = false, seen_digit = false;
		const SQChar *p = s;
		for(; p < r.ptr && !isexponent(*p); p++) {
			if(*p == '.') {
				seen_point = true;
			}
			else if(!seen_digit && *p == '0') {
				if(seen_point) {
					pos--;
				}
			}
			else {
				if(!seen_digit) {
					seen_digit = true;
				}
				if(!seen_point) {
					pos++;
				}
			}
		}
		// Without an exponent scale stays 0, so a plain run of 400 digits has pos 400 and is
		// infinite. For 12e400, pos is 2 and 400 > -2 gives infinity; for 0.001e-400, pos is -2
		// and -400 > 2 fails, giving zero.
		if(p < r.ptr) {
			scale = std::strtoll(p + 1, nullptr, 10);
		}
		// The exponent saturates at the integer range, so compare rather
		// than add: pos is bounded by the text's length.
		d = (scale > -pos) ? HUGE_VAL : 0.0;
	}
	// Converting a double outside the float range is undefined in C++, so both ends are handled
	// before the cast.
	if(d > double(FLT_MAX)) {
		return SQFloat(HUGE_VALF);
	}
	if(d < -double(FLT_MAX)) {
		return -SQFloat(HUGE_VALF);
	}
	return SQFloat(d);
}

} // namespace

// Only neutral values are set here; Init must run before the first Lex.
SQLexer::SQLexer() :
	cur_token(0), prev_token(-1), current_line(1), last_token_line(1), current_column(0), text_value(nullptr),
	int_value(0), float_value(0), reader(nullptr), reader_data(nullptr), current_char(0), shared_state(nullptr),
	error_function(nullptr), error_target(nullptr)
{
}

SQLexer::~SQLexer() = default;

// The error function is stored before anything that may fail, and the reader before the closing
// Next, which fetches the first character. From then on current_char is the first character not
// yet consumed, and the methods below depend on finding it that way and leaving it so.
void SQLexer::Init(SQSharedState *ss, SQLEXREADFUNC rg, SQUserPointer up, SQLexErrorFunc efunc, void *ed)
{
	shared_state = ss;
	error_function = efunc;
	error_target = ed;
	keywords = SQTable::Create(ss, 37);
	for(const keyword_t &k : keyword_list) {
		_table(keywords)->NewSlot(SQSTR_FROM(ss, k.text), SQObjectPtr(k.token));
	}
	reader = rg;
	reader_data = up;
	current_line = 1;
	last_token_line = 1;
	current_column = 0;
	prev_token = -1;
	cur_token = 0;
	Next();
}

// Several switch cases end in a call to this without a break, and they count on it not returning.
void SQLexer::Error(const SQChar *err)
{
	error_function(error_target, err);
	// The error function leaves by the compiler's exit; it never comes back.
	std::abort();
}

// Moves the one-character lookahead on. The reader must deliver 0 to 255, with 0 taken as the end
// of input; anything else is an error.
void SQLexer::Next()
{
	SQInteger t = reader(reader_data);
	if(t > 255 || t < 0) {
		Error("Invalid character");
	}
	current_char = uint8(t);
	current_column++;
}

// Searches the keywords table by value, so it is linear. Returns null for tokens that are not
// keywords; otherwise the text belongs to the key string in the table and must not be freed.
const SQChar *SQLexer::Tok2Str(SQInteger tok)
{
	SQObjectPtr itr, key, val;
	SQInteger nitr;
	SQTable *t = _table(keywords);
	while((nitr = t->Next(false, itr, key, val)) != -1) {
		itr = nitr;
		if(sq_type(val) == OT_INTEGER && _integer(val) == tok) {
			return _stringval(key);
		}
	}
	return nullptr;
}

// Entered with the opening marker consumed. Comments do not nest, and lines are counted here
// because Lex does not see these newlines.
void SQLexer::LexBlockComment()
{
	for(;;) {
		switch(current_char) {
			case '*':
				Next();
				if(current_char == '/') {
					Next();
					return;
				}
				continue;
			case '\n':
				current_line++;
				Next();
				continue;
			case 0:
				Error("missing \"*/\" in comment");
			default:
				Next();
		}
	}
}

// Consumes the '#' or second '/' first, then stops at the newline without taking it, so that Lex
// counts the line.
void SQLexer::LexLineComment()
{
	do {
		Next();
	} while(current_char != '\n' && current_char != 0);
}

// Skips blanks and comments and returns the next token, or 0 at the end of input. Operators are
// matched longest first, one character of lookahead at a time: each branch consumes a character,
// then decides by the new current_char.
SQInteger SQLexer::Lex()
{
	// Taken before any newline is skipped, so it is the line where the previous token ended, not
	// the one where the new token starts.
	last_token_line = current_line;
	while(current_char != 0) {
		switch(current_char) {
			case '\t':
			case '\r':
			case ' ':
				Next();
				continue;
			case '\n':
				current_line++;
				// A newline is not returned, but it is recorded as if it were a token, so that a
				// line break before the next real token can be detected.
				prev_token = cur_token;
				cur_token = '\n';
				Next();
				// Next has already fetched the first character of the new line, which is column 1.
				current_column = 1;
				continue;
			case '#':
				LexLineComment();
				continue;
			case '/':
				Next();
				switch(current_char) {
					case '*':
						Next();
						LexBlockComment();
						continue;
					case '/':
						LexLineComment();
						continue;
					case '=':
						Next();
						return ReturnToken(TK_DIVEQ);
					case '>':
						Next();
						return ReturnToken(TK_ATTR_CLOSE);
					default:
						return ReturnToken('/');
				}
			case '=':
				Next();
				if(current_char != '=') {
					return ReturnToken('=');
				}
				Next();
				return ReturnToken(TK_EQ);
			case '<':
				Next();
				switch(current_char) {
					// After "<=" one more look is needed: a '>' makes it the three-way comparison,
					// anything else is left for the next token.
					case '=':
						Next();
						if(current_char == '>') {
							Next();
							return ReturnToken(TK_3WAYSCMP);
						}
						return ReturnToken(TK_LE);
					case '-':
						Next();
						return ReturnToken(TK_NEWSLOT);
					case '<':
						Next();
						return ReturnToken(TK_SHIFTL);
					case '/':
						Next();
						return ReturnToken(TK_ATTR_OPEN);
					default:
						return ReturnToken('<');
				}
			case '>':
				Next();
				if(current_char == '=') {
					Next();
					return ReturnToken(TK_GE);
				}
				if(current_char == '>') {
					Next();
					if(current_char == '>') {
						Next();
						return ReturnToken(TK_USHIFTR);
					}
					return ReturnToken(TK_SHIFTR);
				}
				return ReturnToken('>');
			case '!':
				Next();
				if(current_char != '=') {
					return ReturnToken('!');
				}
				Next();
				return ReturnToken(TK_NE);
			case '@': {
				Next();
				// Only a quote right after the '@' starts a verbatim string. ReadString expects
				// the opening quote to be the current character and skips it itself.
				if(current_char != '"') {
					return ReturnToken('@');
				}
				SQInteger ret = ReadString('"', true);
				// -1 comes back when the input ends right after the opening quote; the other
				// string errors are raised inside ReadString.
				if(ret == -1) {
					Error("error parsing the string");
				}
				return ReturnToken(ret);
			}
			case '"':
			case '\'': {
				SQInteger ret = ReadString(current_char, false);
				if(ret == -1) {
					Error("error parsing the string");
				}
				return ReturnToken(ret);
			}
			case '{':
			case '}':
			case '(':
			case ')':
			case '[':
			case ']':
			case ';':
			case ',':
			case '?':
			case '^':
			case '~': {
				// Saved first, because Next overwrites current_char.
				SQInteger ret = current_char;
				Next();
				return ReturnToken(ret);
			}
			case '.':
				Next();
				if(current_char != '.') {
					return ReturnToken('.');
				}
				Next();
				// Two dots are no token of their own, and the first has already been consumed, so
				// only a third one is accepted.
				if(current_char != '.') {
					Error("invalid token '..'");
				}
				Next();
				return ReturnToken(TK_VARPARAMS);
			case '&':
				Next();
				if(current_char != '&') {
					return ReturnToken('&');
				}
				Next();
				return ReturnToken(TK_AND);
			case '|':
				Next();
				if(current_char != '|') {
					return ReturnToken('|');
				}
				Next();
				return ReturnToken(TK_OR);
			case ':':
				Next();
				if(current_char != ':') {
					return ReturnToken(':');
				}
				Next();
				return ReturnToken(TK_DOUBLE_COLON);
			case '*':
				Next();
				if(current_char == '=') {
					Next();
					return ReturnToken(TK_MULEQ);
				}
				return ReturnToken('*');
			case '%':
				Next();
				if(current_char == '=') {
					Next();
					return ReturnToken(TK_MODEQ);
				}
				return ReturnToken('%');
			case '-':
				Next();
				if(current_char == '=') {
					Next();
					return ReturnToken(TK_MINUSEQ);
				}
				if(current_char == '-') {
					Next();
					return ReturnToken(TK_MINUSMINUS);
				}
				return ReturnToken('-');
			case '+':
				Next();
				if(current_char == '=') {
					Next();
					return ReturnToken(TK_PLUSEQ);
				}
				if(current_char == '+') {
					Next();
					return ReturnToken(TK_PLUSPLUS);
				}
				return ReturnToken('+');
			default: {
				// A number must start with a digit, so .5 becomes the token '.' followed by the
				// integer 5.
				if(is_digit(current_char)) {
					return ReturnToken(ReadNumber());
				}
				if(is_alpha(current_char) || current_char == '_') {
					return ReturnToken(ReadID());
				}
				if(is_control(current_char)) {
					Error("unexpected character(control)");
				}
				// Any other character, including bytes from 128 up, is passed on as a token with
				// its own code.
				SQInteger c = current_char;
				Next();
				return ReturnToken(c);
			}
		}
	}
	return 0;
}

// Returns the keyword's token, or TK_IDENTIFIER for any other word. The match is on the exact
// text, so While is an ordinary name.
SQInteger SQLexer::GetIDType(const SQChar *s, SQInteger len)
{
	SQObjectPtr t;
	SQObjectPtr id(SQString::Create(shared_state, s, len));
	if(_table(keywords)->Get(id, t)) {
		return _integer(t);
	}
	return TK_IDENTIFIER;
}

SQInteger SQLexer::ReadID()
{
	text_buffer.resize(0);
	do {
		Append(SQChar(current_char));
		Next();
	} while(is_alpha(current_char) || is_digit(current_char) || current_char == '_');
	Terminate();
	// The size includes the terminator that Terminate added, hence the - 1.
	SQInteger res = GetIDType(&text_buffer[0], SQInteger(text_buffer.size()) - 1);
	if(res == TK_IDENTIFIER || res == TK_CONSTRUCTOR) {
		// The text lives in text_buffer and is overwritten by the next name, number or string, so
		// a caller that needs it longer has to copy it. The other keywords leave text_value
		// unchanged.
		text_value = &text_buffer[0];
	}
	return res;
}

SQUnsignedInteger SQLexer::ProcessStringHexEscape(SQInteger maxdigits)
{
	if(!is_xdigit(current_char)) {
		Error("hexadecimal number expected");
	}
	SQUnsignedInteger n = 0;
	for(SQInteger i = 0; i < maxdigits && is_xdigit(current_char); i++) {
		n = n * 16 + hex_value(current_char);
		Next();
	}
	return n;
}

// Encodes a code point in one to four bytes. 0xE9 gives C3 A9: 0xE9 >> 6 is 3, added to C0, and
// the low six bits 0x29 are added to 80. Values from 0x110000 up append nothing.
void SQLexer::AddUTF8(SQUnsignedInteger ch)
{
	if(ch < 0x80) {
		Append(SQChar(ch));
	}
	else if(ch < 0x800) {
		Append(SQChar(0xC0 | (ch >> 6)));
		Append(SQChar(0x80 | (ch & 0x3F)));
	}
	else if(ch < 0x10000) {
		Append(SQChar(0xE0 | (ch >> 12)));
		Append(SQChar(0x80 | ((ch >> 6) & 0x3F)));
		Append(SQChar(0x80 | (ch & 0x3F)));
	}
	else if(ch < 0x110000) {
		Append(SQChar(0xF0 | (ch >> 18)));
		Append(SQChar(0x80 | ((ch >> 12) & 0x3F)));
		Append(SQChar(0x80 | ((ch >> 6) & 0x3F)));
		Append(SQChar(0x80 | (ch & 0x3F)));
	}
}

// Collects the text up to ndelim into text_buffer and leaves current_char after the closing quote.
// Gives a string token, or an integer token when the delimiter is a single quote.
SQInteger SQLexer::ReadString(SQInteger ndelim, bool verbatim)
{
	text_buffer.resize(0);
	Next();
	if(current_char == 0) {
		return -1;
	}
	// The outer loop repeats only for verbatim strings, where a closing quote may turn out to be
	// half of a doubled one: @"a""b" yields a"b.
	for(;;) {
		while(current_char != ndelim) {
			switch(current_char) {
				case 0:
					Error("unfinished string");
				case '\n':
					if(!verbatim) {
						Error("newline in a constant");
					}
					Append(SQChar(current_char));
					Next();
					current_line++;
					break;
				case '\\':
					// In a verbatim string the backslash is ordinary text and the character after
					// it is read normally, so it cannot protect a quote.
					if(verbatim) {
						Append('\\');
						Next();
						break;
					}
					Next();
					switch(current_char) {
						case 'x':
							Next();
							Append(SQChar(ProcessStringHexEscape(2)));
							break;
						case 'u':
						case 'U':
							Next();
							AddUTF8(ProcessStringHexEscape(8));
							break;
						case 't': Append('\t'); Next(); break;
						case 'a': Append('\a'); Next(); break;
						case 'b': Append('\b'); Next(); break;
						case 'n': Append('\n'); Next(); break;
						case 'r': Append('\r'); Next(); break;
						case 'v': Append('\v'); Next(); break;
						case 'f': Append('\f'); Next(); break;
						case '0': Append('\0'); Next(); break;
						case '\\': Append('\\'); Next(); break;
						case '"': Append('"'); Next(); break;
						case '\'': Append('\''); Next(); break;
						default:
							Error("unrecognised escaper char");
					}
					break;
				default:
					Append(SQChar(current_char));
					Next();
			}
		}
		Next();
		if(verbatim && current_char == '"') {
			// A doubled quote in a verbatim string stands for one quote.
			Append('"');
			Next();
		}
		else {
			break;
		}
	}
	Terminate();
	// A single-quoted constant is exactly one byte after escapes, so a character that takes
	// several bytes in UTF-8 is rejected as too long. The byte is read as signed: '\xFF' is -1.
	if(ndelim == '\'') {
		SQInteger len = SQInteger(text_buffer.size()) - 1;
		if(len == 0) {
			Error("empty constant");
		}
		if(len > 1) {
			Error("constant too long");
		}
		int_value = SQInteger(static_cast<signed char>(text_buffer[0]));
		return TK_INTEGER;
	}
	text_value = &text_buffer[0];
	return TK_STRING_LITERAL;
}

// Collects the digits first and converts them once the kind is known. The result goes to int_value
// or float_value according to the returned token.
SQInteger SQLexer::ReadNumber()
{
	enum { TINT, TFLOAT, THEX, TOCTAL };
	int type = TINT;
	SQInteger firstchar = current_char;
	text_buffer.resize(0);
	Next();
	// The second character picks the base: 0x1F is hexadecimal 31 and 017 is octal 15. In 08 the 8
	// is no octal digit, so the number is read as decimal 8.
	if(firstchar == '0' && (current_char == 'x' || current_char == 'X' || scisodigit(current_char))) {
		if(scisodigit(current_char)) {
			type = TOCTAL;
			while(scisodigit(current_char)) {
				Append(SQChar(current_char));
				Next();
			}
			// A literal that began as octal cannot turn decimal, so 018 is an error.
			if(is_digit(current_char)) {
				Error("invalid octal number");
			}
		}
		else {
			Next();
			type = THEX;
			while(is_xdigit(current_char)) {
				Append(SQChar(current_char));
				Next();
				// Sixteen digits are what 64 bits can hold; the seventeenth raises the error, so
				// LexHexadecimal does not overflow.
				if(text_buffer.size() > 16) {
					Error("too many digits for an Hex number");
				}
			}
		}
	}
	else {
		Append(SQChar(firstchar));
		while(current_char == '.' || is_digit(current_char) || isexponent(current_char)) {
			if(current_char == '.' || isexponent(current_char)) {
				type = TFLOAT;
			}
			// Takes the exponent letter and an optional sign, and insists on a digit, which the
			// shared append below then stores. For 1e+5 this block adds 'e' and '+', and the
			// append adds '5'.
			if(isexponent(current_char)) {
				Append(SQChar(current_char));
				Next();
				if(current_char == '+' || current_char == '-') {
					Append(SQChar(current_char));
					Next();
				}
				if(!is_digit(current_char)) {
					Error("exponent expected");
				}
			}
			Append(SQChar(current_char));
			Next();
		}
	}
	Terminate();
	const SQChar *text = &text_buffer[0];
	switch(type) {
		case TFLOAT:
			// The length leaves out the terminator, as LexFloat works on a range and not on a
			// zero-ended text.
			float_value = LexFloat(text, SQInteger(text_buffer.size()) - 1);
			return TK_FLOAT;
		case THEX:
			int_value = LexHexadecimal(text);
			return TK_INTEGER;
		case TOCTAL:
			int_value = LexOctal(text);
			return TK_INTEGER;
		default:
			int_value = LexInteger(text);
			return TK_INTEGER;
	}
}
