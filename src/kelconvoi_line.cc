// A convoy's schedule, its line, its registration at stops and the route
// indices that rail vehicles brake and reserve by.

#include "kelconvoi.h"

#include <algorithm>

#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "dataobj/schedule.h"
#include "descriptor/vehicle_desc.h"
#include "ifc/window_services.h"
#include "keldepot.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "vehicle/rail_vehicle.h"
#include "vehicle/vehicle.h"

namespace {

// Keeps a convoy's schedule, its line and its entries at stops in step, and handles its route
// indices and track reservations. A new line passes through line_update_pending, from which
// check_pending_updates copies the stops into the convoy's own schedule. A convoy without a line
// is entered at its stops by register_stops; for one with a line, add_convoy and remove_convoy of
// the line are called instead. Old stops are looked up from the current schedule, so they must be
// unregistered before it is replaced. The reservation methods work from the last vehicle's route
// index onwards.
grund_t *ground_at(const koord3d &k)
{
	return karte_t::world ? karte_t::world->lookup(k) : nullptr;
}

// False also for a position without ground and while there is no world.
bool is_depot_tile(const koord3d &k)
{
	const grund_t *gr = ground_at(k);
	return gr && gr->get_depot();
}

void raise_schedule_counter()
{
	if(karte_t::world) {
		karte_t::world->set_schedule_counter();
	}
}

// Relies on the rail vehicle types lying in one unbroken range of obj_t::typ; a type inserted
// between the two bounds would count as rail.
bool is_rail_vehicle(const vehicle_t *v)
{
	const obj_t::typ t = v->get_typ();
	return t >= obj_t::rail_vehicle && t <= obj_t::narrowgauge_vehicle;
}

} // namespace


// --- schedule -----------------------------------------------------------------

bool convoi_t::set_schedule(schedule_t *f)
{
	// A false return leaves f with the caller, who still has to delete it, as the 'g' command
	// does. After a true return the convoy owns f.
	if(state == SELF_DESTRUCT) {
		return false;
	}
	dbg->message("convoi_t::set_schedule()", "new=%p, old=%p", (void *)f, (void *)schedule);
	if(f == nullptr) {
		dbg->fatal("convoi_t::set_schedule()", "assertion \"f != NULL\" failed");
	}
	if(anz_vehikel == 0) {
		// Nothing could drive it; the cargo check below needs vehicles.
		dbg->warning("convoi_t::set_schedule()", "convoy %d has no vehicles", (int)self.get_id());
		return false;
	}
	// Passing the schedule the convoy already holds skips the swap, which would otherwise delete
	// the very object being set. The cargo check and the state change below still run.
	if(f != schedule) {
		bool stops_changed = false;
		if(line.is_bound()) {
			// A copy of the line's stops keeps the convoy on the line.
			if(!f->matches(karte_t::world, line->get_schedule())) {
				unset_line();
				stops_changed = true;
			}
		}
		else if(schedule == nullptr) {
			stops_changed = true;
		}
		else if(!f->matches(karte_t::world, schedule)) {
			// Must run while schedule still points to the old stops; after the swap the convoy
			// would stay listed at stops it no longer serves.
			unregister_stops();
			stops_changed = true;
		}
		if(schedule) {
			// The convoy owns its schedule: the old one goes, and its
			// editor with it.
			if(!schedule->is_editing_finished()) {
				window_services().close_schedule_window(schedule);
			}
			delete schedule;
		}
		schedule = f;
		if(stops_changed) {
			register_stops();
			raise_schedule_counter();
		}
	}
	check_freight();
	if(state != INITIAL) {
		state = EDIT_SCHEDULE;
	}
	// Reads the front vehicle without a test, which the check for an empty convoy above makes
	// possible.
	alte_richtung = vehicle[0]->get_direction();
	wait_lock = 0;
	return true;
}


// Returns the existing schedule or makes an empty one of the kind that fits the front vehicle. The
// result is null for a convoy without vehicles or with a waytype that has no line type, so callers
// test it.
schedule_t *convoi_t::create_schedule()
{
	if(schedule == nullptr && anz_vehikel > 0) {
		const kelline_t::linetype kind = kelline_t::waytype_to_linetype(vehicle[0]->get_waytype());
		if(kind != kelline_t::MAX_LINE_TYPE) {
			schedule = kelline_t::new_schedule(kind);
			schedule->finish_editing();
		}
	}
	return schedule;
}


// --- line -------------------------------------------------------------------------

void convoi_t::unset_line()
{
	if(!line.is_bound()) {
		return;
	}
	dbg->message("convoi_t::unset_line()", "removing old destinations from line=%d, schedule=%p", (int)line.get_id(), (void *)schedule);
	line->remove_convoy(self);
	line = linehandle_t();
	// A pending update goes too, or the next check would put the convoy back on a line. This is
	// why set_line stores its new line after calling unset_line.
	line_update_pending = linehandle_t();
}


void convoi_t::set_line(linehandle_t l)
{
	if(!l.is_bound()) {
		return;
	}
	if(anz_vehikel == 0) {
		// Without vehicles there is no schedule to take the line's into.
		dbg->warning("convoi_t::set_line()", "convoy %d has no vehicles", (int)self.get_id());
		return;
	}
	if(l->get_owner() != owner) {
		// Joining would book this convoy into another company's line.
		dbg->warning("convoi_t::set_line()", "convoy %d may not join line %d of another company", (int)self.get_id(), (int)l.get_id());
		return;
	}
	if(line.is_bound()) {
		unset_line();
	}
	else if(schedule) {
		// Without a line the convoy was entered at its stops itself; those entries must go before
		// the line's stops overwrite the schedule.
		unregister_stops();
		if(!schedule->empty()) {
			raise_schedule_counter();
		}
	}
	line_update_pending = l;
	check_pending_updates();
}


void convoi_t::check_pending_updates()
{
	if(!line_update_pending.is_bound()) {
		return;
	}
	if(anz_vehikel == 0) {
		dbg->warning("convoi_t::check_pending_updates()", "convoy %d has no vehicles", (int)self.get_id());
		line_update_pending = linehandle_t();
		return;
	}
	schedule_t *s = create_schedule();
	const schedule_t *n = line_update_pending->get_schedule();
	// The update is dropped rather than kept, so it is not tried again at each check.
	if(s == nullptr || n == nullptr) {
		line_update_pending = linehandle_t();
		return;
	}

	uint8 k = 0;
	bool same = false;
	koord3d depot_pos = koord3d::invalid;
	bool has_depot = false;
	if(!s->empty() && !n->empty()) {
		const uint8 c = s->get_current_stop();
		koord3d p = s->get_current_entry().pos;
		// The same index with the very same tile needs no search: the convoy keeps its place in
		// the schedule.
		if(c < n->get_count() && n->entries[c].pos == p) {
			k = c;
			same = true;
		}
		else {
			if(is_depot_tile(p)) {
				// Heading for a depot: the line's schedule has no such
				// entry, so the depot is compared without and put back
				// in front of the chosen entry.
				s->remove();
				depot_pos = p;
				has_depot = true;
				p = s->get_current_entry().pos;
			}
			const uint32 count = s->get_count();
			const uint32 nn = n->get_count();
			if(count > 0) {
				const koord3d p1 = s->entries[(c + 1u) % count].pos;
				const koord3d p2 = s->entries[(c + 2u) % count].pos;
				const koord3d p3 = s->entries[(c + 3u) % count].pos;
				int best = 0;
				bool scored = false;
				// Each line entry i is scored by how well the convoy's current stop and the next
				// three fit from there on. The next stop weighs most (4), then the current one
				// (3), so a convoy finds its place even if its current stop was taken out. Convoy
				// A B C D heading for B, line now A C D: at i = 0, B misses A, but C, D and A
				// match, giving 4 + 2 + 1 = 7.
				for(uint32 i = 0; i < nn; i++) {
					const bool m0 = matches_halt(p, n->entries[i].pos);
					const bool m1 = matches_halt(p1, n->entries[(i + 1) % nn].pos);
					const bool m2 = matches_halt(p2, n->entries[(i + 2) % nn].pos);
					const bool m3 = matches_halt(p3, n->entries[(i + 3) % nn].pos);
					const int score = (m0 ? 3 : 0) + (m1 ? 4 : 0) + (m2 ? 2 : 0) + (m3 ? 1 : 0);
					// The strict comparison lets the first of several equal entries win.
					if(score > best) {
						best = score;
						scored = true;
						// The first stop that matched becomes the target. In the example above
						// that is offset 1, so k = (0 + 1) % 3 = 1, which is C.
						const uint32 offset = m0 ? 0 : m1 ? 1 : m2 ? 2 : 3;
						k = (uint8)((i + offset) % nn);
					}
				}
				if(!scored) {
					// No stop in common: the convoy takes the line's own current entry.
					k = n->get_current_stop();
				}
				// True if the chosen entry belongs to the stop the convoy was already heading for,
				// even on another tile; its state is then left alone below.
				same = k < nn && matches_halt(p, n->entries[k].pos);
			}
		}
	}

	// A convoy already on the line is just taking over changed stops and must not be added again.
	if(!line.is_bound()) {
		line_update_pending->add_convoy(self);
	}
	line = line_update_pending;
	line_update_pending = linehandle_t();

	// Read before the copy, so that an editor open on this schedule finds it still in editing
	// afterwards.
	const bool was_editing = !s->is_editing_finished();
	s->copy_from(n);
	if(was_editing) {
		s->start_editing();
	}
	s->set_current_stop(k);
	s->make_current_stop_valid();

	if(has_depot) {
		// The convoy goes on to its depot first.
		s->insert(ground_at(depot_pos), 0, 0);
		const uint8 cur = s->get_current_stop();
		// One entry back, wrapping at the start: 3 becomes 2, and 0 becomes the last entry.
		s->set_current_stop(cur == 0 ? (uint8)(s->get_count() ? s->get_count() - 1 : 0) : (uint8)(cur - 1));
	}

	if(state == INITIAL) {
		return;
	}
	check_freight();
	// With a depot put back, the destination has not changed, so the state stays even if the
	// line's stops differ.
	if(!same && !has_depot) {
		state = EDIT_SCHEDULE;
		wait_lock = 0;
	}
	else if(state != LOADING) {
		wait_lock = 0;
	}
}


// --- stops --------------------------------------------------------------------------

namespace {

// The stop at each entry of a schedule (none without a schedule), in the
// schedule's order, as the owner may use it.
template<class F>
void each_scheduled_stop(const schedule_t *schedule, player_t *owner, F &&fn)
{
	if(!schedule) {
		return;
	}
	for(const schedule_entry_t &e : schedule->entries) {
		const halthandle_t halt = haltestelle_t::get_halt(e.pos, owner);
		if(halt.is_bound()) {
			fn(halt);
		}
	}
}

} // namespace


void convoi_t::register_stops()
{
	// append_unique matters because a schedule may visit a stop twice, while the convoy is to be
	// listed there once.
	each_scheduled_stop(schedule, owner, [this](halthandle_t halt) { halt->get_registered_convoys().append_unique(self); });
}


void convoi_t::unregister_stops()
{
	each_scheduled_stop(schedule, owner, [this](halthandle_t halt) { halt->get_registered_convoys().remove(self); });
}


bool convoi_t::matches_halt(const koord3d &a, const koord3d &b) const
{
	// Comparing tiles first lets waypoints match, which have no stop to compare.
	if(a == b) {
		return true;
	}
	const halthandle_t halt = haltestelle_t::get_halt(a, owner);
	// Without the test for a bound stop, two different tiles that both have none could pass as
	// equal.
	return halt.is_bound() && halt == haltestelle_t::get_halt(b, owner);
}


// Collects the stops reached after the current entry, in order of travel, up to the next visit to
// halt or a depot. With 4 entries and current entry 2 it looks at 3, 0 and 1. Plain waypoints are
// passed over, and a stop visited twice appears twice.
void convoi_t::get_destination_halts(halthandle_t halt, vector_tpl<halthandle_t> &out) const
{
	out.clear();
	if(no_load || !schedule || schedule->get_count() < 2) {
		return;
	}
	const uint32 count = schedule->get_count();
	const uint32 current = schedule->get_current_stop();
	for(uint32 step = 1; step < count; step++) {
		const koord3d &pos = schedule->entries[(current + step) % count].pos;
		const halthandle_t h = haltestelle_t::get_halt(pos, owner);
		if(h.is_bound()) {
			if(h == halt) {
				break;
			}
			out.append(h);
		}
		else if(is_depot_tile(pos)) {
			break;
		}
	}
}


// --- vehicle chain --------------------------------------------------------------------

namespace {

// Whether a list of allowed neighbours admits one (null: the end of the
// chain); an empty list admits anything.
bool admits(uint8 count, const vehicle_desc_t *(vehicle_desc_t::*get)(uint8) const, const vehicle_desc_t *d,
	const vehicle_desc_t *neighbour)
{
	if(count == 0) {
		return true;
	}
	for(uint8 i = 0; i < count; i++) {
		if((d->*get)(i) == neighbour) {
			return true;
		}
	}
	return false;
}

} // namespace


// Each neighbouring pair must agree from both sides, and the two ends must admit having no
// neighbour. A single vehicle is therefore tested as front and as end; an empty convoy passes.
bool convoi_t::pruefe_alle() const
{
	if(anz_vehikel == 0) {
		return true;
	}
	const vehicle_desc_t *first = vehicle[0]->get_desc();
	if(!admits(first->get_leader_count(), &vehicle_desc_t::get_leader, first, nullptr)) {
		return false;
	}
	for(uint8 i = 1; i < anz_vehikel; i++) {
		const vehicle_desc_t *a = vehicle[i - 1]->get_desc();
		const vehicle_desc_t *b = vehicle[i]->get_desc();
		if(!admits(a->get_trailer_count(), &vehicle_desc_t::get_trailer, a, b)
			|| !admits(b->get_leader_count(), &vehicle_desc_t::get_leader, b, a)) {
			return false;
		}
	}
	const vehicle_desc_t *last = vehicle[anz_vehikel - 1]->get_desc();
	return admits(last->get_trailer_count(), &vehicle_desc_t::get_trailer, last, nullptr);
}


// --- route indices and reservation ------------------------------------------------------

void convoi_t::set_next_stop_index(uint16 n)
{
	if(n == INVALID_INDEX && route.get_count() > 0) {
		const grund_t *gr = ground_at(route.back());
		if(gr && gr->is_halt()) {
			// On a route ending at a stop the last tile becomes the stop index: with 10 tiles n is
			// 8 and 9 is stored, as the field holds one more than the argument.
			n = (uint16)(route.get_count() - 2);
		}
	}
	next_stop_index = (uint16)(n + 1);
}


void convoi_t::set_next_reservation_index(uint16 n)
{
	if(n == INVALID_INDEX) {
		n = (uint16)(route.get_count() - 1);
	}
	next_reservation_index = n;
}


void convoi_t::reserve_route()
{
	if(route.get_count() < 2 || anz_vehikel == 0) {
		return;
	}
	// In the remaining states, such as loading or standing in a depot, nothing is reserved.
	switch(state) {
		case DRIVING:
		case LEAVING_DEPOT:
		case WAITING_FOR_CLEARANCE:
		case WAITING_FOR_CLEARANCE_ONE_MONTH:
		case WAITING_FOR_CLEARANCE_TWO_MONTHS:
		case CAN_START:
		case CAN_START_ONE_MONTH:
		case CAN_START_TWO_MONTHS:
			break;
		default:
			return;
	}
	const waytype_t wt = vehicle[0]->get_waytype();
	const uint32 count = route.get_count();
	// The end is exclusive and capped at the route's length. With the last vehicle at index 3 and
	// a reservation index of 6, tiles 3, 4 and 5 are reserved.
	const uint32 end = std::min<uint32>(next_reservation_index, count);
	for(uint32 i = vehicle[anz_vehikel - 1]->get_route_index(); i < end; i++) {
		const grund_t *gr = ground_at(route.at(i));
		if(!gr) {
			continue;
		}
		if(schiene_t *sch = dynamic_cast<schiene_t *>(gr->get_weg(wt))) {
			// The direction runs from the tile before to the tile after, so a curve is reserved
			// with both its sides. At either end of the route the tile itself replaces the missing
			// neighbour.
			const koord from = route.at(i > 0 ? i - 1 : 0).get_2d();
			const koord to = route.at(std::min(i + 1, count - 1)).get_2d();
			sch->reserve(self, ribi_type(to - from));
		}
	}
}


void convoi_t::unreserve_route()
{
	if(route.get_count() < 2 || anz_vehikel == 0) {
		return;
	}
	const vehicle_t *front_v = vehicle[0];
	if(front_v->get_convoi() != this || !is_rail_vehicle(front_v)) {
		return;
	}
	// A forced release to the end of the route: every tile there that
	// this convoy holds, whatever lies between; the signals passed show
	// danger again.
	const uint16 tail = vehicle[anz_vehikel - 1]->get_route_index();
	if(const rail_vehicle_t *rail = dynamic_cast<const rail_vehicle_t *>(front_v)) {
		uint16 signal_index, crossing_index;
		rail->block_reserver(&route, tail, signal_index, crossing_index, 100000, false, true);
		return;
	}
	const waytype_t wt = front_v->get_waytype();
	for(uint32 i = tail; i < route.get_count(); i++) {
		const grund_t *gr = ground_at(route.at(i));
		if(!gr) {
			continue;
		}
		if(schiene_t *sch = dynamic_cast<schiene_t *>(gr->get_weg(wt))) {
			// Tiles further along may be held by another convoy, whose reservation has to stay.
			if(sch->get_reserved_convoi() == self) {
				sch->unreserve(self);
			}
		}
	}
}
