#ifndef TESTS_SUPPORT_OWNED_STRING_H
#define TESTS_SUPPORT_OWNED_STRING_H

#include <cstring>
#include <string>

// Stand-in for the game's owned string in stream tests: an owned copy that
// may be null, read as const char* and assigned from const char*.
class owned_string_t
{
public:
	owned_string_t() = default;
	owned_string_t(const char *s) { *this = s; }
	owned_string_t &operator=(const char *s)
	{
		is_null = s == nullptr;
		text = s ? s : "";
		return *this;
	}
	operator const char *() const { return is_null ? nullptr : text.c_str(); }
	bool null() const { return is_null; }

private:
	bool is_null = true;
	std::string text;
};

#endif
