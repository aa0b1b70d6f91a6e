// Direction bits and slopes: the conversions between directions, coordinate
// differences and slopes.

#include "ribi.h"

#include "koord.h"
#include "koord3d.h"

// Constant tables indexed by a four-bit direction set or a base-3 slope number make conversions a
// single array read. The functions combine such reads: the perpendicular test goes through flags
// and doppelr, the uphill test through from_ribi. Entry positions follow the enum values in the
// header, so changing a value there means reordering the tables.
const ribi_t::ribi ribi_t::nsew[4] = { north, south, east, west };

const ribi_t::ribi ribi_t::layout_to_ribi[4] = { south, east, north, west };

const uint8 ribi_t::flags[16] = {
	0,                                   // none
	single | straight_ns,                // north
	single | straight_ew,                // east
	bend | twoway,                       // north-east
	single | straight_ns,                // south
	straight_ns | twoway,                // north-south
	bend | twoway,                       // south-east
	threeway,                            // north-south-east
	single | straight_ew,                // west
	bend | twoway,                       // north-west
	straight_ew | twoway,                // east-west
	threeway,                            // north-east-west
	bend | twoway,                       // south-west
	threeway,                            // north-south-west
	threeway,                            // south-east-west
	threeway                             // all
};

const ribi_t::ribi ribi_t::backwards[16] = {
	all, south, west, southwest,
	north, northsouth, northwest, west,
	east, southeast, eastwest, south,
	northeast, east, north, none
};

const ribi_t::ribi ribi_t::doppelr[16] = {
	none, northsouth, eastwest, none,
	northsouth, northsouth, none, none,
	eastwest, none, eastwest, none,
	none, none, none, none
};

// None, straights and sets of three or four directions also read 0, the number of south, so 0
// alone does not identify south.
const uint8 ribi_t::dirs[16] = {
	0, 4, 5, 6,
	0, 0, 3, 0,
	1, 7, 0, 0,
	2, 0, 0, 0
};

const ribi_t::ribi ribi_t::from_hang[81] = {
	0, 0, 0, 0, south, 0, 0, 0, south,
	0, 0, 0, east, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 0, 0, east, 0, 0,
	0, west, 0, 0, 0, 0, 0, 0, 0,
	north, 0, 0, 0, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 0, 0, 0, 0, 0,
	0, 0, west, 0, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 0, 0, 0, 0, 0,
	north, 0, 0, 0, 0, 0, 0, 0, 0
};


bool ribi_t::is_perpendicular(ribi x, ribi y)
{
	if(is_straight(x)) {
		// North and east give 5 | 10 = 15; a bend as y adds 0, so it never counts as perpendicular
		// to a straight x.
		return (doppelr[x & all] | doppelr[y & all]) == all;
	}
	if(x != y) {
		return ((int)x - (int)y) % 3 == 0;
	}
	return false;
}


// Slope 44 has its south corners at 2 and its north corners at 1; lowered by one it is 4 (south),
// hence 16 + 8 + 2 + 1 = 27.
const uint8 slope_t::flags[81] = {
	 6,  0,  1,  0, 10,  1,  1,  1, 11,
	 0,  0,  1, 12,  0,  1,  1,  1,  1,
	 1,  1,  1,  1,  1,  1, 13,  1,  1,
	 0, 12,  1,  0,  0,  1,  0,  0,  1,
	10,  0,  1,  0, 22, 17,  1, 17, 27,
	 1,  1,  1,  1, 17, 17,  1, 29, 17,
	 1,  1, 13,  1,  1,  1,  1,  1,  1,
	 1,  1,  1,  1, 17, 29,  1, 17, 17,
	11,  1,  1,  1, 27, 17,  1, 17, 22
};

const slope_t::type slope_t::from_ribi[16] = {
	flat, north, east, flat,
	south, flat, flat, flat,
	west, flat, flat, flat,
	flat, flat, flat, flat
};



ribi_t::ribi ribi_type(const koord3d &d)
{
	return ribi_typ_intern(d.x, d.y);
}


// Only the signs count, so (0, -5) gives north just as (0, -1) does.
slope_t::type slope_type(const koord &d)
{
	if(d.x == 0) {
		if(d.y < 0) {
			return slope_t::north;
		}
		if(d.y > 0) {
			return slope_t::south;
		}
		return slope_t::flat;
	}
	if(d.y == 0) {
		return d.x > 0 ? (slope_t::type)slope_t::east : (slope_t::type)slope_t::west;
	}
	return slope_t::flat;
}


uint8 get_sloping_upwards(slope_t::type slope, ribi_t::ribi r)
{
	const slope_t::type up = slope_type(r);
	if(slope == up) {
		return 1;
	}
	// Doubling the number doubles every corner height: east is 12, its double slope 24.
	if(slope == 2 * up) {
		return 2;
	}
	return 0;
}
