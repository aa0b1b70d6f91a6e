#ifndef TESTS_GUI_HALT_WINDOWS_FIXTURE_H
#define TESTS_GUI_HALT_WINDOWS_FIXTURE_H

// Two bus stops of the demo pakset on one road, "Alder" at x = 5 and
// "Birch" at x = 15, on a headless display with the game's font, and the
// window layer's services installed so that a stop's windows open, follow
// its renames and close with it. Needs KEL_HAVE_GAME_FONT.

#include <functional>
#include <memory>

#include "dataobj/environment.h"
#include "gui/halt_detail.h"
#include "gui/halt_info.h"
#include "gui/kelwin.h"
#include "gui/window_services_gui.h"
#include "kelevent.h"
#include "kelworld.h"
#include "gui_picture_fixture.h"
#include "info_windows_fixture.h"
#include "support/demo_bus_line.h"
#include "support/ui_events.h"
#include "support/view_look.h"

class halt_windows_test_t : public world_view_picture_test_t
{
protected:
	static constexpr sint16 ROW = 2;
	static constexpr sint16 LAST = 20;
	static constexpr sint16 AT_A = 5;
	static constexpr sint16 AT_B = 15;

	std::unique_ptr<demo_pak_world_t> demo;
	window_services_gui_t gui;
	player_t *company = nullptr;
	player_t *other = nullptr;
	recording_scenario_t *rules = nullptr;
	halthandle_t a, b;
	uint8 saved_sortmode = 0;
	bool saved_second_closes = false;


	void SetUp() override
	{
		world_view_picture_test_t::SetUp();
		saved_sortmode = env_t::default_sortmode;
		saved_second_closes = env_t::second_open_closes_win;
		env_t::default_sortmode = 0;
		env_t::second_open_closes_win = false;
		halt_info_t::set_last_ticks(0);
		demo = std::make_unique<demo_pak_world_t>(24, 6);
		ASSERT_TRUE(demo->loaded);
		company = world().get_player(0);
		world().init_new_player(3, 1);
		other = world().get_player(3);
		rules = new recording_scenario_t(&world());
		world().set_scenario(rules);
		lay_demo_road(demo->w, ROW, LAST, company);
		a = demo_bus_stop(demo->w, ROW, AT_A, company);
		b = demo_bus_stop(demo->w, ROW, AT_B, company);
		ASSERT_TRUE(a.is_bound() && b.is_bound());
		a->set_name("Alder");
		b->set_name("Birch");
		set_window_services(&gui);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		set_window_services(nullptr);
		for(convoi_t *c : convoys) {
			c->destroy();
		}
		convoys.clear();
		haltestelle_t::destroy_all();
		demo.reset();
		env_t::default_sortmode = saved_sortmode;
		env_t::second_open_closes_win = saved_second_closes;
		halt_info_t::set_last_ticks(0);
		world_view_picture_test_t::TearDown();
	}

	karte_t &world() { return demo->w.world(); }

	// A bus of the company on a new line between the two stops, started
	// from the depot.
	convoi_t *start_bus()
	{
		const demo_bus_line_t made = start_demo_bus_line(demo->w, ROW, { AT_A, AT_B }, company);
		if(made.cnv) {
			convoys.push_back(made.cnv);
		}
		return made.cnv;
	}

	// Runs the world until the condition holds; false when it never did.
	bool run_until(const std::function<bool()> &done, int steps = 20000)
	{
		for(int i = 0; i < steps; i++) {
			if(done()) {
				return true;
			}
			world().sync_step(50, true, false);
			if(i % 4 == 3) {
				world().step();
			}
		}
		return done();
	}

	halt_info_t *open_info(halthandle_t h)
	{
		h->open_info_window();
		return dynamic_cast<halt_info_t *>(win_get_magic((ptrdiff_t)wmagic_stop_info + h.get_id()));
	}

	static halt_detail_t *detail_of(halthandle_t h)
	{
		return dynamic_cast<halt_detail_t *>(win_get_magic((ptrdiff_t)wmagic_stop_detail + h.get_id()));
	}

	// A left click (press and release) on a component of an open window,
	// through the window manager's dispatch.
	static void click(gui_frame_t *win, const gui_component_t &comp)
	{
		const scr_coord at = win_get_pos(win) + comp.get_pos() +
			scr_coord((sint16)(comp.get_size().w / 2), (sint16)(gui_theme_t::gui_titlebar_height + comp.get_size().h / 2));
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, at.x, at.y, 1);
		check_pos_win(&press);
		event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, at.x, at.y, 0);
		check_pos_win(&release);
	}

	static void type(uint32 code)
	{
		event_t k = test_events::key(code);
		check_pos_win(&k);
	}

	// Draws the window alone on a plain screen with its title bar, writes
	// the screen as a BMP for a person to look at and returns its checksum.
	static uint32 picture(gui_frame_t *win, const char *file)
	{
		return shown_picture(win, file);
	}

private:
	std::vector<convoi_t *> convoys;
};

#endif
