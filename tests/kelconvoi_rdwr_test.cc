#include "kelconvoi.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keldepot.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "bauer/vehikelbauer.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "descriptor/vehicle_desc.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "utils/log.h"
#include "vehicle/rail_vehicle.h"
#include "vehicle/vehicle.h"

namespace {

pak_vehicle_t engine_kind(const char *name, uint32 power, uint16 top)
{
	pak_vehicle_t v = plain_vehicle_kind(name);
	v.power = power;
	v.topspeed = top;
	v.weight = 10000;
	return v;
}

// A sentinel written before a record, to find the record in the bytes.
constexpr sint32 SENTINEL = 0x5A5A5A5A;

class ConvoyRecord : public ::testing::Test
{
protected:
	temp_dir_t dir;
	vehicle_kinds_t kinds{ { engine_kind("Tractor", 300, 80), engine_kind("Trailer", 0, 60),
		plain_vehicle_kind("Mono engine", monorail_wt), plain_vehicle_kind("Mono car", monorail_wt) } };
	kind_vehicle_loaders_t loaders;
	std::unique_ptr<test_world_t> w;
	player_t *owner = nullptr;

	void SetUp() override
	{
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
		owner = w->world().get_player(0);
	}
	void TearDown() override { w.reset(); }

	karte_t &world() { return w->world(); }

	// A convoy of a tractor and a trailer in a depot, with a schedule of
	// two entries, statistics and a route.
	convoi_t *make(bool with_schedule = true)
	{
		convoi_t *cnv = new convoi_t(owner);
		cnv->add_vehikel(new kind_vehicle_t(kinds.get("Tractor"), owner));
		cnv->add_vehikel(new kind_vehicle_t(kinds.get("Trailer"), owner));
		cnv->set_name("Night express", false);
		if(with_schedule) {
			auto *s = new truck_schedule_t();
			s->entries.append(schedule_entry_t(koord3d(1, 1, 0), 50, 3));
			s->entries.append(schedule_entry_t(koord3d(6, 6, 0), 0, 0));
			s->set_current_stop(1);
			EXPECT_TRUE(cnv->set_schedule(s));
		}
		cnv->get_route()->append(koord3d(1, 1, 0));
		cnv->get_route()->append(koord3d(2, 1, 0));
		cnv->set_home_depot(koord3d(4, 4, 0));
		cnv->set_akt_speed(640);
		cnv->set_yield_until_index(7);
		cnv->set_next_stop_index(3);
		for(int c = 0; c < MAX_CONVOI_COST; c++) {
			cnv->book(100 + c, c);
		}
		return cnv;
	}

	// Writes the convoy in a version, removes it and reads it again; the
	// record's bytes (after the sentinel) are kept in `bytes`.
	convoi_t *round_trip(convoi_t *cnv, const char *version, int mode = loadsave_t::binary)
	{
		convoi_t *back = nullptr;
		const std::string path = dir.file("c.sve");
		write_then_read(path, mode, version,
			[&](loadsave_t &f) {
				sint32 s = SENTINEL;
				f.rdwr_long(s);
				cnv->rdwr(&f);
			},
			[&](loadsave_t &f) {
				// The handle number must be free for the convoy read back.
				cnv->destroy();
				sint32 s = 0;
				f.rdwr_long(s);
				if(f.get_version() < 101000) {
					// Old files name each convoy record first.
					char name[80];
					f.rd_obj_id(name, 79);
					EXPECT_STREQ(name, "Convoi");
				}
				back = new convoi_t(&f);
			});
		return back;
	}

	// A driving train read back whose two vehicles stand both at the start
	// of one tile, where the trailer should stand half a tile behind the
	// tractor, on a route along row 1 of `route_tiles` tiles from x = 1.
	convoi_t *read_broken_train(sint16 route_tiles, koord3d at)
	{
		convoi_t *cnv = make();
		cnv->get_route()->clear();
		for(sint16 x = 1; x <= route_tiles; x++) {
			cnv->get_route()->append(koord3d(x, 1, 0));
		}
		for(uint8 i = 0; i < 2; i++) {
			vehicle_t *v = cnv->get_vehikel(i);
			v->set_pos(at);
			v->set_direction(v->calc_set_direction(at - koord3d(1, 0, 0), at));
			if(route_tiles > 0) {
				v->initialise_journey((uint16)(at.x - 1), false);
			}
		}
		cnv->set_state(convoi_t::DRIVING);
		convoi_t *back = round_trip(cnv, "0.120.7.18");
		if(back) {
			world().add_convoi(back->self_handle());
		}
		return back;
	}

	// Reads a convoy from the bytes of a record, the field at `offset`
	// after the record's start replaced by `value`.
	std::string read_patched(convoi_t *cnv, size_t offset, sint32 value, convoi_t **back)
	{
		const std::string path = dir.file("p.sve");
		{
			loadsave_t out;
			EXPECT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "pak/", "0.120.7.18"));
			sint32 s = SENTINEL;
			out.rdwr_long(s);
			cnv->rdwr(&out);
			EXPECT_EQ(out.close(), nullptr);
		}
		cnv->destroy();
		std::string bytes = temp_dir_t::read(path);
		const size_t at = bytes.find("\x5A\x5A\x5A\x5A");
		EXPECT_NE(at, std::string::npos);
		memcpy(&bytes[at + 4 + offset], &value, 4);
		EXPECT_TRUE(dir.write("p.sve", bytes));
		loadsave_t in;
		EXPECT_TRUE(in.rd_open(path.c_str()));
		sint32 s = 0;
		in.rdwr_long(s);
		std::string error;
		try {
			trap_fatal_errors_t trap;
			*back = new convoi_t(&in);
		}
		catch(const trapped_fatal_error_t &e) {
			error = e.what();
			*back = nullptr;
		}
		return error;
	}
};

// Offsets of fields in a record of this program's version: line handle
// (2), own id (2), vehicle count (4), wait lock (4), a flag (1), owner (4),
// speed (4), target speed (4), step remainder (4), state (4).
constexpr size_t WAIT_LOCK_AT = 8;
constexpr size_t OWNER_AT = 13;
constexpr size_t AKT_SPEED_AT = 17;
constexpr size_t SP_SOLL_AT = 25;
constexpr size_t STATE_AT = 29;

} // namespace


TEST_F(ConvoyRecord, EveryFieldComesBackInBothForms)
{
	for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
		SCOPED_TRACE(mode);
		convoi_t *cnv = make();
		const uint16 id = cnv->self_handle().get_id();
		const uint16 next_stop = cnv->get_next_stop_index();
		convoi_t *back = round_trip(cnv, "0.120.7.18", mode);
		ASSERT_NE(back, nullptr);
		EXPECT_EQ(back->self_handle().get_id(), id);
		EXPECT_EQ(back->get_owner(), owner);
		EXPECT_STREQ(back->get_internal_name(), "Night express");
		EXPECT_EQ(std::string(back->get_name()), "(" + std::to_string(id) + ") Night express");
		ASSERT_EQ(back->get_vehicle_count(), 2);
		EXPECT_EQ(back->get_vehikel(0)->get_desc(), kinds.get("Tractor"));
		EXPECT_EQ(back->get_vehikel(1)->get_desc(), kinds.get("Trailer"));
		EXPECT_EQ(back->get_sum_power(), 300);
		EXPECT_EQ(back->get_sum_weight(), 20000);
		EXPECT_EQ(back->get_min_top_speed(), 60 * 64 / 5);
		EXPECT_EQ(back->get_state(), convoi_t::INITIAL);
		EXPECT_EQ(back->get_akt_speed(), 640);
		EXPECT_EQ(back->get_home_depot(), koord3d(4, 4, 0));
		EXPECT_EQ(back->get_yield_until_index(), 7);
		EXPECT_EQ(back->get_next_stop_index(), next_stop);
		EXPECT_EQ(back->get_steps_driven(), -1);
		ASSERT_EQ(back->get_route()->get_count(), 2u);
		EXPECT_EQ(back->get_route()->at(1), koord3d(2, 1, 0));
		ASSERT_NE(back->get_schedule(), nullptr);
		EXPECT_EQ(back->get_schedule()->get_type(), schedule_t::truck_schedule);
		ASSERT_EQ(back->get_schedule()->get_count(), 2);
		EXPECT_EQ(back->get_schedule()->entries[0].waiting_time_shift, 3);
		EXPECT_EQ(back->get_schedule()->entries[0].minimum_loading, 50);
		EXPECT_EQ(back->get_schedule()->get_current_stop(), 1);
		for(int c = 0; c < MAX_CONVOI_COST; c++) {
			EXPECT_EQ(back->get_financial_history(0, c), 100 + c) << c;
		}
		// Vehicles in a depot stay off the map.
		EXPECT_TRUE(back->get_vehikel(0)->get_flag(obj_t::not_on_map));
		back->destroy();
	}
}


TEST_F(ConvoyRecord, OlderLayoutsHoldFewerColumnsAndNoHandleNumber)
{
	const struct {
		const char *version;
		int columns;  // statistics columns kept
		bool same_id; // the handle number is stored
	} cases[] = {
		{ "0.112.8", 8, true },  { "0.112.7", 7, true },  { "0.112.3", 7, true }, { "0.112.2", 7, false },
		{ "0.111.0", 6, false }, { "0.102.3", 6, false }, { "0.102.2", 5, false }, { "0.88.4", 5, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		// A convoy of a lower number is made first, so that the next free
		// number differs from the stored one.
		convoi_t *keep = new convoi_t(owner);
		convoi_t *spacer = new convoi_t(owner);
		convoi_t *cnv = make();
		const uint16 id = cnv->self_handle().get_id();
		spacer->destroy();
		convoi_t *back = round_trip(cnv, c.version);
		ASSERT_NE(back, nullptr);
		EXPECT_EQ(back->self_handle().get_id() == id, c.same_id);
		for(int col = 0; col < MAX_CONVOI_COST; col++) {
			EXPECT_EQ(back->get_financial_history(0, col), col < c.columns ? 100 + col : 0) << col;
		}
		ASSERT_EQ(back->get_vehicle_count(), 2);
		EXPECT_EQ(back->get_schedule()->get_count(), 2);
		back->destroy();
		keep->destroy();
	}
}


TEST_F(ConvoyRecord, TheOldestLayoutStoresTheRevenueTwiceAndTheSecondCounts)
{
	convoi_t *cnv = make();
	convoi_t *back = round_trip(cnv, "0.88.3");
	ASSERT_NE(back, nullptr);
	// Written as columns 0, 1, 2, 2, 3, 4: column 3 comes back in place.
	for(int col = 0; col < 5; col++) {
		EXPECT_EQ(back->get_financial_history(0, col), 100 + col) << col;
	}
	EXPECT_EQ(back->get_financial_history(0, 5), 0);
	back->destroy();
}


TEST_F(ConvoyRecord, OutOfRangeValuesAreMendedOrRefused)
{
	const struct {
		size_t offset;
		sint32 value;
		const char *log;
	} cases[] = {
		{ WAIT_LOCK_AT, 90000, "wait lock out of bounds: wait_lock = 90000, setting to 60000" },
		{ SP_SOLL_AT, -5, "" },
		{ STATE_AT, 17, "unknown state 17" },
		{ STATE_AT, 3, "unknown state 3" },
		// No pak gives a vehicle more than 65535 km/h, none drives backwards.
		{ AKT_SPEED_AT, 0x7FFFFFFF, "" },
		{ AKT_SPEED_AT, -640, "" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.offset);
		log_capture_t log;
		convoi_t *back = nullptr;
		EXPECT_EQ(read_patched(make(), c.offset, c.value, &back), "");
		ASSERT_NE(back, nullptr);
		EXPECT_TRUE(log.contains(c.log)) << log.text();
		EXPECT_LE(back->get_wait_lock(), 60000);
		EXPECT_EQ(back->get_sp_soll(), 0);
		EXPECT_GE(back->get_akt_speed(), 0);
		EXPECT_LE(back->get_akt_speed(), 65535 * 64 / 5);
		EXPECT_TRUE(back->get_state() == convoi_t::INITIAL || back->get_state() == convoi_t::ROUTING_1);
		// A state read as routing puts the vehicles on the map; the
		// convoy still goes cleanly.
		back->destroy();
	}
}


TEST_F(ConvoyRecord, AnUnknownVehicleTypeFailsTheRecordWithoutLeavingItsHandle)
{
	convoi_t *cnv = make();
	const uint16 id = cnv->self_handle().get_id();
	vehicle_t::set_record_loader(obj_t::road_vehicle, nullptr);
	convoi_t *back = nullptr;
	const std::string error = read_patched(cnv, WAIT_LOCK_AT, 0, &back);
	EXPECT_NE(error.find("Can't load vehicle type 66"), std::string::npos) << error;
	EXPECT_EQ(back, nullptr);
	// The number is free again for a convoy of the next load.
	convoihandle_t h;
	h.set_id(id);
	EXPECT_FALSE(h.is_bound());
}


TEST_F(ConvoyRecord, ADrivingConvoyStandsOnItsTilesAfterReading)
{
	convoi_t *cnv = make();
	cnv->get_vehikel(0)->set_pos(koord3d(2, 1, 0));
	cnv->get_vehikel(1)->set_pos(koord3d(2, 1, 0));
	cnv->set_state(convoi_t::DRIVING);
	convoi_t *back = round_trip(cnv, "0.120.7.18");
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->get_state(), convoi_t::DRIVING);
	const grund_t *gr = w->surface(koord(2, 1));
	for(uint8 i = 0; i < 2; i++) {
		EXPECT_FALSE(back->get_vehikel(i)->get_flag(obj_t::not_on_map)) << (int)i;
		EXPECT_TRUE(gr->obj_ist_da(back->get_vehikel(i))) << (int)i;
	}
	back->destroy();
	EXPECT_EQ(gr->obj_count(), 0);
}


TEST_F(ConvoyRecord, FinishingRemovesConvoysThatCannotDrive)
{
	// Driving without a schedule and without a depot at home: it goes.
	convoi_t *lost = make(false);
	lost->set_state(convoi_t::DRIVING);
	lost->get_vehikel(0)->set_pos(koord3d(2, 1, 0));
	lost->get_vehikel(1)->set_pos(koord3d(2, 1, 0));
	convoi_t *back = round_trip(lost, "0.120.7.18");
	ASSERT_NE(back, nullptr);
	world().add_convoi(back->self_handle());
	log_capture_t log;
	back->finish_rd();
	EXPECT_TRUE(log.contains("Convoi will be destroyed!")) << log.text();
	EXPECT_TRUE(world().convoys().empty());
	EXPECT_EQ(w->surface(koord(2, 1))->obj_count(), 0);
}


TEST_F(ConvoyRecord, AConvoyWithoutScheduleStandingOnItsDepotsTileGoesIntoTheDepot)
{
	// Driving without a schedule, its vehicles on the tile of its home
	// depot: it is put into the depot, and no vehicle stays on the map.
	grund_t *depot_gr = w->surface(koord(4, 4));
	depot_gr->obj_add(new bare_depot_t<strassendepot_t>(depot_gr->get_pos(), road_wt));
	convoi_t *cnv = make(false);
	cnv->set_home_depot(depot_gr->get_pos());
	cnv->set_state(convoi_t::DRIVING);
	cnv->get_vehikel(0)->set_pos(depot_gr->get_pos());
	cnv->get_vehikel(1)->set_pos(koord3d(2, 1, 0));
	convoi_t *back = round_trip(cnv, "0.120.7.18");
	ASSERT_NE(back, nullptr);
	ASSERT_TRUE(depot_gr->obj_ist_da(back->get_vehikel(0)));
	world().add_convoi(back->self_handle());
	back->finish_rd();
	EXPECT_EQ(back->get_state(), convoi_t::INITIAL);
	for(uint8 i = 0; i < 2; i++) {
		EXPECT_TRUE(back->get_vehikel(i)->get_flag(obj_t::not_on_map)) << (int)i;
		EXPECT_FALSE(depot_gr->obj_ist_da(back->get_vehikel(i))) << (int)i;
		EXPECT_EQ(back->get_vehikel(i)->get_pos(), depot_gr->get_pos()) << (int)i;
	}
	EXPECT_EQ(w->surface(koord(2, 1))->obj_count(), 0);
	// Deleting it then leaves the depot's ground holding only the depot.
	back->destroy();
	EXPECT_EQ(depot_gr->obj_count(), 1);
	EXPECT_NE(depot_gr->get_depot(), nullptr);
}


TEST_F(ConvoyRecord, ALineWhoseScheduleNoLongerFitsGivesWayToOneThatFits)
{
	for(bool second_fits : { true, false }) {
		SCOPED_TRACE(second_fits);
		convoi_t *cnv = make();
		kellinemgmt_t &lines = owner->get_line_list();
		const linehandle_t first = lines.create_line(kelline_t::truckline, owner, cnv->get_schedule());
		const linehandle_t second = lines.create_line(kelline_t::truckline, owner, cnv->get_schedule());
		cnv->set_line(first);
		ASSERT_EQ(cnv->get_line(), first);
		convoi_t *back = round_trip(cnv, "0.120.7.18");
		ASSERT_NE(back, nullptr);
		EXPECT_EQ(back->get_line(), first);
		// The line's schedule changed after the game was saved.
		first->get_schedule()->entries[0].pos = koord3d(2, 2, 0);
		if(!second_fits) {
			second->get_schedule()->entries[0].pos = koord3d(3, 3, 0);
		}
		world().add_convoi(back->self_handle());
		back->finish_rd();
		EXPECT_EQ(back->get_line(), second_fits ? second : linehandle_t());
		EXPECT_EQ(second->count_convoys(), second_fits ? 1u : 0u);
		EXPECT_EQ(first->count_convoys(), 0u);
		back->destroy();
		lines.delete_line(first);
		lines.delete_line(second);
	}
}


TEST_F(ConvoyRecord, ABrokenTrainWithoutRouteWaitsForOne)
{
	convoi_t *back = read_broken_train(0, koord3d(2, 1, 0));
	ASSERT_NE(back, nullptr);
	log_capture_t log;
	back->finish_rd();
	EXPECT_TRUE(log.contains("is broken => realign")) << log.text();
	EXPECT_TRUE(log.contains("No valid route, but needs realignment at (2,1,0)!")) << log.text();
	EXPECT_EQ(back->get_state(), convoi_t::NO_ROUTE);
	back->destroy();
}

TEST_F(ConvoyRecord, TheLastStopOfTheFrontVehicleServesEveryVehicleInOldFiles)
{
	// From 0.99.15 each vehicle keeps its own last stop; before, the
	// convoy's copy (the front vehicle's) is given to all of them.
	const struct {
		const char *version;
		bool own; // each vehicle keeps its own
	} cases[] = { { "0.120.7", true }, { "0.99.16", true }, { "0.99.14", false }, { "0.88.4", false } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		convoi_t *cnv = make();
		cnv->get_vehikel(0)->set_revenue_from(koord3d(3, 2, 0));
		cnv->get_vehikel(1)->set_revenue_from(koord3d(5, 5, 0));
		convoi_t *back = round_trip(cnv, c.version);
		ASSERT_NE(back, nullptr);
		ASSERT_EQ(back->get_vehicle_count(), 2);
		EXPECT_EQ(back->get_vehikel(0)->get_revenue_from(), koord3d(3, 2, 0));
		EXPECT_EQ(back->get_vehikel(1)->get_revenue_from(), c.own ? koord3d(5, 5, 0) : koord3d(3, 2, 0));
		back->destroy();
	}
}


TEST_F(ConvoyRecord, TheLaneFieldsAreStoredByTheBranchesThatHoldThem)
{
	const struct {
		const char *version;
		bool older_branch_data; // the file is declared to come from an older build
		bool kept;              // the yield index comes back
	} cases[] = {
		{ "0.120.7.18", false, true }, { "0.120.7.17", false, true }, { "0.120.7.16", false, true },
		{ "0.120.7.14", false, true }, { "0.120.7.13", false, false }, { "0.120.7", false, false },
		{ "0.120.7", true, true },     { "0.120.6", true, true },     { "0.120.5", true, false },
	};
	const bool saved_flag = env_t::previous_VUNK_data;
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.version) + (c.older_branch_data ? " declared older" : ""));
		env_t::previous_VUNK_data = c.older_branch_data;
		convoi_t *back = round_trip(make(), c.version);
		ASSERT_NE(back, nullptr);
		EXPECT_EQ(back->get_yield_until_index(), c.kept ? 7 : -1);
		back->destroy();
	}
	env_t::previous_VUNK_data = saved_flag;

	// Branch 18 adds one unused number in front of them.
	std::string size_of[2];
	for(int i = 0; i < 2; i++) {
		convoi_t *back = round_trip(make(), i == 0 ? "0.120.7.17" : "0.120.7.18");
		ASSERT_NE(back, nullptr);
		back->destroy();
		size_of[i] = temp_dir_t::read(dir.file("c.sve"));
	}
	EXPECT_EQ(size_of[1].size(), size_of[0].size() + 4);
}


TEST_F(ConvoyRecord, AnOldMonorailTrainStoredAsRailVehiclesLoadsAsMonorail)
{
	convoi_t *cnv = new convoi_t(owner);
	cnv->add_vehikel(new kind_vehicle_t(kinds.get("Mono engine"), owner));
	cnv->add_vehikel(new kind_vehicle_t(kinds.get("Mono car"), owner));
	cnv->add_vehikel(new kind_vehicle_t(kinds.get("Mono car"), owner));
	// The kind vehicles of monorail kinds store the rail vehicle's type.
	ASSERT_EQ(cnv->get_vehikel(0)->get_typ(), obj_t::rail_vehicle);
	const koord3d at = cnv->get_vehikel(0)->get_pos();
	rail_vehicle_t::register_record_loaders();
	convoi_t *back = round_trip(cnv, "0.99.16");
	for(obj_t::typ t : { obj_t::rail_vehicle, obj_t::monorail_vehicle, obj_t::maglev_vehicle, obj_t::narrowgauge_vehicle }) {
		vehicle_t::set_record_loader(t, nullptr);
	}
	ASSERT_NE(back, nullptr);
	ASSERT_EQ(back->get_vehicle_count(), 3);
	for(uint8 i = 0; i < 3; i++) {
		SCOPED_TRACE((int)i);
		EXPECT_EQ(back->get_vehikel(i)->get_typ(), obj_t::monorail_vehicle);
		EXPECT_NE(dynamic_cast<monorail_vehicle_t *>(back->get_vehikel(i)), nullptr);
		EXPECT_EQ(back->get_vehikel(i)->get_owner(), owner);
	}
	EXPECT_EQ(back->get_vehikel(0)->get_desc(), kinds.get("Mono engine"));
	EXPECT_EQ(back->get_vehikel(0)->get_pos(), at);
	EXPECT_EQ(back->get_vehikel(2)->get_desc(), kinds.get("Mono car"));
	back->destroy();
}


TEST_F(ConvoyRecord, AConvoyOfAnEmptyCompanySlotIsReadWithoutOwner)
{
	for(const sint32 slot : { 9, 9 + 16, 3 }) {
		SCOPED_TRACE(slot);
		convoi_t *back = nullptr;
		EXPECT_EQ(read_patched(make(), OWNER_AT, slot, &back), "");
		ASSERT_NE(back, nullptr);
		EXPECT_EQ(back->get_owner(), nullptr);
		ASSERT_EQ(back->get_vehicle_count(), 2);
		back->destroy();
	}
}


namespace {

// A small world with a road, a railway, a lake and a taxiway, and on each
// a convoy of the program's own vehicle classes driving along its route: a
// bus, a train of an engine and a coach, a ferry and a taxiing aircraft.
class ConvoyWorldRecord : public way_test_t
{
protected:
	std::unique_ptr<vehicle_kinds_t> kinds;
	plainstring saved_pak;

	static pak_vehicle_t kind(const char *name, waytype_t wt, uint32 power, uint32 price)
	{
		pak_vehicle_t v = plain_vehicle_kind(name, (uint8)wt);
		v.power = power;
		v.price = price;
		v.topspeed = 60;
		v.weight = 8000;
		// A whole tile each: vehicles on neighbouring tiles stand as a
		// train in order.
		v.len = 16;
		return v;
	}

	void SetUp() override
	{
		way_test_t::SetUp();
		saved_pak = env_t::objfilename;
		env_t::objfilename = "pak.test/";
		haltestelle_t::destroy_all();
		kinds = std::make_unique<vehicle_kinds_t>(std::vector<pak_vehicle_t>{ kind("Bus", road_wt, 100, 30000),
			kind("Engine", track_wt, 500, 90000), kind("Coach", track_wt, 0, 20000), kind("Ferry", water_wt, 200, 50000),
			kind("Plane", air_wt, 800, 150000) });
		rail_vehicle_t::register_record_loaders();
		const way_desc_t *road = add_type("road", road_wt, 50);
		const way_desc_t *track = add_type("track", track_wt, 80);
		const way_desc_t *taxiway = add_type("taxiway", air_wt, 60);
		player_t *owner = world().get_player(0);
		for(sint16 x = 0; x < 8; x++) {
			const ribi_t::ribi dirs = x == 0 ? ribi_t::east : x == 7 ? ribi_t::west : ribi_t::eastwest;
			build(koord(x, 1), road, dirs, owner);
			build(koord(x, 3), track, dirs, owner);
			build(koord(x, 4), taxiway, dirs, owner);
			w->set_water(koord(x, 6), 0, -2);
			w->set_water(koord(x, 7), 0, -2);
		}
		drive(owner, { "Bus" }, 1, new truck_schedule_t(), "Bus");
		drive(owner, { "Engine", "Coach" }, 3, new train_schedule_t(), "Train");
		drive(owner, { "Ferry" }, 6, new ship_schedule_t(), "Ferry");
		drive(owner, { "Plane" }, 4, new airplane_schedule_t(), "Plane");
	}

	void TearDown() override
	{
		w.reset();
		haltestelle_t::destroy_all();
		kinds.reset();
		for(obj_t::typ t : { obj_t::rail_vehicle, obj_t::monorail_vehicle, obj_t::maglev_vehicle, obj_t::narrowgauge_vehicle }) {
			vehicle_t::set_record_loader(t, nullptr);
		}
		env_t::objfilename = saved_pak;
		way_test_t::TearDown();
	}

	// A convoy of the kinds, front first from x = 4 westwards on row y,
	// heading east on a route to the row's end and a schedule between its
	// ends.
	void drive(player_t *owner, const std::vector<const char *> &names, sint16 y, schedule_t *plan, const char *name)
	{
		convoi_t *cnv = new convoi_t(owner);
		for(size_t i = 0; i < names.size(); i++) {
			const koord3d at = ground(koord((sint16)(4 - i), y))->get_pos();
			vehicle_t *v = vehicle_builder_t::build(at, owner, nullptr, kinds->get(names[i]));
			ASSERT_NE(v, nullptr);
			v->set_direction(v->calc_set_direction(at - koord3d(1, 0, 0), at));
			ASSERT_TRUE(ground(at.get_2d())->obj_add(v));
			v->clear_flag(obj_t::not_on_map);
			ASSERT_TRUE(cnv->add_vehikel(v));
		}
		for(sint16 x = 4; x < 8; x++) {
			cnv->get_route()->append(ground(koord(x, y))->get_pos());
		}
		plan->entries.append(schedule_entry_t(ground(koord(0, y))->get_pos(), 0, 0));
		plan->entries.append(schedule_entry_t(ground(koord(7, y))->get_pos(), 0, 0));
		plan->set_current_stop(1);
		ASSERT_TRUE(cnv->set_schedule(plan));
		cnv->set_name(name, false);
		cnv->set_state(convoi_t::DRIVING);
		cnv->set_akt_speed(400);
		world().get_sync_list_main().add(cnv);
	}

	const convoi_t *convoy(const char *name)
	{
		for(convoihandle_t cnv : world().convoys()) {
			if(strcmp(cnv->get_internal_name(), name) == 0) {
				return cnv.get_rep();
			}
		}
		return nullptr;
	}

	std::string save(const std::string &name)
	{
		const std::string path = dir.file(name);
		EXPECT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true)) << name;
		return temp_dir_t::read(path);
	}

	bool load_bytes(const std::string &name, const std::string &bytes)
	{
		EXPECT_TRUE(dir.write(name, bytes));
		return world().load(dir.file(name).c_str());
	}
};

} // namespace


TEST_F(ConvoyWorldRecord, ConvoysOfEveryWaytypeSaveLoadAndSaveToTheSameBytes)
{
	// The first load brings the hand-built world's settings and companies
	// to what a loaded game holds; from then on every save is the same.
	std::string saved[3];
	for(int i = 0; i < 3; i++) {
		const std::string name = "round" + std::to_string(i) + ".sve";
		saved[i] = save(name);
		ASSERT_TRUE(world().load(dir.file(name).c_str()));
	}
	ASSERT_FALSE(saved[1].empty());
	EXPECT_TRUE(saved[1] == saved[2]);

	const struct {
		const char *name;
		sint16 row;
		obj_t::typ type;
		uint8 vehicles;
	} cases[] = {
		{ "Bus", 1, obj_t::road_vehicle, 1 },
		{ "Train", 3, obj_t::rail_vehicle, 2 },
		{ "Ferry", 6, obj_t::water_vehicle, 1 },
		{ "Plane", 4, obj_t::air_vehicle, 1 },
	};
	ASSERT_EQ(world().convoys().get_count(), 4u);
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const convoi_t *cnv = convoy(c.name);
		ASSERT_NE(cnv, nullptr);
		EXPECT_EQ(cnv->get_state(), convoi_t::DRIVING);
		EXPECT_EQ(cnv->get_akt_speed(), 400);
		EXPECT_TRUE(world().get_sync_list_main().is_contained(const_cast<convoi_t *>(cnv)));
		ASSERT_EQ(cnv->get_vehicle_count(), c.vehicles);
		for(uint8 i = 0; i < c.vehicles; i++) {
			const vehicle_t *v = cnv->get_vehikel(i);
			EXPECT_EQ(v->get_typ(), c.type);
			EXPECT_EQ(v->get_pos().get_2d(), koord((sint16)(4 - i), c.row));
			EXPECT_TRUE(ground(v->get_pos().get_2d())->obj_ist_da(v));
			EXPECT_EQ(v->get_convoi(), cnv);
		}
		ASSERT_NE(cnv->get_schedule(), nullptr);
		EXPECT_EQ(cnv->get_schedule()->get_waytype(), cnv->get_vehikel(0)->get_desc()->get_waytype());
		EXPECT_EQ(cnv->get_route()->get_count(), 4u);
	}
	// The train holds its tiles again.
	for(sint16 x : { 3, 4 }) {
		const schiene_t *track = static_cast<const schiene_t *>(ground(koord(x, 3))->get_weg(track_wt));
		ASSERT_NE(track, nullptr);
		EXPECT_EQ(track->get_reserved_convoi().get_rep(), convoy("Train")) << x;
	}
}


TEST_F(ConvoyWorldRecord, ALoadedCompanyOwnsItsConvoysAsAssetsByTransportType)
{
	const std::string path = dir.file("assets.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	ASSERT_TRUE(world().load(path.c_str()));
	const finance_t *f = world().get_player(0)->get_finance();
	const struct {
		transport_type tt;
		sint64 value;
	} cases[] = {
		{ TT_TRUCK, convoy("Bus")->calc_restwert() },
		{ TT_TRAIN, convoy("Train")->calc_restwert() },
		{ TT_SHIP, convoy("Ferry")->calc_restwert() },
		{ TT_AIR, convoy("Plane")->calc_restwert() },
		{ TT_ALL, convoy("Bus")->calc_restwert() + convoy("Train")->calc_restwert() + convoy("Ferry")->calc_restwert()
				+ convoy("Plane")->calc_restwert() },
	};
	ASSERT_GT(convoy("Train")->calc_restwert(), 0);
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.tt);
		EXPECT_EQ(f->get_history_veh_month(c.tt, 0, ACCT_ASSETS), c.value);
		EXPECT_EQ(f->get_history_veh_year(c.tt, 0, ACCT_ASSETS), c.value);
	}
}


TEST_F(ConvoyWorldRecord, AConvoyOfAnEmptyCompanySlotIsDroppedOnLoadingAndLeavesNoVehicle)
{
	// The ferry's speed marks its record: the owner stands just before it.
	const_cast<convoi_t *>(convoy("Ferry"))->set_akt_speed(0x5A5A5A5A);
	std::string bytes = save("marked.sve");
	const size_t at = bytes.find("\x5A\x5A\x5A\x5A");
	ASSERT_NE(at, std::string::npos);
	ASSERT_EQ(bytes.find("\x5A\x5A\x5A\x5A", at + 1), std::string::npos);
	ASSERT_EQ(world().get_player(9), nullptr);
	const sint32 empty_slot = 9;
	memcpy(&bytes[at - 4], &empty_slot, 4);

	log_capture_t log;
	ASSERT_TRUE(load_bytes("ownerless.sve", bytes));
	EXPECT_TRUE(log.contains("has no company: removed")) << log.text();
	EXPECT_EQ(world().convoys().get_count(), 3u);
	EXPECT_EQ(convoy("Ferry"), nullptr);
	EXPECT_NE(convoy("Bus"), nullptr);
	EXPECT_EQ(ground(koord(4, 6))->obj_count(), 0);
	// What is left saves and loads again.
	save("again.sve");
	ASSERT_TRUE(world().load(dir.file("again.sve").c_str()));
	EXPECT_EQ(world().convoys().get_count(), 3u);
}


TEST_F(ConvoyWorldRecord, LoadedConvoysDriveOnFromWhereTheyStood)
{
	const std::string path = dir.file("drive.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	ASSERT_TRUE(world().load(path.c_str()));
	for(int i = 0; i < 200; i++) {
		world().sync_step(50, true, false);
		if(i % 4 == 3) {
			world().step();
		}
	}
	// The hand-built train holds no reservation ahead of it, which a
	// train driving in a game does: the running game's test drives one on.
	for(const char *name : { "Bus", "Ferry", "Plane" }) {
		SCOPED_TRACE(name);
		const convoi_t *cnv = convoy(name);
		ASSERT_NE(cnv, nullptr);
		EXPECT_GT(cnv->get_vehikel(0)->get_pos().x, 4) << convoi_t::state_names[cnv->get_state()];
	}
}


TEST_F(ConvoyRecord, TheTimeLeftAtAStopWithAWaitingLimitIsStoredAndKept)
{
	const uint32 per_month = world().ticks_per_world_month();
	const uint32 now = world().get_ticks();
	for(const uint8 current : { 0, 1 }) {
		SCOPED_TRACE((int)current);
		convoi_t *cnv = make();
		// The first entry waits with shift 3, the second without a limit.
		cnv->get_schedule()->set_current_stop(current);
		const uint32 arrived = cnv->get_arrival_time();
		convoi_t *back = round_trip(cnv, "0.120.7.18");
		ASSERT_NE(back, nullptr);
		// The time left stands before the 32 bytes of passing, flags,
		// speed samples, stop indices and the lane fields that end the
		// record.
		const std::string bytes = temp_dir_t::read(dir.file("c.sve"));
		ASSERT_GE(bytes.size(), 36u);
		uint32 stored = 0;
		memcpy(&stored, &bytes[bytes.size() - 36], 4);
		if(current == 0) {
			EXPECT_EQ(stored, arrived + (per_month >> 13) - now);
			EXPECT_EQ(back->get_arrival_time(), arrived);
		}
		else {
			EXPECT_EQ(stored, 0xFFFFFFFFu);
		}
		back->destroy();
	}
}


TEST_F(ConvoyRecord, ABrokenTrainOnARouteIsDrivenIntoOrderAlongIt)
{
	convoi_t *back = read_broken_train(6, koord3d(3, 1, 0));
	ASSERT_NE(back, nullptr);
	log_capture_t log;
	back->finish_rd();
	EXPECT_TRUE(log.contains("is broken => realign")) << log.text();
	EXPECT_TRUE(log.contains("is currently too long.")) << log.text();
	EXPECT_FALSE(log.contains("No valid route")) << log.text();
	EXPECT_NE(back->get_state(), convoi_t::NO_ROUTE);
	// The tractor stands ahead of the trailer again.
	const vehicle_t *front = back->get_vehikel(0);
	const vehicle_t *rear = back->get_vehikel(1);
	EXPECT_TRUE(front->get_pos().x > rear->get_pos().x || front->get_steps() > rear->get_steps())
		<< front->get_pos().get_str() << " " << (int)front->get_steps() << " / " << rear->get_pos().get_str() << " "
		<< (int)rear->get_steps();
	back->destroy();
}
