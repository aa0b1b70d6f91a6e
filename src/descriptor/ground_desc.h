#ifndef DESCRIPTOR_GROUND_DESC_H
#define DESCRIPTOR_GROUND_DESC_H

#include "obj_desc.h"

// A named set of ground images (GRND node): children 0 name, 1 credit text,
// 2 the images.
class ground_desc_t : public obj_named_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_ground; }

	// The ground drawn beyond the map edge; its credit text is shown while
	// the pakset loads. Null until a pak provides it.
	static const ground_desc_t *outside;

	// The translation key of a climate ("Water", "desert", ...), or null
	// for a value that is no climate.
	static const char *get_climate_name_from_bit(climate cl);
};

#endif
