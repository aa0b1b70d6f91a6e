// The start banner: its scrolling list and its claim on every click.

#include <gtest/gtest.h>

#include "gui/banner.h"
#include "kelevent.h"
#include "kelsys.h"

namespace {

TEST(Banner, TheListScrollsOnePixelPer70MsAndCatchesUpFrameByFrame)
{
	banner_t banner;
	const uint32 start = banner.get_last_scroll_time();
	banner.scroll(start + 70, 11);
	EXPECT_EQ(banner.get_scroll_offset(), 0);
	banner.scroll(start + 71, 11);
	EXPECT_EQ(banner.get_scroll_offset(), 1);
	// A stall of a second is owed as 14 steps, one per frame.
	const uint32 later = start + 71 + 1000;
	for(int frame = 0; frame < 20; frame++) {
		banner.scroll(later, 11);
	}
	EXPECT_EQ(banner.get_scroll_offset(), 1 + 14);
	EXPECT_EQ(banner.get_last_scroll_time(), start + 70 * 15);
}


TEST(Banner, TheListStartsAgainAtRow116Unseen)
{
	banner_t banner;
	uint32 now = banner.get_last_scroll_time();
	for(int i = 0; i < 1275; i++) {
		now += 71;
		banner.scroll(now, 11);
	}
	EXPECT_EQ(banner.get_scroll_offset(), 1275);
	now += 71;
	banner.scroll(now, 11);
	EXPECT_EQ(banner.get_scroll_offset(), 0);
	// The rows around the restart are empty on both sides.
	for(int row : { 0, 5, 116, 121 }) {
		EXPECT_STREQ(banner_t::scrolltext[row][0], "") << row;
		EXPECT_STREQ(banner_t::scrolltext[row][1], "") << row;
	}
}


TEST(Banner, ClaimsEveryClickButReportsNoneAsTaken)
{
	banner_t banner;
	EXPECT_TRUE(banner.is_hit(-500, 9000));
	event_t ev;
	ev.ev_class = EV_CLICK;
	ev.ev_code = MOUSE_LEFTBUTTON;
	for(const scr_coord p : { scr_coord(-1, 5), scr_coord(5, 5), scr_coord(5, 30000) }) {
		ev.mx = ev.cx = p.x;
		ev.my = ev.cy = p.y;
		EXPECT_FALSE(banner.infowin_event(&ev));
	}
}

} // namespace


#ifdef KEL_HAVE_GAME_FONT

#include "gui/gui_picture_fixture.h"
#include "support/frame_check.h"

namespace {

class banner_picture_test_t : public gui_picture_test_t
{
protected:
	banner_picture_test_t() { screen_w = 360; screen_h = 360; }
};


TEST_F(banner_picture_test_t, the_banner_drawn_for_a_person_to_look_at)
{
	use_english("Neue Karte\nNew map\nBeenden\nQuit\n");
	fb_clear(specialcolormap_all_day[166]);
	banner_t win;
	// The list comes in from below: scrolled far enough to show rows.
	uint32 now = win.get_last_scroll_time();
	for(int i = 0; i < 120; i++) {
		now += 71;
		win.scroll(now, 11);
	}
	const scr_coord pos(10, 10);
	const scr_size size = win.get_windowsize();
	ASSERT_LE(size.w + 10, screen_w);
	ASSERT_LE(size.h + 10, screen_h);
	kelwin_gadget_flags_t flags;
	win_draw_window_title(pos, size, (system_color_t)win.get_titlecolor(), win.get_name(),
	                      env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
	win.draw(pos, size);

	EXPECT_EQ(dr_screenshot(picture_path("gui_banner.bmp").c_str(), 0, 0, screen_w, screen_h), 1);
	// pinned after looking at the picture; the version line names the
	// kind of build, and the picture is pinned for the release build
#ifdef NDEBUG
	EXPECT_EQ(fb_checksum(), 3585444480u);  // "(release)"
#endif
}

} // namespace

#endif


#ifdef KEL_HAVE_GAME_FONT

#include <memory>
#include <vector>

#include "gui/kelwin.h"
#include "support/fake_http_server.h"
#include "support/tempdir.h"
#include "support/window_clicks.h"

namespace {

class banner_buttons_test_t : public gui_picture_test_t
{
protected:
	banner_buttons_test_t() { screen_w = 400; screen_h = 400; }

	void SetUp() override
	{
		gui_picture_test_t::SetUp();
		saved_host = env_t::server_list_host;
		saved_quit = env_t::quit_kelvadore;
		// The choosers keep their files in the working folder, the user's.
		in_home = std::make_unique<scoped_cwd_t>(home.path());
		// The join window asks a list server that answers with no server.
		env_t::server_list_host = list.host().c_str();
	}
	void TearDown() override
	{
		env_t::server_list_host = saved_host;
		env_t::quit_kelvadore = saved_quit;
		in_home.reset();
		gui_picture_test_t::TearDown();
	}

	// A left click on a component of an open window, through the window
	// manager, which closes a window only once it has handled the click.
	static void click_on_screen(gui_frame_t &win, const gui_component_t &comp)
	{
		const scr_coord at = win_get_pos(&win) + comp.get_pos() +
			scr_coord((sint16)(comp.get_size().w / 2), (sint16)(comp.get_size().h / 2 + gui_theme_t::gui_titlebar_height));
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, at.x, at.y, 1);
		check_pos_win(&press);
		event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, at.x, at.y, 0);
		check_pos_win(&release);
	}

	fake_http_server_t list;
	temp_dir_t home;
	std::unique_ptr<scoped_cwd_t> in_home;
	plainstring saved_host;
	bool saved_quit = false;
};


TEST_F(banner_buttons_test_t, each_button_closes_the_banner_and_opens_its_window)
{
	struct case_t
	{
		const char *what;
		const button_t &(banner_t::*button)() const;
		ptrdiff_t opened;
		bool quits;
	};
	const case_t cases[] = {
		{ "new map", &banner_t::get_new_map_button, 0, false },
		{ "load game", &banner_t::get_load_game_button, wmagic_load, false },
		{ "load scenario", &banner_t::get_load_scenario_button, wmagic_load, false },
		{ "join game", &banner_t::get_join_game_button, wmagic_server, false },
		{ "quit", &banner_t::get_quit_button, 0, true },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		env_t::quit_kelvadore = false;
		// another window goes too
		gui_frame_t *other = new gui_frame_t("other");
		other->set_windowsize(scr_size(40, 40));
		create_win(0, 0, other, wt_info, wmagic_none);
		banner_t *banner = new banner_t();
		create_win(10, 10, banner, wt_info, wmagic_none);
		ASSERT_EQ(win_get_open_count(), 2);
		click_on_screen(*banner, (banner->*c.button)());
		EXPECT_FALSE(win_is_open(banner));
		EXPECT_FALSE(win_is_open(other));
		EXPECT_EQ(win_get_open_count(), c.opened ? 1 : 0);
		if(c.opened) {
			EXPECT_NE(win_get_magic(c.opened), nullptr);
		}
		EXPECT_EQ(env_t::quit_kelvadore, c.quits);
		destroy_all_win(true);
	}
}


uint32 banner_clock_ms = 0;
uint32 banner_clock() { return banner_clock_ms; }


TEST_F(banner_buttons_test_t, drawn_after_a_stall_of_a_second_the_list_catches_up_a_pixel_a_frame)
{
	banner_clock_ms = 5000;
	dr_set_clock(banner_clock);
	banner_t banner;
	const scr_size size = banner.get_windowsize();
	banner_clock_ms += 1000;
	std::vector<sint32> offsets;
	for(int frame = 0; frame < 16; frame++) {
		banner.draw(scr_coord(0, 0), size);
		offsets.push_back(banner.get_scroll_offset());
	}
	dr_set_clock(nullptr);
	const std::vector<sint32> expected = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14, 14 };
	EXPECT_EQ(offsets, expected);
}


TEST_F(banner_buttons_test_t, a_click_outside_the_banner_neither_moves_nor_activates_it)
{
	banner_t *banner = new banner_t();
	create_win(30, 30, banner, wt_info, wmagic_none);
	const scr_coord before = win_get_pos(banner);
	const scr_size size = banner->get_windowsize();
	// Outside each side of the banner, pressed, dragged and released.
	for(const scr_coord at : { scr_coord(5, 5), scr_coord((sint16)(30 + size.w + 5), 60),
		scr_coord(60, (sint16)(30 + size.h + 5)) }) {
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, at.x, at.y, 1);
		check_pos_win(&press);
		event_t drag = test_events::mouse(EV_DRAG, MOUSE_LEFTBUTTON, at.x + 20, at.y + 20, 1);
		check_pos_win(&drag);
		event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, at.x + 20, at.y + 20, 0);
		check_pos_win(&release);
	}
	EXPECT_TRUE(win_is_open(banner));
	EXPECT_EQ(win_get_pos(banner), before);
	EXPECT_FALSE(env_t::quit_kelvadore);
	EXPECT_EQ(win_get_open_count(), 1);
}

} // namespace

#endif
