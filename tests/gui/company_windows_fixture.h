#ifndef TESTS_GUI_COMPANY_WINDOWS_FIXTURE_H
#define TESTS_GUI_COMPANY_WINDOWS_FIXTURE_H

// The demo pakset's world with its first company and a second one in slot
// 3, on a headless 640 x 480 display with the game's font, the window
// layer's services installed and the curve choice of the finances windows
// cleared. Needs KEL_HAVE_GAME_FONT.

#include <cstring>
#include <memory>

#include "dataobj/environment.h"
#include "gui/kelwin.h"
#include "gui/money_frame.h"
#include "gui/window_services_gui.h"
#include "kelworld.h"
#include "gui_picture_fixture.h"
#include "utils/palette.h"
#include "support/demo_bus_line.h"
#include "support/frame_check.h"
#include "support/ui_events.h"
#include "support/view_look.h"

class company_windows_test_t : public world_view_picture_test_t
{
protected:
	std::unique_ptr<demo_pak_world_t> demo;
	window_services_gui_t gui;
	player_t *company = nullptr;
	player_t *other = nullptr;
	settings_t saved_defaults;
	bool saved_network = false;

	void SetUp() override
	{
		world_view_picture_test_t::SetUp();
		saved_defaults = env_t::default_settings;
		saved_network = env_t::networkmode;
		env_t::networkmode = false;
		memset(money_frame_t::bFilterStates, 0, sizeof(money_frame_t::bFilterStates));
		demo = std::make_unique<demo_pak_world_t>(16, 16);
		ASSERT_TRUE(demo->loaded);
		company = world().get_player(0);
		ASSERT_EQ(world().init_new_player(3, 1), nullptr);
		other = world().get_player(3);
		set_window_services(&gui);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		set_window_services(nullptr);
		demo.reset();
		memset(money_frame_t::bFilterStates, 0, sizeof(money_frame_t::bFilterStates));
		env_t::networkmode = saved_network;
		env_t::default_settings = saved_defaults;
		world_view_picture_test_t::TearDown();
	}

	karte_t &world() { return demo->w.world(); }

	template<class T> T *open(T *win, ptrdiff_t magic, scr_coord at = scr_coord(10, 10))
	{
		create_win(at.x, at.y, win, wt_info, magic);
		return win;
	}

	static void draw(gui_frame_t *win) { win->draw(win_get_pos(win), win->get_windowsize()); }

	// A left click (press and release) on a component of an open window,
	// through the window manager's dispatch, so that a window may close
	// itself while it handles it.
	static void click(gui_frame_t *win, const gui_component_t &comp)
	{
		const scr_coord at = win_get_pos(win) + comp.get_pos() +
			scr_coord((sint16)(comp.get_size().w / 2), (sint16)(gui_theme_t::gui_titlebar_height + comp.get_size().h / 2));
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, at.x, at.y, 1);
		check_pos_win(&press);
		event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, at.x, at.y, 0);
		check_pos_win(&release);
	}

	// Keys for the topmost window, through the window manager.
	static void key(uint32 code, uint16 mod = 0)
	{
		event_t ev = test_events::key(code, mod);
		check_pos_win(&ev);
	}

	static void type(const char *text)
	{
		for(const char *c = text; *c; c++) {
			key((uint32)(unsigned char)*c);
		}
	}

	// The window drawn alone with its title bar on a plain screen, written
	// as a BMP for a person to look at; the screen's checksum.
	static uint32 picture_of(gui_frame_t *win, const char *file) { return shown_picture(win, file); }
};

#endif
