/*
 * Checks the arithmetic and event handling of a scroll bar, and then of a scroll pane that joins
 * two bars to a client. The bar tests set a range with set_knob, send events at positions worked
 * out from the size and compare the position with what a listener heard. The pane tests use a
 * client that only records events, which shows whether an event went to a bar or to the client and
 * how far its coordinates were moved. Positions rely on the theme defaults that SetUp restores,
 * with arrows 14 pixels long at both ends of a bar.
 */
#include "gui/components/gui_scrollbar.h"

#include <vector>

#include <gtest/gtest.h>

#include "gui/components/gui_scrollpane.h"
#include "gui/gui_theme.h"
#include "kelevent.h"
#include "support/value_log.h"
#include "support/ui_events.h"

namespace {

using positions_t = value_log_t;

// cx and cy are where the button went down, mx and my where the mouse is now, so they differ only
// in a drag. state defaults to a held button, and releases, moves and wheel turns pass 0.
event_t at(uint32 cls, uint32 code, int cx, int cy, int mx, int my, sint32 state = 1, uint32 mod = 0)
{
	return test_events::mouse(cls, code, cx, cy, mx, my, state, mod);
}

// A client that remembers the last event it got.
class client_t : public gui_component_t
{
public:
	event_t last;
	int events = 0;
	client_t(sint16 w, sint16 h) { size = scr_size(w, h); }
	bool infowin_event(const event_t *ev) override
	{
		// The event is copied because the caller's object may be gone when the test looks at it.
		last = *ev;
		events++;
		return true;
	}
	void draw(scr_coord) override {}
};

class scrollbar_test_t : public ::testing::Test
{
protected:
	void SetUp() override { gui_theme_t::init_gui_defaults(); }
};


TEST_F(scrollbar_test_t, a_new_range_scales_and_clamps_the_position)
{
	// old_total is the range in force before the change under test, and the want fields are what
	// must come out of it.
	struct row_t { sint32 visible, total, position, old_total; sint32 want_visible, want_total, want_position; };
	const row_t rows[] = {
		{ 5, 0, 7, 20, 1, 1, 0 },       // empty total: one unit, nothing to scroll
		{ 10, 50, 41, 100, 10, 50, 21 }, // 41 * 0.5 + 0.5 truncated
		{ 40, 50, 41, 100, 40, 50, 10 }, // scaled to 21, then clamped to total - visible
		{ 0, 30, 4, 30, 1, 30, 4 },      // same total: no scaling
		{ 99, 30, 4, 30, 30, 30, 0 },    // visible capped to the total
	};
	for(const row_t &r : rows) {
		scrollbar_t bar(scrollbar_t::vertical);
		bar.set_knob(10, r.old_total);
		// The first set_knob has to come before this, as it sets the old range that the second
		// call scales the position from.
		bar.position = r.position;
		positions_t heard;
		// The listener is attached before the call under test, to show that a position moved by a
		// new range is not reported.
		bar.attach_listener(&heard);
		bar.set_knob(r.visible, r.total);
		EXPECT_EQ(bar.visible_amount, r.want_visible);
		EXPECT_EQ(bar.total_amount, r.want_total);
		EXPECT_EQ(bar.position, r.want_position) << r.visible << "/" << r.total;
		EXPECT_EQ(bar.is_visible(), r.want_total > r.want_visible);
		EXPECT_TRUE(heard.seen.empty());
	}
}


TEST_F(scrollbar_test_t, the_knob_keeps_the_theme_minimum_and_stays_on_the_track)
{
	scrollbar_t bar(scrollbar_t::horizontal);
	// Changes a global theme value. The next SetUp sets the defaults again, so it does not reach
	// the other tests.
	gui_theme_t::gui_min_scrollbar_size = scr_size(12, 12);
	bar.set_size(scr_size(14 + 14 + 5, 0)); // a track of 5, shorter than the minimum
	// One unit of 1000 would be less than a pixel on this track, so the minimum decides the knob's
	// length.
	bar.set_knob(1, 1000);
	EXPECT_EQ(bar.get_knob_rect().w, 12);
	EXPECT_EQ(bar.get_track_rect(), scr_rect(14, 0, 5, gui_theme_t::gui_scrollbar_size.h));

	bar.set_size(scr_size(14 + 14 + 100, 0));
	EXPECT_EQ(bar.get_size().h, gui_theme_t::gui_scrollbar_size.h) << "the thickness stays";
	bar.set_knob(25, 100);
	bar.position = 75;
	// Writing position directly does not move the knob, so its rectangle has to be worked out
	// anew. A quarter of the 100 pixel track gives 25, starting at 14 + 75 = 89 and ending at 114,
	// where the arrow begins.
	bar.reposition_buttons();
	EXPECT_EQ(bar.get_knob_rect(), scr_rect(14 + 75, 0, 25, gui_theme_t::gui_scrollbar_size.h));
	EXPECT_EQ(bar.get_arrow_after().get_pos().x, 14 + 100);
}


TEST_F(scrollbar_test_t, arrows_step_and_the_track_pages_within_the_range)
{
	scrollbar_t bar(scrollbar_t::vertical);
	bar.set_size(scr_size(0, 128)); // track 100 from y 14
	bar.set_knob(10, 100);
	bar.step = 4;
	bar.position = 3;
	bar.reposition_buttons();
	positions_t heard;
	bar.attach_listener(&heard);

	// track before the knob: one page back, but not below 0
	const int above = bar.get_knob_rect().y - 1;
	// Makes sure the click lands on the track and not on the first arrow, which covers 0 to 13.
	ASSERT_GE(above, 14);
	event_t ev = at(EV_CLICK, MOUSE_LEFTBUTTON, 5, above, 5, above);
	EXPECT_FALSE(bar.infowin_event(&ev));
	// A page is the visible amount: 3 - 10 would be -7, so the position stops at 0.
	EXPECT_EQ(bar.position, 0);
	// down arrow steps, and shows pressed until the release
	ev = at(EV_CLICK, MOUSE_LEFTBUTTON, 5, 120, 5, 120);
	bar.infowin_event(&ev);
	EXPECT_EQ(bar.position, 4);
	EXPECT_TRUE(bar.get_arrow_after().pressed);
	ev.ev_class = EV_REPEAT;
	bar.infowin_event(&ev);
	EXPECT_EQ(bar.position, 8);
	ev = at(EV_RELEASE, MOUSE_LEFTBUTTON, 5, 120, 5, 120, 0);
	bar.infowin_event(&ev);
	EXPECT_FALSE(bar.get_arrow_after().pressed);
	// track after the knob: one page on
	ev = at(EV_CLICK, MOUSE_LEFTBUTTON, 5, 110, 5, 110);
	bar.infowin_event(&ev);
	EXPECT_EQ(bar.position, 18);
	EXPECT_EQ(heard.seen, (std::vector<sint64>{ 0, 4, 8, 18 }));
}


TEST_F(scrollbar_test_t, dragging_the_knob_follows_the_mouse_in_units)
{
	// Clears the event state shared by the whole process, here and again at the end, so that no
	// button or drag passes from one test to another.
	event_reset();
	scrollbar_t bar(scrollbar_t::horizontal);
	bar.set_size(scr_size(14 + 14 + 100, 0));
	bar.set_knob(20, 200); // two units a pixel
	const int knob_x = bar.get_knob_rect().x + 2;
	event_t ev = at(EV_CLICK, MOUSE_LEFTBUTTON, knob_x, 5, knob_x, 5);
	bar.infowin_event(&ev);
	// The press point stays while the mouse moves on by 10 pixels. At 200 units on 100 pixels that
	// is 20 units.
	ev = at(EV_DRAG, MOUSE_LEFTBUTTON, knob_x, 5, knob_x + 10, 5);
	bar.infowin_event(&ev);
	EXPECT_EQ(bar.position, 20);
	EXPECT_EQ(bar.get_knob_rect().x, 14 + 10);
	ev = at(EV_RELEASE, MOUSE_LEFTBUTTON, knob_x, 5, knob_x + 10, 5, 0);
	bar.infowin_event(&ev);
	// after the release a drag from outside the knob does nothing
	ev = at(EV_DRAG, MOUSE_LEFTBUTTON, 120, 5, 60, 5);
	bar.infowin_event(&ev);
	EXPECT_EQ(bar.position, 20);
	event_reset();
}


TEST_F(scrollbar_test_t, the_wheel_moves_the_bar_of_its_orientation_even_when_invisible)
{
	scrollbar_t v(scrollbar_t::vertical);
	v.set_knob(10, 100);
	v.step = 7;
	event_t wheel = at(EV_CLICK, MOUSE_WHEELDOWN, 0, 0, 0, 0, 0);
	v.infowin_event(&wheel);
	EXPECT_EQ(v.position, 7);
	wheel.ev_key_mod = KEY_MOD_SHIFT;
	v.infowin_event(&wheel);
	EXPECT_EQ(v.position, 7) << "shift turns the wheel sideways";

	scrollbar_t h(scrollbar_t::horizontal);
	h.set_knob(10, 100);
	h.set_visible(false);
	h.step = 7;
	// The event still carries the shift modifier from above, which makes it a sideways turn and so
	// one for this bar.
	h.infowin_event(&wheel);
	EXPECT_EQ(h.position, 7);
}


TEST_F(scrollbar_test_t, a_pane_scrolls_its_client_by_the_rounded_position)
{
	client_t client(100, 400);
	gui_scrollpane_t pane(&client);
	// The width leaves room for the client's 100 pixels beside the bar. No horizontal bar is
	// needed, and the full height of 114 stays visible.
	pane.set_size(scr_size(114, 114));
	pane.set_scroll_discrete_y(true);
	scrollbar_t &v = pane.get_vertical_bar();
	ASSERT_TRUE(v.is_visible());
	ASSERT_EQ(v.visible_amount, 114);
	v.step = 10;
	pane.set_scroll_position(0, 37);
	// With discrete scrolling the position is cut to a multiple of the step, so 37 shows the
	// client from 30. The click at 5 therefore arrives at 35.
	EXPECT_EQ(pane.get_scroll_y(), 30);
	// an event reaches the client moved by the rounded position
	event_t ev = at(EV_CLICK, MOUSE_LEFTBUTTON, 5, 5, 5, 5);
	EXPECT_TRUE(pane.infowin_event(&ev));
	EXPECT_EQ(client.last.my, 35);
	EXPECT_EQ(client.last.cy, 35);
	// text typed while the mouse rests on the bar is the client's
	event_t text;
	text.ev_class = EV_STRING;
	text.ev_ptr = "x";
	// The client is 100 wide, so 105 lies on the vertical bar. Text is not a mouse event and must
	// not be lost there.
	text.mx = text.cx = 105;
	text.my = text.cy = 50;
	const int before = client.events;
	pane.infowin_event(&text);
	EXPECT_EQ(client.events, before + 1);
	// at the end of the range the true position counts
	pane.set_scroll_position(0, 400 - 114);
	// 286 is no multiple of 10. Cut to 280, the last 6 rows of the client could never be seen.
	EXPECT_EQ(pane.get_scroll_y(), 400 - 114);
}


TEST_F(scrollbar_test_t, the_wheel_over_a_pane_without_its_bar_reaches_the_client)
{
	client_t client(400, 50);
	gui_scrollpane_t pane(&client);
	pane.set_show_scroll_x(true);
	pane.set_show_scroll_y(false);
	pane.set_size(scr_size(100, 80));
	ASSERT_TRUE(pane.get_horizontal_bar().is_visible());
	pane.get_horizontal_bar().step = 10;
	event_t wheel = at(EV_CLICK, MOUSE_WHEELDOWN, 10, 10, 10, 10, 0);
	EXPECT_TRUE(pane.infowin_event(&wheel));
	// A plain wheel turn is vertical. The vertical bar is switched off, so the client gets the
	// event and the horizontal bar stays at 0.
	EXPECT_EQ(client.events, 1);
	EXPECT_EQ(pane.get_horizontal_bar().position, 0);
	wheel.ev_key_mod = KEY_MOD_SHIFT;
	pane.infowin_event(&wheel);
	// With shift the horizontal bar takes the turn, so the client's count does not rise.
	EXPECT_EQ(client.events, 1);
	EXPECT_EQ(pane.get_horizontal_bar().position, 10);
}


TEST_F(scrollbar_test_t, a_growing_client_is_picked_up_without_set_size)
{
	client_t client(50, 100);
	gui_scrollpane_t pane(&client);
	pane.set_size(scr_size(100, 100));
	EXPECT_EQ(pane.get_vertical_bar().total_amount, 100);
	// The client grows without the pane being told. The pane notices it at the next event, and
	// below at the next drawing.
	client.set_size(scr_size(50, 300));
	event_t move = at(EV_MOVE, 0, 5, 5, 5, 5, 0);
	pane.infowin_event(&move);
	EXPECT_EQ(pane.get_vertical_bar().total_amount, 300);
	client.set_size(scr_size(50, 500));
	pane.draw(scr_coord(0, 0));
	EXPECT_EQ(pane.get_vertical_bar().total_amount, 500);
}

} // namespace
