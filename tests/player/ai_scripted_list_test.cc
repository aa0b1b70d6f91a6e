// The company list and a scripted company: switching its AI on again in a
// single game reloads its script with the script's data; a network game
// leaves the running instance alone.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <cstring>
#include <filesystem>
#include <string>

#include "gui/company_windows_fixture.h"
#include "gui/ki_kontroll.h"
#include "gui/messagebox.h"
#include "kelsys.h"
#include "keltool.h"
#include "player/ai_scripted.h"
#include "script/script.h"
#include "support/script_eval.h"
#include "support/tempdir.h"

namespace {

// Fixture for the company list with a scripted company in slot 5. It changes two process-wide
// settings, the program folder and the working directory, and TearDown puts both back.
class ScriptedAiList : public company_windows_test_t
{
protected:
	void SetUp() override
	{
		company_windows_test_t::SetUp();
		memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", KEL_BINARY_DIR);
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		// The tests name the script folder relatively as "addons/ai/", so the working directory
		// must be the temporary folder before a company is initialized.
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
		install_script_host();
		std::filesystem::create_directories(dir.file("addons/ai/counter"));
		// "save" hands back code that sets only `steps`. `resumed` is left out, so it begins at 0
		// in each new instance and counts the resumes of that instance alone.
		ASSERT_TRUE(dir.write("addons/ai/counter/ai.nut", R"(
steps <- 0
resumed <- 0
function step() { steps++ }
function resume_game(pl) { resumed++ }
function save() { return "steps <- " + steps }
)"));
	}

	void TearDown() override
	{
		destroy_all_win(true);
		world().remove_player(5);
		dr_chdir(saved_cwd);
		memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
		company_windows_test_t::TearDown();
	}

	// Yields null when the window found under the list's magic number is no ki_kontroll_t, so
	// callers check the result before using it.
	ki_kontroll_t *open_list()
	{
		EXPECT_TRUE(gui.open_dialog_window(DIALOG_PLAYERS, company, (ptrdiff_t)wmagic_player_list, scr_coord(272, 160)));
		return dynamic_cast<ki_kontroll_t *>(win_get_magic((ptrdiff_t)wmagic_player_list));
	}

	temp_dir_t dir;
	char saved_program_dir[sizeof(env_t::program_dir)];
	char saved_cwd[4096] = "";
};

} // namespace


TEST_F(ScriptedAiList, SwitchingTheAiOnReloadsItsScriptInASingleGame)
{
	const struct { bool network; bool reloads; } cases[] = { { false, true }, { true, false } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.network ? "network game" : "single game");
		ASSERT_EQ(world().init_new_player(5, 4), nullptr);
		ai_scripted_t *ai = dynamic_cast<ai_scripted_t *>(world().get_player(5));
		ASSERT_NE(ai, nullptr);
		ASSERT_EQ(ai->init("addons/ai/", "counter"), nullptr);
		ai->set_active(true);
		ai->step();
		ai->step();
		// The company is switched off so that the checkbox below switches it on again.
		ai->set_active(false);
		script_vm_t *before = ai->get_script();

		ki_kontroll_t *list = open_list();
		ASSERT_NE(list, nullptr);
		list->update_data();
		ASSERT_TRUE(list->is_shown(&list->active_checkbox(5)));
		// The flag is set only around the click, so that opening the list and the checks run as in
		// a single game.
		env_t::networkmode = c.network;
		list->active_checkbox(5).notify_listeners(value_t(0));
		env_t::networkmode = false;

		EXPECT_EQ(ai->get_script() != before, c.reloads);
		// Both cases give 2: the network game keeps the instance that stepped twice, while the
		// reloaded script starts at 0 and gets "steps <- 2" from the saved data.
		EXPECT_EQ(script_int(ai->get_script(), "steps"), 2);
		EXPECT_EQ(script_int(ai->get_script(), "resumed"), c.reloads ? 1 : 0);
		destroy_all_win(true);
		// Slot 5 must be free again, as the next case creates its company there.
		world().remove_player(5);
	}
}


// A script whose file went bad keeps running, and the player is told.
TEST_F(ScriptedAiList, AFailedReloadIsShownAndKeepsTheScript)
{
	ASSERT_EQ(world().init_new_player(5, 4), nullptr);
	ai_scripted_t *ai = dynamic_cast<ai_scripted_t *>(world().get_player(5));
	ASSERT_NE(ai, nullptr);
	ASSERT_EQ(ai->init("addons/ai/", "counter"), nullptr);
	ai->set_active(false);
	script_vm_t *before = ai->get_script();
	// The company already runs the good script; only a reload reads this text, which does not
	// compile.
	ASSERT_TRUE(dir.write("addons/ai/counter/ai.nut", "function {"));
	ki_kontroll_t *list = open_list();
	ASSERT_NE(list, nullptr);
	list->update_data();
	// Counted with the list already open, so only windows opened by the click raise the number.
	const int open = win_get_open_count();
	list->active_checkbox(5).notify_listeners(value_t(0));
	EXPECT_EQ(ai->get_script(), before);
	// the news, beside the window of the compile error
	EXPECT_GT(win_get_open_count(), open);
	EXPECT_NE(dynamic_cast<news_img *>(win_get_top()), nullptr);
}

#endif
