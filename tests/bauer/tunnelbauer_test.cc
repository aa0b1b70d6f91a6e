/*
 * Feeds small sets of tunnels through the pak reader into the static registry of tunnel_builder_t
 * and checks what comes out: lookup by name or speed, replacement of a name, build tools and
 * toolbars. Each test lists its tunnels as rows, read() turns them into pak nodes and loads them
 * through the temporary directory, and the test then queries the registry. As the registry
 * outlives a test, the fixture resets it on both sides. The toolbar test also needs a world,
 * because timeline and scenario decide what is offered.
 */
#include "bauer/tunnelbauer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/scenario.h"
#include "descriptor/tunnel_desc.h"
#include "keltool.h"
#include "kelworld.h"
#include "pakwriter/way_nodes.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/toolbar_doubles.h"
#include "support/way_paks.h"
#include "utils/log.h"

namespace {

class TunnelRegistry : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override { tunnel_builder_t::reset(); }
	void TearDown() override { tunnel_builder_t::reset(); }

	// Dates are months counted as year * 12. The defaults 22800 and 35988 fit into uint16 and keep
	// a tunnel available in the years used here.
	struct tunnel_t
	{
		const char *name;
		uint8 waytype;
		uint32 speed;
		uint32 maintenance;
		uint16 intro = 1900 * 12;
		uint16 retire = 2999 * 12;
	};

	// Adds to what is already registered, so a second call with a known name exercises the
	// replacement.
	void read(std::vector<tunnel_t> tunnels)
	{
		std::vector<pak_node_t> nodes;
		for(const tunnel_t &t : tunnels) {
			pak_tunnel_t tunnel;
			tunnel.name = t.name;
			tunnel.fields.waytype = t.waytype;
			tunnel.fields.topspeed = t.speed;
			tunnel.fields.maintenance = t.maintenance;
			tunnel.fields.intro_date = t.intro;
			tunnel.fields.retire_date = t.retire;
			tunnel.cursor_images = cursor_images();
			nodes.push_back(pak_tunnel_node(tunnel));
		}
		read_nodes(dir, std::move(nodes));
	}

	// Turns a failed lookup into text, so that a table can expect a miss like any other name.
	static const char *name_of(const tunnel_desc_t *desc) { return desc ? desc->get_name() : "(none)"; }
};

} // namespace


TEST_F(TunnelRegistry, TheCheapestToKeepOfTheFastEnoughTunnelsIsChosenElseTheFastest)
{
	read({
		{ "tunnel 100", road_wt, 100, 500 },
		{ "tunnel 120", road_wt, 120, 700 },
		{ "old rail tunnel", track_wt, 200, 100, 1900 * 12, 1950 * 12 },
	});
	// At 90 both road tunnels are fast enough and the upkeep of 500 beats 700. At 110 only the
	// faster one qualifies, and at 200 neither does, so the fastest is returned. The retire month
	// is exclusive: 1949 * 12 still finds the rail tunnel, 1950 * 12 does not. Month 0 switches
	// the date check off.
	const struct { waytype_t wt; sint32 speed; uint16 month; const char *found; } cases[] = {
		{ road_wt, 90, 0, "tunnel 100" },
		{ road_wt, 110, 0, "tunnel 120" },
		{ road_wt, 200, 0, "tunnel 120" },
		{ water_wt, 10, 0, "(none)" },
		{ track_wt, 10, 1949 * 12, "old rail tunnel" },
		{ track_wt, 10, 1950 * 12, "(none)" },
		{ track_wt, 10, 0, "old rail tunnel" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.speed) + " " + std::to_string(c.month));
		EXPECT_STREQ(name_of(tunnel_builder_t::get_tunnel_desc(c.wt, c.speed, c.month)), c.found);
	}
}

TEST_F(TunnelRegistry, ASecondTunnelOfAnExistingNameLeavesOneTunnelOfThatName)
{
	// The text is compared as a whole below, so messages from earlier loads must be gone.
	dbg->clear_doubled_text();
	read({ { "twice tunnel", road_wt, 100, 500 } });
	read({ { "twice tunnel", road_wt, 150, 800 } });
	const tunnel_desc_t *desc = tunnel_builder_t::get_desc("twice tunnel");
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(desc->get_topspeed(), 150);
	EXPECT_STREQ(name_of(tunnel_builder_t::get_tunnel_desc(road_wt, 10, 0)), "twice tunnel");
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "Object tunnel::twice tunnel is overlaid!<br>");
	dbg->clear_doubled_text();
	EXPECT_EQ(tunnel_builder_t::get_desc(nullptr), nullptr);
}

TEST_F(TunnelRegistry, EveryTunnelGetsABuildToolAndAReplacedOneLosesIt)
{
	read({ { "tool tunnel", road_wt, 50, 100 } });
	tool_t *old_tool = tunnel_builder_t::get_desc("tool tunnel")->get_builder();
	ASSERT_NE(old_tool, nullptr);
	EXPECT_EQ(old_tool->get_id(), GENERAL_TOOL | TOOL_BUILD_TUNNEL);
	EXPECT_STREQ(old_tool->default_param, "tool tunnel");
	EXPECT_NE(old_tool->icon, NO_IMAGE);
	EXPECT_TRUE(tool_t::general_tool.is_contained(old_tool));

	read({ { "tool tunnel", road_wt, 80, 100 } });
	tool_t *new_tool = tunnel_builder_t::get_desc("tool tunnel")->get_builder();
	ASSERT_NE(new_tool, nullptr);
	// Counting by name shows that the replaced tunnel left no second tool behind, without touching
	// old_tool again.
	uint32 count = 0;
	for(const tool_t *tool : tool_t::general_tool) {
		// The null check must come before the std::string is built, which may not be done from a
		// null pointer.
		count += tool->get_id() == (GENERAL_TOOL | TOOL_BUILD_TUNNEL) && tool->default_param
			&& std::string(tool->default_param) == "tool tunnel";
	}
	EXPECT_EQ(count, 1u);
	EXPECT_TRUE(tool_t::general_tool.is_contained(new_tool));
	dbg->clear_doubled_text();
}

TEST_F(TunnelRegistry, AvailableTunnelsAndTheMenuOfAWaytype)
{
	read({
		{ "menu fast", road_wt, 200, 100 },
		{ "menu b", road_wt, 90, 100, 1930 * 12 },
		{ "menu a", road_wt, 90, 100, 1930 * 12 },
		{ "menu old", road_wt, 90, 100, 1910 * 12 },
		{ "menu retired", road_wt, 40, 100, 1900 * 12, 1940 * 12 },
		{ "menu rail", track_wt, 100, 100 },
	});
	test_world_t w(4, 4);
	// With the timeline on and the year 1950, "menu retired" is out since 1940. The rail tunnel is
	// missing for its waytype, which leaves four.
	w.world().get_settings().set_use_timeline(1);
	w.world().get_settings().set_starting_year(1950);
	w.world().reset_clock();
	std::vector<std::string> available;
	for(const tunnel_desc_t *desc : tunnel_builder_t::get_available_tunnels(road_wt)) {
		available.push_back(desc->get_name());
	}
	EXPECT_EQ(available.size(), 4u) << "all but the retired tunnel";

	// By speed, then introduction, then name.
	recording_window_t bar;
	// The three tunnels of speed 90 come before the one of 200. Among them 1910 precedes 1930, and
	// the two of 1930 are told apart by name.
	tunnel_builder_t::fill_menu(&bar, road_wt, 0);
	EXPECT_EQ(bar.params(), (std::vector<std::string>{ "menu old", "menu a", "menu b", "menu fast" }));

	// A scenario that forbids rail tunnels leaves rail toolbars without them.
	forbidding_scenario_t *rules = new forbidding_scenario_t(&w.world(), GENERAL_TOOL | TOOL_BUILD_TUNNEL, track_wt);
	w.world().set_scenario(rules);
	// Emptied first, so that an empty list afterwards proves the rail toolbar got nothing.
	bar.reset_tools();
	tunnel_builder_t::fill_menu(&bar, track_wt, 0);
	EXPECT_TRUE(bar.added.empty());
	tunnel_builder_t::fill_menu(&bar, road_wt, 0);
	EXPECT_EQ(bar.added.size(), 4u);
}
