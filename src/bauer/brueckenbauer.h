#ifndef BAUER_BRUECKENBAUER_H
#define BAUER_BRUECKENBAUER_H

#include "../keltypes.h"

class bridge_desc_t;

// Builds bridges, and keeps the registry of bridge types by name. All
// members are static. The table is walked in its own order (bucket by
// bucket, by name within a bucket), which decides ties.
class bridge_builder_t
{
public:
	bridge_builder_t() = delete;

	// Enters a bridge type under its name; one of the same name registered
	// before is replaced and reported as overlaid. Always taken: true.
	static bool register_desc(bridge_desc_t *desc);

	// The bridge type of that name; null for an unknown or null name.
	static const bridge_desc_t *get_desc(const char *name);

	// Among the bridges of the waytype available in the month (0: any), the
	// one with the lowest maintenance that reaches the minimum speed, else
	// the fastest one; ties keep the first. Null when there is none.
	static const bridge_desc_t *find_bridge(waytype_t wtyp, sint32 min_speed, uint16 time);

	// Forgets every registered type: at program end, and for tests.
	static void reset();
};

#endif
