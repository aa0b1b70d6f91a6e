// The convoy window: the freight order button, the rename on closing, the
// go-home button and its pending depot search, the profit's colour, what
// another company may do, and the chart part growing and shrinking the
// window.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <string>

#include "convoi_windows_fixture.h"
#include "gui/convoi_detail.h"
#include "gui/convoi_info.h"
#include "gui/kelwin_display.h"
#include "kelline.h"
#include "support/frame_check.h"
#include "utils/palette.h"
#include "kellinemgmt.h"

namespace {

class ConvoiInfoTest : public convoi_windows_test_t
{
protected:
	// The key is wmagic_convoy_info plus the convoy's id, so the windows of several convoys can
	// stand open side by side and each can be looked up by its own key.
	convoi_info_t *open_info(convoihandle_t cnv, scr_coord at = scr_coord(40, 40))
	{
		return open(new convoi_info_t(cnv), (ptrdiff_t)wmagic_convoy_info + cnv.get_id(), at);
	}
};

} // namespace


// Clicks through one full round of the four orders and one step beyond. The round ends on mode 1
// and not on the starting mode 0, so the second window can show that it took over the last choice
// and not a default.
TEST_F(ConvoiInfoTest, TheSortButtonCyclesTheOrdersAndLaterWindowsKeepTheLast)
{
	// The mode is global, so it is set here to make the first button text known; TearDown puts the
	// earlier value back.
	env_t::default_sortmode = 0;
	const convoihandle_t bus = convoy("Bus 1", { "Bus" });
	convoi_info_t *win = open_info(bus);
	EXPECT_STREQ(win->get_button_sort().get_text(), "Zielort");
	const struct { const char *text; uint8 mode; } steps[] = {
		{ "via", 1 }, { "via Menge", 2 }, { "Menge", 3 }, { "Zielort", 0 }, { "via", 1 },
	};
	for(const auto &s : steps) {
		SCOPED_TRACE(s.text);
		click(win, win->get_button_sort());
		EXPECT_STREQ(win->get_button_sort().get_text(), s.text);
		EXPECT_EQ(env_t::default_sortmode, s.mode);
		EXPECT_EQ(bus->get_sortby(), s.mode);
	}

	// Nothing is clicked in this convoy's window: its mode 1 can come from nowhere but the shared
	// setting.
	const convoihandle_t second = convoy("Bus 2", { "Bus" });
	convoi_info_t *later = open_info(second, scr_coord(300, 40));
	EXPECT_STREQ(later->get_button_sort().get_text(), "via");
	EXPECT_EQ(second->get_sortby(), 1);
}


// Closing the window is what sends the rename, so the name and the count of rename tools are
// checked after destroy_win. An emptied field sends nothing and the old name stays.
TEST_F(ConvoiInfoTest, ATypedNameIsSentOnceOnClosingUnlessAnotherRenameCameFirst)
{
	// The recorded ids carry the SIMPLE_TOOL flag, so the id to count needs it too.
	const uint16 rename = TOOL_RENAME | SIMPLE_TOOL;
	const struct { const char *name; const char *typed; const char *meanwhile; const char *after; } cases[] = {
		{ "typed and closed", "Harbour", nullptr, "Harbour" },
		{ "renamed elsewhere meanwhile", "Harbour", "Airport", "Airport" },
		{ "emptied", "", nullptr, "Mail van" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The list goes on growing over the cases, so it is emptied for the count below to cover
		// this convoy alone.
		rules->asked.clear();
		const convoihandle_t cnv = convoy("Mail van", { "Bus" });
		convoi_info_t *win = open_info(cnv);
		click(win, win->get_name_input());
		// "Mail van" has 8 characters, so 12 backspaces (code 8) empty the field with some to
		// spare; a longer start name would need more.
		for(int i = 0; i < 12; i++) {
			key(8);
		}
		for(const char *p = c.typed; *p; p++) {
			key((uint32)*p);
		}
		EXPECT_STREQ(win->get_name_input().get_text(), c.typed);
		if(c.meanwhile) {
			// This sets the name directly and not through a tool, so it adds nothing to the
			// recorded ids. The window then finds a name other than the one it started from and
			// drops the typed "Harbour".
			cnv->set_name(c.meanwhile, false);
		}
		destroy_win(win);
		EXPECT_STREQ(cnv->get_internal_name(), c.after);
		// The condition groups as (meanwhile or nothing typed) ? 0 : 1, so one rename is expected
		// in the first case and none in the other two.
		EXPECT_EQ(asked(rename), c.meanwhile || !*c.typed ? 0u : 1u);
	}
}


// The button works as a switch on the schedule: two entries become three with the depot in front,
// and the next click brings them back to two. The pressed look is read after a draw, as the window
// is given one before each check of it.
TEST_F(ConvoiInfoTest, GoHomeSearchesADepotOrDropsTheDepotEntryItHeadsFor)
{
	const convoihandle_t cnv = convoy("Bus 1", { "Bus" }, { 5, 9 });
	convoi_info_t *win = open_info(cnv);
	draw(win);
	ASSERT_TRUE(win->get_button_go_home().enabled);
	EXPECT_FALSE(win->get_button_go_home().pressed);

	// not heading for a depot: the convoy searches one, which puts the depot
	// before the current entry
	click(win, win->get_button_go_home());
	EXPECT_FALSE(win->is_depot_search_pending()) << "the command ran here and ended the search";
	ASSERT_EQ(cnv->get_schedule()->get_count(), 3u);
	// The fixture's depot stands on road tile 1, which is not among the stops 5 and 9, so this
	// position can only be the added entry.
	EXPECT_EQ(cnv->get_schedule()->get_current_entry().pos, road(1)->get_pos());
	draw(win);
	EXPECT_TRUE(win->get_button_go_home().pressed);

	// heading for the depot (once it took the new schedule at its next
	// step): going home again removes that entry
	cnv->set_state(convoi_t::DRIVING);
	click(win, win->get_button_go_home());
	ASSERT_EQ(cnv->get_schedule()->get_count(), 2u);
	EXPECT_NE(cnv->get_schedule()->get_current_entry().pos, road(1)->get_pos());
	draw(win);
	EXPECT_FALSE(win->get_button_go_home().pressed);

	// while the schedule is edited nothing happens
	const size_t sent = rules->asked.size();
	cnv->set_state(convoi_t::EDIT_SCHEDULE);
	click(win, win->get_button_go_home());
	EXPECT_EQ(rules->asked.size(), sent);
}


// A refused command leaves the window waiting for an answer that does not come. The wait must stay
// with that one window and must end by itself, or its buttons would remain dead.
TEST_F(ConvoiInfoTest, ALostDepotSearchKeepsOnlyItsOwnWindowInertAndTimesOut)
{
	const convoihandle_t first = convoy("Bus 1", { "Bus" });
	const convoihandle_t second = convoy("Bus 2", { "Bus" });
	convoi_info_t *a = open_info(first);
	convoi_info_t *b = open_info(second, scr_coord(400, 40));
	// With this set the rules answer no to each tool, so the search is asked for but does not run
	// and nothing ends the wait.
	rules->refuse = true;
	draw(a);
	click(a, a->get_button_go_home());
	ASSERT_TRUE(a->is_depot_search_pending()) << "the refused command never ran";
	draw(a);
	EXPECT_FALSE(a->get_button_go_home().enabled);
	// Tools are let through again before the next click. Otherwise an unchanged no-load flag could
	// come from the refusal and would not show that the window itself ignores the click.
	rules->refuse = false;
	const bool no_load = first->get_no_load();
	click(a, a->get_button_no_load());
	EXPECT_EQ(first->get_no_load(), no_load) << "no-load is inert while the search is pending";

	// the other convoy's window is not held up
	draw(b);
	EXPECT_TRUE(b->get_button_go_home().enabled);
	click(b, b->get_button_no_load());
	EXPECT_TRUE(second->get_no_load());

	// Nothing but drawing happens here, so the wait is measured in drawn frames of this window. It
	// was drawn once before the loop, so the limit is reached by the loop's end at the latest.
	for(uint32 i = 0; i < convoi_info_t::DEPOT_SEARCH_FRAMES; i++) {
		draw(a);
	}
	EXPECT_FALSE(a->is_depot_search_pending());
	// One more draw lets the button's enabled state follow the search that has just ended.
	draw(a);
	EXPECT_TRUE(a->get_button_go_home().enabled);
	click(a, a->get_button_no_load());
	EXPECT_NE(first->get_no_load(), no_load);
}


// The colour changes above zero and not at zero: a convoy that has earned nothing yet looks the
// same as one with a loss.
TEST_F(ConvoiInfoTest, AProfitOfZeroIsDrawnInTheNegativeColour)
{
	const struct { const char *name; int tiles; } cases[] = {
		{ "zero", 0 }, { "loss", 4 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const convoihandle_t cnv = convoy("Bus", { "Bus" });
		for(int i = 0; i < c.tiles; i++) {
			// Each call charges the running cost of one tile, so four calls bring a new convoy
			// without income below zero.
			cnv->add_running_cost(nullptr);
		}
		// Makes sure the cases are what they are called: no tiles must not give a negative profit,
		// and four tiles must.
		ASSERT_EQ(cnv->get_jahresgewinn() < 0, c.tiles > 0);
		convoi_info_t *win = open_info(cnv);
		draw(win);
		EXPECT_EQ(win->get_profit_color(), gui_theme_t::gui_color_text_minus);
		destroy_win(win);
	}
}


// Changing the convoy needs both the right company and an unlocked one. Following, the chart and
// the details change nothing on the convoy, so they are tried in all three cases.
TEST_F(ConvoiInfoTest, AnotherCompanySeesTheChangesDisabledButMayFollowChartAndOpenDetails)
{
	const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company);
	const struct { const char *name; player_t *active; bool locked; bool may_change; } cases[] = {
		{ "the owner", nullptr, false, true },
		{ "another company", nullptr, false, false },
		{ "the owner, locked", nullptr, true, false },
	};
	for(size_t i = 0; i < 3; i++) {
		const auto &c = cases[i];
		SCOPED_TRACE(c.name);
		// Case 1 acts as company 3 while the convoy still belongs to company 0; the other two
		// cases act as the owner.
		world().switch_active_player(i == 1 ? 3 : 0, true);
		company->unlock(!c.locked);
		const convoihandle_t cnv = convoy("Bus", { "Bus" });
		cnv->set_line(line);
		convoi_info_t *win = open_info(cnv);
		draw(win);
		EXPECT_EQ(win->get_button_schedule().enabled, c.may_change);
		EXPECT_EQ(win->get_button_go_home().enabled, c.may_change);
		EXPECT_EQ(win->get_button_no_load().enabled, c.may_change);
		// The convoy has a line in all three cases, so a hidden line here comes from the missing
		// right and not from a missing line.
		EXPECT_EQ(win->is_line_shown(), c.may_change);

		click(win, win->get_button_follow());
		EXPECT_EQ(world().get_viewport()->get_follow_convoi(), cnv);
		draw(win);
		EXPECT_TRUE(win->get_button_follow().pressed);
		click(win, win->get_button_follow());
		EXPECT_FALSE(world().get_viewport()->get_follow_convoi().is_bound());

		click(win, win->get_button_chart());
		EXPECT_TRUE(win->get_chart().is_visible());
		click(win, win->get_button_details());
		EXPECT_NE(dynamic_cast<convoi_detail_t *>(win_get_magic((ptrdiff_t)wmagic_convoy_detail + cnv.get_id())), nullptr);
		// Both windows of this case must go before the next one changes the active company and the
		// lock.
		destroy_all_win(true);
		company->unlock(true);
	}
	world().switch_active_player(0, true);
}


TEST_F(ConvoiInfoTest, TheChartPartGrowsAndShrinksTheWindowByItsHeightAndALine)
{
	const convoihandle_t cnv = convoy("Bus", { "Bus" });
	convoi_info_t *win = open_info(cnv);
	// S is the height of the chart part and L one line of the large font. Opening the chart adds S
	// + L to the window but S to its smallest size.
	const sint16 S = win->get_statistics_height();
	const sint16 L = large_font_total_height;
	EXPECT_EQ(S, 2 * gui_theme_t::gui_button_size.h + 3 * gui_theme_t::gui_vspace + 111);
	const scr_size closed = win->get_windowsize();
	const scr_size min_closed = win->get_min_windowsize();
	const sint16 pane_y = win->get_freight_pane().get_pos().y;

	click(win, win->get_button_chart());
	EXPECT_TRUE(win->get_button_chart().pressed);
	EXPECT_EQ(win->get_windowsize().h, closed.h + S + L);
	EXPECT_EQ(win->get_min_windowsize().h, min_closed.h + S);
	// The pane's top moves down by S while the window grows by S + L, so the additional line lies
	// below that top edge.
	EXPECT_EQ(win->get_freight_pane().get_pos().y, pane_y + S);
	for(int i = 0; i < convoi_info_t::CURVES; i++) {
		EXPECT_TRUE(win->get_chart_button(i).is_visible()) << i;
	}
	// a curve button shows its curve and hides it again
	click(win, win->get_chart_button(2));
	EXPECT_TRUE(win->get_chart_button(2).pressed);
	click(win, win->get_chart_button(2));
	EXPECT_FALSE(win->get_chart_button(2).pressed);

	click(win, win->get_button_chart());
	EXPECT_EQ(win->get_windowsize().h, closed.h);
	EXPECT_EQ(win->get_min_windowsize().h, min_closed.h);
	EXPECT_FALSE(win->get_chart().is_visible());
	EXPECT_FALSE(win->get_chart_button(0).is_visible());
}


TEST_F(ConvoiInfoTest, AVanishedConvoyClosesItsWindowAtTheNextFrame)
{
	const convoihandle_t cnv = convoy("Bus", { "Bus" });
	// The key is worked out while the handle is still bound, as the id is needed again after the
	// convoy is destroyed.
	const ptrdiff_t magic = (ptrdiff_t)wmagic_convoy_info + cnv.get_id();
	open_info(cnv);
	open(new convoi_detail_t(cnv), (ptrdiff_t)wmagic_convoy_detail + cnv.get_id());
	cnv->destroy();
	ASSERT_FALSE(cnv.is_bound());
	// closed while drawn, gone when the next frame starts
	display_all_win();
	display_all_win();
	EXPECT_EQ(win_get_magic(magic), nullptr);
	// Swaps one base for the other to get the details key: with id 7, (info + 7) + detail - info
	// gives detail + 7.
	EXPECT_EQ(win_get_magic((ptrdiff_t)wmagic_convoy_detail + magic - (ptrdiff_t)wmagic_convoy_info), nullptr);
}



TEST_F(ConvoiInfoTest, BothWindowsDrawnForAPersonToLookAt)
{
	// The sort button's text is part of the picture, so the mode must be the same on each run.
	env_t::default_sortmode = 0;
	const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company);
	line->set_name("Harbour line");
	const convoihandle_t cnv = convoy("Harbour bus", { "Bus", "Trailer" });
	cnv->set_line(line);
	convoi_info_t *info = open_info(cnv, scr_coord(10, 10));
	click(info, info->get_button_chart());
	click(info, info->get_chart_button(4));
	open(new convoi_detail_t(cnv), (ptrdiff_t)wmagic_convoy_detail + cnv.get_id(), scr_coord(420, 10));
	// Fills the screen with one colour first, so pixels outside the two windows do not depend on
	// what was drawn before.
	fb_clear(specialcolormap_all_day[166]);
	display_all_win();
	EXPECT_EQ(dr_screenshot(picture_path("convoi_windows.bmp").c_str(), 0, 0, 800, 600), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 2998570827u);
}

#endif
