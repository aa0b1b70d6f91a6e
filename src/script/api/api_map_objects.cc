// The script classes of map objects: map_object_x and its kind classes
// tree_x, building_x, depot_x, way_x, label_x and sign_x.

#include "api_map_objects.h"

#include "api.h"
#include "api_depot_label.h"
#include "api_obj_desc_base.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../boden/grund.h"
#include "../../boden/wege/weg.h"
#include "../../descriptor/roadsign_desc.h"
#include "../../kelcity.h"
#include "../../keldepot.h"
#include "../../kelfab.h"
#include "../../kelworld.h"
#include "../../obj/baum.h"
#include "../../obj/gebaeude.h"
#include "../../obj/label.h"
#include "../../obj/roadsign.h"
#include "../../obj/signal.h"
#include "../../player/kelplay.h"
#include "../../utils/kelassert.h"

namespace script_api {

const char obj_t_tag[256] = {};

namespace {

// What an instance holds: the object and the type id it had when bound.
// A null object means the instance found it gone once and stays stale.
struct obj_ref_t {
	obj_t *obj;
	sint16 type;
};

SQInteger release_obj_ref(SQUserPointer p, SQInteger)
{
	delete static_cast<obj_ref_t *>(p);
	return 1;
}

// The reference of the instance at `index`, when it is one of ours; other
// constructors may have been called on the instance and left their own
// data, which is never read as a reference.
obj_ref_t *get_ref(HSQUIRRELVM vm, SQInteger index)
{
	SQUserPointer up = nullptr;
	if(SQ_FAILED(sq_getinstanceup(vm, index, &up, nullptr)) || !up) {
		return nullptr;
	}
	return sq_getreleasehook(vm, index) == &release_obj_ref ? static_cast<obj_ref_t *>(up) : nullptr;
}

// The reference of the instance at `index`, made when it has none.
obj_ref_t *make_ref(HSQUIRRELVM vm, SQInteger index)
{
	if(obj_ref_t *ref = get_ref(vm, index)) {
		return ref;
	}
	SQUserPointer up = nullptr;
	sq_getinstanceup(vm, index, &up, nullptr);
	if(up) {
		// Whatever another class's constructor left there is released by
		// its own hook before the instance takes ours.
		if(SQRELEASEHOOK hook = sq_getreleasehook(vm, index)) {
			hook(up, 0);
		}
	}
	obj_ref_t *ref = new obj_ref_t{nullptr, -1};
	sq_setinstanceup(vm, index, ref);
	sq_setreleasehook(vm, index, &release_obj_ref);
	return ref;
}

// Whether the class of the instance at `index`, or a base, is a map-object
// class.
bool is_map_object_instance(HSQUIRRELVM vm, SQInteger index)
{
	const SQInteger top = sq_gettop(vm);
	if(SQ_FAILED(sq_getclass(vm, index))) {
		sq_settop(vm, top);
		return false;
	}
	bool found = false;
	while(!found && sq_gettype(vm, -1) == OT_CLASS) {
		SQUserPointer tag = nullptr;
		if(SQ_SUCCEEDED(sq_gettypetag(vm, -1, &tag))) {
			const char *t = static_cast<const char *>(tag);
			found = t >= obj_t_tag && t < obj_t_tag + sizeof(obj_t_tag);
		}
		if(!found) {
			sq_getbase(vm, -1);
			sq_remove(vm, -2);
		}
	}
	sq_settop(vm, top);
	return found;
}

bool is_depot_type(sint16 t)
{
	switch(t) {
		case obj_t::bahndepot:
		case obj_t::strassendepot:
		case obj_t::schiffdepot:
		case obj_t::airdepot:
		case obj_t::monoraildepot:
		case obj_t::tramdepot:
		case obj_t::maglevdepot:
		case obj_t::narrowgaugedepot: return true;
		default: return false;
	}
}

// Whether an object of type id `t` is of the native class that type id
// `bound` stands for (0: obj_t itself).
bool type_fits(uint8 bound, sint16 t)
{
	switch(bound) {
		case 0: return true;
		case obj_t::gebaeude: return t == obj_t::gebaeude || is_depot_type(t);
		case any_depot_type: return is_depot_type(t);
		case obj_t::roadsign: return t == obj_t::roadsign || t == obj_t::signal;
		case obj_t::bahndepot:
			return t == obj_t::bahndepot || t == obj_t::monoraildepot || t == obj_t::tramdepot
				|| t == obj_t::maglevdepot || t == obj_t::narrowgaugedepot;
		default: return t == bound;
	}
}

// The ground at a world position: on the map, of that height.
grund_t *ground_at(const koord3d &pos)
{
	return karte_t::world && pos != koord3d::invalid ? karte_t::world->lookup(pos) : nullptr;
}

// The object a constructor binds for a type id.
obj_t *find_object(const grund_t *gr, uint8 type)
{
	if(type == obj_t::signal || type == obj_t::roadsign) {
		// Road signs before signals.
		if(obj_t *sign = gr->suche_obj(obj_t::roadsign)) {
			return sign;
		}
		return gr->suche_obj(obj_t::signal);
	}
	if(type == any_depot_type) {
		return gr->get_depot();
	}
	return gr->suche_obj((obj_t::typ)type);
}

void set_slot(HSQUIRRELVM vm, SQInteger index, const char *key, SQInteger value)
{
	const SQInteger top = sq_gettop(vm);
	sq_pushstring(vm, key, -1);
	sq_pushinteger(vm, value);
	// A slot the instance lacks is skipped.
	sq_set(vm, index);
	sq_settop(vm, top);
}

const char no_object_text[] = "No object of requested type on tile (or no tile at this position)";

// A method on an instance without object fails with this text rather than
// with whatever error an earlier call left behind.
obj_t *gone(HSQUIRRELVM vm)
{
	sq_raise_error(vm, "%s", no_object_text);
	return nullptr;
}

// The constructor of map_object_x(x, y, z, type) and of the kind classes
// (x, y, z) with the kind's type id bound: either way the type is the fifth
// value on the stack.
SQInteger exp_obj_pos_constructor(HSQUIRRELVM vm)
{
	if(!is_map_object_instance(vm, 1)) {
		return sq_raise_error(vm, "the object is not a map object");
	}
	const sint16 x = param<sint16>::get(vm, 2);
	const sint16 y = param<sint16>::get(vm, 3);
	const sint8 z = (sint8)param<sint16>::get(vm, 4);
	set_slot(vm, 1, "x", x);
	set_slot(vm, 1, "y", y);
	set_slot(vm, 1, "z", z);
	koord k(x, y);
	coordinate_transform_t::koord_sq2w(k);
	const uint8 type = param<uint8>::get(vm, 5);
	const grund_t *gr = ground_at(koord3d(k, z));
	obj_t *obj = gr ? find_object(gr, type) : nullptr;
	if(!obj) {
		// An instance made again keeps no object it had before.
		if(obj_ref_t *ref = get_ref(vm, 1)) {
			ref->obj = nullptr;
		}
		return sq_raise_error(vm, "%s", no_object_text);
	}
	obj_ref_t *ref = make_ref(vm, 1);
	ref->obj = obj;
	ref->type = obj->get_typ();
	return 0;
}

} // namespace

obj_t *get_map_object(HSQUIRRELVM vm, SQInteger index, uint8 bound)
{
	const SQUserPointer tag = obj_type_tag(bound);
	SQUserPointer up = nullptr;
	if(SQ_FAILED(sq_getinstanceup(vm, index, &up, tag))) {
		return nullptr;
	}
	obj_ref_t *ref = get_ref(vm, index);
	if(!ref || !ref->obj) {
		return gone(vm);
	}
	const grund_t *gr = ground_at(param<koord3d>::get(vm, index));
	// Only an object still in the list is touched: a pointer that is not
	// there may point at freed memory. A block of the node pool reused by
	// an object of another kind on the same ground is told by its type;
	// and an instance is never read as a class its object is not of (a
	// constructor of one class called on an instance of another).
	if(gr && gr->obj_ist_da(ref->obj) && ref->obj->get_typ() == ref->type && type_fits(bound, ref->type)) {
		return ref->obj;
	}
	ref->obj = nullptr;
	return gone(vm);
}

SQInteger push_map_object(HSQUIRRELVM vm, obj_t *obj, const char *classname, bool with_type)
{
	koord k = obj->get_pos().get_2d();
	coordinate_transform_t::koord_w2sq(k);
	const sint16 z = obj->get_pos().z;
	const SQInteger res = with_type ? push_instance(vm, classname, k.x, k.y, z, (uint8)obj->get_typ())
	                                : push_instance(vm, classname, k.x, k.y, z);
	if(res != 1) {
		return -1;
	}
	// The constructor found the first object of the type; the instance
	// stands for this one (the third tree of a tile, say).
	if(obj_ref_t *ref = get_ref(vm, -1)) {
		ref->obj = obj;
		ref->type = obj->get_typ();
		return 1;
	}
	sq_poptop(vm);
	return -1;
}

bool push_type_fits(uint8 objtype, const obj_t *obj)
{
	const obj_t::typ t = obj->get_typ();
	if(t == (obj_t::typ)objtype) {
		return true;
	}
	// A depot handed over as a building or as any depot, or a signal as a
	// sign, is pushed as its own kind; anything else breaks the caller.
	KEL_ASSERT(type_fits(objtype, t), "bind_code<D>::objtype == obj->get_typ()");
	return false;
}

obj_t *param<obj_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	return get_map_object(vm, index, 0);
}

SQInteger param<obj_t *>::push(HSQUIRRELVM vm, obj_t *obj)
{
	if(!obj) {
		sq_pushnull(vm);
		return 1;
	}
	switch(obj->get_typ()) {
		case obj_t::baum: return param<baum_t *>::push(vm, static_cast<baum_t *>(obj));
		case obj_t::gebaeude: return param<gebaeude_t *>::push(vm, static_cast<gebaeude_t *>(obj));
		case obj_t::signal: return param<signal_t *>::push(vm, static_cast<signal_t *>(obj));
		case obj_t::roadsign: return param<roadsign_t *>::push(vm, static_cast<roadsign_t *>(obj));
		case obj_t::bahndepot: return param<bahndepot_t *>::push(vm, static_cast<bahndepot_t *>(obj));
		case obj_t::strassendepot: return param<strassendepot_t *>::push(vm, static_cast<strassendepot_t *>(obj));
		case obj_t::schiffdepot: return param<schiffdepot_t *>::push(vm, static_cast<schiffdepot_t *>(obj));
		case obj_t::airdepot: return param<airdepot_t *>::push(vm, static_cast<airdepot_t *>(obj));
		case obj_t::monoraildepot: return param<monoraildepot_t *>::push(vm, static_cast<monoraildepot_t *>(obj));
		case obj_t::tramdepot: return param<tramdepot_t *>::push(vm, static_cast<tramdepot_t *>(obj));
		case obj_t::maglevdepot: return param<maglevdepot_t *>::push(vm, static_cast<maglevdepot_t *>(obj));
		case obj_t::narrowgaugedepot:
			return param<narrowgaugedepot_t *>::push(vm, static_cast<narrowgaugedepot_t *>(obj));
		case obj_t::way: return param<weg_t *>::push(vm, static_cast<weg_t *>(obj));
		case obj_t::label: return param<label_t *>::push(vm, static_cast<label_t *>(obj));
		default: return push_map_object(vm, obj, bind_code<obj_t>::classname(), true);
	}
}

gebaeude_t *param<gebaeude_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	return access_objs<gebaeude_t>::get_by_pos(vm, index);
}

SQInteger param<gebaeude_t *>::push(HSQUIRRELVM vm, gebaeude_t *obj)
{
	return access_objs<gebaeude_t>::push_with_pos(vm, obj);
}

SQInteger begin_obj_class_tagged(HSQUIRRELVM vm, const char *name, const char *base, uint8 objtype)
{
	const SQInteger res = create_class(vm, name, base);
	sq_settypetag(vm, -1, obj_type_tag(objtype));
	sq_pushstring(vm, "constructor", -1);
	sq_pushinteger(vm, objtype);
	sq_newclosure(vm, &exp_obj_pos_constructor, 1);
	sq_setnativeclosurename(vm, -1, "constructor");
	sq_setparamscheck(vm, 4, "xiiii");
	new_slot_checked(vm, "constructor", false);
	return res;
}

} // namespace script_api

using namespace script_api;

namespace {

// --- every map object ---------------------------------------------------------

void_t mark_object(obj_t *obj)
{
	obj->set_flag(obj_t::highlight);
	obj->set_flag(obj_t::dirty);
	return void_t();
}

void_t unmark_object(obj_t *obj)
{
	obj->clear_flag(obj_t::highlight);
	obj->set_flag(obj_t::dirty);
	return void_t();
}

bool object_is_marked(obj_t *obj)
{
	return obj->get_flag(obj_t::highlight);
}

// --- buildings -------------------------------------------------------------------

// Factories and cities are found again by their position.
SQInteger building_get_factory(HSQUIRRELVM vm)
{
	const gebaeude_t *gb = param<gebaeude_t *>::get(vm, 1);
	if(!gb) {
		return -1;
	}
	const fabrik_t *fab = gb->get_fabrik();
	if(!fab) {
		sq_pushnull(vm);
		return 1;
	}
	koord k = fab->get_pos().get_2d();
	coordinate_transform_t::koord_w2sq(k);
	return push_instance(vm, "factory_x", k.x, k.y);
}

SQInteger building_get_city(HSQUIRRELVM vm)
{
	const gebaeude_t *gb = param<gebaeude_t *>::get(vm, 1);
	if(!gb) {
		return -1;
	}
	const stadt_t *city = gb->get_stadt();
	if(!city) {
		sq_pushnull(vm);
		return 1;
	}
	koord k = city->get_pos();
	coordinate_transform_t::koord_w2sq(k);
	return push_instance(vm, "city_x", k.x, k.y);
}

// --- ways ---------------------------------------------------------------------------

// get_dirs (free value false) and get_dirs_masked (true); no way gives no
// directions rather than an error.
SQInteger get_way_ribi(HSQUIRRELVM vm)
{
	const bool masked = param<bool>::get(vm, 2);
	const weg_t *w = param<weg_t *>::get(vm, 1);
	if(!w) {
		sq_reseterror(vm);
		sq_pushinteger(vm, 0);
		return 1;
	}
	return param<my_ribi_t>::push(vm, my_ribi_t(masked ? w->get_ribi() : w->get_ribi_unmasked()));
}

// --- signs ----------------------------------------------------------------------------

bool roadsign_can_pass(roadsign_t *sign, player_t *player)
{
	// A number that names no company converts to none, which passes.
	if(!player) {
		return true;
	}
	const roadsign_desc_t *desc = sign->get_desc();
	if(!desc || !desc->is_private_way()) {
		return true;
	}
	const uint16 mask = (uint16)(sign->get_ticks_ns() | (sign->get_ticks_ew() << 8));
	return (mask & (1u << player->get_player_nr())) != 0;
}

void register_ribi(HSQUIRRELVM vm, const char *name, bool masked)
{
	sq_pushstring(vm, name, -1);
	sq_pushbool(vm, masked);
	sq_newclosure(vm, &get_way_ribi, 1);
	sq_setnativeclosurename(vm, -1, name);
	sq_setparamscheck(vm, 1, "x");
	new_slot_checked(vm, name, false);
	log_squirrel_type("way_x", name, "dir()");
}

} // namespace

void export_map_objects(HSQUIRRELVM vm)
{
	begin_class(vm, "map_object_x", "extend_get,coord3d,ingame_object");
	sq_settypetag(vm, -1, obj_type_tag(0));
	register_function(vm, &exp_obj_pos_constructor, "constructor", 5, "xiiii");
	export_is_valid<obj_t *>(vm);
	register_method(vm, &obj_t::get_owner, "get_owner");
	register_method(vm, &obj_t::get_name, "get_name");
	register_method(vm, &obj_t::get_waytype, "get_waytype");
	register_method(vm, &obj_t::get_pos, "get_pos");
	register_method(vm, &obj_t::is_deletable, "is_removable");
	register_method(vm, &obj_t::get_typ, "get_type");
	register_method(vm, &mark_object, "mark", true);
	register_method(vm, &unmark_object, "unmark", true);
	register_method(vm, &object_is_marked, "is_marked", true);
	end_class(vm);

	begin_obj_class<baum_t>(vm, "tree_x", "map_object_x");
	register_method(vm, &baum_t::get_age, "get_age");
	register_method(vm, &baum_t::get_desc, "get_desc");
	end_class(vm);

	begin_obj_class<gebaeude_t>(vm, "building_x", "map_object_x");
	register_function(vm, &building_get_factory, "get_factory", 1, "x");
	log_squirrel_type("building_x", "get_factory", "factory_x()");
	register_function(vm, &building_get_city, "get_city", 1, "x");
	log_squirrel_type("building_x", "get_city", "city_x()");
	register_method(vm, &gebaeude_t::is_townhall, "is_townhall");
	register_method(vm, &gebaeude_t::is_headquarter, "is_headquarter");
	register_method(vm, &gebaeude_t::is_monument, "is_monument");
	register_method(vm, &gebaeude_t::get_passagier_level, "get_passenger_level");
	register_method(vm, &gebaeude_t::get_mail_level, "get_mail_level");
	register_method(vm, &gebaeude_t::get_tile, "get_desc");
	register_method(vm, &gebaeude_t::is_same_building, "is_same_building");
	end_class(vm);

	// A depot is a building.
	begin_obj_class<depot_t>(vm, "depot_x", "building_x");
	register_depot_methods(vm);
	end_class(vm);

	begin_obj_class<weg_t>(vm, "way_x", "map_object_x");
	register_method(vm, &weg_t::hat_gehweg, "has_sidewalk");
	register_method(vm, &weg_t::is_electrified, "is_electrified");
	register_method(vm, &weg_t::has_sign, "has_sign");
	register_method(vm, &weg_t::has_signal, "has_signal");
	register_method(vm, &weg_t::has_wayobj, "has_wayobj");
	register_method(vm, &weg_t::is_crossing, "is_crossing");
	register_ribi(vm, "get_dirs", false);
	register_ribi(vm, "get_dirs_masked", true);
	register_method(vm, &weg_t::get_desc, "get_desc");
	end_class(vm);

	begin_obj_class<label_t>(vm, "label_x", "map_object_x");
	register_label_methods(vm);
	end_class(vm);

	begin_obj_class<roadsign_t>(vm, "sign_x", "map_object_x");
	register_method(vm, &roadsign_t::get_desc, "get_desc");
	register_method(vm, &roadsign_can_pass, "can_pass", true);
	end_class(vm);
}
