#ifndef VEHICLE_VEHICLE_BASE_H
#define VEHICLE_VEHICLE_BASE_H

#include "../keltypes.h"

// The base of everything that moves over the map tile by tile.
//
// A straight move across a tile takes 256 steps; a diagonal move takes
// diagonal_vehicle_steps_per_tile steps, derived from the pakset's diagonal
// multiplier.
class vehicle_base_t
{
public:
	// Screen length of a diagonal step relative to a straight one, in 1/1024
	// (724 is about 1024 / sqrt(2)).
	static uint16 diagonal_multiplier;
	// Steps of a diagonal move: 130560 / diagonal_multiplier + 1.
	static uint8 diagonal_vehicle_steps_per_tile;
	// The same for the multiplier with which a loaded savegame was written,
	// so that its vehicles can be realigned.
	static uint8 old_diagonal_vehicle_steps_per_tile;

	// Sets the multiplier of all vehicles and the one of the game being
	// loaded. A step count that would not fit its 8 bits (a multiplier below
	// 514, or 0) is held at 255.
	static void set_diagonal_multiplier(uint32 multiplier, uint32 old_multiplier);
};

#endif
