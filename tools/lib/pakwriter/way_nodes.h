#ifndef TOOLS_PAKWRITER_WAY_NODES_H
#define TOOLS_PAKWRITER_WAY_NODES_H

// Nodes of ways, way objects, bridges and tunnels (WAY, WYOB, BRDG, TUNL).
// Each family has a record of its payload fields (with the defaults of a
// plain new object), a function that writes only the node with its payload
// in a chosen layout version, and one that writes the whole object with its
// children in the order the game reads them. Image lists are IMG1 nodes;
// the cursor skin's list holds the tool's cursor as image 0 and its icon as
// image 1.

#include <string>

#include "keltypes.h"
#include "pak_writer.h"

// --- ways -----------------------------------------------------------------

struct pak_way_fields_t
{
	uint32 price = 10000;
	uint32 maintenance = 800;
	uint32 topspeed = 50;
	uint32 max_weight = 999;
	uint16 intro_date = 1900 * 12;
	uint16 retire_date = 2999 * 12;
	uint16 axle_load = 9999;
	uint8 waytype = road_wt;
	uint8 styp = type_flat;
	uint8 draw_as_obj = 0;
	// Not 0: the way has snow images.
	uint8 number_of_seasons = 0;
};

// The lists of one side (behind or in front of vehicles) and season: flat
// images by direction bits 0..15 (then 16..25 the switch images), slope
// images (south, east, west, north, then the double slopes) and diagonal
// images (north-east, south-east, north-west, south-west).
struct pak_way_images_t
{
	pak_node_t flat = pak_imagelist_node({});
	pak_node_t slopes = pak_imagelist_node({});
	pak_node_t diagonals = pak_imagelist_node({});
};

struct pak_way_t
{
	std::string name;
	std::string credit;
	pak_way_fields_t fields;
	pak_way_images_t back;
	// Written in versions from 5 on.
	pak_way_images_t front;
	// Written when the way has snow images (versions from 4 on).
	pak_way_images_t snow_back;
	pak_way_images_t snow_front;
	// A way with fewer than two cursor images gets no build tool.
	pak_node_t cursor_images = pak_imagelist_node({});
};

// A WAY node without children. Version 0 is the empty payload; 1 to 6 the
// layouts the game reads (version 1 packs the introduction month and year
// into one word and has no retirement date; versions below 6 have no axle
// load, below 4 no seasons, below 3 no draw-as-object flag).
pak_node_t pak_way_payload_node(const pak_way_fields_t &fields, uint16 version = 6);

// The whole way: name, credit, back lists, cursor skin (named after the
// way), then by the version and the seasons the snow back, front and snow
// front lists.
pak_node_t pak_way_node(const pak_way_t &way, uint16 version = 6);


// --- way objects ------------------------------------------------------------

struct pak_way_obj_fields_t
{
	uint32 price = 10000;
	uint32 maintenance = 100;
	uint32 topspeed = 200;
	uint16 intro_date = 1900 * 12;
	uint16 retire_date = 2999 * 12;
	// The waytype of the way it runs along.
	uint8 waytype = track_wt;
	// Its own kind: 4 for an overhead line.
	uint8 own_wtype = overheadlines_wt;
};

struct pak_way_obj_t
{
	std::string name;
	std::string credit;
	pak_way_obj_fields_t fields;
	pak_way_images_t front;
	pak_way_images_t back;
	pak_node_t cursor_images = pak_imagelist_node({});
};

// A WYOB node (version 1) without children.
pak_node_t pak_way_obj_payload_node(const pak_way_obj_fields_t &fields);
// Name, credit, front and back flat lists, front and back slope lists,
// front and back diagonal lists, cursor skin.
pak_node_t pak_way_obj_node(const pak_way_obj_t &obj);


// --- bridges ----------------------------------------------------------------

struct pak_bridge_fields_t
{
	uint16 topspeed = 50;
	uint32 price = 20000;
	uint32 maintenance = 800;
	uint8 waytype = road_wt;
	// 0: no pillars.
	uint8 pillars_every = 0;
	// 0: no limit.
	uint8 max_length = 0;
	uint16 intro_date = 1900 * 12;
	uint16 retire_date = 2999 * 12;
	bool pillars_asymmetric = false;
	uint16 axle_load = 9999;
	// 0: no limit.
	uint8 max_height = 0;
	// 1: the bridge has snow images.
	uint8 number_of_seasons = 0;
};

// Lists of image slots 0..21 of bridge_desc_t::img_t.
struct pak_bridge_t
{
	// Also the name of the cursor skin, under which the game knows bridges.
	std::string name;
	std::string credit;
	pak_bridge_fields_t fields;
	pak_node_t back = pak_imagelist_node({});
	pak_node_t front = pak_imagelist_node({});
	// Written when the bridge has snow images.
	pak_node_t snow_back = pak_imagelist_node({});
	pak_node_t snow_front = pak_imagelist_node({});
	pak_node_t cursor_images = pak_imagelist_node({});
};

// A BRDG node without children in a layout version 0 to 9 (0 has no
// version word: waytype in byte 0, price in bytes 4..7).
pak_node_t pak_bridge_payload_node(const pak_bridge_fields_t &fields, uint16 version = 9);
// From version 8 on name and credit, then back, front, cursor skin and,
// with snow images, snow back and snow front.
pak_node_t pak_bridge_node(const pak_bridge_t &bridge, uint16 version = 9);


// --- tunnels ----------------------------------------------------------------

struct pak_tunnel_fields_t
{
	uint32 topspeed = 50;
	uint32 price = 50000;
	uint32 maintenance = 800;
	uint8 waytype = road_wt;
	uint16 intro_date = 1900 * 12;
	uint16 retire_date = 2999 * 12;
	uint16 axle_load = 9999;
	// 1: the tunnel has snow images.
	uint8 number_of_seasons = 0;
	// Not 0: the tunnel brings its own way (a reference to a WAY node).
	uint8 has_way = 0;
	uint8 broad_portals = 0;
};

// Portal lists: four images per broad-portal variant, one per direction.
struct pak_tunnel_t
{
	std::string name;
	std::string credit;
	pak_tunnel_fields_t fields;
	pak_node_t back = pak_imagelist_node({});
	pak_node_t front = pak_imagelist_node({});
	pak_node_t snow_back = pak_imagelist_node({});
	pak_node_t snow_front = pak_imagelist_node({});
	pak_node_t cursor_images = pak_imagelist_node({});
	// The name of the tunnel's own way, written when it has one.
	std::string way_name;
};

// A TUNL node without children in a version 1 to 5, or with an empty
// payload for version 0.
pak_node_t pak_tunnel_payload_node(const pak_tunnel_fields_t &fields, uint16 version = 5);
// Name, credit, back, front, cursor skin, with snow images snow back and
// snow front, then with its own way the (mandatory) reference to it.
pak_node_t pak_tunnel_node(const pak_tunnel_t &tunnel, uint16 version = 5);

#endif
