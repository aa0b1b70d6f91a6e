#ifndef TESTS_SUPPORT_SCENARIO_GAME_HARNESS_H
#define TESTS_SUPPORT_SCENARIO_GAME_HARNESS_H

// The game harness with a test's own scenario in the user's addons folder,
// chosen from the start banner's "Load scenario" as a player does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "gui/banner.h"
#include "gui/kelwin.h"
#include "gui/scenario_frame.h"
#include "kelworld.h"
#include "support/game_harness.h"

class scenario_game_harness_t : public game_harness_t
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

	// The banner's "Load scenario", then the scenario's row; the running
	// scripted scenario, or null (and a failure).
	scenario_t *start_from_banner(const char *name)
	{
		destroy_all_win(true);
		banner_t *banner = new banner_t();
		answer_dialogue(banner, wmagic_none, &banner->get_load_scenario_button());
		step_frames(1);
		if(!choose(name)) {
			return nullptr;
		}
		scenario_t *scen = world()->get_scenario();
		EXPECT_EQ(scen->get_what_scenario(), scenario_t::SCRIPTED) << log_text();
		return scen && scen->get_what_scenario() == scenario_t::SCRIPTED ? scen : nullptr;
	}

	void install_scenario(const char *name, const char *script)
	{
		env_t::default_settings.set_with_private_paks(true);
		const std::string folder = user_dir() + "addons/" + env_t::objfilename.c_str() + "scenario/" + name + "/";
		std::filesystem::create_directories(folder);
		std::ofstream(folder + "scenario.nut") << script;
	}
};

#endif
