// The notes a save and a load leave on the screen, in the language the
// player chose: the game is saved through the menu bar's "Speichern" under a
// typed name and loaded back through "Laden", and the information window of
// each reads in English or in German.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "gui/kelwin.h"
#include "gui/loadsave_frame.h"
#include "keltool.h"
#include "kelworld.h"
#include "support/game_harness.h"

namespace {

class SaveTextsGameTest : public game_harness_t
{
protected:
	loadsave_frame_t *chooser(ptrdiff_t magic) { return dynamic_cast<loadsave_frame_t *>(window(magic)); }

	// The centre of a component of the chooser's file list on the screen.
	scr_coord row_pos(loadsave_frame_t *win, const gui_component_t &comp)
	{
		const scr_coord in_pane = component_pos(win, comp);
		const scr_coord pane = win->get_file_pane().get_pos();
		return scr_coord((sint16)(in_pane.x + pane.x), (sint16)(in_pane.y + pane.y));
	}

	bool shows(const std::string &text) const
	{
		const std::vector<std::string> texts = message_texts();
		return std::find(texts.begin(), texts.end(), text) != texts.end();
	}

	std::string shown() const
	{
		std::string all;
		for(const std::string &t : message_texts()) {
			all += "[" + t + "] ";
		}
		return all;
	}
};


TEST_F(SaveTextsGameTest, TheSaveAndTheLoadAreToldInThePlayersLanguage)
{
	const struct
	{
		const char *lang;
		const char *saved;
		const char *loaded;
	} cases[] = {
		{ "en", "The game\nwas saved!\n", "The game\nwas loaded!\n" },
		{ "de", "Spielstand wurde\ngespeichert!\n", "Spielstand wurde\ngeladen!\n" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.lang);
		in_own_process([&] {
			ASSERT_TRUE(start_in_language(c.lang));
			destroy_all_win(false);
			step_frames(1);

			ASSERT_TRUE(press_menu_bar_tool(tool_t::dialog_tool[DIALOG_SAVE]));
			ASSERT_NE(chooser(wmagic_save), nullptr);
			for(const char ch : std::string("told")) {
				key(ch);
			}
			step_frames(1);
			key(SDLK_RETURN);
			step_frames(2);
			ASSERT_TRUE(std::filesystem::exists(user_dir() + "save/told.sve"));
			EXPECT_TRUE(shows(c.saved)) << shown();
			EXPECT_FALSE(screenshot((std::string("game_saved_") + c.lang + ".bmp").c_str()).empty());
			destroy_all_win(false);
			step_frames(1);

			ASSERT_TRUE(press_menu_bar_tool(tool_t::dialog_tool[DIALOG_LOAD]));
			loadsave_frame_t *load = chooser(wmagic_load);
			ASSERT_NE(load, nullptr);
			const auto &rows = load->get_rows();
			const auto row = std::find_if(rows.begin(), rows.end(), [](const auto &r) {
				return r.kind == savegame_frame_t::dir_entry_t::ROW_FILE && r.file_button &&
					std::string(r.file_button->get_text()) == "told";
			});
			ASSERT_NE(row, rows.end()) << "the chooser lists the saved game";
			click_at(row_pos(load, *row->file_button));
			step_frames(2);
			EXPECT_TRUE(world()->get_load_error().empty()) << world()->get_load_error();
			EXPECT_TRUE(shows(c.loaded)) << shown();
		});
	}
}

} // namespace
