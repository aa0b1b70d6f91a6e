// The passenger AI's hubs, its bus lines and the city bus routes that feed
// the hubs.

#include "ai_passenger.h"

#include <vector>

#include "../kelcity.h"
#include "../kelconvoi.h"
#include "../kelline.h"
#include "../kellinemgmt.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../bauer/goods_manager.h"
#include "../bauer/hausbauer.h"
#include "../bauer/vehikelbauer.h"
#include "../boden/grund.h"
#include "../dataobj/marker.h"
#include "../dataobj/schedule.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../utils/log.h"
#include "../vehicle/vehicle.h"


namespace {

// Yields null for a coordinate that has no map square, so callers test the result before using the
// ground.
grund_t *surface(koord k)
{
	const planquadrat_t *plan = karte_t::world->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

// A dead end or a straight road: a stop fits there; never a curve, a
// junction or a crossing.
bool straight_or_dead_end(ribi_t::ribi r)
{
	return ribi_t::is_single(r) || ribi_t::is_straight(r);
}

} // namespace


// The first match in the global stop list wins, not the one nearest to the centre. The stop's base
// tile alone is compared with the town's rectangle, borders included. Station types are bit flags,
// so a harbour or airport that also has a bus stop qualifies as a hub too; the ferry and air links
// rely on this when they test the hub for a dock or an air stop.
halthandle_t ai_passenger_t::get_our_hub(const stadt_t *city) const
{
	const koord lo = city->get_pos_nw();
	const koord ru = city->get_pos_se();
	for(halthandle_t halt : haltestelle_t::get_alle_haltestellen()) {
		if(halt->get_owner() != this || !halt->get_pax_enabled() || (halt->get_station_type() & haltestelle_t::busstop) == 0) {
			continue;
		}
		const koord p = halt->get_basis_pos();
		if(lo.x <= p.x && p.x <= ru.x && lo.y <= p.y && p.y <= ru.y) {
			return halt;
		}
	}
	return halthandle_t();
}


// An existing hub takes precedence over any new site. Without one the result may be
// koord::invalid, which callers have to test before they build there.
koord ai_passenger_t::find_place_for_hub(const stadt_t *city) const
{
	const halthandle_t hub = get_our_hub(city);
	if(hub.is_bound()) {
		return hub->get_basis_pos();
	}
	return find_area_for_hub(city->get_pos_nw(), city->get_pos_se(), city->get_pos());
}


// Scans the rectangle, borders included, for the flat tile with the lowest score. A straight or
// dead-end road tile scores its distance to near_tile, open ground its distance plus 2. So a road
// 5 tiles away (5) beats open ground 4 tiles away (6), while open ground 2 tiles away (4) beats
// that road. On equal scores the tile found first stays. The result is koord::invalid when nothing
// fits.
koord ai_passenger_t::find_area_for_hub(koord top_left, koord bottom_right, koord near_tile) const
{
	koord best = koord::invalid;
	sint32 dist = 999;
	for(sint16 x = top_left.x; x <= bottom_right.x; x++) {
		for(sint16 y = top_left.y; y <= bottom_right.y; y++) {
			const grund_t *gr = surface(koord(x, y));
			if(gr == nullptr || gr->get_typ() != grund_t::boden || gr->get_grund_hang() != slope_t::flat) {
				continue;
			}
			const obj_t *thing = gr->obj_bei(0);
			if(thing && thing->get_owner() && thing->get_owner() != this) {
				continue;
			}
			const sint32 d = distance(koord(x, y), near_tile);
			const bool road = gr->hat_weg(road_wt);
			// A stop already on a road ends the search at once, however far it is from near_tile
			// and whatever was found before.
			if(gr->is_halt() && road && player_t::check_owner(gr->get_halt()->get_owner(), this)) {
				return koord(x, y);
			}
			if(d < dist && road && !gr->is_halt()) {
				if(straight_or_dead_end(gr->get_weg_ribi_unmasked(road_wt))) {
					best = koord(x, y);
					dist = d;
				}
			}
			else if(d + 2 < dist && gr->ist_natur()) {
				best = koord(x, y);
				dist = d + 2;
			}
		}
	}
	dbg->message("ai_passenger_t::find_area_for_hub()", "suggest hub at (%i,%i)", best.x, best.y);
	return best;
}


// The convoy is returned assigned to its line but not yet started; the caller has to call start()
// on it.
convoihandle_t ai_passenger_t::add_line_convoy(const vehicle_desc_t *desc, koord3d start, linehandle_t line)
{
	vehicle_t *v = vehicle_builder_t::build(start, this, nullptr, desc);
	convoi_t *cnv = new convoi_t(this);
	cnv->set_name(v->get_desc()->get_name(), true);
	cnv->add_vehikel(v, false);
	cnv->set_line(line);
	return cnv->self_handle();
}


// bus_vehicle_desc must not be null here; both callers below test it first.
void ai_passenger_t::add_bus(koord3d start, linehandle_t line)
{
	add_line_convoy(bus_vehicle_desc, start, line)->start();
}


void ai_passenger_t::create_bus_transport_vehikel(koord start_tile, int bus_count, const koord *stop_tiles, int stop_count,
	bool wait_for_load)
{
	dbg->message("ai_passenger_t::create_bus_transport_vehikel()", "bus at (%i,%i)", start_tile.x, start_tile.y);
	const grund_t *start_gr = surface(start_tile);
	truck_schedule_t plan;
	for(int i = 0; i < stop_count; i++) {
		if(const grund_t *gr = surface(stop_tiles[i])) {
			// Tiles off the map are skipped, so the schedule can hold fewer entries than
			// stop_count. The first stop has no minimum load even with wait_for_load.
			plan.append(gr, (wait_for_load && i > 0) ? 10 : 0, 0);
		}
	}
	// A bus that starts on its first stop heads for the second one. Feeder buses start at the hub
	// with the stops { harbour or airport, hub }, so they get 0 and drive to the harbour or
	// airport first. The index is then capped to the entries really appended.
	const uint8 first = (stop_count > 0 && stop_tiles[0] == start_tile) ? 1 : 0;
	plan.set_current_stop(plan.get_count() == 0 ? 0 : std::min<uint8>(first, (uint8)(plan.get_count() - 1)));
	plan.finish_editing();
	linehandle_t line = simlinemgmt.create_line(kelline_t::truckline, this, &plan);
	if(start_gr == nullptr || bus_vehicle_desc == nullptr) {
		return;
	}
	// The limit on convoys is asked again before each bus, so fewer than bus_count may be bought.
	for(int i = 0; i < bus_count && convoy_handle_free(); i++) {
		add_bus(start_gr->get_pos(), line);
	}
}


void ai_passenger_t::cover_city_with_bus_route(koord hub_tile, int max_stops)
{
	if(!convoy_handle_free()) {
		return;
	}
	marker_t visited;
	const koord size = karte_t::world->get_size();
	visited.init(size.x, size.y);
	// walk_city() uses this set through the member. It points at a local object, so it has to be
	// null again before this method returns.
	walk_marker = &visited;

	grund_t *gr = surface(hub_tile);
	truck_schedule_t empty;
	linehandle_t line = simlinemgmt.create_line(kelline_t::truckline, this, &empty);
	if(gr) {
		// The hub is the first entry and counts towards max_stops.
		line->get_schedule()->append(gr, 0, 0);
		walk_city(line, gr, max_stops);
	}
	line->get_schedule()->finish_editing();

	// The choice stays in the member, where later feeder buses and road building find it. It may
	// be null, which the next test handles.
	bus_vehicle_desc = vehikel_search(road_wt, 1, 50, goods_manager_t::passengers, false);
	if(line->get_schedule()->get_count() >= 2 && bus_vehicle_desc != nullptr && gr != nullptr) {
		add_bus(gr->get_pos(), line);
	}
	else {
		// no stop beyond the hub, or no bus to buy: the line goes again
		simlinemgmt.delete_line(line);
	}
	walk_marker = nullptr;
}


void ai_passenger_t::walk_city(linehandle_t line, grund_t *start, int max_stops)
{
	if(start == nullptr) {
		return;
	}
	karte_t *welt = karte_t::world;
	// a walk of its own (not within a city route) keeps its visited set
	// for its own length
	marker_t own_marker;
	// A null walk_marker means no city route is in progress; otherwise the caller's visited set is
	// shared and left in place at the end.
	const bool own_walk = walk_marker == nullptr;
	if(own_walk) {
		own_marker.init(welt->get_size().x, welt->get_size().y);
		walk_marker = &own_marker;
	}
	const sint16 cov = (sint16)welt->get_settings().get_station_coverage();
	const sint32 side = 2 * cov + 1;
	const ribi_t::ribi order[4] = { ribi_t::north, ribi_t::south, ribi_t::east, ribi_t::west };
	schedule_t *plan = line->get_schedule();

	// The walk goes depth first like a recursion over the road tiles; the
	// stack holds each open tile with the next direction it will try, so
	// that a large road network cannot exhaust the program's stack.
	struct open_t
	{
		grund_t *from;
		ribi_t::ribi ribi;
		// Index into order of the next direction to try; 4 means the tile is done.
		uint8 next;
	};
	std::vector<open_t> stack;
	if(plan->get_count() < max_stops) {
		stack.push_back({ start, start->get_weg_ribi(road_wt), 0 });
	}
	while(!stack.empty()) {
		// This reference is valid only until the stack changes: push_back() may move the entries,
		// so top is not used after a push or pop.
		open_t &top = stack.back();
		if(top.next >= 4) {
			stack.pop_back();
			continue;
		}
		// The index advances before any test, so each skipped direction is still used up and the
		// loop makes progress.
		const ribi_t::ribi dir = order[top.next++];
		if((top.ribi & dir) == 0) {
			continue;
		}
		grund_t *to = nullptr;
		if(!top.from->get_neighbour(to, road_wt, dir) || walk_marker->is_marked(to)) {
			continue;
		}
		const obj_t *road = to->obj_bei(0);
		if(!player_t::check_owner(road ? road->get_owner() : nullptr, this)) {
			continue;
		}
		// Marked before the houses are counted, so a rejected tile is not examined again from
		// another side.
		walk_marker->mark(to);

		if(straight_or_dead_end(to->get_weg_ribi(road_wt))) {
			const koord at = to->get_pos().get_2d();
			sint32 houses = 0;
			sint32 covered = 0;
			for(sint16 y = (sint16)(at.y - cov); y <= at.y + cov; y++) {
				for(sint16 x = (sint16)(at.x - cov); x <= at.x + cov; x++) {
					const planquadrat_t *sq = welt->access(koord(x, y));
					if(sq == nullptr) {
						continue;
					}
					const grund_t *g = sq->get_kartenboden();
					if(g && g->get_typ() == grund_t::fundament) {
						houses++;
					}
					// A square counts once, however many of the company's stops cover it.
					for(uint8 h = 0; h < sq->get_haltlist_count(); h++) {
						const halthandle_t halt = sq->get_haltlist()[h];
						if(halt.is_bound() && halt->get_pax_enabled() && halt->get_owner() == this) {
							covered++;
							break;
						}
					}
				}
			}
			// The entry popped is the tile the walk came from; the tile without houses was not
			// pushed yet.
			if(houses == 0) {
				// no houses here: this tile's walk ends with all its
				// remaining directions
				stack.pop_back();
				continue;
			}
			// With a coverage of 2 the area is 5 x 5 = 25 squares and 25 / 3 gives 8, so a stop
			// needs at least 3 building squares and at most 7 squares already covered.
			if(houses >= 3 && covered < side * side / 3) {
				const building_desc_t *station = hausbauer_t::get_random_station(building_desc_t::station, road_wt, get_date(),
					haltestelle_t::PAX);
				if(station && call_general_tool(TOOL_NR_STATION, at, station->get_name())) {
					plan->append(to, 0, 0);
				}
			}
		}
		// entering the next tile: a full schedule ends its walk at once
		if(plan->get_count() < max_stops) {
			// Curves and junctions get here too: they take no stop, but the walk continues through
			// them.
			stack.push_back({ to, to->get_weg_ribi(road_wt), 0 });
		}
	}
	// own_marker dies with this call, so the member must not keep pointing at it.
	if(own_walk) {
		walk_marker = nullptr;
	}
}
