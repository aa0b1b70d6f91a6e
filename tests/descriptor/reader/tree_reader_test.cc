/*
 * Reads tree nodes built in memory and checks the descriptors found by name in baum_t::desc_table.
 * The fixture clears the nature registries around each test. The colours made by grid() encode row
 * and column, so a test can tell which stored image get_image() returned. Other tests cover
 * defaults by version, the checksum and a node that is too short.
 */
#include "descriptor/reader/tree_reader.h"

#include <vector>

#include <gtest/gtest.h>

#include "descriptor/tree_desc.h"
#include "network/checksum.h"
#include "obj/baum.h"
#include "support/log_capture.h"
#include "support/nature_fixture.h"
#include "support/pak_loading.h"

namespace {

class TreeReader : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	static const tree_desc_t *kind(const char *name) { return baum_t::desc_table.get(name); }

	// rows x columns images coloured 100 + 10 * row + column.
	static std::vector<std::vector<pak_node_t>> grid(int rows, int columns)
	{
		std::vector<std::vector<pak_node_t>> g(rows);
		for(int r = 0; r < rows; r++) {
			for(int c = 0; c < columns; c++) {
				g[r].push_back(pixel_image((uint16)(100 + 10 * r + c)));
			}
		}
		return g;
	}
};

} // namespace


TEST_F(TreeReader, VersionsAndDefaults)
{
	log_capture_t log;
	pak_tree_t v2;
	v2.name = "New";
	v2.climates = 0xF0;
	v2.chance = 7;
	v2.seasons = 4;

	pak_tree_t v1;
	v1.name = "Older";
	v1.version = 1;
	v1.chance = 9;

	pak_tree_t v0;
	v0.name = "Oldest";
	v0.version = 0;

	pak_node_t unknown(obj_tree);
	// This makes six bytes, as many as version 2 needs, so it is the version and not the size that
	// makes the values give way to the defaults.
	unknown.put_version(3).put_u16(1).put_u8(50).put_u8(2);
	unknown.add_child(pak_text_node("Future"));

	read_nodes({ pak_tree_node(v2), pak_tree_node(v1), pak_tree_node(v0), std::move(unknown) });

	// 127 is 0x7F, the lower seven climate bits. The arctic bit is not among them, as checked
	// below.
	struct { const char *name; uint32 climates; uint8 chance; uint8 seasons; } cases[] = {
		{ "New", 0xF0, 7, 4 },
		{ "Older", 127, 9, 0 },
		{ "Oldest", 127, 3, 0 },
		{ "Future", 127, 3, 0 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const tree_desc_t *desc = kind(c.name);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_climates(), c.climates);
		EXPECT_EQ(desc->get_chance(), c.chance);
		EXPECT_EQ(desc->get_seasons(), c.seasons);
	}
	EXPECT_FALSE(kind("Older")->is_allowed_climate(arctic_climate));
	EXPECT_TRUE(kind("Older")->is_allowed_climate(water_climate));
	EXPECT_TRUE(log.contains("version=2, climates=$F0, seasons=4, chance=7 (node.size=6)")) << log.text();
	EXPECT_TRUE(log.contains("version=1, climates=$7F, seasons=0, chance=9 (node.size=4)"));
}

TEST_F(TreeReader, ImagesByAgeAndSeasonOrInOldRowsOfFive)
{
	pak_tree_t seasonal;
	seasonal.name = "Seasonal";
	seasonal.seasons = 2;
	seasonal.images = grid(5, 2);

	// Version 1: two seasons of five ages, one image per row.
	pak_tree_t old;
	old.name = "Old";
	old.version = 1;
	old.images = grid(10, 1);

	read_nodes({ pak_tree_node(seasonal), pak_tree_node(old) });

	const tree_desc_t *s = kind("Seasonal");
	ASSERT_NE(s, nullptr);
	// The season comes first here, but the grid has the ages as rows: age 3 in season 1 is 100 +
	// 30 + 1 = 131.
	EXPECT_EQ(pixel_of(s->get_image(1, 3)), 131);
	EXPECT_EQ(pixel_of(s->get_image(0, 4)), 140);
	EXPECT_EQ(s->get_image(2, 0), nullptr);

	const tree_desc_t *o = kind("Old");
	ASSERT_NE(o, nullptr);
	EXPECT_EQ(o->get_seasons(), 0);
	EXPECT_EQ(pixel_of(o->get_image(0, 2)), 120);
	// In the old layout the row is season * 5 + age, here 1 * 5 + 3 = 8 with colour 180. Season 2
	// would start at row 10, past the end, and season 255 lies further out still.
	EXPECT_EQ(pixel_of(o->get_image(1, 3)), 180);
	EXPECT_EQ(o->get_image(2, 0), nullptr);
	EXPECT_EQ(o->get_image_id(255, 4), NO_IMAGE);
}

TEST_F(TreeReader, ChecksumHoldsTheLowClimateByteAndTheChance)
{
	pak_tree_t spec;
	spec.name = "Summed";
	// Wider than a byte: only 0x1A5 & 0xFF = 0xA5 goes into the sum, and the seasons do not go in
	// at all.
	spec.climates = 0x1A5;
	spec.chance = 0x33;
	spec.seasons = 3;
	read_nodes({ pak_tree_node(spec) });

	checksum_t expected;
	expected.input((uint8)0xA5);
	expected.input((uint8)0x33);
	expected.finish();
	const checksum_t *stored = stored_checksum(obj_tree, "Summed");
	ASSERT_NE(stored, nullptr);
	EXPECT_TRUE(*stored == expected);
}

TEST_F(TreeReader, ShortNodeIsRefused)
{
	log_capture_t log;
	pak_node_t short_node(obj_tree);
	// Version word and climates make 4 bytes; the two for seasons and chance are lacking.
	short_node.put_version(2).put_u16(1);
	short_node.add_child(pak_text_node("Short"));
	read_nodes({ std::move(short_node) });
	EXPECT_EQ(kind("Short"), nullptr);
	EXPECT_TRUE(log.contains("tree_reader_t::read_node() node of version 2 has 4 bytes, but needs 6"));
}
