#ifndef GUI_KELWIN_H
#define GUI_KELWIN_H

// The window manager: the stack of open windows from the bottom to the top
// window, which has the keyboard focus, and the title bars it draws above
// them. Main thread only.

#include "../dataobj/koord3d.h"
#include "../display/scr_coord.h"
#include "../keltypes.h"

class gui_frame_t;

// Title-bar gadget codes: what is drawn, hit and pressed.
enum kelwin_gadget_code_t {
	GADGET_CLOSE = 0,
	GADGET_HELP = 1,
	GADGET_SIZE = 2,
	GADGET_PREV = 3,
	GADGET_NEXT = 4,
	GADGET_STICKY = 5,
	GADGET_STICKY_PUSHED = 6,
	GADGET_RESIZE_CORNER = 7,
	GADGET_GOTOPOS = 8,
	GADGET_NONE = 9
};

// Which gadgets a window's title bar shows.
struct kelwin_gadget_flags_t
{
	bool title : 1;
	bool close : 1;
	bool help : 1;
	bool prev : 1;
	bool size : 1;
	bool next : 1;
	bool sticky : 1;
	bool gotopos : 1;

	kelwin_gadget_flags_t() :
		title(true), close(false), help(false), prev(false), size(false), next(false), sticky(false), gotopos(false) {}
};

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

// Draws one gadget of the title bar at (x, y) from the gadget skin, or its
// letter without one, and its separator; the gadget width.
int display_gadget_box(int code, int x, int y, system_color_t light, system_color_t dark, bool pressed);

// Draws a title bar over the top of the window at pos, of the window's
// width: background and edges in the title colour, the gadgets of `flags`
// (pressed as the bits of pressed_gadgets say), the title text and, when
// the window shows a map position, that position. Sets flags.gotopos.
// Title bars are drawn every frame and mark nothing dirty.
void win_draw_window_title(scr_coord pos, scr_size size, system_color_t title_color, const char *text,
                           system_color_t text_color, koord3d welt_pos, uint16 pressed_gadgets, bool sticky,
                           bool goto_pushed, kelwin_gadget_flags_t &flags);

#endif
