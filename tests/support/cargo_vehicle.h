#ifndef TESTS_SUPPORT_CARGO_VEHICLE_H
#define TESTS_SUPPORT_CARGO_VEHICLE_H

#include <initializer_list>

#include "kelware.h"
#include "tpl/slist_tpl.h"
#include "vehicle/vehicle.h"

// A rail car off the map whose packets a test hands it directly, as a stop
// would load them.
class cargo_vehicle_t : public vehicle_t
{
public:
	cargo_vehicle_t(const vehicle_desc_t *desc, player_t *owner) : vehicle_t(koord3d(0, 0, 0), desc, owner)
	{
		set_flag(obj_t::not_on_map);
	}

	typ get_typ() const override { return obj_t::rail_vehicle; }
	waytype_t get_waytype() const override { return track_wt; }
	bool can_enter_tile(const grund_t *, sint32 &, uint8) override { return true; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }

	void take(std::initializer_list<ware_t> packets)
	{
		slist_tpl<ware_t> load;
		for(const ware_t &p : packets) {
			load.append(p);
		}
		merge_loaded(load);
	}
};

#endif
