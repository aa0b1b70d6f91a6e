/*
 * Draws complete frames of the window system into a 480 x 320 framebuffer and reads the pixels
 * back to see what was shown. The fixture gives the theme, tooltip and game-service settings known
 * values before a test and puts the old ones back afterwards, because they are shared by the whole
 * process. A typical test opens windows, sets the mouse and the fake clock, draws with frame() and
 * then counts the pixels of a colour that belongs to one thing alone. Tests of the status bar
 * compare its rows between frames instead. The tests of the fatal box queue their input first,
 * because the call that shows the box waits for it.
 */
#include "gui/kelwin_display.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "descriptor/reader/image_reader.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_prims.h"
#include "display/kelgraph_text.h"
#include "gui/components/gui_label.h"
#include "gui/components/gui_textarea.h"
#include "gui/gui_frame.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "gui/messagebox.h"
#include "kelevent.h"
#include "kelticker.h"
#include "kelskin.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "utils/cbuffer.h"
#include "utils/kelstring.h"
#include "utils/log.h"
#include "utils/palette.h"

namespace {

// A component that asks for a tooltip whenever it is drawn.
class tip_t : public gui_component_t
{
public:
	const char *text;
	const void *group;
	tip_t(const char *t, const void *g, scr_coord p) : text(t), group(g)
	{
		set_pos(p);
		set_size(scr_size(20, 10));
	}
	void draw(scr_coord offset) override
	{
		// Asks without looking at the mouse, so a test picks the asker by what is in the window
		// and where the mouse is. The component itself is the owner, which lets two tips with the
		// same text count as different ones.
		win_set_tooltip(offset.x + pos.x, offset.y + pos.y + 30, text, this, group);
	}
};

class plain_window_t : public gui_frame_t
{
public:
	std::vector<std::unique_ptr<gui_component_t>> parts;
	// Set by a test that wants to see the window's end; the flag must then outlive the window.
	// Null means that nobody watches.
	bool *deleted = nullptr;
	explicit plain_window_t(const char *name, scr_size size = scr_size(120, 80)) : gui_frame_t(name)
	{
		set_windowsize(size);
	}
	// The window keeps the component for its lifetime, shown or not.
	template<class T> T *own(T *c)
	{
		// Ownership lies in parts, not in the frame's list of components. A test can therefore
		// take a component out with remove_component and add the same object again later.
		parts.emplace_back(c);
		add_component(c);
		return c;
	}
	~plain_window_t() override
	{
		if(deleted) {
			*deleted = true;
		}
	}
};

class timed_box_t : public news_window
{
public:
	// Must not be null, unlike the flag of plain_window_t: the destructor writes through it
	// unchecked.
	bool *deleted;
	timed_box_t(const char *text, bool *d) : news_window(text, 0), deleted(d) {}
	~timed_box_t() override { *deleted = true; }
};

// The menu bar's window: no title bar, a strip of three "tools".
class menu_t : public gui_frame_t
{
public:
	menu_t() : gui_frame_t("") {}
	bool has_title() const override { return false; }
	void draw(scr_coord pos, scr_size size) override
	{
		// Starts below the height of a title bar although the window has none. The boxes lie at 4,
		// 40 and 76 from the left edge, 28 wide with gaps of 8.
		const sint16 top = (sint16)(pos.y + gui_theme_t::gui_titlebar_height);
		for(int i = 0; i < 3; i++) {
			display_fillbox_wh_clip_rgb((sint16)(pos.x + 4 + i * 36), (sint16)(top + 4), 28, (sint16)(size.h - 8),
			                            specialcolormap_all_day[(uint8)(20 + 40 * i)], false);
		}
	}
};

// These three stand outside the fixture because the service callbacks capture nothing and so
// cannot reach its members.
menu_t *the_menu = nullptr;
int world_dirty_count = 0;
bool ticker_on = false;


// Holds the old value of each setting it changes. SetUp saves them before writing its own, and
// TearDown must give back the same set: a setting added to one needs a line in the other, or it
// leaks into later tests.
class kelwin_display_test_t : public display_test_t
{
protected:
	static constexpr int W = 480;
	static constexpr int SH = 320;

	sint16 saved_titlebar = 0;
	scr_size saved_gadget;
	scr_size saved_iconsize;
	system_color_t saved_tip = 0, saved_tip_text = 0, saved_plus = 0, saved_minus = 0;
	uint32 saved_delay = 0, saved_duration = 0;
	std::string saved_font;
	menu_t menu;

	// The screen's rows from `top` to its bottom, row by row.
	static std::vector<system_color_t> rows_from(int top)
	{
		// Rows are appended from top to bottom, so two results can be compared directly as long as
		// they were taken from the same top row.
		std::vector<system_color_t> pixels;
		for(int y = top; y < SH; y++) {
			for(int x = 0; x < W; x++) {
				pixels.push_back(fb_pixel(x, y));
			}
		}
		return pixels;
	}

	void SetUp() override
	{
		display_test_t::SetUp();
#ifdef KEL_HAVE_GAME_FONT
		// The font name may have no text at all, and a std::string must not be built from a null
		// pointer; such a name is kept as an empty string.
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		display_install_text_font_hooks();
		env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
#endif
		ASSERT_TRUE(open_display(W, SH));
#ifdef KEL_HAVE_GAME_FONT
		ASSERT_GT(display_load_font(env_t::fontname.c_str()), 0);
#endif
		display_set_clip_wh(0, 0, W, SH);
		saved_titlebar = gui_theme_t::gui_titlebar_height;
		saved_gadget = gui_theme_t::gui_gadget_size;
		saved_iconsize = env_t::iconsize;
		saved_tip = env_t::tooltip_color;
		saved_tip_text = env_t::tooltip_textcolor;
		saved_plus = gui_theme_t::gui_color_text_plus;
		saved_minus = gui_theme_t::gui_color_text_minus;
		saved_delay = env_t::tooltip_delay;
		saved_duration = env_t::tooltip_duration;
		// The tests calculate screen positions from these sizes, for example the click on a close
		// gadget or the title bar that reaches into the ticker line. Other values here would move
		// those targets.
		gui_theme_t::gui_titlebar_height = 16;
		gui_theme_t::gui_gadget_size = scr_size(16, 16);
		env_t::iconsize = scr_size(32, 32);
		// The times in the tooltip tests follow from these two: a tip first asked for at 1000 is
		// visible from 1501 up to and including 6500.
		env_t::tooltip_delay = 500;
		env_t::tooltip_duration = 5000;
		// colours nothing else on the screen has
		env_t::tooltip_color = 0xF81F;
		env_t::tooltip_textcolor = 0x0000;
		gui_theme_t::gui_color_text_plus = 0x07E1;
		gui_theme_t::gui_color_text_minus = 0xF801;

		destroy_all_win(true);
		win_set_world(nullptr);
		the_menu = &menu;
		world_dirty_count = 0;
		ticker_on = false;
		win_game_services_t s;
		s.main_menu_window = []() -> gui_frame_t * { return the_menu; };
		s.set_world_dirty = []() { world_dirty_count++; };
		s.ticker_shown = []() { return ticker_on; };
		win_set_game_services(s);
		win_set_static_tooltip(nullptr);
		event_reset();
		dr_set_mouse_position(W - 1, 40);
		// a frame without a tooltip forgets an owner left by an earlier test
		win_display_flush(0);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		// a frame without requests forgets the tooltip's owner
		win_set_world(nullptr);
		// Takes away the callbacks before the_menu is cleared, so none of them can hand out the
		// menu of a fixture that is about to go.
		win_set_game_services(win_game_services_t());
		the_menu = nullptr;
		gui_theme_t::gui_titlebar_height = saved_titlebar;
		gui_theme_t::gui_gadget_size = saved_gadget;
		env_t::iconsize = saved_iconsize;
		env_t::tooltip_color = saved_tip;
		env_t::tooltip_textcolor = saved_tip_text;
		gui_theme_t::gui_color_text_plus = saved_plus;
		gui_theme_t::gui_color_text_minus = saved_minus;
		env_t::tooltip_delay = saved_delay;
		env_t::tooltip_duration = saved_duration;
		event_reset();
		display_test_t::TearDown();
#ifdef KEL_HAVE_GAME_FONT
		env_t::fontname = saved_font.c_str();
#endif
	}

	// Whether a colour appears in the rectangle.
	static int count_colour(system_color_t c, int x0 = 0, int y0 = 0, int w = W, int h = SH)
	{
		// Counts the matching pixels instead of stopping at the first. Tests use this to compare
		// with a full area: 100 * (L + 3) hits in a rectangle of that size mean that nothing was
		// drawn over it.
		int n = 0;
		for(int y = y0; y < y0 + h; y++) {
			for(int x = x0; x < x0 + w; x++) {
				n += fb_pixel(x, y) == c;
			}
		}
		return n;
	}

	// Clears the whole screen first, so whatever still has 0x0841 afterwards was not drawn in this
	// frame, and nothing from the frame before can be counted by mistake.
	static void frame(double cash = 0)
	{
		fb_clear(0x0841);
		win_display_flush(cash);
	}
};


TEST_F(kelwin_display_test_t, a_timed_box_closes_after_eighty_frames_and_other_windows_stay)
{
	bool box_gone = false, plain_gone = false;
	timed_box_t *box = new timed_box_t("Short news", &box_gone);
	plain_window_t *plain = new plain_window_t("Plain");
	plain->deleted = &plain_gone;
	ASSERT_GT(create_win(10, 40, plain, wt_info, wmagic_none), 0);
	ASSERT_GT(create_win(200, 60, box, wt_timed, wmagic_none), 0);

	// Stops one frame short of the limit, so that the single frame below decides. The flush in
	// SetUp came before the box existed and does not count.
	for(int i = 0; i < TIMED_WIN_FRAMES - 1; i++) {
		frame();
	}
	EXPECT_TRUE(win_is_open(box));
	EXPECT_FALSE(box_gone);
	frame();
	// From here on box points to a deleted object; its end is read from the flag, which its
	// destructor set.
	EXPECT_TRUE(box_gone);
	EXPECT_EQ(win_get_open_count(), 1);
	for(int i = 0; i < 200; i++) {
		frame();
	}
	EXPECT_TRUE(win_is_open(plain));
	EXPECT_FALSE(plain_gone);
}


TEST_F(kelwin_display_test_t, an_owned_tooltip_shows_between_the_delay_and_its_end_only_in_the_window_under_the_mouse)
{
	plain_window_t *under = new plain_window_t("Under");
	under->own(new tip_t("Tip under the mouse", nullptr, scr_coord(10, 10)));
	plain_window_t *away = new plain_window_t("Away");
	away->own(new tip_t("Tip of another window", nullptr, scr_coord(10, 10)));
	create_win(20, 50, under, wt_info, wmagic_none);
	create_win(300, 50, away, wt_info, wmagic_none);
	// Lies in the first window, which covers x from 20 to 139 and y from 50 to 129, and far left
	// of the second. Both tips ask in each frame, so only the window under the mouse can make the
	// difference.
	dr_set_mouse_position(60, 90);

	fake_now = 1000;
	frame();   // registers at 1000
	EXPECT_EQ(count_colour(env_t::tooltip_color), 0);
	fake_now = 1500;
	frame();   // exactly the delay: not yet
	EXPECT_EQ(count_colour(env_t::tooltip_color), 0);
	fake_now = 1501;
	// Taken right before the frame in which the tip appears, so that the comparison covers this
	// frame alone.
	const int dirty_before = world_dirty_count;
	frame();
	const int shown = count_colour(env_t::tooltip_color);
	EXPECT_GT(shown, 0);
	// The world view keeps its own picture and the screen gets a fresh copy
	// of it every frame: a tooltip over it asks for no redraw of the view.
	EXPECT_EQ(world_dirty_count, dirty_before);
	// it is the first window's: placed below its component, left of the other window
	EXPECT_EQ(count_colour(env_t::tooltip_color, 0, 0, 300, SH), shown);
	// The end counts from the moment the delay is over, not from the first request: 6500 is the
	// last time with a tip, and at 6501 it is gone. No frame is drawn in between, so the clock
	// decides and not the number of frames.
	fake_now = 1000 + 500 + 5000;
	frame();
	EXPECT_GT(count_colour(env_t::tooltip_color), 0);
	fake_now = 1000 + 500 + 5001;
	frame();
	EXPECT_EQ(count_colour(env_t::tooltip_color), 0);
}


TEST_F(kelwin_display_test_t, the_next_member_of_a_group_shows_after_a_quarter_of_the_delay)
{
	// Its address alone serves as the mark of the group; the value is never set or read.
	int group;
	plain_window_t *bar = new plain_window_t("Bar", scr_size(200, 60));
	tip_t *first = bar->own(new tip_t("First", &group, scr_coord(10, 10)));
	tip_t *second = bar->own(new tip_t("Second", &group, scr_coord(40, 10)));
	tip_t *stranger = bar->own(new tip_t("Stranger", nullptr, scr_coord(70, 10)));
	create_win(20, 50, bar, wt_info, wmagic_none);
	dr_set_mouse_position(40, 80);

	// only one of them is drawn as asking: take the others out of the window
	bar->remove_component(second);
	bar->remove_component(stranger);
	// The first tip registers at 1000 and is visible at 1600, 600 later and past the delay of 500.
	// It has to be on the screen before the group can pass its shorter wait on to the second.
	fake_now = 1000;
	frame();
	fake_now = 1600;
	frame();
	ASSERT_GT(count_colour(env_t::tooltip_color), 0);

	// over the next button of the group
	bar->remove_component(first);
	bar->add_component(second);
	fake_now = 1700;
	frame();
	EXPECT_EQ(count_colour(env_t::tooltip_color), 0);
	// A quarter of 500 is 125, and the wait must be exceeded, not just reached. The second tip
	// registered at 1700, so 1826 is the first time it may show.
	fake_now = 1700 + 125 + 1;
	frame();
	EXPECT_GT(count_colour(env_t::tooltip_color), 0);

	// an owner of no group waits the whole delay
	bar->remove_component(second);
	bar->add_component(stranger);
	fake_now = 2000;
	frame();
	// 200 after the request at 2000 is past the quarter but not past the whole delay. A tip here
	// would mean that the stranger got the wait of the group.
	fake_now = 2200;
	frame();
	EXPECT_EQ(count_colour(env_t::tooltip_color), 0);
	fake_now = 2501;
	frame();
	EXPECT_GT(count_colour(env_t::tooltip_color), 0);
}


TEST_F(kelwin_display_test_t, a_frame_without_a_request_forgets_the_owner)
{
	plain_window_t *w = new plain_window_t("Tips");
	w->own(new tip_t("Again", nullptr, scr_coord(10, 10)));
	create_win(20, 50, w, wt_info, wmagic_none);
	dr_set_mouse_position(40, 80);
	fake_now = 1000;
	frame();
	fake_now = 1600;
	frame();
	ASSERT_GT(count_colour(env_t::tooltip_color), 0);
	// the mouse leaves for one frame: the next request is a new owner
	dr_set_mouse_position(W - 2, SH - 40);
	frame();
	EXPECT_EQ(count_colour(env_t::tooltip_color), 0);
	dr_set_mouse_position(40, 80);
	// 700 after the first request, but 0 after the new one. Had the owner been remembered over the
	// empty frame, the tip would show at once.
	fake_now = 1700;
	frame();
	EXPECT_EQ(count_colour(env_t::tooltip_color), 0);
}


TEST_F(kelwin_display_test_t, windows_cannot_cover_the_ticker_line_and_without_a_world_there_is_no_status_bar)
{
	const int L = large_font_total_height;
	// its title bar reaches 8 rows into the ticker line
	plain_window_t *low = new plain_window_t("Low", scr_size(200, 200));
	// With a title bar of 16 rows, 8 lie above the ticker line and 8 inside it. The columns 40 to
	// 139 checked below are well within the window, which reaches from 10 to 209.
	create_win(10, SH - (L + 3) - 8, low, wt_info, wmagic_none);
	ticker_on = true;
	frame();
	EXPECT_EQ(count_colour(0x0841, 40, SH - (L + 3), 100, L + 3), 100 * (L + 3));
	// Shows that the window really was drawn right above the line. Without this check a window
	// that is missing altogether would pass the one before.
	EXPECT_EQ(count_colour(0x0841, 40, SH - (L + 3) - 8, 100, 8), 0);
	// and no status bar below it
	EXPECT_EQ(count_colour(0x0841, 0, SH - 3, W, 3), 3 * W);
	EXPECT_EQ((int)display_get_height(), SH);
}


#ifdef KEL_HAVE_GAME_FONT

TEST_F(kelwin_display_test_t, the_status_bar_shows_cash_in_the_colour_of_its_sign)
{
	karte_t world;
	world.get_settings().set_size(4, 4);
	world.init_tiles();
	world.get_active_player()->set_name("Kelvadore Transport");
	win_set_world(&world);

	// The wanted colour is looked for in the bar, the other one on the whole screen. This works
	// because the fixture gave the two signs colours of their own.
	frame(-1234.5);
	const int bar_top = SH - win_get_statusbar_height();
	EXPECT_GT(count_colour(gui_theme_t::gui_color_text_minus, 0, bar_top, W, win_get_statusbar_height()), 0);
	EXPECT_EQ(count_colour(gui_theme_t::gui_color_text_plus), 0);
	frame(1234.5);
	EXPECT_GT(count_colour(gui_theme_t::gui_color_text_plus, 0, bar_top, W, win_get_statusbar_height()), 0);
	EXPECT_EQ(count_colour(gui_theme_t::gui_color_text_minus), 0);
	// the divider above the bar
	EXPECT_EQ(fb_pixel(W / 2, bar_top - 1), gui_theme_t::gui_color_statusbar_divider);
	// The world is a local object, so the window system has to let go of it before the test
	// returns and destroys it.
	win_set_world(nullptr);
}


// The status bar keeps its texts from frame to frame: each of what they are
// made from shows at once when it changes, and the bar comes back when it
// changes back.
TEST_F(kelwin_display_test_t, the_status_bar_shows_each_change_of_what_its_texts_are_made_of)
{
	karte_t world;
	world.get_settings().set_size(4, 4);
	world.init_tiles();
	world.get_active_player()->set_name("Kelvadore Transport");
	win_set_world(&world);
	// Adds nothing to the multiplier, but the same call with 0 is what the pause case below relies
	// on to end the pause.
	world.change_time_multiplier(0);
	double cash = 1234.5;
	const int bar_top = SH - win_get_statusbar_height();
	// Draws with the present value of cash, which is captured by reference; a case changes the
	// amount by writing to the variable.
	auto bar = [&]() {
		frame(cash);
		return rows_from(bar_top);
	};
	// A case has to undo its change exactly, since the bar is compared with its picture from
	// before and the next case starts from there.
	const struct {
		const char *what;
		std::function<void()> change, back;
	} cases[] = {
		{ "the amount", [&]() { cash = 1234.75; }, [&]() { cash = 1234.5; } },
		{ "a negative zero", [&]() { cash = -0.0; }, [&]() { cash = 1234.5; } },
		{ "the thousands separator", []() { set_thousand_sep('.'); }, []() { set_thousand_sep(','); } },
		{ "the fraction separator", []() { set_fraction_sep(','); }, []() { set_fraction_sep('.'); } },
		{ "the time multiplier", [&]() { world.change_time_multiplier(16); }, [&]() { world.change_time_multiplier(-16); } },
		{ "the pause", [&]() { world.set_pause(true); }, [&]() { world.change_time_multiplier(0); } },
		{ "the order of the date", [&]() { env_t::show_month = 2; }, [&]() { env_t::show_month = 0; } },
		{ "the company's name", [&]() { world.get_active_player()->set_name("Other Transport"); },
		  [&]() { world.get_active_player()->set_name("Kelvadore Transport"); } },
	};
	const uint8 saved_show_month = env_t::show_month;
	// The case for the order of the date goes back to 0, not to the saved value, so the test has
	// to start from 0 as well.
	env_t::show_month = 0;
	const system_color_t saved_text = gui_theme_t::gui_color_statusbar_text;
	gui_theme_t::gui_color_statusbar_text = 0xFFE0;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const std::vector<system_color_t> before = bar();
		// a frame alike changes nothing
		EXPECT_EQ(bar(), before);
		c.change();
		const std::vector<system_color_t> changed = bar();
		EXPECT_NE(changed, before);
		c.back();
		EXPECT_EQ(bar(), before);
	}
	// and the date of the next month
	const std::vector<system_color_t> this_month = bar();
	// Comes after the loop because nothing here turns the month back.
	world.new_month();
	EXPECT_NE(bar(), this_month);
	// The checks above are of the EXPECT kind, which goes on after a failure, so these settings
	// are put back in that case too.
	env_t::show_month = saved_show_month;
	gui_theme_t::gui_color_statusbar_text = saved_text;
	win_set_world(nullptr);
}


// The status bar drawn once and kept while it would draw the same shows at
// every frame what drawing it afresh shows, through changes of what it shows
// and a box drawn over it.
TEST_F(kelwin_display_test_t, the_status_bar_kept_shows_at_every_frame_what_drawing_it_afresh_shows)
{
	karte_t world;
	world.get_settings().set_size(4, 4);
	world.init_tiles();
	world.get_active_player()->set_name("Kelvadore Transport");
	win_set_world(&world);
	world.change_time_multiplier(0);
	double cash = 1234.5;
	// from the divider line above the bar down
	const int bar_top = SH - win_get_statusbar_height() - 1;
	// Unlike frame() this leaves the screen as it is. Clearing it would wipe out the kept bar, and
	// there would be nothing left to test.
	auto flush = [&]() {
		display_flush_buffer_to([](void *, int, int, int, int) {}, nullptr);
		win_display_flush(cash);
	};
	auto bar = [&]() { return rows_from(bar_top); };
	// Paints over the bar and its divider to force a new drawing, which then serves as the
	// reference. If the bar did not notice that it was painted over, the fill colour would remain
	// and the comparison would fail.
	auto afresh = [&]() {
		display_fillbox_wh_rgb(0, (sint16)bar_top, W, (sint16)(SH - bar_top), 0xF81F, false);
		flush();
		return bar();
	};
	// The steps build on each other and are not undone: the month changes while the game is
	// paused, and the boxes are drawn over the bar that results.
	const struct {
		const char *what;
		std::function<void()> change;
	} steps[] = {
		{ "nothing changed", []() {} },
		{ "the amount", [&]() { cash = 1299.75; } },
		{ "the sign of the amount", [&]() { cash = -17.25; } },
		{ "the company's name", [&]() { world.get_active_player()->set_name("Other Transport"); } },
		{ "the time multiplier", [&]() { world.change_time_multiplier(16); } },
		{ "the pause", [&]() { world.set_pause(true); } },
		{ "the month", [&]() { world.new_month(); } },
		{ "a box drawn over the bar", [&]() { display_fillbox_wh_rgb(30, (sint16)(SH - 6), 40, 4, 0x07E0, false); } },
		{ "a box drawn over its divider", [&]() { display_fillbox_wh_rgb(200, (sint16)bar_top, 40, 1, 0x07E0, false); } },
	};
	fb_clear(0x0841);
	flush();
	for(const auto &step : steps) {
		SCOPED_TRACE(step.what);
		step.change();
		flush();
		// The first picture is taken right after the change, the second after a frame without any.
		// The fresh one must come last, because it destroys what was kept.
		const std::vector<system_color_t> first = bar();
		flush();
		const std::vector<system_color_t> second = bar();
		const std::vector<system_color_t> fresh = afresh();
		EXPECT_TRUE(first == fresh);
		EXPECT_TRUE(second == fresh);
	}
	win_set_world(nullptr);
}


// The news scroll in their band right above the status bar, on the theme's
// ticker background, not in a black gap.
TEST_F(kelwin_display_test_t, the_ticker_band_lies_on_the_status_bar_in_the_theme_colour)
{
	karte_t world;
	world.get_settings().set_size(4, 4);
	world.init_tiles();
	win_set_world(&world);
	const system_color_t saved_background = gui_theme_t::gui_color_ticker_background;
	gui_theme_t::gui_color_ticker_background = 0x7BE0;
	// The messages are shared by the whole process; one left by an earlier test would scroll in
	// the band as well. For the same reason the test clears them again at its end.
	ticker::clear_ticker();
	ticker::add_msg("Welcome", koord::invalid, 0xF800);
	ticker_on = true;

	frame();
	const int L = large_font_total_height;
	const int bar_top = SH - win_get_statusbar_height();
	// Counted from below: the bar, one divider row, then the band of L + 2 rows. If L were 12 and
	// the bar 16 rows high, bar_top would be 304, the divider row 303 and the band 289 to 302.
	const int band_top = bar_top - 1 - (L + 2);
	// the text enters at the right edge
	EXPECT_EQ(count_colour(0x7BE0, 0, band_top, W / 2, L + 2), W / 2 * (L + 2));
	EXPECT_GT(count_colour(0xF800, W / 2, band_top, W / 2, L + 2), 0);
	EXPECT_EQ(count_colour(0x0841, 0, band_top, W, L + 2), 0);
	// The band's colour must not run on into the divider or the bar.
	EXPECT_EQ(count_colour(0x7BE0, 0, bar_top - 1, W, win_get_statusbar_height() + 1), 0);

	ticker::clear_ticker();
	gui_theme_t::gui_color_ticker_background = saved_background;
	win_set_world(nullptr);
}


// A whole frame of the default theme: the menu bar, a message box below a
// window with a label whose tooltip shows, and the status bar of a world.
class kelwin_frame_picture_test_t : public kelwin_display_test_t
{
protected:
	void SetUp() override
	{
		kelwin_display_test_t::SetUp();
		skinverwaltung_t::reset();
		image_reader_t::forget_shared_images();
		ASSERT_TRUE(gui_theme_t::themes_init((std::string(KEL_BINARY_DIR) + "/themes/themes.tab").c_str(), false));
		// Loading the theme comes after the base SetUp and may replace its colours, so the two
		// that the tests count are set once more.
		gui_theme_t::gui_color_text_plus = 0x07E1;
		gui_theme_t::gui_color_text_minus = 0xF801;
	}
	void TearDown() override
	{
		// The base TearDown closes the windows too, but only after the skins and the theme have
		// been reset. Here they go while what they were drawn with is still in place.
		destroy_all_win(true);
		skinverwaltung_t::reset();
		gui_theme_t::init_gui_defaults();
		kelwin_display_test_t::TearDown();
	}
};


TEST_F(kelwin_frame_picture_test_t, menu_bar_two_windows_a_tooltip_and_the_status_bar)
{
	karte_t world;
	world.get_settings().set_size(4, 4);
	world.init_tiles();
	world.get_active_player()->set_name("Kelvadore Transport");
	world.get_active_player()->set_player_color(40, 80);
	win_set_world(&world);

	news_window *news = new news_window("The first train arrived at Oldtown Central. The citizens celebrate!",
	                                      env_t::default_window_title_color);
	create_win(24, 64, news, wt_info, wmagic_none);

	plain_window_t *finances = new plain_window_t("Finances", scr_size(220, 110));
	// Static because the label is handed a pointer to it and the window is closed in TearDown,
	// after the locals of the test are gone. The text buffer further down is static for the same
	// reason.
	static char balance[NUMBER_TEXT_SIZE];
	money_to_string(balance, -1234.5, true);
	gui_label_t *amount = finances->own(new gui_label_t(nullptr, gui_theme_t::gui_color_text_minus, gui_label_t::money));
	amount->set_text_pointer(balance);
	amount->set_pos(scr_coord(150, 10));
	finances->own(new gui_label_t("Account balance:", gui_theme_t::gui_color_text))->set_pos(scr_coord(10, 10));
	gui_label_t *hint = finances->own(new gui_label_t("Operating profit", gui_theme_t::gui_color_text));
	hint->set_pos(scr_coord(10, 30));
	hint->set_tooltip("Income less running costs");
	static cbuffer_t lines;
	// Being static, the buffer would keep its text if the test ran twice in one process, and the
	// lines would double.
	lines.clear();
	lines.append("Revenue\nRunning costs\n");
	finances->own(new gui_textarea_t(&lines))->set_pos(scr_coord(10, 50));
	create_win(230, 120, finances, wt_info, wmagic_none);

	// The label with the tooltip begins at x = 230 + 10 = 240 and y = 120 + 16 + 30 = 166, where
	// 16 is the title bar. The mouse at 250, 171 is just inside it.
	dr_set_mouse_position(250, 120 + 16 + 35);
	fake_now = 1000;
	frame(-1234.5);
	fake_now = 1600;
	frame(-1234.5);
	EXPECT_GT(count_colour(env_t::tooltip_color), 0);

	// For a person to look at.
	const std::filesystem::path out = std::filesystem::path(KEL_BINARY_DIR) / "test-output";
	std::filesystem::create_directories(out);
	const std::string picture = (out / "gui_frame.bmp").string();
	// Removed first, so that a picture found after a failed screenshot cannot be one from an
	// earlier run.
	std::filesystem::remove(picture);
	EXPECT_EQ(dr_screenshot(picture.c_str(), 0, 0, W, SH), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 2117753639u);
	win_set_world(nullptr);
}

#endif


TEST_F(kelwin_display_test_t, the_fatal_box_waits_for_a_key_in_the_middle_of_the_screen)
{
	create_win(10, 40, new plain_window_t("Doomed"), wt_info, wmagic_none);
	// Queued before the call, which returns only once it has got its key.
	push(key_down(SDLK_a, 0));
	ASSERT_TRUE(win_show_fatal("FATAL ERROR: test - broken\n"));
	// every other window went; the box stays up until the program ends
	ASSERT_EQ(win_get_open_count(), 1);
	news_window *box = dynamic_cast<news_window *>(win_get_top());
	ASSERT_NE(box, nullptr);
	EXPECT_NE(dynamic_cast<fatal_news *>(box), nullptr);
	EXPECT_EQ(std::string(box->get_text()), "FATAL ERROR: test - broken\nPRESS ANY KEY\n");
	const scr_coord p = win_get_pos(box);
	const scr_size s = box->get_windowsize();
	// Each half is rounded by itself. A box 201 wide would begin at 240 - 100 = 140, while (480 -
	// 201) / 2 would give 139.
	EXPECT_EQ(p.x, W / 2 - s.w / 2);
	EXPECT_EQ(p.y, SH / 2 - s.h / 2);
}


TEST_F(kelwin_display_test_t, closing_the_fatal_box_by_its_title_bar_ends_the_wait)
{
	// the box is centred; its close gadget is the first of its title bar
	fatal_news probe("FATAL ERROR: x - y\nPRESS ANY KEY\n");
	// The click has to be queued before the real box exists, so its place is worked out from a box
	// that is never opened. The text must be the same as the shown one, with the line about the
	// key, or the size and the centre would differ.
	const scr_size s = probe.get_windowsize();
	const int gx = W / 2 - s.w / 2 + 4;
	const int gy = SH / 2 - s.h / 2 + 4;
	push(mouse_button(true, SDL_BUTTON_LEFT, gx, gy));
	push(mouse_button(false, SDL_BUTTON_LEFT, gx, gy));
	ASSERT_TRUE(win_show_fatal("FATAL ERROR: x - y\n"));
	// Closing removes the box, whereas a key ends the wait and leaves it open, as the test before
	// shows.
	EXPECT_EQ(win_get_open_count(), 0);
}


TEST_F(kelwin_display_test_t, a_fatal_error_goes_through_the_log_to_the_box)
{
	// In this style the child process runs the test again from its start, SetUp included, instead
	// of going on from a fork.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH({
		ASSERT_TRUE(open_display(W, SH));
		win_install_display_hooks();
		static log_t::fatal_display_fn shown = log_t::fatal_display;
		log_t::fatal_display = [](const char *text) {
			// The original function runs first and takes the queued key. The box is still open
			// after that, so its text can be read and written to stderr, where the death test
			// looks for it.
			const bool r = shown(text);
			const news_window *box = dynamic_cast<const news_window *>(win_get_top());
			fprintf(stderr, "BOX:%s", box ? box->get_text() : "none");
			return r;
		};
		push(key_down(SDLK_a, 0));
		dbg->fatal("tester", "it broke");
	}, "BOX:FATAL ERROR: tester - it broke\n(.|\n)*PRESS ANY KEY\n");
}

} // namespace
