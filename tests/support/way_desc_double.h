#ifndef TESTS_SUPPORT_WAY_DESC_DOUBLE_H
#define TESTS_SUPPORT_WAY_DESC_DOUBLE_H

#include <cstring>

#include "descriptor/text_desc.h"
#include "descriptor/way_desc.h"

// A way type as the pak loader makes one: the name in a text node that is
// child 0, and the dates. The way registry keeps pointers to registered
// types, so give these static storage.
class way_desc_double_t : public way_desc_t
{
public:
	way_desc_double_t(const char *name, uint16 intro, uint16 retire)
	{
		child[0] = text_desc_t::create(name, (uint32)strlen(name) + 1);
		children = child;
		child_count = 1;
		node_type = obj_way;
		intro_date = intro;
		retire_date = retire;
	}

	~way_desc_double_t()
	{
		children = nullptr;
		text_desc_t::destroy(static_cast<text_desc_t *>(child[0]));
	}

	way_desc_double_t(const way_desc_double_t &) = delete;
	way_desc_double_t &operator=(const way_desc_double_t &) = delete;

private:
	obj_desc_t *child[1];
};

#endif
