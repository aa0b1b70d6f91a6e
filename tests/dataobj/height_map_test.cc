/*
 * Feeds small PPM and BMP images, built in memory, to height_map_loader_t and checks the heights,
 * the sizes and the errors that come out. load writes the bytes to a file, runs a loader on it and
 * returns a copy of the result, so the tests need not handle the raw array. Most tests share one
 * image of 3 x 2 pixels, given as colours, as palette indices and as expected heights, and these
 * lists must stay in step. The conversion factor is a static member of env_t and is set back to 1
 * around each test.
 */
#include "dataobj/height_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "heightmapimg/height_map_image.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/tempdir.h"

namespace hmi = height_map_image;

namespace {

const uint32 WHITE = 0xFFFFFF, BLACK = 0x000000, RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF,
	YELLOW = 0xFFFF00;

// 3 x 2 pixels, so that every row of an 8-bit and a 24-bit bitmap is padded.
const int W = 3, H = 2;
const std::vector<uint32> PIXELS = { WHITE, RED, GREEN, BLUE, YELLOW, BLACK };
// Their heights with the new conversion and factor 1.
const std::vector<sint8> HEIGHTS = { 13, -8, -3, -13, 8, -18 };
// The same image as palette indices (palette in another order than the pixels).
const std::vector<uint32> PALETTE = { BLACK, BLUE, GREEN, RED, YELLOW, WHITE };
// Read through PALETTE, 5 is white, 3 red and 2 green, then 1, 4 and 0 give blue, yellow and
// black, which is PIXELS again.
const std::vector<uint8> INDICES = { 5, 3, 2, 1, 4, 0 };

// Equal to none of HEIGHTS, so a pixel left at this level can be told from one that the decoder
// has written.
const sint8 GROUNDWATER = -2;

class HeightMapTest : public ::testing::Test
{
protected:
	void SetUp() override { env_t::pak_height_conversion_factor = 1; }
	void TearDown() override { env_t::pak_height_conversion_factor = 1; }

	struct result_t
	{
		bool ok = false;
		sint16 w = -1, h = -1;
		std::vector<sint8> heights;
		bool allocated = false;
	};

	// Uses one file name that every call overwrites. The default arguments ask for the pixels too
	// and for the new conversion, on which HEIGHTS is based.
	result_t load(const std::string &bytes, bool only_sizes = false, bool new_conversion = true)
	{
		EXPECT_TRUE(dir.write("map", bytes));
		result_t res;
		sint8 *heights = nullptr;
		height_map_loader_t loader(new_conversion);
		res.ok = loader.get_height_data_from_file(dir.file("map").c_str(), GROUNDWATER, heights, res.w, res.h, only_sizes);
		// Noted before the array is deleted, so that tests can also see whether a failed or
		// sizes-only call allocated anything.
		res.allocated = heights != nullptr;
		// The copy takes its length from w and h, which start at -1 and count only after a
		// successful load.
		if(heights && res.ok) {
			res.heights.assign(heights, heights + (size_t)res.w * res.h);
		}
		// The caller owns the array; deleting a null pointer does nothing.
		delete[] heights;
		return res;
	}

	temp_dir_t dir;
};


TEST_F(HeightMapTest, ColoursBecomeHeightsByConversionAndFactor)
{
	// Factor 2 does not simply double a height. With the new conversion white goes from 13 to 29
	// and black from -18 to -34, 16 each way, while green stays at -3.
	struct { bool new_conversion; uint8 factor; uint32 colour; int expected; } cases[] = {
		{ true, 1, WHITE, 13 }, { true, 1, BLACK, -18 }, { true, 1, GREEN, -3 },
		{ true, 2, WHITE, 29 }, { true, 2, BLACK, -34 }, { true, 2, GREEN, -3 },
		{ false, 1, WHITE, 9 }, { false, 1, BLACK, -14 }, { false, 1, YELLOW, 5 },
		{ false, 2, WHITE, 19 }, { false, 2, BLACK, -28 }, { false, 2, YELLOW, 11 },
	};
	for(const auto &c : cases) {
		env_t::pak_height_conversion_factor = c.factor;
		const height_map_loader_t loader(c.new_conversion);
		// The shifts take the colour apart: yellow, 0xFFFF00, gives 255, 255 and 0.
		EXPECT_EQ(loader.rgb_to_height((int)(c.colour >> 16), (int)(c.colour >> 8 & 0xFF), (int)(c.colour & 0xFF)),
			c.expected) << c.new_conversion << " " << (int)c.factor << " " << std::hex << c.colour;
		// The file goes through the same conversion.
		const result_t res = load(hmi::ppm(1, 1, { c.colour }), false, c.new_conversion);
		ASSERT_TRUE(res.ok);
		EXPECT_EQ(res.heights, std::vector<sint8>{ (sint8)c.expected });
	}
}


TEST_F(HeightMapTest, EveryFormatGivesTheSameHeightsTopRowFirst)
{
	std::string bmp24_rle_flag = hmi::bmp24(W, H, PIXELS);
	hmi::put_le32(bmp24_rle_flag, hmi::BMP_COMPRESSION, 1); // read uncompressed all the same
	std::string palette_256 = hmi::bmp8(W, H, PALETTE, INDICES);
	// A palette of 256 entries with 4 bytes each must now fit into the file, which holds 6 of
	// them; the 4 * 250 zero bytes appended in the case below make up the rest.
	hmi::put_le32(palette_256, hmi::BMP_COLOURS, 0); // 0 stands for 256; the data offset keeps the pixels found

	// A bitmap stores its bottom row first unless it is top-down. In the literal case a run of 3
	// gives the indices 1, 4, 0 of the lower row, and a zero byte pads it to an even length; 0 0
	// ends the row, 5, 3, 2 follow for the top row, and 0 1 ends the bitmap. The data contains
	// zero bytes, so std::string needs the explicit length.
	const struct { const char *name; std::string bytes; } cases[] = {
		{ "ppm", hmi::ppm(W, H, PIXELS) },
		{ "ppm with comments", hmi::ppm(W, H, PIXELS, "\n# made by hand\n3\n# the height\n  2 \n255\n") },
		{ "ppm header on one line", hmi::ppm(W, H, PIXELS, " 3 2 255\n") },
		{ "bmp 8-bit", hmi::bmp8(W, H, PALETTE, INDICES) },
		{ "bmp 8-bit top-down", hmi::bmp8(W, H, PALETTE, INDICES, true) },
		{ "bmp 8-bit, 0 colours", palette_256 + std::string(4 * 250, '\0') },
		{ "bmp rle8", hmi::bmp_rle8(W, H, PALETTE, hmi::rle8_encode(W, H, INDICES)) },
		{ "bmp rle8 literals", hmi::bmp_rle8(W, H, PALETTE, std::string("\0\3\1\4\0\0\0\0\0\3\5\3\2\0\0\1", 16)) },
		{ "bmp 24-bit", hmi::bmp24(W, H, PIXELS) },
		{ "bmp 24-bit top-down", hmi::bmp24(W, H, PIXELS, true) },
		{ "bmp 24-bit, compression 1", bmp24_rle_flag },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Asking for the sizes alone must give the same width and height without allocating the
		// array.
		const result_t sizes = load(c.bytes, true);
		EXPECT_TRUE(sizes.ok);
		EXPECT_FALSE(sizes.allocated);
		EXPECT_EQ(sizes.w, W);
		EXPECT_EQ(sizes.h, H);
		const result_t res = load(c.bytes);
		ASSERT_TRUE(res.ok);
		EXPECT_EQ(res.w, W);
		EXPECT_EQ(res.h, H);
		EXPECT_EQ(res.heights, HEIGHTS);
	}
}


TEST_F(HeightMapTest, RleKeepsGroundwaterWhereItDescribesNothingAndStaysInsideTheImage)
{
	const sint8 G = GROUNDWATER;
	// A byte pair is a count and an index; after a count of 0, the second byte ends the row (0),
	// ends the bitmap (1), moves (2) or starts a literal run of that length. In the move case, red
	// lands at the bottom left and leaves the position at column 1; the move leads to column 2 of
	// the top row, where yellow gives 8. The expected heights start with the top row.
	const struct { const char *name; std::string rle; std::vector<sint8> heights; } cases[] = {
		// Bottom row written, then the end of the bitmap.
		{ "ends early", std::string("\3\5\0\1", 4), { G, G, G, 13, 13, 13 } },
		// The file ends in the middle of a literal run.
		{ "file ends", std::string("\0\5\5\4", 4), { G, G, G, 13, 8, G } },
		// A move right by one and up by one, then a pixel.
		{ "move", std::string("\1\3\0\2\1\1\1\4\0\1", 10), { G, G, 8, -8, G, G } },
		// Runs and literals longer than a row are cut at the row's end.
		{ "long run", std::string("\377\5\0\0\0\7\1\2\3\4\5\0\1\0\0\1", 16), { -13, -3, -8, 13, 13, 13 } },
		// Moves beyond the image end the decoding; the next run has no row.
		{ "move off the image", std::string("\1\5\0\2\377\377\3\5", 8), { G, G, G, 13, G, G } },
		// An index beyond the declared palette keeps the groundwater level.
		{ "index beyond palette", std::string("\1\6\1\377\0\1", 6), { G, G, G, G, G, G } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const result_t res = load(hmi::bmp_rle8(W, H, PALETTE, c.rle));
		ASSERT_TRUE(res.ok);
		EXPECT_EQ(res.heights, c.heights);
	}
}


TEST_F(HeightMapTest, DamagedHeadersAreRefusedWithAClearError)
{
	const std::string bmp8 = hmi::bmp8(W, H, PALETTE, INDICES);
	const std::string bmp24 = hmi::bmp24(W, H, PIXELS);
	// Takes the bytes by value, so the good image stays intact for the other cases.
	auto patched = [](std::string bytes, size_t pos, uint32 value) {
		hmi::put_le32(bytes, pos, value);
		return bytes;
	};
	const std::string bad_size = "has an image size of";
	const std::string too_few = "holds fewer pixels than its";
	// Some values would look harmless after an overflow: 4294967297 is 1 in 32 bits, 0x40000001
	// colours of 4 bytes would take only 4 bytes, and 0x80000000 has no positive counterpart. An
	// image of 32766 by 32766 pixels with 3 bytes each needs over 3.2 billion bytes, more than a
	// signed 32-bit number holds.
	const struct { const char *name; std::string bytes; std::string error; } cases[] = {
		{ "empty file", "", "Heightfield has wrong image type ?? instead P6/BM" },
		{ "other image", "GIF89a", "Heightfield has wrong image type GI instead P6/BM" },
		{ "ppm width 0", hmi::ppm(0, 2, {}), bad_size },
		{ "ppm height beyond 16 bits", hmi::ppm(1, 40000, {}), bad_size },
		{ "ppm width beyond 32 bits", hmi::ppm(1, 1, { 0 }, "\n4294967297 1\n255\n"), bad_size },
		{ "ppm pixels missing", hmi::ppm(W, H, PIXELS).substr(0, 20), too_few },
		{ "ppm huge image in a small file", hmi::ppm(1, 1, { 0 }, "\n30000 30000\n255\n"), too_few },
		{ "ppm header ends", "P6\n3 2\n", "ends inside its header" },
		{ "ppm header in one line without end", "P6 3 2", "ends inside its header" },
		{ "ppm word in header", "P6\n3 two\n255\n", "no number" },
		{ "ppm sign in header", "P6\n3 -2\n255\n", "no number" },
		{ "ppm long header line", "P6\n3 " + std::string(300, ' ') + "2\n255\n", "longer than 256 characters" },
		{ "bmp shorter than its header", bmp8.substr(0, 40), "too short for a bitmap header" },
		{ "bmp width 0", patched(bmp8, hmi::BMP_WIDTH, 0), bad_size },
		{ "bmp width negative", patched(bmp8, hmi::BMP_WIDTH, (uint32)-3), bad_size },
		{ "bmp width beyond 16 bits", patched(bmp24, hmi::BMP_WIDTH, 70000), bad_size },
		{ "bmp height 0", patched(bmp8, hmi::BMP_HEIGHT, 0), bad_size },
		{ "bmp height with no absolute value", patched(bmp8, hmi::BMP_HEIGHT, 0x80000000u), bad_size },
		{ "bmp data offset in the header", patched(bmp8, hmi::BMP_DATA_OFFSET, 20), "has its pixel data at byte 20" },
		{ "bmp data offset beyond the file", patched(bmp24, hmi::BMP_DATA_OFFSET, 0xFFFFFFF0u), "has its pixel data at byte" },
		{ "bmp more than 256 colours", patched(bmp8, hmi::BMP_COLOURS, 257), "declares 257 palette colours" },
		{ "bmp colour count wraps", patched(bmp8, hmi::BMP_COLOURS, 0x40000001u), "palette colours, more than 256" },
		{ "bmp palette past the file", patched(bmp8, hmi::BMP_COLOURS, 200), "ends inside its palette" },
		{ "bmp 8-bit pixels missing", bmp8.substr(0, bmp8.size() - 4), too_few },
		{ "bmp 24-bit pixels missing", bmp24.substr(0, bmp24.size() - 4), too_few },
		{ "bmp 24-bit huge image", patched(patched(bmp24, hmi::BMP_WIDTH, 32766), hmi::BMP_HEIGHT, 32766), too_few },
	};
	for(const auto &c : cases) {
		// Asking for sizes must not get round the checks: both ways give the same message and
		// allocate nothing.
		for(bool only_sizes : { true, false }) {
			SCOPED_TRACE(std::string(c.name) + (only_sizes ? ", sizes only" : ""));
			// A new capture for each run keeps the message of an earlier case from counting for
			// this one.
			log_capture_t log;
			const result_t res = load(c.bytes, only_sizes);
			EXPECT_FALSE(res.ok);
			EXPECT_FALSE(res.allocated);
			EXPECT_TRUE(log.contains(c.error)) << log.text();
		}
	}
}


TEST_F(HeightMapTest, MissingFileIsRefusedQuietly)
{
	log_capture_t log;
	sint8 *heights = nullptr;
	sint16 w = 0, h = 0;
	height_map_loader_t loader(true);
	EXPECT_FALSE(loader.get_height_data_from_file(dir.file("none.ppm").c_str(), 0, heights, w, h, false));
	EXPECT_EQ(heights, nullptr);
	// An empty file is reported with a message that starts with this word, a file that does not
	// exist must not be.
	EXPECT_EQ(log.text().find("Heightfield"), std::string::npos);
}


TEST_F(HeightMapTest, UnreadableDepthsAreFatalUnlessOnlySizesAreAsked)
{
	std::string bits16 = hmi::bmp24(W, H, PIXELS);
	// Only the bit count changes. Size and length still hold, so the loader gets as far as judging
	// the format.
	hmi::put_le16(bits16, hmi::BMP_BITS, 16);
	std::string compression2 = hmi::bmp8(W, H, PALETTE, INDICES);
	hmi::put_le32(compression2, hmi::BMP_COMPRESSION, 2);
	const std::string bitmap_error =
		fatal_pattern("height_map_loader_t::get_height_data_from_file()", "Can only use 8Bit (RLE or normal) or 24 bit bitmaps!");
	// The 16-bit case passes two black pixels for one, as three channels of two bytes take 6
	// bytes.
	const struct { const char *name; std::string bytes; std::string pattern; } cases[] = {
		{ "ppm 16-bit", hmi::ppm(1, 1, { 0, 0 }, "\n1 1\n65535\n"),
			fatal_pattern("height_map_loader_t::load_heightfield()", "Heightfield has wrong color depth 65535") },
		{ "bmp 16 bits", bits16, bitmap_error },
		{ "bmp compression 2", compression2, bitmap_error },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const result_t sizes = load(c.bytes, true);
		EXPECT_FALSE(sizes.ok);
		EXPECT_FALSE(sizes.allocated);
		// EXPECT_DEATH runs the load in a child process, so the fatal error does not end the loop,
		// and compares the error output with the pattern.
		EXPECT_DEATH(load(c.bytes, false), c.pattern);
	}
}

} // namespace
