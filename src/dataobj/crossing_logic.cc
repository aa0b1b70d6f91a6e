// The state machine of runs of level crossings, the joining and splitting of
// runs, the registry of level crossings filed by the pair of waytypes they
// join, and the choice of a crossing for two ways, their speeds and a date.

#include "crossing_logic.h"

#include <cstring>

#include "../boden/grund.h"
#include "../descriptor/crossing_desc.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../obj/crossing.h"
#include "../utils/cbuffer.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"
#include "../vehicle/vehicle_base.h"
#include "translator.h"

desc_registry_t<const crossing_desc_t> crossing_logic_t::desc_table("crossing");
minivec_tpl<const crossing_desc_t *> crossing_logic_t::can_cross_array[crossing_logic_t::PAIR_COUNT];
std::recursive_mutex crossing_logic_t::crossing_logic_mutex;

const char *const crossing_logic_t::state_str[NUM_CROSSING_STATES] = { "invalid", "open", "request closing", "closed" };


namespace {

template<class T> void remove_all(minivec_tpl<T> &list, const T &e)
{
	while(list.remove(e)) {
	}
}

// The crossing on the tile at k, height z, when it joins the same two
// waytypes in the same direction as cr (any direction with check_ns off).
crossing_t *crossing_at(koord k, sint8 z, const crossing_t *cr, bool check_ns)
{
	karte_t *welt = karte_t::world;
	const planquadrat_t *square = welt ? welt->access(k) : nullptr;
	const grund_t *gr = square ? square->get_boden_in_hoehe(z) : nullptr;
	crossing_t *other = gr ? dynamic_cast<crossing_t *>(gr->suche_obj(obj_t::crossing)) : nullptr;
	if(!other || !other->get_desc() || !cr->get_desc()) {
		return nullptr;
	}
	if(other->get_desc()->get_waytype(0) != cr->get_desc()->get_waytype(0) ||
		other->get_desc()->get_waytype(1) != cr->get_desc()->get_waytype(1)) {
		return nullptr;
	}
	if(check_ns && other->is_way2_ns() != cr->is_way2_ns()) {
		return nullptr;
	}
	return other;
}

// Runs lie along the yielding way: west-east when the priority way runs
// north-south.
koord run_step(const crossing_t *cr)
{
	return cr->is_way2_ns() ? koord(-1, 0) : koord(0, -1);
}

} // namespace


crossing_logic_t::crossing_logic_t(const crossing_desc_t *d) :
	closing_vehicle(nullptr),
	state(CROSSING_INVALID),
	desc(d)
{
}


void crossing_logic_t::notify()
{
	for(crossing_t *cr : crossing_list) {
		cr->state_changed();
	}
}


bool crossing_logic_t::request_crossing(const vehicle_base_t *v)
{
	const waytype_t wt = v->get_waytype();
	if(wt == desc->get_waytype(0)) {
		if(way2_vehicles.empty() && state == CROSSING_OPEN) {
			return true;
		}
		return way1_vehicles.is_contained(v);
	}
	if(wt == desc->get_waytype(1)) {
		if(way1_vehicles.empty()) {
			closing_vehicle = v;
			set_state(CROSSING_CLOSED);
			return true;
		}
		if(state != CROSSING_REQUEST_CLOSE) {
			state = CROSSING_REQUEST_CLOSE;
			notify();
		}
		return false;
	}
	return true;
}


void crossing_logic_t::add_to_crossing(const vehicle_base_t *v)
{
	if(v->get_typ() == obj_t::pedestrian) {
		return;
	}
	const waytype_t wt = v->get_waytype();
	if(wt == desc->get_waytype(0)) {
		way1_vehicles.append_unique(v);
	}
	else if(wt == desc->get_waytype(1)) {
		way2_vehicles.append_unique(v);
		if(closing_vehicle == v) {
			closing_vehicle = nullptr;
		}
		set_state(CROSSING_CLOSED);
	}
}


void crossing_logic_t::release_crossing(const vehicle_base_t *v)
{
	if(v->get_waytype() == desc->get_waytype(0)) {
		remove_all(way1_vehicles, v);
		if(state == CROSSING_REQUEST_CLOSE && way1_vehicles.empty()) {
			set_state(CROSSING_CLOSED);
		}
		return;
	}
	remove_all(way2_vehicles, v);
	if(closing_vehicle == v) {
		closing_vehicle = nullptr;
	}
	if(way2_vehicles.empty() && closing_vehicle == nullptr && state != CROSSING_OPEN) {
		state = CROSSING_OPEN;
		notify();
	}
}


void crossing_logic_t::recalc_state()
{
	if(!crossing_list.empty()) {
		way1_vehicles.clear();
		way2_vehicles.clear();
		karte_t *welt = karte_t::world;
		for(crossing_t *cr : crossing_list) {
			const planquadrat_t *square = welt ? welt->access(cr->get_pos().get_2d()) : nullptr;
			const grund_t *gr = square ? square->get_boden_in_hoehe(cr->get_pos().z) : nullptr;
			if(!gr) {
				continue;
			}
			// Positions 0 to 2 are the two ways and the crossing.
			for(uint8 i = 3; i < gr->obj_count(); i++) {
				const obj_t *obj = gr->obj_bei(i);
				if(obj && obj->get_flag(obj_t::is_vehicle)) {
					add_to_crossing(static_cast<const vehicle_base_t *>(obj));
				}
			}
		}
	}
	closing_vehicle = nullptr;
	if(state == CROSSING_INVALID) {
		if(!way2_vehicles.empty()) {
			set_state(CROSSING_CLOSED);
		}
		else {
			state = CROSSING_OPEN;
			notify();
		}
	}
}


void crossing_logic_t::set_state(crossing_state_t new_state)
{
	if(new_state == CROSSING_CLOSED && desc && desc->get_sound() >= 0 && !crossing_list.empty()) {
		karte_t *welt = karte_t::world;
		if(welt && !welt->is_fast_forward()) {
			welt->play_sound_area_clipped(crossing_list[0]->get_pos().get_2d(), (uint16)desc->get_sound());
		}
	}
	if(new_state == state) {
		return;
	}
	state = new_state;
	notify();
}


void crossing_logic_t::append_crossing(crossing_t *cr)
{
	crossing_list.append_unique(cr);
}


void crossing_logic_t::info(cbuffer_t &buf) const
{
	KEL_ASSERT(state < NUM_CROSSING_STATES, "a crossing state is one of four");
	buf.printf("%s%u%s%u%s%s\n", translator::translate("\nway1 reserved by"), (unsigned)way1_vehicles.get_count(),
		translator::translate("\nway2 reserved by"), (unsigned)way2_vehicles.get_count(), translator::translate("cars.\nstate"),
		translator::translate(state_str[state]));
}


void crossing_logic_t::add(crossing_t *cr, crossing_state_t new_state)
{
	const koord step = run_step(cr);
	const sint8 z = cr->get_pos().z;
	minivec_tpl<crossing_t *> run;
	run.append(cr);
	for(int sign = 1; sign >= -1; sign -= 2) {
		koord k = cr->get_pos().get_2d();
		// A run holds at most 255 crossings.
		while(run.get_count() < 255) {
			k = k + koord((sint16)(step.x * sign), (sint16)(step.y * sign));
			crossing_t *next = crossing_at(k, z, cr, true);
			if(!next) {
				break;
			}
			run.append(next);
		}
	}

	minivec_tpl<crossing_logic_t *> logics;
	for(crossing_t *c : run) {
		if(c->get_logic()) {
			logics.append_unique(c->get_logic());
		}
	}
	// The joined runs' crossings move to the last logic collected.
	while(logics.get_count() > 1) {
		delete logics[0];
		logics.remove_at(0);
	}
	crossing_logic_t *logic = logics.empty() ? new crossing_logic_t(cr->get_desc()) : logics[0];
	for(crossing_t *c : run) {
		c->set_logic(logic);
		logic->append_crossing(c);
	}
	logic->set_state(new_state);
	logic->recalc_state();
}


void crossing_logic_t::remove(crossing_t *cr)
{
	remove_all(crossing_list, cr);
	if(crossing_list.empty()) {
		delete this;
		return;
	}
	const koord step = run_step(cr);
	const sint8 z = cr->get_pos().z;
	koord k = cr->get_pos().get_2d();
	if(crossing_at(k - step, z, cr, false)) {
		crossing_logic_t *split = nullptr;
		while(crossing_t *next = crossing_at(k = k + step, z, cr, false)) {
			KEL_ASSERT(next->get_logic() == this, "the crossings of a run share its logic");
			if(!split) {
				split = new crossing_logic_t(cr->get_desc());
			}
			remove_all(crossing_list, next);
			next->set_logic(split);
			split->append_crossing(next);
		}
		if(split) {
			split->set_state(CROSSING_INVALID);
			split->recalc_state();
		}
	}
	set_state(CROSSING_INVALID);
	recalc_state();
}

namespace {

// A kind's two speed limits as the limit of the smaller and of the larger
// waytype of its pair. The node order of the waytypes tells which way
// yields; it must not swap the limits, so each limit stays with its own way
// whichever waytype a pak names first.
sint32 speed_of_smaller(const crossing_desc_t *d)
{
	const waytype_t a = d->get_waytype(0), b = d->get_waytype(1);
	return d->get_maxspeed_on(a < b ? a : b);
}

sint32 speed_of_larger(const crossing_desc_t *d)
{
	const waytype_t a = d->get_waytype(0), b = d->get_waytype(1);
	return d->get_maxspeed_on(a < b ? b : a);
}

// Fastest first: by the limit of the smaller waytype, then of the larger,
// then by name.
bool sorts_before(const crossing_desc_t *a, const crossing_desc_t *b)
{
	const sint32 a1 = speed_of_smaller(a), b1 = speed_of_smaller(b);
	if(a1 != b1) {
		return a1 > b1;
	}
	const sint32 a2 = speed_of_larger(a), b2 = speed_of_larger(b);
	if(a2 != b2) {
		return a2 > b2;
	}
	const char *na = a->get_name(), *nb = b->get_name();
	return strcmp(na ? na : "", nb ? nb : "") < 0;
}

} // namespace


int crossing_logic_t::get_pair_index(sint32 a, sint32 b)
{
	const sint32 lo = a < b ? a : b;
	const sint32 hi = a < b ? b : a;
	if(lo < 0 || lo == hi || hi > MAX_CROSSING_WAYTYPE) {
		return -1;
	}
	return hi + 9 * lo - (lo + 1) * (lo + 2) / 2;
}


bool crossing_logic_t::register_desc(crossing_desc_t *desc)
{
	const int index = get_pair_index(desc->get_waytype(0), desc->get_waytype(1));
	if(index < 0) {
		return false;
	}
	if(const crossing_desc_t *old = desc_table.enter(desc)) {
		minivec_tpl<const crossing_desc_t *> &old_list = can_cross_array[get_pair_index(old->get_waytype(0), old->get_waytype(1))];
		for(uint32 i = 0; i < old_list.get_count(); i++) {
			if(old_list[i] == old) {
				old_list.remove_at(i);
				break;
			}
		}
	}
	minivec_tpl<const crossing_desc_t *> &list = can_cross_array[index];

	dbg->message("crossing_logic_t::register_desc()", "%s", desc->get_name() ? desc->get_name() : "");

	uint32 at = 0;
	while(at < list.get_count() && !sorts_before(desc, list[at])) {
		at++;
	}
	list.insert_at(at, desc);
	return true;
}


const crossing_desc_t *crossing_logic_t::get_crossing(waytype_t wt_a, waytype_t wt_b, sint32 speed_a, sint32 speed_b, uint16 date)
{
	const int index = get_pair_index(wt_a, wt_b);
	if(index < 0) {
		return nullptr;
	}
	const bool a_is_smaller = wt_a < wt_b;

	const crossing_desc_t *best = nullptr;
	sint32 best_a = 0, best_b = 0;
	for(const crossing_desc_t *d : can_cross_array[index]) {
		if(date != 0 && !d->is_available(date)) {
			continue;
		}
		const sint32 d_a = a_is_smaller ? speed_of_smaller(d) : speed_of_larger(d);
		const sint32 d_b = a_is_smaller ? speed_of_larger(d) : speed_of_smaller(d);
		if(best == nullptr) {
			best = d;
			best_a = d_a;
			best_b = d_b;
			continue;
		}
		// Closer to what is needed: not slower than needed but slower than the
		// candidate, or faster than a candidate that is too slow.
		const bool better_a = (d_a >= speed_a && best_a >= d_a) || (best_a <= speed_a && d_a >= best_a);
		const bool better_b = (d_b >= speed_b && best_b >= d_b) || (best_b <= speed_b && d_b >= best_b);
		if(better_a && better_b) {
			best = d;
			best_a = d_a;
			best_b = d_b;
		}
	}
	return best;
}


void crossing_logic_t::reset()
{
	desc_table.reset();
	for(minivec_tpl<const crossing_desc_t *> &list : can_cross_array) {
		list.clear();
	}
}
