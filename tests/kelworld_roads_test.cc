// Rivers laid on a new map: from sampled high land down to sampled water,
// with the last configured river type, and the warnings when they cannot be.

#include "kelworld.h"

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "boden/grund.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "support/log_capture.h"
#include "utils/kelrandom.h"

namespace {

// A sea along the west edge and a hill in the east of a world of the given
// size; the sample points of the river search lie at 8, 24, 40 ...
class WorldRivers : public way_test_t
{
public:
	// The river types are static and outlive a test, so SetUp() keeps the old values for
	// TearDown() to put back.
	uint8 saved_types = 0;
	plainstring saved_names[2];

	void SetUp() override
	{
		way_test_t::SetUp();
		saved_types = env_t::river_types;
		saved_names[0] = env_t::river_type[0];
		saved_names[1] = env_t::river_type[1];
		make_map(40, 40, 10);
		// Registered once per test: the later make_map() calls replace the world without adding
		// the types again.
		add_type("brook", water_wt, 5);
		add_type("stream", water_wt, 5);
		env_t::river_type[0] = "brook";
		env_t::river_type[1] = "stream";
		env_t::river_types = 2;
		setkelrand(4711, 0);
	}

	void TearDown() override
	{
		env_t::river_types = saved_types;
		env_t::river_type[0] = saved_names[0];
		env_t::river_type[1] = saved_names[1];
		way_test_t::TearDown();
	}

	// Height of a grid corner: 5 at (28, 24), one less for each step of the larger axis distance,
	// and 0 from distance 5 on. At (26, 24) the distance is 2 and the height 3.
	static sint8 hill(sint16 x, sint16 y)
	{
		const sint16 dx = x > 28 ? x - 28 : 28 - x;
		const sint16 dy = y > 24 ? y - 24 : 24 - y;
		const sint16 d = dx > dy ? dx : dy;
		return (sint8)(d < 5 ? 5 - d : 0);
	}

	void make_map(sint16 sx, sint16 sy, sint16 sea_width)
	{
		// Destroys the old world before the next is built, so that two never exist at once.
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(sx, sy, o);
		for(sint16 y = 0; y < sy; y++) {
			for(sint16 x = 0; x < sx; x++) {
				const koord k(x, y);
				if(x < sea_width) {
					w->set_water(k, 0, -2);
					continue;
				}
				const sint8 nw = hill(x, y), ne = hill(x + 1, y), se = hill(x + 1, y + 1), sw = hill(x, y + 1);
				const sint8 low = std::min(std::min(nw, ne), std::min(se, sw));
				// One base-3 digit per corner holds its height above the lowest one. Tile (23, 24)
				// has its two eastern corners at 1 and the others at 0, which gives 3 + 9 = 12.
				const slope_t::type s = (slope_t::type)((sw - low) + 3 * (se - low) + 9 * (ne - low) + 27 * (nw - low));
				w->set_land(k, low, s);
			}
		}
	}

	// The limits are kept in the world's settings, so they must be set again after make_map().
	void lengths(sint16 min, sint16 max)
	{
		world().get_settings().set_river_min_length(min);
		world().get_settings().set_river_max_length(max);
	}

	// The tiles carrying a water way, and which type they carry.
	int river_tiles(const char *type = nullptr)
	{
		int n = 0;
		for(sint16 y = 0; y < world().get_size().y; y++) {
			for(sint16 x = 0; x < world().get_size().x; x++) {
				const weg_t *way = ground(koord(x, y))->get_weg(water_wt);
				n += way && (!type || std::string(way->get_desc()->get_name()) == type) ? 1 : 0;
			}
		}
		return n;
	}
};

} // namespace


TEST_F(WorldRivers, RiverRunsFromTheHillToTheSeaWithTheLastType)
{
	lengths(4, 200);
	log_capture_t log;
	world().create_rivers(1);
	EXPECT_GE(river_tiles("stream"), 4);
	EXPECT_EQ(river_tiles("brook"), 0);
	EXPECT_FALSE(log.contains("Too many rivers requested!"));
}


// The sampled mouths (8, 8) and (8, 24) lie 16 and 32 tiles from either
// sampled source: a mouth exactly at either length limit is not taken.
TEST_F(WorldRivers, RiverNeedsAMouthStrictlyBetweenTheLengthLimits)
{
	struct case_t
	{
		const char *name;
		sint16 min, max;
		bool built;
	};
	const case_t cases[] = {
		{ "near mouth inside", 4, 17, true },
		{ "near mouth at the maximum", 4, 16, false },
		{ "near mouth at the minimum, far mouth inside", 16, 33, true },
		{ "near mouth at the minimum, far mouth at the maximum", 16, 32, false },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		// A fresh map removes the river of the case before, which river_tiles() would count, and
		// the same seed gives each case the same draws.
		make_map(40, 40, 10);
		setkelrand(4711, 0);
		lengths(c.min, c.max);
		world().create_rivers(1);
		EXPECT_EQ(river_tiles() > 0, c.built);
	}
}


TEST_F(WorldRivers, RefusalsAreLoggedAndLayNoRiver)
{
	struct case_t
	{
		const char *name;
		std::function<void(WorldRivers &)> prepare;
		sint16 number;
		const char *log;
	};
	// On the 16 by 16 map the only sample point is (8, 8), which is land because the sea ends at
	// column 3; the water is there but not found.
	const case_t cases[] = {
		{ "no river type", [](WorldRivers &) { env_t::river_types = 0; }, 2, "There is no river defined!" },
		{ "unknown river type", [](WorldRivers &) { env_t::river_type[1] = "lava"; }, 2, "There is no river defined!" },
		{ "fewer than ten rows", [](WorldRivers &t) { t.make_map(40, 9, 10); }, 2, "There aren't any water tiles!" },
		{ "no sampled water", [](WorldRivers &t) { t.make_map(16, 16, 4); }, 2, "There aren't any water tiles!" },
		{ "no mouth in reach", [](WorldRivers &t) { t.lengths(100, 200); }, 3,
			"Too many rivers requested! (3 not constructed)" },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		// Puts back what an earlier case changed. This has to come before prepare(), which then
		// spoils a single condition.
		make_map(40, 40, 10);
		env_t::river_types = 2;
		env_t::river_type[1] = "stream";
		lengths(4, 200);
		c.prepare(*this);
		// Started after the preparation, so the text searched comes from create_rivers().
		log_capture_t log;
		world().create_rivers(c.number);
		EXPECT_TRUE(log.contains(c.log)) << log.text();
		EXPECT_EQ(river_tiles(), 0);
	}
}


TEST_F(WorldRivers, NoRiverRequestedBuildsNothingAndWarnsOfNothing)
{
	// With these limits a river can be built, so the request for none is the only reason that no
	// tile carries one.
	lengths(4, 200);
	log_capture_t log;
	world().create_rivers(0);
	EXPECT_EQ(river_tiles(), 0);
	EXPECT_FALSE(log.contains("Too many rivers requested!"));
}
