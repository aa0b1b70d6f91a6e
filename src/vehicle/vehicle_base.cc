#include "vehicle_base.h"

#include "../dataobj/settings.h"

uint16 vehicle_base_t::diagonal_multiplier = 724;
uint8 vehicle_base_t::diagonal_vehicle_steps_per_tile = 181;
uint8 vehicle_base_t::old_diagonal_vehicle_steps_per_tile = 128;

namespace {

uint8 diagonal_steps(uint32 multiplier)
{
	if(multiplier == 0) {
		return 255;
	}
	const uint32 steps = 130560 / multiplier + 1;
	return steps > 255 ? 255 : (uint8)steps;
}

// Reading or writing the game settings hands their multipliers to the
// vehicles.
struct settings_hook_t
{
	settings_hook_t() { settings_t::on_diagonal_multiplier = &vehicle_base_t::set_diagonal_multiplier; }
};
const settings_hook_t settings_hook;

}

void vehicle_base_t::set_diagonal_multiplier(uint32 multiplier, uint32 old_multiplier)
{
	diagonal_multiplier = (uint16)multiplier;
	diagonal_vehicle_steps_per_tile = diagonal_steps(multiplier);
	old_diagonal_vehicle_steps_per_tile = diagonal_steps(old_multiplier);
}
