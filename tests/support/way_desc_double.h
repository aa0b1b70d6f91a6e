#ifndef TESTS_SUPPORT_WAY_DESC_DOUBLE_H
#define TESTS_SUPPORT_WAY_DESC_DOUBLE_H

#include <cstring>
#include <new>

#include "descriptor/way_desc.h"

// A way type as the pak loader makes one: the name in a text node that is
// child 0, and the dates. The way registry keeps pointers to registered
// types, so give these static storage.
class way_desc_double_t : public way_desc_t
{
public:
	way_desc_double_t(const char *name, uint16 intro, uint16 retire)
	{
		text_desc_t *text = new(text_storage) text_desc_t;
		strncpy(reinterpret_cast<char *>(text_storage) + sizeof(text_desc_t), name, NAME_SIZE - 1);
		child[0] = text;
		children = child;
		intro_date = intro;
		retire_date = retire;
	}

	way_desc_double_t(const way_desc_double_t &) = delete;
	way_desc_double_t &operator=(const way_desc_double_t &) = delete;

private:
	static constexpr size_t NAME_SIZE = 64;
	obj_desc_t *child[1];
	alignas(text_desc_t) unsigned char text_storage[sizeof(text_desc_t) + NAME_SIZE] = {};
};

#endif
