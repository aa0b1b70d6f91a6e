#ifndef DATAOBJ_TABFILE_H
#define DATAOBJ_TABFILE_H

// Reader of the text configuration files (the main configuration file in its
// copies, the pakset's menu, city rule, speed bonus and sound files, themes).
//
// A file holds objects separated by lines beginning with "-"; an object is a
// set of key=value lines. Lines beginning with a blank or "#" are comments.
// Keys are case-insensitive (stored in lower case). Two extensions:
// - bracket parameters in a key expand one line into several keys:
//   "image[0-1][n,s]" gives image[0][n], image[1][n], image[0][s], image[1][s];
// - integer expressions in angle brackets in a value are computed:
//   "<$0*10+1>", where $n is the current value of bracket parameter n.
// Expressions have their own precedence, strongest first: % / * - +, each
// level grouping from left to right (so 8*2/4 is 0).

#include <cstdio>

#include "../display/scr_coord.h"
#include "../keltypes.h"
#include "../tpl/hashtable_tpl.h"
#include "koord.h"

class tabfileobj_t;


class tabfile_t
{
public:
	tabfile_t() : file(nullptr) {}
	~tabfile_t() { close(); }
	tabfile_t(const tabfile_t &) = delete;
	tabfile_t &operator=(const tabfile_t &) = delete;

	// Closes a file still open, then opens `filename` for reading.
	bool open(const char *filename);
	void close();

	// Empties `objinfo` and reads the next object into it. True when at least
	// one key=value line was read; false at the end of the file.
	//
	// A line has at most 4095 characters; the rest of a longer line is
	// dropped with a warning. A line beyond the other limits (10 bracket
	// parameters, 256 direction words of at most 5 characters, 10 expressions,
	// expanded texts of 4095 characters, 65536 expanded keys) is refused
	// with a logged message; a parameter keeps its first 256 values.
	// Mismatched brackets around an operand of an expression are fatal.
	bool read(tabfileobj_t &objinfo);

	// The next line that does not begin with a blank or "#", without its
	// trailing carriage returns and newlines; false at the end of the file.
	bool read_line(char *buffer, int size);

private:
	FILE *file;
};


// The entry of one key.
struct obj_info_t
{
	bool retrieved = false;      // some getter asked for the key
	const char *str = nullptr;   // the value text
};


// One object of a configuration file: a table from key to value text. The
// first value stored for a key wins. Every getter that finds its key marks it
// as read. Texts returned stay valid until the object is cleared or refilled.
class tabfileobj_t
{
public:
	tabfileobj_t() {}
	~tabfileobj_t() { clear(); }
	tabfileobj_t(const tabfileobj_t &) = delete;
	tabfileobj_t &operator=(const tabfileobj_t &) = delete;

	// Stores copies of both texts unless the key has a value already.
	bool put(const char *key, const char *value);

	void clear();

	// Logs a warning for every key that no getter asked for, except those
	// whose value begins with a character of `exclude_start_chars` (an empty
	// value counts as contained); marks them, so each is reported once.
	void unused(const char *exclude_start_chars = nullptr);

	// The value text, "" when absent.
	const char *get(const char *key);
	const char *get_string(const char *key, const char *def);

	// Leading characters 1..32 skipped, then the number as strtol with base 0
	// reads it (decimal, 0x hexadecimal, leading 0 octal), truncated to
	// 32 bits; a value that is no number gives 0.
	sint32 get_int(const char *key, sint32 def);
	// The value as a decimal floating point number, rounded: + 0.5, then
	// truncated toward zero.
	sint64 get_int64(const char *key, sint64 def);

	// New arrays the caller deletes with delete[]: element 0 is the count n
	// (1 + the number of commas), elements 1..n the comma-separated numbers
	// read as by get_int and get_int64. Absent: only the count 0.
	sint32 *get_ints(const char *key);
	sint64 *get_sint64s(const char *key);

	// Only when the value holds a comma: x the integer before it, y the one
	// after the first comma, and true. Otherwise x and y stay.
	bool get_x_y(const char *key, sint16 &x, sint16 &y);
	// The pair as by get_x_y, or `def`. The result is one object per getter
	// that the next call overwrites.
	const koord &get_koord(const char *key, koord def);
	const scr_size &get_scr_size(const char *key, scr_size def);

	// "#RRGGBB" gives that colour; any other value is read with base 0 as an
	// index into the indexed colours (modulo 256). `rgb`, when given, receives
	// the colour as 0xRRGGBB. Absent: `def`, and `rgb` is left alone.
	system_color_t get_color(const char *key, system_color_t def, uint32 *rgb = nullptr);

private:
	stringhashtable_tpl<obj_info_t> objinfo;

	// The entry of `key`, marked as read; null when absent.
	const char *find(const char *key);
};


// The conversion of get_int64 applied to a text.
sint64 atosint64(const char *text);

#endif
