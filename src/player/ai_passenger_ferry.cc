// The passenger AI's ferry links: a harbour site at the shore near a town,
// harbours at both ends, a ship line between them and feeder buses to the
// towns' hubs.

#include "ai_passenger.h"

#include <cstdlib>

#include "../kelcity.h"
#include "../kelconvoi.h"
#include "../kelline.h"
#include "../kellinemgmt.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../bauer/goods_manager.h"
#include "../bauer/hausbauer.h"
#include "../bauer/tunnelbauer.h"
#include "../bauer/vehikelbauer.h"
#include "../bauer/wegbauer.h"
#include "../boden/grund.h"
#include "../boden/wege/strasse.h"
#include "../dataobj/route.h"
#include "../dataobj/schedule.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../descriptor/way_desc.h"
#include "../obj/gebaeude.h"
#include "../utils/log.h"
#include "../vehicle/water_vehicle.h"


namespace {

const char *const FERRY = "ai_passenger_t::create_water_transport_vehikel()";

// The ship the company buys for a ferry: power, speed.
const uint32 SHIP_POWER = 10;
const sint32 SHIP_SPEED = 40;
// The minimum load the ship waits for at its second stop.
const uint8 FERRY_WAIT_LOAD = 90;
// How far the water in front of a harbour site must reach, and how wide.
const sint16 OPEN_WATER_DEPTH = 3;
const sint16 OPEN_WATER_HALF_WIDTH = 1;

grund_t *surface(koord k)
{
	const planquadrat_t *plan = karte_t::world->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

// The direction in which the tile's ground rises; (0,0) for flat ground.
koord rise_of(const grund_t *gr) { return koord::from_hang[gr->get_grund_hang()]; }

// Whether the water in front of a shore tile rising towards d is open: a
// block three tiles deep and three wide, starting at the tile in front of
// it and reaching away from the land. Flat ground faces no side.
bool open_water_in_front(const karte_t *world, koord k, koord d)
{
	if(d == koord(0, 0)) {
		return false;
	}
	const koord side(d.y, d.x);
	const koord near_end = k - d - koord((sint16)(side.x * OPEN_WATER_HALF_WIDTH), (sint16)(side.y * OPEN_WATER_HALF_WIDTH));
	const koord far_end = k - koord((sint16)(d.x * OPEN_WATER_DEPTH), (sint16)(d.y * OPEN_WATER_DEPTH)) +
		koord((sint16)(side.x * OPEN_WATER_HALF_WIDTH), (sint16)(side.y * OPEN_WATER_HALF_WIDTH));
	const koord lo(std::min(near_end.x, far_end.x), std::min(near_end.y, far_end.y));
	const koord hi(std::max(near_end.x, far_end.x), std::max(near_end.y, far_end.y));
	return world->is_water(lo, koord((sint16)(hi.x - lo.x + 1), (sint16)(hi.y - lo.y + 1)));
}

// The one dock among the stops that a hub reaches by passengers.
halthandle_t dock_among_connections(halthandle_t hub)
{
	for(const haltestelle_t::connection_t &c : hub->get_connections(goods_manager_t::passengers->get_catg_index())) {
		if(c.halt.is_bound() && (c.halt->get_station_type() & haltestelle_t::dock) != 0) {
			return c.halt;
		}
	}
	return halthandle_t();
}

// The water tile near `around` covered first by `dock` and free of stops,
// nearest to `towards`.
koord ship_stop_near(const karte_t *world, koord around, halthandle_t dock, koord towards)
{
	const sint16 cov = (sint16)world->get_settings().get_station_coverage();
	koord best = around;
	sint32 best_d = std::abs(around.x - towards.x) + std::abs(around.y - towards.y);
	for(sint16 y = (sint16)(around.y - cov); y <= around.y + cov; y++) {
		for(sint16 x = (sint16)(around.x - cov); x <= around.x + cov; x++) {
			const koord k(x, y);
			const planquadrat_t *plan = world->access(k);
			if(plan == nullptr) {
				continue;
			}
			const grund_t *gr = plan->get_kartenboden();
			if(!gr->is_water() || gr->is_halt() || plan->get_haltlist_count() == 0 || plan->get_haltlist()[0] != dock) {
				continue;
			}
			const sint32 d = std::abs(x - towards.x) + std::abs(y - towards.y);
			if(d < best_d) {
				best = k;
				best_d = d;
			}
		}
	}
	return best;
}

// The tile of a dock's harbour building: the shore tile the dock was built
// on; its base tile when it has none.
koord harbour_site_of(halthandle_t dock)
{
	for(const haltestelle_t::tile_t &t : dock->get_tiles()) {
		const gebaeude_t *gb = t.grund ? static_cast<const gebaeude_t *>(t.grund->suche_obj(obj_t::gebaeude)) : nullptr;
		const building_desc_t *desc = gb && gb->get_tile() ? gb->get_tile()->get_desc() : nullptr;
		if(desc && desc->get_type() == building_desc_t::harbour) {
			return t.grund->get_pos().get_2d();
		}
	}
	return dock->get_basis_pos();
}

} // namespace


koord ai_passenger_t::site_near_city(karte_t *world, const stadt_t *city, const std::function<bool(koord)> &fits)
{
	const koord lo = city->get_pos_nw();
	const koord ru = city->get_pos_se();
	const koord p = city->get_pos();
	const koord size = world->get_size();
	sint32 best = 999999;
	koord result = koord::invalid;
	for(sint32 y = std::max(lo.y - 10, 6); y <= std::min(ru.y + 10, size.y - 9); y++) {
		for(sint32 x = std::max(lo.x - 25, 6); x <= std::min(ru.x + 10, size.x - 9); x++) {
			sint32 d = std::abs(x - p.x) + std::abs(y - p.y);
			if(d >= best) {
				continue;
			}
			// a site outside the town competes with a malus
			if(x + 2 < lo.x || y + 2 < lo.y || x >= ru.x || y >= ru.y) {
				d += 5;
				if(d >= best) {
					continue;
				}
			}
			const koord k((sint16)x, (sint16)y);
			if(fits(k)) {
				result = k;
				best = d;
			}
		}
	}
	return result;
}


koord ai_passenger_t::find_harbour_pos(karte_t *world, const stadt_t *city)
{
	return site_near_city(world, city, [world](koord k) {
		const grund_t *gr = surface(k);
		if(gr == nullptr || !gr->ist_natur()) {
			return false;
		}
		const slope_t::type slope = gr->get_grund_hang();
		if(slope != slope_t::flat && (slope_t::flags[slope] & slope_t::single) == 0) {
			return false;
		}
		// The shore lies at the level of the water in front of it: a land
		// square's own water height may lie below the sea's.
		const koord rise = rise_of(gr);
		if(gr->get_hoehe() != world->get_water_hgt(k - rise) || !open_water_in_front(world, k, rise)) {
			return false;
		}
		const grund_t *stop_gr = surface(k + rise);
		return stop_gr != nullptr && stop_gr->ist_natur();
	});
}


bool ai_passenger_t::build_feeder_road(koord stoptile, koord hubtile)
{
	if(stoptile == hubtile) {
		return true;
	}
	const grund_t *from = surface(stoptile);
	const grund_t *to = surface(hubtile);
	const uint16 date = get_date();
	const way_desc_t *road = way_builder_t::weg_search(road_wt, 25, date, type_flat);
	if(from == nullptr || road == nullptr) {
		return false;
	}
	if(to == nullptr) {
		// No hub site: no road to a hub and no feeder later, but the
		// harbour's bus stop still needs its own road tile.
		grund_t *gr = surface(stoptile);
		if(!gr->hat_weg(road_wt)) {
			strasse_t *way = new strasse_t();
			way->set_desc(road);
			player_t::book_construction_costs(this, -gr->neuen_weg_bauen(way, ribi_t::northsouth, this) - road->get_price(), stoptile, road_wt);
		}
		return true;
	}
	const sint32 speed = bus_vehicle_desc ? bus_vehicle_desc->get_topspeed() : 0;
	way_builder_t builder(this);
	builder.init_builder(way_builder_t::strasse, road, tunnel_builder_t::get_tunnel_desc(road_wt, speed, date), nullptr);
	builder.set_keep_existing_faster_ways(true);
	builder.keep_city_roads = true;
	builder.cost_limit = 10000;
	builder.calc_route(from->get_pos(), to->get_pos());
	// A route of one or two tiles cannot hold a bus stop's road between the
	// harbour and the hub; without any route nothing is built.
	if(builder.get_count() == 1 || builder.get_count() == 2) {
		return false;
	}
	builder.build();
	return true;
}


halthandle_t ai_passenger_t::build_harbour(const stadt_t *city, koord site, koord stoptile, const building_desc_t *harbour)
{
	const building_desc_t *station = hausbauer_t::get_random_station(building_desc_t::station, road_wt, get_date(),
		haltestelle_t::PAX);
	if(station == nullptr) {
		return halthandle_t();
	}
	if(!call_general_tool(TOOL_NR_STATION, stoptile, station->get_name())) {
		return halthandle_t();
	}
	const halthandle_t stop = get_halt(stoptile);
	if(stop.is_bound()) {
		char *name = stop->create_name(stoptile, "Dock");
		stop->set_name(name);
		free(name);
	}
	grund_t *gr = surface(site);
	gr->obj_liste().loesche_alle(this, (uint8)(gr->has_two_ways() ? 2 : gr->hat_wege() ? 1 : 0));
	call_general_tool(TOOL_NR_STATION, site, harbour->get_name());
	const halthandle_t dock = get_halt(site);
	if(!dock.is_bound() || (dock->get_station_type() & haltestelle_t::dock) == 0) {
		return halthandle_t();
	}
	if(!get_our_hub(city).is_bound()) {
		const koord place = find_place_for_hub(city);
		if(place != koord::invalid) {
			call_general_tool(TOOL_NR_STATION, place, station->get_name());
		}
	}
	return dock;
}


bool ai_passenger_t::create_water_transport_vehikel(const stadt_t *start_city, koord target)
{
	karte_t *welt = karte_t::world;
	const vehicle_desc_t *ship = vehikel_search(water_wt, SHIP_POWER, SHIP_SPEED, goods_manager_t::passengers, false);
	if(ship == nullptr || start_city == nullptr || !convoy_handle_free()) {
		return false;
	}
	// Without a harbour building for this date no new harbour can be built.
	const building_desc_t *harbour = hausbauer_t::get_random_station(building_desc_t::harbour, water_wt, get_date(), 0);

	// the destination: a town by its town hall, or a stop on water
	const grund_t *target_gr = surface(target);
	if(target_gr == nullptr) {
		return false;
	}
	const stadt_t *end_city = nullptr;
	const obj_t *first_building = target_gr->obj_bei(0);
	const gebaeude_t *gb = first_building && first_building->get_typ() == obj_t::gebaeude ?
		static_cast<const gebaeude_t *>(first_building) : nullptr;
	if(gb && gb->is_townhall()) {
		end_city = gb->get_stadt();
	}
	else if(!(target_gr->is_halt() && target_gr->is_water())) {
		dbg->message(FERRY, "no town hall and no stop on water at (%i,%i)", target.x, target.y);
		return false;
	}

	// Each side: a hub that is a dock is the harbour; a hub that merely
	// reaches a dock leaves no site to build at, and the link ends.
	struct side_t
	{
		const stadt_t *city;
		halthandle_t hub, dock, connect;
		koord site;
	};
	side_t sides[2] = { { start_city, get_our_hub(start_city), {}, {}, koord::invalid },
		{ end_city, end_city ? get_our_hub(end_city) : target_gr->get_halt(), {}, {}, koord::invalid } };
	for(side_t &s : sides) {
		if(s.hub.is_bound() && (s.hub->get_station_type() & haltestelle_t::dock) != 0) {
			// the harbour's own tile, where its water side is known; the
			// stop's base tile is its bus stop
			s.dock = s.hub;
			s.site = harbour_site_of(s.hub);
			continue;
		}
		if(s.hub.is_bound()) {
			s.connect = s.hub;
			if(dock_among_connections(s.hub).is_bound()) {
				return false;
			}
		}
		if(s.city == nullptr || harbour == nullptr) {
			return false;
		}
		s.site = find_harbour_pos(welt, s.city);
		if(s.site == koord::invalid) {
			return false;
		}
	}
	const koord d[2] = { rise_of(surface(sides[0].site)), rise_of(surface(sides[1].site)) };
	const koord water[2] = { sides[0].site - d[0], sides[1].site - d[1] };

	// the water between the harbours, as a ship of the company would sail
	{
		const grund_t *from = surface(water[0]);
		const grund_t *to = surface(water[1]);
		if(from == nullptr || to == nullptr) {
			return false;
		}
		water_vehicle_t probe(koord3d(water[0], welt->get_water_hgt(water[0])), ship, this, nullptr);
		probe.set_flag(obj_t::not_on_map);
		route_t route;
		const koord3d goal(water[1], welt->get_water_hgt(water[1]));
		if(route.calc_route(welt, probe.get_pos(), goal, &probe, 0, 0) != route_t::ROUTE_FOUND) {
			dbg->message(FERRY, "no water route from (%i,%i) to (%i,%i)", water[0].x, water[0].y, water[1].x, water[1].y);
			return false;
		}
	}

	for(int i = 0; i < 2; i++) {
		if(!sides[i].dock.is_bound() && !build_feeder_road(sides[i].site + d[i], find_place_for_hub(sides[i].city))) {
			return false;
		}
	}
	for(int i = 0; i < 2; i++) {
		side_t &s = sides[i];
		if(s.dock.is_bound()) {
			continue;
		}
		s.dock = build_harbour(s.city, s.site, s.site + d[i], harbour);
		if(!s.dock.is_bound()) {
			return false;
		}
		s.connect = get_our_hub(s.city);
		if(!s.connect.is_bound()) {
			// no hub for the feeder buses: the harbour stays without them
			dbg->message(FERRY, "no hub for the harbour at (%i,%i)", s.site.x, s.site.y);
		}
	}

	const koord stop0 = ship_stop_near(welt, water[0], sides[0].dock, sides[1].site);
	const koord stop1 = ship_stop_near(welt, water[1], sides[1].dock, sides[0].site);
	const grund_t *g0 = surface(stop0);
	const grund_t *g1 = surface(stop1);
	ship_schedule_t plan;
	if(g0 == nullptr || g1 == nullptr || !plan.append(g0, 0, 0) || !plan.append(g1, FERRY_WAIT_LOAD, 0)) {
		return false;
	}
	plan.set_current_stop(1);
	plan.finish_editing();
	linehandle_t line = simlinemgmt.create_line(kelline_t::shipline, this, &plan);
	add_line_convoy(ship, koord3d(stop0, welt->get_water_hgt(stop0)), line)->start();

	for(int i = 0; i < 2; i++) {
		const side_t &s = sides[i];
		if(s.connect.is_bound() && s.connect != s.dock) {
			const koord hub = s.connect->get_basis_pos();
			const koord stops[2] = { s.site + d[i], hub };
			create_bus_transport_vehikel(hub, 1, stops, 2, false);
		}
	}
	return true;
}
