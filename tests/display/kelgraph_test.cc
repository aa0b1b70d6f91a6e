#include "display/kelgraph.h"

#include <gtest/gtest.h>

#include "kelsys_s2.h"

namespace {

TEST(Kelgraph, IndexedColours)
{
	struct {
		uint8 index;
		uint32 rgb;
	} cases[] = {
		{ 0, 0x244B67 },
		{ 7, 0xB0D2FF },
		{ 8, 0x585858 },
		{ 128, 0x400000 },
		{ 223, 0xC6BFE8 },
		{ 224, 0x57656F },
		{ 238, 0x0101FF },
		{ 239, 0 },
		{ 255, 0 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(get_color_rgb(c.index), c.rgb) << (int)c.index;
	}
}


// Before the renderer starts, the daylight map already holds the screen
// colours of the palette, the day lights and black.
TEST(Kelgraph, DaylightSpecialColours)
{
	EXPECT_EQ(specialcolormap_all_day[0], get_system_color(0x24, 0x4B, 0x67));
	EXPECT_EQ(specialcolormap_all_day[223], get_system_color(0xC6, 0xBF, 0xE8));
	EXPECT_EQ(specialcolormap_all_day[224], get_system_color(0x57, 0x65, 0x6F));
	EXPECT_EQ(specialcolormap_all_day[238], get_system_color(0x01, 0x01, 0xFF));
	for(int i = 239; i < 256; i++) {
		EXPECT_EQ(specialcolormap_all_day[i], 0) << i;
	}
}

}
