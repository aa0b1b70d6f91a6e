// The option windows of the build tools in the running game on the demo
// pakset: the road, signal and way-object tools chosen with ctrl held open
// their windows, a road built after a mode was chosen has that mode, and the
// goods shed of the rail palette opens the direction chooser, whose button
// chooses the station tool in that layout.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include <SDL.h>

#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "descriptor/way_desc.h"
#include "display/kelgraph.h"
#include "gui/kelwin.h"
#include "gui/overtaking_mode.h"
#include "gui/signal_spacing.h"
#include "gui/simple_number_input.h"
#include "gui/station_building_select.h"
#include "gui/tool_selector.h"
#include "kelmenu.h"
#include "kelticker.h"
#include "keltool_roadsign.h"
#include "keltool_station.h"
#include "keltool_way.h"
#include "keltool_wayobj.h"
#include "kelworld.h"
#include "support/game_harness.h"

namespace {

class ToolOptionsGameTest : public game_harness_t
{
protected:
	// The first tool of an open palette that passes the test.
	static tool_t *find_tool(const toolbar_t *bar, const std::function<bool(tool_t *)> &test)
	{
		const tool_selector_t *sel = dynamic_cast<const tool_selector_t *>(bar->get_tool_selector());
		if(!sel) {
			return nullptr;
		}
		for(const tool_selector_t::tool_data_t &data : sel->get_tools()) {
			if(data.tool && test(data.tool)) {
				return data.tool;
			}
		}
		return nullptr;
	}

	// Opens a palette and clicks a tool's icon in it with ctrl held.
	void ctrl_click(toolbar_t *bar, tool_t *tool)
	{
		const scr_coord at = tool_icon_pos(bar, tool);
		EXPECT_GE(at.x, 0) << "the tool is not in its palette";
		SDL_SetModState(KMOD_LCTRL);
		click_at(at);
		step_frames(2);
		SDL_SetModState(KMOD_NONE);
		step_frames(1);
	}

	// Moves a window to the lower right corner, out of the palettes' way.
	static void move_aside(gui_frame_t *win)
	{
		const scr_size size = win->get_windowsize();
		win_set_pos(win, display_get_width() - size.w - 10, display_get_height() - size.h - 40);
	}

	void clear_screen()
	{
		world()->set_pause(true);
		destroy_all_win(false);
		ticker::clear_ticker();
		step_frames(2);
	}
};

} // namespace


// The road tool chosen with ctrl opens the road configuration; "oneway"
// there goes into the tool, and the road the player then builds is one-way.
// The signal and the overhead-line tools open their spacing windows.
TEST_F(ToolOptionsGameTest, CtrlChosenToolsOpenTheirOptionWindows)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		clear_screen();
		toolbar_t *roads = palette("Road tools");
		ASSERT_NE(roads, nullptr);
		open_palette(roads);
		tool_build_way_t *road_tool = dynamic_cast<tool_build_way_t *>(find_tool(roads, [](tool_t *t) {
			tool_build_way_t *w = dynamic_cast<tool_build_way_t *>(t);
			return w && t->get_id() == (TOOL_BUILD_WAY | GENERAL_TOOL) && w->get_waytype() == road_wt;
		}));
		ASSERT_NE(road_tool, nullptr) << "no road in the road palette";
		ctrl_click(roads, road_tool);
		ASSERT_EQ(world()->get_tool(world()->get_active_player_nr()), road_tool);
		overtaking_mode_frame_t *options = dynamic_cast<overtaking_mode_frame_t *>(window((ptrdiff_t)road_tool));
		ASSERT_NE(options, nullptr) << "no road configuration";
		EXPECT_TRUE(options->get_avoid_cityroad().is_visible());
		// the click that chose the tool goes to nothing in the new window
		EXPECT_EQ(road_tool->overtaking_mode, twoway_mode);
		EXPECT_TRUE(options->get_mode_button(2).pressed);
		click_at(component_pos(options, options->get_mode_button(1)));
		step_frames(2);
		EXPECT_EQ(road_tool->overtaking_mode, oneway_mode);
		EXPECT_TRUE(options->get_mode_button(1).pressed);
		EXPECT_FALSE(screenshot("game_road_configuration.bmp").empty());
		move_aside(options);

		// the road, built with two clicks on free land
		const koord from = free_row(4);
		ASSERT_NE(from, koord::invalid);
		look_at(from + koord(2, 0));
		click_at(surface(from));
		step_frames(2);
		click_at(surface(from + koord(3, 0)));
		step_frames(3);
		for(sint16 i = 0; i < 4; i++) {
			const grund_t *gr = world()->lookup(surface(from + koord(i, 0)));
			ASSERT_NE(gr, nullptr);
			const strasse_t *road = static_cast<const strasse_t *>(gr->get_weg(road_wt));
			ASSERT_NE(road, nullptr) << "no road on square " << i;
			EXPECT_EQ(road->get_overtaking_mode(), oneway_mode) << i;
		}
		toolbar_t *rails = palette("Rail tools");
		ASSERT_NE(rails, nullptr);
		open_palette(rails);
		tool_t *signals = find_tool(rails, [](tool_t *t) { return dynamic_cast<tool_build_roadsign_t *>(t) != nullptr; });
		ASSERT_NE(signals, nullptr) << "no signal in the rail palette";
		ctrl_click(rails, signals);
		gui_frame_t *spacing = window((ptrdiff_t)signals);
		ASSERT_NE(dynamic_cast<signal_spacing_frame_t *>(spacing), nullptr) << "no signal spacing window";
		// the road tool was put away: its window went with it
		EXPECT_EQ(window((ptrdiff_t)road_tool), nullptr);
		move_aside(spacing);

		tool_t *wires = find_tool(rails, [](tool_t *t) {
			return t->get_id() == (TOOL_BUILD_WAYOBJ | GENERAL_TOOL);
		});
		ASSERT_NE(wires, nullptr) << "no overhead line in the rail palette";
		ctrl_click(rails, wires);
		EXPECT_NE(dynamic_cast<wayobj_spacing_frame_t *>(window((ptrdiff_t)wires)), nullptr) << "no spacing window";
		// the signal tool was put away: its window went with it
		EXPECT_EQ(window((ptrdiff_t)signals), nullptr);
		EXPECT_FALSE(screenshot("game_wayobj_spacing.bmp").empty());
	});
}


// The goods shed chosen with ctrl is not chosen itself: it opens the
// direction chooser with a preview of each of its four layouts; "nord"
// chooses the station tool for the shed facing north and closes the window.
TEST_F(ToolOptionsGameTest, TheGoodsShedAsksForItsDirection)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		clear_screen();
		toolbar_t *rails = palette("Rail tools");
		ASSERT_NE(rails, nullptr);
		open_palette(rails);
		tool_t *shed = find_tool(rails, [](tool_t *t) {
			return dynamic_cast<tool_build_station_t *>(t) && t->default_param && strcmp(t->default_param, "FreightShed") == 0;
		});
		ASSERT_NE(shed, nullptr) << "no goods shed in the rail palette";
		tool_t *before = world()->get_tool(world()->get_active_player_nr());
		ctrl_click(rails, shed);
		EXPECT_EQ(world()->get_tool(world()->get_active_player_nr()), before);
		station_building_select_t *chooser =
			dynamic_cast<station_building_select_t *>(window(wmagic_station_building_select));
		ASSERT_NE(chooser, nullptr) << "no direction chooser";
		ASSERT_EQ(chooser->get_layout_count(), 4);
		EXPECT_FALSE(screenshot("game_station_direction.bmp").empty());

		click_at(component_pos(chooser, chooser->get_button(2)));
		step_frames(2);
		tool_build_station_t &station = station_building_select_t::tool();
		EXPECT_EQ(world()->get_tool(world()->get_active_player_nr()), &station);
		ASSERT_NE(station.default_param, nullptr);
		EXPECT_STREQ(station.default_param, "FreightShed,2");
		EXPECT_EQ(window(wmagic_station_building_select), nullptr);

		// without ctrl the shed is chosen as it is
		click_at(tool_icon_pos(rails, shed));
		step_frames(2);
		EXPECT_EQ(world()->get_tool(world()->get_active_player_nr()), shed);
		EXPECT_EQ(window(wmagic_station_building_select), nullptr);
	});
}
