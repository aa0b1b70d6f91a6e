#include "kelworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "descriptor/ground_desc.h"
#include "support/test_world.h"

namespace {

test_world_t::options_t land(sint8 height, sint8 groundwater = -2)
{
	test_world_t::options_t o;
	o.height = height;
	o.groundwater = groundwater;
	o.textures = false;
	return o;
}

} // namespace


TEST(WorldLowerTest, LoweringTheNorthWestCornerSlopesTheTile)
{
	test_world_t w(5, 5, land(2));
	karte_t &welt = w.world();
	EXPECT_EQ(welt.lower_to(2, 2, 2, 2, 2, 1), 1);
	const grund_t *gr = w.surface(koord(2, 2));
	EXPECT_EQ(gr->get_hoehe(), 1);
	EXPECT_EQ(gr->get_grund_hang(), 1 + 3 + 9);
	EXPECT_EQ(welt.lookup_hgt(koord(2, 2)), 1);
	// Only the north-west point of a tile inside the map is written.
	EXPECT_EQ(welt.lookup_hgt(koord(3, 3)), 2);

	// Nothing lower than what is there: no change.
	EXPECT_EQ(welt.lower_to(2, 2, 5, 5, 5, 5), 0);
	// Of water, only a dropping north-west corner changes anything.
	w.set_water(koord(0, 0), 2, 1);
	EXPECT_EQ(welt.lower_to(0, 0, 0, 0, 0, 1), 0);
}


TEST(WorldLowerTest, LakesAroundDrainToTheNewLowCorner)
{
	test_world_t w(6, 6, land(2));
	karte_t &welt = w.world();
	// A lake at the height of the land around it.
	w.set_water(koord(3, 2), 2, 2);
	ASSERT_TRUE(w.surface(koord(3, 2))->is_water());

	EXPECT_EQ(welt.lower_to(2, 2, 1, 1, 1, 1), 4);
	const grund_t *gr = w.surface(koord(2, 2));
	EXPECT_FALSE(gr->is_water());
	EXPECT_EQ(gr->get_hoehe(), 1);
	EXPECT_EQ(gr->get_grund_hang(), slope_t::flat);
	EXPECT_EQ(welt.get_water_hgt(koord(2, 2)), -6);

	// The lake's water stood above the new corner: it is land at its old
	// water level now, with its water at that corner.
	const grund_t *lake = w.surface(koord(3, 2));
	EXPECT_FALSE(lake->is_water());
	EXPECT_EQ(lake->get_hoehe(), 2);
	EXPECT_EQ(welt.get_water_hgt(koord(3, 2)), 1);
	EXPECT_NE(welt.get_climate(koord(3, 2)), water_climate);
}


// A sloped tile compares its grid points with the water of the tiles at the
// same places; the points below the last row and right of the last column
// have no tile and read the groundwater level.
TEST(WorldLowerTest, SlopedTilesOnTheLastRowAndColumnStayInsideTheWater)
{
	struct
	{
		koord tile;
		sint8 own_water;  // the tile's water height; the sea is at -2
	} cases[] = {
		{ koord(3, 2), -2 },  // last row and column
		{ koord(1, 2), -2 },  // last row
		{ koord(3, 0), -2 },  // last column
		{ koord(3, 2), 4 },   // a pond in the last corner
		{ koord(1, 2), 4 },
	};
	for(const auto &c : cases) {
		test_world_t w(4, 3, land(0));
		karte_t &welt = w.world();
		w.set_land(c.tile, 0, slope_t::north);
		welt.set_water_hgt(c.tile, c.own_water);
		const int changed = welt.lower_to(c.tile.x, c.tile.y, 0, 0, 0, 0);
		EXPECT_EQ(changed, 2) << c.tile.get_str();
		const grund_t *gr = w.surface(c.tile);
		const bool pond = c.own_water > 0;
		EXPECT_EQ(gr->get_hoehe(), pond ? c.own_water : 0) << c.tile.get_str();
		EXPECT_EQ(gr->is_water(), pond) << c.tile.get_str();
		EXPECT_EQ(welt.get_water_hgt(c.tile), pond ? c.own_water : -6) << c.tile.get_str();
		// The north-west point is written; the north-east one only on the
		// last column, where no tile further east writes it.
		EXPECT_EQ(welt.lookup_hgt(c.tile), 0);
		EXPECT_EQ(welt.lookup_hgt(c.tile + koord(1, 0)), c.tile.x == 3 ? 0 : 1);
		EXPECT_EQ(welt.lookup_hgt(c.tile + koord(1, 1)), 0);
	}
}


TEST(WorldLowerTest, RaisingAGridPointRaisesTheCornersAround)
{
	test_world_t w(6, 6, land(0));
	karte_t &welt = w.world();
	const bool saved = ground_desc_t::double_grounds;
	ground_desc_t::double_grounds = false;
	welt.raise_grid_to(3, 3, 3);
	for(sint16 y = 0; y <= 6; y++) {
		for(sint16 x = 0; x <= 6; x++) {
			const int d = std::max(std::abs(x - 3), std::abs(y - 3));
			EXPECT_EQ(welt.lookup_hgt(koord(x, y)), std::max(0, 3 - d)) << x << "," << y;
		}
	}
	// Off the grid nothing happens; a point already high enough stays.
	welt.raise_grid_to(7, 0, 5);
	welt.raise_grid_to(3, 3, 1);
	EXPECT_EQ(welt.lookup_hgt(koord(3, 3)), 3);

	ground_desc_t::double_grounds = true;
	welt.raise_grid_to(0, 0, 4);
	EXPECT_EQ(welt.lookup_hgt(koord(0, 0)), 4);
	EXPECT_EQ(welt.lookup_hgt(koord(1, 1)), 2);
	EXPECT_EQ(welt.lookup_hgt(koord(2, 2)), 2);
	ground_desc_t::double_grounds = saved;
}
