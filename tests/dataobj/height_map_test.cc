// Height maps from images of every format the loader reads, the colour
// conversions, and files whose numbers do not fit them.

#include "dataobj/height_map.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "support/fatal_pattern.h"
#include "support/height_map_files.h"
#include "support/tempdir.h"

namespace {

class HeightMap : public ::testing::Test
{
protected:
	uint8 saved_factor = 1;
	void SetUp() override
	{
		saved_factor = env_t::pak_height_conversion_factor;
		env_t::pak_height_conversion_factor = 1;
	}
	void TearDown() override { env_t::pak_height_conversion_factor = saved_factor; }

	struct result_t
	{
		bool ok = false;
		sint16 w = 0, h = 0;
		std::vector<sint8> heights;
	};

	static result_t load(const std::vector<uint8> &file, bool only_sizes = false, sint8 groundwater = -2)
	{
		height_map_loader_t loader(true);
		result_t r;
		sint8 *heights = nullptr;
		r.ok = loader.get_height_data(file.data(), file.size(), groundwater, heights, r.w, r.h, only_sizes);
		if(heights) {
			r.heights.assign(heights, heights + (size_t)r.w * (size_t)r.h);
			delete[] heights;
		}
		return r;
	}

	// A 3 x 2 image of grey levels, top row first.
	static std::vector<rgb_t> picture()
	{
		std::vector<rgb_t> p;
		for(const uint8 v : { 0, 48, 96, 144, 192, 255 }) {
			p.push_back({ v, v, v });
		}
		return p;
	}
	static std::vector<sint8> picture_heights()
	{
		height_map_loader_t loader(true);
		std::vector<sint8> h;
		for(const rgb_t &c : picture()) {
			h.push_back(loader.rgb_to_height(c.r, c.g, c.b));
		}
		return h;
	}
};

} // namespace


TEST_F(HeightMap, ColourConversions)
{
	const height_map_loader_t now(true), before(false);
	EXPECT_EQ(now.rgb_to_height(255, 255, 255), 13);
	EXPECT_EQ(now.rgb_to_height(0, 0, 0), -18);
	EXPECT_EQ(before.rgb_to_height(255, 255, 255), 9);
	EXPECT_EQ(before.rgb_to_height(0, 0, 0), -14);
	env_t::pak_height_conversion_factor = 2;
	EXPECT_EQ(now.rgb_to_height(255, 255, 255), 29);
	EXPECT_EQ(now.rgb_to_height(0, 0, 0), -34);
	EXPECT_EQ(before.rgb_to_height(255, 255, 255), 19);
	EXPECT_EQ(before.rgb_to_height(0, 0, 0), -28);
	// s = 2R + 3G + B: green weighs most.
	env_t::pak_height_conversion_factor = 1;
	EXPECT_EQ(now.rgb_to_height(0, 96, 0), -18 + 288 / 48);
}


TEST_F(HeightMap, EveryFormatGivesTheSameHeights)
{
	std::vector<rgb_t> palette;
	std::vector<uint8> indices;
	for(const rgb_t &c : picture()) {
		indices.push_back((uint8)palette.size());
		palette.push_back(c);
	}
	// RLE8 from the bottom row up: a run of index 3, then literals 4 and 5,
	// end of line; then the top row as three literals.
	const std::vector<uint8> codes = { 1, 3, 0, 3, 4, 5, 6, 0, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1 };
	const struct { const char *what; std::vector<uint8> file; } cases[] = {
		{ "ppm", ppm_file(3, 2, picture()) },
		{ "24-bit bitmap", bmp24_file(3, 2, picture()) },
		{ "24-bit bitmap top-down", bmp24_file(3, 2, picture(), true) },
		{ "8-bit bitmap", bmp8_file(3, 2, indices, palette) },
		{ "8-bit bitmap top-down", bmp8_file(3, 2, indices, palette, true) },
		{ "8-bit run-length bitmap", bmp8_rle_file(3, 2, codes, palette) },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const result_t sizes = load(c.file, true);
		EXPECT_TRUE(sizes.ok);
		EXPECT_EQ(sizes.w, 3);
		EXPECT_EQ(sizes.h, 2);
		EXPECT_TRUE(sizes.heights.empty());
		const result_t r = load(c.file);
		ASSERT_TRUE(r.ok);
		EXPECT_EQ(r.heights, picture_heights());
	}
}


TEST_F(HeightMap, FileOnDiskAndRowPadding)
{
	temp_dir_t dir;
	// 2 x 2 at 8 bits: two padding bytes after each row.
	const std::vector<uint8> file = bmp8_file(2, 2, { 0, 1, 1, 0 }, { { 0, 0, 0 }, { 255, 255, 255 } });
	EXPECT_EQ(file.size(), 54u + 8u + 2u * 4u);
	write_file(dir.file("map.bmp"), file);
	height_map_loader_t loader(true);
	sint8 *heights = nullptr;
	sint16 w = 0, h = 0;
	ASSERT_TRUE(loader.get_height_data_from_file(dir.file("map.bmp").c_str(), 0, heights, w, h, false));
	std::unique_ptr<sint8[]> owned(heights);
	EXPECT_EQ(std::vector<sint8>(heights, heights + 4), (std::vector<sint8>{ -18, 13, 13, -18 }));
	EXPECT_FALSE(loader.get_height_data_from_file(dir.file("missing.bmp").c_str(), 0, heights, w, h, false));
}


TEST_F(HeightMap, RunLengthCodesThatEndEarlyOrLeaveTheImage)
{
	const std::vector<rgb_t> palette = { { 255, 255, 255 } };
	struct case_t
	{
		const char *what;
		std::vector<uint8> codes;
		std::vector<sint8> heights;  // 3 x 2, top row first
	};
	const sint8 g = -2, t = 13;
	const case_t cases[] = {
		{ "end of bitmap after the bottom row", { 3, 0, 0, 1 }, { g, g, g, t, t, t } },
		{ "the file ends without an escape", { 2, 0 }, { g, g, g, t, t, g } },
		{ "a run longer than the row is cut", { 200, 0, 0, 0, 1, 0 }, { t, g, g, t, t, t } },
		{ "a move beyond the image writes nothing", { 0, 2, 250, 250, 5, 0, 0, 1 }, { g, g, g, g, g, g } },
		{ "literals beyond the row are dropped", { 0, 5, 0, 0, 0, 0, 0, 0, 0, 1 }, { g, g, g, t, t, t } },
		{ "an index without a palette entry keeps the groundwater", { 3, 7, 0, 1 }, { g, g, g, g, g, g } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		const result_t r = load(bmp8_rle_file(3, 2, c.codes, palette), false, g);
		ASSERT_TRUE(r.ok);
		EXPECT_EQ(r.heights, c.heights);
	}
}


TEST_F(HeightMap, FilesWhoseNumbersDoNotFitAreRefused)
{
	auto with32 = [](std::vector<uint8> file, size_t at, uint32 value) {
		for(int i = 0; i < 4; i++) {
			file[at + i] = (uint8)(value >> (8 * i));
		}
		return file;
	};
	const std::vector<uint8> bmp24 = bmp24_file(3, 2, picture());
	const std::vector<uint8> bmp8 = bmp8_file(2, 2, { 0, 0, 0, 0 }, { { 0, 0, 0 } });
	std::vector<uint8> short_ppm = ppm_file(3, 2, picture());
	short_ppm.pop_back();
	std::vector<uint8> short_bmp = bmp24;
	short_bmp.resize(short_bmp.size() - 4);
	const struct { const char *what; std::vector<uint8> file; } cases[] = {
		{ "neither magic", { 'G', 'I', 'F', '8' } },
		{ "empty", {} },
		{ "ppm header cut short", { 'P', '6', '\n', '3', ' ' } },
		{ "ppm pixels cut short", short_ppm },
		{ "ppm of width 0", ppm_file(0, 2, {}) },
		{ "ppm wider than a map", ppm_file(40000, 1, {}) },
		{ "ppm with an overflowing size", ppm_file(2000000000, 2000000000, {}) },
		{ "bitmap header cut short", std::vector<uint8>(bmp24.begin(), bmp24.begin() + 40) },
		{ "bitmap pixels cut short", short_bmp },
		{ "bitmap data offset beyond the file", with32(bmp24, 10, 0xFFFFFF00u) },
		{ "bitmap width negative", with32(bmp24, 18, 0xFFFFFFFDu) },
		{ "bitmap height of the most negative number", with32(bmp24, 22, 0x80000000u) },
		{ "bitmap wider than the file holds", with32(bmp24, 18, 30000) },
		{ "palette of more than 256 colours", with32(bmp8, 46, 300) },
		{ "palette beyond the file", with32(bmp8, 46, 200) },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_FALSE(load(c.file, true).ok);
		const result_t r = load(c.file);
		EXPECT_FALSE(r.ok);
		EXPECT_TRUE(r.heights.empty());
	}
}


TEST_F(HeightMap, UnsupportedDepthsAreRefusedWhenCheckedAndFatalWhenLoaded)
{
	EXPECT_FALSE(load(ppm_file(1, 1, { { 0, 0, 0 } }, 65535), true).ok);
	EXPECT_DEATH(load(ppm_file(1, 1, { { 0, 0, 0 } }, 65535)),
		fatal_pattern("height_map_loader_t::load_heightfield()", "Heightfield has wrong color depth 65535"));

	std::vector<uint8> sixteen = bmp24_file(1, 1, { { 0, 0, 0 } });
	sixteen[28] = 16;
	EXPECT_FALSE(load(sixteen, true).ok);
	EXPECT_DEATH(load(sixteen), fatal_pattern("height_map_loader_t::get_height_data_from_file()",
		"Can only use 8Bit (RLE or normal) or 24 bit bitmaps!"));
}
