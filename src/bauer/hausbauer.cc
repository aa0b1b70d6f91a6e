// The registry of building types, sorted into the lists the game picks from
// (city buildings by level, headquarters, stations), with date and climate.

#include "hausbauer.h"

#include <cstring>

#include "../kelcity.h"
#include "../descriptor/desc_registry.h"
#include "../tpl/weighted_vector_tpl.h"
#include "../utils/log.h"

hausbauer_t::building_list_t hausbauer_t::attractions_land;
hausbauer_t::building_list_t hausbauer_t::attractions_city;
hausbauer_t::building_list_t hausbauer_t::townhalls;
hausbauer_t::building_list_t hausbauer_t::monuments;
hausbauer_t::building_list_t hausbauer_t::unbuilt_monuments;
hausbauer_t::building_list_t hausbauer_t::headquarters;
hausbauer_t::building_list_t hausbauer_t::station_building;
const building_desc_t *hausbauer_t::elevated_foundation_desc = nullptr;

namespace {

const char *const ELEVATED_FOUNDATION = "MonorailGround";

desc_registry_t<const building_desc_t> desc_table("building");

hausbauer_t::building_list_t city_residential;
hausbauer_t::building_list_t city_commercial;
hausbauer_t::building_list_t city_industry;

int compare_names(const building_desc_t *a, const building_desc_t *b)
{
	const char *na = a->get_name();
	const char *nb = b->get_name();
	return strcmp(na ? na : "", nb ? nb : "");
}

bool less_by_level(const building_desc_t *a, const building_desc_t *b)
{
	if(a->get_level() != b->get_level()) {
		return a->get_level() < b->get_level();
	}
	return compare_names(a, b) < 0;
}

bool less_headquarters(const building_desc_t *a, const building_desc_t *b)
{
	const sint32 diff = (sint32)(a->get_extra() - b->get_extra());
	if(diff != 0) {
		return diff < 0;
	}
	return less_by_level(a, b);
}

bool less_station(const building_desc_t *a, const building_desc_t *b)
{
	if(a->get_enabled() != b->get_enabled()) {
		return a->get_enabled() < b->get_enabled();
	}
	if(a->get_capacity() != b->get_capacity()) {
		return a->get_capacity() < b->get_capacity();
	}
	return less_by_level(a, b);
}

// Climate `cl` as a bit test; any climate when cl is 8.
bool fits_climate(const building_desc_t *desc, climate cl)
{
	if(cl == MAX_CLIMATES) {
		return true;
	}
	return (uint32)cl < 32 && ((uint32)desc->get_allowed_climate_bits() >> (uint32)cl) & 1;
}

// Available at `time`; with ignore_retirement only the introduction counts.
bool available(const building_desc_t *desc, uint16 time, bool ignore_retirement)
{
	if(time == 0) {
		return true;
	}
	if(ignore_retirement) {
		return desc->get_intro_date() <= time;
	}
	return desc->is_available(time);
}

// One candidate is taken without a draw; several are drawn by weight.
const building_desc_t *pick(const weighted_vector_tpl<const building_desc_t *> &candidates)
{
	if(candidates.empty()) {
		return nullptr;
	}
	if(candidates.get_count() == 1) {
		return candidates[0];
	}
	return pick_any_weighted(candidates);
}

const building_desc_t *get_city_building(const hausbauer_t::building_list_t &list, int level, uint16 time, climate cl, uint32 clusters)
{
	weighted_vector_tpl<const building_desc_t *> candidates;
	const building_desc_t *fallback = nullptr;
	// A factor below 1 from the city rules would divide by zero or turn the
	// weights over.
	const uint32 factor = stadt_t::cluster_factor > 1 ? (uint32)stadt_t::cluster_factor : 1;

	for(const building_desc_t *desc : list) {
		// Here the climate is a plain bit test: 8 does not stand for any.
		const bool in_climate = (uint32)cl < 32 && ((uint32)desc->get_allowed_climate_bits() >> (uint32)cl) & 1;
		if(in_climate && desc->get_distribution_weight() > 0 && desc->is_available(time)) {
			fallback = desc;
		}

		const int this_level = desc->get_level();
		if(this_level < level) {
			continue;
		}
		if(this_level > level) {
			if(!candidates.empty()) {
				break;
			}
			level = this_level;
		}

		if(fits_climate(desc, cl) && desc->get_distribution_weight() > 0 && desc->is_available(time)) {
			uint32 weight = desc->get_distribution_weight();
			if(clusters) {
				const uint32 bits = desc->is_city_building() ? desc->get_extra() : 0;
				weight = (clusters & bits) ? weight * factor : weight / factor;
			}
			candidates.append(desc, weight);
		}
	}

	if(candidates.get_sum_weight() == 0) {
		return fallback;
	}
	return pick(candidates);
}

} // namespace


bool hausbauer_t::register_desc(building_desc_t *desc)
{
	const char *name = desc->get_name();
	const bool is_foundation = name && strcmp(name, ELEVATED_FOUNDATION) == 0;
	if(is_foundation && elevated_foundation_desc) {
		dbg->message("register_desc()", "Notice: obj %s already defined", ELEVATED_FOUNDATION);
	}

	const building_desc_t *old = desc_table.get(name);
	if(old && old->get_type() == building_desc_t::factory && desc->get_type() != building_desc_t::factory) {
		dbg->doubled(desc_table.get_kind(), name);
		dbg->error("hausbauer_t::register_desc()", "Object %s could not be registered since it would overlay an existing factory building!",
			name ? name : "");
		delete desc;
		return false;
	}
	desc_table.enter(desc);
	if(old && elevated_foundation_desc == old) {
		elevated_foundation_desc = nullptr;
	}
	if(is_foundation) {
		elevated_foundation_desc = desc;
	}

	const uint32 tiles = desc->clamp_child_count(desc->get_tile_count(), 2);
	for(uint32 i = 0; i < tiles; i++) {
		if(const building_tile_desc_t *tile = desc->get_child<building_tile_desc_t>(2 + i)) {
			const_cast<building_tile_desc_t *>(tile)->building = desc;
		}
	}
	return true;
}


bool hausbauer_t::successfully_loaded()
{
	attractions_land.clear();
	attractions_city.clear();
	townhalls.clear();
	monuments.clear();
	headquarters.clear();
	station_building.clear();
	city_residential.clear();
	city_commercial.clear();
	city_industry.clear();

	for(const auto &entry : desc_table) {
		const building_desc_t *desc = entry.value;
		switch(desc->get_type()) {
			case building_desc_t::attraction_land: attractions_land.insert_ordered(desc, less_by_level); break;
			case building_desc_t::attraction_city: attractions_city.insert_ordered(desc, less_by_level); break;
			case building_desc_t::townhall: townhalls.insert_ordered(desc, less_by_level); break;
			case building_desc_t::monument: monuments.insert_ordered(desc, less_by_level); break;
			case building_desc_t::headquarter: headquarters.insert_ordered(desc, less_headquarters); break;
			case building_desc_t::harbour:
			case building_desc_t::depot:
			case building_desc_t::station:
			case building_desc_t::station_extension:
			case building_desc_t::flat_harbour: station_building.insert_ordered(desc, less_station); break;
			case building_desc_t::city_residential: city_residential.insert_ordered(desc, less_by_level); break;
			case building_desc_t::city_commercial: city_commercial.insert_ordered(desc, less_by_level); break;
			case building_desc_t::city_industrial: city_industry.insert_ordered(desc, less_by_level); break;
			case building_desc_t::factory: break;
			default: {
				const char *name = desc->get_name();
				if(desc->get_type() == building_desc_t::others && name && strcmp(name, ELEVATED_FOUNDATION) == 0) {
					elevated_foundation_desc = desc;
				}
				else {
					dbg->error("hausbauer_t::successfully_loaded()", "unknown subtype %i of \"%s\" ignored",
						(int)desc->get_type(), name ? name : "");
				}
				break;
			}
		}
	}

	if(elevated_foundation_desc == nullptr) {
		dbg->warning("warn_missing_objects", "Object %s not found, feature disabled", ELEVATED_FOUNDATION);
	}
	return true;
}


void hausbauer_t::new_world()
{
	unbuilt_monuments.clear();
	for(const building_desc_t *desc : monuments) {
		unbuilt_monuments.append(desc);
	}
}


const building_desc_t *hausbauer_t::get_desc(const char *name)
{
	return desc_table.get(name);
}


const building_tile_desc_t *hausbauer_t::find_tile(const char *name, int idx)
{
	const building_desc_t *desc = desc_table.get(name);
	if(desc == nullptr) {
		return nullptr;
	}
	const uint32 count = desc->get_tile_count();
	if(idx < 0 || count == 0) {
		// A negative number is no tile of any building.
		dbg->warning("hausbauer_t::find_tile()", "%s has no tile %i", name, idx);
		return nullptr;
	}
	if((uint32)idx >= count) {
		const int requested = idx;
		idx = (int)((uint32)idx % count);
		dbg->message("gebaeude_t::rdwr()", "%s using tile %i instead of %i", name, idx, requested);
	}
	return desc->get_tile(idx);
}


const hausbauer_t::building_list_t *hausbauer_t::get_list(building_desc_t::btype type)
{
	switch(type) {
		case building_desc_t::attraction_city: return &attractions_city;
		case building_desc_t::attraction_land: return &attractions_land;
		case building_desc_t::monument: return &unbuilt_monuments;
		case building_desc_t::townhall: return &townhalls;
		case building_desc_t::headquarter: return &headquarters;
		case building_desc_t::harbour:
		case building_desc_t::depot:
		case building_desc_t::station:
		case building_desc_t::station_extension:
		case building_desc_t::flat_harbour: return &station_building;
		default: return nullptr;
	}
}


const hausbauer_t::building_list_t *hausbauer_t::get_citybuilding_list(building_desc_t::btype type)
{
	switch(type) {
		case building_desc_t::city_residential: return &city_residential;
		case building_desc_t::city_commercial: return &city_commercial;
		case building_desc_t::city_industrial: return &city_industry;
		default: return nullptr;
	}
}


const building_desc_t *hausbauer_t::get_residential(int level, uint16 time, climate cl, uint32 clusters)
{
	return get_city_building(city_residential, level, time, cl, clusters);
}


const building_desc_t *hausbauer_t::get_commercial(int level, uint16 time, climate cl, uint32 clusters)
{
	return get_city_building(city_commercial, level, time, cl, clusters);
}


const building_desc_t *hausbauer_t::get_industrial(int level, uint16 time, climate cl, uint32 clusters)
{
	return get_city_building(city_industry, level, time, cl, clusters);
}


const building_desc_t *hausbauer_t::get_special(uint32 value, building_desc_t::btype type, uint16 time, bool ignore_retirement, climate cl)
{
	const building_list_t *list;
	switch(type) {
		case building_desc_t::townhall: list = &townhalls; break;
		case building_desc_t::attraction_city: list = &attractions_city; break;
		default: return nullptr;
	}
	weighted_vector_tpl<const building_desc_t *> candidates;
	for(const building_desc_t *desc : *list) {
		if(desc->get_extra() == value && fits_climate(desc, cl) && available(desc, time, ignore_retirement)) {
			candidates.append(desc, desc->get_distribution_weight());
		}
	}
	return pick(candidates);
}


const building_desc_t *hausbauer_t::get_random_desc(const building_list_t &list, uint16 time, bool ignore_retirement, climate cl)
{
	weighted_vector_tpl<const building_desc_t *> candidates;
	for(const building_desc_t *desc : list) {
		if(desc->get_distribution_weight() > 0 && fits_climate(desc, cl) && available(desc, time, ignore_retirement)) {
			candidates.append(desc, desc->get_distribution_weight());
		}
	}
	if(candidates.get_sum_weight() == 0) {
		return nullptr;
	}
	return pick(candidates);
}


const building_desc_t *hausbauer_t::get_random_station(building_desc_t::btype type, waytype_t wt, uint16 time, uint8 enables)
{
	if(wt < 0) {
		return nullptr;
	}
	weighted_vector_tpl<const building_desc_t *> candidates;
	for(const building_desc_t *desc : station_building) {
		if(desc->get_type() == type && desc->get_extra() == (uint32)wt && desc->can_be_built_aboveground()
			&& desc->is_available(time) && (enables == 0 || (desc->get_enabled() & enables) != 0)) {
			// Small and low buildings first.
			const sint64 area = (sint64)desc->get_size().x * desc->get_size().y * desc->get_level();
			const sint64 weight = 16 - area;
			candidates.append(desc, weight < 1 ? 1 : (uint32)weight);
		}
	}
	if(candidates.empty()) {
		return nullptr;
	}
	// Even a single candidate is drawn, so the draws stay the same for all.
	return pick_any_weighted(candidates);
}


const building_desc_t *hausbauer_t::get_headquarters(int level, uint16 time)
{
	if(level < 0) {
		return nullptr;
	}
	for(const building_desc_t *desc : headquarters) {
		if(desc->get_extra() == (uint32)level && desc->is_available(time)) {
			return desc;
		}
	}
	return nullptr;
}


void hausbauer_t::reset()
{
	desc_table.reset();
	attractions_land.clear();
	attractions_city.clear();
	townhalls.clear();
	monuments.clear();
	unbuilt_monuments.clear();
	headquarters.clear();
	station_building.clear();
	city_residential.clear();
	city_commercial.clear();
	city_industry.clear();
	elevated_foundation_desc = nullptr;
}
