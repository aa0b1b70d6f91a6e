#include "gui/kelwin.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/kelgraph.h"
#include "gui/gui_frame.h"
#include "gui/gui_theme.h"
#include "gui/help_frame.h"
#include "gui/messagebox.h"
#include "kelevent.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "support/display_fixture.h"
#include "support/system_event.h"

namespace {

// What the windows of a test saw: "<name> open|close|top|delete", and the
// other events each got.
std::vector<std::string> trace;

// What a window that closed itself saw of itself right after asking.
struct closing_seen_t
{
	bool asked = false;
	bool in_stack = false;
	bool open = true;
};
closing_seen_t closing_seen;

class probe_t : public gui_frame_t
{
public:
	std::string label;
	std::vector<event_t> got;
	bool close_on_click = false;
	const char *help = nullptr;
	bool next = false;
	bool min_sizer = false;
	koord3d weltpos = koord3d::invalid;
	// a window to open or close while this one handles a click
	gui_frame_t *open_on_click = nullptr;

	explicit probe_t(const char *name, int w = 100, int h = 80) : gui_frame_t(name), label(name)
	{
		set_windowsize(scr_size((sint16)w, (sint16)h));
	}
	~probe_t() override { trace.push_back(label + " delete"); }

	const char *get_help_filename() const override { return help; }
	bool has_next() const override { return next; }
	bool has_min_sizer() const override { return min_sizer; }
	koord3d get_weltpos(bool) override { return weltpos; }

	bool infowin_event(const event_t *ev) override
	{
		if(ev->ev_class == EV_WINDOW) {
			static const char *const names[] = { "?", "open", "close", "top" };
			trace.push_back(label + " " + names[ev->ev_code < 4 ? ev->ev_code : 0]);
		}
		else {
			got.push_back(*ev);
		}
		if(ev->ev_class == EV_CLICK && close_on_click) {
			destroy_win(this);
			closing_seen.asked = true;
			closing_seen.in_stack = !(win_get_pos(this) == scr_coord(-1, -1));
			closing_seen.open = win_is_open(this);
		}
		if(ev->ev_class == EV_CLICK && open_on_click != nullptr) {
			gui_frame_t *other = open_on_click;
			open_on_click = nullptr;
			create_win(400, 300, other, wt_info, wmagic_none);
		}
		return gui_frame_t::infowin_event(ev);
	}
};

// A message box that says when it goes.
class box_t : public news_window
{
public:
	std::string label;
	explicit box_t(const char *name) : news_window(name, 0), label(name) {}
	~box_t() override { trace.push_back(label + " delete"); }
	bool infowin_event(const event_t *ev) override
	{
		if(ev->ev_class == EV_WINDOW && ev->ev_code == WIN_CLOSE) {
			trace.push_back(label + " close");
		}
		return news_window::infowin_event(ev);
	}
};

bool contains(const std::string &line)
{
	for(const std::string &t : trace) {
		if(t == line) {
			return true;
		}
	}
	return false;
}

// Records what the window manager asks of the game.
struct game_log_t
{
	int world_dirty = 0;
	int background = 0;
	int ticker_redraws = 0;
	int metrics = 0;
	bool ticker = false;
	koord ticker_pos = koord(5, 6);
	std::vector<koord3d> centred;
	gui_frame_t *menu = nullptr;
};
game_log_t game_log;


class kelwin_test_t : public display_test_t
{
protected:
	static const int W = 640;
	static const int SH = 480;
	static const int M = 32;   // the menu bar
	static const int H = 16;   // title bars
	static const int G = 16;   // gadgets

	sint16 saved_titlebar = 0;
	scr_size saved_gadget;
	scr_size saved_iconsize;
	bool saved_second_closes = false;
	bool saved_remember = false;
	bool saved_right = false;
	sint16 saved_snap = 0;

	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(W, SH));
		saved_titlebar = gui_theme_t::gui_titlebar_height;
		saved_gadget = gui_theme_t::gui_gadget_size;
		saved_iconsize = env_t::iconsize;
		saved_second_closes = env_t::second_open_closes_win;
		saved_remember = env_t::remember_window_positions;
		saved_right = env_t::window_buttons_right;
		saved_snap = env_t::window_snap_distance;
		gui_theme_t::gui_titlebar_height = H;
		gui_theme_t::gui_gadget_size = scr_size(G, G);
		env_t::iconsize = scr_size(M, M);
		env_t::second_open_closes_win = false;
		env_t::remember_window_positions = false;
		env_t::window_buttons_right = false;
		env_t::window_snap_distance = 0;

		destroy_all_win(true);
		win_set_world(nullptr);
		game_log = game_log_t();
		win_game_services_t s;
		s.set_world_dirty = []() { game_log.world_dirty++; };
		s.set_background_dirty = []() { game_log.background++; };
		s.change_world_position = [](koord3d k) { game_log.centred.push_back(k); };
		s.viewport_metrics_updated = []() { game_log.metrics++; };
		s.ticker_shown = []() { return game_log.ticker; };
		s.ticker_welt_pos = []() { return game_log.ticker_pos; };
		s.redraw_ticker = []() { game_log.ticker_redraws++; };
		s.is_within_limits = [](koord k) { return k.x >= 0 && k.y >= 0 && k.x < 64 && k.y < 64; };
		s.min_hgt = [](koord k) { return (sint8)(k.x + k.y); };
		s.main_menu_window = []() { return game_log.menu; };
		win_set_game_services(s);
		trace.clear();
		closing_seen = closing_seen_t();
		event_reset();
	}

	void TearDown() override
	{
		destroy_all_win(true);
		win_set_game_services(win_game_services_t());
		win_set_world(nullptr);
		gui_theme_t::gui_titlebar_height = saved_titlebar;
		gui_theme_t::gui_gadget_size = saved_gadget;
		env_t::iconsize = saved_iconsize;
		env_t::second_open_closes_win = saved_second_closes;
		env_t::remember_window_positions = saved_remember;
		env_t::window_buttons_right = saved_right;
		env_t::window_snap_distance = saved_snap;
		trace.clear();
		event_reset();
		display_test_t::TearDown();
	}

	// The event the event layer makes of a system event.
	static event_t sys(uint64 type, uint64 code, sint32 buttons, sint32 x, sint32 y)
	{
		const event_t ev = event_from_system(type, code, buttons, x, y);
		// the mouse fields too, so no later test reads this event's position
		sys_event = sys_event_t();
		return ev;
	}
	static event_t press(int x, int y) { return sys(SYS_EVENT_MOUSE, SYS_MOUSE_LEFTDOWN, SYS_BUTTON_LEFT, x, y); }
	static event_t right_press(int x, int y)
	{
		return sys(SYS_EVENT_MOUSE, SYS_MOUSE_RIGHTDOWN, SYS_BUTTON_RIGHT, x, y);
	}
	static event_t lift(int x, int y) { return sys(SYS_EVENT_MOUSE, SYS_MOUSE_LEFTUP, 0, x, y); }
	static event_t right_lift(int x, int y) { return sys(SYS_EVENT_MOUSE, SYS_MOUSE_RIGHTUP, 0, x, y); }
	static event_t drag(int x, int y) { return sys(SYS_EVENT_MOVE, SYS_MOUSE_MOVED, SYS_BUTTON_LEFT, x, y); }
	static event_t hover(int x, int y) { return sys(SYS_EVENT_MOVE, SYS_MOUSE_MOVED, 0, x, y); }

	static bool send(event_t ev) { return check_pos_win(&ev); }

	// A left click (press and release) at one place; true when both were
	// consumed.
	static bool click(int x, int y)
	{
		const bool a = send(press(x, y));
		const bool b = send(lift(x, y));
		return a && b;
	}

	static probe_t *open(const char *name, int x, int y, sint64 magic = wmagic_none, int w = 100, int h = 80)
	{
		probe_t *p = new probe_t(name, w, h);
		create_win(x, y, p, wt_info, magic);
		return p;
	}

	static const kelwin_t *record_of(const gui_frame_t *gui)
	{
		for(int i = 0; const kelwin_t *r = win_get_record(i); i++) {
			if(r->gui == gui) {
				return r;
			}
		}
		return nullptr;
	}

	static std::vector<std::string> stack_labels()
	{
		std::vector<std::string> out;
		for(int i = 0; const kelwin_t *r = win_get_record(i); i++) {
			out.push_back(r->gui->get_name());
		}
		return out;
	}
};


// --- the stack -------------------------------------------------------------

TEST_F(kelwin_test_t, a_duplicate_magic_tops_the_open_window_and_the_refused_object_is_deleted)
{
	probe_t *a = open("A", 100, 100, 1000);
	open("B", 300, 100, 1001);
	trace.clear();

	EXPECT_EQ(create_win(50, 50, new probe_t("C"), wt_info, 1000), -1);
	EXPECT_EQ(win_get_open_count(), 2);
	EXPECT_EQ(win_get_top(), a);
	EXPECT_EQ(win_get_magic(1000), a);
	EXPECT_EQ(trace, (std::vector<std::string>{ "A top", "C delete" }));

	// an object its owner keeps is left to the owner
	probe_t kept("K");
	EXPECT_EQ(create_win(50, 50, &kept, wt_info | wt_keep_gui, 1001), -1);
	EXPECT_FALSE(contains("K delete"));
	EXPECT_EQ(win_get_top()->get_name(), std::string("B"));

	// the same object asked for again is topped, never deleted
	trace.clear();
	EXPECT_EQ(create_win(50, 50, a, wt_info, 1000), -1);
	EXPECT_EQ(win_get_top(), a);
	EXPECT_FALSE(contains("A delete"));
}


TEST_F(kelwin_test_t, with_second_open_closes_a_duplicate_magic_closes_the_window_and_opens_nothing)
{
	env_t::second_open_closes_win = true;
	open("A", 100, 100, 1000);
	trace.clear();
	EXPECT_EQ(create_win(new probe_t("C"), wt_info, 1000), -1);
	EXPECT_EQ(win_get_open_count(), 0);
	EXPECT_EQ(trace, (std::vector<std::string>{ "A close", "A delete", "C delete" }));

	// a toolbar asked for again with its own object closes and is kept
	probe_t toolbar("T");
	const wintype tool = wt_info | wt_keep_gui | wt_no_overlap;
	EXPECT_EQ(create_win(&toolbar, tool, wmagic_toolbar + 1), 1);
	EXPECT_EQ(create_win(&toolbar, tool, wmagic_toolbar + 1), -1);
	EXPECT_FALSE(win_is_open(&toolbar));
	EXPECT_FALSE(contains("T delete"));
}


TEST_F(kelwin_test_t, the_window_beyond_the_limit_evicts_the_lowest_message_box_without_identity)
{
	open("plain", 0, 40);                       // no message box
	box_t *named = new box_t("named");           // a message box with identity
	create_win(0, 40, named, wt_info, 5000);
	create_win(0, 40, new box_t("low"), wt_info, wmagic_none);
	box_t *high = new box_t("high");
	create_win(0, 40, high, wt_timed, wmagic_none);
	while(win_get_open_count() < (int)MAX_WIN) {
		open("filler", 0, 40);
	}
	trace.clear();

	probe_t *last = new probe_t("last");
	EXPECT_EQ(create_win(10, 40, last, wt_info, wmagic_none), (int)MAX_WIN);
	EXPECT_EQ(trace, (std::vector<std::string>{ "low close", "low delete", "last open" }));
	EXPECT_EQ(win_get_top(), last);
	EXPECT_TRUE(win_is_open(named));
	EXPECT_TRUE(win_is_open(high));
	// a timed window is an ordinary one with 80 frames left
	EXPECT_EQ(record_of(high)->wt, wt_info);
	EXPECT_EQ(record_of(high)->frames_left, TIMED_WIN_FRAMES);
	EXPECT_EQ(record_of(last)->frames_left, -1);

	// with no box to spare nothing opens, and what was refused goes
	destroy_win(high);
	open("filler", 0, 40);
	ASSERT_EQ(win_get_open_count(), (int)MAX_WIN);
	trace.clear();
	EXPECT_EQ(create_win(10, 40, new probe_t("refused"), wt_info, wmagic_none), -1);
	EXPECT_EQ(trace, (std::vector<std::string>{ "refused delete" }));
	probe_t kept("kept");
	EXPECT_EQ(create_win(10, 40, &kept, wt_keep_gui, wmagic_none), -1);
	EXPECT_EQ(win_get_open_count(), (int)MAX_WIN);
	EXPECT_FALSE(contains("kept delete"));
}


TEST_F(kelwin_test_t, closed_positions_are_remembered_per_magic_until_the_world_changes)
{
	env_t::remember_window_positions = true;
	dr_set_mouse_position(320, 300);
	box_t *box = new box_t("box");
	create_win(300, 200, box, wt_info, wmagic_none);
	EXPECT_TRUE(destroy_win(box));

	box = new box_t("box2");
	create_win(box, wt_info, wmagic_none);
	EXPECT_EQ(win_get_pos(box), scr_coord(300, 200));
	destroy_win(box);

	// the windows of map objects (addresses as magic) are not remembered
	static int object;
	probe_t *p = new probe_t("object");
	create_win(111, 222, p, wt_info, (ptrdiff_t)&object);
	destroy_win(p);
	p = new probe_t("object");
	create_win(p, wt_info, (ptrdiff_t)&object);
	EXPECT_EQ(win_get_pos(p), scr_coord(320 - 50, 300 - 80 - M));
	destroy_win(p);

	win_set_world(nullptr);
	box = new box_t("box3");
	create_win(box, wt_info, wmagic_none);
	EXPECT_EQ(win_get_pos(box), scr_coord(320 - box->get_windowsize().w / 2, 300 - box->get_windowsize().h - M));
}


TEST_F(kelwin_test_t, placement_keeps_windows_on_the_screen_below_the_menu_bar)
{
	struct {
		int mouse_x, mouse_y, x, y;
		scr_coord expected;
	} cases[] = {
		{ 320, 300, -1, -1, scr_coord(270, 300 - 80 - M) },  // centred above the mouse
		{ 5, 5, -1, -1, scr_coord(0, M) },
		{ 639, 479, -1, -1, scr_coord(W - 100, 479 - 80 - M) },
		{ 0, 0, -20, 10, scr_coord(0, M) },                 // a given place is held to the edges
		{ 0, 0, 600, -1, scr_coord(600, M) },
	};
	for(const auto &c : cases) {
		dr_set_mouse_position(c.mouse_x, c.mouse_y);
		probe_t *p = new probe_t("p");
		create_win(c.x, c.y, p, wt_info, wmagic_none);
		EXPECT_EQ(win_get_pos(p), c.expected) << c.mouse_x << "," << c.mouse_y << " " << c.x << "," << c.y;
		destroy_win(p);
	}
}


TEST_F(kelwin_test_t, toolbars_stack_at_the_left_edge_and_stop_at_the_screen_bottom)
{
	const wintype tool = wt_info | wt_keep_gui | wt_no_overlap;
	probe_t a("a", 300, 150), b("b", 300, 200), c("c", 300, 150);
	open("ordinary", 10, 400);
	create_win(&a, tool, wmagic_toolbar + 0);
	create_win(&b, tool, wmagic_toolbar + 1);
	create_win(&c, tool, wmagic_toolbar + 2);
	EXPECT_EQ(win_get_pos(&a), scr_coord(0, M));
	EXPECT_EQ(win_get_pos(&b), scr_coord(0, M + 150));
	EXPECT_EQ(win_get_pos(&c), scr_coord(0, SH - 150));
	destroy_all_win(true);
	EXPECT_FALSE(contains("a delete"));
}


TEST_F(kelwin_test_t, closing_the_top_window_raises_the_one_below_before_the_closed_one_hears_of_it)
{
	probe_t *a = open("A", 10, 40);
	probe_t *b = open("B", 20, 50);
	EXPECT_TRUE(win_is_top(b));
	trace.clear();
	EXPECT_TRUE(destroy_win(b));
	EXPECT_EQ(trace, (std::vector<std::string>{ "A top", "B close", "B delete" }));
	EXPECT_TRUE(win_is_top(a));
	EXPECT_FALSE(destroy_win(b));
	EXPECT_FALSE(destroy_win((ptrdiff_t)wmagic_none));
	EXPECT_FALSE(destroy_win((ptrdiff_t)0));

	// a closed window makes the world view redraw
	EXPECT_GT(game_log.world_dirty, 0);
}


TEST_F(kelwin_test_t, magic_lookups_ignore_none_and_zero)
{
	probe_t *a = open("A", 10, 40, wmagic_none);
	probe_t *b = open("B", 10, 40, wmagic_settings);
	EXPECT_EQ(win_get_magic(wmagic_none), nullptr);
	EXPECT_EQ(win_get_magic(0), nullptr);
	EXPECT_EQ(win_get_magic(wmagic_settings), b);
	EXPECT_TRUE(win_set_magic(a, wmagic_sound));
	EXPECT_FALSE(win_set_magic(a, 0));
	EXPECT_FALSE(win_set_magic(a, wmagic_none));
	EXPECT_EQ(win_get_magic(wmagic_sound), a);
	EXPECT_TRUE(destroy_win((ptrdiff_t)wmagic_sound));
	EXPECT_FALSE(win_is_open(a));
	EXPECT_EQ(win_get_magic(wmagic_new_world), nullptr);
	EXPECT_EQ((int)wmagic_new_world, 4);
}


TEST_F(kelwin_test_t, a_window_closing_itself_stays_until_its_event_is_over)
{
	probe_t *a = open("A", 100, 100);
	a->close_on_click = true;
	trace.clear();
	EXPECT_TRUE(send(press(150, 150)));
	// it was still in the stack while its handler ran, though no longer
	// open, and is gone after
	EXPECT_TRUE(closing_seen.asked);
	EXPECT_TRUE(closing_seen.in_stack);
	EXPECT_FALSE(closing_seen.open);
	EXPECT_EQ(trace, (std::vector<std::string>{ "A close", "A delete" }));
	EXPECT_EQ(win_get_open_count(), 0);
}


TEST_F(kelwin_test_t, queued_windows_count_as_closed_and_go_with_the_next_event)
{
	probe_t *a = open("A", 100, 100);
	probe_t *b = open("B", 300, 100);
	// b asks to close a and then itself while it handles a click
	struct closer_t : probe_t
	{
		gui_frame_t *victim = nullptr;
		closer_t() : probe_t("closer") { close_on_click = true; }
		bool infowin_event(const event_t *ev) override
		{
			if(ev->ev_class == EV_CLICK) {
				destroy_win(victim);
			}
			return probe_t::infowin_event(ev);
		}
	};
	closer_t *c = new closer_t();
	c->victim = a;
	create_win(300, 250, c, wt_info, wmagic_none);
	trace.clear();
	EXPECT_TRUE(send(press(350, 300)));
	EXPECT_FALSE(closing_seen.open);
	EXPECT_EQ(trace, (std::vector<std::string>{ "A close", "A delete", "B top", "closer close", "closer delete" }));
	EXPECT_EQ(stack_labels(), (std::vector<std::string>{ "B" }));
	EXPECT_TRUE(win_is_top(b));
}


TEST_F(kelwin_test_t, a_window_is_never_deleted_while_its_handler_runs)
{
	// b closes a while it closes; a runs an event loop of its own after
	// closing b, as a modal dialogue does
	struct revenge_t : probe_t
	{
		gui_frame_t *victim = nullptr;
		explicit revenge_t(const char *name) : probe_t(name) {}
		bool infowin_event(const event_t *ev) override
		{
			if(ev->ev_class == EV_WINDOW && ev->ev_code == WIN_CLOSE) {
				destroy_win(victim);
			}
			return probe_t::infowin_event(ev);
		}
	};
	struct modal_t : probe_t
	{
		gui_frame_t *other = nullptr;
		explicit modal_t(const char *name) : probe_t(name) {}
		bool infowin_event(const event_t *ev) override
		{
			if(ev->ev_class == EV_CLICK) {
				destroy_win(other);
				event_t inner = *ev;
				inner.ev_class = EV_MOVE;
				inner.mx = 600;
				inner.my = 400;
				check_pos_win(&inner);
				trace.push_back(label + " handler over");
			}
			return probe_t::infowin_event(ev);
		}
	};
	modal_t *a = new modal_t("A");
	revenge_t *b = new revenge_t("B");
	b->victim = a;
	a->other = b;
	create_win(300, 100, b, wt_info, wmagic_none);
	create_win(100, 100, a, wt_info, wmagic_none);
	trace.clear();
	EXPECT_TRUE(send(press(150, 150)));
	EXPECT_EQ(trace, (std::vector<std::string>{ "B close", "B delete", "A handler over", "A close", "A delete" }));
	EXPECT_EQ(win_get_open_count(), 0);
}


TEST_F(kelwin_test_t, closing_all_keeps_the_sticky_windows_in_their_order)
{
	probe_t *a = open("A", 10, 40);
	open("B", 200, 40);
	probe_t *c = open("C", 400, 40);
	open("D", 400, 300);
	// sticky gadgets: close at 0, sticky at one gadget width
	EXPECT_TRUE(click(10 + G + 2, 45));
	EXPECT_TRUE(click(400 + G + 2, 45));
	ASSERT_TRUE(record_of(a)->sticky);
	ASSERT_TRUE(record_of(c)->sticky);
	destroy_all_win(false);
	EXPECT_EQ(stack_labels(), (std::vector<std::string>{ "A", "C" }));
	destroy_all_win(true);
	EXPECT_EQ(win_get_open_count(), 0);
}


TEST_F(kelwin_test_t, a_null_window_or_magic_zero_ends_the_program)
{
	EXPECT_DEATH(create_win(nullptr, wt_info, wmagic_none), "gui!=NULL && magic!=0");
	EXPECT_DEATH(create_win(new probe_t("zero"), wt_info, 0), "gui!=NULL && magic!=0");
}


// --- routing ---------------------------------------------------------------

TEST_F(kelwin_test_t, a_click_on_a_lower_window_raises_it_and_reaches_it_in_window_coordinates)
{
	probe_t *a = open("A", 100, 100, wmagic_none, 200, 150);
	probe_t *b = open("B", 200, 150, wmagic_none, 200, 150);
	trace.clear();
	// inside a only
	EXPECT_TRUE(send(press(120, 200)));
	EXPECT_TRUE(win_is_top(a));
	EXPECT_EQ(trace, (std::vector<std::string>{ "A top" }));
	ASSERT_EQ(a->got.size(), 1u);
	EXPECT_EQ(a->got[0].ev_class, (uint32)EV_CLICK);
	EXPECT_EQ(a->got[0].mx, 20);
	EXPECT_EQ(a->got[0].my, 100);
	EXPECT_EQ(a->got[0].cx, 20);
	EXPECT_EQ(a->got[0].cy, 100);
	// where both are, the top one gets it
	EXPECT_TRUE(send(lift(120, 200)));
	EXPECT_TRUE(send(hover(250, 200)));
	EXPECT_EQ(a->got.back().ev_class, (uint32)EV_MOVE);
	EXPECT_TRUE(b->got.empty());
	// nothing there: not consumed
	EXPECT_FALSE(send(hover(600, 60)));
}


TEST_F(kelwin_test_t, rolling_up_a_window_lets_events_over_its_body_through)
{
	probe_t *a = open("A", 100, 100, wmagic_none, 200, 150);
	probe_t *b = open("B", 150, 120, wmagic_none, 200, 150);
	// b's title where a is not
	const int title_x = 320;
	const int title_y = 125;
	EXPECT_TRUE(send(right_press(title_x, title_y)));
	send(right_lift(title_x, title_y));
	EXPECT_TRUE(record_of(b)->rolled_up);

	// the body of b is a's now
	EXPECT_TRUE(send(hover(200, 200)));
	EXPECT_EQ(a->got.size(), 1u);
	// and the map's where a is not
	EXPECT_FALSE(send(hover(320, 260)));

	// a left click on the title of a rolled-up window below raises and unrolls it
	EXPECT_TRUE(send(press(150, 110)));
	send(lift(150, 110));
	EXPECT_TRUE(win_is_top(a));
	EXPECT_TRUE(record_of(b)->rolled_up);
	EXPECT_TRUE(click(title_x, title_y));
	EXPECT_TRUE(win_is_top(b));
	EXPECT_FALSE(record_of(b)->rolled_up);

	// a second right click rolls back out
	send(right_press(title_x, title_y));
	send(right_lift(title_x, title_y));
	EXPECT_TRUE(record_of(b)->rolled_up);
	send(right_press(title_x, title_y));
	send(right_lift(title_x, title_y));
	EXPECT_FALSE(record_of(b)->rolled_up);
}


TEST_F(kelwin_test_t, gadget_boxes_are_found_in_row_order_from_either_edge)
{
	kelwin_gadget_flags_t f;
	f.close = true;
	f.help = true;
	f.sticky = true;
	kelwin_gadget_flags_t all;
	all.close = all.help = all.prev = all.size = all.next = all.sticky = all.gotopos = true;

	struct {
		bool right;
		const kelwin_gadget_flags_t *flags;
		int p;
		int code;
	} cases[] = {
		{ false, &f, 100, GADGET_CLOSE },
		{ false, &f, 100 + G - 1, GADGET_CLOSE },
		{ false, &f, 100 + G, GADGET_HELP },
		{ false, &f, 100 + 2 * G, GADGET_STICKY },
		{ false, &f, 100 + 3 * G, GADGET_NONE },
		{ false, &f, 99, GADGET_NONE },
		{ false, &all, 100 + 1 * G, GADGET_SIZE },
		{ false, &all, 100 + 2 * G, GADGET_HELP },
		{ false, &all, 100 + 3 * G, GADGET_PREV },
		{ false, &all, 100 + 4 * G, GADGET_NEXT },
		{ false, &all, 100 + 5 * G, GADGET_GOTOPOS },
		{ false, &all, 100 + 6 * G, GADGET_STICKY },
		{ false, &all, 100 + 7 * G, GADGET_NONE },
		// buttons on the right: the row starts at the right edge's box
		{ true, &f, 100, GADGET_CLOSE },
		{ true, &f, 100 - G, GADGET_HELP },
		{ true, &f, 100 - 2 * G + 3, GADGET_STICKY },
		{ true, &f, 100 - 3 * G, GADGET_NONE },
		{ true, &f, 100 + G, GADGET_NONE },
	};
	for(const auto &c : cases) {
		env_t::window_buttons_right = c.right;
		EXPECT_EQ(decode_gadget_boxes(*c.flags, 100, c.p), c.code) << c.right << " " << c.p;
	}
}


TEST_F(kelwin_test_t, a_gadget_acts_only_when_released_over_itself)
{
	probe_t *a = open("A", 100, 100);
	a->help = "general.txt";
	// close, help, sticky
	const int y = 105;
	EXPECT_TRUE(send(press(100 + 2, y)));
	EXPECT_EQ(record_of(a)->pressed_gadgets, 1u << GADGET_CLOSE);
	EXPECT_TRUE(send(lift(100 + G + 2, y)));
	EXPECT_EQ(record_of(a)->pressed_gadgets, 0u);
	EXPECT_TRUE(win_is_open(a));
	// released below the title bar
	send(press(100 + 2, y));
	send(lift(100 + 2, y + H));
	EXPECT_TRUE(win_is_open(a));

	// the help gadget opens the one help browser
	EXPECT_TRUE(click(100 + G + 2, y));
	help_frame_t *help = dynamic_cast<help_frame_t *>(win_get_magic(wmagic_help));
	ASSERT_NE(help, nullptr);
	EXPECT_STREQ(help->get_helpfile(), "general.txt");
	a->help = "other.txt";
	top_win(a);
	EXPECT_TRUE(click(win_get_pos(a).x + G + 2, win_get_pos(a).y + 5));
	EXPECT_EQ(win_get_magic(wmagic_help), help);
	EXPECT_STREQ(help->get_helpfile(), "other.txt");
	EXPECT_TRUE(win_is_top(help));

	// the close gadget closes after the event
	trace.clear();
	top_win(a);
	EXPECT_TRUE(click(win_get_pos(a).x + 2, win_get_pos(a).y + 5));
	EXPECT_TRUE(contains("A delete"));
}


TEST_F(kelwin_test_t, size_next_previous_and_sticky_gadgets_act_on_the_window)
{
	probe_t *a = new probe_t("A", 300, 100);
	a->min_sizer = true;
	a->next = true;
	a->set_min_windowsize(scr_size(250, 90));
	create_win(100, 100, a, wt_info, wmagic_none);

	// close, size, prev, next, sticky
	struct {
		int box;
		uint32 ev_class;
		uint32 ev_code;
	} cases[] = {
		{ 1, EV_WINDOW_MIN_SIZE, 0 },
		{ 2, EV_WINDOW_NEXT, WIN_PREV },
		{ 3, EV_WINDOW_NEXT, WIN_NEXT },
	};
	for(const auto &c : cases) {
		a->got.clear();
		EXPECT_TRUE(click(100 + c.box * G + 2, 105));
		ASSERT_FALSE(a->got.empty()) << c.box;
		EXPECT_EQ(a->got.back().ev_class, c.ev_class) << c.box;
		EXPECT_EQ(a->got.back().ev_code, c.ev_code) << c.box;
	}
	EXPECT_EQ(a->get_windowsize(), scr_size(250, 90));
	EXPECT_TRUE(click(100 + 4 * G + 2, 105));
	EXPECT_TRUE(record_of(a)->sticky);
	EXPECT_TRUE(click(100 + 4 * G + 2, 105));
	EXPECT_FALSE(record_of(a)->sticky);
}


TEST_F(kelwin_test_t, keys_go_to_the_top_window_unless_it_is_rolled_up)
{
	probe_t *a = open("A", 100, 100);
	probe_t *b = open("B", 300, 100);
	event_t key = sys(SYS_EVENT_KEY, 'x', 0, 10, 10);
	send(key);
	EXPECT_TRUE(a->got.empty());
	ASSERT_EQ(b->got.size(), 1u);
	EXPECT_EQ(b->got[0].ev_code, (uint32)'x');

	send(right_press(350, 105));
	send(right_lift(350, 105));
	b->got.clear();
	EXPECT_FALSE(send(key));
	EXPECT_TRUE(b->got.empty());

	destroy_all_win(true);
	EXPECT_FALSE(send(key));
}


TEST_F(kelwin_test_t, the_menu_bar_takes_pointer_events_above_its_bottom_and_lets_keys_pass)
{
	probe_t menu("menu", W, M);
	game_log.menu = &menu;
	probe_t *a = open("A", 100, 100);
	EXPECT_TRUE(send(press(10, M - 1)));
	ASSERT_EQ(menu.got.size(), 1u);
	EXPECT_EQ(menu.got[0].cy, M - 1);
	send(lift(10, M - 1));
	menu.got.clear();
	send(sys(SYS_EVENT_KEY, 'k', 0, 10, 10));
	EXPECT_TRUE(menu.got.empty());
	EXPECT_EQ(a->got.size(), 1u);
	game_log.menu = nullptr;
}


TEST_F(kelwin_test_t, nothing_over_the_status_bar_or_the_ticker_reaches_the_map)
{
	// a window reaching into the status bar does not get it either
	probe_t *a = open("A", 0, SH - 100, wmagic_none, 200, 100);
	ASSERT_EQ(win_get_pos(a), scr_coord(0, SH - 100));
	struct {
		bool ticker;
		int y;
		bool consumed;
	} cases[] = {
		{ false, SH - 1, true }, { false, SH - 15, true }, { false, SH - 16, false },
		{ false, SH - 20, false }, { true, SH - 20, true }, { true, SH - 31, true }, { true, SH - 32, false },
	};
	for(const auto &c : cases) {
		game_log.ticker = c.ticker;
		EXPECT_EQ(send(hover(400, c.y)), c.consumed) << c.ticker << " " << c.y;
		EXPECT_EQ(click(400, c.y), c.consumed) << c.ticker << " " << c.y;
		a->got.clear();
		send(hover(10, c.y));
		EXPECT_EQ(a->got.empty(), c.consumed) << c.ticker << " " << c.y;
	}

	// a left click on the ticker goes to its message's place, on the map only
	game_log.ticker = true;
	game_log.centred.clear();
	click(400, SH - 20);
	ASSERT_EQ(game_log.centred.size(), 1u);
	EXPECT_EQ(game_log.centred[0], koord3d(5, 6, 11));
	game_log.ticker_pos = koord(-1, -1);
	click(400, SH - 20);
	EXPECT_EQ(game_log.centred.size(), 1u);
}


// --- moving, resizing and snapping ------------------------------------------

TEST_F(kelwin_test_t, a_dragged_title_moves_the_window_within_the_screen)
{
	probe_t *a = open("A", 200, 200);
	open("B", 400, 300);
	// on the title, right of the gadgets
	EXPECT_TRUE(send(press(280, 205)));
	EXPECT_TRUE(send(drag(290, 215)));
	EXPECT_TRUE(win_is_top(a));
	EXPECT_EQ(win_get_pos(a), scr_coord(210, 210));
	// up into the menu bar: the top stops at its bottom, and the window
	// follows again from there
	EXPECT_TRUE(send(drag(290, 100)));
	EXPECT_EQ(win_get_pos(a), scr_coord(210, 100 - 5));
	EXPECT_TRUE(send(drag(290, 30)));
	EXPECT_EQ(win_get_pos(a), scr_coord(210, M));
	EXPECT_TRUE(send(drag(290, 57)));
	EXPECT_EQ(win_get_pos(a), scr_coord(210, M + 20));
	// far left and far down
	EXPECT_TRUE(send(drag(-500, 2000)));
	EXPECT_EQ(win_get_pos(a), scr_coord(8 - 100, SH - 24));
	EXPECT_TRUE(send(lift(-500, 2000)));
	// the drag is over
	EXPECT_FALSE(send(hover(300, 300)));
	EXPECT_EQ(win_get_pos(a), scr_coord(8 - 100, SH - 24));
	EXPECT_GT(game_log.world_dirty, 0);
}


TEST_F(kelwin_test_t, a_move_snaps_to_edges_within_the_snap_distance)
{
	env_t::window_snap_distance = 8;
	probe_t *a = open("A", 100, 100, wmagic_none, 100, 80);
	probe_t *b = open("B", 300, 300, wmagic_none, 100, 80);
	struct {
		int x, y;
		scr_coord expected;
	} cases[] = {
		{ 205, 130, scr_coord(200, 130) },  // left edge 5 right of a's right edge
		{ 209, 130, scr_coord(209, 130) },  // 9: too far
		{ 190, 130, scr_coord(190, 130) },  // 10 into a: out of reach
		{ 150, 176, scr_coord(150, 180) },  // top 4 above a's bottom
		{ 3, 300, scr_coord(0, 300) },      // the screen's left edge
		{ 300, M + 6, scr_coord(300, M) },  // the menu bar
		{ 300, SH - 16 - 80 - 7, scr_coord(300, SH - 16 - 80) },  // the status bar
	};
	for(const auto &c : cases) {
		const scr_coord from = win_get_pos(b);
		// the title, right of the gadgets
		const int gx = from.x + 60;
		const int gy = from.y + 5;
		send(press(gx, gy));
		send(drag(gx + c.x - from.x, gy + c.y - from.y));
		send(lift(gx + c.x - from.x, gy + c.y - from.y));
		EXPECT_EQ(win_get_pos(b), c.expected) << c.x << "," << c.y;
	}
	// the ticker raises the bottom edge
	game_log.ticker = true;
	const scr_coord from = win_get_pos(b);
	send(press(from.x + 60, from.y + 5));
	send(drag(from.x + 60, SH - 32 - 80 - 3 + 5));
	send(lift(from.x + 60, SH - 32 - 80 - 3 + 5));
	EXPECT_EQ(win_get_pos(b).y, SH - 32 - 80);
	(void)a;
}


TEST_F(kelwin_test_t, a_resize_by_the_corner_snaps_edges_and_moves_nothing_else)
{
	env_t::window_snap_distance = 8;
	probe_t *a = open("A", 300, 100, wmagic_none, 100, 200);
	probe_t *b = open("B", 100, 100, wmagic_none, 100, 80);
	b->set_resizemode(gui_frame_t::diagonal_resize);
	// the corner: the last 12 pixels
	EXPECT_TRUE(send(press(100 + 100 - 5, 100 + 80 - 5)));
	EXPECT_TRUE(send(drag(100 + 100 - 5 + 95, 100 + 80 - 5 + 40)));
	// the right edge went on a's left edge (300) from 5 short of it
	EXPECT_EQ(b->get_windowsize(), scr_size(200, 120));
	EXPECT_EQ(win_get_pos(b), scr_coord(100, 100));
	EXPECT_TRUE(send(drag(100 + 100 - 5 + 150, 100 + 80 - 5 + 40)));
	EXPECT_EQ(b->get_windowsize(), scr_size(250, 120));
	EXPECT_TRUE(send(lift(0, 0)));
	EXPECT_EQ(win_get_pos(a), scr_coord(300, 100));

	// outside the corner the body gets the drag
	b->got.clear();
	send(press(150, 150));
	send(drag(160, 160));
	send(lift(160, 160));
	EXPECT_EQ(b->get_windowsize(), scr_size(250, 120));
	EXPECT_EQ(b->got.size(), 3u);
}


TEST_F(kelwin_test_t, a_drag_follows_its_window_when_others_open_or_close)
{
	probe_t *a = open("A", 100, 100);
	probe_t *c = open("C", 400, 300);
	send(press(160, 105));
	send(drag(170, 105));
	ASSERT_EQ(win_get_pos(a), scr_coord(110, 100));

	// a window opens on top and one below closes during the drag
	probe_t *b = open("B", 300, 100);
	destroy_win(c);
	send(drag(180, 105));
	EXPECT_EQ(win_get_pos(a), scr_coord(120, 100));
	EXPECT_EQ(win_get_pos(b), scr_coord(300, 100));

	// the dragged window closes: the drag ends, nothing else moves
	destroy_win(a);
	EXPECT_FALSE(send(drag(190, 105)));
	EXPECT_EQ(win_get_pos(b), scr_coord(300, 100));
	// a new window at the old one's address is not dragged either
	probe_t *d = open("D", 400, 300);
	send(drag(200, 105));
	EXPECT_EQ(win_get_pos(d), scr_coord(400, 300));
	send(lift(200, 105));
}


TEST_F(kelwin_test_t, a_resize_ends_when_its_window_closes)
{
	probe_t *a = open("A", 100, 100);
	a->set_resizemode(gui_frame_t::diagonal_resize);
	probe_t *b = open("B", 100, 300);
	b->set_resizemode(gui_frame_t::diagonal_resize);
	top_win(a);
	send(press(195, 175));
	send(drag(205, 185));
	ASSERT_EQ(a->get_windowsize(), scr_size(110, 90));
	destroy_win(a);
	send(drag(215, 195));
	send(lift(215, 195));
	EXPECT_EQ(b->get_windowsize(), scr_size(100, 80));
}


TEST_F(kelwin_test_t, a_resize_of_the_program_window_resizes_the_screen_and_becomes_no_event)
{
	event_t *resize = new event_t();
	resize->ev_class = EV_SYSTEM;
	resize->ev_code = SYSTEM_RESIZE;
	resize->new_width = 800;
	resize->new_height = 600;
	queue_event(resize);
	event_t ev;
	win_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, (uint32)EV_NONE);
	EXPECT_EQ(display_get_width(), 800);
	EXPECT_EQ(display_get_height(), 600);
	EXPECT_EQ(game_log.ticker_redraws, 1);
	EXPECT_EQ(game_log.background, 1);
	EXPECT_EQ(game_log.metrics, 1);
}


// --- a session through the system's event road -------------------------------

class kelwin_session_test_t : public kelwin_test_t
{
protected:
	// Puts an SDL event in and hands what the event layer makes of it to
	// the window manager; whether it was consumed.
	bool deliver(const SDL_Event &e)
	{
		// presses far apart in time, so that no double clicks come; moves
		// at once, so that the held button does not repeat
		if(e.type == SDL_MOUSEBUTTONDOWN) {
			fake_now += 1000;
		}
		push(e);
		for(int tries = 0; tries < 8; tries++) {
			event_t ev;
			win_poll_event(&ev);
			if(ev.ev_class != EV_NONE) {
				return check_pos_win(&ev);
			}
		}
		ADD_FAILURE() << "no event came";
		return false;
	}
};


TEST_F(kelwin_session_test_t, duplicate_magic_eviction_kill_list_snapping_and_status_bar)
{
	env_t::window_snap_distance = 8;
	probe_t *a = open("A", 100, 100, wmagic_settings);
	probe_t *b = open("B", 400, 100, wmagic_sound);

	// asking for the settings again tops them
	EXPECT_EQ(create_win(new probe_t("A2"), wt_info, wmagic_settings), -1);
	EXPECT_TRUE(win_is_top(a));
	EXPECT_EQ(win_get_open_count(), 2);

	// drag b by its title so that its left edge comes 5 right of a's right edge
	EXPECT_TRUE(deliver(mouse_button(true, SDL_BUTTON_LEFT, 460, 105)));
	EXPECT_TRUE(win_is_top(b));
	EXPECT_TRUE(deliver(motion(460 - 195, 115, SDL_BUTTON_LMASK)));
	EXPECT_EQ(win_get_pos(b), scr_coord(200, 110));
	EXPECT_TRUE(deliver(mouse_button(false, SDL_BUTTON_LEFT, 460 - 195, 115)));

	// fill the stack with message boxes; the 65th window evicts the lowest
	box_t *lowest = new box_t("lowest");
	create_win(0, 300, lowest, wt_timed, wmagic_none);
	while(win_get_open_count() < (int)MAX_WIN) {
		create_win(0, 300, new box_t("box"), wt_timed, wmagic_none);
	}
	trace.clear();
	probe_t *c = new probe_t("C");
	EXPECT_EQ(create_win(500, 300, c, wt_info, wmagic_none), (int)MAX_WIN);
	EXPECT_EQ(trace.front(), "lowest close");
	EXPECT_TRUE(contains("lowest delete"));

	// c closes itself on a click: it is there during the click and gone after
	c->close_on_click = true;
	trace.clear();
	EXPECT_TRUE(deliver(mouse_button(true, SDL_BUTTON_LEFT, 550, 350)));
	EXPECT_TRUE(closing_seen.in_stack);
	EXPECT_FALSE(closing_seen.open);
	EXPECT_TRUE(contains("C delete"));
	EXPECT_EQ(win_get_open_count(), (int)MAX_WIN - 1);
	deliver(mouse_button(false, SDL_BUTTON_LEFT, 550, 350));

	// the status bar keeps even a press on empty ground from the map
	EXPECT_TRUE(deliver(mouse_button(true, SDL_BUTTON_LEFT, 630, SH - 3)));
	EXPECT_TRUE(deliver(mouse_button(false, SDL_BUTTON_LEFT, 630, SH - 3)));
	EXPECT_TRUE(deliver(motion(630, SH - 8, 0)));
	EXPECT_FALSE(deliver(motion(630, SH - 40, 0)));
}

} // namespace
