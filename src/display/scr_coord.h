#ifndef DISPLAY_SCR_COORD_H
#define DISPLAY_SCR_COORD_H

#include "../keltypes.h"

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

#endif
