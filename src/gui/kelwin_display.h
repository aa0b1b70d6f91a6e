#ifndef GUI_KELWIN_DISPLAY_H
#define GUI_KELWIN_DISPLAY_H

// The per-frame drawing of the window manager: the menu bar, the windows
// from the bottom to the top, the countdown of timed windows, the tooltip
// and the status bar. Main thread only.

#include "../keltypes.h"

// Draws the GUI layer of one frame over the world view; cash is the active
// company's in currency units.
void win_display_flush(double cash);

// Draws every window from the bottom to the top (part of win_display_flush).
void display_all_win();

// Called by components while they are drawn: only the window under the
// mouse may set the frame's tooltip. Owner and group decide the delay; a
// null owner shows at once.
void win_set_tooltip(int x, int y, const char *text, const void *owner = nullptr, const void *group = nullptr);
// A text shown next to the mouse when no component sets a tooltip; tools
// set it every frame, null clears it.
void win_set_static_tooltip(const char *text);

int win_get_statusbar_height();

// The whole screen background is repainted from the world in the next
// frame, when there is a world.
void win_redraw_world();

// One zoom step in or out; whether the step changed.
bool win_change_zoom_factor(bool zoom_in);

// Whether the ticker line was drawn in the last frame.
bool win_ticker_showing();

// The fatal-error display of the log while the display is up: closes every
// window, shows the text with "PRESS ANY KEY" in a box in the middle of the
// screen and waits for a key (or the box's closing). False without a display.
bool win_show_fatal(const char *text);

// Installs what the log and the loading screen ask of the windows: the
// fatal box and the repaint after loading.
void win_install_display_hooks();

#endif
