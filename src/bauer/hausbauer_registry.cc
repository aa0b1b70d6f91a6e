// The registry of building types, sorted into the lists the game picks from
// (city buildings by level, headquarters, stations), with date and climate.

#include "hausbauer.h"

#include <cstring>
#include <initializer_list>

#include "../boden/boden.h"
#include "../boden/fundament.h"
#include "../boden/grund.h"
#include "../boden/wasser.h"
#include "../dataobj/scenario.h"
#include "../dataobj/environment.h"
#include "../descriptor/desc_registry.h"
#include "../kelcity.h"
#include "../keldepot.h"
#include "../kelfab.h"
#include "../kelhalt.h"
#include "../kelmenu.h"
#include "../kelplan.h"
#include "../keltool_building.h"
#include "../keltool_station.h"
#include "../kelworld.h"
#include "../obj/gebaeude.h"
#include "../player/kelplay.h"
#include "../tpl/weighted_vector_tpl.h"
#include "../utils/log.h"

// These lists hold plain pointers to descriptors that desc_table knows by name.
// successfully_loaded empties and refills them in sorted order; unbuilt_monuments is filled by
// new_world from monuments instead, so it stays empty until that has run.
hausbauer_t::building_list_t hausbauer_t::attractions_land;
hausbauer_t::building_list_t hausbauer_t::attractions_city;
hausbauer_t::building_list_t hausbauer_t::townhalls;
hausbauer_t::building_list_t hausbauer_t::monuments;
hausbauer_t::building_list_t hausbauer_t::unbuilt_monuments;
hausbauer_t::building_list_t hausbauer_t::headquarters;
hausbauer_t::building_list_t hausbauer_t::station_building;
const building_desc_t *hausbauer_t::elevated_foundation_desc = nullptr;

namespace {

// Compared with strcmp, so the name must match exactly, case included.
const char *const ELEVATED_FOUNDATION = "MonorailGround";

// The table behind all lookups by name. Entering a building under a name already in it puts the
// new one in the old one's place, so the lists below must be rebuilt by successfully_loaded
// afterwards.
desc_registry_t<const building_desc_t> desc_table("building");

// Kept in ascending level, which get_city_building relies on when it stops at the first higher
// level. Other code reaches them through get_citybuilding_list.
hausbauer_t::building_list_t city_residential;
hausbauer_t::building_list_t city_commercial;
hausbauer_t::building_list_t city_industry;

// The build tools made at registration, for reset to take back.
vector_tpl<tool_t *> registered_tools;

// May be null here: fill_menu also copes with being called before there is a world.
karte_t *welt() { return karte_t::world; }

// The extra data of a depot is its waytype. register_desc uses this test to turn away a depot that
// no vehicle kind listed here could use.
bool has_depot_class(uint32 waytype)
{
	switch(waytype) {
		case road_wt: case track_wt: case water_wt: case monorail_wt: case maglev_wt: case tram_wt:
		case narrowgauge_wt: case air_wt:
			return true;
		default:
			return false;
	}
}

// The tie break of the sort orders below. A missing name counts as an empty string, because strcmp
// must not be given null. Names are unique in desc_table, so two different entries do not tie and
// the lists do not depend on the order in which the paks were read.
int compare_names(const building_desc_t *a, const building_desc_t *b)
{
	const char *na = a->get_name();
	const char *nb = b->get_name();
	return strcmp(na ? na : "", nb ? nb : "");
}

// Ascending level, then name.
bool less_by_level(const building_desc_t *a, const building_desc_t *b)
{
	if(a->get_level() != b->get_level()) {
		return a->get_level() < b->get_level();
	}
	return compare_names(a, b) < 0;
}

// The extra data of a headquarters is its company level, the value get_headquarters looks for. The
// difference is read as signed: 2 against 5 gives -3, so the 2 sorts first.
bool less_headquarters(const building_desc_t *a, const building_desc_t *b)
{
	const sint32 diff = (sint32)(a->get_extra() - b->get_extra());
	if(diff != 0) {
		return diff < 0;
	}
	return less_by_level(a, b);
}

// Orders by the goods bits taken as a number, then capacity, level and name. fill_menu walks the
// list as it is, so this is also the order of the toolbar buttons.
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
	// The range test comes first because shifting a 32 bit value by 32 or more is undefined. With
	// allowed bits 0b0100, climate 2 fits and climate 3 does not.
	return (uint32)cl < 32 && ((uint32)desc->get_allowed_climate_bits() >> (uint32)cl) & 1;
}

// Available at `time`; with ignore_retirement only the introduction counts.
bool available(const building_desc_t *desc, uint16 time, bool ignore_retirement)
{
	if(time == 0) {
		return true;
	}
	// A building introduced in month 23160 passes for month 24000 here even if it retired in
	// 23500; is_available below would look at both dates.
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

// Walks a list sorted by ascending level and collects the fitting buildings of one level. Asked
// for level 2 in a list of levels 1, 3, 3, 4, it skips the 1, moves the wanted level up to 3,
// collects both 3s and stops at the 4. If the 3s do not fit, it goes on to the 4.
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
		// The last fitting building met, whatever its level. When the wanted level lies above the
		// whole list, this is the highest fitting one: level 9 asked of levels 1, 3, 5 gives the
		// 5.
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
			// The level moves up even if this building then fails the tests below; with no
			// candidate found by the next higher level, it simply moves up again.
			level = this_level;
		}

		if(fits_climate(desc, cl) && desc->get_distribution_weight() > 0 && desc->is_available(time)) {
			uint32 weight = desc->get_distribution_weight();
			if(clusters) {
				// Extra data holds cluster bits for city buildings only; for other kinds it means
				// something else and counts as no bits.
				const uint32 bits = desc->is_city_building() ? desc->get_extra() : 0;
				// One shared bit is enough for a match. With weight 10 and factor 4 a match weighs
				// 40 and a mismatch 10 / 4 = 2; a mismatch of weight 3 falls to 0.
				weight = (clusters & bits) ? weight * factor : weight / factor;
			}
			candidates.append(desc, weight);
		}
	}

	// The sum is 0 when nothing was collected, but also when the division above brought each
	// weight down to 0. A draw by weight needs a positive sum, so the fallback steps in.
	if(candidates.get_sum_weight() == 0) {
		return fallback;
	}
	return pick(candidates);
}

} // namespace


// Takes over desc: after false it is deleted and the caller must not touch it. The checks all come
// before the table is changed, so a refused building leaves the one registered under its name in
// place, tool included.
bool hausbauer_t::register_desc(building_desc_t *desc)
{
	const char *name = desc->get_name();

	// Values that the tools and the construction index or divide by: refused
	// here, so that no command can reach them later.
	const uint8 layouts = desc->get_all_layouts();
	if(layouts != 1 && layouts != 2 && layouts != 4 && layouts != 8 && layouts != 16) {
		dbg->warning("hausbauer_t::register_desc()", "building %s with %i layouts ignored", name ? name : "", (int)layouts);
		delete desc;
		return false;
	}
	if(desc->get_type() == building_desc_t::depot && !has_depot_class(desc->get_extra())) {
		dbg->warning("hausbauer_t::register_desc()", "depot %s of waytype %i, which has no depots, ignored",
			name ? name : "", (int)desc->get_extra());
		delete desc;
		return false;
	}

	const bool is_foundation = name && strcmp(name, ELEVATED_FOUNDATION) == 0;
	if(is_foundation && elevated_foundation_desc) {
		dbg->message("register_desc()", "Notice: obj %s already defined", ELEVATED_FOUNDATION);
	}

	// Must be looked up before enter, which puts the new building in its place. The old one is
	// needed below to drop its tool.
	const building_desc_t *old = desc_table.get(name);
	if(old && old->get_type() == building_desc_t::factory && desc->get_type() != building_desc_t::factory) {
		dbg->doubled(desc_table.get_kind(), name);
		dbg->error("hausbauer_t::register_desc()", "Object %s could not be registered since it would overlay an existing factory building!",
			name ? name : "");
		delete desc;
		return false;
	}
	desc_table.enter(desc);
	// The replaced building must not stay in use as the foundation, so the pointer is cleared
	// before the new one may take it.
	if(old && elevated_foundation_desc == old) {
		elevated_foundation_desc = nullptr;
	}
	if(is_foundation) {
		elevated_foundation_desc = desc;
	}
	// The old tool has to leave both lists before it is deleted: general_tool would otherwise keep
	// a dangling pointer, and reset would delete the tool a second time.
	if(old && old->get_builder()) {
		tool_t *tool = old->get_builder();
		tool_t::general_tool.remove(tool);
		registered_tools.remove(tool);
		const_cast<building_desc_t *>(old)->builder = nullptr;
		delete tool;
	}

	desc->builder = nullptr;
	const skin_desc_t *cursor = desc->get_cursor();
	// Image 1 of the cursor is the toolbar icon. Without it the builder stays null, and fill_menu
	// leaves the building out.
	if(cursor && cursor->get_count() >= 2 && cursor->get_image_id(1) != NO_IMAGE) {
		tool_t *tool;
		switch(desc->get_type()) {
			case building_desc_t::headquarter: tool = new tool_headquarter_t(); break;
			case building_desc_t::depot: tool = new tool_build_depot_t(); break;
			default: tool = new tool_build_station_t(); break;
		}
		tool_t::add_descriptor_tool(tool, cursor, name);
		// This list is what lets reset find and delete the tool again.
		registered_tools.append(tool);
		desc->builder = tool;
	}

	// The tiles are the children from index 2 on. Each gets a pointer back to its building, so
	// that a tile alone leads to its descriptor; a child that is null is passed over.
	const uint32 tiles = desc->clamp_child_count(desc->get_tile_count(), 2);
	for(uint32 i = 0; i < tiles; i++) {
		if(const building_tile_desc_t *tile = desc->get_child<building_tile_desc_t>(2 + i)) {
			const_cast<building_tile_desc_t *>(tile)->building = desc;
		}
	}
	return true;
}


// To be called once the paks are read, and again after later registrations: the lists are emptied
// first, so a repeated call adds no duplicates. unbuilt_monuments is left alone and needs
// new_world afterwards.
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
			// Five kinds share one list. Whoever walks it, as get_random_station and fill_menu do,
			// has to compare the type as well.
			case building_desc_t::flat_harbour: station_building.insert_ordered(desc, less_station); break;
			case building_desc_t::city_residential: city_residential.insert_ordered(desc, less_by_level); break;
			case building_desc_t::city_commercial: city_commercial.insert_ordered(desc, less_by_level); break;
			case building_desc_t::city_industrial: city_industry.insert_ordered(desc, less_by_level); break;
			// Known, but filed in no list here, so it must not reach the error below.
			case building_desc_t::factory: break;
			default: {
				const char *name = desc->get_name();
				// The foundation is the one building of type others that is expected; anything
				// else of that type is reported and left out of the lists.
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


// Has to follow successfully_loaded, since it copies the monuments sorted there. Clearing first
// keeps a second world from listing a monument twice.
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
	// With 12 tiles, number 14 becomes 14 % 12 = 2. After this idx lies between 0 and count - 1; a
	// count of 0, which would divide by zero, was turned away above.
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


// This and the next two differ in the list alone; the choice itself is made in get_city_building.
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
		// The extra data must match exactly; unlike the level of a city building it does not move
		// on to the next value that has one.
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
	// Buildings of weight 0 were kept out, so a sum of 0 means that nothing fitted.
	if(candidates.get_sum_weight() == 0) {
		return nullptr;
	}
	return pick(candidates);
}


const building_desc_t *hausbauer_t::get_random_station(building_desc_t::btype type, waytype_t wt, uint16 time, uint8 enables)
{
	// Cast to unsigned below, a negative waytype would turn into a huge number.
	if(wt < 0) {
		return nullptr;
	}
	weighted_vector_tpl<const building_desc_t *> candidates;
	for(const building_desc_t *desc : station_building) {
		// One shared goods bit is enough: a stop enabling 0b011 serves a request for 0b010.
		if(desc->get_type() == type && desc->get_extra() == (uint32)wt && desc->can_be_built_aboveground()
			&& desc->is_available(time) && (enables == 0 || (desc->get_enabled() & enables) != 0)) {
			// Small and low buildings first.
			const sint64 area = (sint64)desc->get_size().x * desc->get_size().y * desc->get_level();
			// A 1x1 building of level 2 weighs 16 - 2 = 14. A 2x3 one of level 4 gives 16 - 24 =
			// -8, which the next line lifts to 1, so large buildings stay possible but rare.
			// Signed 64 bit arithmetic keeps the result negative instead of wrapping around.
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
	// The list is sorted by extra data, then building level, then name, so the first hit is the
	// lowest available building of that company level.
	for(const building_desc_t *desc : headquarters) {
		if(desc->get_extra() == (uint32)level && desc->is_available(time)) {
			return desc;
		}
	}
	return nullptr;
}


void hausbauer_t::reset()
{
	// Each tool leaves general_tool before it is deleted, so that no dangling pointer stays there.
	// registered_tools itself is cleared only after the loop that walks it.
	for(tool_t *tool : registered_tools) {
		tool_t::general_tool.remove(tool);
		delete tool;
	}
	registered_tools.clear();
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


void hausbauer_t::fill_menu(toolbar_window_t *tool_selector, building_desc_t::btype type, waytype_t wt, sint16 /*sound_ok*/)
{
	karte_t *world = welt();
	if(tool_selector == nullptr) {
		return;
	}
	if(world && world->get_scenario()) {
		// Stays 0 for kinds without a scenario rule here, headquarters among them, and then the
		// scenario is not asked.
		uint16 tool_id = 0;
		switch(type) {
			case building_desc_t::harbour:
			case building_desc_t::station:
			case building_desc_t::station_extension:
			case building_desc_t::flat_harbour: tool_id = GENERAL_TOOL | TOOL_BUILD_STATION; break;
			case building_desc_t::depot: tool_id = GENERAL_TOOL | TOOL_BUILD_DEPOT; break;
			default: break;
		}
		if(tool_id && !world->get_scenario()->is_tool_allowed(world->get_active_player(), tool_id, (sint16)wt)) {
			return;
		}
	}

	// Without a world the time is 0, which sets no date limit.
	const uint16 time = world ? world->get_timeline_year_month() : 0;
	dbg->message("hausbauer_t::fill_menu()", "maximum %i", (int)station_building.get_count());
	if(type == building_desc_t::headquarter) {
		for(const building_desc_t *desc : headquarters) {
			if(desc->get_builder() && desc->is_available(time)) {
				tool_selector->add_tool_selector(desc->get_builder());
			}
		}
		return;
	}
	for(const building_desc_t *desc : station_building) {
		// Both sides are cut to 16 bits, so a negative waytype is compared in the same form on
		// each: -1 becomes 65535 in both.
		if(desc->get_type() == type && desc->get_builder() && (uint16)desc->get_extra() == (uint16)wt && desc->is_available(time)) {
			tool_selector->add_tool_selector(desc->get_builder());
		}
	}
}
