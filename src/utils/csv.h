#ifndef UTILS_CSV_H
#define UTILS_CSV_H

// Reading and writing comma-separated values for server lists and
// administration replies. Reading stops at the first badly quoted field.

#include "cbuffer.h"

// Comma-separated values: server lists and the lists the server's
// administration commands send (nicknames, chat, service replies).
//
// The text is always kept in one form: fields separated by "," and lines by
// a newline (byte 10). A field is written plain unless it is non-empty and
// begins or ends with a blank, or holds a comma, a double quote, a carriage
// return or a newline; then it is enclosed in double quotes, each double
// quote inside doubled. An empty field is written as nothing.
class CSV_t
{
public:
	// Results of get_next_field other than a field's length.
	enum {
		END_OF_LINE = -1,
		END_OF_TEXT = -2,
		BEYOND_TEXT = -5,
		BAD_QUOTES = -9
	};

	CSV_t() : lines(1), offset(0), first_field(true) {}

	// Reads `text` field by field into the normalised form. A carriage return
	// or newline at the start of a field ends a line (so a carriage return
	// and newline after a quoted field make an empty line). Reading stops
	// silently at the end of the text or at the first badly quoted field;
	// what came before stays.
	explicit CSV_t(const char *text);

	void add_field(const char *text);
	void add_field(int value);
	void new_line();

	// Appends the field at the read position, decoded, to `out` and moves past
	// it and its comma. Returns the number of characters consumed, or one of
	// the codes above; a line end is not consumed.
	int get_next_field(cbuffer_t &out);

	// Skips the rest of the current line and its newline; false when the text
	// ends first or a field is badly quoted.
	bool next_line();

	void reset() { offset = 0; }
	const char *get_str() const { return contents.get_str(); }
	int get_lines() const { return lines; }

private:
	cbuffer_t contents;
	int lines;
	int offset;
	bool first_field;
};

#endif
