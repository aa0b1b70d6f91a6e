#ifndef DESCRIPTOR_TREE_DESC_H
#define DESCRIPTOR_TREE_DESC_H

// The tree kind descriptor with its images by age and season. Old kinds
// store no season count and are laid out by rows instead.

#include "imagelist_desc.h"
#include "obj_desc.h"

class checksum_t;

// A kind of tree (TREE node): children 0 name, 1 credit text, 2 a
// two-dimensional image list. A tree passes through five ages.
//
// With a number of seasons n above 0 row a holds age a and column s the
// season (0 to n - 1). Old kinds store 0 seasons and one image per row:
// the image of season s and age a is then image 0 of row s * 5 + a, and the
// number of seasons is the row count divided by 5.
class tree_desc_t : public obj_named_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_tree; }

	static const uint8 AGES = 5;
	// What kinds that store no climates get: every climate but arctic.
	static const uint32 DEFAULT_CLIMATES = 127;
	// The chance of kinds whose payload is of no known version.
	static const uint8 DEFAULT_CHANCE = 3;

	tree_desc_t() : climates(DEFAULT_CLIMATES), chance(DEFAULT_CHANCE), number_of_seasons(0) {}

	// The climate bits as stored; get_allowed_climate_bits() keeps the bits
	// of real climates only.
	uint32 get_climates() const { return climates; }
	climate_bits get_allowed_climate_bits() const { return (climate_bits)(climates & ALL_CLIMATES); }
	bool is_allowed_climate(climate cl) const { return cl < MAX_CLIMATES && (climates & (1u << cl)) != 0; }

	uint8 get_chance() const { return chance; }
	// The stored number of seasons: 0 for old kinds.
	uint8 get_seasons() const { return number_of_seasons; }

	const imagelist2d_desc_t *get_images() const { return get_child<imagelist2d_desc_t>(2); }

	// The image of a stored season and an age (0 to 4); none where the grid
	// has none.
	const image_t *get_image(uint8 season, uint8 age) const
	{
		const imagelist2d_desc_t *grid = get_images();
		if(grid == nullptr) {
			return nullptr;
		}
		if(number_of_seasons == 0) {
			const uint32 row = (uint32)season * AGES + age;
			return row < grid->get_count() ? grid->get_image((uint16)row, 0) : nullptr;
		}
		return grid->get_image(age, season);
	}
	image_id get_image_id(uint8 season, uint8 age) const
	{
		const image_t *image = get_image(season, age);
		return image ? image->imageid : NO_IMAGE;
	}

	// The low byte of the climates and the chance.
	void calc_checksum(checksum_t *chk) const;

private:
	uint32 climates;
	uint8 chance;
	uint8 number_of_seasons;

	friend class tree_reader_t;
};

#endif
