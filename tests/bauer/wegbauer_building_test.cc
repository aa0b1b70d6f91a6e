// Which sides of a building tile a way may enter or leave, by the number of
// layouts the building has and the layout of the tile.

#include "bauer/wegbauer.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "kelworld.h"
#include "obj/gebaeude.h"
#include "pakwriter/building_nodes.h"
#include "support/factory_paks.h"
#include "support/tempdir.h"
#include "support/test_world.h"

namespace {

pak_node_t building(const char *name, uint8 type, uint8 layouts, uint32 extra = 0)
{
	return uniform_building_node(name, type, 1, 1, layouts, extra);
}

class WayBuilderBuilding : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		reset_factory_registries();
		std::vector<pak_node_t> nodes;
		nodes.push_back(building("OneWay", building_desc_t::station, 1, road_wt));
		nodes.push_back(building("TwoWay", building_desc_t::station, 2, road_wt));
		nodes.push_back(building("Terminal", building_desc_t::station, 4, road_wt));
		nodes.push_back(building("Platform", building_desc_t::station, 16, track_wt));
		nodes.push_back(building("Garage", building_desc_t::depot, 1, road_wt));
		load_factory_pak(dir, std::move(nodes));
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
	}

	void TearDown() override
	{
		w.reset();
		reset_factory_registries();
	}

	// A fresh tile of the building in that layout on the surface of (3, 3).
	grund_t *with_building(const char *name, uint8 layout)
	{
		grund_t *gr = w->surface(koord(3, 3));
		gr->obj_liste().loesche_alle(nullptr, 0);
		const building_desc_t *desc = hausbauer_t::get_desc(name);
		EXPECT_NE(desc, nullptr) << name;
		EXPECT_TRUE(gr->obj_add(new gebaeude_t(gr->get_pos(), nullptr, desc->get_tile(layout, 0, 0))));
		return gr;
	}
};

} // namespace


TEST_F(WayBuilderBuilding, WaysPassBuildingsOnlyWhereTheirLayoutsOpen)
{
	const koord north(0, -1), south(0, 1), east(1, 0), west(-1, 0), none(0, 0);
	const struct { const char *name; uint8 layout; koord dir; bool allowed; } cases[] = {
		// One layout: closed on every side, but a route may start on it.
		{ "OneWay", 0, south, false },
		{ "OneWay", 0, east, false },
		{ "OneWay", 0, none, true },
		// Two layouts: along the building's axis, both ways.
		{ "TwoWay", 0, north, true },
		{ "TwoWay", 0, south, true },
		{ "TwoWay", 0, east, false },
		{ "TwoWay", 1, east, true },
		{ "TwoWay", 1, west, true },
		{ "TwoWay", 1, north, false },
		// Four layouts: a terminal, open only on the side it faces.
		{ "Terminal", 0, south, true },
		{ "Terminal", 0, north, false },
		{ "Terminal", 1, east, true },
		{ "Terminal", 1, west, false },
		{ "Terminal", 2, north, true },
		{ "Terminal", 2, south, false },
		{ "Terminal", 3, west, true },
		{ "Terminal", 3, east, false },
		// Sixteen layouts: the orientation bit decides, the end bits do not.
		{ "Platform", 6, north, true },
		{ "Platform", 6, east, false },
		{ "Platform", 13, west, true },
		{ "Platform", 13, south, false },
	};
	for(const auto &c : cases) {
		grund_t *gr = with_building(c.name, c.layout);
		way_builder_t builder(nullptr);
		builder.init_builder(way_builder_t::strasse, nullptr);
		EXPECT_EQ(builder.check_building(gr, c.dir), c.allowed)
			<< c.name << " layout " << (int)c.layout << " dir " << c.dir.x << "," << c.dir.y;
	}
}


TEST_F(WayBuilderBuilding, ADepotTakesOnlyWaysOfItsWaytypeAndOpenGroundAnyWay)
{
	grund_t *gr = w->surface(koord(3, 3));
	way_builder_t road(nullptr);
	road.init_builder(way_builder_t::strasse, nullptr);
	way_builder_t rail(nullptr);
	rail.init_builder(way_builder_t::schiene, nullptr);
	EXPECT_TRUE(road.check_building(gr, koord(1, 0)));

	ASSERT_NE(hausbauer_t::build_station_extension_depot(nullptr, gr->get_pos(), 0, hausbauer_t::get_desc("Garage")), nullptr);
	EXPECT_TRUE(road.check_building(gr, koord(1, 0)));
	EXPECT_FALSE(rail.check_building(gr, koord(1, 0)));
}
