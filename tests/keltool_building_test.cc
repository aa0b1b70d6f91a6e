// The depot tool on the ends of ways, and the tool that turns buildings
// into their next layout.

#include "keltool_building.h"
#include "keltool_roadsign.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keldepot.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "descriptor/way_desc.h"
#include "obj/gebaeude.h"
#include "pakwriter/way_nodes.h"
#include "support/pak_loading.h"
#include "support/stop_world.h"

namespace {

class BuildingToolTest : public stop_world_test_t
{
protected:
	void SetUp() override
	{
		std::vector<pak_node_t> nodes;
		nodes.push_back(uniform_building_node("Garage", building_desc_t::depot, 1, 1, 4, road_wt));
		nodes.push_back(uniform_building_node("Hangar", building_desc_t::depot, 1, 1, 4, air_wt));
		nodes.push_back(uniform_building_node("Kiosk", building_desc_t::monument, 1, 1, 4));
		nodes.push_back(uniform_building_node("Hall", building_desc_t::monument, 2, 1, 4));
		nodes.push_back(uniform_building_node("Pair", building_desc_t::monument, 1, 1, 2));
		nodes.push_back(uniform_building_node("Single", building_desc_t::monument, 1, 1, 1));
		nodes.push_back(uniform_building_node("Platform", building_desc_t::station, 1, 1, 16, road_wt));
		make_world(std::move(nodes), 8, 8);
		const struct { const char *name; uint8 wt; uint8 styp; } ways[] = {
			{ "Lane", road_wt, type_flat }, { "Taxi", air_wt, type_flat }, { "Runway", air_wt, type_runway },
		};
		for(const auto &k : ways) {
			pak_way_t way;
			way.name = k.name;
			way.fields.waytype = k.wt;
			way.fields.topspeed = 50;
			way.fields.styp = k.styp;
			read_pak_nodes(dir, { pak_way_node(way) }, std::string(k.name) + ".pak");
		}
	}

	// A second company, made when its slot is empty.
	player_t *rival()
	{
		if(!world().get_player(3)) {
			world().init_new_player(3, 1);
		}
		return world().get_player(3);
	}

	grund_t *ground(koord k) const { return w->surface(k); }

	void lay(const char *way_name, koord k, ribi_t::ribi dirs, player_t *owner)
	{
		const way_desc_t *desc = way_builder_t::get_desc(way_name);
		ASSERT_NE(desc, nullptr) << way_name;
		weg_t *way = weg_t::alloc(desc->get_waytype());
		way->set_desc(desc);
		ground(k)->neuen_weg_bauen(way, dirs, owner);
	}

	gebaeude_t *building_at(koord k) const
	{
		grund_t *gr = ground(k);
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			obj_t *obj = gr->obj_bei(i);
			if(gebaeude_t *gb = dynamic_cast<gebaeude_t *>(obj)) {
				return gb;
			}
		}
		return nullptr;
	}
};

} // namespace


// Where the depot tool builds, and the layout that faces the way.
TEST_F(BuildingToolTest, ADepotGoesOnlyOnAFlatWayEnd)
{
	struct case_t { const char *depot; const char *way; ribi_t::ribi dirs; bool rival; const char *result; int layout; };
	const case_t cases[] = {
		{ "Garage", "Lane", ribi_t::west, false, nullptr, 3 },
		{ "Garage", "Lane", ribi_t::south, false, nullptr, 0 },
		{ "Garage", "Lane", ribi_t::east, false, nullptr, 1 },
		{ "Garage", "Lane", ribi_t::north, false, nullptr, 2 },
		{ "Garage", "Lane", ribi_t::east | ribi_t::west, false, "Cannot built depot here!", -1 },
		{ "Garage", "Lane", ribi_t::west, true, "Cannot built depot here!", -1 },
		{ "Garage", nullptr, ribi_t::none, false, "Cannot built depot here!", -1 },
		{ "Hangar", "Taxi", ribi_t::west, false, nullptr, 3 },
		{ "Hangar", "Runway", ribi_t::west, false, "Cannot built depot here!", -1 },
	};
	sint16 x = 0;
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string(c.depot) + " on " + (c.way ? c.way : "bare ground") + " " + std::to_string(c.dirs));
		const koord k(x % 8, (sint16)(x / 8 * 2 + 1));
		x += 1;
		if(c.way) {
			lay(c.way, k, c.dirs, c.rival ? rival() : company());
		}
		tool_build_depot_t tool;
		tool.default_param = c.depot;
		ASSERT_TRUE(tool.init(company()));
		const char *r = tool.work(company(), ground(k)->get_pos());
		if(c.result) {
			EXPECT_STREQ(r, c.result);
			EXPECT_EQ(ground(k)->get_depot(), nullptr);
		}
		else {
			EXPECT_EQ(r, nullptr) << r;
			ASSERT_NE(ground(k)->get_depot(), nullptr);
			EXPECT_EQ(ground(k)->get_depot()->get_tile()->get_layout(), c.layout);
			EXPECT_EQ(ground(k)->get_depot()->get_owner(), company());
		}
	}
}


TEST_F(BuildingToolTest, TheDepotToolRefusesUnknownDepotsAndThePublicService)
{
	tool_build_depot_t tool;
	tool.default_param = "NoSuchDepot";
	EXPECT_FALSE(tool.init(company()));
	tool.default_param = "Garage";
	EXPECT_FALSE(tool.init(world().get_player(1)));
	lay("Lane", koord(2, 2), ribi_t::west, world().get_player(1));
	EXPECT_EQ(tool.work(world().get_player(1), ground(koord(2, 2))->get_pos()), nullptr);
	EXPECT_EQ(ground(koord(2, 2))->get_depot(), nullptr);
	EXPECT_STREQ(tool.work(company(), koord3d(40, 40, 0)), "");
	tool.default_param = "Kiosk";
	EXPECT_STREQ(tool.work(company(), ground(koord(2, 2))->get_pos()), "Unknown depot object");
}


// The layout a click turns a building into, and what may not be turned.
TEST_F(BuildingToolTest, RotatingTurnsABuildingIntoItsNextLayout)
{
	struct case_t { const char *name; int layout; bool rival; const char *result; std::vector<int> after; };
	const case_t cases[] = {
		{ "Kiosk", 0, false, nullptr, { 1 } },
		{ "Kiosk", 3, false, nullptr, { 0 } },
		{ "Hall", 0, false, nullptr, { 2, 2 } },   // a non-square building keeps its footprint
		{ "Hall", 1, false, nullptr, { 3, 3 } },
		{ "Pair", 1, false, nullptr, { 0 } },
		{ "Single", 0, false, nullptr, { 0 } },
		{ "Kiosk", 0, true, "Das Feld gehoert\neinem anderen Spieler\n", { 0 } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string(c.name) + " layout " + std::to_string(c.layout));
		const koord k(3, 3);
		player_t *owner = c.rival ? rival() : company();
		gebaeude_t *gb = hausbauer_t::build(owner, ground(k)->get_pos(), c.layout, desc(c.name));
		ASSERT_NE(gb, nullptr);
		const koord size = desc(c.name)->get_size((uint8)c.layout);
		tool_rotate_building_t tool;
		const char *r = tool.work(company(), ground(k)->get_pos());
		EXPECT_EQ(std::string(r ? r : "(null)"), std::string(c.result ? c.result : "(null)"));
		std::vector<int> after;
		for(sint16 y = 0; y < size.y; y++) {
			for(sint16 x = 0; x < size.x; x++) {
				if(gebaeude_t *t = building_at(k + koord(x, y))) {
					after.push_back(t->get_tile()->get_layout());
				}
			}
		}
		EXPECT_EQ(after, c.after);
		hausbauer_t::remove(owner, building_at(k));
	}
}


TEST_F(BuildingToolTest, RotatingAPlatformTogglesItsVariant)
{
	const koord k(4, 4);
	lay("Lane", k, ribi_t::north | ribi_t::south, company());
	gebaeude_t *gb = hausbauer_t::build_station_extension_depot(company(), ground(k)->get_pos(), 0, desc("Platform"));
	ASSERT_NE(gb, nullptr);
	const int before = gb->get_tile()->get_layout();
	tool_rotate_building_t tool;
	EXPECT_EQ(tool.work(company(), ground(k)->get_pos()), nullptr);
	EXPECT_EQ(gb->get_tile()->get_layout(), before ^ 8);
	EXPECT_EQ(tool.work(company(), ground(k)->get_pos()), nullptr);
	EXPECT_EQ(gb->get_tile()->get_layout(), before);
	EXPECT_EQ(tool.work(company(), ground(koord(0, 0))->get_pos()), nullptr) << "no building: nothing happens";
}
