// The options windows in the running game on the demo pakset: the menu
// bar's button opens the options menu, its buttons open the sound, display
// and language windows, the jump-to window moves the view, and a font
// chosen in the font chooser rebuilds every open window.

#include <gtest/gtest.h>

#include <string>

#include "dataobj/environment.h"
#include "display/kelgraph_text.h"
#include "display/viewport.h"
#include "gui/colors.h"
#include "gui/jump_frame.h"
#include "gui/kelwin.h"
#include "gui/loadfont_frame.h"
#include "gui/optionen.h"
#include "gui/sound_frame.h"
#include "gui/sprachengui.h"
#include "kelmenu.h"
#include "keltool.h"
#include "kelworld.h"
#include "support/game_harness.h"

namespace {

class OptionsWindowsGame : public game_harness_t
{
protected:
	optionen_gui_t *open_options_menu()
	{
		tool_t *tool = tool_t::dialog_tool[DIALOG_OPTIONS];
		const scr_coord at = tool ? tool_icon_pos(tool_t::toolbar_tool[0], tool) : scr_coord(-1, -1);
		EXPECT_GE(at.x, 0) << "the menu bar has no options button";
		if(at.x < 0) {
			return nullptr;
		}
		click_at(at);
		step_frames(2);
		return dynamic_cast<optionen_gui_t *>(window(wmagic_options));
	}

	void press(gui_frame_t *win, const gui_component_t &comp)
	{
		click_at(component_pos(win, comp));
		step_frames(2);
	}
};

} // namespace


TEST_F(OptionsWindowsGame, TheMenuOpensTheSettingsWindowsAndAFontRebuildsThem)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		step_frames(1);

		optionen_gui_t *menu = open_options_menu();
		ASSERT_NE(menu, nullptr) << "no options menu";
		EXPECT_EQ(win_get_pos(menu), scr_coord(240, 120));
		EXPECT_FALSE(screenshot("game_options_menu.bmp").empty());

		const struct { int button; ptrdiff_t magic; const char *picture; } windows[] = {
			{ optionen_gui_t::BUTTON_SOUND, wmagic_sound, "game_options_sound.bmp" },
			{ optionen_gui_t::BUTTON_DISPLAY, wmagic_display_options, "game_options_display.bmp" },
			{ optionen_gui_t::BUTTON_LANGUAGE, wmagic_language, "game_options_language.bmp" },
		};
		for(const auto &w : windows) {
			menu = dynamic_cast<optionen_gui_t *>(window(wmagic_options));
			ASSERT_NE(menu, nullptr);
			top_win(menu);
			step_frames(1);
			press(menu, menu->get_button(w.button));
			gui_frame_t *opened = window(w.magic);
			ASSERT_NE(opened, nullptr) << w.picture;
			EXPECT_FALSE(screenshot(w.picture).empty());
		}
		EXPECT_NE(dynamic_cast<sound_frame_t *>(window(wmagic_sound)), nullptr);
		EXPECT_NE(dynamic_cast<sprachengui_t *>(window(wmagic_language)), nullptr);
		auto *display = dynamic_cast<color_gui_t *>(window(wmagic_display_options));
		ASSERT_NE(display, nullptr);
		// The frame rate is measured over the last 32 frames in whole
		// milliseconds, so it reaches 512000 / 16 a second: its label holds
		// every rate it can show (a four-digit one once came out cut).
		for(const char *shown : { " 999 fps*", " 1000 fps", " 32000 fps*" }) {
			EXPECT_LE((sint32)proportional_string_width(shown), (sint32)display->get_fps_label().get_size().w) << shown;
		}
		win_set_pos(display, 10, 40);
		win_set_pos(window(wmagic_language), 480, 300);
		step_frames(1);

		// the font chooser from the display settings; a font and Ok
		top_win(display);
		step_frames(1);
		press(display, display->get_button(color_gui_t::FONT));
		auto *fonts = dynamic_cast<loadfont_frame_t *>(window(wmagic_font));
		ASSERT_NE(fonts, nullptr) << "no font chooser";
		const savegame_frame_t::dir_entry_t *cyr = nullptr;
		for(const auto &row : fonts->get_rows()) {
			if(row.kind == savegame_frame_t::dir_entry_t::ROW_FILE &&
			   row.path.find("cyr.bdf") != std::string::npos) {
				cyr = &row;
			}
		}
		ASSERT_NE(cyr, nullptr) << "the program's fonts are not listed";
		const std::string path = cyr->path;
		fonts->action_triggered(cyr->file_button, value_t(0));
		EXPECT_EQ(std::string(env_t::fontname.c_str()), path);
		press(fonts, fonts->get_ok_button());
		step_frames(3);
		EXPECT_EQ(std::string(env_t::fontname.c_str()), path);
		EXPECT_TRUE(loadfont_frame_t::old_fontname.empty());
		// "Ok" closed the chooser, and the rebuild kept the chosen font
		EXPECT_EQ(window(wmagic_font), nullptr);
		EXPECT_FALSE(screenshot("game_options_after_font.bmp").empty());
	});
}


TEST_F(OptionsWindowsGame, TheJumpToolCentresTheViewOnATypedTile)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		step_frames(1);
		tool_t *jump = tool_t::dialog_tool[DIALOG_JUMP];
		ASSERT_NE(jump, nullptr);
		world()->set_tool(jump, world()->get_active_player());
		step_frames(2);
		auto *w = dynamic_cast<jump_frame_t *>(window(wmagic_jump));
		ASSERT_NE(w, nullptr) << "no jump-to window";
		const koord size = world()->get_size();
		const koord target((sint16)(size.x / 2 + 3), (sint16)(size.y / 3));
		// where centring on the tile at its height puts the view
		viewport_t *view = world()->get_viewport();
		const koord before = view->get_world_position();
		view->change_world_position(koord3d(target, world()->min_hgt(target)));
		const koord expected = view->get_world_position();
		view->change_world_position(before);
		ASSERT_NE(expected, before);
		for(char c : std::to_string(target.x) + "," + std::to_string(target.y)) {
			key((int)c);
		}
		key(13);
		step_frames(2);
		EXPECT_EQ(view->get_world_position(), expected);
	});
}
