/*
 * Checks which image slot numbers a bridge descriptor answers for decks, pillars, starts, ramps
 * and ends, and when it falls back to a lower slot because an image is missing. The fixture writes
 * bridges whose image lists are plain marks, reads them in and fetches the descriptor from
 * bridge_builder_t by name. Starts, ramps and ends also depend on the global
 * ground_desc_t::double_grounds, so the helpers set it before each query and TearDown() puts the
 * old value back.
 */
#include "descriptor/bridge_desc.h"

#include <string>

#include <gtest/gtest.h>

#include "bauer/brueckenbauer.h"
#include "descriptor/ground_desc.h"
#include "pakwriter/way_nodes.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"

namespace {

class BridgeDesc : public ::testing::Test
{
protected:
	temp_dir_t dir;

	// Filled while gtest constructs the fixture, before the test body runs, so it holds the flag
	// as it was before a helper changed it.
	bool saved_double_grounds = ground_desc_t::double_grounds;

	void TearDown() override
	{
		ground_desc_t::double_grounds = saved_double_grounds;
	}

	// The piece of the bridge with and without double ground slopes.
	static sint32 start(const bridge_desc_t *b, slope_t::type slope, bool double_grounds)
	{
		// One descriptor is asked with the flag on and off in turn, so the answer has to follow
		// the flag at the time of the call.
		ground_desc_t::double_grounds = double_grounds;
		return b->get_start(slope);
	}
	static sint32 ramp(const bridge_desc_t *b, slope_t::type slope, bool double_grounds)
	{
		ground_desc_t::double_grounds = double_grounds;
		return b->get_ramp(slope);
	}
	static sint32 end(const bridge_desc_t *b, bool on_slope, slope_t::type ground, slope_t::type way, bool double_grounds)
	{
		ground_desc_t::double_grounds = double_grounds;
		return b->get_end(on_slope, ground, way);
	}

	// A bridge whose back and front lists hold these marks.
	const bridge_desc_t *read(const char *name, const std::vector<int> &back, const std::vector<int> &front = {})
	{
		pak_bridge_t bridge;
		bridge.name = name;
		bridge.back = marked_images(back);
		bridge.front = marked_images(front);
		read_nodes(dir, { pak_bridge_node(bridge) });
		return bridge_builder_t::get_desc(name);
	}

	// Gives slot i the mark 1000 + i and the missing ones -1: slots(22, { 12 }) runs from 1000 to
	// 1021 with -1 in place of 1012. A missing index must lie from 0 to n - 1, as it indexes the
	// vector directly.
	static std::vector<int> slots(int n, std::vector<int> missing = {})
	{
		std::vector<int> marks;
		for(int i = 0; i < n; i++) {
			marks.push_back(1000 + i);
		}
		for(int m : missing) {
			marks[(size_t)m] = -1;
		}
		return marks;
	}
};

} // namespace


TEST_F(BridgeDesc, HighDecksAreUsedAboveHeightOneWhenTheBridgeHasThem)
{
	const bridge_desc_t *high = read("high bridge", slots(22));
	const bridge_desc_t *low = read("low bridge", slots(12));
	const bridge_desc_t *gap = read("gap bridge", slots(22, { 12 }));
	ASSERT_NE(high, nullptr);
	ASSERT_NE(low, nullptr);
	ASSERT_NE(gap, nullptr);
	// A single direction counts as its axis, so north takes the north-south deck. Slot 12 decides
	// for both axes: the gap bridge lacks only that one, yet its east-west deck at height 2 is 1,
	// not 13.
	const struct { ribi_t::ribi ribi; sint8 height; sint32 high, low, gap; } cases[] = {
		{ ribi_t::northsouth, 2, 12, 0, 0 },
		{ ribi_t::north, 3, 12, 0, 0 },
		{ ribi_t::eastwest, 2, 13, 1, 1 },
		{ ribi_t::northsouth, 1, 0, 0, 0 },
		{ ribi_t::east, 0, 1, 1, 1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.ribi * 100 + c.height);
		EXPECT_EQ(high->get_straight(c.ribi, c.height), c.high);
		EXPECT_EQ(low->get_straight(c.ribi, c.height), c.low);
		EXPECT_EQ(gap->get_straight(c.ribi, c.height), c.gap);
	}
	EXPECT_EQ(bridge_desc_t::get_pillar(ribi_t::south), 10);
	EXPECT_EQ(bridge_desc_t::get_pillar(ribi_t::west), 11);
}

TEST_F(BridgeDesc, DoubleStartsAndRampsNeedDoubleGroundsAndTheirImages)
{
	const bridge_desc_t *full = read("full bridge", slots(22));
	const bridge_desc_t *single = read("single bridge", slots(12));
	// Double pieces only in the front list: ramps count them, starts not.
	const bridge_desc_t *front = read("front bridge", slots(12), slots(22));
	ASSERT_NE(full, nullptr);
	ASSERT_NE(single, nullptr);
	ASSERT_NE(front, nullptr);

	// Slopes 4 and 8, 12 and 24, 28 and 56, 36 and 72 are pairs of single and double. A double
	// piece sits 12 slots above its single one, as with start 2 and 14 or ramp 7 and 19; without
	// it the double slope gets the single slot.
	const struct { slope_t::type slope; sint32 start_double, start_single, ramp_double, ramp_single; } slopes[] = {
		{ 4, 2, 2, 7, 7 },
		{ 8, 14, 2, 19, 7 },
		{ 12, 5, 5, 8, 8 },
		{ 24, 17, 5, 20, 8 },
		{ 28, 4, 4, 9, 9 },
		{ 56, 16, 4, 21, 9 },
		{ 36, 3, 3, 6, 6 },
		{ 72, 15, 3, 18, 6 },
		{ 1, -1, -1, -1, -1 },
		{ 0, -1, -1, -1, -1 },
	};
	for(const auto &c : slopes) {
		SCOPED_TRACE((int)c.slope);
		EXPECT_EQ(start(full, c.slope, true), c.start_double);
		EXPECT_EQ(start(full, c.slope, false), c.start_single);
		EXPECT_EQ(start(single, c.slope, true), c.start_single);
		EXPECT_EQ(ramp(full, c.slope, true), c.ramp_double);
		EXPECT_EQ(ramp(full, c.slope, false), c.ramp_single);
		EXPECT_EQ(ramp(single, c.slope, true), c.ramp_single);
		EXPECT_EQ(ramp(front, c.slope, true), c.ramp_double);
		EXPECT_EQ(start(front, c.slope, true), c.start_single);
	}

	EXPECT_TRUE(full->has_double_start());
	EXPECT_TRUE(full->has_double_ramp());
	EXPECT_FALSE(single->has_double_start());
	EXPECT_FALSE(single->has_double_ramp());
	EXPECT_TRUE(front->has_double_start());
	EXPECT_TRUE(front->has_double_ramp());
	// Losing slots 14 and 18 is enough to turn both answers to false, though 15 to 17 and 19 to 21
	// are filled.
	const bridge_desc_t *gaps = read("gap bridge", slots(22, { 14, 18 }));
	ASSERT_NE(gaps, nullptr);
	EXPECT_FALSE(gaps->has_double_start());
	EXPECT_FALSE(gaps->has_double_ramp());
	EXPECT_EQ(start(gaps, 8, true), 2);

	// An end on sloped ground is a start, on flat ground a ramp.
	EXPECT_EQ(end(full, true, 8, 0, true), 14);
	EXPECT_EQ(end(full, false, 0, 72, true), 18);
	EXPECT_EQ(end(full, false, 0, 36, false), 6);
}

TEST_F(BridgeDesc, ABridgeWithoutImageChildrenHasNoImagesAndOneWithoutANameIsRefused)
{
	// A bridge is named by its cursor skin, behind the two image lists;
	// here these slots hold no image lists.
	pak_node_t named = pak_bridge_payload_node(pak_bridge_fields_t(), 7);
	named.add_child(pak_text_node("no back images"));
	named.add_child(pak_text_node("no front images"));
	named.add_child(pak_skin_node(obj_cursor, "bare bridge", pak_imagelist_node({})));
	pak_node_t unnamed = pak_bridge_payload_node(pak_bridge_fields_t(), 7);
	log_capture_t log;
	read_nodes(dir, { std::move(named), std::move(unnamed) });
	EXPECT_TRUE(log.contains("bridge without a name ignored")) << log.text();
	EXPECT_EQ(bridge_builder_t::get_desc(""), nullptr);

	const bridge_desc_t *desc = bridge_builder_t::get_desc("bare bridge");
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(desc->get_images(false), nullptr);
	// Slot numbers are answered even when there are no images: the low deck and the single start.
	EXPECT_EQ(desc->get_straight(ribi_t::northsouth, 3), 0);
	EXPECT_EQ(start(desc, 8, true), 2);
	EXPECT_FALSE(desc->has_double_ramp());
	EXPECT_EQ(bridge_builder_t::get_desc(nullptr), nullptr);
}
