/*
 * Checks how tree kinds read from pak nodes become the lists and the image table of baum_t. A test
 * typically passes nodes to read_nodes and then calls successfully_loaded, which fills tree_list,
 * the weighted lists per climate and tree_id_to_image. An index into tree_list is also the kind's
 * row in the image table. This state is static and outlives a test, so the fixture clears the
 * registries before and after each one.
 */
#include "obj/baum.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/tree_desc.h"
#include "support/log_capture.h"
#include "support/nature_fixture.h"
#include "utils/kelrandom.h"

namespace {

class Baum : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	static pak_node_t kind(const char *name, uint16 climates, uint8 chance, uint8 seasons = 1,
		std::vector<std::vector<pak_node_t>> images = {})
	{
		pak_tree_t spec;
		spec.name = name;
		spec.climates = climates;
		spec.chance = chance;
		spec.seasons = seasons;
		spec.images = std::move(images);
		return pak_tree_node(spec);
	}

	// Five ages of `columns` seasons, coloured 1000 + kind * 100 + 10 *
	// column + age.
	static std::vector<std::vector<pak_node_t>> ages(int k, int columns)
	{
		// The outer vector holds ages and the inner one seasons: for kind 4, g[3][2] is coloured
		// 1000 + 400 + 20 + 3 = 1423.
		std::vector<std::vector<pak_node_t>> g(5);
		for(int a = 0; a < 5; a++) {
			for(int c = 0; c < columns; c++) {
				g[a].push_back(pixel_image((uint16)(1000 + k * 100 + 10 * c + a)));
			}
		}
		return g;
	}

	// The column a kind's image table shows for each image season, read back
	// through the colour of the tree_id_to_image entries at one age.
	static std::vector<int> columns_shown(uint8 index, const tree_desc_t *desc)
	{
		std::vector<int> shown;
		for(int j = 0; j < 5; j++) {
			// Each image season takes five consecutive entries, one per age. The 2 picks the
			// middle age, so snow, j = 4, is read at entry 22.
			const image_id id = baum_t::tree_id_to_image[index][j * 5 + 2];
			int column = -1;
			for(int c = 0; c < 6; c++) {
				// The first matching column wins and -1 means no match. Without the NO_IMAGE test
				// an empty entry could match a column that has no picture either.
				if(id != NO_IMAGE && desc->get_image_id((uint8)c, 2) == id) {
					column = c;
					break;
				}
			}
			shown.push_back(column);
		}
		return shown;
	}
};

} // namespace


TEST_F(Baum, KindsAreListedByNameWithAnEmptyLastEntryAndSortedIntoTheirClimates)
{
	read_nodes({
		kind("Pine", temperate_climate_bit | tundra_climate_bit, 5),
		kind("Birch", temperate_climate_bit, 0),
		kind("Cactus", desert_climate_bit, 7),
	});
	ASSERT_TRUE(baum_t::successfully_loaded());
	// Loading again rebuilds rather than extends the lists.
	ASSERT_TRUE(baum_t::successfully_loaded());

	ASSERT_EQ(baum_t::tree_list.get_count(), 4u);
	EXPECT_STREQ(baum_t::tree_list[0]->get_name(), "Birch");
	EXPECT_STREQ(baum_t::tree_list[1]->get_name(), "Cactus");
	EXPECT_STREQ(baum_t::tree_list[2]->get_name(), "Pine");
	EXPECT_EQ(baum_t::tree_list[3], nullptr);

	EXPECT_EQ(baum_t::get_count(temperate_climate), 2u);
	EXPECT_EQ(baum_t::get_count(tundra_climate), 1u);
	EXPECT_EQ(baum_t::get_count(desert_climate), 1u);
	EXPECT_EQ(baum_t::get_count(arctic_climate), 0u);
	EXPECT_EQ(baum_t::get_count(MAX_CLIMATES), 0u);
	// Birch counts as a member of the climate but adds no weight: 5 for Pine plus 0.
	EXPECT_EQ(baum_t::tree_list_per_climate[temperate_climate].get_sum_weight(), 5u);

	// 0xFFFF reports a climate without kinds, so callers must not use it as an index.
	EXPECT_EQ(baum_t::random_tree_for_climate_intern(arctic_climate), 0xFFFF);
	setkelrand(1234, 0);
	for(int i = 0; i < 50; i++) {
		// Birch has chance 0 and is never drawn beside the pine.
		EXPECT_EQ(baum_t::random_tree_for_climate_intern(temperate_climate), 2);
		EXPECT_EQ(baum_t::random_tree_for_climate_intern(desert_climate), 1);
	}

	EXPECT_EQ(baum_t::find_tree("Pine"), baum_t::tree_list[2]);
	EXPECT_EQ(baum_t::find_tree("Oak"), nullptr);
}

TEST_F(Baum, ImageTableMapsTheFiveImageSeasonsOntoTheKindsColumns)
{
	// Old kind: 0 seasons stored, 10 rows, so 2 seasons of five ages.
	pak_tree_t old;
	old.name = "k0old";
	old.version = 1;
	for(int r = 0; r < 10; r++) {
		old.images.push_back({ pixel_image((uint16)(2000 + r)) });
	}
	read_nodes({
		kind("k1", ALL_CLIMATES, 1, 1, ages(1, 1)),
		kind("k2", ALL_CLIMATES, 1, 2, ages(2, 2)),
		kind("k3", ALL_CLIMATES, 1, 3, ages(3, 3)),
		kind("k4", ALL_CLIMATES, 1, 4, ages(4, 4)),
		kind("k5", ALL_CLIMATES, 1, 5, ages(5, 5)),
		pak_tree_node(old),
	});
	ASSERT_TRUE(baum_t::successfully_loaded());

	// Image seasons: summer, autumn, winter, spring, snow.
	struct { const char *name; std::vector<int> columns; } cases[] = {
		{ "k1", { 0, 0, 0, 0, 0 } },
		{ "k2", { 0, 0, 0, 0, 1 } },
		{ "k3", { 0, 0, 0, 0, 1 } },
		{ "k4", { 0, 1, 2, 3, 2 } },
		{ "k5", { 0, 1, 2, 3, 4 } },
		{ "k0old", { 0, 0, 0, 0, 1 } },
	};
	// With two or three columns, snow shows column 1 and the other seasons share column 0, so k3's
	// third column stays unseen. Four columns include no snow picture, and snow repeats winter,
	// column 2.
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		uint8 index = 0;
		// A name that is not listed stops at the closing null entry and fails the assertion below.
		while(baum_t::tree_list[index] && std::string(baum_t::tree_list[index]->get_name()) != c.name) {
			index++;
		}
		const tree_desc_t *desc = baum_t::tree_list[index];
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(columns_shown(index, desc), c.columns);
	}

	// The old kind's snow pictures are rows 5 to 9.
	const uint8 old_index = 0;
	ASSERT_STREQ(baum_t::tree_list[old_index]->get_name(), "k0old");
	for(uint8 a = 0; a < 5; a++) {
		// Snow is image season 4, entries 20 to 24. For a = 3, entry 23 must be the image in row
		// 8, column 0, because each old row holds a single picture.
		EXPECT_EQ(baum_t::tree_id_to_image[old_index][4 * 5 + a], baum_t::tree_list[old_index]->get_images()->get_image_id(5 + a, 0));
		EXPECT_NE(baum_t::tree_id_to_image[old_index][4 * 5 + a], NO_IMAGE);
	}
	// Rows of indices without a kind show nothing.
	EXPECT_EQ(baum_t::tree_id_to_image[6][0], NO_IMAGE);
}

TEST_F(Baum, AtMost255KindsGetAnIndex)
{
	log_capture_t log;
	std::vector<std::string> names;
	for(int i = 0; i < 257; i++) {
		names.push_back("tree" + std::to_string(1000 + i));
	}
	std::vector<pak_node_t> nodes;
	for(const std::string &n : names) {
		nodes.push_back(kind(n.c_str(), temperate_climate_bit, 1));
	}
	read_nodes(std::move(nodes));
	// Reading keeps all 257 descriptors; the limit applies when the lists are built.
	ASSERT_EQ(baum_t::desc_table.get_count(), 257u);

	ASSERT_TRUE(baum_t::successfully_loaded());
	EXPECT_TRUE(log.contains("Maximum tree count exceeded! (max 255 instead of 257)"));
	// The 255 kinds take indices 0 to 254, and the null entry takes 255, the highest value of a
	// uint8.
	EXPECT_EQ(baum_t::tree_list.get_count(), 256u);
	EXPECT_EQ(baum_t::tree_list[255], nullptr);
	EXPECT_EQ(baum_t::get_count(temperate_climate), 255u);
	std::set<std::string> listed;
	for(uint32 i = 0; i < 255; i++) {
		listed.insert(baum_t::tree_list[i]->get_name());
	}
	EXPECT_EQ(listed.size(), 255u);
}

TEST_F(Baum, DuplicateIsReportedAndWithoutKindsOnlyTheEmptyEntryRemains)
{
	log_capture_t log;
	ASSERT_TRUE(baum_t::successfully_loaded());
	EXPECT_TRUE(log.contains("No trees found - feature disabled"));
	ASSERT_EQ(baum_t::tree_list.get_count(), 1u);
	EXPECT_EQ(baum_t::tree_list[0], nullptr);
	EXPECT_EQ(baum_t::random_tree_for_climate_intern(temperate_climate), 0xFFFF);

	read_nodes({ kind("Oak", temperate_climate_bit, 1) });
	read_nodes({ kind("Oak", temperate_climate_bit, 2) });
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object baum_t::Oak is overlaid!"), std::string::npos);
	// This test does not call successfully_loaded again after reading the Oaks, so the lookup must
	// find the later one, with chance 2, without that step.
	EXPECT_EQ(baum_t::find_tree("Oak")->get_chance(), 2);
}
