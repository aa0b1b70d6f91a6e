#ifndef SCRIPT_API_API_MAP_OBJECTS_H
#define SCRIPT_API_API_MAP_OBJECTS_H

// Map objects as script instances. An instance keeps its position in its
// script slots x, y and z and a reference to its object; every use looks
// the object up again in the object list of the ground at that position,
// and also demands the type id the object had when the instance was bound,
// so that a block the node pool hands to a new object of another kind on
// the same ground is never taken for the old object. The first failed look
// up drops the reference for good.
//
// Each native class T is known to scripts by a type tag: the marker
// obj_t_tag offset by T's type id (bind_code<T>::objtype), and obj_t_tag
// itself for map_object_x.

#include "../api_param.h"

#include "../../kelobj.h"

#include <string>

class baum_t;
class gebaeude_t;
class depot_t;
class bahndepot_t;
class strassendepot_t;
class schiffdepot_t;
class airdepot_t;
class monoraildepot_t;
class tramdepot_t;
class maglevdepot_t;
class narrowgaugedepot_t;
class roadsign_t;
class signal_t;
class weg_t;
class label_t;

namespace script_api {

// Every depot, whatever its waytype: no object type of its own.
constexpr uint8 any_depot_type = 99;

// The marker whose addresses are the tags of the map-object classes.
extern const char obj_t_tag[256];

inline SQUserPointer obj_type_tag(uint8 type)
{
	return (SQUserPointer)(obj_t_tag + type);
}

// The type id each native class stands for and the script class made for
// it. obj_t stands for every type and takes the object's own.
template<class T> struct bind_code;

#define KEL_BIND_CODE(T, TYPE, CLASS)                                                                                  \
	template<> struct bind_code<T> {                                                                                   \
		static constexpr uint8 objtype = TYPE;                                                                         \
		static const char *classname() { return CLASS; }                                                              \
	}

KEL_BIND_CODE(obj_t, 0, "map_object_x");
KEL_BIND_CODE(baum_t, obj_t::baum, "tree_x");
KEL_BIND_CODE(gebaeude_t, obj_t::gebaeude, "building_x");
KEL_BIND_CODE(depot_t, any_depot_type, "depot_x");
KEL_BIND_CODE(bahndepot_t, obj_t::bahndepot, "depot_x");
KEL_BIND_CODE(strassendepot_t, obj_t::strassendepot, "depot_x");
KEL_BIND_CODE(schiffdepot_t, obj_t::schiffdepot, "depot_x");
KEL_BIND_CODE(airdepot_t, obj_t::airdepot, "depot_x");
KEL_BIND_CODE(monoraildepot_t, obj_t::monoraildepot, "depot_x");
KEL_BIND_CODE(tramdepot_t, obj_t::tramdepot, "depot_x");
KEL_BIND_CODE(maglevdepot_t, obj_t::maglevdepot, "depot_x");
KEL_BIND_CODE(narrowgaugedepot_t, obj_t::narrowgaugedepot, "depot_x");
KEL_BIND_CODE(roadsign_t, obj_t::roadsign, "sign_x");
KEL_BIND_CODE(signal_t, obj_t::signal, "sign_x");
KEL_BIND_CODE(weg_t, obj_t::way, "way_x");
KEL_BIND_CODE(label_t, obj_t::label, "label_x");

#undef KEL_BIND_CODE

// The object of the map-object instance at `index` whose class (or a base)
// carries the tag of type id `bound`, checked against the ground at the
// instance's position; null when there is none (the engine's error about a
// foreign value stays raised). A failed check leaves the instance without
// object for good.
obj_t *get_map_object(HSQUIRRELVM vm, SQInteger index, uint8 bound);

// Pushes a new instance of `classname` for obj (never null) by the class's
// constructor, with the object's type id as fourth argument when
// `with_type`, and binds it to obj itself. 1 on success, -1 when no
// instance could be made (nothing pushed then).
SQInteger push_map_object(HSQUIRRELVM vm, obj_t *obj, const char *classname, bool with_type);

// Typed pushes demand an object of the class's own type id; a different
// one breaks an invariant of the caller.
bool push_type_fits(uint8 objtype, const obj_t *obj);

// The param of a kind class: read by tag and position, pushed as the
// kind's class.
template<class T>
struct access_objs {
	static T *get_by_pos(HSQUIRRELVM vm, SQInteger index)
	{
		return static_cast<T *>(get_map_object(vm, index, bind_code<T>::objtype));
	}
	static SQInteger push_with_pos(HSQUIRRELVM vm, T *obj)
	{
		if(!obj) {
			sq_pushnull(vm);
			return 1;
		}
		if(!push_type_fits(bind_code<T>::objtype, obj)) {
			return param<obj_t *>::push(vm, obj);
		}
		return push_map_object(vm, obj, bind_code<T>::classname(), false);
	}
	static T *get(HSQUIRRELVM vm, SQInteger index) { return get_by_pos(vm, index); }
	static SQInteger push(HSQUIRRELVM vm, T *obj) { return push_with_pos(vm, obj); }
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return bind_code<T>::classname(); }
};

template<> struct param<baum_t *> : access_objs<baum_t> {
};
template<> struct param<depot_t *> : access_objs<depot_t> {
};
template<> struct param<bahndepot_t *> : access_objs<bahndepot_t> {
};
template<> struct param<strassendepot_t *> : access_objs<strassendepot_t> {
};
template<> struct param<schiffdepot_t *> : access_objs<schiffdepot_t> {
};
template<> struct param<airdepot_t *> : access_objs<airdepot_t> {
};
template<> struct param<monoraildepot_t *> : access_objs<monoraildepot_t> {
};
template<> struct param<tramdepot_t *> : access_objs<tramdepot_t> {
};
template<> struct param<maglevdepot_t *> : access_objs<maglevdepot_t> {
};
template<> struct param<narrowgaugedepot_t *> : access_objs<narrowgaugedepot_t> {
};
template<> struct param<roadsign_t *> : access_objs<roadsign_t> {
};
template<> struct param<signal_t *> : access_objs<signal_t> {
};
template<> struct param<weg_t *> : access_objs<weg_t> {
};
template<> struct param<label_t *> : access_objs<label_t> {
};

// Arguments that are only read.
template<> struct param<const gebaeude_t *> : param<gebaeude_t *> {
};
template<> struct param<const obj_t *> : param<obj_t *> {
};

// Object type ids cross as integers (the map_objects constants).
template<> struct param<obj_t::typ> {
	static SQInteger push(HSQUIRRELVM vm, obj_t::typ t)
	{
		sq_pushinteger(vm, (SQInteger)t);
		return 1;
	}
	static obj_t::typ get(HSQUIRRELVM vm, SQInteger index) { return (obj_t::typ)(uint8)get_integer(vm, index); }
	static const char *typemask() { return "i"; }
	static std::string squirrel_type() { return "map_objects"; }
};

// Creates the kind class `name` for T derived from the root table's
// `base`, tagged with T's tag and given the constructor taking (x, y, z);
// the class stays open on top for its methods and end_class.
template<class T>
SQInteger begin_obj_class(HSQUIRRELVM vm, const char *name, const char *base);

SQInteger begin_obj_class_tagged(HSQUIRRELVM vm, const char *name, const char *base, uint8 objtype);

template<class T>
SQInteger begin_obj_class(HSQUIRRELVM vm, const char *name, const char *base)
{
	return begin_obj_class_tagged(vm, name, base, bind_code<T>::objtype);
}

} // namespace script_api

#endif
