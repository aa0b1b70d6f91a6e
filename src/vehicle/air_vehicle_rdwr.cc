// The aircraft's record inside its convoy's record ("aircraft_t"), and the
// choice of a stand-in kind for one the pakset no longer has.

#include "air_vehicle.h"

#include "../bauer/goods_manager.h"
#include "../bauer/vehikelbauer.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../utils/log.h"


air_vehicle_t::air_vehicle_t(loadsave_t *file, bool is_first, bool is_last) :
	vehicle_t()
{
	// The kind read last stands in for a following vehicle of a kind that
	// the pakset no longer has.
	static const vehicle_desc_t *last_desc = nullptr;
	runway_end_dir = ribi_t::none;
	departure_runway_end = koord3d(0, 0, 0);
	arrival_runway_end = koord3d(0, 0, 0);
	state = taxiing;
	flight_height = 0;
	desired_height = 0;
	stop_search_index = NO_INDEX;
	touchdown_index = NO_INDEX;
	takeoff_index = NO_INDEX;
	rdwr_from_convoi(file);
	if(!file->is_loading()) {
		return;
	}
	choose_stand_in_kind(last_desc, is_first, is_last, "aircraft_t::aircraft_t()", 101, 1000, 800, true);
}


void air_vehicle_t::rdwr_from_convoi(loadsave_t *file)
{
	file->start_tag("aircraft_t");
	vehicle_t::rdwr_from_convoi(file);
	if(file->is_loading()) {
		state = taxiing;
		flight_height = 0;
	}
	// A damaged file may hold any state: an unknown one gives no directions
	// and no tile, so the aircraft plans again instead of misbehaving.
	sint32 s = state;
	file->rdwr_long(s);
	state = (flight_state)s;
	file->rdwr_short(flight_height);
	file->rdwr_short(desired_height);
	file->rdwr_long(stop_search_index);
	file->rdwr_long(touchdown_index);
	file->rdwr_long(takeoff_index);
	file->end_tag("aircraft_t");
	// The flight height is kept in whole height levels.
	const sint32 H = env_t::pak_tile_height_step;
	if(H > 0) {
		flight_height = (sint16)(flight_height & -H);
	}
}


vehicle_t *air_vehicle_t::load_record(loadsave_t *file, bool is_first, bool is_last)
{
	return new air_vehicle_t(file, is_first, is_last);
}
