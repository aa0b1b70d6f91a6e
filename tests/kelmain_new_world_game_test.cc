// New worlds in the running game on the demo pakset: the new-world window
// with its climate window and height map chooser, a world made from a
// height map, and the enlarge-map window growing the running world.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "gui/climates.h"
#include "gui/enlarge_map_frame_t.h"
#include "gui/kelwin.h"
#include "gui/load_relief_frame.h"
#include "gui/welt.h"
#include "heightmapimg/height_map_image.h"
#include "keltool.h"
#include "kelmenu.h"
#include "kelworld.h"
#include "support/game_harness.h"
#include "support/tempdir.h"

namespace {

// Both helpers click at screen positions worked out from the live windows and then step two
// frames, so a test looks at the windows only after the game has had time to handle the click.
class NewWorldGameTest : public game_harness_t
{
protected:
	void press(const gui_frame_t *win, const gui_component_t &comp)
	{
		click_at(component_pos(win, comp));
		step_frames(2);
	}

	// Chooses a dialog tool of the special tools as a player does.
	bool press_special_tool(uint16 dialog)
	{
		toolbar_t *bar = palette("Special tools");
		EXPECT_NE(bar, nullptr);
		// EXPECT_ does not leave the function, and ASSERT_ cannot be used in one that returns
		// bool. The explicit return keeps the null bar from being used and lets the caller's
		// ASSERT_TRUE end the test.
		if(!bar) {
			return false;
		}
		open_palette(bar);
		const scr_coord at = tool_icon_pos(bar, tool_t::dialog_tool[dialog]);
		EXPECT_GE(at.x, 0) << "the special tools have no dialog tool " << dialog;
		// A negative x means the palette shows no icon for the tool, so there is nothing to click.
		if(at.x < 0) {
			return false;
		}
		click_at(at);
		step_frames(2);
		return true;
	}
};


TEST_F(NewWorldGameTest, AHeightMapChosenInTheNewWorldWindowMakesTheWorld)
{
	// The ASSERT_ macros in here return from the lambda only, not from the test around it.
	in_own_process([&] {
		ASSERT_TRUE(start());
		namespace hmi = height_map_image;
		std::vector<uint32> pixels(80 * 48);
		// The grey depends on the column alone: pixel 85 is column 5 of the second row and gets
		// grey 10. Each row therefore climbs from 0 in the west to 158 in column 79, which the
		// height comparison at the end relies on.
		for(size_t i = 0; i < pixels.size(); i++) {
			const uint32 grey = (uint32)(i % 80) * 2;
			pixels[i] = grey << 16 | grey << 8 | grey;
		}
		temp_dir_t scratch;
		ASSERT_TRUE(scratch.write("hill.ppm", hmi::ppm(80, 48, pixels)));
		// The chooser lists this file as "maps/hill.ppm", so it has to lie there before the window
		// is opened.
		std::filesystem::create_directories(user_dir() + "maps");
		std::filesystem::copy_file(scratch.file("hill.ppm"), user_dir() + "maps/hill.ppm");

		welt_gui_t *new_world = open_new_world_window();

		press(new_world, new_world->get_climate_button());
		ASSERT_NE(dynamic_cast<climate_gui_t *>(window(wmagic_climates)), nullptr);
		EXPECT_TRUE(new_world->get_climate_button().pressed);
		EXPECT_FALSE(screenshot("new_world_and_climates.bmp").empty());
		// The same button closes the climate window again.
		press(new_world, new_world->get_climate_button());
		EXPECT_EQ(window(wmagic_climates), nullptr);

		// Clicks go to a place on the screen, so the window is brought to the front before its
		// next button is pressed.
		top_win(new_world);
		step_frames(1);
		press(new_world, new_world->get_relief_button());
		load_relief_frame_t *chooser = dynamic_cast<load_relief_frame_t *>(window(wmagic_load));
		ASSERT_NE(chooser, nullptr);
		step_frames(1);
		// Points at a row held by the chooser, so it is used up before the chooser is closed
		// further down.
		const savegame_frame_t::dir_entry_t *hill = nullptr;
		for(const savegame_frame_t::dir_entry_t &row : chooser->get_rows()) {
			if(row.kind == savegame_frame_t::dir_entry_t::ROW_FILE && row.path == "maps/hill.ppm") {
				hill = &row;
				EXPECT_EQ(*row.info_text, "80 x 48");
			}
		}
		ASSERT_NE(hill, nullptr);
		EXPECT_FALSE(screenshot("height_map_chooser.bmp").empty());
		// The row's button lies inside the file pane, so the pane's own offset is added to the
		// position.
		click_at(component_pos(chooser, *hill->file_button) + chooser->get_file_pane().get_pos());
		step_frames(2);
		EXPECT_TRUE(new_world->is_heightfield_loaded());
		EXPECT_EQ(env_t::default_settings.get_size_x(), 80);
		EXPECT_EQ(new_world->get_width_input().get_value(), 80);
		// The preview keeps the image's proportions: at a width of 62 the height is 62 * 48 / 80 =
		// 37.2, cut to 37.
		EXPECT_EQ(new_world->get_preview_size(), scr_size(62, 37));
		destroy_win(wmagic_load);
		step_frames(1);

		press(new_world, new_world->get_start_game_button());
		step_frames(2);
		EXPECT_EQ(window(wmagic_new_world), nullptr);
		EXPECT_EQ(world()->get_size(), koord(80, 48));
		// the image rises from west to east
		EXPECT_LE(world()->lookup_hgt(koord(2, 20)), world()->lookup_hgt(koord(78, 20)));
	});
}


TEST_F(NewWorldGameTest, TheEnlargeMapWindowGrowsTheRunningWorld)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		// Heights belong to the corners of tiles, so 64 tiles need 65 values each way. They are
		// stored row by row: corner (3, 2) is entry 2 * 65 + 3 = 133.
		std::vector<sint8> old_grid;
		for(sint16 y = 0; y <= 64; y++) {
			for(sint16 x = 0; x <= 64; x++) {
				old_grid.push_back(world()->lookup_hgt(koord(x, y)));
			}
		}
		ASSERT_TRUE(press_special_tool(DIALOG_ENLARGE_MAP));
		enlarge_map_frame_t *w = dynamic_cast<enlarge_map_frame_t *>(window(wmagic_enlarge_map));
		ASSERT_NE(w, nullptr);
		w->get_width_input().set_value(128);
		// The number was set by code and not typed, so the window is told of the change by hand.
		w->action_triggered(&w->get_width_input(), value_t(128));
		step_frames(1);
		EXPECT_FALSE(screenshot("enlarge_map.bmp").empty());
		press(w, w->get_start_button());
		step_frames(2);
		EXPECT_EQ(window(wmagic_enlarge_map), nullptr);
		// Only the width was edited, so the height stays 64. The test stops here on a wrong size,
		// before heights are compared.
		ASSERT_EQ(world()->get_size(), koord(128, 64));
		// the old map stays, away from the seams where the new land is tied
		// to it and the coast is tidied again
		for(sint16 y = 0; y < 44; y++) {
			// Ending at 43 leaves a margin of 20 tiles to the old edge at 64.
			for(sint16 x = 0; x < 44; x++) {
				EXPECT_EQ(world()->lookup_hgt(koord(x, y)), old_grid[(size_t)y * 65 + x]) << x << "," << y;
			}
		}
	});
}


TEST_F(NewWorldGameTest, TheClimatesToolOpensTheWindowOnTheRunningWorld)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		ASSERT_TRUE(press_special_tool(DIALOG_CLIMATES));
		climate_gui_t *w = dynamic_cast<climate_gui_t *>(window(wmagic_climates));
		ASSERT_NE(w, nullptr);
		w->get_river_number().set_value(7);
		w->action_triggered(&w->get_river_number(), value_t(7));
		// The edit must reach the settings of the running world at once, without closing the
		// window.
		EXPECT_EQ(world()->get_settings().get_river_number(), 7);
	});
}

} // namespace
