/*
 * Checks the rules that descriptors inherit from their base types: when an object is available,
 * and which fields enter its checksum in which order. Small derived structs set the fields in
 * their constructors, in place of a reader. The checksum tests feed the same values by hand into a
 * second checksum and compare the two.
 */
#include "descriptor/obj_desc.h"

#include <gtest/gtest.h>

#include "network/checksum.h"

namespace {

// Descriptors with their fields set as a reader sets them.
struct timelined_t : obj_desc_timelined_t
{
	timelined_t(uint16 intro, uint16 retire)
	{
		intro_date = intro;
		retire_date = retire;
	}
};

struct transport_t : obj_desc_transport_related_t
{
	transport_t()
	{
		// The values differ from one another, so feeding two fields in the wrong order changes the
		// sum. The axle load 0xA1B2 is above 32767 and would come back negative from a signed 16
		// bit value.
		intro_date = 0x0102;
		retire_date = 0x0304;
		maintenance = -5;
		price = 0x11223344;
		axle_load = 0xA1B2;
		wtyp = track_wt;
		topspeed = 160;
	}
};

} // namespace


TEST(ObjDescTimelined, AvailabilityFollowsTheTwoDates)
{
	const obj_desc_timelined_t defaults;
	// Months are counted as year * 12 + month from 0: 22800 is 1900 * 12 and 35988 is 2999 * 12.
	EXPECT_EQ(defaults.get_intro_date(), 22800);
	EXPECT_EQ(defaults.get_retire_date(), 35988);
	EXPECT_TRUE(defaults.is_available(0));
	EXPECT_TRUE(defaults.is_available(22800));          // January 1900
	EXPECT_TRUE(defaults.is_available(2998 * 12 + 11)); // December 2998
	EXPECT_FALSE(defaults.is_available(35988));

	const timelined_t t(100, 200);
	// The introduction month is included and the retirement month is not: 100 and 199 are
	// available, 200 is retired. Month 0 makes an object available, neither future nor retired,
	// whatever its dates.
	struct { uint16 month; bool available, future, retired; } cases[] = {
		{ 0, true, false, false },  // timeline off
		{ 1, false, true, false },
		{ 99, false, true, false },
		{ 100, true, false, false },
		{ 199, true, false, false },
		{ 200, false, false, true },
		{ 65535, false, false, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.month);
		EXPECT_EQ(t.is_available(c.month), c.available);
		EXPECT_EQ(t.is_future(c.month), c.future);
		EXPECT_EQ(t.is_retired(c.month), c.retired);
	}
}

TEST(ObjDescChecksum, BaseRulesFeedTheirFieldsInTheirOrder)
{
	checksum_t timeline, timeline_expected;
	timelined_t(0x0102, 0x0304).calc_checksum(&timeline);
	timeline_expected.input((uint16)0x0102);
	timeline_expected.input((uint16)0x0304);
	EXPECT_TRUE(timeline == timeline_expected);

	// Dates, maintenance, price, waytype, top speed, axle load: not the
	// order of the fields.
	checksum_t transport, expected;
	transport_t().calc_checksum(&transport);
	// The casts set the integer type passed to input(), which is part of what is checked along
	// with the order.
	expected.input((uint16)0x0102);
	expected.input((uint16)0x0304);
	expected.input((sint32)-5);
	expected.input((sint32)0x11223344);
	expected.input((uint8)track_wt);
	expected.input((sint32)160);
	expected.input((uint16)0xA1B2);
	EXPECT_TRUE(transport == expected);

	const transport_t t;
	EXPECT_EQ(t.get_waytype(), track_wt);
	EXPECT_EQ(t.get_axle_load(), 0xA1B2);
	EXPECT_EQ(t.get_price(), 0x11223344);
	EXPECT_EQ(t.get_maintenance(), -5);
	EXPECT_EQ(t.get_topspeed(), 160);
}
