// The freight AI's planning: the supply-tree walks, the choice of vehicles
// and ways, the estimate of rail against road and the station sites.

#include "ai_goods.h"

#include "../kelfab.h"
#include "../kelhalt.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../bauer/brueckenbauer.h"
#include "../bauer/tunnelbauer.h"
#include "../bauer/wegbauer.h"
#include "../boden/grund.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/factory_desc.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../descriptor/way_desc.h"
#include "../obj/wayobj.h"
#include "../utils/log.h"


namespace {

const char *const DO_KI = "do_ki()";

grund_t *surface(koord k)
{
	const planquadrat_t *plan = karte_t::world->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

// The result points into the vector and is valid only as long as that is not changed. nullptr
// means that the factory keeps no store for g.
const ware_production_t *store_of(const vector_tpl<ware_production_t> &stores, const goods_desc_t *g)
{
	for(const ware_production_t &w : stores) {
		if(w.get_typ() == g) {
			return &w;
		}
	}
	return nullptr;
}

// The area of a factory's building, turned with the factory.
koord factory_area(const fabrik_t *fab)
{
	const building_desc_t *b = fab->get_desc() ? fab->get_desc()->get_building() : nullptr;
	if(b == nullptr) {
		return koord(1, 1);
	}
	const koord s = b->get_size(0);
	// An odd rotation is a quarter turn and swaps the sides: 2 by 3 becomes 3 by 2.
	return (fab->get_rotation() & 1) ? koord(s.y, s.x) : s;
}

} // namespace


// The count is fixed before the loop, so appended tiles are not widened in their turn; a single
// tile with radius 1 ends as a block of 9. Each centre is copied, because appending may move the
// vector's storage and leave a reference dangling.
void add_neighbourhood(vector_tpl<koord> &tiles, uint16 radius)
{
	const uint32 count = tiles.get_count();
	const sint16 r = (sint16)radius;
	for(uint32 i = 0; i < count; i++) {
		const koord c = tiles[i];
		for(sint16 dx = (sint16)-r; dx <= r; dx++) {
			for(sint16 dy = (sint16)-r; dy <= r; dy++) {
				tiles.append_unique(c + koord(dx, dy));
			}
		}
	}
}


// --- the supply trees ---

int ai_goods_t::get_factory_tree_missing_count(fabrik_t *fab)
{
	walk_path.clear();
	return missing_count(fab);
}


// Walks the tree depth first. An input counts as supplied if at least one supplier of it can be
// completed, and the missing links of all such suppliers are added up: two unconnected raw
// producers of the same goods give 2, not 1. A single input without a usable supplier makes the
// whole result -1.
int ai_goods_t::missing_count(fabrik_t *fab)
{
	const factory_desc_t *desc = fab->get_desc();
	// A factory without inputs needs nothing and ends the walk. This comes before the test for
	// circles, so such a factory never enters the path.
	if(desc == nullptr || desc->get_supplier_count() == 0) {
		return 0;
	}
	if(walk_path.is_contained(fab)) {
		// the chain runs in a circle: it can never be completed
		return -1;
	}
	// The path holds just the factories between the root and this one. A factory reached through
	// two separate branches is therefore not mistaken for a circle. From here on the method must
	// not return before the removal at its end.
	walk_path.append(fab);
	const koord here = fab->get_pos().get_2d();
	int sum = 0;
	int result = 0;
	for(uint16 i = 0; i < desc->get_supplier_count() && result == 0; i++) {
		const goods_desc_t *g = desc->get_supplier(i)->get_input_type();
		if(fab->get_suppliers().empty()) {
			result = -1;
			break;
		}
		bool supplied = false;
		for(const koord q : fab->get_suppliers()) {
			fabrik_t *s = fabrik_t::get_fab(q);
			if(s == nullptr) {
				dbg->error("fabrik_t::get_fab()", "fab %s at %s does not find supplier at %s.", fab->get_name(), here.get_str(),
					q.get_str());
				continue;
			}
			// A forbidden link is treated as if the supplier did not exist, so forbidding the last
			// source of an input turns the tree's count into -1.
			if(is_forbidden(s, fab, g) || s->get_desc() == nullptr) {
				continue;
			}
			for(uint16 j = 0; j < s->get_desc()->get_product_count(); j++) {
				if(s->get_desc()->get_product(j)->get_output_type() != g) {
					continue;
				}
				const int n = missing_count(s);
				if(n >= 0) {
					// Example: a supplier that misses one link of its own and is not connected to
					// this factory adds 1 + 1 = 2; once connected it adds 1.
					sum += n + (is_connected(q, here, g) ? 0 : 1);
					supplied = true;
				}
			}
		}
		if(!supplied) {
			result = -1;
		}
	}
	walk_path.remove(fab);
	return result < 0 ? -1 : sum;
}


bool ai_goods_t::get_factory_tree_lowest_missing(fabrik_t *fab)
{
	walk_path.clear();
	return lowest_missing(fab);
}


// Takes the first link found in the order of inputs, suppliers and products, going down before
// settling for the link at hand. That order is the same on every instance. The three result
// members are written only where a link is found, so on false they keep their old values.
bool ai_goods_t::lowest_missing(fabrik_t *fab)
{
	const factory_desc_t *desc = fab->get_desc();
	if(desc == nullptr || desc->get_supplier_count() == 0 || walk_path.is_contained(fab)) {
		return false;
	}
	walk_path.append(fab);
	const koord here = fab->get_pos().get_2d();
	for(uint16 i = 0; i < desc->get_supplier_count(); i++) {
		const goods_desc_t *g = desc->get_supplier(i)->get_input_type();
		const ware_production_t *in = store_of(fab->get_input(), g);
		if(in == nullptr) {
			dbg->fatal("ai_goods_t::get_factory_tree_lowest_missing()", "factory %s has no input of %s", fab->get_name(),
				g ? g->get_name() : "?");
		}
		// An input more than a quarter full needs no new link: with a capacity of 400, a stock of
		// 101 is passed over while 100 is looked at.
		if(in->stock > in->capacity / 4 || fab->get_suppliers().empty()) {
			continue;
		}
		for(const koord q : fab->get_suppliers()) {
			fabrik_t *s = fabrik_t::get_fab(q);
			if(s == nullptr || s->get_desc() == nullptr) {
				continue;
			}
			for(uint16 j = 0; j < s->get_desc()->get_product_count(); j++) {
				if(s->get_desc()->get_product(j)->get_output_type() != g) {
					continue;
				}
				if(is_forbidden(s, fab, g) || is_connected(q, here, g)) {
					continue;
				}
				const ware_production_t *out = store_of(s->get_output(), g);
				if(out == nullptr) {
					dbg->fatal("ai_goods_t::get_factory_tree_lowest_missing()", "factory %s has no output of %s", s->get_name(),
						g->get_name());
				}
				// A supplier whose output is nearly empty and which itself depends on others is
				// searched first: with a capacity of 800 that means a stock of 100 or less. If the
				// deeper call succeeds it has already set the result, which must not be
				// overwritten. If it finds nothing, the link from s is taken.
				if(out->stock <= out->capacity / 8 && !s->get_suppliers().empty() && lowest_missing(s)) {
					walk_path.remove(fab);
					return true;
				}
				start_factory = s;
				target_factory = fab;
				freight = g;
				// Every way out after the append has to take fab off the path again, or callers
				// further up would see a circle that is not there.
				walk_path.remove(fab);
				return true;
			}
		}
	}
	walk_path.remove(fab);
	return false;
}


// --- rail against road ---

void ai_goods_t::plan_transport()
{
	if(start_factory == nullptr || target_factory == nullptr || freight == nullptr) {
		state = NR_CHECK_CONVOYS;
		return;
	}
	const uint16 date = get_date();
	// The distance is a divisor further down, so it is kept at 1 or more.
	const sint32 d = std::max<sint32>(1, distance(start_factory->get_pos().get_2d(), target_factory->get_pos().get_2d()));
	// The speed wanted for lorries rises with the goods' speed bonus: a bonus of 10 gives 110, and
	// from 14 on the limit of 130 holds.
	const sint32 vr = std::min<sint32>(130, 5 * freight->get_speed_bonus() + 60);

	// A kind of vehicle the company may not use is not planned with, also
	// not with a type chosen before it was switched off.
	rail_wagon_desc = nullptr;
	rail_engine_desc = nullptr;
	rail_way_desc = nullptr;
	if(rail_transport) {
		rail_wagon_desc = vehikel_search(track_wt, 0, 80, freight, true);
	}
	road_vehicle_desc = road_transport ? vehikel_search(road_wt, 10, vr, freight, false) : nullptr;
	road_way_desc = nullptr;
	ship_vehicle_desc = nullptr;
	if(ship_transport && start_factory->get_desc()->get_placement() == factory_desc_t::water) {
		ship_vehicle_desc = vehikel_search(water_wt, 0, 20, freight, false);
	}
	dbg->message(DO_KI, "rail vehicle %p", (const void *)rail_wagon_desc);
	dbg->message(DO_KI, "road vehicle %p", (const void *)road_vehicle_desc);

	// what the link is to carry
	sint32 index = -1;
	for(uint32 k = 0; k < start_factory->get_output().get_count(); k++) {
		if(start_factory->get_output()[k].get_typ() == freight) {
			index = (sint32)k;
		}
	}
	// The index found among the output stores is also used to pick the product in the description,
	// so it has to be valid for both lists.
	if(index < 0 || (uint32)index >= start_factory->get_desc()->get_product_count()) {
		dbg->fatal("ai_goods_t::do_ki()", "factory %s has no output of %s", start_factory->get_name(), freight->get_name());
	}
	const uint32 factor = start_factory->get_desc()->get_product((uint16)index)->get_factor();
	// The factor counts in 256ths: a factor of 512 with a base production of 40 makes 80 units. If
	// 30 of them are recorded as delivered, 50 are left for the new link. The consumer's base
	// production then limits what is planned.
	const sint32 offered = (sint32)((factor * (uint32)start_factory->get_base_production()) >> 8) -
		(sint32)start_factory->get_output()[(uint32)index].get_stat(1, ware_production_t::DELIVERED);
	const sint32 prod = std::min<sint32>(target_factory->get_base_production(), offered);

	// rail
	dbg->message(DO_KI, "check railway");
	rail_vehicle_count = NO_LINK;
	sint32 rail_speed = 0;
	if(rail_wagon_desc) {
		const vehicle_desc_t *wagon = rail_wagon_desc;
		// The engine is not known yet, so its search starts from an assumed speed of at most 51.
		// The real speed replaces it once engine and track are chosen.
		sint32 s = std::min<sint32>(wagon->get_topspeed(), 51);
		bool possible = wagon->get_capacity() > 0 && s > 0 && wagon->get_length() > 0;
		sint32 cars = 0;
		if(possible) {
			// A first guess that serves only to size the engine: 100 units over 60 tiles at speed
			// 51 with 20 per car give 6000 / 1020 + 1 = 6 cars.
			cars = (sint32)((uint32)(prod * d) / (uint32)(s * wagon->get_capacity())) + 1;
			// The weight of the loaded cars, computed in 64 bits, divided by 1000 and used
			// directly as the power to look for. Cars of 10000 with 20 units of 1000 each weigh
			// 30000, so 6 of them ask for 180.
			const uint32 power = (uint32)(((sint64)freight->get_weight_per_unit() * wagon->get_capacity() + wagon->get_weight()) *
				cars / 1000);
			// an electric engine only where wires can be had today
			const bool wires = wayobj_t::default_oberleitung != nullptr && wayobj_t::get_overhead_line(track_wt, date) != nullptr;
			rail_engine_desc = vehikel_search(track_wt, power, s, nullptr, wires);
			possible = rail_engine_desc != nullptr;
		}
		if(possible) {
			s = std::min<sint32>(rail_engine_desc->get_topspeed(), wagon->get_topspeed());
			rail_way_desc = way_builder_t::weg_search(track_wt, s, date, type_flat);
			possible = rail_way_desc != nullptr;
		}
		if(possible) {
			// The train runs at the speed of its slowest part: engine, wagon or track. The car
			// count and the costs below use this value.
			s = std::min<sint32>(s, rail_way_desc->get_topspeed());
			possible = s > 0;
		}
		if(possible) {
			// The count is worked out again with the final speed: 100 units, 60 tiles, 20 per car
			// and speed 50 give 18000 / 2000 = 9 cars.
			cars = (sint32)((uint32)(3 * prod * d) / (uint32)(wagon->get_capacity() * s * 2));
			cars = std::min<sint32>(cars, 22);
			const sint64 pull = (sint64)rail_engine_desc->get_gear() * rail_engine_desc->get_power();
			// Every car needs 5120 of gear times power. With a gear of 64 and a power of 500 the
			// pull is 32000, so 9 cars are cut to 6.
			if((sint64)cars * 5120 > pull) {
				cars = (sint32)(pull / 5120);
			}
			// Rounding comes after both limits, so 6 cars become 7 and 22 become 23. A count of 0
			// becomes 1.
			cars = odd_car_count(cars);
			dbg->message("ai_goods_t::do_ki()", "Engine %s guess to need %d rail cars %s for route (%s)",
				rail_engine_desc->get_name(), (int)cars, wagon->get_name(), rail_way_desc->get_name());
			rail_vehicle_count = cars;
			rail_speed = s;
		}
		else {
			dbg->message("ai_goods_t::do_ki()", "No railway possible.");
			rail_wagon_desc = nullptr;
			rail_vehicle_count = NO_LINK;
		}
	}

	// road
	dbg->message(DO_KI, "check railway");
	road_vehicle_count = NO_LINK;
	sint32 road_speed = 0;
	if(road_vehicle_desc) {
		sint32 v = road_vehicle_desc->get_topspeed();
		road_way_desc = way_builder_t::weg_search(road_wt, v, date, type_flat);
		if(road_way_desc) {
			v = std::min<sint32>(v, road_way_desc->get_topspeed());
		}
		if(road_way_desc && v > 0 && road_vehicle_desc->get_capacity() > 0) {
			// Two lorries are added to the calculated need, and the limit of 254 keeps a large
			// count from being read as NO_LINK. For 100 units, 60 tiles, 20 per lorry and speed 50
			// this is 6000 / 2000 + 2 = 5.
			road_vehicle_count = std::min<sint32>(254, (prod * d) / (road_vehicle_desc->get_capacity() * v * 2) + 2);
			road_speed = v;
			dbg->message(DO_KI, "guess to need %d road cars %s for route %s", (int)road_vehicle_count, road_vehicle_desc->get_name(),
				road_way_desc->get_name());
		}
		else {
			dbg->message(DO_KI, "No roadway possible.");
		}
	}

	// the costs per day, in integers
	cost_rail = 2147483647;
	// A kind of transport that is not possible keeps this largest value and so cannot be the
	// cheaper one.
	cost_road = 2147483647;
	const sint32 value = freight->get_value();
	const sint32 bonus = freight->get_speed_bonus();
	if(rail_vehicle_count <= 254) {
		const vehicle_desc_t *wagon = rail_wagon_desc;
		const sint32 c = rail_vehicle_count;
		// The train is costed and stored with at least 3 cars, while the freight value in a is
		// still based on the count before that.
		const sint32 c2 = std::max<sint32>(c, 3);
		rail_vehicle_count = c2;
		const sint32 s = rail_speed;
		const sint32 a = (value * c * wagon->get_capacity()) / 24;
		// The speed bonus as a whole number, 8 at speed 80. A bonus of 10 at speed 50 gives 7700 /
		// 1000, cut to 7. Integer division keeps the result equal on every instance.
		const sint32 b = (bonus * (s - 80) + 8000) / 1000;
		const sint32 income = (a * s * b) / (c2 + 2 * d);
		const sint32 cost = (((c2 + 1) / 2) * 300) / d + rail_way_desc->get_maintenance() +
			((rail_engine_desc->get_running_cost() + c2 * wagon->get_running_cost()) * s) / (c2 + 2 * d);
		dbg->message(DO_KI, "Netto credits per day for rail transport %.2f (income %.2f)", cost / 100.0, income / 100.0);
		// Income is subtracted, so a profitable link has a negative cost and the lower value is
		// the better one.
		cost_rail = cost - income;
	}
	if(road_vehicle_count <= 254) {
		const sint32 v = road_speed;
		// The distance limits the lorries as well: 5 tiles at speed 50 give 75 / 50 = 1, raised to
		// 2, even if the demand would take 5. Over 60 tiles the limit is 18 and the demand
		// decides.
		const sint32 n = std::min<sint32>(std::max<sint32>((15 * d) / v, 2), road_vehicle_count);
		road_vehicle_count = n;
		const sint32 a = (value * road_vehicle_desc->get_capacity() * n) / 24;
		const sint32 b = (bonus * (v - 80) + 8000) / 1000;
		const sint32 income = (a * v * b) / (2 * d + 5);
		const sint32 cost = 300 / d + road_way_desc->get_maintenance() + (n * v * road_vehicle_desc->get_running_cost()) / (2 * d + 5);
		dbg->message(DO_KI, "Netto credits per day and km for road transport %.2f (income %.2f)", cost / 100.0, income / 100.0);
		cost_road = cost - income;
	}

	// the decision: ties go to road
	if(rail_vehicle_count == NO_LINK && road_vehicle_count == NO_LINK) {
		forbid(start_factory, target_factory, freight);
		target_factory = nullptr;
		state = NR_CHECK_CONVOYS;
		return;
	}
	if(rail_is_cheaper(cost_rail, cost_road)) {
		const sint32 length =
			(rail_engine_desc->get_length() + rail_vehicle_count * rail_wagon_desc->get_length() + 15) / 16;
		// When no site for a station of this length is found, control goes on to the road below,
		// even though rail was cheaper.
		if(suche_platz1_platz2(start_factory, target_factory, length)) {
			// A source in water gets the ship link first, whichever land transport was chosen.
			state = ship_vehicle_desc ? NR_BUILD_WATER_LINK : NR_BUILD_RAIL_LINK;
			next_construction_step += 10;
			return;
		}
	}
	if(road_vehicle_count != NO_LINK && suche_platz1_platz2(start_factory, target_factory, 0)) {
		// Records that road was chosen. The water state does not show this by itself, so the
		// vehicle count has to.
		rail_vehicle_count = NO_LINK;
		state = ship_vehicle_desc ? NR_BUILD_WATER_LINK : NR_BUILD_ROAD_LINK;
		next_construction_step += 10;
		return;
	}
	forbid(start_factory, target_factory, freight);
	target_factory = nullptr;
	state = NR_CHECK_CONVOYS;
}


// --- station sites ---

void ai_goods_t::road_candidates(fabrik_t *fab, vector_tpl<koord3d> &out) const
{
	const uint16 cov = karte_t::world->get_settings().get_station_coverage();
	vector_tpl<koord> tiles;
	fab->get_tile_list(tiles);
	add_neighbourhood(tiles, cov);
	// A copy, because tiles must stay the area within station coverage while near reaches one tile
	// further, to notice stops that touch this area from outside.
	vector_tpl<koord> near(tiles);
	add_neighbourhood(near, 1);

	vector_tpl<koord> stop_tiles;
	for(const koord k : near) {
		const halthandle_t halt = get_halt(k);
		if(!halt.is_bound() || halt->get_tiles().empty()) {
			continue;
		}
		const koord first = halt->get_tiles().front().grund->get_pos().get_2d();
		if(stop_tiles.is_contained(first)) {
			continue;
		}
		const bool serves = halt->get_fab_list().is_contained(fab);
		for(const haltestelle_t::tile_t &t : halt->get_tiles()) {
			const koord p = t.grund->get_pos().get_2d();
			// A stop that already serves the factory offers all its tiles; any other stop offers
			// just those that lie within coverage.
			if(serves || tiles.is_contained(p)) {
				stop_tiles.append_unique(p);
			}
		}
	}
	add_neighbourhood(stop_tiles, 1);

	auto collect = [&](const vector_tpl<koord> &from) {
		for(const koord k : from) {
			const grund_t *gr = surface(k);
			// A lorry stop needs flat ground without a way or a power line. Positions off the map,
			// which the widening can produce, drop out here too.
			if(gr && gr->get_grund_hang() == slope_t::flat && !gr->hat_wege() && gr->obj_liste().get_leitung() == nullptr) {
				out.append_unique(gr->get_pos());
			}
		}
	};
	collect(stop_tiles);
	// Places on or beside existing stops are preferred. The whole coverage area is used only when
	// they yield nothing.
	if(out.empty()) {
		collect(tiles);
	}
}


// Works on local copies and writes the members only on success, so after a failure the old sites
// are still stored but their marks are gone. A length of 0 means road: the ends of a trial route
// become the stops, and the search by area is the fallback.
bool ai_goods_t::suche_platz1_platz2(fabrik_t *supplier, fabrik_t *consumer, int length)
{
	// The old marks are located by the old sites, so they must go before the members are
	// overwritten.
	clean_marker(site1, size1);
	clean_marker(site2, size2);

	koord start = supplier->get_pos().get_2d();
	koord start_size((sint16)length, 0);
	koord target = consumer->get_pos().get_2d();
	koord target_size((sint16)length, 0);
	bool ok = false;

	if(supplier->get_desc()->get_placement() == factory_desc_t::water) {
		ok = find_harbour(start, start_size, target) && suche_platz(target, target_size, start, factory_area(consumer));
	}
	else {
		bool area_search = length > 0;
		if(length == 0) {
			vector_tpl<koord3d> from, to;
			road_candidates(supplier, from);
			road_candidates(consumer, to);
			way_builder_t builder(this);
			if(road_way_desc && !from.empty() && !to.empty()) {
				const uint16 date = get_date();
				const sint32 speed = road_way_desc->get_topspeed();
				builder.init_builder(way_builder_t::strasse, road_way_desc, tunnel_builder_t::get_tunnel_desc(road_wt, speed, date),
					bridge_builder_t::find_bridge(road_wt, speed, date));
				builder.set_keep_existing_faster_ways(true);
				builder.keep_city_roads = true;
				builder.cost_limit = 10000;
				builder.calc_route(from, to);
			}
			// A shorter route has no tile between its two ends and is not used; the sites are then
			// searched by area.
			if(builder.get_count() >= 3) {
				const koord3d first = builder.get_route()[0];
				const koord3d last = builder.get_route().back();
				// The route may be listed from either end, so the supplier's end is recognised by
				// its being among the supplier's candidates.
				const bool forward = from.is_contained(first);
				start = (forward ? first : last).get_2d();
				target = (forward ? last : first).get_2d();
				start_size = koord(0, 0);
				target_size = koord(0, 0);
				ok = true;
			}
			else {
				area_search = true;
			}
		}
		if(area_search) {
			ok = suche_platz(start, start_size, target, factory_area(supplier)) &&
				suche_platz(target, target_size, start, factory_area(consumer));
		}
	}
	if(!ok) {
		dbg->message("ai_t::suche_platz1_platz2()", "no suitable locations found");
		return false;
	}
	site1 = start;
	size1 = start_size;
	site2 = target;
	size2 = target_size;
	dbg->message("ai_t::suche_platz1_platz2()", "platz1=%d,%d platz2=%d,%d", site1.x, site1.y, site2.x, site2.y);
	// The marks hold the sites until construction, which clears them before it builds there.
	set_marker(site1, size1);
	set_marker(site2, size2);
	return true;
}
