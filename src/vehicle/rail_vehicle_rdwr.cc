// Rail vehicles read from a convoy's or depot's record, with the
// replacement of a kind the pakset lacks.

#include "rail_vehicle.h"

#include "../bauer/goods_manager.h"
#include "../dataobj/loadsave.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../kelware.h"
#include "../utils/log.h"

namespace {

vehicle_t *load_rail(loadsave_t *file, bool is_first, bool is_last)
{
	return new rail_vehicle_t(file, is_first, is_last);
}

vehicle_t *load_monorail(loadsave_t *file, bool is_first, bool is_last)
{
	return new monorail_vehicle_t(file, is_first, is_last);
}

vehicle_t *load_maglev(loadsave_t *file, bool is_first, bool is_last)
{
	return new maglev_vehicle_t(file, is_first, is_last);
}

vehicle_t *load_narrowgauge(loadsave_t *file, bool is_first, bool is_last)
{
	return new narrowgauge_vehicle_t(file, is_first, is_last);
}

// Whether a kind may follow a vehicle of its own kind and, for the last
// vehicle, end a convoy.
bool may_repeat(const vehicle_desc_t *d, bool is_last)
{
	bool follows_itself = d->get_leader_count() == 0;
	for(uint8 i = 0; !follows_itself && i < d->get_leader_count(); i++) {
		follows_itself = d->get_leader(i) == d;
	}
	const bool may_end = !is_last || d->get_trailer_count() == 0 || d->get_trailer(0) == nullptr;
	return follows_itself && may_end;
}

} // namespace


rail_vehicle_t::rail_vehicle_t(loadsave_t *file, bool is_first, bool is_last) : vehicle_t()
{
	// The kind of the vehicle read last: a wagon without a kind most likely
	// is another of those before it.
	static const vehicle_desc_t *last_desc = nullptr;

	rdwr_from_convoi(file);
	if(!file->is_loading()) {
		return;
	}
	if(is_first) {
		last_desc = nullptr;
	}
	if(desc == nullptr) {
		const ware_t *first = cargo.empty() ? nullptr : &cargo.front();
		const bool engine = is_first || first == nullptr || (first->get_menge() == 0 && first->get_desc() == goods_manager_t::none);
		const goods_desc_t *goods = first && first->get_desc() ? first->get_desc() : goods_manager_t::none;
		const char *goods_name = goods ? goods->get_name() : "None";
		dbg->warning("rail_vehicle_t::rail_vehicle_t()", "try to find a fitting vehicle for %s.", engine ? "engine" : goods_name);
		if(last_desc && may_repeat(last_desc, is_last) && last_desc->get_freight_type() == goods) {
			desc = last_desc;
		}
		if(desc) {
			dbg->message("rail_vehicle_t::rail_vehicle_t()", "replaced by %s", desc->get_name());
			calc_image();
		}
		else {
			// No kind of the pakset is known to fit; the convoy's record
			// handles a vehicle without one.
			dbg->error("rail_vehicle_t::rail_vehicle_t()", "no matching desc found for %s!", goods_name);
		}
		if(first && first->get_menge() == 0) {
			cargo.remove_first();
		}
	}
	if(desc) {
		last_desc = desc;
	}
}


void rail_vehicle_t::register_record_loaders()
{
	vehicle_t::set_record_loader(obj_t::rail_vehicle, &load_rail);
	vehicle_t::set_record_loader(obj_t::monorail_vehicle, &load_monorail);
	vehicle_t::set_record_loader(obj_t::maglev_vehicle, &load_maglev);
	vehicle_t::set_record_loader(obj_t::narrowgauge_vehicle, &load_narrowgauge);
}
