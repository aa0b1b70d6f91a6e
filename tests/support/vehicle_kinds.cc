/*
 * Builds a small pakset for tests from generated nodes, and supplies vehicles that work without
 * the program's own vehicle classes. vehicle_kinds_t fills global registries when made and empties
 * the vehicles and goods when destroyed, so descriptors from get() are good only while it lives.
 * kind_vehicle_loaders_t swaps the record loaders, which are global too, so that load_kind_vehicle
 * makes the vehicles of a convoy record.
 */
#include "support/vehicle_kinds.h"

#include "vehicle/air_vehicle.h"
#include "vehicle/rail_vehicle.h"
#include "vehicle/road_vehicle.h"
#include "vehicle/water_vehicle.h"

#include <gtest/gtest.h>

#include "bauer/goods_manager.h"
#include "bauer/vehikelbauer.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/vehicle_desc.h"
#include "support/goods_fixture.h"
#include "support/grounds_fixture.h"
#include "support/pak_loading.h"
#include "support/skins_fixture.h"
#include "support/way_paks.h"


vehicle_kinds_t::vehicle_kinds_t(const std::vector<pak_vehicle_t> &kinds)
{
	vehicle_builder_t::reset();
	clear_pakset_info();
	// The grounds first: reading them gives up an earlier test's texture
	// numbers, which the vehicles' pictures read before could lie among.
	load_required_grounds();
	load_required_goods();
	std::vector<pak_node_t> nodes;
	for(const pak_vehicle_t &v : kinds) {
		nodes.push_back(pak_vehicle_node(v));
	}
	read_pak_nodes(dir, std::move(nodes), "vehicles.pak");
	load_required_skins();
	load_required_road();
	// Comes last, since the completion needs the goods, skins, grounds and road read above.
	obj_reader_t::finish_loading();
}


vehicle_kinds_t::~vehicle_kinds_t()
{
	vehicle_builder_t::reset();
	goods_manager_t::reset();
	clear_pakset_info();
}


const vehicle_desc_t *vehicle_kinds_t::get(const char *name) const
{
	const vehicle_desc_t *d = vehicle_builder_t::get_info(name);
	// EXPECT_NE does not stop the test, so an unknown name still returns null to the caller.
	EXPECT_NE(d, nullptr) << name;
	return d;
}


pak_vehicle_t plain_vehicle_kind(const char *name, uint8 wt)
{
	pak_vehicle_t v;
	v.name = name;
	v.waytype = wt;
	v.freight = "None";
	return v;
}


kind_vehicle_t::kind_vehicle_t(const vehicle_desc_t *desc_, player_t *owner) :
	vehicle_t(koord3d(0, 0, 0), desc_, owner)
{
	// Not placed on any tile.
	set_flag(obj_t::not_on_map);
}


obj_t::typ kind_vehicle_t::get_typ() const
{
	// Waytypes not listed count as rail, invalid_wt among them, so a vehicle without a descriptor
	// reports rail_vehicle.
	switch(get_waytype()) {
		case road_wt: return obj_t::road_vehicle;
		case water_wt: return obj_t::water_vehicle;
		case air_wt: return obj_t::air_vehicle;
		default: return obj_t::rail_vehicle;
	}
}


waytype_t kind_vehicle_t::get_waytype() const
{
	// desc is null when load_kind_vehicle has just made the vehicle and not yet read its record.
	return desc ? desc->get_waytype() : invalid_wt;
}


namespace {

const obj_t::typ kind_types[] = { obj_t::road_vehicle, obj_t::rail_vehicle, obj_t::water_vehicle, obj_t::air_vehicle };

vehicle_t *load_kind_vehicle(loadsave_t *file, bool, bool)
{
	kind_vehicle_t *v = new kind_vehicle_t(nullptr);
	v->rdwr_from_convoi(file);
	return v;
}

}


kind_vehicle_loaders_t::kind_vehicle_loaders_t()
{
	for(obj_t::typ t : kind_types) {
		vehicle_t::set_record_loader(t, &load_kind_vehicle);
	}
}


kind_vehicle_loaders_t::~kind_vehicle_loaders_t()
{
	// Back to the program's own classes.
	for(obj_t::typ t : kind_types) {
		// Rail has no branch below, so this loop sets its loader to null; the rail registration
		// must therefore follow the loop, or it would be overwritten.
		vehicle_t::record_loader_t own = nullptr;
		if(t == obj_t::road_vehicle) {
			own = &road_vehicle_t::load_record;
		}
		else if(t == obj_t::water_vehicle) {
			own = &water_vehicle_t::load_record;
		}
		else if(t == obj_t::air_vehicle) {
			own = &air_vehicle_t::load_record;
		}
		vehicle_t::set_record_loader(t, own);
	}
	rail_vehicle_t::register_record_loaders();
}
