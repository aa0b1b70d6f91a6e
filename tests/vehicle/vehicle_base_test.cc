#include "vehicle/vehicle_base.h"

#include <gtest/gtest.h>

TEST(VehicleBase, DiagonalStepsOfAMultiplier)
{
	const uint16 multiplier = vehicle_base_t::diagonal_multiplier;
	const uint8 steps = vehicle_base_t::diagonal_vehicle_steps_per_tile;
	const uint8 old_steps = vehicle_base_t::old_diagonal_vehicle_steps_per_tile;

	const struct { uint32 multiplier; uint8 steps; } cases[] = {
		{ 724, 181 },
		{ 1024, 128 },
		{ 513, 255 },
		{ 65535, 2 },
		// Step counts that would not fit their 8 bits, and no multiplier at
		// all (a damaged pakset or savegame), give the longest diagonal.
		{ 512, 255 },
		{ 1, 255 },
		{ 0, 255 },
	};
	for(const auto &c : cases) {
		vehicle_base_t::set_diagonal_multiplier(c.multiplier, 1024);
		EXPECT_EQ(vehicle_base_t::diagonal_vehicle_steps_per_tile, c.steps) << c.multiplier;
		EXPECT_EQ(vehicle_base_t::old_diagonal_vehicle_steps_per_tile, 128);
		vehicle_base_t::set_diagonal_multiplier(724, c.multiplier);
		EXPECT_EQ(vehicle_base_t::old_diagonal_vehicle_steps_per_tile, c.steps) << c.multiplier;
		EXPECT_EQ(vehicle_base_t::diagonal_multiplier, 724);
	}

	vehicle_base_t::diagonal_multiplier = multiplier;
	vehicle_base_t::diagonal_vehicle_steps_per_tile = steps;
	vehicle_base_t::old_diagonal_vehicle_steps_per_tile = old_steps;
}
