#ifndef TOOLS_PAKWRITER_NATURE_NODES_H
#define TOOLS_PAKWRITER_NATURE_NODES_H

// Nodes of the scenery kinds: city cars (CCAR), pedestrians (PASS), trees
// (TREE) and ground objects and animals (GOBJ). Each node gets the children
// name, credit text (empty when null) and its images. The payload version
// defaults to the newest layout; older versions write their own layouts,
// and a version the game does not know writes its version word followed by
// the newest layout.

#include <vector>

#include "keltypes.h"
#include "pak_writer.h"

// Months as the game counts them: year * 12 + month - 1.
constexpr uint16 pak_month(int year, int month) { return (uint16)(year * 12 + month - 1); }


struct pak_citycar_t
{
	const char *name = nullptr;
	const char *credit = nullptr;
	uint16 version = 2;
	uint16 chance = 100;
	// The stored speed word: km/h * 16 (only whole km/h count).
	uint16 speed_word = 80 * 16;
	// Months; version 1 packs them as year << 4 | month of the year.
	uint16 intro_month = pak_month(1900, 1);
	uint16 retire_month = pak_month(2999, 1);
	// One image node per direction index 0 to 7 (south, west, south-west,
	// south-east, north, east, north-east, north-west); fewer leave the
	// remaining directions without images.
	std::vector<pak_node_t> images;
};

// Version 0 writes only the chance as the first word (below 0x8000).
pak_node_t pak_citycar_node(pak_citycar_t car);


struct pak_pedestrian_t
{
	const char *name = nullptr;
	const char *credit = nullptr;
	uint16 version = 1;
	uint16 chance = 100;
	// 0: still images, one per direction in `images`; otherwise the steps of
	// one frame, with the frames per direction in `frames`.
	uint16 steps_per_frame = 0;
	uint16 offset = 20;
	std::vector<pak_node_t> images;
	std::vector<std::vector<pak_node_t>> frames;
};

// Version 0 writes only the chance as the first word (below 0x8000).
pak_node_t pak_pedestrian_node(pak_pedestrian_t pedestrian);


struct pak_tree_t
{
	const char *name = nullptr;
	const char *credit = nullptr;
	uint16 version = 2;
	// Climate bits (version 2 only; older versions grow everywhere but in
	// the arctic).
	uint16 climates = 127;
	uint8 chance = 3;
	// Version 2: the seasons, which make the columns of `images`. 0 is the
	// old layout: one image per row, row season * 5 + age.
	uint8 seasons = 1;
	// Rows of image nodes: with seasons above 0 row = age (0 to 4) and
	// column = season.
	std::vector<std::vector<pak_node_t>> images;
};

// Version 1 writes an unused byte and the chance; version 0 a zero word.
pak_node_t pak_tree_node(pak_tree_t tree);


struct pak_groundobj_t
{
	const char *name = nullptr;
	const char *credit = nullptr;
	uint16 version = 1;
	uint16 climates = 127;
	uint16 chance = 100;
	// The columns of `images`.
	uint8 seasons = 1;
	bool trees_on_top = false;
	// 0: a static object; otherwise an animal.
	uint16 speed_kmh = 0;
	// The way an animal travels on: 0 land, 1 road, 3 water, 16 air.
	uint16 waytype = 0;
	// Removal cost in 1/100 money units.
	sint32 cost = 0;
	// Rows of image nodes: slopes 0 to 80 (or row 0 only) for a static
	// object, direction indices 0 to 7 for an animal; columns the seasons.
	std::vector<std::vector<pak_node_t>> images;
};

// Only version 1 is a layout the game reads; version 0 writes the version
// 1 fields without the version word.
pak_node_t pak_groundobj_node(pak_groundobj_t obj);

#endif
