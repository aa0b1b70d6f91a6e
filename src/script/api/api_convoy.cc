// The script classes convoy_x (one convoy: name, position, owner, goods,
// schedule, line, vehicles, speed, loading, statistics and four commands)
// and convoy_list_x (the convoys of a stop, of a line or of the world).

#include "api.h"
#include "api_convoy.h"

#include "api_obj_desc_base.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../kelconvoi.h"
#include "../../kelhalt.h"
#include "../../kelline.h"
#include "../../kelworld.h"
#include "../../keltool.h"
#include "../../vehicle/vehicle.h"

#include <cstdio>

namespace script_api {

SQInteger param<convoi_t *>::push(HSQUIRRELVM vm, const convoi_t *cnv)
{
	if(!cnv || !cnv->self_handle().is_bound()) {
		sq_pushnull(vm);
		return 1;
	}
	return push_instance(vm, "convoy_x", cnv->self_handle().get_id());
}


call_tool_init convoy_set_name(convoi_t *cnv, const char *name)
{
	return command_rename(cnv->get_owner(), 'c', (uint32)cnv->self_handle().get_id(), name);
}

call_tool_init convoy_set_line(convoi_t *cnv, player_t *player, kelline_t *line)
{
	if(!line || !line->get_handle().is_bound()) {
		return call_tool_init(nullptr, 0, nullptr, 0, nullptr, "Invalid line handle provided");
	}
	char text[64];
	snprintf(text, sizeof(text), "%c,%u,%i", 'l', (unsigned)cnv->self_handle().get_id(),
	         (int)line->get_handle().get_id());
	return call_tool_init(nullptr, (uint16)(SIMPLE_TOOL | TOOL_CHANGE_CONVOI), text, 0, player);
}

call_tool_init convoy_generic_tool(convoi_t *cnv, player_t *player, uint8 letter)
{
	if(letter != 'w' && letter != 'x') {
		return call_tool_init(nullptr, 0, nullptr, 0, nullptr, "Invalid convoy tool called");
	}
	char text[32];
	snprintf(text, sizeof(text), "%c,%u", (char)letter, (unsigned)cnv->self_handle().get_id());
	return call_tool_init(nullptr, (uint16)(SIMPLE_TOOL | TOOL_CHANGE_CONVOI), text, 0, player);
}

uint32 calc_max_kmh(uint32 power, uint32 weight, sint32 speed_limit)
{
	// In unsigned arithmetic the product wraps instead of overflowing; the
	// division truncates toward zero as a signed one.
	const sint32 limit = (sint32)((uint32)speed_limit * 64u) / 5;
	const sint32 s = convoi_t::calc_max_speed((uint64)power, (uint64)weight, limit);
	return (uint32)((sint32)((uint32)s * 5u + 31u) >> 6);
}

uint32 kmh_to_tiles_per_month(uint32 kmh)
{
	const uint32 v = kmh * 64u / 5u;
	const uint32 bits = karte_t::world ? karte_t::world->ticks_per_world_month_bits() : 20;
	if(bits >= 20) {
		// A month of more than 2^51 ticks is no setting the world accepts;
		// the shift is kept below the width all the same.
		return bits - 20 < 32 ? v << (bits - 20) : 0;
	}
	return (v + (1u << (19 - bits))) >> (20 - bits);
}

} // namespace script_api

namespace {

using namespace script_api;

// --- convoy_list_x -------------------------------------------------------------

// The handle of type T named by the integer slot `key` of the object at
// `index`: unbound for a missing slot, 0, a deleted object or a number
// beyond the handle table.
template<class T>
quickstone_tpl<T> handle_slot(HSQUIRRELVM vm, SQInteger index, const char *key)
{
	quickstone_tpl<T> handle;
	SQInteger raw = 0;
	if(get_slot(vm, index, key, raw)) {
		const uint16 id = (uint16)raw;
		if(id < quickstone_tpl<T>::get_size()) {
			handle.set_id(id);
		}
	}
	return handle;
}

bool bool_slot(HSQUIRRELVM vm, SQInteger index, const char *key)
{
	const SQInteger top = sq_gettop(vm);
	if(index < 0) {
		index = top + index + 1;
	}
	sq_pushstring(vm, key, -1);
	bool value = false;
	if(SQ_SUCCEEDED(sq_get(vm, index))) {
		SQBool b = SQFalse;
		sq_tobool(vm, -1, &b);
		value = b != SQFalse;
	}
	sq_settop(vm, top);
	return value;
}

// The list the receiver selects: a live stop by "halt_id", else a live
// line by "line_id", else the world's list when "use_world" is true. Null
// after raising "Invalid convoy list.".
const vector_tpl<convoihandle_t> *get_convoy_list(HSQUIRRELVM vm, SQInteger index)
{
	halthandle_t halt = handle_slot<haltestelle_t>(vm, index, "halt_id");
	if(halt.is_bound()) {
		return &halt->get_registered_convoys();
	}
	linehandle_t line = handle_slot<kelline_t>(vm, index, "line_id");
	if(line.is_bound()) {
		return &line->get_convoys();
	}
	if(karte_t::world && bool_slot(vm, index, "use_world")) {
		return &karte_t::world->convoys();
	}
	sq_raise_error(vm, "Invalid convoy list.");
	return nullptr;
}

SQInteger convoy_list_nexti(HSQUIRRELVM vm)
{
	const vector_tpl<convoihandle_t> *list = get_convoy_list(vm, 1);
	if(!list) {
		return -1;
	}
	return generic_get_next(vm, list->get_count());
}

SQInteger convoy_list_get(HSQUIRRELVM vm)
{
	const vector_tpl<convoihandle_t> *list = get_convoy_list(vm, 1);
	if(!list) {
		return -1;
	}
	const sint32 index = (sint32)(uint32)get_integer(vm, 2);
	uint16 id = 0;
	if(index >= 0 && (uint32)index < list->get_count() && (*list)[(uint32)index].is_bound()) {
		id = (*list)[(uint32)index].get_id();
	}
	return push_instance(vm, "convoy_x", id);
}

SQInteger convoy_list_get_count(HSQUIRRELVM vm)
{
	const vector_tpl<convoihandle_t> *list = get_convoy_list(vm, 1);
	if(!list) {
		return -1;
	}
	sq_pushinteger(vm, (SQInteger)list->get_count());
	return 1;
}

// --- convoy_x --------------------------------------------------------------------

// The results below are built in one vector per function, reused from call
// to call; the script receives a fresh array copied from it.
const vector_tpl<sint64> &get_convoy_stat(convoi_t *cnv, sint32 column)
{
	static vector_tpl<sint64> result;
	result.clear();
	if(!cnv || (uint32)column > 7) {
		return result;
	}
	for(int row = 0; row < 12; row++) {
		result.append(cnv->get_stat_converted(row, column));
	}
	return result;
}

const vector_tpl<const vehicle_desc_t *> &convoi_get_vehicles(convoi_t *cnv)
{
	static vector_tpl<const vehicle_desc_t *> result;
	result.clear();
	if(cnv) {
		for(uint16 i = 0; i < cnv->get_vehicle_count(); i++) {
			result.append(cnv->get_vehikel(i)->get_desc());
		}
	}
	return result;
}

vector_tpl<uint8> convoy_get_goods_catg_index(convoi_t *cnv)
{
	vector_tpl<uint8> result;
	for(uint8 catg : cnv->get_goods_catg_index()) {
		result.append(catg);
	}
	return result;
}

waytype_t get_convoy_wt(convoi_t *cnv)
{
	if(!cnv || !cnv->front()) {
		return invalid_wt;
	}
	return cnv->front()->get_waytype();
}

sint32 convoy_get_kmh(convoi_t *cnv)
{
	if(!cnv) {
		return -1;
	}
	return (sint32)((uint32)cnv->get_akt_speed() * 5u + 31u) >> 6;
}

bool convoy_in_depot(convoi_t *cnv)
{
	return cnv->in_depot();
}

// The statistics getters and their columns; column 6 (the average speed)
// has none.
const struct {
	const char *name;
	sint32 column;
} convoy_stats[] = {
	{"get_capacity", 0}, {"get_transported_goods", 1}, {"get_revenue", 2}, {"get_cost", 3},
	{"get_profit", 4}, {"get_traveled_distance", 5}, {"get_way_tolls", 7},
};

} // namespace


void export_convoy(HSQUIRRELVM vm)
{
	begin_class(vm, "convoy_list_x");
	register_function(vm, &convoy_list_nexti, "_nexti", 2, "xo|i");
	log_squirrel_type("convoy_list_x", "_nexti", "any_x(any_x)");
	register_function(vm, &convoy_list_get, "_get", 2, "xi");
	log_squirrel_type("convoy_list_x", "_get", "convoy_x(integer)");
	register_function(vm, &convoy_list_get_count, "get_count", 1, "x");
	log_squirrel_type("convoy_list_x", "get_count", "integer()");
	end_class(vm);

	begin_class(vm, "convoy_x", "extend_get,ingame_object");
	export_is_valid<convoi_t *>(vm);
	register_method(vm, &convoi_t::needs_electrification, "needs_electrification");
	register_method(vm, &convoi_t::get_name, "get_name");
	register_method(vm, &convoy_set_name, "set_name", true);
	register_method(vm, &convoi_t::get_pos, "get_pos");
	register_method(vm, &convoi_t::get_owner, "get_owner");
	register_method(vm, &convoy_get_goods_catg_index, "get_goods_catg_index", true);
	register_method(vm, &get_convoy_wt, "get_waytype", true);
	register_method(vm, &convoi_t::get_schedule, "get_schedule");
	for(const auto &stat : convoy_stats) {
		register_method_fv(vm, &get_convoy_stat, stat.name, freevariable<sint32>(stat.column), true);
	}
	register_method(vm, &convoi_t::get_total_distance_traveled, "get_distance_traveled_total");
	register_method(vm, &convoi_t::get_line, "get_line");
	register_method(vm, &convoy_set_line, "set_line", true);
	register_method(vm, &convoi_get_vehicles, "get_vehicles", true);
	register_method(vm, &convoy_get_kmh, "get_speed", true);
	register_method(vm, &convoi_t::get_loading_limit, "get_loading_limit");
	register_method(vm, &convoi_t::get_loading_level, "get_loading_level");
	register_method(vm, &convoi_t::get_home_depot, "get_home_depot");
	register_method(vm, &convoi_t::has_obsolete_vehicles, "has_obsolete_vehicles");
	register_method_fv(vm, &convoy_generic_tool, "toggle_withdraw", freevariable<uint8>('w'), true);
	register_method(vm, &convoi_t::get_withdraw, "is_withdrawn");
	register_method(vm, &convoy_in_depot, "is_in_depot", true);
	register_method_fv(vm, &convoy_generic_tool, "destroy", freevariable<uint8>('x'), true);
	register_method(vm, &calc_max_kmh, "calc_max_speed");
	register_method(vm, &kmh_to_tiles_per_month, "speed_to_tiles_per_month");
	end_class(vm);
}
