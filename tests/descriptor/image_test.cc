/*
 * Builds a small 3 x 3 image with numbered pixels, passes it through the copying transforms and
 * compares the pixels that come out. The helpers share one fixed row layout, six words per row, so
 * they write and read pixels by position without decoding the data. Source and copy are separate
 * images, and each test destroys those it holds.
 */
#include "descriptor/image.h"

#include <vector>

#include <gtest/gtest.h>

#include "keltypes.h"

namespace {

// A square opaque 3 x 3 image whose pixels are 1 .. 9 row by row.
image_t *make_square()
{
	// Each row takes six words: 0, the run length 3, three pixels and a closing 0. Pixel c of row
	// r is word r * 6 + 2 + c, so r = 1, c = 2 is word 10 and holds 6.
	image_t *image = image_t::create(3 * 6);
	image->w = image->h = 3;
	uint16 *d = image->get_data();
	for(int r = 0; r < 3; r++) {
		d[r * 6 + 0] = 0;
		d[r * 6 + 1] = 3;
		for(int c = 0; c < 3; c++) {
			d[r * 6 + 2 + c] = (uint16)(r * 3 + c + 1);
		}
		d[r * 6 + 5] = 0;
	}
	return image;
}

// Reads fixed positions and ignores the control words, so it fits only data of at least 18 words
// laid out as in make_square().
std::vector<uint16> pixels(const image_t *image)
{
	std::vector<uint16> px;
	for(int r = 0; r < 3; r++) {
		for(int c = 0; c < 3; c++) {
			px.push_back(image->get_data()[r * 6 + 2 + c]);
		}
	}
	return px;
}

struct transform_case_t
{
	const char *name;
	// A plain function pointer is enough because the lambdas in the table capture nothing.
	image_t *(*apply)(const image_t &);
	std::vector<uint16> expected;
};

TEST(image_transform_test, copies_turn_and_mirror_square_images)
{
	// At 90 the first row is the right column read downwards, 3, 6, 9; at 270 it is the left
	// column read upwards, 7, 4, 1. An angle of 45 moves nothing.
	const transform_case_t cases[] = {
		{ "0", [](const image_t &i) { return i.copy_rotate(0); }, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
		{ "90", [](const image_t &i) { return i.copy_rotate(90); }, { 3, 6, 9, 2, 5, 8, 1, 4, 7 } },
		{ "180", [](const image_t &i) { return i.copy_rotate(180); }, { 9, 8, 7, 6, 5, 4, 3, 2, 1 } },
		{ "270", [](const image_t &i) { return i.copy_rotate(270); }, { 7, 4, 1, 8, 5, 2, 9, 6, 3 } },
		{ "45 copies", [](const image_t &i) { return i.copy_rotate(45); }, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
		{ "flip vertical", [](const image_t &i) { return i.copy_flipvertical(); }, { 7, 8, 9, 4, 5, 6, 1, 2, 3 } },
		{ "flip horizontal", [](const image_t &i) { return i.copy_fliphorizontal(); }, { 3, 2, 1, 6, 5, 4, 9, 8, 7 } },
	};
	image_t *src = make_square();
	// A set id shows that a copy does not inherit it, while zoomable must carry over.
	src->imageid = 17;
	src->zoomable = 1;
	for(const transform_case_t &c : cases) {
		image_t *copy = c.apply(*src);
		EXPECT_EQ(pixels(copy), c.expected) << c.name;
		EXPECT_EQ(copy->imageid, NO_IMAGE) << c.name;
		EXPECT_EQ(copy->zoomable, 1) << c.name;
		EXPECT_EQ(copy->len, src->len) << c.name;
		EXPECT_NE(copy->get_data(), src->get_data()) << c.name;
		image_t::destroy(copy);
	}
	EXPECT_EQ(pixels(src), (std::vector<uint16>{ 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
	image_t::destroy(src);
}

TEST(image_transform_test, data_outside_the_square_layout_is_copied_unchanged)
{
	// Claims 3 x 3 but its rows are not "0, 3, pixels, 0": no pixel moves,
	// and nothing is read beyond the data.
	image_t *src = make_square();
	// Word 6 opens the second row, so the first row still fits the layout and the mismatch appears
	// only further in.
	src->get_data()[6] = 1;
	image_t *copy = src->copy_fliphorizontal();
	EXPECT_EQ(pixels(copy), pixels(src));
	image_t::destroy(copy);
	image_t::destroy(src);
}

TEST(image_transform_test, single_pixel_is_one_empty_row)
{
	image_t *image = image_t::create_single_pixel();
	EXPECT_EQ(image->w, 1);
	EXPECT_EQ(image->h, 1);
	EXPECT_EQ(image->x, 0);
	EXPECT_EQ(image->len, 4u);
	EXPECT_EQ(image->imageid, NO_IMAGE);
	for(uint32 i = 0; i < 4; i++) {
		EXPECT_EQ(image->get_data()[i], 0);
	}
	image_t::destroy(image);
}

} // namespace

namespace {

// Turning is asked only of square tiles at the origin; another image is a
// broken invariant where the internal checks are on, and copied unchanged
// where they are off.
TEST(image_transform_test, turning_an_image_of_another_form)
{
	image_t *src = make_square();
	src->x = 2;
#if !defined(NDEBUG) || defined(KEL_SANITIZE_BUILD)
	// The death test runs the call in a child process, so src is still valid here and is destroyed
	// below.
	EXPECT_DEATH(src->copy_rotate(90), "failed: only square tiles at the origin are turned");
#else
	image_t *copy = src->copy_rotate(90);
	EXPECT_EQ(pixels(copy), pixels(src));
	image_t::destroy(copy);
#endif
	image_t::destroy(src);
}

} // namespace
