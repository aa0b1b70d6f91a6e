#ifndef GUI_KELWIN_INTERNAL_H
#define GUI_KELWIN_INTERNAL_H

// What the per-frame drawing of the window manager reaches of the stack's
// state. Only the window manager's own files include this.

#include "../keltypes.h"
#include "kelwin.h"

// Closes the windows waiting on the kill list whose handling is over.
void win_process_kill_list();

// The record at a stack index (0: the bottom) for the drawing to update;
// null beyond the stack.
kelwin_t *win_get_record_rw(int index);

// The window being drawn counts as handled for the scope: a window that
// closes itself meanwhile waits on the kill list.
class win_drawing_scope_t
{
public:
	explicit win_drawing_scope_t(gui_frame_t *gui);
	~win_drawing_scope_t();
	win_drawing_scope_t(const win_drawing_scope_t &) = delete;
	win_drawing_scope_t &operator=(const win_drawing_scope_t &) = delete;

private:
	gui_frame_t *saved;
};

// The window whose event handling or drawing runs, or null.
gui_frame_t *win_get_inside_event_handling();

// When the current tooltip owner registered its tooltip (dr_time); a click
// resets it to 0.
uint32 win_get_tooltip_register_time();
void win_set_tooltip_register_time(uint32 t);

karte_t *win_get_world();

#endif
