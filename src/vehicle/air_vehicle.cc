// The aircraft of a company's convoy: planning the whole flight, reserving
// runways, the checks before every tile, height and friction while it
// moves, and how it is drawn in the air.

#include "air_vehicle.h"

#include <algorithm>

#include "../kelconvoi.h"
#include "../kelhalt.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../boden/wege/runway.h"
#include "../dataobj/environment.h"
#include "../dataobj/route.h"
#include "../dataobj/schedule.h"
#include "../dataobj/settings.h"
#include "../descriptor/vehicle_desc.h"
#include "../descriptor/way_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph_colors.h"
#include "../display/kelgraph_draw.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"

namespace {

// Plans and flies an aircraft's whole journey as one route: taxiing out, the departure run, a
// straight flight, a holding circle, the landing run and taxiing in. calc_route builds the route
// and marks its phases with takeoff_index, touchdown_index and stop_search_index. While the convoy
// moves, can_enter_tile compares next_route_index with these marks, reserves runways and changes
// the state, and hop derives height, speed limit and friction from that state. The route searches
// call back into this class as well, so the state must be set to fit before a search starts.
constexpr sint32 SPEED_UNLIMITED = 0x7FFFFFFF;
// More objects than this on a tile: nothing more enters it.
constexpr uint8 MAX_OBJECTS_TO_ENTER = 250;
// How far the departure runway is searched from the start.
constexpr uint32 DEPARTURE_SEARCH_DEPTH = 100;
// The renderer's flags of a transparent outline.
constexpr uint32 OUTLINE_FLAGS = 0x680000;

// Runway end directions that end the searches: the departure runway starts
// at an end pointing north or east, the landing run ends at one pointing
// south or west.
constexpr ribi_t::ribi DEPARTURE_END_DIRS = ribi_t::north | ribi_t::east;
constexpr ribi_t::ribi ARRIVAL_END_DIRS = ribi_t::south | ribi_t::west;

// The holding circle, as steps from its first tile; it returns there.
const koord circle_steps[air_vehicle_t::CIRCLE_TILES] = {
	koord(0, 1), koord(0, 1), koord(1, 0), koord(0, 1), koord(1, 0), koord(1, 0), koord(0, -1), koord(1, 0),
	koord(0, -1), koord(0, -1), koord(-1, 0), koord(0, -1), koord(-1, 0), koord(-1, 0), koord(0, 1), koord(-1, 0)
};

grund_t *lookup(const koord3d &k)
{
	// Without a world there is no ground, so callers need just the one null test.
	return karte_t::world ? karte_t::world->lookup(k) : nullptr;
}

grund_t *surface(koord k)
{
	const planquadrat_t *plan = karte_t::world ? karte_t::world->access(k) : nullptr;
	return plan ? plan->get_kartenboden() : nullptr;
}

sint32 kmh_to_speed(sint32 kmh)
{
	// 60 km/h gives 768. The product is formed in 64 bits so that a large speed does not overflow.
	return (sint32)(((sint64)kmh * 64) / 5);
}

sint16 height_step()
{
	return (sint16)env_t::pak_tile_height_step;
}

sint16 sign_of(sint32 v)
{
	return (sint16)(v > 0 ? 1 : (v < 0 ? -1 : 0));
}

bool is_runway(const weg_t *w)
{
	return w && w->get_desc() && w->get_desc()->get_styp() == type_runway;
}

bool is_taxiway(const weg_t *w)
{
	return w && w->get_desc() && w->get_desc()->get_styp() == type_flat;
}

runway_t *runway_on(const grund_t *gr)
{
	// The class alone does not tell a runway from a taxiway; block_reserver asks is_runway for
	// that separately.
	return gr ? dynamic_cast<runway_t *>(gr->get_weg(air_wt)) : nullptr;
}

// A runway end: a runway that leads on in one direction only.
bool is_runway_end(const grund_t *gr)
{
	const weg_t *w = gr ? gr->get_weg(air_wt) : nullptr;
	// Uses the unmasked directions, so that a one-way restriction does not make a tile in the
	// middle look like an end.
	return is_runway(w) && ribi_t::is_single(w->get_ribi_unmasked());
}

void add_waiting(runway_t *rw, convoihandle_t cnv)
{
	// A convoy that tries again while it waits must be listed once, because get_cost charges for
	// the number of entries.
	if(!rw->get_waiting_convoys().is_contained(cnv)) {
		rw->get_waiting_convoys().append(cnv);
	}
}

// Another aircraft standing on the ground there.
bool aircraft_on_ground(const grund_t *gr, const air_vehicle_t *self)
{
	for(uint8 n = 0; n < gr->obj_count(); n++) {
		const obj_t *o = gr->obj_bei(n);
		if(o && o != self && o->get_typ() == obj_t::air_vehicle) {
			const air_vehicle_t *other = static_cast<const air_vehicle_t *>(o);
			// Aircraft rolling along a runway while departing or landing count too, as long as
			// their height is 0.
			if(other->get_flight_height() == 0 && other->get_flight_state() != air_vehicle_t::flying
				&& other->get_flight_state() != air_vehicle_t::circling) {
				return true;
			}
		}
	}
	return false;
}

// Another aircraft there, whatever it does.
bool aircraft_on(const grund_t *gr, const air_vehicle_t *self)
{
	for(uint8 n = 0; n < gr->obj_count(); n++) {
		const obj_t *o = gr->obj_bei(n);
		if(o && o != self && o->get_typ() == obj_t::air_vehicle) {
			return true;
		}
	}
	return false;
}

// A height one step closer to the desired one: up to the next multiple of
// the step, or down by one step.
sint32 towards(sint32 h, sint32 desired, sint32 step)
{
	if(h < desired) {
		// The mask rounds down to a multiple of the step, which needs a step that is a power of
		// two. With step 16, a height of 20 becomes 36 and then 32, while 16 becomes 32.
		return (h + step) & -step;
	}
	if(h > desired) {
		return h - step;
	}
	return h;
}

} // namespace


air_vehicle_t::air_vehicle_t(koord3d pos, const vehicle_desc_t *desc_, player_t *owner, convoi_t *cnv) :
	vehicle_t(pos, desc_, owner)
{
	convoy = cnv;
	runway_end_dir = ribi_t::none;
	departure_runway_end = koord3d(0, 0, 0);
	arrival_runway_end = koord3d(0, 0, 0);
	state = taxiing;
	flight_height = 0;
	// desired_height is measured from level 0, but flight_height from the ground of the current
	// tile. Code that compares the two must first add or subtract the height of the ground.
	desired_height = (sint16)(pos.z * height_step());
	stop_search_index = NO_INDEX;
	touchdown_index = NO_INDEX;
	takeoff_index = NO_INDEX;
}


air_vehicle_t::~air_vehicle_t()
{
	// The image may be drawn in the air or on the ground.
	if(!get_flag(obj_t::not_on_map)) {
		const sint16 raster = current_tile_raster_width;
		// The same offset as in display_after, so that the area covered by the airborne image is
		// redrawn; the next call covers the image on the ground.
		mark_image_dirty(image, (sint16)(((-2 - flight_height - slope_offset_after()) * raster) >> 6));
		mark_image_dirty(image, 0);
	}
}


convoi_t *air_vehicle_t::real_convoy() const
{
	// The pointer value 1 is a marker and must never be followed. set_convoi still tells it from
	// null.
	return convoy == (convoi_t *)1 ? nullptr : convoy;
}


schedule_t *air_vehicle_t::generate_new_schedule() const
{
	return new airplane_schedule_t();
}


sint32 air_vehicle_t::taxi_speed_limit() const
{
	const sint32 top = desc ? (sint32)desc->get_topspeed() : 0;
	// A quarter of the top speed, at most 60 km/h: a top speed of 200 gives 50 km/h, or 640 in
	// speed units.
	return kmh_to_speed(std::min<sint32>(top / 4, 60));
}


sint32 air_vehicle_t::takeoff_speed_limit() const
{
	const sint32 top = desc ? (sint32)desc->get_topspeed() : 0;
	// A third of the top speed, already in speed units: 900 km/h gives 3840, which is 300 km/h.
	// hop uses the same value as the limit for landing.
	return (sint32)(((sint64)top * 64) / 15);
}


// --- what a tile means -------------------------------------------------------

ribi_t::ribi air_vehicle_t::get_ribi(const grund_t *gr) const
{
	switch(state) {
		case taxiing:
		case finding_stop_position:
			return gr->get_weg_ribi(air_wt);
		case departing:
		case landing: {
			// Beyond the runway there is no way to give directions, yet the run goes on for some
			// tiles there, so an empty set opens up to all directions.
			const ribi_t::ribi r = gr->get_weg_ribi(air_wt);
			return r == ribi_t::none ? (ribi_t::ribi)ribi_t::all : r;
		}
		case flying:
		case circling:
			return ribi_t::all;
		case finding_runway: {
			// This search runs from the target backwards: a one-way way is
			// followed against its sense.
			const weg_t *w = gr->get_weg(air_wt);
			if(w == nullptr) {
				return ribi_t::none;
			}
			const ribi_t::ribi mask = w->get_ribi_maske();
			return mask != ribi_t::none ? (ribi_t::ribi)(w->get_ribi_unmasked() & mask) : w->get_ribi_unmasked();
		}
	}
	return ribi_t::none;
}


bool air_vehicle_t::check_next_tile(const grund_t *gr) const
{
	switch(state) {
		case taxiing:
		case finding_stop_position:
		case finding_runway: {
			const weg_t *w = gr->get_weg(air_wt);
			// A way with a speed limit of 0 is closed to the ground searches.
			return w != nullptr && w->get_max_speed() != 0;
		}
		case departing:
		case flying:
		case landing:
		case circling:
			return true;
	}
	return false;
}


uint32 air_vehicle_t::get_cost(const grund_t *, const weg_t *w, sint32, ribi_t::ribi) const
{
	if(state == flying) {
		if(w == nullptr) {
			return 1;
		}
		return is_runway(w) ? 0 : 25;
	}
	if(is_runway(w)) {
		const runway_t *rw = dynamic_cast<const runway_t *>(w);
		// Waiting convoys make a runway dearer: with none it costs 2, with two it costs 20, so a
		// search turns to a less busy runway even if it lies further off.
		return 9 * (rw ? rw->get_waiting_convoys().get_count() : 0) + 2;
	}
	return is_taxiway(w) ? 3 : 2;
}


bool air_vehicle_t::is_target(const grund_t *gr, const grund_t *) const
{
	// The search for a stop position ends at a tile of the target stop that this convoy can
	// reserve. The other searches end at a runway end whose single direction is in runway_end_dir,
	// which calc_route sets before each of them.
	if(state == finding_stop_position && target_stop.is_bound()) {
		const convoi_t *cnv = real_convoy();
		return cnv && gr->get_halt() == target_stop && target_stop->is_reservable(gr, cnv->self_handle());
	}
	return is_runway_end(gr) && (gr->get_weg(air_wt)->get_ribi_unmasked() & runway_end_dir) != 0;
}


// --- planning the flight -----------------------------------------------------

vector_tpl<koord3d> air_vehicle_t::runway_run(koord3d end, koord d, ribi_t::ribi back)
{
	// Collects the tiles behind the runway end, without the end itself. The countdown stays at 3
	// while a tile connects back to the one before; the first tile that does not starts it, and
	// three such tiles are taken. A runway of 5 tiles thus gives 4 + 3 = 7. At the edge of the map
	// the list is shorter and may be empty.
	vector_tpl<koord3d> tiles;
	int countdown = 3;
	for(sint32 k = 1; countdown > 0; k++) {
		const koord at((sint16)(end.x + d.x * k), (sint16)(end.y + d.y * k));
		const grund_t *gr = surface(at);
		if(gr == nullptr) {
			break;
		}
		if(!(countdown == 3 && (gr->get_weg_ribi_unmasked(air_wt) & back) != 0)) {
			countdown--;
		}
		tiles.append(gr->get_pos());
	}
	return tiles;
}


bool air_vehicle_t::calc_route(koord3d start, koord3d target, sint32 max_speed, route_t *route)
{
	karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return false;
	}
	const sint16 H = height_step();
	convoi_t *cnv = real_convoy();
	// Reservations are found through the old route, so they must be given back before that route
	// is replaced.
	if(leading && cnv) {
		route_t *old = cnv->get_route();
		if(target_stop.is_bound() && !old->empty()) {
			if(grund_t *gr = lookup(old->back())) {
				target_stop->unreserve_position(gr, cnv->self_handle());
			}
		}
		block_reserver(next_route_index, old->get_count(), false);
	}
	target_stop = halthandle_t();
	// A target reached by taxiing alone returns with these three marks unset, as there is no
	// flight to divide up.
	takeoff_index = NO_INDEX;
	touchdown_index = NO_INDEX;
	stop_search_index = NO_INDEX;

	// Start on the ground or in the air.
	const grund_t *gr_start = lookup(start);
	const weg_t *start_way = gr_start ? gr_start->get_weg(air_wt) : nullptr;
	bool start_in_air = start_way == nullptr;
	if(!start_in_air) {
		// The ground search reads the state through get_ribi and check_next_tile, and a leftover
		// flight state would let it leave the ways.
		state = taxiing;
		if(route->calc_route(welt, start, target, this, max_speed, 0) != route_t::ROUTE_NONE) {
			// The target is reached on the ground.
			return true;
		}
		// A start on a runway end is planned like one in the air, without taxi route or departure
		// run.
		if(is_runway(start_way) && ribi_t::is_single(start_way->get_ribi_unmasked())) {
			start_in_air = true;
		}
		else {
			state = taxiing;
			// With this set, is_target accepts the runway ends where a departure may begin.
			runway_end_dir = DEPARTURE_END_DIRS;
			dbg->message("aircraft_t::calc_route()", "search runway start near (%s)", start.get_str());
			if(!route->find_route(welt, start, this, (uint32)max_speed, ribi_t::all, DEPARTURE_SEARCH_DEPTH)) {
				dbg->message("aircraft_t::calc_route()", "failed");
				return false;
			}
			departure_runway_end = route->back();
		}
	}
	if(start_in_air) {
		departure_runway_end = start;
		route->clear();
	}

	// The arrival runway, found from the target.
	state = finding_runway;
	runway_end_dir = ARRIVAL_END_DIRS;
	route_t taxi_in;
	bool end_in_air = false;
	if(!taxi_in.find_route(welt, target, this, (uint32)max_speed, ribi_t::all,
		(uint32)std::max<sint32>(welt->get_settings().get_max_choose_route_steps(), 1))) {
		// Without a reachable runway, a target that has no airport way is flown to directly and
		// the route ends above it. A target with such a way makes the planning fail.
		const grund_t *gr_target = lookup(target);
		if(gr_target == nullptr || gr_target->hat_weg(air_wt)) {
			return false;
		}
		end_in_air = true;
		arrival_runway_end = target;
	}
	else {
		arrival_runway_end = taxi_in.back();
	}

	if(start_in_air) {
		route->clear();
		route->append(start);
		state = flying;
		if(flight_height == 0) {
			flight_height = (sint16)(3 * H);
		}
		// The route begins in flight, so the take-off point is its first tile.
		takeoff_index = 0;
		desired_height = (sint16)(H * (get_pos().z + 3));
	}
	else {
		// The last tile so far is the runway end: a taxi route of 12 tiles puts the take-off at
		// index 11, and the departure run follows from 12 on.
		takeoff_index = route->get_count() - 1;
		const grund_t *gr_dep = lookup(departure_runway_end);
		const ribi_t::ribi r = gr_dep ? gr_dep->get_weg_ribi(air_wt) : (ribi_t::ribi)ribi_t::none;
		const koord d = koord::from_ribi[r & ribi_t::all];
		if(d == koord(0, 0)) {
			dbg->error("aircraft_t::calc_route()", "Invalid route calculation: start is on a single direction field ...");
		}
		else {
			const vector_tpl<koord3d> run = runway_run(departure_runway_end, d, ribi_t::backwards[r]);
			if(run.empty()) {
				dbg->error("aircraft_t::calc_route()", "out of map!");
				return false;
			}
			for(const koord3d &k : run) {
				route->append(k);
			}
			// Turn towards the target's side when the runway leads away
			// from it.
			const koord3d last = route->back();
			koord side(0, 0);
			// From a departure end at (10,10) with a runway leading to smaller x and an arrival
			// end at (30,25), the signs differ and side becomes (0,1). Two tiles that way make the
			// aircraft turn before it heads back. An equal x has sign 0 and counts as different
			// too.
			if(d.x != 0 && sign_of(d.x) != sign_of((sint32)arrival_runway_end.x - departure_runway_end.x)) {
				side = koord(0, arrival_runway_end.y > departure_runway_end.y ? 1 : -1);
			}
			else if(d.y != 0 && sign_of(d.y) != sign_of((sint32)arrival_runway_end.y - departure_runway_end.y)) {
				side = koord(arrival_runway_end.x > departure_runway_end.x ? 1 : -1, 0);
			}
			if(side != koord(0, 0)) {
				for(sint16 k = 1; k <= 2; k++) {
					if(const grund_t *gr = surface(last.get_2d() + koord((sint16)(side.x * k), (sint16)(side.y * k)))) {
						route->append(gr->get_pos());
					}
				}
			}
		}
		// The arrival search left its own state behind; the aircraft itself still stands on the
		// ground.
		state = taxiing;
		flight_height = 0;
		desired_height = (sint16)(H * get_pos().z);
	}

	// The approach point: 3 tiles beyond the far end of the landing runway.
	koord3d approach = arrival_runway_end;
	if(!end_in_air) {
		const grund_t *gr_arr = lookup(arrival_runway_end);
		const ribi_t::ribi r = gr_arr ? gr_arr->get_weg_ribi(air_wt) : (ribi_t::ribi)ribi_t::none;
		const koord d = koord::from_ribi[r & ribi_t::all];
		if(d != koord(0, 0)) {
			// For an arrival end at (20,5), a runway of 5 tiles and d = (-1,0), the run has 7
			// tiles and the approach point is (13,5). The landing later follows this line in the
			// other sense, towards the arrival end.
			const vector_tpl<koord3d> run = runway_run(arrival_runway_end, d, ribi_t::backwards[r]);
			if(!run.empty()) {
				approach = run.back();
			}
		}
	}

	if(!route->append_straight_route(welt, approach)) {
		dbg->error("aircraft_t::calc_route()", "No straight route found!");
		return false;
	}
	// A flight that ends in the air has no circle and no landing, so touchdown_index and
	// stop_search_index stay unset.
	if(end_in_air) {
		return true;
	}

	// The holding circle starts where the arrival runway end points.
	uint32 offset = 0;
	if(const grund_t *gr_arr = lookup(arrival_runway_end)) {
		switch(gr_arr->get_weg_ribi_unmasked(air_wt)) {
			case ribi_t::east: offset = 12; break;
			case ribi_t::south: offset = 8; break;
			case ribi_t::west: offset = 4; break;
			default: offset = 0; break;
		}
	}
	koord at = approach.get_2d();
	for(uint32 j = 0; j < CIRCLE_TILES; j++) {
		// The offset turns the circle by choosing its first step: 12 begins with (-1,0), 8 with
		// (0,-1). The 16 steps add up to zero, so from any offset the last one is back at the
		// approach point.
		at += circle_steps[(j + offset) % CIRCLE_TILES];
		const grund_t *gr = surface(at);
		if(gr == nullptr) {
			route->clear();
			dbg->error("aircraft_t::calc_route()", "airport too close to the edge! (Cannot go to %i,%i!)", (int)at.x,
				(int)at.y);
			return false;
		}
		route->append(gr->get_pos());
	}

	// The approach point is now at count - 1, so this marks the third tile after it.
	// can_enter_tile relies on these distances: touchdown - 3 is the end of the circle, and 16
	// before that is its start.
	touchdown_index = route->get_count() + 2;
	if(!route->append_straight_route(welt, arrival_runway_end)) {
		dbg->error("aircraft_t::calc_route()", "No straight route found!");
		return false;
	}
	// The arrival runway end, where the landing run is over and the search for a stop position
	// starts.
	stop_search_index = route->get_count() - 1;
	// The taxi route from the end of the landing run to the target.
	for(sint32 i = (sint32)taxi_in.get_count() - 2; i >= 0; i--) {
		// This route was searched from the target to the runway and is therefore added back to
		// front. Its last tile, the runway end, is already in the route and is skipped.
		route->append(taxi_in.at((uint32)i));
	}
	return true;
}


// --- runways ------------------------------------------------------------------

bool air_vehicle_t::block_reserver(uint32 start, uint32 end, bool reserve) const
{
	convoi_t *cnv = real_convoy();
	if(cnv == nullptr) {
		return false;
	}
	const route_t *route = cnv->get_route();
	const uint32 count = route->get_count();
	if(count < 2) {
		return false;
	}
	const convoihandle_t self = cnv->self_handle();
	uint32 i = start;
	if(start < end && start < count) {
		uint32 first = start;
		bool reserved_some = false;
		bool stopped = false;
		// Releasing walks through the whole range across gaps, whereas reserving stops at the end
		// of the first runway it meets. That is why callers may pass a generous end such as
		// takeoff_index + 100.
		for(i = start; i < end && i < count; i++) {
			runway_t *rw = runway_on(lookup(route->at(i)));
			if(rw == nullptr) {
				if(reserve) {
					first = i;
					if(reserved_some) {
						stopped = true;
						break;
					}
				}
				continue;
			}
			if(!reserve) {
				rw->unreserve(self);
				continue;
			}
			// Listed before the attempt, so that a refused convoy is counted by the searches of
			// others as well.
			add_waiting(rw, self);
			if(!rw->reserve(self, ribi_t::none)) {
				// Give back what this call took; the convoy stays waiting
				// for the refused tile.
				for(uint32 j = first; j < i; j++) {
					if(runway_t *taken = runway_on(lookup(route->at(j)))) {
						taken->unreserve(self);
					}
				}
				return false;
			}
			reserved_some = true;
			// A tile after the first that leads on in one direction, or that is a taxiway, closes
			// the run. The first tile is exempt because a run usually starts on a runway end.
			if(i > first && (ribi_t::is_single(rw->get_ribi_unmasked()) || !is_runway(rw))) {
				stopped = true;
				break;
			}
		}
		if(!stopped) {
			i = end;
		}
	}
	if(!reserve) {
		return true;
	}
	// Applies to a reservation for departure, which ends before the touchdown. One for landing
	// starts at the touchdown and does not get here.
	if(i < touchdown_index && touchdown_index < count) {
		// Book the landing runway: the route search of other aircraft
		// counts its waiting convoys.
		for(uint32 j = touchdown_index; j < count; j++) {
			const grund_t *gr = lookup(route->at(j));
			runway_t *rw = runway_on(gr);
			if(rw == nullptr) {
				continue;
			}
			if(!is_runway(rw)) {
				break;
			}
			add_waiting(rw, self);
		}
	}
	return true;
}


bool air_vehicle_t::find_route_to_stop_position()
{
	// True means that the aircraft may go on, which includes a target that is no stop at all;
	// false means that it has to wait and ask again.
	if(target_stop.is_bound()) {
		return true;
	}
	convoi_t *cnv = real_convoy();
	if(cnv == nullptr) {
		return false;
	}
	route_t *route = cnv->get_route();
	if(route->empty()) {
		return true;
	}
	target_stop = haltestelle_t::get_halt(route->back(), get_owner());
	if(!target_stop.is_bound()) {
		return true;
	}
	const grund_t *gr = stop_search_index < route->get_count() ? lookup(route->at(stop_search_index)) : nullptr;
	if(gr == nullptr || !gr->hat_weg(air_wt)) {
		dbg->message("aircraft_t::find_route_to_stop_position()", "no runway found at (%s)",
			stop_search_index < route->get_count() ? route->at(stop_search_index).get_str() : "-");
		target_stop = halthandle_t();
		return true;
	}
	// Asks for a free position first, which spares the route search when the stop is full.
	if(!target_stop->find_free_position(air_wt, cnv->self_handle(), obj_t::air_vehicle)) {
		dbg->message("aircraft_t::find_route_to_stop_position()", "no free position found!");
		target_stop = halthandle_t();
		return false;
	}
	// The route is exchanged only while the convoy is in a waiting state. Dropping target_stop
	// makes the next call start afresh.
	if(!convoi_t::is_waiting(cnv->get_state())) {
		target_stop = halthandle_t();
		return false;
	}
	const flight_state before = state;
	// Makes is_target look for a tile of the stop during this search. The old state comes back
	// before the result is examined, so a failure cannot leave the search state behind.
	state = finding_stop_position;
	route_t found;
	const bool ok = found.find_route(karte_t::world, route->at(stop_search_index), this, 500, ribi_t::all,
		(uint32)std::max<sint32>(karte_t::world->get_settings().get_max_choose_route_steps(), 1));
	state = before;
	if(!ok) {
		dbg->message("aircraft_t::find_route_to_stop_position()", "found no route to free one");
		target_stop = halthandle_t();
		return false;
	}
	if(grund_t *at = lookup(found.back())) {
		target_stop->reserve_position(at, cnv->self_handle());
	}
	// The entries before stop_search_index stay in place, so takeoff_index and touchdown_index
	// remain valid.
	route->remove_koord_from(stop_search_index);
	route->append(&found);
	return true;
}


// --- the check before every tile ---------------------------------------------

bool air_vehicle_t::can_enter_tile(const grund_t *gr, sint32 &restart_speed, uint8)
{
	// A refusal with 0 asks for a restart from standstill; -1 asks for nothing special.
	restart_speed = -1;
	KEL_ASSERT(gr != nullptr, "gr");
	if(gr->obj_count() > MAX_OBJECTS_TO_ENTER) {
		return false;
	}
	convoi_t *cnv = real_convoy();
	if(cnv == nullptr) {
		return true;
	}
	route_t *route = cnv->get_route();
	// Signed 64-bit copies let differences such as touchdown - 3 - 16 fall below zero instead of
	// wrapping.
	const sint64 count = route->get_count();
	const sint64 ri = next_route_index;
	const sint64 takeoff = takeoff_index;
	const sint64 touchdown = touchdown_index;
	const weg_t *w = gr->get_weg(air_wt);

	// Taxiing to the take-off point.
	if(ri >= 2 && takeoff > ri && takeoff < count - 1) {
		if(aircraft_on_ground(gr, this)) {
			restart_speed = 0;
			return false;
		}
		if(w == nullptr) {
			cnv->suche_neue_route();
			return false;
		}
		if(is_runway(w)) {
			// The departure runway is reserved at the first runway tile on the way to it, so the
			// aircraft waits in front of the runway and not on it.
			if(block_reserver(takeoff_index, takeoff_index + 100, true)) {
				return true;
			}
			restart_speed = 0;
			return false;
		}
		return true;
	}

	if(state == taxiing) {
		flight_height = 0;
		// Off the landing runway: free it.
		if(ri >= touchdown && (!is_runway(w) || gr->is_halt())) {
			block_reserver(touchdown_index, stop_search_index + 1, false);
		}
	}

	// Lining up at the take-off point. Coming straight from the start onto
	// the runway, the check above has not reserved it yet.
	if(ri == takeoff && state == taxiing) {
		if(ri == 2 && !block_reserver(takeoff_index, takeoff_index + 100, true)) {
			restart_speed = 0;
			return false;
		}
		// The tile is refused once to bring the aircraft to a halt. On the next check the state is
		// departing, this branch no longer applies and the run begins from standstill.
		state = departing;
		restart_speed = 0;
		return false;
	}

	// Every planned landing has its circle before the touchdown; a damaged
	// record may hold an index that has none.
	const bool has_circle = touchdown >= 3 + (sint64)CIRCLE_TILES && touchdown < count;

	// Three tiles before touchdown: land, or fly the circle again.
	if(has_circle && ri == touchdown - 3) {
		if(block_reserver(touchdown_index, stop_search_index + 1, true)) {
			state = landing;
		}
		else {
			// With the touchdown at 60 the check falls on index 57 and goes back to 41, the same
			// place on the map, and another circle follows.
			next_route_index = (uint16)(next_route_index - CIRCLE_TILES);
		}
		return true;
	}

	// The start of the holding circle.
	if(has_circle && ri == touchdown - 3 - (sint64)CIRCLE_TILES && state != circling) {
		if(block_reserver(touchdown_index, stop_search_index + 1, true)) {
			// The runway is free on arrival, so the circle is left out: with the touchdown at 60,
			// index 41 jumps to 57.
			next_route_index = (uint16)(next_route_index + CIRCLE_TILES);
			state = landing;
		}
		else {
			state = circling;
		}
		cnv->recalc_weights = true;
		if(leading) {
			cnv->recalc_brake_speed = true;
		}
		return true;
	}

	// The end of the landing run: on to a free stop position.
	if(ri == (sint64)stop_search_index && state == landing) {
		if(target_stop.is_bound()) {
			return true;
		}
		if(!convoi_t::is_waiting(cnv->get_state())) {
			return false;
		}
		// The aircraft stays on the runway, which remains reserved, until a stop position is
		// found.
		if(find_route_to_stop_position()) {
			state = taxiing;
			return true;
		}
		restart_speed = 0;
		return false;
	}

	if(state == finding_stop_position) {
		state = taxiing;
	}
	// Here even an aircraft in the air above the position blocks it, unlike in the check while
	// taxiing out.
	if(state == taxiing && gr->is_halt() && aircraft_on(gr, this)) {
		restart_speed = 0;
		return false;
	}
	return true;
}


// --- moving --------------------------------------------------------------------

void air_vehicle_t::hop(grund_t *gr)
{
	const sint32 H = height_step();
	// Ground heights of the tile being left and of the next one. They are taken before
	// vehicle_t::hop moves the aircraft on.
	const sint32 g = H * get_pos().z;
	const sint32 n = H * next_pos.z;
	const sint32 top = desc ? (sint32)desc->get_topspeed() : 0;
	const sint32 taxi_limit = taxi_speed_limit();
	const sint32 landing_limit = takeoff_speed_limit();
	convoi_t *cnv = real_convoy();
	const sint32 speed = cnv ? cnv->get_akt_speed() : 0;
	const sint64 ri = next_route_index;
	sint32 new_limit = taxi_limit;
	sint32 new_friction = 16;

	switch(state) {
		case departing: {
			flight_height = 0;
			desired_height = (sint16)g;
			// Friction falls along the runway: 28 at the take-off index, then 9, 5 and 4.
			const sint64 divisor = 2 * (ri - (sint64)takeoff_index) + 1;
			new_friction = divisor >= 1 && divisor <= 28 ? (sint32)(28 / divisor) : 1;
			const weg_t *left = lookup(get_pos()) ? lookup(get_pos())->get_weg(air_wt) : nullptr;
			const bool on_runway = is_runway(left);
			// The aircraft keeps rolling while it is on a runway, is not at its far end and has
			// not passed the take-off speed. Otherwise it lifts off, at the far end even when it
			// is slower.
			if(on_runway && ((sint64)takeoff_index >= ri - 1 || !ribi_t::is_single(left->get_ribi_unmasked()))
				&& speed <= landing_limit) {
				new_limit = SPEED_UNLIMITED;
			}
			else {
				state = flying;
				// Once in the air the departure runway is given back, so that others can use it.
				block_reserver(takeoff_index, touchdown_index - 1, false);
				// Keeps the height above level 0 the same although the ground below changes:
				// leaving ground at 16 for ground at 0 gives 16.
				flight_height = (sint16)(g - n);
				desired_height = (sint16)(g + 3 * H);
				new_limit = SPEED_UNLIMITED;
				new_friction = 1;
			}
			break;
		}
		case flying: {
			const sint32 h = towards(flight_height + g, desired_height, H);
			flight_height = (sint16)(h - n);
			// Keeps the desired height between 2 and 5 steps above the ground ahead. With a step
			// of 16, a desired height of 48 over ground at 32 leaves just 16, so it rises to 80.
			if(desired_height - n > 5 * H) {
				desired_height = (sint16)(desired_height - 2 * H);
			}
			else if(desired_height - n < 2 * H) {
				desired_height = (sint16)(desired_height + 2 * H);
			}
			new_limit = SPEED_UNLIMITED;
			new_friction = 0;
			break;
		}
		case landing: {
			new_limit = landing_limit;
			new_friction = 8;
			const sint32 h = towards(flight_height + g, desired_height, H);
			const route_t *route = cnv ? cnv->get_route() : nullptr;
			if((sint64)touchdown_index > ri) {
				const sint32 t = route && touchdown_index < route->get_count() ? H * route->at(touchdown_index).z : n;
				// The glide path drops by one step per tile: with a step of 16 and a runway at 0,
				// it is 32 three tiles before the touchdown and 0 one tile before it.
				const sint64 glide = t + ((sint64)touchdown_index - ri - 1) * H;
				// Too low for the runway: aim one step above it first.
				if(t + H > h) {
					desired_height = (sint16)(t + H);
				}
				else if(h + n - g > glide) {
					desired_height = (sint16)glide;
				}
			}
			else {
				desired_height = (sint16)n;
				// Braking starts only when the wheels are on the ground.
				if(h == n) {
					if(speed > taxi_limit) {
						const sint64 d = (sint64)stop_search_index - ri;
						// The limit shrinks with the tiles left. With a taxi limit of 768 and a
						// landing limit of 3840 it is 3840 at three tiles, 3072 at two and 768 at
						// one.
						new_limit = (sint32)std::min<sint64>(landing_limit, (sint64)taxi_limit * d * d);
						const sint64 near = std::max<sint64>(0, 6 - d);
						// Friction grows over the last six tiles, between 8 and a twelfth of the
						// top speed: three tiles before the end it is 4 * 9 + 8 = 44 if the top
						// speed is 900.
						new_friction = (sint32)std::max<sint64>(8, std::min<sint64>(top / 12, 4 * near * near + 8));
					}
					else {
						new_limit = taxi_limit;
						new_friction = 16;
					}
				}
			}
			flight_height = (sint16)(h - n);
			break;
		}
		case circling:
			new_limit = landing_limit;
			// Circling holds the height above level 0, whatever the ground below does.
			flight_height = (sint16)(flight_height + g - n);
			new_friction = 4;
			break;
		default:
			new_limit = taxi_limit;
			flight_height = 0;
			desired_height = (sint16)n;
			new_friction = 16;
			break;
	}

	vehicle_t::hop(gr);
	// Set after the base call, so that these values are the ones that remain.
	way_speed_limit = new_limit;
	friction = (sint16)new_friction;
	if(cnv) {
		cnv->recalc_weights = true;
	}
}


void air_vehicle_t::enter_tile(grund_t *gr)
{
	vehicle_base_t::enter_tile(gr);
	// Flying over a way is no use of it, so traffic is booked only on the ground.
	if(is_flying() || gr == nullptr) {
		return;
	}
	if(weg_t *w = gr->get_weg(air_wt)) {
		w->book(cargo_amount, WAY_STAT_FREIGHT);
		if(leading) {
			w->book(1, WAY_STAT_CONVOYS);
		}
	}
}


void air_vehicle_t::set_convoi(convoi_t *c)
{
	dbg->message("aircraft_t::set_convoi()", "%p", (void *)c);
	// The old convoy's reservations are given back while convoy still points to it, because
	// block_reserver finds the route and the handle through that pointer.
	if(leading) {
		if(convoi_t *old = real_convoy()) {
			const route_t *r = old->get_route();
			if(target_stop.is_bound()) {
				if(!r->empty()) {
					if(grund_t *gr = lookup(r->back())) {
						target_stop->unreserve_position(gr, old->self_handle());
					}
				}
				target_stop = halthandle_t();
			}
			if(r->get_count() >= 2) {
				const sint64 ri = next_route_index;
				// The position on the route tells which runway is held: the departure runway from
				// the take-off on until the aircraft flies, the landing runway from just before
				// the touchdown until it taxies.
				if((sint64)takeoff_index <= ri && ri < (sint64)touchdown_index - 4 && state != flying) {
					block_reserver(takeoff_index, takeoff_index + 100, false);
				}
				else if(ri >= (sint64)touchdown_index - 1 && state != taxiing) {
					block_reserver(touchdown_index, stop_search_index + 1, false);
				}
			}
		}
	}
	if(c == nullptr) {
		convoy = nullptr;
		return;
	}
	// Must be read before the base call sets the new convoy. The marker value 1 counts as a convoy
	// here.
	const bool had_convoy = convoy != nullptr;
	vehicle_t::set_convoi(c);
	if(!leading) {
		return;
	}
	const route_t *r = c->get_route();
	if(had_convoy && !r->empty()) {
		// A loaded aircraft that held a target stop takes it again.
		target_stop = haltestelle_t::get_halt(r->back(), get_owner());
		if(target_stop.is_bound()) {
			if(grund_t *gr = lookup(r->back())) {
				target_stop->reserve_position(gr, c->self_handle());
			}
		}
	}
	const grund_t *here = lookup(get_pos());
	if(here && here->get_weg(air_wt)) {
		const sint64 ri = next_route_index;
		if((sint64)takeoff_index <= ri && ri < (sint64)touchdown_index - 21 && state != flying) {
			block_reserver(takeoff_index, takeoff_index + 100, true);
		}
		else if(ri >= (sint64)touchdown_index - 1 && state != taxiing) {
			block_reserver(touchdown_index, stop_search_index + 1, true);
		}
	}
}


// --- drawing ---------------------------------------------------------------------

image_id air_vehicle_t::get_image() const
{
	// In the air the normal drawing gets no image; display_after draws the aircraft at its height
	// and the outline stands in on the ground.
	return is_flying() ? NO_IMAGE : image;
}


image_id air_vehicle_t::get_outline_image() const
{
	return is_flying() ? image : NO_IMAGE;
}


uint32 air_vehicle_t::get_outline_colour() const
{
	// Index 240 is black in the daylight table.
	return is_flying() ? ((uint32)specialcolormap_all_day[240] | OUTLINE_FLAGS) : 0;
}


const char *air_vehicle_t::is_deletable(const player_t *)
{
	return is_flying() ? nullptr : "Fahrzeuge koennen so nicht entfernt werden";
}


sint32 air_vehicle_t::drawn_height() const
{
	const sint32 H = height_step();
	sint32 h = flight_height;
	const sint32 a = desired_height - H * get_pos().z;
	// Spreads the height step of one tile over the movement within it: with a step of 16,
	// step_in_tile 128 adds or takes 8, so the aircraft does not jump between tiles.
	const sint32 climb = ((sint32)step_in_tile * H) >> 8;
	if(h < a) {
		h += climb;
	}
	else if(h > a) {
		h -= climb;
	}
	return h;
}


bool air_vehicle_t::hidden_underground() const
{
	const sint32 H = height_step();
	// Turns the flight height into map levels and compares it with the level of the underground
	// view: 48 at a step of 16 above level 0 gives 2, which is hidden when the view is at level 1.
	return H > 0 && flight_height / H + get_pos().z - 1 > grund_t::underground_level;
}


sint32 air_vehicle_t::slope_offset_after() const
{
	const sint32 H = height_step();
	const sint32 s = step_in_tile;
	const sint32 v = (-H) * (get_height_end() * s + get_height_start() * (256 - s));
	// Weighs the heights at both ends of the tile by the position and halves the result. With a
	// step of 16, from 0 to 1 at the middle, v is -2048 and the result -4; the cast to sint8
	// brings back the sign lost in the unsigned shift.
	return (sint8)((uint32)v >> 9);
}


sint32 air_vehicle_t::slope_offset_overlay() const
{
	const sint32 H = height_step();
	const sint32 s = step_in_tile;
	const sint32 v = H * (get_height_end() * s + get_height_start() * (256 - s));
	// The minus applies before the right shift; the same example gives -4 here too.
	return -(sint32)((uint32)v << 7) >> 16;
}


void air_vehicle_t::display_after(int xpos, int ypos, sint8 clip_num) const
{
	if(image == NO_IMAGE || !is_flying() || hidden_underground()) {
		return;
	}
	const sint32 h = drawn_height();
	const sint32 o = slope_offset_after();
	const sint16 raster = current_tile_raster_width;
	// Offsets are in 64ths of the tile width: at a raster of 128, a height of 48 with the other
	// offsets at 0 moves the image up by 100 pixels.
	int y = ypos + (((get_yoff() - 2 - h - o) * raster) >> 6);
	int x = xpos + ((get_xoff() * raster) >> 6);
	get_screen_offset(x, y, raster);
	display_swap_clip_wh(clip_num);
	display_color(image, (sint16)x, (sint16)y, (sint8)get_owner_nr(), true, true, clip_num);
	display_swap_clip_wh(clip_num);
}


void air_vehicle_t::display_overlay(int xpos, int ypos) const
{
	if(!is_flying()) {
		vehicle_t::display_overlay(xpos, ypos);
		return;
	}
	if(image == NO_IMAGE || hidden_underground()) {
		return;
	}
	const sint32 h = drawn_height();
	const sint32 o = slope_offset_overlay();
	const sint16 raster = current_tile_raster_width;
	// Lifts the overlay along with the aircraft, using the height interpolated within the tile.
	vehicle_t::display_overlay(xpos, ypos - (((h - 2 - o) * raster) >> 6));
}
