// The convoy on its way: the state machine stepped by the world, starting
// and routing, driving from tile to tile, waiting for clearance, arriving,
// entering a depot, and the acceleration, speed and running costs.

#include "kelconvoi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "keldepot.h"
#include "ifc/window_services.h"
#include "kelplan.h"
#include "kelworld.h"
#include "bauer/goods_manager.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/crossing_logic.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "display/viewport.h"
#include "descriptor/goods_desc.h"
#include "descriptor/vehicle_desc.h"
#include "descriptor/way_desc.h"
#include "descriptor/way_obj_desc.h"
#include "obj/crossing.h"
#include "obj/roadsign.h"
#include "obj/wayobj.h"
#include "player/kelplay.h"
#include "vehicle/road_vehicle.h"
#include "utils/cbuffer.h"
#include "utils/kelassert.h"
#include "utils/kelstring.h"
#include "utils/log.h"
#include "utils/palette.h"
#include "tpl/vector_tpl.h"
#include "vehicle/vehicle.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kelintr.h"
#include "kelmesg.h"
#include "keldepot.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"

namespace {

// Stands for no braking limit: calc_brake_speed() hands it out so that std::min() with speed_limit
// picks the speed limit.
constexpr sint32 UNLIMITED = 0x7FFFFFFF;

// Internal speed to km/h, the reverse of internal_limit(): 1024 gives 5151 / 64 = 80. The added 31
// makes up for limits cut down on the way in: 1 km/h is stored as 12, and (60 + 31) / 64 is 1
// again. The product is taken in 64 bits so that a high speed cannot overflow it.
sint32 speed_to_kmh(sint32 speed)
{
	return (sint32)(((sint64)speed * 5 + 31) / 64);
}

// Yields null without a world as well as for a position without ground, so one test at the caller
// covers both.
grund_t *lookup(const koord3d &k)
{
	return karte_t::world ? karte_t::world->lookup(k) : nullptr;
}

// The magic numbers of a convoy's window and detail window, plus its id.
constexpr ptrdiff_t CONVOI_WINDOW_MAGIC = 193;
// Lies 65536 above CONVOI_WINDOW_MAGIC, so for ids below 65536 the two kinds of window never share
// a number.
constexpr ptrdiff_t CONVOI_DETAIL_MAGIC = 65729;

depot_t *find_depot(const grund_t *gr)
{
	return gr ? gr->get_depot() : nullptr;
}

// The tiles a convoy has to pass one after the other at the smallest steps:
// 16 per length unit on a straight, fewer on a diagonal.
uint32 length_step(const grund_t *gr, waytype_t wt)
{
	// A missing tile counts as a diagonal. The multiplier is raised to at least 1 to avoid
	// dividing by zero; with 1024 a diagonal would count 8 instead of 16.
	if(gr && (ribi_t::flags[gr->get_weg_ribi_unmasked(wt) & ribi_t::all] & (ribi_t::straight_ns | ribi_t::straight_ew))) {
		return 16;
	}
	return 8192u / std::max<uint32>(1, vehicle_base_t::diagonal_multiplier);
}

// How long step() leaves a state alone after handling it: at least the
// value, or exactly it where the flag says so.
struct lock_rule_t { sint32 value; bool exact; };
// Indexed by the state number, so its order must match state_names. step() looks up the state the
// convoy has after handling, not the one it came in with.
constexpr lock_rule_t wait_lock_rule[convoi_t::MAX_STATES] = {
	{ 25000, false }, // INITIAL
	{ 25000, false }, // EDIT_SCHEDULE
	{ 500, false },   // ROUTING_1
	{ 0, false },     // 3
	{ 0, false },     // 4
	{ 25000, false }, // NO_ROUTE
	{ 0, false },     // DRIVING
	{ 0, false },     // LOADING: loading decides
	{ 500, false },   // WAITING_FOR_CLEARANCE
	{ 2500, true },   // WAITING_FOR_CLEARANCE_ONE_MONTH
	{ 500, false },   // CAN_START
	{ 2500, true },   // CAN_START_ONE_MONTH
	{ 0, false },     // SELF_DESTRUCT
	{ 2500, true },   // WAITING_FOR_CLEARANCE_TWO_MONTHS
	{ 2500, true },   // CAN_START_TWO_MONTHS
	{ 0, false },     // LEAVING_DEPOT
	{ 0, true },      // ENTERING_DEPOT
};

// The next entry, round to the first; an empty schedule stays as it is.
void advance_schedule(schedule_t *s)
{
	// Adding 1u widens the sum beyond 8 bits before the modulo. With three entries, stop 2 leads
	// back to 0; the count test keeps the modulo from dividing by zero.
	if(s && s->get_count() > 0) {
		s->set_current_stop((uint8)((s->get_current_stop() + 1u) % s->get_count()));
	}
}

// Braking before a stop: the target speed by tiles left to the braking point.
constexpr sint32 brake_speed_countdown[4] = { 320, 640, 1280, 2560 };

}


// --- state machine ----------------------------------------------------------

const char *const convoi_t::state_names[MAX_STATES] = {
	"INITIAL",
	"EDIT_SCHEDULE",
	"ROUTING_1",
	"",
	"",
	"NO_ROUTE",
	"DRIVING",
	"LOADING",
	"WAITING_FOR_CLEARANCE",
	"WAITING_FOR_CLEARANCE_ONE_MONTH",
	"CAN_START",
	"CAN_START_ONE_MONTH",
	"SELF_DESTRUCT",
	"WAITING_FOR_CLEARANCE_TWO_MONTHS",
	"CAN_START_TWO_MONTHS",
	"LEAVING_DEPOT",
	"ENTERING_DEPOT"
};


void convoi_t::smoke_rule(uint32 delta_t)
{
	// Every half second each vehicle may give off a puff.
	smoke_timer += (sint32)delta_t;
	// The timer restarts at zero instead of keeping the remainder, so one long time step gives a
	// single puff and not several in a row.
	if(smoke_timer > 500) {
		smoke_timer = 0;
		for(uint8 i = 0; i < anz_vehikel; i++) {
			vehicle[i]->make_smoke();
		}
	}
}


// Moves the convoy by the time passed. The front vehicle drives first and reports how far it came;
// the others then drive exactly that far, which keeps the gaps between them. SYNC_REMOVE is
// returned once the state is INITIAL.
sync_result convoi_t::sync_step(uint32 delta_t)
{
	// The lock is counted down here, while step() merely tests it. A convoy that gets no
	// sync_step() calls therefore keeps its lock.
	wait_lock -= (sint32)delta_t;
	if(wait_lock > 0) {
		return SYNC_OK;
	}
	// A lock that ran below zero is set back, so the overrun does not shorten the next lock.
	wait_lock = 0;

	if((uint32)state >= MAX_STATES) {
		dbg->fatal("convoi_t::sync_step()", "Wrong state %d!\n", (int)state);
	}
	if(state == INITIAL) {
		return SYNC_REMOVE;
	}
	if(anz_vehikel == 0) {
		// Nothing to move; a convoy without vehicles only waits for its end.
		return SYNC_OK;
	}

	if(state == DRIVING) {
		calc_acceleration(delta_t);
		// The distance owed grows by speed times time. It is clamped at zero before the cast
		// below, since a negative value would turn into a huge unsigned distance.
		sp_soll += akt_speed * (sint32)delta_t;
		const uint32 d = vehicle[0]->do_drive((uint32)std::max<sint32>(0, sp_soll));
		// The state is read again because driving may have changed it: INITIAL is what
		// betrete_depot() leaves behind, and then the other vehicles must not be driven on.
		if(state == INITIAL) {
			return SYNC_REMOVE;
		}
		for(uint8 i = 1; i < anz_vehikel; i++) {
			vehicle[i]->do_drive(d);
		}
		// Only the part below 4096 is carried over: 10000 owed and 8192 driven leaves 1808. If the
		// front vehicle did not move, the mask drops the whole steps too, so a blocked convoy
		// saves up no distance to leap ahead with later.
		sp_soll = (sint32)(((sint64)sp_soll - (sint64)d) & 4095);
		smoke_rule(delta_t);
		return SYNC_OK;
	}

	if(state == LEAVING_DEPOT) {
		// A convoy pulling out of its depot never crawls.
		akt_speed_soll = std::max<sint32>(akt_speed_soll, 384);
		calc_acceleration(delta_t);
		sp_soll += akt_speed * (sint32)delta_t;
		// Out of a depot the convoy advances in single steps of 4096, because after each one
		// another vehicle may have to join in.
		while(sp_soll >= 4096) {
			const uint32 d = vehicle[0]->do_drive(4096);
			steps_driven++;
			// Sixteen steps of 4096 make 65536, the distance vorfahren() counts per length unit.
			// Dividing by 16 thus turns the steps into the length that is already outside.
			const uint8 k = get_vehicle_at_length((uint16)(steps_driven / 16));
			if(state == INITIAL) {
				return SYNC_REMOVE;
			}
			if(state == ROUTING_1) {
				break;
			}
			// The test on k must come before the loop below, which runs up to and including k and
			// would otherwise reach past the last vehicle. Leaving on d == 0 also keeps the while
			// loop from turning forever, as sp_soll would no longer shrink. A steps_driven of -1
			// means that no depot exit is under way.
			if(d == 0 || k == anz_vehikel) {
				steps_driven = -1;
				state = DRIVING;
				return SYNC_OK;
			}
			// The vehicles behind k still stand in the depot.
			for(uint8 i = 1; i <= k; i++) {
				vehicle[i]->do_drive(d);
			}
			sp_soll -= (sint32)d;
		}
		smoke_rule(delta_t);
		return SYNC_OK;
	}
	return SYNC_OK;
}


// Ends a pass in either role. The old count is kept first because refresh() compares it with zero
// to see whether anything changed; a convoy that was not passing redraws nothing.
void convoi_t::reset_passing()
{
	passing_tiles_before = passing_tiles;
	passing_tiles = 0;
	passing_change = 0;
	refresh(passing_tiles_before, 0);
}


void convoi_t::passing_rule(bool loading)
{
	const grund_t *gr = lookup(get_pos());
	const strasse_t *road = gr ? static_cast<const strasse_t *>(gr->get_weg(road_wt)) : nullptr;
	if(road == nullptr) {
		return;
	}
	const sint8 mode = (sint8)road->get_overtaking_mode();
	// A loading convoy ends its pass on a road of any mode except -1 and 4. A waiting one keeps it
	// on mode 0 too, and ends it only on modes above 0 other than 4.
	const bool ends = loading ? (mode != -1 && mode != 4) : (mode > 0 && mode != 4);
	if(ends) {
		reset_passing();
	}
}


void convoi_t::release_rail_tile(const vehicle_t *v)
{
	const grund_t *gr = lookup(v->get_pos());
	if(gr == nullptr) {
		return;
	}
	// The cast filters out ways that are not tracks, so this may be called for a vehicle of any
	// waytype. The way is handed its own current holder, so the call does not depend on this
	// convoy being the one that reserved the tile.
	if(schiene_t *sch = dynamic_cast<schiene_t *>(gr->get_weg(v->get_waytype()))) {
		sch->unreserve(sch->get_reserved_convoi());
	}
}


// One attempt to get moving, shared by the clearance and start states of step(). If the front
// vehicle may not enter the next tile, the state stays and step() tries again after the lock has
// run out.
void convoi_t::step_waiting(bool can_start)
{
	// Stays negative unless can_enter_tile() sets a speed; a negative value leaves akt_speed alone
	// further down.
	sint32 restart_speed = -1;
	if(vehicle[0]->can_enter_tile(restart_speed, 0)) {
		// A steps_driven of zero or more was left by the depot branch of vorfahren(): vehicles
		// still have to be let out one by one. Going straight to DRIVING would move all of them at
		// once.
		state = steps_driven >= 0 ? LEAVING_DEPOT : DRIVING;
		if(can_start) {
			const grund_t *gr = lookup(vehicle[0]->get_pos());
			if(gr && gr->is_halt() && gr->get_halt().is_bound() && gr->get_halt()->get_owner() == owner) {
				vehicle[0]->play_sound();
			}
		}
	}
	else if(can_start && steps_driven == 0) {
		// Just pulling out of a depot and already stuck: the track behind
		// must not stay blocked.
		release_rail_tile(vehicle[0]);
	}
	if(restart_speed >= 0) {
		akt_speed = restart_speed;
	}
	if(get_waytype() == road_wt) {
		// Evaluated after the attempt above, since that may have changed the state. Passing ends
		// when the road convoy is still held up.
		const bool still_waiting = can_start ? (state == CAN_START || state == CAN_START_ONE_MONTH) : state != DRIVING;
		if(still_waiting) {
			passing_rule(false);
		}
	}
}


// The slow half of the state machine: it decides on routes, loading and starts, while sync_step()
// does the moving. One state is handled per call, then the table sets how long the convoy is left
// alone.
void convoi_t::step()
{
	if(wait_lock > 0) {
		return;
	}
	if(line_update_pending.is_bound()) {
		check_pending_updates();
	}

	// Every state that moves, routes or waits asks the front vehicle; a
	// convoy without vehicles (one may stand in a depot) only ends itself.
	const bool has_vehicles = anz_vehikel > 0 && vehicle[0] != nullptr;

	switch(state) {
		case EDIT_SCHEDULE: {
			// The schedule is still open for editing, so the convoy stands still and looks again
			// after the lock.
			if(schedule == nullptr || !schedule->is_editing_finished()) {
				break;
			}
			if(!has_vehicles || !set_schedule(schedule)) {
				break;
			}
			// The waypoint noted for the old plan no longer holds; drive_to() sets a new one if
			// the next target is a waypoint.
			schedule_target = koord3d::invalid;
			if(schedule->empty()) {
				state = NO_ROUTE;
				if(owner) {
					owner->report_vehicle_problem(self, koord3d::invalid);
				}
				break;
			}
			const koord3d pos = get_pos();
			const halthandle_t here = haltestelle_t::get_halt(pos, owner);
			bool resumed = false;
			// The convoy already stands at the halt it is meant to go to. It may go on without a
			// fresh search: without a route it asks for one, and with a route ending at this halt
			// it loads if it has reached the last tile, or drives the remaining tiles.
			if(here.is_bound() && here == haltestelle_t::get_halt(schedule->get_current_entry().pos, owner)) {
				if(route.empty()) {
					if(drive_to()) {
						state = DRIVING;
						resumed = true;
					}
				}
				else if(haltestelle_t::get_halt(route.back(), owner) == here) {
					state = pos == route.back() ? LOADING : DRIVING;
					resumed = true;
				}
			}
			if(!resumed) {
				// A depot counts as reached only when the convoy stands exactly on the current
				// entry. Otherwise the edited schedule is routed anew.
				depot_t *dep = pos == schedule->get_current_entry().pos ? find_depot(lookup(pos)) : nullptr;
				if(dep) {
					betrete_depot(dep);
				}
				else {
					state = ROUTING_1;
				}
			}
			break;
		}

		case ROUTING_1: {
			if(!has_vehicles) {
				break;
			}
			if(schedule == nullptr || schedule->empty()) {
				state = NO_ROUTE;
				if(owner) {
					owner->report_vehicle_problem(self, koord3d::invalid);
				}
				break;
			}
			KEL_ASSERT(schedule->get_current_stop() < schedule->get_count(), "schedule->get_current_stop()<schedule->get_count()");
			// Standing on the target already, the convoy must move on to the next entry first, or
			// drive_to() would plan a route to its own tile.
			if(vehicle[0]->get_pos() == schedule->get_current_entry().pos) {
				advance_schedule(schedule);
			}
			drive_to();
			// A new top speed is reported here, between two journeys, and not from
			// calc_acceleration(), which merely notes speed and place.
			if(karte_t::world && max_record_speed > karte_t::world->get_record_speed(vehicle[0]->get_waytype())) {
				karte_t::world->notify_record(self, max_record_speed, max_record_pos);
			}
			break;
		}

		case NO_ROUTE:
			// Retries the search. A failure leaves the state at NO_ROUTE with a lock of 25000, so
			// an unreachable target costs one search per lock period.
			if(has_vehicles && schedule && !schedule->empty()) {
				drive_to();
			}
			break;

		case LOADING:
			if(has_vehicles) {
				laden();
				passing_rule(true);
			}
			break;

		case WAITING_FOR_CLEARANCE:
		case WAITING_FOR_CLEARANCE_ONE_MONTH:
		case WAITING_FOR_CLEARANCE_TWO_MONTHS:
			if(has_vehicles) {
				step_waiting(false);
			}
			break;

		case CAN_START:
		case CAN_START_ONE_MONTH:
		case CAN_START_TWO_MONTHS:
			if(has_vehicles) {
				step_waiting(true);
			}
			break;

		case SELF_DESTRUCT:
			if(karte_t::world) {
				karte_t::world->set_dirty();
			}
			destroy();
			// Leaves at once: after destroy() no member of the convoy may be touched, not even the
			// lock below.
			return;

		default:
			break;
	}

	if((uint32)state < MAX_STATES) {
		const lock_rule_t &rule = wait_lock_rule[state];
		// An inexact rule can only lengthen a lock set during handling: drive_to() ending in
		// CAN_START leaves 0, which becomes 500. An exact one replaces it either way.
		wait_lock = rule.exact ? rule.value : std::max(wait_lock, rule.value);
	}
	// A convoy that entered a depot during this call is taken off the sync list here; one that
	// does so while driving is removed by the return value of sync_step().
	if(state == INITIAL && karte_t::world) {
		karte_t::world->get_sync_list_main().remove(this);
	}
}


// Puts a convoy from the depot on its way. It merely prepares the front vehicle, flags, values and
// weights; the next step() finds the state ROUTING_1 and calls drive_to().
void convoi_t::start()
{
	if(state != INITIAL && state != ROUTING_1) {
		dbg->warning("convoi_t::start()", "called with state=%s\n", (uint32)state < MAX_STATES ? state_names[state] : "?");
		return;
	}
	if(anz_vehikel == 0 || vehicle[0] == nullptr) {
		dbg->warning("convoi_t::start()", "convoy %d has no vehicles", (int)self.get_id());
		return;
	}

	// Without a usable route the depot is where the front vehicle stands. With one it is the first
	// tile of the route, and the vehicle is moved there; its image is marked dirty before the
	// move, while the old position is still known.
	if(route.get_count() < 2) {
		home_depot = vehicle[0]->get_pos();
	}
	else {
		home_depot = route.front();
		if(vehicle[0]->get_pos() != home_depot) {
			vehicle[0]->mark_image_dirty(vehicle[0]->get_image(), 0);
			vehicle[0]->set_pos(home_depot);
		}
	}
	grund_t *gr = lookup(home_depot);
	if(gr == nullptr) {
		dbg->fatal("convoi_t::start()", "assertion \"gr\" failed");
	}
	// The front vehicle alone goes onto the tile for now. vorfahren() takes it off again and then
	// lets every vehicle enter in order.
	gr->obj_add(vehicle[0]);

	// ROUTING_1 is accepted above as well, so the convoy may already be on the list and must not
	// be added twice.
	if(karte_t::world && !karte_t::world->get_sync_list_main().is_contained(this)) {
		karte_t::world->get_sync_list_main().add(this);
	}
	// With no former direction, the test for turning back in can_go_alte_richtung() cannot hit.
	alte_richtung = ribi_t::none;
	no_load = false;
	state = ROUTING_1;

	sint64 value_drop = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		vehicle_t *v = vehicle[i];
		v->set_leading(false);
		v->set_last(false);
		// The value is taken before and after set_has_run(), so the owner's assets change by
		// exactly the difference: from 1000 to 850 books -150.
		const sint64 before = v->calc_sale_value();
		v->set_has_run(true);
		value_drop += v->calc_sale_value() - before;
		v->clear_flag(obj_t::not_on_map);
	}
	if(owner && value_drop != 0) {
		owner->update_assets(value_drop, schedule ? schedule->get_waytype() : get_waytype());
	}
	// Set after the loop has cleared both marks everywhere. A single vehicle becomes leading and
	// last at once.
	vehicle[0]->set_leading(true);
	vehicle[anz_vehikel - 1]->set_last(true);

	calc_loading();
	loading_limit = 0;
	// Makes the next calc_acceleration() sum the weights again before it computes a force.
	recalc_weights = true;
	calc_speedbonus_kmh();
	maxspeed_average_count = 0;
	if(line.is_bound()) {
		// A convoy joins its line's goods only once out of the depot; the
		// line tells the routing when its goods change.
		line->recalc_catg_index();
	}
	else if(karte_t::world) {
		karte_t::world->set_schedule_counter();
	}
	wait_lock = 0;
	dbg->message("convoi_t::start()", "Convoi %s wechselt von INITIAL nach ROUTING_1", name);
}


// Tells whether a target is driven through without a stop. For aircraft, ground without an air way
// counts as such and a depot does not; otherwise a place is a waypoint if the owner has no halt
// there.
bool convoi_t::is_waypoint(koord3d pos) const
{
	if(get_waytype() == air_wt) {
		const planquadrat_t *plan = karte_t::world ? karte_t::world->access(pos.get_2d()) : nullptr;
		const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
		if(gr == nullptr || !gr->hat_weg(air_wt)) {
			return true;
		}
		if(find_depot(gr)) {
			return false;
		}
	}
	return !haltestelle_t::get_halt(pos, owner).is_bound();
}


// Plans the route to the current schedule entry and on through waypoints until a halt ends it,
// then lets vorfahren() set off. Returns false if there is no vehicle, schedule or route; in the
// last case the state is NO_ROUTE.
bool convoi_t::drive_to()
{
	if(anz_vehikel == 0 || vehicle[0] == nullptr || schedule == nullptr) {
		return false;
	}
	vehicle_t *front_v = vehicle[0];
	const waytype_t wt = front_v->get_waytype();

	// Tracks this convoy still holds behind its vehicles are let go, and
	// the junction quarters of a road convoy.
	if(road_vehicle_t *rv = wt == road_wt ? dynamic_cast<road_vehicle_t *>(front_v) : nullptr) {
		rv->unreserve_all_tiles();
	}
	if(wt != road_wt && wt != water_wt && wt != air_wt && anz_vehikel >= 2) {
		for(uint8 i = 1; i < anz_vehikel; i++) {
			// The tiles strictly between two neighbouring vehicles: with this one at route index 5
			// and the one ahead at 9, tiles 5 to 7 are let go. The arithmetic is signed because
			// index 0 gives -1. It must run before calc_route() below replaces the route these
			// indices refer to.
			const sint32 before = (sint32)vehicle[i - 1]->get_route_index() - 1;
			const sint32 end = std::min<sint32>((sint32)route.get_count(), before);
			for(sint32 j = vehicle[i]->get_route_index(); j < end; j++) {
				const grund_t *gr = lookup(route.at((uint32)j));
				if(schiene_t *sch = gr ? dynamic_cast<schiene_t *>(gr->get_weg(wt)) : nullptr) {
					sch->unreserve(self);
				}
			}
		}
	}

	koord3d start_pos = front_v->get_pos();
	koord3d target = schedule->get_current_entry().pos;
	const halthandle_t halt_here = haltestelle_t::get_halt(start_pos, owner);
	if(start_pos == target && halt_here.is_bound()) {
		// Start behind the far end of the platform, not in its middle.
		bool found = false;
		for(uint32 i = 0; i < route.get_count(); i++) {
			if(!found) {
				found = route.at(i) == start_pos;
				continue;
			}
			if(haltestelle_t::get_halt(route.at(i), owner) != halt_here) {
				break;
			}
			// Uses the old route to follow the platform: standing on tile 5 of a halt covering
			// tiles 4 to 7, the search starts from 7.
			start_pos = route.at(i);
		}
	}

	// No way to `where`: the convoy waits, and tells its owner once.
	auto no_route = [this](koord3d where) {
		// step() comes back here on each retry, so the owner is told only on the change into
		// NO_ROUTE.
		if(state != NO_ROUTE) {
			state = NO_ROUTE;
			if(owner) {
				owner->report_vehicle_problem(self, where);
			}
		}
		wait_lock = 25000;
	};
	const sint32 max_kmh = speed_to_kmh(min_top_speed);
	if(!front_v->calc_route(start_pos, target, max_kmh, &route)) {
		no_route(target);
		return false;
	}

	bool ok = true;
	// Ships get no legs added; they are routed to one entry at a time.
	if(wt != water_wt) {
		// The loop below moves the current stop to look ahead. It must be put back afterwards, or
		// the convoy would skip its waypoints in the schedule.
		const uint8 remembered = schedule->get_current_stop();
		if(is_waypoint(target)) {
			schedule_target = target;
		}
		while(is_waypoint(target)) {
			advance_schedule(schedule);
			const koord3d next = schedule->get_current_entry().pos;
			// Once round the whole schedule without meeting a halt; without this a plan made of
			// waypoints alone would never end the loop.
			if(schedule->get_current_stop() == remembered) {
				break;
			}
			route_t leg;
			if(!front_v->calc_route(target, next, max_kmh, &leg)) {
				// A failed later leg is no failure as long as there is something to drive: the
				// convoy goes as far as the route reaches and searches again from there.
				if(route.get_count() < 2) {
					no_route(next);
					ok = false;
				}
				break;
			}
			if(leg.get_count() < 2) {
				// Two entries on one tile: nothing to append, go on.
				target = next;
				continue;
			}
			// Tile 1 of the leg is tested, since tile 0 is the end of the route planned so far and
			// would match regardless. Aircraft may cross their own path.
			if(wt != air_wt && route.get_route().is_contained(leg.at(1))) {
				// The leg runs back over the planned route: it would loop.
				break;
			}
			route.append(&leg);
			target = next;
		}
		schedule->set_current_stop(remembered);
		schedule->make_current_stop_valid();
	}

	if(ok) {
		vorfahren();
	}
	return ok;
}


// Sets the convoy on the first tiles of the new route. It either leaves a depot, carries on from
// where it stands, or is placed anew at the start of the route; then it tries to start, or arrives
// at once if the route is too short.
void convoi_t::vorfahren()
{
	sp_soll = 0;
	// A count above zero is a pass this convoy is carrying out, which goes on over the new route.
	// Zero or a negative count, being passed, is reset.
	if(passing_tiles <= 0) {
		reset_passing();
	}
	recalc_brake_speed = true;
	recalc_weights = true;

	bool reserve = true;
	const grund_t *start_gr = route.empty() ? nullptr : lookup(route.front());
	if(start_gr && find_depot(start_gr)) {
		// Out of the depot: every vehicle onto the first tile, then half a
		// tile forward, with the front vehicle not yet leading, so that it
		// does not look ahead.
		for(uint8 i = 0; i < anz_vehikel; i++) {
			vehicle_t *v = vehicle[i];
			// Each vehicle gives up its old tile, crossing and track before it is given the new
			// position, since they are found through the old one.
			if(grund_t *gr = lookup(v->get_pos())) {
				gr->obj_remove(v);
				if(gr->has_two_ways() && !gr->hat_weg(tram_wt)) {
					if(crossing_t *cr = static_cast<crossing_t *>(gr->suche_obj(obj_t::crossing))) {
						if(cr->get_logic()) {
							cr->get_logic()->release_crossing(v);
						}
					}
				}
				release_rail_tile(v);
			}
			v->initialise_journey(0, true);
			grund_t *gr = lookup(v->get_pos());
			if(gr == nullptr) {
				dbg->fatal("convoi_t::vorfahren()", "assertion \"gr\" failed");
			}
			v->enter_tile(gr);
		}
		vehicle[0]->set_leading(false);
		vehicle[0]->set_smoke(false);
		// Marks the depot exit as begun; step_waiting() turns this into LEAVING_DEPOT and
		// sync_step() counts it up.
		steps_driven = 0;
		for(uint8 i = 0; i < anz_vehikel; i++) {
			// 524288 is 8 length units of 65536. The vehicles stay on top of each other and are
			// drawn apart later in sync_step().
			vehicle[i]->do_drive(524288);
		}
		vehicle[0]->set_leading(true);
		vehicle[0]->set_smoke(true);
		state = CAN_START;
	}
	else {
		bool try_start = false;
		// If the convoy can keep its place, nobody is moved. Otherwise everything below takes the
		// vehicles off and lines them up again.
		if(steps_driven <= 0 && can_go_alte_richtung()) {
			state = CAN_START;
			try_start = true;
		}
		else {
			const uint32 len = move_to(0);
			vehicle_t *last_v = vehicle[anz_vehikel - 1];
			const uint32 last_len = last_v->get_desc() ? last_v->get_desc()->get_length() : 0;
			uint32 extra = 1;
			const ribi_t::ribi dir = vehicle[0]->get_direction();
			if(dir == ribi_t::east || dir == ribi_t::south) {
				// With 16 units ahead of a last vehicle of length 8, the extra is 8; with 20 units
				// it is min(20 % 16 - 1, 8) = 3, so the front drives 23 units.
				extra = (len % 16 == 0) ? last_len : std::min<uint32>(len % 16 - 1, last_len);
			}
			// Not leading while it is pushed into place, so the front vehicle does not look ahead.
			vehicle[0]->set_leading(false);
			uint64 dist = (uint64)std::max<uint32>(1, len + extra) * 65536;
			bool reached = false;
			for(uint8 i = 0; i < anz_vehikel; i++) {
				vehicle_t *v = vehicle[i];
				v->set_smoke(false);
				// The distance is summed in 64 bits but do_drive() takes 32, so it is capped
				// rather than cut off.
				const uint32 want = (uint32)std::min<uint64>(dist, 0xFFFFFFFFu);
				const uint32 driven = v->do_drive(want);
				v->set_smoke(true);
				if(i == 0) {
					// The front vehicle came less far than asked, so the route ends within the
					// convoy's own length and the target counts as reached.
					reached = driven < want;
				}
				const uint64 vlen = (uint64)(v->get_desc() ? v->get_desc()->get_length() : 0) * 65536;
				if(vlen > dist) {
					break;
				}
				// Each vehicle drives less than the one before by that one's length: 24 units
				// driven by a vehicle of length 8 leaves 16 for the next. This lines them up
				// behind each other from a common start.
				dist = driven > vlen ? driven - vlen : 0;
			}
			vehicle[0]->set_leading(true);
			if(reached) {
				ziel_erreicht();
				reserve = false;
			}
			else {
				state = CAN_START;
				try_start = true;
			}
		}
		// One attempt right away. If the tile ahead is taken, the state stays CAN_START and step()
		// goes on trying.
		if(try_start) {
			sint32 restart_speed = -1;
			if(vehicle[0]->can_enter_tile(restart_speed, 0)) {
				const grund_t *first = route.empty() ? nullptr : lookup(route.front());
				if(first && first->is_halt() && first->get_halt().is_bound() && first->get_halt()->get_owner() == owner) {
					vehicle[0]->play_sound();
				}
				state = DRIVING;
			}
		}
	}

	if(reserve && get_waytype() != air_wt) {
		for(uint8 i = 0; i < anz_vehikel; i++) {
			const grund_t *gr = lookup(vehicle[i]->get_pos());
			schiene_t *sch = gr ? dynamic_cast<schiene_t *>(gr->get_weg(vehicle[i]->get_waytype())) : nullptr;
			if(sch == nullptr) {
				// The first vehicle not on a track ends the loop, so for road convoys and ships
				// nothing is reserved.
				break;
			}
			sch->reserve(self, ribi_t::none);
		}
	}
	wait_lock = 0;
	interrupt_check("convoi_t::vorfahren()");
}


// Puts every vehicle onto the route tile at this index and returns the length of all but the last
// one: three vehicles of length 8 give 16. vorfahren() needs that sum to know how far the front
// must drive.
uint32 convoi_t::move_to(uint16 index)
{
	steps_driven = -1;
	// An index past the route gives no tile; the vehicles are then initialised but enter nothing.
	grund_t *target_gr = (uint32)index < route.get_count() ? lookup(route.at(index)) : nullptr;
	uint32 length = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		vehicle_t *v = vehicle[i];
		if(lookup(v->get_pos())) {
			v->mark_image_dirty(v->get_image(), 0);
			v->leave_tile();
			release_rail_tile(v);
		}
		v->initialise_journey(index, true);
		if(target_gr) {
			v->enter_tile(target_gr);
		}
		if(i + 1 < anz_vehikel && v->get_desc()) {
			length += v->get_desc()->get_length();
		}
	}
	return length;
}


// Decides whether the convoy can follow the new route from where it stands, and if so hooks each
// vehicle onto it. On false the caller must place the convoy anew, as some vehicles and the route
// may already have been changed. Most early refusals also drop the speed to 8.
bool convoi_t::can_go_alte_richtung()
{
	if(route.get_count() < 2 || anz_vehikel == 0) {
		return false;
	}
	const koord3d first = route.front();
	// Looks two tiles ahead where the route allows, so that the direction covers a diagonal start
	// as well.
	const koord3d further = route.at(std::min<uint32>(2, route.get_count() - 1));
	const ribi_t::ribi dir = ribi_typ_intern((sint16)(further.x - first.x), (sint16)(further.y - first.y));
	if(alte_richtung & ribi_t::backwards[dir & ribi_t::all]) {
		akt_speed = 8;
		return false;
	}

	// The room the vehicles must span: 15 plus all lengths but the last, so three vehicles of
	// length 8 need 31. It is compared with the tiles they actually occupy; if those are too few,
	// the convoy is bunched up and has to be lined up again.
	uint32 needed = 15;
	for(uint8 i = 0; i + 1 < anz_vehikel; i++) {
		needed += vehicle[i]->get_desc() ? vehicle[i]->get_desc()->get_length() : 0;
	}
	uint32 available = 24;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		const vehicle_t *v = vehicle[i];
		const grund_t *gr = lookup(v->get_pos());
		const koord3d p = v->get_pos();
		const koord3d prev = i > 0 ? vehicle[i - 1]->get_pos() : p;
		const sint32 dx = std::abs((sint32)p.x - prev.x);
		const sint32 dy = std::abs((sint32)p.y - prev.y);
		// Neighbouring vehicles may be at most one tile apart on each axis; a larger gap or a
		// missing tile means the chain is broken.
		if(gr == nullptr || dx > 1 || dy > 1) {
			dbg->warning("convoi_t::go_alte_richtung()", "broken convoy (id %i) found => fixing!", (int)self.get_id());
			akt_speed = 8;
			return false;
		}
		const ribi_t::ribi ways = gr->get_weg_ribi_unmasked(v->get_waytype());
		if((ribi_t::flags[ways & ribi_t::all] & 6) && (ways & v->get_direction()) != v->get_direction()) {
			dbg->warning("convoi_t::go_alte_richtung()", "convoy with wrong vehicle directions (id %i) found => fixing!", (int)self.get_id());
			akt_speed = 8;
			return false;
		}
		if(i > 0 && p != prev) {
			// Vehicles sharing a tile add nothing. One straight tile between neighbours adds 16,
			// so with the base of 24 and 16 for the last tile the sum is 56.
			available += (uint32)(dx + dy) * length_step(lookup(prev), v->get_waytype());
		}
	}
	const vehicle_t *last_v = vehicle[anz_vehikel - 1];
	available += length_step(lookup(last_v->get_pos()), last_v->get_waytype());
	if((uint16)available < needed) {
		dbg->warning("convoi_t::go_alte_richtung()", "convoy too short (id %i) => fixing!", (int)self.get_id());
		akt_speed = 8;
		return false;
	}

	// With 31 needed, 31 / 16 + 4 = 5, so tiles 1 to 4 are checked. If one of them holds a vehicle
	// of this convoy, the route would lead it into itself.
	const uint32 look = std::min<uint32>(route.get_count(), needed / 16 + 4);
	for(uint32 r = 1; r < look; r++) {
		for(uint8 i = 0; i < anz_vehikel; i++) {
			if(vehicle[i]->get_pos() == route.at(r)) {
				akt_speed = 8;
				return false;
			}
		}
	}

	// A route that begins ahead of the front vehicle (at the far end of a
	// platform) cannot be joined in place: the convoy is placed anew.
	if(vehicle[0]->get_pos() != route.front() || find_depot(lookup(route.front()))) {
		return false;
	}

	for(uint8 i = 0; i < anz_vehikel; i++) {
		const koord3d p = vehicle[i]->get_pos();
		// The tiles under the vehicles further back are added to the route, because each vehicle
		// has to find its own position on it below.
		if(p != route.at(0) && p != route.at(1)) {
			route.insert(p);
		}
	}

	bool any_found = false;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		vehicle_t *v = vehicle[i];
		// Limits the search to the stretch the convoy can cover, 56 / 8 = 7 tiles, and to the last
		// index of the route.
		const uint32 limit = std::min<uint32>(available / 8, route.get_count() - 1);
		bool found = false;
		for(uint32 r = 0; r <= limit; r++) {
			if(route.at(r) != v->get_pos()) {
				continue;
			}
			found = true;
			if(r + 1 >= route.get_count()) {
				// No tile after it on the route to head for.
				return false;
			}
			v->initialise_journey((uint16)r, false);
			const koord3d from = route.at(r > 0 ? r - 1 : 0);
			const koord3d to = v->get_next_pos();
			const ribi_t::ribi d = ribi_typ_intern((sint16)(to.x - from.x), (sint16)(to.y - from.y));
			if(d != v->get_direction()) {
				// Only the front vehicle of a longer convoy may face another way than the route
				// does, and then not into a bend. For the others a new direction would make them
				// jump.
				if(i != 0 || anz_vehikel == 1) {
					return false;
				}
				if(ribi_t::flags[d & ribi_t::all] & ribi_t::bend) {
					return false;
				}
			}
			break;
		}
		// A vehicle missing from the route is tolerated once one ahead of it was found; if the
		// front vehicle itself is missing, nothing can be joined.
		if(!found && !any_found) {
			return false;
		}
		any_found |= found;
	}
	return true;
}


// Handles the end of the route in three ways: into a depot, to loading at a halt of the schedule,
// or, at a mere waypoint, on to the next entry and a new search. The lock is cleared so that
// step() acts on the new state without delay.
void convoi_t::ziel_erreicht()
{
	if(anz_vehikel == 0 || vehicle[0] == nullptr) {
		state = ROUTING_1;
		wait_lock = 0;
		return;
	}
	vehicle_t *v = vehicle[0];
	// Kept for can_go_alte_richtung(), which compares it with the start of the next route to see
	// whether the convoy would have to turn back.
	alte_richtung = v->get_direction();
	const grund_t *gr = lookup(v->get_pos());
	if(depot_t *dep = find_depot(gr)) {
		calc_gewinn();
		akt_speed = 0;
		if(karte_t::world && karte_t::world->get_message()) {
			// A translation is used as a format only when it takes the same
			// arguments as its key.
			static const char key[] = "%s has entered a depot.";
			const char *format = translator::translate(key);
			if(!cbuffer_t::check_format_strings(key, format)) {
				format = key;
			}
			cbuffer_t buf;
			buf.printf(format, name);
			const uint32 colour = owner ? ((uint32)owner->get_player_color1() | 0x800000u) : 0u;
			karte_t::world->get_message()->add_message(buf.get_str(), v->get_pos().get_2d(), 8, colour, NO_IMAGE);
		}
		betrete_depot(dep);
	}
	else if(const halthandle_t halt = schedule ? haltestelle_t::get_halt(schedule->get_current_entry().pos, owner) : halthandle_t();
		halt.is_bound() && gr && gr->get_weg_ribi(v->get_waytype()) != ribi_t::none) {
		akt_speed = 0;
		halt->book(1, haltestelle_t::HALT_CONVOIS_ARRIVED);
		state = LOADING;
		arrival_time = karte_t::world ? karte_t::world->get_ticks() : 0;
	}
	else {
		if(schedule) {
			// step() moves on by itself only if the convoy stands exactly on the entry, so a
			// passed waypoint is ticked off here.
			advance_schedule(schedule);
		}
		state = ROUTING_1;
	}
	wait_lock = 0;
}


// Takes the convoy off the map: reservations go first, then the vehicles leave their tiles, and
// the depot is told. It ends in INITIAL, which gets the convoy off the sync list and allows
// start() to be called again.
void convoi_t::betrete_depot(depot_t *dep)
{
	unreserve_route();
	for(uint8 i = 0; i < anz_vehikel; i++) {
		vehicle_t *v = vehicle[i];
		if(lookup(v->get_pos())) {
			// Every vehicle is marked as last before it leaves its tile, not just the rear one;
			// start() sets the marks right again.
			v->set_last(true);
			v->leave_tile();
			v->set_flag(obj_t::not_on_map);
		}
	}
	if(dep) {
		// The depot keeps the convoy in its list until it starts again.
		dep->convoi_arrived(self, schedule != nullptr);
		home_depot = dep->get_pos();
	}
	window_services().close_window(CONVOI_WINDOW_MAGIC + self.get_id());
	window_services().close_window(CONVOI_DETAIL_MAGIC + self.get_id());
	maxspeed_average_count = 0;
	state = INITIAL;
}


void convoi_t::warten_bis_weg_frei(sint32 restart_speed)
{
	// A convoy already waiting keeps its state, so the states that count one or two months of
	// waiting are not thrown back to the first.
	switch(state) {
		case WAITING_FOR_CLEARANCE:
		case WAITING_FOR_CLEARANCE_ONE_MONTH:
		case CAN_START:
		case CAN_START_ONE_MONTH:
		case WAITING_FOR_CLEARANCE_TWO_MONTHS:
		case CAN_START_TWO_MONTHS:
			break;
		default:
			state = WAITING_FOR_CLEARANCE;
			wait_lock = 0;
			break;
	}
	if(restart_speed >= 0) {
		akt_speed = restart_speed;
	}
}


// Leaves the search itself to the next step(), so it does no routing of its own.
void convoi_t::suche_neue_route()
{
	state = ROUTING_1;
	wait_lock = 0;
}


// Finds the owner's depot with the shortest route, puts it into a copy of the schedule and makes
// that the convoy's plan. The answer is a message text for success as well as failure.
const char *convoi_t::send_to_depot(bool local)
{
	if(local) {
		window_services().end_convoi_depot_search(this);
	}
	if(anz_vehikel == 0 || vehicle[0] == nullptr || vehicle[0]->get_desc() == nullptr || schedule == nullptr) {
		return "Home depot not found!\nYou need to send the\nconvoi to the depot\nmanually.";
	}
	const koord3d start = get_pos();
	const waytype_t wt = vehicle[0]->get_desc()->get_waytype();
	route_t best;
	const depot_t *best_depot = nullptr;
	for(depot_t *dep : depot_t::get_depot_list()) {
		if(dep->get_waytype() != wt || dep->get_owner() != owner) {
			continue;
		}
		const koord3d d = dep->get_pos();
		// A route cannot have fewer hops than the distance along both axes. With a best route of
		// 11 tiles, or 10 hops, a depot 10 tiles away cannot beat it, which saves a route search.
		if(best_depot && (sint64)(std::abs(d.x - start.x) + std::abs(d.y - start.y)) >= (sint64)best.get_count() - 1) {
			continue;
		}
		route_t found;
		if(vehicle[0]->calc_route(start, d, 50, &found)
			&& (best.get_count() < 2 || found.get_count() < best.get_count())) {
			best.clear();
			best.append(&found);
			best_depot = dep;
		}
	}
	dbg->message("shortest route has ", "%i hops", (int)best.get_count() - 1);
	if(best_depot && best.get_count() > 1) {
		// Works on a copy, so the running schedule stays untouched if no entry can be added. The
		// copy is deleted only if set_schedule() did not accept it.
		schedule_t *s = schedule->copy();
		if(s->insert(lookup(best_depot->get_pos()))) {
			const uint8 n = s->get_count();
			// One entry back, round the beginning: with 4 entries, stop 0 becomes 3. Adding n
			// first keeps the sum from going negative.
			s->set_current_stop((uint8)((s->get_current_stop() + n - 1) % n));
			if(set_schedule(s)) {
				return "Convoi has been sent\nto the nearest depot\nof appropriate type.\n";
			}
		}
		delete s;
	}
	return "Home depot not found!\nYou need to send the\nconvoi to the depot\nmanually.";
}


// --- motion and costs -------------------------------------------------------

void convoi_t::sum_speed_limit_and_weights(bool weights)
{
	// Starts from min_top_speed on each call, so a deduction for yielding made earlier is not
	// applied twice. Weights are summed only on request, as a new speed limit alone does not
	// change them.
	speed_limit = min_top_speed;
	if(weights) {
		sum_total_weight = 0;
		sum_friction_weight = 0;
	}
	for(uint8 i = 0; i < anz_vehikel; i++) {
		const vehicle_t *v = vehicle[i];
		speed_limit = std::min(speed_limit, v->get_speed_limit());
		if(weights) {
			sum_total_weight += v->get_total_weight();
			sum_friction_weight += (sint64)v->get_frictionfactor() * v->get_total_weight();
		}
	}
	// While yielding, the convoy gives up 192, about 15 km/h. The test above 192 keeps the limit
	// greater than zero.
	if(yield_until_index != -1 && speed_limit > 192) {
		speed_limit -= 192;
	}
}


// Limits the speed over the last tiles before next_stop_index. With that at 10 and the front
// vehicle at route index 9, d is 2 and the limit 1280, or 100 km/h; one tile on it is 640, or 50
// km/h. Outside 0 to 3 there is no limit.
void convoi_t::calc_brake_speed()
{
	const sint32 d = (sint32)next_stop_index + 1 - (sint32)vehicle[0]->get_route_index();
	brake_speed_soll = (d >= 0 && d <= 3) ? brake_speed_countdown[d] : UNLIMITED;
}


// Brings akt_speed towards akt_speed_soll for one time step. The flags set elsewhere are worked
// off first: limits and weights, then braking, since the target is the smaller of both.
void convoi_t::calc_acceleration(uint32 delta_t)
{
	if(anz_vehikel == 0 || vehicle[0] == nullptr) {
		return;
	}
	if(recalc_weights || recalc_speed_limit) {
		sum_speed_limit_and_weights(recalc_weights);
		recalc_weights = false;
		recalc_speed_limit = false;
		akt_speed_soll = std::min(brake_speed_soll, speed_limit);
	}
	else if(!recalc_brake_speed) {
		// When friction and weight sums are equal and the speed is at most 24 above the target, it
		// simply settles there, which spares the force calculation for a convoy at cruising speed.
		if(sum_friction_weight == sum_total_weight && akt_speed_soll <= akt_speed && (sint64)akt_speed <= (sint64)akt_speed_soll + 24) {
			akt_speed = akt_speed_soll;
			return;
		}
		if(sum_friction_weight > sum_total_weight && akt_speed == akt_speed_soll) {
			return;
		}
	}

	if(recalc_brake_speed) {
		calc_brake_speed();
		akt_speed_soll = std::min(speed_limit, brake_speed_soll);
		recalc_brake_speed = false;
	}

	const sint64 v = akt_speed;
	const sint64 weight = sum_total_weight;
	sint64 next;
	if(weight != 0) {
		// Above the target the engine gives nothing, so resistance alone slows the convoy down.
		const sint64 power = v > akt_speed_soll ? 0 : (sint64)sum_gear_and_power;
		const sint64 air = ((sum_friction_weight * v) / 3125 + 1) * v / 2048;
		const sint64 roll = weight * 64 / 1000;
		const sint32 force = (sint32)(power - (air + roll));
		const sint64 dv = (sint64)force * (sint64)delta_t * 1000 / weight + speed_fraction;
		// The low 12 bits are carried to the next call, or short time steps would lose slow gains
		// altogether. A dv of 10000 adds 2 and keeps 1808; a dv of -1 takes off 1 and keeps 4095,
		// which adds up to -1 again.
		speed_fraction = (sint32)(dv & 4095);
		// An arithmetic shift floors, also for a loss of speed.
		next = v + (dv >> 12);
		// However weak the engine, the speed does not drop below a sixteenth of the target: at
		// 1024 that is 64, about 5 km/h.
		next = std::max<sint64>(next, akt_speed_soll >> 4);
	}
	else {
		next = v + 16;
	}
	if(next > (sint64)akt_speed_soll + 24) {
		// Slows down gently, by a further 24 per call, but is never more than 256 over the target:
		// for a target of 640, 800 becomes 776 and 1000 becomes 896.
		next = std::min<sint64>((sint64)akt_speed_soll + 256, next - 24);
	}
	else if(next > akt_speed_soll) {
		next = akt_speed_soll;
	}
	akt_speed = (sint32)next;

	if(akt_speed > max_record_speed) {
		max_record_speed = akt_speed;
		max_record_pos = vehicle[0]->get_pos().get_2d();
	}
}


// Finds the speed at which power and resistance balance. A weight of 100000 at speed 1024 resists
// with 6400 + 16384 = 22784, so that much power holds a limit of 1024. Too little power for speed
// 1 gives 0; in between the interval is halved.
sint32 convoi_t::calc_max_speed(uint64 total_power, uint64 total_weight, sint32 speed_limit_)
{
	// Unsigned arithmetic: huge weights wrap instead of overflowing, and
	// the comparison takes 32 bits of the result.
	const uint64 roll = total_weight * 64 / 1000;
	auto resistance = [&](sint32 s) -> sint32 {
		const uint64 speed = s > 0 ? (uint64)s : 0;
		return (sint32)(uint32)(roll + ((total_weight * speed) / 3125 + 1) * speed / 2048);
	};
	const sint32 power = (sint32)total_power;
	if(power >= resistance(speed_limit_)) {
		return speed_limit_;
	}
	if(power <= resistance(1)) {
		return 0;
	}
	if(speed_limit_ < 8) {
		return 1;
	}
	sint32 lo = 1, hi = speed_limit_;
	// The margins in 64 bits: the same signs, without overflow.
	sint64 m_lo = (sint64)power - resistance(1);
	// Stops at a width of 6, less than half a km/h. The lower end is returned, where power was
	// still greater than resistance, so the result does not promise too much.
	while(hi - lo > 6) {
		const sint32 mid = lo + (hi - lo) / 2;
		if(mid == lo) {
			break;
		}
		const sint64 m = (sint64)power - resistance(mid);
		if((m_lo > 0 && m > 0) || (m_lo < 0 && m < 0)) {
			lo = mid;
			m_lo = m;
		}
		else {
			hi = mid;
		}
	}
	return lo;
}


// Works out two speeds: speedbonus_kmh from the weight in the first sum and, for vehicles that can
// overtake, overtaker_speed from the present weight. Aircraft keep the plain top speed set at the
// start.
void convoi_t::calc_speedbonus_kmh()
{
	speedbonus_kmh = speed_to_kmh(min_top_speed);
	if(anz_vehikel == 0 || vehicle[0] == nullptr || vehicle[0]->get_waytype() == air_wt) {
		return;
	}
	sint64 full = 0;
	sint64 current = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		const vehicle_t *v = vehicle[i];
		const vehicle_desc_t *d = v->get_desc();
		if(d == nullptr) {
			continue;
		}
		const goods_desc_t *freight = d->get_freight_type();
		sint64 cargo = 0;
		if(freight && freight != goods_manager_t::none) {
			if(freight->get_catg() == 0) {
				// Goods of category 0 count with the full capacity, however many are on board; for
				// the rest the present load is used.
				cargo = (sint64)d->get_capacity() * freight->get_weight_per_unit();
			}
			else {
				// What the vehicle carries now, over its empty weight.
				cargo = std::max<sint64>(0, (sint64)v->get_total_weight() - d->get_weight());
			}
		}
		full += (sint64)d->get_weight() + cargo;
		current += v->get_total_weight();
	}
	if(current <= 0) {
		return;
	}
	speedbonus_kmh = speed_to_kmh(calc_max_speed((uint64)std::max<sint32>(0, sum_gear_and_power), (uint64)full, min_top_speed));
	if(vehicle[0]->get_overtaker()) {
		overtaker_speed = calc_max_speed((uint64)std::max<sint32>(0, sum_gear_and_power), (uint64)current, min_top_speed);
	}
}


// Mean of the samples taken by add_running_cost(); without samples it falls back on the calculated
// speed, which also avoids dividing by zero.
sint32 convoi_t::get_average_kmh() const
{
	return speed_sample_count != 0 ? (sint32)(speed_sample_sum / speed_sample_count) : speedbonus_kmh;
}


// The lower of calculated and average speed, so a convoy held back by slow ways does not count as
// faster than it was allowed to drive. Aircraft are exempt.
sint32 convoi_t::get_speedbonus_kmh() const
{
	if(speed_sample_count != 0 && anz_vehikel > 0 && vehicle[0] && vehicle[0]->get_waytype() != air_wt) {
		return std::min(speedbonus_kmh, get_average_kmh());
	}
	return speedbonus_kmh;
}


// Books one tile of travel: running costs, toll to a foreign way owner, distance and a speed
// sample.
void convoi_t::add_running_cost(const weg_t *way)
{
	jahresgewinn += sum_running_costs;
	const waytype_t wt = schedule ? schedule->get_waytype() : get_waytype();

	if(way && way->get_owner() && way->get_owner() != owner && karte_t::world) {
		const settings_t &s = karte_t::world->get_settings();
		// The product is a 32-bit value; settings from a file must not make
		// it overflow, so it wraps explicitly.
		const sint32 product = (sint32)((sint64)s.get_toll_runningcost_percentage() * sum_running_costs);
		// Running costs are negative when they are an expense, hence the division by -100: 10
		// percent of -50 gives a toll of 5. With 10 percent way cost and a maintenance of 200,
		// another 20 is added.
		sint64 toll = (sint64)product / -100;
		if(s.get_toll_waycost_percentage() != 0) {
			// An electric convoy on an electrified way pays for the overhead
			// line as well.
			if(way->is_electrified() && is_electric) {
				const grund_t *gr = lookup(way->get_pos());
				const wayobj_t *line = gr ? gr->get_wayobj(way->get_waytype()) : nullptr;
				if(line && line->get_desc()) {
					toll += (sint64)s.get_toll_waycost_percentage() * line->get_desc()->get_maintenance() / 100;
				}
			}
			if(way->get_desc()) {
				toll += (sint64)s.get_toll_waycost_percentage() * way->get_desc()->get_maintenance() / 100;
			}
		}
		// The same sum is credited to the way's owner and charged to this one, so the toll neither
		// creates nor destroys money.
		way->get_owner()->book_toll_received(toll, wt);
		if(owner) {
			owner->book_toll_paid(-toll, wt);
		}
		book(-toll, CONVOI_WAYTOLL);
		book(-toll, CONVOI_PROFIT);
	}

	if(owner) {
		owner->book_running_costs(sum_running_costs, wt);
	}
	book(sum_running_costs, CONVOI_OPERATIONS);
	book(sum_running_costs, CONVOI_PROFIT);

	total_distance_traveled++;
	speed_sample_count++;
	// Samples the speed the convoy was allowed to drive on this tile, not akt_speed, so waiting
	// and braking do not lower the average.
	speed_sample_sum += (uint32)speed_to_kmh(std::min(speed_limit, min_top_speed));
	book(1, CONVOI_DISTANCE);
}


void convoi_t::book(sint64 amount, int column)
{
	if(column < 0 || column >= MAX_CONVOI_COST) {
		// The column is used as an array index below, so a wrong one stops the program here. The
		// line has its own column order, which is why the number is translated before it is passed
		// on.
		dbg->fatal("convoi_t::book()", "assertion \"cost_type<MAX_CONVOI_COST\" failed");
	}
	financial_history[0][column] += amount;
	if(line.is_bound()) {
		line->book(amount, kelline_t::convoi_to_line_catgory((uint8)column));
	}
}


// --- passing other road users ------------------------------------------------

namespace {

const strasse_t *road_at(const grund_t *gr)
{
	return gr ? static_cast<const strasse_t *>(gr->get_weg(road_wt)) : nullptr;
}

bool is_road_junction(const strasse_t *road)
{
	return (ribi_t::flags[road->get_ribi_unmasked()] & ribi_t::threeway) != 0;
}

// A road's limit in km/h as an internal speed.
sint32 internal_limit(const strasse_t *road)
{
	// Multiplies before dividing: 50 km/h gives 640 and 80 km/h gives 1024.
	return (sint32)road->get_max_speed() * 1024 / 80;
}

// The steps a vehicle drives over the tile: straight and dead-end roads
// are crossed along one axis, every other road on a diagonal.
uint32 steps_across(const strasse_t *road)
{
	return ribi_t::is_straight(road->get_ribi_unmasked()) ? 256u : (uint32)vehicle_base_t::diagonal_vehicle_steps_per_tile;
}

ribi_t::ribi travel_dir(const koord3d &from, const koord3d &to)
{
	return ribi_typ_intern((sint16)(to.x - from.x), (sint16)(to.y - from.y));
}

}


// Decides whether this convoy may pass the other vehicle, and on success notes in how many tiles
// it will be done. A standing vehicle needs a free road over both lengths; a moving one needs
// enough route, a speed advantage and an oncoming lane that stays empty long enough.
bool convoi_t::can_overtake(overtaker_t *other, sint32 other_speed, sint16 steps_other)
{
	if(anz_vehikel == 0 || other == nullptr || vehicle[0]->get_waytype() != road_wt) {
		return false;
	}
	road_vehicle_t *fv = static_cast<road_vehicle_t *>(vehicle[0]);
	const grund_t *here_gr = lookup(get_pos());
	const strasse_t *here = road_at(here_gr);
	if(here == nullptr) {
		return false;
	}
	const sint8 start_mode = (sint8)here->get_overtaking_mode();
	// On modes above 0 a vehicle that is itself passing or being passed cannot be overtaken.
	if(start_mode == prohibited_mode || (start_mode > 0 && other->get_tiles_overtaking() != 0)) {
		return false;
	}
	if(here->is_reserved_by_others(fv, true, fv->get_last_entered_tile(), fv->get_next_pos())) {
		return false;
	}
	const uint32 idx = fv->get_route_index();
	const uint32 count = route.get_count();

	if(other_speed == 0) {
		// A standing vehicle: the road must be free over its length and ours.
		const sint32 n = (steps_other - 1) / 256 + (sint32)get_tile_length();
		if(n + 1 > INT8_MAX) {
			return false;
		}
		sint8 m = start_mode;
		for(sint32 i = 0; i <= n; i++) {
			const uint32 j = idx + (uint32)i;
			const grund_t *gr = j < count ? lookup(route.at(j)) : nullptr;
			const strasse_t *road = road_at(gr);
			if(road == nullptr || road->is_crossing()) {
				return false;
			}
			if(m > 0 && is_road_junction(road)) {
				return false;
			}
			// The highest mode met so far applies to all tiles after it, so a stricter road keeps
			// its rules until the end of the manoeuvre.
			m = std::max<sint8>(m, (sint8)road->get_overtaking_mode());
			if(m == prohibited_mode) {
				return false;
			}
			if(i < n && j + 1 == count) {
				// The route ends first: a halt road lets vehicles stand
				// side by side, any other one does not.
				if(m != halt_mode) {
					return false;
				}
				break;
			}
			if(m > 0 && vehicle_base_t::blocks_passing(gr, this, other)) {
				return false;
			}
		}
		set_tiles_overtaking((sint8)(n + 1));
		return true;
	}

	// A moving vehicle.
	if(count < idx + 5 || (sint64)other->get_overtaker_speed() - overtaker_speed > 64) {
		return false;
	}
	const sint32 diff = akt_speed - other_speed;
	const bool slow = diff < 64;
	if(slow) {
		// With hardly any lead in speed, passing is allowed only to a convoy still gathering
		// speed, below half of what road and engine permit. The estimate below then uses its
		// reachable speed instead of the present one.
		if(start_mode > 0 || diff < 0 || akt_speed >= std::min(internal_limit(here), overtaker_speed) / 2) {
			return false;
		}
	}
	const uint32 v = (uint32)(slow ? overtaker_speed : akt_speed);
	// The lead to be gained, in steps: 300 for the other, 100 into the own tile and a length of 16
	// give 300 + 100 + 256 - 256 = 400. At 1024 against 640 this takes 1024 * 400 / 384 = 1066
	// steps of driving.
	const uint32 gain = (uint32)steps_other + fv->get_steps() + 16u * get_length() - 256u;
	const uint32 divisor = v - (uint32)other_speed;
	if(divisor == 0) {
		return false;
	}
	sint64 distance = (sint64)(uint32)(v * gain / divisor);

	// Phase 1: the tiles driven while passing.
	koord3d prev = idx >= 2 ? route.at(idx - 2) : fv->get_pos();
	koord3d tile = fv->get_pos();
	uint32 next_index = idx;
	uint64 sum = 0;
	uint32 tiles = 0;
	while(distance > 0) {
		if(next_index >= count) {
			return false;
		}
		const grund_t *gr = lookup(tile);
		const strasse_t *road = road_at(gr);
		if(road == nullptr) {
			return false;
		}
		const sint8 m = (sint8)road->get_overtaking_mode();
		// Above mode 0 only twoway_mode on flat ground allows passing a moving vehicle.
		if(m > 0 && (m != twoway_mode || gr->get_weg_hang() != slope_t::flat)) {
			return false;
		}
		if(road->has_sign()) {
			const roadsign_t *rs = static_cast<const roadsign_t *>(gr->suche_obj(obj_t::roadsign));
			const roadsign_desc_t *sd = rs ? rs->get_desc() : nullptr;
			if(sd && (sd->is_choose_sign() || (m > 0 && sd->get_count() > 4))) {
				return false;
			}
		}
		if(m > 0 && (road->is_crossing() || is_road_junction(road) || akt_speed > internal_limit(road))) {
			return false;
		}
		const uint32 steps = steps_across(road);
		const koord3d &next = route.at(next_index);
		if(m > 0 ? vehicle_base_t::blocks_passing(gr, this, other) : vehicle_base_t::oncoming_on(gr, travel_dir(prev, next), this, other, true)) {
			return false;
		}
		distance -= steps;
		// Sums the whole tiles driven, not just the distance needed: 1066 steps take five straight
		// tiles, so sum is 1280.
		sum += steps;
		tiles++;
		prev = tile;
		tile = route.at(idx + tiles);
		next_index = idx + tiles + 1;
		if(tiles + 1 > (uint32)INT8_MAX) {
			return false;
		}
	}

	// Phase 2: nobody may come towards us while we need the other lane.
	if(akt_speed <= 0) {
		return false;
	}
	// The time the pass takes, as steps times 65536 over speed: 1280 steps at 1024 give 81920. An
	// oncoming vehicle at the road limit of 1024 needs 16384 per straight tile, so five more tiles
	// ahead must be free. The division is why a zero speed was refused above.
	sint64 budget = (sint64)((sum << 16) / (uint64)akt_speed);
	while(budget > 0) {
		if(next_index >= count) {
			// The route is too short to look far enough ahead, and an unseen stretch counts as
			// occupied.
			return false;
		}
		const grund_t *gr = lookup(tile);
		const strasse_t *road = road_at(gr);
		if(road == nullptr) {
			break;
		}
		const sint32 limit = std::max<sint32>(internal_limit(road), 1);
		budget -= ((sint64)steps_across(road) << 16) / limit;
		if(vehicle_base_t::oncoming_on(gr, travel_dir(prev, route.at(next_index)), nullptr, nullptr, false)) {
			return false;
		}
		prev = tile;
		tile = route.at(next_index);
		next_index++;
	}

	set_tiles_overtaking((sint8)(1 + tiles));
	if(start_mode > 0) {
		// A negative count marks the other vehicle as being passed. It covers fewer tiles in the
		// same time: 640 * 5 / 1024 = 3, so it gets -4.
		other->set_tiles_overtaking((sint8)-(1 + (sint64)other_speed * tiles / akt_speed));
	}
	return true;
}


// Redraws the road vehicles only when a pass begins or ends, that is when one count is zero and
// the other is not; a change from 5 to 4 does nothing.
void convoi_t::refresh(sint8 previous, sint8 current)
{
	if(anz_vehikel == 0 || vehicle[0]->get_waytype() != road_wt || (previous == 0) == (current == 0)) {
		return;
	}
	for(uint8 i = 0; i < anz_vehikel; i++) {
		if(vehicle[i]->get_waytype() == road_wt) {
			static_cast<road_vehicle_t *>(vehicle[i])->refresh();
		}
	}
}


// Slows the convoy for the next three tiles to let others change lane. The bound of 257 leaves a
// limit of at least 65 after the deduction of 192, which is made once the flag triggers the next
// summing.
void convoi_t::yield_lane_space()
{
	if(anz_vehikel == 0) {
		return;
	}
	const uint32 idx = vehicle[0]->get_route_index();
	if(speed_limit >= 257 && idx + 4 < route.get_count()) {
		yield_until_index = (sint32)idx + 3;
		recalc_speed_limit = true;
	}
}


// Looks along the route for the first junction and picks the lane that suits the turn there. The
// two lane fields are written together and only on success; on false they keep their old values.
bool convoi_t::calc_lane_affinity(uint8 flags)
{
	if(flags == 0 || flags > 3 || anz_vehikel == 0) {
		return false;
	}
	const uint32 count = route.get_count();
	for(uint32 i = vehicle[0]->get_route_index(); i < count; i++) {
		const grund_t *gr = lookup(route.at(i));
		const strasse_t *road = road_at(gr);
		if(road == nullptr || road->get_overtaking_mode() > oneway_mode || gr->obj_count() > 250) {
			return false;
		}
		if(!is_road_junction(road)) {
			continue;
		}
		// The turn is read from the tiles before and after the junction, so one at either end of
		// the route gives no answer.
		if(i == 0 || i + 1 >= count) {
			return false;
		}
		const sint8 lane = vehicle_base_t::lane_for_turn(road->get_ribi_unmasked(), travel_dir(route.at(i - 1), route.at(i)),
			travel_dir(route.at(i), route.at(i + 1)), flags);
		if(lane == 0) {
			return false;
		}
		lane_affinity = lane;
		lane_affinity_end_index = i;
		return true;
	}
	return false;
}
