// The freight AI's construction: the station tracks and the track between
// them, rail stations, lorry stops and the harbour, and the trains, lorries
// and ships with their schedules. New vehicles are put on the map at or
// beside the company's stations, without a depot.

#include "ai_goods.h"

#include "../kelconvoi.h"
#include "../kelfab.h"
#include "../kelhalt.h"
#include "../kelintr.h"
#include "../kelline.h"
#include "../kelplan.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../bauer/brueckenbauer.h"
#include "../bauer/hausbauer.h"
#include "../bauer/tunnelbauer.h"
#include "../bauer/vehikelbauer.h"
#include "../bauer/wegbauer.h"
#include "../boden/grund.h"
#include "../dataobj/schedule.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../descriptor/way_desc.h"
#include "../descriptor/way_obj_desc.h"
#include "../obj/wayobj.h"
#include "../utils/log.h"
#include "../vehicle/vehicle.h"


namespace {

// Gives nullptr when the map has no square at k. Callers step beyond strip ends and scan squares
// around a dock, so they test the result before using it.
grund_t *surface(koord k)
{
	const planquadrat_t *plan = karte_t::world->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

sint16 sgn(sint16 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The unit step along a strip. A size counts tiles along one axis and its sign gives the
// direction: (-4, 0) becomes (-1, 0), and (0, 0) stays (0, 0), which means no direction.
koord direction_of(koord size) { return koord(sgn(size.x), sgn(size.y)); }

// Adding the two parts works because one of them is zero in a strip: (0, -5) gives 5. A diagonal
// size would give a wrong length.
sint16 strip_length(koord size) { return (sint16)std::abs(size.x + size.y); }

koord times(koord d, sint16 f) { return koord((sint16)(d.x * f), (sint16)(d.y * f)); }

// The station strip's height: the ground's, but at least one above the
// water of its square.
sint8 strip_height(koord site)
{
	const grund_t *gr = surface(site);
	const sint8 ground = gr ? gr->get_hoehe() : 0;
	// With the ground at -2 and the water at 0 the strip is laid at 1; with the ground at 3 it
	// stays at 3.
	return (sint8)std::max<sint32>(ground, karte_t::world->get_water_hgt(site) + 1);
}

} // namespace


// --- rail ---

bool ai_goods_t::create_simple_rail_transport()
{
	karte_t *welt = karte_t::world;
	const char *who = "ai_goods_t::create_simple_rail_transport()";
	// The marks go first, ahead of the check for missing vehicle or way types, so they are cleared
	// on every path out of this method.
	clean_marker(site1, size1);
	clean_marker(site2, size2);
	if(rail_way_desc == nullptr || rail_engine_desc == nullptr) {
		return false;
	}

	const uint16 date = get_date();
	const sint32 speed = rail_engine_desc->get_topspeed();
	const tunnel_desc_t *tunnel = tunnel_builder_t::get_tunnel_desc(track_wt, speed, date);
	const bridge_desc_t *bridge = bridge_builder_t::find_bridge(track_wt, speed, date);
	auto prepare = [&](way_builder_t &b, way_builder_t::bautyp_t kind) {
		b.init_builder(kind, rail_way_desc, tunnel, bridge);
		b.set_keep_existing_ways(false);
	};
	way_builder_t route(this), first(this), second(this);
	prepare(route, way_builder_t::schiene | way_builder_t::ai_flag);
	prepare(first, way_builder_t::schiene | way_builder_t::ai_flag);
	prepare(second, way_builder_t::schiene | way_builder_t::ai_flag);

	// flatten the station strips, keeping the climate where water gave way
	auto flatten = [&](koord site, koord size, sint8 h) {
		const koord dir = direction_of(size);
		for(sint16 k = 0; k < strip_length(size); k++) {
			const koord pos = site + times(dir, k);
			// The climate has to be read before the tile is levelled, because a tile that is still
			// water afterwards gets this value back once its water level has been lowered.
			const climate cl = welt->get_climate(pos);
			if(!welt->flatten_tile(this, pos, h, false, false, false)) {
				return false;
			}
			const grund_t *gr = surface(pos);
			if(gr && gr->is_water()) {
				welt->set_water_hgt(pos, (sint8)(gr->get_hoehe() - 1));
				welt->access(pos)->correct_water();
				welt->set_climate(pos, cl);
				welt->recalc_transitions(pos);
			}
		}
		return true;
	};
	const sint8 h1 = strip_height(site1);
	if(size1 != koord(0, 0) && !flatten(site1, size1, h1)) {
		return false;
	}
	// Taken only after the first strip has been levelled, so it sees the ground as that work left
	// it.
	const sint8 h2 = strip_height(site2);
	if(size2 != koord(0, 0) && !flatten(site2, size2, h2)) {
		return false;
	}
	const koord dir1 = direction_of(size1);
	const koord dir2 = direction_of(size2);

	// The last tile of a strip is site + size - dir, since size counts tiles: a site at (10, 10)
	// with size (4, 0) covers x = 10 to 13.
	first.calc_route(koord3d(site1, h1), koord3d(site1 + size1 - dir1, h1));
	second.calc_route(koord3d(site2, h2), koord3d(site2 + size2 - dir2, h2));
	first.build();
	second.build();

	// the connection from either end of one strip to either end of the other
	vector_tpl<koord3d> starts, ends;
	// These are the tiles just outside the strip, not its end tiles. For a site at (10, 10) with
	// size (4, 0) they are x = 14 and x = 9. One that lies off the map is left out.
	for(const koord k : { site1 + size1, site1 - dir1 }) {
		if(const grund_t *gr = surface(k)) {
			starts.append(gr->get_pos());
		}
	}
	for(const koord k : { site2 + size2, site2 - dir2 }) {
		if(const grund_t *gr = surface(k)) {
			ends.append(gr->get_pos());
		}
	}
	const sint64 netwealth = finance->get_netwealth();
	way_builder_t terraforming(this);
	prepare(terraforming, way_builder_t::schiene | way_builder_t::ai_flag | way_builder_t::terraform_flag);
	if(!starts.empty() && !ends.empty()) {
		// Both searches run over the same starts and ends before anything is built between them,
		// so that their tile counts and costs can be compared on the same landscape.
		route.calc_route(starts, ends);
		interrupt_check("ai_goods_t::create_simple_rail_transport()");
		terraforming.calc_route(starts, ends);
	}
	const uint32 a = route.get_count();
	const uint32 t = terraforming.get_count();
	// The length test stands before calc_costs() on purpose: a route of fewer than 5 tiles counts
	// as not affordable and its costs are not asked for.
	const rail_route_t choice = choose_rail_route(a, a >= 5 && route.calc_costs() <= netwealth, t,
		t >= 5 && terraforming.calc_costs() <= netwealth);
	way_builder_t *built = choice == TERRAFORMED_ROUTE ? &terraforming : choice == SIMPLE_ROUTE ? &route : nullptr;
	if(built == nullptr) {
		// no connection: the station tracks go again, their removal booked
		for(int n = 0; n < 2; n++) {
			const koord site = n == 0 ? site1 : site2;
			const koord size = n == 0 ? size1 : size2;
			const koord dir = direction_of(size);
			for(sint16 k = 0; k < strip_length(size); k++) {
				const koord pos = site + times(dir, k);
				if(grund_t *gr = surface(pos)) {
					// The call returns what the removal costs, and that sum is booked as a
					// negative amount tile by tile. Squares without ground are skipped.
					const sint32 cost = gr->weg_entfernen(track_wt, true);
					player_t::book_construction_costs(this, -cost, pos, track_wt);
				}
			}
		}
		return false;
	}
	built->build();
	dbg->message(who, "building simple track from %d,%d to %d,%d", site1.x, site1.y, site2.x, site2.y);

	const koord3d route_first = built->get_route()[0];
	const koord3d route_last = built->get_route().back();
	// The finished route may begin at either station. Whether its first tile is among the starts
	// tells which end belongs to site1; end1 is then always the one at site1. Both ends are
	// copies, which matters because route is set up anew below and may be the very builder that
	// built points to.
	const bool forward = starts.is_contained(route_first);
	const koord3d end1 = forward ? route_first : route_last;
	const koord3d end2 = forward ? route_last : route_first;

	// join each station track to the route
	route.init_builder(way_builder_t::schiene, rail_way_desc, tunnel, bridge);
	// Runs from the site through its strip to the tile where the connection begins, so the track
	// is continuous whichever end of the strip the connection left from.
	route.calc_straight_route(koord3d(site1, h1), end1);
	route.build();
	route.calc_straight_route(koord3d(site2, h2), end2);
	route.build();

	// each site becomes the dead end of its station track
	if(end1.get_2d() != site1 + size1) {
		// Example: site (10, 10), size (4, 0). If the route leaves at x = 14 nothing changes. If
		// it leaves at x = 9, the site moves to x = 13 and the size becomes (-4, 0). Afterwards
		// site + size is the tile where the route joins, in both cases. The site must be moved
		// before the size is negated, as it is computed from the old size.
		site1 = site1 + size1 - dir1;
		size1 = koord((sint16)-size1.x, (sint16)-size1.y);
	}
	if(end2.get_2d() != site2 + size2) {
		site2 = site2 + size2 - dir2;
		size2 = koord((sint16)-size2.x, (sint16)-size2.y);
	}
	return true;
}


// Lengths are compared in integers: against a simple route of 40 tiles, 35 terraformed tiles win
// (350 < 360) but 36 do not (360 < 360 fails). When the simple route has fewer than 5 tiles there
// is no comparison. A terraforming route that is too expensive falls through to the simple one.
ai_goods_t::rail_route_t ai_goods_t::choose_rail_route(uint32 simple, bool simple_affordable, uint32 terraformed,
	bool terraformed_affordable)
{
	// the terraforming route wins when it is a tenth shorter
	if(terraformed >= 5 && (simple < 5 || 10 * terraformed < 9 * simple) && terraformed_affordable) {
		return TERRAFORMED_ROUTE;
	}
	return simple >= 5 && simple_affordable ? SIMPLE_ROUTE : NO_ROUTE;
}


// Measures the usable track first, then builds in two passes: one from the far end back toward the
// site, if that joins a neighbouring stop, and one from the site outward for whatever is still
// without a stop. The caller has to use the returned number of cars, which may be lower than the
// one asked for.
int ai_goods_t::baue_bahnhof(koord *site, int cars)
{
	karte_t *welt = karte_t::world;
	if(rail_wagon_desc == nullptr || rail_engine_desc == nullptr || rail_wagon_desc->get_length() == 0) {
		return 0;
	}
	const sint32 wagon_len = rail_wagon_desc->get_length();
	const sint32 engine_len = rail_engine_desc->get_length();
	// Vehicle lengths are in sixteenths of a tile, and the sum is rounded up. Five wagons of 8 and
	// an engine of 8 give (40 + 8 + 15) / 16 = 3 tiles.
	sint32 len = (wagon_len * cars + engine_len + 15) / 16;
	if(len <= 0) {
		len = 1;
	}
	const koord p = *site;
	const grund_t *at = surface(p);
	if(at == nullptr) {
		return 0;
	}
	// The site must be a dead end: its track then leads in a single direction, and that direction
	// points along the station.
	const koord dir = koord::from_ribi[at->get_weg_ribi(track_wt) & ribi_t::all];

	sint16 i = 0;
	while(i < len) {
		const koord k = p + times(dir, i);
		const grund_t *gr = welt->is_within_limits(k) ? surface(k) : nullptr;
		// The stretch ends at the map's edge, at a tile with a second way and at the first slope.
		// i then holds the number of usable tiles counted from the site.
		if(gr == nullptr || gr->has_two_ways() || gr->get_weg_hang() != slope_t::flat) {
			break;
		}
		i++;
		if(dir == koord(0, 0)) {
			// a track without direction has no stretch to walk
			break;
		}
	}
	if(i < 2) {
		return 0;
	}
	const building_desc_t *station = hausbauer_t::get_random_station(building_desc_t::station, track_wt, get_date(),
		haltestelle_t::WARE);
	if(station == nullptr) {
		return 0;
	}

	// from the far end back: once a stop of the company lies diagonally
	// beside the stretch, the station grows from there toward the site
	const koord diagonals[4] = { koord(-1, -1), koord(-1, 1), koord(1, -1), koord(1, 1) };
	bool building = false;
	// The site itself (k = 0) is left to the second pass. Once building is set it stays set, so
	// the tiles from there toward the site follow without a gap in the loop.
	for(sint16 k = (sint16)(i - 1); k > 0; k--) {
		const koord pos = p + times(dir, k);
		if(!building) {
			for(const koord &d : diagonals) {
				building |= get_halt(pos + d).is_bound();
			}
		}
		if(building) {
			call_general_tool(TOOL_BUILD_STATION, pos, station->get_name());
		}
		interrupt_check("ai_goods_t::baue_bahnhof()");
	}
	for(sint16 k = 0; k < i; k++) {
		const koord pos = p + times(dir, k);
		// Tiles the first pass has already covered are skipped. If no neighbouring stop was found,
		// this pass builds the whole station.
		if(!get_halt(pos).is_bound()) {
			call_general_tool(TOOL_BUILD_STATION, pos, station->get_name());
		}
	}
	// With 3 tiles, an engine of 8 and wagons of 8, (48 - 8) / 8 = 5 cars fit; with 2 tiles it is
	// 3.
	return std::min<sint32>(cars, (i * 16 - engine_len) / wagon_len);
}


void ai_goods_t::create_rail_transport_vehikel(koord site_a, koord site_b, int cars, int min_load)
{
	if(!convoy_handle_free() || rail_engine_desc == nullptr || rail_wagon_desc == nullptr) {
		return;
	}
	const grund_t *ga = surface(site_a);
	const grund_t *gb = surface(site_b);
	if(ga == nullptr || gb == nullptr) {
		return;
	}
	const koord3d pos_a = ga->get_pos();
	const koord3d pos_b = gb->get_pos();

	if(rail_engine_desc->get_engine_type() == vehicle_desc_t::electric) {
		// wires along the track between the stations; an engine is chosen
		// electric only while a type of wire can be had
		if(const way_obj_desc_t *wire = wayobj_t::get_overhead_line(track_wt, get_date())) {
			two_clicks(TOOL_BUILD_WAYOBJ, wire->get_name(), pos_a, pos_b);
		}
	}

	// With site_a at site1 this is site1 + size1, the tile just past the station strip where the
	// connection joins. The longer part of size1 selects the axis.
	const koord start_tile = std::abs(size1.x) > std::abs(size1.y) ? site_a + koord(size1.x, 0) : site_a + koord(0, size1.y);
	const grund_t *start = surface(start_tile);
	if(start == nullptr) {
		return;
	}
	convoi_t *cnv = new convoi_t(this);
	vehicle_t *engine = vehicle_builder_t::build(start->get_pos(), this, nullptr, rail_engine_desc);
	cnv->set_name(rail_engine_desc->get_name(), true);
	cnv->add_vehikel(engine, false);
	dbg->message("ai_goods_t::create_rail_transport_vehikel", "for %i cars", cars);
	for(int i = 0; i < cars; i++) {
		vehicle_t *wagon = vehicle_builder_t::build(start->get_pos(), this, nullptr, rail_wagon_desc);
		// A wagon the convoy refuses is still owned here and has to be deleted. The loop ends as
		// the next one would be of the same type; the train starts with the cars it has.
		if(!cnv->add_vehikel(wagon, false)) {
			delete wagon;
			break;
		}
	}
	train_schedule_t plan;
	plan.set_current_stop(0);
	plan.append(ga, (uint8)min_load, 0);
	plan.append(gb, 0, 0);
	plan.finish_editing();
	// plan is a local object, so the convoy is handed a copy of its own. The schedule and the
	// vehicles must be in place before start().
	cnv->set_schedule(plan.copy());
	cnv->start();
}


// --- road ---

void ai_goods_t::create_road_transport_vehikel(fabrik_t *factory, int count)
{
	const building_desc_t *stop = hausbauer_t::get_random_station(building_desc_t::station, road_wt, get_date(), haltestelle_t::WARE);
	if(stop == nullptr || road_vehicle_desc == nullptr || factory == nullptr) {
		return;
	}
	// The second stop is not attempted when the first one fails, and no lorry is bought unless
	// both calls succeed.
	if(!call_general_tool(TOOL_BUILD_STATION, site1, stop->get_name()) ||
		!call_general_tool(TOOL_BUILD_STATION, site2, stop->get_name())) {
		return;
	}
	const grund_t *g1 = surface(site1);
	const grund_t *g2 = surface(site2);
	if(g1 == nullptr || g2 == nullptr) {
		return;
	}
	const koord f = factory->get_pos().get_2d();
	// Squared distances are enough, because they are only compared with each other. At equal
	// distance site1 counts as the stop near the factory.
	auto sq = [](koord a, koord b) { return (sint32)(a.x - b.x) * (a.x - b.x) + (sint32)(a.y - b.y) * (a.y - b.y); };
	const bool near_is_2 = sq(f, site2) < sq(f, site1);
	const grund_t *near = near_is_2 ? g2 : g1;
	const koord beside = near->get_pos().get_2d() + koord::from_ribi[near->get_weg_ribi_unmasked(road_wt) & ribi_t::all];
	const grund_t *start = surface(beside);
	if(start == nullptr) {
		start = near;
	}

	truck_schedule_t plan;
	const bool first_in = plan.append(g1, near_is_2 ? 0 : 100, 0);
	plan.append(g2, near_is_2 ? 100 : 0, 0);
	// The lorries head for the loading stop first, the one near the factory with a minimum load of
	// 100. That is entry 1 if site2 is nearer, but entry 0 if the schedule did not take site1.
	uint8 current = near_is_2 ? (first_in ? 1 : 0) : 0;
	if(plan.get_count() > 0 && current >= plan.get_count()) {
		current = (uint8)(plan.get_count() - 1);
	}
	plan.set_current_stop(current);
	plan.finish_editing();
	linehandle_t line = simlinemgmt.create_line(kelline_t::truckline, this, &plan);

	for(int i = 0; i < count; i++) {
		// Checked anew for each lorry, since every convoy uses up a handle. Running out leaves the
		// line with fewer lorries than asked for.
		if(!convoy_handle_free()) {
			break;
		}
		vehicle_t *v = vehicle_builder_t::build(start->get_pos(), this, nullptr, road_vehicle_desc);
		convoi_t *cnv = new convoi_t(this);
		cnv->set_name(road_vehicle_desc->get_name(), true);
		cnv->add_vehikel(v, false);
		cnv->set_line(line);
		cnv->start();
	}
}


// --- water ---

bool ai_goods_t::create_ship_transport_vehikel(fabrik_t *factory, int count)
{
	karte_t *welt = karte_t::world;
	if(ship_vehicle_desc == nullptr || factory == nullptr) {
		return false;
	}
	const vehicle_desc_t *second_vehicle = nullptr;
	// A type without power cannot sail alone. Its first possible leader is put in front of it, and
	// the member then names that leader; failing that, its first possible trailer is put behind
	// it. With neither there is no ship.
	if(ship_vehicle_desc->get_power() == 0) {
		if(ship_vehicle_desc->get_leader_count() > 0 && ship_vehicle_desc->get_leader(0) != nullptr) {
			second_vehicle = ship_vehicle_desc;
			ship_vehicle_desc = ship_vehicle_desc->get_leader(0);
		}
		else if(ship_vehicle_desc->get_trailer_count() > 0 && ship_vehicle_desc->get_trailer(0) != nullptr) {
			second_vehicle = ship_vehicle_desc->get_trailer(0);
		}
		else {
			return false;
		}
	}
	dbg->message("ai_goods_t::create_ship_transport_vehikel()", "for %i ships", count);
	if(!convoy_handle_free()) {
		return false;
	}
	if(grund_t *gr = surface(site1)) {
		gr->obj_liste().loesche_alle(this, 0);
	}
	const building_desc_t *harbour =
		hausbauer_t::get_random_station(building_desc_t::harbour, water_wt, get_date(), haltestelle_t::WARE);
	if(harbour == nullptr || !call_general_tool(TOOL_BUILD_STATION, site1, harbour->get_name())) {
		return false;
	}
	const grund_t *shore = surface(site1);
	if(shore == nullptr) {
		return false;
	}
	const halthandle_t halt = haltestelle_t::get_halt(shore->get_pos(), this);
	// Steps from the shore tile against the slope's direction by the harbour's length: for a shore
	// at (20, 20), direction (0, 1) and length 2 this is (20, 18). The search below is centred
	// here.
	const koord c = site1 - times(koord::from_hang[shore->get_grund_hang()], harbour->get_size(0).y);

	// the unloading tile: the water tile of the dock farthest from site2
	koord best = c;
	const sint16 cov = (sint16)welt->get_settings().get_station_coverage();
	for(sint16 y = (sint16)(c.y - cov); y <= c.y + cov; y++) {
		for(sint16 x = (sint16)(c.x - cov); x <= c.x + cov; x++) {
			const koord k(x, y);
			const grund_t *gr = surface(k);
			if(gr == nullptr || !gr->is_water() || get_halt(k) != halt || gr->get_depot() != nullptr) {
				continue;
			}
			// The comparison is strict, so among equally distant tiles the first one scanned is
			// kept. If no tile is farther than c, best stays c.
			if(distance(k, site2) > distance(best, site2)) {
				best = k;
			}
		}
	}
	ship_schedule_t plan;
	const grund_t *unload = surface(best);
	const grund_t *load = welt->lookup(factory->get_pos());
	const bool a = unload && plan.append(unload, 0, 0);
	const bool b = load && plan.append(load, 100, 0);
	plan.finish_editing();
	// Entry 0 unloads at the dock and entry 1 loads at the factory, so the ships, which are placed
	// at the factory, begin with loading. If one entry was refused, 0 is the only index left.
	plan.set_current_stop(a && b ? 1 : 0);
	linehandle_t line = simlinemgmt.create_line(kelline_t::shipline, this, &plan);

	bool built = false;
	for(int i = 0; i < count; i++) {
		if(!convoy_handle_free()) {
			return built;
		}
		vehicle_t *ship = vehicle_builder_t::build(factory->get_pos(), this, nullptr, ship_vehicle_desc);
		convoi_t *cnv = new convoi_t(this);
		cnv->set_name(ship_vehicle_desc->get_name(), true);
		cnv->add_vehikel(ship, false);
		if(second_vehicle) {
			vehicle_t *barge = vehicle_builder_t::build(factory->get_pos(), this, nullptr, second_vehicle);
			if(!cnv->add_vehikel(barge, false)) {
				delete barge;
			}
		}
		cnv->set_line(line);
		cnv->start();
		built = true;
	}
	// The marks are found through site1 and size1, so they have to be removed before site1 moves
	// one tile along the slope's direction, away from the side where the dock lies.
	clean_marker(site1, size1);
	clean_marker(site2, size2);
	if(const grund_t *gr = surface(site1)) {
		site1 = site1 + koord::from_hang[gr->get_grund_hang()];
	}
	return true;
}
