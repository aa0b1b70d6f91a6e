#ifndef VEHICLE_PRIVATE_CAR_H
#define VEHICLE_PRIVATE_CAR_H

#include "../keltypes.h"
#include "../descriptor/desc_registry.h"
#include "../tpl/weighted_vector_tpl.h"

class citycar_desc_t;
class karte_t;

// The private cars that cities put on public roads, and the registry of
// their kinds. Main thread only.
class private_car_t
{
public:
	// Every loaded kind by name.
	static desc_registry_t<const citycar_desc_t> desc_table;
	// The kinds available now, each weighted by its chance, ordered by
	// introduction month, top speed and name.
	static weighted_vector_tpl<const citycar_desc_t *> liste_timeline;

	// Stores a kind under its name; a kind of the same name registered
	// before is replaced and reported as overlaid. Always true.
	static bool register_desc(citycar_desc_t *desc);

	// After all paks: reports when there are no kinds. Always true: cities
	// then simply create no cars.
	static bool successfully_loaded();

	// Rebuilds liste_timeline for the world's current month; with the
	// timeline off every kind is available.
	static void build_timeline_list(karte_t *welt);

	// No kind available: cities create no cars.
	static bool list_empty() { return liste_timeline.empty(); }

	// Forgets every kind and the timeline list.
	static void reset();
};

#endif
