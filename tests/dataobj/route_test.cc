#include "dataobj/route.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kelhalt.h"
#include "kelversion.h"
#include "kelworld.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "boden/wasser.h"
#include "boden/wege/strasse.h"
#include "dataobj/loadsave.h"
#include "ifc/test_driver.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"

namespace {

typedef std::pair<sint16, sint16> xy_t;

// A driver that follows drawn paths over bare grounds: every tile has the
// exits it was given, no other tile may be entered; every step costs 1
// (grounds without a way of the driver's waytype).
class path_driver_t : public test_driver_t
{
public:
	waytype_t wt = invalid_wt;
	std::map<xy_t, ribi_t::ribi> exits;
	std::set<xy_t> targets;
	uint32 upslope = 0;
	// Called from check_next_tile, to start a search inside a search.
	std::function<void()> inside;

	bool check_next_tile(const grund_t *gr) const override
	{
		if(inside) {
			inside();
		}
		return exits.count(key(gr)) != 0;
	}
	ribi_t::ribi get_ribi(const grund_t *gr) const override
	{
		const auto it = exits.find(key(gr));
		return it == exits.end() ? (ribi_t::ribi)ribi_t::none : it->second;
	}
	waytype_t get_waytype() const override { return wt; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *gr, const grund_t *) const override { return targets.count(key(gr)) != 0; }
	uint32 get_cost_upslope() const override { return upslope; }

	// A path through the tiles in order, each step to a neighbour; its tiles
	// may be left only along it (both ways when two_way).
	void draw(const std::vector<xy_t> &tiles, bool two_way = false)
	{
		for(size_t i = 0; i < tiles.size(); i++) {
			ribi_t::ribi &r = exits[tiles[i]];
			if(i + 1 < tiles.size()) {
				r |= dir(tiles[i], tiles[i + 1]);
			}
			if(two_way && i > 0) {
				r |= dir(tiles[i], tiles[i - 1]);
			}
		}
	}
	// Every tile of a rectangle, open in all directions.
	void open_field(sint16 x0, sint16 y0, sint16 x1, sint16 y1)
	{
		for(sint16 y = y0; y <= y1; y++) {
			for(sint16 x = x0; x <= x1; x++) {
				exits[{ x, y }] = ribi_t::all;
			}
		}
	}

	static xy_t key(const grund_t *gr) { return { gr->get_pos().x, gr->get_pos().y }; }
	static ribi_t::ribi dir(xy_t a, xy_t b)
	{
		return ribi_typ_intern((sint16)(b.first - a.first), (sint16)(b.second - a.second));
	}
};

std::vector<xy_t> tiles_of(const route_t &r)
{
	std::vector<xy_t> out;
	for(uint32 i = 0; i < r.get_count(); i++) {
		out.push_back({ r[i].x, r[i].y });
	}
	return out;
}

bool connected(const route_t &r)
{
	for(uint32 i = 1; i < r.get_count(); i++) {
		if(std::abs(r[i].x - r[i - 1].x) + std::abs(r[i].y - r[i - 1].y) != 1) {
			return false;
		}
	}
	return true;
}

koord3d at(sint16 x, sint16 y) { return koord3d(x, y, 0); }

test_world_t::options_t bare()
{
	test_world_t::options_t o;
	o.textures = false;
	return o;
}

// Every search starts with the program's default step limit.
class RouteSearch : public ::testing::Test
{
protected:
	void SetUp() override { ASSERT_FALSE(route_t::node_in_use); }
	void TearDown() override { EXPECT_FALSE(route_t::node_in_use); }
};

}


TEST_F(RouteSearch, StartEqualsTargetIsNoRoute)
{
	test_world_t w(8, 8, bare());
	path_driver_t drv;
	drv.open_field(0, 0, 7, 7);
	route_t r;
	EXPECT_EQ(r.calc_route(&w.world(), at(3, 3), at(3, 3), &drv, 100, 1), route_t::ROUTE_NONE);
	ASSERT_EQ(r.get_count(), 1u);
	EXPECT_EQ(r[0], at(3, 3));

	// Off the map or at a height without ground: no route, only the target.
	EXPECT_EQ(r.calc_route(&w.world(), at(3, 3), koord3d(30, 3, 0), &drv, 100, 1), route_t::ROUTE_NONE);
	EXPECT_EQ(r.get_count(), 1u);
	EXPECT_EQ(r.calc_route(&w.world(), koord3d(3, 3, 4), at(5, 5), &drv, 100, 1), route_t::ROUTE_NONE);
	EXPECT_EQ(tiles_of(r), (std::vector<xy_t>{ { 5, 5 } }));
	// A start the driver refuses.
	drv.exits.erase({ 3, 3 });
	EXPECT_EQ(r.calc_route(&w.world(), at(3, 3), at(5, 5), &drv, 100, 1), route_t::ROUTE_NONE);
}


// The turn penalties on forced paths: a straight run costs its steps, a bend
// 3 and a second change of course right after the first 13, a change of a
// diagonal staircase into the perpendicular one 28.
TEST_F(RouteSearch, TurnPenalties)
{
	const struct { const char *name; std::vector<xy_t> path; uint32 cost; } cases[] = {
		{ "straight", { { 0, 4 }, { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 } }, 4 },
		{ "L: 3 then 13", { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 2, 2 } }, 4 + 3 + 13 },
		{ "staircase NE is free after the first bend", { { 0, 4 }, { 1, 4 }, { 1, 3 }, { 2, 3 }, { 2, 2 }, { 3, 2 } }, 5 + 3 },
		{ "staircase NE into SE: 3 then 28", { { 0, 4 }, { 1, 4 }, { 1, 3 }, { 2, 3 }, { 2, 4 }, { 3, 4 } }, 5 + 3 + 28 },
		{ "U turn", { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }, 3 + 3 + 13 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		test_world_t w(8, 8, bare());
		path_driver_t drv;
		drv.draw(c.path);
		route_t r;
		const xy_t s = c.path.front(), t = c.path.back();
		ASSERT_EQ(r.calc_route(&w.world(), at(s.first, s.second), at(t.first, t.second), &drv, 100, 1), route_t::ROUTE_FOUND);
		EXPECT_EQ(tiles_of(r), c.path);
		EXPECT_EQ(route_t::get_last_stats().route_cost, c.cost);
	}
}


// Where two ways lead to the target, the one with fewer turns wins even
// when a little longer; on an open field the route is straight where it can
// be and the estimate never overshoots.
TEST_F(RouteSearch, PrefersFewerTurns)
{
	test_world_t w(16, 16, bare());
	path_driver_t drv;
	// A zig-zag of 7 steps (cost 66) against a detour of 9 steps with two
	// bends (cost 41).
	drv.draw({ { 0, 2 }, { 1, 2 }, { 1, 1 }, { 2, 1 }, { 2, 2 }, { 3, 2 }, { 3, 1 }, { 4, 1 } });
	drv.draw({ { 0, 2 }, { 0, 3 }, { 0, 4 }, { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 }, { 4, 3 }, { 4, 2 }, { 4, 1 } });
	route_t r;
	ASSERT_EQ(r.calc_route(&w.world(), at(0, 2), at(4, 1), &drv, 100, 1), route_t::ROUTE_FOUND);
	EXPECT_EQ(r.get_count(), 10u);
	EXPECT_EQ(r[1], at(0, 3));
	EXPECT_EQ(route_t::get_last_stats().route_cost, 41u);

	path_driver_t field;
	field.open_field(0, 0, 15, 15);
	ASSERT_EQ(r.calc_route(&w.world(), at(1, 1), at(12, 9), &field, 100, 1), route_t::ROUTE_FOUND);
	EXPECT_EQ(r.get_count(), 11u + 8u + 1u);
	EXPECT_TRUE(connected(r));
	EXPECT_EQ(route_t::get_last_stats().heuristic_warnings, 0u);
	// A diagonal staircase pays only for its first bend.
	EXPECT_EQ(route_t::get_last_stats().route_cost, 19u + 3u);
}


TEST_F(RouteSearch, NeighbourOrderTowardsTheTarget)
{
	const struct { koord3d from, to; ribi_t::ribi d[4]; } cases[] = {
		{ at(5, 5), at(9, 6), { ribi_t::east, ribi_t::south, ribi_t::north, ribi_t::west } },
		{ at(5, 5), at(1, 1), { ribi_t::north, ribi_t::west, ribi_t::east, ribi_t::south } },   // tie: y first
		{ at(5, 5), at(4, 9), { ribi_t::south, ribi_t::west, ribi_t::east, ribi_t::north } },
		{ at(5, 5), at(5, 5), { ribi_t::north, ribi_t::west, ribi_t::east, ribi_t::south } },
	};
	for(const auto &c : cases) {
		const ribi_t::ribi *d = route_t::get_next_dirs(c.from, c.to);
		for(int i = 0; i < 4; i++) {
			EXPECT_EQ(d[i], c.d[i]) << c.to.get_str() << " #" << i;
		}
	}
}


TEST_F(RouteSearch, UpslopeCostOnlyShapesTheEstimate)
{
	test_world_t w(8, 8, bare());
	w.set_land(koord(5, 2), 1);
	path_driver_t drv;
	drv.open_field(0, 0, 7, 7);
	drv.upslope = 25;
	route_t r;
	// The target lies one level up on a raised tile that get_neighbour
	// cannot reach from the flat tiles around: no route, and no crash.
	EXPECT_EQ(r.calc_route(&w.world(), at(1, 2), koord3d(5, 2, 1), &drv, 100, 1), route_t::ROUTE_NONE);
	// Between flat tiles the upslope estimate is 0 and the route as before.
	ASSERT_EQ(r.calc_route(&w.world(), at(1, 1), at(6, 1), &drv, 100, 1), route_t::ROUTE_FOUND);
	EXPECT_EQ(route_t::get_last_stats().route_cost, 5u);
}


TEST_F(RouteSearch, StepLimitFollowsTheRunningGame)
{
	log_capture_t log;
	std::vector<xy_t> path;
	for(sint16 x = 0; x < 30; x++) {
		path.push_back({ x, 0 });
	}
	for(const sint32 steps : { 10, 1000, 20 }) {
		SCOPED_TRACE(steps);
		test_world_t w(32, 4, bare());
		w.world().get_settings().set_max_route_steps(steps);
		path_driver_t drv;
		drv.draw(path);
		route_t r;
		const bool found = r.calc_route(&w.world(), at(0, 0), at(29, 0), &drv, 100, 1) == route_t::ROUTE_FOUND;
		EXPECT_EQ(route_t::MAX_STEP, (uint32)steps);
		EXPECT_EQ(found, steps > 30);
	}
	EXPECT_EQ(log.count("Too many steps (10>=max 10) in route (too long/complex)"), 1);
	EXPECT_EQ(log.count("Too many steps (20>=max 20) in route (too long/complex)"), 1);

	// A negative limit finds nothing rather than a huge pool.
	test_world_t w(8, 8, bare());
	w.world().get_settings().set_max_route_steps(-5);
	path_driver_t drv;
	drv.open_field(0, 0, 7, 7);
	route_t r;
	EXPECT_EQ(r.calc_route(&w.world(), at(0, 0), at(3, 0), &drv, 100, 1), route_t::ROUTE_NONE);
	EXPECT_EQ(route_t::MAX_STEP, 0u);
	w.world().get_settings().set_max_route_steps(1000000);
	EXPECT_EQ(r.calc_route(&w.world(), at(0, 0), at(3, 0), &drv, 100, 1), route_t::ROUTE_FOUND);
}


// Vehicles index routes by 16 bits: a serpentine of 65536 tiles is too long,
// one tile less than the limit is fine.
TEST_F(RouteSearch, RouteLongerThanVehicleIndicesIsNoRoute)
{
	log_capture_t log;
	test_world_t w(256, 256, bare());
	path_driver_t drv;
	std::vector<xy_t> path;
	for(sint16 y = 0; y < 256; y++) {
		for(sint16 i = 0; i < 256; i++) {
			path.push_back({ (sint16)(y % 2 ? 255 - i : i), y });
		}
	}
	drv.draw(path);
	route_t r;
	const xy_t end = path.back();
	EXPECT_EQ(r.calc_route(&w.world(), at(0, 0), at(end.first, end.second), &drv, 100, 1), route_t::ROUTE_NONE);
	EXPECT_TRUE(log.contains("Route of 65536 tiles too long for vehicles (max 65529)"));
	const xy_t last_ok = path[route_t::MAX_ROUTE_TILES - 1];
	ASSERT_EQ(r.calc_route(&w.world(), at(0, 0), at(last_ok.first, last_ok.second), &drv, 100, 1), route_t::ROUTE_FOUND);
	EXPECT_EQ(r.get_count(), route_t::MAX_ROUTE_TILES);
	EXPECT_EQ(r.back(), at(last_ok.first, last_ok.second));
	EXPECT_EQ(r[40000], at(path[40000].first, path[40000].second));
}


TEST_F(RouteSearch, NestedSearchIsFatal)
{
	test_world_t w(8, 8, bare());
	path_driver_t drv;
	drv.open_field(0, 0, 7, 7);
	path_driver_t inner = drv;
	drv.inside = [&]() {
		route_t r2;
		r2.calc_route(&w.world(), at(0, 0), at(2, 0), &inner, 100, 1);
	};
	route_t r;
	EXPECT_DEATH(r.calc_route(&w.world(), at(0, 0), at(5, 0), &drv, 100, 1),
		fatal_pattern("GET_NODE", "called while list in use"));
	EXPECT_DEATH(route_t::RELEASE_NODE(), fatal_pattern("RELEASE_NODE", "called while list free"));
}


TEST_F(RouteSearch, NearestTarget)
{
	test_world_t w(16, 16, bare());
	route_t r;
	{
		SCOPED_TRACE("the start itself");
		path_driver_t drv;
		drv.open_field(0, 0, 15, 15);
		drv.targets = { { 5, 5 } };
		ASSERT_TRUE(r.find_route(&w.world(), at(5, 5), &drv, 100, ribi_t::all, 10));
		EXPECT_EQ(tiles_of(r), (std::vector<xy_t>{ { 5, 5 } }));
	}
	{
		SCOPED_TRACE("the cheaper of two targets");
		path_driver_t drv;
		drv.open_field(0, 0, 15, 15);
		drv.targets = { { 9, 5 }, { 5, 2 } };
		ASSERT_TRUE(r.find_route(&w.world(), at(5, 5), &drv, 100, ribi_t::all, 100));
		EXPECT_EQ(tiles_of(r), (std::vector<xy_t>{ { 5, 5 }, { 5, 4 }, { 5, 3 }, { 5, 2 } }));
		// Only the first step is bound to start_dir: going east reaches the
		// other one.
		ASSERT_TRUE(r.find_route(&w.world(), at(5, 5), &drv, 100, ribi_t::east, 100));
		EXPECT_EQ(r.back(), at(9, 5));
		EXPECT_EQ(r[1], at(6, 5));
	}
	{
		SCOPED_TRACE("max_depth");
		path_driver_t drv;
		drv.open_field(0, 0, 15, 15);
		drv.targets = { { 5, 8 } };
		// The open list fills up to 5 nodes before the target 3 tiles away
		// is reached.
		EXPECT_FALSE(r.find_route(&w.world(), at(5, 5), &drv, 100, ribi_t::all, 5));
		EXPECT_TRUE(r.empty());
		EXPECT_TRUE(r.find_route(&w.world(), at(5, 5), &drv, 100, ribi_t::all, 50));
		EXPECT_EQ(r.get_count(), 4u);
		// Tiles at max_depth from the start or farther are never entered.
		path_driver_t corridor;
		corridor.draw({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 } });
		corridor.targets = { { 4, 0 } };
		EXPECT_FALSE(r.find_route(&w.world(), at(0, 0), &corridor, 100, ribi_t::all, 4));
		EXPECT_TRUE(r.find_route(&w.world(), at(0, 0), &corridor, 100, ribi_t::all, 5));
	}
	{
		SCOPED_TRACE("start refused or off the map");
		path_driver_t drv;
		drv.targets = { { 1, 1 } };
		EXPECT_FALSE(r.find_route(&w.world(), at(1, 1), &drv, 100, ribi_t::all, 10));
		EXPECT_FALSE(r.find_route(&w.world(), at(99, 1), &drv, 100, ribi_t::all, 10));
	}
}


// A stop of two tiles at the end of the route: the route runs on through
// the platform as far as the convoy needs, and reports a platform that is
// too short.
TEST_F(RouteSearch, PlatformExtension)
{
	const struct { sint32 max_tiles; route_t::route_result_t result; size_t count; } cases[] = {
		{ 0, route_t::ROUTE_FOUND, 5 },
		{ 1, route_t::ROUTE_FOUND, 5 },
		{ 2, route_t::ROUTE_FOUND, 6 },
		{ 3, route_t::ROUTE_STOP_SHORT, 6 },
		{ 9, route_t::ROUTE_STOP_SHORT, 6 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.max_tiles);
		test_world_t w(10, 3, bare());
		halthandle_t stop = haltestelle_t::create(koord(4, 1), nullptr);
		halthandle_t other = haltestelle_t::create(koord(6, 1), nullptr);
		w.surface(koord(4, 1))->set_halt(stop);
		w.surface(koord(5, 1))->set_halt(stop);
		w.surface(koord(6, 1))->set_halt(other);
		path_driver_t drv;
		std::vector<xy_t> line;
		for(sint16 x = 0; x < 10; x++) {
			line.push_back({ x, 1 });
		}
		drv.draw(line);
		route_t r;
		EXPECT_EQ(r.calc_route(&w.world(), at(0, 1), at(4, 1), &drv, 100, c.max_tiles), c.result);
		EXPECT_EQ(r.get_count(), c.count);
		EXPECT_TRUE(connected(r));
		haltestelle_t::destroy_all();
	}
}


TEST_F(RouteSearch, AppendInsertAndCut)
{
	route_t a, b;
	for(sint16 x = 0; x < 4; x++) {
		a.append(at(x, 0));
	}
	a.append(at(3, 0));
	b.append(at(3, 0));
	b.append(at(3, 1));
	a.append(&b);
	EXPECT_EQ(tiles_of(a), (std::vector<xy_t>{ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 3, 1 } }));
	a.insert(at(9, 9));
	EXPECT_EQ(a[0], at(9, 9));
	a.remove_koord_from(10);
	EXPECT_EQ(a.get_count(), 6u);
	a.remove_koord_from(2);
	EXPECT_EQ(tiles_of(a), (std::vector<xy_t>{ { 9, 9 }, { 0, 0 }, { 1, 0 } }));
}


TEST_F(RouteSearch, StraightFlight)
{
	test_world_t w(16, 16, bare());
	route_t r;
	r.append(at(1, 1));
	ASSERT_TRUE(r.append_straight_route(&w.world(), at(4, 3)));
	// Along the longer side, x first on ties.
	EXPECT_EQ(tiles_of(r), (std::vector<xy_t>{ { 1, 1 }, { 2, 1 }, { 3, 1 }, { 3, 2 }, { 4, 2 }, { 4, 3 } }));
	EXPECT_FALSE(r.append_straight_route(&w.world(), at(40, 3)));
}


namespace {

// A sea of size x size with an optional island; every water ground knows
// its connections.
class sea_t
{
public:
	sea_t(sint16 size, std::set<xy_t> land) : w(size, size, bare())
	{
		for(sint16 y = 0; y < size; y++) {
			for(sint16 x = 0; x < size; x++) {
				if(!land.count({ x, y })) {
					w.set_water(koord(x, y), 0, -2);
				}
			}
		}
		for(sint16 y = 0; y < size; y++) {
			for(sint16 x = 0; x < size; x++) {
				w.surface(koord(x, y))->calc_image();
			}
		}
	}
	test_world_t w;
};

class ship_driver_t : public test_driver_t
{
public:
	bool check_next_tile(const grund_t *gr) const override { return gr->is_water(); }
	ribi_t::ribi get_ribi(const grund_t *gr) const override { return gr->get_weg_ribi(water_wt); }
	waytype_t get_waytype() const override { return water_wt; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
};

}


TEST_F(RouteSearch, ShipRoutes)
{
	sea_t sea(24, {});
	ship_driver_t ship;
	route_t r;
	ASSERT_EQ(r.calc_route(&sea.w.world(), at(2, 2), at(20, 9), &ship, 100, 1), route_t::ROUTE_FOUND);
	EXPECT_EQ(r.get_count(), 18u + 7u + 1u);
	EXPECT_TRUE(connected(r));
	EXPECT_EQ(r.back(), at(20, 9));
	EXPECT_EQ(route_t::get_last_stats().heuristic_warnings, 0u);

	// Around an island.
	std::set<xy_t> island;
	for(sint16 y = 3; y < 15; y++) {
		for(sint16 x = 8; x < 11; x++) {
			island.insert({ x, y });
		}
	}
	sea_t sea2(24, island);
	ASSERT_EQ(r.calc_route(&sea2.w.world(), at(2, 8), at(18, 8), &ship, 100, 1), route_t::ROUTE_FOUND);
	EXPECT_TRUE(connected(r));
	for(uint32 i = 0; i < r.get_count(); i++) {
		EXPECT_FALSE(island.count({ r[i].x, r[i].y })) << i;
	}
}


// A staircase over open water becomes a straight line where it can; the
// route keeps its ends and its length and stays connected. Routes of up to
// four tiles are left as they are.
TEST_F(RouteSearch, StraighteningShipRoutes)
{
	sea_t sea(16, { { 4, 3 } });
	// An empty `after` means unchanged.
	const struct { const char *name; std::vector<xy_t> path, after; } cases[] = {
		{ "four tiles", { { 1, 1 }, { 2, 1 }, { 2, 2 }, { 3, 2 } }, {} },
		// The first step down moves to the middle of the stretch; a second
		// pass finds the stretch as it would draw it and stops.
		{ "staircase", { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 5, 2 }, { 6, 2 }, { 7, 2 } },
		  { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 5, 2 }, { 6, 2 }, { 7, 2 } } },
		{ "straight", { { 0, 5 }, { 1, 5 }, { 2, 5 }, { 3, 5 }, { 4, 5 }, { 5, 5 } }, {} },
		// The line would cross the land at (4, 3).
		{ "blocked", { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 2, 3 }, { 3, 3 }, { 3, 4 }, { 4, 4 }, { 5, 4 }, { 6, 4 }, { 6, 5 }, { 7, 5 } }, {} },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		route_t r;
		for(const xy_t &t : c.path) {
			r.append(at(t.first, t.second));
		}
		r.postprocess_water_route(&sea.w.world());
		EXPECT_EQ(r.get_count(), c.path.size());
		EXPECT_TRUE(connected(r));
		EXPECT_EQ(r.front(), at(c.path.front().first, c.path.front().second));
		EXPECT_EQ(r.back(), at(c.path.back().first, c.path.back().second));
		EXPECT_EQ(tiles_of(r), c.after.empty() ? c.path : c.after);
		for(uint32 i = 0; i < r.get_count(); i++) {
			EXPECT_NE(tiles_of(r)[i], xy_t(4, 3)) << "over land at " << i;
		}
	}
}


TEST_F(RouteSearch, RecordRoundTrip)
{
	temp_dir_t tmp;
	const std::vector<std::vector<koord3d>> cases = {
		{},
		{ koord3d(1, 2, 3) },
		{ koord3d(0, 0, 0), koord3d(1, 0, -1), koord3d(1, 1, 2) },
	};
	int n = 0;
	for(const auto &c : cases) {
		for(const int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
			route_t out;
			for(const koord3d &k : c) {
				out.append(k);
			}
			route_t in;
			in.append(koord3d(9, 9, 9));
			write_then_read(tmp.file("r" + std::to_string(n++) + ".sve"), mode, KEL_SAVEGAME_VER_STR,
				[&](loadsave_t &f) { out.rdwr(&f); }, [&](loadsave_t &f) { in.rdwr(&f); });
			EXPECT_EQ(in.get_last_index(), (sint32)c.size() - 1);
			ASSERT_EQ(in.get_count(), c.size());
			for(size_t i = 0; i < c.size(); i++) {
				EXPECT_EQ(in[(uint32)i], c[i]);
			}
		}
	}
}


// Vehicles are moved along a loaded route: one that leaves the map is
// dropped whole, so that no vehicle is ever put off the map.
TEST_F(RouteSearch, ARecordLeavingTheMapReadsAsNoRoute)
{
	test_world_t w(8, 8, bare());
	temp_dir_t tmp;
	const std::vector<std::vector<koord3d>> cases = {
		{ koord3d(1, 1, 0), koord3d(8, 1, 0) },
		{ koord3d(-1, 2, 0), koord3d(0, 2, 0) },
		{ koord3d(3, 3, 0), koord3d(3, 300, 0), koord3d(3, 4, 0) },
	};
	int n = 0;
	for(const auto &c : cases) {
		route_t out;
		for(const koord3d &k : c) {
			out.append(k);
		}
		route_t in;
		log_capture_t log;
		write_then_read(tmp.file("off" + std::to_string(n++) + ".sve"), loadsave_t::binary, KEL_SAVEGAME_VER_STR,
			[&](loadsave_t &f) { out.rdwr(&f); }, [&](loadsave_t &f) { in.rdwr(&f); });
		EXPECT_TRUE(in.empty()) << c[0].get_str();
		EXPECT_TRUE(log.contains("leaves the map: dropped"));
	}
}


TEST_F(RouteSearch, CorruptRecordIsFatal)
{
	temp_dir_t tmp;
	for(const sint32 last : { -2, (sint32)route_t::MAX_ROUTE_TILES, 0x7fffffff }) {
		const std::string path = tmp.file("c" + std::to_string(last) + ".sve");
		EXPECT_DEATH(write_then_read(path, loadsave_t::binary, KEL_SAVEGAME_VER_STR,
			[&](loadsave_t &f) {
				sint32 v = last;
				f.rdwr_long(v);
			},
			[&](loadsave_t &f) {
				route_t r;
				r.rdwr(&f);
			}),
			fatal_pattern("route_t::rdwr()", "savegame corrupt: route last index " + std::to_string(last)));
	}
}


namespace {

class road_driver_t : public test_driver_t
{
public:
	bool check_next_tile(const grund_t *gr) const override { return gr->hat_weg(road_wt); }
	ribi_t::ribi get_ribi(const grund_t *gr) const override { return gr->get_weg_ribi(road_wt); }
	waytype_t get_waytype() const override { return road_wt; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
};

// Roads along the tiles of a path, joined to each other (and to roads
// already there).
void build_road(test_world_t &w, const std::vector<xy_t> &path)
{
	for(size_t i = 0; i < path.size(); i++) {
		ribi_t::ribi dirs = ribi_t::none;
		if(i > 0) {
			dirs |= path_driver_t::dir(path[i], path[i - 1]);
		}
		if(i + 1 < path.size()) {
			dirs |= path_driver_t::dir(path[i], path[i + 1]);
		}
		grund_t *gr = w.surface(koord(path[i].first, path[i].second));
		if(!gr->weg_erweitern(road_wt, dirs)) {
			gr->neuen_weg_bauen(new strasse_t(), dirs, nullptr);
		}
	}
}

}


// A* never drives onto a one-way tile whose only open direction points back
// where it comes from; the other way round the tile is fine.
TEST_F(RouteSearch, OneWayRefusal)
{
	test_world_t w(8, 4, bare());
	build_road(w, { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } });
	build_road(w, { { 1, 1 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 3, 1 } });
	// (2, 1) may be left only westwards.
	w.surface(koord(2, 1))->get_weg(road_wt)->set_ribi_maske(ribi_t::east);
	road_driver_t drv;
	route_t r;
	ASSERT_EQ(r.calc_route(&w.world(), at(0, 1), at(4, 1), &drv, 100, 1), route_t::ROUTE_FOUND);
	EXPECT_EQ(tiles_of(r), (std::vector<xy_t>{ { 0, 1 }, { 1, 1 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 3, 1 }, { 4, 1 } }));
	ASSERT_EQ(r.calc_route(&w.world(), at(4, 1), at(0, 1), &drv, 100, 1), route_t::ROUTE_FOUND);
	EXPECT_EQ(r.get_count(), 5u);

	// Without the detour there is no route eastwards.
	test_world_t w2(8, 4, bare());
	build_road(w2, { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } });
	w2.surface(koord(2, 1))->get_weg(road_wt)->set_ribi_maske(ribi_t::east);
	EXPECT_EQ(r.calc_route(&w2.world(), at(0, 1), at(4, 1), &drv, 100, 1), route_t::ROUTE_NONE);
}


// A platform whose next tile is closed by a one-way sign in the direction
// of travel counts as too short.
TEST_F(RouteSearch, OneWayPlatformEndIsTooShort)
{
	test_world_t w(10, 3, bare());
	std::vector<xy_t> line;
	for(sint16 x = 0; x < 8; x++) {
		line.push_back({ x, 1 });
	}
	build_road(w, line);
	halthandle_t stop = haltestelle_t::create(koord(4, 1), nullptr);
	for(sint16 x = 4; x < 7; x++) {
		w.surface(koord(x, 1))->set_halt(stop);
	}
	road_driver_t drv;
	route_t r;
	EXPECT_EQ(r.calc_route(&w.world(), at(0, 1), at(4, 1), &drv, 100, 3), route_t::ROUTE_FOUND);
	EXPECT_EQ(r.back(), at(6, 1));
	w.surface(koord(6, 1))->get_weg(road_wt)->set_ribi_maske(ribi_t::east);
	EXPECT_EQ(r.calc_route(&w.world(), at(0, 1), at(4, 1), &drv, 100, 3), route_t::ROUTE_STOP_SHORT);
	EXPECT_EQ(r.back(), at(5, 1));
	haltestelle_t::destroy_all();
}


// Up a ramp: the estimate counts the levels still to climb from the far edge
// of each tile; a driver whose costs do not charge for them makes the
// estimate overshoot, which the search reports for each such node.
TEST_F(RouteSearch, UpslopeEstimateOverARamp)
{
	log_capture_t log;
	test_world_t w(10, 3, bare());
	w.set_land(koord(4, 1), 0, slope_t::east);
	for(sint16 x = 5; x < 10; x++) {
		w.set_land(koord(x, 1), 1);
	}
	path_driver_t drv;
	std::vector<xy_t> line;
	for(sint16 x = 0; x < 10; x++) {
		line.push_back({ x, 1 });
	}
	drv.draw(line);
	route_t r;
	ASSERT_EQ(r.calc_route(&w.world(), at(0, 1), koord3d(9, 1, 1), &drv, 100, 1), route_t::ROUTE_FOUND);
	EXPECT_EQ(r.get_count(), 10u);
	EXPECT_EQ(r[4], koord3d(4, 1, 0));
	EXPECT_EQ(r[5], koord3d(5, 1, 1));
	EXPECT_EQ(route_t::get_last_stats().heuristic_warnings, 0u);

	// 25 per level: the flat tiles 1 to 3 below the ramp overshoot.
	drv.upslope = 25;
	ASSERT_EQ(r.calc_route(&w.world(), at(0, 1), koord3d(9, 1, 1), &drv, 100, 1), route_t::ROUTE_FOUND);
	EXPECT_EQ(r.get_count(), 10u);
	EXPECT_EQ(route_t::get_last_stats().heuristic_warnings, 3u);
	EXPECT_EQ(log.count("Problem with heuristic:  from 0,1,0 to 9,1,1 at 2,1,0, best = 9, cost = 2, heur = 34, dist = 7, turns = 25"), 1);
}


// A route may cross a square twice, once on each of its grounds: along the
// surface first, then back over a deck above it that a ramp leads up to.
// The surface's mark must not close the deck.
TEST_F(RouteSearch, SquareCrossedOnTwoGrounds)
{
	test_world_t w(7, 5, bare());
	w.set_land(koord(4, 3), 0, slope_t::west);
	for(sint16 y = 0; y <= 3; y++) {
		w.add_ground(new boden_t(koord3d(3, y, 1)));
	}
	path_driver_t drv;
	drv.draw({ { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 5, 2 }, { 5, 3 }, { 4, 3 }, { 3, 3 } });
	// North over the decks; the driver's exits hold for both grounds of a
	// square, so the surfaces below may go north too.
	for(sint16 y = 0; y <= 3; y++) {
		drv.exits[{ 3, y }] |= ribi_t::north;
	}
	route_t r;
	ASSERT_EQ(r.calc_route(&w.world(), at(0, 2), koord3d(3, 0, 1), &drv, 100, 1), route_t::ROUTE_FOUND);
	std::vector<std::string> got;
	for(uint32 i = 0; i < r.get_count(); i++) {
		got.push_back(r[i].get_str());
	}
	EXPECT_EQ(got, (std::vector<std::string>{ "0,2,0", "1,2,0", "2,2,0", "3,2,0", "4,2,0", "5,2,0", "5,3,0", "4,3,0",
		"3,3,1", "3,2,1", "3,1,1", "3,0,1" }));
}


// The open lists compare entries by one number made of estimate and cost;
// it must order every pair exactly as the nodes do, ties included, or the
// heap would pop in another order and two machines of one game could
// expand differently.
TEST(RouteOpenEntry, KeyOrdersAsTheNodes)
{
	const uint32 values[] = { 0, 1, 2, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu };
	std::vector<route_t::ANode> nodes;
	for(uint32 e : values) {
		for(uint32 c : values) {
			route_t::ANode n{};
			n.estimate = e;
			n.cost = c;
			nodes.push_back(n);
		}
	}
	for(route_t::ANode &a : nodes) {
		const route_t::open_entry_t ea = route_t::open_entry_t::of(&a);
		EXPECT_EQ(ea.node, &a);
		EXPECT_EQ(ea.estimate(), a.estimate);
		for(route_t::ANode &b : nodes) {
			EXPECT_EQ(ea <= route_t::open_entry_t::of(&b), a <= b)
				<< "estimate " << a.estimate << " cost " << a.cost << " against estimate " << b.estimate << " cost " << b.cost;
		}
	}
}
