#ifndef OBJ_GROUNDOBJ_H
#define OBJ_GROUNDOBJ_H

#include "../dataobj/ribi.h"
#include "../keltypes.h"
#include "../tpl/hashtable_tpl.h"
#include "../tpl/vector_tpl.h"

class groundobj_desc_t;

// True when a's name sorts before b's (byte order): the order of the lists
// of static ground objects and of animals.
bool compare_groundobj_desc(const groundobj_desc_t *a, const groundobj_desc_t *b);

// A static ground object on a tile, and the registry of the static kinds.
// Main thread only.
class groundobj_t
{
public:
	// Every loaded static kind by name.
	static stringhashtable_tpl<groundobj_desc_t *> desc_table;
	// The kinds sorted by name; each kind knows its index here. Exactly one
	// null entry when there are none.
	static vector_tpl<const groundobj_desc_t *> groundobj_typen;

	// Stores a static kind (speed 0) under its name; a kind of the same name
	// registered before is replaced and reported as overlaid. Always true.
	static bool register_desc(groundobj_desc_t *desc);

	// Builds groundobj_typen and stores each kind's index. Always true:
	// without kinds none are placed.
	static bool successfully_loaded();

	// A kind drawn by chance among those allowed in one of the climates and,
	// on a sloped ground, having a picture for that slope; null when none.
	static const groundobj_desc_t *random_groundobj_for_climate(climate_bits cl, slope_t::type slope);
};

#endif
