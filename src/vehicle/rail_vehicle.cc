// Rail vehicles: the tiles a train may use and what they cost, where it
// stops in a station, block reservation, and the rules by which it passes
// each kind of signal.

#include "rail_vehicle.h"

#include <algorithm>

#include "../kelconvoi.h"
#include "../keldepot.h"
#include "../kelhalt.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../boden/wege/schiene.h"
#include "../dataobj/crossing_logic.h"
#include "../dataobj/route.h"
#include "../dataobj/schedule.h"
#include "../dataobj/settings.h"
#include "../descriptor/roadsign_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../obj/roadsign.h"
#include "../obj/signal.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"

namespace {

// The std::min calls and the "s < onwards.get_count()" test below need this value to compare above
// real route indices, so that "none found" loses against an index that was found.
constexpr uint16 INVALID_INDEX = convoi_t::INVALID_INDEX;

// Gives null before a world exists as well as for a position without ground, so callers check one
// result for both cases.
grund_t *lookup(const koord3d &k)
{
	return karte_t::world ? karte_t::world->lookup(k) : nullptr;
}

sint32 speed_to_kmh(sint32 speed)
{
	// Multiplying in 64 bits keeps large speeds from overflowing, and the 31 added before the
	// division rounds to about the nearest value: 1024 gives 5151 / 64 = 80, and 100 gives 531 /
	// 64 = 8.
	return (sint32)(((sint64)speed * 5 + 31) / 64);
}

// The states in which a convoy waits for clearance.
bool is_waiting(convoi_t::states s)
{
	switch(s) {
		case convoi_t::WAITING_FOR_CLEARANCE:
		case convoi_t::WAITING_FOR_CLEARANCE_ONE_MONTH:
		case convoi_t::CAN_START:
		case convoi_t::CAN_START_ONE_MONTH:
		case convoi_t::WAITING_FOR_CLEARANCE_TWO_MONTHS:
		case convoi_t::CAN_START_TWO_MONTHS:
			return true;
		default:
			return false;
	}
}

// The subset of the waiting states in which can_enter_tile() reserves the first block, or arranges
// for the signal or crossing under the train to be asked first.
bool is_starting(convoi_t::states s)
{
	return s == convoi_t::CAN_START || s == convoi_t::CAN_START_ONE_MONTH || s == convoi_t::CAN_START_TWO_MONTHS;
}

signal_t *signal_on(const grund_t *gr)
{
	return gr ? static_cast<signal_t *>(gr->suche_obj(obj_t::signal)) : nullptr;
}

// The sign (not a signal) of a waytype on a ground, or null.
const roadsign_t *sign_on(const grund_t *gr, waytype_t wt)
{
	// Unlike signal_on(), this reads the ground without a null check, so the caller must pass a
	// real one. The same holds for ends_choose_area().
	const roadsign_t *rs = static_cast<const roadsign_t *>(gr->suche_obj(obj_t::roadsign));
	return rs && rs->get_desc() && rs->get_desc()->get_waytype() == wt ? rs : nullptr;
}

// A sign or signal on the track that ends the area in which choose signals
// look for a free platform.
bool ends_choose_area(const grund_t *gr, waytype_t wt)
{
	const roadsign_t *rs = sign_on(gr, wt);
	if(rs && rs->get_desc()->is_end_choose_signal()) {
		return true;
	}
	const signal_t *sig = signal_on(gr);
	return sig && sig->get_desc() && sig->get_desc()->is_end_choose_signal();
}

// The direction of the step from one route tile to another.
ribi_t::ribi step_dir(const koord3d &from, const koord3d &to)
{
	// Works on map coordinates alone, so a height difference between the two tiles has no effect.
	// Equal tiles give a zero step.
	return ribi_type(to.get_2d() - from.get_2d());
}

} // namespace


// --- life -----------------------------------------------------------------------

rail_vehicle_t::rail_vehicle_t(koord3d pos, const vehicle_desc_t *desc_, player_t *owner, convoi_t *cnv) :
	vehicle_t(pos, desc_, owner)
{
	// Set directly and not through set_convoi(), so building a vehicle neither frees nor reserves
	// track.
	convoy = cnv;
}


rail_vehicle_t::~rail_vehicle_t()
{
	// The virtual waytype is that of this class by now: the kind tells the
	// tracks.
	const waytype_t wt = track_waytype();
	// Reservations are found through the route, so the leading vehicle gives them back while
	// convoy and route can still be reached. The walk starts at the tail's index, because the
	// tiles under the train are held too.
	if(convoi_t *cnv = real_convoy(); cnv && leading) {
		const route_t *r = cnv->get_route();
		if(r->get_count() >= 2 && next_route_index < r->get_count()) {
			uint16 signal_index, crossing_index;
			const vehicle_t *tail = cnv->get_vehikel((uint16)(cnv->get_vehicle_count() - 1));
			reserve_blocks(r, tail ? tail->get_route_index() : next_route_index, signal_index, crossing_index, 100000, false,
				false, wt);
		}
	}
	// A vehicle off the map (in a depot) holds no tile.
	if(!get_flag(obj_t::not_on_map)) {
		const grund_t *gr = lookup(get_pos());
		// Whoever holds the tile is passed to unreserve(), so the tile is freed even when this
		// vehicle has no convoy.
		if(schiene_t *sch = gr ? static_cast<schiene_t *>(gr->get_weg(wt)) : nullptr) {
			sch->unreserve(sch->get_reserved_convoi());
		}
	}
}


rail_vehicle_t *rail_vehicle_t::build(koord3d pos, const vehicle_desc_t *desc, player_t *owner, convoi_t *cnv)
{
	// Track and tram share one class, and the descriptor tells them apart later. A missing
	// descriptor or another waytype yields null, which the caller must expect; otherwise the
	// caller receives a newly allocated vehicle.
	switch(desc ? desc->get_waytype() : invalid_wt) {
		case track_wt:
		case tram_wt:        return new rail_vehicle_t(pos, desc, owner, cnv);
		case monorail_wt:    return new monorail_vehicle_t(pos, desc, owner, cnv);
		case maglev_wt:      return new maglev_vehicle_t(pos, desc, owner, cnv);
		case narrowgauge_wt: return new narrowgauge_vehicle_t(pos, desc, owner, cnv);
		default:             return nullptr;
	}
}


schedule_t *rail_vehicle_t::generate_new_schedule() const
{
	// Trams have no class of their own, so the descriptor decides here, whereas the other track
	// kinds override this method.
	if(desc && desc->get_waytype() == tram_wt) {
		return new tram_schedule_t();
	}
	return new train_schedule_t();
}


schedule_t *monorail_vehicle_t::generate_new_schedule() const
{
	return new monorail_schedule_t();
}


schedule_t *maglev_vehicle_t::generate_new_schedule() const
{
	return new maglev_schedule_t();
}


schedule_t *narrowgauge_vehicle_t::generate_new_schedule() const
{
	return new narrowgauge_schedule_t();
}


// --- helpers ------------------------------------------------------------------------

schiene_t *rail_vehicle_t::track_on(const grund_t *gr) const
{
	// Accepts a null ground, so a lookup() result can be passed straight in and one null test
	// covers both missing ground and missing track.
	return gr ? static_cast<schiene_t *>(gr->get_weg(get_waytype())) : nullptr;
}


// Works out the waytype from the descriptor without a virtual call, which is why the destructor
// can use it. Trams, and vehicles without a descriptor, count as ordinary track.
waytype_t rail_vehicle_t::track_waytype() const
{
	const waytype_t wt = desc ? desc->get_waytype() : track_wt;
	switch(wt) {
		case monorail_wt:
		case maglev_wt:
		case narrowgauge_wt:
			return wt;
		default:
			return track_wt;
	}
}


convoi_t *rail_vehicle_t::real_convoy() const
{
	// The pointer value 1 is a marker and must not be dereferenced. set_convoi() reads it as "held
	// a target stop when saved", so code that uses the convoy has to come through here.
	return convoy == (convoi_t *)1 ? nullptr : convoy;
}


// --- the convoy ---------------------------------------------------------------------

void rail_vehicle_t::set_convoi(convoi_t *c)
{
	if(c == convoy) {
		return;
	}
	dbg->message("rail_vehicle_t::set_convoi()", "new=%p old=%p", (void *)c, (void *)convoy);
	if(leading) {
		if(convoi_t *old = real_convoy()) {
			const route_t *r = old->get_route();
			// The release happens while more than the last tile lies beyond the next index: on a
			// route of 10 tiles the index must be below 8. The count is tested first because count
			// - 1 would wrap around on an empty route.
			if(r->get_count() >= 2 && (uint32)next_route_index + 1 < r->get_count() - 1) {
				// Leaving the convoy: what it holds ahead of the tail goes.
				uint16 signal_index, crossing_index;
				const vehicle_t *tail = old->get_vehikel((uint16)(old->get_vehicle_count() - 1));
				block_reserver(r, tail ? tail->get_route_index() : next_route_index, signal_index, crossing_index, 100000, false, false);
				target_stop = halthandle_t();
			}
		}
		else if(c && c->get_next_reservation_index() == 0) {
			// A loaded train takes its reservation again.
			const route_t *r = c->get_route();
			const convoi_t::states st = c->get_state();
			if((r->get_count() < 2 || next_route_index >= r->get_count() || get_pos() == r->back())
				&& st != convoi_t::INITIAL && st != convoi_t::LOADING && st != convoi_t::SELF_DESTRUCT) {
				at_route_end = true;
				dbg->warning("rail_vehicle_t::set_convoi()", "convoi %i had a too high route index! (%i of max %i)",
					(int)c->self_handle().get_id(), (int)next_route_index, (int)r->get_count() - 1);
			}
			// Steps back from the next tile to the one the train stands on. Raising the index to
			// at least 1 first keeps 0 from wrapping to 65535.
			const uint16 from = (uint16)(std::max<uint16>(next_route_index, 1) - 1);
			c->set_next_stop_index(from);
			if(!at_route_end && (st == convoi_t::DRIVING || st == convoi_t::LEAVING_DEPOT || st == convoi_t::ENTERING_DEPOT)) {
				// A vehicle that held a target stop when saved had reserved
				// up to a free platform, through the signals on the way.
				const bool held_target = convoy == (convoi_t *)1;
				// block_reserver() takes the convoy from this field and gives up without one, so
				// it must be set before the call. The marker is overwritten here, hence
				// held_target is read beforehand.
				convoy = c;
				uint16 signal_index, crossing_index;
				// A count of 0 reserves up to the first signal; 1001 carries the reservation on
				// through the signals between the train and its platform.
				if(block_reserver(r, from, signal_index, crossing_index, held_target ? 1001 : 0, true, false)) {
					c->set_next_stop_index(std::min(signal_index, crossing_index));
				}
			}
		}
	}
	vehicle_t::set_convoi(c);
}


// --- block reservation ---------------------------------------------------------------

bool rail_vehicle_t::block_reserver(const route_t *route, uint16 start_index, uint16 &next_signal_index,
	uint16 &next_crossing_index, sint32 count, bool reserve, bool force_unreserve) const
{
	// Uses the virtual waytype, which is right for a living vehicle. The destructor calls
	// reserve_blocks() directly with a waytype it has worked out itself.
	return reserve_blocks(route, start_index, next_signal_index, next_crossing_index, count, reserve, force_unreserve,
		get_waytype());
}


// Reserves or releases the route from start_index on. When reserving, count is the number of
// signals to run through: 0 stops at the first signal, 1 opens the first and stops at the second.
// next_signal_index ends up as the last signal met, next_crossing_index as the first crossing.
// Releasing ignores how large count is, as long as it is not negative, and returns false in every
// case, so its result says nothing about success.
bool rail_vehicle_t::reserve_blocks(const route_t *route, uint16 start_index, uint16 &next_signal_index,
	uint16 &next_crossing_index, sint32 count, bool reserve, bool force_unreserve, waytype_t wt) const
{
	convoi_t *cnv = real_convoy();
	const uint32 n = route->get_count();
	next_signal_index = INVALID_INDEX;
	next_crossing_index = INVALID_INDEX;
	if(cnv == nullptr) {
		return false;
	}
	// A start beyond the route reserves nothing and sets the reservation index to the last tile,
	// or to 0 for an empty route.
	if(start_index >= n) {
		cnv->set_next_reservation_index((uint16)(std::max<uint32>(n, 1) - 1));
		return false;
	}
	if(reserve) {
		// The tile under the vehicle is left out, so a failed attempt does not give it away in the
		// rollback below.
		if(route->at(start_index) == get_pos()) {
			start_index++;
		}
	}
	else {
		cnv->set_next_reservation_index(start_index);
	}

	const convoihandle_t self = cnv->self_handle();
	bool success = true;
	bool free_onwards = false;
	vector_tpl<signal_t *> signals;
	uint32 i = start_index;
	if(count >= 0) {
		while(i < n) {
			grund_t *gr = lookup(route->at(i));
			schiene_t *sch = gr ? static_cast<schiene_t *>(gr->get_weg(wt)) : nullptr;
			if(reserve) {
				if(sch == nullptr) {
					// The reservation runs up to the end of the track.
					break;
				}
				if(sch->has_signal()) {
					// The signal at which the run stops is not collected, since the block behind
					// it is not reserved. It stays as it is until the train asks for it.
					if(count != 0) {
						if(signal_t *sig = signal_on(gr)) {
							signals.append(sig);
						}
					}
					count--;
					next_signal_index = (uint16)i;
				}
				// The direction spans the tiles before and after this one, so a curve is reserved
				// with both of its directions: tile 5 uses tiles 4 and 6. At the ends of the route
				// the tile itself stands in for the missing neighbour.
				const koord3d &before = route->at(std::max<uint32>(1, i) - 1);
				const koord3d &after = route->at(std::min(n - 1, i + 1));
				if(!sch->reserve(self, step_dir(before, after))) {
					success = false;
				}
				if(next_crossing_index == INVALID_INDEX && sch->is_crossing()) {
					next_crossing_index = (uint16)i;
				}
			}
			else if(sch) {
				// Tiles not held by the convoy are passed over until the first held one is found.
				// From then on the first tile that is not held ends the walk, unless
				// force_unreserve asks for the whole rest of the route.
				if(sch->unreserve(self)) {
					free_onwards = !force_unreserve;
				}
				else if(free_onwards) {
					// The end of the convoy's reservation.
					return false;
				}
				if(sch->has_signal()) {
					if(signal_t *sig = signal_on(gr)) {
						sig->set_aspect(signal_t::danger);
					}
				}
				if(sch->is_crossing()) {
					if(crossing_logic_t *logic = crossing_logic_on(gr)) {
						logic->release_crossing(this);
					}
				}
			}
			// The index moves on before the loop is left, so i is one past the last tile handled:
			// the rollback covers the tile that failed, and success records the first tile not yet
			// reserved.
			i++;
			if(!success || count < 0) {
				break;
			}
		}
	}

	if(!reserve) {
		return false;
	}
	if(!success) {
		// Everything this call took goes back; signals keep their states.
		for(uint32 j = start_index; j < i; j++) {
			const grund_t *gr = lookup(route->at(j));
			if(schiene_t *sch = gr ? static_cast<schiene_t *>(gr->get_weg(wt)) : nullptr) {
				sch->unreserve(self);
			}
		}
		cnv->set_next_reservation_index(start_index);
		return false;
	}
	// Signals open only after the whole stretch has been won, so a failed attempt shows no clear
	// signal over a block that was not obtained.
	for(signal_t *sig : signals) {
		sig->set_aspect(signal_t::clear);
	}
	cnv->set_next_reservation_index((uint16)i);
	return true;
}


// --- entering tiles ------------------------------------------------------------------

bool rail_vehicle_t::can_enter_tile(const grund_t *gr, sint32 &restart_speed, uint8)
{
	KEL_ASSERT(leading, "leading");
	convoi_t *cnv = real_convoy();
	if(cnv == nullptr) {
		return false;
	}
	route_t *route = cnv->get_route();
	const uint16 ri = next_route_index;
	uint16 next_signal, next_crossing;

	if(is_starting(cnv->get_state())) {
		// Without a signal or crossing underneath, a starting train takes the track up to the next
		// signal and may go. Otherwise its own tile becomes the stop index, so that the checks
		// further down ask that signal or crossing before the train leaves the tile.
		const schiene_t *own = track_on(lookup(get_pos()));
		if(own == nullptr || (!own->has_signal() && !own->is_crossing())) {
			if(!block_reserver(route, (uint16)(std::max<uint16>(ri, 1) - 1), next_signal, next_crossing, 0, true, false)) {
				restart_speed = 0;
				return false;
			}
			cnv->set_next_stop_index(std::min(next_crossing, next_signal));
			return true;
		}
		cnv->set_next_stop_index((uint16)(std::max<uint16>(ri, 1) - 1));
		// The train may still roll to the end of its own tile before the signal or crossing there
		// has to answer.
		if(step_in_tile < last_step) {
			return true;
		}
	}

	KEL_ASSERT(gr, "gr");
	if(gr == nullptr || gr->obj_count() > 250) {
		return false;
	}
	const schiene_t *w = track_on(gr);
	if(w == nullptr) {
		return false;
	}
	if(w->is_reserved() && w->get_reserved_convoi() != cnv->self_handle()) {
		restart_speed = 0;
		return false;
	}

	// The stored stop index is one above the route index it refers to. A stored 0 wraps to 65535,
	// which the next test treats like a stop beyond the route: nothing to ask.
	const uint16 nb = (uint16)(cnv->get_next_stop_index() - 1);
	if(nb >= route->get_count()) {
		return true;
	}
	if((uint32)nb + 1 < ri) {
		// The train has passed its stop index.
		if(!block_reserver(route, ri, next_signal, next_crossing, 0, true, false)) {
			return false;
		}
		cnv->set_next_stop_index(std::min(next_signal, next_crossing));
		return true;
	}
	// A stop point more than three tiles beyond the next tile needs no decision yet. With ri = 10,
	// values of nb from 9 to 13 are handled below, 8 or less counts as passed, and 14 or more lets
	// the train run on.
	if((uint32)ri + 3 < nb) {
		return true;
	}

	const grund_t *gr_nb = lookup(route->at(nb));
	const schiene_t *sch1 = track_on(gr_nb);
	if(sch1 == nullptr) {
		cnv->suche_neue_route();
		return false;
	}
	if(sch1->is_crossing()) {
		if(crossing_logic_t *logic = crossing_logic_on(gr_nb)) {
			// The crossing is asked before a signal on the same tile. While it refuses, the train
			// may still roll up to it, as long as the next tile is not yet the crossing itself.
			if(!logic->request_crossing(this)) {
				restart_speed = 0;
				return (uint32)ri + 1 < cnv->get_next_stop_index();
			}
			if(!sch1->has_signal()) {
				if((uint32)nb + 1 == route->get_count()) {
					cnv->set_next_stop_index(INVALID_INDEX);
					return true;
				}
				// The earlier reservation ran past this crossing up to the next signal, and the
				// stop index was merely the nearer of the two. Taking the stretch behind it again
				// should therefore succeed, and failure is logged as an error.
				if(!block_reserver(route, cnv->get_next_stop_index(), next_signal, next_crossing, 0, true, false)) {
					dbg->error("rail_vehicle_t::can_enter_tile()", "block not free but was reserved!");
					return false;
				}
				cnv->set_next_stop_index(std::min(next_signal, next_crossing));
			}
		}
	}
	if(sch1->has_signal()) {
		// The call may move the stop index even when it returns false: a priority signal does so
		// to let the train run to the following signal. The index must therefore be read again
		// afterwards and not taken from nb.
		if(is_signal_clear(nb, restart_speed)) {
			return true;
		}
		// Still short of the stop index: roll on and brake.
		return cnv->get_next_stop_index() > ri;
	}
	return true;
}


bool rail_vehicle_t::calc_route(koord3d start, koord3d target, sint32 max_speed, route_t *route)
{
	if(convoi_t *cnv = real_convoy()) {
		const route_t *own = cnv->get_route();
		// The old reservation is known only through the old route's tiles, so it must go before
		// the search below can overwrite that route.
		if(leading && next_route_index < own->get_count()) {
			// A new route: nothing ahead of the tail stays reserved.
			uint16 signal_index, crossing_index;
			const vehicle_t *tail = cnv->get_vehikel((uint16)(cnv->get_vehicle_count() - 1));
			block_reserver(own, tail ? tail->get_route_index() : next_route_index, signal_index, crossing_index, 100000, false, true);
		}
		cnv->set_next_reservation_index(0);
	}
	// A bound target stop makes check_next_tile() refuse reserved track while the convoy waits. An
	// ordinary search has to see the occupied tracks too.
	target_stop = halthandle_t();
	return route->calc_route(karte_t::world, start, target, this, max_speed, 8888) != route_t::ROUTE_NONE;
}


// --- the route searches' questions ------------------------------------------------------

bool rail_vehicle_t::check_next_tile(const grund_t *gr) const
{
	const schiene_t *sch = track_on(gr);
	if(sch == nullptr) {
		return false;
	}
	const convoi_t *cnv = real_convoy();
	// With a convoy, the needs of the whole train decide; a single vehicle is judged by its own
	// engine type.
	const bool electric = cnv ? cnv->needs_electrification() : desc && desc->get_engine_type() == vehicle_desc_t::electric;
	if(electric && !sch->is_electrified()) {
		return false;
	}
	if(sch->get_max_speed() == 0) {
		return false;
	}
	if(const depot_t *dep = gr->get_depot()) {
		const waytype_t dwt = dep->get_waytype();
		// Either waytype will do, because a tram's descriptor can name a different one from the
		// track it runs on. The depot must also belong to the vehicle's owner.
		const bool kind = dwt == get_waytype() || (desc && dwt == desc->get_waytype());
		if(!kind || dep->get_owner() != get_owner()) {
			return false;
		}
	}
	if(sch->has_sign()) {
		if(const roadsign_t *rs = sign_on(gr, get_waytype())) {
			const roadsign_desc_t *d = rs->get_desc();
			if(cnv && d->get_min_speed() != 0 && (sint32)d->get_min_speed() > cnv->get_min_top_speed()) {
				return false;
			}
			if(d->is_private_way()) {
				// The sign's two tick values together form a mask with one bit per player: the
				// first holds players 0 to 7, the second 8 to 15. Player 10 is admitted by bit 2
				// of the second value.
				const uint32 admitted = (uint32)rs->get_ticks_ns() | ((uint32)rs->get_ticks_ew() << 8);
				if(!(admitted & (1u << get_owner_nr()))) {
					return false;
				}
			}
		}
	}
	// Looking for a free platform behind a choose signal: only free track,
	// and not beyond the end of the choose area.
	if(target_stop.is_bound() && cnv && is_waiting(cnv->get_state()) && gr->get_pos() != get_pos()) {
		if(ends_choose_area(gr, get_waytype())) {
			return false;
		}
		if(sch->is_reserved() && sch->get_reserved_convoi() != cnv->self_handle()) {
			return false;
		}
	}
	return true;
}


uint32 rail_vehicle_t::get_cost(const grund_t *gr, const weg_t *w, sint32 max_speed, ribi_t::ribi from) const
{
	if(w == nullptr) {
		return 999;
	}
	const sint32 limit = w->get_max_speed();
	// Slow track costs 2 to 4 by integer division. For a train of speed 120, a limit of 100 gives
	// 4 - 2 = 2, a limit of 60 gives 3, and a limit of 30 gives 4. The first test also keeps a
	// max_speed of 0 out of the division.
	uint32 cost = limit >= max_speed ? 1 : (uint32)(4 - (3 * limit) / max_speed);
	const slope_t::type slope = gr->get_weg_hang();
	if(slope != slope_t::flat) {
		// Climbing weighs far more than slow track, so the search accepts a long level detour to
		// avoid a slope.
		cost += 25u * get_sloping_upwards(slope, from);
	}
	return cost;
}


// Tells the platform search whether the train could stop with its head on this tile: the track is
// free, belongs to the target stop, is the farthest usable tile in the direction of travel, and
// has enough platform behind it. Without a previous tile there is no direction, so the start tile
// does not qualify.
bool rail_vehicle_t::is_target(const grund_t *gr, const grund_t *prev) const
{
	const convoi_t *cnv = real_convoy();
	const schiene_t *sch = track_on(gr);
	if(sch == nullptr || cnv == nullptr) {
		return false;
	}
	if(sch->is_reserved() && sch->get_reserved_convoi() != cnv->self_handle()) {
		return false;
	}
	if(!gr->is_halt() || prev == nullptr || gr->get_halt() != target_stop) {
		return false;
	}
	const ribi_t::ribi d = step_dir(prev->get_pos(), gr->get_pos());
	if(sch->get_ribi_maske() & d) {
		return false;
	}
	grund_t *ahead = nullptr;
	if(gr->get_neighbour(ahead, get_waytype(), d) && ahead->get_halt() == target_stop) {
		const schiene_t *next = track_on(ahead);
		if(next && !(next->get_ribi_maske() & d)) {
			// The train can pull farther into the platform.
			return false;
		}
	}
	// The platform must hold the whole train.
	const grund_t *cur = gr;
	// Walks back from the head one tile less than the train's length: a train of 3 tiles steps
	// back twice, a train of 1 not at all. Leaving the stop or meeting a mask against the
	// direction of travel rejects the platform.
	for(uint32 n = cnv->get_tile_length(); n > 1; n--) {
		const schiene_t *t = track_on(cur);
		if(t == nullptr || (t->get_ribi_maske() & d)) {
			return false;
		}
		grund_t *behind = nullptr;
		if(!cur->get_neighbour(behind, get_waytype(), ribi_t::backwards[d]) || behind->get_halt() != target_stop) {
			return false;
		}
		cur = behind;
	}
	return true;
}


// --- on the tiles -----------------------------------------------------------------------

void rail_vehicle_t::enter_tile(grund_t *gr)
{
	vehicle_t::enter_tile(gr);
	if(schiene_t *sch = track_on(gr)) {
		sch->book(cargo_amount, WAY_STAT_FREIGHT);
		if(leading) {
			sch->book(1, WAY_STAT_CONVOYS);
			if(convoi_t *cnv = real_convoy()) {
				// The head claims the tile it enters even if no block reservation covered it, and
				// passes its actual heading along.
				sch->reserve(cnv->self_handle(), heading);
			}
		}
	}
}


void rail_vehicle_t::leave_tile()
{
	vehicle_t::leave_tile();
	// Tiles stay reserved until the last vehicle has gone, so the middle of the train does not
	// give them up. A signal on the tile closes behind the train.
	if(last) {
		// The block frees behind the train tile by tile.
		const grund_t *gr = lookup(get_pos());
		if(schiene_t *sch = track_on(gr)) {
			sch->unreserve(sch->get_reserved_convoi());
			if(sch->has_signal()) {
				if(signal_t *sig = signal_on(gr)) {
					sig->set_aspect(signal_t::danger);
				}
			}
		}
	}
}


// --- signals ----------------------------------------------------------------------------

bool rail_vehicle_t::is_signal_clear(uint16 next_block, sint32 &restart_speed)
{
	convoi_t *cnv = real_convoy();
	const route_t *route = cnv ? cnv->get_route() : nullptr;
	const grund_t *gr = route && next_block < route->get_count() ? lookup(route->at(next_block)) : nullptr;
	signal_t *sig = signal_on(gr);
	if(sig == nullptr) {
		dbg->error("rail_vehicle_t::is_signal_clear()", "called at %s without a signal!",
			gr ? gr->get_pos().get_str() : koord3d::invalid.get_str());
		return true;
	}
	const roadsign_desc_t *d = sig->get_desc();
	if(d) {
		// The order matters for a descriptor with several of these properties, since the first
		// match decides. A signal without a descriptor is treated as a plain one.
		if(d->is_pre_signal()) {
			return is_pre_signal_clear(sig, next_block, restart_speed);
		}
		if(d->is_priority_signal()) {
			return is_priority_signal_clear(sig, next_block, restart_speed);
		}
		if(d->is_longblock_signal()) {
			return is_longblock_signal_clear(sig, next_block, restart_speed);
		}
		if(d->is_choose_sign()) {
			return is_choose_signal_clear(sig, next_block, restart_speed);
		}
	}
	return is_plain_signal_clear(sig, next_block, restart_speed);
}


bool rail_vehicle_t::reserve_signal_block(signal_t *sig, uint16 next_block, sint32 &restart_speed, uint16 &next_signal,
	uint16 &next_crossing)
{
	// The block begins on the tile after the signal; the signal's own tile belongs to the block
	// before it.
	if(!block_reserver(real_convoy()->get_route(), (uint16)(next_block + 1), next_signal, next_crossing, 0, true, false)) {
		sig->set_aspect(signal_t::danger);
		restart_speed = 0;
		return false;
	}
	return true;
}


void rail_vehicle_t::open_signal(signal_t *sig, uint16 next_signal, uint16 next_crossing)
{
	sig->set_aspect(signal_t::clear);
	// The train next has to ask at whichever comes first, the following signal or a crossing on
	// the way there.
	real_convoy()->set_next_stop_index(std::min(next_signal, next_crossing));
}


rail_vehicle_t::onwards_t rail_vehicle_t::reserve_up_to_next_signal(signal_t *sig, uint16 next_block, sint32 &restart_speed,
	uint16 &next_signal, uint16 &next_crossing)
{
	if(!reserve_signal_block(sig, next_block, restart_speed, next_signal, next_crossing)) {
		return BLOCK_TAKEN;
	}
	const route_t *route = real_convoy()->get_route();
	// Asking the next signal can lead back here, so a row of pre-signals is cleared from the far
	// end. open_signal() runs afterwards and puts the stop index back to the nearer signal. A
	// signal on the route's last tile is not asked, as no block follows it.
	if(next_signal == INVALID_INDEX || (uint32)next_signal + 1 == route->get_count() || is_signal_clear(next_signal, restart_speed)) {
		open_signal(sig, next_signal, next_crossing);
		return NEXT_CLEAR;
	}
	// The train still holds the block behind sig, and the aspect has not been touched. The caller
	// decides whether to give the block back or keep it.
	return NEXT_CLOSED;
}


bool rail_vehicle_t::is_plain_signal_clear(signal_t *sig, uint16 next_block, sint32 &restart_speed)
{
	uint16 next_signal, next_crossing;
	if(!reserve_signal_block(sig, next_block, restart_speed, next_signal, next_crossing)) {
		return false;
	}
	open_signal(sig, next_signal, next_crossing);
	return true;
}


bool rail_vehicle_t::is_pre_signal_clear(signal_t *sig, uint16 next_block, sint32 &restart_speed)
{
	uint16 next_signal, next_crossing;
	const onwards_t onwards = reserve_up_to_next_signal(sig, next_block, restart_speed, next_signal, next_crossing);
	if(onwards != NEXT_CLOSED) {
		return onwards == NEXT_CLEAR;
	}
	// The signal after it is closed: so is this one, and its block is free
	// again.
	sig->set_aspect(signal_t::caution);
	uint16 s, c;
	// The count of 0 does not limit a release: the walk runs on to the first tile the convoy no
	// longer holds.
	block_reserver(real_convoy()->get_route(), (uint16)(next_block + 1), s, c, 0, false, false);
	restart_speed = 0;
	return false;
}


bool rail_vehicle_t::is_priority_signal_clear(signal_t *sig, uint16 next_block, sint32 &restart_speed)
{
	uint16 next_signal, next_crossing;
	const onwards_t onwards = reserve_up_to_next_signal(sig, next_block, restart_speed, next_signal, next_crossing);
	if(onwards != NEXT_CLOSED) {
		return onwards == NEXT_CLEAR;
	}
	// The next block is the train's even though the one after it is not: it
	// runs on up to the next signal.
	convoi_t *cnv = real_convoy();
	// The aspect has to be chosen before the next line moves the stop index, because it compares
	// the following signal with the old one.
	sig->set_aspect((uint32)next_signal + 1 >= cnv->get_next_stop_index() ? signal_t::caution : signal_t::clear);
	cnv->set_next_stop_index(std::min(next_signal, next_crossing));
	// The result is false although the stop index has moved on. can_enter_tile() lets the train
	// proceed because of the new index, while a pre-signal or priority signal before this one
	// still sees it as closed.
	return false;
}


bool rail_vehicle_t::is_longblock_signal_clear(signal_t *sig, uint16 next_block, sint32 &restart_speed)
{
	convoi_t *cnv = real_convoy();
	route_t *route = cnv->get_route();
	uint16 next_signal, next_crossing;
	if(!reserve_signal_block(sig, next_block, restart_speed, next_signal, next_crossing)) {
		return false;
	}
	// A further signal on the route closes the block, and this one then works like a plain signal.
	// Otherwise the block runs beyond the route's end and the schedule must show where it leads.
	if(next_signal != INVALID_INDEX) {
		open_signal(sig, next_signal, next_crossing);
		return true;
	}
	const convoi_t::states st = cnv->get_state();
	if(!is_waiting(st)) {
		// The look-ahead waits until the convoy waits.
		restart_speed = -1;
		return false;
	}

	const schedule_t *schedule = cnv->get_schedule();
	const uint8 entries = schedule ? schedule->get_count() : 0;
	const uint8 current = schedule ? schedule->get_current_stop() : 0;
	auto refuse = [&]() {
		uint16 s, c;
		block_reserver(route, (uint16)(next_block + 1), s, c, 0, false, false);
		sig->set_aspect(signal_t::danger);
		restart_speed = 0;
		return false;
	};
	const sint32 kmh = speed_to_kmh(cnv->get_min_top_speed());
	// Goes through the entries after the current one and wraps around: with 3 entries and current
	// 2 it tries 0, then 1, and ends at 2. With one entry or none it starts at current, so the
	// loop ends before the schedule is read.
	uint8 k = entries ? (uint8)((current + 1) % entries) : current;
	koord3d p = route->back();
	while(true) {
		if(k == current) {
			// Nothing onwards to look at.
			if((sint32)cnv->get_next_stop_index() - 1 <= (sint32)next_route_index) {
				cnv->set_next_stop_index((uint16)(route->get_count() - 1));
			}
			return true;
		}
		route_t onwards;
		if(onwards.calc_route(karte_t::world, p, schedule->entries[k].pos, this, kmh, 8888) == route_t::ROUTE_NONE) {
			return refuse();
		}
		uint16 s, c, s2, c2;
		// A trial: the way onwards is reserved up to its first signal and released at once, just
		// to learn whether it is free. It starts at index 1 because tile 0 is where the previous
		// route ended.
		const bool free = block_reserver(&onwards, 1, s, c, 0, true, false);
		// The release resets its output indices, so it writes to s2 and c2 and leaves the signal
		// found in s for the test below.
		block_reserver(&onwards, 1, s2, c2, 0, false, false);
		if(!free) {
			return refuse();
		}
		// A signal on the way onwards marks the end of the long block. Without one, the search
		// goes on from there to the following schedule entry.
		if(s < onwards.get_count()) {
			if(onwards.at(s) == route->at(next_block)) {
				// The way onwards returns through this signal: the test took
				// the own block away.
				block_reserver(route, (uint16)(next_block + 1), next_signal, next_crossing, 0, true, false);
			}
			sig->set_aspect(signal_t::clear);
			// With neither a signal nor a crossing ahead, the minimum is still the "none found"
			// value, so it is cut down to the route's length.
			cnv->set_next_stop_index((uint16)std::min<uint32>(std::min(next_signal, next_crossing), route->get_count()));
			return true;
		}
		k = (uint8)((k + 1) % entries);
		if(k != current) {
			p = onwards.back();
		}
	}
}


bool rail_vehicle_t::is_choose_signal_clear(signal_t *sig, uint16 next_block, sint32 &restart_speed)
{
	convoi_t *cnv = real_convoy();
	route_t *route = cnv->get_route();
	// The old choice is dropped first, so the exits that treat this as a plain signal leave no
	// target stop behind to restrict later searches.
	target_stop = halthandle_t();
	if(cnv->get_schedule_target() != koord3d::invalid) {
		// On the way to a waypoint.
		return is_plain_signal_clear(sig, next_block, restart_speed);
	}
	const grund_t *end = lookup(route->back());
	if(end == nullptr) {
		cnv->suche_neue_route();
		return false;
	}
	const halthandle_t target = end->get_halt();
	if(!target.is_bound()) {
		return is_plain_signal_clear(sig, next_block, restart_speed);
	}
	// Looks along the way to the first tile of the target stop. An end of the choose area or
	// another choose signal in between makes this one act as a plain signal, so the choice falls
	// to the last choose signal before the stop.
	for(uint32 i = (uint32)next_block + 1; i < route->get_count(); i++) {
		const grund_t *gr = lookup(route->at(i));
		if(gr == nullptr) {
			return is_plain_signal_clear(sig, next_block, restart_speed);
		}
		if(gr->get_halt() == target) {
			break;
		}
		const schiene_t *sch = track_on(gr);
		if(sch == nullptr) {
			return is_plain_signal_clear(sig, next_block, restart_speed);
		}
		if(ends_choose_area(gr, get_waytype())) {
			return is_plain_signal_clear(sig, next_block, restart_speed);
		}
		const signal_t *other = sch->has_signal() ? signal_on(gr) : nullptr;
		if(other && other->get_desc() && other->get_desc()->is_choose_sign()) {
			return is_plain_signal_clear(sig, next_block, restart_speed);
		}
	}

	target_stop = target;
	uint16 next_signal, next_crossing;
	// The large count reserves through the signals in between, right up to the platform, and opens
	// them. The target stop stays bound on success.
	if(block_reserver(route, (uint16)(next_block + 1), next_signal, next_crossing, 100000, true, false)) {
		open_signal(sig, next_signal, next_crossing);
		return true;
	}
	// A moving train does not search for another platform. It forgets the target and asks again
	// once the convoy is waiting.
	if(!is_waiting(cnv->get_state())) {
		restart_speed = -1;
		target_stop = halthandle_t();
		return false;
	}

	// The platform asked for is taken: look for a free one of the same stop.
	route_t found;
	const ribi_t::ribi dir = step_dir(get_pos(), next_pos);
	const sint32 kmh = speed_to_kmh(cnv->get_min_top_speed());
	// A negative setting becomes 0 below; cast straight to unsigned, -1 would turn into 4294967295
	// steps.
	const sint32 depth = karte_t::world->get_settings().get_max_choose_route_steps();
	if(!found.find_route(karte_t::world, route->at(next_block), this, (uint32)kmh, dir, (uint32)std::max<sint32>(depth, 0))) {
		target_stop = halthandle_t();
		sig->set_aspect(signal_t::danger);
		restart_speed = 0;
		return false;
	}
	// The search began at the signal's tile, so the old route is cut there and the found one
	// joined on. The part already travelled keeps its indices, and next_block + 1 again names the
	// start of the block.
	route->remove_koord_from(next_block);
	route->append(&found);
	if(block_reserver(route, (uint16)(next_block + 1), next_signal, next_crossing, 100000, true, false)) {
		open_signal(sig, next_signal, next_crossing);
		return true;
	}
	// The search accepted only track that was free or already the convoy's own, so a refusal at
	// this point is unexpected. The signal closes and the train waits, with its route already
	// changed.
	dbg->error("rail_vehicle_t::is_choose_signal_clear()", "could not reserved route after find_route!");
	target_stop = halthandle_t();
	sig->set_aspect(signal_t::danger);
	restart_speed = 0;
	return false;
}
