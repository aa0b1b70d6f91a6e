#ifndef TOOLS_PAKWRITER_CROSSING_SIGN_VEHICLE_NODES_H
#define TOOLS_PAKWRITER_CROSSING_SIGN_VEHICLE_NODES_H

// Nodes of level crossings (CRSS), signs (SIGN) and vehicles (VHCL). Each
// node is described by a plain record whose defaults make a usable object,
// so that a caller names only what differs. Numbers are written as the
// chosen payload version stores them; images are passed as ready nodes.

#include <optional>
#include <vector>

#include "pak_writer.h"

struct pak_crossing_t
{
	const char *name = "";
	const char *credit = nullptr;
	// 1 or 2; 0 writes the old layout, which holds only the two waytypes.
	uint16 version = 2;
	// The yielding way first, the priority way second.
	uint8 waytype1 = road_wt;
	uint8 waytype2 = track_wt;
	uint16 maxspeed1 = 0;
	uint16 maxspeed2 = 0;
	uint32 open_animation_time = 0;
	uint32 closed_animation_time = 0;
	// The sound byte: 0..16 old system sounds, 255 none. With `sound_name`
	// the byte 254 and the name are written instead.
	uint8 sound = 255;
	const char *sound_name = nullptr;
	// Version 2 only.
	uint16 intro_date = 1900 * 12;
	uint16 retire_date = 2999 * 12;
	// IMG1 nodes for children 2 onwards: open back (orientations 0 and 1),
	// open front, closed back, closed front.
	std::vector<pak_node_t> image_lists;
};

pak_node_t pak_crossing_node(const pak_crossing_t &c);


struct pak_roadsign_t
{
	const char *name = "";
	const char *credit = nullptr;
	// 1 to 5.
	uint16 version = 5;
	// In km/h, as the file stores it.
	uint16 min_speed = 0;
	// Versions 2 on.
	uint32 price = 0;
	// Version 5 stores 16 bits, the others 8.
	uint16 flags = 0;
	// Versions 4 and 5.
	sint8 offset_left = 14;
	// Versions 3 on: waytype and dates.
	uint8 waytype = road_wt;
	uint16 intro_date = 1900 * 12;
	uint16 retire_date = 2999 * 12;
	// Child 2, an IMG1 node (an empty list is written when only a cursor is
	// given), and child 3, a cursor skin (CURS node, see pak_skin_node).
	std::optional<pak_node_t> images;
	std::optional<pak_node_t> cursor;
};

pak_node_t pak_roadsign_node(const pak_roadsign_t &s);


struct pak_vehicle_t
{
	const char *name = "";
	const char *credit = nullptr;
	// 0 to 11.
	uint16 version = 11;
	uint32 price = 0;
	uint16 capacity = 0;
	// Versions 9 on.
	uint16 loading_time = 1000;
	uint16 topspeed = 0;
	// Kilograms from version 10, tonnes before.
	uint32 weight = 0;
	// Versions 9 on.
	uint16 axle_load = 0;
	// Versions 0 to 5 store 16 bits.
	uint32 power = 0;
	uint16 running_cost = 0;
	// Versions 9 on; version 9 and 10 store 16 bits.
	uint32 fixed_cost = 0;
	// Months (year * 12 + month - 1); versions 1 to 4 store them packed
	// (year * 16 + month), version 0 stores none, versions 1 and 2 only the
	// introduction.
	uint16 intro_date = 1900 * 12;
	uint16 retire_date = 2999 * 12;
	// Versions 1 on; 1 to 5 store 8 bits.
	uint16 gear = 64;
	// Versions 0 to 3 use the old numbers (0 road, 1 track, 2 water, 3 air,
	// 4 electrified track, 5 monorail, 7 tram).
	uint8 waytype = road_wt;
	// As for crossings: 0..16 old system sounds, 255 none, or a file name.
	uint8 sound = 255;
	const char *sound_name = nullptr;
	// Versions 2 on.
	uint8 engine_type = 1;
	// Versions 7 on.
	uint8 len = 8;

	// Child 2: the goods carried, referenced by name (none when null).
	const char *freight = nullptr;
	bool freight_must_exist = true;
	// Child 3: the smoke skin by name (none when null).
	const char *smoke = nullptr;
	// Child 4: IMG1 by direction. Child 5: IMG1 by direction, or with
	// `freight_image_goods` an IMG2 [direction][goods set]. Missing lists
	// are written as empty references, which read as no list.
	std::optional<pak_node_t> empty_images;
	std::optional<pak_node_t> loaded_images;
	// Allowed vehicles before and behind, by name; null for "none" (may run
	// first or last).
	std::vector<const char *> leaders;
	std::vector<const char *> trailers;
	// The goods of each loaded image set (versions 8 on).
	std::vector<const char *> freight_image_goods;
};

pak_node_t pak_vehicle_node(const pak_vehicle_t &v);

// A date as versions 1 to 4 of vehicle nodes store it.
constexpr uint16 pak_packed_date(uint16 year, uint16 month) { return (uint16)(year * 16 + month); }

#endif
