// The company windows in the running game: the menu bar opens the finances,
// the company list and the colours; the list opens a company's password
// window and its finances; a click on a headquarters opens its owner's
// finances.

#include <gtest/gtest.h>

#include "gui/components/gui_chart.h"
#include "gui/farbengui.h"
#include "gui/ki_kontroll.h"
#include "gui/kelwin.h"
#include "gui/money_frame.h"
#include "gui/password_frame.h"
#include "kelmenu.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/game_harness.h"

namespace {

class CompanyWindowsGame : public game_harness_t
{
protected:
	// Chooses a dialog tool of the menu bar with a click on its icon.
	void choose_from_menu_bar(uint16 dialog)
	{
		ASSERT_GT(tool_t::toolbar_tool.get_count(), 0u);
		toolbar_t *bar = tool_t::toolbar_tool[0];
		tool_t *tool = nullptr;
		for(tool_t *t : bar->get_tools()) {
			if(t->get_id() == (uint16)(dialog | DIALOGE_TOOL)) {
				tool = t;
			}
		}
		ASSERT_NE(tool, nullptr) << dialog;
		const scr_coord icon = tool_icon_pos(bar, tool);
		ASSERT_GE(icon.x, 0) << dialog;
		click_at(icon);
		step_frames(3);
	}
};

} // namespace


TEST_F(CompanyWindowsGame, TheMenuBarAndTheCompanyListOpenTheCompanyWindows)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		step_frames(1);

		choose_from_menu_bar(DIALOG_FINANCES);
		auto *finances = dynamic_cast<money_frame_t *>(window((ptrdiff_t)wmagic_finances));
		ASSERT_NE(finances, nullptr) << "no finances window";
		win_set_pos(finances, 10, 40);

		choose_from_menu_bar(DIALOG_PLAYERCOLOR);
		auto *colours = dynamic_cast<farbengui_t *>(window((ptrdiff_t)wmagic_player_color));
		ASSERT_NE(colours, nullptr) << "no colour window";
		win_set_pos(colours, 600, 40);
		step_frames(1);
		click_at(component_pos(colours, colours->primary_button(5)));
		step_frames(2);
		EXPECT_EQ(world()->get_player(0)->get_player_color1(), 40);

		choose_from_menu_bar(DIALOG_PLAYERS);
		auto *list = dynamic_cast<ki_kontroll_t *>(window((ptrdiff_t)wmagic_player_list));
		ASSERT_NE(list, nullptr) << "no company list";
		win_set_pos(list, 600, 300);
		step_frames(1);
		click_at(component_pos(list, list->lock_button(0)));
		step_frames(3);
		auto *password = dynamic_cast<password_frame_t *>(window((ptrdiff_t)wmagic_password));
		ASSERT_NE(password, nullptr) << "no password window";
		win_set_pos(password, 10, 560);
		step_frames(2);
		EXPECT_FALSE(screenshot("game_company_windows.bmp").empty());

		// the list's name button tops the finances window it opened before
		destroy_win(finances);
		step_frames(1);
		click_at(component_pos(list, list->name_button(0)));
		step_frames(3);
		EXPECT_NE(dynamic_cast<money_frame_t *>(window((ptrdiff_t)wmagic_finances)), nullptr);
	});
}


// A cost row's button shows its curve in the finances chart, whose axis then
// spans the row's values: money the company spent shows below zero.
TEST_F(CompanyWindowsGame, ACostButtonShowsItsRowInTheFinancesChart)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		player_t *company = world()->get_player(0);
		player_t::book_construction_costs(company, -12345600, koord(3, 3), road_wt);
		choose_from_menu_bar(DIALOG_FINANCES);
		auto *finances = dynamic_cast<money_frame_t *>(window((ptrdiff_t)wmagic_finances));
		ASSERT_NE(finances, nullptr) << "no finances window";
		win_set_pos(finances, 10, 40);
		step_frames(2);
		const int rows = money_frame_t::COST_ROWS;
		for(int r = 0; r < rows; r++) {
			click_at(component_pos(finances, finances->cost_button(r)));
			step_frames(1);
		}
		step_frames(2);
		const gui_chart_t &chart = finances->get_chart(finances->is_monthly());
		int shown = 0;
		for(int r = 0; r < rows; r++) {
			shown += chart.is_curve_shown((uint32)r);
		}
		EXPECT_EQ(shown, rows) << "every pressed button shows its curve";
		sint64 baseline = 0;
		double scale = 0;
		char cmin[64] = {};
		char cmax[64] = {};
		chart.calc_gui_chart_values(&baseline, &scale, cmin, cmax, 20);
		EXPECT_STRNE(cmin, "0") << "the axis runs from " << cmin << " to " << cmax;
		EXPECT_FALSE(screenshot("game_finances_chart.bmp").empty());
	});
}
