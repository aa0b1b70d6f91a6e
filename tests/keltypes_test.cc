/*
 * Pins the two-way mapping between way types and their text keys, and the numbering of the climate
 * bits. The table is checked in both directions, and a null or unknown key must give invalid_wt.
 */
#include "keltypes.h"

#include <gtest/gtest.h>

TEST(Waytype, KeyTextsRoundTrip)
{
	struct { waytype_t wt; const char *key; } cases[] = {
		{ road_wt, "road" }, { track_wt, "track" }, { water_wt, "water" },
		{ monorail_wt, "monorail_track" }, { maglev_wt, "maglev_track" },
		{ tram_wt, "tram_track" }, { narrowgauge_wt, "narrowgauge_track" }, { air_wt, "air" },
	};
	for(auto &c : cases) {
		EXPECT_STREQ(waytype_to_key(c.wt), c.key);
		EXPECT_EQ(key_to_waytype(c.key), c.wt);
	}
	EXPECT_EQ(waytype_to_key(powerline_wt), nullptr);
	EXPECT_EQ(key_to_waytype("rail"), invalid_wt);
	EXPECT_EQ(key_to_waytype(nullptr), invalid_wt);
}

TEST(Climate, BitsMatchClimateNumbers)
{
	EXPECT_EQ(int(MAX_CLIMATES), 8);
	EXPECT_EQ(int(arctic_climate_bit), 1 << 7);
	EXPECT_EQ(int(ALL_CLIMATES), 0xFF);
	EXPECT_EQ(int(all_but_water_climate), 0xFE);
}
