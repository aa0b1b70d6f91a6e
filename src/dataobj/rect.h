#ifndef DATAOBJ_RECT_H
#define DATAOBJ_RECT_H

// rect_t, a rectangle of tiles, and the difference and intersection of two. Its
// size is exclusive: it covers origin to origin + size - 1.

#include "koord.h"

// A rectangle of tiles: it covers x .. x + width - 1 and y .. y + height - 1.
class rect_t
{
public:
	koord origin;
	koord size;

	rect_t() : origin(0, 0), size(0, 0) {}
	rect_t(koord origin_, koord size_) : origin(origin_), size(size_) {}
	rect_t(koord origin_, sint16 width, sint16 height) : origin(origin_), size(width, height) {}

	// The parts of this rectangle that `other` does not cover, as up to four
	// non-overlapping rectangles written to `out`, in the order top band, left
	// band, right band, bottom band (top and bottom span the full width, left
	// and right only the covered rows). Returns how many were written; never
	// more than `capacity`, callers pass room for four.
	int fragment_difference(const rect_t &other, rect_t *out, int capacity) const;

	// Shrinks this rectangle to its intersection with `other`; all zero when
	// they do not overlap (rectangles that only touch do not).
	void mask(const rect_t &other);

	// Only when both width and height are 0.
	bool has_no_area() const { return size.x == 0 && size.y == 0; }
	// Width and height become 0; the origin stays.
	void discard_area() { size = koord(0, 0); }

	bool operator==(const rect_t &other) const { return origin == other.origin && size == other.size; }
	bool operator!=(const rect_t &other) const { return !(*this == other); }
};

#endif
