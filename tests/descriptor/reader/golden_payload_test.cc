// Payloads written byte by byte from the node layouts, read by the readers.
// The family writers of the pak writer are made from the same layouts as
// the readers, so a field both place at the same wrong offset, or read with
// the same wrong width, would pass every round trip; these bytes do not come
// from the writer. Only the children (name, references, images) are taken
// from the family writer, which the payload does not depend on.

#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/brueckenbauer.h"
#include "bauer/fabrikbauer.h"
#include "bauer/hausbauer.h"
#include "bauer/tunnelbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "dataobj/crossing_logic.h"
#include "descriptor/bridge_desc.h"
#include "descriptor/building_desc.h"
#include "descriptor/citycar_desc.h"
#include "descriptor/crossing_desc.h"
#include "descriptor/factory_desc.h"
#include "descriptor/pedestrian_desc.h"
#include "descriptor/roadsign_desc.h"
#include "descriptor/tree_desc.h"
#include "descriptor/tunnel_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/vehicle_desc.h"
#include "descriptor/way_desc.h"
#include "descriptor/way_obj_desc.h"
#include "obj/baum.h"
#include "obj/roadsign.h"
#include "obj/wayobj.h"
#include "pakwriter/building_nodes.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/nature_nodes.h"
#include "pakwriter/way_nodes.h"
#include "support/factory_paks.h"
#include "support/nature_fixture.h"
#include "support/pak_loading.h"
#include "support/required_objects.h"
#include "support/tempdir.h"
#include "vehicle/pedestrian.h"
#include "vehicle/private_car.h"

namespace {

// A node of the model's tag and children with this payload instead of the
// model's.
pak_node_t with_payload(const pak_node_t &model, const std::vector<uint8> &payload)
{
	pak_node_t node(model.get_tag());
	node.put_bytes(payload.data(), payload.size());
	for(const pak_node_t &child : model.get_children()) {
		node.add_child(child);
	}
	return node;
}


std::vector<uint8> bytes_of(const uint8 *begin, const uint8 *end)
{
	return std::vector<uint8>(begin, end);
}


class GoldenPayload : public ::testing::Test
{
protected:
	temp_dir_t dir;
	int files = 0;

	void TearDown() override
	{
		// Leave no references waiting for the next test.
		load_required_objects();
		obj_reader_t::finish_loading();
	}

	void read(pak_node_t node)
	{
		read_pak_nodes(dir, { std::move(node) }, "golden" + std::to_string(files++) + ".pak");
	}
};


// --- vehicles -----------------------------------------------------------------
//
// One bus in every layout: price 123456 (40 E2 01 00), capacity 40 (28 00),
// loading time 2000 (D0 07), top speed 90 (5A 00), weight 40000 kg
// (40 9C 00 00) or 40 t (28 00), axle load 7, power 300 (2C 01), running
// cost 120 (78 00), fixed cost 5000 (88 13), introduction 1950 month 3
// (23403 = 6B 5B; packed 1950 * 16 + 3 = E3 79), retirement 2000 month 0
// (24000 = C0 5D; packed 7D 00), gear 80, road (1; old numbering 0), no
// sound (FF), bio engine (3), length 12, one leader and two trailers.

struct vehicle_golden_t
{
	uint16 version;
	std::vector<uint8> payload;
	// What the layout lacks comes from the reader's defaults.
	uint16 loading_time;
	uint16 axle_load;
	uint32 fixed_cost;
	uint16 gear;
	uint8 engine_type;
	uint8 len;
	uint16 intro;
	uint16 retire;
};

const vehicle_golden_t vehicle_goldens[] = {
	{ 11, {
		0x0B, 0x80,              // version 11
		0x40, 0xE2, 0x01, 0x00,  // price
		0x28, 0x00,              // capacity
		0xD0, 0x07,              // loading time
		0x5A, 0x00,              // top speed
		0x40, 0x9C, 0x00, 0x00,  // weight (kg)
		0x07, 0x00,              // axle load
		0x2C, 0x01, 0x00, 0x00,  // power
		0x78, 0x00,              // running cost
		0x88, 0x13, 0x00, 0x00,  // fixed cost (32 bits)
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x50, 0x00,              // gear
		0x01, 0xFF,              // waytype, sound
		0x03, 0x0C,              // engine type, length
		0x01, 0x02,              // leaders, trailers
		0x00,                    // freight image type
	  }, 2000, 7, 5000, 80, 3, 12, 23403, 24000 },
	{ 10, {
		0x0A, 0x80,
		0x40, 0xE2, 0x01, 0x00,  // price
		0x28, 0x00,              // capacity
		0xD0, 0x07,              // loading time
		0x5A, 0x00,              // top speed
		0x40, 0x9C, 0x00, 0x00,  // weight (kg)
		0x07, 0x00,              // axle load
		0x2C, 0x01, 0x00, 0x00,  // power
		0x78, 0x00,              // running cost
		0x88, 0x13,              // fixed cost (16 bits)
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x50, 0x00,              // gear
		0x01, 0xFF,              // waytype, sound
		0x03, 0x0C,              // engine type, length
		0x01, 0x02,              // leaders, trailers
		0x00,                    // freight image type
	  }, 2000, 7, 5000, 80, 3, 12, 23403, 24000 },
	{ 9, {
		0x09, 0x80,
		0x40, 0xE2, 0x01, 0x00,  // price
		0x28, 0x00,              // capacity
		0xD0, 0x07,              // loading time
		0x5A, 0x00,              // top speed
		0x28, 0x00,              // weight (t)
		0x07, 0x00,              // axle load
		0x2C, 0x01, 0x00, 0x00,  // power
		0x78, 0x00,              // running cost
		0x88, 0x13,              // fixed cost
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x50, 0x00,              // gear
		0x01, 0xFF,              // waytype, sound
		0x03, 0x0C,              // engine type, length
		0x01, 0x02,              // leaders, trailers
		0x00,                    // freight image type
	  }, 2000, 7, 5000, 80, 3, 12, 23403, 24000 },
	{ 8, {
		0x08, 0x80,
		0x40, 0xE2, 0x01, 0x00,  // price
		0x28, 0x00,              // capacity
		0x5A, 0x00,              // top speed
		0x28, 0x00,              // weight (t)
		0x2C, 0x01, 0x00, 0x00,  // power
		0x78, 0x00,              // running cost
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x50, 0x00,              // gear
		0x01, 0xFF,              // waytype, sound
		0x03, 0x0C,              // engine type, length
		0x01, 0x02,              // leaders, trailers
		0x00,                    // freight image type
	  }, 1000, 0, 0, 80, 3, 12, 23403, 24000 },
	{ 7, {
		0x07, 0x80,
		0x40, 0xE2, 0x01, 0x00,  // price
		0x28, 0x00,              // capacity
		0x5A, 0x00,              // top speed
		0x28, 0x00,              // weight (t)
		0x2C, 0x01, 0x00, 0x00,  // power
		0x78, 0x00,              // running cost
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x50, 0x00,              // gear
		0x01, 0xFF,              // waytype, sound
		0x03, 0x0C,              // engine type, length
		0x01, 0x02,              // leaders, trailers
	  }, 1000, 0, 0, 80, 3, 12, 23403, 24000 },
	{ 6, {
		0x06, 0x80,
		0x40, 0xE2, 0x01, 0x00,  // price
		0x28, 0x00,              // capacity
		0x5A, 0x00,              // top speed
		0x28, 0x00,              // weight (t)
		0x2C, 0x01, 0x00, 0x00,  // power
		0x78, 0x00,              // running cost
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x50, 0x00,              // gear
		0x01, 0xFF,              // waytype, sound
		0x03, 0x01,              // engine type, leaders
		0x02,                    // trailers
	  }, 1000, 0, 0, 80, 3, 8, 23403, 24000 },
	{ 5, {
		0x05, 0x80,
		0x40, 0xE2, 0x01, 0x00,  // price
		0x28, 0x00,              // capacity
		0x5A, 0x00,              // top speed
		0x28, 0x00,              // weight (t)
		0x2C, 0x01,              // power (16 bits)
		0x78, 0x00,              // running cost
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x50, 0x01,              // gear (8 bits), waytype
		0xFF, 0x01,              // sound, leaders
		0x02, 0x03,              // trailers, engine type
	  }, 1000, 0, 0, 80, 3, 8, 23403, 24000 },
	{ 4, {
		0x04, 0x80,
		0x40, 0xE2, 0x01, 0x00,  // price
		0x28, 0x00,              // capacity
		0x5A, 0x00,              // top speed
		0x28, 0x00,              // weight (t)
		0x2C, 0x01,              // power
		0x78, 0x00,              // running cost
		0xE3, 0x79,              // introduction (packed)
		0x00, 0x7D,              // retirement (packed)
		0x50, 0x01,              // gear, waytype
		0xFF, 0x01,              // sound, leaders
		0x02, 0x03,              // trailers, engine type
	  }, 1000, 0, 0, 80, 3, 8, 23403, 24000 },
	{ 3, {
		0x03, 0x80,
		0x40, 0xE2, 0x01, 0x00,  // price
		0x28, 0x00,              // capacity
		0x5A, 0x00,              // top speed
		0x28, 0x00,              // weight (t)
		0x2C, 0x01,              // power
		0x78, 0x00,              // running cost
		0xE3, 0x79,              // introduction (packed)
		0x00, 0x7D,              // retirement (packed)
		0x50, 0x00,              // gear, waytype (old numbering: road)
		0xFF, 0x01,              // sound, leaders
		0x02, 0x03,              // trailers, engine type
	  }, 1000, 0, 0, 80, 3, 8, 23403, 24000 },
	{ 2, {
		0x02, 0x80,
		0x40, 0xE2, 0x01, 0x00,  // price
		0x28, 0x00,              // capacity
		0x5A, 0x00,              // top speed
		0x28, 0x00,              // weight (t)
		0x2C, 0x01,              // power
		0x78, 0x00,              // running cost
		0xE3, 0x79,              // introduction (packed)
		0x50, 0x00,              // gear, waytype (old: road)
		0xFF, 0x01,              // sound, leaders
		0x02, 0x03,              // trailers, engine type
	  }, 1000, 0, 0, 80, 3, 8, 23403, 2999 * 12 },
	{ 1, {
		0x01, 0x80,
		0x40, 0xE2, 0x01, 0x00,  // price
		0x28, 0x00,              // capacity
		0x5A, 0x00,              // top speed
		0x28, 0x00,              // weight (t)
		0x2C, 0x01,              // power
		0x78, 0x00,              // running cost
		0xE3, 0x79,              // introduction (packed)
		0x50, 0x00,              // gear, waytype (old: road)
		0xFF, 0x01,              // sound, leaders
		0x02,                    // trailers; the engine follows the sound
	  }, 1000, 0, 0, 80, vehicle_desc_t::diesel, 8, 23403, 2999 * 12 },
	{ 0, {
		0x00, 0x00,              // waytype (old: road), no version word
		0x28, 0x00,              // capacity
		0x40, 0xE2, 0x01, 0x00,  // price
		0x5A, 0x00,              // top speed
		0x28, 0x00,              // weight (t)
		0x2C, 0x01,              // power
		0x78, 0x00,              // running cost
		0xFF, 0x00,              // sound (low byte)
		0x01, 0x00,              // leaders (low byte)
		0x02, 0x00,              // trailers (low byte)
	  }, 1000, 0, 0, 64, vehicle_desc_t::diesel, 8, 1900 * 12, 2999 * 12 },
};


// --- ways -------------------------------------------------------------------
//
// One elevated road in every layout: price 12000 (E0 2E 00 00), maintenance
// 300 (2C 01 00 00), top speed 120, max weight 30, introduction 23403
// (6B 5B), retirement 24000 (C0 5D), axle load 11, road (1), elevated (1),
// drawn as an object, one snow season.

struct way_golden_t
{
	uint16 version;
	std::vector<uint8> payload;
	uint16 retire;
	uint16 axle_load;
	bool draw_as_obj;
	uint8 seasons;
};

const way_golden_t way_goldens[] = {
	{ 6, {
		0x06, 0x80,
		0xE0, 0x2E, 0x00, 0x00,  // price
		0x2C, 0x01, 0x00, 0x00,  // maintenance
		0x78, 0x00, 0x00, 0x00,  // top speed
		0x1E, 0x00, 0x00, 0x00,  // max weight
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x0B, 0x00,              // axle load
		0x01, 0x01,              // waytype, styp
		0x01, 0x01,              // draw as object, seasons
	  }, 24000, 11, true, 1 },
	{ 5, {
		0x05, 0x80,
		0xE0, 0x2E, 0x00, 0x00,  // price
		0x2C, 0x01, 0x00, 0x00,  // maintenance
		0x78, 0x00, 0x00, 0x00,  // top speed
		0x1E, 0x00, 0x00, 0x00,  // max weight
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x01, 0x01,              // waytype, styp
		0x01, 0x01,              // draw as object, seasons
	  }, 24000, 9999, true, 1 },
	{ 4, {
		0x04, 0x80,
		0xE0, 0x2E, 0x00, 0x00,  // price
		0x2C, 0x01, 0x00, 0x00,  // maintenance
		0x78, 0x00, 0x00, 0x00,  // top speed
		0x1E, 0x00, 0x00, 0x00,  // max weight
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x01, 0x01,              // waytype, styp
		0x01, 0x01,              // draw as object, seasons
	  }, 24000, 9999, true, 1 },
	{ 3, {
		0x03, 0x80,
		0xE0, 0x2E, 0x00, 0x00,  // price
		0x2C, 0x01, 0x00, 0x00,  // maintenance
		0x78, 0x00, 0x00, 0x00,  // top speed
		0x1E, 0x00, 0x00, 0x00,  // max weight
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x01, 0x01,              // waytype, styp
		0x01,                    // draw as object
	  }, 24000, 9999, true, 0 },
	{ 2, {
		0x02, 0x80,
		0xE0, 0x2E, 0x00, 0x00,  // price
		0x2C, 0x01, 0x00, 0x00,  // maintenance
		0x78, 0x00, 0x00, 0x00,  // top speed
		0x1E, 0x00, 0x00, 0x00,  // max weight
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x01, 0x01,              // waytype, styp
	  }, 24000, 9999, false, 0 },
	{ 1, {
		0x01, 0x80,
		0xE0, 0x2E, 0x00, 0x00,  // price
		0x2C, 0x01, 0x00, 0x00,  // maintenance
		0x78, 0x00, 0x00, 0x00,  // top speed
		0x1E, 0x00, 0x00, 0x00,  // max weight
		0xE3, 0x79, 0x00, 0xAB,  // 1950 * 16 + 3; the top byte is not part of it
		0x01, 0x01,              // waytype, styp
	  }, 35988, 9999, false, 0 },
};


// --- way objects --------------------------------------------------------------

// An overhead line (own waytype 4) along track (2): price 5000, maintenance
// 50, top speed 160, introduction 23403, retirement 24000.
const uint8 way_obj_golden[] = {
	0x01, 0x80,              // version 1
	0x88, 0x13, 0x00, 0x00,  // price
	0x32, 0x00, 0x00, 0x00,  // maintenance
	0xA0, 0x00, 0x00, 0x00,  // top speed
	0x6B, 0x5B,              // introduction
	0xC0, 0x5D,              // retirement
	0x02, 0x04,              // waytype, own waytype
};


// --- crossings --------------------------------------------------------------

// Road (1, 50 km/h) over track (2, 120 km/h), opening in 300 ms and closing
// in 500 ms, no sound; version 2 adds introduction 23403 and retirement 24000.
struct crossing_golden_t
{
	uint16 version;
	std::vector<uint8> payload;
	uint16 intro;
	uint16 retire;
};

const crossing_golden_t crossing_goldens[] = {
	{ 2, {
		0x02, 0x80,
		0x01, 0x02,              // waytype 1, waytype 2
		0x32, 0x00,              // speed on way 1
		0x78, 0x00,              // speed on way 2
		0x2C, 0x01, 0x00, 0x00,  // open animation time
		0xF4, 0x01, 0x00, 0x00,  // closed animation time
		0xFF,                    // sound
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
	  }, 23403, 24000 },
	{ 1, {
		0x01, 0x80,
		0x01, 0x02,
		0x32, 0x00,
		0x78, 0x00,
		0x2C, 0x01, 0x00, 0x00,
		0xF4, 0x01, 0x00, 0x00,
		0xFF,
	  }, 0, 65535 },
};


// --- road signs ---------------------------------------------------------------

// A one-way sign for 50 km/h (stored 50 * 64 / 5 = 640), price 30000, drawn
// 3 pixels left (FD) when traffic keeps left, on track (2) from 23403 to
// 24000; version 5 adds the priority bit (0x100) in its 16-bit flags.
struct roadsign_golden_t
{
	uint16 version;
	std::vector<uint8> payload;
	sint32 price;
	uint16 flags;
	sint8 offset_left;
	waytype_t waytype;
	uint16 intro;
	uint16 retire;
};

const roadsign_golden_t roadsign_goldens[] = {
	{ 5, {
		0x05, 0x80,
		0x32, 0x00,              // min speed (km/h)
		0x30, 0x75, 0x00, 0x00,  // price
		0x01, 0x01,              // flags (16 bits)
		0xFD,                    // offset left
		0x02,                    // waytype
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
	  }, 30000, 0x101, -3, track_wt, 23403, 24000 },
	{ 4, {
		0x04, 0x80,
		0x32, 0x00,
		0x30, 0x75, 0x00, 0x00,
		0x01,                    // flags (8 bits)
		0xFD,                    // offset left
		0x02,                    // waytype
		0x6B, 0x5B,
		0xC0, 0x5D,
	  }, 30000, 0x01, -3, track_wt, 23403, 24000 },
	{ 3, {
		0x03, 0x80,
		0x32, 0x00,
		0x30, 0x75, 0x00, 0x00,
		0x01,                    // flags
		0x02,                    // waytype
		0x6B, 0x5B,
		0xC0, 0x5D,
	  }, 30000, 0x01, 14, track_wt, 23403, 24000 },
	{ 2, {
		0x02, 0x80,
		0x32, 0x00,
		0x30, 0x75, 0x00, 0x00,
		0x01,                    // flags
	  }, 30000, 0x01, 14, road_wt, 22800, 35988 },
	{ 1, {
		0x01, 0x80,
		0x32, 0x00,
		0x01,                    // flags
	  }, 50000, 0x01, 14, road_wt, 22800, 35988 },
};


// --- bridges ----------------------------------------------------------------
//
// A road bridge (1): top speed 100 (64 00), price 40000 (40 9C 00 00),
// maintenance 700 (BC 02 00 00), a pillar every 2 tiles, at most 8 long and
// 3 high, from 23403 to 24000, asymmetric pillars, axle load 20, snow.

struct bridge_golden_t
{
	uint16 version;
	std::vector<uint8> payload;
	sint32 topspeed;
	sint32 maintenance;
	uint8 pillars_every;
	uint8 max_length;
	uint16 intro;
	uint16 retire;
	bool asymmetric;
	uint16 axle_load;
	uint8 max_height;
	uint8 seasons;
	sint32 offset;
};

const bridge_golden_t bridge_goldens[] = {
	{ 9, {
		0x09, 0x80,
		0x64, 0x00,              // top speed
		0x40, 0x9C, 0x00, 0x00,  // price
		0xBC, 0x02, 0x00, 0x00,  // maintenance
		0x01, 0x02, 0x08,        // waytype, pillars every, max length
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x01,                    // asymmetric pillars
		0x14, 0x00,              // axle load
		0x03, 0x01,              // max height, seasons
	  }, 100, 700, 2, 8, 23403, 24000, true, 20, 3, 1, 2 },
	{ 8, {
		0x08, 0x80,
		0x64, 0x00,
		0x40, 0x9C, 0x00, 0x00,
		0xBC, 0x02, 0x00, 0x00,
		0x01, 0x02, 0x08,
		0x6B, 0x5B,
		0xC0, 0x5D,
		0x01,                    // asymmetric pillars
		0x03, 0x01,              // max height, seasons
	  }, 100, 700, 2, 8, 23403, 24000, true, 9999, 3, 1, 2 },
	{ 7, {
		0x07, 0x80,
		0x64, 0x00,
		0x40, 0x9C, 0x00, 0x00,
		0xBC, 0x02, 0x00, 0x00,
		0x01, 0x02, 0x08,
		0x6B, 0x5B,
		0xC0, 0x5D,
		0x01,
		0x03, 0x01,
	  }, 100, 700, 2, 8, 23403, 24000, true, 9999, 3, 1, 0 },
	{ 6, {
		0x06, 0x80,
		0x64, 0x00,
		0x40, 0x9C, 0x00, 0x00,
		0xBC, 0x02, 0x00, 0x00,
		0x01, 0x02, 0x08,
		0x6B, 0x5B,
		0xC0, 0x5D,
		0x01,                    // seasons
	  }, 100, 700, 2, 8, 23403, 24000, false, 9999, 7, 1, 0 },
	{ 5, {
		0x05, 0x80,
		0x64, 0x00,
		0x40, 0x9C, 0x00, 0x00,
		0xBC, 0x02, 0x00, 0x00,
		0x01, 0x02, 0x08,
		0x6B, 0x5B,
		0xC0, 0x5D,
	  }, 100, 700, 2, 8, 23403, 24000, false, 9999, 7, 0, 0 },
	{ 4, {
		0x04, 0x80,
		0x64, 0x00,
		0x40, 0x9C, 0x00, 0x00,
		0xBC, 0x02, 0x00, 0x00,
		0x01, 0x02, 0x08,        // waytype, pillars every, max length
	  }, 100, 700, 2, 8, 22800, 35988, false, 9999, 7, 0, 0 },
	{ 3, {
		0x03, 0x80,
		0x64, 0x00,
		0x40, 0x9C, 0x00, 0x00,
		0xBC, 0x02, 0x00, 0x00,
		0x01, 0x02,              // waytype, pillars every
	  }, 100, 700, 2, 0, 22800, 35988, false, 9999, 7, 0, 0 },
	{ 2, {
		0x02, 0x80,
		0x64, 0x00,
		0x40, 0x9C, 0x00, 0x00,
		0xBC, 0x02, 0x00, 0x00,
		0x01,                    // waytype
	  }, 100, 700, 0, 0, 22800, 35988, false, 9999, 0, 0, 0 },
	{ 1, {
		0x01, 0x80,
		0x01, 0x00,              // waytype, not used
		0x64, 0x00,              // top speed
		0x40, 0x9C, 0x00, 0x00,  // price
	  }, 100, 800, 0, 0, 22800, 35988, false, 9999, 0, 0, 0 },
	{ 0, {
		0x01, 0x00, 0x00, 0x00,  // waytype, three bytes not used
		0x40, 0x9C, 0x00, 0x00,  // price
	  }, 999, 800, 0, 0, 22800, 35988, false, 9999, 0, 0, 0 },
};


// --- tunnels ----------------------------------------------------------------
//
// A road tunnel (1) with a way of its own and broad portals: top speed 80,
// price 90000 (90 5F 01 00), maintenance 900 (84 03 00 00), from 23403 to
// 24000, axle load 25, snow.

struct tunnel_golden_t
{
	uint16 version;
	std::vector<uint8> payload;
	uint16 axle_load;
	uint8 seasons;
	bool has_way;
	bool broad_portals;
};

const tunnel_golden_t tunnel_goldens[] = {
	{ 5, {
		0x05, 0x80,
		0x50, 0x00, 0x00, 0x00,  // top speed
		0x90, 0x5F, 0x01, 0x00,  // price
		0x84, 0x03, 0x00, 0x00,  // maintenance
		0x01,                    // waytype
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0x19, 0x00,              // axle load
		0x01, 0x01, 0x01,        // seasons, own way, broad portals
	  }, 25, 1, true, true },
	{ 4, {
		0x04, 0x80,
		0x50, 0x00, 0x00, 0x00,
		0x90, 0x5F, 0x01, 0x00,
		0x84, 0x03, 0x00, 0x00,
		0x01,
		0x6B, 0x5B,
		0xC0, 0x5D,
		0x01, 0x01, 0x01,        // seasons, own way, broad portals
	  }, 9999, 1, true, true },
	{ 3, {
		0x03, 0x80,
		0x50, 0x00, 0x00, 0x00,
		0x90, 0x5F, 0x01, 0x00,
		0x84, 0x03, 0x00, 0x00,
		0x01,
		0x6B, 0x5B,
		0xC0, 0x5D,
		0x01, 0x01,              // seasons, own way
	  }, 9999, 1, true, false },
	{ 2, {
		0x02, 0x80,
		0x50, 0x00, 0x00, 0x00,
		0x90, 0x5F, 0x01, 0x00,
		0x84, 0x03, 0x00, 0x00,
		0x01,
		0x6B, 0x5B,
		0xC0, 0x5D,
		0x01,                    // seasons
	  }, 9999, 1, false, false },
	{ 1, {
		0x01, 0x80,
		0x50, 0x00, 0x00, 0x00,
		0x90, 0x5F, 0x01, 0x00,
		0x84, 0x03, 0x00, 0x00,
		0x01,
		0x6B, 0x5B,
		0xC0, 0x5D,
	  }, 9999, 0, false, false },
};


// --- buildings --------------------------------------------------------------
//
// A 1 x 1 city building of one layout: old group 1 (commercial), kind byte
// 37 (residential; only version 9 keeps it, the older ones take the kind
// from the group), level 3, extra data 0x01020304, climates 6, passengers
// (1), no information window (flag 1), chance 60, from 23403 to 24000,
// animation every 500 ms, capacity 77, maintenance 1234, price 56789,
// underground only (1).

struct building_golden_t
{
	uint16 version;
	std::vector<uint8> payload;
	uint8 type;
	uint16 climates;
	uint8 enables;
	uint8 chance;
	uint16 intro;
	uint16 retire;
	uint16 animation_time;
	uint16 capacity;
	// 0x7FFFFFFF: from the settings.
	sint32 maintenance;
	sint32 price;
	uint8 allow_underground;
};

const building_golden_t building_goldens[] = {
	{ 9, {
		0x09, 0x80,
		0x01, 0x25,              // old group, kind
		0x03, 0x00,              // level
		0x04, 0x03, 0x02, 0x01,  // extra data
		0x01, 0x00, 0x01, 0x00,  // size x, size y
		0x01,                    // layouts
		0x06, 0x00,              // climates
		0x01, 0x01, 0x3C,        // enables, flags, chance
		0x6B, 0x5B,              // introduction
		0xC0, 0x5D,              // retirement
		0xF4, 0x01,              // animation time
		0x4D, 0x00,              // capacity
		0xD2, 0x04, 0x00, 0x00,  // maintenance
		0xD5, 0xDD, 0x00, 0x00,  // price
		0x01,                    // allowed underground
	  }, 37, 6, 1, 60, 23403, 24000, 500, 77, 1234, 56789, 1 },
	{ 8, {
		0x08, 0x80,
		0x01, 0x25,
		0x03, 0x00,
		0x04, 0x03, 0x02, 0x01,
		0x01, 0x00, 0x01, 0x00,
		0x01,
		0x06, 0x00,
		0x01, 0x01, 0x3C,
		0x6B, 0x5B,
		0xC0, 0x5D,
		0xF4, 0x01,
		0x4D, 0x00,
		0xD2, 0x04, 0x00, 0x00,
		0xD5, 0xDD, 0x00, 0x00,
		0x01,
	  }, 38, 6, 1, 60, 23403, 24000, 500, 77, 1234, 56789, 1 },
	{ 7, {
		0x07, 0x80,
		0x01, 0x25,
		0x03, 0x00,
		0x04, 0x03, 0x02, 0x01,
		0x01, 0x00, 0x01, 0x00,
		0x01,
		0x06, 0x00,
		0x01, 0x01, 0x3C,
		0x6B, 0x5B,
		0xC0, 0x5D,
		0xF4, 0x01,              // animation time
		0x01,                    // allowed underground
	  }, 38, 6, 1, 60, 23403, 24000, 500, 96, 0x7FFFFFFF, 0x7FFFFFFF, 1 },
	{ 6, {
		0x06, 0x80,
		0x01, 0x25,
		0x03, 0x00,
		0x04, 0x03, 0x02, 0x01,
		0x01, 0x00, 0x01, 0x00,
		0x01,
		0x06, 0x00,
		0x01, 0x01, 0x3C,
		0x6B, 0x5B,
		0xC0, 0x5D,
		0xF4, 0x01,              // animation time
	  }, 38, 6, 1, 60, 23403, 24000, 500, 96, 0x7FFFFFFF, 0x7FFFFFFF, 0 },
	{ 4, {
		0x04, 0x80,
		0x01, 0x25,
		0x03, 0x00,
		0x04, 0x03, 0x02, 0x01,
		0x01, 0x00, 0x01, 0x00,
		0x01,
		0x06, 0x00,              // climates
		0x01, 0x01, 0x3C,        // enables, flags, chance
		0x6B, 0x5B,
		0xC0, 0x5D,
	  }, 38, 6, 1, 60, 23403, 24000, 300, 96, 0x7FFFFFFF, 0x7FFFFFFF, 0 },
	{ 3, {
		0x03, 0x80,
		0x01, 0x25,
		0x03, 0x00,
		0x04, 0x03, 0x02, 0x01,
		0x01, 0x00, 0x01, 0x00,
		0x01,
		0x01, 0x01, 0x3C,        // enables, flags, chance
		0x6B, 0x5B,
		0xC0, 0x5D,
	  }, 38, 0xFFFE, 1, 60, 23403, 24000, 300, 96, 0x7FFFFFFF, 0x7FFFFFFF, 0 },
	{ 2, {
		0x02, 0x80,
		0x01, 0x25,
		0x03, 0x00,
		0x04, 0x03, 0x02, 0x01,
		0x01, 0x00, 0x01, 0x00,
		0x01,
		0x01, 0x3C,              // flags, chance
		0x6B, 0x5B,
		0xC0, 0x5D,
	  }, 38, 0xFFFE, 0x80, 60, 23403, 24000, 300, 96, 0x7FFFFFFF, 0x7FFFFFFF, 0 },
	{ 1, {
		0x01, 0x80,
		0x01, 0x25,
		0x03, 0x00,
		0x04, 0x03, 0x02, 0x01,
		0x01, 0x00, 0x01, 0x00,
		0x01,
		0x01, 0x3C,              // flags, chance
	  }, 38, 0xFFFE, 0x80, 60, 22800, 35988, 300, 96, 0x7FFFFFFF, 0x7FFFFFFF, 0 },
	{ 0, {
		0x01, 0x00, 0x00, 0x00,  // old group (32 bits, no version word)
		0x25, 0x00, 0x00, 0x00,  // kind (32 bits)
		0x03, 0x00, 0x00, 0x00,  // level, two bytes not used
		0x04, 0x03, 0x02, 0x01,  // extra data
		0x01, 0x00, 0x01, 0x00,  // size x, size y
		0x01, 0x00, 0x00, 0x00,  // layouts, three bytes not used
		0x01, 0x00, 0x00, 0x00,  // flags (32 bits)
	  }, 38, 0xFFFE, 0x80, 100, 22800, 35988, 300, 96, 0x7FFFFFFF, 0x7FFFFFFF, 0 },
};


// --- factories ----------------------------------------------------------------
//
// A city (2) factory with one supplier and one product: productivity 7,
// range 25, chance 55, map colour 0x99, level 4; expansion: raw
// probability 100, minimum 2, range 30, 3 times; boosts 300 (electricity),
// 40 (passengers), 50 (mail); demands 60, 70, 80; a sound (none, FF) every
// 5000 ms.

struct factory_golden_t
{
	uint16 version;
	std::vector<uint8> payload;
	uint16 level;
	bool expands;
	uint32 sound_interval;
};

const factory_golden_t factory_goldens[] = {
	{ 4, {
		0x04, 0x80,
		0x02, 0x00,              // placement
		0x07, 0x00,              // productivity
		0x19, 0x00,              // range
		0x37, 0x00,              // chance
		0x99, 0x00,              // map colour, fields
		0x01, 0x00,              // suppliers
		0x01, 0x00,              // products
		0x04, 0x00,              // level
		0x64, 0x00,              // expansion probability (raw)
		0x02, 0x00,              // expansion minimum
		0x1E, 0x00,              // expansion range
		0x03, 0x00,              // expansion times
		0x2C, 0x01,              // electricity boost
		0x28, 0x00,              // passenger boost
		0x32, 0x00,              // mail boost
		0x3C, 0x00,              // electricity demand
		0x46, 0x00,              // passenger demand
		0x50, 0x00,              // mail demand
		0x88, 0x13, 0x00, 0x00,  // sound interval
		0xFF,                    // sound
	  }, 4, true, 5000 },
	{ 3, {
		0x03, 0x80,
		0x02, 0x00,
		0x07, 0x00,
		0x19, 0x00,
		0x37, 0x00,
		0x99, 0x00,
		0x01, 0x00,
		0x01, 0x00,
		0x04, 0x00,
		0x64, 0x00,
		0x02, 0x00,
		0x1E, 0x00,
		0x03, 0x00,
		0x2C, 0x01,
		0x28, 0x00,
		0x32, 0x00,
		0x3C, 0x00,
		0x46, 0x00,
		0x50, 0x00,              // mail demand
	  }, 4, true, 0xFFFFFFFF },
	{ 2, {
		0x02, 0x80,
		0x02, 0x00,
		0x07, 0x00,
		0x19, 0x00,
		0x37, 0x00,
		0x99, 0x00,              // map colour, fields
		0x01, 0x00,
		0x01, 0x00,
		0x04, 0x00,              // level
	  }, 4, false, 0xFFFFFFFF },
	{ 1, {
		0x01, 0x80,
		0x02, 0x00,
		0x07, 0x00,
		0x19, 0x00,
		0x37, 0x00,
		0x99,                    // map colour
		0x00,                    // not used
		0x01, 0x00,
		0x01, 0x00,
		0x04, 0x00,              // level
	  }, 4, false, 0xFFFFFFFF },
	{ 0, {
		0x02, 0x00,              // placement, no version word
		0x00, 0x00,              // not used
		0x07, 0x80,              // productivity per tile (bit 15)
		0x19, 0x00,
		0x37, 0x00,
		0x99,                    // map colour
		0x00,                    // not used
		0x01, 0x00,
		0x01, 0x00,
	  }, 12, false, 0xFFFFFFFF },
};

// A supplier slot (FSUP, version 0): storage 100, 2 suppliers, consumption
// 300. A product slot (FPRO, version 1): storage 200, factor 128.
const uint8 supplier_golden[] = { 0x64, 0x00, 0x02, 0x00, 0x2C, 0x01 };
const uint8 product_golden[] = { 0x01, 0x80, 0xC8, 0x00, 0x80, 0x00 };
// Version 0 of a product slot: storage 150, factor 256.
const uint8 old_product_golden[] = { 0x96, 0x00 };


// --- city cars, pedestrians, trees --------------------------------------------

// Version 2 of a city car: chance 7, 50 km/h stored as 50 * 16 (20 03),
// which is 50 * 1024 / 80 = 640 inside, from 23403 to 24000.
const uint8 citycar_golden[] = {
	0x02, 0x80,
	0x07, 0x00,  // chance
	0x20, 0x03,  // speed (km/h * 16)
	0x6B, 0x5B,  // introduction
	0xC0, 0x5D,  // retirement
};

// Version 1 of a pedestrian: chance 33, still images (0 steps per frame),
// drawn 9 pixels off.
const uint8 pedestrian_golden[] = {
	0x01, 0x80,
	0x21, 0x00,  // chance
	0x00, 0x00,  // steps per frame
	0x09, 0x00,  // offset
};

struct tree_golden_t
{
	uint16 version;
	std::vector<uint8> payload;
	uint32 climates;
	uint8 seasons;
};

// Chance 44; version 2 also climates 0x16 and 4 seasons.
const tree_golden_t tree_goldens[] = {
	{ 2, {
		0x02, 0x80,
		0x16, 0x00,  // climates
		0x2C,        // chance
		0x04,        // seasons
	  }, 0x16, 4 },
	{ 1, {
		0x01, 0x80,
		0xEE,        // not used
		0x2C,        // chance
	  }, 127, 0 },
};

} // namespace


TEST_F(GoldenPayload, CityCar)
{
	clear_nature_registries();
	pak_citycar_t model;
	model.name = "Sedan";
	read(with_payload(pak_citycar_node(model), bytes_of(std::begin(citycar_golden), std::end(citycar_golden))));
	const citycar_desc_t *const d_desc = private_car_t::desc_table.get("Sedan");
	const citycar_desc_t *const *d = d_desc ? &d_desc : nullptr;
	ASSERT_NE(d, nullptr);
	EXPECT_EQ((*d)->get_chance(), 7);
	EXPECT_EQ((*d)->get_speed(), 640);
	EXPECT_EQ((*d)->get_intro_date(), 23403);
	EXPECT_EQ((*d)->get_retire_date(), 24000);
}

TEST_F(GoldenPayload, Pedestrian)
{
	clear_nature_registries();
	pak_pedestrian_t model;
	model.name = "Walker";
	read(with_payload(pak_pedestrian_node(model), bytes_of(std::begin(pedestrian_golden), std::end(pedestrian_golden))));
	const pedestrian_desc_t *const d_desc = pedestrian_t::desc_table.get("Walker");
	const pedestrian_desc_t *const *d = d_desc ? &d_desc : nullptr;
	ASSERT_NE(d, nullptr);
	EXPECT_EQ((*d)->get_chance(), 33);
	EXPECT_EQ((*d)->get_steps_per_frame(), 0);
	EXPECT_EQ((*d)->get_offset(), 9);
}

TEST_F(GoldenPayload, TreesOfEveryLayout)
{
	for(const tree_golden_t &g : tree_goldens) {
		SCOPED_TRACE(g.version);
		clear_nature_registries();
		pak_tree_t model;
		model.name = "Oak";
		model.version = g.version;
		model.seasons = g.seasons;
		read(with_payload(pak_tree_node(model), g.payload));
		const tree_desc_t *const d_desc = baum_t::desc_table.get("Oak");
		const tree_desc_t *const *d = d_desc ? &d_desc : nullptr;
		ASSERT_NE(d, nullptr);
		EXPECT_EQ((*d)->get_climates(), g.climates);
		EXPECT_EQ((*d)->get_chance(), 44);
		EXPECT_EQ((*d)->get_seasons(), g.seasons);
	}
}

TEST_F(GoldenPayload, FactoriesOfEveryLayout)
{
	for(const factory_golden_t &g : factory_goldens) {
		SCOPED_TRACE(g.version);
		reset_factory_registries();
		pak_factory_t model;
		model.version = g.version;
		const bool old_product = g.version == 0;
		pak_node_t supplier = with_payload(pak_factory_supplier_node("Coal", 1, 1, 1),
			bytes_of(std::begin(supplier_golden), std::end(supplier_golden)));
		pak_node_t product = old_product
			? with_payload(pak_factory_product_node("Steel", 1, 256, 0), bytes_of(std::begin(old_product_golden), std::end(old_product_golden)))
			: with_payload(pak_factory_product_node("Steel", 1), bytes_of(std::begin(product_golden), std::end(product_golden)));
		pak_node_t node = with_payload(factory_pak_node("Steel mill", model, { std::move(supplier) }, { std::move(product) }), g.payload);
		load_factory_pak(dir, { std::move(node) });
		const factory_desc_t *d = factory_builder_t::get_desc("Steel mill");
		ASSERT_NE(d, nullptr);
		EXPECT_EQ((int)d->get_placement(), 2);
		EXPECT_EQ(d->get_productivity(), 7);
		EXPECT_EQ(d->get_range(), 25);
		EXPECT_EQ(d->get_distribution_weight(), 55);
		EXPECT_EQ(d->get_map_colour(), 0x99);
		EXPECT_EQ(d->get_field_group(), nullptr);
		EXPECT_EQ(d->get_level(), g.level);
		EXPECT_EQ(d->get_expand_probability(), g.expands ? factory_desc_t::rescale_probability(100) : 0);
		EXPECT_EQ(d->get_expand_minimum(), g.expands ? 2 : 0);
		EXPECT_EQ(d->get_expand_range(), g.expands ? 30 : 0);
		EXPECT_EQ(d->get_expand_times(), g.expands ? 3 : 0);
		EXPECT_EQ(d->get_electric_boost(), g.expands ? 300 : 256);
		EXPECT_EQ(d->get_pax_boost(), g.expands ? 40 : 0);
		EXPECT_EQ(d->get_mail_boost(), g.expands ? 50 : 0);
		EXPECT_EQ(d->get_electric_demand(), g.expands ? 60 : 65535);
		EXPECT_EQ(d->get_pax_demand(), g.expands ? 70 : 65535);
		EXPECT_EQ(d->get_mail_demand(), g.expands ? 80 : 65535);
		EXPECT_EQ(d->get_sound(), -1);
		EXPECT_EQ(d->get_sound_interval_ms(), g.sound_interval);

		ASSERT_EQ(d->get_supplier_count(), 1);
		ASSERT_NE(d->get_supplier(0), nullptr);
		EXPECT_EQ(d->get_supplier(0)->get_capacity(), 100);
		EXPECT_EQ(d->get_supplier(0)->get_supplier_count(), 2);
		EXPECT_EQ(d->get_supplier(0)->get_consumption(), 300);
		ASSERT_EQ(d->get_product_count(), 1);
		ASSERT_NE(d->get_product(0), nullptr);
		EXPECT_EQ(d->get_product(0)->get_capacity(), old_product ? 150 : 200);
		EXPECT_EQ(d->get_product(0)->get_factor(), old_product ? 256 : 128);
	}
}

TEST_F(GoldenPayload, BuildingsOfEveryLayout)
{
	for(const building_golden_t &g : building_goldens) {
		SCOPED_TRACE(g.version);
		hausbauer_t::reset();
		pak_building_t model;
		model.name = "Shop";
		model.version = g.version;
		read(with_payload(pak_uniform_building_node(model, rle_encode({ 0x1234 }, 1, 1)), g.payload));
		const building_desc_t *d = hausbauer_t::get_desc("Shop");
		ASSERT_NE(d, nullptr);
		EXPECT_EQ((int)d->get_type(), g.type);
		EXPECT_EQ(d->get_level(), 3);
		EXPECT_EQ(d->get_extra(), 0x01020304u);
		EXPECT_EQ(d->get_tile_count(), 1u);
		EXPECT_EQ(d->get_all_layouts(), 1);
		// Eight climates: the bits above them mean nothing.
		EXPECT_EQ((uint8)d->get_allowed_climate_bits(), (uint8)g.climates);
		EXPECT_EQ(d->get_enabled(), g.enables);
		EXPECT_EQ(d->get_flags(), 1u);
		EXPECT_EQ(d->get_distribution_weight(), g.chance);
		EXPECT_EQ(d->get_intro_date(), g.intro);
		EXPECT_EQ(d->get_retire_date(), g.retire);
		EXPECT_EQ(d->get_animation_time(), g.animation_time);
		EXPECT_EQ(d->get_capacity(), g.capacity);
		// Older layouts leave the costs to the settings.
		if(g.price != 0x7FFFFFFF) {
			EXPECT_EQ(d->get_maintenance(nullptr), g.maintenance);
			EXPECT_EQ(d->get_price(nullptr), g.price);
		}
		EXPECT_EQ(d->get_allow_underground(), g.allow_underground);
	}
}

TEST_F(GoldenPayload, BridgesOfEveryLayout)
{
	for(const bridge_golden_t &g : bridge_goldens) {
		SCOPED_TRACE(g.version);
		bridge_builder_t::reset();
		pak_bridge_t model;
		model.name = "Viaduct";
		model.fields.number_of_seasons = g.seasons;
		read(with_payload(pak_bridge_node(model, g.version), g.payload));
		const bridge_desc_t *d = bridge_builder_t::get_desc("Viaduct");
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(d->get_waytype(), road_wt);
		EXPECT_EQ(d->get_topspeed(), g.topspeed);
		EXPECT_EQ(d->get_price(), 40000);
		EXPECT_EQ(d->get_maintenance(), g.maintenance);
		EXPECT_EQ(d->get_pillar_every(), g.pillars_every);
		EXPECT_EQ(d->get_max_length(), g.max_length);
		EXPECT_EQ(d->get_intro_date(), g.intro);
		EXPECT_EQ(d->get_retire_date(), g.retire);
		EXPECT_EQ(d->get_pillar_asymmetric(), g.asymmetric);
		EXPECT_EQ(d->get_axle_load(), g.axle_load);
		EXPECT_EQ(d->get_max_height(), g.max_height);
		EXPECT_EQ(d->get_number_of_seasons(), g.seasons);
		EXPECT_EQ(d->get_offset(), g.offset);
	}
}

TEST_F(GoldenPayload, TunnelsOfEveryLayout)
{
	for(const tunnel_golden_t &g : tunnel_goldens) {
		SCOPED_TRACE(g.version);
		tunnel_builder_t::reset();
		pak_tunnel_t model;
		model.name = "Bore";
		model.fields.number_of_seasons = g.seasons;
		model.fields.has_way = g.has_way;
		model.fields.broad_portals = g.broad_portals;
		// The road the completion brings.
		model.way_name = "required road";
		read(with_payload(pak_tunnel_node(model, g.version), g.payload));
		const tunnel_desc_t *d = tunnel_builder_t::get_desc("Bore");
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(d->get_topspeed(), 80);
		EXPECT_EQ(d->get_price(), 90000);
		EXPECT_EQ(d->get_maintenance(), 900);
		EXPECT_EQ(d->get_waytype(), road_wt);
		EXPECT_EQ(d->get_intro_date(), 23403);
		EXPECT_EQ(d->get_retire_date(), 24000);
		EXPECT_EQ(d->get_axle_load(), g.axle_load);
		EXPECT_EQ(d->get_number_of_seasons(), g.seasons);
		EXPECT_EQ(d->has_way(), g.has_way);
		EXPECT_EQ(d->has_broad_portals(), g.broad_portals);
	}
}

TEST_F(GoldenPayload, CrossingsOfEveryLayout)
{
	for(const crossing_golden_t &g : crossing_goldens) {
		SCOPED_TRACE(g.version);
		crossing_logic_t::reset();
		pak_crossing_t model;
		model.name = "Gate";
		model.version = g.version;
		read(with_payload(pak_crossing_node(model), g.payload));
		const crossing_desc_t *d = crossing_logic_t::get_crossing(road_wt, track_wt, 50, 120, 23500);
		ASSERT_NE(d, nullptr);
		EXPECT_STREQ(d->get_name(), "Gate");
		EXPECT_EQ(d->get_waytype(0), road_wt);
		EXPECT_EQ(d->get_waytype(1), track_wt);
		EXPECT_EQ(d->get_maxspeed(0), 50);
		EXPECT_EQ(d->get_maxspeed(1), 120);
		EXPECT_EQ(d->get_open_animation_time(), 300u);
		EXPECT_EQ(d->get_closed_animation_time(), 500u);
		EXPECT_EQ(d->get_sound(), -1);
		EXPECT_EQ(d->get_intro_date(), g.intro);
		EXPECT_EQ(d->get_retire_date(), g.retire);
	}
}

TEST_F(GoldenPayload, RoadSignsOfEveryLayout)
{
	for(const roadsign_golden_t &g : roadsign_goldens) {
		SCOPED_TRACE(g.version);
		roadsign_t::reset();
		pak_roadsign_t model;
		model.name = "One way";
		model.version = g.version;
		read(with_payload(pak_roadsign_node(model), g.payload));
		const roadsign_desc_t *const found_desc = roadsign_t::desc_table.get("One way");
		const roadsign_desc_t *const *found = found_desc ? &found_desc : nullptr;
		ASSERT_NE(found, nullptr);
		const roadsign_desc_t *d = *found;
		EXPECT_EQ(d->get_min_speed(), 640);
		EXPECT_EQ(d->get_price(), g.price);
		EXPECT_EQ(d->get_flags(), g.flags);
		EXPECT_EQ(d->get_offset_left(), g.offset_left);
		EXPECT_EQ(d->get_waytype(), g.waytype);
		EXPECT_EQ(d->get_intro_date(), g.intro);
		EXPECT_EQ(d->get_retire_date(), g.retire);
		EXPECT_EQ(d->get_axle_load(), 9999);
	}
}

TEST_F(GoldenPayload, WaysOfEveryLayout)
{
	for(const way_golden_t &g : way_goldens) {
		SCOPED_TRACE(g.version);
		way_builder_t::reset();
		pak_way_t model;
		model.name = "Bridge road";
		model.fields.number_of_seasons = g.seasons;
		read(with_payload(pak_way_node(model, g.version), g.payload));
		const way_desc_t *d = way_builder_t::get_desc("Bridge road");
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(d->get_price(), 12000);
		EXPECT_EQ(d->get_maintenance(), 300);
		EXPECT_EQ(d->get_topspeed(), 120);
		EXPECT_EQ(d->get_max_weight(), 30u);
		EXPECT_EQ(d->get_intro_date(), 23403);
		EXPECT_EQ(d->get_retire_date(), g.retire);
		EXPECT_EQ(d->get_axle_load(), g.axle_load);
		EXPECT_EQ(d->get_waytype(), road_wt);
		EXPECT_EQ(d->get_styp(), type_elevated);
		EXPECT_EQ(d->is_draw_as_obj(), g.draw_as_obj);
		EXPECT_EQ(d->get_number_of_seasons(), g.seasons);
		EXPECT_EQ(d->get_has_front_images(), g.version > 4);
	}
}

TEST_F(GoldenPayload, WayObject)
{
	pak_way_obj_t model;
	model.name = "Catenary";
	read(with_payload(pak_way_obj_node(model), bytes_of(std::begin(way_obj_golden), std::end(way_obj_golden))));
	const way_obj_desc_t *d = wayobj_t::find_desc("Catenary");
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(d->get_price(), 5000);
	EXPECT_EQ(d->get_maintenance(), 50);
	EXPECT_EQ(d->get_topspeed(), 160);
	EXPECT_EQ(d->get_intro_date(), 23403);
	EXPECT_EQ(d->get_retire_date(), 24000);
	EXPECT_EQ(d->get_waytype(), track_wt);
	EXPECT_EQ(d->get_own_wtype(), overheadlines_wt);
	EXPECT_EQ(d->get_axle_load(), 9999);
}

TEST_F(GoldenPayload, VehiclesOfEveryLayout)
{
	for(const vehicle_golden_t &g : vehicle_goldens) {
		SCOPED_TRACE(g.version);
		vehicle_builder_t::reset();
		pak_vehicle_t model;
		model.name = "Bus";
		model.leaders = { nullptr };
		model.trailers = { nullptr, nullptr };
		read(with_payload(pak_vehicle_node(model), g.payload));
		const vehicle_desc_t *d = vehicle_builder_t::get_info("Bus");
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(d->get_price(), 123456);
		EXPECT_EQ(d->get_capacity(), 40);
		EXPECT_EQ(d->get_loading_time(), g.loading_time);
		EXPECT_EQ(d->get_topspeed(), 90);
		EXPECT_EQ(d->get_weight(), 40000u);
		EXPECT_EQ(d->get_axle_load(), g.axle_load);
		EXPECT_EQ(d->get_power(), 300u);
		EXPECT_EQ(d->get_running_cost(), 120);
		EXPECT_EQ(d->get_fixed_cost(), g.fixed_cost);
		EXPECT_EQ(d->get_intro_date(), g.intro);
		EXPECT_EQ(d->get_retire_date(), g.retire);
		EXPECT_EQ(d->get_gear(), g.gear);
		EXPECT_EQ(d->get_waytype(), road_wt);
		EXPECT_EQ(d->get_sound(), -1);
		EXPECT_EQ(d->get_engine_type(), g.engine_type);
		EXPECT_EQ(d->get_length(), g.len);
		EXPECT_EQ(d->get_leader_count(), 1);
		EXPECT_EQ(d->get_trailer_count(), 2);
		EXPECT_EQ(d->get_freight_image_type(), 0);
	}
}
