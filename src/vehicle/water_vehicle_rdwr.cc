// Reading a ship inside its convoy's record, with the choice of a stand-in
// kind for one the pakset no longer has.

#include "water_vehicle.h"

#include "../bauer/goods_manager.h"
#include "../bauer/vehikelbauer.h"
#include "../dataobj/loadsave.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../utils/log.h"


water_vehicle_t::water_vehicle_t(loadsave_t *file, bool is_first, bool is_last) :
	vehicle_t()
{
	// The kind read last stands in for a following vehicle of a kind that
	// the pakset no longer has.
	static const vehicle_desc_t *last_desc = nullptr;
	vehicle_t::rdwr_from_convoi(file);
	if(!file->is_loading()) {
		return;
	}
	const goods_desc_t *goods = cargo.empty() ? nullptr : cargo.front().get_desc();
	choose_stand_in_kind(last_desc, is_first, is_last, "water_behicle_t::water_behicle_t()", goods ? 30 : 0, 100, 40, false);
}


vehicle_t *water_vehicle_t::load_record(loadsave_t *file, bool is_first, bool is_last)
{
	return new water_vehicle_t(file, is_first, is_last);
}
