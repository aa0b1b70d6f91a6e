#ifndef DESCRIPTOR_WAY_OBJ_DESC_H
#define DESCRIPTOR_WAY_OBJ_DESC_H

// The descriptor of objects along ways, such as overhead lines. Its own
// waytype says what it is; the inherited one is the way's.

#include "../dataobj/ribi.h"
#include "imagelist_desc.h"
#include "obj_desc.h"
#include "skin_desc.h"

class tool_t;

// An object that runs along a way, such as an overhead line (WYOB node).
// The inherited waytype is that of the way it stands on; its own waytype
// says what it is (overhead line 4).
//
// Children: 0 name, 1 credit, 2 front and 3 back images flat by direction
// bits (crossing images may follow the 16 plain ones, laid out as a way's
// switch images), 4 front and 5 back slope images, 6 front and 7 back
// diagonal images, 8 the cursor skin (image 0 cursor, image 1 icon).
class way_obj_desc_t : public obj_desc_transport_related_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_wayobj; }

	way_obj_desc_t() : builder(nullptr), own_wtype(0) {}

	image_id get_front_image_id(ribi_t::ribi ribi) const { return image_of(2, ribi); }
	image_id get_back_image_id(ribi_t::ribi ribi) const { return image_of(3, ribi); }
	// The crossing image of a junction when the list holds at least 17
	// images (none for directions that are no junction), else the plain one.
	image_id get_crossing_image_id(ribi_t::ribi ribi, bool second, bool front = false) const;
	// A double slope without its own image takes the single slope's.
	image_id get_front_slope_image_id(slope_t::type slope) const { return slope_image_of(4, slope); }
	image_id get_back_slope_image_id(slope_t::type slope) const { return slope_image_of(5, slope); }
	image_id get_front_diagonal_image_id(ribi_t::ribi ribi) const { return diagonal_image_of(6, ribi); }
	image_id get_back_diagonal_image_id(ribi_t::ribi ribi) const { return diagonal_image_of(7, ribi); }

	const skin_desc_t *get_cursor() const { return get_child<skin_desc_t>(8); }

	waytype_t get_own_wtype() const { return static_cast<waytype_t>(own_wtype); }

	// The build tool that the way-object registry made, or null.
	tool_t *get_builder() const { return builder; }
	void set_builder(tool_t *tool) { builder = tool; }

	// The transport-related fields, then the own waytype.
	void calc_checksum(checksum_t *chk) const;

private:
	tool_t *builder;
	uint8 own_wtype;

	image_id image_of(uint32 child, uint16 index) const;
	image_id slope_image_of(uint32 child, slope_t::type slope) const;
	image_id diagonal_image_of(uint32 child, ribi_t::ribi ribi) const;

	friend class way_obj_reader_t;
};

#endif
