#ifndef UTILS_PLAINSTRING_H
#define UTILS_PLAINSTRING_H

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

#endif
