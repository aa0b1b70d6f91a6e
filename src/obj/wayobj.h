#ifndef OBJ_WAYOBJ_H
#define OBJ_WAYOBJ_H

#include "../keltypes.h"

class way_obj_desc_t;

// An object that runs along a way on one tile, such as an overhead line.
// The class keeps the registry of way-object types by name; its table is
// walked in its own order (bucket by bucket, by name within a bucket), which
// decides ties.
class wayobj_t
{
public:
	// The default overhead line: the fastest one along tracks; null when
	// the pakset has none.
	static const way_obj_desc_t *default_oberleitung;

	// Enters a type under its name; one of the same name registered before
	// is replaced and reported as overlaid. Always true.
	static bool register_desc(way_obj_desc_t *desc);

	// After all paks: chooses the default overhead line. Always true.
	static bool successfully_loaded();

	// The first overhead line along the waytype available in the month (0:
	// any), or null.
	static const way_obj_desc_t *get_overhead_line(waytype_t wtyp, uint16 time);

	// The type of that name, or null.
	static const way_obj_desc_t *find_desc(const char *name);

	// Forgets every registered type and the default: at program end, and for
	// tests.
	static void reset();
};

#endif
