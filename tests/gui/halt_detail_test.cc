// The stop details window: the sections without entries, the lines with
// and without their buttons for the active company, the reachable stops
// under their category's heading, and the buttons beside them.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <string>

#include "gui/halt_detail.h"
#include "halt_windows_fixture.h"

namespace {

// Opens the details window through the stop window's own button, as a player would, and compares
// its text and buttons with the state a test has given the stop. The window is drawn before its
// text is read, so a test first changes the stop or the active company and then calls text_of. The
// stops a and b, the companies and the bus come from the fixture.
class HaltDetailTest : public halt_windows_test_t
{
protected:
	halt_detail_t *open_details(halthandle_t h)
	{
		halt_info_t *info = open_info(h);
		if(info == nullptr) {
			return nullptr;
		}
		click(info, info->get_details_button());
		return detail_of(h);
	}

	static std::string text_of(halt_detail_t *win)
	{
		win->draw(win_get_pos(win), win->get_windowsize());
		return win->get_text().get_str();
	}
};

} // namespace


TEST_F(HaltDetailTest, AStopWithoutAnythingShowsKeineInEverySection)
{
	halt_detail_t *win = open_details(a);
	ASSERT_NE(win, nullptr);
	EXPECT_EQ(text_of(win),
		"Fabrikanschluss\n keine\n\n"
		"Angenommene Waren\n keine\n\n"
		"Lines serving this stop\n keine\n\n"
		"Lineless convoys serving this stop\n keine\n\n"
		"Direkt erreichbare Haltestellen\n keine\n");
	EXPECT_TRUE(win->get_position_buttons().empty());
}


TEST_F(HaltDetailTest, ReachableStopsAreListedUnderTheirCategoryWithAMiddleDot)
{
	ASSERT_NE(start_bus(), nullptr);
	// The connections are rebuilt by hand, so Birch counts as reachable before the window opens.
	a->rebuild_connections();
	halt_detail_t *win = open_details(a);
	ASSERT_NE(win, nullptr);
	const std::string text = text_of(win);
	// the heading's dot in UTF-8, after a space
	const size_t dot = text.find(" \xC2\xB7");
	ASSERT_NE(dot, std::string::npos) << text;
	EXPECT_NE(text.find(":\n   Birch <", dot), std::string::npos) << text;
	// The space is at dot and 0xC2 at dot + 1, so the first 0xB7 must be at dot + 2. A lone 0xB7
	// earlier in the text would be found first and fail here.
	EXPECT_EQ(text.find("\xB7"), dot + 2);
	// one button beside the reachable stop, aiming at its base tile
	bool aims_at_b = false;
	for(const auto &button : win->get_position_buttons()) {
		aims_at_b |= button->get_targetpos() == b->get_basis_pos();
	}
	EXPECT_TRUE(aims_at_b);
}


TEST_F(HaltDetailTest, OnlyTheActiveCompanysLinesHaveAButtonButAllTheirNames)
{
	ASSERT_NE(start_bus(), nullptr);
	// Without a line the handle stays unbound, and the next check fails instead of an index into
	// an empty list.
	const linehandle_t line = a->get_registered_lines().empty() ? linehandle_t() : a->get_registered_lines()[0];
	ASSERT_TRUE(line.is_bound());
	line->set_name("Green line");
	halt_detail_t *win = open_details(a);
	ASSERT_NE(win, nullptr);
	const struct { const char *name; player_t *active; size_t buttons; } cases[] = {
		{ "the owner", company, 1 }, { "another company", other, 0 }, { "the owner again", company, 1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		world().switch_active_player(c.active->get_player_nr(), true);
		// The text is dropped; the call is here for the draw after the company has changed.
		text_of(win);
		EXPECT_EQ(win->get_line_buttons().size(), c.buttons);
		ASSERT_EQ(win->get_line_labels().size(), 1u);
		EXPECT_STREQ(win->get_line_labels()[0]->get_text_pointer(), "Green line");
		if(c.buttons) {
			EXPECT_EQ(win->get_line_buttons()[0]->get_targetpos(), koord(-1, 0));
		}
	}
}


TEST_F(HaltDetailTest, AButtonWhoseEntryIsGoneDoesNothing)
{
	halt_detail_t *win = open_details(a);
	ASSERT_NE(win, nullptr);
	// Alder has no line or convoy in this test, so no entry stands behind these negative targets.
	const koord stale[] = { koord(-2, 0), koord(-1, 3), koord(-5, 0) };
	for(const koord &k : stale) {
		EXPECT_TRUE(win->action_triggered(nullptr, value_t((const void *)&k)));
	}
	// The stop window, through which the details were opened, and the details window.
	EXPECT_EQ(win_get_open_count(), 2);
}

#endif
