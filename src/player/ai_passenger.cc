// The passenger AI's state machine, its choice of links and its record.

#include "ai_passenger.h"

#include <cstring>

#include "../kelcity.h"
#include "../kelconvoi.h"
#include "../kelfab.h"
#include "../kelmesg.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../bauer/goods_manager.h"
#include "../bauer/hausbauer.h"
#include "../bauer/vehikelbauer.h"
#include "../bauer/wegbauer.h"
#include "../boden/grund.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/marker.h"
#include "../dataobj/translator.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/factory_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../descriptor/way_desc.h"
#include "../obj/gebaeude.h"
#include "../utils/cbuffer.h"
#include "../utils/kelrandom.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"


namespace {

// Drives the company through one state per acting call of step(): a link is chosen, a hub found
// for its far end, a bus type picked, and then bus, ferry and air construction are tried in turn
// until one succeeds or the link is given up. An attempt ends in NR_CHECK_LINES, which leads back
// to a new choice. The states hand each other start_city, end_city, the two places and the
// destination pointers, so these are checked against the world before a state runs. rdwr() stores
// that link as map positions, and finish_rd() looks the bus and road types up again.
const char *const KI = "ai_passenger_t::do_passenger_ki()";


// The bus the company buys for a link: power, speed.
const uint32 BUS_POWER = 50;
const sint32 BUS_SPEED = 80;

// Whether there is a bus for passengers, and which, found without drawing
// from the synchronised generator: this is asked while a game loads, and an
// instance that loads must go on with the same numbers as one that saved.
const vehicle_desc_t *bus_type_at_hand(uint16 date)
{
	const bool not_obsolete = !karte_t::world->get_settings().get_allow_buying_obsolete_vehicles();
	return vehicle_builder_t::get_best_matching(road_wt, date, 0, BUS_POWER, BUS_SPEED, goods_manager_t::passengers, not_obsolete, nullptr,
		true);
}

// The passenger demand of a factory's type; the stored 65535 stands for
// the level of its building.
sint32 pax_demand(const fabrik_t *fab)
{
	// A factory without a descriptor counts as demand 0, so search_destination() drops it at its
	// threshold of 11 before reaching for the descriptor itself.
	const factory_desc_t *desc = fab->get_desc();
	if(desc == nullptr) {
		return 0;
	}
	const uint16 d = desc->get_pax_demand();
	if(d == 65535) {
		return desc->get_building() ? desc->get_building()->get_level() : 0;
	}
	return d;
}

} // namespace


void ai_passenger_t::forget_removed_targets()
{
	// Towns, attractions and factories may be removed between two steps
	// (by a player, a script or a bankruptcy); the link under construction
	// then forgets them instead of reaching for what is gone.
	karte_t *welt = karte_t::world;
	// The kept pointers are just compared with the world's lists here, not followed, because the
	// object behind them may no longer exist.
	const weighted_vector_tpl<stadt_t *> &cities = welt->get_cities();
	if(start_city && !cities.is_contained(start_city)) {
		start_city = nullptr;
	}
	if(end_city && !cities.is_contained(end_city)) {
		end_city = nullptr;
	}
	if(dest_attraction && !welt->get_attractions().is_contained(dest_attraction)) {
		dest_attraction = nullptr;
	}
	if(dest_factory && !welt->get_fab_list().is_contained(dest_factory)) {
		dest_factory = nullptr;
	}
}


ai_passenger_t::ai_passenger_t(uint8 nr) :
	ai_t(nr)
{
	road_transport = true;
	rail_transport = false;
	ship_transport = true;
	air_transport = true;
	// Without a world there is no counter to read and the first action is due at 50; with a
	// counter of 1000 it is due at 1050.
	next_construction_step = (karte_t::world ? step_counter() : 0) + 50;
}


bool ai_passenger_t::set_active(bool on)
{
	bool now = false;
	if(on) {
		// The bus lookup matters for switching on alone; a request to switch off passes false on,
		// whatever vehicles exist.
		now = bus_type_at_hand(get_date()) != nullptr;
	}
	return player_t::set_active(now);
}


void ai_passenger_t::post_news(const char *text, koord pos)
{
	// The bus type is null until a link has reached NR_BAUE_ROUTE1 or a game was loaded, hence the
	// fallback image.
	const image_id img = bus_vehicle_desc ? bus_vehicle_desc->get_image_id(0, nullptr) : NO_IMAGE;
	karte_t::world->get_message()->add_message(text, pos, message_t::news_company, message_t::PLAYER_FLAG | player_nr, img);
}


// --- the state machine ---

void ai_passenger_t::step()
{
	// The base class's step runs on each call, also while the company is inactive or waiting for
	// its next construction step.
	player_t::step();
	if(!is_active() || step_counter() < next_construction_step) {
		return;
	}
	// This has to come before the switch, since the states below follow the town, attraction and
	// factory pointers.
	forget_removed_targets();
	switch(state) {
		case NR_CHOOSE_LINK:
			choose_link();
			break;

		case NR_FIND_HUB: {
			dbg->message(KI, "Find hub");
			// For an attraction or factory end_city is null and search_destination() has already
			// set end_place, so that place goes through unchanged.
			koord pos = end_place;
			if(end_city) {
				dbg->message(KI, "try to built connect to city %p", (void *)end_city);
				const halthandle_t hub = get_our_hub(end_city);
				pos = hub.is_bound() ? hub->get_basis_pos() : find_place_for_hub(end_city);
			}
			if(pos == koord::invalid) {
				dbg->message(KI, "no suitable hub found");
				// choose_link() takes end_city as its next start, so clearing it makes the next
				// attempt draw a fresh town instead of starting from this one.
				end_city = nullptr;
				state = NR_CHECK_LINES;
			}
			else {
				end_place = pos;
				dbg->message(KI, "hub found -> NR_BAUE_ROUTE1");
				state = NR_BAUE_ROUTE1;
			}
			break;
		}

		case NR_BAUE_ROUTE1:
			bus_vehicle_desc = vehikel_search(road_wt, BUS_POWER, BUS_SPEED, goods_manager_t::passengers, false);
			if(bus_vehicle_desc == nullptr) {
				end_city = nullptr;
				state = NR_CHECK_LINES;
			}
			else {
				bus_way_desc = way_builder_t::weg_search(road_wt, 10, get_date(), type_flat);
				state = NR_BUILD_BUS_LINK;
				dbg->message(KI, "using %s on %s", bus_vehicle_desc->get_name(), bus_way_desc ? bus_way_desc->get_name() : "");
			}
			break;

		case NR_BUILD_BUS_LINK:
			// The three build functions set the following state themselves, on success as well as
			// on failure.
			build_bus_link();
			break;

		case NR_BUILD_FERRY_LINK:
			build_ferry_link();
			break;

		case NR_BUILD_AIR_LINK:
			build_air_link();
			break;

		case NR_GIVE_UP:
			state = NR_CHECK_LINES;
			end_city = nullptr;
			break;

		case NR_LINK_DONE:
			// end_city is kept here, unlike after giving up, so the next link starts where this
			// one ended and the network grows as a chain.
			state = NR_CHECK_LINES;
			next_construction_step = step_counter() + kelrand(construction_speed / 16);
			break;

		case NR_CHECK_LINES:
			state = NR_CHOOSE_LINK;
			// The pause before the next choice is at least 25 steps, plus a random part that grows
			// with construction_speed.
			next_construction_step = step_counter() + kelrand(construction_speed) + 25;
			check_lines();
			break;

		default:
			// rdwr() takes the state number as it was stored, so a value without a case, such as
			// 8, ends up here and the machine starts over.
			dbg->message(KI, "Illegal state %d!", (int)state);
			end_city = nullptr;
			state = NR_CHOOSE_LINK;
			break;
	}
}


void ai_passenger_t::choose_link()
{
	karte_t *welt = karte_t::world;
	built_update_headquarter();
	// Set ahead of the checks, so each early return below leads to the line check; a successful
	// search replaces it with NR_FIND_HUB.
	state = NR_CHECK_LINES;
	// Both figures must be used up to stop building: a company with an overdrawn account but
	// positive net wealth carries on.
	if(finance->get_account_balance() <= 0 && finance->get_netwealth() <= 0) {
		return;
	}
	const weighted_vector_tpl<stadt_t *> &cities = welt->get_cities();
	const uint32 n = cities.get_count();
	if(n == 0) {
		// nothing to start from: the line check follows
		start_city = end_city = nullptr;
		return;
	}
	// With a single town the draw is skipped, which keeps kelrand() from being called with 0.
	sint32 offset = n < 2 ? 0 : (sint32)kelrand(n - 1);

	// The old end becomes the new start and the old start is remembered for exclusion. After a
	// link A to B the next one starts at B, and search_town() passes over A, so it looks for a
	// third town.
	stadt_t *last_start = start_city;
	start_city = end_city;
	dest_factory = nullptr;
	dest_attraction = nullptr;
	end_city = nullptr;
	end_place = koord::invalid;
	if(start_city == nullptr) {
		start_city = pick_any_weighted(cities);
		// A freshly drawn start also sets where the scan of the towns begins.
		offset = (sint32)cities.index_of(start_city);
	}
	dbg->message(KI, "using city %s for start", start_city->get_name());

	const halthandle_t hub = get_our_hub(start_city);
	if(hub.is_bound()) {
		start_place = hub->get_basis_pos();
	}
	else {
		dbg->message(KI, "new_hub");
		start_place = find_place_for_hub(start_city);
	}
	// end_city is already null here, so the next choice draws another start town.
	if(start_place == koord::invalid) {
		return;
	}
	dbg->message(KI, "using place (%i,%i) for start", start_place.x, start_place.y);
	// With one town the random draw is skipped and a destination is searched. Otherwise 1 and 2
	// lead to another town and 0 to an attraction or factory.
	if(n != 1 && kelrand(3) != 0) {
		search_town(last_start, offset);
	}
	else {
		search_destination();
	}
}


void ai_passenger_t::search_town(stadt_t *last_start, sint32 offset)
{
	const weighted_vector_tpl<stadt_t *> &cities = karte_t::world->get_cities();
	const uint32 n = cities.get_count();
	dbg->message(KI, "searching town");
	sint32 best = 9999999;
	for(uint32 i = 0; i < n; i++) {
		// The scan wraps around the list: with 4 towns and offset 3 the order is 3, 0, 1, 2. As a
		// later town must be strictly nearer to win, the offset decides between towns at equal
		// distance.
		stadt_t *c = cities[(i + (uint32)offset) % n];
		if(c == last_start || c == start_city) {
			continue;
		}
		const sint32 d = distance(start_place, c->get_pos());
		const halthandle_t hub = get_our_hub(c);
		// A town where the company has a hub counts only if passengers cannot yet get there from
		// start_place; one without a hub needs no such check.
		if(hub.is_bound()) {
			const bool connected = is_connected(start_place, hub->get_basis_pos(), goods_manager_t::passengers);
			if(d < best && !connected) {
				end_city = c;
				best = d;
			}
		}
		else if(d < best) {
			end_city = c;
			best = d;
		}
	}
	// If no town qualified, end_city is still null and the state stays at the NR_CHECK_LINES that
	// choose_link() set.
	if(start_city && end_city) {
		state = NR_FIND_HUB;
		dbg->message(KI, "%s wants to built network between %s and %s", get_name(), start_city->get_name(), end_city->get_name());
	}
}


void ai_passenger_t::search_destination()
{
	karte_t *welt = karte_t::world;
	dbg->message(KI, "searching attraction");
	const sint16 cov = (sint16)welt->get_settings().get_station_coverage();
	const koord around(cov, cov);
	uint32 best = 4294967295u;

	// an entry's site and distance; false when it cannot be the destination
	auto consider = [&](koord pos, koord size) {
		// A site belongs to this search only if start_city is its nearest town.
		const stadt_t *nearest = welt->find_nearest_city(pos);
		if(nearest != nullptr && nearest != start_city) {
			return false;
		}
		// The search rectangle is the building widened by the station coverage: with coverage 2,
		// position (10,10) and size (2,2) it runs from (8,8) to (14,14).
		const koord place = find_area_for_hub(pos - around, pos + size + around, pos);
		if(get_halt(place).is_bound()) {
			return false;
		}
		const uint32 d = (uint32)distance(start_place, place);
		// The random handicap counts in the comparison but is not stored in best. With best at 40,
		// a site at distance 30 is taken for a draw of 9 and refused for a draw of 10.
		const uint32 r = kelrand(50);
		if(d < 4 || d + r >= best) {
			return false;
		}
		end_place = place;
		best = d;
		return true;
	};

	if(kelrand(2) == 1) {
		for(gebaeude_t *gb : welt->get_attractions()) {
			if(gb->get_mail_level() < 26 || gb->get_tile() == nullptr || gb->get_tile()->get_desc() == nullptr) {
				continue;
			}
			const koord size = gb->get_tile()->get_desc()->get_size(gb->get_tile()->get_layout());
			// consider() sets end_place exactly when it returns true, so the pointer and the place
			// describe the same destination after the loop.
			if(consider(gb->get_pos().get_2d(), size)) {
				dest_attraction = gb;
			}
		}
	}
	else {
		for(const stadt_t::factory_entry_t &e : start_city->get_target_factories_for_pax().entries) {
			fabrik_t *fab = e.factory;
			// The order matters: pax_demand() gives 0 for a missing descriptor, so the building is
			// asked for only when there is one.
			if(fab == nullptr || pax_demand(fab) < 11 || fab->get_desc()->get_building() == nullptr) {
				continue;
			}
			const koord size = fab->get_desc()->get_building()->get_size(fab->get_rotation());
			if(consider(fab->get_pos().get_2d(), size)) {
				dest_factory = fab;
			}
		}
	}
	if(end_place == koord::invalid) {
		return;
	}
	state = NR_FIND_HUB;
	// choose_link() cleared both pointers and one branch ran, so a null attraction means that the
	// factory is set.
	const char *dest_name = dest_attraction ? dest_attraction->get_tile()->get_desc()->get_name() : dest_factory->get_name();
	dbg->message(KI, "decision: %s wants to built network between %s and %s", get_name(), start_city->get_name(), dest_name);
}


void ai_passenger_t::build_bus_link()
{
	// Set first, so that a return after a failed step moves on to the ferry.
	state = NR_BUILD_FERRY_LINK;
	if(!road_transport) {
		return;
	}
	if(start_city == nullptr || (end_city == nullptr && dest_attraction == nullptr && dest_factory == nullptr)) {
		// the towns or the destination went since the link was chosen
		state = NR_GIVE_UP;
		return;
	}
	const building_desc_t *station = hausbauer_t::get_random_station(building_desc_t::station, road_wt, get_date(),
		haltestelle_t::PAX);
	if(station == nullptr) {
		return;
	}
	if(!create_simple_road_transport(start_place, koord(1, 1), end_place, koord(1, 1), bus_way_desc)) {
		return;
	}
	// The loop works on pointers to the members, so a stop moved to another tile is written back
	// to start_place or end_place. A place that already has a stop is left as it is.
	for(koord *place : { &start_place, &end_place }) {
		if(get_halt(*place).is_bound()) {
			continue;
		}
		if(!call_general_tool(TOOL_NR_STATION, *place, station->get_name())) {
			*place = find_area_for_hub(*place - koord(2, 2), *place + koord(2, 2), *place);
			// A refused site gets one more try on a tile within 2 of it; a second refusal ends the
			// bus attempt.
			if(!call_general_tool(TOOL_NR_STATION, *place, station->get_name())) {
				return;
			}
		}
	}
	// Copied only after the loop, because the loop may have moved either place.
	const koord stops[2] = { start_place, end_place };
	// Buses wait for a load when the link goes to an attraction or factory, not between two towns.
	create_bus_transport_vehikel(start_place, 1, stops, 2, end_city == nullptr);
	state = NR_LINK_DONE;

	cbuffer_t buf;
	if(dest_attraction) {
		// From here start_place serves as the position of the news; choose_link() sets it anew
		// before the next link uses it.
		start_place = dest_attraction->get_pos().get_2d();
		buf.printf(translator::translate("%s now\noffers bus services\nbetween %s\nand attraction\n%s\nat (%i,%i).\n"),
			get_name(), start_city->get_name(),
			make_single_line_string(translator::translate(dest_attraction->get_tile()->get_desc()->get_name()), 2),
			start_place.x, start_place.y);
		// There is no far town on this link, so the next one continues from the same town.
		end_city = start_city;
	}
	else if(dest_factory) {
		start_place = dest_factory->get_pos().get_2d();
		buf.printf(translator::translate("%s now\noffers bus services\nbetween %s\nand factory\n%s\nat (%i,%i).\n"),
			get_name(), start_city->get_name(), make_single_line_string(translator::translate(dest_factory->get_name()), 2),
			start_place.x, start_place.y);
		end_city = start_city;
	}
	else {
		buf.printf(translator::translate("Travellers now\nuse %s's\nbusses between\n%s \nand %s.\n"), get_name(),
			start_city->get_name(), end_city->get_name());
		cover_city_with_bus_route(start_place, 6);
		cover_city_with_bus_route(end_place, 6);
	}
	post_news(buf.get_str(), start_place);
}


void ai_passenger_t::build_ferry_link()
{
	if(!ship_transport) {
		state = NR_BUILD_AIR_LINK;
		return;
	}
	if(dest_attraction) {
		// Attractions get no ferry, and no air link could follow either, as that needs two towns.
		state = NR_GIVE_UP;
		return;
	}
	const bool to_factory = dest_factory != nullptr;
	// The state for failure depends on the destination: a factory link is given up, while a link
	// between towns goes on to the air attempt.
	state = to_factory ? NR_GIVE_UP : NR_BUILD_AIR_LINK;
	if(start_city == nullptr || (end_city == nullptr && dest_factory == nullptr)) {
		return;
	}
	const koord target = end_city ? end_city->get_pos() : dest_factory->get_pos().get_2d();
	if(!create_water_transport_vehikel(start_city, target)) {
		return;
	}
	const halthandle_t start_hub = get_our_hub(start_city);
	if(start_hub.is_bound()) {
		cover_city_with_bus_route(start_hub->get_basis_pos(), 6);
	}
	if(end_city) {
		const halthandle_t end_hub = get_our_hub(end_city);
		if(end_hub.is_bound()) {
			cover_city_with_bus_route(end_hub->get_basis_pos(), 6);
		}
	}
	else {
		end_city = start_city;
	}
	cbuffer_t buf;
	buf.printf(translator::translate("Ferry service by\n%s\nnow between\n%s \nand %s.\n"), get_name(), start_city->get_name(),
		end_city->get_name());
	post_news(buf.get_str(), end_city->get_pos());
	state = NR_LINK_DONE;
}


void ai_passenger_t::build_air_link()
{
	state = NR_GIVE_UP;
	// the cash at the end of the previous month
	const sint64 last_cash = finance->get_history_com_month(1, COMMON_CASH);
	const sint64 starting_money = finance->get_starting_money();
	// An air link needs last month's cash to be at least the starting money; an equal amount is
	// enough. A link to an attraction or factory stops here too, as its end_city is null.
	if(!air_transport || last_cash < starting_money ||
		start_city == nullptr || end_city == nullptr) {
		return;
	}
	if(!create_air_transport_vehikel(start_city, end_city)) {
		return;
	}
	for(const stadt_t *city : { (const stadt_t *)start_city, (const stadt_t *)end_city }) {
		const halthandle_t hub = get_our_hub(city);
		if(hub.is_bound()) {
			cover_city_with_bus_route(hub->get_basis_pos(), 6);
		}
	}
	cbuffer_t buf;
	buf.printf(translator::translate("Airline service by\n%s\nnow between\n%s \nand %s.\n"), get_name(), start_city->get_name(),
		end_city->get_name());
	post_news(buf.get_str(), end_city->get_pos());
	state = NR_LINK_DONE;
}


void ai_passenger_t::report_vehicle_problem(convoihandle_t cnv, koord3d target)
{
	// A convoy that remove_if_without_route() reports as dealt with needs no message; other cases
	// go to the general handling.
	if(!remove_if_without_route(cnv, target)) {
		player_t::report_vehicle_problem(cnv, target);
	}
}


// --- the record ---

void ai_passenger_t::rdwr(loadsave_t *file)
{
	karte_t *welt = karte_t::world;
	const uint32 v = file->get_version();
	// Older saves hold just the base class's part, so the link members keep their values from
	// construction.
	if(v < OWN_RECORD_VERSION) {
		ai_t::rdwr(file);
		return;
	}
	file->start_tag("ai_passenger_t");
	ai_t::rdwr(file);

	// Saving and loading share the calls below, working on local copies; the members change only
	// after the whole record was read. The order of the calls is the stored format.
	sint32 st = state;
	koord sp = start_place, ep = end_place;
	// The remaining wait is stored instead of the counter value: due at 1200 with the counter at
	// 1000 gives 200, and loading at counter 0 makes it due at 200. An overdue step is stored as
	// 0, and a wait too long for 32 bits is capped.
	sint64 delay64 = next_construction_step - step_counter();
	sint32 delay = delay64 > 2147483647 ? 2147483647 : delay64 < 0 ? 0 : (sint32)delay64;
	koord start_pos = start_city ? start_city->get_pos() : koord::invalid;
	koord end_pos = end_city ? end_city->get_pos() : koord::invalid;
	koord3d attraction_pos = dest_attraction ? dest_attraction->get_pos() : koord3d::invalid;
	koord3d factory_pos = dest_factory ? dest_factory->get_pos() : koord3d::invalid;
	sint32 speed = (sint32)construction_speed;
	bool air = air_transport, ship = ship_transport;

	file->rdwr_long(st);
	// These three values are in this part of the record only before BASE_SWITCHES_VERSION; the
	// same test must guard their use after loading, or the locals would overwrite the base class's
	// values.
	if(v < BASE_SWITCHES_VERSION) {
		file->rdwr_long(speed);
		file->rdwr_bool(air);
		file->rdwr_bool(ship);
	}
	sp.rdwr(file);
	ep.rdwr(file);
	file->rdwr_long(delay);
	start_pos.rdwr(file);
	end_pos.rdwr(file);
	attraction_pos.rdwr(file);
	factory_pos.rdwr(file);
	file->end_tag("ai_passenger_t");

	if(!file->is_loading()) {
		return;
	}
	if(file->had_short_read()) {
		// a record cut short keeps what the company had at creation; the
		// load refuses the file at its next check
		return;
	}
	if(v < BASE_SWITCHES_VERSION) {
		// A negative stored speed is ignored and the present one kept.
		construction_speed = speed >= 0 ? (uint32)speed : construction_speed;
		air_transport = air;
		ship_transport = ship;
		road_transport = true;
		rail_transport = false;
	}
	state = st;
	start_place = sp;
	end_place = ep;
	next_construction_step = step_counter() + (delay < 0 ? 0 : delay);
	// Towns, attraction and factory are found again by position, so they must already be in the
	// world when this runs.
	start_city = start_pos != koord::invalid ? welt->find_nearest_city(start_pos) : nullptr;
	end_city = end_pos != koord::invalid ? welt->find_nearest_city(end_pos) : nullptr;
	dest_attraction = nullptr;
	if(attraction_pos != koord3d::invalid) {
		// If the ground or the building on it is not found, the destination stays null and the
		// states treat it as gone.
		if(const grund_t *gr = welt->lookup(attraction_pos)) {
			dest_attraction = static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
		}
	}
	dest_factory = factory_pos != koord3d::invalid ? fabrik_t::get_fab(factory_pos.get_2d()) : nullptr;
}


void ai_passenger_t::finish_rd()
{
	// the company's own finishing (lines, colours, assets) comes first
	player_t::finish_rd();
	bus_vehicle_desc = bus_type_at_hand(get_date());
	// The road type is not saved: a game saved while a bus link is built
	// takes the same road type again, as the game that went on has it.
	bus_way_desc = way_builder_t::weg_search(road_wt, 10, get_date(), type_flat);
	// Without a bus type a half-built link cannot go on, so it is dropped and the machine resumes
	// at the line check.
	if(bus_vehicle_desc == nullptr) {
		end_city = nullptr;
		state = NR_CHECK_LINES;
	}
}
