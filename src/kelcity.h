#ifndef KELCITY_H
#define KELCITY_H

#include "keltypes.h"

// A city: its buildings, roads, citizens and the rules by which it grows.
class stadt_t
{
public:
	// How much more a city prefers a building that shares cluster bits with
	// its neighbours (and how much less one that does not); from the city
	// rules.
	static sint32 cluster_factor;
};

#endif
