// The script classes factory_list_x (every factory, newest first), factory_x
// (one factory by any square of its building) and factory_production_x (one
// input or output slot). Objects hold positions, never pointers: each call
// looks the factory up again. Renaming goes through the rename tool, which
// renames factories only for the public service.

#include "api.h"

#include "api_factory.h"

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

// The world position in the slots x, y of the value at `index`.
koord slot_position(HSQUIRRELVM vm, SQInteger index)
{
	SQInteger x = 0, y = 0;
	get_slot(vm, index, "x", x);
	get_slot(vm, index, "y", y);
	koord k((sint16)x, (sint16)y);
	coordinate_transform_t::koord_sq2w(k);
	return k;
}

// The factory at the slots x, y, without raising anything.
fabrik_t *factory_at(HSQUIRRELVM vm, SQInteger index)
{
	return karte_t::world ? fabrik_t::get_fab(slot_position(vm, index)) : nullptr;
}

// Sets slot `key` of the value at `index` (relative indexes allowed).
void set_int_slot(HSQUIRRELVM vm, SQInteger index, const char *key, SQInteger value)
{
	const SQInteger top = sq_gettop(vm);
	const SQInteger target = index < 0 ? top + index + 1 : index;
	sq_pushstring(vm, key, -1);
	sq_pushinteger(vm, value);
	sq_set(vm, target);
	sq_settop(vm, top);
}

// The factory and the slot index of a factory_production_x; false, with
// "no factory at position" raised, when the factory is gone. A missing
// index reads as -1 and is flagged.
struct slot_ref_t {
	fabrik_t *fab = nullptr;
	SQInteger index = -1;
	bool has_index = false;
	SQInteger inputs = 0;
	SQInteger outputs = 0;
};

bool read_slot_ref(HSQUIRRELVM vm, SQInteger index, slot_ref_t &ref)
{
	ref.fab = param<fabrik_t *>::get(vm, index);
	if(!ref.fab) {
		return false;
	}
	ref.has_index = get_slot(vm, index, "index", ref.index);
	if(!ref.has_index) {
		ref.index = -1;
	}
	ref.inputs = (SQInteger)ref.fab->get_input().get_count();
	ref.outputs = (SQInteger)ref.fab->get_output().get_count();
	return true;
}

} // namespace

fabrik_t *param<fabrik_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	const koord k = slot_position(vm, index);
	fabrik_t *fab = karte_t::world ? fabrik_t::get_fab(k) : nullptr;
	if(!fab) {
		sq_raise_error(vm, "no factory at position (%s)", k.get_str());
	}
	return fab;
}

const ware_production_t *param<const ware_production_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	slot_ref_t ref;
	if(!read_slot_ref(vm, index, ref)) {
		return nullptr;
	}
	if(ref.index >= 0 && ref.index < ref.inputs) {
		return &ref.fab->get_input()[(uint32)ref.index];
	}
	if(ref.index >= ref.inputs && ref.index < ref.inputs + ref.outputs) {
		return &ref.fab->get_output()[(uint32)(ref.index - ref.inputs)];
	}
	const SQInteger shown = !ref.has_index ? -1 : ref.index < ref.inputs ? ref.index : ref.index - ref.inputs;
	sq_raise_error(vm, "No production slot [%d] in factory at (%s)", (int)shown, ref.fab->get_pos().get_str());
	return nullptr;
}

const factory_supplier_desc_t *param<const factory_supplier_desc_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	slot_ref_t ref;
	if(!read_slot_ref(vm, index, ref)) {
		return nullptr;
	}
	const factory_desc_t *desc = ref.fab->get_desc();
	if(desc && ref.index >= 0 && ref.index < ref.inputs && ref.index < desc->get_supplier_count()) {
		const factory_supplier_desc_t *supplier = desc->get_supplier((uint16)ref.index);
		if(supplier && supplier->get_input_type() == ref.fab->get_input()[(uint32)ref.index].get_typ()) {
			return supplier;
		}
	}
	sq_raise_error(vm, "No input slot [%d] in factory at (%s)", (int)ref.index, ref.fab->get_pos().get_str());
	return nullptr;
}

const factory_product_desc_t *param<const factory_product_desc_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	slot_ref_t ref;
	if(!read_slot_ref(vm, index, ref)) {
		return nullptr;
	}
	const SQInteger k = ref.has_index ? ref.index - ref.inputs : -1;
	const factory_desc_t *desc = ref.fab->get_desc();
	if(desc && ref.has_index && k >= 0 && k < ref.outputs && k < desc->get_product_count()) {
		const factory_product_desc_t *product = desc->get_product((uint16)k);
		if(product && product->get_output_type() == ref.fab->get_output()[(uint32)k].get_typ()) {
			return product;
		}
	}
	sq_raise_error(vm, "No output slot [%d] in factory at (%s)", (int)k, ref.fab->get_pos().get_str());
	return nullptr;
}

call_tool_init factory_set_name(fabrik_t *fab, const char *name)
{
	return command_rename(karte_t::world->get_public_player(), 'f', fab->get_pos(), name);
}

namespace {

// --- factory_list_x ---------------------------------------------------------------

uint32 factory_count()
{
	return karte_t::world ? karte_t::world->get_fab_list().get_count() : 0;
}

SQInteger world_get_next_factory(HSQUIRRELVM vm)
{
	return generic_get_next(vm, factory_count());
}

SQInteger world_get_factory_count(HSQUIRRELVM vm)
{
	sq_pushinteger(vm, (SQInteger)factory_count());
	return 1;
}

// The list holds the newest factory first; it has no index access, so the
// walk counts.
SQInteger world_get_factory_by_index(HSQUIRRELVM vm)
{
	const SQInteger index = get_integer(vm, 2);
	const fabrik_t *found = nullptr;
	if(index >= 0 && (uint64)index < factory_count()) {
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

// --- factory_x --------------------------------------------------------------------

// this.x, this.y, this.input and this.output; the tables map each slot's
// goods name to a factory_production_x carrying the slot's storage limit
// and scaling, taken once here.
SQInteger exp_factory_constructor(HSQUIRRELVM vm)
{
	const sint16 x = (sint16)get_integer(vm, 2);
	const sint16 y = (sint16)get_integer(vm, 3);
	set_int_slot(vm, 1, "x", x);
	set_int_slot(vm, 1, "y", y);
	koord k(x, y);
	coordinate_transform_t::koord_sq2w(k);
	fabrik_t *fab = karte_t::world ? fabrik_t::get_fab(k) : nullptr;
	if(!fab) {
		return sq_raise_error(vm, "No factory found at (%s)", k.get_str());
	}
	const factory_desc_t *desc = fab->get_desc();
	const uint32 inputs = fab->get_input().get_count();
	for(int kind = 0; kind < 2; kind++) {
		const bool input = kind == 0;
		const vector_tpl<ware_production_t> &slots = input ? fab->get_input() : fab->get_output();
		const SQInteger top = sq_gettop(vm);
		sq_pushstring(vm, input ? "input" : "output", -1);
		sq_newtable(vm);
		const SQInteger table = sq_gettop(vm);
		for(uint32 j = 0; j < slots.get_count(); j++) {
			const goods_desc_t *good = slots[j].get_typ();
			const char *name = good ? good->get_name() : "";
			sq_pushstring(vm, name, -1);
			const SQInteger index = input ? (SQInteger)j : (SQInteger)(inputs + j);
			if(SQ_FAILED(push_instance(vm, "factory_production_x", (SQInteger)x, (SQInteger)y, name, index))) {
				sq_newtable(vm);
			}
			else {
				set_int_slot(vm, -1, "max_storage", (SQInteger)(slots[j].capacity >> 10));
				SQInteger scaling = 0;
				if(desc && input && j < desc->get_supplier_count() && desc->get_supplier((uint16)j)) {
					scaling = desc->get_supplier((uint16)j)->get_consumption();
				}
				if(desc && !input && j < desc->get_product_count() && desc->get_product((uint16)j)) {
					scaling = desc->get_product((uint16)j)->get_factor();
				}
				set_int_slot(vm, -1, "scaling", scaling);
			}
			// A later slot of the same goods replaces an earlier one.
			sq_newslot(vm, table, SQFalse);
			sq_settop(vm, table);
		}
		sq_set(vm, 1);
		sq_settop(vm, top);
	}
	return 0;
}

// The twelve months of one column, the running month first, converted. One
// shared vector: every call runs in the simulation thread and the binding
// copies the result at once.
const vector_tpl<sint64> &get_factory_stat(fabrik_t *fab, int column)
{
	static vector_tpl<sint64> result;
	result.clear();
	if(!fab || (unsigned)column >= (unsigned)fabrik_t::MAX_FAB_STAT) {
		return result;
	}
	for(int month = 0; month < fabrik_t::MAX_MONTH; month++) {
		sint64 v = fab->get_stat(month, column);
		if(column == fabrik_t::FAB_POWER) {
			v >>= fabrik_t::POWER_TO_MW;
		}
		else if(column >= fabrik_t::FAB_BOOST_ELECTRIC && column <= fabrik_t::FAB_BOOST_MAIL) {
			v = (v * 100 + 128) >> 8;
		}
		result.append(v);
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

// The stops covering the factory's main square, in the square's order.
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

// --- factory_production_x -----------------------------------------------------------

// Storage and consumption or production are kept in the factory's fixed
// point units; received, delivered and in transit in whole units.
const vector_tpl<sint64> &get_factory_production_stat(const ware_production_t *ware, int column)
{
	static vector_tpl<sint64> result;
	result.clear();
	if(!ware || (unsigned)column >= (unsigned)ware_production_t::MAX_FAB_GOODS_STAT) {
		return result;
	}
	for(int month = 0; month < ware_production_t::MAX_MONTH; month++) {
		sint64 v = ware->get_stat(month, column);
		if(column == ware_production_t::STORAGE || column == ware_production_t::CONSUMED) {
			v = (v + ((sint64)1 << 17)) >> 18;
		}
		result.append(v);
	}
	return result;
}

// The slot's rate per month: the factory's base production at 18 bits per
// month, scaled to the month length and by the slot's scaling. A missing
// factory or scaling gives 0, without an error.
SQInteger ware_production_get_production(HSQUIRRELVM vm)
{
	fabrik_t *fab = factory_at(vm, 1);
	SQInteger scaling = 0;
	if(!fab || !get_slot(vm, 1, "scaling", scaling)) {
		sq_pushinteger(vm, 0);
		return 1;
	}
	const int bits = karte_t::world->get_settings().get_bits_per_month();
	const sint64 p = (sint32)fab->get_base_production();
	const sint64 q = bits >= 18 ? p * ((sint64)1 << (bits - 18)) : p >> (18 - bits);
	sq_pushinteger(vm, (SQInteger)(((sint64)scaling * q) >> 8));
	return 1;
}

uint32 get_consumption_factor(const factory_supplier_desc_t *supplier)
{
	return supplier ? ((uint32)supplier->get_consumption() * 100 + 128) >> 8 : 0;
}

uint32 get_production_factor(const factory_product_desc_t *product)
{
	return product ? ((uint32)product->get_factor() * 100 + 128) >> 8 : 0;
}

} // namespace

} // namespace script_api


void export_factory(HSQUIRRELVM vm)
{
	using namespace script_api;

	begin_class(vm, "factory_list_x");
	register_function(vm, &world_get_next_factory, "_nexti", 2, "x o|i");
	log_squirrel_type("factory_list_x", "_nexti", "any_x(any_x)");
	register_function(vm, &world_get_factory_by_index, "_get", 2, "xi");
	log_squirrel_type("factory_list_x", "_get", "factory_x(integer)");
	register_function(vm, &world_get_factory_count, "get_count", 1, "x");
	log_squirrel_type("factory_list_x", "get_count", "integer()");
	end_class(vm);

	begin_class(vm, "factory_x", "extend_get,coord,ingame_object");
	register_function(vm, &exp_factory_constructor, "constructor", 3, "xii");
	export_is_valid<fabrik_t *>(vm);
	register_method(vm, &factory_get_consumers, "get_consumers", true);
	register_method(vm, &factory_get_suppliers, "get_suppliers", true);
	register_method(vm, &factory_get_name, "get_name", true);
	register_method(vm, &factory_set_name, "set_name", true);
	static const char *const stats[fabrik_t::MAX_FAB_STAT] = {
		"get_production", "get_power", "get_boost_electric", "get_boost_pax", "get_boost_mail",
		"get_pax_generated", "get_pax_departed", "get_pax_arrived",
		"get_mail_generated", "get_mail_departed", "get_mail_arrived"};
	for(int column = 0; column < fabrik_t::MAX_FAB_STAT; column++) {
		register_method_fv(vm, &get_factory_stat, stats[column], freevariable<int>(column), true);
	}
	register_method(vm, &factory_get_tile_list, "get_tile_list", true);
	register_method(vm, &factory_get_halt_list, "get_halt_list", true);
	end_class(vm);

	begin_class(vm, "factory_production_x", "extend_get");
	struct slot_stat_t {
		const char *name;
		int column;
	};
	static const slot_stat_t slot_stats[] = {
		{"get_storage", ware_production_t::STORAGE},     {"get_received", ware_production_t::RECEIVED},
		{"get_consumed", ware_production_t::CONSUMED},   {"get_in_transit", ware_production_t::IN_TRANSIT},
		{"get_delivered", ware_production_t::DELIVERED}, {"get_produced", ware_production_t::PRODUCED},
	};
	for(const slot_stat_t &s : slot_stats) {
		register_method_fv(vm, &get_factory_production_stat, s.name, freevariable<int>(s.column), true);
	}
	register_function(vm, &ware_production_get_production, "get_base_production", 1, "x");
	log_squirrel_type("factory_production_x", "get_base_production", "integer()");
	register_function(vm, &ware_production_get_production, "get_base_consumption", 1, "x");
	log_squirrel_type("factory_production_x", "get_base_consumption", "integer()");
	register_method(vm, &get_consumption_factor, "get_consumption_factor", true);
	register_method(vm, &get_production_factor, "get_production_factor", true);
	end_class(vm);
}
