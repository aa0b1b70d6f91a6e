#ifndef GUI_SCHEDULE_LIST_H
#define GUI_SCHEDULE_LIST_H

// The line management window's memory of what each company chose last: the
// tab (a line type) and, per line type, the line. It lasts for the run of
// the program and is never saved. The depot window falls back to it for
// its default line, so it exists before the window itself.

#include "../kelline.h"
#include "../keltypes.h"

class schedule_list_gui_t
{
public:
	// Line types 0..8; 0 is the tab of all types.
	static constexpr uint8 LINE_TYPES = 9;

	// The line type of the tab each company chose last.
	static uint8 selected_tab[MAX_PLAYER_COUNT];
	// The line each company chose last in each tab; the all-types entry
	// also receives every choice. A handle may name a deleted line.
	static linehandle_t selected_line[MAX_PLAYER_COUNT][LINE_TYPES];

	// Remembers that a company chose `line` in the tab of `tab_type`: for
	// that tab and for the all-types tab.
	static void remember_line(uint8 player_nr, uint8 tab_type, linehandle_t line);
	// The remembered line of a company and type; unbound when there is
	// none or it was deleted.
	static linehandle_t get_selected_line(uint8 player_nr, uint8 line_type);
	// Forgets everything, as at program start.
	static void reset();
};

#endif
