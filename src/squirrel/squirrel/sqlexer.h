#ifndef SQUIRREL_SQLEXER_H
#define SQUIRREL_SQLEXER_H

// The lexer of the script language: turns source bytes pulled through a
// reader function into tokens for the compiler. Characters without a longer
// form are their own token (their byte value); the end of the text is 0.

#include "sqobject.h"

enum SQToken {
	TK_IDENTIFIER = 258,
	TK_STRING_LITERAL = 259,
	TK_INTEGER = 260,
	TK_FLOAT = 261,
	TK_BASE = 262,
	TK_DELETE = 263,
	TK_EQ = 264,
	TK_NE = 265,
	TK_LE = 266,
	TK_GE = 267,
	TK_SWITCH = 268,
	TK_AND = 270,
	TK_OR = 271,
	TK_IF = 272,
	TK_ELSE = 273,
	TK_WHILE = 274,
	TK_BREAK = 275,
	TK_FOR = 276,
	TK_DO = 277,
	TK_NULL = 278,
	TK_FOREACH = 279,
	TK_IN = 280,
	TK_NEWSLOT = 281,
	TK_LOCAL = 283,
	TK_CLONE = 284,
	TK_FUNCTION = 285,
	TK_RETURN = 286,
	TK_TYPEOF = 287,
	TK_PLUSEQ = 289,
	TK_MINUSEQ = 290,
	TK_CONTINUE = 291,
	TK_YIELD = 292,
	TK_TRY = 293,
	TK_CATCH = 294,
	TK_THROW = 295,
	TK_SHIFTL = 296,
	TK_SHIFTR = 297,
	TK_RESUME = 298,
	TK_DOUBLE_COLON = 299,
	TK_CASE = 300,
	TK_DEFAULT = 301,
	TK_THIS = 302,
	TK_PLUSPLUS = 303,
	TK_MINUSMINUS = 304,
	TK_3WAYSCMP = 305,
	TK_USHIFTR = 306,
	TK_CLASS = 307,
	TK_EXTENDS = 308,
	TK_CONSTRUCTOR = 310,
	TK_INSTANCEOF = 311,
	TK_VARPARAMS = 312,
	TK___LINE__ = 313,
	TK___FILE__ = 314,
	TK_TRUE = 315,
	TK_FALSE = 316,
	TK_MULEQ = 317,
	TK_DIVEQ = 318,
	TK_MODEQ = 319,
	TK_ATTR_OPEN = 320,
	TK_ATTR_CLOSE = 321,
	TK_STATIC = 322,
	TK_ENUM = 323,
	TK_CONST = 324,
	TK_RAWCALL = 325
};

// Returns the next source byte for the user pointer, 0 at the end of the text.
typedef SQInteger (*SQLEXREADFUNC)(SQUserPointer);
// Reports an error; it never returns (the compiler leaves the compilation).
typedef void (*SQLexErrorFunc)(void *target, const SQChar *message);

struct SQLexer {
	SQLexer();
	~SQLexer();
	SQLexer(const SQLexer &) = delete;
	SQLexer &operator=(const SQLexer &) = delete;

	void Init(SQSharedState *ss, SQLEXREADFUNC rg, SQUserPointer up, SQLexErrorFunc efunc, void *ed);
	SQInteger Lex();
	// The keyword text of a token, or null when the token is no keyword.
	const SQChar *Tok2Str(SQInteger tok);
	[[noreturn]] void Error(const SQChar *err);
	// Length of the last string literal (which may hold zero bytes).
	SQInteger TextLength() const { return text_buffer.size() ? SQInteger(text_buffer.size()) - 1 : 0; }

	SQInteger cur_token;
	SQObjectPtr keywords;
	SQInteger prev_token;
	SQInteger current_line;
	SQInteger last_token_line;
	SQInteger current_column;
	const SQChar *text_value;
	SQInteger int_value;
	SQFloat float_value;
	SQLEXREADFUNC reader;
	SQUserPointer reader_data;
	uint8 current_char;
	SQSharedState *shared_state;
	sqvector<SQChar> text_buffer;
	SQLexErrorFunc error_function;
	void *error_target;

private:
	void Next();
	void LexBlockComment();
	void LexLineComment();
	SQInteger ReadString(SQInteger ndelim, bool verbatim);
	SQInteger ReadNumber();
	SQInteger ReadID();
	SQInteger GetIDType(const SQChar *s, SQInteger len);
	SQUnsignedInteger ProcessStringHexEscape(SQInteger maxdigits);
	void AddUTF8(SQUnsignedInteger ch);
	void Append(SQChar c) { text_buffer.push_back(c); }
	void Terminate() { text_buffer.push_back('\0'); }
	SQInteger ReturnToken(SQInteger t)
	{
		prev_token = cur_token;
		cur_token = t;
		return t;
	}
};

#endif
