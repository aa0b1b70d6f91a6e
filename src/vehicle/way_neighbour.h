// The way ground next to a ground in a direction its way leads in, as the
// ground's neighbour search finds it; inline, since every hop asks it.

#ifndef VEHICLE_WAY_NEIGHBOUR_H
#define VEHICLE_WAY_NEIGHBOUR_H

#include "../kelworld.h"
#include "../boden/grund.h"

// flat: gr and its way lie flat, so the neighbour is read straight from the
// map; any other case takes the neighbour search.
[[gnu::always_inline]] inline grund_t *way_neighbour(const grund_t *gr, waytype_t wt, bool flat, ribi_t::ribi dir)
{
	if(flat) {
		const planquadrat_t *square = karte_t::world->access(gr->get_pos().get_2d() + koord::from_ribi[dir]);
		if(square == nullptr) {
			return nullptr;
		}
		grund_t *to = square->get_boden_in_hoehe(gr->get_pos().z);
		if(to && to->get_grund_hang() == slope_t::flat && to->get_weg_hang() == slope_t::flat
			&& (to->get_weg_ribi_unmasked(wt) & ribi_t::backwards[dir])) {
			return to;
		}
	}
	grund_t *to = nullptr;
	return gr->get_neighbour(to, wt, dir) ? to : nullptr;
}

#endif
