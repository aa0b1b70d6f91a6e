// A scenario that looks at the map through tile_x, tile_object_list_x and
// building_x, in the running program: chosen from the start banner on a
// generated map, it refuses roads on water and on a town hall's tile and
// counts the trees of its start area; after a quarter turn of the map the
// same places answer the same.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "gui/banner.h"
#include "gui/kelwin.h"
#include "gui/scenario_frame.h"
#include "gui/scenario_info.h"
#include "gui/tool_selector.h"
#include "kelcity.h"
#include "keltool.h"
#include "keltool_way.h"
#include "kelworld.h"
#include "obj/baum.h"
#include "obj/gebaeude.h"
#include "player/kelplay.h"
#include "script/api_param.h"
#include "support/scenario_game_harness.h"

namespace {

const char *const TILES_SCENARIO =
	"function get_map_file() { return \"<attach>\" }\n"
	"function get_api_version() { return \"*\" }\n"
	"function get_short_description(pl) { return \"Tiles and town halls\" }\n"
	"// The trees of the start area, the squares 52..75 in both directions.\n"
	"function count_trees()\n"
	"{\n"
	"	local n = 0\n"
	"	for(local x = 52; x < 76; x++) {\n"
	"		for(local y = 52; y < 76; y++) {\n"
	"			local g = square_x(x, y).get_ground_tile()\n"
	"			foreach(obj in tile_object_list_x(g.x, g.y, g.z)) {\n"
	"				if(obj.get_type() == mo_tree) {\n"
	"					n++\n"
	"				}\n"
	"			}\n"
	"		}\n"
	"	}\n"
	"	return n\n"
	"}\n"
	"function get_info_text(pl) { return \"Trees in the start area: \" + count_trees() }\n"
	"function is_work_allowed_here(pl, tool_id, pos)\n"
	"{\n"
	"	local t = tile_x(pos.x, pos.y, pos.z)\n"
	"	if(t.is_water()) {\n"
	"		return \"No building on water\"\n"
	"	}\n"
	"	local b = t.find_object(mo_building)\n"
	"	if(b != null && b.is_townhall()) {\n"
	"		return \"Hands off the town hall\"\n"
	"	}\n"
	"	return null\n"
	"}\n"
	"function is_scenario_completed(pl) { return 0 }\n";

class ScenarioTilesGameTest : public scenario_game_harness_t
{
protected:
	tool_t *choose_road_tool()
	{
		toolbar_t *bar = palette("Road tools");
		const tool_selector_t *sel = bar ? dynamic_cast<const tool_selector_t *>(bar->get_tool_selector()) : nullptr;
		if(!sel) {
			ADD_FAILURE() << "no road palette";
			return nullptr;
		}
		open_palette(bar);
		for(const tool_selector_t::tool_data_t &data : sel->get_tools()) {
			if(dynamic_cast<tool_build_way_t *>(data.tool) && data.tool->get_waytype() == road_wt) {
				click_at(tool_icon_pos(bar, data.tool));
				step_frames(2);
				return world()->get_tool(world()->get_active_player_nr()) == data.tool ? data.tool : nullptr;
			}
		}
		return nullptr;
	}

	// A road from `from` two squares along `step` with two clicks; whether
	// the first square has a road then.
	bool draw_road(koord from, koord step)
	{
		look_at(from + step);
		step_frames(1);
		click_at(surface(from));
		step_frames(2);
		click_at(surface(from + step + step));
		step_frames(3);
		const grund_t *gr = world()->lookup(surface(from));
		return gr && gr->get_weg(road_wt) != nullptr;
	}

	// Three flat, empty grass squares in a row along `step` that the
	// scenario allows, away from the town hall at `hall`.
	koord grass_run(koord step, koord hall) const
	{
		const koord size = world()->get_size();
		for(sint16 y = 3; y < size.y - 3; y++) {
			for(sint16 x = 3; x < size.x - 3; x++) {
				if(abs(x - hall.x) + abs(y - hall.y) < 6) {
					continue;
				}
				bool fits = true;
				for(sint16 i = 0; i < 3 && fits; i++) {
					const grund_t *gr = world()->lookup(surface(koord(x, y) + koord(step.x * i, step.y * i)));
					fits = gr && gr->get_typ() == grund_t::boden && gr->get_grund_hang() == 0 && gr->obj_count() == 0;
				}
				if(fits) {
					return koord(x, y);
				}
			}
		}
		return koord::invalid;
	}

	const char *allowed_here(koord k)
	{
		return world()->get_scenario()->is_work_allowed_here(world()->get_player(0), TOOL_BUILD_WAY | GENERAL_TOOL,
			road_wt, surface(k));
	}

	// The trees on the surfaces of the squares that the script sees as its
	// start area.
	int trees_in_start_area() const
	{
		int n = 0;
		for(sint16 x = 52; x < 76; x++) {
			for(sint16 y = 52; y < 76; y++) {
				koord k(x, y);
				script_api::coordinate_transform_t::koord_sq2w(k);
				const grund_t *gr = world()->lookup(surface(k));
				for(uint8 i = 0; gr && i < gr->obj_count(); i++) {
					n += gr->obj_bei(i)->get_typ() == obj_t::baum ? 1 : 0;
				}
			}
		}
		return n;
	}

	std::string info_text()
	{
		scenario_info_t *info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		if(!info) {
			world()->get_scenario()->open_info_win();
			step_frames(2);
			info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		}
		if(!info) {
			ADD_FAILURE() << "no information window";
			return "";
		}
		std::string all;
		for(const gui_flowtext_t::node_t &n : info->get_view(0).get_nodes()) {
			if(n.kind == gui_flowtext_t::node_t::word || n.kind == gui_flowtext_t::node_t::glued_word) {
				all += n.text.c_str();
				all += ' ';
			}
		}
		return all;
	}
};

TEST_F(ScenarioTilesGameTest, RoadsStayOffTownHallsAndWaterAlsoAfterAQuarterTurn)
{
	in_own_process([&] {
		ASSERT_TRUE(start(world_with_towns()));
		// Trees on some land of the start area (the map is made without).
		ASSERT_FALSE(baum_t::tree_list.empty());
		int planted = 0;
		for(sint16 i = 0; i < 24 * 24 && planted < 6; i += 7) {
			grund_t *gr = world()->lookup(surface(koord((sint16)(52 + i % 24), (sint16)(52 + i / 24))));
			if(gr && gr->get_typ() == grund_t::boden && gr->obj_count() == 0) {
				for(int n = 0; n < 2; n++) {
					ASSERT_TRUE(gr->obj_add(new baum_t(gr->get_pos(), baum_t::tree_list[0])));
				}
				planted++;
			}
		}
		ASSERT_GT(planted, 0);
		install_scenario("tiles", TILES_SCENARIO);
		scenario_t *scen = start_from_banner("tiles");
		ASSERT_NE(scen, nullptr);
		step_frames(2);
		ASSERT_EQ(scen->get_error_text(), nullptr) << scen->get_error_text();

		ASSERT_FALSE(world()->get_cities().empty());
		const koord hall = world()->get_cities()[0]->get_pos();
		const grund_t *hall_ground = world()->lookup(surface(hall));
		ASSERT_NE(hall_ground, nullptr);
		const gebaeude_t *gb = static_cast<const gebaeude_t *>(hall_ground->suche_obj(obj_t::gebaeude));
		ASSERT_TRUE(gb && gb->is_townhall()) << "no town hall at the city's position";
		koord water = koord::invalid;
		for(sint16 y = 0; y < world()->get_size().y && water == koord::invalid; y++) {
			for(sint16 x = 0; x < world()->get_size().x && water == koord::invalid; x++) {
				if(world()->lookup(surface(koord(x, y)))->is_water()) {
					water = koord(x, y);
				}
			}
		}
		ASSERT_NE(water, koord::invalid) << "no water on the map";
		const koord grass = grass_run(koord(1, 0), hall);
		ASSERT_NE(grass, koord::invalid);

		// The rules as the tools ask them, and the count of trees.
		EXPECT_STREQ(allowed_here(hall), "Hands off the town hall");
		EXPECT_EQ(allowed_here(grass), nullptr);
		EXPECT_STREQ(allowed_here(water), "No building on water");
		const int trees = trees_in_start_area();
		EXPECT_GT(trees, 0) << "no trees to count";
		EXPECT_NE(info_text().find("Trees in the start area: " + std::to_string(trees) + " "), std::string::npos)
			<< info_text();

		// A road from the town hall is refused with the scenario's text at
		// the pointer; one across grass is built.
		destroy_all_win(false);
		world()->set_pause(false);
		ASSERT_NE(choose_road_tool(), nullptr);
		EXPECT_FALSE(draw_road(hall, koord(1, 0)));
		const std::vector<std::string> texts = message_texts();
		ASSERT_FALSE(texts.empty()) << "no refusal shown";
		EXPECT_EQ(texts.back(), "Hands off the town hall");
		key(SDLK_ESCAPE);
		step_frames(1);
		EXPECT_TRUE(draw_road(grass, koord(1, 0)));

		// A quarter turn: every place moves on the map, the script keeps
		// its coordinates, and the same places answer the same.
		auto script_pos = [](koord k) {
			script_api::coordinate_transform_t::koord_w2sq(k);
			return k;
		};
		auto world_pos = [](koord k) {
			script_api::coordinate_transform_t::koord_sq2w(k);
			return k;
		};
		const koord grass_s = script_pos(grass), water_s = script_pos(water), hall_s = script_pos(hall);
		const uint8 rotation = world()->get_settings().get_rotation();
		world()->set_tool(tool_t::simple_tool[TOOL_ROTATE90], world()->get_player(0));
		step_frames(3);
		ASSERT_NE(world()->get_settings().get_rotation(), rotation) << "the map did not turn";
		const koord turned_hall = world()->get_cities()[0]->get_pos();
		EXPECT_NE(turned_hall, hall);
		EXPECT_EQ(world_pos(hall_s), turned_hall);
		EXPECT_STREQ(allowed_here(turned_hall), "Hands off the town hall");
		const koord turned_grass = world_pos(grass_s);
		EXPECT_EQ(allowed_here(turned_grass), nullptr);
		EXPECT_TRUE(world()->lookup(surface(turned_grass))->hat_weg(road_wt)) << "the built road turned along";
		EXPECT_STREQ(allowed_here(world_pos(water_s)), "No building on water");
		EXPECT_EQ(trees_in_start_area(), trees);
		// The text is computed anew when the window opens again.
		destroy_all_win(false);
		step_frames(1);
		EXPECT_NE(info_text().find("Trees in the start area: " + std::to_string(trees) + " "), std::string::npos)
			<< info_text();

		// Drawn across the turned town hall, the road is refused again.
		destroy_all_win(false);
		step_frames(1);
		ASSERT_NE(choose_road_tool(), nullptr);
		EXPECT_FALSE(draw_road(turned_hall, koord(0, 1)));
		const std::vector<std::string> after = message_texts();
		ASSERT_FALSE(after.empty()) << "no refusal shown";
		EXPECT_EQ(after.back(), "Hands off the town hall");
		key(SDLK_ESCAPE);
		step_frames(1);
	});
}

} // namespace
