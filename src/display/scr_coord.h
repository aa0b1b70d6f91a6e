#ifndef DISPLAY_SCR_COORD_H
#define DISPLAY_SCR_COORD_H

// Screen positions, sizes and rectangles in frame-buffer pixels. Their
// arithmetic is in 16 bits.

#include "../keltypes.h"

// A position on the screen in frame-buffer pixels.
class scr_coord
{
public:
	sint16 x;
	sint16 y;

	scr_coord() : x(0), y(0) {}
	scr_coord(sint16 x_, sint16 y_) : x(x_), y(y_) {}

	bool operator==(const scr_coord &other) const { return x == other.x && y == other.y; }
	scr_coord operator+(const scr_coord &other) const { return scr_coord((sint16)(x + other.x), (sint16)(y + other.y)); }
	scr_coord operator-(const scr_coord &other) const { return scr_coord((sint16)(x - other.x), (sint16)(y - other.y)); }
};


// A size on the screen in pixels.
class scr_size
{
public:
	sint16 w;
	sint16 h;

	scr_size() : w(0), h(0) {}
	scr_size(sint16 w_, sint16 h_) : w(w_), h(h_) {}

	bool operator==(const scr_size &other) const { return w == other.w && h == other.h; }
};


// A rectangle on the screen: top-left corner and size.
class scr_rect
{
public:
	sint16 x;
	sint16 y;
	sint16 w;
	sint16 h;

	scr_rect() : x(0), y(0), w(0), h(0) {}
	scr_rect(sint16 x_, sint16 y_, sint16 w_, sint16 h_) : x(x_), y(y_), w(w_), h(h_) {}
	scr_rect(scr_coord pos, scr_size size) : x(pos.x), y(pos.y), w(size.w), h(size.h) {}

	bool operator==(const scr_rect &other) const
	{
		return x == other.x && y == other.y && w == other.w && h == other.h;
	}
	scr_coord get_pos() const { return scr_coord(x, y); }
	scr_size get_size() const { return scr_size(w, h); }
};

#endif
