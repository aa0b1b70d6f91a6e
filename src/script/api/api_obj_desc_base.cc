// Descriptor script classes: the look-up of a descriptor by name for each
// kind, and the instances that hold a descriptor.

#include "api_obj_desc_base.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../bauer/brueckenbauer.h"
#include "../../bauer/goods_manager.h"
#include "../../bauer/hausbauer.h"
#include "../../bauer/tunnelbauer.h"
#include "../../bauer/vehikelbauer.h"
#include "../../bauer/wegbauer.h"
#include "../../obj/baum.h"
#include "../../obj/roadsign.h"
#include "../../tpl/vector_tpl.h"

namespace script_api {

const char tree_desc_x_name[] = "tree_desc_x";
const char building_desc_x_name[] = "building_desc_x";
const char good_desc_x_name[] = "good_desc_x";
const char way_desc_x_name[] = "way_desc_x";
const char vehicle_desc_x_name[] = "vehicle_desc_x";
const char tunnel_desc_x_name[] = "tunnel_desc_x";
const char bridge_desc_x_name[] = "bridge_desc_x";
const char sign_desc_x_name[] = "sign_desc_x";
const char obj_desc_x_name[] = "obj_desc_x";
const char obj_desc_time_x_name[] = "obj_desc_time_x";
const char obj_desc_transport_x_name[] = "obj_desc_transport_x";
const char building_type_name[] = "building_desc_x::building_type";

const obj_named_desc_t *lookup_tree(const char *name)
{
	return name ? baum_t::find_tree(name) : nullptr;
}

const obj_named_desc_t *lookup_building(const char *name)
{
	return name ? hausbauer_t::get_desc(name) : nullptr;
}

// Never null: unknown goods are the placeholder goods.
const obj_named_desc_t *lookup_goods(const char *name)
{
	return goods_manager_t::get_info(name ? name : "");
}

const obj_named_desc_t *lookup_way(const char *name)
{
	return name ? way_builder_t::get_desc(name, 0) : nullptr;
}

const obj_named_desc_t *lookup_vehicle(const char *name)
{
	return name ? vehicle_builder_t::get_info(name) : nullptr;
}

const obj_named_desc_t *lookup_tunnel(const char *name)
{
	return name ? tunnel_builder_t::get_desc(name) : nullptr;
}

const obj_named_desc_t *lookup_bridge(const char *name)
{
	return name ? bridge_builder_t::get_desc(name) : nullptr;
}

const obj_named_desc_t *lookup_sign(const char *name)
{
	return name ? roadsign_t::desc_table.get(name) : nullptr;
}

namespace {

// Shared by every script instance; a look-up function is entered once,
// with the name of its class.
vector_tpl<desc_lookup_t> registered_lookups;
vector_tpl<const char *> registered_class_names;

// The name of the descriptor class of the instance at `index`, or
// `fallback` when its class is not one.
const char *desc_class_name(HSQUIRRELVM vm, SQInteger index, const char *fallback)
{
	SQUserPointer tag = nullptr;
	if(SQ_SUCCEEDED(sq_getclass(vm, index))) {
		const bool tagged = SQ_SUCCEEDED(sq_gettypetag(vm, -1, &tag));
		sq_poptop(vm);
		const desc_lookup_t lookup = reinterpret_cast<desc_lookup_t>(tag);
		for(uint32 i = 0; tagged && i < registered_lookups.get_count(); i++) {
			if(registered_lookups[i] == lookup) {
				return registered_class_names[i];
			}
		}
	}
	return fallback ? fallback : "<unknown>";
}

} // namespace

bool is_registered_lookup(desc_lookup_t lookup)
{
	return lookup && registered_lookups.is_contained(lookup);
}

uint32 get_registered_lookup_count()
{
	return registered_lookups.get_count();
}

SQInteger begin_desc_class(HSQUIRRELVM vm, const char *name, const char *base, desc_lookup_t lookup)
{
	const SQInteger res = create_class(vm, name, base);
	sq_settypetag(vm, -1, reinterpret_cast<SQUserPointer>(lookup));
	if(!registered_lookups.is_contained(lookup)) {
		registered_lookups.append(lookup);
		// Class names are the program's own texts.
		registered_class_names.append(name);
	}
	register_function(vm, &get_desc_pointer, "constructor", 2, "xs");
	return res;
}

SQInteger get_desc_pointer(HSQUIRRELVM vm)
{
	// The tag of the class being constructed tells the kind.
	SQUserPointer tag = nullptr;
	if(SQ_FAILED(sq_getclass(vm, 1))) {
		return -1;
	}
	const bool tagged = SQ_SUCCEEDED(sq_gettypetag(vm, -1, &tag));
	sq_poptop(vm);
	desc_lookup_t lookup = reinterpret_cast<desc_lookup_t>(tag);
	if(!tagged || !is_registered_lookup(lookup)) {
		return -1;
	}
	const plainstring name = param<plainstring>::get(vm, 2);
	const obj_named_desc_t *desc = lookup(name.c_str());
	sq_setinstanceup(vm, 1, const_cast<obj_named_desc_t *>(desc));
	return 0;
}

const obj_named_desc_t *get_desc_instance(HSQUIRRELVM vm, SQInteger index, SQUserPointer tag, const char *classname)
{
	SQUserPointer up = nullptr;
	if(SQ_FAILED(sq_getinstanceup(vm, index, &up, tag))) {
		sq_raise_error(vm, "Expected instance of class %s.", classname ? classname : "<unknown>");
		return nullptr;
	}
	if(!up) {
		// Made from a name no descriptor has: every call on it fails with a
		// text of its own rather than a stale one.
		sq_raise_error(vm, "%s holds no descriptor", desc_class_name(vm, index, classname));
	}
	return static_cast<const obj_named_desc_t *>(up);
}

const char *get_desc_name(const obj_named_desc_t *desc)
{
	if(!desc) {
		return nullptr;
	}
	// Bridges are known by their cursor's name, which old paks carry alone.
	if(desc->get_node_type() == obj_bridge) {
		return static_cast<const bridge_desc_t *>(desc)->get_name();
	}
	return desc->get_name();
}

SQInteger push_desc(HSQUIRRELVM vm, const obj_named_desc_t *desc, const char *classname)
{
	const char *name = get_desc_name(desc);
	if(!name) {
		sq_pushnull(vm);
		return 1;
	}
	return push_instance(vm, classname, name);
}

SQInteger param<const building_tile_desc_t *>::push(HSQUIRRELVM vm, const building_tile_desc_t *tile)
{
	return param<const building_desc_t *>::push(vm, tile ? tile->get_desc() : nullptr);
}

} // namespace script_api
