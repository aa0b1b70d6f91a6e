/*
 * Checks how a vehicle drives, loses value, smokes and labels itself, mostly with one leading
 * vehicle on a 12 by 12 world. start_on() builds a route and puts a vehicle at its start;
 * do_drive() then moves it by a distance in which 4096 is one step and 256 steps are one tile, and
 * the convoy state shows how the drive ended. finish() has to run before the fixture drops the
 * world, because the vehicle still stands on one of its tiles. Rules that need no movement, such
 * as friction or sale value, are tables of cases.
 */
#include "vehicle/vehicle.h"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "descriptor/vehicle_desc.h"
#include "obj/wolke.h"
#include "pakwriter/pak_writer.h"
#include "support/test_world.h"
#include "support/tempdir.h"
#include "support/vehicle_kinds.h"
#include "support/way_paks.h"
#include "utils/cbuffer.h"

namespace {

// A vehicle that may go anywhere: every tile is open in every direction.
class any_vehicle_t : public vehicle_t
{
public:
	// There is no description to take a weight from, so one is set here. The friction booked by a
	// hop is a product with the weight, and a weight of 0 would hide it.
	explicit any_vehicle_t(koord3d pos) : vehicle_t(pos, nullptr, nullptr) { gross_weight = 1000; }

	typ get_typ() const override { return obj_t::rail_vehicle; }
	waytype_t get_waytype() const override { return track_wt; }
	bool check_next_tile(const grund_t *) const override { return true; }
	ribi_t::ribi get_ribi(const grund_t *) const override { return ribi_t::all; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
	bool can_enter_tile(const grund_t *, sint32 &restart_speed, uint8) override
	{
		// Written for an open tile as well. A test that closes the tile picks the restart speed
		// too.
		restart_speed = refuse_speed;
		return open;
	}

	// Sets both headings directly, so that friction can be tested for a turn without driving one.
	void face(ribi_t::ribi now, ribi_t::ribi before)
	{
		heading = now;
		prev_heading = before;
	}

	bool open = true;
	sint32 refuse_speed = -1;
};

class VehicleDriving : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// This belongs to the class and not to one vehicle, so every test sets it again to the
		// same value.
		vehicle_base_t::set_diagonal_multiplier(724, 724);
		w = std::make_unique<test_world_t>(12, 12);
	}
	void TearDown() override
	{
		w.reset();
	}

	// A leading vehicle of a new convoy, placed at the start of a straight
	// route of the given tiles.
	std::unique_ptr<any_vehicle_t> start_on(std::initializer_list<koord> tiles)
	{
		// The route is filled first, because the vehicle takes its position from entry 0. The list
		// needs at least one tile, as the first is read without a check.
		cnv = new convoi_t(nullptr);
		for(koord k : tiles) {
			cnv->get_route()->append(w->surface(k)->get_pos());
		}
		auto v = std::make_unique<any_vehicle_t>(cnv->get_route()->at(0));
		v->set_leading(true);
		v->set_last(true);
		// Only the vehicle is told of the convoy. It is not handed over with add_vehikel(), so the
		// unique_ptr stays its owner and finish() ends the two separately.
		v->set_convoi(cnv);
		v->initialise_journey(0, true);
		v->enter_tile(w->surface(*tiles.begin()));
		// Set last, so that another state found after do_drive() was set during the drive.
		cnv->set_state(convoi_t::DRIVING);
		return v;
	}
	// Empties the caller's pointer. The vehicle leaves its tile and is marked as off the map
	// before it is deleted, and the convoy goes last because the vehicle refers to it.
	void finish(std::unique_ptr<any_vehicle_t> &v)
	{
		v->leave_tile();
		v->set_flag(obj_t::not_on_map);
		v.reset();
		cnv->destroy();
		cnv = nullptr;
	}

	std::unique_ptr<test_world_t> w;
	convoi_t *cnv = nullptr;
};

}


TEST_F(VehicleDriving, ArrivalHeadingWestOrNorthStopsMidTile)
{
	// Heading west or north the vehicle ends at step 128, the middle of the tile; heading east or
	// south it goes on to 255, the last step.
	const struct { const char *what; std::initializer_list<koord> tiles; uint8 last_step; } cases[] = {
		{ "west", { koord(5, 5), koord(4, 5), koord(3, 5) }, 128 },
		{ "north", { koord(5, 5), koord(5, 4), koord(5, 3) }, 128 },
		{ "east", { koord(3, 5), koord(4, 5), koord(5, 5) }, 255 },
		{ "south", { koord(5, 3), koord(5, 4), koord(5, 5) }, 255 },
	};
	for(const auto &c : cases) {
		auto v = start_on(c.tiles);
		const koord end = *(c.tiles.begin() + 2);
		// Ten tiles of distance for a route of two hops, so the end of the route stops the vehicle
		// and not a distance used up.
		v->do_drive(10 * 256 * 4096);
		EXPECT_EQ(v->get_pos().get_2d(), end) << c.what;
		EXPECT_TRUE(v->is_at_route_end()) << c.what;
		EXPECT_EQ(v->get_steps(), c.last_step) << c.what;
		// The next hop check ends the journey.
		EXPECT_EQ(cnv->get_state(), convoi_t::ROUTING_1) << c.what;
		finish(v);
	}
}


TEST_F(VehicleDriving, RouteTurningBackTurnsOnTheSpot)
{
	auto v = start_on({ koord(5, 5), koord(6, 5), koord(5, 5), koord(4, 5) });
	// Onto (6,5), whose next tile is the one just left.
	EXPECT_EQ(v->do_drive(256 * 4096), 256u * 4096);
	EXPECT_EQ(v->get_pos().get_2d(), koord(6, 5));
	// It came in heading east. The turn to west is done on (6,5) itself, before the hop back, and
	// took nothing from the distance returned above.
	EXPECT_EQ(v->get_direction(), ribi_t::west);
	EXPECT_EQ(v->get_steps(), 255);
	finish(v);
}


TEST_F(VehicleDriving, BlockedTileMakesTheConvoyWait)
{
	auto v = start_on({ koord(5, 5), koord(6, 5), koord(7, 5) });
	v->open = false;
	// can_enter_tile() passes this on as the restart speed; 0 brings the convoy from 500 to a
	// standstill.
	v->refuse_speed = 0;
	cnv->set_akt_speed(500);
	// Of the 300 steps asked for, 255 are driven: the refused hop holds the vehicle at the last
	// step of its tile, and the result is the distance really covered.
	EXPECT_EQ(v->do_drive(300 * 4096), 255u * 4096);
	EXPECT_EQ(v->get_pos().get_2d(), koord(5, 5));
	EXPECT_EQ(cnv->get_state(), convoi_t::WAITING_FOR_CLEARANCE);
	EXPECT_EQ(cnv->get_akt_speed(), 0);
	EXPECT_TRUE(v->is_stuck());
	finish(v);
}


TEST_F(VehicleDriving, MissingGroundAheadRoutesAgain)
{
	auto v = start_on({ koord(5, 5), koord(6, 5), koord(7, 5) });
	// The next tile's ground lies one level higher than the route says.
	cnv->get_route()->clear();
	for(koord3d k : { koord3d(5, 5, 0), koord3d(6, 5, 5), koord3d(7, 5, 0) }) {
		cnv->get_route()->append(k);
	}
	// start_on() prepared the journey from the old route, so it is prepared again from the new
	// one.
	v->initialise_journey(0, true);
	v->do_drive(300 * 4096);
	EXPECT_EQ(v->get_pos().get_2d(), koord(5, 5));
	EXPECT_EQ(cnv->get_state(), convoi_t::ROUTING_1);
	finish(v);
}


TEST_F(VehicleDriving, FrictionOfSlopesAndTurns)
{
	// Going straight on the flat gives 1 and a turn 8. A slope adds 15 for a single rise, 60 for a
	// double one, and -7 or -28 on the way down: 1 + 60 = 61, 1 - 28 = -27, and a turn onto a rise
	// is 8 + 15 = 23.
	const struct { const char *what; slope_t::type slope; ribi_t::ribi heading, before; sint16 friction; } cases[] = {
		{ "flat straight", slope_t::flat, ribi_t::north, ribi_t::north, 1 },
		{ "flat turn", slope_t::flat, ribi_t::north, ribi_t::east, 8 },
		{ "single slope up", slope_t::north, ribi_t::north, ribi_t::north, 16 },
		{ "double slope up", slope_t::north * 2, ribi_t::north, ribi_t::north, 61 },
		{ "single slope down", slope_t::north, ribi_t::south, ribi_t::south, -6 },
		{ "double slope down", slope_t::north * 2, ribi_t::south, ribi_t::south, -27 },
		{ "turn onto a slope up", slope_t::east, ribi_t::east, ribi_t::north, 23 },
	};
	any_vehicle_t v(koord3d(2, 2, 0));
	v.set_flag(obj_t::not_on_map);
	for(const auto &c : cases) {
		grund_t *gr = w->set_land(koord(2, 2), 0, c.slope);
		v.face(c.heading, c.before);
		v.calc_friction(gr);
		EXPECT_EQ(v.get_frictionfactor(), c.friction) << c.what;
	}
}


TEST_F(VehicleDriving, HopBooksFrictionAndWayLimit)
{
	w->set_land(koord(7, 5), 0, slope_t::east);
	auto v = start_on({ koord(5, 5), koord(6, 5), koord(7, 5) });
	// Read after start_on(), so that the difference covers just the two hops.
	const sint64 before = cnv->get_sum_friction_weight();
	v->do_drive(512 * 4096);
	EXPECT_EQ(v->get_pos().get_2d(), koord(7, 5));
	// Friction 4 at the start, 1 straight on, 16 on the rising slope.
	EXPECT_EQ(v->get_frictionfactor(), 16);
	// Each hop adds the new friction less the old one, times the weight: (1 - 4) + (16 - 1) = 12.
	EXPECT_EQ(cnv->get_sum_friction_weight() - before, (sint64)v->get_total_weight() * 12);
	// No way of the vehicle's kind: no limit.
	EXPECT_EQ(v->get_speed_limit(), 0x7FFFFFFF);
	finish(v);
}


TEST(Vehicle, SaleValue)
{
	// The reduction is in parts per thousand and counts once the vehicle has run: 100000 * (1000 -
	// 300) / 1000 = 70000. Each month keeps 0.997 of the value. The result is cut and not rounded,
	// as 96458.81 giving 96458 shows.
	const struct { sint64 price; bool has_run; sint32 months; sint32 reduction; sint64 value; } cases[] = {
		{ 100000, false, 0, 300, 100000 },
		{ 100000, true, 0, 300, 70000 },
		// 70000 * 0.997^12 = 67521.17, 100000 * 0.997^12 = 96458.81
		{ 100000, true, 12, 300, 67521 },
		{ 100000, false, 12, 300, 96458 },
		// Bought in the future (the calendar was set back): no depreciation.
		{ 100000, false, -5, 300, 100000 },
		{ 0, true, 12, 300, 0 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(vehicle_t::sale_value(c.price, c.has_run, c.months, c.reduction), c.value) << c.months;
	}
}


TEST(Vehicle, SaleValueFollowsThePowerOverTheYears)
{
	const sint64 price = 123456789;
	for(sint32 m = 0; m < 12 * 200; m += 7) {
		const double expected = (double)price * std::pow(0.997, m);
		const sint64 got = vehicle_t::sale_value(price, false, m, 0);
		// The tolerance of 1 leaves room for the cut to a whole number.
		EXPECT_NEAR((double)got, expected, 1.0) << m;
	}
	// Very old vehicles are worth nothing, and large prices do not overflow.
	EXPECT_EQ(vehicle_t::sale_value(price, false, 12 * 5000, 0), 0);
	EXPECT_EQ(vehicle_t::sale_value(price, true, 12 * 5000, 300), 0);
	// 2^50 times 2^13 is already too large for a sint64, so scaling the price by a fine factor
	// before dividing would overflow.
	EXPECT_GT(vehicle_t::sale_value((sint64)1 << 50, false, 12, 0), 0);
}


TEST_F(VehicleDriving, StuckInTheWaitingStates)
{
	any_vehicle_t v(koord3d(2, 2, 0));
	v.set_flag(obj_t::not_on_map);
	EXPECT_TRUE(v.is_stuck());
	convoi_t *c = new convoi_t(nullptr);
	v.set_convoi(c);
	// Walks the states by number, so the expectation depends on the order of the enum: a state
	// inserted into the waiting range is expected to be stuck as well.
	for(int s = convoi_t::INITIAL; s < convoi_t::MAX_STATES; s++) {
		c->set_state((convoi_t::states)s);
		const bool stuck = (s >= convoi_t::WAITING_FOR_CLEARANCE && s <= convoi_t::CAN_START_ONE_MONTH)
			|| s == convoi_t::WAITING_FOR_CLEARANCE_TWO_MONTHS || s == convoi_t::CAN_START_TWO_MONTHS;
		EXPECT_EQ(v.is_stuck(), stuck) << s;
	}
	// Unlinked first, since v lives to the end of the test and would keep a pointer to a destroyed
	// convoy.
	v.set_convoi(nullptr);
	c->destroy();
}



TEST_F(VehicleDriving, InfoTellsAboutTheConvoy)
{
	vehicle_kinds_t kinds{ { plain_vehicle_kind("Loco", track_wt) } };
	convoi_t *c = new convoi_t(w->world().get_player(0));
	auto *v = new kind_vehicle_t(kinds.get("Loco"), w->world().get_player(0));
	v->set_flag(obj_t::not_on_map);
	c->add_vehikel(v);
	cbuffer_t of_vehicle, of_convoy;
	v->info(of_vehicle);
	c->info(of_convoy);
	// Without this check two empty texts would pass as equal.
	EXPECT_NE(std::string(of_convoy.get_str()), "");
	EXPECT_STREQ(of_vehicle.get_str(), of_convoy.get_str());
	c->destroy();
}


TEST(VehicleSmoke, PuffsOnlyWhileTheEngineLabours)
{
	// The list is shared by all tests, and entries left by another would break the count of 1
	// below.
	wolke_t::all_clouds.clear();
	{
		test_world_t::options_t o;
		o.textures = false;
		test_world_t w(6, 6, o);
		temp_dir_t dir;
		read_nodes(dir, { pak_skin_node(obj_smoke, "Steam", marked_images(1, 4)) });
		ASSERT_EQ(wolke_t::all_clouds.get_count(), 1u);
		pak_vehicle_t steam = plain_vehicle_kind("Steamer", track_wt);
		steam.engine_type = vehicle_desc_t::steam;
		steam.smoke = "Steam";
		pak_vehicle_t diesel = steam;
		diesel.name = "Diesel";
		diesel.engine_type = vehicle_desc_t::diesel;
		pak_vehicle_t clean = diesel;
		clean.name = "Clean";
		clean.smoke = nullptr;
		vehicle_kinds_t kinds{ { steam, diesel, clean } };

		// Steam puffs even at the full limit, while diesel stops at 1000 * 7 / 8 = 875. The last
		// two cases stand still, so only the missing flag or the missing smoke can keep them from
		// puffing.
		const struct { const char *kind; sint32 speed; bool smoke_flag; bool puffs; } cases[] = {
			{ "Steamer", 1000, true, true },
			{ "Diesel", 874, true, true },
			// 7/8 of the limit of 1000 and more.
			{ "Diesel", 875, true, false },
			{ "Steamer", 0, false, false },
			{ "Clean", 0, true, false },
		};
		grund_t *gr = w.surface(koord(2, 2));
		for(const auto &c : cases) {
			convoi_t *cnv = new convoi_t(w.world().get_player(0));
			auto *v = new kind_vehicle_t(kinds.get(c.kind), w.world().get_player(0));
			v->set_pos(gr->get_pos());
			cnv->add_vehikel(v);
			v->enter_tile(gr);
			cnv->set_speed_limit(1000);
			cnv->set_akt_speed(c.speed);
			v->set_smoke(c.smoke_flag);
			const uint8 objects = gr->obj_count();
			v->make_smoke();
			EXPECT_EQ(gr->obj_count() > objects, c.puffs) << c.kind << " " << c.speed;
			EXPECT_EQ(w.world().get_sync_list_clouds().get_count() == 1, c.puffs) << c.kind << " " << c.speed;
			if(c.puffs) {
				EXPECT_EQ(gr->suche_obj(obj_t::sync_wolke)->get_pos(), gr->get_pos());
			}
			// Each cloud has to be gone before the next case, which expects exactly one new cloud
			// or none in the sync list.
			while(obj_t *cloud = gr->suche_obj(obj_t::sync_wolke)) {
				delete cloud;
			}
			v->leave_tile();
			v->set_flag(obj_t::not_on_map);
			cnv->destroy();
		}
	}
	wolke_t::all_clouds.clear();
}


TEST_F(VehicleDriving, OverlayTellsTheConvoyStateAsTheSettingAsks)
{
	// The setting is global and put back at the end. The checks here are EXPECT, because a failed
	// ASSERT would return before that.
	const uint8 saved_states = env_t::show_vehicle_states;
	auto v = start_on({ koord(3, 5), koord(4, 5), koord(5, 5) });
	struct case_t { convoi_t::states state; uint8 setting; const char *text; uint8 colour; };
	// At setting 0 only the missing route and the two-month waits show. A null text stands for no
	// overlay, and its colour is not compared.
	const case_t cases[] = {
		{ convoi_t::NO_ROUTE, 0, "clf_chk_noroute", 131 },
		{ convoi_t::CAN_START_TWO_MONTHS, 0, "clf_chk_stucked", 155 },
		{ convoi_t::WAITING_FOR_CLEARANCE_TWO_MONTHS, 0, "clf_chk_stucked", 155 },
		{ convoi_t::LOADING, 0, nullptr, 0 },
		{ convoi_t::LOADING, 2, "Loading (0->0%)!", 171 },
		{ convoi_t::EDIT_SCHEDULE, 2, "Schedule changing!", 171 },
		{ convoi_t::LEAVING_DEPOT, 2, "Leaving depot!", 140 },
		{ convoi_t::CAN_START, 2, "Waiting for clearance!", 171 },
		{ convoi_t::WAITING_FOR_CLEARANCE_ONE_MONTH, 3, "Waiting for clearance!", 171 },
		{ convoi_t::DRIVING, 2, nullptr, 0 },
		{ convoi_t::ROUTING_1, 2, nullptr, 0 },
	};
	for(const case_t &c : cases) {
		env_t::show_vehicle_states = c.setting;
		cnv->set_state(c.state);
		cbuffer_t buf;
		uint8 colour = 0;
		EXPECT_EQ(v->get_overlay_text(buf, colour), c.text != nullptr) << c.state << " " << (int)c.setting;
		if(c.text) {
			EXPECT_STREQ(buf.get_str(), c.text) << c.state;
			EXPECT_EQ(colour, c.colour) << c.state;
		}
	}
	env_t::show_vehicle_states = 2;
	// DRIVING gave no text at this setting in the table, so the text now comes from the no-load
	// flag alone.
	cnv->set_state(convoi_t::DRIVING);
	cnv->set_no_load(true);
	{
		cbuffer_t buf;
		uint8 colour = 0;
		EXPECT_TRUE(v->get_overlay_text(buf, colour));
		EXPECT_STREQ(buf.get_str(), "no load");
		EXPECT_EQ(colour, 140);
	}
	cnv->set_no_load(false);
	// Without the cursor on the convoy, setting 1 shows only what always shows.
	env_t::show_vehicle_states = 1;
	cnv->set_state(convoi_t::LOADING);
	cbuffer_t buf;
	uint8 colour = 0;
	EXPECT_FALSE(v->get_overlay_text(buf, colour));
	cnv->set_state(convoi_t::NO_ROUTE);
	EXPECT_TRUE(v->get_overlay_text(buf, colour));
	// A vehicle that does not lead shows nothing.
	v->set_leading(false);
	// The state is still NO_ROUTE, which showed a text just above, so only the lead flag makes the
	// difference.
	EXPECT_FALSE(v->get_overlay_text(buf, colour));
	env_t::show_vehicle_states = saved_states;
	finish(v);
}
