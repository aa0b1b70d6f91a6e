// A convoy's state machine, its motion and what it books while driving, on a
// straight track of a small headless world.

#include "kelconvoi.h"

#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "keldepot.h"
#include "kelhalt.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "dataobj/tabfile.h"
#include "descriptor/vehicle_desc.h"
#include "descriptor/way_obj_desc.h"
#include "obj/wayobj.h"
#include "pakwriter/way_nodes.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/depot_line.h"
#include "support/map_objects.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/track_vehicle.h"
#include "support/vehicle_kinds.h"
#include "support/way_desc_double.h"
#include "support/way_paks.h"
#include "support/road_traffic.h"

namespace {

pak_vehicle_t rail_kind(const char *name, uint32 power, uint32 weight, uint16 running, uint16 top, uint8 len)
{
	pak_vehicle_t v = plain_vehicle_kind(name, track_wt);
	v.power = power;
	v.gear = 64;
	v.weight = weight;
	v.running_cost = running;
	v.topspeed = top;
	v.len = len;
	v.engine_type = vehicle_desc_t::electric;
	v.price = 10000;
	return v;
}

// A track type with a maintenance, for the tolls.
class paid_track_desc_t : public way_desc_double_t
{
public:
	explicit paid_track_desc_t(sint32 cost) : way_desc_double_t("PaidTrack", 0, 0xFFFF)
	{
		maintenance = cost;
		wtyp = track_wt;
	}
};

class ConvoyDriving : public ::testing::Test
{
protected:
	static constexpr sint16 ROW = 2;
	static constexpr sint16 LAST = 12;

	void SetUp() override
	{
		vehicle_base_t::set_diagonal_multiplier(724, 724);
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 5, o);
		owner = w->world().get_player(0);
		// A straight track from the depot at x = 1 to x = LAST.
		lay_line_from_depot<schiene_t, bahndepot_t>(*w, ROW, LAST, owner, track_wt);
	}
	void TearDown() override
	{
		if(cnv) {
			cnv->destroy();
			cnv = nullptr;
		}
		haltestelle_t::destroy_all();
		w.reset();
	}

	grund_t *ground(sint16 x) const { return w->surface(koord(x, ROW)); }

	// A convoy standing in the depot, in state INITIAL, with a schedule of
	// the given tiles.
	void assemble(std::initializer_list<const char *> vehicles, std::initializer_list<sint16> entries)
	{
		cnv = new convoi_t(owner);
		for(const char *k : vehicles) {
			auto *v = new track_vehicle_t(ground(1)->get_pos(), kinds.get(k), owner, &open);
			v->set_flag(obj_t::not_on_map);
			cnv->add_vehikel(v);
		}
		schedule_t *s = new train_schedule_t();
		for(sint16 x : entries) {
			EXPECT_TRUE(s->append(ground(x))) << x;
		}
		s->finish_editing();
		ASSERT_TRUE(cnv->set_schedule(s));
	}
	track_vehicle_t *vehicle(uint8 i) const { return static_cast<track_vehicle_t *>(cnv->get_vehikel(i)); }

	// A stop of the owner on a track tile.
	void stop_at(sint16 x)
	{
		halthandle_t h = haltestelle_t::create(koord(x, ROW), owner);
		ASSERT_TRUE(h->add_grund(ground(x), false));
	}

	// The world's simulation step and frames, as the loop calls them.
	void frame(uint32 delta_t = 50)
	{
		cnv->sync_step(delta_t);
		cnv->step();
	}

	vehicle_kinds_t kinds{ {
		rail_kind("Loco", 800, 40, 120, 100, 8),
		rail_kind("Car", 0, 20, 30, 100, 8),
	} };
	std::unique_ptr<test_world_t> w;
	player_t *owner = nullptr;
	convoi_t *cnv = nullptr;
	bool open = true;
};

}


TEST_F(ConvoyDriving, StartsFromTheDepotAndArrives)
{
	const struct { const char *what; bool stop; convoi_t::states end; } cases[] = {
		{ "at a stop", true, convoi_t::LOADING },
		{ "at a tile without stop", false, convoi_t::ROUTING_1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		if(c.stop) {
			stop_at(10);
		}
		assemble({ "Loco", "Car" }, { 10 });
		cnv->start();
		EXPECT_EQ(cnv->get_state(), convoi_t::ROUTING_1);
		EXPECT_EQ(cnv->get_home_depot(), ground(1)->get_pos());
		EXPECT_TRUE(w->world().get_sync_list_main().is_contained(cnv));

		// Routing puts the convoy half a tile out of the depot, where it
		// waits to enter the track.
		cnv->step();
		EXPECT_EQ(cnv->get_state(), convoi_t::CAN_START);
		EXPECT_EQ(cnv->get_steps_driven(), 0);
		EXPECT_EQ(cnv->get_route()->front(), ground(1)->get_pos());
		EXPECT_EQ(cnv->get_route()->back(), ground(10)->get_pos());
		// The track under the convoy is reserved for it.
		EXPECT_EQ(static_cast<schiene_t *>(ground(1)->get_weg(track_wt))->get_reserved_convoi(), cnv->self_handle());

		// The states after every frame and every step, each change once.
		std::vector<convoi_t::states> seen = { cnv->get_state() };
		auto note = [&] {
			if(seen.back() != cnv->get_state()) {
				seen.push_back(cnv->get_state());
			}
			return cnv->get_state() == c.end;
		};
		for(int i = 0; i < 2000; i++) {
			cnv->sync_step(50);
			if(note()) {
				break;
			}
			cnv->step();
			if(note()) {
				break;
			}
		}
		const std::vector<convoi_t::states> expected = { convoi_t::CAN_START, convoi_t::LEAVING_DEPOT, convoi_t::DRIVING, c.end };
		EXPECT_EQ(seen, expected);
		if(c.stop) {
			EXPECT_EQ(vehicle(0)->get_pos(), ground(10)->get_pos());
			EXPECT_EQ(cnv->get_akt_speed(), 0);
			// Nine tiles entered, each booked with the running costs.
			EXPECT_EQ(cnv->get_total_distance_traveled(), 9);
			EXPECT_EQ(cnv->get_financial_history(0, CONVOI_OPERATIONS), 9 * -150);
			// The stop counts the arrival once, in its "Convoys" column.
			const halthandle_t stop = haltestelle_t::get_halt(ground(10)->get_pos(), owner);
			EXPECT_EQ(stop->get_finance_history(0, haltestelle_t::HALT_CONVOIS_ARRIVED), 1);
		}
		else {
			// Without a stop the schedule moves on and the convoy routes again.
			EXPECT_EQ(cnv->get_schedule()->get_current_stop(), 0);
		}
		cnv->destroy();
		cnv = nullptr;
		haltestelle_t::destroy_all();
	}
}


TEST_F(ConvoyDriving, FinishedScheduleEditResumesOrRoutes)
{
	const struct { const char *what; uint8 current; convoi_t::states after; } cases[] = {
		// Still heading for the stop it stands at, at its route's end.
		{ "same stop", 0, convoi_t::LOADING },
		// The current entry is now another tile: route there.
		{ "other entry", 1, convoi_t::ROUTING_1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		stop_at(10);
		assemble({ "Loco" }, { 10, 5 });
		cnv->start();
		for(int i = 0; i < 2000 && cnv->get_state() != convoi_t::LOADING; i++) {
			frame();
		}
		ASSERT_EQ(cnv->get_state(), convoi_t::LOADING);

		cnv->open_schedule_window(false);
		EXPECT_EQ(cnv->get_state(), convoi_t::EDIT_SCHEDULE);
		cnv->get_schedule()->set_current_stop(c.current);
		// While the editor is open nothing happens.
		cnv->sync_step(30000);
		cnv->step();
		EXPECT_EQ(cnv->get_state(), convoi_t::EDIT_SCHEDULE);
		cnv->get_schedule()->finish_editing();
		cnv->sync_step(30000);
		cnv->step();
		EXPECT_EQ(cnv->get_state(), c.after);
		cnv->destroy();
		cnv = nullptr;
		haltestelle_t::destroy_all();
	}
}


TEST_F(ConvoyDriving, LeavingTheDepotMovesOnlyTheVehiclesOutside)
{
	assemble({ "Loco", "Car", "Car" }, { 11 });
	cnv->start();
	cnv->step();
	ASSERT_EQ(cnv->get_state(), convoi_t::CAN_START);
	// Every vehicle has driven half a tile into the depot's tile.
	for(uint8 i = 0; i < 3; i++) {
		EXPECT_EQ(vehicle(i)->progress(), 128u) << (int)i;
	}
	frame();
	while(cnv->get_state() == convoi_t::CAN_START) {
		frame();
	}
	ASSERT_EQ(cnv->get_state(), convoi_t::LEAVING_DEPOT);

	// The front vehicle is steps_driven ahead of the others' start; vehicle
	// i follows once the vehicles ahead of it are out (8 length units, 128
	// steps each).
	std::vector<sint16> driven;
	while(cnv->get_state() == convoi_t::LEAVING_DEPOT) {
		const sint16 before = cnv->get_steps_driven();
		cnv->sync_step(50);
		if(cnv->get_state() != convoi_t::LEAVING_DEPOT) {
			break;
		}
		const sint16 s = cnv->get_steps_driven();
		EXPECT_GE(s, before);
		driven.push_back(s);
		EXPECT_EQ(vehicle(0)->progress(), 128u + (uint32)s) << s;
		for(uint8 i = 1; i < 3; i++) {
			const uint32 behind = 128u * i;
			const uint32 expected = s >= (sint16)behind ? 128u + (uint32)s - behind + 1 : 128u;
			EXPECT_EQ(vehicle(i)->progress(), expected) << "vehicle " << (int)i << " at " << s;
		}
	}
	ASSERT_FALSE(driven.empty());
	EXPECT_EQ(driven.front() >= 0, true);
	EXPECT_LT(driven.back(), 384);
	// Once the last vehicle is out the convoy drives.
	EXPECT_EQ(cnv->get_state(), convoi_t::DRIVING);
	EXPECT_EQ(cnv->get_steps_driven(), -1);
	// A leaving convoy never aims below 30 km/h.
	EXPECT_GE(cnv->get_akt_speed_soll(), 384);
}


TEST_F(ConvoyDriving, WaypointScheduleIsFollowedAroundOnce)
{
	assemble({ "Loco" }, { 4, 7, 11 });
	cnv->get_schedule()->set_current_stop(0);
	cnv->start();
	cnv->step();
	const route_t *r = cnv->get_route();
	// Depot to 4, then on to 7 and 11; the leg back to 4 is not planned
	// because the index came back to the first entry.
	ASSERT_EQ(r->get_count(), 11u);
	EXPECT_EQ(r->front(), ground(1)->get_pos());
	EXPECT_EQ(r->back(), ground(11)->get_pos());
	for(uint32 i = 0; i < r->get_count(); i++) {
		EXPECT_EQ(r->at(i), ground((sint16)(1 + i))->get_pos()) << i;
	}
	EXPECT_EQ(cnv->get_schedule()->get_current_stop(), 0);
	EXPECT_EQ(cnv->get_schedule_target(), ground(4)->get_pos());
}


TEST_F(ConvoyDriving, RouteBackOverThePlannedRouteIsCut)
{
	// 4 and 8 are waypoints; the leg from 8 back to 6 would run over the
	// route already planned, so the route ends at 8.
	assemble({ "Loco" }, { 4, 8, 6 });
	cnv->start();
	cnv->step();
	EXPECT_EQ(cnv->get_route()->back(), ground(8)->get_pos());
	EXPECT_EQ(cnv->get_schedule()->get_current_stop(), 0);
}


TEST_F(ConvoyDriving, NoRouteIsReportedAndRetried)
{
	// Tile 14 has a track that no track leads to.
	ground(14)->neuen_weg_bauen(new schiene_t(), ribi_t::none, owner);
	assemble({ "Loco" }, { 14 });
	cnv->start();
	cnv->step();
	EXPECT_EQ(cnv->get_state(), convoi_t::NO_ROUTE);
	EXPECT_GE(cnv->get_wait_lock(), 25000);
	// Nothing happens while the lock runs.
	cnv->step();
	EXPECT_EQ(cnv->get_state(), convoi_t::NO_ROUTE);
}


TEST_F(ConvoyDriving, BlockedConvoyWaitsAndRetries)
{
	assemble({ "Loco" }, { 10 });
	cnv->start();
	cnv->step();
	open = false;
	// The next tile stays closed: the convoy keeps waiting to start.
	for(int i = 0; i < 40; i++) {
		frame();
	}
	EXPECT_EQ(cnv->get_state(), convoi_t::CAN_START);
	EXPECT_GE(cnv->get_wait_lock(), 0);
	// Blocked while it waits keeps the waiting state (its month counters).
	cnv->warten_bis_weg_frei(-1);
	EXPECT_EQ(cnv->get_state(), convoi_t::CAN_START);
	open = true;
	for(int i = 0; i < 40 && cnv->get_state() == convoi_t::CAN_START; i++) {
		frame();
	}
	EXPECT_EQ(cnv->get_state(), convoi_t::LEAVING_DEPOT);
}


TEST_F(ConvoyDriving, StartInAnotherStateIsRefused)
{
	assemble({ "Loco" }, { 10 });
	cnv->set_state(convoi_t::DRIVING);
	cnv->start();
	EXPECT_EQ(cnv->get_state(), convoi_t::DRIVING);
	EXPECT_FALSE(w->world().get_sync_list_main().is_contained(cnv));
	cnv->set_state(convoi_t::INITIAL);
}


// A convoy without vehicles can stand in a depot; nothing gives it a
// schedule and none of its steps may end the program.
TEST_F(ConvoyDriving, ConvoyWithoutVehiclesNeverDrives)
{
	cnv = new convoi_t(owner);
	schedule_t *s = new train_schedule_t();
	s->append(ground(10));
	EXPECT_FALSE(cnv->set_schedule(s));
	EXPECT_EQ(cnv->get_schedule(), nullptr);
	delete s;

	cnv->start();
	EXPECT_EQ(cnv->get_state(), convoi_t::INITIAL);
	EXPECT_FALSE(cnv->drive_to());
	for(convoi_t::states st : { convoi_t::INITIAL, convoi_t::EDIT_SCHEDULE, convoi_t::ROUTING_1, convoi_t::NO_ROUTE,
		     convoi_t::DRIVING, convoi_t::LOADING, convoi_t::WAITING_FOR_CLEARANCE, convoi_t::CAN_START,
		     convoi_t::CAN_START_TWO_MONTHS, convoi_t::LEAVING_DEPOT, convoi_t::ENTERING_DEPOT }) {
		cnv->set_state(st);
		cnv->step();
		cnv->sync_step(30000);
		cnv->step();
		cnv->ziel_erreicht();
		cnv->calc_acceleration(50);
		cnv->calc_speedbonus_kmh();
	}
	cnv->set_state(convoi_t::INITIAL);
}


// --- motion ---------------------------------------------------------------

namespace {

class ConvoyMotion : public ::testing::Test
{
protected:
	void SetUp() override
	{
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(4, 4, o);
		owner = w->world().get_player(0);
	}
	void TearDown() override
	{
		if(cnv) {
			cnv->destroy();
		}
		w.reset();
	}

	// A convoy off the map: the motion reads only its vehicles' weights,
	// frictions and limits.
	convoi_t *make(std::initializer_list<const char *> vehicles)
	{
		cnv = new convoi_t(owner);
		for(const char *k : vehicles) {
			auto *v = new kind_vehicle_t(kinds.get(k), owner);
			v->set_flag(obj_t::not_on_map);
			cnv->add_vehikel(v);
		}
		return cnv;
	}
	std::vector<sint32> trajectory(int frames, uint32 delta_t)
	{
		std::vector<sint32> v;
		for(int i = 0; i < frames; i++) {
			cnv->calc_acceleration(delta_t);
			v.push_back(cnv->get_akt_speed());
		}
		return v;
	}

	vehicle_kinds_t kinds{ {
		rail_kind("Loco", 800, 40, 120, 100, 8),
		rail_kind("Car", 0, 20, 30, 100, 8),
		rail_kind("Feather", 800, 0, 0, 100, 8),
		rail_kind("Heavy", 800, 400000, 0, 100, 8),
		rail_kind("Wagon", 0, 200000, 0, 100, 8),
		[] {
			pak_vehicle_t v = rail_kind("Steamer", 800, 40, 150, 100, 8);
			v.engine_type = vehicle_desc_t::steam;
			return v;
		}(),
	} };
	std::unique_ptr<test_world_t> w;
	player_t *owner = nullptr;
	convoi_t *cnv = nullptr;
};

}


TEST_F(ConvoyMotion, AccelerationTrajectory)
{
	// Power 800 at gear 1.0 is 51200; 600000 weight units with the friction
	// factor 4 of vehicles that have not driven yet; target 1280.
	make({ "Heavy", "Wagon" });
	const std::vector<sint32> speeds = trajectory(12, 1000);
	// By hand: from 0 the force is 51200 - 38400 rolling = 12800, so dv =
	// 12800 * 1000 * 1000 / 600000 = 21333: 5 units, but never below a
	// sixteenth of the target, 80. From 80 the air adds (2400000 * 80 /
	// 3125 + 1) * 80 / 2048 = 2400: dv = 10400 * 1000000 / 600000 + 853
	// (the fraction kept) = 18186, 4 units.
	ASSERT_GE(speeds.size(), 2u);
	EXPECT_EQ(speeds[0], 80);
	EXPECT_EQ(speeds[1], 84);
	const std::vector<sint32> golden = { 80, 84, 88, 92, 96, 100, 103, 107, 111, 114, 117, 120 };
	EXPECT_EQ(speeds, golden);
	EXPECT_EQ(cnv->get_akt_speed_soll(), 1280);
	EXPECT_EQ(cnv->get_max_record_speed(), speeds.back());
}


TEST_F(ConvoyMotion, SpeedChangePerFrame)
{
	const struct {
		const char *what;
		std::initializer_list<const char *> vehicles;
		sint32 start;
		uint32 delta_t;
		std::vector<sint32> speeds;
	} cases[] = {
		// Without weight: 16 units a frame up to the target.
		{ "weightless", { "Feather" }, 1240, 10, { 1256, 1272, 1280, 1280 } },
		// 1000 above the target: capped at target + 256, then 24 less per
		// frame, and the target once within 24 of it.
		{ "far too fast", { "Heavy", "Wagon" }, 2280, 10, { 1536, 1509, 1481, 1454 } },
		{ "just too fast", { "Loco" }, 1290, 10, { 1280, 1280 } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		make(c.vehicles);
		cnv->set_akt_speed(c.start);
		EXPECT_EQ(trajectory((int)c.speeds.size(), c.delta_t), c.speeds);
		cnv->destroy();
		cnv = nullptr;
	}
}


TEST_F(ConvoyMotion, SlowingDownLosesAtLeast24PerFrame)
{
	make({ "Heavy", "Wagon" });
	cnv->set_akt_speed(2280);
	std::vector<sint32> v = trajectory(20, 10);
	EXPECT_EQ(v[0], 1536);
	for(size_t i = 1; i < v.size(); i++) {
		EXPECT_TRUE(v[i] == 1280 || v[i] <= v[i - 1] - 24) << i << ": " << v[i];
	}
	EXPECT_EQ(v.back(), 1280);
}


TEST_F(ConvoyMotion, MaxSpeedBalancesPowerAndResistance)
{
	const struct { uint64 power, weight; sint32 limit, speed; } cases[] = {
		// Enough power for the limit.
		{ 100000, 100000, 2000, 2000 },
		// Between: the bisection ends on 929 (the resistance at 933 is
		// 20001).
		{ 20000, 100000, 2000, 929 },
		// Not even enough for speed 1.
		{ 640001, 10000000, 5, 0 },
		{ 100, 100000, 2000, 0 },
		// Enough for 1 but not for a limit below 8.
		{ 640010, 10000000, 5, 1 },
		{ 640039, 10000000, 5, 5 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(convoi_t::calc_max_speed(c.power, c.weight, c.limit), c.speed) << c.power << " " << c.weight << " " << c.limit;
	}
}


TEST_F(ConvoyMotion, SpeedBonusWithoutSamplesIsTheTopSpeed)
{
	make({ "Loco" });
	cnv->calc_speedbonus_kmh();
	EXPECT_EQ(cnv->get_speedbonus_kmh(), 100);
	EXPECT_EQ(cnv->get_average_kmh(), 100);
	// A tile driven at a lower limit lowers the average.
	cnv->set_speed_limit(640);
	cnv->add_running_cost(nullptr);
	EXPECT_EQ(cnv->get_average_kmh(), 50);
	EXPECT_EQ(cnv->get_speedbonus_kmh(), 50);
}


// --- tolls ----------------------------------------------------------------

namespace {

class ConvoyTolls : public ConvoyMotion
{
protected:
	// The toll settings as a configuration file gives them.
	void set_tolls(int running_percent, int way_percent)
	{
		const std::string path = dir.file("tolls.tab");
		{
			std::ofstream f(path);
			f << "toll_runningcost_percentage=" << running_percent << "\n";
			f << "toll_waycost_percentage=" << way_percent << "\n";
		}
		tabfile_t file;
		ASSERT_TRUE(file.open(path.c_str()));
		sint16 wd = 0, ht = 0, fs = 0;
		plainstring pak;
		w->world().get_settings().parse_kelvconf(file, wd, ht, fs, pak);
		ASSERT_EQ(w->world().get_settings().get_toll_runningcost_percentage(), running_percent);
	}
	sint64 account(player_t *p, int column) const { return p->get_finance()->get_history_veh_month(TT_TRAIN, 0, column); }

	temp_dir_t dir;
	paid_track_desc_t track_desc{ 400 };
};

}


TEST_F(ConvoyTolls, ForeignWayCostsToll)
{
	player_t *other = w->world().get_player(1);
	ASSERT_NE(other, nullptr);
	enum way_owner_t { FOREIGN, OWN, NOBODY };
	const struct { const char *what; int running, way; way_owner_t way_owner; sint64 toll; } cases[] = {
		// Running costs -150 a tile: 50 % of them, plus 25 % of the way's
		// maintenance of 400.
		{ "foreign", 50, 25, FOREIGN, 75 + 100 },
		{ "foreign, way part off", 50, 0, FOREIGN, 75 },
		{ "foreign, running part off", 0, 25, FOREIGN, 100 },
		{ "own track", 50, 25, OWN, 0 },
		{ "track of nobody", 50, 25, NOBODY, 0 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		set_tolls(c.running, c.way);
		make({ "Loco", "Car" });
		schiene_t *track = new schiene_t();
		track->set_desc(&track_desc);
		track->set_electrify(true);
		player_t *way_owner = c.way_owner == FOREIGN ? other : c.way_owner == OWN ? owner : nullptr;
		track->set_owner(way_owner);

		const sint64 paid_before = account(owner, ACCT_TOLL_PAID);
		const sint64 received_before = account(other, ACCT_TOLL_RECEIVED);
		const sint64 running_before = account(owner, ACCT_RUNNING_COST);
		cnv->add_running_cost(track);

		EXPECT_EQ(account(owner, ACCT_TOLL_PAID) - paid_before, -c.toll);
		EXPECT_EQ(account(other, ACCT_TOLL_RECEIVED) - received_before, way_owner == other ? c.toll : 0);
		EXPECT_EQ(account(owner, ACCT_RUNNING_COST) - running_before, -150);
		EXPECT_EQ(cnv->get_financial_history(0, CONVOI_WAYTOLL), -c.toll);
		EXPECT_EQ(cnv->get_financial_history(0, CONVOI_PROFIT), -150 - c.toll);
		EXPECT_EQ(cnv->get_financial_history(0, CONVOI_OPERATIONS), -150);
		// The toll stays out of the yearly profit.
		EXPECT_EQ(cnv->get_jahresgewinn(), -150);
		EXPECT_EQ(cnv->get_total_distance_traveled(), 1);

		track->set_flag(obj_t::not_on_map);
		delete track;
		cnv->destroy();
		cnv = nullptr;
	}
}


TEST_F(ConvoyTolls, AnOverheadLineAddsItsMaintenanceForElectricConvoys)
{
	player_t *other = w->world().get_player(1);
	ASSERT_NE(other, nullptr);
	wayobj_t::reset();
	pak_way_obj_t wire;
	wire.name = "TollWire";
	wire.fields.waytype = (uint8)track_wt;
	wire.fields.own_wtype = overheadlines_wt;
	wire.fields.topspeed = 200;
	wire.fields.maintenance = 200;
	wire.front.flat = marked_images(200, 16);
	wire.back.flat = marked_images(300, 16);
	wire.cursor_images = cursor_images();
	read_nodes(dir, { pak_way_obj_node(wire) });
	const way_obj_desc_t *wire_desc = wayobj_t::find_desc("TollWire");
	ASSERT_NE(wire_desc, nullptr);

	// A foreign electrified track under a foreign line: 50 % of the running
	// costs of 150, 25 % of the track's 400 and 25 % of the line's 200.
	set_tolls(50, 25);
	grund_t *gr = w->surface(koord(1, 1));
	schiene_t *track = new schiene_t();
	track->set_desc(&track_desc);
	gr->neuen_weg_bauen(track, ribi_t::eastwest, other);
	wayobj_t *line = new wayobj_t(gr->get_pos(), other, ribi_t::eastwest, wire_desc);
	ASSERT_TRUE(gr->obj_add(line));
	line->finish_rd();
	ASSERT_TRUE(track->is_electrified());

	const struct { const char *what; bool electric; sint64 toll; } cases[] = {
		{ "electric convoy", true, 75 + 100 + 50 },
		{ "steam convoy", false, 75 + 100 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		if(c.electric) {
			make({ "Loco", "Car" });
		}
		else {
			make({ "Steamer" });
		}
		ASSERT_EQ(cnv->needs_electrification(), c.electric);
		const sint64 paid_before = account(owner, ACCT_TOLL_PAID);
		cnv->add_running_cost(track);
		EXPECT_EQ(account(owner, ACCT_TOLL_PAID) - paid_before, -c.toll);
		EXPECT_EQ(cnv->get_financial_history(0, CONVOI_WAYTOLL), -c.toll);
		cnv->destroy();
		cnv = nullptr;
	}
	wayobj_t::reset();
}


namespace {

// A vehicle of either kind of way that follows the built ways and may
// always enter the next tile.
class way_follower_t : public vehicle_t
{
public:
	way_follower_t(koord3d pos, const vehicle_desc_t *desc, player_t *owner, waytype_t wt_) :
		vehicle_t(pos, desc, owner), wt(wt_)
	{
	}

	typ get_typ() const override { return wt == road_wt ? obj_t::road_vehicle : obj_t::rail_vehicle; }
	waytype_t get_waytype() const override { return wt; }
	bool check_next_tile(const grund_t *gr) const override { return gr->hat_weg(wt); }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
	bool can_enter_tile(const grund_t *, sint32 &, uint8) override { return true; }

private:
	waytype_t wt;
};

} // namespace


// Stops at 4 and 11 with a waypoint at 7 between them: the convoy passes the
// waypoint, loads at the stop behind it, and goes on serving both stops.
TEST(ConvoyWaypoints, TheStopBehindAWaypointIsServed)
{
	vehicle_base_t::set_diagonal_multiplier(724, 724);
	pak_vehicle_t bus = rail_kind("Bus", 800, 40, 120, 100, 8);
	bus.waytype = road_wt;
	vehicle_kinds_t kinds{ { rail_kind("Loco", 800, 40, 120, 100, 8), bus } };
	const struct { const char *what; waytype_t wt; const char *kind; } cases[] = {
		{ "rail", track_wt, "Loco" },
		{ "road", road_wt, "Bus" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		test_world_t::options_t o;
		o.textures = false;
		test_world_t tw(16, 5, o);
		player_t *owner = tw.world().get_player(0);
		auto ground = [&](sint16 x) { return tw.surface(koord(x, 2)); };
		for(sint16 x = 1; x <= 12; x++) {
			const ribi_t::ribi r = x == 1 ? ribi_t::east : x == 12 ? ribi_t::west : ribi_t::eastwest;
			weg_t *way = c.wt == road_wt ? (weg_t *)new strasse_t() : (weg_t *)new schiene_t();
			ground(x)->neuen_weg_bauen(way, r, owner);
		}
		if(c.wt == road_wt) {
			ground(1)->obj_add(new bare_depot_t<strassendepot_t>(ground(1)->get_pos(), road_wt));
		}
		else {
			ground(1)->obj_add(new bare_depot_t<bahndepot_t>(ground(1)->get_pos(), track_wt));
		}
		std::vector<halthandle_t> stops;
		for(sint16 x : { 4, 11 }) {
			stops.push_back(haltestelle_t::create(koord(x, 2), owner));
			ASSERT_TRUE(stops.back()->add_grund(ground(x), false));
		}

		convoi_t *cnv = new convoi_t(owner);
		auto *v = new way_follower_t(ground(1)->get_pos(), kinds.get(c.kind), owner, c.wt);
		v->set_flag(obj_t::not_on_map);
		cnv->add_vehikel(v);
		schedule_t *s = c.wt == road_wt ? (schedule_t *)new truck_schedule_t() : (schedule_t *)new train_schedule_t();
		for(sint16 x : { 4, 7, 11 }) {
			EXPECT_TRUE(s->append(ground(x))) << x;
		}
		s->finish_editing();
		ASSERT_TRUE(cnv->set_schedule(s));
		ASSERT_TRUE(cnv->get_schedule()->get_current_stop() == 0);
		cnv->start();

		// Where the convoy arrives to load, in order, over two rounds: a stop
		// counts an arrival when the convoy starts loading there.
		std::vector<sint16> loaded_at;
		sint64 seen[2] = { 0, 0 };
		for(int i = 0; i < 20000 && loaded_at.size() < 4; i++) {
			// The world's frames and steps drive the convoy and the stops'
			// loading.
			tw.world().sync_step(50, true, false);
			tw.world().step();
			for(int k = 0; k < 2; k++) {
				const sint64 arrived = stops[k]->get_finance_history(0, haltestelle_t::HALT_CONVOIS_ARRIVED);
				if(arrived != seen[k]) {
					seen[k] = arrived;
					loaded_at.push_back(stops[k]->get_basis_pos().x);
					EXPECT_EQ(v->get_pos(), ground(stops[k]->get_basis_pos().x)->get_pos());
				}
			}
		}
		EXPECT_EQ(loaded_at, (std::vector<sint16>{ 4, 11, 4, 11 }));
		// The convoy has loaded at each and left again.
		EXPECT_NE(cnv->get_state(), convoi_t::LOADING);
		cnv->destroy();
		haltestelle_t::destroy_all();
	}
}


// ---------------------------------------------------------------------------
// Passing other road users: buses on rows of road of the demo pakset, one row
// per case.

namespace {

class ConvoyOvertaking : public road_traffic_t
{
protected:
	// A road along row y from x = 1 to x = 15 in one mode, at `kmh` (20 km/h
	// is an internal limit of 256).
	void long_road(sint16 y, overtaking_mode_t mode, uint16 kmh = 20)
	{
		row(1, 15, y, mode);
		for(sint16 x = 1; x <= 15; x++) {
			road_on(koord(x, y))->set_max_speed(kmh);
		}
	}

	// Ours on (2,y) heading east over the whole row, and a bus on (3,y).
	convoi_t *ours(sint16 y, sint32 speed) { return convoy_on(row_path(1, 15, y), 1, speed); }
	convoi_t *other_bus(sint16 y, sint32 speed) { return convoy_on(row_path(3, 15, y), 0, speed); }

	// The steps to pass that make ours drive `beside` steps more than the
	// other while the other drives half as fast: the length of ours and the
	// steps into its tile count, less the tile it is on.
	static sint16 steps_to_pass(convoi_t *cnv, sint32 beside)
	{
		return (sint16)(beside + 256 - cnv->front()->get_steps() - 16 * (sint32)cnv->get_length());
	}
};

}


TEST_F(ConvoyOvertaking, AStandingVehicleIsPassedOnEveryRoadButAProhibitedOne)
{
	struct case_t { overtaking_mode_t mode; bool passes; };
	sint16 y = 1;
	for(const case_t &c : std::vector<case_t>{ { halt_mode, true }, { oneway_mode, true }, { twoway_mode, true },
		{ loading_only_mode, true }, { prohibited_mode, false }, { inverted_mode, true } }) {
		SCOPED_TRACE(testing::Message() << "mode " << (int)c.mode);
		long_road(++y, c.mode);
		convoi_t *cnv = ours(y, 200);
		convoi_t *other = other_bus(y, 0);
		// 300 steps to pass reach one tile beyond the first, and ours is one
		// tile long: three tiles on the passing lane.
		EXPECT_EQ(cnv->can_overtake(other, 0, 300), c.passes);
		EXPECT_EQ(cnv->get_tiles_overtaking(), c.passes ? 3 : 0);
		EXPECT_EQ(cnv->is_overtaking(), c.passes);
		EXPECT_EQ(other->get_tiles_overtaking(), 0) << "a standing vehicle is not told";
	}
}


TEST_F(ConvoyOvertaking, AMovingVehicleIsPassedOnlyWhereTheOtherLaneIsFree)
{
	struct case_t { overtaking_mode_t mode; bool passes; };
	sint16 y = 1;
	for(const case_t &c : std::vector<case_t>{ { halt_mode, true }, { oneway_mode, true }, { twoway_mode, true },
		{ loading_only_mode, false }, { prohibited_mode, false }, { inverted_mode, false } }) {
		SCOPED_TRACE(testing::Message() << "mode " << (int)c.mode);
		long_road(++y, c.mode);
		convoi_t *cnv = ours(y, 200);
		convoi_t *other = other_bus(y, 100);
		EXPECT_EQ(cnv->can_overtake(other, 100, steps_to_pass(cnv, 128)), c.passes);
		EXPECT_EQ(cnv->is_overtaking(), c.passes);
	}
}


TEST_F(ConvoyOvertaking, ATwoWayPassNeedsAGainOfSixtyFourAndTellsTheOtherItIsPassed)
{
	struct case_t { sint32 other_speed; sint32 beside; sint8 ours; sint8 theirs; };
	sint16 y = 1;
	for(const case_t &c : std::vector<case_t>{
			{ 137, 128, 0, 0 },    // 63 faster: no pass on a two-way road
			{ 136, 128, 3, -2 },   // 64 faster: two tiles, while the other drives 136 * 2 / 200 of them
			{ 100, 448, 5, -3 },   // twice as fast over four tiles: the other is passed for 1 + 2
		}) {
		SCOPED_TRACE(testing::Message() << "other at " << c.other_speed);
		long_road(++y, twoway_mode);
		convoi_t *cnv = ours(y, 200);
		convoi_t *other = other_bus(y, c.other_speed);
		EXPECT_EQ(cnv->can_overtake(other, c.other_speed, steps_to_pass(cnv, c.beside)), c.ours != 0);
		EXPECT_EQ(cnv->get_tiles_overtaking(), c.ours);
		EXPECT_EQ(other->get_tiles_overtaking(), c.theirs);
		EXPECT_EQ(other->get_passing_change(), c.theirs < 0 ? 1 : 0);
	}
}


TEST_F(ConvoyOvertaking, JunctionsAndLowerLimitsStopAPassOnlyOnATwoWayRoad)
{
	enum obstacle_t { JUNCTION, LOWER_LIMIT, ONCOMING_BUS };
	struct case_t { obstacle_t obstacle; overtaking_mode_t mode; bool passes; };
	sint16 y = -1;
	for(const case_t &c : std::vector<case_t>{ { JUNCTION, twoway_mode, false }, { JUNCTION, oneway_mode, true },
		{ LOWER_LIMIT, twoway_mode, false }, { LOWER_LIMIT, oneway_mode, true }, { ONCOMING_BUS, twoway_mode, false },
		{ ONCOMING_BUS, oneway_mode, false } }) {
		SCOPED_TRACE(testing::Message() << "obstacle " << (int)c.obstacle << " mode " << (int)c.mode);
		y = (sint16)(y + 2);
		long_road(y, c.mode);
		// The pass goes over (2,y), (4,y), (5,y) and (6,y).
		switch(c.obstacle) {
			case JUNCTION:
				road(koord(5, y), ribi_t::south, c.mode);
				road(koord(5, (sint16)(y + 1)), ribi_t::north, c.mode);
				break;
			case LOWER_LIMIT:
				road_on(koord(5, y))->set_max_speed(10);
				break;
			case ONCOMING_BUS:
				convoy_on(row_path(12, 1, y), 6, 100);   // on (6,y), heading west
				break;
		}
		convoi_t *cnv = ours(y, 200);
		convoi_t *other = other_bus(y, 100);
		EXPECT_EQ(cnv->can_overtake(other, 100, steps_to_pass(cnv, 448)), c.passes);
	}
}


TEST_F(ConvoyOvertaking, HaltModeLetsAStandingVehicleBePassedWhereTheRouteEnds)
{
	struct case_t { overtaking_mode_t mode; bool passes; };
	sint16 y = 1;
	for(const case_t &c : std::vector<case_t>{ { halt_mode, true }, { oneway_mode, false } }) {
		SCOPED_TRACE(testing::Message() << "mode " << (int)c.mode);
		row(1, 8, ++y, c.mode);
		// Ours needs its next tile and three more, but its route ends on the
		// second.
		convoi_t *cnv = convoy_on(row_path(1, 4, y), 1, 100);
		convoi_t *other = convoy_on(row_path(3, 8, y), 0, 0);
		EXPECT_EQ(cnv->can_overtake(other, 0, 600), c.passes);
		EXPECT_EQ(cnv->get_tiles_overtaking(), c.passes ? 4 : 0);
	}
}


TEST_F(ConvoyOvertaking, AMovingVehicleIsNotPassedWithFewerThanFiveRouteTilesLeft)
{
	struct case_t { sint16 last; bool passes; };
	sint16 y = 1;
	for(const case_t &c : std::vector<case_t>{ { 6, false }, { 7, true } }) {
		SCOPED_TRACE(c.last);
		// At 10 km/h the look out for oncoming traffic needs two tiles.
		long_road(++y, oneway_mode, 10);
		convoi_t *cnv = convoy_on(row_path(1, c.last, y), 1, 200);
		convoi_t *other = other_bus(y, 100);
		EXPECT_EQ(cnv->can_overtake(other, 100, 300), c.passes);
		EXPECT_EQ(cnv->is_overtaking(), c.passes);
	}
}


TEST_F(ConvoyOvertaking, ALaneSignKeepsToTheLaneOfTheTurnAtTheNextJunction)
{
	// A one-way crossroads at (6,5); ours comes from the west.
	row(1, 10, 5, oneway_mode);
	column(6, 2, 8, oneway_mode);
	const std::vector<koord> left_turn = { koord(3, 5), koord(4, 5), koord(5, 5), koord(6, 5), koord(6, 4), koord(6, 3) };
	const std::vector<koord> right_turn = { koord(3, 5), koord(4, 5), koord(5, 5), koord(6, 5), koord(6, 6), koord(6, 7) };
	struct case_t { const std::vector<koord> *path; uint8 flags; bool set; sint8 lane; };
	for(const case_t &c : std::vector<case_t>{ { &left_turn, 0, false, 0 }, { &left_turn, 4, false, 0 },
		{ &left_turn, 1, true, 1 }, { &left_turn, 3, true, 1 }, { &left_turn, 2, false, 0 }, { &right_turn, 2, true, -1 },
		{ &right_turn, 1, false, 0 } }) {
		SCOPED_TRACE(testing::Message() << "flags " << (int)c.flags << (c.path == &left_turn ? " left" : " right"));
		convoi_t *cnv = convoy_on(*c.path, 1, 100);
		EXPECT_EQ(cnv->calc_lane_affinity(c.flags), c.set);
		EXPECT_EQ(cnv->get_lane_affinity(), c.lane);
		if(c.set) {
			EXPECT_EQ(cnv->get_lane_affinity_end_index(), 3u);
		}
		cnv->destroy();
		convoys.clear();
	}
}


TEST_F(ConvoyOvertaking, YieldingSlowsTheConvoyForThreeTilesOnlyWhenItIsFastEnough)
{
	long_road(5, oneway_mode);
	struct case_t { sint32 limit; uint16 at; sint32 until; };
	// The route has 15 tiles; the front's route index is one past `at`.
	for(const case_t &c : std::vector<case_t>{ { 256, 1, -1 }, { 257, 1, 5 }, { 257, 9, 13 }, { 257, 10, -1 } }) {
		SCOPED_TRACE(testing::Message() << c.limit << " at " << c.at);
		convoi_t *cnv = convoy_on(row_path(1, 15, 5), c.at, 300);
		cnv->set_speed_limit(c.limit);
		cnv->recalc_speed_limit = false;
		cnv->yield_lane_space();
		EXPECT_EQ(cnv->get_yield_until_index(), c.until);
		EXPECT_EQ(cnv->recalc_speed_limit, c.until != -1);
		cnv->destroy();
		convoys.clear();
	}
}
