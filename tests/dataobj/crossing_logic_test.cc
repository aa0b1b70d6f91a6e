/*
 * Loads made-up crossing kinds from pak files and checks how they are listed by pair of waytypes,
 * how a list is sorted and which kind is chosen for given speeds and dates. The fixture turns
 * kind_t rows into nodes, writes and reads them as a pak file, and then asks the static functions
 * of crossing_logic_t. That registry outlives a test object, so clear_pakset_info runs before and
 * after every fixture test. A second load in one test adds to the first.
 */
#include "dataobj/crossing_logic.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/crossing_desc.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "support/log_capture.h"
#include "support/pak_loading.h"
#include "support/tempdir.h"

namespace {

struct kind_t
{
	const char *name;
	uint8 wt1, wt2;
	uint16 speed1, speed2;
	uint16 intro = 0, retire = 65535;
};

class CrossingRegistry : public ::testing::Test
{
protected:
	temp_dir_t dir;
	int files = 0;

	void SetUp() override
	{
		clear_pakset_info();
	}
	void TearDown() override
	{
		clear_pakset_info();
	}

	void load(const std::vector<kind_t> &kinds)
	{
		std::vector<pak_node_t> nodes;
		for(const kind_t &k : kinds) {
			pak_crossing_t c;
			c.name = k.name;
			c.waytype1 = k.wt1;
			c.waytype2 = k.wt2;
			c.maxspeed1 = k.speed1;
			c.maxspeed2 = k.speed2;
			c.intro_date = k.intro;
			c.retire_date = k.retire;
			nodes.push_back(pak_crossing_node(c));
		}
		// The counter gives each load of a test its own file, crossings0.pak and then
		// crossings1.pak.
		read_pak_nodes(dir, std::move(nodes), "crossings" + std::to_string(files++) + ".pak");
	}

	// Joins the names in list order, so that one string comparison checks both the content and the
	// sorting.
	static std::string names(int pair)
	{
		std::string s;
		for(const crossing_desc_t *d : crossing_logic_t::get_list(pair)) {
			s += std::string(s.empty() ? "" : " ") + d->get_name();
		}
		return s;
	}

	static std::string choice(waytype_t a, waytype_t b, sint32 speed_a, sint32 speed_b, uint16 date = 0)
	{
		const crossing_desc_t *d = crossing_logic_t::get_crossing(a, b, speed_a, speed_b, date);
		return d ? d->get_name() : "none";
	}
};

} // namespace


TEST(CrossingPairs, EveryPairOfWaytypesUpToEightHasItsOwnList)
{
	// The waytypes 0 to 8 make 9 * 8 / 2 = 36 unordered pairs, so the last index is 35. The eight
	// pairs with 0 come first, which puts road and track at 8.
	EXPECT_EQ(crossing_logic_t::get_pair_index(0, 1), 0);
	EXPECT_EQ(crossing_logic_t::get_pair_index(0, 8), 7);
	EXPECT_EQ(crossing_logic_t::get_pair_index(road_wt, track_wt), 8);
	EXPECT_EQ(crossing_logic_t::get_pair_index(track_wt, road_wt), 8);
	EXPECT_EQ(crossing_logic_t::get_pair_index(7, 8), 35);
	std::vector<bool> seen(crossing_logic_t::PAIR_COUNT, false);
	for(int a = 0; a <= 8; a++) {
		for(int b = a + 1; b <= 8; b++) {
			const int i = crossing_logic_t::get_pair_index(a, b);
			ASSERT_GE(i, 0);
			ASSERT_LT(i, crossing_logic_t::PAIR_COUNT);
			EXPECT_FALSE(seen[i]) << a << "," << b;
			seen[i] = true;
		}
	}
	for(auto [a, b] : { std::pair{ 2, 2 }, { 1, 9 }, { 16, 1 }, { -1, 2 } }) {
		EXPECT_EQ(crossing_logic_t::get_pair_index(a, b), -1) << a << "," << b;
	}
}


TEST_F(CrossingRegistry, ChoiceIsTheSlowestFastEnoughOrElseTheFastest)
{
	load({
		{ "Medium", road_wt, track_wt, 60, 200 },
		{ "Slow", road_wt, track_wt, 40, 100 },
		{ "Fast", road_wt, track_wt, 80, 300 },
	});
	EXPECT_EQ(names(8), "Fast Medium Slow");
	// Slow fails on road with 40 under 50; Medium and Fast both suffice, and the slower of them
	// wins.
	EXPECT_EQ(choice(road_wt, track_wt, 50, 160), "Medium");
	EXPECT_EQ(choice(road_wt, track_wt, 90, 400), "Fast");
	EXPECT_EQ(choice(road_wt, track_wt, 10, 10), "Slow");
	// The speeds follow the waytypes, not the order of the arguments.
	EXPECT_EQ(choice(track_wt, road_wt, 160, 50), "Medium");
	EXPECT_EQ(choice(track_wt, road_wt, 50, 160), "Fast");
}


TEST_F(CrossingRegistry, DatesUnpairableWaytypesAndEmptyListsGiveNoneOrOthers)
{
	load({
		{ "Old", road_wt, track_wt, 60, 200, 1900 * 12, 1950 * 12 },
		{ "New", road_wt, track_wt, 50, 100, 1950 * 12, 2999 * 12 },
		{ "Same", track_wt, track_wt, 60, 60 },
		{ "Air", road_wt, air_wt, 60, 60 },
	});
	EXPECT_EQ(names(8), "Old New");
	// Date 0 turns the date check off: Old counts although its introduction at 1900 * 12 lies
	// after 0.
	EXPECT_EQ(choice(road_wt, track_wt, 60, 200, 0), "Old");
	EXPECT_EQ(choice(road_wt, track_wt, 60, 200, 1949 * 12), "Old");
	// The retire date is exclusive and the introduction inclusive, so only New is left at 1950 *
	// 12. With 50 and 100 it is too slow, yet it is chosen as the fastest one available.
	EXPECT_EQ(choice(road_wt, track_wt, 60, 200, 1950 * 12), "New");
	EXPECT_EQ(choice(road_wt, track_wt, 60, 200, 3000 * 12), "none");
	EXPECT_EQ(choice(track_wt, track_wt, 60, 60), "none");
	EXPECT_EQ(choice(road_wt, air_wt, 60, 60), "none");
	EXPECT_EQ(choice(road_wt, water_wt, 60, 60), "none");
	EXPECT_EQ(choice(invalid_wt, track_wt, 60, 60), "none");
}


TEST_F(CrossingRegistry, KindsListingTheLargerWaytypeFirstKeepEachLimitWithItsWay)
{
	// The priority way (road here) comes second in the node, the limits
	// with it: 200 on track, 60 on road.
	load({
		{ "TrackFirst", track_wt, road_wt, 200, 60 },
		{ "RoadFirst", road_wt, track_wt, 40, 100 },
		{ "Mid", road_wt, track_wt, 70, 180 },
	});
	const crossing_desc_t *d = crossing_logic_t::get_crossing(road_wt, track_wt, 50, 190, 0);
	ASSERT_NE(d, nullptr);
	EXPECT_STREQ(d->get_name(), "TrackFirst");
	EXPECT_EQ(d->get_waytype(0), track_wt);
	EXPECT_EQ(d->get_maxspeed_on(track_wt), 200);
	EXPECT_EQ(d->get_maxspeed_on(road_wt), 60);
	// Mid comes first with 70 against 60 on road, although TrackFirst has 200 against 180 on
	// track.
	EXPECT_EQ(names(8), "Mid TrackFirst RoadFirst");
	// Only TrackFirst is fast enough on both ways.
	EXPECT_EQ(choice(road_wt, track_wt, 50, 190), "TrackFirst");
	EXPECT_EQ(choice(track_wt, road_wt, 190, 50), "TrackFirst");
	EXPECT_EQ(choice(road_wt, track_wt, 30, 90), "RoadFirst");
}


TEST_F(CrossingRegistry, ReRegisteredNameReplacesTheOldKindAndIsReportedAsOverlaid)
{
	load({ { "A", road_wt, track_wt, 60, 200 }, { "B", road_wt, track_wt, 50, 100 } });
	log_capture_t log;
	load({ { "A", road_wt, track_wt, 40, 90 } });
	EXPECT_EQ(names(8), "B A");
	// The old A with 60 and 200 would stand before B; the new one with 40 and 90 sorts behind it.
	EXPECT_EQ(crossing_logic_t::get_list(8)[1]->get_maxspeed(0), 40);
	EXPECT_TRUE(log.contains("object crossing::A is overlaid"));

	// Equal speeds sort by name.
	load({ { "C", road_wt, track_wt, 50, 100 } });
	EXPECT_EQ(names(8), "B C A");
}
