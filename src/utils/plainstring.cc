// Copying, assigning and comparing owned strings.

#include "plainstring.h"

#include <cstring>

#include "../kelmem.h"


char *plainstring::copy_of(const char *text)
{
	if(text == nullptr) {
		return nullptr;
	}
	const size_t len = strlen(text) + 1;
	char *copy = static_cast<char *>(xmalloc(len));
	memcpy(copy, text, len);
	return copy;
}


bool plainstring::equal(const char *a, const char *b)
{
	return strcmp(a ? a : "", b ? b : "") == 0;
}


plainstring::plainstring(const char *text) : str(copy_of(text)) {}


plainstring::plainstring(const plainstring &other) : str(copy_of(other.str)) {}


plainstring::~plainstring()
{
	guarded_free(str);
}


plainstring &plainstring::operator=(const plainstring &other)
{
	return *this = other.str;
}


plainstring &plainstring::operator=(plainstring &&other) noexcept
{
	if(this != &other) {
		guarded_free(str);
		str = other.str;
		other.str = nullptr;
	}
	return *this;
}


plainstring &plainstring::operator=(const char *text)
{
	// Copy before freeing: the text may be our own, or a part of it.
	char *copy = copy_of(text);
	guarded_free(str);
	str = copy;
	return *this;
}
