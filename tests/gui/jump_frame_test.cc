// The jump-to window: the typed position is read as "x,y" with numbers
// checked against their range, and the view is centred on the tile only
// when it lies on the map.

#include <gtest/gtest.h>

#include <string>

#include "display/viewport.h"
#include "gui/jump_frame.h"
#include "kelevent.h"
#include "support/test_world.h"
#include "support/ui_events.h"
#include "support/window_clicks.h"

namespace {

// Types a text into the window (replacing the selected start text) and
// presses Enter.
void type_and_enter(jump_frame_t &w, const std::string &text)
{
	for(char c : text) {
		event_t ev = test_events::key((uint32)(unsigned char)c);
		w.infowin_event(&ev);
	}
	event_t enter = test_events::key(KEL_KEY_ENTER);
	w.infowin_event(&enter);
}

} // namespace


TEST(JumpFrame, PositionsAreReadAsTwoNumbersWithACommaBetween)
{
	const struct { const char *text; koord expected; } cases[] = {
		{ "100,50", koord(100, 50) },
		{ "100", koord(100, 0) },
		{ "no number", koord(0, 0) },
		{ "", koord(0, 0) },
		{ "7,", koord(7, 0) },
		{ "7 ,8", koord(7, 0) },      // nothing may stand before the comma
		{ " 7, 8", koord(7, 8) },     // blanks before a number are skipped
		{ "-3,4", koord(-3, 4) },
		{ "32767,1", koord(32767, 1) },
		// beyond 16 bits: never a position on a map, rather than wrapped
		{ "32768,1", koord(-1, 1) },
		{ "1,70000", koord(1, -1) },
		{ "99999999999999999999,2", koord(-1, 2) },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(jump_frame_t::parse_position(c.text), c.expected) << '"' << c.text << '"';
	}
}


TEST(JumpFrame, TypingAPositionCentresTheViewOnlyOnTheMap)
{
	test_world_t::options_t flat;
	flat.textures = false;
	test_world_t w(256, 256, flat);
	viewport_t *view = w.world().get_viewport();
	ASSERT_NE(view, nullptr);

	const struct { const char *text; koord expected; } cases[] = {
		{ "100,50", koord(100, 50) },
		{ "300,50", koord(100, 50) },   // beyond the map: stays
		{ "100", koord(100, 0) },
		{ "255,255", koord(255, 255) }, // the last tile
		{ "256,3", koord(255, 255) },
		{ "x", koord(0, 0) },
		{ "-5,10", koord(0, 0) },       // negative: stays
		{ "65636,10", koord(0, 0) },    // would wrap to 100
	};
	for(const auto &c : cases) {
		jump_frame_t win;
		type_and_enter(win, c.text);
		EXPECT_EQ(view->get_world_position(), c.expected) << c.text;
	}

	// the button does what Enter does, and the window starts at the view
	view->change_world_position(koord3d(12, 34, 0));
	jump_frame_t win;
	EXPECT_STREQ(win.get_input().get_text(), "12,34");
	for(char c : std::string("40,41")) {
		event_t ev = test_events::key((uint32)c);
		win.infowin_event(&ev);
	}
	click_component(win, win.get_button());
	EXPECT_EQ(view->get_world_position(), koord(40, 41));
}
