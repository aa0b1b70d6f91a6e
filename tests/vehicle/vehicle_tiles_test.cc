// What a convoy's vehicle tells the tiles it passes: level crossings it
// enters and leaves, and a full ground that has no room for it.

#include "vehicle/vehicle.h"

#include <memory>

#include <gtest/gtest.h>

#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/crossing_logic.h"
#include "dataobj/schedule.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "obj/crossing.h"
#include "support/depot_line.h"
#include "support/map_objects.h"
#include "support/vehicle_kinds.h"

namespace {

// A vehicle of one waytype that may go anywhere its convoy's route leads.
class route_vehicle_t : public vehicle_t
{
public:
	route_vehicle_t(koord3d pos, waytype_t wt, const vehicle_desc_t *desc = nullptr, player_t *owner = nullptr) :
		vehicle_t(pos, desc, owner), wt(wt)
	{
	}

	// Derived from the waytype: road gives a road vehicle, and any other waytype counts as rail.
	typ get_typ() const override { return wt == road_wt ? obj_t::road_vehicle : obj_t::rail_vehicle; }
	waytype_t get_waytype() const override { return wt; }
	bool check_next_tile(const grund_t *) const override { return true; }
	ribi_t::ribi get_ribi(const grund_t *) const override { return ribi_t::all; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
	bool can_enter_tile(const grund_t *, sint32 &, uint8) override { return true; }

private:
	waytype_t wt;
};

// Road and track meet on two neighbouring tiles that share one crossing logic. The road is
// registered as the first way of the crossing and the track as the second, so cars appear in
// get_way1_count() and trains in get_way2_count().
class VehicleCrossings : public way_test_t
{
protected:
	const way_desc_t *road = nullptr, *rail = nullptr;

	void SetUp() override
	{
		// The base fixture comes first, because the way types and tiles below are made with its
		// helpers.
		way_test_t::SetUp();
		vehicle_base_t::set_diagonal_multiplier(724, 724);
		road = add_type("road", road_wt, 50);
		rail = add_type("rail", track_wt, 120);
		add_crossing("barrier", road_wt, track_wt, 50, 130);
		// A road along row 3, crossed by tracks at x = 3 and 4, which form
		// one run of crossings.
		for(sint16 x = 1; x <= 6; x++) {
			build(koord(x, 3), road, ribi_t::eastwest);
		}
		for(sint16 x : { 3, 4 }) {
			for(sint16 y = 1; y <= 5; y++) {
				build(koord(x, y), rail, ribi_t::northsouth);
			}
		}
	}
	void TearDown() override
	{
		// The order matters: vehicles leave their tiles while the world exists, are deleted while
		// their convoys exist, and the base fixture goes last.
		for(auto &v : vehicles) {
			v->leave_tile();
			v->set_flag(obj_t::not_on_map);
		}
		vehicles.clear();
		for(convoi_t *c : convoys) {
			c->destroy();
		}
		convoys.clear();
		way_test_t::TearDown();
	}

	// Returns null for a tile without a crossing. The cast holds because the search asks for
	// objects of the crossing type only.
	crossing_logic_t *logic_at(koord k)
	{
		const crossing_t *cr = static_cast<const crossing_t *>(ground(k)->suche_obj(obj_t::crossing));
		return cr ? cr->get_logic() : nullptr;
	}

	// A leading vehicle at the start of a route over the tiles.
	route_vehicle_t *start_on(waytype_t wt, std::initializer_list<koord> tiles)
	{
		convoi_t *cnv = new convoi_t(nullptr);
		convoys.push_back(cnv);
		for(koord k : tiles) {
			cnv->get_route()->append(ground(k)->get_pos());
		}
		// The fixture owns the vehicle and the convoy in separate lists, so tests get a plain
		// pointer that stays valid until TearDown() and must not delete it.
		vehicles.push_back(std::make_unique<route_vehicle_t>(cnv->get_route()->at(0), wt));
		route_vehicle_t *v = vehicles.back().get();
		v->set_leading(true);
		v->set_last(true);
		v->set_convoi(cnv);
		v->initialise_journey(0, true);
		v->enter_tile(ground(*tiles.begin()));
		cnv->set_state(convoi_t::DRIVING);
		return v;
	}

	// 256 steps of 4096 make one tile on a straight route. The tests check the position after the
	// moves that matter, so a shifted hop shows up there and not as a wrong crossing state.
	static void one_tile(vehicle_t *v) { v->do_drive(256 * 4096); }

	std::vector<std::unique_ptr<route_vehicle_t>> vehicles;
	std::vector<convoi_t *> convoys;
};

}


TEST_F(VehicleCrossings, ATrainClosesTheCrossingWhileOnIt)
{
	crossing_logic_t *logic = logic_at(koord(3, 3));
	ASSERT_NE(logic, nullptr);
	route_vehicle_t *train = start_on(track_wt, { koord(3, 1), koord(3, 2), koord(3, 3), koord(3, 4), koord(3, 5) });
	one_tile(train);
	// The train is on (3,2), next to the crossing, and the barriers are still open: they close
	// with the hop onto the crossing and not on the approach.
	EXPECT_EQ(logic->get_state(), crossing_logic_t::CROSSING_OPEN);
	one_tile(train);
	ASSERT_EQ(train->get_pos().get_2d(), koord(3, 3));
	EXPECT_EQ(logic->get_state(), crossing_logic_t::CROSSING_CLOSED);
	EXPECT_EQ(logic->get_way2_count(), 1u);
	one_tile(train);
	ASSERT_EQ(train->get_pos().get_2d(), koord(3, 4));
	EXPECT_EQ(logic->get_state(), crossing_logic_t::CROSSING_OPEN);
	EXPECT_EQ(logic->get_way2_count(), 0u);
}


TEST_F(VehicleCrossings, ACarKeepsTheRunUntilItLeavesItsLastTile)
{
	crossing_logic_t *logic = logic_at(koord(3, 3));
	ASSERT_NE(logic, nullptr);
	// Both tiles must share one logic, or the car would leave one crossing and enter another, and
	// the count would say nothing about the run.
	ASSERT_EQ(logic_at(koord(4, 3)), logic);
	route_vehicle_t *car = start_on(road_wt, { koord(2, 3), koord(3, 3), koord(4, 3), koord(5, 3), koord(6, 3) });
	one_tile(car);
	ASSERT_EQ(car->get_pos().get_2d(), koord(3, 3));
	EXPECT_EQ(logic->get_way1_count(), 1u);

	// A train asks while the car is on the run: the barriers close as soon
	// as the car is off it, not when it passes from one tile to the next.
	route_vehicle_t train_at_rest(ground(koord(3, 1))->get_pos(), track_wt);
	// This train is never placed on a tile; it serves only as the one who asks.
	train_at_rest.set_flag(obj_t::not_on_map);
	EXPECT_FALSE(logic->request_crossing(&train_at_rest));
	EXPECT_EQ(logic->get_state(), crossing_logic_t::CROSSING_REQUEST_CLOSE);
	one_tile(car);
	ASSERT_EQ(car->get_pos().get_2d(), koord(4, 3));
	// Still 1 and not 2: a car passing along the run is counted once, however many of its tiles it
	// touches.
	EXPECT_EQ(logic->get_way1_count(), 1u);
	EXPECT_EQ(logic->get_state(), crossing_logic_t::CROSSING_REQUEST_CLOSE);
	one_tile(car);
	ASSERT_EQ(car->get_pos().get_2d(), koord(5, 3));
	EXPECT_EQ(logic->get_way1_count(), 0u);
	EXPECT_EQ(logic->get_state(), crossing_logic_t::CROSSING_CLOSED);
	// Withdraws the train, which is a local object, while the logic lives on with the world.
	logic->release_crossing(&train_at_rest);
}


namespace {

// A kind with an engine, because its convoy is moved by sync_step() and has to pick up speed by
// itself, unlike the vehicles pushed along by do_drive().
pak_vehicle_t loco_kind()
{
	pak_vehicle_t v = plain_vehicle_kind("Loco", track_wt);
	v.power = 800;
	v.gear = 64;
	v.weight = 40;
	v.topspeed = 100;
	v.price = 10000;
	return v;
}

// A track with a depot at x = 1 in row 2. The convoy runs through its normal cycle here, from the
// start in the depot to the return.
class VehicleOnFullGround : public ::testing::Test
{
protected:
	static constexpr sint16 ROW = 2;

	void SetUp() override
	{
		vehicle_base_t::set_diagonal_multiplier(724, 724);
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 5, o);
		owner = w->world().get_player(0);
		lay_line_from_depot<schiene_t, bahndepot_t>(*w, ROW, 12, owner, track_wt)->set_owner(owner);
	}
	void TearDown() override
	{
		// Null if a test ended before it made its convoy. Convoy and stops go before the world
		// they refer to.
		if(cnv) {
			cnv->destroy();
		}
		haltestelle_t::destroy_all();
		w.reset();
	}

	grund_t *ground(sint16 x) const { return w->surface(koord(x, ROW)); }

	// Declared before the world and so destroyed after it, which keeps the descriptions alive for
	// longer than the vehicles that use them.
	vehicle_kinds_t kinds{ { loco_kind() } };
	std::unique_ptr<test_world_t> w;
	player_t *owner = nullptr;
	convoi_t *cnv = nullptr;
};

}


TEST_F(VehicleOnFullGround, RefusedVehicleStaysOffTheMapAndItsConvoyHeadsForTheDepot)
{
	// A ground whose object list has no room left.
	grund_t *full = ground(6);
	// Adds trees until the ground refuses one. The refused tree still belongs to the test and is
	// deleted here.
	for(;;) {
		auto *o = new test_obj_t(obj_t::baum, "tree");
		if(!full->obj_add(o)) {
			delete o;
			break;
		}
	}

	cnv = new convoi_t(owner);
	auto *loco = new route_vehicle_t(ground(1)->get_pos(), track_wt, kinds.get("Loco"), owner);
	// The loco starts inside the depot and so is not on the map yet.
	loco->set_flag(obj_t::not_on_map);
	cnv->add_vehikel(loco);
	schedule_t *s = new train_schedule_t();
	ASSERT_TRUE(s->append(ground(10)));
	s->finish_editing();
	ASSERT_TRUE(cnv->set_schedule(s));
	cnv->start();
	// The limit of 2000 rounds keeps a convoy that never arrives from hanging the test; the
	// position is asserted afterwards.
	for(int i = 0; i < 2000 && loco->get_pos() != full->get_pos(); i++) {
		cnv->sync_step(50);
		cnv->step();
	}
	ASSERT_EQ(loco->get_pos(), full->get_pos());
	// The position is already that of the full ground although the ground does not list the loco,
	// so position and presence have to be checked separately.
	EXPECT_TRUE(loco->get_flag(obj_t::not_on_map));
	EXPECT_FALSE(full->obj_ist_da(loco));
	// The depot comes first in the schedule now.
	ASSERT_EQ(cnv->get_schedule()->get_count(), 2u);
	EXPECT_EQ(cnv->get_schedule()->get_current_entry().pos, ground(1)->get_pos());
	// The original stop is kept and has moved from entry 0 to entry 1.
	EXPECT_EQ(cnv->get_schedule()->entries[1].pos, ground(10)->get_pos());

	// It drives there, off the map until it has left the full ground.
	bool back_on_map = false;
	for(int i = 0; i < 4000 && !cnv->in_depot(); i++) {
		cnv->sync_step(50);
		cnv->step();
		// Collected over all rounds, because the loco's state at the end, in the depot, would not
		// tell whether it had been on the map on the way.
		back_on_map |= loco->get_pos() != full->get_pos() && !loco->get_flag(obj_t::not_on_map);
	}
	EXPECT_TRUE(back_on_map);
	EXPECT_TRUE(cnv->in_depot());
	EXPECT_EQ(cnv->get_home_depot(), ground(1)->get_pos());
	EXPECT_FALSE(full->obj_ist_da(loco));
}


TEST_F(VehicleCrossings, RoadUsersThatBlockACarGoingStraightOn)
{
	// A plain road tile just before the crossings, so that no crossing plays a part.
	grund_t *gr = ground(koord(2, 3));
	convoi_t *asking = new convoi_t(nullptr);
	convoys.push_back(asking);
	// The asking convoy goes east throughout. The same car ahead blocks in lane 0 and does not in
	// lane 1, and one of the asking convoy itself never counts.
	const struct { const char *what; obj_t::typ typ; ribi_t::ribi heading; bool own; sint8 lane; bool blocks; } cases[] = {
		{ "a car ahead in the same direction", obj_t::road_vehicle, ribi_t::east, false, 0, true },
		{ "an oncoming car", obj_t::road_vehicle, ribi_t::west, false, 0, false },
		{ "a car crossing", obj_t::road_vehicle, ribi_t::north, false, 0, true },
		{ "a car ahead while passing it", obj_t::road_vehicle, ribi_t::east, false, 1, false },
		{ "a vehicle of the own convoy", obj_t::road_vehicle, ribi_t::east, true, 0, false },
		{ "a pedestrian", obj_t::pedestrian, ribi_t::east, false, 0, false },
	};
	for(const auto &c : cases) {
		convoi_t *other = new convoi_t(nullptr);
		convoys.push_back(other);
		route_vehicle_t v(gr->get_pos(), road_wt);
		v.set_direction(c.heading);
		v.set_convoi(c.own ? asking : other);
		test_vehicle_t walker(obj_t::pedestrian, "walker", 2, c.heading);
		// Both objects are built in each case but only this one is placed. The cast gives the two
		// branches a common type.
		obj_t *o = c.typ == obj_t::pedestrian ? static_cast<obj_t *>(&walker) : &v;
		ASSERT_TRUE(gr->obj_add(o)) << c.what;
		const vehicle_base_t *blocker = vehicle_base_t::no_cars_blocking(gr, asking, ribi_t::east, ribi_t::east,
			ribi_t::east, nullptr, c.lane);
		EXPECT_EQ(blocker != nullptr, c.blocks) << c.what;
		if(blocker) {
			EXPECT_EQ(blocker, o) << c.what;
		}
		// Taken off again, so that the next case finds only its own road user on the tile.
		gr->obj_remove(o);
		// The convoys live on until TearDown() while v ends with this round, so the link is cut
		// here.
		v.set_convoi(nullptr);
		v.set_flag(obj_t::not_on_map);
		walker.set_flag(obj_t::not_on_map);
	}
}
