/*
 * Loads small bridge descriptors as pak nodes and checks what the bridge builder's registry makes
 * of them: the choice by speed and date, replacement by name, the build tools and the menu. The
 * registry is shared static state, so the fixture empties it before and after each test. Tests
 * fill it through read, which may be called repeatedly and adds to what is already there, and then
 * ask the builder by name, way type, speed or month.
 */
#include "bauer/brueckenbauer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/bridge_desc.h"
#include "keltool.h"
#include "support/toolbar_doubles.h"
#include "pakwriter/way_nodes.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"
#include "utils/log.h"

namespace {

class BridgeRegistry : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override { bridge_builder_t::reset(); }
	void TearDown() override { bridge_builder_t::reset(); }

	// Dates are months, counted as year times 12. The defaults span 1900 to 2999, and 2999 * 12 =
	// 35988 still fits the 16 bits.
	struct bridge_t
	{
		const char *name;
		uint8 waytype;
		uint16 speed;
		uint32 maintenance;
		uint32 price = 1000;
		uint16 intro = 1900 * 12;
		uint16 retire = 2999 * 12;
	};

	void read(std::vector<bridge_t> bridges)
	{
		std::vector<pak_node_t> nodes;
		for(const bridge_t &b : bridges) {
			pak_bridge_t bridge;
			bridge.name = b.name;
			bridge.fields.waytype = b.waytype;
			bridge.fields.topspeed = b.speed;
			bridge.fields.maintenance = b.maintenance;
			bridge.fields.price = b.price;
			bridge.fields.intro_date = b.intro;
			bridge.fields.retire_date = b.retire;
			bridge.cursor_images = cursor_images();
			nodes.push_back(pak_bridge_node(bridge));
		}
		read_nodes(dir, std::move(nodes));
	}

	static const char *name_of(const bridge_desc_t *desc) { return desc ? desc->get_name() : "(none)"; }
};

} // namespace


TEST_F(BridgeRegistry, TheCheapestToKeepOfTheFastEnoughBridgesIsChosenElseTheFastest)
{
	// The rail bridge is faster and cheaper to keep than any road bridge here, so it would win
	// most cases if the way type were ignored.
	read({
		{ "cheap slow", road_wt, 50, 100, 100 },
		{ "dear to keep", road_wt, 120, 900, 100 },
		{ "cheap to keep", road_wt, 100, 400, 90000 },
		{ "fast rail", track_wt, 300, 1 },
		{ "new bridge", road_wt, 200, 50, 100, 1990 * 12, 2999 * 12 },
		{ "old bridge", road_wt, 160, 60, 100, 1900 * 12, 1950 * 12 },
	});
	// Worked through for speed 150: in 1940 only the old bridge with 160 is fast enough. Without a
	// date limit the new bridge qualifies as well and wins with maintenance 50 against 60. In 1950
	// neither is available, so the fastest one left is taken, with 120.
	const struct { sint32 speed; uint16 month; const char *found; } cases[] = {
		{ 90, 1960 * 12, "cheap to keep" },  // lower maintenance, although dearer to build
		{ 110, 1960 * 12, "dear to keep" },
		{ 400, 1960 * 12, "dear to keep" },  // none fast enough: the fastest
		{ 10, 1960 * 12, "cheap slow" },
		{ 150, 1940 * 12, "old bridge" },
		{ 150, 1950 * 12, "dear to keep" },  // retired in that very month
		{ 150, 0, "new bridge" },            // no date limit
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.speed) + " " + std::to_string(c.month));
		EXPECT_STREQ(name_of(bridge_builder_t::find_bridge(road_wt, c.speed, c.month)), c.found);
	}
	EXPECT_STREQ(name_of(bridge_builder_t::find_bridge(track_wt, 50, 0)), "fast rail");
	EXPECT_EQ(bridge_builder_t::find_bridge(water_wt, 50, 0), nullptr);
}

TEST_F(BridgeRegistry, ALaterBridgeOfTheSameNameReplacesTheEarlier)
{
	// The text is compared as a whole below, so messages from earlier loading must not be in it.
	dbg->clear_doubled_text();
	read({ { "twice bridge", road_wt, 50, 100 } });
	read({ { "twice bridge", road_wt, 80, 100 } });
	const bridge_desc_t *desc = bridge_builder_t::get_desc("twice bridge");
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(desc->get_topspeed(), 80);
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "Object bridge::twice bridge is overlaid!<br>");
	dbg->clear_doubled_text();
	EXPECT_EQ(bridge_builder_t::get_desc("no bridge"), nullptr);
	EXPECT_EQ(bridge_builder_t::get_desc(nullptr), nullptr);
}

TEST_F(BridgeRegistry, EveryBridgeGetsABuildToolAndAReplacedOneLosesIt)
{
	read({ { "tool bridge", road_wt, 50, 100 } });
	const bridge_desc_t *first = bridge_builder_t::get_desc("tool bridge");
	ASSERT_NE(first, nullptr);
	tool_t *old_tool = first->get_builder();
	ASSERT_NE(old_tool, nullptr);
	EXPECT_EQ(old_tool->get_id(), GENERAL_TOOL | TOOL_BUILD_BRIDGE);
	EXPECT_STREQ(old_tool->default_param, "tool bridge");
	EXPECT_NE(old_tool->icon, NO_IMAGE);
	EXPECT_TRUE(tool_t::general_tool.is_contained(old_tool));

	read({ { "tool bridge", road_wt, 80, 100 } });
	tool_t *new_tool = bridge_builder_t::get_desc("tool bridge")->get_builder();
	ASSERT_NE(new_tool, nullptr);
	EXPECT_TRUE(tool_t::general_tool.is_contained(new_tool));
	// Counts the tools by id and parameter instead of looking for old_tool, which is not used
	// again after the second read. The parameter is tested for null first because a std::string
	// cannot be made from a null pointer.
	uint32 count = 0;
	for(const tool_t *tool : tool_t::general_tool) {
		count += tool->get_id() == (GENERAL_TOOL | TOOL_BUILD_BRIDGE) && tool->default_param
			&& std::string(tool->default_param) == "tool bridge";
	}
	EXPECT_EQ(count, 1u);
	dbg->clear_doubled_text();
}

TEST_F(BridgeRegistry, AvailableBridgesAndTheMenuOfAWaytype)
{
	read({
		{ "menu fast", road_wt, 200, 100 },
		{ "menu slow", road_wt, 40, 100 },
		{ "menu middle", road_wt, 90, 100 },
		{ "menu rail", track_wt, 100, 100 },
	});
	// No world: the timeline is off, every date counts.
	std::vector<std::string> available;
	for(const bridge_desc_t *desc : *bridge_builder_t::get_available_bridges(road_wt)) {
		available.push_back(desc->get_name());
	}
	// Only the number is compared, not the order: three road bridges, without the rail one.
	EXPECT_EQ(available.size(), 3u);

	recording_window_t bar;
	bridge_builder_t::fill_menu(&bar, road_wt, 0);
	// Sorted by rising speed, 40, 90, 200, although they were read as 200, 40, 90.
	EXPECT_EQ(bar.params(), (std::vector<std::string>{ "menu slow", "menu middle", "menu fast" }));
	// Clears the recorded tools, so that the empty bar below shows that no bridge was added for
	// water.
	bar.reset_tools();
	bridge_builder_t::fill_menu(&bar, water_wt, 0);
	EXPECT_TRUE(bar.added.empty());
}
