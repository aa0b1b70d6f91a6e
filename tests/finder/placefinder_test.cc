#include "finder/placefinder.h"

#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace {

// A search whose tiles are free except the ones listed as taken.
class taken_finder_t : public placefinder_t
{
public:
	taken_finder_t(karte_t *world, sint16 radius) : placefinder_t(world, radius) {}

	std::set<std::pair<int, int>> taken;
	// Off-map tiles are refused too, unlike in the base class.
	bool is_tile_ok(koord pos, koord d, climate_bits) const override
	{
		const koord k = pos + d;
		return welt->is_within_limits(k) && taken.count({ k.x, k.y }) == 0;
	}
};

class plain_finder_t : public placefinder_t
{
public:
	explicit plain_finder_t(karte_t *world) : placefinder_t(world) {}
};

class Placefinder : public ::testing::Test
{
protected:
	test_world_t w{ 8, 8, options() };

	static test_world_t::options_t options()
	{
		test_world_t::options_t o;
		o.textures = false;
		return o;
	}
	karte_t *world() { return &w.world(); }
};

} // namespace


TEST_F(Placefinder, TheBaseClassTakesAnyCornerOnTheMap)
{
	plain_finder_t finder(world());
	EXPECT_EQ(finder.find_place(koord(3, 4), 2, 2, ALL_CLIMATES), koord(3, 4));
	// Off the map the nearest corner on it wins: (0, 1) and (0, -1) stay
	// off, (1, 0) reaches x = 0.
	EXPECT_EQ(finder.find_place(koord(-1, 4), 1, 1, ALL_CLIMATES), koord(0, 4));
}


TEST_F(Placefinder, TheNearestFreeAreaWins)
{
	taken_finder_t finder(world(), 3);
	finder.taken = { { 3, 3 } };
	// The 1 x 1 search from a taken tile moves to the first ring: (0, 1).
	EXPECT_EQ(finder.find_place(koord(3, 3), 1, 1, ALL_CLIMATES), koord(3, 4));

	// A 2 x 2 area around a taken (3, 3): the areas holding the start come
	// first, (-1, -1) to (0, 0), all of them hold (3, 3); then those south.
	EXPECT_EQ(finder.find_place(koord(3, 3), 2, 2, ALL_CLIMATES), koord(2, 4));
}


TEST_F(Placefinder, RotationIsTriedOnlyForOblongAreasWhenAsked)
{
	taken_finder_t finder(world(), 3);
	// A column of free tiles at x = 0 in an otherwise taken map: only a
	// standing 1 x 3 area fits.
	for(int x = 1; x < 8; x++) {
		for(int y = 0; y < 8; y++) {
			finder.taken.insert({ x, y });
		}
	}

	bool rotate = true;
	EXPECT_EQ(finder.find_place(koord(0, 2), 3, 1, ALL_CLIMATES, &rotate), koord(0, 2));
	EXPECT_TRUE(rotate);

	// Not asked to turn: no lying area fits anywhere within reach.
	rotate = false;
	EXPECT_EQ(finder.find_place(koord(0, 2), 3, 1, ALL_CLIMATES, &rotate), koord::invalid);
	EXPECT_EQ(finder.find_place(koord(0, 2), 3, 1, ALL_CLIMATES, nullptr), koord::invalid);

	// A square area ignores the wish: kept when the start fits, false when
	// a later corner does.
	finder.taken.clear();
	rotate = true;
	EXPECT_EQ(finder.find_place(koord(4, 4), 2, 2, ALL_CLIMATES, &rotate), koord(4, 4));
	EXPECT_TRUE(rotate);
	finder.taken = { { 4, 4 } };
	EXPECT_NE(finder.find_place(koord(4, 4), 2, 2, ALL_CLIMATES, &rotate), koord::invalid);
	EXPECT_FALSE(rotate);
}


TEST_F(Placefinder, ASearchWhoseListsRunOutFindsNothing)
{
	taken_finder_t finder(world(), 1);
	for(int x = 0; x < 8; x++) {
		for(int y = 0; y < 8; y++) {
			finder.taken.insert({ x, y });
		}
	}
	finder.taken.erase({ 6, 2 });
	bool rotate = true;
	// (6, 2) lies two tiles away: beyond a radius of 1.
	EXPECT_EQ(finder.find_place(koord(4, 2), 1, 1, ALL_CLIMATES, &rotate), koord::invalid);
	EXPECT_TRUE(rotate);
	// Turning: the 1 x 2 and 2 x 1 lists run out together.
	EXPECT_EQ(finder.find_place(koord(4, 2), 2, 1, ALL_CLIMATES, &rotate), koord::invalid);

	// With a map-wide radius the free tile is found.
	taken_finder_t wide(world(), 0);
	wide.taken = finder.taken;
	EXPECT_EQ(wide.find_place(koord(4, 2), 1, 1, ALL_CLIMATES), koord(6, 2));
}


TEST_F(Placefinder, BoundaryTilesAreThoseOfTheAreaSearchedLast)
{
	plain_finder_t finder(world());
	finder.find_place(koord(0, 0), 4, 3, ALL_CLIMATES);
	const struct { koord d; bool boundary; } cases[] = {
		{ koord(0, 1), true }, { koord(3, 1), true }, { koord(1, 0), true }, { koord(2, 2), true },
		{ koord(1, 1), false }, { koord(2, 1), false },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(finder.is_boundary_tile(c.d), c.boundary) << c.d.x << "," << c.d.y;
	}
}
