/*
 * Checks the tables that turn pak words into screen colours: the daylight and night maps, the
 * special colours, the translucent tables and the company ranges. The tests set a night level, a
 * company scheme or an active company through the display calls and then read the global tables
 * directly. Those tables are shared state, so the first fixture resets them before and after a
 * test. Company shades enter a map through activate_player_color, which is why a test that changes
 * a scheme activates the slot again before it reads the words from 0x8000 on.
 */
#include "display/kelgraph_colors.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/kelgraph.h"
#include "kelsys_s2.h"
#include "support/display_fixture.h"

namespace {

// Takes 0xRRGGBB; the casts keep the low byte of each shift, so 0x57656F is passed on as 0x57,
// 0x65 and 0x6F.
system_color_t sys(uint32 rgb)
{
	return get_system_color((uint8)(rgb >> 16), (uint8)(rgb >> 8), (uint8)rgb);
}


// Every test starts with the daylight maps and default company colours.
class DayNightColours : public ::testing::Test
{
protected:
	void SetUp() override { display_init_colors(); }
	void TearDown() override { display_init_colors(); }
};


TEST_F(DayNightColours, DaylightKeepsThePakColours)
{
	// Words below 0x8000 hold 5 bits per channel, widened by three zero bits: 0x0421 is 1, 1, 1
	// and becomes 0x080808.
	const struct {
		uint16 word;
		uint32 rgb;
	} cases[] = {
		{ 0x0000, 0x000000 },
		{ 0x7FFF, 0xF8F8F8 },
		{ 0x7C00, 0xF80000 },
		{ 0x03E0, 0x00F800 },
		{ 0x001F, 0x0000F8 },
		{ 0x0421, 0x080808 },
		{ 0x8010, 0x57656F },  // the day colours of the lights
		{ 0x801E, 0x0101FF },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(rgbmap_day_night[c.word], sys(c.rgb)) << std::hex << c.word;
		EXPECT_EQ(rgbmap_all_day[c.word], sys(c.rgb)) << std::hex << c.word;
	}
	for(int i = 0; i < 256; i++) {
		// The colours end at index 238; entries 239 to 255 must read 0.
		EXPECT_EQ(specialcolormap_day_night[i], i < 239 ? sys(get_color_rgb((uint8)i)) : 0) << i;
	}
	EXPECT_EQ(rgbmap_current, rgbmap_all_day);
}


TEST_F(DayNightColours, NightLevelsDarkenRedAndGreenMoreThanBlue)
{
	// The expected values fit 248 * 0.75^level for red and green and 248 * 0.83^level for blue,
	// cut to whole numbers: level 2 gives 139.5 and 170.8, hence 139 and 170.
	const struct {
		int level;
		uint16 word;
		uint8 r, g, b;
	} cases[] = {
		{ 1, 0x7FFF, 186, 186, 205 },
		{ 2, 0x7FFF, 139, 139, 170 },
		{ 6, 0x7FFF, 44, 44, 81 },
		{ 2, 0x7C00, 139, 0, 0 },
		{ 2, 0x001F, 0, 0, 170 },
		// levels below 0 cannot brighten beyond white
		{ -2, 0x7FFF, 255, 255, 255 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.level);
		display_day_night_shift(c.level);
		EXPECT_EQ(rgbmap_day_night[c.word], get_system_color(c.r, c.g, c.b)) << std::hex << c.word;
	}
	display_day_night_shift(2);
	EXPECT_EQ(specialcolormap_day_night[223], get_system_color(111, 107, 159));
	EXPECT_EQ(specialcolormap_day_night[224], sys(0x57656F));  // lights undarkened
	EXPECT_EQ(specialcolormap_day_night[239], 0);
	EXPECT_EQ(rgbmap_all_day[0x7FFF], sys(0xF8F8F8));
	// slot 0's company colours at this level
	EXPECT_EQ(rgbmap_day_night[0x8000], specialcolormap_day_night[0]);
	// The second range of slot 0 starts at special colour 24, so 0x800F, shade 7 of that range,
	// takes entry 31.
	EXPECT_EQ(rgbmap_day_night[0x800F], specialcolormap_day_night[24 + 7]);
}


TEST_F(DayNightColours, LightsBlendToTheirNightColoursOverFourLevels)
{
	// A light moves a quarter of the way per level and fractions are dropped: at level 1 red is 87
	// + 124 / 4 = 118 and green is 101 + 94 / 4 = 124.
	const struct {
		int level;
		uint8 r, g, b;
	} cases[] = {
		{ 0, 0x57, 0x65, 0x6F },
		{ 1, 118, 124, 115 },
		{ 2, 149, 148, 119 },
		{ 3, 180, 171, 123 },
		{ 4, 0xD3, 0xC3, 0x80 },
		{ 6, 0xD3, 0xC3, 0x80 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.level);
		display_day_night_shift(c.level);
		const system_color_t light = get_system_color(c.r, c.g, c.b);
		EXPECT_EQ(rgbmap_day_night[0x8010], light);
		EXPECT_EQ(transparent_map_day_night[16], (light >> 2) & QUARTER_MASK[0]);
	}
	// Beyond level 4 the lights stay, the colours keep darkening.
	display_day_night_shift(4);
	const system_color_t white4 = rgbmap_day_night[0x7FFF];
	display_day_night_shift(6);
	EXPECT_NE(rgbmap_day_night[0x7FFF], white4);
}


TEST_F(DayNightColours, TranslucentTablesHoldQuarterColoursAndChannels)
{
	// Numbers 0 to 15 are company shades, the lights start at 16 and the 1024 colour codes at 31.
	// A code packs 3 bits of red, 4 of green and 3 of blue, so 1023 is 7, 15, 7 and widens to
	// 0xE0, 0xF0, 0xE0.
	const struct {
		int number;
		system_color_t colour;
	} cases[] = {
		{ 31, 0 },                                          // colour code 0
		{ 31 + 1023, get_system_color(0xE0, 0xF0, 0xE0) },  // colour code 1023
		{ 31 + (5 << 7), get_system_color(0xA0, 0, 0) },    // red 5 of 7
		{ 16, sys(0x57656F) },                              // light 0 by day
		{ 0, specialcolormap_all_day[0] },                  // slot 0, first range
		{ 15, specialcolormap_all_day[24 + 7] },            // slot 0, second range
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.number);
		// The mask removes the bits that the shift pushes from one channel into the next.
		EXPECT_EQ(transparent_map_day_night[c.number], (c.colour >> 2) & 0x39E7);
		const uint8 *ch = transparent_map_day_night_rgb + 4 * c.number;
		EXPECT_EQ(ch[0], c.colour >> 11);
		EXPECT_EQ(ch[1], (c.colour >> 5) & 63);
		EXPECT_EQ(ch[2], c.colour & 31);
	}
}


TEST_F(DayNightColours, ActivatingACompanyFillsTheMapOfItsKind)
{
	activate_player_color(5, true);
	EXPECT_EQ(rgbmap_current, rgbmap_day_night);
	for(int i = 0; i < 8; i++) {
		EXPECT_EQ(rgbmap_day_night[0x8000 + i], specialcolormap_day_night[40 + i]);
		EXPECT_EQ(rgbmap_day_night[0x8008 + i], specialcolormap_day_night[64 + i]);
	}
	// The daylight map still has slot 0.
	EXPECT_EQ(rgbmap_all_day[0x8000], specialcolormap_all_day[0]);

	activate_player_color(7, false);
	EXPECT_EQ(rgbmap_current, rgbmap_all_day);
	EXPECT_EQ(rgbmap_all_day[0x8000], specialcolormap_all_day[56]);
	EXPECT_EQ(rgbmap_all_day[0x800F], specialcolormap_all_day[80 + 7]);
	// Each map holds its own slot: filling the daylight map for slot 7 leaves slot 5 in the night
	// map.
	EXPECT_EQ(rgbmap_day_night[0x8000], specialcolormap_day_night[40]);

	// Slots outside 0-15 are slot 0.
	activate_player_color(-1, false);
	EXPECT_EQ(rgbmap_all_day[0x8000], specialcolormap_all_day[0]);
}


// The maps remember which slot they hold; a new scheme for that slot must
// reach the next drawing all the same.
TEST_F(DayNightColours, ANewSchemeOfAnActiveCompanyTakesEffect)
{
	display_day_night_shift(3);
	const system_color_t night_white = rgbmap_day_night[0x7FFF];
	// Both maps hold slot 4 before its scheme changes. If activation went by the remembered slot
	// number alone, the calls further down would skip the refill and keep the old shades.
	activate_player_color(4, false);
	activate_player_color(4, true);
	display_set_player_color_scheme(4, 96, 104);
	EXPECT_EQ(player_offsets[4][0], 96);
	EXPECT_EQ(player_offsets[4][1], 104);
	// Recomputed: the daylight map from level 0, the night map at level 3.
	EXPECT_EQ(rgbmap_all_day[0x7FFF], sys(0xF8F8F8));
	EXPECT_EQ(rgbmap_day_night[0x7FFF], night_white);

	activate_player_color(4, false);
	EXPECT_EQ(rgbmap_all_day[0x8000], specialcolormap_all_day[96]);
	activate_player_color(4, true);
	EXPECT_EQ(rgbmap_day_night[0x8000], specialcolormap_day_night[96]);
	EXPECT_EQ(rgbmap_day_night[0x8008 + 3], specialcolormap_day_night[104 + 3]);
}


TEST_F(DayNightColours, RangesReachingPastThePaletteReadBlack)
{
	// The ranges cover entries 250 to 257 and 252 to 259, so they run through the unused end of
	// the palette and past its 256 entries.
	display_set_player_color_scheme(3, 250, 252);
	activate_player_color(3, true);
	for(int i = 0; i < 16; i++) {
		EXPECT_EQ(rgbmap_day_night[0x8000 + i], 0) << i;
	}
}


TEST_F(DayNightColours, TheSameLevelIsNotComputedAgain)
{
	display_day_night_shift(3);
	// The planted value shows whether the map was written: it survives a call with the current
	// level and goes when the level changes.
	rgbmap_day_night[5] = 0x1234;
	display_day_night_shift(3);
	EXPECT_EQ(rgbmap_day_night[5], 0x1234);
	display_day_night_shift(0);
	EXPECT_EQ(rgbmap_day_night[5], sys(0x000028));
}


class DayNightColoursDisplay : public display_test_t
{
};


TEST_F(DayNightColoursDisplay, StartUpRestoresDefaultSchemesAndDaylightMaps)
{
	// Leaves a changed scheme and a night level behind, so that the checks after opening the
	// display can tell a reset from untouched defaults.
	display_set_player_color_scheme(2, 0, 8);
	display_day_night_shift(5);
	ASSERT_TRUE(open_display(64, 64));
	EXPECT_EQ(player_offsets[2][0], 16);
	EXPECT_EQ(player_offsets[2][1], 40);
	EXPECT_EQ(player_offsets[15][0], 120);
	EXPECT_EQ(player_offsets[15][1], 144);
	EXPECT_EQ(rgbmap_day_night[0x7FFF], sys(0xF8F8F8));
	EXPECT_EQ(memcmp(rgbmap_all_day, rgbmap_day_night, (RGBMAP_SIZE - 1) * sizeof(system_color_t)), 0);
	EXPECT_EQ(memcmp(specialcolormap_all_day, specialcolormap_day_night, sizeof(specialcolormap_all_day)), 0);
	EXPECT_EQ(recode_img_src_target, &recode_img_src_target_16);
}

} // namespace
