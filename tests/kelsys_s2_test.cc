#include "kelsys_s2.h"

#include <gtest/gtest.h>

namespace {

TEST(Kelsys_s2, SystemColourIsRgb565)
{
	struct {
		uint8 r, g, b;
		system_color_t pixel;
	} cases[] = {
		{ 0, 0, 0, 0x0000 },
		{ 255, 255, 255, 0xFFFF },
		{ 255, 0, 0, 0xF800 },
		{ 0, 255, 0, 0x07E0 },
		{ 0, 0, 255, 0x001F },
		{ 8, 4, 8, 0x0821 },
		{ 7, 3, 7, 0x0000 },
		{ 0x88, 0xAB, 0xD3, 0x8D5A },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(get_system_color(c.r, c.g, c.b), c.pixel) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
	}
}

}
