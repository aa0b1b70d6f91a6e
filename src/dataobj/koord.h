#ifndef DATAOBJ_KOORD_H
#define DATAOBJ_KOORD_H

// The 2D tile coordinate and its direction tables. x grows towards the
// east, y towards the south.

#include "../keltypes.h"

class loadsave_t;

// A tile coordinate: x grows towards the east, y towards the south.
class koord
{
public:
	sint16 x;
	sint16 y;

	constexpr koord() : x(0), y(0) {}
	constexpr koord(sint16 x_, sint16 y_) : x(x_), y(y_) {}

	static const koord invalid;  // (-1, -1)
	static const koord north;    // (0, -1)
	static const koord east;     // (1, 0)
	static const koord south;    // (0, 1)
	static const koord west;     // (-1, 0)

	// The four neighbours: north, south, east, west.
	static const koord nsew[4];
	// The eight surrounding offsets, going round from the north-west corner
	// down the west side: (-1,-1), (-1,0), (-1,1), (0,1), (1,1), (1,0),
	// (1,-1), (0,-1).
	static const koord neighbours[8];
	// Indexed by a direction set: the sum of the unit offsets of its
	// directions (a bend gives the diagonal, opposite directions cancel).
	static const koord from_ribi[16];
	// Indexed by a slope 0..80: the unit offset towards which a straight slope
	// rises, (0, 0) for every other slope.
	static const koord from_hang[81];

	// Weighs distances between places for cities and factories; set by the
	// world from the game settings of the current year.
	static uint32 locality_factor;

	// Inside a "koord" tag: x, then y, each as a 16-bit number.
	void rdwr(loadsave_t *file);

	// "koord invalid" for (-1, -1), else "x,y". A static buffer that the next
	// call overwrites.
	const char *get_str() const;
	// The same as "(x,y)".
	const char *get_fullstr() const;

	// A random tile of the synchronised generator: x below xrange is drawn
	// first, then y below yrange.
	static koord koord_random(uint16 xrange, uint16 yrange);

	bool operator==(const koord &other) const { return x == other.x && y == other.y; }
	bool operator!=(const koord &other) const { return !(*this == other); }

	koord &operator+=(const koord &other)
	{
		x += other.x;
		y += other.y;
		return *this;
	}
	koord &operator-=(const koord &other)
	{
		x -= other.x;
		y -= other.y;
		return *this;
	}
	koord operator-() const { return koord((sint16)-x, (sint16)-y); }
};

inline koord operator+(koord a, const koord &b) { return a += b; }
inline koord operator-(koord a, const koord &b) { return a -= b; }

#endif
