// The demo scenario in the running program: chosen from the start banner's
// "Load scenario", its information window, its rules, winning it, and the
// finances windows showing the result.

#include <gtest/gtest.h>

#include <string>

#include "dataobj/scenario.h"
#include "gui/banner.h"
#include "gui/kelwin.h"
#include "gui/money_frame.h"
#include "gui/scenario_frame.h"
#include "gui/scenario_info.h"
#include "ifc/window_services.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/game_harness.h"

namespace {

class ScenarioGameTest : public game_harness_t
{
protected:
	// Clicks the chooser's row of a scenario folder.
	bool choose(const char *name)
	{
		scenario_frame_t *chooser = dynamic_cast<scenario_frame_t *>(window(wmagic_load));
		EXPECT_NE(chooser, nullptr) << "no scenario chooser";
		if(chooser == nullptr) {
			return false;
		}
		for(const savegame_frame_t::dir_entry_t &row : chooser->get_rows()) {
			if(row.kind == savegame_frame_t::dir_entry_t::ROW_FILE && row.button_text && *row.button_text == name) {
				const scr_coord in_pane = component_pos(chooser, *row.file_button);
				const scr_coord pane = chooser->get_file_pane().get_pos();
				click_at(scr_coord((sint16)(in_pane.x + pane.x), (sint16)(in_pane.y + pane.y)));
				step_frames(2);
				return true;
			}
		}
		ADD_FAILURE() << "the chooser does not list " << name;
		return false;
	}

	static std::string label(const gui_label_t &l) { return l.get_text_pointer() ? l.get_text_pointer() : ""; }
};

} // namespace


TEST_F(ScenarioGameTest, TheDemoScenarioIsChosenFromTheBannerAndWonAfterTwoMonths)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		ASSERT_EQ(world()->init_new_player(2, 1), nullptr);
		destroy_all_win(true);
		banner_t *banner = new banner_t();
		answer_dialogue(banner, wmagic_none, &banner->get_load_scenario_button());
		step_frames(1);
		ASSERT_TRUE(choose("demo"));

		scenario_t *scen = world()->get_scenario();
		ASSERT_NE(scen, nullptr);
		ASSERT_EQ(scen->get_what_scenario(), scenario_t::SCRIPTED) << log_text();
		scenario_info_t *info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		ASSERT_NE(info, nullptr) << "the information window opens after the start";
		EXPECT_EQ(info->get_active_tab(), 0);
		step_frames(2);
		EXPECT_FALSE(screenshot("game_scenario_info.bmp").empty());

		player_t *first = world()->get_player(0);
		EXPECT_FALSE(scen->is_tool_allowed(first, TOOL_FOREST | GENERAL_TOOL, -1));
		EXPECT_STREQ(scen->is_work_allowed_here(first, TOOL_BUILD_WAY | GENERAL_TOOL, road_wt, surface(koord(5, 5))),
		             "No roads in the park!");

		// Two months on: company 0 has won, every other company has lost.
		world()->new_month();
		step_frames(2);
		world()->new_month();
		step_frames(3);
		EXPECT_EQ(scen->get_won_mask(), 0x0001);
		EXPECT_EQ(scen->get_completion(2), -1);
		info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		ASSERT_NE(info, nullptr);
		EXPECT_EQ(info->get_active_tab(), 3) << "the result is shown";

		window_services().open_finance_window(first);
		step_frames(2);
		money_frame_t *fin = dynamic_cast<money_frame_t *>(window(wmagic_finances));
		ASSERT_NE(fin, nullptr);
		EXPECT_TRUE(fin->shows_scenario_line());
		EXPECT_EQ(label(fin->get_scenario_line()), "Demo scenario: keep going for two months");
		EXPECT_EQ(label(fin->get_warning()), "Scenario complete: 100%");
		window_services().open_finance_window(world()->get_player(2));
		step_frames(2);
		money_frame_t *loser = dynamic_cast<money_frame_t *>(window((ptrdiff_t)wmagic_finances + 2));
		ASSERT_NE(loser, nullptr);
		EXPECT_EQ(label(loser->get_warning()), "Scenario lost!");
		EXPECT_FALSE(screenshot("game_scenario_won.bmp").empty());
	});
}
