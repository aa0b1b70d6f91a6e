#include "kelconvoi.h"

#include <string.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kelline.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "descriptor/vehicle_desc.h"
#include "player/kelplay.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "utils/log.h"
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
	vehicle_kinds_t kinds{ { engine_kind("Tractor", 300, 80), engine_kind("Trailer", 0, 60) } };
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
	convoi_t *cnv = make();
	cnv->get_route()->clear();
	// Both vehicles at the start of one tile: the trailer should stand
	// half a tile behind the tractor.
	for(uint8 i = 0; i < 2; i++) {
		vehicle_t *v = cnv->get_vehikel(i);
		v->set_pos(koord3d(2, 1, 0));
		v->set_direction(v->calc_set_direction(koord3d(1, 1, 0), koord3d(2, 1, 0)));
	}
	cnv->set_state(convoi_t::DRIVING);
	convoi_t *back = round_trip(cnv, "0.120.7.18");
	ASSERT_NE(back, nullptr);
	world().add_convoi(back->self_handle());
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
