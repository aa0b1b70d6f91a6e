#ifndef VEHICLE_PEDESTRIAN_H
#define VEHICLE_PEDESTRIAN_H

#include "../keltypes.h"
#include "../descriptor/desc_registry.h"
#include "../tpl/weighted_vector_tpl.h"

class pedestrian_desc_t;
class koord3d;

// The decorative pedestrians that walk along roads, and the registry of
// their kinds. Main thread only.
class pedestrian_t
{
public:
	// Every loaded kind by name.
	static desc_registry_t<const pedestrian_desc_t> desc_table;
	// Every kind weighted by its chance, in the byte order of the names;
	// built once all paks are read.
	static weighted_vector_tpl<const pedestrian_desc_t *> list;

	// Stores a kind under its name; a kind of the same name registered
	// before is replaced and reported as overlaid. Always true.
	static bool register_desc(pedestrian_desc_t *desc);

	// Builds `list` from the table. Always true: without kinds no
	// pedestrians are created.
	static bool successfully_loaded();

	// Places walking pedestrians on the road at pos, counting count down by
	// those placed. Walkers on the map come with the pedestrians' moving
	// objects; until then none is placed and count stays.
	static void generate_pedestrians_at(koord3d pos, int &count);

	// Forgets every kind and the list.
	static void reset();
};

#endif
