/*
 * Checks a road tile: which of its four quarters a vehicle reserves for a move, how the one-way
 * mask and the overtaking mode close directions, what colour the outline gets, and which fields a
 * saved road is read with. The tests on a live road share a fixture that builds one road open on
 * all sides. The savegame tests write a record field by field and let the road's constructor read
 * it back, so the writer has to keep the reader's order for the version given. The static display
 * and version switches outlive a test and are therefore turned off again.
 */
#include "boden/wege/strasse.h"

#include <string>

#include <gtest/gtest.h>

#include "boden/wege/way_fixture.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/savegame_file.h"
#include "kelversion.h"

namespace {

// The road lies at (3, 3), away from the map's edge, so it has a neighbour in each of the four
// directions.
class Road : public way_test_t
{
protected:
	const way_desc_t *type = nullptr;
	strasse_t *road = nullptr;
	const koord3d at = koord3d(3, 3, 0);

	void SetUp() override
	{
		// The base makes the world and empties the list of way types, so it has to run before a
		// type is added or a road is built.
		way_test_t::SetUp();
		type = add_type("road", road_wt, 50);
		road = build<strasse_t>(at.get_2d(), type, ribi_t::all);
	}

	// The neighbour of the road's tile in a direction.
	koord3d next_to(ribi_t::ribi dir) const { return at + koord3d(koord::from_ribi[dir], 0); }

	// The quarters the road holds for v, as bits.
	uint8 held_by(const vehicle_base_t *v) const
	{
		// Bit i stands for quarter i: a result of 5 means quarters 0 and 2. Asked with nullptr, it
		// gives the free quarters, 15 when nobody holds one.
		uint8 bits = 0;
		for(int i = 0; i < 4; i++) {
			if(road->get_quarter_holder(i) == v) {
				bits |= (uint8)(1 << i);
			}
		}
		return bits;
	}
};

} // namespace


TEST(RoadQuarters, TheTableOfMovesAcrossATile)
{
	const ribi_t::ribi d[4] = { ribi_t::north, ribi_t::east, ribi_t::south, ribi_t::west };
	// The row is the side a vehicle comes from, the column the side it leaves by, both in the
	// order of d. From north to west is 1, a single quarter; north to south is 5, two quarters;
	// north to east is 13, the three quarters 0, 2 and 3. The zeros on the diagonal are U-turns.
	const uint8 expected[4][4] = { { 0, 13, 5, 1 }, { 2, 0, 7, 3 }, { 10, 8, 0, 11 }, { 14, 12, 4, 0 } };
	for(int f = 0; f < 4; f++) {
		for(int t = 0; t < 4; t++) {
			EXPECT_EQ(calc_reservation_flag(d[f], d[t]), expected[f][t]) << f << " to " << t;
		}
	}
	// Two sides at once, or none, name no side to come from, so the move gets no quarters, just as
	// a U-turn does.
	EXPECT_EQ(calc_reservation_flag(ribi_t::northeast, ribi_t::south), 0);
	EXPECT_EQ(calc_reservation_flag(ribi_t::none, ribi_t::south), 0);
}


TEST_F(Road, AStraightMoveTakesTheQuartersOfItsSideMirroredForLeftHandTraffic)
{
	test_vehicle_t car(obj_t::road_vehicle, "car");
	const struct {
		bool drive_left, lane;
		// Left-hand traffic and the other lane each swap 5 for 10, the quarters the table gives
		// for the opposite move from south to north. Both together cancel out and lead back to 5.
		uint8 quarters;
	} cases[] = { { false, false, 5 }, { true, false, 10 }, { false, true, 10 }, { true, true, 5 } };
	for(const auto &c : cases) {
		world().get_settings().set_drive_left(c.drive_left);
		EXPECT_TRUE(road->reserve(&car, c.lane, next_to(ribi_t::north), next_to(ribi_t::south)));
		EXPECT_EQ(held_by(&car), c.quarters) << c.drive_left << c.lane;
		EXPECT_TRUE(road->unreserve(&car));
		// The result tells whether the vehicle held anything: the first call has released the
		// quarters, so the second finds none.
		EXPECT_FALSE(road->unreserve(&car));
	}
	world().get_settings().set_drive_left(false);
}


TEST_F(Road, ReservationsBlockOnlyOtherVehiclesOnSharedQuarters)
{
	test_vehicle_t a(obj_t::road_vehicle, "a"), b(obj_t::road_vehicle, "b");

	// A U-turn needs no quarter.
	EXPECT_TRUE(road->reserve(&a, false, next_to(ribi_t::north), next_to(ribi_t::north)));
	EXPECT_EQ(held_by(&a), 0);
	EXPECT_FALSE(road->is_reserved_by_others(&b, false, next_to(ribi_t::north), next_to(ribi_t::north)));

	// Two right turns from opposite sides share nothing.
	EXPECT_TRUE(road->reserve(&a, false, next_to(ribi_t::north), next_to(ribi_t::west)));
	// North to west takes the bits 1 and south to east the bits 8. 1 & 8 is 0, so both vehicles
	// fit on the tile.
	EXPECT_TRUE(road->reserve(&b, false, next_to(ribi_t::south), next_to(ribi_t::east)));
	EXPECT_EQ(held_by(&a), 1);
	EXPECT_EQ(held_by(&b), 8);

	// The long turn of a needs a quarter of b: refused, nothing changes.
	EXPECT_TRUE(road->is_reserved_by_others(&a, false, next_to(ribi_t::west), next_to(ribi_t::north)));
	EXPECT_FALSE(road->reserve(&a, false, next_to(ribi_t::west), next_to(ribi_t::north)));
	EXPECT_EQ(held_by(&a), 1);
	EXPECT_EQ(held_by(&b), 8);

	// A vehicle extends what it holds.
	EXPECT_TRUE(road->reserve(&a, false, next_to(ribi_t::north), next_to(ribi_t::south)));
	EXPECT_EQ(held_by(&a), 5);
	EXPECT_FALSE(road->is_reserved_by_others(&a, false, next_to(ribi_t::north), next_to(ribi_t::south)));

	road->unreserve_all();
	EXPECT_EQ(held_by(nullptr), 15);
}


TEST_F(Road, OneWayRoadsCloseTheirMaskOnlyInOneWayAndHaltModes)
{
	road->set_ribi(ribi_t::northsouth);
	road->set_ribi_mask_oneway(ribi_t::north);
	// With the mask set by signs empty, the one-way mask is the one thing left that can close a
	// direction.
	road->set_ribi_maske(ribi_t::none);
	const struct {
		overtaking_mode_t mode;
		ribi_t::ribi open;
	} cases[] = { { halt_mode, ribi_t::south }, { oneway_mode, ribi_t::south }, { twoway_mode, ribi_t::northsouth },
		{ prohibited_mode, ribi_t::northsouth }, { inverted_mode, ribi_t::northsouth } };
	for(const auto &c : cases) {
		// Directions and mask stay as they were set before the loop, so changing the mode alone
		// has to bring the open directions up to date.
		road->set_overtaking_mode(c.mode);
		EXPECT_EQ(road->get_ribi(), c.open) << (int)c.mode;
	}
}


// The open directions of a one-way road are kept with the way's own fields;
// every change of the mask, the mode or the map's orientation must reach
// them.
TEST_F(Road, TheOpenDirectionsFollowEveryChangeOfTheOneWayMask)
{
	road->set_ribi_maske(ribi_t::none);
	road->set_overtaking_mode(oneway_mode);
	// This equation holds while the sign mask is empty and the mode is one that obeys the one-way
	// mask, so it is used before the switch to twoway_mode below.
	const auto expect_open = [&](const char *step) {
		EXPECT_EQ(road->get_ribi(), road->get_ribi_unmasked() & ~road->get_ribi_mask_oneway()) << step;
	};
	road->set_ribi(ribi_t::northsouth);
	road->set_ribi_mask_oneway(ribi_t::north);
	EXPECT_EQ(road->get_ribi(), ribi_t::south);
	// On a way with two ends, allowing north closes south: the mask goes from north to south and
	// the open direction from south to north.
	road->update_ribi_mask_oneway(ribi_t::none, ribi_t::north);
	EXPECT_EQ(road->get_ribi(), ribi_t::north);
	// A junction keeps the closed direction and opens nothing.
	road->set_ribi(ribi_t::northsouthwest);
	// The mask is emptied first, because on a junction closing west would not reopen what an
	// earlier step had closed.
	road->set_ribi_mask_oneway(ribi_t::none);
	road->update_ribi_mask_oneway(ribi_t::west, ribi_t::none);
	EXPECT_EQ(road->get_ribi(), ribi_t::northsouth);
	// Four quarter turns lead back to the starting directions, which the two checks after the loop
	// count on.
	for(int quarter = 1; quarter <= 4; quarter++) {
		road->rotate90();
		expect_open("after a quarter turn");
		// Catches a mask that does not turn along. Left at west, it would close nothing after the
		// second turn, when the way runs north, east and south, yet the equation above would still
		// hold.
		EXPECT_NE(road->get_ribi(), road->get_ribi_unmasked());
	}
	road->set_overtaking_mode(twoway_mode);
	EXPECT_EQ(road->get_ribi(), ribi_t::northsouthwest);
	// The two-way mode ignored the mask but did not erase it: west is closed again as soon as the
	// mode obeys the mask.
	road->set_overtaking_mode(halt_mode);
	EXPECT_EQ(road->get_ribi(), ribi_t::northsouth);
}


TEST_F(Road, TheOneWayMaskClosesOneDirectionAndOpensTheOther)
{
	const struct {
		ribi_t::ribi ribi, before, mask, allow, after;
	} cases[] = {
		{ ribi_t::northsouth, 0, ribi_t::north, 0, ribi_t::north },        // allow: the other direction
		{ ribi_t::northsouth, 0, 0, ribi_t::north, ribi_t::south },        // mask: the other direction
		{ ribi_t::northeast, ribi_t::north, ribi_t::east, ribi_t::north, ribi_t::east },
		{ ribi_t::northsouthwest, 0, ribi_t::west, 0, ribi_t::west },      // a junction opens nothing
		{ ribi_t::northsouthwest, ribi_t::west, 0, ribi_t::west, 0 }
	};
	for(const auto &c : cases) {
		// The directions have to be set before the update, which treats a way with two ends
		// differently from a junction: allowing north closes south on a north-south road, while a
		// junction merely loses the allowed direction from its mask.
		road->set_ribi(c.ribi);
		road->set_ribi_mask_oneway(c.before);
		road->update_ribi_mask_oneway(c.mask, c.allow);
		EXPECT_EQ(road->get_ribi_mask_oneway(), c.after) << (int)c.ribi << " " << (int)c.mask << " " << (int)c.allow;
	}
	log_capture_t log;
	road->set_ribi(ribi_t::northsouth);
	// Both arguments hold two directions, and both messages are expected, so a bad mask must not
	// keep the second argument from being checked.
	road->update_ribi_mask_oneway(ribi_t::northeast, ribi_t::northsouth);
	EXPECT_TRUE(log.contains("mask is not single or none."));
	EXPECT_TRUE(log.contains("allow is not single or none."));
}


TEST_F(Road, TheOutlineShowsReservationsBeforeTheOptions)
{
	test_vehicle_t car(obj_t::road_vehicle, "car");
	road->set_road_options(strasse_t::AVOID_CITYROAD | strasse_t::CITYCARS_NO_ENTRY);
	EXPECT_EQ(road->get_outline_colour(), 0u);
	strasse_t::show_masked_ribi = true;
	// Both options together have a colour of their own, 155, instead of the colour of one of them,
	// 140 or 63.
	EXPECT_EQ(road->get_outline_colour(), 155u | 0x680000);
	road->set_road_options(strasse_t::AVOID_CITYROAD);
	EXPECT_EQ(road->get_outline_colour(), 140u | 0x680000);
	road->set_road_options(strasse_t::CITYCARS_NO_ENTRY);
	EXPECT_EQ(road->get_outline_colour(), 63u | 0x680000);
	strasse_t::show_reservations = true;
	road->reserve(&car, false, next_to(ribi_t::north), next_to(ribi_t::south));
	// The options are still set and their display is still on, so the colour of the reservation
	// has to win over theirs.
	EXPECT_EQ(road->get_outline_colour(), 131u | 0x680000);
	// Both switches are static. Left on, they would give roads in later tests an outline.
	strasse_t::show_reservations = false;
	strasse_t::show_masked_ribi = false;
	// The road lives until TearDown, longer than the local car, so it must not keep the car as
	// holder of its quarters.
	road->unreserve(&car);
}


namespace {

// The road record as a file of a version writes it: the way base, then the
// fields of the branch version, the sidewalk of old files and the name.
struct road_record_t
{
	uint8 options = 6;
	uint8 spare = 9;
	// Freight comes before convoys, within them this month before last month, and within a month
	// axis 0 before axis 1. Convoys of last month on axis 1 are therefore at 4 + 2 + 1 = 7, the
	// value 8. The values all differ, so a mixed-up order shows.
	sint16 axis[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	uint8 oneway = ribi_t::south;
	sint8 mode = oneway_mode;
	const char *name = "road";
};

class RoadRecord : public way_test_t
{
protected:
	void SetUp() override
	{
		way_test_t::SetUp();
		// The default is slower than the named road, 30 against 80, so a speed can also tell which
		// type a loaded road got.
		strasse_t::default_strasse = add_type("default road", road_wt, 30);
		add_type("road", road_wt, 80);
	}
	void TearDown() override
	{
		env_t::previous_VUNK_data = false;
		way_test_t::TearDown();
	}

	// Writes a record in a file of the version text with the branch fields
	// that version holds, and reads it back as a road.
	void load(const char *version, bool branch15, bool branch14, bool mode_fields, const road_record_t &r,
		const std::function<void(strasse_t &)> &check)
	{
		// The flags have to match what the reader expects for the version text. One field too many
		// or too few shifts all that follow, and the name at the end comes out wrong, which is why
		// the tests look at it.
		write_then_read(dir.path() + "/road.sve", loadsave_t::binary, version,
			[&](loadsave_t &f) {
				f.start_tag("strasse_t");
				f.start_tag("weg_t");
				sint8 owner = PLAYER_UNOWNED;
				uint8 ribi = ribi_t::northsouth;
				uint16 speed = 0;
				// The sign flag is written so that a test can see it dropped on loading, while the
				// sidewalk stays.
				uint8 flags = weg_t::HAS_SIDEWALK | weg_t::HAS_SIGN;
				f.rdwr_byte(owner);
				f.rdwr_byte(ribi);
				f.rdwr_short(speed);
				f.rdwr_byte(flags);
				for(sint32 stat : { 10, 11, 12, 13 }) {
					f.rdwr_long(stat);
				}
				f.end_tag("weg_t");
				road_record_t copy = r;
				if(branch15) {
					f.rdwr_byte(copy.options);
				}
				if(branch14) {
					f.rdwr_byte(copy.spare);
					for(sint16 &a : copy.axis) {
						f.rdwr_short(a);
					}
				}
				if(mode_fields) {
					f.rdwr_byte(copy.oneway);
					f.rdwr_byte(copy.mode);
				}
				const char *name = copy.name;
				f.rdwr_str(name);
				f.end_tag("strasse_t");
			},
			[&](loadsave_t &f) {
				strasse_t road(&f);
				check(road);
				// This road was read into a local variable and never put on a ground, so it has to
				// be marked before its destructor runs at the end of the block.
				road.set_flag(obj_t::not_on_map);
			});
	}
};

} // namespace


TEST_F(RoadRecord, BranchVersionsDecideWhichRoadFieldsAreRead)
{
	road_record_t r;
	// Branch 15: everything.
	load("0.120.7.15", true, true, true, r, [](strasse_t &road) {
		EXPECT_EQ(road.get_road_options(), 6);
		EXPECT_EQ(road.get_spare_byte(), 9);
		EXPECT_EQ(road.get_axis_statistics(0, WAY_STAT_FREIGHT, 0), 1);
		EXPECT_EQ(road.get_axis_statistics(0, WAY_STAT_FREIGHT, 1), 2);
		EXPECT_EQ(road.get_axis_statistics(1, WAY_STAT_FREIGHT, 0), 3);
		EXPECT_EQ(road.get_axis_statistics(0, WAY_STAT_CONVOYS, 0), 5);
		EXPECT_EQ(road.get_axis_statistics(1, WAY_STAT_CONVOYS, 1), 8);
		EXPECT_EQ(road.get_ribi_mask_oneway(), ribi_t::south);
		EXPECT_EQ(road.get_overtaking_mode(), oneway_mode);
		EXPECT_EQ(road.get_ribi(), ribi_t::north);  // the record holds north-south
		EXPECT_STREQ(road.get_desc()->get_name(), "road");
		// The sidewalk alone of the flags survives, and holds the speed.
		EXPECT_EQ(road.get_flags(), weg_t::HAS_SIDEWALK);
		// The stored speed is 0 and the type allows 80; the sidewalk brings that down to 50.
		EXPECT_EQ(road.get_max_speed(), 50);
		EXPECT_EQ(road.get_statistics(0, WAY_STAT_FREIGHT), 10);
		EXPECT_EQ(road.get_statistics(1, WAY_STAT_FREIGHT), 11);
		EXPECT_EQ(road.get_statistics(0, WAY_STAT_CONVOYS), 12);
		EXPECT_EQ(road.get_statistics(1, WAY_STAT_CONVOYS), 13);
	});
	// Branch 14: no options.
	load("0.120.7.14", false, true, true, r, [](strasse_t &road) {
		EXPECT_EQ(road.get_road_options(), 0);
		EXPECT_EQ(road.get_spare_byte(), 9);
		EXPECT_EQ(road.get_overtaking_mode(), oneway_mode);
		EXPECT_STREQ(road.get_desc()->get_name(), "road");
	});
	// Branch 13: two-way, no mask, no options, no axes.
	load("0.120.6.13", false, false, false, r, [](strasse_t &road) {
		EXPECT_EQ(road.get_road_options(), 0);
		EXPECT_EQ(road.get_overtaking_mode(), twoway_mode);
		EXPECT_EQ(road.get_ribi_mask_oneway(), 0);
		EXPECT_EQ(road.get_axis_statistics(0, WAY_STAT_FREIGHT, 0), 0);
		EXPECT_STREQ(road.get_desc()->get_name(), "road");
	});
	// An earlier release of the branch: mode and mask from 120006 on.
	env_t::previous_VUNK_data = true;
	load("0.120.6", false, false, true, r, [](strasse_t &road) {
		EXPECT_EQ(road.get_overtaking_mode(), oneway_mode);
		EXPECT_EQ(road.get_ribi_mask_oneway(), ribi_t::south);
	});
	load("0.120.5", false, false, false, r, [](strasse_t &road) {
		EXPECT_EQ(road.get_overtaking_mode(), twoway_mode);
		EXPECT_STREQ(road.get_desc()->get_name(), "road");
	});
}


// The mode byte becomes one of the modes there are: the extremes are kept,
// anything else reads as two-way.
TEST_F(RoadRecord, AnOvertakingModeOutsideTheKnownOnesReadsAsTwoWay)
{
	// The values -1 and 4 are the ends of the known range, -2 and 5 the first ones beyond it, and
	// -128 is the lowest a sint8 can hold.
	const struct { sint8 stored; overtaking_mode_t read; } cases[] = {
		{ -1, halt_mode }, { 4, inverted_mode }, { 5, twoway_mode }, { 100, twoway_mode }, { -2, twoway_mode },
		{ -128, twoway_mode },
	};
	for(const auto &c : cases) {
		road_record_t r;
		r.mode = c.stored;
		load("0.120.7.15", true, true, true, r, [&](strasse_t &road) {
			EXPECT_EQ(road.get_overtaking_mode(), c.read) << (int)c.stored;
		});
	}
}


TEST_F(RoadRecord, AnUnknownRoadBecomesTheDefaultAndIsRecordedAsMissing)
{
	// The list of missing objects is static; it is emptied here and again at the end, so that no
	// entry passes from one test to another.
	karte_t::clear_missing_paks();
	log_capture_t log;
	road_record_t r;
	r.name = "gone road";
	load(KEL_SAVEGAME_VER_STR, true, true, true, r, [](strasse_t &road) {
		EXPECT_STREQ(road.get_desc()->get_name(), "default road");
		// The default's own 30 is already below the 50 a sidewalk allows, so it stays.
		EXPECT_EQ(road.get_max_speed(), 30);
	});
	EXPECT_TRUE(log.contains("Unknown street gone road replaced by default road (old_max_speed 0)"));
	EXPECT_EQ(karte_t::get_missing_level("gone road"), karte_t::MISSING_WAY);
	karte_t::clear_missing_paks();
}


TEST_F(RoadRecord, ARoadSavedAndLoadedKeepsItsFields)
{
	strasse_t *road = build<strasse_t>(koord(2, 2), way_builder_t::get_desc("road"), ribi_t::northeast);
	road->set_overtaking_mode(inverted_mode);
	road->set_ribi_mask_oneway(ribi_t::east);
	road->set_road_options(strasse_t::CITYCARS_NO_ENTRY);
	// The type allows 80, so reading back 70 proves that the speed comes from the file and is not
	// taken from the type.
	road->set_max_speed(70);
	road->book(4, WAY_STAT_CONVOYS, ribi_t::east);
	road->set_ribi_maske(ribi_t::north);
	write_then_read(dir.path() + "/road.sve", loadsave_t::xml, KEL_SAVEGAME_VER_STR,
		[&](loadsave_t &f) { road->rdwr(&f); },
		[&](loadsave_t &f) {
			strasse_t back(&f);
			EXPECT_EQ(back.get_overtaking_mode(), inverted_mode);
			EXPECT_EQ(back.get_ribi_mask_oneway(), ribi_t::east);
			EXPECT_EQ(back.get_road_options(), strasse_t::CITYCARS_NO_ENTRY);
			EXPECT_EQ(back.get_max_speed(), 70);
			EXPECT_EQ(back.get_ribi_unmasked(), ribi_t::northeast);
			EXPECT_EQ(back.get_ribi_maske(), ribi_t::none);  // signs set it again
			EXPECT_EQ(back.get_axis_statistics(0, WAY_STAT_CONVOYS, 1), 4);
			back.set_flag(obj_t::not_on_map);
		});
}
