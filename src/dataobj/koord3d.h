#ifndef DATAOBJ_KOORD3D_H
#define DATAOBJ_KOORD3D_H

// The 3D ground position, a tile and a height level. It is packed into 5
// bytes, and koord3d::invalid survives rotation.

#include "../keltypes.h"
#include "../tpl/vector_tpl.h"
#include "koord.h"
#include "ribi.h"

class loadsave_t;

// The position of a ground: a tile and a height level. Packed (5 bytes),
// since routes and planned ways hold many of them.
class __attribute__((packed)) koord3d
{
public:
	sint16 x;
	sint16 y;
	sint8 z;

	constexpr koord3d() : x(0), y(0), z(0) {}
	constexpr koord3d(sint16 x_, sint16 y_, sint8 z_) : x(x_), y(y_), z(z_) {}
	constexpr koord3d(koord xy, sint8 z_) : x(xy.x), y(xy.y), z(z_) {}

	static const koord3d invalid;  // (-1, -1, -1)

	koord get_2d() const { return koord(x, y); }

	// A quarter turn on a map whose y size is y_size: (x, y) becomes
	// (y_size - y, x), z stays. The invalid position stays invalid, so that
	// rotating the map keeps "no position" markers intact.
	void rotate90(sint16 y_size);

	// Inside a "koord3d" tag: x and y as 16-bit numbers, then z as a byte.
	// Files up to version 99004 hold a 16-bit height of 16 per level instead
	// (-1 for none); heights of files up to version 112006 are scaled by the
	// pakset's height conversion factor when read.
	void rdwr(loadsave_t *file);

	// "koord3d invalid" when x, y and z are all -1, else "x,y,z". A static
	// buffer that the next call overwrites.
	const char *get_str() const;
	// The same as "(x,y,z)".
	const char *get_fullstr() const;

	bool operator==(const koord3d &other) const { return x == other.x && y == other.y && z == other.z; }
	bool operator!=(const koord3d &other) const { return !(*this == other); }

	koord3d operator+(const koord3d &other) const
	{
		return koord3d((sint16)(x + other.x), (sint16)(y + other.y), (sint8)(z + other.z));
	}
	koord3d operator-(const koord3d &other) const
	{
		return koord3d((sint16)(x - other.x), (sint16)(y - other.y), (sint8)(z - other.z));
	}
	koord3d operator+(const koord &other) const { return koord3d((sint16)(x + other.x), (sint16)(y + other.y), z); }
	koord3d operator-(const koord &other) const { return koord3d((sint16)(x - other.x), (sint16)(y - other.y), z); }
};


// A route or a planned way.
class koord3d_vector_t : public vector_tpl<koord3d>
{
public:
	// The directions from point i towards its predecessor and its successor
	// (those that exist), by the x and y difference; z is ignored. An i
	// outside the vector is the vector's fatal index error.
	ribi_t::ribi get_ribi(uint32 i) const;
	// The same, but a neighbour counts only when it is an adjacent tile.
	ribi_t::ribi get_short_ribi(uint32 i) const;

	void rotate90(sint16 y_size);
};

#endif
