#ifndef TOOLS_PAKWRITER_BUILDING_NODES_H
#define TOOLS_PAKWRITER_BUILDING_NODES_H

// Building, tile and factory nodes for the pak writer: BUIL with its TILE
// children and cursor, FACT with its building, smoke (FSMO), supplier
// (FSUP) and product (FPRO) slots and field group (FFIE, FFCL).

#include <optional>
#include <vector>

#include "keltypes.h"
#include "pak_writer.h"
#include "rle_image.h"

// The fields of a BUIL node, with the values a plain new building has.
// Dates are months: year * 12 + month - 1.
struct pak_building_t
{
	// Payload layout, 0 to 9; version 0 has no version word.
	uint16 version = 9;
	const char *name = "";
	const char *credit = "";
	// The old building group: 0 residential, 1 commercial, 2 industrial,
	// anything else none. Files up to version 8 take the kind from it.
	uint8 btyp = 3;
	// The kind: 1 city attraction, 2 land attraction, 3 monument, 4 factory,
	// 5 town hall, 6 other, 7 headquarters, 11 harbour, 33 depot, 34 stop,
	// 35 stop extension, 36 flat harbour, 37-39 city buildings.
	uint8 type = 6;
	uint16 level = 1;
	// Waytype of stops and depots, level of headquarters, cluster bits of
	// city buildings.
	uint32 extra_data = 0;
	sint16 size_x = 1;
	sint16 size_y = 1;
	uint8 layouts = 1;
	uint16 climates = all_but_water_climate;
	// 1 passengers, 2 mail, 4 freight.
	uint8 enables = 0;
	// 1 no information window, 2 no construction pit, 4 ground below. The
	// cursor flag is not written: a cursor child behind the tiles sets it.
	uint8 flags = 0;
	uint8 chance = 100;
	uint16 intro_date = 1900 * 12;
	uint16 retire_date = 2999 * 12;
	uint16 animation_time = 300;
	uint16 capacity = 0;
	// 0x7FFFFFFF: computed from the game's cost settings.
	sint32 maintenance = 0x7FFFFFFF;
	sint32 price = 0x7FFFFFFF;
	// 0 above ground only, 1 underground only, 2 both, 255 by kind.
	uint8 allow_underground = 255;
};

// One season of a tile's images: the background [height row][phase] (row 0
// at ground level) and the foreground [phase].
struct pak_tile_season_t
{
	std::vector<std::vector<rle_image_t>> back;
	std::vector<rle_image_t> front;
};

// A TILE node (version 2, or 1, or 0 for the oldest layout) with the
// images of each season.
pak_node_t pak_tile_node(uint16 index, uint8 phases, const std::vector<pak_tile_season_t> &seasons, uint16 version = 2);

// A tile of one season showing one ground-level image and no foreground.
pak_node_t pak_simple_tile_node(uint16 index, const rle_image_t &image);

// A BUIL node: name, credit text, the tiles as given (size_x * size_y per
// layout, in layout, row, column order), then the cursor when there is one.
pak_node_t pak_building_node(const pak_building_t &b, std::vector<pak_node_t> tiles,
	std::optional<pak_node_t> cursor = std::nullopt);

// A BUIL node whose every tile, in every layout, shows the same image.
pak_node_t pak_uniform_building_node(const pak_building_t &b, const rle_image_t &image,
	std::optional<pak_node_t> cursor = std::nullopt);

// The cursor of a building's build tool: a CURS node with the tool cursor as
// image 0 and the toolbar icon as image 1.
pak_node_t pak_building_cursor_node(const char *name, const rle_image_t &cursor, const rle_image_t &icon);


// The fields of a FACT node. The slot counts and the fields byte follow
// from the children given to pak_factory_node().
struct pak_factory_t
{
	// Payload layout, 0 to 4; version 0 has no version word and stores the
	// production per tile.
	uint16 version = 4;
	// 0 land, 1 water, 2 city, 3 river, 4 shore, 5 forest.
	uint16 placement = 0;
	uint16 productivity = 10;
	uint16 range = 0;
	uint16 chance = 100;
	uint8 map_colour = 0;
	uint16 level = 1;
	// In 1/10000 per check, as the reader's rescaling expects it.
	uint16 expand_probability = 0;
	uint16 expand_minimum = 0;
	uint16 expand_range = 0;
	uint16 expand_times = 0;
	// 256 = 100 %.
	uint16 electric_boost = 256;
	uint16 pax_boost = 0;
	uint16 mail_boost = 0;
	// 65535: derived by the factory.
	uint16 electric_demand = 65535;
	uint16 pax_demand = 65535;
	uint16 mail_demand = 65535;
	// -1 none, 0 to 16 an old sound number, -2 the sound file `sound_name`.
	sint8 sound_id = -1;
	uint32 sound_interval = 0xFFFFFFFF;
	const char *sound_name = nullptr;
};

// A FACT node: the building (a BUIL node of kind 4 named like the factory),
// the smoke, the supplier and product slots and, when given, the field group.
pak_node_t pak_factory_node(const pak_factory_t &f, pak_node_t building, pak_node_t smoke,
	std::vector<pak_node_t> suppliers, std::vector<pak_node_t> products,
	std::optional<pak_node_t> field_group = std::nullopt);

// An FSMO node: the source tile in layout 0, the cloud's pixel offset and a
// reference to the SMOK skin of that name (an empty name: no smoke images).
pak_node_t pak_factory_smoke_node(sint16 tile_x, sint16 tile_y, sint16 pixel_x, sint16 pixel_y, const char *smoke_name);

// An FSUP node, always in version 0: storage, number of suppliers to connect
// (0 as many as needed) and consumption factor, with a reference to the
// goods. A reference that need not resolve leaves the slot without goods.
pak_node_t pak_factory_supplier_node(const char *goods, uint16 capacity, uint16 supplier_count, uint16 consumption,
	bool must_resolve = true);

// An FPRO node (version 1, or 0 without a factor): storage and production
// factor (256 = 100 %), with a reference to the goods.
pak_node_t pak_factory_product_node(const char *goods, uint16 capacity, uint16 factor = 256, uint16 version = 1,
	bool must_resolve = true);

// An FFCL node: whether the images end in a snow image, the production and
// storage a field adds, the weight of its class, and its images (a FIEL skin
// node or a reference to one).
pak_node_t pak_field_class_node(bool snow_image, uint16 production, uint16 capacity, uint16 spawn_weight, pak_node_t images);

// An FFIE node of version 3 (or 2, without start fields) holding its field
// classes; the probability in 1/10000 per production step.
pak_node_t pak_field_group_node(uint16 probability, uint16 max_fields, uint16 min_fields, uint16 start_fields,
	std::vector<pak_node_t> classes, uint16 version = 3);

// An FFIE node of version 1: one built-in field class of the given
// production, whose images are the node's child.
pak_node_t pak_old_field_group_node(bool snow_image, uint16 probability, uint16 production, uint16 max_fields,
	uint16 min_fields, pak_node_t images);

#endif
