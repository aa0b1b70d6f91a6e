#ifndef OBJ_ROADSIGN_H
#define OBJ_ROADSIGN_H

#include "../descriptor/roadsign_desc.h"
#include "../keltypes.h"
#include "../descriptor/desc_registry.h"

// Signs on ways (one-way, choose and private-way signs, traffic lights) and
// the registry of sign and signal kinds by name.
class roadsign_t
{
public:
	// Every sign and signal kind by name.
	static desc_registry_t<const roadsign_desc_t> table;
	// The kind given to saved signals whose own kind the pakset lacks: the
	// last plain track signal registered.
	static const roadsign_desc_t *default_signal;

	// Enters a kind under its name. A kind of the same name entered before
	// is reported as overlaid and replaced. Always true.
	static bool register_desc(roadsign_desc_t *desc);

	// Logs when the pakset has no signs at all; signs are optional, so this
	// is always true.
	static bool successfully_loaded();

	// The first kind in table order with exactly these flags on this
	// waytype, available in month `date` unless it is 0; null if none.
	static const roadsign_desc_t *roadsign_search(roadsign_desc_t::types flags, waytype_t wt, uint16 date);

	// Forgets every kind (tests).
	static void reset();
};

#endif
