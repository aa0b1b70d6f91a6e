// The script classes tile_x (one ground of a square), tile_object_list_x
// (the objects on a ground) and square_x (a square with its grounds and
// the stops serving it). Instances hold script coordinates only: every call
// finds its ground or square anew, so an instance stays usable whatever
// happened to the map in between.

#include "api.h"

#include "api_command.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../boden/grund.h"
#include "../../boden/wasser.h"
#include "../../kelhalt.h"
#include "../../kelobj.h"
#include "../../kelplan.h"
#include "../../kelworld.h"
#include "../../player/kelplay.h"

#include <cstdio>

namespace script_api {

namespace {

// Where tile_x keeps x, y and z among its fields, taken from the class when
// the methods are registered. Reading a field by its place spares the name
// look-up, which costs most of a cheap call; every class with these slots
// (coord, coord3d, tile_x, tile_object_list_x, square_x) declares x, y and z
// first, in this order. Anything else is read by name.
struct xyz_handles_t {
	bool known = false;
	HSQMEMBERHANDLE h[3];
};
xyz_handles_t xyz_handles;

void learn_xyz_handles(HSQUIRRELVM vm)
{
	xyz_handles.known = false;
	const char *names[3] = {"x", "y", "z"};
	for(int i = 0; i < 3; i++) {
		sq_pushstring(vm, names[i], -1);
		if(SQ_FAILED(sq_getmemberhandle(vm, -2, &xyz_handles.h[i])) || xyz_handles.h[i]._static ||
		   xyz_handles.h[i]._index != i) {
			sq_reseterror(vm);
			return;
		}
	}
	xyz_handles.known = true;
}

// The integer field `which` (0 x, 1 y, 2 z) of the value at `index`.
bool get_coordinate(HSQUIRRELVM vm, SQInteger index, int which, SQInteger &value)
{
	if(xyz_handles.known && sq_gettype(vm, index) == OT_INSTANCE) {
		if(index < 0) {
			index = sq_gettop(vm) + index + 1;
		}
		if(SQ_SUCCEEDED(sq_getbyhandle(vm, index, &xyz_handles.h[which]))) {
			SQInteger i;
			const bool ok = SQ_SUCCEEDED(sq_getinteger(vm, -1, &i));
			sq_poptop(vm);
			if(ok) {
				value = i;
				return true;
			}
		}
		else {
			sq_reseterror(vm);
		}
	}
	static const char *const names[3] = {"x", "y", "z"};
	return get_slot(vm, index, names[which], value);
}

// The world position of the square named by the slots x and y at `index`;
// false, with "Coordinate out of range (%s)" raised, when it is off the
// map. Script numbers beyond 16 bits are off the map too, never cut down
// to a tile that exists.
bool get_square_pos(HSQUIRRELVM vm, SQInteger index, koord &pos)
{
	SQInteger x = -1, y = -1;
	get_coordinate(vm, index, 0, x);
	get_coordinate(vm, index, 1, y);
	if(x >= 0 && y >= 0 && x <= 0x7fff && y <= 0x7fff && karte_t::world) {
		pos = koord((sint16)x, (sint16)y);
		coordinate_transform_t::koord_sq2w(pos);
		if(karte_t::world->is_within_limits(pos)) {
			return true;
		}
	}
	char text[48];
	snprintf(text, sizeof(text), "%lld,%lld", (long long)x, (long long)y);
	sq_raise_error(vm, "Coordinate out of range (%s)", text);
	return false;
}

} // namespace

grund_t *param<grund_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	koord pos;
	if(!get_square_pos(vm, index, pos)) {
		return nullptr;
	}
	const planquadrat_t *square = karte_t::world->access_nocheck(pos);
	SQInteger z = 0;
	grund_t *gr = nullptr;
	if(get_coordinate(vm, index, 2, z) && z >= -128 && z <= 127) {
		gr = square->get_boden_in_hoehe((sint16)z);
	}
	// No ground at that height: the tile stands for the surface.
	if(!gr) {
		gr = square->get_kartenboden();
	}
	if(!gr) {
		// A square of a map still being made has no ground yet.
		sq_raise_error(vm, "Coordinate out of range (%s)", pos.get_str());
	}
	return gr;
}

SQInteger param<grund_t *>::push(HSQUIRRELVM vm, const grund_t *gr)
{
	if(!gr) {
		sq_pushnull(vm);
		return 1;
	}
	const koord3d pos = gr->get_pos();
	koord k = pos.get_2d();
	coordinate_transform_t::koord_w2sq(k);
	return push_instance(vm, "tile_x", k.x, k.y, pos.z);
}

planquadrat_t *param<planquadrat_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	koord pos;
	return get_square_pos(vm, index, pos) ? karte_t::world->access_nocheck(pos) : nullptr;
}

SQInteger param<halthandle_t>::push(HSQUIRRELVM vm, const halthandle_t &halt)
{
	if(!halt.is_bound()) {
		sq_pushnull(vm);
		return 1;
	}
	return push_instance(vm, "halt_x", halt.get_id());
}

} // namespace script_api

namespace {

using namespace script_api;

// An object type id, read as 8 bits.
struct obj_type_arg_t {
	uint8 typ;
};

// A ground for the methods that answer as for no ground instead of
// failing: the conversion has recorded its error, which is not raised.
struct tile_or_null_t {
	grund_t *gr;
};

// The ground of a tile_object_list_x instance, which must be an instance.
struct object_list_t {
	grund_t *gr;
};

// An index into an object list: a string reads as 0.
struct obj_index_t {
	uint8 index;
};

} // namespace

namespace script_api {

template<> struct param<obj_type_arg_t> {
	static obj_type_arg_t get(HSQUIRRELVM vm, SQInteger index) { return obj_type_arg_t{(uint8)get_integer(vm, index)}; }
	static const char *typemask() { return "i"; }
	static std::string squirrel_type() { return "map_objects"; }
};

template<> struct param<tile_or_null_t> {
	static tile_or_null_t get(HSQUIRRELVM vm, SQInteger index) { return tile_or_null_t{param<grund_t *>::get(vm, index)}; }
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "tile_x"; }
};

template<> struct param<object_list_t> {
	static object_list_t get(HSQUIRRELVM vm, SQInteger index) { return object_list_t{param<grund_t *>::get(vm, index)}; }
	static const char *typemask() { return "x"; }
	static std::string squirrel_type() { return "tile_object_list_x"; }
};

template<> struct param<obj_index_t> {
	static obj_index_t get(HSQUIRRELVM vm, SQInteger index) { return obj_index_t{(uint8)get_integer(vm, index, 0)}; }
	static const char *typemask() { return "i|s"; }
	static std::string squirrel_type() { return "integer"; }
};

} // namespace script_api

namespace {

// --- tile_x ---------------------------------------------------------------------

obj_t *tile_find_object(grund_t *gr, obj_type_arg_t type)
{
	return gr->suche_obj((obj_t::typ)type.typ);
}

// A click of the remover on the ground, for the given type of object.
call_tool_work tile_remove_object(grund_t *gr, player_t *player, obj_type_arg_t type)
{
	char text[8];
	snprintf(text, sizeof(text), "%d", (int)type.typ);
	return call_tool_work(nullptr, GENERAL_TOOL | TOOL_REMOVER, text, 0, player, gr->get_pos());
}

halthandle_t tile_get_halt(grund_t *gr)
{
	return gr->get_halt();
}

bool tile_is_water(grund_t *gr)
{
	return gr->is_water();
}

bool tile_is_bridge(grund_t *gr)
{
	return gr->ist_bruecke();
}

bool tile_is_tunnel(grund_t *gr)
{
	return gr->ist_tunnel();
}

// Free of stops and ways; trees and ground objects do not count. Water,
// foundations, bridges and elevated ways are never empty.
bool tile_is_empty(grund_t *gr)
{
	const grund_t::typ t = gr->get_typ();
	return (t == grund_t::boden || t == grund_t::tunnelboden) && !gr->is_halt() && !gr->hat_wege();
}

bool tile_is_ground(grund_t *gr)
{
	return gr->ist_karten_boden();
}

my_slope_t tile_get_slope(grund_t *gr)
{
	return my_slope_t((sint8)gr->get_grund_hang());
}

const char *tile_get_text(grund_t *gr)
{
	return gr->get_text();
}

bool tile_has_way(grund_t *gr, waytype_t wt)
{
	return wt == any_wt ? gr->hat_wege() : gr->hat_weg(wt);
}

bool tile_has_ways(grund_t *gr)
{
	return gr->hat_wege();
}

bool tile_has_two_ways(grund_t *gr)
{
	return gr->has_two_ways();
}

// On water with the water waytype: the directions the water connects.
my_ribi_t tile_get_way_dirs(tile_or_null_t tile, waytype_t wt, bool masked)
{
	if(!tile.gr) {
		return my_ribi_t(0);
	}
	return my_ribi_t(masked ? tile.gr->get_weg_ribi(wt) : tile.gr->get_weg_ribi_unmasked(wt));
}

my_ribi_t tile_get_canal_ribi(tile_or_null_t tile)
{
	if(!tile.gr || !tile.gr->is_water()) {
		return my_ribi_t(0);
	}
	return my_ribi_t(static_cast<const wasser_t *>(tile.gr)->get_canal_ribi());
}

grund_t *tile_get_neighbour(grund_t *gr, waytype_t wt, my_ribi_t dir)
{
	if(!ribi_t::is_single(dir)) {
		return nullptr;
	}
	grund_t *to = nullptr;
	return gr->get_neighbour(to, wt, dir) ? to : nullptr;
}

const char *tile_can_remove_all_objects(grund_t *gr, player_t *player)
{
	return gr->kann_alle_obj_entfernen(player);
}

// --- tile_object_list_x -----------------------------------------------------------

uint8 object_count(HSQUIRRELVM vm)
{
	const grund_t *gr = param<grund_t *>::get(vm, 1);
	return gr ? gr->obj_count() : 0;
}

SQInteger object_list_nexti(HSQUIRRELVM vm)
{
	return generic_get_next(vm, object_count(vm));
}

obj_t *object_list_get(object_list_t list, obj_index_t i)
{
	return list.gr && i.index < list.gr->obj_count() ? list.gr->obj_bei(i.index) : nullptr;
}

uint8 object_list_get_count(object_list_t list)
{
	return list.gr ? list.gr->obj_count() : 0;
}

// --- square_x ---------------------------------------------------------------------

halthandle_t square_get_halt(planquadrat_t *square)
{
	return square->get_halt(nullptr);
}

// A player argument that names no company (reported, not raised) counts
// any stop.
halthandle_t square_get_player_halt(planquadrat_t *square, player_t *player)
{
	return square->get_halt(player);
}

grund_t *square_get_tile_at_height(planquadrat_t *square, sint16 z)
{
	return square->get_boden_in_hoehe(z);
}

grund_t *square_get_ground_tile(planquadrat_t *square)
{
	return square->get_kartenboden();
}

// One list for all calls, emptied first: the binding copies it into a new
// array before the call returns.
const vector_tpl<halthandle_t> &square_get_halt_list(planquadrat_t *square)
{
	static vector_tpl<halthandle_t> list;
	list.clear();
	const halthandle_t *halts = square->get_haltlist();
	for(uint8 i = 0; i < square->get_haltlist_count(); i++) {
		list.append(halts[i]);
	}
	return list;
}

climate square_get_climate(planquadrat_t *square)
{
	return square->get_climate();
}

} // namespace


void export_tiles(HSQUIRRELVM vm)
{
	begin_class(vm, "tile_x", "extend_get,coord3d,ingame_object");
	learn_xyz_handles(vm);
	export_is_valid<grund_t *>(vm);
	register_method(vm, &tile_find_object, "find_object", true);
	register_method(vm, &tile_remove_object, "remove_object", true);
	register_method(vm, &tile_get_halt, "get_halt", true);
	register_method(vm, &tile_is_water, "is_water", true);
	register_method(vm, &tile_is_bridge, "is_bridge", true);
	register_method(vm, &tile_is_tunnel, "is_tunnel", true);
	register_method(vm, &tile_is_empty, "is_empty", true);
	register_method(vm, &tile_is_ground, "is_ground", true);
	register_method(vm, &tile_get_slope, "get_slope", true);
	register_method(vm, &tile_get_text, "get_text", true);
	register_method(vm, &tile_has_way, "has_way", true);
	register_method(vm, &tile_has_ways, "has_ways", true);
	register_method(vm, &tile_has_two_ways, "has_two_ways", true);
	register_method_fv(vm, &tile_get_way_dirs, "get_way_dirs", freevariable<bool>(false), true);
	register_method_fv(vm, &tile_get_way_dirs, "get_way_dirs_masked", freevariable<bool>(true), true);
	register_method(vm, &tile_get_canal_ribi, "get_canal_ribi", true);
	register_method(vm, &tile_get_neighbour, "get_neighbour", true);
	register_method(vm, &tile_can_remove_all_objects, "can_remove_all_objects", true);
	end_class(vm);

	begin_class(vm, "tile_object_list_x", "coord3d");
	register_function(vm, &object_list_nexti, "_nexti", 2, "xo|i");
	log_squirrel_type("tile_object_list_x", "_nexti", "any_x(any_x)");
	register_method(vm, &object_list_get, "_get", true);
	register_method(vm, &object_list_get_count, "get_count", true);
	end_class(vm);

	begin_class(vm, "square_x", "extend_get,coord,ingame_object");
	export_is_valid<planquadrat_t *>(vm);
	register_method(vm, &square_get_halt, "get_halt", true);
	register_method(vm, &square_get_player_halt, "get_player_halt", true);
	register_method(vm, &square_get_tile_at_height, "get_tile_at_height", true);
	register_method(vm, &square_get_ground_tile, "get_ground_tile", true);
	register_method(vm, &square_get_halt_list, "get_halt_list", true);
	register_method(vm, &square_get_climate, "get_climate", true);
	end_class(vm);
}
