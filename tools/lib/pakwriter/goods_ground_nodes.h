#ifndef TOOLS_PAKWRITER_GOODS_GROUND_NODES_H
#define TOOLS_PAKWRITER_GOODS_GROUND_NODES_H

// Node writers for goods (GOOD) and grounds (GRND), with the images a
// pakset's ground textures are made from.

#include <functional>
#include <vector>

#include "pak_writer.h"

// What a GOOD node holds. Weight 100 and colour 255 are what the reader
// assumes for paks that give none.
struct pak_goods_t
{
	const char *name = "";
	uint16 value = 0;
	uint8 catg = 0;
	uint16 speed_bonus = 0;
	uint16 weight_per_unit = 100;
	uint8 color = 255;
	const char *credit = nullptr;
	// The unit its amounts are counted in, a third text; none when null.
	const char *unit = nullptr;
};

// A GOOD node in the newest layout (version 3): base value, category,
// speed bonus, weight per unit and map colour; children the name and the
// credit text (empty when null).
pak_node_t pak_goods_node(const pak_goods_t &goods);

// The same in one of the older layouts 0 to 2, which lack the colour
// (and version 1 the weight, version 0 also the speed bonus).
pak_node_t pak_goods_node(const pak_goods_t &goods, uint16 version);


// A GRND node: an empty payload; children the name, the credit text (empty
// when null) and the IMG2 node `images`.
pak_node_t pak_ground_node(const char *name, pak_node_t images, const char *credit = nullptr);
// The same with the image lists given as images: list i, image j.
pak_node_t pak_ground_node(const char *name, const std::vector<std::vector<rle_image_t>> &lists, const char *credit = nullptr);

// An RGB555 colour from channels 0 to 31.
inline uint16 pak_rgb555(int r, int g, int b) { return (uint16)(((r & 31) << 10) | ((g & 31) << 5) | (b & 31)); }

// A fully opaque square of n x n pixels at x = y = 0, as climate textures
// and transition masks must be; the colour of each pixel by row and column.
rle_image_t pak_square_image(int n, const std::function<uint16(int row, int col)> &colour);
rle_image_t pak_square_image(int n, uint16 colour);

// The tile shape of a slope at tile width w: the four corners (left south-
// west, bottom south-east, right north-east, top north-west) lie where the
// texture generation expects them, raised by w * height_step / 64 pixels
// per level; every pixel inside is `pixel`. Light maps take the light value
// 16 per channel (0x4210) for "unchanged".
rle_image_t pak_tile_image(int w, uint8 slope, int height_step, uint16 pixel);

// The light map of a slope: its tile shape, lit a little brighter towards
// the south and west and darker towards the north and east.
rle_image_t pak_light_map(int w, uint8 slope, int height_step);

// What pak_ground_nodes() makes.
struct pak_ground_set_t
{
	// Tile width; the Outside image and the climate textures have it.
	int width = 64;
	// Pixels per height level at width 64 (env_t::pak_tile_height_step).
	int height_step = 8;
	// LightTexture with the lists of all slopes 0 to 80 instead of the 15
	// compact ones.
	bool double_grounds = false;
	// SlopeTrans lists 0 to 14 and ShoreTrans lists 0 to 11 instead of 0 to 3.
	bool full_climate = false;
	// Water: the number of lists (depths) and of images in list 0
	// (animation stages).
	int water_lists = 2;
	int water_stages = 1;
	// Colour of each ClimateTexture list: water, desert ... arctic.
	uint16 climate_colours[8] = {
		pak_rgb555(4, 8, 24), pak_rgb555(28, 24, 12), pak_rgb555(8, 22, 6), pak_rgb555(20, 22, 8),
		pak_rgb555(10, 20, 8), pak_rgb555(16, 18, 12), pak_rgb555(18, 16, 14), pak_rgb555(30, 30, 31),
	};
	const char *credit = nullptr;
};

// GRND nodes of every ground a pakset needs (and Shore), in simple drawn
// graphics: the texture material of the generated tiles, and one image per
// list for the grounds drawn directly (26 wall lists in Basement and
// Slopes, 6 in Fence, 16 in Marker and Borders).
std::vector<pak_node_t> pak_ground_nodes(const pak_ground_set_t &set = pak_ground_set_t());

#endif
