// Building and removing buildings: the tiles of a building laid out on the
// map, the station extensions and depots that join a stop, and taking a
// whole building down again.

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
#include "../ifc/window_services.h"

namespace {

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

} // namespace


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
				fundament_t *fund = new fundament_t(gr->get_pos(), gr->get_grund_hang());
				plan->boden_ersetzen(gr, fund);
				fund->lay_grid();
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
			window_services().update_minimap_pixel(k);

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
	window_services().update_minimap_pixel(pos.get_2d());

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
