// Schedules edited by clicking the map in the running game: the schedule
// tool a schedule window selects adds the stops and waypoints the player
// clicks.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/schedule.h"
#include "descriptor/way_desc.h"
#include "display/viewport.h"
#include "gui/kelwin.h"
#include "gui/tool_selector.h"
#include "kelhalt.h"
#include "kelmenu.h"
#include "kelplan.h"
#include "kelticker.h"
#include "keltool.h"
#include "keltool_station.h"
#include "keltool_stop.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/game_harness.h"

namespace {

class ScheduleGameTest : public game_harness_t
{
protected:
	// Four squares of flat empty grass in a row eastwards; the first.
	koord flat_grass() const
	{
		const koord size = world()->get_size();
		for(sint16 y = 3; y < size.y - 3; y++) {
			for(sint16 x = 3; x < size.x - 7; x++) {
				bool fits = true;
				for(sint16 i = 0; i < 4 && fits; i++) {
					const grund_t *gr = world()->access(koord((sint16)(x + i), y))->get_kartenboden();
					fits = gr->get_typ() == grund_t::boden && gr->get_grund_hang() == 0 && gr->obj_count() == 0;
				}
				if(fits) {
					return koord(x, y);
				}
			}
		}
		return koord::invalid;
	}

	static tool_t *bus_stop_tool(const toolbar_t *bar)
	{
		const tool_selector_t *sel = dynamic_cast<const tool_selector_t *>(bar->get_tool_selector());
		if(!sel) {
			return nullptr;
		}
		for(const tool_selector_t::tool_data_t &data : sel->get_tools()) {
			if(dynamic_cast<tool_build_station_t *>(data.tool) && data.tool->default_param &&
				strcmp(data.tool->default_param, "BusStop") == 0) {
				return data.tool;
			}
		}
		return nullptr;
	}
};

} // namespace


// The player builds a bus stop on a road from the road palette; the
// schedule tool then adds the stop and a road square clicked after it, and
// a click on grass is refused with the schedule's reason.
TEST_F(ScheduleGameTest, ClicksWithTheScheduleToolAddStopsAndWaypoints)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		ticker::clear_ticker();
		const koord from = flat_grass();
		ASSERT_NE(from, koord::invalid);
		const way_desc_t *road = way_builder_t::weg_search(road_wt, 50, 0, type_flat);
		ASSERT_NE(road, nullptr);
		player_t *player = world()->get_active_player();
		for(sint16 i = 0; i < 3; i++) {
			weg_t *way = weg_t::alloc(road_wt);
			way->set_desc(road);
			world()->access(from + koord(i, 0))->get_kartenboden()->neuen_weg_bauen(way,
				(ribi_t::ribi)(i == 0 ? ribi_t::east : i == 2 ? ribi_t::west : ribi_t::eastwest), player);
		}
		world()->get_viewport()->change_world_position(surface(from + koord(1, 0)));
		world()->set_dirty();
		step_frames(2);

		toolbar_t *sub = palette("Road tools");
		ASSERT_NE(sub, nullptr);
		open_palette(sub);
		tool_t *station = bus_stop_tool(sub);
		ASSERT_NE(station, nullptr);
		click_at(tool_icon_pos(sub, station));
		step_frames(2);
		click_at(surface(from));
		step_frames(3);
		ASSERT_TRUE(world()->lookup(surface(from))->is_halt()) << "no stop on the road";

		// What a schedule window does when it starts editing.
		truck_schedule_t schedule;
		tool_schedule_add_t *add = dynamic_cast<tool_schedule_add_t *>(tool_t::general_tool[TOOL_SCHEDULE_ADD]);
		ASSERT_NE(add, nullptr);
		add->set_schedule(&schedule);
		world()->set_tool(add, player);
		step_frames(1);
		ASSERT_EQ(world()->get_tool(world()->get_active_player_nr()), add);
		const size_t messages = message_texts().size();

		click_at(surface(from));
		step_frames(2);
		click_at(surface(from + koord(2, 0)));
		step_frames(2);
		ASSERT_EQ(schedule.get_count(), 2);
		EXPECT_EQ(schedule.entries[0].pos, surface(from));
		EXPECT_EQ(schedule.entries[1].pos, surface(from + koord(2, 0)));
		EXPECT_EQ(message_texts().size(), messages);

		click_at(surface(from + koord(3, 0)));
		step_frames(2);
		EXPECT_EQ(schedule.get_count(), 2);
		ASSERT_GT(message_texts().size(), messages) << "the refusal was not shown";

		// The window stops editing.
		add->set_schedule(nullptr);
		world()->set_tool(tool_t::general_tool[TOOL_QUERY], player);
		step_frames(1);
	});
}
