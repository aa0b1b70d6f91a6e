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

#endif
