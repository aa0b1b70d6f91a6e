// The aircraft's rules on two small airports of a flat map: planning the
// whole flight, runway reservations with their waiting lists, the checks
// before each tile (lining up, circling, landing), height and friction in
// the air, and the aircraft's record.

#include "vehicle/air_vehicle.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "keldepot.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/runway.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/route.h"
#include "dataobj/schedule.h"
#include "descriptor/vehicle_desc.h"
#include "player/kelplay.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "support/way_path.h"
#include "support/way_paks.h"

namespace {

// An aircraft whose flight state a test may set.
class air_probe_t : public air_vehicle_t
{
public:
	using air_vehicle_t::air_vehicle_t;
	void set_state(flight_state s) { state = s; }
	void set_flight_height(sint16 h) { flight_height = h; }
	void set_desired_height(sint16 h) { desired_height = h; }
	void set_indices(uint32 takeoff, uint32 touchdown, uint32 stop_search)
	{
		takeoff_index = takeoff;
		touchdown_index = touchdown;
		stop_search_index = stop_search;
	}
	void set_route_index(uint16 i) { next_route_index = i; }
	void set_target_stop(halthandle_t h) { target_stop = h; }
};

// Two airports of the same plan: a runway of 8 tiles along x whose ends
// are dead ends, so that the west end (pointing east) is where take-off
// runs start and the east end (pointing west) is where landing runs end; a
// taxiway of two tiles north from the start tile (the second runway tile)
// and one from the stop tile (the seventh).
struct airport_t
{
	sint16 x0, y;
	koord west_end() const { return koord(x0, y); }
	koord east_end() const { return koord((sint16)(x0 + 7), y); }
	koord start() const { return koord((sint16)(x0 + 1), (sint16)(y + 2)); }
	koord stop() const { return koord((sint16)(x0 + 6), (sint16)(y + 2)); }
};

class Aircraft : public ::testing::Test
{
protected:
	static constexpr sint16 W = 48, H_TILES = 40;

	temp_dir_t dir;
	const way_desc_t *runway_desc = nullptr, *taxiway_desc = nullptr, *closed_desc = nullptr;
	std::unique_ptr<vehicle_kinds_t> kinds;
	std::unique_ptr<test_world_t> w;
	player_t *owner = nullptr;
	std::vector<convoi_t *> convoys;
	uint8 saved_height_step = 0;

	// The departure airport, and arrival airports east and west of it.
	const airport_t home{ 30, 10 };
	const airport_t east{ 34, 30 };
	const airport_t west{ 10, 30 };

	void SetUp() override
	{
		saved_height_step = env_t::pak_tile_height_step;
		env_t::pak_tile_height_step = 8;
		haltestelle_t::destroy_all();
		way_builder_t::reset();
		read_ways(dir, { { "TestRunway", air_wt, type_runway, 500 }, { "TestTaxiway", air_wt, type_flat, 60 },
			{ "ClosedTaxiway", air_wt, type_flat, 0 } });
		runway_desc = way_builder_t::get_desc("TestRunway");
		taxiway_desc = way_builder_t::get_desc("TestTaxiway");
		closed_desc = way_builder_t::get_desc("ClosedTaxiway");
		ASSERT_NE(runway_desc, nullptr);
		ASSERT_NE(taxiway_desc, nullptr);
		ASSERT_NE(closed_desc, nullptr);
		pak_vehicle_t plane = plain_vehicle_kind("Plane", air_wt);
		plane.topspeed = 480;
		plane.power = 2000;
		plane.weight = 30000;
		kinds = std::make_unique<vehicle_kinds_t>(std::vector<pak_vehicle_t>{ plane });
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(W, H_TILES, o);
		owner = w->world().get_player(0);
	}

	void TearDown() override
	{
		for(convoi_t *c : convoys) {
			c->destroy();
		}
		convoys.clear();
		haltestelle_t::destroy_all();
		w.reset();
		kinds.reset();
		way_builder_t::reset();
		env_t::pak_tile_height_step = saved_height_step;
	}

	karte_t &world() { return w->world(); }
	grund_t *ground(koord k) const { return w->surface(k); }
	koord3d at(koord k) const { return ground(k)->get_pos(); }
	runway_t *air_way(koord k) const { return static_cast<runway_t *>(ground(k)->get_weg(air_wt)); }

	// Air way of the type along a path of neighbouring tiles, joined to what
	// is there.
	void lay(const std::vector<koord> &path, const way_desc_t *desc)
	{
		for(const koord k : path) {
			if(!ground(k)->get_weg(air_wt)) {
				weg_t *way = weg_t::alloc(air_wt);
				way->set_desc(desc);
				ground(k)->neuen_weg_bauen(way, ribi_t::none, owner);
			}
		}
		join_along(*w, path, air_wt);
	}

	void build(const airport_t &a)
	{
		std::vector<koord> runway;
		for(sint16 x = a.x0; x <= a.x0 + 7; x++) {
			runway.push_back(koord(x, a.y));
		}
		lay(runway, runway_desc);
		lay({ koord((sint16)(a.x0 + 1), a.y), koord((sint16)(a.x0 + 1), (sint16)(a.y + 1)), a.start() }, taxiway_desc);
		lay({ koord((sint16)(a.x0 + 6), a.y), koord((sint16)(a.x0 + 6), (sint16)(a.y + 1)), a.stop() }, taxiway_desc);
	}

	air_probe_t *new_plane(koord k)
	{
		auto *v = new air_probe_t(at(k), kinds->get("Plane"), owner, nullptr);
		v->set_flag(obj_t::not_on_map);
		return v;
	}

	// A convoy of one aircraft standing off the map at k.
	convoi_t *plane(koord k, convoi_t::states state = convoi_t::DRIVING)
	{
		convoi_t *cnv = new convoi_t(owner);
		cnv->add_vehikel(new_plane(k));
		cnv->set_state(state);
		convoys.push_back(cnv);
		return cnv;
	}
	static air_probe_t *front(convoi_t *cnv) { return static_cast<air_probe_t *>(cnv->front()); }

	// Plans the flight into the convoy's route and places the aircraft at
	// route index `from`.
	bool plan(convoi_t *cnv, koord start, koord target, uint16 from = 0)
	{
		const bool ok = front(cnv)->calc_route(at(start), at(target), 480, cnv->get_route());
		if(ok) {
			front(cnv)->initialise_journey(from, true);
		}
		return ok;
	}

	// Route indices, from the first, whose air way the convoy holds.
	std::vector<uint32> held(const convoi_t *cnv) const
	{
		std::vector<uint32> out;
		const route_t *r = cnv->get_route();
		for(uint32 i = 0; i < r->get_count(); i++) {
			const runway_t *rw = static_cast<const runway_t *>(world().lookup(r->at(i))->get_weg(air_wt));
			if(rw && rw->get_reserved_convoi() == cnv->self_handle()) {
				out.push_back(i);
			}
		}
		return out;
	}
	karte_t &world() const { return w->world(); }

	// The runway tiles of an airport on whose waiting list the convoy is.
	std::vector<sint16> waiting_at(const airport_t &a, const convoi_t *cnv) const
	{
		std::vector<sint16> xs;
		for(sint16 x = a.x0; x <= a.x0 + 7; x++) {
			if(air_way(koord(x, a.y))->get_waiting_convoys().is_contained(cnv->self_handle())) {
				xs.push_back(x);
			}
		}
		return xs;
	}
	static std::vector<sint16> xs(sint16 a, sint16 b)
	{
		std::vector<sint16> v;
		for(sint16 x = a; x <= b; x++) {
			v.push_back(x);
		}
		return v;
	}
};

std::vector<uint32> indices(uint32 a, uint32 b)
{
	std::vector<uint32> v;
	for(uint32 i = a; i <= b; i++) {
		v.push_back(i);
	}
	return v;
}

// The departure runway of the home airport as route indices: the taxi
// route meets it at index 2, the same tile as index 4 of the take-off run.
std::vector<uint32> departure_runway_indices()
{
	std::vector<uint32> v = indices(3, 10);
	v.insert(v.begin(), 2);
	return v;
}

} // namespace


// What each flight state lets the aircraft use, and which way it may turn.
TEST_F(Aircraft, TilesAndDirectionsByFlightState)
{
	build(home);
	lay({ koord(5, 5), koord(6, 5) }, closed_desc);
	air_probe_t *v = new_plane(home.start());
	std::unique_ptr<air_probe_t> owned(v);
	const grund_t *runway = ground(koord(33, 10)), *bare = ground(koord(3, 3)), *closed = ground(koord(5, 5));
	const struct { air_vehicle_t::flight_state state; bool on_bare; bool on_closed; ribi_t::ribi on_runway, on_bare_dirs; } cases[] = {
		{ air_vehicle_t::taxiing, false, false, ribi_t::eastwest, ribi_t::none },
		{ air_vehicle_t::departing, true, true, ribi_t::eastwest, ribi_t::all },
		{ air_vehicle_t::flying, true, true, ribi_t::all, ribi_t::all },
		{ air_vehicle_t::landing, true, true, ribi_t::eastwest, ribi_t::all },
		{ air_vehicle_t::finding_stop_position, false, false, ribi_t::eastwest, ribi_t::none },
		{ air_vehicle_t::circling, true, true, ribi_t::all, ribi_t::all },
		{ air_vehicle_t::finding_runway, false, false, ribi_t::eastwest, ribi_t::none },
		{ (air_vehicle_t::flight_state)7, false, false, ribi_t::none, ribi_t::none },
		{ (air_vehicle_t::flight_state)-1, false, false, ribi_t::none, ribi_t::none },
	};
	for(const auto &c : cases) {
		v->set_state(c.state);
		EXPECT_EQ(v->check_next_tile(runway), (int)c.state >= 0 && (int)c.state <= 6) << c.state;
		EXPECT_EQ(v->check_next_tile(bare), c.on_bare) << c.state;
		EXPECT_EQ(v->check_next_tile(closed), c.on_closed) << c.state;
		EXPECT_EQ(v->get_ribi(runway), c.on_runway) << c.state;
		EXPECT_EQ(v->get_ribi(bare), c.on_bare_dirs) << c.state;
	}
	// It flies while it has height, or in the flying states.
	v->set_state(air_vehicle_t::taxiing);
	EXPECT_FALSE(v->is_flying());
	v->set_flight_height(8);
	EXPECT_TRUE(v->is_flying());
	v->set_flight_height(0);
	v->set_state(air_vehicle_t::circling);
	EXPECT_TRUE(v->is_flying());
}


// The searches on the ground prefer runways few convoys wait for; in the
// air runways cost nothing and taxiways much.
TEST_F(Aircraft, CostsOfAirWays)
{
	build(home);
	convoi_t *a = plane(home.start()), *b = plane(home.start());
	air_probe_t *v = front(a);
	runway_t *runway = air_way(koord(33, 10));
	const weg_t *taxiway = air_way(koord(31, 11));
	const grund_t *gr = ground(koord(33, 10));
	EXPECT_EQ(v->get_cost(gr, runway, 480, ribi_t::east), 2u);
	runway->get_waiting_convoys().append(a->self_handle());
	runway->get_waiting_convoys().append(b->self_handle());
	EXPECT_EQ(v->get_cost(gr, runway, 480, ribi_t::east), 20u);
	EXPECT_EQ(v->get_cost(gr, taxiway, 480, ribi_t::east), 3u);
	v->set_state(air_vehicle_t::flying);
	EXPECT_EQ(v->get_cost(gr, runway, 480, ribi_t::east), 0u);
	EXPECT_EQ(v->get_cost(gr, taxiway, 480, ribi_t::east), 25u);
	EXPECT_EQ(v->get_cost(gr, nullptr, 480, ribi_t::east), 1u);
	runway->get_waiting_convoys().clear();
}


// Hangar and stop of one airport joined by air ways: the aircraft taxis all
// the way and never takes off.
TEST_F(Aircraft, TheTargetOnTheSameAirportGivesATaxiOnlyRoute)
{
	build(home);
	convoi_t *cnv = plane(home.start());
	ASSERT_TRUE(plan(cnv, home.start(), home.stop()));
	const air_probe_t *v = front(cnv);
	const route_t *r = cnv->get_route();
	EXPECT_EQ(r->front(), at(home.start()));
	EXPECT_EQ(r->back(), at(home.stop()));
	for(uint32 i = 0; i < r->get_count(); i++) {
		EXPECT_NE(world().lookup(r->at(i))->get_weg(air_wt), nullptr) << i;
	}
	EXPECT_EQ(v->get_takeoff_index(), air_vehicle_t::NO_INDEX);
	EXPECT_EQ(v->get_touchdown_index(), air_vehicle_t::NO_INDEX);
	EXPECT_EQ(v->get_stop_search_index(), air_vehicle_t::NO_INDEX);
	EXPECT_EQ(v->get_flight_state(), air_vehicle_t::taxiing);
}


// A flight between two airports: taxi to the runway end pointing east, the
// rest of the runway and 3 tiles, the turn towards the target's side when
// the runway leads away from it, the straight flight to 3 tiles beyond the
// far end of the landing runway, the circle back to that point, the landing
// run and the taxi route to the stop.
TEST_F(Aircraft, TheFlightRouteBetweenTwoAirports)
{
	build(home);
	const struct { const char *name; airport_t to; bool turns; } cases[] = {
		{ "target east: no turn", east, false },
		{ "target west: two turn tiles south", west, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		build(c.to);
		convoi_t *cnv = plane(home.start());
		ASSERT_TRUE(plan(cnv, home.start(), c.to.stop()));
		const air_probe_t *v = front(cnv);
		const route_t *r = cnv->get_route();

		// Taxi to the west end of the runway: start, taxiway, runway, end.
		ASSERT_EQ(v->get_takeoff_index(), 3u);
		EXPECT_EQ(r->at(0), at(home.start()));
		EXPECT_EQ(r->at(3), at(home.west_end()));
		EXPECT_EQ(v->get_departure_runway_end(), at(home.west_end()));
		// The take-off run: 7 more runway tiles and 3 beyond.
		for(uint32 k = 1; k <= 10; k++) {
			EXPECT_EQ(r->at(3 + k), at(koord((sint16)(home.x0 + k), home.y))) << k;
		}
		uint32 next = 14;
		if(c.turns) {
			EXPECT_EQ(r->at(14), at(koord(40, 11)));
			EXPECT_EQ(r->at(15), at(koord(40, 12)));
			// The straight flight west would have gone on along the row.
			EXPECT_EQ(r->at(16), at(koord(39, 12)));
			next = 16;
		}

		// The approach point 3 tiles west of the far (west) end of the
		// landing runway, visited at the start and the end of the circle.
		const uint32 td = v->get_touchdown_index();
		ASSERT_GE(td, 19u);
		const koord3d p = at(koord((sint16)(c.to.x0 - 3), c.to.y));
		EXPECT_EQ(r->at(td - 19), p);
		EXPECT_EQ(r->at(td - 3), p);
		for(uint32 i = td - 18; i < td - 3; i++) {
			EXPECT_NE(r->at(i), p) << "the circle passes its start at " << i;
		}
		for(uint32 i = next; i <= td; i++) {
			const koord d = r->at(i).get_2d() - r->at(i - 1).get_2d();
			EXPECT_EQ(abs(d.x) + abs(d.y), 1) << "step to index " << i;
		}
		// Touchdown at the far end, the run ends at the east end.
		EXPECT_EQ(r->at(td), at(c.to.west_end()));
		const uint32 ss = v->get_stop_search_index();
		EXPECT_EQ(ss, td + 7);
		EXPECT_EQ(r->at(ss), at(c.to.east_end()));
		EXPECT_EQ(v->get_arrival_runway_end(), at(c.to.east_end()));
		// Back one runway tile, then up the taxiway to the stop.
		ASSERT_EQ(r->get_count(), ss + 4);
		EXPECT_EQ(r->at(ss + 1), at(koord((sint16)(c.to.x0 + 6), c.to.y)));
		EXPECT_EQ(r->back(), at(c.to.stop()));

		EXPECT_EQ(v->get_flight_state(), air_vehicle_t::taxiing);
		EXPECT_EQ(v->get_flight_height(), 0);
	}
}


// A runway end pointing south or west starts no take-off run, and one
// pointing north or east ends no landing run: on runways along y the
// aircraft departs from the south end and lands towards the north end.
TEST_F(Aircraft, RunwayEndsOnlyCountInTheirDirection)
{
	// Runways along y: the north end points south, the south end north.
	for(const airport_t &a : { home, east }) {
		std::vector<koord> runway;
		for(sint16 y = (sint16)(a.y - 7); y <= a.y; y++) {
			runway.push_back(koord(a.x0, y));
		}
		lay(runway, runway_desc);
		lay({ koord(a.x0, (sint16)(a.y - 6)), koord((sint16)(a.x0 + 1), (sint16)(a.y - 6)) }, taxiway_desc);
	}
	const koord start((sint16)(home.x0 + 1), (sint16)(home.y - 6));
	const koord target((sint16)(east.x0 + 1), (sint16)(east.y - 6));
	convoi_t *cnv = plane(start);
	ASSERT_TRUE(plan(cnv, start, target));
	const air_probe_t *v = front(cnv);
	// Departing from the south end northwards, arriving at the north end.
	EXPECT_EQ(v->get_departure_runway_end(), at(koord(home.x0, home.y)));
	EXPECT_EQ(v->get_arrival_runway_end(), at(koord(east.x0, (sint16)(east.y - 7))));
}


TEST_F(Aircraft, RoutePlanningFailures)
{
	build(home);
	// A taxiway with no runway, an airport too close to the map's edge
	// for the circle, and a lone air way.
	lay({ koord(4, 20), koord(5, 20), koord(6, 20) }, taxiway_desc);
	const airport_t edge{ 20, 1 };
	build(edge);
	{
		// The circle north of the approach point leaves the map.
		convoi_t *cnv = plane(home.start());
		log_capture_t log;
		EXPECT_FALSE(plan(cnv, home.start(), edge.stop()));
		EXPECT_TRUE(cnv->get_route()->empty());
		EXPECT_NE(log.text().find("airport too close to the edge! (Cannot go to"), std::string::npos) << log.text();
	}
	{
		// No departure runway near the start.
		convoi_t *cnv = plane(koord(4, 20));
		log_capture_t log;
		EXPECT_FALSE(plan(cnv, koord(4, 20), home.stop()));
		EXPECT_EQ(log.count("failed"), 1) << log.text();
	}
	{
		// An air way at the target without a runway end to land at.
		convoi_t *cnv = plane(home.start());
		EXPECT_FALSE(plan(cnv, home.start(), koord(6, 20)));
		EXPECT_EQ(front(cnv)->get_flight_state(), air_vehicle_t::finding_runway);
	}
}


// A target without an air way is a point in the air: the route ends there,
// with no touchdown. A start on a dead-end runway tile with no ground route
// counts as a start in the air, 3 levels up.
TEST_F(Aircraft, StartsAndEndsInTheAir)
{
	build(home);
	build(east);
	convoi_t *cnv = plane(home.start());
	ASSERT_TRUE(plan(cnv, home.start(), koord(20, 20)));
	const air_probe_t *v = front(cnv);
	EXPECT_EQ(cnv->get_route()->back(), at(koord(20, 20)));
	EXPECT_EQ(v->get_arrival_runway_end(), at(koord(20, 20)));
	EXPECT_EQ(v->get_touchdown_index(), air_vehicle_t::NO_INDEX);
	EXPECT_EQ(v->get_stop_search_index(), air_vehicle_t::NO_INDEX);
	EXPECT_EQ(v->get_takeoff_index(), 3u);

	convoi_t *aloft = plane(koord(20, 20));
	ASSERT_TRUE(plan(aloft, koord(20, 20), east.stop()));
	air_probe_t *a = front(aloft);
	EXPECT_EQ(a->get_flight_state(), air_vehicle_t::flying);
	EXPECT_EQ(a->get_takeoff_index(), 0u);
	EXPECT_EQ(a->get_flight_height(), 3 * 8);
	EXPECT_EQ(a->get_desired_height(), 3 * 8);
	EXPECT_EQ(aloft->get_route()->front(), at(koord(20, 20)));
	EXPECT_EQ(aloft->get_route()->back(), at(east.stop()));

	convoi_t *on_end = plane(home.east_end());
	ASSERT_TRUE(plan(on_end, home.east_end(), east.stop()));
	EXPECT_EQ(front(on_end)->get_flight_state(), air_vehicle_t::flying);
	EXPECT_EQ(front(on_end)->get_departure_runway_end(), at(home.east_end()));
}


// Taking the departure runway reserves it from the take-off point to its
// far end and books the convoy on the waiting lists of the landing runway.
// A second convoy is refused, keeps nothing and waits on the refused tile.
TEST_F(Aircraft, RunwayReservationsAndWaitingLists)
{
	build(home);
	build(east);
	convoi_t *first = plane(home.start()), *second = plane(home.start());
	ASSERT_TRUE(plan(first, home.start(), east.stop()));
	ASSERT_TRUE(plan(second, home.start(), east.stop()));
	air_probe_t *a = front(first), *b = front(second);
	const uint32 takeoff = a->get_takeoff_index();

	ASSERT_TRUE(a->block_reserver(takeoff, takeoff + 100, true));
	ASSERT_EQ(takeoff, 3u);
	EXPECT_EQ(held(first), departure_runway_indices());
	EXPECT_EQ(waiting_at(home, first), xs(home.x0, home.x0 + 7));
	EXPECT_EQ(waiting_at(east, first), xs(east.x0, east.x0 + 7));
	// Nothing of the landing runway is held yet.
	EXPECT_FALSE(air_way(east.east_end())->is_reserved());

	EXPECT_FALSE(b->block_reserver(takeoff, takeoff + 100, true));
	EXPECT_TRUE(held(second).empty());
	EXPECT_EQ(waiting_at(home, second), xs(home.x0, home.x0));
	// The search now finds that runway dearer.
	EXPECT_EQ(a->get_cost(ground(home.west_end()), air_way(home.west_end()), 480, ribi_t::west), 9u * 2 + 2);

	// Lifting off frees the departure runway and its waiting list.
	ASSERT_TRUE(a->block_reserver(takeoff, a->get_touchdown_index() - 1, false));
	EXPECT_TRUE(held(first).empty());
	EXPECT_TRUE(waiting_at(home, first).empty());
	EXPECT_EQ(waiting_at(east, first), xs(east.x0, east.x0 + 7));
	EXPECT_TRUE(b->block_reserver(takeoff, takeoff + 100, true));
	EXPECT_EQ(held(second), departure_runway_indices());

	// A route of one tile reserves nothing.
	convoi_t *lone = plane(home.start());
	lone->get_route()->append(at(home.start()));
	EXPECT_FALSE(front(lone)->block_reserver(0, 10, true));
}


// Taxiing to the runway, the aircraft stops behind another one standing on
// its next tile, but not below one flying over it; entering the runway
// reserves it, and a runway held by another keeps it waiting.
TEST_F(Aircraft, TaxiingToTheRunway)
{
	build(home);
	build(east);
	convoi_t *cnv = plane(home.start()), *other = plane(home.start());
	ASSERT_TRUE(plan(cnv, home.start(), east.stop(), 1));
	ASSERT_TRUE(plan(other, home.start(), east.stop()));
	air_probe_t *v = front(cnv);
	// Index 2 is where the taxiway meets the runway.
	ASSERT_EQ(v->get_route_index(), 2);
	grund_t *gr = world().lookup(cnv->get_route()->at(2));

	air_probe_t *standing = new_plane(gr->get_pos().get_2d());
	std::unique_ptr<air_probe_t> owned(standing);
	standing->clear_flag(obj_t::not_on_map);
	ASSERT_TRUE(gr->obj_add(standing));
	sint32 restart = 5;
	EXPECT_FALSE(v->can_enter_tile(gr, restart, 0));
	EXPECT_EQ(restart, 0);
	EXPECT_TRUE(held(cnv).empty());

	standing->set_state(air_vehicle_t::flying);
	standing->set_flight_height(3 * 8);
	ASSERT_TRUE(front(other)->block_reserver(3, 103, true));
	EXPECT_FALSE(v->can_enter_tile(gr, restart, 0));
	EXPECT_EQ(restart, 0) << "the runway is held by the other convoy";
	front(other)->block_reserver(0, other->get_route()->get_count(), false);
	restart = 5;
	EXPECT_TRUE(v->can_enter_tile(gr, restart, 0));
	EXPECT_EQ(restart, -1);
	EXPECT_EQ(held(cnv), departure_runway_indices());
	gr->obj_remove(standing);
	standing->set_flag(obj_t::not_on_map);
}


// At the take-off point the aircraft stops once to line up, then departs.
TEST_F(Aircraft, LiningUpAtTheTakeoffPoint)
{
	build(home);
	build(east);
	convoi_t *cnv = plane(home.start());
	ASSERT_TRUE(plan(cnv, home.start(), east.stop(), 2));
	air_probe_t *v = front(cnv);
	ASSERT_TRUE(v->block_reserver(3, 103, true));
	grund_t *gr = world().lookup(cnv->get_route()->at(3));
	sint32 restart = 5;
	EXPECT_FALSE(v->can_enter_tile(gr, restart, 0));
	EXPECT_EQ(restart, 0);
	EXPECT_EQ(v->get_flight_state(), air_vehicle_t::departing);
	EXPECT_TRUE(v->can_enter_tile(gr, restart, 0));
	EXPECT_EQ(restart, -1);
}


// With the landing runway held by another convoy the aircraft flies the
// holding circle, again at every refusal three tiles before touchdown;
// once the runway is free it lands. A free runway at the start of the
// circle skips it.
TEST_F(Aircraft, CirclingWhileTheLandingRunwayIsRefused)
{
	build(home);
	build(east);
	convoi_t *cnv = plane(home.start()), *blocker = plane(home.start());
	ASSERT_TRUE(plan(cnv, home.start(), east.stop()));
	air_probe_t *v = front(cnv);
	const uint32 td = v->get_touchdown_index(), ss = v->get_stop_search_index();
	const route_t *r = cnv->get_route();
	// The other convoy holds the landing runway of the same route.
	blocker->get_route()->append(r);
	front(blocker)->initialise_journey(0, true);
	front(blocker)->set_indices(3, td, ss);
	ASSERT_TRUE(front(blocker)->block_reserver(td, ss + 1, true));

	v->set_state(air_vehicle_t::flying);
	v->initialise_journey((uint16)(td - 20), true);
	ASSERT_EQ(v->get_route_index(), td - 19);
	sint32 restart = 5;
	cnv->recalc_weights = false;
	EXPECT_TRUE(v->can_enter_tile(world().lookup(r->at(td - 19)), restart, 0));
	EXPECT_EQ(v->get_flight_state(), air_vehicle_t::circling);
	EXPECT_EQ(v->get_route_index(), td - 19);
	EXPECT_TRUE(cnv->recalc_weights);

	for(int round = 0; round < 2; round++) {
		v->set_route_index((uint16)(td - 3));
		EXPECT_TRUE(v->can_enter_tile(world().lookup(r->at(td - 3)), restart, 0));
		EXPECT_EQ(v->get_route_index(), td - 19) << round;
		EXPECT_EQ(v->get_flight_state(), air_vehicle_t::circling);
		// Circling, the start of the circle asks nothing.
		EXPECT_TRUE(v->can_enter_tile(world().lookup(r->at(td - 19)), restart, 0));
		EXPECT_EQ(v->get_route_index(), td - 19);
	}

	front(blocker)->block_reserver(td, ss + 1, false);
	v->set_route_index((uint16)(td - 3));
	EXPECT_TRUE(v->can_enter_tile(world().lookup(r->at(td - 3)), restart, 0));
	EXPECT_EQ(v->get_flight_state(), air_vehicle_t::landing);
	EXPECT_EQ(v->get_route_index(), td - 3);
	EXPECT_EQ(held(cnv), indices(td, ss + 1));

	// A second flight finds the runway free at the start of the circle.
	v->block_reserver(td, ss + 1, false);
	v->set_state(air_vehicle_t::flying);
	v->set_route_index((uint16)(td - 19));
	EXPECT_TRUE(v->can_enter_tile(world().lookup(r->at(td - 19)), restart, 0));
	EXPECT_EQ(v->get_route_index(), td - 3);
	EXPECT_EQ(v->get_flight_state(), air_vehicle_t::landing);
	EXPECT_EQ(held(cnv), indices(td, ss + 1));
}


// Landed and taxiing, the aircraft frees the landing runway when it turns
// onto the taxiway, not while it still rolls on the runway.
TEST_F(Aircraft, TaxiingOffTheLandingRunwayFreesIt)
{
	build(home);
	build(east);
	convoi_t *cnv = plane(home.start());
	ASSERT_TRUE(plan(cnv, home.start(), east.stop()));
	air_probe_t *v = front(cnv);
	const uint32 td = v->get_touchdown_index(), ss = v->get_stop_search_index();
	const route_t *r = cnv->get_route();
	ASSERT_TRUE(v->block_reserver(td, ss + 1, true));
	v->set_state(air_vehicle_t::taxiing);
	sint32 restart = 5;
	v->set_route_index((uint16)(ss + 1));
	EXPECT_TRUE(v->can_enter_tile(world().lookup(r->at(ss + 1)), restart, 0));
	EXPECT_FALSE(held(cnv).empty());
	v->set_route_index((uint16)(ss + 2));
	EXPECT_TRUE(v->can_enter_tile(world().lookup(r->at(ss + 2)), restart, 0));
	EXPECT_TRUE(held(cnv).empty());
	EXPECT_TRUE(waiting_at(east, cnv).empty());
}


// At the end of the landing run a waiting convoy searches a free position
// of its target stop, reserves it and takes the route there.
TEST_F(Aircraft, FindingAStopPosition)
{
	build(home);
	build(east);
	halthandle_t halt = haltestelle_t::create(east.stop(), owner);
	ASSERT_TRUE(halt->add_grund(ground(east.stop()), false));
	convoi_t *cnv = plane(home.start(), convoi_t::WAITING_FOR_CLEARANCE);
	ASSERT_TRUE(plan(cnv, home.start(), east.stop()));
	air_probe_t *v = front(cnv);
	const uint32 ss = v->get_stop_search_index();
	ASSERT_TRUE(v->find_route_to_stop_position());
	EXPECT_EQ(v->get_target_halt(), halt);
	EXPECT_EQ(cnv->get_route()->back(), at(east.stop()));
	EXPECT_FALSE(halt->is_reservable(ground(east.stop()), plane(home.start())->self_handle()));

	// A driving convoy does not search; the position stays with the first.
	convoi_t *late = plane(home.start(), convoi_t::DRIVING);
	ASSERT_TRUE(plan(late, home.start(), east.stop()));
	air_probe_t *l = front(late);
	l->set_state(air_vehicle_t::landing);
	l->set_route_index((uint16)ss);
	sint32 restart = 5;
	EXPECT_FALSE(l->can_enter_tile(world().lookup(late->get_route()->at(ss)), restart, 0));
	EXPECT_EQ(restart, -1);
	late->set_state(convoi_t::WAITING_FOR_CLEARANCE);
	log_capture_t log;
	EXPECT_FALSE(l->can_enter_tile(world().lookup(late->get_route()->at(ss)), restart, 0));
	EXPECT_EQ(restart, 0);
	EXPECT_EQ(log.count("no free position found!"), 1) << log.text();
	EXPECT_EQ(l->get_flight_state(), air_vehicle_t::landing);
}


// In the air the aircraft keeps 2 to 5 levels above the ground, changing
// its height by at most one level per tile; lifting off it climbs to 3
// levels above its take-off height.
TEST_F(Aircraft, FlyingOverRisingGround)
{
	const sint16 heights[] = { 0, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 3, 0, 0, 0 };
	const sint16 n = (sint16)(sizeof(heights) / sizeof(heights[0]));
	for(sint16 x = 0; x < n; x++) {
		w->set_land(koord(x, 5), (sint8)heights[x]);
	}
	convoi_t *cnv = plane(koord(0, 5));
	route_t *r = cnv->get_route();
	for(sint16 x = 0; x < n; x++) {
		r->append(at(koord(x, 5)));
	}
	air_probe_t *v = front(cnv);
	v->initialise_journey(0, true);
	v->set_state(air_vehicle_t::flying);
	v->set_flight_height(3 * 8);
	v->set_desired_height(3 * 8);
	sint32 absolute = 3 * 8;
	for(sint16 x = 1; x < n; x++) {
		v->hop(ground(koord(x, 5)));
		const sint32 ground_h = heights[x] * 8;
		const sint32 now = v->get_flight_height() + ground_h;
		EXPECT_LE(abs(now - absolute), 8) << x;
		absolute = now;
		EXPECT_GE(v->get_desired_height() - ground_h, 2 * 8) << x;
		EXPECT_LE(v->get_desired_height() - ground_h, 5 * 8) << x;
		EXPECT_EQ(v->get_frictionfactor(), 0);
		EXPECT_GT(v->get_speed_limit(), 1000000);
	}
	v->leave_tile();
	v->set_flag(obj_t::not_on_map);
}


// Speed limits and friction on the ground and at the start of a take-off
// run, from the kind's top speed of 480 km/h.
TEST_F(Aircraft, SpeedLimitsAndFriction)
{
	build(home);
	build(east);
	convoi_t *cnv = plane(home.start());
	ASSERT_TRUE(plan(cnv, home.start(), east.stop()));
	air_probe_t *v = front(cnv);
	// min(480 / 4, 60) km/h, and 480 km/h * 64 / 15.
	EXPECT_EQ(v->taxi_speed_limit(), 60 * 64 / 5);
	EXPECT_EQ(v->takeoff_speed_limit(), 480 * 64 / 15);

	v->hop(ground(koord(home.x0 + 1, home.y + 1)));
	EXPECT_EQ(v->get_speed_limit(), 60 * 64 / 5);
	EXPECT_EQ(v->get_frictionfactor(), 16);
	v->leave_tile();
	v->set_flag(obj_t::not_on_map);

	// Departing from the take-off point: friction 28 / (2k + 1).
	v->initialise_journey(3, true);
	v->set_state(air_vehicle_t::departing);
	const sint16 friction[] = { 9, 5, 4, 3 };
	for(int k = 0; k < 4; k++) {
		v->hop(world().lookup(cnv->get_route()->at(v->get_route_index())));
		EXPECT_EQ(v->get_flight_state(), air_vehicle_t::departing) << k;
		EXPECT_EQ(v->get_frictionfactor(), friction[k]) << k;
	}
	// Fast enough, it lifts off and frees the runway.
	ASSERT_TRUE(v->block_reserver(3, 103, true));
	cnv->set_akt_speed(v->takeoff_speed_limit() + 1);
	v->hop(world().lookup(cnv->get_route()->at(v->get_route_index())));
	EXPECT_EQ(v->get_flight_state(), air_vehicle_t::flying);
	EXPECT_EQ(v->get_desired_height(), 3 * 8);
	EXPECT_EQ(v->get_frictionfactor(), 1);
	EXPECT_TRUE(held(cnv).empty());
	v->leave_tile();
	v->set_flag(obj_t::not_on_map);
}


// The builder makes aircraft of air kinds, and they plan on aircraft
// schedules; in the air an aircraft cannot be removed by a tool and shows
// only its shadow on the tile.
TEST_F(Aircraft, TheBuilderMakesAircraft)
{
	vehicle_t *v = vehicle_builder_t::build(at(koord(2, 2)), nullptr, nullptr, kinds->get("Plane"));
	ASSERT_NE(v, nullptr);
	v->set_flag(obj_t::not_on_map);
	std::unique_ptr<vehicle_t> owned(v);
	EXPECT_EQ(v->get_typ(), obj_t::air_vehicle);
	EXPECT_EQ(v->get_waytype(), air_wt);
	const auto *built = dynamic_cast<const air_vehicle_t *>(v);
	ASSERT_NE(built, nullptr);
	std::unique_ptr<schedule_t> s(built->generate_new_schedule());
	EXPECT_EQ(s->get_type(), schedule_t::airplane_schedule);

	std::unique_ptr<air_probe_t> p(new_plane(koord(2, 2)));
	EXPECT_STREQ(p->is_deletable(nullptr), "Fahrzeuge koennen so nicht entfernt werden");
	EXPECT_EQ(p->get_outline_image(), NO_IMAGE);
	EXPECT_EQ(p->get_outline_colour(), 0u);
	p->set_state(air_vehicle_t::flying);
	EXPECT_EQ(p->is_deletable(nullptr), nullptr);
	EXPECT_EQ(p->get_image(), NO_IMAGE);
	EXPECT_NE(p->get_outline_colour(), 0u);
}


namespace {

struct record_case_t
{
	const char *name;
	sint32 state;
	sint16 flight_height;
	sint32 state_read;
	sint16 height_read;
};

} // namespace


// The record keeps state, heights and indices; the flight height comes back
// in whole height levels (13 with levels of 8 is read as 8), and a state
// no aircraft has is kept but gives no tile.
TEST_F(Aircraft, RecordsKeepTheFlight)
{
	const record_case_t cases[] = {
		{ "flying at 13", air_vehicle_t::flying, 13, air_vehicle_t::flying, 8 },
		{ "circling at 24", air_vehicle_t::circling, 24, air_vehicle_t::circling, 24 },
		{ "unknown state", 7, 0, 7, 0 },
	};
	lay({ koord(1, 1), koord(2, 1) }, taxiway_desc);
	const std::string path = dir.file("aircraft.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "pak/", "0.120.7.18"));
		for(const auto &c : cases) {
			air_probe_t v(at(koord(1, 1)), kinds->get("Plane"), owner, nullptr);
			v.set_flag(obj_t::not_on_map);
			v.set_state((air_vehicle_t::flight_state)c.state);
			v.set_flight_height(c.flight_height);
			v.set_desired_height(40);
			v.set_indices(4, 60, 67);
			v.rdwr_from_convoi(&out);
		}
		ASSERT_EQ(out.close(), nullptr);
	}
	loadsave_t in;
	ASSERT_TRUE(in.rd_open(path.c_str()));
	bool first = true;
	for(const auto &c : cases) {
		std::unique_ptr<vehicle_t> read(vehicle_t::load_from_record(obj_t::air_vehicle, &in, first, false));
		first = false;
		ASSERT_NE(read, nullptr) << c.name;
		read->set_flag(obj_t::not_on_map);
		const auto *v = dynamic_cast<const air_vehicle_t *>(read.get());
		ASSERT_NE(v, nullptr) << c.name;
		EXPECT_EQ(v->get_desc(), kinds->get("Plane")) << c.name;
		EXPECT_EQ((sint32)v->get_flight_state(), c.state_read) << c.name;
		EXPECT_EQ(v->get_flight_height(), c.height_read) << c.name;
		EXPECT_EQ(v->get_desired_height(), 40) << c.name;
		EXPECT_EQ(v->get_takeoff_index(), 4u) << c.name;
		EXPECT_EQ(v->get_touchdown_index(), 60u) << c.name;
		EXPECT_EQ(v->get_stop_search_index(), 67u) << c.name;
		if(c.state_read == 7) {
			EXPECT_FALSE(v->check_next_tile(ground(koord(1, 1))));
			EXPECT_EQ(v->get_ribi(ground(koord(1, 1))), ribi_t::none);
		}
	}
}


// Taxiing on a route that never takes off, a stop tile with another
// aircraft on it keeps the aircraft waiting; a taxiway tile does not.
TEST_F(Aircraft, AnOccupiedStopTileBlocksTaxiing)
{
	build(home);
	halthandle_t halt = haltestelle_t::create(home.stop(), owner);
	ASSERT_TRUE(halt->add_grund(ground(home.stop()), false));
	convoi_t *cnv = plane(home.start());
	ASSERT_TRUE(plan(cnv, home.start(), home.stop()));
	air_probe_t *v = front(cnv);
	air_probe_t *parked = new_plane(home.stop());
	std::unique_ptr<air_probe_t> owned(parked);
	const struct { const char *name; koord k; bool enters; } cases[] = {
		{ "stop tile", home.stop(), false },
		{ "taxiway", koord((sint16)(home.x0 + 6), (sint16)(home.y + 1)), true },
	};
	for(const auto &c : cases) {
		grund_t *gr = ground(c.k);
		parked->clear_flag(obj_t::not_on_map);
		ASSERT_TRUE(gr->obj_add(parked));
		v->set_route_index((uint16)(cnv->get_route()->get_count() - 1));
		sint32 restart = 5;
		EXPECT_EQ(v->can_enter_tile(gr, restart, 0), c.enters) << c.name;
		EXPECT_EQ(restart, c.enters ? -1 : 0) << c.name;
		gr->obj_remove(parked);
		parked->set_flag(obj_t::not_on_map);
	}
}


// Leaving its convoy (as when the convoy is saved or broken up) the
// aircraft on the departure runway frees it; joining again, as a loaded
// aircraft does, it takes it again.
TEST_F(Aircraft, LeavingAndJoiningTheConvoyKeepsTheRunwayRight)
{
	build(home);
	build(east);
	convoi_t *cnv = plane(home.start());
	ASSERT_TRUE(plan(cnv, home.start(), east.stop(), 3));
	air_probe_t *v = front(cnv);
	ASSERT_TRUE(v->block_reserver(3, 103, true));
	ASSERT_FALSE(held(cnv).empty());
	v->set_convoi(nullptr);
	EXPECT_EQ(v->get_convoi(), nullptr);
	EXPECT_TRUE(held(cnv).empty());
	EXPECT_TRUE(waiting_at(home, cnv).empty());
	v->set_convoi(cnv);
	EXPECT_EQ(held(cnv), departure_runway_indices());
}


// Indices of a damaged record may lie anywhere: the checks and moves of
// every flight state stay inside the route.
TEST_F(Aircraft, DamagedIndicesStayInsideTheRoute)
{
	build(home);
	build(east);
	convoi_t *cnv = plane(home.start(), convoi_t::WAITING_FOR_CLEARANCE);
	ASSERT_TRUE(plan(cnv, home.start(), east.stop()));
	air_probe_t *v = front(cnv);
	const uint32 n = cnv->get_route()->get_count();
	const struct { uint32 takeoff, touchdown, stop_search; } indices_cases[] = {
		{ 0, 5, 7 },
		{ 1, 2, 3 },
		{ n + 5, n + 20, n + 40 },
		{ 2, 19, 70000 },
		{ 3, n - 1, n - 2 },
		{ 3, air_vehicle_t::NO_INDEX, 4 },
	};
	for(const auto &c : indices_cases) {
		for(sint32 s = -1; s <= 7; s++) {
			v->set_indices(c.takeoff, c.touchdown, c.stop_search);
			v->set_state((air_vehicle_t::flight_state)s);
			v->initialise_journey(0, true);
			for(uint32 i = 1; i < 2 * n && !v->is_at_route_end(); i++) {
				grund_t *gr = world().lookup(cnv->get_route()->at(std::min<uint32>(v->get_route_index(), n - 1)));
				sint32 restart = 0;
				v->can_enter_tile(gr, restart, 0);
				if(v->get_route_index() >= n) {
					break;
				}
				v->hop(world().lookup(v->get_next_pos()));
			}
			v->leave_tile();
			v->set_flag(obj_t::not_on_map);
			v->block_reserver(0, n, false);
		}
	}
	SUCCEED();
}


namespace {

// Two airports with a stop each and a hangar at the home airport's start
// tile; aircraft fly between the stops by their convoys' own state
// machines.
class Airline : public Aircraft
{
protected:
	halthandle_t home_stop, east_stop;

	void SetUp() override
	{
		Aircraft::SetUp();
		build(home);
		build(east);
		auto *hangar = new bare_depot_t<airdepot_t>(at(home.start()), air_wt);
		hangar->set_owner(owner);
		ground(home.start())->obj_add(hangar);
		home_stop = haltestelle_t::create(home.stop(), owner);
		EXPECT_TRUE(home_stop->add_grund(ground(home.stop()), false));
		east_stop = haltestelle_t::create(east.stop(), owner);
		EXPECT_TRUE(east_stop->add_grund(ground(east.stop()), false));
	}

	convoi_t *start_flight()
	{
		convoi_t *cnv = plane(home.start(), convoi_t::INITIAL);
		schedule_t *s = new airplane_schedule_t();
		EXPECT_TRUE(s->append(ground(east.stop())));
		EXPECT_TRUE(s->append(ground(home.stop())));
		s->finish_editing();
		EXPECT_TRUE(cnv->set_schedule(s));
		cnv->start();
		return cnv;
	}

	// Air-way tiles held by any convoy, and waiting-list entries.
	uint32 runway_bookings() const
	{
		uint32 n = 0;
		for(sint16 y = 0; y < H_TILES; y++) {
			for(sint16 x = 0; x < W; x++) {
				if(const runway_t *rw = air_way(koord(x, y))) {
					n += (rw->is_reserved() ? 1 : 0) + rw->get_waiting_convoys().get_count();
				}
			}
		}
		return n;
	}
};

} // namespace


// Two aircraft on one route for a game month: both take off, fly, land at
// both stops again and again, one waiting or circling while the other
// holds a runway; never two on one runway tile on the ground. Afterwards
// no runway is held and no waiting list keeps a convoy.
TEST_F(Airline, TwoAircraftFlyBetweenTwoAirportsForAMonth)
{
	convoi_t *first = start_flight();
	convoi_t *planes[2] = { first, nullptr };
	const uint32 frame = 50;
	const uint32 month = 1u << world().get_settings().get_bits_per_month();
	uint32 arrivals[2] = { 0, 0 };
	bool took_off[2] = { false, false }, circled[2] = { false, false }, waited[2] = { false, false };
	convoi_t::states before[2] = { convoi_t::INITIAL, convoi_t::INITIAL };
	for(uint32 t = 0; t < month; t += frame) {
		if(t == 20000) {
			planes[1] = start_flight();
		}
		world().sync_step(frame, true, false);
		if((t / frame) % 4 == 3) {
			world().step();
		}
		for(int i = 0; i < 2; i++) {
			if(!planes[i]) {
				continue;
			}
			const convoi_t::states s = planes[i]->get_state();
			if(s == convoi_t::LOADING && before[i] != convoi_t::LOADING) {
				arrivals[i]++;
			}
			before[i] = s;
			took_off[i] |= front(planes[i])->is_flying();
			circled[i] |= front(planes[i])->get_flight_state() == air_vehicle_t::circling;
			waited[i] |= s == convoi_t::WAITING_FOR_CLEARANCE && !front(planes[i])->is_flying();
			ASSERT_NE(s, convoi_t::NO_ROUTE) << i << " at " << t;
		}
		if(planes[1] && !front(planes[0])->is_flying() && !front(planes[1])->is_flying()
			&& planes[0]->get_state() != convoi_t::INITIAL && planes[1]->get_state() != convoi_t::INITIAL) {
			const grund_t *gr = world().lookup(front(planes[0])->get_pos());
			if(gr && gr->get_weg(air_wt) && !gr->get_depot()) {
				ASSERT_NE(front(planes[0])->get_pos(), front(planes[1])->get_pos()) << t;
			}
		}
	}
	for(int i = 0; i < 2; i++) {
		SCOPED_TRACE(i);
		EXPECT_TRUE(took_off[i]);
		EXPECT_GE(arrivals[i], 4u);
	}
	// The second aircraft started while the first was under way: at some
	// point one waited on the ground and one circled for the other.
	EXPECT_TRUE(circled[0] || circled[1]);
	EXPECT_TRUE(waited[0] || waited[1]);
	for(convoi_t *c : planes) {
		c->destroy();
	}
	convoys.clear();
	EXPECT_EQ(runway_bookings(), 0u);
}


// Two runs of the same two flights agree frame by frame: positions, flight
// states, heights, speeds and the runway bookings.
TEST_F(Airline, TheSameFlightsRunAlikeTwice)
{
	auto run = [this]() {
		std::vector<sint64> trace;
		convoi_t *planes[2] = { start_flight(), nullptr };
		for(uint32 f = 0; f < 3000; f++) {
			if(f == 300) {
				planes[1] = start_flight();
			}
			world().sync_step(50, true, false);
			if(f % 4 == 3) {
				world().step();
			}
			for(convoi_t *c : planes) {
				if(!c) {
					continue;
				}
				const air_vehicle_t *v = front(c);
				const koord3d p = v->get_pos();
				trace.push_back(((sint64)p.x << 40) | ((sint64)p.y << 24) | ((sint64)c->get_state() << 16) | c->get_akt_speed());
				trace.push_back(((sint64)v->get_flight_state() << 32) | ((sint64)(uint16)v->get_flight_height() << 16)
					| (uint16)v->get_desired_height());
			}
			trace.push_back(runway_bookings());
		}
		return trace;
	};
	const std::vector<sint64> first = run();
	TearDown();
	SetUp();
	const std::vector<sint64> second = run();
	const auto diff = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
	EXPECT_TRUE(diff.first == first.end() && diff.second == second.end())
		<< "first difference at entry " << (diff.first - first.begin());
}
