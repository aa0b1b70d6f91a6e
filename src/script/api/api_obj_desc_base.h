#ifndef SCRIPT_API_API_OBJ_DESC_BASE_H
#define SCRIPT_API_API_OBJ_DESC_BASE_H

// Descriptors handed to scripts by name. A descriptor script class carries
// its kind's look-up function as its type tag; an instance, created with a
// descriptor's name, holds the descriptor of that name (or none) as its
// native pointer. Descriptors live until the program ends, so instances
// own nothing.

#include "../api_param.h"

#include "../../descriptor/bridge_desc.h"
#include "../../descriptor/building_desc.h"
#include "../../descriptor/goods_desc.h"
#include "../../descriptor/obj_desc.h"
#include "../../descriptor/roadsign_desc.h"
#include "../../descriptor/tree_desc.h"
#include "../../descriptor/tunnel_desc.h"
#include "../../descriptor/vehicle_desc.h"
#include "../../descriptor/way_desc.h"

namespace script_api {

// From a name to the descriptor of one kind; null when there is none.
typedef const obj_named_desc_t *(*desc_lookup_t)(const char *name);

// Creates the class `name` derived from `base`, tagged with `lookup`, with
// the constructor taking a descriptor's name. The class stays open on top.
SQInteger begin_desc_class(HSQUIRRELVM vm, const char *name, const char *base, desc_lookup_t lookup);

// The constructor of every descriptor class.
SQInteger get_desc_pointer(HSQUIRRELVM vm);

// Whether a look-up function belongs to a descriptor class made so far.
bool is_registered_lookup(desc_lookup_t lookup);
uint32 get_registered_lookup_count();

// The descriptor held by the instance at `index` when its class (or a base)
// carries `tag`; null otherwise, raising "Expected instance of class %s.",
// or, for an instance of the class that holds none, "%s holds no
// descriptor" (a call on it fails with that text).
const obj_named_desc_t *get_desc_instance(HSQUIRRELVM vm, SQInteger index, SQUserPointer tag, const char *classname);

// The name a descriptor is known by to scripts and its registry: a bridge's
// own name (its cursor's), else the descriptor's name.
const char *get_desc_name(const obj_named_desc_t *desc);

// Constructs the class `classname` with the descriptor's name; null pushes
// null.
SQInteger push_desc(HSQUIRRELVM vm, const obj_named_desc_t *desc, const char *classname);

// The param of one descriptor kind D with its script class and look-up.
template<class D, const char *CLASSNAME, desc_lookup_t LOOKUP>
struct param_desc {
	static const D *get(HSQUIRRELVM vm, SQInteger index)
	{
		return static_cast<const D *>(get_desc_instance(vm, index, tag(), CLASSNAME));
	}
	static SQInteger push(HSQUIRRELVM vm, const D *desc) { return push_desc(vm, desc, CLASSNAME); }
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return CLASSNAME; }
	static desc_lookup_t getfunc() { return LOOKUP; }
	static SQUserPointer tag() { return reinterpret_cast<SQUserPointer>(LOOKUP); }
};

// The look-up functions of the kinds.
const obj_named_desc_t *lookup_tree(const char *name);
const obj_named_desc_t *lookup_building(const char *name);
const obj_named_desc_t *lookup_goods(const char *name);
const obj_named_desc_t *lookup_way(const char *name);
const obj_named_desc_t *lookup_vehicle(const char *name);
const obj_named_desc_t *lookup_tunnel(const char *name);
const obj_named_desc_t *lookup_bridge(const char *name);
const obj_named_desc_t *lookup_sign(const char *name);

extern const char tree_desc_x_name[];
extern const char building_desc_x_name[];
extern const char good_desc_x_name[];
extern const char way_desc_x_name[];
extern const char vehicle_desc_x_name[];
extern const char tunnel_desc_x_name[];
extern const char bridge_desc_x_name[];
extern const char sign_desc_x_name[];
extern const char obj_desc_x_name[];
extern const char obj_desc_time_x_name[];
extern const char obj_desc_transport_x_name[];

template<> struct param<const tree_desc_t *> : param_desc<tree_desc_t, tree_desc_x_name, &lookup_tree> {
};
template<> struct param<const building_desc_t *>
	: param_desc<building_desc_t, building_desc_x_name, &lookup_building> {
};
template<> struct param<const goods_desc_t *> : param_desc<goods_desc_t, good_desc_x_name, &lookup_goods> {
};
template<> struct param<const way_desc_t *> : param_desc<way_desc_t, way_desc_x_name, &lookup_way> {
};
template<> struct param<const vehicle_desc_t *>
	: param_desc<vehicle_desc_t, vehicle_desc_x_name, &lookup_vehicle> {
};
template<> struct param<const tunnel_desc_t *> : param_desc<tunnel_desc_t, tunnel_desc_x_name, &lookup_tunnel> {
};
template<> struct param<const bridge_desc_t *> : param_desc<bridge_desc_t, bridge_desc_x_name, &lookup_bridge> {
};
template<> struct param<const roadsign_desc_t *>
	: param_desc<roadsign_desc_t, sign_desc_x_name, &lookup_sign> {
};

// The base classes have tags of their own and no constructor; a derived
// kind's instance is accepted where they are expected.
template<class D, const char *CLASSNAME>
struct param_desc_base {
	static const D *get(HSQUIRRELVM vm, SQInteger index)
	{
		return static_cast<const D *>(get_desc_instance(vm, index, tag(), CLASSNAME));
	}
	static SQInteger push(HSQUIRRELVM vm, const D *desc) { return push_desc(vm, desc, CLASSNAME); }
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return CLASSNAME; }
	static SQUserPointer tag()
	{
		static const char unique = 0;
		return (SQUserPointer)&unique;
	}
};

template<> struct param<const obj_named_desc_t *> : param_desc_base<obj_named_desc_t, obj_desc_x_name> {
};
template<> struct param<obj_named_desc_t *> : param<const obj_named_desc_t *> {
};
template<> struct param<const obj_desc_timelined_t *>
	: param_desc_base<obj_desc_timelined_t, obj_desc_time_x_name> {
};
template<> struct param<const obj_desc_transport_related_t *>
	: param_desc_base<obj_desc_transport_related_t, obj_desc_transport_x_name> {
};

// The receiver of a const accessor bound as a member method.
template<> struct param<obj_desc_timelined_t *> : param<const obj_desc_timelined_t *> {
};
template<> struct param<obj_desc_transport_related_t *> : param<const obj_desc_transport_related_t *> {
};
template<> struct param<tree_desc_t *> : param<const tree_desc_t *> {
};
template<> struct param<building_desc_t *> : param<const building_desc_t *> {
};
template<> struct param<goods_desc_t *> : param<const goods_desc_t *> {
};
template<> struct param<way_desc_t *> : param<const way_desc_t *> {
};
template<> struct param<vehicle_desc_t *> : param<const vehicle_desc_t *> {
};
template<> struct param<tunnel_desc_t *> : param<const tunnel_desc_t *> {
};
template<> struct param<bridge_desc_t *> : param<const bridge_desc_t *> {
};
template<> struct param<roadsign_desc_t *> : param<const roadsign_desc_t *> {
};

// Building types cross as unsigned 16-bit numbers.
extern const char building_type_name[];
template<> struct param<building_desc_t::btype> {
	static building_desc_t::btype get(HSQUIRRELVM vm, SQInteger index)
	{
		return (building_desc_t::btype)(uint16)get_integer(vm, index);
	}
	static SQInteger push(HSQUIRRELVM vm, building_desc_t::btype t)
	{
		sq_pushinteger(vm, (uint16)t);
		return 1;
	}
	static const char *typemask() { return "i"; }
	static std::string squirrel_type() { return building_type_name; }
};

// A building tile is given to scripts as its building.
template<> struct param<const building_tile_desc_t *> {
	static SQInteger push(HSQUIRRELVM vm, const building_tile_desc_t *tile);
	static std::string squirrel_type() { return building_desc_x_name; }
};

} // namespace script_api

#endif
