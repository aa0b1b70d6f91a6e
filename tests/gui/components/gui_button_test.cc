/*
 * Sends hand-made mouse and key events straight to single buttons, with no window around them, and
 * checks what they report to a listener and how their pressed state changes. The fixture's click
 * helper plays press, drag, hit test and release in the order a container would, because the hit
 * test itself can clear the pressed state. A recorder attached as listener separates plain numbers
 * from tile positions. Further tests cover disabled buttons, the space key, repeat events, the
 * checkbox that toggles itself, and the sizes that init chooses.
 */
#include "gui/components/gui_button.h"

#include <vector>

#include <gtest/gtest.h>

#include "display/kelgraph_text.h"
#include "gui/gui_theme.h"
#include "kelevent.h"
#include "support/ui_events.h"

namespace {

using test_events::mouse;
using test_events::key;

// Records what a button reports.
struct recorder_t : action_listener_t
{
	std::vector<sint64> ints;
	std::vector<koord> positions;
	bool action_triggered(gui_action_creator_t *, value_t v) override
	{
		// The number and the pointer share one value, so they are told apart by size: 0 and 1 are
		// plain reports, and anything larger is read as the address of a koord. The tile is copied
		// at once, so the record does not depend on how long the button keeps it.
		if(v.i > 1) {
			positions.push_back(*(const koord *)v.p);
		}
		else {
			ints.push_back(v.i);
		}
		return true;
	}
};

class button_test_t : public ::testing::Test
{
protected:
	// The theme's sizes must be set before a button is initialised, since init takes the default
	// size of a kind from them.
	void SetUp() override { gui_theme_t::init_gui_defaults(); }

	// Press at `from`, move to `to`, release there; what the button said
	// on the way.
	bool click(button_t &b, scr_coord from, scr_coord to)
	{
		// The first pair of coordinates is where the button went down and the second where the
		// pointer is now. The last number is the button state, 1 while held and 0 at the release.
		event_t ev = mouse(EV_CLICK, MOUSE_LEFTBUTTON, from.x, from.y, from.x, from.y, 1);
		b.infowin_event(&ev);
		ev = mouse(EV_DRAG, MOUSE_LEFTBUTTON, from.x, from.y, to.x, to.y, 1);
		b.infowin_event(&ev);
		// the container asks whether the pointer is over the button (the
		// button lies at the origin of its parent)
		b.getroffen(to.x, to.y);
		// Read before the release, because the release clears a momentary button and the answer
		// would then be false in every row.
		const bool pressed_while_held = b.pressed;
		ev = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, from.x, from.y, to.x, to.y, 0);
		b.infowin_event(&ev);
		return pressed_while_held;
	}
};


TEST_F(button_test_t, a_momentary_button_reports_only_a_release_after_a_press_inside)
{
	struct row_t { scr_coord from, to; bool reported; bool pressed_while_held; };
	const row_t rows[] = {
		{ { 5, 5 }, { 6, 6 }, true, true },      // plain click
		{ { 5, 5 }, { 200, 5 }, false, false },  // dragged out, released outside
		{ { 200, 5 }, { 5, 5 }, false, false },  // pressed outside, dragged in
	};
	// A new button and recorder for each row, so that no press or report carries over. The button
	// is 50 wide, which puts x = 200 outside.
	for(const row_t &r : rows) {
		button_t b;
		b.init(button_t::roundbox, "go", scr_coord(0, 0), scr_size(50, 20));
		recorder_t rec;
		b.attach_listener(&rec);
		EXPECT_EQ(click(b, r.from, r.to), r.pressed_while_held);
		EXPECT_EQ(rec.ints.size(), r.reported ? 1u : 0u);
		EXPECT_FALSE(b.pressed) << "released anywhere, not pressed any more";
	}
}


TEST_F(button_test_t, leaving_a_pressed_momentary_button_clears_it_but_not_a_state_button)
{
	button_t b;
	b.init(button_t::box, "x", scr_coord(10, 10), scr_size(50, 20));
	b.pressed = true;
	// The button covers 10 to 60 across and 10 to 30 down, so (100, 100) misses it. The hit test
	// has a side effect: on a miss it also releases a momentary button.
	EXPECT_FALSE(b.getroffen(100, 100));
	EXPECT_FALSE(b.pressed);

	button_t s;
	s.init(button_t::square_state, "", scr_coord(10, 10), scr_size(50, 20));
	s.pressed = true;
	EXPECT_FALSE(s.getroffen(100, 100));
	EXPECT_TRUE(s.pressed);
	// a state button keeps its check over a click: the owner sets it
	click(s, { 15, 5 }, { 15, 5 });
	EXPECT_TRUE(s.pressed);
}


TEST_F(button_test_t, a_disabled_button_ignores_mouse_and_keys_and_uses_the_disabled_image)
{
	button_t b;
	b.init(button_t::box, "x", scr_coord(0, 0), scr_size(50, 20));
	b.enabled = false;
	recorder_t rec;
	b.attach_listener(&rec);
	click(b, { 5, 5 }, { 5, 5 });
	event_t space = key(' ');
	EXPECT_FALSE(b.infowin_event(&space));
	EXPECT_TRUE(rec.ints.empty());
	// Image 2 is the disabled one and takes precedence over pressed. Only after enabling does the
	// pressed state show, as image 1.
	EXPECT_EQ(b.image_index(), 2);
	b.pressed = true;
	EXPECT_EQ(b.image_index(), 2);
	b.enabled = true;
	EXPECT_EQ(b.image_index(), 1);
}


TEST_F(button_test_t, space_reports_on_focusable_kinds_only_and_never_presses)
{
	button_t box;
	box.init(button_t::box, "x");
	recorder_t rec;
	box.attach_listener(&rec);
	event_t space = key(' ');
	// A single key event is enough for a report of 0; no release is needed, and the button never
	// looks pressed.
	EXPECT_TRUE(box.infowin_event(&space));
	ASSERT_EQ(rec.ints.size(), 1u);
	EXPECT_EQ(rec.ints[0], 0);
	EXPECT_FALSE(box.pressed);
	event_t other = key('a');
	EXPECT_FALSE(box.infowin_event(&other));

	button_t arrow;
	arrow.init(button_t::arrow_left, nullptr);
	recorder_t arrow_rec;
	arrow.attach_listener(&arrow_rec);
	EXPECT_FALSE(arrow.is_focusable());
	EXPECT_FALSE(arrow.infowin_event(&space));
	EXPECT_TRUE(arrow_rec.ints.empty());
}


TEST_F(button_test_t, a_held_position_button_repeats_1_and_reports_its_tile_at_the_release)
{
	button_t b;
	b.init(button_t::pos_button, nullptr, scr_coord(0, 0), scr_size(14, 14));
	b.set_targetpos(koord(12, 34));
	recorder_t rec;
	b.attach_listener(&rec);
	// The press itself reports nothing. Each of the two repeats reports 1, and the release reports
	// the address of the target tile, so the recorder ends with two numbers and one position.
	event_t ev = mouse(EV_CLICK, MOUSE_LEFTBUTTON, 1, 1, 1, 1, 1);
	b.infowin_event(&ev);
	ev.ev_class = EV_REPEAT;
	b.infowin_event(&ev);
	b.infowin_event(&ev);
	ev.ev_class = EV_RELEASE;
	ev.button_state = 0;
	b.infowin_event(&ev);
	EXPECT_EQ(rec.ints, (std::vector<sint64>{ 1, 1 }));
	ASSERT_EQ(rec.positions.size(), 1u);
	EXPECT_EQ(rec.positions[0], koord(12, 34));
	// a plain arrow does not repeat
	button_t arrow;
	arrow.init(button_t::arrow_up, nullptr);
	recorder_t arrow_rec;
	arrow.attach_listener(&arrow_rec);
	ev.ev_class = EV_REPEAT;
	ev.button_state = 1;
	// The arrow takes the event, hence true, but tells its listener nothing.
	EXPECT_TRUE(arrow.infowin_event(&ev));
	EXPECT_TRUE(arrow_rec.ints.empty());
}


TEST_F(button_test_t, a_self_toggling_checkbox_flips_at_the_left_press_and_reports_at_the_release)
{
	button_t b;
	b.init(button_t::square_automatic, "", scr_coord(0, 0), scr_size(20, 20));
	recorder_t rec;
	b.attach_listener(&rec);
	event_t ev = mouse(EV_CLICK, MOUSE_RIGHTBUTTON, 2, 2, 2, 2, 2);
	b.infowin_event(&ev);
	EXPECT_FALSE(b.pressed);
	// The state flips here, while the report waits for the release. A listener that reads pressed
	// when it is called therefore finds the new state.
	ev = mouse(EV_CLICK, MOUSE_LEFTBUTTON, 2, 2, 2, 2, 1);
	b.infowin_event(&ev);
	EXPECT_TRUE(b.pressed);
	EXPECT_TRUE(rec.ints.empty());
	ev = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 2, 2, 2, 2, 0);
	b.infowin_event(&ev);
	EXPECT_TRUE(b.pressed);
	EXPECT_EQ(rec.ints, (std::vector<sint64>{ 0 }));
}


TEST_F(button_test_t, init_keeps_the_kind_size_only_for_minus_one_both_ways)
{
	button_t b;
	b.init(button_t::box, "x");
	EXPECT_EQ(b.get_size().w, gui_theme_t::gui_button_size.w);
	EXPECT_EQ(b.get_size().h, std::max<sint16>(gui_theme_t::gui_button_size.h, large_font_total_height));
	// Only -1 in both directions asks for the default size. A single -1 is taken literally, so the
	// width really becomes -1.
	b.init(button_t::box, "x", scr_coord(0, 0), scr_size(-1, 5));
	EXPECT_EQ(b.get_size(), scr_size(-1, 5));
	b.init(button_t::arrow_right, nullptr);
	EXPECT_EQ(b.get_size(), gui_theme_t::gui_arrow_right_size);
	// a checkbox without text is only its box wide
	b.init(button_t::checkbox, "");
	EXPECT_EQ(b.get_size().w, gui_theme_t::gui_checkbox_size.w);
	// kinds outside the table get no size and no focus
	b.set_size(scr_size(7, 7));
	b.set_typ((button_t::type)11);
	EXPECT_EQ(b.get_size(), scr_size(7, 7));
	EXPECT_FALSE(b.is_focusable());
}

} // namespace
