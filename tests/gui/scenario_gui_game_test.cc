// A scenario's gui functions in the running program: its news join the
// world's messages in the active company's colour, and its information
// window opens on the tab it names.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "gui/banner.h"
#include "gui/kelwin.h"
#include "gui/scenario_frame.h"
#include "gui/scenario_info.h"
#include "kelmesg.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/script_eval.h"

namespace {

// Writes a small script scenario into the user's addons folder, starts it by clicking through the
// banner and the chooser, and lets the game run until the script has reached its gui calls.
// start_scenario hands back the running scenario, or null after recording a failure, so its caller
// must check the result before using it. The test then compares the world's message list and the
// open information window with what the script asked for.
class ScenarioGuiGameTest : public game_harness_t
{
protected:
	// Starts a scenario of the test's own, from the user's addons folder,
	// through the banner's "Load scenario".
	scenario_t *start_scenario(const char *name, const std::string &script)
	{
		env_t::default_settings.set_with_private_paks(true);
		const std::string folder = user_dir() + "addons/" + env_t::objfilename.c_str() + "scenario/" + name + "/";
		std::filesystem::create_directories(folder);
		// The stream is a temporary, so the script is written out and closed by the end of this
		// statement, before the chooser is opened.
		std::ofstream(folder + "scenario.nut") << script;

		destroy_all_win(true);
		banner_t *banner = new banner_t();
		answer_dialogue(banner, wmagic_none, &banner->get_load_scenario_button());
		step_frames(1);
		scenario_frame_t *chooser = dynamic_cast<scenario_frame_t *>(window(wmagic_load));
		if(!chooser) {
			ADD_FAILURE() << "no scenario chooser";
			return nullptr;
		}
		for(const savegame_frame_t::dir_entry_t &row : chooser->get_rows()) {
			if(row.kind == savegame_frame_t::dir_entry_t::ROW_FILE && row.button_text && *row.button_text == name) {
				// The button lies inside the file pane, so the pane's own position is added: a
				// button at (10, 40) in a pane at (0, 60) is clicked at (10, 100).
				const scr_coord in_pane = component_pos(chooser, *row.file_button);
				const scr_coord pane = chooser->get_file_pane().get_pos();
				click_at(scr_coord((sint16)(in_pane.x + pane.x), (sint16)(in_pane.y + pane.y)));
				step_frames(2);
				scenario_t *scen = world()->get_scenario();
				EXPECT_EQ(scen->get_what_scenario(), scenario_t::SCRIPTED) << log_text();
				// Both outcomes return here, so the rows are not read again once the click has
				// been handled.
				return scen->get_what_scenario() == scenario_t::SCRIPTED ? scen : nullptr;
			}
		}
		ADD_FAILURE() << "the chooser does not list " << name;
		return nullptr;
	}

	// The world's messages of that text.
	std::vector<const message_t::node *> messages(const char *text) const
	{
		std::vector<const message_t::node *> out;
		for(const message_t::node *n : world()->get_message()->get_list()) {
			// The whole text must be equal; a message that merely contains it is not counted.
			if(std::string(n->msg) == text) {
				out.push_back(n);
			}
		}
		return out;
	}
};

} // namespace


TEST_F(ScenarioGuiGameTest, TheScenariosNewsArePostedAndItsWindowOpensOnTheNamedTab)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		// The first completion question of the game posts both messages and
		// asks for the rules tab.
		scenario_t *scen = start_scenario("news", "function get_map_file() { return \"<attach>\" }\n"
		                                          "done <- false\n"
		                                          "function is_scenario_completed(pl) {\n"
		                                          "  if(!done) {\n"
		                                          "    done = true\n"
		                                          "    gui.add_message_at(\"Only a note\", coord(3, 4))\n"
		                                          "    gui.add_message(player_x(0), \"Company news\")\n"
		                                          "    gui.open_info_win_at(\"rules\")\n"
		                                          "  }\n"
		                                          "  return 0\n"
		                                          "}\n");
		ASSERT_NE(scen, nullptr);
		world()->set_pause(false);
		// Waits at most 100 frames. The script sets done before its three gui calls, so the flag
		// shows that the block was entered, not that the calls succeeded; the checks below show
		// that.
		for(int i = 0; i < 100 && script_int(scen->get_script(), "done ? 1 : 0") != 1; i++) {
			step_frames(1);
		}
		ASSERT_EQ(script_int(scen->get_script(), "done ? 1 : 0"), 1) << log_text();
		step_frames(2);

		const uint8 active = world()->get_active_player_nr();
		for(const char *text : {"Only a note", "Company news"}) {
			const std::vector<const message_t::node *> found = messages(text);
			// The script's done flag keeps later completion questions from posting again, so a
			// second copy of a text is an error too.
			ASSERT_EQ(found.size(), 1u) << text;
			EXPECT_EQ(found[0]->get_type_shifted(), message_t::news_scenario) << text;
			// The colour is PLAYER_FLAG plus the company's number, so for company 0 it equals
			// PLAYER_FLAG. The note names no company and still has to carry the active one's
			// colour.
			EXPECT_EQ(found[0]->color, message_t::PLAYER_FLAG + active) << text;
		}
		// The loop above has asserted one match, so index 0 exists. The map is not turned in this
		// test, so the script's coordinates are expected unchanged.
		EXPECT_EQ(messages("Only a note")[0]->pos, koord(3, 4));

		scenario_info_t *info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		ASSERT_NE(info, nullptr);
		EXPECT_EQ(info->get_active_tab(), 2) << "the rules tab";
	});
}
