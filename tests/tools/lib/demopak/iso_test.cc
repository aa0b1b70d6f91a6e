#include "demopak/iso.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// The words of one decoded row: pixel words, or RLE_TRANSPARENT.
std::vector<std::vector<uint32>> decode(const rle_image_t &img)
{
	std::vector<std::vector<uint32>> rows;
	size_t i = 0;
	for(int r = 0; r < img.h; r++) {
		std::vector<uint32> row;
		bool first = true;
		while(i < img.data.size()) {
			uint16 clear = img.data[i++];
			if(clear == 0 && !first) {
				break;
			}
			if(clear == 0x8000) {
				clear = 0;
			}
			first = false;
			row.insert(row.end(), clear, RLE_TRANSPARENT);
			const uint16 run = img.data[i++] & 0x7FFF;
			for(uint16 k = 0; k < run; k++) {
				row.push_back(img.data[i++]);
			}
		}
		rows.push_back(row);
	}
	return rows;
}

const int single_slopes[15] = { 0, 1, 3, 4, 9, 10, 12, 13, 27, 28, 30, 31, 36, 37, 39 };

} // namespace


// The texture generation multiplies light maps into square textures column
// by column from the light map's left edge and maps the climate masks over
// its full width: every light map must span the whole tile raster from
// x = 0 and stay within the texture's rows.
TEST(demo_iso, light_maps_span_the_tile_raster)
{
	const iso_t iso(64, 8);
	for(int slope : single_slopes) {
		SCOPED_TRACE(slope);
		const rle_image_t img = light_map(iso, slope);
		EXPECT_EQ(img.x, 0);
		EXPECT_EQ(img.w, 64);
		EXPECT_GE(img.y, 0);
		EXPECT_LE(img.y + img.h, 64);
	}
}

TEST(demo_iso, flat_light_map_leaves_the_texture_unchanged)
{
	const iso_t iso(64, 8);
	const rle_image_t img = light_map(iso, 0);
	EXPECT_EQ(img.y, 32);
	EXPECT_EQ(img.h, 32);
	int pixels = 0;
	for(const auto &row : decode(img)) {
		for(uint32 p : row) {
			if(p != RLE_TRANSPARENT) {
				EXPECT_EQ(p, 0x4210u);
				pixels++;
			}
		}
	}
	// the whole diamond: rows widen by four pixels to the full width and back
	EXPECT_EQ(pixels, 2 * (4 + 8 + 12 + 16 + 20 + 24 + 28 + 32 + 36 + 40 + 44 + 48 + 52 + 56 + 60 + 64));
}

TEST(demo_iso, a_raised_corner_lifts_the_tile_by_one_step)
{
	const iso_t iso(64, 8);
	// north-west raised: the top corner 8 pixels higher
	EXPECT_EQ(light_map(iso, 27).y, 24);
	// a double slope of the same corner: 16 pixels
	EXPECT_EQ(light_map(iso, 54).y, 16);
}

// Transition masks: full strength (31 in each channel) at the corners they
// name, nothing at the others.
TEST(demo_iso, transition_masks_are_strong_at_their_corners)
{
	const iso_t iso(64, 8);
	struct corner_t { int bit, x, y; };
	const corner_t corners[4] = { { 1, 0, 0 }, { 2, 63, 0 }, { 4, 63, 63 }, { 8, 0, 63 } };
	for(int bits : { 6, 14, 4, 10 }) {
		SCOPED_TRACE(bits);
		const rle_image_t img = transition_mask(iso, bits);
		ASSERT_EQ(img.w, 64);
		ASSERT_EQ(img.h, 64);
		EXPECT_EQ(img.x, 0);
		EXPECT_EQ(img.y, 0);
		const auto rows = decode(img);
		for(const corner_t &c : corners) {
			const uint32 expect = (bits & c.bit) ? 0x7FFFu : 0u;
			EXPECT_EQ(rows[(size_t)c.y][(size_t)c.x], expect) << "corner " << c.bit;
		}
	}
}
