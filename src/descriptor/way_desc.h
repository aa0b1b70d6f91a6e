#ifndef DESCRIPTOR_WAY_DESC_H
#define DESCRIPTOR_WAY_DESC_H

// The way type descriptor and its image slots. Front images exist only in
// nodes of version 5 and later.

#include "../dataobj/ribi.h"
#include "imagelist_desc.h"
#include "obj_desc.h"
#include "skin_desc.h"

class tool_t;

// A way type: road, track, canal and the others, with its dates, costs,
// speed and weight limit, and the images for flat, sloped and diagonal
// tiles, behind and in front of vehicles, optionally with snow images.
// Registered by name in the way builder's table (WAY node).
//
// Children: 0 name, 1 credit, 2..4 the back images (flat by direction bits,
// slopes, diagonals), 5 the cursor skin (image 0 the tool's cursor, image 1
// its icon). Without snow images 6..8 are the front images; with them 6..8
// the snow back images, 9..11 the front and 12..14 the snow front images.
// The front lists exist only in nodes of version 5 and later.
class way_desc_t : public obj_desc_transport_related_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_way; }

	// The flat-list slot of a three- or four-way junction within the switch
	// (or crossing) images that follow the 16 plain images: 0 for north-east-
	// south, 1 north-east-west, 2 north-south-west, 3 east-south-west, 4 all
	// four; -1 for a set of directions that is no junction.
	static int junction_image_offset(ribi_t::ribi ribi);

	// The slope-list slot of a straight slope: 0..3 for the single slopes
	// south, east, west, north, 4..7 for the double ones; -1 for every other
	// slope.
	static int slope_image_index(slope_t::type slope);

	// The diagonal-list slot of a bend: 0 north-east, 1 south-east, 2
	// north-west, 3 south-west; -1 for directions that are no bend.
	static int diagonal_image_index(ribi_t::ribi ribi);

	way_desc_t() : builder(nullptr), max_weight(0), styp(type_flat), draw_as_obj(0), number_of_seasons(0), has_front_images(false) {}

	// `season` not 0 asks for the snow images (used only when the way has
	// them); `front` for the images drawn in front of vehicles, which are
	// none when the way has no front images. A missing list, entry or image
	// gives NO_IMAGE.
	image_id get_image_id(ribi_t::ribi ribi, uint8 season, bool front = false) const;
	// The switch image of a junction when the flat list holds switch images
	// (more than 16); `second` asks for the other position. Directions that
	// are no junction then give no image. Otherwise the plain image.
	image_id get_switch_image_id(ribi_t::ribi ribi, uint8 season, bool front = false, bool second = false) const;
	// A double slope without its own image falls back to the single slope
	// only when the list holds single slopes alone (at most 4 images).
	image_id get_slope_image_id(slope_t::type slope, uint8 season, bool front = false) const;
	image_id get_diagonal_image_id(ribi_t::ribi ribi, uint8 season, bool front = false) const;

	// Whether the way has images for double slopes; part of its checksum.
	bool has_double_slopes() const;

	const skin_desc_t *get_cursor() const { return get_child<skin_desc_t>(5); }

	uint32 get_max_weight() const { return max_weight; }
	systemtype_t get_styp() const { return static_cast<systemtype_t>(styp); }
	bool is_draw_as_obj() const { return draw_as_obj != 0; }
	uint8 get_number_of_seasons() const { return number_of_seasons; }
	bool get_has_front_images() const { return has_front_images; }

	// The column under which the way's costs are booked: tram tracks count
	// as tram, everything else under its waytype.
	waytype_t get_finance_waytype() const { return styp == type_tram ? tram_wt : get_waytype(); }

	// The build tool that the way builder made for this way, or null.
	tool_t *get_builder() const { return builder; }
	void set_builder(tool_t *tool) { builder = tool; }

	// The transport-related fields, the weight limit, the system type and
	// whether double-slope images exist.
	void calc_checksum(checksum_t *chk) const;

private:
	tool_t *builder;
	uint32 max_weight;
	uint8 styp;
	uint8 draw_as_obj;
	uint8 number_of_seasons;
	bool has_front_images;

	// The child holding the flat list for these arguments (slopes are one
	// above it, diagonals two), or -1 for a front list the way lacks.
	int list_base(uint8 season, bool front) const;
	const imagelist_desc_t *get_list(int child) const { return child < 0 ? nullptr : get_child<imagelist_desc_t>((uint32)child); }

	friend class way_reader_t;
};

#endif
