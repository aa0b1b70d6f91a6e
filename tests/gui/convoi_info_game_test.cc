// The convoy windows in the running game on the demo pakset: a bus on a line
// between two stops, clicked with the query tool, opens its convoy window;
// the window's "Details" button opens the details window; a name typed into
// the window renames the bus when the window closes; its "Fahrplan" button
// opens the schedule editor, whose map clicks give the bus new stops, and
// the minimap's network mode shows the route it drives then.

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "display/viewport.h"
#include "descriptor/way_desc.h"
#include "gui/convoi_detail.h"
#include "gui/convoi_info.h"
#include "gui/components/reliefkarte.h"
#include "gui/kelwin.h"
#include "gui/map_frame.h"
#include "gui/gui_theme.h"
#include "gui/schedule_gui.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/frame_check.h"
#include "support/grass_band.h"
#include "support/harness_bus_line.h"
#include "utils/palette.h"
#include "vehicle/vehicle.h"

namespace {

class ConvoyWindowsGame : public game_harness_t
{
protected:
	static constexpr int LENGTH = 12;

	grund_t *ground(koord k) const { return world()->lookup(surface(k)); }

	convoihandle_t bus_line(koord west) { return build_harness_bus_line(world(), west, LENGTH, world()->get_player(0)); }

	// The game started on the demo pakset with no window open and the bus
	// line on a grass band whose west end is `west`.
	convoihandle_t start_with_bus_line(koord &west)
	{
		if(!start()) {
			ADD_FAILURE() << "the game did not start";
			return convoihandle_t();
		}
		destroy_all_win(false);
		west = find_grass_band(world(), LENGTH, 1);
		if(west == koord::invalid) {
			ADD_FAILURE() << "no grass band for the road";
			return convoihandle_t();
		}
		return bus_line(west);
	}
};

} // namespace


TEST_F(ConvoyWindowsGame, TheQueryToolOpensTheBusWindowAndItsDetails)
{
	in_own_process([&] {
		koord west;
		const convoihandle_t bus = start_with_bus_line(west);
		ASSERT_TRUE(bus.is_bound());
		// out of the depot and between the stops
		for(int frame = 0; frame < 8000; frame++) {
			step_frames(1);
			ASSERT_TRUE(bus.is_bound());
			const koord at = bus->get_pos().get_2d();
			if(bus->get_state() == convoi_t::DRIVING && at.x > west.x + 1 && at.x < west.x + 4) {
				break;
			}
		}
		ASSERT_EQ(bus->get_state(), convoi_t::DRIVING);
		world()->set_pause(true);
		const koord3d at = bus->get_pos();
		look_at(at.get_2d());
		world()->set_tool(tool_t::general_tool[TOOL_QUERY], world()->get_player(0));
		env_t::single_info = true;
		click_at(at);
		step_frames(3);
		auto *info = dynamic_cast<convoi_info_t *>(window((ptrdiff_t)wmagic_convoy_info + bus.get_id()));
		ASSERT_NE(info, nullptr) << "no convoy window opened";
		EXPECT_TRUE(info->is_line_shown());

		click_at(component_pos(info, info->get_button_details()));
		step_frames(3);
		auto *detail = dynamic_cast<convoi_detail_t *>(window((ptrdiff_t)wmagic_convoy_detail + bus.get_id()));
		ASSERT_NE(detail, nullptr) << "no details window opened";
		step_frames(1);
		EXPECT_TRUE(info->get_button_details().pressed);
		EXPECT_FALSE(screenshot("game_convoy_windows.bmp").empty());

		// a new name, typed and kept when the window closes
		click_at(component_pos(info, info->get_name_input()));
		step_frames(1);
		for(int i = 0; i < 20; i++) {
			key(SDLK_BACKSPACE);
		}
		for(const char *p = "harbour"; *p; p++) {
			key(*p);
		}
		step_frames(2);
		destroy_win((ptrdiff_t)wmagic_convoy_info + bus.get_id());
		step_frames(2);
		EXPECT_STREQ(bus->get_internal_name(), "harbour");
		EXPECT_STREQ(detail->get_name(), bus->get_name()) << "the details title follows the rename";
	});
}


TEST_F(ConvoyWindowsGame, TheScheduleEditorGetsStopsByMapClicksAndTheBusDrivesThem)
{
	in_own_process([&] {
		koord west;
		const convoihandle_t bus = start_with_bus_line(west);
		ASSERT_TRUE(bus.is_bound());
		player_t *company = world()->get_player(0);
		// a third stop between the line's two
		const koord middle = west + koord(7, 0);
		halthandle_t h = haltestelle_t::create(middle, company);
		ASSERT_NE(hausbauer_t::build_station_extension_depot(company, ground(middle)->get_pos(), 0,
			hausbauer_t::get_desc("BusStop"), &h), nullptr);
		step_frames(20);
		world()->set_pause(true);

		bus->open_info_window();
		step_frames(2);
		auto *info = dynamic_cast<convoi_info_t *>(window((ptrdiff_t)wmagic_convoy_info + bus.get_id()));
		ASSERT_NE(info, nullptr);
		click_at(component_pos(info, info->get_button_schedule()));
		step_frames(2);
		auto *editor = dynamic_cast<schedule_gui_t *>(window((ptrdiff_t)bus->get_schedule()));
		ASSERT_NE(editor, nullptr) << "no schedule editor opened";
		EXPECT_EQ(bus->get_state(), convoi_t::EDIT_SCHEDULE);
		destroy_win(info);
		step_frames(1);

		// both entries removed by clicks on their rows
		for(int i = 0; i < 2; i++) {
			click_at(component_pos(editor, editor->get_button(schedule_gui_t::BT_DEL)));
			step_frames(1);
			const scr_coord row = win_get_pos(editor)
				+ scr_coord(60, (sint16)(gui_theme_t::gui_titlebar_height + editor->get_list_top() + schedule_gui_t::entry_height / 2));
			click_at(row);
			step_frames(1);
		}
		ASSERT_EQ(editor->get_edited_schedule()->get_count(), 0);
		// the new stops by clicks on the map with the schedule tool
		const koord east = west + koord((sint16)(LENGTH - 1), 0);
		for(koord k : { middle, east }) {
			look_at(k);
			step_frames(2);
			click_at(ground(k)->get_pos());
			step_frames(2);
		}
		ASSERT_EQ(editor->get_edited_schedule()->get_count(), 2);
		EXPECT_EQ(editor->get_edited_schedule()->entries[0].pos.get_2d(), middle);
		EXPECT_FALSE(screenshot("game_schedule_editor.bmp").empty());
		destroy_win(editor);
		step_frames(2);
		ASSERT_EQ(bus->get_schedule()->get_count(), 2);
		EXPECT_EQ(bus->get_schedule()->entries[0].pos.get_2d(), middle);
		EXPECT_EQ(bus->get_schedule()->entries[1].pos.get_2d(), east);

		// the bus calls at the middle stop and then at the east end
		world()->set_pause(false);
		bool seen_middle = false, seen_east = false;
		for(int frame = 0; frame < 20000 && !(seen_middle && seen_east); frame++) {
			step_frames(1);
			ASSERT_TRUE(bus.is_bound());
			const koord at = bus->get_pos().get_2d();
			if(bus->get_state() == convoi_t::LOADING) {
				seen_middle |= at == middle;
				seen_east |= seen_middle && at == east;
			}
		}
		EXPECT_TRUE(seen_middle);
		EXPECT_TRUE(seen_east);

		// the minimap's network mode shows the bus's new route
		world()->set_pause(true);
		look_at(middle);
		tool_t *minimap_tool = tool_t::dialog_tool[DIALOG_MINIMAP];
		ASSERT_NE(minimap_tool, nullptr);
		const scr_coord icon = tool_icon_pos(tool_t::toolbar_tool[0], minimap_tool);
		ASSERT_GE(icon.x, 0) << "the menu bar has no minimap button";
		click_at(icon);
		step_frames(2);
		auto *map = dynamic_cast<map_frame_t *>(window(wmagic_minimap));
		ASSERT_NE(map, nullptr) << "no minimap opened";
		reliefkarte_t *karte = reliefkarte_t::get_karte();
		if(karte->isometric) {
			map->action_triggered(&map->get_iso_button(), value_t());
		}
		for(int i = 0; i < 3; i++) {
			map->zoom(true);
		}
		if(!map->get_legend_button().pressed) {
			click_at(component_pos(map, map->get_legend_button()));
			step_frames(2);
		}
		ASSERT_FALSE(map->get_network_button().pressed);
		const scr_coord in_legend = map->get_legend().get_pos() + map->get_network_button().get_pos();
		click_at(win_get_pos(map) + in_legend +
			scr_coord((sint16)(map->get_network_button().get_size().h / 2),
				(sint16)(gui_theme_t::gui_titlebar_height + map->get_network_button().get_size().h / 2)));
		step_frames(3);
		EXPECT_TRUE(map->get_network_button().pressed);
		ASSERT_TRUE(reliefkarte_t::mode & reliefkarte_t::MAP_NETWORK);
		const auto &segments = karte->get_segment_cache();
		ASSERT_EQ(segments.get_count(), 1u);
		EXPECT_EQ(segments[0].start, middle);
		EXPECT_EQ(segments[0].end, east);
		EXPECT_EQ(segments[0].owner, company);
		// on the screen halfway between the two stops, in the line's colour
		const scr_coord half = karte->karte_to_screen(koord((sint16)(middle.x + 2), middle.y));
		const scr_coord on_screen = win_get_pos(map) + map->get_scrolly().get_pos() +
			scr_coord((sint16)(half.x - map->get_scrolly().get_scroll_x()),
				(sint16)(gui_theme_t::gui_titlebar_height + half.y - map->get_scrolly().get_scroll_y()));
		bool drawn = false;
		for(int dy = -2; dy <= 2; dy++) {
			drawn |= fb_pixel(on_screen.x, on_screen.y + dy) == specialcolormap_all_day[segments[0].colour];
		}
		EXPECT_TRUE(drawn) << "no line at " << on_screen.x << "," << on_screen.y;
		EXPECT_FALSE(screenshot("game_minimap_network.bmp").empty());
		destroy_win(wmagic_minimap);
		step_frames(1);
	});
}


// "follow me" keeps the main view on the bus while it drives and lets it go
// when the button is released or the bus is gone.
TEST_F(ConvoyWindowsGame, FollowMeKeepsTheViewOnTheBusUntilReleased)
{
	in_own_process([&] {
		koord west;
		const convoihandle_t bus = start_with_bus_line(west);
		ASSERT_TRUE(bus.is_bound());
		for(int frame = 0; frame < 8000 && bus->get_state() != convoi_t::DRIVING; frame++) {
			step_frames(1);
		}
		ASSERT_EQ(bus->get_state(), convoi_t::DRIVING);
		// the view looks elsewhere when the button is pressed
		look_at(koord(2, 2));
		bus->open_info_window();
		step_frames(2);
		auto *info = dynamic_cast<convoi_info_t *>(window((ptrdiff_t)wmagic_convoy_info + bus.get_id()));
		ASSERT_NE(info, nullptr);
		click_at(component_pos(info, info->get_button_follow()));
		step_frames(2);
		EXPECT_TRUE(info->get_button_follow().pressed);

		viewport_t *view = world()->get_viewport();
		const koord first = bus->front()->get_pos().get_2d();
		int followed = 0;
		for(int frame = 0; frame < 400; frame++) {
			step_frames(1);
			const koord at = bus->front()->get_pos().get_2d();
			const koord seen = view->get_world_position();
			EXPECT_LE(std::abs(seen.x - at.x) + std::abs(seen.y - at.y), 2) << "frame " << frame;
			if(at != first) {
				followed++;
			}
		}
		EXPECT_GT(followed, 0) << "the bus did not move on";

		// released: the view stays where it is while the bus drives on
		click_at(component_pos(info, info->get_button_follow()));
		step_frames(2);
		EXPECT_FALSE(info->get_button_follow().pressed);
		const koord kept = view->get_world_position();
		step_frames(200);
		EXPECT_EQ(view->get_world_position(), kept);
	});
}
