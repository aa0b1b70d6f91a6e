#ifndef DESCRIPTOR_GROUNDOBJ_DESC_H
#define DESCRIPTOR_GROUNDOBJ_DESC_H

// The descriptor of static ground objects and wandering animals. A speed
// of 0 makes a static object.

#include "imagelist_desc.h"
#include "obj_desc.h"

class checksum_t;

// A kind of ground object (GOBJ node): a static decoration when its speed
// is 0, otherwise a wandering animal. Children 0 name, 1 credit text, 2 a
// two-dimensional image list [row][column]: the column is the season phase;
// the row is the slope of the ground for a static object (row 0 alone when
// the grid has one row) and the direction index for an animal.
class groundobj_desc_t : public obj_named_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_groundobj; }

	groundobj_desc_t() :
		climates(0), chance(0), number_of_seasons(0), speed(0), index(0), trees_on_top(false), waytype(0), cost(0)
	{}

	// The climate bits as stored; get_allowed_climate_bits() keeps the bits
	// of real climates only.
	uint32 get_climates() const { return climates; }
	climate_bits get_allowed_climate_bits() const { return (climate_bits)(climates & ALL_CLIMATES); }
	bool is_allowed_climate(climate cl) const { return cl < MAX_CLIMATES && (climates & (1u << cl)) != 0; }

	uint16 get_chance() const { return chance; }
	uint8 get_seasons() const { return number_of_seasons; }
	// Internal speed units; 0 for a static object.
	sint32 get_speed() const { return speed; }

	// The place in the sorted list of its kind, set once all paks are read.
	uint16 get_index() const { return index; }
	void set_index(uint16 i) { index = i; }

	bool get_trees_on_top() const { return trees_on_top; }

	// The way an animal travels on (air: it flies). The stored number may be
	// any 16-bit value; one that names no waytype gives invalid_wt.
	waytype_t get_waytype() const { return waytype >= 0 && waytype <= 255 ? (waytype_t)waytype : invalid_wt; }

	// Cost booked to the company that removes the object, 1/100 money units.
	sint32 get_cost() const { return cost; }

	const imagelist2d_desc_t *get_images() const { return get_child<imagelist2d_desc_t>(2); }
	// The number of image rows.
	uint16 get_image_rows() const { return get_images() ? get_images()->get_count() : 0; }
	// The image of a row and column; none outside the grid.
	const image_t *get_image(uint16 row, uint16 column) const
	{
		const imagelist2d_desc_t *grid = get_images();
		return grid ? grid->get_image(row, column) : nullptr;
	}
	image_id get_image_id(uint16 row, uint16 column) const
	{
		const image_t *image = get_image(row, column);
		return image ? image->imageid : NO_IMAGE;
	}

	// Climates (low byte), chance, seasons, speed, trees on top, waytype
	// (low byte) and cost, in this order.
	void calc_checksum(checksum_t *chk) const;

private:
	uint32 climates;
	uint16 chance;
	uint8 number_of_seasons;
	sint32 speed;
	uint16 index;
	bool trees_on_top;
	sint32 waytype;
	sint32 cost;

	friend class groundobj_reader_t;
};

#endif
