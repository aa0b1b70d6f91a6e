#ifndef UTILS_PLAINSTRING_H
#define UTILS_PLAINSTRING_H

// plainstring, an owned text that may be null, and its savegame helper. A
// null text compares equal to the empty one.

#include "../kelmem.h"

// An owned, zero-terminated character string. It may be null (no text at
// all), which is not the same as an empty text but compares equal to it.
// Copying and assigning copy the text.
class plainstring
{
public:
	plainstring() : str(nullptr) {}
	plainstring(const char *text);
	plainstring(const plainstring &other);
	plainstring(plainstring &&other) noexcept : str(other.str) { other.str = nullptr; }
	~plainstring();

	plainstring &operator=(const plainstring &other);
	plainstring &operator=(plainstring &&other) noexcept;
	plainstring &operator=(const char *text);

	// The text, or null.
	const char *c_str() const { return str; }
	operator const char *() const { return str; }

	// True for null and for the empty text.
	bool empty() const { return str == nullptr || *str == 0; }

	// Texts compare by content; null compares as the empty text.
	friend bool operator==(const plainstring &a, const plainstring &b) { return equal(a.str, b.str); }
	friend bool operator==(const plainstring &a, const char *b) { return equal(a.str, b); }

private:
	char *str;

	static char *copy_of(const char *text);
	static bool equal(const char *a, const char *b);
};


// Saves or loads s through the heap-text operation rdwr_str(const char *&)
// of a reader-writer (a savegame, a network message). The heap text that
// loading gives is copied and freed; a missing text loads as `if_missing`.
template<class RW> void rdwr_plainstring(RW &rw, plainstring &s, const char *if_missing)
{
	if(rw.is_saving()) {
		const char *text = s;
		rw.rdwr_str(text);
	}
	else {
		const char *text = nullptr;
		rw.rdwr_str(text);
		s = text ? text : if_missing;
		guarded_free(const_cast<char *>(text));
	}
}

#endif
