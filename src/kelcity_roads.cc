// The roads a city lays for itself: one square at a time from the growth
// rules, rings round monuments, short bridges over water, and the upgrade of
// the roads next to new houses to the city's road type with a sidewalk.

#include "kelcity.h"

#include <stdlib.h>

#include "kelworld.h"
#include "bauer/brueckenbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "descriptor/building_desc.h"
#include "descriptor/way_desc.h"
#include "obj/gebaeude.h"
#include "player/kelplay.h"
#include "utils/log.h"

namespace {

// Lays or extends a road on one square and joins it to its neighbours. build_road() keeps to an
// order: it refuses unsuitable squares, levels the slope if need be, narrows the directions
// allowed, collects the neighbours that can connect and then joins them. A dead end at water can
// lead to a bridge, after which build_road() calls itself for the far bank. update_city_street()
// works apart from this and converts one existing road per call. Both reach the ground through
// surface(), which gives null off the map or without a world, so its result has to be tested.
grund_t *surface(koord k)
{
	const planquadrat_t *plan = karte_t::world ? karte_t::world->access(k) : nullptr;
	return plan ? plan->get_kartenboden() : nullptr;
}

// The building standing on a ground, if any.
const gebaeude_t *building_on(const grund_t *gr)
{
	return static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
}

// The road of a ground unless it is marked never to become a city road.
strasse_t *city_usable_road(const grund_t *gr)
{
	strasse_t *road = static_cast<strasse_t *>(gr->get_weg(road_wt));
	return road && !road->get_avoid_cityroad() ? road : nullptr;
}

sint32 manhattan(koord a, koord b)
{
	// For two squares in one row or column this is the number of steps between them: (3,5) and
	// (3,8) give 3.
	return abs(a.x - b.x) + abs(a.y - b.y);
}

} // namespace


bool stadt_t::build_road(const koord k, player_t *player_, bool forced)
{
	// The world may be null here. surface() then returns null as well, and the test of bd stands
	// first in the condition below, so welt is not followed.
	karte_t *welt = karte_t::world;
	grund_t *bd = surface(k);
	// Without a road type for cities (a pakset without roads) none is built.
	if(bd == nullptr || bd->get_typ() != grund_t::boden || welt->get_city_road() == nullptr) {
		return false;
	}
	// Besides a road only a railway may be crossed.
	if(bd->hat_wege()) {
		const int ways = bd->has_two_ways() ? 2 : 1;
		// Road and railway together must account for the number of ways present: a road with a
		// track gives 2 of 2, a road with some other way gives 1 of 2 and is refused.
		if((int)bd->hat_weg(road_wt) + (int)bd->hat_weg(track_wt) != ways) {
			return false;
		}
	}
	if(bd->kann_alle_obj_entfernen(nullptr) != nullptr) {
		return false;
	}
	if(strasse_t *road = static_cast<strasse_t *>(bd->get_weg(road_wt))) {
		if(road->get_avoid_cityroad()) {
			return false;
		}
	}

	// A square whose slope takes no way is levelled first.
	const slope_t::type slope = bd->get_grund_hang();
	if(!(slope_t::flags[slope] & (slope_t::way_ns | slope_t::way_ew))) {
		const sint8 h = bd->get_hoehe();
		// Read before the levelling, as the climate is put back below if the square came out as
		// water.
		const climate old_climate = welt->get_climate(k);
		// Raising by one is tried first; the old height is taken only if that fails and the water
		// level lies below it.
		if(welt->can_flatten_tile(nullptr, k, (sint8)(h + 1), true)) {
			welt->flatten_tile(nullptr, k, (sint8)(h + 1), true);
		}
		else if(welt->get_water_hgt(k) >= h) {
			return false;
		}
		else if(welt->can_flatten_tile(nullptr, k, h)) {
			welt->flatten_tile(nullptr, k, h);
		}
		else {
			return false;
		}
		bd = surface(k);
		if(bd->is_water()) {
			welt->set_water_hgt(k, (sint8)(bd->get_hoehe() - 1));
			welt->access(k)->correct_water();
			welt->set_climate(k, old_climate);
			bd = surface(k);
		}
		if(bd == nullptr || bd->get_typ() != grund_t::boden) {
			return false;
		}
	}

	// The directions the square allows.
	ribi_t::ribi allowed = ribi_t::all;
	// On a slope a road can run just up and down it, so both directions along the slope stay and
	// the two across it go.
	if(bd->get_weg_hang() != slope_t::flat) {
		allowed = ribi_t::doppelr[ribi_t::from_hang[bd->get_weg_hang()]];
	}
	if(const gebaeude_t *gb = building_on(bd)) {
		const building_tile_desc_t *tile = gb->get_tile();
		const uint8 layouts = tile ? tile->get_desc()->get_all_layouts() : 1;
		const uint8 layout = tile ? tile->get_layout() : 0;
		if(layouts == 1) {
			dbg->error("stadt_t::build_road()", "building on road with not directions at %i,%i?!?", k.x, k.y);
		}
		else if(layouts == 4) {
			allowed = ribi_t::layout_to_ribi[layout & 3];
		}
		else {
			allowed = ribi_t::doppelr[ribi_t::layout_to_ribi[layout & 1]];
		}
	}
	// A railway is crossed at right angles only; a tram track imposes
	// nothing.
	if(const weg_t *track = bd->get_weg(track_wt)) {
		if(track->get_desc() == nullptr || track->get_desc()->get_styp() != type_tram) {
			const ribi_t::ribi tr = track->get_ribi_unmasked();
			// A curve or junction of the track has no clear direction at right angles, so it is
			// refused.
			if(!ribi_t::is_straight(tr)) {
				return false;
			}
			// A track running north and south leaves east and west for the road.
			allowed &= (ribi_t::ribi)~tr;
		}
	}

	way_builder_t checker(nullptr);
	checker.init_builder((way_builder_t::bautyp_t)(way_builder_t::strasse | way_builder_t::terraform_flag), welt->get_city_road());

	ribi_t::ribi connection = ribi_t::none;
	for(int r = 0; r < 4; r++) {
		const ribi_t::ribi d = ribi_t::nsew[r];
		if(!(allowed & d)) {
			continue;
		}
		grund_t *to = nullptr;
		if(!bd->get_neighbour(to, invalid_wt, d) || to == nullptr) {
			continue;
		}
		if(!to->ist_karten_boden() || to->get_typ() == grund_t::fundament || to->is_water()) {
			continue;
		}
		if(to->ist_bruecke() || to->ist_tunnel()) {
			// A head connects only along its own way.
			slope_t::type s = to->get_weg_hang();
			if(s == slope_t::flat) {
				s = to->get_grund_hang();
			}
			if(!(ribi_t::doppelr[ribi_t::from_hang[s]] & d)) {
				continue;
			}
		}
		if(city_usable_road(to) == nullptr) {
			continue;
		}
		bool connects;
		if(const gebaeude_t *gb = building_on(to)) {
			const building_tile_desc_t *tile = gb->get_tile();
			const uint8 layouts = tile ? tile->get_desc()->get_all_layouts() : 1;
			const uint8 layout = tile ? tile->get_layout() : 0;
			if(layouts == 2 || layouts == 8 || layouts == 16) {
				connects = (ribi_t::doppelr[ribi_t::layout_to_ribi[layout & 1]] & d) != 0;
			}
			else if(layouts == 4) {
				// The neighbour's building has to open towards this square: for a step north its
				// layout must point south.
				connects = d == ribi_t::backwards[ribi_t::layout_to_ribi[layout & 3]];
			}
			else {
				const koord n = to->get_pos().get_2d();
				dbg->error("stadt_t::build_road()", "building on road with not directions at %i,%i?!?", n.x, n.y);
				connects = false;
			}
		}
		else if(to->get_depot()) {
			connects = false;
		}
		else {
			connects = checker.check_slope(bd, to);
		}
		if(connects) {
			connection |= d;
		}
	}

	// The neighbours get the opposite direction here. With no connection the loop changes nothing,
	// so the refusal below leaves them as they were.
	for(int r = 0; r < 4; r++) {
		const ribi_t::ribi d = ribi_t::nsew[r];
		if(!(connection & d)) {
			continue;
		}
		grund_t *to = nullptr;
		if(bd->get_neighbour(to, invalid_wt, d) && to) {
			to->weg_erweitern(road_wt, ribi_t::backwards[d]);
			to->calc_image();
			to->set_flag(grund_t::dirty);
		}
	}

	// With forced set, a road may be laid even where there is nothing to join yet.
	if(connection == ribi_t::none && !forced) {
		return false;
	}

	if(bd->hat_weg(road_wt)) {
		bd->weg_erweitern(road_wt, connection);
	}
	else {
		strasse_t *road = new strasse_t();
		road->set_desc(welt->get_city_road());
		road->set_gehweg(true);
		road->set_overtaking_mode(twoway_mode);
		bd->neuen_weg_bauen(road, connection, player_);
		bd->calc_image();
	}

	// A dead end facing water may bridge it when the far bank is near.
	if(ribi_t::is_single(connection)) {
		// The bridge runs straight on from the dead end: a road joined to the south looks north.
		const koord zv = koord::from_ribi[ribi_t::backwards[connection]];
		const koord beyond = k + zv;
		const grund_t *next = surface(beyond);
		bool water = false;
		if(next) {
			const weg_t *ww = next->get_weg(water_wt);
			water = next->is_water() || (ww && ww->get_desc() && ww->get_desc()->get_styp() == type_all);
		}
		if(water) {
			const way_desc_t *road_desc = welt->get_city_road();
			const uint16 month = welt->get_timeline_year_month();
			const bridge_desc_t *bridge = road_desc ? bridge_builder_t::find_bridge(road_wt, road_desc->get_topspeed(), month) : nullptr;
			if(bridge == nullptr) {
				return false;
			}
			const char *err = nullptr;
			sint8 bridge_height = 0;
			koord3d end = bridge_builder_t::find_end_pos(nullptr, bd->get_pos(), zv, bridge, err, bridge_height, false, 0, false);
			// Both searches start from the same square. The second, with one flag reversed, runs
			// when the first reports an error, finds no end or ends 4 or more squares away.
			if((err && *err) || end == koord3d::invalid || manhattan(end.get_2d(), k) >= 4) {
				err = nullptr;
				end = bridge_builder_t::find_end_pos(nullptr, bd->get_pos(), zv, bridge, err, bridge_height, true, 0, false);
				if(err && *err) {
					return true;
				}
			}
			// An end 3 squares away is taken, one 4 away is not. The square behind it must lie on
			// the map because the road goes on there.
			if(end != koord3d::invalid && manhattan(end.get_2d(), k) <= 3 && welt->is_within_limits(end.get_2d() + zv)) {
				bridge_builder_t::build_bridge(nullptr, bd->get_pos(), end, zv, bridge_height, bridge, road_desc, twoway_mode, 0);
				const koord far = end.get_2d() + zv;
				// Not forced, so the far road needs something to connect to, and it may go on to
				// bridge in its turn.
				build_road(far, nullptr, false);
				const uint32 tiles = buildings.get_count();
				for(const koord &n : koord::neighbours) {
					build_city_building(far + n);
					if(buildings.get_count() != tiles) {
						break;
					}
				}
			}
		}
	}
	return true;
}


bool update_city_street(koord k)
{
	karte_t *welt = karte_t::world;
	const way_desc_t *city_road = welt ? welt->get_city_road() : nullptr;
	if(city_road == nullptr) {
		return false;
	}
	// The loop ends at the first road it converts, so several old roads round one square take
	// several calls.
	for(const koord &n : stadt_t::neighbors) {
		grund_t *gr = surface(k + n);
		strasse_t *road = gr ? city_usable_road(gr) : nullptr;
		if(road == nullptr || (road->hat_gehweg() && road->get_desc() == city_road)) {
			continue;
		}
		if(player_t *owner = road->get_owner()) {
			if(road->get_desc()) {
				// The old type's cost is taken off the owner before set_desc() replaces the type
				// it is read from.
				owner->add_maintenance(-(sint64)road->get_desc()->get_maintenance(), road_wt);
			}
			road->set_owner(nullptr);
		}
		road->set_gehweg(true);
		road->set_desc(city_road);
		gr->calc_image();
		gr->set_flag(grund_t::dirty);
		return true;
	}
	return false;
}
