// The toolbars of the demo pakset's menu configuration in the running game,
// and stops built from them as a player builds them and then adds to a
// schedule.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dataobj/translator.h"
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
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/game_harness.h"

namespace {

class StationGameTest : public game_harness_t
{
protected:
	// The station tool of an open palette for a building.
	static tool_t *station_tool(const toolbar_t *bar, const char *building)
	{
		const tool_selector_t *sel = dynamic_cast<const tool_selector_t *>(bar->get_tool_selector());
		if(!sel) {
			return nullptr;
		}
		for(const tool_selector_t::tool_data_t &data : sel->get_tools()) {
			if(dynamic_cast<tool_build_station_t *>(data.tool) && data.tool->default_param &&
				strcmp(data.tool->default_param, building) == 0) {
				return data.tool;
			}
		}
		return nullptr;
	}

	// Three squares of flat empty grass in a row eastwards, away from the
	// map's edge; the first.
	koord flat_grass() const
	{
		const koord size = world()->get_size();
		for(sint16 y = 3; y < size.y - 3; y++) {
			for(sint16 x = 3; x < size.x - 6; x++) {
				bool fits = true;
				for(sint16 i = 0; i < 3 && fits; i++) {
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

	// A road of the active company on the two squares from `from` eastwards
	// in view, and the bus stop tool chosen in the road palette; null when
	// the palette has none.
	tool_t *road_and_bus_stop_tool(koord from)
	{
		const way_desc_t *road = way_builder_t::weg_search(road_wt, 50, 0, type_flat);
		EXPECT_NE(road, nullptr);
		if(road == nullptr) {
			return nullptr;
		}
		for(sint16 i = 0; i < 2; i++) {
			weg_t *way = weg_t::alloc(road_wt);
			way->set_desc(road);
			world()->access(from + koord(i, 0))->get_kartenboden()->neuen_weg_bauen(way, i == 0 ? ribi_t::east : ribi_t::west,
				world()->get_active_player());
		}
		world()->get_viewport()->change_world_position(surface(from + koord(1, 0)));
		world()->set_dirty();
		step_frames(2);

		toolbar_t *sub = palette("Road tools");
		EXPECT_NE(sub, nullptr);
		if(sub == nullptr) {
			return nullptr;
		}
		open_palette(sub);
		tool_t *tool = station_tool(sub, "BusStop");
		if(tool) {
			click_at(tool_icon_pos(sub, tool));
			step_frames(2);
		}
		return tool;
	}

	sint64 money() const { return world()->get_active_player()->get_finance()->get_account_balance(); }
};

} // namespace


// The menu bar holds the entries of toolbar 0 of the pakset's menuconf.tab,
// the palettes among them; a palette opens with its tools, the stop
// buildings of its waytype included.
TEST_F(StationGameTest, TheToolbarsOfTheMenuConfigurationAppearInTheGameWindow)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		ticker::clear_ticker();
		step_frames(2);

		const toolbar_t *menu = tool_t::toolbar_tool[0];
		const tool_selector_t *bar = dynamic_cast<const tool_selector_t *>(menu->get_tool_selector());
		ASSERT_NE(bar, nullptr) << "the menu bar has no window";
		for(const char *title : { "Landscaping tools", "Road tools", "Rail tools", "Special tools", "Lists" }) {
			const toolbar_t *sub = palette(title);
			ASSERT_NE(sub, nullptr) << title;
			EXPECT_GE(tool_icon_pos(menu, sub).x, 0) << title << " is not in the menu bar";
		}
		EXPECT_GE(tool_icon_pos(menu, tool_t::general_tool[TOOL_QUERY]).x, 0) << "the query tool";
		EXPECT_GE(tool_icon_pos(menu, tool_t::dialog_tool[DIALOG_HELP]).x, 0) << "the help";

		struct stop_case_t
		{
			const char *palette;
			const char *building;
		};
		for(const stop_case_t &c : { stop_case_t{ "Road tools", "BusStop" }, stop_case_t{ "Road tools", "LorryStop" },
		                             stop_case_t{ "Rail tools", "TrainStation" } }) {
			toolbar_t *sub = palette(c.palette);
			open_palette(sub);
			ASSERT_TRUE(sub->is_selected()) << c.palette << " did not open";
			EXPECT_GE(tool_icon_pos(sub, station_tool(sub, c.building)).x, 0) << c.building << " in " << c.palette;
		}
		EXPECT_FALSE(screenshot("game_menu_toolbars.bmp").empty());
	});
}


// A player chooses the bus stop in the road palette and clicks a road: a
// stop of the company stands there, named, and is paid for. A click on
// grass is refused with its reason.
TEST_F(StationGameTest, TheStationToolBuildsAStopOnARoad)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		ticker::clear_ticker();
		const koord from = flat_grass();
		ASSERT_NE(from, koord::invalid);
		tool_t *tool = road_and_bus_stop_tool(from);
		ASSERT_NE(tool, nullptr);
		ASSERT_EQ(world()->get_tool(world()->get_active_player_nr()), tool);

		const sint64 before = money();
		click_at(surface(from));
		step_frames(3);
		const grund_t *gr = world()->lookup(surface(from));
		ASSERT_NE(gr, nullptr);
		ASSERT_TRUE(gr->is_halt()) << "no stop on the road";
		const halthandle_t halt = gr->get_halt();
		EXPECT_EQ(halt->get_owner(), world()->get_active_player());
		EXPECT_TRUE(halt->get_pax_enabled());
		EXPECT_STRNE(halt->get_name(), "Unknown");
		EXPECT_LT(money(), before) << "the stop was not paid for";
		EXPECT_TRUE(message_texts().empty()) << message_texts().front();

		// grass has no way for a stop
		click_at(surface(from + koord(2, 0)));
		step_frames(3);
		EXPECT_FALSE(world()->lookup(surface(from + koord(2, 0)))->is_halt());
		ASSERT_FALSE(message_texts().empty()) << "the refusal was not shown";
		EXPECT_EQ(message_texts().back(), translator::translate("No suitable way on the ground!")) << message_texts().back();
		EXPECT_FALSE(screenshot("game_bus_stop.bmp").empty());
	});
}


// A stop built by mouse is named in the game's language: its kind ends the
// name ("Stop", "Haltestelle") after the nearest town's name.
TEST_F(StationGameTest, ANewStopsNameReadsInThePlayersLanguage)
{
	const struct
	{
		const char *lang, *kind, *picture;
	} cases[] = { { "en", " Stop", "game_stop_name_en.bmp" }, { "de", " Haltestelle", "game_stop_name_de.bmp" } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.lang);
		in_own_process([&] {
			ASSERT_TRUE(start_in_language(c.lang));
			world()->set_pause(true);
			destroy_all_win(false);
			const koord from = flat_grass();
			ASSERT_NE(from, koord::invalid);
			ASSERT_NE(road_and_bus_stop_tool(from), nullptr);
			click_at(surface(from));
			step_frames(3);
			const grund_t *gr = world()->lookup(surface(from));
			ASSERT_TRUE(gr != nullptr && gr->is_halt()) << "no stop on the road";
			const std::string name = gr->get_halt()->get_name();
			ASSERT_GT(name.size(), strlen(c.kind)) << name;
			EXPECT_EQ(name.substr(name.size() - strlen(c.kind)), c.kind) << name;
			EXPECT_FALSE(screenshot(c.picture).empty());
		});
	}
}


// A player chooses the raise tool in the landscaping palette and clicks
// on flat land: a corner of that tile rises, and the digging is paid for.
TEST_F(StationGameTest, TheRaiseToolRaisesLandWhereThePlayerClicks)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		ticker::clear_ticker();
		const koord at = flat_grass();
		ASSERT_NE(at, koord::invalid);
		world()->get_viewport()->change_world_position(surface(at));
		world()->set_dirty();
		step_frames(2);

		toolbar_t *sub = palette("Landscaping tools");
		ASSERT_NE(sub, nullptr);
		open_palette(sub);
		tool_t *raise = tool_t::general_tool[TOOL_RAISE_LAND];
		const scr_coord icon = tool_icon_pos(sub, raise);
		ASSERT_GE(icon.x, 0) << "the raise tool is not in the palette";
		click_at(icon);
		step_frames(2);
		ASSERT_EQ(world()->get_tool(world()->get_active_player_nr()), raise);

		auto corner_sum = [&] {
			int sum = 0;
			for(const koord c : { at, at + koord(1, 0), at + koord(0, 1), at + koord(1, 1) }) {
				sum += world()->lookup_hgt(c);
			}
			return sum;
		};
		const int before_height = corner_sum();
		const sint64 before = money();
		click_at(surface(at));
		step_frames(3);
		EXPECT_EQ(corner_sum(), before_height + 1) << "one corner of the clicked tile rises";
		EXPECT_LT(money(), before) << "the digging was not paid for";
		EXPECT_FALSE(screenshot("game_raised_land.bmp").empty());
	});
}


// The player builds a bus stop on a road from the road palette; the
// schedule tool then adds the stop and the road square clicked after it, and
// a click on grass is refused with the schedule's reason.
TEST_F(StationGameTest, ClicksWithTheScheduleToolAddStopsAndWaypoints)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		ticker::clear_ticker();
		const koord from = flat_grass();
		ASSERT_NE(from, koord::invalid);
		player_t *player = world()->get_active_player();
		ASSERT_NE(road_and_bus_stop_tool(from), nullptr);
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
		click_at(surface(from + koord(1, 0)));
		step_frames(2);
		ASSERT_EQ(schedule.get_count(), 2);
		EXPECT_EQ(schedule.entries[0].pos, surface(from));
		EXPECT_EQ(schedule.entries[1].pos, surface(from + koord(1, 0)));
		EXPECT_EQ(message_texts().size(), messages);

		click_at(surface(from + koord(2, 0)));
		step_frames(2);
		EXPECT_EQ(schedule.get_count(), 2);
		ASSERT_GT(message_texts().size(), messages) << "the refusal was not shown";

		// The window stops editing.
		add->set_schedule(nullptr);
		world()->set_tool(tool_t::general_tool[TOOL_QUERY], player);
		step_frames(1);
	});
}
