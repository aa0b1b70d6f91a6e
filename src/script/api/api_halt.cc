// The script classes halt_list_x (every stop of the world, created here
// without a base class) and halt_x (one stop by its handle id). Reading
// methods look the stop up again at every call; renaming goes through the
// rename tool, which checks who may act for the stop's owner.

#include "api.h"

#include "api_halt.h"
#include "api_obj_desc_base.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../api_param.h"
#include "../../descriptor/goods_desc.h"
#include "../../kelfab.h"
#include "../../kelhalt.h"
#include "../../boden/grund.h"
#include "../../player/kelplay.h"

namespace script_api {

halthandle_t param<halthandle_t>::get(HSQUIRRELVM vm, SQInteger index)
{
	SQInteger raw = 0;
	get_slot(vm, index, "id", raw);
	uint16 id = (uint16)raw;
	if(id >= quickstone_tpl<haltestelle_t>::get_size()) {
		sq_raise_error(vm, "Invalid id %d, too large", (int)id);
		id = 0;
	}
	halthandle_t halt;
	halt.set_id(id);
	return halt;
}

namespace {

const vector_tpl<halthandle_t> &all_halts()
{
	return haltestelle_t::get_alle_haltestellen();
}

SQInteger world_get_next_halt(HSQUIRRELVM vm)
{
	return generic_get_next(vm, all_halts().get_count());
}

SQInteger world_get_halt_by_index(HSQUIRRELVM vm)
{
	const SQInteger index = get_integer(vm, 2);
	halthandle_t halt;
	if(index >= 0 && (uint64)index < all_halts().get_count()) {
		halt = all_halts()[(uint32)index];
	}
	return param<halthandle_t>::push(vm, halt);
}

const char *halt_get_name(const haltestelle_t *halt)
{
	return halt->get_name();
}

player_t *halt_get_owner(const haltestelle_t *halt)
{
	return halt->get_owner();
}

// Stops compare by handle number, so that arrays of them sort by it; a
// removed stop still has its number.
sint64 halt_compare(halthandle_t a, halthandle_t b)
{
	return (sint64)a.get_id() - (sint64)b.get_id();
}

// 1 in one connected component, 0 in different ones or without
// connections for the goods' category, -1 while the component is rebuilt.
sint8 is_halt_connected(const haltestelle_t *halt, halthandle_t other, const goods_desc_t *desc)
{
	if(!desc || !other.is_bound()) {
		return 0;
	}
	return halt->is_connected(other, desc->get_catg_index());
}

bool halt_accepts_good(const haltestelle_t *halt, const goods_desc_t *desc)
{
	return halt->is_enabled(desc);
}

// The twelve months of one column, unconverted, the running month first.
// One shared vector: every call runs in the simulation thread and the
// binding copies the result at once.
const vector_tpl<sint64> &get_halt_stat(const haltestelle_t *halt, int column)
{
	static vector_tpl<sint64> result;
	result.clear();
	if(!halt || (unsigned)column >= MAX_HALT_COST) {
		return result;
	}
	for(uint8 month = 0; month < 12; month++) {
		result.append(halt->get_finance_history(month, (uint8)column));
	}
	return result;
}

// A convoy_list_x or line_list_x over the stop's registrations.
SQInteger halt_export_list(HSQUIRRELVM vm, const char *classname)
{
	const haltestelle_t *halt = param<const haltestelle_t *>::get(vm, 1);
	if(!halt) {
		return SQ_ERROR;
	}
	if(SQ_FAILED(prepare_constructor(vm, classname)) || SQ_FAILED(finish_instance(vm, 0))) {
		return SQ_ERROR;
	}
	sq_pushstring(vm, "halt_id", -1);
	sq_pushinteger(vm, halt->get_handle().get_id());
	if(SQ_FAILED(sq_set(vm, -3))) {
		return SQ_ERROR;
	}
	return 1;
}

SQInteger halt_export_convoy_list(HSQUIRRELVM vm)
{
	return halt_export_list(vm, "convoy_list_x");
}

SQInteger halt_export_line_list(HSQUIRRELVM vm)
{
	return halt_export_list(vm, "line_list_x");
}

vector_tpl<grund_t *> halt_get_tiles(const haltestelle_t *halt)
{
	vector_tpl<grund_t *> result;
	for(const haltestelle_t::tile_t &t : halt->get_tiles()) {
		result.append(t.grund);
	}
	return result;
}

vector_tpl<fabrik_t *> halt_get_factories(const haltestelle_t *halt)
{
	vector_tpl<fabrik_t *> result;
	for(fabrik_t *fab : halt->get_fab_list()) {
		result.append(fab);
	}
	return result;
}

uint32 halt_get_freight_to_dest(const haltestelle_t *halt, const goods_desc_t *desc, koord pos)
{
	return desc ? halt->get_ware_fuer_zielpos(desc, pos) : 0;
}

uint32 halt_get_freight_to_halt(const haltestelle_t *halt, const goods_desc_t *desc, halthandle_t next)
{
	return desc ? halt->get_ware_fuer_zwischenziel(desc, next) : 0;
}

// Passengers, mail, or the one capacity shared by all freight.
uint32 halt_get_capacity(const haltestelle_t *halt, const goods_desc_t *desc)
{
	if(!desc) {
		return 0;
	}
	const uint8 catg = desc->get_catg_index();
	return halt->get_capacity(catg < 2 ? catg : 2);
}

} // namespace

call_tool_init halt_set_name(halthandle_t halt, const char *name)
{
	if(!halt.is_bound()) {
		call_tool_init call;
		call.error = "Invalid halt provided";
		return call;
	}
	return command_rename(halt->get_owner(), 'h', (uint32)halt.get_id(), name);
}

} // namespace script_api


void export_halt(HSQUIRRELVM vm)
{
	using namespace script_api;

	create_class(vm, "halt_list_x");
	register_function(vm, &world_get_next_halt, "_nexti", 2, "x o|i");
	log_squirrel_type("halt_list_x", "_nexti", "any_x(any_x)");
	register_function(vm, &world_get_halt_by_index, "_get", 2, "xi");
	log_squirrel_type("halt_list_x", "_get", "halt_x(integer)");
	end_class(vm);

	begin_class(vm, "halt_x", "extend_get,ingame_object");
	export_is_valid<const haltestelle_t *>(vm);
	register_method(vm, &halt_get_name, "get_name", true);
	register_method(vm, &halt_set_name, "set_name", true);
	register_method(vm, &halt_get_owner, "get_owner", true);
	register_method(vm, &halt_compare, "_cmp", true);
	register_method(vm, &is_halt_connected, "is_connected", true);
	register_method(vm, &halt_accepts_good, "accepts_good", true);
	static const char *const stats[MAX_HALT_COST] = {"get_arrived", "get_departed", "get_waiting", "get_happy",
	                                                 "get_unhappy", "get_noroute", "get_convoys", "get_walked"};
	for(int column = 0; column < MAX_HALT_COST; column++) {
		register_method_fv(vm, &get_halt_stat, stats[column], freevariable<int>(column), true);
	}
	register_function(vm, &halt_export_convoy_list, "get_convoy_list", 1, "t|x|y");
	log_squirrel_type("halt_x", "get_convoy_list", "convoy_list_x()");
	register_function(vm, &halt_export_line_list, "get_line_list", 1, "t|x|y");
	log_squirrel_type("halt_x", "get_line_list", "line_list_x()");
	register_method(vm, &halt_get_tiles, "get_tile_list", true);
	register_method(vm, &halt_get_factories, "get_factory_list", true);
	register_method(vm, &halt_get_freight_to_dest, "get_freight_to_dest", true);
	register_method(vm, &halt_get_freight_to_halt, "get_freight_to_halt", true);
	register_method(vm, &halt_get_capacity, "get_capacity", true);
	end_class(vm);
}
