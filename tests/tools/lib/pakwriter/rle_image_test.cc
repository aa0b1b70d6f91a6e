/*
 * Encodes small pictures with rle_encode and checks the words against hand-written lists or by
 * decoding them again. A row is a series of pairs, a count of clear pixels and a run of visible
 * ones, closed by a zero word. The local decode turns this back into pixels and checks the
 * structure as it reads, so both the table test and the random test rely on it. Pictures are
 * encoded untrimmed, where the box is the given size, and trimmed, where x and y tell how far the
 * box has moved.
 */
#include "pakwriter/rle_image.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>


namespace {

const uint32 T = RLE_TRANSPARENT;

// Decodes run-length rows back into a picture of the image's box, checking
// the structure on the way; transparent pixels are T.
std::vector<uint32> decode(const rle_image_t &img)
{
	// Everything starts out clear, so the loop below only has to write the visible runs.
	std::vector<uint32> out((size_t)img.w * img.h, T);
	size_t i = 0;
	for(int r = 0; r < img.h; r++) {
		int col = 0;
		bool first = true;
		while(true) {
			EXPECT_LT(i, img.data.size());
			// The expectation above only reports, so this return is what keeps a damaged row from
			// being read past its end.
			if(i >= img.data.size()) {
				return out;
			}
			const uint16 clear = img.data[i++];
			// A zero count closes the row only after the first pair, because a row that begins
			// with a visible pixel also begins with zero, as in { 0, 3, 1, 2, 3, 0 }.
			if(clear == 0 && !first) {
				break;
			}
			// The word 0x8000 means no clear pixels without closing the row. It stands between two
			// runs that touch, where a plain zero would be taken for the end.
			col += clear & 0x7FFF;
			first = false;
			const uint16 run = img.data[i++];
			// The high bit of the run word marks a translucent run. All its pixels must be
			// translucent, and an unmarked run must hold none.
			const bool alpha = (run & 0x8000) != 0;
			for(int k = 0; k < (run & 0x7FFF); k++) {
				const uint16 p = img.data[i++];
				EXPECT_EQ(p >= RLE_FIRST_TRANSLUCENT, alpha);
				EXPECT_LT(col, img.w);
				if(col < img.w) {
					out[(size_t)r * img.w + col] = p;
				}
				col++;
			}
		}
	}
	// Words left over after the last row would mean that the encoder wrote more than the box
	// needs.
	EXPECT_EQ(i, img.data.size());
	return out;
}

} // namespace


TEST(RleImage, RowsEncodeAsClearCountsAndRuns)
{
	struct { const char *what; std::vector<uint32> row; std::vector<uint16> words; } cases[] = {
		{ "opaque", { 1, 2, 3 }, { 0, 3, 1, 2, 3, 0 } },
		{ "gap", { 1, T, T, 2 }, { 0, 1, 1, 2, 1, 2, 0 } },
		{ "company colours are opaque", { 0x8000, 0x801F }, { 0, 2, 0x8000, 0x801F, 0 } },
		{ "translucent", { 0x8020, 0xFFE0 }, { 0, 0x8002, 0x8020, 0xFFE0, 0 } },
		{ "opaque then translucent", { 5, 0x9000, 0x9001, 6 }, { 0, 1, 5, 0x8000, 0x8002, 0x9000, 0x9001, 0x8000, 1, 6, 0 } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const rle_image_t img = rle_encode(c.row, (int)c.row.size(), 1, false);
		EXPECT_EQ(img.data, c.words);
		EXPECT_EQ(decode(img), c.row);
	}

	// Without trimming, leading clear pixels are counted and trailing ones
	// dropped; a row without pixels is its width, an empty run and the end.
	const rle_image_t img = rle_encode({ T, 7, T, T, T, T }, 3, 2, false);
	// The first row gives 1 clear, 1 visible, the pixel 7 and the end; the second gives 3 clear,
	// an empty run and the end.
	EXPECT_EQ(img.data, (std::vector<uint16>{ 1, 1, 7, 0, 3, 0, 0 }));
	EXPECT_EQ(img.w, 3);
	EXPECT_EQ(img.h, 2);
}

TEST(RleImage, TrimmingCutsToTheVisibleBox)
{
	const std::vector<uint32> picture = {
		T, T, T, T, T,
		T, T, 4, T, T,
		T, T, T, T, T,
		T, 5, T, 6, T,
		T, T, T, T, T,
	};
	const rle_image_t img = rle_encode(picture, 5, 5);
	EXPECT_EQ(img.x, 1);
	EXPECT_EQ(img.y, 1);
	EXPECT_EQ(img.w, 3);
	EXPECT_EQ(img.h, 3);
	// Columns count from the box's left edge, so the 4 in picture column 2 has one clear pixel
	// before it. The empty middle row lies inside the box and is kept as 3, 0, 0.
	EXPECT_EQ(img.data, (std::vector<uint16>{ 1, 1, 4, 0, 3, 0, 0, 0, 1, 5, 1, 1, 6, 0 }));

	const rle_image_t empty = rle_encode(std::vector<uint32>(12, T), 4, 3);
	EXPECT_EQ(empty.h, 0);
	EXPECT_TRUE(empty.data.empty());

	// A bad size gives an empty image.
	EXPECT_EQ(rle_encode({ 1, 2 }, 2, 2).h, 0);
	EXPECT_EQ(rle_encode({}, 0, 0).h, 0);
}

TEST(RleImage, OpaqueSquareHasTheTextureLayout)
{
	const int n = 4;
	std::vector<uint32> square(n * n);
	for(int i = 0; i < n * n; i++) {
		square[i] = (uint32)(i + 1);
	}
	const rle_image_t img = rle_encode(square, n, n, false);
	// Each row takes n + 3 words: a zero clear count, the run length, n pixels and the closing
	// zero. With n = 4, row 2 starts at word 14 and its first pixel, 9, is word 16.
	ASSERT_EQ(img.data.size(), (size_t)n * (n + 3));
	for(int r = 0; r < n; r++) {
		SCOPED_TRACE(r);
		EXPECT_EQ(img.data[r * (n + 3)], 0);
		EXPECT_EQ(img.data[r * (n + 3) + 1], n);
		EXPECT_EQ(img.data[r * (n + 3) + 2], r * n + 1);
		EXPECT_EQ(img.data[r * (n + 3) + n + 2], 0);
	}
}

TEST(RleImage, RandomPicturesDecodeToThemselves)
{
	// The fixed seed gives the same pictures on every run, so a failure can be repeated.
	std::mt19937 gen(1234);
	auto rnd = [&](uint32 max) { return (uint32)(gen() % max); };
	for(int round = 0; round < 50; round++) {
		const int w = 1 + (int)rnd(40), h = 1 + (int)rnd(10);
		std::vector<uint32> pic((size_t)w * h);
		for(uint32 &p : pic) {
			const uint32 kind = rnd(3);
			// Clear, opaque and translucent pixels are about equally likely, so runs often touch.
			// Opaque values go up to 0x801F, translucent ones from 0x8020 to 0xFFFF.
			p = kind == 0 ? T : kind == 1 ? rnd(0x8020) : 0x8020 + rnd(0x7FE0);
		}
		SCOPED_TRACE(testing::Message() << w << "x" << h);
		const rle_image_t full = rle_encode(pic, w, h, false);
		EXPECT_EQ(decode(full), pic);

		const rle_image_t cut = rle_encode(pic, w, h);
		const std::vector<uint32> box = decode(cut);
		for(int r = 0; r < h; r++) {
			for(int c = 0; c < w; c++) {
				// Pixels outside the trimmed box count as clear, so cutting off a visible one
				// fails the comparison. For a wholly clear picture no position is inside and the
				// empty box is never indexed.
				const bool inside = r >= cut.y && r < cut.y + cut.h && c >= cut.x && c < cut.x + cut.w;
				const uint32 got = inside ? box[(size_t)(r - cut.y) * cut.w + (c - cut.x)] : T;
				ASSERT_EQ(got, pic[(size_t)r * w + c]) << r << "," << c;
			}
		}
	}
}
