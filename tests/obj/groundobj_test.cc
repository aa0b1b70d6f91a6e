#include "obj/groundobj.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/groundobj_desc.h"
#include "support/log_capture.h"
#include "support/nature_fixture.h"
#include "utils/kelrandom.h"

namespace {

class Groundobj : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	// A static kind with `rows` image rows; rows listed in `empty_rows` hold
	// an image without pixels, which gets no image number.
	static pak_node_t kind(const char *name, uint16 climates, uint16 chance, int rows = 1, std::vector<int> empty_rows = {})
	{
		pak_groundobj_t spec;
		spec.name = name;
		spec.climates = climates;
		spec.chance = chance;
		for(int r = 0; r < rows; r++) {
			bool empty = false;
			for(int e : empty_rows) {
				empty |= e == r;
			}
			spec.images.push_back({ empty ? pak_image_node(rle_image_t(), false) : pixel_image((uint16)(3000 + r)) });
		}
		return pak_groundobj_node(spec);
	}

	static const groundobj_desc_t *registered(const char *name) { return groundobj_t::desc_table.get(name); }
};

} // namespace


TEST_F(Groundobj, KindsAreListedByNameAndKnowTheirIndex)
{
	read_nodes({ kind("stone", 1, 1), kind("Bush", 1, 1), kind("Rock", 1, 1) });
	ASSERT_TRUE(groundobj_t::successfully_loaded());
	ASSERT_TRUE(groundobj_t::successfully_loaded());

	ASSERT_EQ(groundobj_t::groundobj_typen.get_count(), 3u);
	const char *order[] = { "Bush", "Rock", "stone" };
	for(uint16 i = 0; i < 3; i++) {
		EXPECT_STREQ(groundobj_t::groundobj_typen[i]->get_name(), order[i]);
		EXPECT_EQ(registered(order[i])->get_index(), i);
	}

	read_nodes({ kind("Rock", 2, 2) });
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object groundobj::Rock is overlaid!"), std::string::npos);
	EXPECT_EQ(registered("Rock")->get_climates(), 2u);
}

TEST_F(Groundobj, WithoutKindsOneEmptyEntryAndNothingToChoose)
{
	log_capture_t log;
	ASSERT_TRUE(groundobj_t::successfully_loaded());
	EXPECT_TRUE(log.contains("No groundobj found - feature disabled"));
	ASSERT_EQ(groundobj_t::groundobj_typen.get_count(), 1u);
	EXPECT_EQ(groundobj_t::groundobj_typen[0], nullptr);
	EXPECT_EQ(groundobj_t::random_groundobj_for_climate(ALL_CLIMATES, 0), nullptr);
}

TEST_F(Groundobj, ChoiceKeepsToTheClimatesAndOnSlopesToKindsWithAPictureForTheSlope)
{
	read_nodes({
		kind("A_desert", desert_climate_bit, 10, 81),
		kind("B_flatonly", temperate_climate_bit, 10, 1),
		kind("C_noimage", temperate_climate_bit, 10, 0),
		kind("D_sloped", temperate_climate_bit | tundra_climate_bit, 10, 13, { 4 }),
	});
	ASSERT_TRUE(groundobj_t::successfully_loaded());

	setkelrand(99, 0);
	std::vector<std::string> flat;
	std::vector<std::string> on_slope_12;
	for(int i = 0; i < 60; i++) {
		flat.push_back(groundobj_t::random_groundobj_for_climate(temperate_climate_bit, 0)->get_name());
		on_slope_12.push_back(groundobj_t::random_groundobj_for_climate(temperate_climate_bit, 12)->get_name());
	}
	// On flat ground every kind of the climate may come, even one without
	// any picture.
	for(const char *name : { "B_flatonly", "C_noimage", "D_sloped" }) {
		EXPECT_NE(std::find(flat.begin(), flat.end(), name), flat.end()) << name;
	}
	EXPECT_EQ(std::find(flat.begin(), flat.end(), "A_desert"), flat.end());
	for(const std::string &name : on_slope_12) {
		EXPECT_EQ(name, "D_sloped");
	}

	// Slope 4 is a row without a picture; the desert kind has all rows but
	// another climate.
	EXPECT_EQ(groundobj_t::random_groundobj_for_climate(temperate_climate_bit, 4), nullptr);
	EXPECT_EQ(groundobj_t::random_groundobj_for_climate(temperate_climate_bit, 13), nullptr);
	EXPECT_STREQ(groundobj_t::random_groundobj_for_climate(desert_climate_bit, 80)->get_name(), "A_desert");
	EXPECT_STREQ(groundobj_t::random_groundobj_for_climate(tundra_climate_bit, 12)->get_name(), "D_sloped");
}

TEST_F(Groundobj, DrawWalksTheRunningTotalSoThatZeroPicksTheFirstCandidate)
{
	read_nodes({ kind("A_never", 1, 0), kind("B_often", 1, 10), kind("C_zero", 2, 0) });
	ASSERT_TRUE(groundobj_t::successfully_loaded());

	// A sum of 0 draws nothing.
	setkelrand(7, 0);
	const uint32 seed = get_random_seed();
	EXPECT_EQ(groundobj_t::random_groundobj_for_climate((climate_bits)2, 0), nullptr);
	EXPECT_EQ(get_random_seed(), seed);

	std::vector<uint32> draws;
	setkelrand(7, 0);
	for(int i = 0; i < 40; i++) {
		draws.push_back(kelrand(10));
	}
	setkelrand(7, 0);
	for(uint32 w : draws) {
		const groundobj_desc_t *desc = groundobj_t::random_groundobj_for_climate((climate_bits)1, 0);
		ASSERT_NE(desc, nullptr);
		EXPECT_STREQ(desc->get_name(), w == 0 ? "A_never" : "B_often") << w;
	}
	ASSERT_NE(std::find(draws.begin(), draws.end(), 0u), draws.end()) << "no draw of 0 in the sample";
}
