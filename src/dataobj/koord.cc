// Map coordinates: the direction constants, their record in savegames, their
// texts and random positions.

#include "koord.h"

#include <cstdio>

#include "../utils/kelrandom.h"
#include "loadsave.h"

// All constants are constant-initialised, so other files may use them during
// their own static initialisation.
constexpr koord koord::invalid(-1, -1);
constexpr koord koord::north(0, -1);
constexpr koord koord::east(1, 0);
constexpr koord koord::south(0, 1);
constexpr koord koord::west(-1, 0);

constexpr koord koord::nsew[4] = {
	koord(0, -1), koord(0, 1), koord(1, 0), koord(-1, 0)
};

constexpr koord koord::neighbours[8] = {
	koord(-1, -1), koord(-1, 0), koord(-1, 1), koord(0, 1),
	koord(1, 1), koord(1, 0), koord(1, -1), koord(0, -1)
};

constexpr koord koord::from_ribi[16] = {
	koord(0, 0),   // none
	koord(0, -1),  // north
	koord(1, 0),   // east
	koord(1, -1),  // north-east
	koord(0, 1),   // south
	koord(0, 0),   // north-south
	koord(1, 1),   // south-east
	koord(1, 0),   // north-south-east
	koord(-1, 0),  // west
	koord(-1, -1), // north-west
	koord(0, 0),   // east-west
	koord(0, -1),  // north-east-west
	koord(-1, 1),  // south-west
	koord(-1, 0),  // north-south-west
	koord(0, 1),   // south-east-west
	koord(0, 0)    // all
};

namespace {
constexpr koord O(0, 0), N(0, -1), E(1, 0), S(0, 1), W(-1, 0);
}

constexpr koord koord::from_hang[81] = {
	O, O, O, O, S, O, O, O, S,
	O, O, O, E, O, O, O, O, O,
	O, O, O, O, O, O, E, O, O,
	O, W, O, O, O, O, O, O, O,
	N, O, O, O, O, O, O, O, O,
	O, O, O, O, O, O, O, O, O,
	O, O, W, O, O, O, O, O, O,
	O, O, O, O, O, O, O, O, O,
	N, O, O, O, O, O, O, O, O
};

uint32 koord::locality_factor = 10000;


void koord::rdwr(loadsave_t *file)
{
	file->start_tag("koord");
	file->rdwr_short(x);
	file->rdwr_short(y);
	file->end_tag("koord");
}


const char *koord::get_str() const
{
	static char buffer[32];
	if(x == -1 && y == -1) {
		return "koord invalid";
	}
	snprintf(buffer, sizeof(buffer), "%i,%i", x, y);
	return buffer;
}


const char *koord::get_fullstr() const
{
	static char buffer[32];
	if(x == -1 && y == -1) {
		return "koord invalid";
	}
	snprintf(buffer, sizeof(buffer), "(%i,%i)", x, y);
	return buffer;
}


koord koord::koord_random(uint16 xrange, uint16 yrange)
{
	const sint16 rx = (sint16)kelrand(xrange);
	const sint16 ry = (sint16)kelrand(yrange);
	return koord(rx, ry);
}
