#ifndef BODEN_GRUND_NEIGHBOUR_H
#define BODEN_GRUND_NEIGHBOUR_H

// The neighbour step of way searches, inline: the route search takes it
// for nearly every node it makes, on a square it has looked up already.

#include <cstdint>

#include "grund.h"
#include "../kelplan.h"
#include "../kelworld.h"

namespace grund_neighbour_detail {

// The address of the square `offset` squares after `square` in the array,
// as a number: only for asking the cache, where an address off the map
// costs nothing (a prefetch never faults) and no pointer leaves the array.
inline const void *square_address(const planquadrat_t *square, sint32 offset)
{
	return reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(square) + (uintptr_t)(intptr_t)offset * sizeof(planquadrat_t));
}

// A way search goes on from the neighbour it found (at k, on `square`,
// reached in direction dir) along the way's other directions (`ahead`).
// Square, ground and way of the next tile are each found through the one
// before, so a search would wait for three loads one after another on every
// step. Asking the cache early overlaps them with the work of the steps
// between: the squares beside, and straight on (where a search mostly goes)
// a pipeline over the next three squares: the way of the first, the ground
// of the second (whose square was asked for a step before) and the third
// square. Straight-line code over offsets into the square array: its
// instructions are paid on every step, whether the cache helps or not.
// Inlined always: as a call of its own the compiler takes it for one
// without effect and drops it.
[[gnu::always_inline]] inline void prefetch_beyond(const karte_t *welt, const planquadrat_t *square, koord k,
	ribi_t::ribi ahead, ribi_t::ribi dir)
{
	const koord size = welt->get_size();
	for(ribi_t::ribi rest = (ribi_t::ribi)(ahead & ~dir); rest != ribi_t::none; rest &= (ribi_t::ribi)(rest - 1)) {
		const koord step = koord::from_ribi[rest & -rest];
		__builtin_prefetch(square_address(square, step.x + step.y * (sint32)size.x));
	}
	if(!(ahead & dir)) {
		return;
	}
	// Two squares straight on lie on the map when the second does (k is on
	// it); nearer the edge the search gets no look-ahead.
	const koord step = koord::from_ribi[dir];
	if((uint16)(k.x + 2 * step.x) >= (uint16)size.x || (uint16)(k.y + 2 * step.y) >= (uint16)size.y) {
		return;
	}
	const sint32 stride = step.x + step.y * (sint32)size.x;
	if(const grund_t *g1 = square[stride].get_kartenboden()) {
		if(const obj_t *w1 = g1->obj_bei(0)) {
			__builtin_prefetch(reinterpret_cast<const char *>(w1) + 24);
		}
	}
	__builtin_prefetch(square[2 * stride].get_kartenboden());
	__builtin_prefetch(square_address(square, 3 * stride));
}

} // namespace grund_neighbour_detail


inline bool grund_t::find_neighbour_on(const planquadrat_t *square, grund_t *&to, waytype_t wt, ribi_t::ribi dir,
	ribi_t::ribi &to_dirs) const
{
	KEL_ASSERT(ribi_t::is_single(dir), "ribi_t::is_single(ribi)");
	KEL_ASSERT(karte_t::world && square == karte_t::world->access(pos.get_2d() + koord::from_ribi[dir]),
		"the square next to the ground in the current world");
	// Flat to flat at the same height: the ground of that height, with no
	// edge heights to compare.
	if(slope == slope_t::flat && get_weg_hang() == slope_t::flat) {
		grund_t *gr = square->get_boden_in_hoehe(pos.z);
		if(gr && gr->get_grund_hang() == slope_t::flat && gr->get_weg_hang() == slope_t::flat) {
			if(wt == invalid_wt) {
				to = gr;
				to_dirs = ribi_t::none;
				return true;
			}
			const ribi_t::ribi there = gr->get_weg_ribi_unmasked(wt);
			const ribi_t::ribi back = ribi_t::backwards[dir];
			if(there & back) {
				grund_neighbour_detail::prefetch_beyond(karte_t::world, square, pos.get_2d() + koord::from_ribi[dir],
					(ribi_t::ribi)(there & ~back), dir);
				to = gr;
				to_dirs = there;
				return true;
			}
		}
	}
	return find_by_edges(square, to, wt, dir, to_dirs);
}

#endif
