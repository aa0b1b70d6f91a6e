/*
 * Checks how a number input steps, what it reports to a listener and how it treats numbers outside
 * its limits. The first tests work on a bare input: they ask for the next or previous value
 * directly, or feed it made-up key and mouse events and read the value, the text and the log in
 * heard. That log keeps growing, so it is cleared before each new phase of a test. The last test
 * puts the input into a real window that holds the focus, because only there may an out-of-range
 * number stand while it is typed.
 */
#include "gui/components/gui_numberinput.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/clip.h"
#include "display/kelgraph.h"
#include "gui/gui_frame.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "kelevent.h"
#include "support/display_fixture.h"
#include "support/value_log.h"
#include "support/ui_events.h"
#include "utils/palette.h"

namespace {

using test_events::key;
using test_events::mouse;

using values_t = value_log_t;

// No display is opened, since these tests read values and send events without drawing.
class numberinput_test_t : public ::testing::Test
{
protected:
	values_t heard;
	void SetUp() override { gui_theme_t::init_gui_defaults(); }
};


TEST_F(numberinput_test_t, the_four_stepping_rules)
{
	// step_range_percent moves by a hundredth of the range but by at least 1: from 0 to 1000 it
	// steps by 10, from 0 to 50 by 1.
	const sint32 fixed = 3, percent = gui_numberinput_t::step_range_percent;
	// Doubling 512 gives 1024, which is cut to the maximum of 1000. The presets are shares of the
	// maximum: with 200, going up from 30 meets 40, 100 and 200, which are 20, 50 and 100 percent,
	// and going down meets 20, 10, 2 and 0, which are 10, 5, 1 and 0 percent.
	const sint32 power = gui_numberinput_t::step_power_of_two, preset = gui_numberinput_t::step_preset_percent;
	// The length of want also sets how many steps are made. up picks the direction, and wrap says
	// whether a step from one end leads to the other.
	struct row_t { const char *name; sint32 lo, hi, mode; bool wrap; sint32 start; bool up; std::vector<sint32> want; };
	// With a step of 3, going up from 7 gives 10, cut back to the multiple 9, then 12, clamped to
	// 10, then the wrap to 0. Going down from 7 gives 4 and 1 without snapping, then -2, clamped
	// to 0. For -15 and a step of 10 the sum -5 becomes 0, where rounding down would give -10.
	const row_t rows[] = {
		{ "fixed up", 0, 10, fixed, true, 7, true, { 9, 10, 0 } },
		{ "fixed up, no wrap", 0, 10, fixed, false, 7, true, { 9, 10, 10 } },
		{ "fixed down", 0, 10, fixed, true, 7, false, { 4, 1, 0, 10 } },
		{ "fixed down, no wrap", 0, 10, fixed, false, 7, false, { 4, 1, 0, 0 } },
		{ "up snaps to the step, down does not", 0, 100, 10, true, 33, true, { 40, 50 } },
		{ "negative values round towards zero", -20, 20, 10, true, -15, true, { 0, 10, 20 } },
		{ "power of two up", 0, 1000, power, true, 0, true, { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1000, 0 } },
		{ "power of two down", 0, 1000, power, true, 1000, false, { 512, 256 } },
		{ "power of two down to the end", 0, 1000, power, true, 3, false, { 2, 1, 0, 1000 } },
		{ "preset percent up", 0, 200, preset, true, 30, true, { 40, 100, 200, 0 } },
		{ "preset percent down", 0, 200, preset, true, 30, false, { 20, 10, 2, 0, 200 } },
		{ "range percent, small range", 0, 50, percent, true, 48, true, { 49, 50, 0 } },
		{ "range percent", 0, 1000, percent, true, 995, true, { 1000 } },
		{ "range percent down", 0, 1000, percent, true, 25, false, { 15, 5, 0 } },
	};
	for(const row_t &r : rows) {
		gui_numberinput_t n;
		n.init(r.start, r.lo, r.hi, r.mode, r.wrap);
		std::vector<sint32> got;
		for(size_t i = 0; i < r.want.size(); i++) {
			const sint32 v = r.up ? n.get_next_value() : n.get_prev_value();
			got.push_back(v);
			// The stepping calls only return a value, so the result is stored to become the start
			// of the next step.
			n.set_value(v);
		}
		EXPECT_EQ(got, r.want) << r.name;
	}
}


TEST_F(numberinput_test_t, steps_beyond_32_bits_stay_in_range)
{
	gui_numberinput_t n;
	// The range is 4294967295 here, so both the range itself and the value plus one step exceed 32
	// signed bits.
	n.init(INT32_MAX - 1, INT32_MIN, INT32_MAX, gui_numberinput_t::step_range_percent, false);
	EXPECT_EQ(n.get_next_value(), INT32_MAX);
	n.set_value(INT32_MIN + 1);
	EXPECT_EQ(n.get_prev_value(), INT32_MIN);
	// The next power of two would be 2^31, one more than INT32_MAX, so the limit is returned. The
	// one below is 2^30.
	n.init((1 << 30) + 5, 0, INT32_MAX, gui_numberinput_t::step_power_of_two, false);
	EXPECT_EQ(n.get_next_value(), INT32_MAX);
	EXPECT_EQ(n.get_prev_value(), 1 << 30);
	// Shares of this maximum overflow 32 bits if the product is formed before the division. Just
	// below the top the neighbours are 100 and 50 percent.
	n.init(INT32_MAX - 1, 0, INT32_MAX, gui_numberinput_t::step_preset_percent, false);
	EXPECT_EQ(n.get_next_value(), INT32_MAX);
	EXPECT_EQ(n.get_prev_value(), INT32_MAX / 2);
}


TEST_F(numberinput_test_t, keys_wheel_and_arrows_step_and_report_once)
{
	gui_numberinput_t n;
	n.init(5, 0, 9, 1, false);
	n.attach_listener(&heard);

	const event_t up = key(KEL_KEY_UP), down = key(KEL_KEY_DOWN);
	EXPECT_TRUE(n.infowin_event(&up));
	EXPECT_TRUE(n.infowin_event(&down));
	EXPECT_TRUE(n.infowin_event(&down));
	EXPECT_EQ(heard.seen, (std::vector<sint64>{ 6, 5, 4 }));
	EXPECT_EQ(n.get_text_field().get_text(), std::string("4"));

	// one step per arrow click, one per repeat while held
	heard.seen.clear();
	// The arrow's position is relative to the input, and the 3 pixels move the mouse off its
	// corner into its area.
	const scr_coord more = n.get_arrow_more().get_pos();
	const int x = more.x + 3, y = more.y + 3;
	for(const event_t &e : { mouse(EV_CLICK, MOUSE_LEFTBUTTON, x, y, 1), mouse(EV_REPEAT, MOUSE_LEFTBUTTON, x, y, 1),
	                          mouse(EV_RELEASE, MOUSE_LEFTBUTTON, x, y, 0) }) {
		n.infowin_event(&e);
	}
	// The value was 4, so the click makes 5 and the repeat 6. A third entry would mean that the
	// release stepped too.
	EXPECT_EQ(heard.seen, (std::vector<sint64>{ 5, 6 }));
	const scr_coord less = n.get_arrow_less().get_pos();
	const event_t press = mouse(EV_CLICK, MOUSE_LEFTBUTTON, less.x + 2, less.y + 2, 1);
	const event_t release = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, less.x + 2, less.y + 2, 0);
	n.infowin_event(&press);
	n.infowin_event(&release);
	EXPECT_EQ(n.get_value(), 5);

	// the wheel; at the maximum without wrapping nothing happens
	heard.seen.clear();
	n.set_value(9);
	const event_t wheel_up = mouse(EV_CLICK, MOUSE_WHEELUP, 20, 5);
	const event_t wheel_down = mouse(EV_CLICK, MOUSE_WHEELDOWN, 20, 5);
	// Returning false leaves the event to others, such as a scroll pane around the input, when the
	// value cannot move.
	EXPECT_FALSE(n.infowin_event(&wheel_up));
	EXPECT_EQ(n.get_value(), 9);
	EXPECT_TRUE(heard.seen.empty());
	EXPECT_TRUE(n.infowin_event(&wheel_down));
	EXPECT_EQ(heard.seen, std::vector<sint64>{ 8 });
	// an up key at the maximum is not consumed either
	n.set_value(9);
	EXPECT_FALSE(n.infowin_event(&up));
}


TEST_F(numberinput_test_t, a_disabled_input_takes_no_arrow_clicks)
{
	gui_numberinput_t n;
	n.init(0, 0, 100, gui_numberinput_t::step_preset_percent, false);
	n.set_size(scr_size(60, 14));
	n.attach_listener(&heard);
	n.enable(false);
	for(const button_t *arrow : { &n.get_arrow_more(), &n.get_arrow_less() }) {
		const scr_coord p = arrow->get_pos();
		for(const event_t &e : { mouse(EV_CLICK, MOUSE_LEFTBUTTON, p.x + 2, p.y + 2, 1),
		                          mouse(EV_RELEASE, MOUSE_LEFTBUTTON, p.x + 2, p.y + 2, 0) }) {
			n.infowin_event(&e);
		}
	}
	EXPECT_TRUE(heard.seen.empty());
	EXPECT_EQ(n.get_value(), 0);
	// The same click works once the input is enabled, which shows that the earlier ones did hit
	// the arrow. From 0 the first preset is 1 percent of 100, so 1 is reported.
	n.enable(true);
	const scr_coord p = n.get_arrow_more().get_pos();
	for(const event_t &e : { mouse(EV_CLICK, MOUSE_LEFTBUTTON, p.x + 2, p.y + 2, 1),
	                          mouse(EV_RELEASE, MOUSE_LEFTBUTTON, p.x + 2, p.y + 2, 0) }) {
		n.infowin_event(&e);
	}
	EXPECT_EQ(heard.seen, std::vector<sint64>{ 1 });
}


TEST_F(numberinput_test_t, typed_digits_are_reported_at_once_and_only_some_keys_reach_the_field)
{
	gui_numberinput_t n;
	n.init(5, 0, 500, 1, true);
	n.attach_listener(&heard);

	// the whole number is selected: the first digit replaces it
	for(uint32 c : { (uint32)'4', (uint32)'2' }) {
		const event_t k = key(c);
		EXPECT_TRUE(n.infowin_event(&k));
	}
	// Each digit is reported as it is typed, so the listener hears 4 on the way to 42.
	EXPECT_EQ(heard.seen, (std::vector<sint64>{ 4, 42 }));
	EXPECT_EQ(n.get_value(), 42);

	// a minus sign with a minimum of 0, letters, Return: nothing
	heard.seen.clear();
	for(uint32 c : { (uint32)'-', (uint32)'a', KEL_KEY_ENTER, KEL_KEY_ESCAPE }) {
		const event_t k = key(c);
		// Return and Escape are not consumed, so whatever holds the input can still act on them.
		EXPECT_FALSE(n.infowin_event(&k)) << c;
	}
	EXPECT_EQ(n.get_text_field().get_text(), std::string("42"));
	EXPECT_TRUE(heard.seen.empty());

	// with a negative minimum the minus sign goes in
	n.set_limits(-100, 100);
	const event_t home = key(KEL_KEY_HOME), minus = key('-');
	// Home puts the cursor in front of the 4, so the minus sign makes -42 of 42.
	n.infowin_event(&home);
	EXPECT_TRUE(n.infowin_event(&minus));
	EXPECT_EQ(n.get_value(), -42);
	EXPECT_EQ(heard.seen, std::vector<sint64>{ -42 });

	// a long row of digits is cut to the 32-bit range, never overflowed
	n.set_limits(0, 9999);
	n.set_value(1);
	// Nineteen nines go far beyond INT32_MAX, which has ten digits. The value read back is the
	// maximum of 9999.
	for(int i = 0; i < 19; i++) {
		const event_t k = key('9');
		n.infowin_event(&k);
	}
	EXPECT_EQ(n.get_value(), 9999);
}


// The number input as the focus of the top window, where values outside
// the limits may stand while they are typed.
class focus_window_t : public gui_frame_t
{
public:
	gui_numberinput_t number;
	focus_window_t() : gui_frame_t("numbers")
	{
		add_component(&number);
		container.set_focus(&number);
	}
	// Takes the focus away without an event, so the test can decide when the input hears of it.
	void drop_focus() { container.set_focus(nullptr); }
};

class numberinput_window_test_t : public display_test_t
{
protected:
	values_t heard;
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(320, 200));
		display_set_clip_wh(0, 0, 320, 200);
		gui_theme_t::init_gui_defaults();
		// Windows left by an earlier test would stand in the way of the check that the new one is
		// on top.
		destroy_all_win(true);
	}
	void TearDown() override
	{
		// The windows are closed while the display is still open.
		destroy_all_win(true);
		display_test_t::TearDown();
	}
};


TEST_F(numberinput_window_test_t, an_out_of_range_number_stays_while_typing_and_is_clamped_when_the_focus_leaves)
{
	focus_window_t *win = new focus_window_t();
	ASSERT_GE(create_win(0, 0, win, wt_info, wmagic_none), 0);
	// The rest depends on the window being on top and on the input having its focus, as otherwise
	// 12345 could not stand.
	ASSERT_EQ(win_get_top(), win);
	gui_numberinput_t &n = win->number;
	ASSERT_EQ(win->get_focus(), &n);
	n.init(0, 0, 9999, 1, true);
	n.attach_listener(&heard);

	for(char c : std::string("12345")) {
		const event_t k = key((uint32)c);
		n.infowin_event(&k);
	}
	EXPECT_EQ(n.get_text_field().get_text(), std::string("12345"));
	// get_raw_value gives what was typed, get_value the same number clamped to the limits.
	EXPECT_EQ(n.get_raw_value(), 12345);
	EXPECT_EQ(n.get_value(), 9999);
	EXPECT_EQ(n.get_text_field().text_color, specialcolormap_all_day[131]) << "shown as out of range";
	// The first four numbers lie within 0 to 9999 and are reported. The fifth digit exceeds the
	// maximum, so listeners hear nothing until the number is valid again.
	EXPECT_EQ(heard.seen, (std::vector<sint64>{ 1, 12, 123, 1234 })) << "12345 is not reported";

	// the focus leaves: the field reports it, the value is clamped
	heard.seen.clear();
	win->drop_focus();
	event_t lost;
	lost.ev_class = EV_WINDOW;
	lost.ev_code = 4;
	// The focus is already gone when this event arrives. The input now cuts 12345 to 9999,
	// rewrites the text, restores the normal colour and reports the new value once.
	n.infowin_event(&lost);
	EXPECT_EQ(n.get_text_field().get_text(), std::string("9999"));
	EXPECT_EQ(n.get_raw_value(), 9999);
	EXPECT_EQ(n.get_text_field().text_color, gui_theme_t::gui_color_edit_text);
	EXPECT_EQ(heard.seen, std::vector<sint64>{ 9999 });
}

} // namespace
