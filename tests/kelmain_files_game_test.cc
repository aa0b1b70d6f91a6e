// Saving and loading in the running game on the demo pakset: the menu bar's
// "Speichern" saves the world under a typed name, "Laden" lists that file
// first with its pakset and date and loads it back.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <SDL.h>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "display/viewport.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "gui/loadsave_frame.h"
#include "keltool.h"
#include "kelworld.h"
#include "support/game_harness.h"

namespace {

class FilesGameTest : public game_harness_t
{
protected:
	void type(const std::string &text)
	{
		for(const char c : text) {
			key(c);
		}
		step_frames(1);
	}

	// The centre of a component of the chooser's file list on the screen.
	scr_coord row_pos(loadsave_frame_t *win, const gui_component_t &comp)
	{
		const scr_coord in_pane = component_pos(win, comp);
		const scr_coord pane = win->get_file_pane().get_pos();
		return scr_coord((sint16)(in_pane.x + pane.x), (sint16)(in_pane.y + pane.y));
	}

	loadsave_frame_t *chooser(ptrdiff_t magic) { return dynamic_cast<loadsave_frame_t *>(window(magic)); }

	// The version and branch of a savegame's header.
	static void header_version(const std::string &path, uint32 &version, uint8 &branch)
	{
		loadsave_t file;
		version = 0;
		branch = 0;
		if(file.rd_open(path.c_str())) {
			version = file.get_version();
			branch = file.get_branch_version();
			file.close();
		}
	}
};


TEST_F(FilesGameTest, SaveUnderATypedNameAndLoadItBack)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		step_frames(1);
		const std::string saved = user_dir() + "save/mine.sve";

		ASSERT_TRUE(press_menu_bar_tool(tool_t::dialog_tool[DIALOG_SAVE]));
		loadsave_frame_t *save = chooser(wmagic_save);
		ASSERT_NE(save, nullptr);
		EXPECT_TRUE(tool_t::dialog_tool[DIALOG_SAVE]->is_selected());
		type("mine");
		EXPECT_STREQ(save->get_name_text(), "mine");
		EXPECT_FALSE(screenshot("game_save_chooser.bmp").empty());
		key(SDLK_RETURN);
		step_frames(2);
		EXPECT_EQ(window(wmagic_save), nullptr) << "Return saves and closes";
		ASSERT_TRUE(std::filesystem::exists(saved));
		EXPECT_STREQ(world()->get_settings().get_filename(), "save/mine.sve");
		uint32 version = 0;
		uint8 branch = 0;
		header_version(saved, version, branch);
		EXPECT_EQ(version, 120007u);
		EXPECT_EQ(branch, 21u);

		// A second save, "Readable by standard.", proposes the name and
		// writes the plain version; the next save the full one again.
		const struct
		{
			bool standard;
			uint8 branch;
		} saves[] = { { true, 0 }, { false, 21 } };
		for(const auto &s : saves) {
			SCOPED_TRACE(s.standard);
			ASSERT_TRUE(press_menu_bar_tool(tool_t::dialog_tool[DIALOG_SAVE]));
			save = chooser(wmagic_save);
			ASSERT_NE(save, nullptr);
			EXPECT_STREQ(save->get_name_text(), "mine");
			if(s.standard) {
				click_at(component_pos(save, save->get_standard_checkbox()));
				step_frames(1);
				EXPECT_TRUE(save->get_standard_checkbox().pressed);
			}
			click_at(component_pos(save, save->get_ok_button()));
			step_frames(2);
			EXPECT_EQ(window(wmagic_save), nullptr);
			header_version(saved, version, branch);
			EXPECT_EQ(version, 120007u);
			EXPECT_EQ(branch, s.branch);
			EXPECT_STREQ(env_t::savegame_version_str, "0.120.7.21");
		}

		// An older save of another name stands after it.
		std::filesystem::copy_file(saved, user_dir() + "save/older.sve");
		std::filesystem::last_write_time(user_dir() + "save/older.sve",
		                                 std::filesystem::last_write_time(saved) - std::chrono::hours(48));

		ASSERT_TRUE(press_menu_bar_tool(tool_t::dialog_tool[DIALOG_LOAD]));
		loadsave_frame_t *load = chooser(wmagic_load);
		ASSERT_NE(load, nullptr);
		EXPECT_FALSE(screenshot("game_load_chooser.bmp").empty());
		const button_t &old_data = load->get_old_data_checkbox();
		EXPECT_LE(gui_theme_t::gui_titlebar_height + old_data.get_pos().y + old_data.get_size().h,
		          load->get_windowsize().h)
			<< "the second check box stands inside the window";
		const auto &rows = load->get_rows();
		ASSERT_EQ(rows.size(), 3u) << "the section of the one folder and two files";
		ASSERT_EQ(rows[0].kind, savegame_frame_t::dir_entry_t::ROW_SECTION);
		EXPECT_FALSE(rows[0].info_label->is_visible());
		ASSERT_EQ(rows[1].kind, savegame_frame_t::dir_entry_t::ROW_FILE);
		EXPECT_STREQ(rows[1].file_button->get_text(), "mine");
		const std::string pak = env_t::objfilename.c_str();
		const std::string info = rows[1].info_label->get_text_pointer();
		EXPECT_EQ(info.rfind(pak.substr(0, pak.size() - 1) + " - 20", 0), 0u) << info;
		EXPECT_EQ(info.size(), pak.size() - 1 + 3 + 16) << info;
		EXPECT_STREQ(rows[2].file_button->get_text(), "older");

		click_at(row_pos(load, *rows[1].file_button));
		step_frames(2);
		EXPECT_EQ(window(wmagic_load), nullptr);
		EXPECT_TRUE(world()->get_load_error().empty()) << world()->get_load_error();
		EXPECT_STREQ(world()->get_settings().get_filename(), "save/mine.sve");
		EXPECT_TRUE(std::filesystem::exists(user_dir() + "save/_cached.xml"));
		EXPECT_FALSE(std::filesystem::exists(user_dir() + "save/_load_cached.xml"))
			<< "the choosers read the cache they wrote";
	});
}

} // namespace


// A game loaded from its file starts with the view where it was when the
// game was saved, not where the view of the game played before stood.
TEST_F(FilesGameTest, TheLoadedGameShowsTheViewItWasSavedWith)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		const koord saved_at(40, 20);
		const koord elsewhere(12, 50);
		look_at(saved_at);
		const koord seen = world()->get_viewport()->get_world_position();
		const std::string file = user_dir() + "save/view.sve";
		ASSERT_TRUE(world()->save(file.c_str(), loadsave_t::save_mode, env_t::savegame_version_str, false));
		look_at(elsewhere);
		ASSERT_NE(world()->get_viewport()->get_world_position(), seen);
		ASSERT_TRUE(world()->load(file.c_str())) << world()->get_load_error();
		step_frames(2);
		EXPECT_EQ(world()->get_viewport()->get_world_position(), seen);
	});
}
