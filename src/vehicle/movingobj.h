#ifndef VEHICLE_MOVINGOBJ_H
#define VEHICLE_MOVINGOBJ_H

#include "../descriptor/desc_registry.h"
#include "../keltypes.h"
#include "../tpl/vector_tpl.h"

class groundobj_desc_t;

// A wandering animal, and the registry of the moving ground-object kinds
// (those with a speed). Main thread only.
class movingobj_t
{
public:
	// Every loaded moving kind by name.
	static desc_registry_t<groundobj_desc_t> desc_table;
	// The kinds sorted by name; each kind knows its index here. Exactly one
	// null entry when there are none.
	static vector_tpl<const groundobj_desc_t *> movingobj_typen;

	// Stores a moving kind under its name; a kind of the same name
	// registered before is replaced and reported as overlaid. Always true.
	static bool register_desc(groundobj_desc_t *desc);

	// Builds movingobj_typen and stores each kind's index. Always true:
	// without kinds none are placed.
	static bool successfully_loaded();

	// A kind drawn by chance among those allowed in the climate; null when
	// none.
	static const groundobj_desc_t *random_movingobj_for_climate(climate cl);

	// Forgets every kind and the list.
	static void reset();
};

#endif
