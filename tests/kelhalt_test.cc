/*
 * Checks how stops gain and lose tiles, coverage, names, kinds, capacities, road slots and
 * registered convoys. The first fixture places station buildings through the building code, so a
 * stop changes as it would when a building is put up or torn down, although a few tests add or
 * remove grounds directly. The second fixture attaches road tiles to a stop by hand and sends
 * small convoys to reserve them. Loops over case tables reuse the same map squares, so each pass
 * has to take its stop, vehicles and convoys away again before the next one starts.
 */
#include "kelhalt.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/schedule.h"
#include "dataobj/tabfile.h"
#include "descriptor/building_desc.h"
#include "kelconvoi.h"
#include "kelplan.h"
#include "kelworld.h"
#include "obj/gebaeude.h"
#include "pakwriter/building_nodes.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/map_objects.h"
#include "support/stop_world.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "utils/plainstring.h"

namespace {



// A 10 x 10 world and the station buildings of every kind.
class Stops : public stop_world_test_t
{
protected:
	void SetUp() override
	{
		std::vector<pak_node_t> nodes;
		// After the waytype come the goods bits the building enables, its capacity and, where
		// given, its level. The bits are 1 for PAX, 2 for POST and 4 for WARE, so Platform with 5
		// serves passengers and freight, and Airport with 3 serves passengers and mail. BusStop
		// has capacity 32 and level 2. The capacity and kind tests below rely on these numbers.
		nodes.push_back(station_building_node("BusStop", road_wt, 1, 32, 2));
		nodes.push_back(station_building_node("PostOffice", road_wt, 2, 8));
		nodes.push_back(station_building_node("FreightYard", road_wt, 4, 16, 3));
		nodes.push_back(station_building_node("Platform", track_wt, 5, 40));
		nodes.push_back(station_building_node("Quay", water_wt, 4, 10));
		nodes.push_back(station_building_node("Monorail", monorail_wt, 1, 10));
		nodes.push_back(station_building_node("Maglev", maglev_wt, 1, 10));
		nodes.push_back(station_building_node("TramStop", tram_wt, 1, 10));
		nodes.push_back(station_building_node("Narrow", narrowgauge_wt, 1, 10));
		nodes.push_back(station_building_node("Airport", air_wt, 3, 10));
		nodes.push_back(station_building_node("Canal", 9, 1, 10));
		make_world(std::move(nodes), 10, 10);
	}

	// Puts the named building on height 0 of the square and joins it to the stop behind the
	// handle. Repeated calls with one handle therefore grow a single stop. Callers check the
	// result for null before relying on the building.
	gebaeude_t *build(halthandle_t &halt, koord k, const char *name)
	{
		return hausbauer_t::build_station_extension_depot(company(), koord3d(k, 0), 0, desc(name), &halt);
	}

	// The number of squares whose stop list holds the stop.
	uint32 covered(halthandle_t halt) const
	{
		// The loop bounds repeat the 10 x 10 size given to make_world. If the world grows, they
		// must grow with it, or squares beyond 9 go uncounted.
		uint32 n = 0;
		for(sint16 y = 0; y < 10; y++) {
			for(sint16 x = 0; x < 10; x++) {
				n += w->square(koord(x, y))->is_connected(halt) ? 1 : 0;
			}
		}
		return n;
	}

};

} // namespace


TEST_F(Stops, ATileCoversTheSquaresWithinTheRadius)
{
	// The counts below hold only for a radius of 2, so a different default stops the test here
	// instead of producing puzzling numbers later.
	ASSERT_EQ(world().get_settings().get_station_coverage(), 2);
	halthandle_t middle = haltestelle_t::create(koord(4, 4), company());
	halthandle_t corner = haltestelle_t::create(koord(0, 0), company());
	ASSERT_NE(build(middle, koord(4, 4), "BusStop"), nullptr);
	ASSERT_NE(build(corner, koord(0, 0), "BusStop"), nullptr);
	// Radius 2 around (4,4) spans x and y from 2 to 6, which is 5 x 5 = 25 squares. At (0,0) the
	// map edge cuts this down to 0 to 2 each way, so 3 x 3 = 9.
	EXPECT_EQ(covered(middle), 25u);
	EXPECT_EQ(covered(corner), 9u);
	EXPECT_TRUE(w->square(koord(6, 6))->is_connected(middle));
	EXPECT_FALSE(w->square(koord(7, 4))->is_connected(middle));

	// A second tile on a square already covered adds only the new squares.
	ASSERT_NE(build(middle, koord(5, 4), "BusStop"), nullptr);
	// The tile at (5,4) covers x from 3 to 7. Only the column x = 7 with its five squares is new,
	// so 25 + 5 = 30.
	EXPECT_EQ(covered(middle), 30u);

	// Removing this building gives up only the squares that no other tile of the stop reaches. The
	// tile at (4,4) keeps its 25.
	hausbauer_t::remove(company(), static_cast<gebaeude_t *>(w->surface(koord(5, 4))->suche_obj(obj_t::gebaeude)));
	EXPECT_EQ(covered(middle), 25u);
	EXPECT_EQ(middle->get_tile_count(), 1u);
}


TEST_F(Stops, RemovingOneOfTwoGroundsOfASquareKeepsTheCoverage)
{
	halthandle_t halt = haltestelle_t::create(koord(4, 4), company());
	ASSERT_NE(build(halt, koord(4, 4), "BusStop"), nullptr);
	// A second ground at height 3 of the square that already carries the bus stop. Both tiles
	// cover the same squares, so dropping the deck must not disconnect what the surface tile still
	// reaches.
	grund_t *deck = w->add_ground(new boden_t(koord3d(4, 4, 3)));
	ASSERT_TRUE(halt->add_grund(deck));
	// Adding a tile the stop already has is refused, and so is removing one it no longer has. The
	// return value tells whether anything changed.
	EXPECT_FALSE(halt->add_grund(deck));
	ASSERT_TRUE(halt->rem_grund(deck));
	EXPECT_EQ(covered(halt), 25u);
	EXPECT_FALSE(deck->get_halt().is_bound());
	EXPECT_FALSE(halt->rem_grund(deck));
}


TEST_F(Stops, TheNameMovesOnAndTheLastTileLeavesNoPosition)
{
	halthandle_t halt = haltestelle_t::create(koord(2, 2), company());
	// There are two fallback names: "Unnamed" while the stop has no tile, and "Unknown" once it
	// has tiles but nobody has named it.
	EXPECT_STREQ(halt->get_name(), "Unnamed");
	ASSERT_NE(build(halt, koord(2, 2), "BusStop"), nullptr);
	ASSERT_NE(build(halt, koord(3, 2), "BusStop"), nullptr);
	EXPECT_STREQ(halt->get_name(), "Unknown");
	halt->set_name("Alpha");
	EXPECT_STREQ(halt->get_name(), "Alpha");
	EXPECT_EQ(haltestelle_t::get_halt_by_name("Alpha"), halt);

	// The name is kept as text on the stop's first tile. When that tile goes, the text has to move
	// to the next one, here from (2,2) to (3,2), together with the initial position and without
	// losing the entry in the name table.
	ASSERT_TRUE(halt->rem_grund(w->surface(koord(2, 2))));
	EXPECT_EQ(halt->get_init_pos(), koord(3, 2));
	EXPECT_EQ(halt->get_basis_pos(), koord(3, 2));
	EXPECT_STREQ(halt->get_name(), "Alpha");
	EXPECT_STREQ(w->surface(koord(3, 2))->get_text(), "Alpha");
	EXPECT_EQ(w->surface(koord(2, 2))->get_text(), nullptr);
	EXPECT_EQ(haltestelle_t::get_halt_by_name("Alpha"), halt);

	// rem_grund leaves the stop object alive even when the last tile goes. The handle can still be
	// queried, but both positions must read as invalid.
	ASSERT_TRUE(halt->rem_grund(w->surface(koord(3, 2))));
	EXPECT_FALSE(halt->existiert_in_welt());
	EXPECT_EQ(halt->get_init_pos(), koord::invalid);
	EXPECT_EQ(halt->get_basis_pos3d(), koord3d::invalid);

	// A deleted stop takes its name out of the table.
	halthandle_t named = haltestelle_t::create(koord(6, 6), company());
	ASSERT_NE(build(named, koord(6, 6), "BusStop"), nullptr);
	named->set_name("Beta");
	// This stop is destroyed while it still owns a tile, so deletion itself has to release the
	// ground as well as the name.
	haltestelle_t::destroy(named);
	EXPECT_FALSE(haltestelle_t::get_halt_by_name("Beta").is_bound());
	EXPECT_FALSE(w->surface(koord(6, 6))->is_halt());
	EXPECT_EQ(covered(named), 0u);
}

// A name given twice names the newer stop; the older one going away must
// not take the entry, nor leave it behind on a text that is gone.
TEST_F(Stops, ADuplicateNameStaysWithTheNewerStop)
{
	halthandle_t older = haltestelle_t::create(koord(2, 2), company());
	halthandle_t newer = haltestelle_t::create(koord(6, 6), company());
	ASSERT_NE(build(older, koord(2, 2), "BusStop"), nullptr);
	ASSERT_NE(build(newer, koord(6, 6), "BusStop"), nullptr);
	older->set_name("Central");
	newer->set_name("Central");
	EXPECT_EQ(haltestelle_t::get_halt_by_name("Central"), newer);
	haltestelle_t::destroy(older);
	EXPECT_EQ(haltestelle_t::get_halt_by_name("Central"), newer);
	// Renaming must drop the old table entry as well as add the new one. With the older stop gone,
	// "Central" then leads nowhere.
	newer->set_name("Harbour");
	EXPECT_FALSE(haltestelle_t::get_halt_by_name("Central").is_bound());
	EXPECT_EQ(haltestelle_t::get_halt_by_name("Harbour"), newer);
}


// What each station building adds to the kinds of its stop.
TEST_F(Stops, EachBuildingAddsItsStationKind)
{
	// Columns are the building, the station kind expected from its waytype and goods, and the
	// goods it enables. Waytype alone does not decide the kind: on a road, PostOffice yields
	// busstop but FreightYard yields loadingbay. Canal yields no known kind, yet still enables
	// passengers.
	const struct { const char *building; uint32 kind; uint8 enables; } cases[] = {
		{ "BusStop", haltestelle_t::busstop, haltestelle_t::PAX },
		{ "PostOffice", haltestelle_t::busstop, haltestelle_t::POST },
		{ "FreightYard", haltestelle_t::loadingbay, haltestelle_t::WARE },
		{ "Platform", haltestelle_t::railstation, haltestelle_t::PAX | haltestelle_t::WARE },
		{ "Quay", haltestelle_t::dock, haltestelle_t::WARE },
		{ "Monorail", haltestelle_t::monorailstop, haltestelle_t::PAX },
		{ "Maglev", haltestelle_t::maglevstop, haltestelle_t::PAX },
		{ "TramStop", haltestelle_t::tramstop, haltestelle_t::PAX },
		{ "Narrow", haltestelle_t::narrowgaugestop, haltestelle_t::PAX },
		{ "Airport", haltestelle_t::airstop, haltestelle_t::PAX | haltestelle_t::POST },
		{ "Canal", haltestelle_t::invalid, haltestelle_t::PAX },
	};
	for(const auto &c : cases) {
		halthandle_t halt = haltestelle_t::create(koord(4, 4), company());
		gebaeude_t *gb = build(halt, koord(4, 4), c.building);
		ASSERT_NE(gb, nullptr) << c.building;
		EXPECT_EQ(halt->get_station_type(), c.kind) << c.building;
		EXPECT_EQ(halt->get_enables(), c.enables) << c.building;
		// Removing the only building also deletes the stop, unlike a bare rem_grund on the last
		// tile. This frees (4,4) for the next case.
		hausbauer_t::remove(company(), gb);
		EXPECT_FALSE(halt.is_bound()) << c.building;
	}
}


TEST_F(Stops, CapacitiesAreSharedUnlessKeptApart)
{
	// The capacities are 32 from BusStop and 16 from FreightYard. Shared, each goods class sees
	// the sum, 48. Kept apart, passengers get 32, freight gets 16, and mail gets 0 because neither
	// building enables it.
	const struct { const char *config; uint32 pax, mail, goods; } cases[] = {
		{ "", 48, 48, 48 },
		{ "seperate_halt_capacities = 1\n", 32, 0, 16 },
	};
	for(const auto &c : cases) {
		// The setting is applied before the buildings go up, so the capacities of both are counted
		// under it.
		w->configure(dir, c.config);
		halthandle_t halt = haltestelle_t::create(koord(4, 4), company());
		gebaeude_t *bus = build(halt, koord(4, 4), "BusStop");
		gebaeude_t *yard = build(halt, koord(5, 4), "FreightYard");
		ASSERT_NE(bus, nullptr);
		ASSERT_NE(yard, nullptr);
		EXPECT_EQ(halt->get_station_type(), (uint32)(haltestelle_t::busstop | haltestelle_t::loadingbay)) << c.config;
		EXPECT_EQ(halt->get_capacity(0), c.pax) << c.config;
		EXPECT_EQ(halt->get_capacity(1), c.mail) << c.config;
		EXPECT_EQ(halt->get_capacity(2), c.goods) << c.config;
		// Levels 2 and 3.
		EXPECT_EQ(halt->calc_maintenance(), 5 * world().get_settings().get_maintenance_building());

		// Taking the yard away recomputes what is left.
		hausbauer_t::remove(company(), yard);
		EXPECT_EQ(halt->get_station_type(), (uint32)haltestelle_t::busstop);
		// Passenger capacity is 32 in both cases: the shared sum loses the yard's 16, and the
		// separate figure never included it.
		EXPECT_EQ(halt->get_capacity(0), 32u);
		EXPECT_EQ(halt->get_enables(), haltestelle_t::PAX);
		hausbauer_t::remove(company(), bus);
	}
}


// A water square covered by docks of several companies: the asking
// company's own dock first, whatever the order of the square's list, then a
// public one; a third company's dock never.
TEST_F(Stops, OnWaterTheOwnDockComesBeforeAPublicOne)
{
	// A null result counts as success here. Player 3 must exist to act as the unrelated company.
	ASSERT_EQ(world().init_new_player(3, 1), nullptr);
	player_t *own = company();
	player_t *pub = world().get_public_player();
	player_t *third = world().get_player(3);
	ASSERT_NE(pub, nullptr);
	ASSERT_NE(third, nullptr);
	w->set_water(koord(4, 4), 0, -2);
	const koord3d sea(4, 4, 0);
	ASSERT_NE(w->surface(koord(4, 4)), nullptr);
	ASSERT_TRUE(w->surface(koord(4, 4))->is_water());

	struct dock_t { player_t *owner; halthandle_t halt; };
	// Numbers are indices into docks: 0 is the third company, 1 the public player, 2 the asking
	// company. The orders add the own dock last, again last, and then first, so an answer that
	// merely took the first entry of the list would not pass them all.
	const std::vector<std::vector<int>> orders = { { 0, 1, 2 }, { 1, 0, 2 }, { 2, 1, 0 } };
	for(const auto &order : orders) {
		dock_t docks[3] = { { third, {} }, { pub, {} }, { own, {} } };
		planquadrat_t *square = w->square(koord(4, 4));
		for(int i : order) {
			docks[i].halt = haltestelle_t::create(koord(4, 5), docks[i].owner);
			// No building is placed, so the dock kind has to be set by hand.
			docks[i].halt->set_station_type(haltestelle_t::dock);
			square->add_to_haltlist(docks[i].halt, true);
		}
		EXPECT_EQ(haltestelle_t::get_halt(sea, own), docks[2].halt);
		EXPECT_EQ(haltestelle_t::get_halt(sea, world().get_player(0)), docks[2].halt);
		// These docks have no tiles, so they leave the list by hand.
		auto drop = [&](halthandle_t h) {
			square->remove_from_haltlist(h);
			haltestelle_t::destroy(h);
		};
		// The docks leave in order of preference. Without the own one the public one answers, and
		// without that one nothing does, although the third company's dock is still in the list.
		drop(docks[2].halt);
		EXPECT_EQ(haltestelle_t::get_halt(sea, own), docks[1].halt);
		drop(docks[1].halt);
		EXPECT_FALSE(haltestelle_t::get_halt(sea, own).is_bound());
		drop(docks[0].halt);
	}
	// A land tile answers only with its own stop.
	EXPECT_FALSE(haltestelle_t::get_halt(koord3d(2, 2, 0), own).is_bound());
	// Nothing was put at height 5 of this square, so the lookup also has to cope with a position
	// that has no ground.
	EXPECT_FALSE(haltestelle_t::get_halt(koord3d(2, 2, 5), own).is_bound());
}


namespace {

// Stands in the passing lane while it overtakes.
class passing_state_t : public overtaker_t
{
public:
	// With -1 the car counts as standing in the second slot of a stop tile, with 0 in the first.
	// The expected values in VehiclesStandingInALaneTakeIt depend on this.
	explicit passing_state_t(bool passing) { passing_change = passing ? -1 : 0; }
	bool can_overtake(overtaker_t *, sint32, sint16) override { return false; }
	void refresh(sint8, sint8) override {}
};

// A vehicle that carries its own overtaking state. get_overtaker hands out the address of a
// member, so that pointer is good only as long as the vehicle lives.
class road_user_t : public test_vehicle_t
{
public:
	road_user_t(typ t, bool passing) : test_vehicle_t(t, "car"), state(passing) {}
	overtaker_t *get_overtaker() override { return &state; }
	passing_state_t state;
};


// Road stop tiles on a road of a chosen overtaking mode, and buses.
class StopLanes : public way_test_t
{
protected:
	vehicle_kinds_t kinds{ { plain_vehicle_kind("Bus", road_wt), plain_vehicle_kind("Train", track_wt) } };
	halthandle_t halt;
	strasse_t *road = nullptr;
	grund_t *gr = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		const way_desc_t *type = add_type("road", road_wt, 50);
		road = build<strasse_t>(koord(3, 3), type, ribi_t::northsouth);
		gr = ground(koord(3, 3));
		halt = haltestelle_t::create(koord(3, 3), nullptr);
		// The road tile is attached directly, without a station building, so these tests see only
		// what the stop makes of the ground and its way.
		halt->add_grund(gr);
	}

	void TearDown() override
	{
		// Stops refer to grounds, so they go before the base class takes down its part of the
		// fixture.
		haltestelle_t::destroy_all();
		way_test_t::TearDown();
	}

	// Makes a convoy of one vehicle of the given kind and returns its handle. The tests end each
	// convoy with destroy() themselves; TearDown does not do it for them.
	convoihandle_t bus(const char *kind = "Bus", player_t *owner = nullptr)
	{
		convoi_t *cnv = new convoi_t(owner);
		cnv->add_vehikel(new kind_vehicle_t(kinds.get(kind), owner));
		return cnv->self_handle();
	}
};

} // namespace


// How many buses a road stop tile takes, and in which slots.
TEST_F(StopLanes, HaltModeGivesASecondLane)
{
	// The value empty is a set of bits, 1 for the first slot and 2 for the second. A free tile in
	// halt_mode reports 1 + 2 = 3, and in the other modes just 1.
	const struct { overtaking_mode_t mode; uint8 empty; bool second; } cases[] = {
		{ halt_mode, 3, true },
		{ twoway_mode, 1, false },
		{ oneway_mode, 1, false },
		{ prohibited_mode, 1, false },
	};
	for(const auto &c : cases) {
		road->set_overtaking_mode(c.mode);
		const convoihandle_t a = bus(), b = bus(), third = bus();
		EXPECT_EQ(halt->get_empty_lane(gr, a), c.empty) << c.mode;
		EXPECT_TRUE(halt->find_free_position(road_wt, a, obj_t::road_vehicle)) << c.mode;
		EXPECT_TRUE(halt->reserve_position(gr, a)) << c.mode;
		// A convoy that holds a slot is told of that slot alone. In halt_mode the second one is
		// still free at this point, yet the answer for a is 1, not 3.
		EXPECT_EQ(halt->get_empty_lane(gr, a), 1) << c.mode;
		// In halt_mode b gets slot 2. In the other modes a already has the only slot. Either way
		// the tile is now full, so the third bus is turned down.
		EXPECT_EQ(halt->reserve_position(gr, b), c.second) << c.mode;
		EXPECT_FALSE(halt->reserve_position(gr, third)) << c.mode;
		EXPECT_FALSE(halt->find_free_position(road_wt, third, obj_t::road_vehicle)) << c.mode;
		if(c.second) {
			EXPECT_EQ(halt->get_empty_lane(gr, b), 2);
			// Asking again for the slot it holds changes nothing.
			EXPECT_TRUE(halt->reserve_position(gr, b));
			EXPECT_TRUE(halt->unreserve_position(gr, b));
			// Releasing succeeds only for a convoy that holds a slot. The second release by b
			// fails, as does the one by third further down, which never got one.
			EXPECT_FALSE(halt->unreserve_position(gr, b));
		}
		EXPECT_TRUE(halt->unreserve_position(gr, a));
		EXPECT_FALSE(halt->unreserve_position(gr, third));
		for(convoihandle_t c2 : { a, b, third }) {
			c2->destroy();
		}
	}
}


TEST_F(StopLanes, VehiclesStandingInALaneTakeIt)
{
	// A car that is not passing takes slot 1: in halt_mode 3 - 1 leaves 2, in twoway_mode 1 - 1
	// leaves 0. A passing car takes slot 2, so slot 1 stays free in both modes. No reservation is
	// involved, only the vehicle on the tile.
	const struct { overtaking_mode_t mode; obj_t::typ typ; bool passing; uint8 empty; } cases[] = {
		{ halt_mode, obj_t::road_vehicle, false, 2 },
		{ halt_mode, obj_t::road_user, false, 2 },
		{ halt_mode, obj_t::road_user, true, 1 },
		{ twoway_mode, obj_t::road_user, false, 0 },
		{ twoway_mode, obj_t::road_user, true, 1 },
	};
	for(const auto &c : cases) {
		road->set_overtaking_mode(c.mode);
		road_user_t *car = new road_user_t(c.typ, c.passing);
		car->set_pos(gr->get_pos());
		ASSERT_TRUE(gr->obj_add(car));
		const convoihandle_t a = bus();
		EXPECT_EQ(halt->get_empty_lane(gr, a), c.empty) << c.mode << " " << c.typ << " " << c.passing;
		// The car must leave the tile before it is deleted. Otherwise the ground would keep a
		// dangling pointer, and the next case would find the slot still taken.
		gr->obj_remove(car);
		delete car;
		a->destroy();
	}
}


TEST_F(StopLanes, AReservationOfADeletedConvoyIsFree)
{
	road->set_overtaking_mode(twoway_mode);
	const convoihandle_t gone = bus(), next = bus();
	ASSERT_TRUE(halt->reserve_position(gr, gone));
	EXPECT_FALSE(halt->find_free_position(road_wt, next, obj_t::road_vehicle));
	// The convoy goes without giving its slot back. The stop must not count a reservation whose
	// convoy no longer exists, or the single slot of this tile would stay blocked for good.
	gone->destroy();
	EXPECT_TRUE(halt->find_free_position(road_wt, next, obj_t::road_vehicle));
	EXPECT_TRUE(halt->reserve_position(gr, next));
	next->destroy();

	// Other vehicles need a way of their own waytype.
	const convoihandle_t train = bus("Train");
	// The tile carries only a road, so a train can neither reserve it nor find a position here.
	// Matching by waytype follows the same rule, except that any_wt accepts the road tile.
	EXPECT_FALSE(halt->reserve_position(gr, train));
	EXPECT_FALSE(halt->is_reservable(gr, train));
	EXPECT_FALSE(halt->find_free_position(track_wt, train, obj_t::rail_vehicle));
	EXPECT_EQ(halt->find_matching_position(road_wt), gr);
	EXPECT_EQ(halt->find_matching_position(any_wt), gr);
	EXPECT_EQ(halt->find_matching_position(track_wt), nullptr);
	train->destroy();

	// A tile of another stop is none of this one's.
	EXPECT_EQ(halt->get_empty_lane(ground(koord(1, 1)), train), 0);
}


TEST_F(StopLanes, TheNearestTileIsTheFirstOfEqualOnes)
{
	grund_t *north = ground(koord(3, 1));
	halt->add_grund(north);
	// (2,2) is two squares from both tiles.
	EXPECT_EQ(halt->get_next_pos(koord(2, 2)), koord(3, 3));
	// (3,1) is one square away and (3,3) is three, so here distance decides and not the order in
	// which the tiles were added.
	EXPECT_EQ(halt->get_next_pos(koord(3, 0)), koord(3, 1));
	halt->rem_grund(gr);
	EXPECT_EQ(halt->get_next_pos(koord(2, 2)), koord(3, 1));
}


// A new tile registers the line-less convoys whose schedules reach it: a
// company's stop only the company's own, a public stop everybody's.
TEST_F(StopLanes, ATileRegistersTheConvoysThatStopThere)
{
	const way_desc_t *type = way_builder_t::get_desc("road");
	build<strasse_t>(koord(5, 5), type, ribi_t::northsouth);
	grund_t *stop_ground = ground(koord(5, 5));
	player_t *company = world().get_player(0);
	player_t *pub = world().get_public_player();
	ASSERT_NE(company, nullptr);
	ASSERT_NE(pub, nullptr);

	// The convoys get their schedules before any stop exists at (5,5), so a registration found
	// later can only come from adding the tile. The bus named elsewhere belongs to the company but
	// calls at (3,3), so it must not show up in either case.
	const convoihandle_t mine = bus("Bus", company), public_bus = bus("Bus", pub), elsewhere = bus("Bus", company);
	for(convoihandle_t c : { mine, public_bus }) {
		schedule_t *s = new truck_schedule_t();
		ASSERT_TRUE(s->append(stop_ground));
		ASSERT_TRUE(c->set_schedule(s));
	}
	schedule_t *s = new truck_schedule_t();
	ASSERT_TRUE(s->append(gr));
	ASSERT_TRUE(elsewhere->set_schedule(s));

	const struct { player_t *owner; std::vector<convoihandle_t> registered; } cases[] = {
		{ company, { mine } },
		{ pub, { mine, public_bus } },
	};
	for(const auto &c : cases) {
		halthandle_t stop = haltestelle_t::create(koord(5, 5), c.owner);
		ASSERT_TRUE(stop->add_grund(stop_ground));
		// Copying into a vector makes the comparison depend on order too: mine has to come before
		// public_bus.
		std::vector<convoihandle_t> got;
		for(convoihandle_t h : stop->get_registered_convoys()) {
			got.push_back(h);
		}
		EXPECT_EQ(got, c.registered);

		// Without the tile nothing stops there any more.
		ASSERT_TRUE(stop->rem_grund(stop_ground));
		EXPECT_TRUE(stop->get_registered_convoys().empty());
		// Losing the tile does more than empty the list. The convoy that was registered also has
		// to appear among the stale ones.
		EXPECT_TRUE(haltestelle_t::get_stale_convois().is_contained(mine));
		haltestelle_t::destroy(stop);
	}
	for(convoihandle_t c : { mine, public_bus, elsewhere }) {
		c->destroy();
	}
}
