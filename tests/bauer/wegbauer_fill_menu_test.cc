// The way toolbars: which build tools of the way registry a toolbar gets,
// and in which order.

#include "bauer/wegbauer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataobj/scenario.h"
#include "descriptor/way_desc.h"
#include "kelmenu.h"
#include "keltool.h"
#include "kelworld.h"
#include "pakwriter/way_nodes.h"
#include "support/tempdir.h"
#include "support/toolbar_doubles.h"
#include "support/test_world.h"
#include "support/way_paks.h"

namespace {





// Collects the tools in a recording window instead of a real toolbar, so that content and order
// can be read back as text.
class WayMenu : public ::testing::Test
{
protected:
	temp_dir_t dir;
	recording_window_t window;

	using way_t = test_way_t;
	void read(const std::vector<way_t> &ways) { read_ways(dir, ways); }

	// The names of the ways whose tools the toolbar got, in order.
	std::string added_names() const
	{
		// Tools without a parameter appear as "?", since a std::string may not be built from a
		// null pointer.
		std::string out;
		for(tool_t *tool : window.added) {
			out += std::string(out.empty() ? "" : ", ") + (tool->default_param ? tool->default_param : "?");
		}
		return out;
	}

	void fill(waytype_t wt, systemtype_t styp)
	{
		// Drops the tools of the previous call, so each result stands for one waytype and system
		// type alone.
		window.reset_tools();
		way_builder_t::fill_menu(&window, wt, styp, -1);
	}
};

} // namespace


TEST_F(WayMenu, BuildToolsOfTheKindComeSlowestFirstThenOlderThenByName)
{
	// The rows are out of order on purpose of the sort: 30 comes first, then the three of speed 50
	// with 1910 before 1920 and "road a" before "road b", then 120. The road without an icon would
	// lead with speed 10 but gets no place.
	read({
		{ "road b", road_wt, type_flat, 50, 1920 * 12 },
		{ "road fast", road_wt, type_flat, 120 },
		{ "road a", road_wt, type_flat, 50, 1920 * 12 },
		{ "road old", road_wt, type_flat, 50, 1910 * 12 },
		{ "road slow", road_wt, type_flat, 30, 1950 * 12 },
		{ "road without icon", road_wt, type_flat, 10, 1900 * 12, 2999 * 12, false },
		{ "elevated road", road_wt, type_elevated, 40 },
		{ "track", track_wt, type_flat, 100 },
	});
	fill(road_wt, type_flat);
	EXPECT_EQ(added_names(), "road slow, road old, road a, road b, road fast");
	// The toolbar must receive the tool owned by the way's descriptor, not another one with the
	// same parameter.
	for(tool_t *tool : window.added) {
		EXPECT_EQ(tool, way_builder_t::get_desc(tool->default_param)->get_builder());
	}

	fill(road_wt, type_elevated);
	EXPECT_EQ(added_names(), "elevated road");
	fill(maglev_wt, type_flat);
	EXPECT_EQ(added_names(), "");
}


TEST_F(WayMenu, WithTheTimelineOnlyWaysOfTheCurrentMonthAreOffered)
{
	test_world_t w(4, 4);
	w.world().get_settings().set_use_timeline(1);
	w.world().get_settings().set_starting_year(1950);
	w.world().reset_clock();
	// The current month is 1950 * 12 = 23400. The first road retires in that month and is already
	// gone, the second starts in it and is offered, and the third is one month too early.
	read({
		{ "retired road", road_wt, type_flat, 30, 1900 * 12, 1950 * 12 },
		{ "current road", road_wt, type_flat, 50, 1950 * 12, 1960 * 12 },
		{ "future road", road_wt, type_flat, 80, 1950 * 12 + 1, 2999 * 12 },
	});
	fill(road_wt, type_flat);
	EXPECT_EQ(added_names(), "current road");

	// Without the timeline dates no longer filter, and the three come by speed: 30, 50, 80.
	w.world().get_settings().set_use_timeline(0);
	fill(road_wt, type_flat);
	EXPECT_EQ(added_names(), "retired road, current road, future road");
}


TEST_F(WayMenu, AScenarioThatForbidsTheWayToolEmptiesTheToolbarOfThatWaytype)
{
	test_world_t w(4, 4);
	read({
		{ "road", road_wt, type_flat, 50 },
		{ "tram track", track_wt, type_tram, 50 },
		{ "track", track_wt, type_flat, 80 },
	});
	// The pointer is kept because the scenario records the waytypes it is asked about.
	forbidding_scenario_t *rules = new forbidding_scenario_t(&w.world(), GENERAL_TOOL | TOOL_BUILD_WAY, tram_wt);
	w.world().set_scenario(rules);

	fill(road_wt, type_flat);
	EXPECT_EQ(added_names(), "road");
	// tram tracks are asked for as trams, other tracks as tracks
	fill(track_wt, type_tram);
	EXPECT_EQ(added_names(), "");
	fill(track_wt, type_flat);
	EXPECT_EQ(added_names(), "track");
	// One question per filled toolbar, in the order of the calls. The tram track is stored with
	// track_wt, yet the scenario is asked about tram_wt.
	EXPECT_EQ(rules->asked, (std::vector<sint16>{ road_wt, tram_wt, track_wt }));
}
