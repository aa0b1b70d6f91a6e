/*
 * Builds each tile's directions from the coordinate differences to its path neighbours; the two
 * end tiles get one direction each.
 */
#include "support/way_path.h"

#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "support/test_world.h"


void join_along(const test_world_t &w, const std::vector<koord> &path, waytype_t wt)
{
	for(size_t i = 0; i < path.size(); i++) {
		ribi_t::ribi r = ribi_t::none;
		if(i > 0) {
			r |= ribi_type(path[i - 1] - path[i]);
		}
		if(i + 1 < path.size()) {
			r |= ribi_type(path[i + 1] - path[i]);
		}
		weg_t *way = w.surface(path[i])->get_weg(wt);
		// Starts from the unmasked directions, so that masked ones are not lost.
		way->set_ribi((ribi_t::ribi)(way->get_ribi_unmasked() | r));
	}
}
