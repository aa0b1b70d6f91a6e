// Intersection of tile rectangles, and cutting one rectangle out of another.

#include "rect.h"

#include <algorithm>

namespace {

// The intersection of a and b; all zero when they do not overlap. Edges are
// computed in int, so rectangles near the coordinate limits do not wrap.
rect_t intersection(const rect_t &a, const rect_t &b)
{
	const int a_right = a.origin.x + a.size.x;
	const int a_bottom = a.origin.y + a.size.y;
	const int b_right = b.origin.x + b.size.x;
	const int b_bottom = b.origin.y + b.size.y;
	if(a.origin.y < b_bottom && a.origin.x < b_right && b.origin.x < a_right && b.origin.y < a_bottom) {
		const int x = std::max(a.origin.x, b.origin.x);
		const int y = std::max(a.origin.y, b.origin.y);
		const int w = std::min(a_right, b_right) - x;
		const int h = std::min(a_bottom, b_bottom) - y;
		return rect_t(koord((sint16)x, (sint16)y), (sint16)w, (sint16)h);
	}
	return rect_t();
}

}


int rect_t::fragment_difference(const rect_t &other, rect_t *out, int capacity) const
{
	const rect_t cut = intersection(*this, other);
	if(cut == *this) {
		return 0;
	}

	int count = 0;
	auto put = [&](int x, int y, int w, int h) {
		if(count < capacity) {
			out[count++] = rect_t(koord((sint16)x, (sint16)y), (sint16)w, (sint16)h);
		}
	};

	if(cut.has_no_area()) {
		put(origin.x, origin.y, size.x, size.y);
		return count;
	}

	const int right = origin.x + size.x;
	const int bottom = origin.y + size.y;
	const int cut_right = cut.origin.x + cut.size.x;
	const int cut_bottom = cut.origin.y + cut.size.y;
	if(origin.y < cut.origin.y) {
		put(origin.x, origin.y, size.x, cut.origin.y - origin.y);
	}
	if(origin.x < cut.origin.x) {
		put(origin.x, cut.origin.y, cut.origin.x - origin.x, cut.size.y);
	}
	if(cut_right < right) {
		put(cut_right, cut.origin.y, right - cut_right, cut.size.y);
	}
	if(cut_bottom < bottom) {
		put(origin.x, cut_bottom, size.x, bottom - cut_bottom);
	}
	return count;
}


void rect_t::mask(const rect_t &other)
{
	*this = intersection(*this, other);
}
