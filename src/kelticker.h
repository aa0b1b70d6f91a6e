#ifndef KELTICKER_H
#define KELTICKER_H

// The news band that scrolls texts above the status bar. It belongs to no
// world; main thread only.

#include "keltypes.h"
#include "dataobj/koord.h"

// The ticker: the band above the status bar through which news texts scroll
// from right to left. It belongs to no world; clearing the news list clears
// it. Main thread only.
class ticker
{
public:
	// Texts waiting or scrolling at most.
	static constexpr int MAX_QUEUED = 4;
	// Characters of a folded text at most.
	static constexpr size_t MAX_TEXT = 250;

	// Queues a text: refused when 4 are queued or when the last queued one
	// begins with it. Blanks and line breaks are folded to single blanks.
	static void add_msg(const char *text, koord pos, uint32 color);
	// Scrolls the band by two pixels and draws it (all of it when needed).
	static void draw();
	// Draws the whole band anew.
	static void redraw_ticker();
	static void clear_ticker();
	static bool empty();
	static void set_redraw_all(bool b) { redraw_all = b; }
	// The map position of the text drawn last; koord::invalid at first.
	static koord get_welt_pos() { return default_pos; }

	// The texts in order of arrival, for the drawing and for tests.
	static int get_count();
	static const char *get_text(int i);
	static sint16 get_xpos(int i);
	static sint16 get_width(int i);
	static sint16 get_next_pos() { return next_pos; }

	// The window layer sets these from its theme: the height of the status
	// bar below the band and the band's background.
	static sint16 status_bar_height;
	static system_color_t background_color;

	// Distance of the band's top from the screen's bottom.
	static sint16 get_ypos_bottom() { return TICKER_YPOS_BOTTOM; }

private:
	static bool redraw_all;
	static sint16 next_pos;
	static koord default_pos;
	static sint16 TICKER_YPOS_BOTTOM;
};

#endif
