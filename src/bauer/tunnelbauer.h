#ifndef BAUER_TUNNELBAUER_H
#define BAUER_TUNNELBAUER_H

#include "../keltypes.h"

class tunnel_desc_t;

// Builds tunnels, and keeps the registry of tunnel types by name. All
// members are static. The table is walked in its own order (bucket by
// bucket, by name within a bucket), which decides ties.
class tunnel_builder_t
{
public:
	tunnel_builder_t() = delete;

	// Enters a tunnel type under its name; one of the same name registered
	// before is replaced and reported as overlaid. Always true.
	static bool register_desc(tunnel_desc_t *desc);

	// The tunnel type of that name; null for an unknown or null name.
	static const tunnel_desc_t *get_desc(const char *name);

	// Among the tunnels of the waytype available in the month (0: any), the
	// one with the lowest maintenance that reaches the minimum speed, else
	// the fastest one; ties keep the first. Null when there is none.
	static const tunnel_desc_t *get_tunnel_desc(waytype_t wtyp, sint32 min_speed, uint16 time);

	// Forgets every registered type: at program end, and for tests.
	static void reset();
};

#endif
