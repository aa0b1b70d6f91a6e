#ifndef OBJ_GROUNDOBJ_H
#define OBJ_GROUNDOBJ_H

#include "../dataobj/ribi.h"
#include "../descriptor/desc_registry.h"
#include "../keltypes.h"
#include "../tpl/vector_tpl.h"

class groundobj_desc_t;

// True when a's name sorts before b's (byte order): the order of the lists
// of static ground objects and of animals.
bool compare_groundobj_desc(const groundobj_desc_t *a, const groundobj_desc_t *b);

// What the static kinds and the moving kinds (animals) share: their list
// sorted by name, built from the registry, in which each kind learns its
// index; exactly one null entry when there are none (then `who` logs
// `none_found`).
void build_groundobj_list(const desc_registry_t<groundobj_desc_t> &table, vector_tpl<const groundobj_desc_t *> &list,
	const char *who, const char *none_found);

// A kind of the list drawn by chance (weighted by each kind's chance) among
// those `admits` takes; null when none.
const groundobj_desc_t *pick_groundobj(const vector_tpl<const groundobj_desc_t *> &list,
	bool (*admits)(const groundobj_desc_t *desc, const void *context), const void *context);

// A static ground object on a tile, and the registry of the static kinds.
// Main thread only.
class groundobj_t
{
public:
	// Every loaded static kind by name.
	static desc_registry_t<groundobj_desc_t> desc_table;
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

	// Forgets every kind and the list.
	static void reset();
};

#endif
