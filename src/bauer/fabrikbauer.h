#ifndef BAUER_FABRIKBAUER_H
#define BAUER_FABRIKBAUER_H

#include "../descriptor/factory_desc.h"
#include "../keltypes.h"
#include "../descriptor/desc_registry.h"
#include "../tpl/weighted_vector_tpl.h"

class goods_desc_t;

// The registry of the pakset's factories, and the choice of factories for
// new supply chains. All members are static.
//
// `timeline` is the current month when the timeline is in use, else 0 (no
// date limit).
class factory_builder_t
{
public:
	factory_builder_t() = delete;

	// Every factory by name. Walks over it visit the buckets in order, so
	// they are the same on every instance.
	static desc_registry_t<factory_desc_t> desc_table;

	// Enters a factory read from the paks, replacing one of the same name;
	// old per-tile productivities are multiplied out first. A factory whose
	// productivity or a slot factor is 0, which production divides by, is
	// refused with a warning: false, and the caller keeps the descriptor.
	static bool register_desc(factory_desc_t *desc);

	// The factory of that name, or null.
	static const factory_desc_t *get_desc(const char *name);

	// Completes every factory after loading: its field classes' weights, the
	// check that it does not consume what it makes, and its checksum. True.
	static bool successfully_loaded();

	// A random end consumer (a factory without products) whose building
	// allows one of the climates and which is, or is not, a power plant.
	static const factory_desc_t *get_random_consumer(bool electric_only, climate_bits cl, uint16 timeline);

	// Fills the list with the factories that make this goods, weighted by
	// chance and ordered by name.
	static void find_producer(weighted_vector_tpl<const factory_desc_t *> &producer, const goods_desc_t *goods, uint16 timeline);

	// The number of product slots of this goods over all factories that may
	// be built.
	static int count_producers(const goods_desc_t *goods, uint16 timeline);

	// Whether the factory and the whole tree of its possible suppliers can
	// be built turned.
	static bool can_factory_tree_rotate(const factory_desc_t *desc);

	// Forgets every factory (tests; the descriptors are not freed).
	static void reset();
};

#endif
