#ifndef TESTS_SUPPORT_DEPOT_LINE_H
#define TESTS_SUPPORT_DEPOT_LINE_H

// The small line many convoy tests drive on: a straight way along one row
// of a test world, from a depot at x = 1 to a dead end at x = `last`.

#include "boden/grund.h"
#include "support/map_objects.h"
#include "support/test_world.h"

// Lays a way of the class WAY (such as schiene_t) on the tiles 1 to `last`
// of the row, owned by `owner`, and puts a depot of the class DEPOT (such as
// bahndepot_t) without a building and without an owner on the first tile;
// the depot is returned.
template<class WAY, class DEPOT>
bare_depot_t<DEPOT> *lay_line_from_depot(test_world_t &w, sint16 row, sint16 last, player_t *owner, waytype_t wt)
{
	for(sint16 x = 1; x <= last; x++) {
		const ribi_t::ribi r = x == 1 ? ribi_t::east : x == last ? ribi_t::west : ribi_t::eastwest;
		w.surface(koord(x, row))->neuen_weg_bauen(new WAY(), r, owner);
	}
	grund_t *first = w.surface(koord(1, row));
	bare_depot_t<DEPOT> *depot = new bare_depot_t<DEPOT>(first->get_pos(), wt);
	first->obj_add(depot);
	return depot;
}

#endif
