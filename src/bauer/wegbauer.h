#ifndef BAUER_WEGBAUER_H
#define BAUER_WEGBAUER_H

#include "../keltypes.h"

class way_desc_t;

// Builds ways along searched routes, and keeps the registry of way types by
// name. All members are static.
class way_builder_t
{
public:
	way_builder_t() = delete;

	// Enters a way type read from the paks under its name; a type of the same
	// name registered before is replaced (and reported as overlaid). Always
	// true.
	static bool register_desc(const way_desc_t *desc);

	// The way type of that name; null when there is none, or when `time` is
	// not 0 and the type is not available in that month.
	static const way_desc_t *get_desc(const char *name, uint16 time = 0);
};

#endif
