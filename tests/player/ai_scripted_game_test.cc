// A hostile company script chosen the way a player does it (the company
// list, the scripted kind, the chooser): the game keeps running, the
// script's error window opens once, and the game saves and loads with the
// company.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "dataobj/loadsave.h"
#include "dataobj/translator.h"
#include "gui/ai_selector.h"
#include "gui/ki_kontroll.h"
#include "gui/kelwin.h"
#include "kelversion.h"
#include "kelworld.h"
#include "player/ai_scripted.h"
#include "script/script.h"
#include "support/ai_game_run.h"
#include "support/game_harness.h"
#include "support/script_eval.h"
#include "support/tempdir.h"

namespace {

class ScriptedAiGame : public game_harness_t
{
};

} // namespace


TEST_F(ScriptedAiGame, AHostileScriptFromTheChooserLeavesTheGameRunning)
{
	in_own_process([&] {
		options_t o;
		o.map_size = 64;
		ASSERT_TRUE(start(o));
		ASSERT_EQ(chdir(user_dir().c_str()), 0);
		std::filesystem::create_directories("addons/ai/hostile");
		{
			// every fifth step throws, every step outlasts its budget, and
			// "save" never ends
			std::ofstream out("addons/ai/hostile/ai.nut");
			out << "n <- 0\nfunction step() {\n  n++\n  if(n % 5 == 0) throw \"hostile \" + n\n"
			       "  for(local i = 0; i < 3000; i++) {}\n}\n"
			       "function save() { while(true) {} }\n";
		}

		ki_kontroll_t *list = open_company_list();
		ASSERT_NE(list, nullptr) << "no company list";
		list->kind_selector(4).set_selection(4);
		list->kind_selector(4).notify_listeners(value_t(4));
		list->update_data();
		step_frames(1);
		ASSERT_TRUE(list->is_shown(&list->active_checkbox(4)));
		click_at(component_pos(list, list->active_checkbox(4)));
		step_frames(3);
		ai_scripted_t *ai = dynamic_cast<ai_scripted_t *>(world()->get_player(4));
		ASSERT_NE(ai, nullptr) << "no scripted company in slot 4";
		auto *chooser = dynamic_cast<ai_selector_t *>(window((ptrdiff_t)wmagic_ai_selector + 4));
		ASSERT_NE(chooser, nullptr) << "no AI chooser";
		const ai_selector_t::dir_entry_t *row = nullptr;
		for(const auto &r : chooser->get_rows()) {
			if(r.file_button && std::string(r.file_button->get_text()) == "hostile") {
				row = &r;
			}
		}
		ASSERT_NE(row, nullptr) << "the chooser does not list the script";
		// the row's button, as the chooser's list hands a click on it on
		row->file_button->notify_listeners(value_t(0));
		step_frames(3);
		ASSERT_TRUE(ai->has_script()) << log_text().substr(log_text().size() > 3000 ? log_text().size() - 3000 : 0);
		EXPECT_STREQ(ai->get_name(), translator::translate("player 3"));

		run_game_month(world());
		ASSERT_EQ(world()->get_player(4), ai);
		// the script's error window, one however often it throws
		const int open = win_get_open_count();
		EXPECT_NE(window((ptrdiff_t)ai->get_script()), nullptr) << "no script error window";
		run_game_month(world());
		EXPECT_EQ(win_get_open_count(), open);
		EXPECT_GE(script_int(ai->get_script(), "n"), 10);

		ASSERT_TRUE(world()->save("save/hostile.sve", loadsave_t::save_mode, KEL_SAVEGAME_VER_STR, true));
		ASSERT_TRUE(world()->load("save/hostile.sve"));
		ai = dynamic_cast<ai_scripted_t *>(world()->get_player(4));
		ASSERT_NE(ai, nullptr) << "the company is no scripted AI after loading";
		EXPECT_TRUE(ai->has_script());
		run_game_month(world());
		EXPECT_NE(world()->get_player(4), nullptr);
	});
}
