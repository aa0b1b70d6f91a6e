#ifndef BAUER_WEGBAUER_H
#define BAUER_WEGBAUER_H

#include "../keltypes.h"

class way_desc_t;

// Builds ways along searched routes, and keeps the registry of way types by
// name. All members are static.
//
// The registry's table is walked in its own order (bucket by bucket, by name
// within a bucket); "first" below means first in that order. A way type has
// a build icon when its cursor skin holds at least two images and image 1 is
// a real image; only such types are offered for building.
class way_builder_t
{
public:
	way_builder_t() = delete;

	// The default power line, chosen once the paks are loaded.
	static const way_desc_t *leitung_desc;

	// Enters a way type read from the paks under its name; a type of the same
	// name registered before is replaced (and reported as overlaid). Always
	// true.
	static bool register_desc(way_desc_t *desc);

	// After all paks: chooses the default way of every waytype. A pakset
	// without any road is a fatal error.
	static bool successfully_loaded();

	// The way type of that name; null when there is none, or when `time` is
	// not 0 and the type is not available in that month.
	static const way_desc_t *get_desc(const char *name, uint16 time = 0);

	// Among the types with a build icon of this waytype and system type
	// (255: any; a tram search finds the tram tracks whatever the system
	// type) that are available at `time` (0: all), the fastest one not
	// faster than the limit, else the slowest one; an unavailable type only
	// when no type is available. Ties keep the first.
	static const way_desc_t *weg_search(waytype_t wtyp, sint32 speed_limit, uint16 time, systemtype_t system_type);

	// The type of the waytype introduced first (or retired last); ties keep
	// the first. Null when the waytype has none.
	static const way_desc_t *get_earliest_way(waytype_t wtyp);
	static const way_desc_t *get_latest_way(waytype_t wtyp);

	// Whether some type of the waytype is available at `time`; always true
	// for 0.
	static bool waytype_available(waytype_t wtyp, uint16 time);

	// Whether the type has a build icon.
	static bool has_build_icon(const way_desc_t *desc);

	// Forgets every registered type and the defaults: at program end, and for
	// tests that need a table of their own.
	static void reset();
};

#endif
