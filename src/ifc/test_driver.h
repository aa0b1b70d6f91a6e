#ifndef IFC_TEST_DRIVER_H
#define IFC_TEST_DRIVER_H

// The interface a route search asks about grounds. Its answers must not
// start another route search, since the node pool is shared.

#include "../keltypes.h"
#include "../dataobj/ribi.h"

class grund_t;
class weg_t;

// What a ground means for whoever searches a route over the map: a vehicle,
// the river builder, the power line search, the scenario rules. The route
// searches ask only this; they know nothing of vehicles. The operations are
// asked often and must not start another route search (the node pool is
// shared and not reentrant).
class test_driver_t
{
public:
	virtual ~test_driver_t() {}

	// Whether the driver may be on this ground at all (the way exists and
	// suits it, no barrier). The start ground must pass it too.
	virtual bool check_next_tile(const grund_t *gr) const = 0;

	// The directions in which the driver may leave this ground.
	virtual ribi_t::ribi get_ribi(const grund_t *gr) const = 0;

	// The waytype whose ways are followed; air and water switch on their
	// own neighbour and pruning rules.
	virtual waytype_t get_waytype() const = 0;

	// The cost (non-negative) of entering gr over its way w (the way of the
	// driver's waytype on gr; null in the nearest-target search when there
	// is none) in direction from, for a vehicle of at most max_speed.
	virtual uint32 get_cost(const grund_t *gr, const weg_t *w, sint32 max_speed, ribi_t::ribi from) const = 0;

	// Nearest-target search only: whether gr, reached from prev (null at the
	// start), ends the search.
	virtual bool is_target(const grund_t *gr, const grund_t *prev) const = 0;

	// The cost per height level still to climb, used only in the estimate
	// of the rest of the way.
	virtual uint32 get_cost_upslope() const { return 0; }
};

#endif
