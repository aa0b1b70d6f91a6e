#ifndef SCRIPT_API_PARAM_H
#define SCRIPT_API_PARAM_H

// The border between native values and script values. `param<T>` says, for
// one native type T, how an argument is read from a script VM's stack
// (`get`), how a result is pushed (`push`), which type-mask letters the
// engine checks for it and which name the API type log shows for it.
//
// Game objects that may disappear never cross as pointers: companies travel
// as numbers, convoys, stops and lines as handle ids, positions as script
// `coord` instances. Positions, directions and slopes are turned between the
// map's current orientation and the orientation scripts saw first
// (`coordinate_transform_t`).

#include "../squirrel/squirrel/squirrel.h"
#include "../keltypes.h"
#include "../dataobj/koord.h"
#include "../dataobj/koord3d.h"
#include "../dataobj/ribi.h"
#include "../tpl/vector_tpl.h"
#include "../utils/plainstring.h"

#include <string>
#include <type_traits>

class karte_t;
class loadsave_t;
class player_t;
class settings_t;
class convoi_t;
class haltestelle_t;
class kelline_t;
class schedule_t;
class obj_t;
class gebaeude_t;
class grund_t;
class planquadrat_t;
class stadt_t;
class fabrik_t;
class ware_production_t;
class factory_supplier_desc_t;
class factory_product_desc_t;
template<class T> class quickstone_tpl;

namespace script_api {

// The result of a native function that gives the script nothing (null).
struct void_t {
};

// The orientation scripts see. One byte for every script instance: the
// number of quarter turns (0..3) by which the map is turned against the
// script orientation, or 4 while not yet known.
class coordinate_transform_t
{
public:
	static uint8 get_rotation() { return rotation; }
	static void set_rotation(uint8 r) { rotation = r; }

	// Takes the world's rotation while the script orientation is unknown.
	static void initialize();
	static void rdwr(loadsave_t *file);

	// Map to script and back; each turns its argument in place.
	static void koord_w2sq(koord &k);
	static void koord_sq2w(koord &k);
	static void ribi_w2sq(ribi_t::ribi &r);
	static void ribi_sq2w(ribi_t::ribi &r);
	static void slope_w2sq(sint8 &s);
	static void slope_sq2w(sint8 &s);

private:
	static uint8 rotation;
};

// The map was turned by a quarter.
void rotate90();
// A world was created or loaded: the script orientation is unknown again.
void new_world();

// A direction set as scripts see it (turned at the border).
struct my_ribi_t {
	ribi_t::ribi data;
	my_ribi_t(ribi_t::ribi r = 0) : data(r) {}
	operator ribi_t::ribi() const { return data; }
};

// A slope as scripts see it: signed 8 bits, 0..80 are slopes.
struct my_slope_t {
	sint8 data;
	my_slope_t(sint8 s = 0) : data(s) {}
	operator sint8() const { return data; }
};

// Reads the integer slot `key` of the value at `index`. False, with the
// stack as before, when the lookup fails or the slot is not a number.
bool get_slot(HSQUIRRELVM vm, SQInteger index, const char *key, SQInteger &value);

// The integer at `index` by the engine's integer read, else `fallback`.
SQInteger get_integer(HSQUIRRELVM vm, SQInteger index, SQInteger fallback = 0);

// The company a script acts for: the registry's "my_player_nr", when it
// names a company slot 0..14; null otherwise.
player_t *get_my_player(HSQUIRRELVM vm);

template<class T> struct param;

// The param of a parameter type as written in a signature.
template<class T> using param_of = param<std::remove_cvref_t<T>>;

// Pushes the class `name` and a null receiver; -1 when there is no such
// class (raised in the VM).
SQInteger prepare_constructor(HSQUIRRELVM vm, const char *name);

// Calls a prepared constructor with `nargs` pushed arguments, as a budgeted
// call with 1000 instructions. The instance stays on top: 1; failure: -1
// with nothing left pushed.
SQInteger finish_instance(HSQUIRRELVM vm, SQInteger nargs);

// Constructs an instance of a named script class with the arguments pushed
// by their own params; the instance stays on top.
template<class... A>
SQInteger push_instance(HSQUIRRELVM vm, const char *classname, const A &...args)
{
	if(SQ_FAILED(prepare_constructor(vm, classname))) {
		return -1;
	}
	SQInteger pushed = 0;
	bool ok = true;
	((ok = ok && param_of<A>::push(vm, args) == 1 && ++pushed), ...);
	if(!ok) {
		sq_pop(vm, pushed + 2);
		return -1;
	}
	return finish_instance(vm, (SQInteger)sizeof...(A));
}

// --- scalars ------------------------------------------------------------------

// Integers: the engine's integer read, cut to the native width.
template<class T, const char *NAME>
struct param_integer {
	static SQInteger push(HSQUIRRELVM vm, T v)
	{
		sq_pushinteger(vm, (SQInteger)v);
		return 1;
	}
	static const char *typemask() { return "i"; }
	static std::string squirrel_type() { return NAME; }
};

extern const char integer_name[];
extern const char way_types_name[];
extern const char way_system_types_name[];
extern const char climates_name[];

template<> struct param<uint8> : param_integer<uint8, integer_name> {
	static uint8 get(HSQUIRRELVM vm, SQInteger index) { return (uint8)get_integer(vm, index); }
};
template<> struct param<sint8> : param_integer<sint8, integer_name> {
	static sint8 get(HSQUIRRELVM vm, SQInteger index) { return (sint8)(uint8)get_integer(vm, index); }
};
template<> struct param<uint16> : param_integer<uint16, integer_name> {
	static uint16 get(HSQUIRRELVM vm, SQInteger index) { return (uint16)get_integer(vm, index); }
};
template<> struct param<sint16> : param_integer<sint16, integer_name> {
	static sint16 get(HSQUIRRELVM vm, SQInteger index) { return (sint16)(uint16)get_integer(vm, index); }
};
template<> struct param<uint32> : param_integer<uint32, integer_name> {
	static uint32 get(HSQUIRRELVM vm, SQInteger index)
	{
		const SQInteger i = get_integer(vm, index);
		return i <= 0 ? 0 : (uint32)i;
	}
};
template<> struct param<sint32> : param_integer<sint32, integer_name> {
	static sint32 get(HSQUIRRELVM vm, SQInteger index) { return (sint32)(uint32)get_integer(vm, index); }
};
template<> struct param<uint64> : param_integer<uint64, integer_name> {
	static uint64 get(HSQUIRRELVM vm, SQInteger index)
	{
		const SQInteger i = get_integer(vm, index);
		return i < 0 ? 0 : (uint64)i;
	}
};
template<> struct param<sint64> : param_integer<sint64, integer_name> {
	static sint64 get(HSQUIRRELVM vm, SQInteger index) { return get_integer(vm, index); }
};
template<> struct param<waytype_t> : param_integer<waytype_t, way_types_name> {
	// A waytype is read as 16 bits, but waytype_t holds only -256..255: a
	// number beyond names no waytype either and reads as one that names
	// none (254 above, invalid_wt below), never as a value the enum lacks.
	static waytype_t get(HSQUIRRELVM vm, SQInteger index)
	{
		const sint16 wt = (sint16)(uint16)get_integer(vm, index);
		return wt > any_wt ? (waytype_t)(any_wt - 1) : wt < -256 ? invalid_wt : (waytype_t)wt;
	}
};
template<> struct param<systemtype_t> : param_integer<systemtype_t, way_system_types_name> {
	static systemtype_t get(HSQUIRRELVM vm, SQInteger index) { return (systemtype_t)(uint8)get_integer(vm, index); }
};
// Climates are only given to scripts.
template<> struct param<climate> {
	static SQInteger push(HSQUIRRELVM vm, climate c)
	{
		sq_pushinteger(vm, (uint8)c);
		return 1;
	}
	static std::string squirrel_type() { return climates_name; }
};

template<> struct param<double> {
	static double get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, double v);
	static const char *typemask() { return "i|f"; }
	static std::string squirrel_type() { return "float"; }
};

template<> struct param<bool> {
	static bool get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, bool v);
	static const char *typemask() { return "."; }
	static std::string squirrel_type() { return "bool"; }
};

// Borrowed from the script value: valid while that value lives.
template<> struct param<const char *> {
	static const char *get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, const char *s);
	static const char *typemask() { return "."; }
	static std::string squirrel_type() { return "string"; }
};

template<> struct param<plainstring> {
	static plainstring get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, const plainstring &s);
	static const char *typemask() { return "."; }
	static std::string squirrel_type() { return "string"; }
};

template<> struct param<void_t> {
	static void_t get(HSQUIRRELVM, SQInteger) { return void_t(); }
	static SQInteger push(HSQUIRRELVM, void_t) { return 0; }
	static std::string squirrel_type() { return "void"; }
};

template<> struct param<my_ribi_t> {
	static my_ribi_t get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, my_ribi_t r);
	static const char *typemask() { return "i"; }
	static std::string squirrel_type() { return "dir"; }
};

template<> struct param<my_slope_t> {
	static my_slope_t get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, my_slope_t s);
	static const char *typemask() { return "i"; }
	static std::string squirrel_type() { return "slope"; }
};

// --- positions ----------------------------------------------------------------

template<> struct param<koord> {
	static koord get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, const koord &k);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "coord"; }
};

template<> struct param<koord3d> {
	static koord3d get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, const koord3d &k);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "coord3d"; }
};

// --- objects ------------------------------------------------------------------

template<> struct param<player_t *> {
	static player_t *get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, const player_t *p);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "player_x"; }
};
template<> struct param<const player_t *> : param<player_t *> {
};

// Convoys, stops and lines by their handle id; they are pushed by the
// classes that list them.
template<> struct param<convoi_t *> {
	static convoi_t *get(HSQUIRRELVM vm, SQInteger index);
	// A convoy_x of the convoy's handle id; null for no convoy.
	static SQInteger push(HSQUIRRELVM vm, const convoi_t *cnv);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "convoy_x"; }
};
template<> struct param<const haltestelle_t *> {
	static const haltestelle_t *get(HSQUIRRELVM vm, SQInteger index);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "halt_x"; }
};
template<> struct param<kelline_t *> {
	static kelline_t *get(HSQUIRRELVM vm, SQInteger index);
	// A line_x of the line's handle id; null for no line.
	static SQInteger push(HSQUIRRELVM vm, const kelline_t *line);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "line_x"; }
};
template<> struct param<const kelline_t *> : param<kelline_t *> {
};
// A line handle becomes a line_x of its id, or null when it names no line.
template<> struct param<quickstone_tpl<kelline_t>> {
	static SQInteger push(HSQUIRRELVM vm, const quickstone_tpl<kelline_t> &line);
	static std::string squirrel_type() { return "line_x"; }
};

// Schedules cross as copies. A schedule_x instance owns one native schedule
// that `get` rebuilds from the instance's `entries` at every conversion
// (null for anything that is not a schedule_x); `push` makes a new
// schedule_x with the schedule's waytype and one schedule_entry_x per entry
// (null for no schedule).
template<> struct param<schedule_t *> {
	static schedule_t *get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, const schedule_t *sched);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "schedule_x"; }
};
template<> struct param<const schedule_t *> : param<schedule_t *> {
};

// Map objects: an instance holds its script position and a pointer that is
// checked against the ground's object list at every use. The push makes an
// instance of the class for the object's type (null for no object).
template<> struct param<obj_t *> {
	static obj_t *get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, obj_t *obj);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "map_object_x"; }
};
template<> struct param<gebaeude_t *> {
	static gebaeude_t *get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, gebaeude_t *obj);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "building_x"; }
};

// Grounds and squares are found again by their script position: a
// tile_x (x, y, z) stands for the ground of that height, else for the
// surface; a square_x (x, y) for its square. A position off the map raises
// "Coordinate out of range (%s)" and reads as null.
template<> struct param<grund_t *> {
	static grund_t *get(HSQUIRRELVM vm, SQInteger index);
	// A tile_x at the ground's position; null for no ground.
	static SQInteger push(HSQUIRRELVM vm, const grund_t *gr);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "tile_x"; }
};
template<> struct param<planquadrat_t *> {
	static planquadrat_t *get(HSQUIRRELVM vm, SQInteger index);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "square_x"; }
};

// A stop handle becomes a halt_x of its id, or null when it names no stop.
// Read from a halt_x, the handle of its id, unbound when it names no stop;
// an id beyond the handle table raises "Invalid id %d, too large" (not
// thrown) and counts as 0.
template<> struct param<quickstone_tpl<haltestelle_t>> {
	static SQInteger push(HSQUIRRELVM vm, const quickstone_tpl<haltestelle_t> &halt);
	static quickstone_tpl<haltestelle_t> get(HSQUIRRELVM vm, SQInteger index);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "halt_x"; }
};

// Cities and factories are given to scripts by position: city_x at the
// town hall, factory_x at the factory's position; null for none.
template<> struct param<stadt_t *> {
	// The city nearest to the position; null for none.
	static stadt_t *get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, const stadt_t *city);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "city_x"; }
};
template<> struct param<fabrik_t *> {
	// The factory with a building tile at the slots x, y; none raises
	// "no factory at position (%s)" and gives null.
	static fabrik_t *get(HSQUIRRELVM vm, SQInteger index);
	static SQInteger push(HSQUIRRELVM vm, const fabrik_t *fab);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "factory_x"; }
};
// One slot of a factory_production_x (its factory by x, y, the slot by
// index: inputs first, then outputs), and the descriptor entry of an input
// or output slot that must carry the slot's goods. Each raises its error
// and gives null when there is none.
template<> struct param<const ware_production_t *> {
	static const ware_production_t *get(HSQUIRRELVM vm, SQInteger index);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "factory_production_x"; }
};
template<> struct param<const factory_supplier_desc_t *> {
	static const factory_supplier_desc_t *get(HSQUIRRELVM vm, SQInteger index);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "factory_production_x"; }
};
template<> struct param<const factory_product_desc_t *> {
	static const factory_product_desc_t *get(HSQUIRRELVM vm, SQInteger index);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "factory_production_x"; }
};

// The world: the argument is ignored; given to scripts as null.
template<> struct param<karte_t *> {
	static karte_t *get(HSQUIRRELVM, SQInteger);
	static SQInteger push(HSQUIRRELVM vm, const karte_t *)
	{
		sq_pushnull(vm);
		return 1;
	}
	static const char *typemask() { return "."; }
	static std::string squirrel_type() { return "world"; }
};

// The world's settings: the argument is ignored.
template<> struct param<settings_t *> {
	static settings_t *get(HSQUIRRELVM, SQInteger);
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "settings"; }
};

// --- containers ---------------------------------------------------------------

// A list becomes a new script array, element by element.
template<class T> struct param<vector_tpl<T>> {
	static SQInteger push(HSQUIRRELVM vm, const vector_tpl<T> &list)
	{
		sq_newarray(vm, 0);
		for(const T &e : list) {
			// An element that fails leaves nothing; the array stays on top.
			if(param_of<T>::push(vm, e) == 1) {
				sq_arrayappend(vm, -2);
			}
		}
		return 1;
	}
	static std::string squirrel_type() { return "array<" + param_of<T>::squirrel_type() + ">"; }
};

} // namespace script_api

#endif
