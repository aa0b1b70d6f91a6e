// The script classes line_list_x (the lines of a company or the lines that
// serve a stop) and line_x (one line by its handle id). Reading methods read
// the live line; renaming, a new schedule and deletion go through the line
// and rename tools, which check who may act for the line's owner.

#include "api.h"

#include "api_command.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../api_param.h"
#include "../../dataobj/schedule.h"
#include "../../kelhalt.h"
#include "../../kelline.h"
#include "../../kellinemgmt.h"
#include "../../kelworld.h"
#include "../../player/kelplay.h"
#include "../../utils/cbuffer.h"

#include <cstdio>

namespace script_api {

SQInteger param<kelline_t *>::push(HSQUIRRELVM vm, const kelline_t *line)
{
	if(!line) {
		sq_pushnull(vm);
		return 1;
	}
	return param<linehandle_t>::push(vm, line->get_handle());
}

SQInteger param<linehandle_t>::push(HSQUIRRELVM vm, const linehandle_t &line)
{
	if(!line.is_bound()) {
		sq_pushnull(vm);
		return 1;
	}
	return push_instance(vm, "line_x", line.get_id());
}

namespace {

// The list a line_list_x names: the lines serving its stop, else the lines
// of its company; null, raising "Invalid line list.", for neither.
const vector_tpl<linehandle_t> *generic_get_line_list(HSQUIRRELVM vm, SQInteger index)
{
	SQInteger id = 0;
	if(get_slot(vm, index, "halt_id", id) && id >= 0 && (uint64)id < quickstone_tpl<haltestelle_t>::get_size()) {
		halthandle_t halt;
		halt.set_id((uint16)id);
		if(halt.is_bound()) {
			return &halt->get_registered_lines();
		}
	}
	SQInteger nr = 0;
	if(get_slot(vm, index, "player_id", nr) && nr >= 0 && nr < PLAYER_UNOWNED && karte_t::world) {
		if(player_t *player = karte_t::world->get_player((uint8)nr)) {
			return &player->get_line_list().get_line_list();
		}
	}
	sq_raise_error(vm, "Invalid line list.");
	return nullptr;
}

SQInteger generic_get_next_line(HSQUIRRELVM vm)
{
	const vector_tpl<linehandle_t> *list = generic_get_line_list(vm, 1);
	if(!list) {
		return SQ_ERROR;
	}
	return generic_get_next(vm, list->get_count());
}

SQInteger generic_get_line_by_index(HSQUIRRELVM vm)
{
	const vector_tpl<linehandle_t> *list = generic_get_line_list(vm, 1);
	if(!list) {
		return SQ_ERROR;
	}
	const SQInteger index = get_integer(vm, 2);
	uint16 id = 0;
	if(index >= 0 && (uint64)index < list->get_count() && (*list)[(uint32)index].is_bound()) {
		id = (*list)[(uint32)index].get_id();
	}
	return push_instance(vm, "line_x", id);
}

SQInteger generic_get_line_count(HSQUIRRELVM vm)
{
	const vector_tpl<linehandle_t> *list = generic_get_line_list(vm, 1);
	// Counting a list that names nothing is no error: it has no lines.
	sq_reseterror(vm);
	sq_pushinteger(vm, list ? (SQInteger)list->get_count() : 0);
	return 1;
}

const char *line_get_name(kelline_t *line)
{
	return line->get_name();
}

player_t *line_get_owner(kelline_t *line)
{
	return line->get_owner();
}

schedule_t *line_get_schedule(kelline_t *line)
{
	return line->get_schedule();
}

vector_tpl<sint64> line_get_goods_catg_index(kelline_t *line)
{
	vector_tpl<sint64> result;
	for(const uint8 catg : line->get_goods_catg_index()) {
		result.append(catg);
	}
	return result;
}

// The twelve months of one column, the running month first; money columns
// in whole currency units. One shared vector: every call runs in the
// simulation thread and the binding copies the result at once.
const vector_tpl<sint64> &get_line_stat(kelline_t *line, int column)
{
	static vector_tpl<sint64> result;
	result.clear();
	if(!line || (unsigned)column >= kelline_t::MAX_LINE_COST) {
		return result;
	}
	for(int month = 0; month < kelline_t::MAX_MONTHS; month++) {
		result.append(line->get_stat_converted(month, column));
	}
	return result;
}

SQInteger line_export_convoy_list(HSQUIRRELVM vm)
{
	kelline_t *line = param<kelline_t *>::get(vm, 1);
	if(!line) {
		return SQ_ERROR;
	}
	if(SQ_FAILED(prepare_constructor(vm, "convoy_list_x")) || SQ_FAILED(finish_instance(vm, 0))) {
		return SQ_ERROR;
	}
	sq_pushstring(vm, "line_id", -1);
	sq_pushinteger(vm, line->get_handle().get_id());
	if(SQ_FAILED(sq_set(vm, -3))) {
		return SQ_ERROR;
	}
	return 1;
}

sint16 line_way_type(kelline_t *line)
{
	return (sint16)kelline_t::linetype_to_waytype(line->get_linetype());
}

call_tool_init line_set_name(kelline_t *line, const char *name)
{
	return command_rename(line->get_owner(), 'l', (uint32)line->get_handle().get_id(), name);
}

call_tool_init line_change_schedule(kelline_t *line, player_t *player, schedule_t *sched)
{
	if(!sched) {
		call_tool_init call;
		call.error = "Invalid schedule provided";
		return call;
	}
	cbuffer_t buf;
	buf.printf("g,%i,", (int)line->get_handle().get_id());
	sched->sprintf_schedule(buf);
	return call_tool_init(nullptr, SIMPLE_TOOL | TOOL_CHANGE_LINE, buf.get_str(), 0, player);
}

call_tool_init line_delete(kelline_t *line, player_t *player)
{
	if(line->count_convoys() > 0) {
		call_tool_init call;
		call.error = "Cannot delete lines with associated convoys";
		return call;
	}
	char text[32];
	snprintf(text, sizeof(text), "d,%i", (int)line->get_handle().get_id());
	return call_tool_init(nullptr, SIMPLE_TOOL | TOOL_CHANGE_LINE, text, 0, player);
}

} // namespace

} // namespace script_api


void export_line(HSQUIRRELVM vm)
{
	using namespace script_api;

	begin_class(vm, "line_list_x");
	register_function(vm, &generic_get_next_line, "_nexti", 2, "x o|i");
	register_function(vm, &generic_get_line_by_index, "_get", 2, "xi");
	register_function(vm, &generic_get_line_count, "get_count", 1, "x");
	end_class(vm);

	begin_class(vm, "line_x", "extend_get,ingame_object");
	export_is_valid<kelline_t *>(vm);
	register_method(vm, &line_get_name, "get_name", true);
	register_method(vm, &line_set_name, "set_name", true);
	register_method(vm, &line_get_owner, "get_owner", true);
	register_method(vm, &line_get_schedule, "get_schedule", true);
	register_method(vm, &line_get_goods_catg_index, "get_goods_catg_index", true);
	register_method_fv(vm, &get_line_stat, "get_capacity", freevariable<int>(kelline_t::LINE_CAPACITY), true);
	register_method_fv(vm, &get_line_stat, "get_transported_goods", freevariable<int>(kelline_t::LINE_TRANSPORTED_GOODS), true);
	register_method_fv(vm, &get_line_stat, "get_convoy_count", freevariable<int>(kelline_t::LINE_CONVOIS), true);
	register_method_fv(vm, &get_line_stat, "get_revenue", freevariable<int>(kelline_t::LINE_REVENUE), true);
	register_method_fv(vm, &get_line_stat, "get_cost", freevariable<int>(kelline_t::LINE_OPERATIONS), true);
	register_method_fv(vm, &get_line_stat, "get_profit", freevariable<int>(kelline_t::LINE_PROFIT), true);
	register_method_fv(vm, &get_line_stat, "get_traveled_distance", freevariable<int>(kelline_t::LINE_DISTANCE), true);
	register_method_fv(vm, &get_line_stat, "get_way_tolls", freevariable<int>(kelline_t::LINE_WAYTOLL), true);
	register_function(vm, &line_export_convoy_list, "get_convoy_list", 1, "t|x|y");
	register_method(vm, &line_way_type, "get_waytype", true);
	register_method(vm, &line_change_schedule, "change_schedule", true);
	register_method(vm, &line_delete, "destroy", true);
	end_class(vm);
}
