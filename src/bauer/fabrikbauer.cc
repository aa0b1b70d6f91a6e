// The registry of factory types: look-up by name, the random choice of a
// consumer, the producers of a goods and the check of rotatable supply trees.

#include "fabrikbauer.h"

#include <cstring>

#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../network/checksum.h"
#include "../network/pakset_info.h"
#include "../tpl/vector_tpl.h"
#include "../utils/log.h"

// Keeps the factory descriptors by name and answers which of them can be chosen, built or turned.
// While paks are read, register_desc adjusts and enters each descriptor; successfully_loaded then
// needs the full table, since the producers of a factory's inputs may have been entered after it.
// The queries walk the whole table and filter it. The weighted lists are filled in name order, so
// a random draw does not depend on the order of registration.
desc_registry_t<factory_desc_t> factory_builder_t::desc_table("factory");

namespace {

// A missing name sorts as an empty one, so strcmp never gets null.
bool less_by_name(const factory_desc_t *a, const factory_desc_t *b)
{
	const char *na = a->get_name();
	const char *nb = b->get_name();
	return strcmp(na ? na : "", nb ? nb : "") < 0;
}

// Whether the factory may be built at `timeline`: introduced at or before
// it and not yet retired.
bool in_timeline(const factory_desc_t *desc, uint16 timeline)
{
	// A factory without a building is never in the timeline. find_producer therefore lists only
	// factories with a building, and build_chain_link relies on that when it uses the building
	// unchecked.
	const building_desc_t *building = desc->get_building();
	return building && building->is_available(timeline);
}

const char *translated_name(const goods_desc_t *goods)
{
	const char *name = goods ? goods->get_name() : nullptr;
	return name ? translator::translate(name) : "NULL";
}

// Goes depth first through the possible producers of each input. path holds the factories from the
// root down to desc and has the same content on return as on entry. If A needs a goods from B and
// B needs one from A, the walk meets A again with A and B on the path and ends there instead of
// recursing for ever.
bool tree_can_rotate(const factory_desc_t *desc, vector_tpl<const factory_desc_t *> &path)
{
	const building_desc_t *building = desc->get_building();
	if(building == nullptr || !building->can_rotate()) {
		return false;
	}
	// Goods chains may run in a circle; a factory already on the path is
	// being answered for further up.
	if(path.is_contained(desc)) {
		return true;
	}
	path.append(desc);
	bool ok = true;
	for(uint16 i = 0; ok && i < desc->get_supplier_count(); i++) {
		const factory_supplier_desc_t *supplier = desc->get_supplier(i);
		const goods_desc_t *goods = supplier ? supplier->get_input_type() : nullptr;
		if(goods == nullptr) {
			continue;
		}
		for(const auto &entry : factory_builder_t::desc_table) {
			const factory_desc_t *producer = entry.value;
			// A weight of 0 keeps a factory out of find_producer's lists, so its layout does not
			// matter here. Dates are not looked at: a retired or future producer can still make
			// the answer false.
			if(producer->get_distribution_weight() > 0 && producer->is_producer_of(goods) && !tree_can_rotate(producer, path)) {
				ok = false;
				break;
			}
		}
	}
	// Taken off again so that path lists ancestors only; another branch that reaches this factory
	// examines it anew.
	path.remove(desc);
	return ok;
}

} // namespace


bool factory_builder_t::register_desc(factory_desc_t *desc)
{
	const building_desc_t *building = desc->get_building();
	const char *name = building && building->get_name() ? building->get_name() : "";
	const char *zero = nullptr;
	// Bit 15 is a flag and the low 15 bits are the amount, so 0x8000 is refused as 0 too.
	if((desc->productivity & 0x7FFF) == 0) {
		zero = "productivity";
	}
	for(uint16 i = 0; i < desc->get_supplier_count() && !zero; i++) {
		const factory_supplier_desc_t *supplier = desc->get_supplier(i);
		if(supplier && supplier->get_consumption() == 0) {
			zero = "consumption factor";
		}
	}
	for(uint16 i = 0; i < desc->get_product_count() && !zero; i++) {
		const factory_product_desc_t *product = desc->get_product(i);
		if(product && product->get_factor() == 0) {
			zero = "production factor";
		}
	}
	if(zero) {
		dbg->warning("factory_builder_t::register_desc()", "factory %s with a %s of 0 ignored", name, zero);
		return false;
	}

	// The flag marks an amount per tile. With 200 per tile and a building of 2 by 3 tiles, 200 * 6
	// = 1200 is stored.
	if(desc->productivity & 0x8000) {
		const building_desc_t *building = desc->get_building();
		const uint32 per_tile = desc->productivity & 0x7FFF;
		const uint32 tiles = building ? (uint32)building->get_size().x * (uint32)building->get_size().y : 1;
		const uint32 total = per_tile * tiles;
		// A sum beyond the field's range would wrap round to a small one.
		desc->productivity = (uint16)(total < 0xFFFF ? total : 0xFFFF);
		dbg->message("factory_builder_t::register_desc()", "Correction for old factory: Increase production from %i by %i",
			(int)per_tile, (int)tiles);
	}

	desc_table.enter(desc);
	return true;
}


const factory_desc_t *factory_builder_t::get_desc(const char *name)
{
	return desc_table.get(name);
}


bool factory_builder_t::successfully_loaded()
{
	weighted_vector_tpl<const factory_desc_t *> producer;
	for(const auto &entry : desc_table) {
		factory_desc_t *desc = entry.value;
		if(desc->fields) {
			if(field_group_desc_t *group = const_cast<field_group_desc_t *>(desc->get_field_group())) {
				group->init_field_class_indices();
			}
		}
		for(uint16 i = 0; i < desc->get_supplier_count(); i++) {
			const factory_supplier_desc_t *supplier = desc->get_supplier(i);
			const goods_desc_t *goods = supplier ? supplier->get_input_type() : nullptr;
			if(goods == nullptr) {
				continue;
			}
			// Timeline 0 lifts the date limit, so the check covers factories of different periods.
			// The list can be reused because find_producer clears it first. A goods without a
			// producer is logged as an error there, but loading goes on.
			find_producer(producer, goods, 0);
			if(producer.is_contained(desc)) {
				dbg->fatal("factory_builder_t::successfully_loaded()", "Factory %s output %s cannot be its own input!",
					desc->get_name(), goods->get_name());
			}
		}
		checksum_t *chk = new checksum_t();
		desc->calc_checksum(chk);
		pakset_info_t::append(desc->get_name(), obj_factory, chk);
	}
	return true;
}


const factory_desc_t *factory_builder_t::get_random_consumer(bool electric_only, climate_bits cl, uint16 timeline)
{
	weighted_vector_tpl<const factory_desc_t *> consumer;
	for(const auto &entry : desc_table) {
		const factory_desc_t *desc = entry.value;
		const building_desc_t *building = desc->get_building();
		if(building && desc->is_consumer_only() && (building->get_allowed_climate_bits() & cl) != 0
			&& desc->is_electricity_producer() == electric_only && in_timeline(desc, timeline)) {
			consumer.insert_ordered(desc, desc->get_distribution_weight(), less_by_name);
		}
	}
	if(consumer.empty()) {
		dbg->warning("factory_builder_t::get_random_consumer()", "No suitable consumer found");
		return nullptr;
	}
	const factory_desc_t *desc = pick_any_weighted(consumer);
	dbg->message("factory_builder_t::get_random_consumer()", "consumer %s found.", desc->get_name());
	return desc;
}


// An empty result is only logged, so the caller has to test the list before drawing from it.
void factory_builder_t::find_producer(weighted_vector_tpl<const factory_desc_t *> &producer, const goods_desc_t *goods, uint16 timeline)
{
	producer.clear();
	for(const auto &entry : desc_table) {
		const factory_desc_t *desc = entry.value;
		if(desc->get_distribution_weight() > 0 && in_timeline(desc, timeline) && desc->is_producer_of(goods)
			&& !producer.is_contained(desc)) {
			producer.insert_ordered(desc, desc->get_distribution_weight(), less_by_name);
		}
	}
	if(producer.empty()) {
		dbg->error("factory_builder_t::find_producer()", "no producer for good '%s' was found.", translated_name(goods));
	}
	dbg->message("factory_builder_t::find_producer()", "%i producer for good '%s' found.", (int)producer.get_count(), translated_name(goods));
}


int factory_builder_t::count_producers(const goods_desc_t *goods, uint16 timeline)
{
	int count = 0;
	if(goods) {
		for(const auto &entry : desc_table) {
			const factory_desc_t *desc = entry.value;
			if(desc->get_distribution_weight() == 0 || !in_timeline(desc, timeline)) {
				continue;
			}
			// Slots are counted, not factories: one with two slots of this goods adds 2.
			for(uint16 i = 0; i < desc->get_product_count(); i++) {
				const factory_product_desc_t *product = desc->get_product(i);
				if(product && product->get_output_type() == goods) {
					count++;
				}
			}
		}
	}
	dbg->message("factory_builder_t::count_producers()", "%i producer for good '%s' found.", count, translated_name(goods));
	return count;
}


bool factory_builder_t::can_factory_tree_rotate(const factory_desc_t *desc)
{
	vector_tpl<const factory_desc_t *> path;
	return desc && tree_can_rotate(desc, path);
}


void factory_builder_t::reset()
{
	desc_table.reset();
}
