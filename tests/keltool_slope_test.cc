// The slope tools on single tiles: raising, lowering, the refusals.

#include "keltool_slope.h"

#include <string>

#include <gtest/gtest.h>

#include "kelplan.h"
#include "kelworld.h"
#include "boden/brueckenboden.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/settings.h"
#include "descriptor/way_desc.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/test_world.h"
#include "bauer/wegbauer.h"
#include "pakwriter/way_nodes.h"
#include "support/pak_loading.h"
#include "support/tempdir.h"

namespace {

class SlopeTool : public ::testing::Test
{
protected:
	test_world_t w { 16, 16 };

	karte_t &world() { return w.world(); }
	player_t *company() { return world().get_player(0); }
	sint64 money() { return company()->get_finance()->get_account_balance(); }
	koord3d at(koord k) { return w.surface(k)->get_pos(); }
};

} // namespace


// Raising a whole tile by a level costs "cost_set_slope"; a request that
// changes nothing or is none is refused silently and costs nothing; the
// outermost rows and columns cannot change.
TEST_F(SlopeTool, RequestsAndTheirRefusals)
{
	struct case_t
	{
		koord tile;
		int request;
		const char *result;
		sint8 height_after;
	};
	const case_t cases[] = {
		{ koord(5, 5), tool_setslope_t::RAISE, nullptr, 1 },
		{ koord(7, 7), 0, "", 0 },
		{ koord(7, 7), 85, "", 0 },
		{ koord(7, 7), -3, "", 0 },
		{ koord(0, 7), tool_setslope_t::RAISE, "Zu nah am Kartenrand", 0 },
		{ koord(15, 7), tool_setslope_t::RAISE, "Zu nah am Kartenrand", 0 },
		{ koord(7, 7), tool_setslope_t::RESTORE, "", 0 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::to_string(c.tile.x) + "," + std::to_string(c.tile.y) + " request " + std::to_string(c.request));
		const sint64 before = money();
		const char *result = tool_setslope_t::tool_set_slope_work(company(), at(c.tile), c.request);
		if(c.result) {
			EXPECT_STREQ(result, c.result);
			EXPECT_EQ(money(), before);
		}
		else {
			EXPECT_EQ(result, nullptr);
			EXPECT_EQ(money(), before + world().get_settings().get_cost_set_slope());
		}
		EXPECT_EQ(w.surface(c.tile)->get_hoehe(), c.height_after);
	}
}


// A road running through a tile keeps it as it is; a road ending on it
// lets the tile tilt along the road. The restore tool leaves way tiles
// alone.
TEST_F(SlopeTool, WaysAllowOnlyTiltingAlongADeadEnd)
{
	temp_dir_t dir;
	pak_way_t lane;
	lane.name = "Lane";
	lane.fields.waytype = road_wt;
	lane.fields.topspeed = 50;
	read_pak_nodes(dir, { pak_way_node(lane) }, "lane.pak");
	const way_desc_t *road = way_builder_t::get_desc("Lane");
	ASSERT_NE(road, nullptr);
	for(const koord k : { koord(4, 4), koord(8, 8) }) {
		weg_t *way = weg_t::alloc(road_wt);
		way->set_desc(road);
		w.surface(k)->neuen_weg_bauen(way, k.x == 4 ? ribi_t::northsouth : ribi_t::north, nullptr);
	}
	EXPECT_STREQ(tool_setslope_t::tool_set_slope_work(company(), at(koord(4, 4)), tool_setslope_t::RAISE), "Tile not empty.");
	EXPECT_STREQ(tool_setslope_t::tool_set_slope_work(company(), at(koord(8, 8)), tool_setslope_t::RESTORE),
		"Tile not empty.");
	EXPECT_EQ(tool_setslope_t::tool_set_slope_work(company(), at(koord(8, 8)), tool_setslope_t::RAISE), nullptr);
	const grund_t *gr = w.surface(koord(8, 8));
	// the road leaves to the north: the tile rises towards the south
	EXPECT_EQ(gr->get_grund_hang(), slope_t::south);
	EXPECT_EQ(gr->get_hoehe(), 0);
}


// Lowering a flat tile beside water to the water's level makes it water.
TEST_F(SlopeTool, ALoweredCoastTileBecomesWater)
{
	w.set_land(koord(5, 5), 1);
	w.set_water(koord(5, 6), 0, -2);
	EXPECT_EQ(tool_setslope_t::tool_set_slope_work(company(), at(koord(5, 5)), tool_setslope_t::LOWER), nullptr);
	EXPECT_TRUE(w.surface(koord(5, 5))->is_water());
	EXPECT_EQ(w.surface(koord(5, 5))->get_hoehe(), 0);
}


// The restore tool leaves bridge decks alone; a coast tile is not lowered
// to the water's level while a neighbour lies lower still.
TEST_F(SlopeTool, BridgesAndLowCoastsAreRefused)
{
	grund_t *deck = w.add_ground(new brueckenboden_t(koord3d(koord(6, 6), 2), slope_t::flat, slope_t::flat));
	EXPECT_STREQ(tool_setslope_t::tool_set_slope_work(company(), deck->get_pos(), tool_setslope_t::RESTORE),
		"No suitable ground!");

	w.set_land(koord(9, 5), 1);
	w.set_water(koord(9, 6), 0, -2);
	w.set_land(koord(10, 5), -1);
	EXPECT_STREQ(tool_setslope_t::tool_set_slope_work(company(), at(koord(9, 5)), tool_setslope_t::LOWER),
		"Tile not empty.");
	EXPECT_FALSE(w.surface(koord(9, 5))->is_water());
	EXPECT_EQ(w.surface(koord(9, 5))->get_hoehe(), 1);
}
