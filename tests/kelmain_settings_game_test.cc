// The settings window in the running game on the demo pakset: opened from
// the menu bar and from the new-world window, what it shows of a running
// world and what closing it and its two refill buttons leave in the
// settings.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "gui/kelwin.h"
#include "gui/settings_frame.h"
#include "gui/welt.h"
#include "keltool.h"
#include "kelworld.h"
#include "network/network_socket_list.h"
#include "support/game_harness.h"
#include "support/settings_rows.h"

namespace {

using settings_rows::has_label;
using settings_rows::input;

bool has_checkbox(settings_stats_t &tab, const char *key)
{
	return settings_rows::checkbox(tab, key) != nullptr;
}


class SettingsGameTest : public game_harness_t
{
protected:
	// Clicks the settings button of the menu bar.
	bool press_settings_tool()
	{
		tool_t *tool = tool_t::dialog_tool[DIALOG_SETTINGS];
		const scr_coord at = tool ? tool_icon_pos(tool_t::toolbar_tool[0], tool) : scr_coord(-1, -1);
		EXPECT_GE(at.x, 0) << "the menu bar has no settings button";
		if(at.x < 0) {
			return false;
		}
		click_at(at);
		step_frames(2);
		return true;
	}

	settings_frame_t *settings_window() const { return dynamic_cast<settings_frame_t *>(window(wmagic_settings)); }
};


// The menu bar's button opens the window on the running world's settings,
// each tab can be shown, and the close gadget closes it.
TEST_F(SettingsGameTest, TheMenuBarOpensTheWindowOnTheRunningWorld)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		step_frames(1);
		ASSERT_TRUE(press_settings_tool());
		settings_frame_t *w = settings_window();
		ASSERT_NE(w, nullptr);
		EXPECT_EQ(w->get_tabs().get_count(), 6u);
		for(int i = 0; i < 6; i++) {
			w->get_tabs().set_active_tab_index(i);
			step_frames(1);
			const std::string name = "game_settings_tab" + std::to_string(i) + ".bmp";
			EXPECT_FALSE(screenshot(name.c_str()).empty());
		}
		// the button again only tops it
		ASSERT_TRUE(press_settings_tool());
		EXPECT_EQ(settings_window(), w);
		destroy_win(wmagic_settings);
		step_frames(1);
		EXPECT_EQ(settings_window(), nullptr);

		// a network client may not edit the settings
		env_t::networkmode = true;
		env_t::server = 0;
		ASSERT_TRUE(press_settings_tool());
		EXPECT_EQ(settings_window(), nullptr);
		env_t::networkmode = false;
	});
}


// The new-world window's "Setting" opens the window on the settings of the
// next world and closes it again.
TEST_F(SettingsGameTest, TheNewWorldWindowOpensAndClosesIt)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		welt_gui_t *new_world = open_new_world_window();
		click_at(component_pos(new_world, new_world->get_settings_button()));
		step_frames(2);
		settings_frame_t *w = settings_window();
		ASSERT_NE(w, nullptr);
		EXPECT_TRUE(new_world->get_settings_button().pressed);
		// the rows of a new world are there
		EXPECT_TRUE(has_label(w->get_general(), "starting_year"));
		EXPECT_TRUE(has_label(w->get_climates(), "Water level"));
		top_win(new_world);
		step_frames(1);
		click_at(component_pos(new_world, new_world->get_settings_button()));
		step_frames(2);
		EXPECT_EQ(settings_window(), nullptr);
		EXPECT_FALSE(new_world->get_settings_button().pressed);
	});
}


// Opened on a running world: the rows of a new map are missing and their
// fields stay; the untouched climate rows keep their values; the other rows
// are written back clamped.
TEST_F(SettingsGameTest, ARunningWorldKeepsTheFieldsOfItsMap)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		settings_t &s = world()->get_settings();
		s.set_starting_year(1955);
		s.set_starting_month(4);
		s.set_beginner_mode(true);
		s.set_river_number(2000);
		s.set_river_max_length(9000);
		s.set_max_mountain_height(1234);
		s.set_map_roughness(0.77);
		s.set_climate_border(desert_climate, 90);
		s.set_used_vehicle_reduction(5000);
		const settings_t before = s;
		ASSERT_TRUE(press_settings_tool());
		settings_frame_t *w = settings_window();
		ASSERT_NE(w, nullptr);
		EXPECT_FALSE(has_label(w->get_general(), "starting_year"));
		EXPECT_FALSE(has_label(w->get_general(), "starting_month"));
		EXPECT_FALSE(has_checkbox(w->get_economy(), "first_beginner"));
		settings_climates_stats_t &climates = w->get_climates();
		// rows 5 to 13, 17 and 22
		EXPECT_EQ(climates.number_inputs.get_count(), 8u);
		EXPECT_EQ(climates.checkboxes.get_count(), 2u);
		EXPECT_EQ(climates.labels.get_count(), 9u);
		for(const char *key : { "Water level", "Mountain height", "Map roughness", "Number of rivers",
		                        "forest_base_size", "tree_climates" }) {
			EXPECT_FALSE(has_label(climates, key)) << key;
		}
		EXPECT_TRUE(has_label(climates, "max_no_of_trees_on_square"));
		destroy_win(wmagic_settings);
		step_frames(1);
		EXPECT_EQ(s.get_starting_year(), 1955);
		EXPECT_EQ(s.get_starting_month(), 4);
		EXPECT_TRUE(s.get_beginner_mode());
		EXPECT_EQ(s.get_river_number(), 2000);
		EXPECT_EQ(s.get_river_max_length(), 9000);
		EXPECT_EQ(s.get_max_mountain_height(), 1234);
		EXPECT_EQ(s.get_map_roughness(), 0.77);
		EXPECT_EQ(s.get_climate_border(desert_climate), 90);
		EXPECT_EQ(s.get_climate_border(arctic_climate), before.get_climate_border(arctic_climate));
		// the other rows are written back within their limits
		EXPECT_EQ(s.get_used_vehicle_reduction(), 1000);
	});
}


// On a server with a client playing, nothing would send changed game
// settings to the client: their rows are shown but cannot be edited, and
// closing leaves them as they were; the user's own rows still apply.
TEST_F(SettingsGameTest, AServerWithPlayingClientsShowsTheGameSettingsOnly)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		settings_t &s = world()->get_settings();
		s.set_used_vehicle_reduction(5000);
		env_t::autosave = 13;
		env_t::server = 13353;
		socket_list_t::add_server(100);
		socket_list_t::add_client(101);
		socket_list_t::change_state(1, socket_info_t::playing);
		ASSERT_GT(socket_list_t::get_playing_clients(), 0u);
		ASSERT_TRUE(press_settings_tool());
		settings_frame_t *w = settings_window();
		ASSERT_NE(w, nullptr);
		gui_numberinput_t *reduction = input(w->get_economy(), "used_vehicle_reduction");
		ASSERT_NE(reduction, nullptr);
		EXPECT_FALSE(reduction->is_enabled());
		gui_numberinput_t *autosave = input(w->get_general(), "autosave");
		ASSERT_NE(autosave, nullptr);
		EXPECT_TRUE(autosave->is_enabled());
		destroy_win(wmagic_settings);
		EXPECT_EQ(s.get_used_vehicle_reduction(), 5000);
		EXPECT_EQ(env_t::autosave, 12);
		socket_list_t::reset();
		env_t::server = 0;
	});
}


// "Kelvconf.tab" without any configuration file gives the defaults and keeps
// the map's own fields; "Default.sve" without the file keeps the settings
// and drops the edits.
TEST_F(SettingsGameTest, TheRefillButtons)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		settings_t &s = world()->get_settings();
		const sint32 size_x = s.get_size_x(), map_number = s.get_map_number();
		s.set_climate_border(temperate_climate, 11);
		s.set_traffic_level(3);
		s.set_max_route_steps(12345);
		ASSERT_TRUE(press_settings_tool());
		settings_frame_t *w = settings_window();
		ASSERT_NE(w, nullptr);

		// no "default.sve" in the user folder
		std::remove((user_dir() + "default.sve").c_str());
		gui_numberinput_t *steps = input(w->get_routing(), "max_route_steps");
		ASSERT_NE(steps, nullptr);
		steps->set_value(777);
		click_at(component_pos(w, w->get_load_default_button()));
		step_frames(2);
		steps = input(w->get_routing(), "max_route_steps");
		ASSERT_NE(steps, nullptr);
		EXPECT_EQ(steps->get_value(), 12345);
		EXPECT_EQ(s.get_max_route_steps(), 12345);

		// the demo pakset and the user bring no configuration file
		const settings_t defaults;
		env_t::autosave = 5;
		click_at(component_pos(w, w->get_reload_config_button()));
		step_frames(2);
		EXPECT_EQ(s.get_traffic_level(), defaults.get_traffic_level());
		EXPECT_EQ(s.get_max_route_steps(), defaults.get_max_route_steps());
		EXPECT_EQ(env_t::autosave, 0);
		EXPECT_EQ(s.get_size_x(), size_x);
		EXPECT_EQ(s.get_map_number(), map_number);
		EXPECT_EQ(s.get_climate_border(temperate_climate), 11);
		steps = input(w->get_routing(), "max_route_steps");
		ASSERT_NE(steps, nullptr);
		EXPECT_EQ(steps->get_value(), defaults.get_max_route_steps());
		destroy_win(wmagic_settings);
	});
}

} // namespace
