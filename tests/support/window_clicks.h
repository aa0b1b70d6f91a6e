#ifndef TESTS_SUPPORT_WINDOW_CLICKS_H
#define TESTS_SUPPORT_WINDOW_CLICKS_H

// Clicks as the window manager hands them to a window.

#include "gui/components/gui_component.h"
#include "gui/gui_frame.h"
#include "gui/gui_theme.h"
#include "kelevent.h"
#include "support/ui_events.h"

// A left click (press and release) in the middle of a component of a
// window, in window coordinates.
inline void click_component(gui_frame_t &win, const gui_component_t &comp)
{
	const int x = comp.get_pos().x + comp.get_size().w / 2;
	const int y = comp.get_pos().y + comp.get_size().h / 2 + gui_theme_t::gui_titlebar_height;
	event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, x, y, 1);
	win.infowin_event(&press);
	event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, x, y, 0);
	win.infowin_event(&release);
}

#endif
