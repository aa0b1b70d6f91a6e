// The ship of a company's convoy: which tiles it may use, its friction,
// the statistics it books on water ways and level crossings of water ways.

#include "water_vehicle.h"

#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../dataobj/crossing_logic.h"
#include "../dataobj/schedule.h"
#include "../utils/kelassert.h"

namespace {

// More objects than this on a tile: nothing more enters it.
constexpr uint8 MAX_OBJECTS_TO_ENTER = 251;

} // namespace


water_vehicle_t::water_vehicle_t(koord3d pos, const vehicle_desc_t *desc_, player_t *owner, convoi_t *cnv) :
	vehicle_t(pos, desc_, owner)
{
	convoy = cnv;
}


schedule_t *water_vehicle_t::generate_new_schedule() const
{
	return new ship_schedule_t();
}


bool water_vehicle_t::check_next_tile(const grund_t *gr) const
{
	if(gr->is_water()) {
		return true;
	}
	const weg_t *w = gr->get_weg(water_wt);
	return w != nullptr && w->get_max_speed() != 0;
}


bool water_vehicle_t::can_enter_tile(const grund_t *gr, sint32 &restart_speed, uint8)
{
	restart_speed = -1;
	if(!leading) {
		return true;
	}
	KEL_ASSERT(gr != nullptr, "gr");
	if(gr->obj_count() > MAX_OBJECTS_TO_ENTER) {
		return false;
	}
	const weg_t *w = gr->get_weg(water_wt);
	if(w == nullptr) {
		// Open water: ships pass each other freely.
		return true;
	}
	if(w->is_crossing()) {
		crossing_logic_t *logic = crossing_logic_on(gr);
		if(logic && !logic->request_crossing(this)) {
			restart_speed = 0;
			return false;
		}
	}
	return true;
}


void water_vehicle_t::calc_friction(const grund_t *gr)
{
	const bool sloped = gr && gr->get_weg_hang() != slope_t::flat;
	friction = sloped ? FRICTION_SLOPED : FRICTION_FLAT;
	if(heading != prev_heading) {
		friction = (sint16)(friction * 2);
	}
}


void water_vehicle_t::enter_tile(grund_t *gr)
{
	vehicle_t::enter_tile(gr);
	weg_t *w = gr ? gr->get_weg(water_wt) : nullptr;
	if(w) {
		w->book(cargo_amount, WAY_STAT_FREIGHT);
		if(leading) {
			w->book(1, WAY_STAT_CONVOYS);
		}
	}
}
