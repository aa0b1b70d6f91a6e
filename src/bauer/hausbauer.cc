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

// The build tools made at registration, for reset to take back.
vector_tpl<tool_t *> registered_tools;

karte_t *welt() { return karte_t::world; }

// The kinds that make up stops: harbours, depots, stations, extensions.
bool is_stop_kind(building_desc_t::btype type)
{
	switch(type) {
		case building_desc_t::harbour:
		case building_desc_t::depot:
		case building_desc_t::station:
		case building_desc_t::station_extension:
		case building_desc_t::flat_harbour:
			return true;
		default:
			return false;
	}
}

bool is_harbour(const building_desc_t *desc)
{
	return desc->get_type() == building_desc_t::harbour || desc->get_type() == building_desc_t::flat_harbour;
}

// The depot class of a waytype; null for a waytype that has none.
depot_t *new_depot(uint32 waytype, koord3d pos, player_t *player, const building_tile_desc_t *tile)
{
	switch(waytype) {
		case road_wt: return new strassendepot_t(pos, player, tile);
		case track_wt: return new bahndepot_t(pos, player, tile);
		case water_wt: return new schiffdepot_t(pos, player, tile);
		case monorail_wt: return new monoraildepot_t(pos, player, tile);
		case maglev_wt: return new maglevdepot_t(pos, player, tile);
		case tram_wt: return new tramdepot_t(pos, player, tile);
		case narrowgauge_wt: return new narrowgaugedepot_t(pos, player, tile);
		case air_wt: return new airdepot_t(pos, player, tile);
		default: return nullptr;
	}
}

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

// Whether a requested layout is one the building has (after the reduction
// every caller relies on). A layout from outside, such as a tool command,
// may name any number; the tile look-up would end the program on it.
bool layout_fits(const building_desc_t *desc, int layout, const char *who)
{
	if(layout >= 0 && layout <= 255 && desc->adjust_layout((uint8)layout) < desc->get_all_layouts()) {
		return true;
	}
	dbg->error(who, "building %s has no layout %i", desc->get_name() ? desc->get_name() : "", layout);
	return false;
}

// The building tile (a plain one or a depot) on a ground, or null.
gebaeude_t *find_building(const grund_t *gr)
{
	if(gr == nullptr) {
		return nullptr;
	}
	for(uint8 i = 0; i < gr->obj_count(); i++) {
		obj_t *obj = gr->obj_bei(i);
		switch(obj->get_typ()) {
			case obj_t::gebaeude:
			case obj_t::bahndepot:
			case obj_t::strassendepot:
			case obj_t::schiffdepot:
			case obj_t::airdepot:
			case obj_t::monoraildepot:
			case obj_t::tramdepot:
			case obj_t::maglevdepot:
			case obj_t::narrowgaugedepot:
				return static_cast<gebaeude_t *>(obj);
			default:
				break;
		}
	}
	return nullptr;
}

// Redraws the surface grounds of the squares at these offsets from k.
void recalc_surfaces(koord k, std::initializer_list<koord> offsets)
{
	for(koord d : offsets) {
		if(const planquadrat_t *plan = welt()->access(k + d)) {
			if(grund_t *gr = plan->get_kartenboden()) {
				gr->calc_image();
			}
		}
	}
}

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
	if(old && old->get_builder()) {
		tool_t *tool = old->get_builder();
		tool_t::general_tool.remove(tool);
		registered_tools.remove(tool);
		const_cast<building_desc_t *>(old)->builder = nullptr;
		delete tool;
	}

	desc->builder = nullptr;
	const skin_desc_t *cursor = desc->get_cursor();
	if(cursor && cursor->get_count() >= 2 && cursor->get_image_id(1) != NO_IMAGE) {
		tool_t *tool;
		switch(desc->get_type()) {
			case building_desc_t::headquarter: tool = new tool_headquarter_t(); break;
			case building_desc_t::depot: tool = new tool_build_depot_t(); break;
			default: tool = new tool_build_station_t(); break;
		}
		tool_t::add_descriptor_tool(tool, cursor, name);
		registered_tools.append(tool);
		desc->builder = tool;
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

	const uint16 time = world && world->get_settings().get_use_timeline() ? (uint16)world->get_current_month() : 0;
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
		if(desc->get_type() == type && desc->get_builder() && (uint16)desc->get_extra() == (uint16)wt && desc->is_available(time)) {
			tool_selector->add_tool_selector(desc->get_builder());
		}
	}
}


gebaeude_t *hausbauer_t::build(player_t *player, koord3d pos, int org_layout, const building_desc_t *desc, void *param)
{
	karte_t *world = welt();
	if(desc == nullptr || world == nullptr || !layout_fits(desc, org_layout, "hausbauer_t::build()")) {
		return nullptr;
	}
	const uint8 layout = desc->adjust_layout((uint8)org_layout);
	const koord dim = desc->get_size((uint8)org_layout);
	const bool harbour = is_harbour(desc);
	const bool in_station_list = station_building.is_contained(desc);

	gebaeude_t *first = nullptr;
	// From the first tile on a slope on, the border tiles redraw the grounds
	// beyond them, whose back walls the new foundation changed.
	bool sloped_seen = false;
	for(sint16 y = 0; y < dim.y; y++) {
		for(sint16 x = 0; x < dim.x; x++) {
			const building_tile_desc_t *tile = desc->get_tile(layout, x, y);
			if(tile == nullptr || (!harbour && !tile->has_image())) {
				dbg->message("hausbauer_t::build()", "get_tile() empty at %i,%i", x, y);
				continue;
			}
			const koord k = pos.get_2d() + koord(x, y);
			planquadrat_t *plan = world->access(k);
			grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
			if(gr == nullptr) {
				// The callers check the site; a footprint off the map is theirs to fix.
				dbg->error("hausbauer_t::build()", "no ground at %i,%i for %s", k.x, k.y, desc->get_name());
				continue;
			}

			gebaeude_t *gb = new gebaeude_t(koord3d(k, pos.z), player, tile);
			if(desc->is_factory()) {
				gb->set_fab(static_cast<fabrik_t *>(param));
			}
			else if(world->get_ticks() < 2) {
				// Placed while the world is made: no construction stage.
				gb->add_alter(10000);
			}

			if(gr->is_water() || harbour) {
				gr->obj_add(gb);
			}
			else {
				vector_tpl<obj_t *> kept;
				if(!gr->hat_wege()) {
					// Power lines and pillars stay; everything else makes room.
					for(uint8 i = gr->obj_count(); i-- > 0;) {
						obj_t *obj = gr->obj_bei(i);
						if(obj->get_typ() == obj_t::leitung || obj->get_typ() == obj_t::pillar) {
							gr->obj_remove(obj);
							kept.insert_at(0, obj);
						}
					}
					gr->obj_liste().loesche_alle(player, 0);
				}
				const bool sloped = gr->get_grund_hang() != slope_t::flat;
				grund_t *fund = new fundament_t(gr->get_pos(), gr->get_grund_hang());
				plan->boden_ersetzen(gr, fund);
				gr = fund;
				gr->obj_add(gb);
				for(obj_t *obj : kept) {
					gr->obj_add(obj);
				}
				sloped_seen |= sloped;
				if(sloped_seen && (y == dim.y - 1 || x == dim.x - 1) && world->is_within_limits(k + koord(1, 1))) {
					recalc_surfaces(k, { koord(1, 0), koord(0, 1), koord(1, 1) });
				}
			}
			// A foundation may stand higher than pos.
			gb->set_pos(gr->get_pos());

			if(desc->is_attraction()) {
				world->add_attraction(gb);
			}
			if(!desc->is_city_building()) {
				if(in_station_list && param) {
					halthandle_t halt = *static_cast<halthandle_t *>(param);
					if(halt.is_bound()) {
						halt->add_grund(gr, true);
					}
				}
				if(harbour) {
					gb->set_yoff(0);
				}
			}
			gr->calc_image();
			if(first == nullptr) {
				first = gb;
			}
		}
	}
	if(desc->get_type() == building_desc_t::monument) {
		unbuilt_monuments.remove(desc);
	}
	return first;
}


gebaeude_t *hausbauer_t::build_station_extension_depot(player_t *player, koord3d pos, int built_layout,
	const building_desc_t *desc, void *param)
{
	karte_t *world = welt();
	if(desc == nullptr || world == nullptr) {
		return nullptr;
	}
	planquadrat_t *plan = world->access(pos.get_2d());
	grund_t *gr = plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
	if(gr == nullptr) {
		dbg->error("hausbauer_t::build_station_extension_depot()", "no ground at %s", pos.get_str());
		return nullptr;
	}
	const uint8 n = desc->get_all_layouts();
	const bool stop_kind = is_stop_kind(desc->get_type());
	// Up to 4 layouts the request is taken as it is and must exist; beyond
	// that it is only a set of bits, and every result below is in range.
	if(n <= 4 && !layout_fits(desc, built_layout, "hausbauer_t::build_station_extension_depot()")) {
		return nullptr;
	}
	uint8 layout = (uint8)built_layout;

	if(!stop_kind && n >= 5) {
		layout = (uint8)((6 | (built_layout & 9)) % n);
	}
	else if(stop_kind && n >= 2) {
		const sint16 step = env_t::pak_tile_height_step;
		const sint16 way_z = (sint16)(pos.z + (step ? gr->get_weg_yoff() / step : 0));
		// The ground of a neighbour at the way's height, or one or two levels
		// lower when its way is raised by as much.
		auto neighbour_ground = [&](koord dir) -> grund_t * {
			const planquadrat_t *np = world->access(pos.get_2d() + dir);
			if(np == nullptr) {
				return nullptr;
			}
			if(grund_t *ngr = np->get_boden_in_hoehe(way_z)) {
				return ngr;
			}
			for(sint16 down = 1; down <= 2; down++) {
				grund_t *ngr = np->get_boden_in_hoehe((sint16)(way_z - down));
				if(ngr && step && ngr->get_weg_yoff() / step == down) {
					return ngr;
				}
			}
			return nullptr;
		};
		auto same_orientation = [&](const gebaeude_t *gb) {
			const building_desc_t *other = gb->get_tile()->get_desc();
			return other->get_all_layouts() > 4 && (gb->get_tile()->get_layout() & 1) == (layout & 1);
		};
		// The neighbour's tile at the same place in its layout without an
		// open end towards the new tile.
		auto close_end = [](gebaeude_t *gb, uint8 bit) {
			const building_desc_t *other = gb->get_tile()->get_desc();
			const uint8 l = (uint8)(gb->get_tile()->get_layout() & ~bit);
			const koord at = gb->get_tile()->get_offset();
			const koord size = other->get_size(l);
			if(other->adjust_layout(l) < other->get_all_layouts() && at.x < size.x && at.y < size.y) {
				if(const building_tile_desc_t *t = other->get_tile(l, at.x, at.y)) {
					gb->set_tile(t, false);
				}
			}
		};
		auto is_stop_building = [](const gebaeude_t *gb) {
			return gb && gb->get_tile() && gb->get_tile()->get_desc() && is_stop_kind(gb->get_tile()->get_desc()->get_type());
		};

		const bool east_west = (layout & 1) != 0;
		const koord next_dir = east_west ? koord(1, 0) : koord(0, 1);
		const koord prev_dir = east_west ? koord(-1, 0) : koord(0, -1);
		uint8 ends = 6;

		gebaeude_t *next = find_building(neighbour_ground(next_dir));
		if(next == nullptr) {
			// Another level of that square may hold the stop's building.
			if(const planquadrat_t *np = world->access(pos.get_2d() + next_dir)) {
				const grund_t *pick = nullptr;
				for(uint8 i = 0; i < np->get_boden_count(); i++) {
					const grund_t *g = np->get_boden_bei(i);
					if(g->get_halt().is_bound()) {
						pick = g;
						break;
					}
				}
				if(pick == nullptr && np->get_boden_count() > 0) {
					pick = np->get_boden_bei((uint8)(np->get_boden_count() - 1));
				}
				next = find_building(pick);
			}
		}
		if(is_stop_building(next)) {
			ends = 4;
			if(same_orientation(next)) {
				close_end(next, 4);
			}
		}

		gebaeude_t *prev = find_building(neighbour_ground(prev_dir));
		if(is_stop_building(prev)) {
			ends &= 2;
			if(same_orientation(prev)) {
				close_end(prev, 2);
			}
		}
		if(n > 4) {
			layout = (uint8)(((layout & 9) | ends) % n);
		}
	}

	const building_tile_desc_t *tile = desc->get_tile(layout, 0, 0);
	gebaeude_t *gb;
	if(desc->get_type() == building_desc_t::depot) {
		gb = new_depot(desc->get_extra(), pos, player, tile);
		if(gb == nullptr) {
			// Registration refuses such depots; only a program error gets here.
			dbg->fatal("hausbauer_t::build_station_extension_depot()", "waytpe %i has no depots!", (int)desc->get_extra());
		}
	}
	else {
		gb = new gebaeude_t(pos, player, tile);
	}

	if(obj_t *cursor = gr->suche_obj(obj_t::zeiger)) {
		gr->obj_remove(cursor);
		cursor->set_flag(obj_t::not_on_map);
	}
	gr->obj_add(gb);

	if(station_building.is_contained(desc) && desc->get_type() != building_desc_t::depot) {
		if(param) {
			halthandle_t halt = *static_cast<halthandle_t *>(param);
			if(halt.is_bound()) {
				halt->add_grund(gr, true);
			}
		}
		gr->calc_image();
	}
	else {
		gb->calc_image();
	}
	if(desc->is_attraction()) {
		world->add_attraction(gb);
	}
	return gb;
}


void hausbauer_t::remove(player_t *player, const gebaeude_t *gb)
{
	karte_t *world = welt();
	const building_tile_desc_t *tile = gb ? gb->get_tile() : nullptr;
	const building_desc_t *desc = tile ? tile->get_desc() : nullptr;
	if(world == nullptr || desc == nullptr) {
		return;
	}
	// Everything needed is copied first: the given tile goes with the rest.
	const uint8 layout = tile->get_layout();
	const koord size = desc->get_size(layout);
	const koord origin = gb->get_pos().get_2d() - tile->get_offset();
	const sint8 z = gb->get_pos().z;
	fabrik_t *fab = gb->get_fabrik();

	if(desc->get_type() == building_desc_t::headquarter) {
		if(player_t *owner = gb->get_owner()) {
			owner->set_headquarter(0, koord::invalid);
		}
	}
	if(desc->get_type() == building_desc_t::monument) {
		// A second copy placed by the map editor must not list it twice.
		unbuilt_monuments.append_unique(desc);
	}

	if(fab) {
		for(sint16 y = 0; y < size.y; y++) {
			for(sint16 x = 0; x < size.x; x++) {
				planquadrat_t *plan = world->access(origin + koord(x, y));
				gebaeude_t *part = find_building(plan ? plan->get_boden_in_hoehe(z) : nullptr);
				if(part == nullptr || part->get_tile() != desc->get_tile(layout, x, y)) {
					continue;
				}
				part->set_fab(nullptr);
				for(uint8 i = plan->get_haltlist_count(); i-- > 0;) {
					halthandle_t halt = plan->get_haltlist()[i];
					if(halt.is_bound()) {
						halt->remove_fabriken(fab);
					}
					plan->remove_from_haltlist(halt);
				}
			}
		}
		for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
			if(player_t *company = world->get_player(i)) {
				company->notify_factory(player_t::notify_delete, fab);
			}
		}
		world->rem_fab(fab);
	}

	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const koord k = origin + koord(x, y);
			planquadrat_t *plan = world->access(k);
			grund_t *gr = plan ? plan->get_boden_in_hoehe(z) : nullptr;
			if(gr == nullptr) {
				continue;
			}
			gebaeude_t *part = find_building(gr);
			if(part && part->get_tile() == desc->get_tile(layout, x, y)) {
				part->cleanup(player);
				delete part;
			}
			if(gr->get_halt().is_bound()) {
				haltestelle_t::remove(player, gr->get_pos());
			}
			if(gr->get_typ() != grund_t::fundament) {
				continue;
			}

			// The square gets the ground its neighbours suggest back.
			sint8 natural_z = gr->get_hoehe();
			const slope_t::type natural_slope = world->recalc_natural_slope(k, natural_z);
			const grund_t *there = plan->get_boden_in_hoehe(natural_z);
			if(there == nullptr && natural_slope != slope_t::flat) {
				there = plan->get_boden_in_hoehe((sint16)(natural_z + 1));
			}
			if(there && there != gr) {
				// Another level is in the way: stay flat where the foundation was.
				plan->kartenboden_setzen(new boden_t(gr->get_pos(), slope_t::flat));
			}
			else if(natural_slope != slope_t::flat || natural_z > world->get_water_hgt(k)) {
				plan->kartenboden_setzen(new boden_t(koord3d(k, natural_z), natural_slope));
				if(natural_slope != slope_t::flat) {
					recalc_surfaces(k, { koord(1, 0), koord(0, 1) });
				}
			}
			else {
				plan->kartenboden_setzen(new wasser_t(koord3d(k, natural_z)));
				world->calc_climate(k, true);
				recalc_surfaces(k, { koord(1, 0), koord(0, 1) });
			}
		}
	}
}
