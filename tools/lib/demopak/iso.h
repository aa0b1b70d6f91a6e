#ifndef TOOLS_DEMOPAK_ISO_H
#define TOOLS_DEMOPAK_ISO_H

// The isometric painter of the demo pakset: map-side pictures (ground
// tiles, slopes, walls, ways, buildings, vehicles, trees) in the game's
// tile raster. A tile image is W x W pixels with its origin at the top
// left; the flat tile is the diamond with the corners north-west (W/2, W/2),
// north-east (W, 3W/4), south-east (W/2, W) and south-west (0, 3W/4). Each
// height step lifts a corner by d = W x tile height step / 64 pixels.
//
// Positions on a tile are given as (u, v): u runs from the west edge (0)
// to the east edge (1), v from the north edge (0) to the south edge (1).

#include <vector>

#include "canvas.h"

class iso_t
{
public:
	iso_t(int raster_width, int height_step);

	int get_raster() const { return w; }
	// Pixels per height step.
	int get_step() const { return d; }

	// The screen point of a tile position at a height of z pixels.
	point_t at(double u, double v, double z = 0) const;
	// The height in pixels of a tile position on a slope (the four corner
	// heights in steps, interpolated over the tile's four triangles).
	double height_on(int slope, double u, double v) const;
	// The same position on a slope.
	point_t on_slope(int slope, double u, double v, double z = 0) const;

	// A canvas large enough for one tile and `above` pixels over it.
	canvas_t tile_canvas(int above = 0) const;

	// Corner heights of a slope number (weights 1, 3, 9, 27 for the corners
	// south-west, south-east, north-east, north-west).
	static void corners(int slope, int &sw, int &se, int &ne, int &nw);

private:
	int w, d;
};

// --- ground -----------------------------------------------------------------

// The tile of a slope filled with one colour, each of its four faces lit
// by the sun from the west.
void paint_ground(const iso_t &iso, canvas_t &c, int slope, uint16 colour, bool lit = true);
// The light map of a slope: the tile shape, each face's brightness as the
// value of all three channels (16 = unchanged).
rle_image_t light_map(const iso_t &iso, int slope);
// A square opaque texture W x W of a base colour with a little grain.
rle_image_t ground_texture(const iso_t &iso, uint16 colour, int grain, uint32 seed);
// A water texture: blue with wave lines, phase shifting them.
rle_image_t water_texture(const iso_t &iso, int phase);
// A square transition mask of side W: the channels rise from 0 to 31
// towards the mask's corners set in `corner_bits` (bit 0 top left, bit 1 top
// right, bit 2 bottom right, bit 3 bottom left).
rle_image_t transition_mask(const iso_t &iso, int corner_bits);
// The tile outline of a slope in one colour (grid lines, markers, cursors),
// along the edges of the mask: 1 north, 2 east, 4 south, 8 west.
rle_image_t tile_outline(const iso_t &iso, int slope, uint16 colour, int edges = 15);
// A wall standing on the tile's west edge (the higher neighbour's east
// side) or north edge (the neighbour's south side), as tall as a height
// steps at the edge's front end (south-west, respectively north-west
// corner) and b steps at its back end (north-west, respectively
// north-east).
rle_image_t wall_image(const iso_t &iso, bool north_edge, int a, int b, uint16 colour, bool masonry);
// A fence along the tile edges of the mask (1 north, 2 east, 4 south,
// 8 west).
rle_image_t fence_image(const iso_t &iso, int edges, uint16 colour);
// A flat water tile of a depth level (0 shallow) and wave stage.
rle_image_t water_tile(const iso_t &iso, int depth, int stage);

// --- ways -------------------------------------------------------------------

struct way_style_t
{
	uint16 surface;   // the way's body
	uint16 edge;      // its kerbs or ballast edge
	uint16 marking;   // centre line or sleepers
	double width;     // in tile units
	bool rails;       // draw sleepers and two rails instead of a centre line
};

// The way with the direction bits `ribi` (north 1, east 2, south 4, west 8)
// on a slope (0 flat).
rle_image_t way_image(const iso_t &iso, const way_style_t &style, int ribi, int slope = 0);
// A diagonal piece for the direction pair (3 north-east, 6 south-east,
// 9 north-west, 12 south-west).
rle_image_t way_diagonal(const iso_t &iso, const way_style_t &style, int ribi);

// --- buildings, vehicles, trees ---------------------------------------------

struct block_t
{
	double u0, v0, u1, v1; // footprint on the tile
	double height;         // wall height in pixels
	uint16 wall;
	uint16 roof;
	bool gable;            // a pitched roof instead of a flat one
	int windows;           // window rows on the visible walls
};

// A building block standing on a flat tile, optionally on a paved plot.
void paint_block(const iso_t &iso, canvas_t &c, const block_t &b);
// A flat paved plot covering the tile (a building's ground).
void paint_plot(const iso_t &iso, canvas_t &c, uint16 colour);

// A vehicle seen in image direction dir (0 south, 1 west, 2 south-west,
// 3 south-east, 4 north, 5 east, 6 north-east, 7 north-west): a box of the
// given length, width and height in tile units / pixels, with a cab part.
struct vehicle_style_t
{
	double length, width; // tile units
	double height;        // pixels
	uint16 body;
	uint16 roof;
	uint16 window;
	bool company_coloured; // the body in the first company colour
	bool cargo;            // draw a load on top
	uint16 cargo_colour;
	bool rail;             // a rail vehicle sits on the track centre line
	bool full_windows = false; // windows along the whole length (buses, coaches)
	bool wings = false;        // wings and a tail fin across the body (aircraft)
};
rle_image_t vehicle_image(const iso_t &iso, const vehicle_style_t &style, int dir);

// A tree of an age 0..4 in a season 0..4 (summer, autumn, winter, spring,
// snow); shape 0 broad-leaved, 1 conifer.
rle_image_t tree_image(const iso_t &iso, int shape, int age, int season, double u, double v);

// A pedestrian walking in an image direction.
rle_image_t pedestrian_image(const iso_t &iso, int dir, uint16 coat);

// A wandering animal (a deer) heading in an image direction.
rle_image_t animal_image(const iso_t &iso, int dir);

#endif
