// The registry of level crossings, filed by the pair of waytypes they join,
// and the choice of a crossing for two ways, their speeds and a date.

#include "crossing_logic.h"

#include <cstring>

#include "../descriptor/crossing_desc.h"
#include "../utils/log.h"

desc_registry_t<const crossing_desc_t> crossing_logic_t::by_name("crossing");
minivec_tpl<const crossing_desc_t *> crossing_logic_t::can_cross_array[crossing_logic_t::PAIR_COUNT];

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


void crossing_logic_t::register_desc(const crossing_desc_t *desc)
{
	const int index = get_pair_index(desc->get_waytype(0), desc->get_waytype(1));
	if(index < 0) {
		return;
	}
	if(const crossing_desc_t *old = by_name.enter(desc)) {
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
	by_name.reset();
	for(minivec_tpl<const crossing_desc_t *> &list : can_cross_array) {
		list.clear();
	}
}
