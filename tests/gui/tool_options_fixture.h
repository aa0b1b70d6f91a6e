#ifndef TESTS_GUI_TOOL_OPTIONS_FIXTURE_H
#define TESTS_GUI_TOOL_OPTIONS_FIXTURE_H

// The option windows of build tools with the game's font and theme: clicks
// and typing as the window manager hands them to a window, and the window
// drawn alone for a person to look at. Needs KEL_HAVE_GAME_FONT.

#include <initializer_list>

#include "gui/components/gui_component.h"
#include "gui/gui_frame.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "gui_picture_fixture.h"
#include "kelevent.h"
#include "support/frame_check.h"
#include "support/ui_events.h"
#include "support/window_clicks.h"
#include "utils/palette.h"

class tool_options_test_t : public gui_picture_test_t
{
protected:
	void SetUp() override
	{
		screen_w = 640;
		screen_h = 480;
		gui_picture_test_t::SetUp();
		use_english("");
	}

	// A left click in the middle of a component: through the window manager
	// for an open window, which may close itself on it; else straight to
	// the window, in window coordinates.
	static void click(gui_frame_t *win, const gui_component_t &comp)
	{
		if(!win_is_open(win)) {
			click_component(*win, comp);
			return;
		}
		const scr_coord p = win_get_pos(win) + scr_coord(0, gui_theme_t::gui_titlebar_height) + comp.get_pos()
			+ scr_coord((sint16)(comp.get_size().w / 2), (sint16)(comp.get_size().h / 2));
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, p.x, p.y, 1);
		check_pos_win(&press);
		event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, p.x, p.y, 0);
		check_pos_win(&release);
	}

	// Replaces the number of a number input by typed keys: a click into its
	// text field, all of it selected (ctrl+A) and the keys.
	static void type_into(gui_frame_t *win, const gui_component_t &input, std::initializer_list<uint32> keys)
	{
		click(win, input);
		event_t all = test_events::key(1, KEY_MOD_CTRL);
		win->infowin_event(&all);
		for(uint32 k : keys) {
			event_t e = test_events::key(k);
			win->infowin_event(&e);
		}
	}

	// Opens the window under the magic, draws it alone on a plain screen,
	// writes the screen as a BMP, closes the window and returns the
	// screen's checksum.
	static uint32 picture_of(gui_frame_t *win, ptrdiff_t magic, const char *file)
	{
		create_win(10, 10, win, wt_info, magic);
		const uint32 sum = shown_picture(win, file);
		destroy_win(magic);
		return sum;
	}
};

#endif
