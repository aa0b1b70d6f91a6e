/*
 * Pins the lookup tables and helpers that turn direction masks, tile offsets and slopes into one
 * another. Directions are bits, north 1, east 2, south 4 and west 8; slopes are numbers from 0 to
 * 80 that hold four corner heights in base 3. Some expected values are fixed lists, others are
 * rebuilt from the corner heights, and further checks make conversions and quarter turns agree, so
 * a change of encoding touches all of them together.
 */
#include "dataobj/ribi.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dataobj/koord.h"
#include "dataobj/koord3d.h"

TEST(Ribi, DirectionTables)
{
	const uint8 flags[16] = { 0, 3, 5, 24, 3, 18, 24, 32, 5, 24, 20, 32, 24, 32, 32, 32 };
	// Single directions and corners map to their opposite, 3 to 12; straight lines to themselves;
	// three directions to the missing one, 7 to 8.
	const uint8 backwards[16] = { 15, 4, 8, 12, 1, 5, 9, 8, 2, 6, 10, 4, 3, 2, 1, 0 };
	const uint8 doppelr[16] = { 0, 5, 10, 0, 5, 5, 0, 0, 10, 0, 10, 0, 0, 0, 0, 0 };
	// South (mask 4) has the value 0, which masks without one heading also get, so 0 alone does
	// not identify south.
	const uint8 dirs[16] = { 0, 4, 5, 6, 0, 0, 3, 0, 1, 7, 0, 0, 2, 0, 0, 0 };
	const uint8 slope_from_ribi[16] = { 0, 36, 12, 0, 4, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0 };
	// Opposite bits cancel: 7 is north, east and south and leaves (1, 0).
	const koord from_ribi[16] = {
		koord(0, 0), koord(0, -1), koord(1, 0), koord(1, -1), koord(0, 1), koord(0, 0), koord(1, 1), koord(1, 0),
		koord(-1, 0), koord(-1, -1), koord(0, 0), koord(0, -1), koord(-1, 1), koord(-1, 0), koord(0, 1), koord(0, 0)
	};
	for(int r = 0; r < 16; r++) {
		EXPECT_EQ(ribi_t::flags[r], flags[r]) << r;
		EXPECT_EQ(ribi_t::backwards[r], backwards[r]) << r;
		EXPECT_EQ(ribi_t::doppelr[r], doppelr[r]) << r;
		EXPECT_EQ(ribi_t::dirs[r], dirs[r]) << r;
		EXPECT_EQ(slope_t::from_ribi[r], slope_from_ribi[r]) << r;
		EXPECT_EQ(slope_type((ribi_t::ribi)r), slope_from_ribi[r]) << r;
		EXPECT_EQ(koord::from_ribi[r], from_ribi[r]) << r;
		EXPECT_EQ(ribi_t::is_single((ribi_t::ribi)r), r == 1 || r == 2 || r == 4 || r == 8) << r;
	}

	const uint8 nsew[4] = { 1, 4, 2, 8 };
	const uint8 layout[4] = { 4, 2, 1, 8 };
	for(int i = 0; i < 4; i++) {
		EXPECT_EQ(ribi_t::nsew[i], nsew[i]);
		EXPECT_EQ(ribi_t::layout_to_ribi[i], layout[i]);
		// The neighbour lists agree on their order.
		EXPECT_EQ(koord::from_ribi[ribi_t::nsew[i]], koord::nsew[i]);
		EXPECT_EQ(ribi_t::reverse_single(nsew[i]), ribi_t::backwards[nsew[i]]);
	}
	EXPECT_EQ(koord::north, koord(0, -1));
	EXPECT_EQ(koord::east, koord(1, 0));
	EXPECT_EQ(koord::south, koord(0, 1));
	EXPECT_EQ(koord::west, koord(-1, 0));
	// This equals the northwest step from_ribi[9], so it cannot mark a bad offset.
	EXPECT_EQ(koord::invalid, koord(-1, -1));
	const koord neighbours[8] = {
		koord(-1, -1), koord(-1, 0), koord(-1, 1), koord(0, 1), koord(1, 1), koord(1, 0), koord(1, -1), koord(0, -1)
	};
	EXPECT_TRUE(std::equal(neighbours, neighbours + 8, koord::neighbours));
}


TEST(Slope, TablesOverAllSlopes)
{
	for(int s = 0; s <= 80; s++) {
		// Base 3 digits, lowest first: 44 gives 2, 2, 1, 1.
		const int corner[4] = { s % 3, s / 3 % 3, s / 9 % 3, s / 27 };
		const int lowest = *std::min_element(corner, corner + 4);
		const int highest = *std::max_element(corner, corner + 4);
		// 40 is 1 + 3 + 9 + 27, one level on every corner, so this strips the common height: 44
		// becomes 4.
		const int reduced = s - 40 * lowest;
		auto in = [reduced](std::initializer_list<int> set) {
			return std::find(set.begin(), set.end(), reduced) != set.end();
		};
		int flags = (highest == 2 ? 1 : 0)
			| (in({ 0, 4, 8, 36, 72 }) ? 2 : 0)
			| (in({ 0, 12, 24, 28, 56 }) ? 4 : 0)
			| (in({ 4, 8, 12, 24, 28, 56, 36, 72 }) ? 8 : 0)
			| (lowest >= 1 ? 16 : 0);
		// Exceptions to the rule above, which would give 1 for 33 and 34, and 23 for 80.
		if(s == 33 || s == 34) {
			flags = 0;
		}
		if(s == 80) {
			flags = 22;
		}
		EXPECT_EQ(slope_t::flags[s], flags) << "slope " << s;

		uint8 rises = 0;
		koord offset(0, 0);
		// Double slopes are twice the single ones. Slopes raised as a whole, such as 44, have no
		// direction here.
		switch(s) {
			case 4: case 8:   rises = ribi_t::south; offset = koord::south; break;
			case 12: case 24: rises = ribi_t::east;  offset = koord::east;  break;
			case 28: case 56: rises = ribi_t::west;  offset = koord::west;  break;
			case 36: case 72: rises = ribi_t::north; offset = koord::north; break;
		}
		EXPECT_EQ(ribi_t::from_hang[s], rises) << "slope " << s;
		EXPECT_EQ(ribi_type((slope_t::type)s), rises) << "slope " << s;
		EXPECT_EQ(koord::from_hang[s], offset) << "slope " << s;

		// A quarter turn moves every corner height one corner clockwise.
		const int turned = slope_t::rotate90((slope_t::type)s);
		EXPECT_EQ(turned % 3, corner[1]) << s;
		EXPECT_EQ(turned / 3 % 3, corner[2]) << s;
		EXPECT_EQ(turned / 9 % 3, corner[3]) << s;
		EXPECT_EQ(turned / 27, corner[0]) << s;
	}
	// 81 is the first value past the valid slopes; such values must give no direction.
	EXPECT_EQ(ribi_type((slope_t::type)81), 0);
	EXPECT_EQ(ribi_type((slope_t::type)255), 0);
}


TEST(Ribi, QuarterTurnTurnsDirectionsAndSlopesTogether)
{
	const struct { uint8 from, to; } ribis[] = {
		{ ribi_t::north, ribi_t::east }, { ribi_t::east, ribi_t::south }, { ribi_t::south, ribi_t::west },
		{ ribi_t::west, ribi_t::north }, { ribi_t::northeast, ribi_t::southeast }, { ribi_t::northwest, ribi_t::northeast },
		{ ribi_t::northsouth, ribi_t::eastwest }, { ribi_t::all, ribi_t::all }, { ribi_t::none, ribi_t::none },
	};
	for(const auto &c : ribis) {
		EXPECT_EQ(ribi_t::rotate90(c.from), c.to) << (int)c.from;
	}
	// A slope rising towards a direction rises, once turned, towards the
	// turned direction.
	for(uint8 r : { 1, 2, 4, 8 }) {
		EXPECT_EQ(slope_t::rotate90(slope_type(r)), slope_type(ribi_t::rotate90(r))) << (int)r;
		EXPECT_EQ(slope_t::rotate90(2 * slope_type(r)), 2 * slope_type(ribi_t::rotate90(r))) << (int)r;
	}
	EXPECT_EQ(slope_t::rotate90(36), 12);
}


TEST(Ribi, DirectionOfADifference)
{
	// Only the signs count: (0, -7) is north like (0, -1), and (-2, 5) is south plus west, 4 + 8 =
	// 12. Diagonals have no slope and give 0.
	const struct { sint16 dx, dy; uint8 ribi, slope; } cases[] = {
		{ 0, 0, 0, 0 }, { 0, -1, 1, 36 }, { 0, -7, 1, 36 }, { 3, 0, 2, 12 }, { 0, 1, 4, 4 }, { -1, 0, 8, 28 },
		{ 1, 1, 6, 0 }, { 1, -1, 3, 0 }, { -2, 5, 12, 0 }, { -1, -1, 9, 0 },
	};
	for(const auto &c : cases) {
		const koord d(c.dx, c.dy);
		EXPECT_EQ(ribi_type(d), c.ribi) << d.get_str();
		EXPECT_EQ(ribi_typ_intern(c.dx, c.dy), c.ribi) << d.get_str();
		EXPECT_EQ(ribi_type(koord3d(d, 5)), c.ribi) << d.get_str();
		EXPECT_EQ(slope_type(d), c.slope) << d.get_str();
	}
}


TEST(Ribi, Perpendicular)
{
	// Straight masks compare by axis: 5 and 8 are perpendicular, 1 and 4 are not. Two different
	// corners count as perpendicular even when opposite, as 3 and 12.
	const struct { uint8 x, y; bool perpendicular; } cases[] = {
		{ 1, 2, true }, { 1, 4, false }, { 3, 12, true }, { 3, 3, false }, { 0, 15, true },
		{ 5, 10, true }, { 5, 8, true }, { 10, 10, false }, { 3, 6, true }, { 6, 9, true }, { 2, 2, false },
		{ 7, 7, false }, { 7, 11, false },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(ribi_t::is_perpendicular(c.x, c.y), c.perpendicular) << (int)c.x << " " << (int)c.y;
	}
}


TEST(Slope, SlopingUpwards)
{
	// For a single direction the result is the number of levels risen towards it: 72 gives 2 and
	// 36 gives 1 to the north, while 4 falls that way and gives 0.
	const struct { uint8 slope, ribi, up; } cases[] = {
		{ 72, ribi_t::north, 2 }, { 36, ribi_t::north, 1 }, { 4, ribi_t::north, 0 }, { 4, ribi_t::south, 1 },
		{ 8, ribi_t::south, 2 }, { 24, ribi_t::east, 2 }, { 28, ribi_t::west, 1 }, { 0, ribi_t::north, 0 },
		// Not a single direction: nothing rises, so the flat slope counts.
		{ 0, ribi_t::northsouth, 1 }, { 36, ribi_t::northsouth, 0 }, { 44, ribi_t::north, 0 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(get_sloping_upwards(c.slope, c.ribi), c.up) << (int)c.slope << " " << (int)c.ribi;
	}
}
