// Route searches of the way builder and building along the found route, on
// a 32 x 32 map with a hill in the middle and a sea along the west edge.

#include "bauer/wegbauer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "boden/monorailboden.h"
#include "boden/wege/strasse.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/settings.h"
#include "kelplan.h"
#include "kelworld.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "utils/kelrandom.h"

namespace {

// The hill: corner heights fall by one per corner from 3 at (16,16), so its
// four sides are straight single slopes and its top cannot carry a way.
sint8 hill_height(sint16 x, sint16 y)
{
	const sint16 dx = x > 16 ? x - 16 : 16 - x;
	const sint16 dy = y > 16 ? y - 16 : 16 - y;
	// The larger of the two offsets counts, so equal heights form squares around (16,16). Corner
	// (17,18) has offsets 1 and 2 and thus height 1; from an offset of 3 on, the height stays 0.
	const sint16 d = dx > dy ? dx : dy;
	return (sint8)(d < 3 ? 3 - d : 0);
}

// Columns 0 to 2 are water, so this is also the x of the first land column.
constexpr sint16 sea_width = 3;

// Tests that loop over cases call make_map() again, which replaces the world. Ground, way and
// player pointers must be fetched anew after that, while the way types from SetUp() stay in use.
class WayBuilderRoute : public way_test_t
{
public:
	// The table cases prepare the map through a reference to the fixture.
	using way_test_t::build;
	const way_desc_t *road = nullptr;
	const way_desc_t *canal = nullptr;
	const way_desc_t *river = nullptr;
	const way_desc_t *runway = nullptr;
	const way_desc_t *taxiway = nullptr;
	const way_desc_t *monorail = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		make_map();
		road = add_type("route road", road_wt, 50);
		canal = add_type("route canal", water_wt, 10);
		river = add_type("route river", water_wt, 5);
		runway = add_type("route runway", air_wt, 400, type_runway);
		taxiway = add_type("route taxiway", air_wt, 40, type_flat);
		monorail = add_type("route monorail", monorail_wt, 120, type_elevated);
		setkelrand(1234, 0);
	}

	void make_map()
	{
		// Dropped first, since make_unique would otherwise construct the new world while the old
		// one still exists.
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(32, 32, o);
		for(sint16 y = 0; y < 32; y++) {
			for(sint16 x = 0; x < 32; x++) {
				const koord k(x, y);
				if(x < sea_width) {
					w->set_water(k, 0, -2);
					continue;
				}
				const sint8 nw = hill_height(x, y), ne = hill_height(x + 1, y);
				const sint8 se = hill_height(x + 1, y + 1), sw = hill_height(x, y + 1);
				const sint8 low = std::min(std::min(nw, ne), std::min(se, sw));
				if(low == 0 && nw == 0 && ne == 0 && se == 0 && sw == 0) {
					continue;
				}
				// Each corner's height above the lowest one is a base-3 digit: sw counts 1, se 3,
				// ne 9, nw 27. Tile (16,14) has nw and ne at 1, sw and se at 2, so it gets height
				// 1 and slope 1 + 3 = 4, raised along its south edge. Corners of one hill tile
				// differ by at most 1, so the digits here are 0 or 1.
				const slope_t::type s = (slope_t::type)((sw - low) + 3 * (se - low) + 9 * (ne - low) + 27 * (nw - low));
				w->set_land(k, low, s);
			}
		}
	}

	// Takes the height from the map as it is now: at(16,14) has z 1, on the flat land z is 0.
	koord3d at(sint16 x, sint16 y) { return ground(koord(x, y))->get_pos(); }

	player_t *company() { return world().get_player(0); }

	// Returns a copy, which compares directly with a vector and does not change with the next
	// search.
	std::vector<koord3d> route_of(const way_builder_t &b)
	{
		return std::vector<koord3d>(b.get_route().begin(), b.get_route().end());
	}
};

} // namespace


TEST_F(WayBuilderRoute, RoadAroundTheHillIsConnectedAndBooksItsEstimate)
{
	way_builder_t b(company());
	b.init_builder(way_builder_t::strasse, road);
	// North to south straight through the hill's middle column.
	b.calc_route(at(16, 8), at(16, 24));
	// The straight column from y 8 to y 24 has 17 tiles, and a way round the hill cannot be
	// shorter.
	ASSERT_GE(b.get_count(), 17u);
	EXPECT_EQ(b.get_route()[0], at(16, 24)) << "element 0 is where the search arrived";
	EXPECT_EQ(b.get_route()[b.get_count() - 1], at(16, 8));

	// A sum of 1 means one tile in x or in y; a diagonal step would give 2.
	for(uint32 i = 0; i + 1 < b.get_count(); i++) {
		const koord3d a = b.get_route()[i], c = b.get_route()[i + 1];
		EXPECT_EQ(std::abs(a.x - c.x) + std::abs(a.y - c.y), 1) << i;
		// The top of the hill carries no way.
		EXPECT_FALSE(a.x >= 15 && a.x <= 16 && a.y >= 15 && a.y <= 16) << a.get_str();
	}

	// Asked before build(): once the road lies there, the same route costs 0, as the end of the
	// test shows.
	const sint64 estimate = b.calc_costs();
	EXPECT_EQ(estimate, (sint64)b.get_count() * road->get_price());
	const sint64 before = company()->get_finance()->get_account_balance();
	b.build();
	EXPECT_EQ(before - company()->get_finance()->get_account_balance(), estimate);

	for(uint32 i = 0; i < b.get_count(); i++) {
		const grund_t *gr = ground(b.get_route()[i].get_2d());
		const weg_t *way = gr->get_weg(road_wt);
		ASSERT_NE(way, nullptr) << i;
		// An inner tile must link to both of its route neighbours and an end tile to its one, so
		// the road has neither a gap nor a spur.
		EXPECT_EQ(way->get_ribi_unmasked(), b.get_route().get_short_ribi(i)) << i;
		EXPECT_EQ(way->get_owner(), company());
	}
	EXPECT_EQ(ground(koord(16, 24))->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::north);
	EXPECT_EQ(ground(koord(16, 8))->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::south);

	// Built again over itself the route costs nothing.
	way_builder_t again(company());
	again.init_builder(way_builder_t::strasse, road);
	again.calc_route(at(16, 8), at(16, 24));
	// A cost of 0 would prove nothing for an empty route, so the length is checked first.
	ASSERT_GT(again.get_count(), 1u);
	EXPECT_EQ(again.calc_costs(), 0);
}


TEST_F(WayBuilderRoute, SearchesThatFindNothing)
{
	struct case_t
	{
		const char *what;
		koord3d start, ziel;
		uint32 cost_limit;
	};
	// The third target is at height 5 over flat land at height 0, where there is no ground. The
	// last one is 25 steps away at a cost of 1 each, which exceeds 20.
	const case_t cases[] = {
		{ "start equals target", at(6, 6), at(6, 6), 2000 },
		{ "target in the sea", at(6, 6), at(1, 6), 2000 },
		{ "target off any ground", at(6, 6), koord3d(6, 20, 5), 2000 },
		{ "25 tiles over a cost limit of 20", at(4, 28), at(29, 28), 20 },
	};
	for(const case_t &c : cases) {
		way_builder_t b(company());
		b.init_builder(way_builder_t::strasse, road);
		b.cost_limit = c.cost_limit;
		b.calc_route(c.start, c.ziel);
		EXPECT_EQ(b.get_count(), 0u) << c.what;
		// calc_route() sets this flag even when it finds nothing, so it tells which kind of search
		// ran and not whether it succeeded.
		EXPECT_TRUE(b.oneway_orientation) << c.what;
	}

	// Under the limit the same kind of route is found.
	way_builder_t b(company());
	b.init_builder(way_builder_t::strasse, road);
	b.cost_limit = 20;
	b.calc_route(at(4, 28), at(19, 28));
	// The 15 steps from x 4 to x 19 stay below 20 and give 16 elements, both ends included.
	EXPECT_EQ(b.get_count(), 16u);
}


TEST_F(WayBuilderRoute, StraightRouteAlternatesOnADiagonal)
{
	way_builder_t b(company());
	b.init_builder(way_builder_t::strasse, road);
	// Three tiles in x and three in y make six steps, taken in turn with x first. On the way there
	// the start is element 0, the opposite of calc_route().
	b.calc_straight_route(at(4, 4), at(7, 7));
	const std::vector<koord3d> expected = { at(4, 4), at(5, 4), at(5, 5), at(6, 5), at(6, 6), at(7, 6), at(7, 7) };
	EXPECT_EQ(route_of(b), expected);
	EXPECT_FALSE(b.oneway_orientation);

	// A refusing tile on both ways round leaves no route.
	w->set_water(koord(5, 5), 0, -2);
	// (5,5) is on the way there and also on the way back, which runs (7,7), (6,7), (6,6), (5,6),
	// (5,5), (4,5), (4,4).
	b.calc_straight_route(at(4, 4), at(7, 7));
	EXPECT_EQ(b.get_count(), 0u);

	// Refused only on the way there: the way back is taken, from ziel.
	w->set_land(koord(5, 5), 0);
	// (6,5) belongs to the way there alone; the way back passes through (6,6) and (5,6) instead.
	w->set_water(koord(6, 5), 0, -2);
	b.calc_straight_route(at(4, 4), at(7, 7));
	ASSERT_EQ(b.get_count(), 7u);
	EXPECT_EQ(b.get_route()[0], at(7, 7));
}


// Both passes ask for a road from x 5 to x 10 and get traffic flowing east. What differs is the
// order of the elements: the search puts (10,26) first, the straight route (5,6), so the direction
// towards element 0 is east in one pass and west in the other.
TEST_F(WayBuilderRoute, OneWayRoadsFlowTowardsElementZeroAfterASearch)
{
	// The A* sets the orientation, the straight search leaves it off.
	for(const bool straight : { false, true }) {
		make_map();
		way_builder_t b(company());
		b.init_builder(way_builder_t::strasse, road);
		// With this mode set, get_ribi() of an inner road tile yields a single direction, the one
		// traffic may take.
		b.overtaking_mode = 0;
		const sint16 y = straight ? 6 : 26;
		if(straight) {
			b.calc_straight_route(at(5, y), at(10, y));
		}
		else {
			b.calc_route(at(5, y), at(10, y));
		}
		ASSERT_EQ(b.get_count(), 6u) << straight;
		b.build();
		const koord3d first = b.get_route()[0];
		const koord3d last = b.get_route()[5];
		const ribi_t::ribi to_first = ribi_type(first - last);  // the direction towards element 0
		// After the straight search to_first is west, so it is turned round to give the flow,
		// east.
		const ribi_t::ribi flow = straight ? ribi_t::backwards[to_first] : to_first;
		// The two ends are left out here, because one of them has no onward direction.
		for(uint32 i = 1; i + 1 < 6; i++) {
			const strasse_t *r = static_cast<const strasse_t *>(ground(b.get_route()[i].get_2d())->get_weg(road_wt));
			EXPECT_EQ(r->get_ribi(), flow) << straight << " element " << i;
		}
		const strasse_t *head = static_cast<const strasse_t *>(ground(first.get_2d())->get_weg(road_wt));
		const strasse_t *tail = static_cast<const strasse_t *>(ground(last.get_2d())->get_weg(road_wt));
		const ribi_t::ribi none = ribi_t::none;
		// After a search traffic ends at element 0, so that tile has no exit. After the straight
		// route it begins there, and the last element is the one without an exit.
		EXPECT_EQ(head->get_ribi(), straight ? ribi_t::backwards[to_first] : none) << straight;
		EXPECT_EQ(tail->get_ribi(), straight ? none : to_first) << straight;
	}
}


TEST_F(WayBuilderRoute, CanalEndingNextToTheSeaJoinsIt)
{
	way_builder_t b(company());
	b.init_builder(way_builder_t::wasser, canal);
	// The route covers x 3 to 7 and no sea tile. Its start, beside the water at x 2, is the last
	// element.
	b.calc_route(at(sea_width, 10), at(sea_width + 4, 10));
	ASSERT_EQ(b.get_count(), 5u);
	b.build();
	const grund_t *mouth = ground(koord(sea_width, 10));
	ASSERT_TRUE(mouth->hat_weg(water_wt));
	// The route alone links this end tile to the east; the west link is added towards the water at
	// (2,10). The inland end has no water next to it and keeps its single link.
	EXPECT_EQ(mouth->get_weg(water_wt)->get_ribi_unmasked(), ribi_t::east | ribi_t::west);
	EXPECT_EQ(ground(koord(sea_width + 4, 10))->get_weg(water_wt)->get_ribi_unmasked(), ribi_t::west);
}


TEST_F(WayBuilderRoute, RiverEndsAtTheFirstWater)
{
	way_builder_t b(nullptr);
	b.init_builder(way_builder_t::river_bautyp, river);
	// The target lies deep in the sea; the spring one level up the hill.
	b.calc_route(at(16, 14), at(0, 14));
	// Guards the indexing below and leaves at least two land tiles for the river.
	ASSERT_GE(b.get_count(), 3u);
	EXPECT_TRUE(ground(b.get_route()[0].get_2d())->is_water());
	// Water may appear at element 0 alone: the search stops at the first sea tile it reaches, in
	// column 2, and does not go on to the target at x 0.
	for(uint32 i = 1; i < b.get_count(); i++) {
		EXPECT_FALSE(ground(b.get_route()[i].get_2d())->is_water()) << i;
	}
	EXPECT_EQ(b.get_route()[0].x, sea_width - 1);

	b.build();
	for(uint32 i = 1; i < b.get_count(); i++) {
		EXPECT_TRUE(ground(b.get_route()[i].get_2d())->hat_weg(water_wt)) << i;
	}
	// The builder was given no player, so the river belongs to nobody.
	EXPECT_EQ(ground(b.get_route()[1].get_2d())->get_weg(water_wt)->get_owner(), nullptr);
}


TEST_F(WayBuilderRoute, SameSeedGivesTheSameRiver)
{
	// Builds one river on a map of its own and returns its tiles as text, position and directions,
	// in row order. Two results are equal only if the same tiles carry the same links.
	auto river_tiles = [this](uint32 seed) {
		make_map();
		// Seeded after the map is made, so random numbers drawn while making it cannot shift the
		// sequence that the search sees.
		setkelrand(seed, 0);
		way_builder_t b(nullptr);
		b.init_builder(way_builder_t::river_bautyp, river);
		b.calc_route(at(14, 16), at(0, 28));
		b.build();
		std::vector<std::string> tiles;
		for(sint16 y = 0; y < 32; y++) {
			for(sint16 x = 0; x < 32; x++) {
				if(const weg_t *way = ground(koord(x, y))->get_weg(water_wt)) {
					tiles.push_back(std::string(ground(koord(x, y))->get_pos().get_str()) + "/" + std::to_string(way->get_ribi_unmasked()));
				}
			}
		}
		return tiles;
	};
	const std::vector<std::string> first = river_tiles(77);
	// Two runs that built nothing would be equal too.
	ASSERT_FALSE(first.empty());
	EXPECT_EQ(river_tiles(77), first);
}


TEST_F(WayBuilderRoute, RunwaysAreStraightFlatAndMeetOtherRunwaysProperly)
{
	const ribi_t::ribi ns = ribi_t::north | ribi_t::south;
	struct case_t
	{
		const char *what;
		koord start, ziel;
		// Runs on the fresh map before the search; null where the bare map is enough.
		std::function<void(WayBuilderRoute &)> setup;
		uint32 tiles;  // 0: refused
		// Rows that omit it build for company 0.
		uint8 company = 0;
	};
	// Straight runs from x 8 to 12 give 5 tiles. Row 28 is refused to company 0 but open to
	// company 1. On the hill side, tile (16,13) rises from 0 to 1, while a runway needs flat
	// tiles. Another runway may be crossed at (10,24) where it continues on both sides, but not
	// where it ends, and the new runway may not end on its side at (12,24).
	const case_t cases[] = {
		{ "straight east", koord(8, 24), koord(12, 24), nullptr, 5 },
		{ "near the map edge for a company not playing here", koord(8, 28), koord(12, 28), nullptr, 5, 1 },
		{ "one tile", koord(8, 24), koord(8, 24), nullptr, 1 },
		{ "diagonal", koord(8, 20), koord(12, 24), nullptr, 0 },
		{ "too near the map edge", koord(8, 28), koord(12, 28), nullptr, 0 },
		{ "over the hill side", koord(16, 8), koord(16, 14), nullptr, 0 },
		{ "through a road", koord(8, 24), koord(12, 24),
			[ns](WayBuilderRoute &t) { t.build(koord(10, 24), t.road, ns); }, 0 },
		{ "across a runway", koord(8, 24), koord(12, 24),
			[ns](WayBuilderRoute &t) { t.build(koord(10, 24), t.runway, ns); }, 5 },
		{ "onto the side of a runway's end", koord(8, 24), koord(12, 24),
			[](WayBuilderRoute &t) { t.build(koord(10, 24), t.runway, ribi_t::north); }, 0 },
		{ "ending on the side of a runway", koord(8, 24), koord(12, 24),
			[ns](WayBuilderRoute &t) { t.build(koord(12, 24), t.runway, ns); }, 0 },
	};
	for(const case_t &c : cases) {
		// Removes the ways of the case before. The setup has to follow, since it builds on the new
		// map.
		make_map();
		if(c.setup) {
			c.setup(*this);
		}
		way_builder_t b(world().get_player(c.company));
		b.init_builder(way_builder_t::luft, runway);
		b.calc_straight_route(at(c.start.x, c.start.y), at(c.ziel.x, c.ziel.y));
		EXPECT_EQ(b.get_count(), c.tiles) << c.what;
	}
}


TEST_F(WayBuilderRoute, ElevatedWaysStayWithinTheWorldsHeight)
{
	// Read once from the first world; make_map() uses the same options each time, so the later
	// worlds have the same clearance.
	const sint8 clearance = world().get_settings().get_way_height_clearance();
	struct case_t
	{
		uint8 extra;
		sint8 max_height;
		sint32 deck;  // height of the built deck; -1: nothing is built
	};
	// The deck height is the ground height 0 plus the extra height plus the clearance. In the last
	// row 20 alone exceeds the maximum of 10, so no deck fits.
	const case_t cases[] = {
		{ 0, 32, clearance },
		{ 5, 32, 5 + clearance },
		{ 200, 64, way_builder_t::max_extra_height + clearance },  // held to the largest extra height
		{ 20, 10, -1 },
	};
	for(const case_t &c : cases) {
		make_map();
		// The limit belongs to the settings of the world, so it must be set after make_map() has
		// replaced that world.
		world().get_settings().set_world_maximum_height(c.max_height);
		way_builder_t b(company());
		b.init_builder(way_builder_t::monorail | way_builder_t::elevated_flag, monorail);
		b.extra_height = c.extra;
		b.calc_route(at(6, 20), at(10, 20));
		EXPECT_EQ(b.get_count(), c.deck < 0 ? 0u : 5u) << (int)c.extra;

		// A route handed in directly is refused all the same.
		b.route.clear();
		// Filling the route by hand goes round the check in calc_route() and shows that build()
		// makes its own.
		for(sint16 x = 6; x <= 10; x++) {
			b.route.append(at(x, 20));
		}
		b.build();
		const planquadrat_t *sq = w->square(koord(8, 20));
		if(c.deck < 0) {
			// Nothing but the natural ground is on the tile.
			EXPECT_EQ(sq->get_boden_count(), 1) << (int)c.extra;
			continue;
		}
		const grund_t *deck = sq->get_boden_in_hoehe((sint16)c.deck);
		ASSERT_NE(deck, nullptr) << (int)c.extra;
		EXPECT_EQ(deck->get_typ(), grund_t::monorailboden);
		EXPECT_TRUE(deck->hat_weg(monorail_wt));
	}
}


TEST_F(WayBuilderRoute, LevellingASlopeAcrossTheRouteIsBookedAsEstimated)
{
	// A slope rising north across an east-west road, in the only gap of a
	// canal across the map.
	for(sint16 y = 0; y < 32; y++) {
		// With water in every other row of column 8, a route from x 5 to x 11 has to use (8,24)
		// and cannot go round the slope.
		if(y != 24) {
			w->set_water(koord(8, y), 0, -2);
		}
	}
	w->set_land(koord(8, 24), 0, slope_t::north);
	way_builder_t b(company());
	b.init_builder(way_builder_t::strasse | way_builder_t::terraform_flag, road);
	b.calc_route(at(5, 24), at(11, 24));
	ASSERT_EQ(b.get_count(), 7u);
	for(uint32 i = 0; i < b.get_count(); i++) {
		EXPECT_EQ(b.get_route()[i].y, 24) << i;
	}
	EXPECT_FALSE(b.terraform_steps.empty());

	const sint64 estimate = b.calc_costs();
	EXPECT_GT(estimate, 7 * (sint64)road->get_price()) << "the slope change is part of the estimate";
	const sint64 before = company()->get_finance()->get_account_balance();
	b.build();
	EXPECT_EQ(before - company()->get_finance()->get_account_balance(), estimate);
	const grund_t *levelled = ground(koord(8, 24));
	// The tile need not become flat; it is enough that its slope can carry an east-west way.
	EXPECT_TRUE(slope_t::flags[levelled->get_weg_hang()] & slope_t::way_ew) << (int)levelled->get_weg_hang();
	EXPECT_TRUE(levelled->hat_weg(road_wt));
}


TEST_F(WayBuilderRoute, ExistingRoadsAreReplacedOrKeptByTheOptions)
{
	// One type is slower and one faster than the 50 of the road that is built over them.
	const way_desc_t *lane = add_type("route lane", road_wt, 30);
	const way_desc_t *highway = add_type("route highway", road_wt, 120);
	struct case_t
	{
		const char *what;
		const way_desc_t *old;
		bool sidewalk;
		bool keep_faster, keep_city;
		bool replaced;
		sint64 estimate_tiles;  // tiles the estimate pays for
	};
	// Estimate and booking differ in the last row alone: the kept city road is among the 5 tiles
	// of the estimate, while 4 are booked.
	const case_t cases[] = {
		{ "a slower road is replaced", lane, false, false, false, true, 5 },
		{ "a faster road is replaced without the option", highway, false, false, false, true, 5 },
		{ "a faster road is kept with the option", highway, false, true, false, false, 4 },
		{ "a city road loses its sidewalk", lane, true, false, false, true, 5 },
		{ "a city road is kept with the option", lane, true, false, true, false, 5 },
	};
	for(const case_t &c : cases) {
		make_map();
		// Built without an owner, so afterwards a null owner marks a kept road and the company a
		// replaced one.
		strasse_t *old = build<strasse_t>(koord(6, 6), c.old, ribi_t::east | ribi_t::west);
		old->set_gehweg(c.sidewalk);
		way_builder_t b(company());
		b.init_builder(way_builder_t::strasse, road);
		b.set_keep_existing_faster_ways(c.keep_faster);
		b.keep_city_roads = c.keep_city;
		b.calc_route(at(4, 6), at(8, 6));
		ASSERT_EQ(b.get_count(), 5u) << c.what;
		EXPECT_EQ(b.calc_costs(), c.estimate_tiles * road->get_price()) << c.what;
		const sint64 before = company()->get_finance()->get_account_balance();
		b.build();
		const sint64 booked = before - company()->get_finance()->get_account_balance();
		// The builder does not pay for a kept tile at (6,6), which leaves 4 of the 5 tiles.
		EXPECT_EQ(booked, (c.replaced ? 5 : 4) * (sint64)road->get_price()) << c.what;

		const strasse_t *now = static_cast<const strasse_t *>(ground(koord(6, 6))->get_weg(road_wt));
		// Replacing changes the type of the way in place, so the tile still holds the same object.
		EXPECT_EQ(now, old) << c.what;
		EXPECT_EQ(now->get_desc(), c.replaced ? road : c.old) << c.what;
		EXPECT_EQ(now->get_owner(), c.replaced ? company() : nullptr) << c.what;
		EXPECT_EQ(now->hat_gehweg(), c.sidewalk && !c.replaced) << c.what;
		EXPECT_EQ(now->get_ribi_unmasked(), ribi_t::east | ribi_t::west) << c.what;
	}
}


TEST_F(WayBuilderRoute, PowerLineIsLaidOnEveryTileAndBookedAsEstimated)
{
	const way_desc_t *power = add_type("route power", powerline_wt, 0);
	way_builder_t b(company());
	b.init_builder(way_builder_t::leitung, power);
	b.calc_route(at(4, 2), at(9, 2));
	ASSERT_EQ(b.get_count(), 6u);
	const sint64 estimate = b.calc_costs();
	EXPECT_EQ(estimate, 6 * (sint64)power->get_price());
	const sint64 before = company()->get_finance()->get_account_balance();
	b.build();
	EXPECT_EQ(before - company()->get_finance()->get_account_balance(), estimate);
	for(sint16 x = 4; x <= 9; x++) {
		// A power line is an object standing on the ground and not a way, so it is looked up with
		// suche_obj() instead of get_weg().
		const obj_t *line = ground(koord(x, 2))->suche_obj(obj_t::leitung);
		ASSERT_NE(line, nullptr) << x;
		EXPECT_EQ(line->get_owner(), company());
	}
}
