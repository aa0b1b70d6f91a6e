// The script classes factory_list_x (every factory of the world), factory_x
// (one factory by any square of its building) and factory_production_x (one
// input or output slot). Objects hold positions, never pointers: each call
// looks the factory up again. Renaming goes through the rename tool, which
// renames factories only for the public service.

#include "api.h"

#include "api_command.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../api_param.h"
#include "../../dataobj/settings.h"
#include "../../descriptor/factory_desc.h"
#include "../../descriptor/goods_desc.h"
#include "../../kelfab.h"
#include "../../kelhalt.h"
#include "../../kelplan.h"
#include "../../kelworld.h"
#include "../../player/kelplay.h"

#include <cstdio>

namespace script_api {

namespace {

fabrik_t *factory_at_slots(HSQUIRRELVM vm, SQInteger index)
{
	SQInteger x = 0, y = 0;
	if(!get_slot(vm, index, "x", x) || !get_slot(vm, index, "y", y)) {
		return nullptr;
	}
	koord k((sint16)x, (sint16)y);
	coordinate_transform_t::koord_sq2w(k);
	return karte_t::world ? fabrik_t::get_fab(k) : nullptr;
}

std::string pos_text(HSQUIRRELVM vm, SQInteger index)
{
	SQInteger x = 0, y = 0;
	get_slot(vm, index, "x", x);
	get_slot(vm, index, "y", y);
	koord k((sint16)x, (sint16)y);
	coordinate_transform_t::koord_sq2w(k);
	char text[32];
	snprintf(text, sizeof(text), "%i,%i", (int)k.x, (int)k.y);
	return text;
}

std::string pos3d_text(const fabrik_t *fab)
{
	char text[48];
	const koord3d &p = fab->get_pos();
	snprintf(text, sizeof(text), "%i,%i,%i", (int)p.x, (int)p.y, (int)p.z);
	return text;
}

void set_int_slot(HSQUIRRELVM vm, SQInteger index, const char *key, SQInteger value)
{
	const SQInteger top = sq_gettop(vm);
	sq_pushstring(vm, key, -1);
	sq_pushinteger(vm, value);
	sq_set(vm, index);
	sq_settop(vm, top);
}

} // namespace

fabrik_t *param<fabrik_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	fabrik_t *fab = factory_at_slots(vm, index);
	if(!fab) {
		sq_raise_error(vm, "no factory at position (%s)", pos_text(vm, index).c_str());
	}
	return fab;
}

namespace {

// The slot a factory_production_x names, from its x, y and index; raises
// the slot's error and gives null for none. `index_out` gets the index.
const ware_production_t *production_slot(HSQUIRRELVM vm, fabrik_t *&fab, SQInteger &slot)
{
	fab = param<fabrik_t *>::get(vm, 1);
	if(!fab) {
		return nullptr;
	}
	slot = -1;
	get_slot(vm, 1, "index", slot);
	const SQInteger n_in = (SQInteger)fab->get_input().get_count();
	const SQInteger n_out = (SQInteger)fab->get_output().get_count();
	if(slot >= 0 && slot < n_in) {
		return &fab->get_input()[(uint32)slot];
	}
	if(slot >= n_in && slot < n_in + n_out) {
		return &fab->get_output()[(uint32)(slot - n_in)];
	}
	sq_raise_error(vm, "No production slot [%d] in factory at (%s)", (int)slot, pos3d_text(fab).c_str());
	return nullptr;
}

SQInteger push_months(HSQUIRRELVM vm, const vector_tpl<sint64> &values)
{
	return param<vector_tpl<sint64>>::push(vm, values);
}

sint64 convert_power(sint64 v)
{
	return v >> fabrik_t::POWER_TO_MW;
}

sint64 convert_boost(sint64 v)
{
	return (v * 100 + 128) >> 8;
}

sint64 convert_goods(sint64 v)
{
	return (v + (1 << 17)) >> 18;
}

SQInteger world_get_next_factory(HSQUIRRELVM vm)
{
	return generic_get_next(vm, karte_t::world ? karte_t::world->get_fab_list().get_count() : 0);
}

SQInteger world_get_factory_count(HSQUIRRELVM vm)
{
	sq_pushinteger(vm, karte_t::world ? (SQInteger)karte_t::world->get_fab_list().get_count() : 0);
	return 1;
}

SQInteger world_get_factory_by_index(HSQUIRRELVM vm)
{
	const SQInteger index = get_integer(vm, 2);
	const fabrik_t *found = nullptr;
	if(karte_t::world && index >= 0) {
		SQInteger i = 0;
		for(const fabrik_t *fab : karte_t::world->get_fab_list()) {
			if(i++ == index) {
				found = fab;
				break;
			}
		}
	}
	return param<fabrik_t *>::push(vm, found);
}

SQInteger exp_factory_constructor(HSQUIRRELVM vm)
{
	const sint16 x = (sint16)(uint16)get_integer(vm, 2);
	const sint16 y = (sint16)(uint16)get_integer(vm, 3);
	set_int_slot(vm, 1, "x", x);
	set_int_slot(vm, 1, "y", y);
	koord k(x, y);
	coordinate_transform_t::koord_sq2w(k);
	fabrik_t *fab = karte_t::world ? fabrik_t::get_fab(k) : nullptr;
	if(!fab) {
		char text[32];
		snprintf(text, sizeof(text), "%i,%i", (int)k.x, (int)k.y);
		return sq_raise_error(vm, "No factory found at (%s)", text);
	}
	const factory_desc_t *desc = fab->get_desc();
	const uint32 n_in = fab->get_input().get_count();
	for(int kind = 0; kind < 2; kind++) {
		const vector_tpl<ware_production_t> &slots = kind == 0 ? fab->get_input() : fab->get_output();
		sq_pushstring(vm, kind == 0 ? "input" : "output", -1);
		sq_newtable(vm);
		for(uint32 j = 0; j < slots.get_count(); j++) {
			const goods_desc_t *good = slots[j].get_typ();
			const char *name = good ? good->get_name() : "";
			sq_pushstring(vm, name, -1);
			const SQInteger index = kind == 0 ? (SQInteger)j : (SQInteger)(n_in + j);
			if(SQ_FAILED(push_instance(vm, "factory_production_x", (SQInteger)x, (SQInteger)y, name, index))) {
				sq_newtable(vm);
			}
			else {
				set_int_slot(vm, -1, "max_storage", (SQInteger)(slots[j].capacity >> 10));
				SQInteger scaling = 0;
				if(desc) {
					if(kind == 0 && j < desc->get_supplier_count() && desc->get_supplier((uint16)j)) {
						scaling = desc->get_supplier((uint16)j)->get_consumption();
					}
					if(kind == 1 && j < desc->get_product_count() && desc->get_product((uint16)j)) {
						scaling = desc->get_product((uint16)j)->get_factor();
					}
				}
				set_int_slot(vm, -1, "scaling", scaling);
			}
			sq_newslot(vm, -3, SQFalse);
		}
		sq_set(vm, 1);
	}
	return 0;
}

const vector_tpl<sint64> &get_factory_stat(fabrik_t *fab, int column)
{
	static vector_tpl<sint64> result;
	result.clear();
	if(!fab || column < 0 || column >= fabrik_t::MAX_FAB_STAT) {
		return result;
	}
	for(int month = 0; month < fabrik_t::MAX_MONTH; month++) {
		const sint64 v = fab->get_stat(month, column);
		result.append(column == 1 ? convert_power(v) : (column >= 2 && column <= 4) ? convert_boost(v) : v);
	}
	return result;
}

const vector_tpl<koord> &factory_get_tile_list(fabrik_t *fab)
{
	static vector_tpl<koord> tiles;
	tiles.clear();
	fab->get_tile_list(tiles);
	return tiles;
}

const vector_tpl<halthandle_t> &factory_get_halt_list(fabrik_t *fab)
{
	static vector_tpl<halthandle_t> list;
	list.clear();
	const planquadrat_t *square = karte_t::world->access(fab->get_pos().get_2d());
	if(square) {
		const halthandle_t *halts = square->get_haltlist();
		for(uint8 i = 0; i < square->get_haltlist_count(); i++) {
			list.append(halts[i]);
		}
	}
	return list;
}

const vector_tpl<koord> &factory_get_consumers(fabrik_t *fab)
{
	return fab->get_lieferziele();
}

const vector_tpl<koord> &factory_get_suppliers(fabrik_t *fab)
{
	return fab->get_suppliers();
}

const char *factory_get_name(fabrik_t *fab)
{
	return fab->get_name();
}

call_tool_init factory_set_name(fabrik_t *fab, const char *name)
{
	// Factories belong to the public service: only it may rename them.
	return command_rename(karte_t::world->get_public_player(), 'f', fab->get_pos(), name);
}

template<int column>
SQInteger get_factory_production_stat(HSQUIRRELVM vm)
{
	fabrik_t *fab = nullptr;
	SQInteger slot = -1;
	const ware_production_t *ware = production_slot(vm, fab, slot);
	if(!ware) {
		return SQ_ERROR;
	}
	vector_tpl<sint64> result;
	for(int month = 0; month < ware_production_t::MAX_MONTH; month++) {
		const sint64 v = ware->get_stat(month, column);
		result.append(column == 0 || column == 2 ? convert_goods(v) : v);
	}
	return push_months(vm, result);
}

SQInteger ware_production_get_production(HSQUIRRELVM vm)
{
	fabrik_t *fab = factory_at_slots(vm, 1);
	SQInteger scaling = 0;
	if(!fab || !get_slot(vm, 1, "scaling", scaling)) {
		sq_pushinteger(vm, 0);
		return 1;
	}
	const int b = karte_t::world->get_settings().get_bits_per_month();
	const sint64 p = (sint32)fab->get_base_production();
	const sint64 q = b >= 18 ? p * ((sint64)1 << (b - 18)) : p >> (18 - b);
	sq_pushinteger(vm, (SQInteger)((scaling * q) >> 8));
	return 1;
}

SQInteger get_consumption_factor(HSQUIRRELVM vm)
{
	fabrik_t *fab = param<fabrik_t *>::get(vm, 1);
	if(!fab) {
		return SQ_ERROR;
	}
	SQInteger slot = -1;
	get_slot(vm, 1, "index", slot);
	const SQInteger n_in = (SQInteger)fab->get_input().get_count();
	if(slot < 0 || slot >= n_in) {
		return sq_raise_error(vm, "No input slot [%d] in factory at (%s)", (int)slot, pos3d_text(fab).c_str());
	}
	const factory_desc_t *desc = fab->get_desc();
	const goods_desc_t *good = fab->get_input()[(uint32)slot].get_typ();
	const factory_supplier_desc_t *sup = desc && slot < desc->get_supplier_count() ? desc->get_supplier((uint16)slot) : nullptr;
	const uint32 value = sup && sup->get_input_type() == good ? ((uint32)sup->get_consumption() * 100 + 128) >> 8 : 0;
	sq_pushinteger(vm, value);
	return 1;
}

SQInteger get_production_factor(HSQUIRRELVM vm)
{
	fabrik_t *fab = param<fabrik_t *>::get(vm, 1);
	if(!fab) {
		return SQ_ERROR;
	}
	SQInteger slot = -1;
	get_slot(vm, 1, "index", slot);
	const SQInteger n_in = (SQInteger)fab->get_input().get_count();
	const SQInteger j = slot - n_in;
	if(j < 0 || j >= (SQInteger)fab->get_output().get_count()) {
		return sq_raise_error(vm, "No output slot [%d] in factory at (%s)", (int)j, pos3d_text(fab).c_str());
	}
	const factory_desc_t *desc = fab->get_desc();
	const goods_desc_t *good = fab->get_output()[(uint32)j].get_typ();
	const factory_product_desc_t *prod = desc && j < desc->get_product_count() ? desc->get_product((uint16)j) : nullptr;
	const uint32 value = prod && prod->get_output_type() == good ? ((uint32)prod->get_factor() * 100 + 128) >> 8 : 0;
	sq_pushinteger(vm, value);
	return 1;
}

} // namespace

} // namespace script_api


void export_factory(HSQUIRRELVM vm)
{
	using namespace script_api;

	begin_class(vm, "factory_list_x");
	register_function(vm, &world_get_next_factory, "_nexti", 2, "x o|i");
	register_function(vm, &world_get_factory_by_index, "_get", 2, "xi");
	register_function(vm, &world_get_factory_count, "get_count", 1, "x");
	end_class(vm);

	begin_class(vm, "factory_x", "extend_get,coord,ingame_object");
	register_function(vm, &exp_factory_constructor, "constructor", 3, "xii");
	export_is_valid<fabrik_t *>(vm);
	register_method(vm, &factory_get_consumers, "get_consumers", true);
	register_method(vm, &factory_get_suppliers, "get_suppliers", true);
	register_method(vm, &factory_get_name, "get_name", true);
	register_method(vm, &factory_set_name, "set_name", true);
	static const char *const stat_names[fabrik_t::MAX_FAB_STAT] = {
		"get_production", "get_power", "get_boost_electric", "get_boost_pax", "get_boost_mail",
		"get_pax_generated", "get_pax_departed", "get_pax_arrived",
		"get_mail_generated", "get_mail_departed", "get_mail_arrived"
	};
	for(int column = 0; column < fabrik_t::MAX_FAB_STAT; column++) {
		register_method_fv(vm, &get_factory_stat, stat_names[column], freevariable<int>(column), true);
	}
	register_method(vm, &factory_get_tile_list, "get_tile_list", true);
	register_method(vm, &factory_get_halt_list, "get_halt_list", true);
	end_class(vm);

	begin_class(vm, "factory_production_x", "extend_get");
	register_function(vm, &get_factory_production_stat<ware_production_t::STORAGE>, "get_storage", 1, "t|x|y");
	register_function(vm, &get_factory_production_stat<ware_production_t::RECEIVED>, "get_received", 1, "t|x|y");
	register_function(vm, &get_factory_production_stat<ware_production_t::CONSUMED>, "get_consumed", 1, "t|x|y");
	register_function(vm, &get_factory_production_stat<ware_production_t::IN_TRANSIT>, "get_in_transit", 1, "t|x|y");
	register_function(vm, &get_factory_production_stat<ware_production_t::DELIVERED>, "get_delivered", 1, "t|x|y");
	register_function(vm, &get_factory_production_stat<ware_production_t::PRODUCED>, "get_produced", 1, "t|x|y");
	register_function(vm, &ware_production_get_production, "get_base_production", 1, "x");
	register_function(vm, &ware_production_get_production, "get_base_consumption", 1, "x");
	register_function(vm, &get_consumption_factor, "get_consumption_factor", 1, "t|x|y");
	register_function(vm, &get_production_factor, "get_production_factor", 1, "t|x|y");
	end_class(vm);
}
