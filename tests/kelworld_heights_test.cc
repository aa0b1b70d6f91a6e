#include "kelworld.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "boden/boden.h"
#include "boden/fundament.h"
#include "boden/tunnelboden.h"
#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "support/test_world.h"
#include "boden/wasser.h"
#include "utils/kelrandom.h"

namespace {

test_world_t::options_t plain(sint8 height = 0, sint8 groundwater = -2)
{
	test_world_t::options_t o;
	o.height = height;
	o.groundwater = groundwater;
	o.textures = false;
	return o;
}

// Sets the four grid corners of a tile: north-west, north-east, south-east,
// south-west.
void corners(karte_t &welt, koord k, sint8 nw, sint8 ne, sint8 se, sint8 sw)
{
	welt.set_grid_hgt(k, nw);
	welt.set_grid_hgt(k + koord(1, 0), ne);
	welt.set_grid_hgt(k + koord(1, 1), se);
	welt.set_grid_hgt(k + koord(0, 1), sw);
}

std::unique_ptr<slist_tpl<koord>> squares(karte_t &welt, sint16 w, sint16 h, sint16 old_x = 0, sint16 old_y = 0)
{
	return std::unique_ptr<slist_tpl<koord>>(welt.find_squares(w, h, ALL_CLIMATES, old_x, old_y));
}

} // namespace


TEST(WorldHeightsTest, NaturalSlopeAndCornerHeightsFollowTheGrid)
{
	test_world_t w(6, 6, plain());
	karte_t &welt = w.world();
	corners(welt, koord(2, 2), 3, 4, 4, 3);
	EXPECT_EQ(welt.calc_natural_slope(koord(2, 2)), 12);
	EXPECT_EQ(welt.min_hgt(koord(2, 2)), 3);
	EXPECT_EQ(welt.max_hgt(koord(2, 2)), 4);
	EXPECT_EQ(welt.min_hgt_nocheck(koord(2, 2)), 3);
	EXPECT_EQ(welt.max_hgt_nocheck(koord(2, 2)), 4);

	// Off the map the slope is flat, and corners off the grid read as the
	// groundwater level while those on it keep their height.
	EXPECT_EQ(welt.calc_natural_slope(koord(-1, 0)), slope_t::flat);
	EXPECT_EQ(welt.calc_natural_slope(koord(6, 0)), slope_t::flat);
	EXPECT_EQ(welt.min_hgt(koord(-1, -1)), -2);
	EXPECT_EQ(welt.max_hgt(koord(-1, -1)), 0);
	EXPECT_EQ(welt.max_hgt(koord(6, 6)), 0);
	EXPECT_EQ(welt.min_hgt(koord(6, 6)), -2);
}


TEST(WorldHeightsTest, NeighbourHeightsOffTheMapMeetTheTileCornersOrItsWater)
{
	test_world_t w(4, 4, plain());
	karte_t &welt = w.world();
	w.set_land(koord(1, 0), 1, slope_t::flat);
	welt.set_grid_hgt(koord(0, 0), 0);
	welt.set_water_hgt(koord(0, 0), 1);

	sint8 h[8][4];
	welt.get_neighbour_heights(koord(0, 0), h);
	// North-west, off the map: only its south-east corner touches the tile
	// (grid 0,0 at 0 under water at 1).
	EXPECT_EQ(h[0][0], -2);
	EXPECT_EQ(h[0][1], 1);
	EXPECT_EQ(h[0][2], -2);
	EXPECT_EQ(h[0][3], -2);
	// West, off the map: its south-east and north-east corners touch.
	EXPECT_EQ(h[1][0], -2);
	EXPECT_EQ(h[1][1], 1);
	EXPECT_EQ(h[1][2], 1);
	EXPECT_EQ(h[1][3], -2);
	// East lies on the map: its ground at height 1.
	for(int c = 0; c < 4; c++) {
		EXPECT_EQ(h[5][c], 1) << c;
	}
	// South on the map, flat at 0.
	for(int c = 0; c < 4; c++) {
		EXPECT_EQ(h[3][c], 0) << c;
	}
}


TEST(WorldHeightsTest, WaterTestBounds)
{
	test_world_t w(4, 4, plain());
	karte_t &welt = w.world();
	for(sint16 y = 0; y < 4; y++) {
		for(sint16 x = 0; x < 4; x++) {
			w.set_water(koord(x, y), 0, -2);
		}
	}
	w.set_land(koord(3, 3), 1);

	struct
	{
		koord pos, size;
		bool water;
	} cases[] = {
		{ koord(0, 0), koord(0, 3), true },   // no width: empty
		{ koord(0, 0), koord(3, -1), true },  // negative height: empty
		{ koord(0, 0), koord(2, 2), true },
		{ koord(3, 0), koord(1, 1), true },   // the last column
		{ koord(3, 0), koord(2, 1), false },  // one tile beyond the right edge
		{ koord(0, 3), koord(1, 2), false },  // one tile beyond the bottom
		{ koord(2, 2), koord(2, 2), false },  // holds the land tile
		{ koord(-1, 0), koord(2, 1), false }, // one tile beyond the left edge
		{ koord(0, -1), koord(1, 2), false }, // one tile beyond the top
	};
	for(const auto &c : cases) {
		EXPECT_EQ(welt.is_water(c.pos, c.size), c.water) << c.pos.get_str() << " size " << c.size.x << "x" << c.size.y;
	}
}


TEST(WorldHeightsTest, FreeSitesNeedOneTopHeightNaturalGroundAndAllowedClimates)
{
	test_world_t w(8, 8, plain());
	karte_t &welt = w.world();
	int row = -1;

	EXPECT_TRUE(welt.square_is_free(koord(0, 0), 8, 8, &row, ALL_CLIMATES));
	EXPECT_FALSE(welt.square_is_free(koord(-1, 0), 2, 2, &row, ALL_CLIMATES));
	EXPECT_FALSE(welt.square_is_free(koord(7, 0), 2, 1, &row, ALL_CLIMATES));
	EXPECT_FALSE(welt.square_is_free(koord(0, 7), 1, 2, &row, ALL_CLIMATES));
	EXPECT_FALSE(welt.square_is_free(koord(0, 0), 2, 2, &row, desert_climate_bit));

	// Rows are tested from the last one up: of two slopes the lower one is
	// reported.
	w.set_land(koord(2, 2), 0, slope_t::north);
	w.set_land(koord(3, 4), 0, slope_t::north);
	row = -1;
	EXPECT_FALSE(welt.square_is_free(koord(1, 1), 4, 4, &row, ALL_CLIMATES));
	EXPECT_EQ(row, 4);
	// A slope as the reference: its top is the reference height, so the
	// flat land around it does not fit.
	EXPECT_TRUE(welt.square_is_free(koord(2, 2), 1, 1, &row, ALL_CLIMATES));
	EXPECT_FALSE(welt.square_is_free(koord(2, 2), 2, 1, &row, ALL_CLIMATES));

	// Raised land one level up fits with a slope whose top reaches it.
	w.set_land(koord(6, 6), 1);
	w.set_land(koord(7, 6), 0, slope_t::east);
	EXPECT_TRUE(welt.square_is_free(koord(6, 6), 2, 1, &row, ALL_CLIMATES));
	// ... unless a ground lies just above the slope.
	w.add_ground(new tunnelboden_t(koord3d(koord(7, 6), 1), slope_t::flat));
	EXPECT_FALSE(welt.square_is_free(koord(6, 6), 2, 1, &row, ALL_CLIMATES));

	// A foundation is not natural ground.
	w.square(koord(5, 0))->kartenboden_setzen(new fundament_t(koord3d(koord(5, 0), 0), slope_t::flat));
	EXPECT_FALSE(welt.square_is_free(koord(4, 0), 2, 1, &row, ALL_CLIMATES));
	EXPECT_EQ(row, 0);
}


TEST(WorldHeightsTest, ShoreLandCountsAsWaterForWaterSites)
{
	test_world_t w(6, 6, plain());
	karte_t &welt = w.world();
	welt.set_climate(koord(0, 0), water_climate);
	int row = -1;
	// (1, 1) touches the water climate diagonally; (3, 3) does not.
	EXPECT_TRUE(welt.square_is_free(koord(1, 1), 1, 1, &row, water_climate_bit));
	EXPECT_FALSE(welt.square_is_free(koord(3, 3), 1, 1, &row, water_climate_bit));
	EXPECT_TRUE(welt.square_is_free(koord(3, 3), 1, 1, &row, temperate_climate_bit));
	// Without water among the climates the shore keeps its own climate.
	EXPECT_FALSE(welt.square_is_free(koord(1, 1), 1, 1, &row, desert_climate_bit));
}


TEST(WorldHeightsTest, FindSquaresLeavesTheLastRowAndColumnAndTheOldPart)
{
	test_world_t w(64, 64, plain());
	karte_t &welt = w.world();
	auto all = squares(welt, 3, 3);
	EXPECT_EQ(all->get_count(), 61u * 61u);
	sint16 max_x = 0, max_y = 0;
	for(const koord &k : *all) {
		max_x = k.x > max_x ? k.x : max_x;
		max_y = k.y > max_y ? k.y : max_y;
	}
	EXPECT_EQ(max_x, 60);
	EXPECT_EQ(max_y, 60);

	auto newer = squares(welt, 3, 3, 10, 20);
	EXPECT_EQ(newer->get_count(), 61u * 61u - 10u * 20u);
	for(const koord &k : *newer) {
		EXPECT_FALSE(k.x < 10 && k.y < 20) << k.get_str();
	}

	EXPECT_TRUE(squares(welt, 64, 1)->empty());
	EXPECT_TRUE(squares(welt, 1, 64)->empty());
}


TEST(WorldHeightsTest, FindSquaresSkipsEveryAreaHoldingABadTile)
{
	test_world_t w(12, 12, plain());
	karte_t &welt = w.world();
	w.set_land(koord(5, 5), 0, slope_t::north);
	auto found = squares(welt, 3, 3);
	std::set<std::pair<int, int>> got;
	for(const koord &k : *found) {
		got.insert({ k.x, k.y });
	}
	std::set<std::pair<int, int>> expected;
	for(int x = 0; x + 3 < 12; x++) {
		for(int y = 0; y + 3 < 12; y++) {
			const bool holds = x <= 5 && 5 < x + 3 && y <= 5 && 5 < y + 3;
			if(!holds) {
				expected.insert({ x, y });
			}
		}
	}
	EXPECT_EQ(got, expected);
}


TEST(WorldHeightsTest, ClimateFollowsHeightAboveTheGroundwater)
{
	// The default borders with the groundwater at -2.
	test_world_t w(5, 5, plain(0, -2));
	karte_t &welt = w.world();
	const sint16 defaults[MAX_CLIMATES] = { 0, -3, -2, 3, 6, 8, 10, 10 };
	for(int c = 0; c < MAX_CLIMATES; c++) {
		welt.get_settings().set_climate_border(c, defaults[c]);
	}
	welt.init_height_to_climate();

	struct
	{
		sint8 height;
		climate expected;
	} cases[] = {
		{ -2, mediterran_climate }, { -1, mediterran_climate }, { 3, mediterran_climate },
		{ 4, temperate_climate }, { 6, temperate_climate }, { 7, tundra_climate }, { 8, tundra_climate },
		{ 9, rocky_climate }, { 10, rocky_climate }, { 11, arctic_climate }, { 120, arctic_climate },
	};
	for(const auto &c : cases) {
		w.set_land(koord(2, 2), c.height);
		welt.access(koord(2, 2))->set_climate_data(0xF8);
		welt.calc_climate(koord(2, 2), false);
		EXPECT_EQ(welt.get_climate(koord(2, 2)), c.expected) << (int)c.height;
		// The whole byte is replaced: no transition flags are left.
		EXPECT_EQ(welt.access(koord(2, 2))->get_climate_data(), (uint8)c.expected) << (int)c.height;
	}

	// Land at the groundwater level beside a lake is a beach; away from it
	// it takes the entry for one level up.
	w.set_land(koord(2, 2), -2);
	w.set_water(koord(3, 3), -2, -3);
	welt.calc_climate(koord(2, 2), false);
	EXPECT_EQ(welt.get_climate(koord(2, 2)), desert_climate);
	welt.calc_climate(koord(3, 3), false);
	EXPECT_EQ(welt.get_climate(koord(3, 3)), water_climate);
	w.set_land(koord(0, 0), -2);
	welt.calc_climate(koord(0, 0), false);
	EXPECT_EQ(welt.get_climate(koord(0, 0)), mediterran_climate);
	// Off the map nothing happens.
	welt.calc_climate(koord(5, 0), false);
}


TEST(WorldHeightsTest, FarAboveTheGroundwaterIsArctic)
{
	test_world_t w(3, 3, plain(100, -100));
	karte_t &welt = w.world();
	welt.calc_climate(koord(1, 1), false);
	EXPECT_EQ(welt.get_climate(koord(1, 1)), arctic_climate);
}


TEST(WorldHeightsTest, TransitionFlagsMarkCornersMeetingAHigherClimateOrWater)
{
	// Centre (2, 2) is mediterran (3) on flat land at 0; bits 4-7 are the
	// corners south-west, south-east, north-east, north-west, bit 3 any.
	struct
	{
		const char *name;
		koord neighbour;
		climate cl;
		sint8 neighbour_height;
		uint8 expected;
	} cases[] = {
		{ "temperate east", koord(3, 2), temperate_climate, 0, (uint8)(3 | 8 | 0x20 | 0x40) },
		{ "temperate south-west", koord(1, 3), temperate_climate, 0, (uint8)(3 | 8 | 0x10) },
		{ "desert west is lower", koord(1, 2), desert_climate, 0, 3 },
		{ "water climate north", koord(2, 1), water_climate, 0, (uint8)(3 | 8 | 0x40 | 0x80) },
		{ "temperate east but higher", koord(3, 2), temperate_climate, 1, 3 },
	};
	for(const auto &c : cases) {
		test_world_t w(5, 5, plain());
		karte_t &welt = w.world();
		for(sint16 y = 0; y < 5; y++) {
			for(sint16 x = 0; x < 5; x++) {
				welt.access(koord(x, y))->set_climate_data(mediterran_climate);
			}
		}
		if(c.neighbour_height != 0) {
			w.set_land(c.neighbour, c.neighbour_height);
		}
		welt.access(c.neighbour)->set_climate_data((uint8)c.cl);
		welt.recalc_transitions(koord(2, 2));
		EXPECT_EQ(welt.access(koord(2, 2))->get_climate_data(), c.expected) << c.name;
	}
}


// The whole map's transitions on the map pass's threads: whether a ground's
// walls may hide others depends on the walls of the grounds north and west
// of it, made in the same pass, and a square at a band's edge reads the
// climates and heights of the band beside. Rough land whose walls are all stale (the grounds moved to
// their heights after they were made) comes out as on one thread, also
// with fewer rows than threads.
TEST(WorldHeightsTest, TransitionsOfTheWholeMapAreTheSameOnAnyThreadCount)
{
	struct square_t
	{
		uint8 climate_data;
		image_id image;
		sint8 walls;
		bool drawn_as_object;
		bool operator==(const square_t &) const = default;
	};
	const uint8 saved_threads = env_t::num_threads;
	const struct { sint16 w, h; } maps[] = { { 90, 70 }, { 40, 5 } };
	for(const auto &m : maps) {
		std::vector<square_t> one_thread;
		for(uint8 threads : { 1, 2, 3, 7 }) {
			SCOPED_TRACE(testing::Message() << m.w << "x" << m.h << ", " << (int)threads << " threads");
			env_t::num_threads = threads;
			test_world_t w(m.w, m.h, plain());
			karte_t &welt = w.world();
			setkelrand(815u, 0);
			for(sint16 y = 0; y < m.h; y++) {
				for(sint16 x = 0; x < m.w; x++) {
					const koord k(x, y);
					welt.access(k)->set_climate_data((uint8)(1 + kelrand(7)));
					if(kelrand(8) == 0) {
						welt.set_water_hgt(k, 0);
						w.square(k)->kartenboden_setzen(new wasser_t(koord3d(k, 0)));
						welt.access(k)->set_climate_data(water_climate);
					}
					else {
						w.square(k)->kartenboden_setzen(new boden_t(koord3d(k, 0), (slope_t::type)kelrand(81)));
					}
				}
			}
			for(sint16 y = 0; y < m.h; y++) {
				for(sint16 x = 0; x < m.w; x++) {
					grund_t *gr = w.surface(koord(x, y));
					if(!gr->is_water()) {
						gr->set_pos(koord3d(x, y, (sint8)kelrand(6)));
					}
				}
			}
			welt.recalc_all_transitions();

			std::vector<square_t> made;
			int walls = 0, hiding = 0;
			for(sint16 y = 0; y < m.h; y++) {
				for(sint16 x = 0; x < m.w; x++) {
					const grund_t *gr = w.surface(koord(x, y));
					made.push_back({ welt.access(koord(x, y))->get_climate_data(), gr->get_image(), gr->get_back_image_code(),
						gr->get_flag(grund_t::draw_as_obj) });
					walls += gr->get_back_image_code() != 0;
					hiding += gr->get_flag(grund_t::draw_as_obj);
				}
			}
			EXPECT_GT(walls, m.w * m.h / 4);
			EXPECT_GT(hiding, 0);
			if(threads == 1) {
				one_thread = made;
				continue;
			}
			int differing = 0;
			for(size_t i = 0; i < made.size(); i++) {
				if(!(made[i] == one_thread[i]) && differing++ < 3) {
					ADD_FAILURE() << "square " << i % (size_t)m.w << "," << i / (size_t)m.w << " differs from one thread's";
				}
			}
			EXPECT_EQ(differing, 0);
		}
	}
	env_t::num_threads = saved_threads;
}


TEST(WorldHeightsTest, ClimateWithRecalcRefreshesTheNeighbourTransitions)
{
	test_world_t w(5, 5, plain(0, -2));
	karte_t &welt = w.world();
	for(sint16 y = 0; y < 5; y++) {
		for(sint16 x = 0; x < 5; x++) {
			welt.calc_climate(koord(x, y), false);
		}
	}
	// A pond at the height of the land around it.
	w.set_water(koord(2, 2), 0, -1);
	welt.calc_climate(koord(2, 2), true);
	EXPECT_EQ(welt.get_climate(koord(2, 2)), water_climate);
	const uint8 land = (uint8)mediterran_climate;
	EXPECT_EQ(welt.access(koord(1, 1))->get_climate_data(), (uint8)(land | 8 | 0x20));
	EXPECT_EQ(welt.access(koord(2, 1))->get_climate_data(), (uint8)(land | 8 | 0x10 | 0x20));
	EXPECT_EQ(welt.access(koord(3, 2))->get_climate_data(), (uint8)(land | 8 | 0x10 | 0x80));
	// Two tiles away nothing changed.
	EXPECT_EQ(welt.access(koord(0, 0))->get_climate_data(), land);
}


TEST(WorldHeightsTest, RestoredSlopeFollowsTheNaturalNeighbours)
{
	// Grass at 2 to the south, foundations at 3 elsewhere around (4, 4),
	// whose surface stands at 5.
	test_world_t w(9, 9, plain(2));
	karte_t &welt = w.world();
	const koord centre(4, 4);
	const koord foundations[] = { koord(3, 3), koord(3, 4), koord(5, 4), koord(5, 3), koord(4, 3) };
	for(const koord &d : foundations) {
		w.square(d)->kartenboden_setzen(new fundament_t(koord3d(d, 3), slope_t::flat));
	}
	w.set_land(centre, 5);

	sint8 height = 99;
	// South-west and south-east meet two grass tiles each (mean 2); the
	// northern corners only foundations (mean of three, 3).
	EXPECT_EQ(welt.recalc_natural_slope(centre, height), slope_t::north);
	EXPECT_EQ(height, 2);

	// Only the south neighbour is grass: the southern corners take its
	// heights where it touches.
	w.square(koord(3, 5))->kartenboden_setzen(new fundament_t(koord3d(koord(3, 5), 3), slope_t::flat));
	w.square(koord(5, 5))->kartenboden_setzen(new fundament_t(koord3d(koord(5, 5), 3), slope_t::flat));
	height = 99;
	EXPECT_EQ(welt.recalc_natural_slope(centre, height), slope_t::north);
	EXPECT_EQ(height, 2);

	// A ground at the new height keeps the present slope and height.
	w.add_ground(new tunnelboden_t(koord3d(centre, 2), slope_t::flat));
	height = 99;
	EXPECT_EQ(welt.recalc_natural_slope(centre, height), slope_t::flat);
	EXPECT_EQ(height, 5);

	// Off the map nothing is set.
	height = 99;
	EXPECT_EQ(welt.recalc_natural_slope(koord(9, 0), height), slope_t::flat);
	EXPECT_EQ(height, 99);
}


TEST(WorldHeightsTest, RestoredSlopeTooSteepKeepsTheGround)
{
	test_world_t w(5, 5, plain(0));
	karte_t &welt = w.world();
	const bool saved = ground_desc_t::double_grounds;
	ground_desc_t::double_grounds = false;
	// The northern neighbours stand two above the southern ones.
	for(sint16 x = 1; x <= 3; x++) {
		w.set_land(koord(x, 1), 2);
	}
	w.set_land(koord(1, 2), 1, slope_t::north);
	w.set_land(koord(3, 2), 1, slope_t::north);
	w.set_land(koord(2, 2), 1, slope_t::north);
	sint8 height = 99;
	EXPECT_EQ(welt.recalc_natural_slope(koord(2, 2), height), slope_t::north);
	EXPECT_EQ(height, 1);
	ground_desc_t::double_grounds = saved;
}
