/*
 * Checks the vehicle part of a savegame by writing a vehicle, reading it back into a blank one and
 * comparing. The same rdwr_from_convoi() does both directions, and the file's version decides
 * which fields it holds and how they are converted. record_vehicle_t sets the fields directly, so
 * a test can store states that driving would not produce. The diagonal multipliers and the missing
 * pak list are global and have to be reset around the tests that touch them.
 */
#include "vehicle/vehicle.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelhalt.h"
#include "kelworld.h"
#include "bauer/goods_manager.h"
#include "boden/grund.h"
#include "dataobj/loadsave.h"
#include "descriptor/vehicle_desc.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "utils/log.h"

namespace {

// A kind vehicle whose record fields a test can set.
class record_vehicle_t : public kind_vehicle_t
{
public:
	// Without a descriptor this is the blank vehicle a record is read into; the kind then has to
	// come from the file.
	explicit record_vehicle_t(const vehicle_desc_t *desc = nullptr) : kind_vehicle_t(desc) {}

	// Writes the fields as given: the last step is not derived from the heading, and the screen
	// deltas are left alone.
	void set_state(koord3d pos_, ribi_t::ribi now, ribi_t::ribi before, uint8 steps, uint8 last_)
	{
		set_pos(pos_);
		heading = now;
		prev_heading = before;
		step_in_tile = steps;
		last_step = last_;
	}
	void set_misc(sint32 bought, sint32 limit, uint16 route_index, koord3d next, halthandle_t target)
	{
		bought_month = bought;
		way_speed_limit = limit;
		next_route_index = route_index;
		next_pos = next;
		target_stop = target;
	}
	void carry(uint32 amount, koord target)
	{
		ware_t w(goods_manager_t::get_info("Passagiere"));
		w.set_menge(amount);
		w.set_zielpos(target);
		// Appended straight to the list, past the merging and the capacity check, so that a test
		// controls exactly which packets are written.
		cargo.append(w);
	}
};

pak_vehicle_t bus_kind()
{
	pak_vehicle_t v = plain_vehicle_kind("Bus");
	v.freight = "Passagiere";
	v.capacity = 20;
	v.weight = 3000;
	return v;
}

class VehicleRecord : public ::testing::Test
{
protected:
	temp_dir_t dir;
	vehicle_kinds_t kinds{ { plain_vehicle_kind("Tractor"), bus_kind() } };
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		vehicle_base_t::set_diagonal_multiplier(724, 724);
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
		// Raises the square used as revenue position to height 2, so a height taken from the map
		// can be told from a default of 0.
		w->set_land(koord(1, 1), 2);
	}
	void TearDown() override
	{
		haltestelle_t::destroy_all();
		w.reset();
		vehicle_base_t::set_diagonal_multiplier(724, 724);
	}

	// A tractor on (3,4) heading south, some way into its tile.
	std::unique_ptr<record_vehicle_t> tractor()
	{
		auto v = std::make_unique<record_vehicle_t>(kinds.get("Tractor"));
		v->set_state(koord3d(3, 4, 0), ribi_t::south, ribi_t::west, 77, 255);
		v->set_misc(24005, 1234, 9, koord3d(3, 5, 0), halthandle_t());
		v->set_xoff(5);
		v->set_yoff(-3);
		v->set_owner_nr(0);
		// The height matches the raised square, so the position is the same whether its height is
		// stored or looked up.
		v->set_revenue_from(koord3d(1, 1, 2));
		v->set_has_run(true);
		return v;
	}

	// The vehicle written in a version and read back.
	std::unique_ptr<record_vehicle_t> round_trip(record_vehicle_t &v, const char *version, int mode = loadsave_t::binary)
	{
		// Writing and reading use the same version. The file stays in the directory afterwards,
		// and some tests look at its bytes.
		auto back = std::make_unique<record_vehicle_t>();
		write_then_read(dir.file("v.sve"), mode, version, [&](loadsave_t &f) { v.rdwr_from_convoi(&f); },
			[&](loadsave_t &f) { back->rdwr_from_convoi(&f); });
		return back;
	}
};

} // namespace


TEST_F(VehicleRecord, EveryFieldComesBackInBothForms)
{
	for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
		SCOPED_TRACE(mode);
		auto v = tractor();
		auto back = round_trip(*v, "0.120.7.18", mode);
		// The very same descriptor object is expected, found again through the loaded kinds.
		EXPECT_EQ(back->get_desc(), v->get_desc());
		EXPECT_EQ(back->get_pos(), koord3d(3, 4, 0));
		EXPECT_EQ(back->get_xoff(), 5);
		EXPECT_EQ(back->get_yoff(), -3);
		EXPECT_EQ(back->get_owner_nr(), 0);
		EXPECT_EQ(back->get_purchase_month(), 24005);
		EXPECT_EQ(back->get_steps(), 77);
		EXPECT_EQ(back->get_last_step(), 255);
		EXPECT_EQ(back->get_speed_limit(), 1234);
		EXPECT_EQ(back->get_direction(), ribi_t::south);
		EXPECT_EQ(back->get_prev_heading(), ribi_t::west);
		EXPECT_EQ(back->get_route_index(), 9);
		EXPECT_EQ(back->get_next_pos(), koord3d(3, 5, 0));
		EXPECT_EQ(back->get_revenue_from(), koord3d(1, 1, 2));
		EXPECT_TRUE(back->get_has_run());
		// The screen deltas follow the heading, whatever was stored.
		EXPECT_EQ(back->get_step_dx(), -2);
		EXPECT_EQ(back->get_step_dy(), 1);
		// Without a target stop there is no convoy mark; the convoy sets
		// the leading and last flags again.
		EXPECT_EQ(back->get_convoi(), nullptr);
		EXPECT_FALSE(back->is_leading());
	}
}


TEST_F(VehicleRecord, AVehicleHeadingForAStopCarriesTheConvoyMark)
{
	halthandle_t stop = haltestelle_t::create(koord(2, 2), nullptr);
	auto v = tractor();
	v->set_misc(1, 1, 1, koord3d(3, 5, 0), stop);
	// The 1 is a mark and not the address of a convoy: it may be compared, but not followed.
	EXPECT_EQ(round_trip(*v, "0.120.7.18")->get_convoi(), (convoi_t *)1);
	// Files up to 0.88.6 have no such flag.
	EXPECT_EQ(round_trip(*v, "0.88.6")->get_convoi(), nullptr);
}


TEST_F(VehicleRecord, OlderLayoutsLeaveOutWhatTheyDidNotHold)
{
	const struct {
		const char *version;
		koord3d revenue;
		bool has_run;
	} cases[] = {
		{ "0.112.8", koord3d(1, 1, 2), true },
		// Without height: the surface of the square gives it.
		{ "0.112.7", koord3d(1, 1, 2), true },
		{ "0.99.15", koord3d(1, 1, 2), false },
		{ "0.99.14", koord3d::invalid, false },
		{ "0.110.0", koord3d(1, 1, 2), true },
		{ "0.109.0", koord3d(1, 1, 2), false },
	};
	// A revenue position is held from 0.99.15 on, and the has-run flag comes back in the rows from
	// 0.110.0 on. Without them the vehicle reads an invalid position and false.
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		auto v = tractor();
		// A stored 3-D position away from the surface shows whether the
		// height came from the file or from the map.
		v->set_revenue_from(koord3d(1, 1, c.revenue == koord3d::invalid ? 0 : 2));
		auto back = round_trip(*v, c.version);
		EXPECT_EQ(back->get_revenue_from(), c.revenue);
		EXPECT_EQ(back->get_has_run(), c.has_run);
		EXPECT_EQ(back->get_desc(), v->get_desc());
		EXPECT_EQ(back->get_next_pos(), koord3d(3, 5, 0));
	}
}


TEST_F(VehicleRecord, ARevenuePositionOffTheMapBecomesInvalid)
{
	auto v = tractor();
	// The map is 8x8, so (40,40) has no surface from which this version, which stores no height,
	// could take one.
	v->set_revenue_from(koord3d(40, 40, 0));
	EXPECT_EQ(round_trip(*v, "0.112.7")->get_revenue_from(), koord3d::invalid);
}


TEST_F(VehicleRecord, PixelOffsetsOfOldFilesBecomeSteps)
{
	const struct {
		ribi_t::ribi heading;
		uint8 steps, last;
		sint8 xoff, yoff;
	} cases[] = {
		// Straight: eight sixteenths fit before the tile's edge.
		{ ribi_t::south, 143, 255, 18, -9 },
		// Diagonal, with 181 steps per tile.
		{ ribi_t::southwest, 23, 180, 36, 0 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.heading);
		auto v = tractor();
		// The stored last step 255 is wrong for a diagonal on purpose; 180 has to come from the
		// heading.
		v->set_state(koord3d(3, 4, 0), c.heading, c.heading, 0, 255);
		v->set_xoff(0);
		v->set_yoff(0);
		// The offsets that come back are nine times the heading's screen deltas, backwards: south
		// moves by (-2, 1), which gives (18, -9), and south-west by (-4, 0), which gives (36, 0).
		auto back = round_trip(*v, "0.99.17");
		EXPECT_EQ(back->get_steps(), c.steps);
		EXPECT_EQ(back->get_last_step(), c.last);
		EXPECT_EQ(back->get_xoff(), c.xoff);
		EXPECT_EQ(back->get_yoff(), c.yoff);
	}
}


TEST_F(VehicleRecord, PurchaseTicksOfOldFilesBecomeAMonth)
{
	const uint32 bits = w->world().ticks_per_world_month_bits();
	auto v = tractor();
	// Three whole months of ticks and 5 ticks more; the conversion drops the rest and counts 3
	// months from January of the starting year.
	v->set_misc((sint32)((3u << bits) + 5), 1, 1, koord3d(3, 5, 0), halthandle_t());
	const sint32 start = w->world().get_settings().get_starting_year();
	EXPECT_EQ(round_trip(*v, "0.86.5")->get_purchase_month(), start * 12 + 3);
	// From 0.86.6 on the field is taken as a month already and passes unchanged.
	EXPECT_EQ(round_trip(*v, "0.86.6")->get_purchase_month(), (sint32)((3u << bits) + 5));
}


TEST_F(VehicleRecord, TheEndOfADiagonalFollowsTheNewDiagonalLength)
{
	auto v = tractor();
	// 127 is the last of 128 steps, so this vehicle stands at the very end of its diagonal.
	v->set_state(koord3d(3, 4, 0), ribi_t::southwest, ribi_t::southwest, 127, 127);
	// Saved with the multiplier 1024 (128 steps), read with 724 (181).
	vehicle_base_t::set_diagonal_multiplier(724, 1024);
	auto back = round_trip(*v, "0.120.7.18");
	EXPECT_EQ(back->get_last_step(), 180);
	// The position within the tile is kept; only the end of the tile moves, from 127 to 180.
	EXPECT_EQ(back->get_steps(), 127);
}


TEST_F(VehicleRecord, AnEmptyVehicleKeepsItsFreightInOneEmptyPacket)
{
	record_vehicle_t bus(kinds.get("Bus"));
	bus.set_state(koord3d(3, 4, 0), ribi_t::south, ribi_t::south, 0, 255);
	auto back = round_trip(bus, "0.120.7.18");
	// The goods name is looked for in the raw file, because the packet itself leaves no trace in
	// the vehicle read back.
	EXPECT_NE(temp_dir_t::read(dir.file("v.sve")).find("Passagiere"), std::string::npos);
	EXPECT_EQ(back->get_desc(), bus.get_desc());
	EXPECT_EQ(back->get_total_cargo(), 0);
	EXPECT_EQ(back->get_total_weight(), 3000);
	// A vehicle that carries nothing writes no packet at all.
	auto t = tractor();
	// Overwrites the bus's file, so the search below sees the tractor's record alone.
	round_trip(*t, "0.120.7.18");
	EXPECT_EQ(temp_dir_t::read(dir.file("v.sve")).find("Passagiere"), std::string::npos);
}


TEST_F(VehicleRecord, AnUnknownKindIsReportedAndLeftWithoutDescriptor)
{
	record_vehicle_t stranger(nullptr);
	stranger.set_state(koord3d(3, 4, 0), ribi_t::south, ribi_t::south, 0, 255);
	// The list is shared by the whole program: cleared first so that an older entry cannot satisfy
	// the check, and again at the end for the tests that follow.
	karte_t::clear_missing_paks();
	auto back = round_trip(stranger, "0.120.7.18");
	EXPECT_EQ(back->get_desc(), nullptr);
	EXPECT_EQ(karte_t::get_missing_level(""), karte_t::MISSING_VEHICLE);
	karte_t::clear_missing_paks();
}


TEST_F(VehicleRecord, ADamagedPacketCountFailsTheRecord)
{
	// The speed limit is a pattern to find in the file; the packet count
	// follows it after the heading and the previous heading.
	auto v = tractor();
	// Four equal bytes read the same in either byte order, so the search works on any machine.
	v->set_misc(1, 0x5A5A5A5A, 1, koord3d(3, 5, 0), halthandle_t());
	const std::string path = dir.file("damaged.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "pak/", "0.120.7.18"));
		v->rdwr_from_convoi(&out);
		ASSERT_EQ(out.close(), nullptr);
	}
	std::string bytes = temp_dir_t::read(path);
	const size_t at = bytes.find("\x5A\x5A\x5A\x5A");
	ASSERT_NE(at, std::string::npos);
	for(sint32 count : { -1, 0x7FFFFFFF }) {
		SCOPED_TRACE(count);
		// The speed limit, the heading and the previous heading take 4 bytes each, which puts the
		// count 12 bytes after the start of the pattern. The second round overwrites the same 4
		// bytes.
		memcpy(&bytes[at + 12], &count, 4);
		ASSERT_TRUE(dir.write("damaged.sve", bytes));
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(path.c_str()));
		record_vehicle_t back;
		std::string error;
		try {
			// Turns the fatal error into an exception for the length of this block, so the test
			// can go on and read the message.
			trap_fatal_errors_t trap;
			back.rdwr_from_convoi(&in);
		}
		catch(const trapped_fatal_error_t &e) {
			error = e.what();
		}
		// If nothing was thrown, error is still empty and this fails too.
		EXPECT_NE(error.find("goods packets"), std::string::npos) << error;
	}
}


TEST_F(VehicleRecord, CargoComesBackInReverseOrderWithItsWeight)
{
	record_vehicle_t bus(kinds.get("Bus"));
	bus.set_state(koord3d(3, 4, 0), ribi_t::south, ribi_t::south, 0, 255);
	// Different amounts make the order visible after reading.
	bus.carry(1, koord(1, 1));
	bus.carry(2, koord(2, 2));
	bus.carry(3, koord(3, 3));
	// Off the map and empty packets do not come back.
	bus.carry(4, koord(60, 60));
	bus.carry(0, koord(4, 4));
	log_capture_t log;
	auto back = round_trip(bus, "0.120.7.18");
	std::vector<uint32> amounts;
	for(const ware_t &w : back->get_cargo()) {
		amounts.push_back(w.get_menge());
	}
	EXPECT_EQ(amounts, (std::vector<uint32>{ 3, 2, 1 }));
	// 3 + 2 + 1 = 6; the 4 passengers for (60,60) count neither here nor in the weight.
	EXPECT_EQ(back->get_total_cargo(), 6);
	EXPECT_EQ(back->get_total_weight(), (sint32)(3000 + 6 * goods_manager_t::get_info("Passagiere")->get_weight_per_unit()));
	EXPECT_TRUE(log.contains("4 of Passagiere to 60,60 ignored!")) << log.text();
}
