// The passenger AI's air links: a small airport of 3 x 3 tiles near each
// town (a taxiway cross, a runway along one edge, air stops at the taxiway
// ends and a bus stop on a corner joined to the hub by road), an air line
// with one aircraft between them and feeder buses to the hubs.

#include "ai_passenger.h"

#include <cstdlib>

#include "../kelcity.h"
#include "../kelconvoi.h"
#include "../kelline.h"
#include "../kellinemgmt.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../bauer/brueckenbauer.h"
#include "../bauer/goods_manager.h"
#include "../bauer/hausbauer.h"
#include "../bauer/tunnelbauer.h"
#include "../bauer/wegbauer.h"
#include "../boden/grund.h"
#include "../dataobj/schedule.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../utils/log.h"


namespace {

const char *const AIR = "ai_passenger_t::build_airport()";

// The aircraft the company buys for an air link: power, speed.
const uint32 PLANE_POWER = 10;
const sint32 PLANE_SPEED = 900;
// The minimum load the aircraft waits for at its second stop.
const uint8 AIR_WAIT_LOAD = 90;
// The longest road route from an airport corner to the hub that counts.
const uint32 ROUTE_LIMIT = 9999;

grund_t *surface(koord k)
{
	const planquadrat_t *plan = karte_t::world->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

// The first airport among the stops a hub reaches by passengers.
halthandle_t airport_among_connections(halthandle_t hub)
{
	for(const haltestelle_t::connection_t &c : hub->get_connections(goods_manager_t::passengers->get_catg_index())) {
		if(c.halt.is_bound() && (c.halt->get_station_type() & haltestelle_t::airstop) != 0) {
			return c.halt;
		}
	}
	return halthandle_t();
}

// A straight way of desc from a to b with more than two tiles, built; false
// when the route is shorter (nothing is built then).
bool build_straight_air_way(player_t *owner, const way_desc_t *desc, koord a, koord b)
{
	const grund_t *from = surface(a);
	const grund_t *to = surface(b);
	if(from == nullptr || to == nullptr) {
		return false;
	}
	way_builder_t builder(owner);
	builder.init_builder(way_builder_t::luft, desc);
	builder.calc_straight_route(from->get_pos(), to->get_pos());
	if(builder.get_count() < 3) {
		return false;
	}
	builder.build();
	return true;
}

} // namespace


koord find_airport_pos(karte_t *world, const stadt_t *city)
{
	return ai_passenger_t::site_near_city(world, city,
		[world](koord k) { return world->square_is_free(k, 3, 3, nullptr, ALL_CLIMATES); });
}


void ai_passenger_t::remove_taxiways(koord centre)
{
	for(koord arm : { koord::north, koord::south, koord::west, koord::east }) {
		if(grund_t *gr = surface(centre + arm)) {
			gr->remove_everything_from_way(this, air_wt, ribi_t::none);
		}
	}
	if(grund_t *gr = surface(centre)) {
		gr->remove_everything_from_way(this, air_wt, ribi_t::all);
	}
}


halthandle_t ai_passenger_t::build_airport(const stadt_t *city, koord pos, int)
{
	karte_t *welt = karte_t::world;
	const koord size = welt->get_size();
	if(city == nullptr || pos.x < 6 || pos.y < 6 || pos.x + 9 >= size.x || pos.y + 9 >= size.y) {
		return halthandle_t();
	}
	const uint16 date = get_date();
	const way_desc_t *taxiway = way_builder_t::weg_search(air_wt, 25, date, type_flat);
	const way_desc_t *runway = way_builder_t::weg_search(air_wt, 250, date, type_runway);
	if(taxiway == nullptr || runway == nullptr) {
		return halthandle_t();
	}
	// the start corner nearest to the town's north-west corner, and the
	// steps from it into the square
	const koord lo = city->get_pos_nw();
	const sint16 dx = lo.x <= pos.x ? 1 : -1;
	const sint16 dy = lo.y <= pos.y ? 1 : -1;
	const koord s((sint16)(dx > 0 ? pos.x : pos.x + 2), (sint16)(dy > 0 ? pos.y : pos.y + 2));
	const koord c = s + koord(dx, dy);
	const koord corners[4] = { s, s + koord((sint16)(2 * dx), 0), s + koord(0, (sint16)(2 * dy)),
		s + koord((sint16)(2 * dx), (sint16)(2 * dy)) };

	const halthandle_t hub = get_our_hub(city);
	const koord hubpos = hub.is_bound() ? hub->get_basis_pos() : find_place_for_hub(city);
	if(hubpos == koord::invalid || surface(hubpos) == nullptr) {
		return halthandle_t();
	}

	// the square levelled one above the water at least; a tile that still
	// turns into water gets its land back
	const grund_t *sgr = surface(s);
	const sint8 h = std::max<sint8>(sgr->get_hoehe(), (sint8)(welt->get_water_hgt(s) + 1));
	for(int row = 0; row < 3; row++) {
		for(int col = 0; col < 3; col++) {
			const koord k = s + koord((sint16)(col * dx), (sint16)(row * dy));
			const climate cl = welt->get_climate(k);
			if(!welt->flatten_tile(this, k, h, false, false, false)) {
				dbg->message(AIR, "cannot level (%i,%i)", k.x, k.y);
				return halthandle_t();
			}
			const grund_t *gr = surface(k);
			if(gr && gr->is_water()) {
				welt->set_water_hgt(k, (sint8)(gr->get_hoehe() - 1));
				welt->access(k)->correct_water();
				welt->set_climate(k, cl);
				welt->recalc_transitions(k);
			}
		}
	}

	// the taxiway cross
	if(!build_straight_air_way(this, taxiway, c + koord::north, c + koord::south) ||
		!build_straight_air_way(this, taxiway, c + koord::west, c + koord::east)) {
		dbg->message(AIR, "no taxiway cross at (%i,%i)", c.x, c.y);
		remove_taxiways(c);
		return halthandle_t();
	}

	// the corner with the shortest road to the hub
	const tunnel_desc_t *tunnel = nullptr;
	const bridge_desc_t *bridge = nullptr;
	const way_desc_t *road = way_builder_t::weg_search(road_wt, 25, date, type_flat);
	if(bus_vehicle_desc) {
		tunnel = tunnel_builder_t::get_tunnel_desc(road_wt, bus_vehicle_desc->get_topspeed(), date);
		bridge = bridge_builder_t::find_bridge(road_wt, bus_vehicle_desc->get_topspeed(), date);
	}
	auto road_to_hub = [&](way_builder_t &b, koord corner) {
		b.init_builder(way_builder_t::strasse, road, tunnel, bridge);
		b.set_keep_existing_faster_ways(true);
		b.keep_city_roads = true;
		b.cost_limit = 10000;
		b.calc_route(surface(corner)->get_pos(), surface(hubpos)->get_pos());
	};
	int best_corner = -1;
	uint32 best_count = ROUTE_LIMIT + 1;
	for(int i = 0; i < 4 && road; i++) {
		way_builder_t b(this);
		road_to_hub(b, corners[i]);
		const uint32 n = b.get_count();
		if(n >= 2 && n < best_count) {
			best_corner = i;
			best_count = n;
		}
	}
	if(best_corner < 0) {
		dbg->message(AIR, "no road from the airport at (%i,%i) to the hub", pos.x, pos.y);
		remove_taxiways(c);
		return halthandle_t();
	}
	const koord corner = corners[best_corner];
	{
		way_builder_t b(this);
		road_to_hub(b, corner);
		b.build();
	}

	const building_desc_t *station = hausbauer_t::get_random_station(building_desc_t::station, road_wt, date, haltestelle_t::PAX);
	if(station == nullptr || !call_general_tool(TOOL_NR_STATION, corner, station->get_name())) {
		remove_taxiways(c);
		return halthandle_t();
	}
	const halthandle_t stop = get_halt(corner);
	if(!stop.is_bound()) {
		remove_taxiways(c);
		return halthandle_t();
	}
	{
		char *name = stop->create_name(corner, "Airport");
		stop->set_name(name);
		free(name);
	}

	// the runway along the edge opposite the bus stop
	static const int runway_ends[4][2] = { { 3, 1 }, { 0, 2 }, { 0, 1 }, { 0, 2 } };
	if(!build_straight_air_way(this, runway, corners[runway_ends[best_corner][0]], corners[runway_ends[best_corner][1]])) {
		dbg->message(AIR, "no runway at (%i,%i)", pos.x, pos.y);
		take_down_airport(stop);
		return halthandle_t();
	}

	// air stops at the taxiway ends, the ones beside the bus stop first
	const building_desc_t *airstop = hausbauer_t::get_random_station(building_desc_t::station, air_wt, date, 0);
	if(airstop) {
		const koord arms[4] = { c + koord::north, c + koord::south, c + koord::east, c + koord::west };
		for(int pass = 0; pass < 2; pass++) {
			for(koord arm : arms) {
				const sint32 d = distance(arm, corner);
				if((pass == 0) != (d == 1)) {
					continue;
				}
				const grund_t *gr = surface(arm);
				if(gr && ribi_t::is_single(gr->get_weg_ribi_unmasked(air_wt))) {
					call_general_tool(TOOL_NR_STATION, arm, airstop->get_name());
				}
			}
		}
	}
	// An airport on which no air stop could stand has no tile for the
	// schedule: it is given up like one that could not be built.
	if(stop->find_matching_position(air_wt) == nullptr) {
		dbg->message(AIR, "no air stop at (%i,%i)", pos.x, pos.y);
		take_down_airport(stop);
		return halthandle_t();
	}
	return stop;
}


void ai_passenger_t::take_down_airport(halthandle_t airport)
{
	const koord base = airport->get_basis_pos();
	grund_t *gr = surface(base);
	if(gr == nullptr) {
		return;
	}
	// the square lies where the corner's air way leads, else diagonally
	// beside the corner on the side that carries the company's taxiways
	const ribi_t::ribi air_dirs = gr->get_weg_ribi_unmasked(air_wt);
	koord centre = base + koord::from_ribi[air_dirs];
	if(air_dirs == ribi_t::none) {
		for(koord d : { koord(1, 1), koord(-1, 1), koord(1, -1), koord(-1, -1) }) {
			const grund_t *g = surface(base + d);
			if(g && g->hat_weg(air_wt)) {
				centre = base + d;
				break;
			}
		}
	}
	// The stop goes with its ways: a bus stop and air stops left on bare
	// ground would still call themselves an airport.
	vector_tpl<koord3d> tiles;
	for(const haltestelle_t::tile_t &t : airport->get_tiles()) {
		if(t.grund) {
			tiles.append(t.grund->get_pos());
		}
	}
	for(const koord3d &pos : tiles) {
		haltestelle_t::remove(this, pos);
	}
	if((gr = surface(base)) != nullptr) {
		gr->remove_everything_from_way(this, road_wt, ribi_t::none);
	}
	for(sint16 y = -1; y <= 1; y++) {
		for(sint16 x = -1; x <= 1; x++) {
			if(grund_t *g = surface(centre + koord(x, y))) {
				g->remove_everything_from_way(this, air_wt, ribi_t::none);
			}
		}
	}
}


bool ai_passenger_t::create_air_transport_vehikel(const stadt_t *start_city, const stadt_t *end_city)
{
	karte_t *welt = karte_t::world;
	const vehicle_desc_t *plane = vehikel_search(air_wt, PLANE_POWER, PLANE_SPEED, goods_manager_t::passengers, false);
	if(plane == nullptr || start_city == nullptr || end_city == nullptr || !convoy_handle_free()) {
		return false;
	}
	struct side_t
	{
		const stadt_t *city;
		halthandle_t airport, connect;
		koord site;
	};
	side_t sides[2] = { { start_city, {}, {}, koord::invalid }, { end_city, {}, {}, koord::invalid } };
	for(side_t &s : sides) {
		const halthandle_t hub = get_our_hub(s.city);
		if(hub.is_bound() && (hub->get_station_type() & haltestelle_t::airstop) != 0) {
			s.airport = hub;
			s.site = hub->get_basis_pos();
			continue;
		}
		if(hub.is_bound()) {
			s.connect = hub;
			s.airport = airport_among_connections(hub);
		}
		if(!s.airport.is_bound()) {
			s.site = find_airport_pos(welt, s.city);
			if(s.site == koord::invalid) {
				return false;
			}
		}
	}

	const building_desc_t *station = hausbauer_t::get_random_station(building_desc_t::station, road_wt, get_date(),
		haltestelle_t::PAX);
	for(int i = 0; i < 2; i++) {
		side_t &s = sides[i];
		if(s.airport.is_bound()) {
			continue;
		}
		s.airport = build_airport(s.city, s.site, 0);
		if(!s.airport.is_bound()) {
			const side_t &start = sides[0];
			if(i == 1 && start.airport.is_bound() &&
				start.airport->get_connections(goods_manager_t::passengers->get_catg_index()).empty()) {
				take_down_airport(start.airport);
			}
			return false;
		}
		s.connect = get_our_hub(s.city);
		if(!s.connect.is_bound() && station) {
			const koord place = find_place_for_hub(s.city);
			if(place != koord::invalid) {
				call_general_tool(TOOL_NR_STATION, place, station->get_name());
			}
			s.connect = get_our_hub(s.city);
		}
	}

	const grund_t *g0 = sides[0].airport->find_matching_position(air_wt);
	const grund_t *g1 = sides[1].airport->find_matching_position(air_wt);
	airplane_schedule_t plan;
	if(g0 == nullptr || g1 == nullptr || !plan.append(g0, 0, 0) || !plan.append(g1, AIR_WAIT_LOAD, 0)) {
		return false;
	}
	plan.set_current_stop(1);
	plan.finish_editing();
	linehandle_t line = simlinemgmt.create_line(kelline_t::airline, this, &plan);
	add_line_convoy(plane, g0->get_pos(), line)->start();

	for(const side_t &s : sides) {
		if(s.connect.is_bound() && s.connect != s.airport) {
			const koord hub = s.connect->get_basis_pos();
			const koord stops[2] = { s.airport->get_basis_pos(), hub };
			create_bus_transport_vehikel(hub, 1, stops, 2, false);
		}
	}
	return true;
}
