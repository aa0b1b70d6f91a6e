// The factory's savegame record: writing, reading with the conversions of
// older files and the repairs of a changed pakset, and the completion once
// every factory is read.

#include "kelfab.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "kelcity.h"
#include "kelworld.h"
#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "dataobj/loadsave.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/factory_desc.h"
#include "obj/gebaeude.h"
#include "player/kelplay.h"
#include "utils/log.h"

namespace {

// Counters of slots are bytes; no pak has more slots.
const sint32 MAX_SLOTS = 255;

// The production per month before boosts. A pak starts a factory below
// 2^17 and fields and expansions add little to it; the storage capacities
// multiply it by 2^34, the supply counts of the builder by a slot factor.
const sint32 MAX_BASE_PRODUCTION = 1 << 24;

// The arrival window moves every 4096 ms times the periods (at most 16).
const sint32 MAX_ARRIVAL_SLOT_TIMER = 16 * 4096;

// The month's weighted sums grow by milliseconds times a production of at
// most 2^40 and start again each month; far above that a file is corrupt.
const sint64 MAX_WEIGHTED_SUM = (sint64)1 << 61;

bool is_weighted_sum(sint64 value)
{
	return value >= 0 && value <= MAX_WEIGHTED_SUM;
}

// The power a factory draws counts negative, and so does its month's sum.
bool is_weighted_power_sum(sint64 value)
{
	return value >= -MAX_WEIGHTED_SUM && value <= MAX_WEIGHTED_SUM;
}

// Each list of positions names distinct squares; beyond the map's square
// count a file is corrupt.
sint64 max_positions()
{
	const karte_t *world = karte_t::world;
	return world ? (sint64)world->get_size().x * world->get_size().y : 0;
}

} // namespace


void ware_production_t::rdwr(loadsave_t *file)
{
	const uint32 v = file->get_version();
	if(v <= 110004) {
		return;
	}
	const int columns = v <= 112000 ? 3 : 4;
	for(int c = 0; c < columns; c++) {
		const bool shifted = v <= 120000 && (c == STORAGE || c == CONSUMED);
		for(int m = 0; m < MAX_MONTH; m++) {
			sint64 value = statistics[m][c];
			if(file->is_saving() && shifted) {
				value >>= 8;
			}
			file->rdwr_longlong(value);
			if(file->is_loading()) {
				statistics[m][c] = shifted ? (sint64)(uint32)value * 256 : value;
			}
		}
	}
	file->rdwr_longlong(weighted_sum_storage);
	if(file->is_loading()) {
		// The stops and vehicles read afterwards count their packets again.
		statistics[0][IN_TRANSIT] = 0;
	}
}


void fabrik_t::arrival_statistics_t::rdwr(loadsave_t *file)
{
	if(file->get_version() < 110005) {
		if(file->is_loading()) {
			init();
		}
		return;
	}
	for(uint16 &s : slots) {
		file->rdwr_short(s);
	}
	file->rdwr_short(current);
	file->rdwr_short(active_slot_count);
	if(file->is_loading()) {
		// Out of range values from a corrupt file would index past the slots.
		current = (uint16)(current % SLOT_COUNT);
		if(active_slot_count > SLOT_COUNT) {
			active_slot_count = SLOT_COUNT;
		}
		total = 0;
		for(uint16 s : slots) {
			total += s;
		}
		monthly_demand = 0;
	}
}


fabrik_t::fabrik_t(loadsave_t *file) :
	pos(koord3d::invalid),
	origin(koord3d::invalid)
{
	note_list_change();
	karte_t *world = karte_t::world;
	rdwr(file);
	if(corrupt) {
		desc = nullptr;
	}
	if(desc == nullptr) {
		// Nothing was built: the fields named belong to nobody here.
		fields.clear();
		if(corrupt) {
			return;
		}
	}
	if(desc) {
		if(world == nullptr || !world->is_within_limits(origin.get_2d())) {
			dbg->warning("fabrik_t::fabrik_t()", "%s is not a valid position! (Will not be built!)", origin.get_str());
			desc = nullptr;
		}
		else {
			build(rotation, false, false);
			vector_tpl<koord> tiles;
			get_tile_list(tiles);
			for(const koord &k : tiles) {
				if(grund_t *gr = surface_at(k)) {
					if(gebaeude_t *gb = static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude))) {
						gb->add_alter(10000);
					}
				}
			}
		}
	}
	input_total = transit_total = output_total = 0;
	producing = false;
	transformers.clear();
	status = 4;
	sound_base_ticks = world ? world->get_ticks() : 0;
	if(desc) {
		// The capacities of every factory are known before any of them
		// links up with its suppliers.
		recalc_storage_capacities();
	}
	else {
		dbg->warning("fabrik_t::fabrik_t()", "No pak-file for factory at (%s) - will not be built!", origin.get_str());
	}
}


void fabrik_t::repair_slots(vector_tpl<ware_production_t> &slots, bool inputs, bool mismatch, sint32 saved_count)
{
	const uint16 wanted = inputs ? desc->get_supplier_count() : desc->get_product_count();
	if(saved_count != wanted) {
		dbg->warning("fabrik_t::rdwr()", inputs ? "Mismatch of input slot count for factory %s at %s: savegame = %d, pak = %d"
		                                        : "Mismatch of output slot count for factory %s at %s: savegame = %d, pak = %d",
			get_name(), origin.get_str(), (int)saved_count, (int)wanted);
	}
	else if(!mismatch) {
		return;
	}
	vector_tpl<ware_production_t> copy = slots;
	vector_tpl<bool> used(copy.get_count());
	for(uint32 i = 0; i < copy.get_count(); i++) {
		used.append(false);
	}
	vector_tpl<ware_production_t> result;
	for(uint16 i = 0; i < wanted; i++) {
		const goods_desc_t *goods = inputs ? (desc->get_supplier(i) ? desc->get_supplier(i)->get_input_type() : nullptr)
		                                   : (desc->get_product(i) ? desc->get_product(i)->get_output_type() : nullptr);
		bool found = false;
		for(uint32 j = 0; j < copy.get_count(); j++) {
			if(!used[j] && copy[j].type == goods) {
				used[j] = true;
				result.append(copy[j]);
				found = true;
				break;
			}
		}
		if(!found) {
			// The slot keeps what stood at its index, under its new goods.
			ware_production_t slot = i < slots.get_count() ? slots[i] : ware_production_t();
			slot.type = goods;
			result.append(slot);
		}
	}
	slots = result;
}


void fabrik_t::rdwr(loadsave_t *file)
{
	// Saving changes nothing the next step reads (the weighted sums are
	// only settled), so an idle factory keeps repeating its step.
	if(file->is_loading()) {
		forget_quiet();
	}
	else if(deferred) {
		catch_up();
	}
	file->start_tag("fabrik_t");
	const uint32 v = file->get_version();
	karte_t *world = karte_t::world;
	const uint8 jit = just_in_time();

	// 1. The kind.
	if(file->is_saving()) {
		const char *kind = desc && desc->get_name() ? desc->get_name() : "";
		file->rdwr_str(kind);
	}
	else {
		char kind[256];
		kind[0] = 0;
		file->rdwr_str(kind, sizeof(kind));
		dbg->message("fabrik_t::rdwr()", "loading factory '%s'", kind);
		desc = factory_builder_t::get_desc(kind);
		if(desc == nullptr) {
			desc = factory_builder_t::get_desc(translator::compatibility_name(kind));
		}
		if(desc == nullptr) {
			dbg->warning("fabrik_t::rdwr()", "Pak-file for factory '%s' missing!", kind);
			karte_t::add_missing_paks(kind, karte_t::MISSING_FACTORY);
		}
	}

	// 2, 3.
	origin.rdwr(file);
	file->rdwr_byte(rotation);

	// 4, 5. The slots.
	bool mismatch[2] = { false, false };
	sint32 saved_count[2] = { 0, 0 };
	for(int kind = 0; kind < 2; kind++) {
		const bool inputs = kind == 0;
		vector_tpl<ware_production_t> &slots = inputs ? input : output;
		sint32 count = (sint32)slots.get_count();
		file->rdwr_long(count);
		if(file->is_loading()) {
			if(count < 0 || count > MAX_SLOTS || file->had_short_read()) {
				dbg->error("fabrik_t::rdwr()", "factory at %s has %d %s slots: savegame corrupt", origin.get_str(), (int)count,
					inputs ? "input" : "output");
				corrupt = true;
				return;
			}
			saved_count[kind] = count;
			slots.clear();
			for(sint32 i = 0; i < count; i++) {
				slots.append(ware_production_t());
			}
		}
		for(sint32 i = 0; i < count && !file->had_short_read(); i++) {
			ware_production_t &slot = slots[i];
			const uint32 factor = inputs ? input_factor(i) : output_factor(i);
			if(file->is_saving()) {
				const char *goods = slot.type && slot.type->get_name() ? slot.type->get_name() : "None";
				file->rdwr_str(goods);
			}
			else {
				char goods[256];
				goods[0] = 0;
				file->rdwr_str(goods, sizeof(goods));
				slot.type = goods_manager_t::get_info(goods);
				const goods_desc_t *wanted = nullptr;
				bool has_slot = false;
				if(desc && inputs && desc->get_supplier((uint16)i)) {
					wanted = desc->get_supplier((uint16)i)->get_input_type();
					has_slot = true;
				}
				else if(desc && !inputs && desc->get_product((uint16)i)) {
					wanted = desc->get_product((uint16)i)->get_output_type();
					has_slot = true;
				}
				if(desc && !has_slot) {
					dbg->warning("fabrik_t::rdwr()", inputs ? "Factory at %s requested producer for %s but has none!"
					                                        : "Factory at %s requested consumer for %s but has none!",
						origin.get_str(), goods);
					mismatch[kind] = true;
				}
				else if(desc && wanted != slot.type) {
					dbg->warning("fabrik_t::rdwr()", inputs ? "Factory at %s: producer[%d] mismatch in savegame=%s/%s, in pak=%s"
					                                        : "Factory at %s: consumer[%d] mismatch in savegame=%s/%s, in pak=%s",
						origin.get_str(), (int)i, goods, slot.type ? slot.type->get_name() : "", wanted ? wanted->get_name() : "");
					mismatch[kind] = true;
				}
			}
			sint32 stock = slot.stock;
			if(file->is_saving() && v <= 120000) {
				stock = (sint32)(((sint64)slot.stock * factor) >> 8);
			}
			file->rdwr_long(stock);
			if(file->is_loading()) {
				slot.stock = v <= 120000 ? (sint32)((sint64)stock * 256 / factor) : stock;
			}
			if(v <= 110004) {
				file->rdwr_long(slot.capacity);
				if(!inputs) {
					sint32 old_stats[2] = { (sint32)slot.statistics[0][1], (sint32)slot.statistics[1][1] };
					file->rdwr_long(old_stats[0]);
					file->rdwr_long(old_stats[1]);
				}
			}
			if(inputs && jit >= 2 && v >= 120001) {
				file->rdwr_long(slot.demand_level());
			}
			slot.rdwr(file);
			// Where the next delivery of an output starts among the stops and
			// consumers: a loaded factory must pick the same ones next.
			if(!inputs && file->get_branch_version() >= 21) {
				file->rdwr_long(slot.round_robin_offset);
			}
			if(file->is_loading()) {
				if(!is_weighted_sum(slot.weighted_sum_storage)) {
					dbg->error("fabrik_t::rdwr()", "factory at %s has a weighted storage of %" PRId64 ": savegame corrupt",
						origin.get_str(), slot.weighted_sum_storage);
					corrupt = true;
					return;
				}
				if(inputs) {
					const sint64 limit = max_input_stock(factor);
					slot.stock = slot.stock < 0 ? 0 : slot.stock > limit ? (sint32)limit : slot.stock;
					if(jit < 2) {
						slot.transit_limit() = 0;
					}
				}
				else if(slot.stock < 0) {
					slot.stock = 0;
				}
				const bool has_desc_slot = inputs ? desc && desc->get_supplier((uint16)i) : desc && desc->get_product((uint16)i);
				if(desc && mismatch[kind] && !has_desc_slot) {
					slot.stock = 0;
				}
			}
		}
	}
	if(file->is_loading() && file->had_short_read()) {
		corrupt = true;
		return;
	}

	// 6. The owner; anything but a company of the world is the public service.
	sint32 owner_n = owner ? owner->get_player_nr() : -1;
	file->rdwr_long(owner_n);
	if(file->is_loading()) {
		owner = world && owner_n >= 0 && owner_n < MAX_PLAYER_COUNT ? world->get_player((uint8)owner_n) : nullptr;
		if(owner == nullptr && world) {
			owner = world->get_public_player();
		}
	}

	// 7, 8.
	file->rdwr_long(base_production);
	if(file->is_loading() && (base_production < 0 || base_production > MAX_BASE_PRODUCTION)) {
		dbg->error("fabrik_t::rdwr()", "factory at %s has a base production of %d: savegame corrupt", origin.get_str(),
			(int)base_production);
		corrupt = true;
		return;
	}
	if(v <= 110004) {
		sint32 old_boost = prodfactor_electric / 16 + 16;
		file->rdwr_long(old_boost);
	}
	if(v >= 99017 && v <= 120003) {
		sint32 zero = 0;
		file->rdwr_long(zero);
		if(v >= 120001) {
			zero = 0;
			file->rdwr_long(zero);
		}
	}

	// 9, 10. The consumers.
	sint32 consumers = (sint32)lieferziele.get_count();
	file->rdwr_long(consumers);
	if(file->is_loading()) {
		if(consumers < 0 || consumers > max_positions() || file->had_short_read()) {
			dbg->error("fabrik_t::rdwr()", "factory at %s has %d consumers: savegame corrupt", origin.get_str(), (int)consumers);
			corrupt = true;
			return;
		}
		lieferziele.clear();
		for(sint32 i = 0; i < consumers && !file->had_short_read(); i++) {
			koord k;
			k.rdwr(file);
			lieferziele.append(k);
		}
	}
	else {
		for(koord &k : lieferziele) {
			k.rdwr(file);
		}
	}
	if(v >= 112002) {
		file->rdwr_long(active_consumers_mask);
	}

	// 11. The fields.
	if(v >= 99010) {
		uint16 count = (uint16)fields.get_count();
		file->rdwr_short(count);
		if(file->is_loading()) {
			if(count > max_positions() || file->had_short_read()) {
				dbg->error("fabrik_t::rdwr()", "factory at %s has %d fields: savegame corrupt", origin.get_str(), (int)count);
				corrupt = true;
				return;
			}
			fields.clear();
		}
		for(uint16 i = 0; i < count && !file->had_short_read(); i++) {
			field_data_t f = file->is_saving() ? fields[i] : field_data_t{ koord::invalid, 0 };
			f.location.rdwr(file);
			if(v >= 102003) {
				file->rdwr_short(f.class_index);
			}
			if(file->is_loading()) {
				fields.append(f);
			}
		}
	}

	// 12. The target cities, by their index in the world's city list.
	if(v >= 99014) {
		const weighted_vector_tpl<stadt_t *> *cities = world ? &world->get_cities() : nullptr;
		sint32 count = (sint32)target_cities.get_count();
		file->rdwr_long(count);
		if(file->is_loading()) {
			const sint32 city_count = cities ? (sint32)cities->get_count() : 0;
			if(count < 0 || count > city_count || file->had_short_read()) {
				dbg->error("fabrik_t::rdwr()", "factory at %s has %d target cities of %d: savegame corrupt", origin.get_str(),
					(int)count, (int)city_count);
				corrupt = true;
				return;
			}
			target_cities.clear();
			for(sint32 i = 0; i < count && !file->had_short_read(); i++) {
				sint32 index = -1;
				file->rdwr_long(index);
				if(index < 0 || index >= city_count) {
					dbg->error("fabrik_t::rdwr()", "factory at %s names city %d of %d: savegame corrupt", origin.get_str(),
						(int)index, (int)city_count);
					corrupt = true;
					return;
				}
				target_cities.append((*cities)[(uint32)index]);
			}
		}
		else {
			for(stadt_t *city : target_cities) {
				sint32 index = -1;
				for(uint32 i = 0; cities && i < cities->get_count(); i++) {
					if((*cities)[i] == city) {
						index = (sint32)i;
						break;
					}
				}
				if(index < 0) {
					dbg->fatal("fabrik_t::rdwr()", "not contained");
				}
				file->rdwr_long(index);
			}
		}
	}

	// 13. Statistics.
	if(v >= 110005) {
		file->rdwr_short(expansions);
		for(int c = 0; c < MAX_FAB_STAT; c++) {
			for(int m = 0; m < MAX_MONTH; m++) {
				file->rdwr_longlong(statistics[m][c]);
			}
		}
		// The file holds every step booked so far; a factory read starts
		// without a run of steps outside its sums.
		if(file->is_saving()) {
			settle_run();
		}
		run_time = 0;
		file->rdwr_longlong(weighted_sum_production);
		file->rdwr_longlong(weighted_sum_boost_electric);
		file->rdwr_longlong(weighted_sum_boost_pax);
		file->rdwr_longlong(weighted_sum_boost_mail);
		file->rdwr_longlong(weighted_sum_power);
		file->rdwr_longlong(weighted_time);
		file->rdwr_long(arrival_slot_timer);
		if(file->is_loading()) {
			const struct { sint64 sum; bool signed_sum; } sums[] = { { weighted_sum_production, false },
				{ weighted_sum_boost_electric, false }, { weighted_sum_boost_pax, false }, { weighted_sum_boost_mail, false },
				{ weighted_sum_power, true }, { weighted_time, false } };
			for(const auto &[sum, signed_sum] : sums) {
				if(signed_sum ? !is_weighted_power_sum(sum) : !is_weighted_sum(sum)) {
					dbg->error("fabrik_t::rdwr()", "factory at %s has a weighted sum of %" PRId64 ": savegame corrupt",
						origin.get_str(), sum);
					corrupt = true;
					return;
				}
			}
			if(arrival_slot_timer < 0 || arrival_slot_timer > MAX_ARRIVAL_SLOT_TIMER) {
				dbg->error("fabrik_t::rdwr()", "factory at %s has an arrival timer of %d: savegame corrupt", origin.get_str(),
					(int)arrival_slot_timer);
				corrupt = true;
				return;
			}
		}
	}
	else if(file->is_loading()) {
		expansions = 0;
		init_stats();
		arrival_slot_timer = 0;
	}

	// 14.
	pax_arrivals.rdwr(file);
	mail_arrivals.rdwr(file);

	// 15. Smoke and name.
	if(v >= 110007) {
		file->rdwr_byte(smoke_cycles);
		if(file->is_saving()) {
			const char *saved = name.c_str() && *name.c_str() ? name.c_str() : (desc && desc->get_name() ? desc->get_name() : "");
			file->rdwr_str(saved);
		}
		else {
			plainstring read_name;
			file->rdwr_str(read_name);
			const char *kind = desc ? desc->get_name() : nullptr;
			if(read_name.c_str() && kind && strcmp(read_name.c_str(), kind) == 0) {
				read_name = nullptr;
			}
			name = read_name;
		}
	}
	else if(file->is_loading()) {
		smoke_cycles = 0;
	}

	// 16. The fraction of a unit the production carries to its next step,
	// the time into the distribution cycle and the work counted towards
	// the next smoke, so that a loaded factory puts out and ships what it
	// would have without the save; older files start them at nothing.
	if(file->get_branch_version() >= 19) {
		file->rdwr_long(production_remainder);
		file->rdwr_long(distribution_timer);
		file->rdwr_long(activity_units);
		production_remainder &= 0xFFFF;
		distribution_timer = std::clamp<sint32>(distribution_timer, 0, 1024);
	}
	else if(file->is_loading()) {
		production_remainder = 0;
		distribution_timer = 0;
		activity_units = 0;
	}
	file->end_tag("fabrik_t");

	if(file->is_saving()) {
		return;
	}
	if(file->had_short_read()) {
		corrupt = true;
		return;
	}

	// Repairs against the pakset in use.
	if(desc) {
		repair_slots(input, true, mismatch[0], saved_count[0]);
		repair_slots(output, false, mismatch[1], saved_count[1]);
		if(v <= 86000) {
			const building_desc_t *building = desc->get_building();
			const sint32 tiles = building ? building->get_size().x * building->get_size().y : 1;
			base_production = (sint32)std::min<sint64>((sint64)base_production * 2 * tiles, MAX_BASE_PRODUCTION);
			dbg->message("fabrik_t::rdwr()", "correction of production by %i", (int)tiles);
		}
		const field_group_desc_t *group = desc->get_field_group();
		if(group == nullptr) {
			fields.clear();
		}
		for(field_data_t &f : fields) {
			if(group && f.class_index >= group->get_field_class_count()) {
				f.class_index = 0;
			}
		}
	}
	if(settings().get_crossconnect_factories()) {
		lieferziele.clear();
	}
}


void fabrik_t::finish_rd()
{
	forget_quiet();
	karte_t *world = karte_t::world;
	// A file may name a field on every square: the sum stays in range.
	sint64 field_production = 0;
	if(const field_group_desc_t *group = desc ? desc->get_field_group() : nullptr) {
		for(const field_data_t &f : fields) {
			if(const field_class_desc_t *fc = group->get_field_class(f.class_index)) {
				field_production = std::min<sint64>(field_production + fc->get_field_production(), MAX_BASE_PRODUCTION);
			}
		}
	}
	set_base_production(base_production > field_production + 1 ? base_production : (sint32)(field_production + 1));

	// The links: the consumers learn of this supplier again.
	if(settings().get_crossconnect_factories()) {
		const slist_tpl<fabrik_t *> none;
		for(fabrik_t *other : world ? world->get_fab_list() : none) {
			if(other == this) {
				continue;
			}
			for(const ware_production_t &in : other->input) {
				bool match = false;
				for(const ware_production_t &out : output) {
					match |= out.type == in.type;
				}
				if(match) {
					add_lieferziel(other->pos.get_2d());
					break;
				}
			}
		}
	}
	else {
		for(uint32 i = 0; i < lieferziele.get_count();) {
			if(fabrik_t *consumer = get_fab(lieferziele[i])) {
				consumer->add_supplier(pos.get_2d());
				lieferziele[i] = consumer->pos.get_2d();
				i++;
			}
			else {
				dbg->warning("fabrik_t::finish_rd()", "No factory at expected position %s!", lieferziele[i].get_str());
				lieferziele.remove_at(i);
			}
		}
	}

	// The just-in-time state.
	if(just_in_time() < 2) {
		for(ware_production_t &in : input) {
			in.ordering = in.stock < in.capacity
				&& in.statistics[0][ware_production_t::IN_TRANSIT] < in.transit_limit();
		}
	}
	else {
		const sint64 m = settings().get_maximum_intransit_percentage();
		for(ware_production_t &in : input) {
			if(in.stock > in.capacity) {
				in.stock = in.capacity;
			}
			in.ordering = in.demand_level() > 0;
			if(m != 0) {
				const sint64 margin = m * in.capacity / 100;
				if(in.demand_level() < -margin) {
					in.demand_level() = (sint32)-margin;
				}
				else if(in.demand_level() > in.capacity + margin) {
					in.demand_level() = in.capacity;
				}
			}
		}
		for(ware_production_t &out : output) {
			if(out.stock > out.capacity) {
				out.stock = out.capacity;
			}
		}
		rebuild_inactive_cache();
	}

	if(boost_mode == 2) {
		prodfactor_electric = get_jit2_power_boost();
	}
}
