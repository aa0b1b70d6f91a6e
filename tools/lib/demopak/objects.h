#ifndef TOOLS_DEMOPAK_OBJECTS_H
#define TOOLS_DEMOPAK_OBJECTS_H

// The pictures of the demo pakset's map objects, composed from the
// isometric painter: ways, buildings, vehicles and scenery, each in the
// image order its descriptor lists them.

#include <string>
#include <vector>

#include "iso.h"

// A way's images: flat pieces by direction bits 0..15, slopes (south,
// east, west, north, then the double ones) and diagonals (north-east,
// south-east, north-west, south-west).
struct way_images_t
{
	std::vector<rle_image_t> flat, slopes, diagonals;
};
way_images_t way_pictures(const iso_t &iso, const way_style_t &style);

enum way_look_t { LOOK_COUNTRY_ROAD, LOOK_CITY_ROAD, LOOK_TRACK, LOOK_RIVER, LOOK_TAXIWAY, LOOK_RUNWAY };
way_style_t way_look(way_look_t look);

// An overhead line over a track: wires by direction bits, on slopes and on
// diagonals, in the same orders as a way's images.
way_images_t overhead_line_pictures(const iso_t &iso);

// A bridge carrying a way: decks north-south and east-west, starts on the
// south, north, west and east slopes, ramps rising north, south, east and
// west, and the pillars under north-south and east-west decks.
std::vector<rle_image_t> bridge_pictures(const iso_t &iso, const way_style_t &deck);

// Tunnel portals in the hillsides of the north, south, east and west slopes.
std::vector<rle_image_t> tunnel_pictures(const iso_t &iso);

// The cursor of a tool on the map: the tile outline with the tool's
// pictogram floating over the tile.
rle_image_t tool_cursor_picture(const iso_t &iso, int pictogram, uint16 accent);
// The cursor skin of a build tool: image 0 the cursor on the map, image 1
// the toolbar icon.
std::vector<rle_image_t> tool_cursor_pictures(const iso_t &iso, int pictogram, const std::string &label, uint16 accent);

// The kinds of buildings the demo pakset draws.
enum building_look_t {
	LOOK_COTTAGE, LOOK_TERRACE, LOOK_SHOP, LOOK_OFFICE, LOOK_WORKSHOP, LOOK_WAREHOUSE, LOOK_TOWNHALL,
	LOOK_ROAD_DEPOT, LOOK_RAIL_DEPOT, LOOK_BUS_STOP, LOOK_LORRY_STOP, LOOK_STATION, LOOK_FOREST, LOOK_SAWMILL,
	LOOK_FREIGHT_SHED, LOOK_STONE_CIRCLE, LOOK_HARBOUR, LOOK_AIR_STOP
};
// The picture of one tile of a one-tile building in a layout (rotation):
// for depots the side their gate faces (0 south, 1 east, 2 north, 3 west),
// for stops the direction of the way (0 north-south, 1 east-west), for
// harbours the side the water lies on (0 south, 1 east, 2 north, 3 west).
rle_image_t building_picture(const iso_t &iso, building_look_t look, int layout);

enum vehicle_look_t {
	LOOK_BUS, LOOK_LORRY, LOOK_LOCOMOTIVE, LOOK_COACH, LOOK_CAR_RED, LOOK_CAR_BLUE, LOOK_TIMBER_WAGON, LOOK_FERRY, LOOK_AIRCRAFT
};
// Eight directions of a vehicle (0 south, 1 west, 2 south-west, 3 south-
// east, 4 north, 5 east, 6 north-east, 7 north-west), empty or loaded.
std::vector<rle_image_t> vehicle_pictures(const iso_t &iso, vehicle_look_t look, bool loaded);

// Level crossing pictures of a road over a track, in the list order of
// the crossing: open back, open front, closed back, closed front, each
// for the track running east-west (orientation 0) and north-south (1).
std::vector<rle_image_t> crossing_pictures(const iso_t &iso);

// A rail signal: for each aspect (0 stop, 1 clear) the directions north,
// south, west and east it faces.
std::vector<rle_image_t> signal_pictures(const iso_t &iso);
// A road traffic light: eight images while east-west traffic has green, then
// eight while north-south traffic has (the arms south, north, east, west, then
// the corner pairs south+east, west+north, north+east, west+south).
std::vector<rle_image_t> traffic_light_pictures(const iso_t &iso);

// A tree's pictures [age 0..4][season 0..4].
std::vector<std::vector<rle_image_t>> tree_pictures(const iso_t &iso, int shape);

// A pedestrian in eight directions.
std::vector<rle_image_t> pedestrian_pictures(const iso_t &iso, uint16 coat);

#endif
