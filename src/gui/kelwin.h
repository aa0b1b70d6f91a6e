#ifndef GUI_KELWIN_H
#define GUI_KELWIN_H

// The window manager: the stack of open windows from the bottom to the top
// window, which has the keyboard focus. Main thread only.

#include "../display/scr_coord.h"

class gui_frame_t;

// The record of one open window.
struct kelwin_t
{
	scr_coord pos;       // top-left corner on the screen, title bar included
	gui_frame_t *gui;

	bool operator==(const kelwin_t &other) const { return gui == other.gui; }
};

// The screen position of an open window (searched from the top), or
// (-1,-1) when it is not open.
scr_coord win_get_pos(const gui_frame_t *gui);

#endif
