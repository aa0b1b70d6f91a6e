// Anything that moves over tiles: heading, lane, steps within a tile, entering
// and leaving tiles, and the number of steps of a diagonal move.

#include "vehicle_base.h"

#include "../kelplan.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../dataobj/settings.h"
#include "../utils/log.h"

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


vehicle_base_t::vehicle_base_t() : obj_t()
{
	init_moving();
}


vehicle_base_t::vehicle_base_t(koord3d pos_) : obj_t(pos_)
{
	init_moving();
}


void vehicle_base_t::init_moving()
{
	heading = 0;
	draw_lane = 2;
	step_dx = 0;
	step_dy = 0;
	step_in_tile = 0;
	last_step = 255;
	heights = 0;
	set_flag(is_vehicle);
}


sint16 vehicle_base_t::get_hoff(sint16 raster_width) const
{
	const sint32 start = heights >> 4;
	const sint32 end = heights & 15;
	const sint32 h = -(sint32)raster_width * env_t::pak_tile_height_step * (end * step_in_tile + (256 - step_in_tile) * start);
	return (sint16)(h >> 9);
}


void vehicle_base_t::get_screen_offset(int &xoff, int &yoff, sint16 raster_width) const
{
	sint32 e = (sint32)raster_width * step_in_tile;
	if(step_dx != 0 && step_dy != 0) {
		e &= 0xFFFC00;
	}
	else {
		e = e * diagonal_multiplier / 1024;
	}
	xoff += (step_dx * e) >> 10;
	yoff += ((step_dy * e) >> 10) + get_hoff(raster_width) / 64;
}


void vehicle_base_t::enter_tile(grund_t *gr)
{
	if(gr == nullptr) {
		dbg->error("vehicle_base_t::enter_tile()", "'%s' new position (%i,%i,%i)!", get_name(), pos.x, pos.y, pos.z);
		planquadrat_t *plan = karte_t::world ? karte_t::world->access(pos.get_2d()) : nullptr;
		gr = plan ? plan->get_kartenboden() : nullptr;
		if(gr == nullptr) {
			return;
		}
		set_pos(gr->get_pos());
	}
	gr->obj_add(this);
}


void vehicle_base_t::leave_tile()
{
	if(get_flag(not_on_map) || karte_t::world == nullptr) {
		return;
	}
	karte_t *world = karte_t::world;
	planquadrat_t *plan = world->access(pos.get_2d());
	grund_t *gr = plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
	if(gr && gr->obj_remove(this)) {
		return;
	}
	dbg->error("vehicle_base_t::leave_tile()", "'typ %i' %p could not be removed from %d %d", (int)get_typ(), (void *)this,
		pos.x, pos.y);
	dbg->message("vehicle_base_t::leave_tile()", "checking all plan squares");
	auto remove_from = [this](planquadrat_t *square) {
		if(grund_t *holder = square->get_boden_von_obj(this)) {
			holder->obj_remove(this);
			dbg->warning("vehicle_base_t::leave_tile()", "removed vehicle typ %i (%p) from %d %d", (int)get_typ(),
				(void *)this, pos.x, pos.y);
			return true;
		}
		return false;
	};
	if(plan) {
		remove_from(plan);
		return;
	}
	bool found = false;
	const koord size = world->get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			found |= remove_from(world->access_nocheck(koord(x, y)));
		}
	}
	if(!found) {
		dbg->error("vehicle_base_t::leave_tile()", "'%s' %p was not found on any map square!", get_name(), (void *)this);
	}
}
