#include "demopak/iso.h"

#include <cstdlib>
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

// The light of a slope: a ramp is one plane, so one shade without seams,
// and the four ramps of one step differ by their facing under the sun from
// the west (a little from the south): towards the sun lighter than flat
// ground, away from it darker, so that a hill shows its sides.
TEST(demo_iso, ramps_are_lit_by_their_facing)
{
	const iso_t iso(64, 8);
	// the ramps rising to the east, the south, the north and the west:
	// facing west, north, south and east
	struct ramp_t { int slope; int light; };
	ramp_t ramps[4] = { { 3 + 9, 0 }, { 1 + 3, 0 }, { 27 + 9, 0 }, { 27 + 1, 0 } };
	for(ramp_t &r : ramps) {
		SCOPED_TRACE(r.slope);
		int seen = -1;
		for(const auto &row : decode(light_map(iso, r.slope))) {
			for(uint32 p : row) {
				if(p == RLE_TRANSPARENT) {
					continue;
				}
				const int value = (int)(p & 31);
				if(seen < 0) {
					seen = value;
				}
				EXPECT_EQ(value, seen);
				EXPECT_EQ(p, (uint32)(value << 10 | value << 5 | value));
			}
		}
		r.light = seen;
	}
	const int flat = 16;
	const int west = ramps[0].light, north = ramps[1].light, south = ramps[2].light, east = ramps[3].light;
	EXPECT_GE(west, flat + 4);
	EXPECT_GT(west, south);
	EXPECT_GT(south, flat);
	EXPECT_LE(north, flat - 4);
	EXPECT_GT(north, east);
}

// A raised corner or a valley: the shade changes gradually across the
// tile, with no step between neighbouring pixels that would draw an edge
// inside it.
TEST(demo_iso, slope_light_has_no_seams)
{
	const iso_t iso(64, 8);
	for(int slope : single_slopes) {
		SCOPED_TRACE(slope);
		for(const auto &row : decode(light_map(iso, slope))) {
			for(size_t x = 1; x < row.size(); x++) {
				if(row[x] != RLE_TRANSPARENT && row[x - 1] != RLE_TRANSPARENT) {
					EXPECT_LE(std::abs((int)(row[x] & 31) - (int)(row[x - 1] & 31)), 1) << "x " << x;
				}
			}
		}
	}
}
