#ifndef DATAOBJ_KOORD_H
#define DATAOBJ_KOORD_H

#include "../keltypes.h"

// A tile coordinate: x grows towards the east, y towards the south.
class koord
{
public:
	sint16 x;
	sint16 y;

	koord() : x(0), y(0) {}
	koord(sint16 x_, sint16 y_) : x(x_), y(y_) {}

	bool operator==(const koord &other) const { return x == other.x && y == other.y; }
};

#endif
