// The visited sets of ground searches: one bit per surface square, a table
// for the other grounds, and the two shared instances.

#include "marker.h"

#include <cstring>

#include "../boden/grund.h"
#include "../kelmem.h"

marker_t marker_t::the_instance;
marker_t marker_t::second_instance;


marker_t::~marker_t()
{
	guarded_free(bits);
}


marker_t &marker_t::instance(int width, int height)
{
	the_instance.init(width, height);
	return the_instance;
}


marker_t &marker_t::instance_second(int width, int height)
{
	second_instance.init(width, height);
	return second_instance;
}


void marker_t::init(int width, int height)
{
	sint64 needed = 0;
	if(width > 0 && height > 0) {
		needed = ((sint64)width * height + 7) / 8;
	}
	if(needed > 0x7fffffff) {
		// Far beyond any map the world allows; no bits rather than a wrong
		// count. Every ground then goes to the table.
		needed = 0;
	}
	cached_size_x = width > 0 ? width : 0;
	if(needed == bits_length) {
		if(bits) {
			memset(bits, 0, (size_t)bits_length);
		}
	}
	else {
		guarded_free(bits);
		bits = nullptr;
		bits_length = (int)needed;
		bits_count = (uint64)bits_length * 8;
		if(bits_length > 0) {
			bits = static_cast<uint8 *>(xmalloc((size_t)bits_length));
			memset(bits, 0, (size_t)bits_length);
		}
	}
	more.clear();
}


void marker_t::unmark_all()
{
	if(bits) {
		memset(bits, 0, (size_t)bits_length);
	}
	more.clear();
}


void marker_t::unmark(const grund_t *gr)
{
	uint64 n;
	if(gr && bit_of(gr, n)) {
		bits[byte_of(n)] &= (uint8)~mask_of(n);
	}
	else if(gr) {
		more.remove(gr);
	}
}


void marker_t::mark_more(const grund_t *gr)
{
	if(gr) {
		more.set(gr, true);
	}
}


bool marker_t::is_marked_more(const grund_t *gr) const
{
	return gr && more.get(gr);
}


bool marker_t::test_and_mark_more(const grund_t *gr)
{
	if(!gr) {
		return false;
	}
	if(more.get(gr)) {
		return true;
	}
	more.set(gr, true);
	return false;
}
