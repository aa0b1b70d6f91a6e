/*
 * Checks what building descriptors answer once they have been written to a pak file and read back:
 * which tile a layout and position lead to, which image a phase, row and season give, whether the
 * building can rotate, and what it costs. load() writes one building under a root node, reads the
 * file with obj_reader_t and fetches the descriptor from hausbauer_t by name. Where tiles must be
 * told apart, load_numbered() puts each tile's index into its phase count and number_of() takes it
 * out again.
 */
#include "descriptor/building_desc.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "descriptor/reader/obj_reader.h"
#include "kelworld.h"
#include "pakwriter/building_nodes.h"
#include "support/fatal_pattern.h"
#include "support/pak_files.h"
#include "support/tempdir.h"

namespace {

// Images of equal pixels are one image; the colour tells them apart.
rle_image_t pixel(uint16 colour = 0x1234)
{
	return rle_encode({ colour }, 1, 1);
}


class BuildingDesc : public ::testing::Test
{
protected:
	temp_dir_t dir;

	// The name serves as file name and look-up key at once, so each building in a test needs its
	// own.
	const building_desc_t *load(pak_node_t node, const char *name)
	{
		pak_node_t root = pak_root_node();
		root.add_child(std::move(node));
		obj_reader_t::read_file(write_pak(dir, std::string(name) + ".pak", root).c_str());
		return hausbauer_t::get_desc(name);
	}

	// A building whose tiles each know their number by their phase count.
	const building_desc_t *load_numbered(const char *name, sint16 w, sint16 h, uint8 layouts, uint8 type = 3)
	{
		pak_building_t b;
		b.name = name;
		b.type = type;
		b.size_x = w;
		b.size_y = h;
		b.layouts = layouts;
		std::vector<pak_node_t> tiles;
		// Tiles are numbered layout by layout. The phase count is the index plus one, so that tile
		// 0 does not get a count of 0; as it is a uint8, w * h * layouts must not exceed 255.
		for(int i = 0; i < w * h * layouts; i++) {
			pak_tile_season_t s;
			s.back.push_back({ pixel() });
			tiles.push_back(pak_tile_node((uint16)i, (uint8)(i + 1), { s }));
		}
		return load(pak_building_node(b, std::move(tiles)), name);
	}
};

// The number of the tile as load_numbered() wrote it.
int number_of(const building_tile_desc_t *tile)
{
	return tile ? tile->get_phases() - 1 : -1;
}

} // namespace


TEST_F(BuildingDesc, TileRequestsAreReducedToExistingLayouts)
{
	const building_desc_t *two = load_numbered("Two", 1, 1, 2);
	const building_desc_t *square = load_numbered("Square", 1, 1, 1);
	const building_desc_t *four = load_numbered("Four", 2, 1, 4);
	ASSERT_NE(two, nullptr);
	ASSERT_NE(square, nullptr);
	ASSERT_NE(four, nullptr);

	// The expected tile is layout * w * h + y * width + x, with the width of the turned building:
	// layout 3 of Four at (0, 1) is 3 * 2 + 1 * 1 + 0 = 7. The layout is reduced first, so 6
	// becomes 2 for Four and 0 for Two.
	struct { const building_desc_t *desc; uint8 layout; sint16 x; sint16 y; int tile; uint8 adjusted; } cases[] = {
		{ two, 3, 0, 0, 1, 1 },
		{ two, 6, 0, 0, 0, 0 },
		{ square, 3, 0, 0, 0, 0 },
		{ square, 7, 0, 0, 0, 0 },
		// Layout 1 of a 2 x 1 building is 1 wide and 2 deep.
		{ four, 0, 1, 0, 1, 0 },
		{ four, 1, 0, 1, 3, 1 },
		{ four, 3, 0, 1, 7, 3 },
		{ four, 6, 1, 0, 5, 2 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.desc->get_name() << " l=" << (int)c.layout << " x=" << c.x << " y=" << c.y);
		EXPECT_EQ(number_of(c.desc->get_tile(c.layout, c.x, c.y)), c.tile);
		EXPECT_EQ(c.desc->adjust_layout(c.layout), c.adjusted);
	}
}

TEST_F(BuildingDesc, TileRequestOutsideTheBuildingIsFatal)
{
	const building_desc_t *wide = load_numbered("Wide", 2, 1, 1);
	ASSERT_NE(wide, nullptr);
	struct { uint8 layout; sint16 x; sint16 y; } cases[] = {
		{ 3, 0, 0 },   // reduced to 1, which a 2 x 1 building with one layout lacks
		{ 0, 2, 0 },
		{ 0, 0, 1 },
		{ 0, -1, 0 },
	};
	for(const auto &c : cases) {
		// The message names the layout as requested, 3, not the reduced one.
		const std::string message = "invalid request for l=" + std::to_string(c.layout) + ", x=" + std::to_string(c.x)
			+ ", y=" + std::to_string(c.y) + " on building Wide (l=1, x=2, y=1)";
		EXPECT_DEATH(wide->get_tile(c.layout, c.x, c.y), fatal_pattern("building_tile_desc_t::get_tile()", message));
	}
}

TEST_F(BuildingDesc, TilesKnowTheirLayoutAndPlace)
{
	const building_desc_t *desc = load_numbered("Block", 2, 3, 2);
	ASSERT_NE(desc, nullptr);
	// Tile nodes are given only a running index, so layout and place must follow from it. Layout 1
	// is 3 wide and 2 deep: index 11 less the 6 tiles of layout 0 leaves 5, which is x = 2, y = 1.
	struct { uint8 layout; sint16 x; sint16 y; } cases[] = {
		{ 0, 0, 0 }, { 0, 1, 2 }, { 0, 1, 1 }, { 1, 2, 0 }, { 1, 0, 1 }, { 1, 2, 1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "l=" << (int)c.layout << " x=" << c.x << " y=" << c.y);
		const building_tile_desc_t *tile = desc->get_tile(c.layout, c.x, c.y);
		ASSERT_NE(tile, nullptr);
		EXPECT_EQ(tile->get_desc(), desc);
		EXPECT_EQ(tile->get_layout(), c.layout);
		EXPECT_EQ(tile->get_offset(), koord(c.x, c.y));
	}
}

TEST_F(BuildingDesc, ImagesFallBackToPhaseZeroAndMissingOnesAreNoImage)
{
	// The colours differ, so each image gets a number of its own, back rows first, then the front,
	// then the next season: colours 1 to 6 become base to base + 5. The empty image takes no
	// number.
	pak_tile_season_t summer;
	summer.back.push_back({ pixel(1), pixel(2), rle_image_t() });
	summer.back.push_back({ pixel(3) });
	summer.back.push_back({});
	summer.front = { pixel(4), pixel(5) };
	pak_tile_season_t winter;
	winter.back.push_back({ pixel(6) });
	pak_building_t b;
	b.name = "Animated";
	const building_desc_t *desc = load(pak_building_node(b, { pak_tile_node(0, 3, { summer, winter }) }), "Animated");
	ASSERT_NE(desc, nullptr);
	const building_tile_desc_t *tile = desc->get_tile(0, 0, 0);
	ASSERT_NE(tile, nullptr);

	const image_id base = tile->get_background(0, 0, 0);
	ASSERT_NE(base, NO_IMAGE);
	EXPECT_EQ(tile->get_background(1, 0, 0), base + 1);
	// Phase 5 is beyond the phases.
	EXPECT_EQ(tile->get_background(5, 0, 0), base);
	EXPECT_EQ(tile->get_background(1, 1, 0), base + 2);
	EXPECT_EQ(tile->get_background(0, 2, 0), NO_IMAGE);   // an empty row
	EXPECT_EQ(tile->get_background(0, 3, 0), NO_IMAGE);   // no such row
	EXPECT_EQ(tile->get_foreground(1, 0), base + 4);
	EXPECT_EQ(tile->get_background(0, 0, 1), base + 5);
	// Only the phase falls back: winter has no front image and does not borrow summer's.
	EXPECT_EQ(tile->get_foreground(0, 1), NO_IMAGE);
	EXPECT_EQ(tile->get_background(0, 0, 7), NO_IMAGE);    // no such season
	EXPECT_TRUE(tile->has_image());
}

TEST_F(BuildingDesc, RotationNeedsTheTurnedTilesToShowImagesAlike)
{
	auto tiles = [](std::vector<bool> shows) {
		std::vector<pak_node_t> nodes;
		for(size_t i = 0; i < shows.size(); i++) {
			nodes.push_back(pak_simple_tile_node((uint16)i, shows[i] ? pixel() : rle_image_t()));
		}
		return nodes;
	};
	auto building = [](const char *name, sint16 w, sint16 h, uint8 layouts) {
		pak_building_t b;
		b.name = name;
		b.size_x = w;
		b.size_y = h;
		b.layouts = layouts;
		return b;
	};
	// The flags follow the tile index, two per layout in the 2 x 1 buildings. In Mismatched tile 0
	// shows an image while tile 2, its turned place, does not. OneWide has no second layout to
	// turn into, whereas a square building can turn with just one.
	struct { const char *name; pak_building_t b; std::vector<bool> shows; bool can_rotate; } cases[] = {
		{ "OneWide", building("OneWide", 2, 1, 1), { true, true }, false },
		{ "OneSquare", building("OneSquare", 1, 1, 1), { true }, true },
		// Tile (x, 0) of layout 0 turns into tile (0, x) of layout 1.
		{ "Turned", building("Turned", 2, 1, 2), { true, false, true, false }, true },
		{ "Mismatched", building("Mismatched", 2, 1, 2), { true, false, false, true }, false },
		{ "Hollow", building("Hollow", 2, 1, 2), { false, false, false, false }, true },
	};
	for(auto &c : cases) {
		SCOPED_TRACE(c.name);
		const building_desc_t *desc = load(pak_building_node(c.b, tiles(c.shows)), c.name);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->can_rotate(), c.can_rotate);
	}
}

TEST_F(BuildingDesc, OpenPricesComeFromTheCostSettings)
{
	karte_t world;
	// Station prices grow with the level: for road 40000 at level 1 and 3 * 40000 = 120000 at
	// level 3. With ignore_wt a station costs the same as the extension of that level, 60000 at
	// level 2.
	struct { uint8 type; uint32 waytype; uint16 level; sint32 price; } cases[] = {
		{ building_desc_t::headquarter, 0, 2, 200000 },
		{ building_desc_t::harbour, 3, 2, 100000 },
		{ building_desc_t::flat_harbour, 3, 1, 50000 },
		{ building_desc_t::depot, road_wt, 1, 130000 },
		{ building_desc_t::depot, road_wt, 5, 130000 },   // not by level
		{ building_desc_t::depot, tram_wt, 3, 100000 },
		{ building_desc_t::depot, water_wt, 3, 250000 },
		{ building_desc_t::depot, air_wt, 3, 500000 },
		{ building_desc_t::station, road_wt, 1, 40000 },
		{ building_desc_t::station, road_wt, 3, 120000 },  // by level
		{ building_desc_t::station, ignore_wt, 2, 60000 },
		{ building_desc_t::station, narrowgauge_wt, 2, 120000 },
		{ building_desc_t::station, air_wt, 1, 300000 },
		{ building_desc_t::station, 12, 2, 0 },
		{ building_desc_t::station_extension, track_wt, 2, 60000 },
		{ building_desc_t::monument, 0, 3, 300000 },
	};
	int n = 0;
	for(const auto &c : cases) {
		const std::string name = "Priced" + std::to_string(n++);
		SCOPED_TRACE(testing::Message() << "type " << (int)c.type << " waytype " << c.waytype << " level " << c.level);
		pak_building_t b;
		b.name = name.c_str();
		b.version = 7;
		b.type = c.type;
		b.extra_data = c.waytype;
		b.level = c.level;
		const building_desc_t *desc = load(pak_uniform_building_node(b, pixel()), b.name);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_price(&world), c.price);
		// Upkeep follows the level even where the price does not: the road depot of level 5 costs
		// 130000 like that of level 1, but 25000 in upkeep.
		EXPECT_EQ(desc->get_maintenance(&world), (sint32)c.level * 5000);
	}

	// A price and upkeep given in the node win over the cost settings.
	pak_building_t stored;
	stored.name = "Stored";
	stored.type = building_desc_t::station;
	stored.extra_data = road_wt;
	stored.price = 777;
	stored.maintenance = 33;
	const building_desc_t *desc = load(pak_uniform_building_node(stored, pixel()), "Stored");
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(desc->get_price(&world), 777);
	EXPECT_EQ(desc->get_maintenance(&world), 33);
}
