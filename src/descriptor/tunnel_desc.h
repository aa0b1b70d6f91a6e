#ifndef DESCRIPTOR_TUNNEL_DESC_H
#define DESCRIPTOR_TUNNEL_DESC_H

// The tunnel type descriptor with its portals and optional inner way.
// Tunnels with their own tram track count as tram.

#include "imagelist_desc.h"
#include "obj_desc.h"
#include "skin_desc.h"
#include "way_desc.h"

class tool_t;

// A tunnel type (TUNL node): costs, speed, the waytype, optionally the way
// built inside, snow images and broad portals.
//
// Children: 0 name, 1 credit, 2 back and 3 front portal images, 4 the
// cursor skin (image 0 cursor, image 1 icon), 5 and 6 the snow back and
// front portal images when the tunnel has snow images, then the way (a
// reference to a WAY node) when it brings its own. A portal list holds four
// images, one per portal direction, for each broad-portal variant.
class tunnel_desc_t : public obj_desc_transport_related_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_tunnel; }

	// The portal image column of a ground slope (0..80): north 0, south 1,
	// east 2, west 3 for single and double slopes; -1 for every other slope.
	static const sint8 slope_indices[81];

	tunnel_desc_t() : builder(nullptr), number_of_seasons(0), with_way(0), broad_portals(0) {}

	// The back (or front) portal list, the snow one when `snow` is asked and
	// the tunnel has snow images; null when missing.
	const imagelist_desc_t *get_portal_images(bool front, bool snow = false) const;

	const skin_desc_t *get_cursor() const { return get_child<skin_desc_t>(4); }
	// The way built inside, or null.
	const way_desc_t *get_way_desc() const;

	bool has_way() const { return with_way != 0; }
	bool has_broad_portals() const { return broad_portals != 0; }
	uint8 get_number_of_seasons() const { return number_of_seasons; }

	// Tunnels with their own tram track count as tram, all others under
	// their waytype.
	waytype_t get_finance_waytype() const;

	// The build tool that the tunnel builder made, or null.
	tool_t *get_builder() const { return builder; }
	void set_builder(tool_t *tool) { builder = tool; }

private:
	tool_t *builder;
	uint8 number_of_seasons;
	uint8 with_way; // the tunnel brings its own way
	uint8 broad_portals;

	friend class tunnel_reader_t;
};

#endif
