#ifndef DATAOBJ_RIBI_H
#define DATAOBJ_RIBI_H

// Direction sets (ribi) and slope tables of ways and tiles. A direction
// set is the or of the single directions it leads to.

#include "../keltypes.h"
#include "koord.h"

class koord3d;

// Direction bits of ways and tiles: a way's set of directions is the or of
// the single directions it leads to.
class ribi_t
{
public:
	ribi_t() = delete;

	typedef uint8 ribi;

	enum : uint8 {
		none           = 0,
		north          = 1,
		east           = 2,
		northeast      = 3,
		south          = 4,
		northsouth     = 5,
		southeast      = 6,
		northsoutheast = 7,
		west           = 8,
		northwest      = 9,
		eastwest       = 10,
		northeastwest  = 11,
		southwest      = 12,
		northsouthwest = 13,
		southeastwest  = 14,
		all            = 15
	};

	// Bits of `flags`.
	enum : uint8 {
		single      = 1,   // exactly one direction
		straight_ns = 2,   // north, south or both
		straight_ew = 4,   // east, west or both
		bend        = 8,   // two directions at right angles
		twoway      = 16,  // exactly two directions
		threeway    = 32   // three or four directions
	};

	// North, south, east, west: the order of koord::nsew.
	static const ribi nsew[4];
	// The direction a building of layout 0..3 faces: south, east, north, west.
	static const ribi layout_to_ribi[4];

	// Tables indexed by a direction set 0..15.
	static const uint8 flags[16];
	// The opposite: a single direction its opposite, a straight itself, a bend
	// the opposite bend, three directions the missing one, all none, none all.
	static const ribi backwards[16];
	// The straight through a single direction or a straight; 0 otherwise.
	static const ribi doppelr[16];
	// Eight-way image number of a single direction or bend (south 0, west 1,
	// south-west 2, south-east 3, north 4, east 5, north-east 6, north-west 7).
	static const uint8 dirs[16];

	// Indexed by a slope 0..80: the direction towards which a straight slope
	// rises, 0 for every other slope.
	static const ribi from_hang[81];

	static bool is_single(ribi r) { return (flags[r & all] & single) != 0; }
	static bool is_straight(ribi r) { return (flags[r & all] & (straight_ns | straight_ew)) != 0; }

	// Straights and single directions: the two straights together cover all
	// four directions. Other sets: different ones whose difference is
	// divisible by 3 (so two different bends always count as perpendicular).
	static bool is_perpendicular(ribi x, ribi y);

	// The opposite of a single direction, by swapping the bit pairs.
	static ribi reverse_single(ribi r) { return (ribi)(((r >> 2) | (r << 2)) & all); }

	// A quarter turn of the map: every direction moves to the next one
	// clockwise (north to east, ..., west to north).
	static ribi rotate90(ribi r) { return (ribi)(((r << 1) | (r >> 3)) & all); }
};


// A tile's slope: the heights 0, 1 or 2 of its four corners above the tile's
// base height as the base-3 number sw * 1 + se * 3 + ne * 9 + nw * 27.
// Straight slopes are named by the side that is raised, which is the
// direction towards which they rise.
class slope_t
{
public:
	slope_t() = delete;

	typedef uint8 type;

	enum : uint8 {
		flat       = 0,
		southwest  = 1,   // the single corners raised by one
		southeast  = 3,
		northeast  = 9,
		northwest  = 27,
		south      = 4,   // the straight single slopes
		east       = 12,
		west       = 28,
		north      = 36,
		all_up_one = 40,  // every corner raised by one
		all_up_two = 80,  // every corner raised by two
		max_number = 80
	};

	// Bits of `flags`; the reduced slope is the slope lowered by its lowest
	// corner.
	enum : uint8 {
		doubles = 1,   // a corner lies two above the base
		way_ns  = 2,   // reduced slope flat, north or south: a north-south way fits
		way_ew  = 4,   // reduced slope flat, east or west
		single  = 8,   // reduced slope a straight single or double slope
		all_up  = 16   // every corner raised
	};

	// Indexed by a slope 0..80. Slopes 33 and 34 have no bit set, and 80 has
	// no `doubles` bit; what is built on slopes relies on exactly these values.
	static const uint8 flags[81];

	// Indexed by a direction set: the single slope rising towards a single
	// direction, flat for every other set.
	static const type from_ribi[16];

	// A quarter turn of the map: every corner height moves to the next corner
	// clockwise, so the north slope becomes the east slope.
	static type rotate90(type s) { return (type)(s / 3 + (s % 3) * 27); }
};


// The direction of a difference: west or east by the sign of x, plus north or
// south by the sign of y; (0, 0) gives none, a diagonal a bend.
// Inline: the route search's estimate asks it for nearly every new node.
inline ribi_t::ribi ribi_typ_intern(sint16 dx, sint16 dy)
{
	return (ribi_t::ribi)((dx < 0 ? ribi_t::west : dx > 0 ? ribi_t::east : ribi_t::none) |
		(dy < 0 ? ribi_t::north : dy > 0 ? ribi_t::south : ribi_t::none));
}
// The one-line helpers below are inline too: the route search's drivers
// ask them for every step they cost.
inline ribi_t::ribi ribi_type(const koord &d)
{
	return ribi_typ_intern(d.x, d.y);
}
ribi_t::ribi ribi_type(const koord3d &d);
// The direction towards which a straight slope rises; 0 for other slopes and
// for values above 80.
inline ribi_t::ribi ribi_type(slope_t::type slope)
{
	return slope <= slope_t::max_number ? ribi_t::from_hang[slope] : (ribi_t::ribi)ribi_t::none;
}

// The single slope rising towards a single direction.
inline slope_t::type slope_type(ribi_t::ribi r)
{
	return slope_t::from_ribi[r & ribi_t::all];
}
// The straight single slope rising towards a unit difference; flat for (0, 0)
// and for diagonals.
slope_t::type slope_type(const koord &d);

// 1 when the slope rises by one towards the direction, 2 when it rises by
// two, else 0. A set that is not a single direction has no rising slope, so
// the flat slope then gives 1.
uint8 get_sloping_upwards(slope_t::type slope, ribi_t::ribi r);

#endif
