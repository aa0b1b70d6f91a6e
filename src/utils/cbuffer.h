#ifndef UTILS_CBUFFER_H
#define UTILS_CBUFFER_H

// The growable text buffer the program builds its texts with. A
// translation is used as a format only after its conversions were checked
// against its key's.

#include <cstdarg>
#include <cstddef>

#include "../keltypes.h"
#include "log.h"

// The growable text buffer the program builds its texts with. Always
// zero-terminated; `size` < `capacity`. Appends grow the array at least to
// double its size, so a sequence of appends costs amortised constant time.
//
// printf() accepts positional conversions (%1$s ... %9$s) so that a
// translated format may use the arguments in another order than its key.
// Translations are outside input: they may only be used as a format after
// check_format_strings() accepted them against the format of their key, and
// the translation of a key without conversions is shown with append(), never
// used as a format.
class cbuffer_t
{
public:
	// Number of argument positions a type mask holds.
	static const int MAX_PARAMS = 10;

	cbuffer_t();
	~cbuffer_t();
	cbuffer_t(const cbuffer_t &other);
	cbuffer_t &operator=(const cbuffer_t &other);

	// Frees the array of a buffer that is about to be discarded; the buffer is
	// empty afterwards and stays usable.
	void free();
	// Takes over capacity and text of `other` into a new array (the copy
	// constructor's body). The old array must have been freed.
	void copy(const cbuffer_t &other);

	// The empty text; the capacity stays.
	void clear();

	void append(const char *text);
	// At most `n` characters of `text`, fewer when it is shorter.
	void append(const char *text, size_t n);
	// The number with thousands separators and `decimals` decimals.
	void append(double value, int decimals);

	// Room for at least `n` more characters and the terminator.
	void extend(size_t n);

	void printf(const char *format, ...) KEL_PRINTF(2, 3);
	void vprintf(const char *format, va_list args);

	const char *get_str() const { return buf ? buf : ""; }
	uint32 len() const { return size; }
	uint32 get_capacity() const { return capacity; }

	// True when `translated` may be used as a format with the arguments of
	// the format `master`: the same type at every argument position it uses,
	// no more arguments than the master, no %n. A translation with
	// conversions of a master without any is refused, so that such a text is
	// never handed to a formatter. Logs a warning when refusing; null texts
	// give false.
	static bool check_format_strings(const char *master, const char *translated);

	// Fills `typemask` (MAX_PARAMS characters, 0 where a position is unused)
	// with the argument types of `format`, one of c i l f L s S p per position
	// (see the .cc). Returns the number of arguments, or -1 with the reason
	// appended to `error` when the format cannot be vouched for.
	static int get_format_mask(const char *format, char *typemask, cbuffer_t &error);

private:
	uint32 capacity;
	uint32 size;
	char *buf;

	// Appends the formatting of a format with positional conversions, or
	// nothing when the format cannot be formatted safely.
	void append_positional(const char *format, va_list args);
};

#endif
