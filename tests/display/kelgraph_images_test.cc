/*
 * Checks the image table: which run-length data is accepted and numbered, how images are rescaled
 * for a zoom step and how company copies are recoloured. Registration only stores and marks an
 * image; rezoom_img brings its data to the current step and recode_img then builds the copy of one
 * slot from that data, so the tests call them in this order. Zoom and night level changes and new
 * company schemes set marks again, which are read here from the flags and recode_mask. Table,
 * zoom, colours and thread count are global and restored after a test.
 */
#include "display/kelgraph_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "dataobj/environment.h"
#include "descriptor/image.h"
#include "display/kelgraph.h"
#include "kelsys_s2.h"
#include "support/display_fixture.h"
#include "support/rle_test_image.h"

namespace {

const uint32 CL = PIX_CLEAR;

constexpr uint16 rgb(int r, int g, int b)
{
	return (uint16)((r << 10) | (g << 5) | b);
}


picture_t pic(int w, int h, std::vector<uint32> px)
{
	picture_t p;
	p.w = w;
	p.h = h;
	p.px = std::move(px);
	return p;
}


// Every test starts at 1:1 with a tile width of 16 and daylight colours,
// and frees the images it registered.
class ImageRegistry : public ::testing::Test
{
protected:
	void SetUp() override
	{
		first = get_image_count();
		// The base width comes before the zoom step, because a step whose tiles would be 4 pixels
		// or less is refused.
		old_base = display_set_base_raster_width(16);
		testing::internal::CaptureStderr();
		set_zoom_factor(3);
		testing::internal::GetCapturedStderr();
		old_threads = env_t::num_threads;
		display_init_colors();
	}

	void TearDown() override
	{
		// Records are dropped before their image_t objects are destroyed, since base_data points
		// into those objects.
		display_free_all_images_above(first);
		for(image_t *img : owned) {
			image_t::destroy(img);
		}
		testing::internal::CaptureStderr();
		set_zoom_factor(3);
		testing::internal::GetCapturedStderr();
		display_set_base_raster_width(old_base);
		env_t::num_threads = old_threads;
		display_init_colors();
	}

	image_t *make(const std::vector<uint16> &data, sint16 x, sint16 y, sint16 w, sint16 h, bool zoomable = true)
	{
		// Only builds the object and records it for TearDown; add_raw also registers it. Tests
		// that expect a refusal can thus look at the object afterwards.
		image_t *img = make_test_image(data, x, y, w, h, zoomable);
		owned.push_back(img);
		return img;
	}

	image_id add_raw(const std::vector<uint16> &data, sint16 x, sint16 y, sint16 w, sint16 h, bool zoomable = true)
	{
		image_t *img = make(data, x, y, w, h, zoomable);
		register_image(img);
		return img->imageid;
	}

	image_id add(const picture_t &p, sint16 x = 0, sint16 y = 0, bool zoomable = true)
	{
		// Takes the size from the picture, so data and geometry agree; add_raw is the way to pass
		// data that contradicts its size.
		return add_raw(rle_encode_rows(p), x, y, (sint16)p.w, (sint16)p.h, zoomable);
	}

	static const uint16 *current_data(image_id n)
	{
		// zoom_data is null while the image is shown unscaled, and then the base data is the
		// current data.
		return images[n].zoom_data ? images[n].zoom_data : images[n].base_data;
	}

	// The current data of an image (zoomed or base) as a picture.
	static picture_t current(image_id n)
	{
		return decode(current_data(n), images[n].len, images[n].w, images[n].h);
	}

	static picture_t copy_of(image_id n, int slot)
	{
		// The check is not fatal, as the function has to return a picture; an empty one is
		// returned so that a null copy is not decoded.
		EXPECT_NE(images[n].player_data[slot], nullptr);
		if(images[n].player_data[slot] == nullptr) {
			return picture_t();
		}
		// Recolouring swaps pixel words and leaves gaps and counts in place, so a copy has the
		// length and size of the current data.
		return decode(images[n].player_data[slot], images[n].len, images[n].w, images[n].h);
	}

	static picture_t decode(const uint16 *data, size_t words, int w, int h)
	{
		picture_t p;
		std::string error;
		EXPECT_TRUE(rle_decode_rows(data, words, w, h, p, nullptr, &error)) << error;
		return p;
	}

	std::vector<image_t *> owned;
	image_id first = 0;
	sint16 old_base = 16;
	uint8 old_threads = 4;
};


// --- registration ----------------------------------------------------------

TEST_F(ImageRegistry, RegistrationNumbersImagesInOrderAndKeepsTheirGeometry)
{
	const image_id a = add(pic(2, 1, { rgb(1, 2, 3), CL }), 5, -7, false);
	const image_id b = add(pic(1, 2, { rgb(1, 2, 3), rgb(3, 2, 1) }), -2, 3, true);
	EXPECT_EQ(a, first);
	EXPECT_EQ(b, first + 1);
	EXPECT_EQ(get_image_count(), first + 2);

	sint16 x = 0, y = 0, w = 0, h = 0;
	display_get_image_offset(a, &x, &y, &w, &h);
	EXPECT_EQ(x, 5);
	EXPECT_EQ(y, -7);
	EXPECT_EQ(w, 2);
	EXPECT_EQ(h, 1);
	display_get_base_image_offset(b, &x, &y, &w, &h);
	EXPECT_EQ(x, -2);
	EXPECT_EQ(y, 3);
	EXPECT_EQ(w, 1);
	EXPECT_EQ(h, 2);

	// A new image starts with the rescale mark and with all 16 bits of recode_mask set, one per
	// company slot, so nothing is taken as ready before its first use.
	EXPECT_EQ(images[a].flags, IMG_FLAG_REZOOM);
	EXPECT_EQ(images[b].flags, IMG_FLAG_REZOOM | IMG_FLAG_ZOOMABLE);
	EXPECT_EQ(images[b].recode_mask, 0xFFFF);
	// The same pointer, not a copy: the image_t has to outlive its record.
	EXPECT_EQ(images[b].base_data, owned[1]->get_data());

	// Numbers beyond the table leave the outputs alone.
	x = y = w = h = 99;
	display_get_image_offset(NO_IMAGE, &x, &y, &w, &h);
	// first + 2 equals the image count and is thus the first number without a record.
	display_get_base_image_offset(first + 2, &x, &y, &w, &h);
	EXPECT_EQ(x + y + w + h, 4 * 99);
}


TEST_F(ImageRegistry, ImagesWithoutDataOrRowsGetNoNumber)
{
	image_t *no_data = make({}, 0, 0, 4, 4);
	image_t *no_rows = make({ 0, 1, 5, 0 }, 0, 0, 1, 0);
	testing::internal::CaptureStderr();
	register_image(no_data);
	register_image(no_rows);
	const std::string err = testing::internal::GetCapturedStderr();
	// The message names the number the image would have received. The refused image does not use
	// it up, so both messages carry the same number.
	const std::string expected = "Warning: ignoring image " + std::to_string(first) + " because of missing data\n";
	EXPECT_EQ(err, expected + expected);
	EXPECT_EQ(no_data->imageid, NO_IMAGE);
	EXPECT_EQ(no_rows->imageid, NO_IMAGE);
	EXPECT_EQ(get_image_count(), first);
}


// One set of run-length data with its geometry. A row is a list of gap, count and pixels, closed
// by a 0 in the place of a gap: { 1, 1, 5, 0 } skips one pixel and draws the word 5. Bit 15 of a
// count marks a run that may hold translucent words, and bit 15 of a gap tells a gap of zero from
// the end of the row.
struct data_case_t
{
	const char *name;
	std::vector<uint16> data;
	sint16 x, w, h;
	bool valid;
	uint8 content;  // company and alpha flags of a valid image
};

// Pak data is outside input: only images every later walk can trust are
// taken.
TEST_F(ImageRegistry, RegistrationValidatesTheRunLengthData)
{
	const uint8 C = IMG_FLAG_COMPANY_COLORS, A = IMG_FLAG_ALPHA;
	// Company words from 0x8000 to 0x800F set the company flag and translucent words from 0x8020
	// to 0xFFE0 the alpha flag. 0xFFE0 is colour number 1054 at level 30: 0x8020 + 1054 * 31 + 30.
	const data_case_t cases[] = {
		{ "plain run", { 0, 2, 1, 2, 0 }, 0, 2, 1, true, 0 },
		{ "gap, then a run", { 1, 1, 5, 0 }, 0, 2, 1, true, 0 },
		{ "runs joined by the separator", { 0, 1, 5, 0x8000, 0x8001, 0x8020, 0 }, 0, 2, 1, true, A },
		{ "clear word with bit 15 and a count", { 0, 1, 5, 0x8001, 1, 6, 0 }, 0, 3, 1, true, 0 },
		{ "row without pixels", { 2, 0, 0 }, 0, 2, 1, true, 0 },
		{ "empty run beyond the width draws nothing", { 0, 1, 5, 9, 0, 0 }, 0, 1, 1, true, 0 },
		{ "alpha run of normal pixels", { 0, 0x8002, 0x8005, 0x1234, 0 }, 0, 2, 1, true, A | C },
		{ "company colours", { 0, 2, 0x8000, 0x800F, 0 }, 0, 2, 1, true, C },
		{ "lights are no company colours", { 0, 2, 0x8010, 0x801F, 0 }, 0, 2, 1, true, 0 },
		{ "highest translucent word", { 0, 0x8001, 0xFFE0, 0 }, 0, 1, 1, true, A },
		{ "words after the last row", { 0, 1, 5, 0, 0xFFFF, 7 }, 0, 1, 1, true, 0 },
		{ "two rows", { 0, 1, 5, 0, 1, 1, 6, 0 }, 0, 2, 2, true, 0 },
		{ "run beyond the width", { 0, 3, 1, 2, 3, 0 }, 0, 2, 1, false, 0 },
		{ "gap pushes a run beyond the width", { 1, 1, 5, 1, 1, 6, 0 }, 0, 2, 1, false, 0 },
		{ "first gap beyond the width", { 3, 1, 5, 0 }, 0, 3, 1, false, 0 },
		{ "row not closed", { 0, 1, 5 }, 0, 1, 1, false, 0 },
		{ "run longer than the data", { 0, 5, 1, 2 }, 0, 5, 1, false, 0 },
		{ "fewer rows than the height", { 0, 1, 5, 0 }, 0, 1, 2, false, 0 },
		{ "translucent word in a normal run", { 0, 1, 0x8020, 0 }, 0, 1, 1, false, 0 },
		{ "word above the highest translucent word", { 0, 0x8001, 0xFFE1, 0 }, 0, 1, 1, false, 0 },
		{ "alpha run: translucent, then normal", { 0, 0x8002, 0x8020, 0x1234, 0 }, 0, 2, 1, false, 0 },
		{ "alpha run: normal, then translucent", { 0, 0x8002, 0x1234, 0x8020, 0 }, 0, 2, 1, false, 0 },
		{ "negative width", { 0, 0, 0 }, 0, -1, 1, false, 0 },
		{ "negative height", { 0, 0, 0 }, 0, 1, -1, false, 0 },
		{ "width beyond the limit", { 0, 0, 0 }, 0, 16384, 1, false, 0 },
		{ "offset beyond the limit", { 0, 1, 5, 0 }, -16384, 1, 1, false, 0 },
	};
	for(const data_case_t &c : cases) {
		SCOPED_TRACE(c.name);
		const image_id before = get_image_count();
		const image_id n = add_raw(c.data, c.x, 0, c.w, c.h);
		if(c.valid) {
			ASSERT_EQ(n, before);
			EXPECT_EQ(images[n].flags, IMG_FLAG_REZOOM | IMG_FLAG_ZOOMABLE | c.content);
			// At registration the length is that of the whole data, including words behind the
			// last row.
			EXPECT_EQ(images[n].len, c.data.size());
		}
		else {
			EXPECT_EQ(n, NO_IMAGE);
			// A refused image must not leave a hole in the numbering.
			EXPECT_EQ(get_image_count(), before);
		}
	}
}


TEST_F(ImageRegistry, FreedNumbersAreGivenAgainAndTheTableKeepsRecordsWhenItGrows)
{
	const std::vector<uint16> data = { 0, 1, 5, 0 };
	std::vector<image_id> ids;
	for(int i = 0; i < 1200; i++) {
		// The varying offset identifies the records, so a table that grew without keeping its
		// contents would show wrong base_x values.
		ids.push_back(add_raw(data, (sint16)(i % 1000), 0, 1, 1));
	}
	for(int i = 0; i < 1200; i++) {
		ASSERT_EQ(ids[i], first + (image_id)i);
		ASSERT_EQ(images[ids[i]].base_x, i % 1000);
	}
	EXPECT_GE(alloc_images, get_image_count());

	display_free_all_images_above(first + 10);
	EXPECT_EQ(get_image_count(), first + 10);
	// Freeing lowers the count and the next image continues from there, so a number kept from
	// before can now mean another image.
	EXPECT_EQ(add_raw(data, 0, 0, 1, 1), first + 10);
}


// --- zoom steps ------------------------------------------------------------

TEST_F(ImageRegistry, ZoomStepsGiveTheTileWidths)
{
	// The widths are 16 times 2/1, 3/2, 4/3, 1/1, 3/4, 5/8, 1/2 and 3/8, cut to whole pixels: 16 *
	// 4 / 3 gives 21. Steps outside 0 to 9 change nothing.
	const struct {
		int step;
		sint16 width;
	} cases[] = {
		{ 0, 32 }, { 1, 24 }, { 2, 21 }, { 3, 16 }, { 4, 12 }, { 5, 10 }, { 6, 8 }, { 7, 6 },
		{ 8, 6 },   // 4 pixels: refused, the step stays
		{ 9, 6 },   // 2 pixels: refused
		{ -1, 6 }, { 10, 6 },
	};
	testing::internal::CaptureStderr();
	for(const auto &c : cases) {
		set_zoom_factor(c.step);
		EXPECT_EQ(tile_raster_width, c.width) << c.step;
	}
	testing::internal::GetCapturedStderr();

	// Returns the previous base width and applies the current step 7 to the new one: 64 * 3 / 8 =
	// 24.
	EXPECT_EQ(display_set_base_raster_width(64), 16);
	EXPECT_EQ(tile_raster_width, 64 * 3 / 8);
}


TEST_F(ImageRegistry, ZoomingInAndOutStopsAtTheEndsAndAtTinyTiles)
{
	testing::internal::CaptureStderr();
	// From 1:1 down: 4-pixel tiles are refused, and the calls keep
	// answering true without a change.
	std::vector<sint16> widths;
	for(int i = 0; i < 6; i++) {
		// Zooming out raises the step number. True only says that the last step was not yet
		// reached, not that the width changed.
		EXPECT_TRUE(zoom_factor_down());
		widths.push_back(tile_raster_width);
	}
	EXPECT_EQ(widths, (std::vector<sint16>{ 12, 10, 8, 6, 6, 6 }));

	display_set_base_raster_width(64);
	// With a base of 64 even step 9 gives 8 pixels and is allowed, so here the real ends of the
	// range can be reached.
	set_zoom_factor(9);
	EXPECT_EQ(tile_raster_width, 8);
	EXPECT_FALSE(zoom_factor_down());
	set_zoom_factor(0);
	EXPECT_FALSE(zoom_factor_up());
	EXPECT_EQ(tile_raster_width, 128);
	EXPECT_TRUE(zoom_factor_down());
	EXPECT_EQ(tile_raster_width, 96);

	// With 2-pixel tiles every step's tiles would be 4 pixels or less.
	display_set_base_raster_width(16);
	set_zoom_factor(3);
	// Step 3 is set while the tiles are still 16 wide; changing the base afterwards is not
	// refused, and that is how 2-pixel tiles come about.
	display_set_base_raster_width(2);
	for(int i = 0; i < 3; i++) {
		// Even 2/1 gives only 4 pixels, so both directions answer true and stay at step 3.
		EXPECT_TRUE(zoom_factor_up());
		EXPECT_TRUE(zoom_factor_down());
	}
	EXPECT_EQ(tile_raster_width, 2);
	set_zoom_factor(0);
	EXPECT_EQ(tile_raster_width, 2);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("set_zoom_factor() : set 1 (3/2)\n"), std::string::npos);
}


TEST_F(ImageRegistry, AZoomChangeMarksOnlyZoomableImages)
{
	const image_id fixed = add(pic(2, 2, { 1, 2, 3, 4 }), 0, 0, false);
	const image_id zoomed = add(pic(2, 2, { 1, 2, 3, 4 }), 0, 0, true);
	// Clears the marks left by registration; otherwise the checks after the zoom change could not
	// tell old marks from new ones.
	rezoom_img(fixed);
	rezoom_img(zoomed);
	EXPECT_EQ(images[fixed].flags & IMG_FLAG_REZOOM, 0);
	EXPECT_EQ(images[zoomed].flags & IMG_FLAG_REZOOM, 0);
	// Unscaled, the current data is the base data, of its walked length.
	EXPECT_EQ(images[zoomed].zoom_data, nullptr);
	// Each row takes a gap, a count, two pixels and the closing 0, which is five words.
	EXPECT_EQ(images[zoomed].len, 2u * 5u);

	testing::internal::CaptureStderr();
	set_zoom_factor(6);
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(images[fixed].flags & IMG_FLAG_REZOOM, 0);
	EXPECT_NE(images[zoomed].flags & IMG_FLAG_REZOOM, 0);

	// The base width alone touches no image.
	rezoom_img(zoomed);
	display_set_base_raster_width(32);
	EXPECT_EQ(images[zoomed].flags & IMG_FLAG_REZOOM, 0);

	sint16 x = 0, y = 0, w = 0, h = 0;
	// Asking for the geometry is enough to get the scaled size: 2 x 2 at 1/2 is 1 x 1, although
	// rezoom_img ran before the base width changed and not after.
	display_get_image_offset(zoomed, &x, &y, &w, &h);
	EXPECT_EQ(w, 1);
	EXPECT_EQ(h, 1);
	display_get_image_offset(fixed, &x, &y, &w, &h);
	EXPECT_EQ(w, 2);
	EXPECT_EQ(h, 2);
}


// --- rescaling -------------------------------------------------------------

struct rezoom_case_t
{
	const char *name;
	picture_t source;
	sint16 x, y;
	int step;
	picture_t expected;
	sint16 expected_x, expected_y;
};


TEST_F(ImageRegistry, RescalingFollowsTheBoxFilterAndTheSmoothedDoubling)
{
	const uint16 a = rgb(4, 0, 0), b = rgb(0, 0, 8), c = rgb(0, 8, 0), k = rgb(0, 0, 0);
	// Two cases by number: at 3/4 the corner sample weighs 9 of 16, so a red of 16 becomes 9. At
	// offset -3 and 1/2 the new offset is -3 / 2 = -1, rounded towards zero, so the first output
	// pixel averages the columns at -2 and -1: green 4 and blue 6 become 2 and 3.
	const rezoom_case_t cases[] = {
		// 3/4: the image grows to 4 x 4; sample weights 3:1 at the left
		// and top, the padding beyond the image transparent.
		{ "3 x 2 at 3/4",
		  pic(3, 2, { rgb(16, 0, 16), k, rgb(0, 0, 8), k, k, rgb(0, 0, 8) }), 0, 0, 4,
		  pic(3, 3, { rgb(9, 0, 9), rgb(0, 0, 4), rgb(0, 0, 8),
		              k, rgb(0, 0, 4), rgb(0, 0, 8),
		              CL, CL, CL }), 0, 0 },
		{ "the first special pixel of a block decides",
		  pic(2, 2, { rgb(1, 1, 1), 0x8003, 0x8007, rgb(9, 9, 9) }), 0, 0, 6,
		  pic(1, 1, { 0x8003 }), 0, 0 },
		{ "transparent samples are skipped",
		  pic(2, 2, { rgb(10, 20, 30), CL, CL, rgb(20, 10, 0) }), 0, 0, 6,
		  pic(1, 1, { rgb(15, 15, 15) }), 0, 0 },
		{ "translucent words are kept",
		  pic(4, 2, { rgb(2, 2, 2), rgb(2, 2, 2), 0x8084, CL, rgb(2, 2, 2), rgb(2, 2, 2), CL, rgb(5, 5, 5) }), 0, 0, 6,
		  pic(2, 1, { rgb(2, 2, 2), 0x8084 }), 0, 0 },
		{ "an all-transparent block",
		  pic(4, 2, { a, CL, CL, CL, CL, CL, CL, CL }), 0, 0, 6,
		  pic(2, 1, { a, CL }), 0, 0 },
		{ "1 x 1 at 3/2: the padding stays transparent",
		  pic(1, 1, { a }), 0, 0, 1,
		  pic(3, 3, { a, a, CL, a, a, CL, CL, CL, CL }), 0, 0 },
		{ "3 x 1 at 4/3",
		  pic(3, 1, { rgb(3, 0, 0), rgb(0, 3, 0), rgb(0, 0, 3) }), 0, 0, 2,
		  pic(4, 4, { rgb(3, 0, 0), rgb(1, 2, 0), rgb(0, 2, 1), rgb(0, 0, 3),
		              rgb(3, 0, 0), rgb(1, 2, 0), rgb(0, 2, 1), rgb(0, 0, 3),
		              CL, CL, CL, CL, CL, CL, CL, CL }), 0, 0 },
		// An odd offset shifts the sampling grid with the tile origin.
		{ "positive horizontal phase",
		  pic(3, 2, { rgb(2, 0, 0), rgb(0, 4, 0), rgb(0, 0, 6), CL, CL, CL }), 1, 0, 6,
		  pic(2, 1, { rgb(2, 0, 0), rgb(0, 2, 3) }), 0, 0 },
		{ "negative horizontal phase",
		  pic(3, 2, { rgb(2, 0, 0), rgb(0, 4, 0), rgb(0, 0, 6), CL, CL, CL }), -3, 0, 6,
		  pic(2, 1, { rgb(0, 2, 3), CL }), -1, 0 },
		{ "positive vertical phase",
		  pic(2, 3, { rgb(2, 0, 0), CL, rgb(0, 4, 0), CL, rgb(0, 0, 6), CL }), 0, 1, 6,
		  pic(1, 2, { rgb(2, 0, 0), rgb(0, 2, 3) }), 0, 0 },
		{ "7 pixels at 1/8 draw nothing",
		  pic(7, 1, { a, a, a, a, a, a, a }), 10, 0, 9,
		  pic(0, 0, {}), 1, 0 },
		// 200 %: the outer rows and columns double the image's edges; inside,
		// each output pixel looks at the 2 x 2 block of its side.
		{ "200 %: a missing inner corner is filled",
		  pic(2, 2, { CL, a, b, c }), 0, 0, 0,
		  pic(4, 4, { CL, CL, a, a,
		              CL, rgb(2, 0, 4), a, a,
		              b, b, c, c,
		              b, b, c, c }), 0, 0 },
		{ "200 %: a diagonal pair stays apart",
		  pic(2, 2, { a, CL, CL, c }), 3, -2, 0,
		  pic(4, 4, { a, a, CL, CL,
		              a, a, CL, CL,
		              CL, CL, c, c,
		              CL, CL, c, c }), 6, -4 },
		{ "200 %: a special pixel wins the filled corner",
		  pic(2, 2, { CL, 0x8001, b, c }), 0, 0, 0,
		  pic(4, 4, { CL, CL, 0x8001, 0x8001,
		              CL, 0x8001, 0x8001, 0x8001,
		              b, b, c, c,
		              b, b, c, c }), 0, 0 },
		{ "200 %: a lone pixel keeps one output pixel",
		  pic(3, 3, { CL, CL, CL, CL, a, CL, CL, CL, CL }), 0, 0, 0,
		  pic(6, 6, { CL, CL, CL, CL, CL, CL,
		              CL, CL, CL, CL, CL, CL,
		              CL, CL, CL, CL, CL, CL,
		              CL, CL, CL, a, CL, CL,
		              CL, CL, CL, CL, CL, CL,
		              CL, CL, CL, CL, CL, CL }), 0, 0 },
	};
	display_set_base_raster_width(64);  // every step allowed
	testing::internal::CaptureStderr();
	for(const rezoom_case_t &t : cases) {
		SCOPED_TRACE(t.name);
		// Goes back to 1:1 first, so that an image is added at the unscaled step and then sees a
		// real zoom change.
		set_zoom_factor(3);
		const image_id n = add(t.source, t.x, t.y);
		ASSERT_NE(n, NO_IMAGE);
		set_zoom_factor(t.step);
		rezoom_img(n);
		sint16 x = 0, y = 0, w = 0, h = 0;
		display_get_image_offset(n, &x, &y, &w, &h);
		EXPECT_EQ(x, t.expected_x);
		EXPECT_EQ(y, t.expected_y);
		EXPECT_EQ(w, t.expected.w);
		EXPECT_EQ(h, t.expected.h);
		// Decoding also checks the encoding of the result, as the run-length walk has to end
		// properly at the stored size.
		const picture_t got = current(n);
		EXPECT_EQ(got, t.expected) << "got " << describe(got) << "expected " << describe(t.expected);
		if(t.expected.h > 0) {
			// The result is data the registry would take again.
			const image_id again = add_raw(std::vector<uint16>(images[n].zoom_data, images[n].zoom_data + images[n].len), x, y, w, h);
			EXPECT_NE(again, NO_IMAGE);
		}
	}
	testing::internal::GetCapturedStderr();
}


TEST_F(ImageRegistry, RescaledRowsAreEncodedWithSeparatorsAndEmptyRows)
{
	testing::internal::CaptureStderr();
	const uint16 g = rgb(2, 2, 2);
	// At 1/2: row 0 gives a colour directly followed by a translucent
	// pixel; row 1 a translucent pixel directly followed by a colour, then
	// a gap and a special word; row 2 is empty.
	const image_id n = add(pic(8, 6, { g, g, 0x8084, CL, CL, CL, CL, CL,
	                                   g, g, CL, CL, CL, CL, CL, CL,
	                                   0x9000, CL, g, CL, CL, CL, CL, CL,
	                                   CL, CL, CL, CL, CL, CL, CL, 0x8001,
	                                   CL, CL, CL, CL, CL, CL, CL, CL,
	                                   CL, CL, CL, CL, CL, CL, CL, CL }));
	set_zoom_factor(6);
	rezoom_img(n);
	testing::internal::GetCapturedStderr();
	// In row 0 the word 0x8000 is a gap of zero between two kinds of run, and 0x8001 counts one
	// translucent pixel. In row 1 the last 0x8001 is a pixel, a company shade below 0x8020, and so
	// stands in a normal run. The empty row is a gap of 4, a count of 0 and the closing 0.
	const std::vector<uint16> expected = {
		0, 1, g, 0x8000, 0x8001, 0x8084, 0,
		0, 0x8001, 0x9000, 0x8000, 1, g, 1, 1, 0x8001, 0,
		4, 0, 0,
	};
	ASSERT_NE(images[n].zoom_data, nullptr);
	EXPECT_EQ(std::vector<uint16>(images[n].zoom_data, images[n].zoom_data + images[n].len), expected);
}


// Rows that alternate normal and translucent pixels cost about three words
// per pixel; at 200 % the encoded data must still fit its buffer.
TEST_F(ImageRegistry, AlternatingPixelsAtTheLargestStepsFitTheEncoder)
{
	testing::internal::CaptureStderr();
	const int size = 41;
	picture_t p = pic(size, size, std::vector<uint32>((size_t)size * size));
	for(int r = 0; r < size; r++) {
		for(int c = 0; c < size; c++) {
			// A chessboard of both kinds forces a new run at every pixel: separator, count and
			// pixel word.
			p.px[(size_t)r * size + c] = ((r + c) & 1) ? 0x8020 + (uint32)c : rgb(c % 32, r % 32, 3);
		}
	}
	const image_id n = add(p);
	for(int step : { 0, 1, 2 }) {
		SCOPED_TRACE(step);
		set_zoom_factor(step);
		rezoom_img(n);
		ASSERT_NE(images[n].zoom_data, nullptr);
		const picture_t got = current(n);
		EXPECT_EQ(got.w, images[n].w);
		if(step == 0) {
			// More than 1.5 words per pixel and row plus 3 words per row.
			EXPECT_GT(images[n].len, (uint32)(images[n].h * (images[n].w * 3 / 2 + 3)));
		}
	}
	testing::internal::GetCapturedStderr();
}


TEST_F(ImageRegistry, FittingToAWidthPicksTheLargestStepThatFits)
{
	// From a width of 32 the steps give 64, 48, 42, 24, 20, 16, 12, 8 and 4 besides 32 itself. A
	// limit of 63 therefore picks 48, and a limit of 3 is below the smallest.
	const struct {
		sint16 base_w;
		sint16 width;
		sint16 expected_w;
	} cases[] = {
		{ 32, 64, 64 },   // 2/1
		{ 32, 63, 48 },   // 3/2
		{ 32, 24, 24 },   // 3/4
		{ 32, 20, 20 },   // 5/8
		{ 32, 5, 4 },     // 1/8
		{ 32, 3, 32 },    // nothing fits: unchanged
		{ 32, 32, 32 },   // already that wide
	};
	const std::vector<uint16> row = { 0, 1, 5, 0 };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.width);
		std::vector<uint16> data;
		// Eight rows make the image high enough to keep a row at 1/8.
		for(int i = 0; i < 8; i++) {
			data.insert(data.end(), row.begin(), row.end());
		}
		const image_id n = add_raw(data, 0, 0, c.base_w, 8, false);
		// Clears the rescale mark first, so that the flags checked after fitting are those that
		// fitting itself leaves.
		rezoom_img(n);
		display_fit_img_to_width(n, c.width);
		EXPECT_EQ(images[n].w, c.expected_w);
		EXPECT_EQ(images[n].flags & (IMG_FLAG_ZOOMABLE | IMG_FLAG_REZOOM), 0);
	}
	// Fitting one image must not move the zoom of the map.
	EXPECT_EQ(tile_raster_width, 16);

	// A fitted image keeps its size through zoom changes unless it follows
	// the zoom anyway.
	const image_id n = add_raw(row, 0, 0, 32, 1, false);
	// The image was registered as not zoomable, so the zoom change does not mark it and rezoom_img
	// has nothing to redo.
	display_fit_img_to_width(n, 24);
	testing::internal::CaptureStderr();
	set_zoom_factor(6);
	testing::internal::GetCapturedStderr();
	rezoom_img(n);
	EXPECT_EQ(images[n].w, 24);
}


// --- recolouring -----------------------------------------------------------

TEST_F(ImageRegistry, CompaniesGetTheirOwnRecolouredCopies)
{
	display_set_player_color_scheme(1, 48, 64);
	display_set_player_color_scheme(2, 16, 40);
	// Company shades, a colour and a light; then translucent pixels: shade
	// 2 of the first range at level 10, colour code 9 at level 5, shade 1
	// of the second range at level 0.
	const image_id n = add(pic(7, 1, { 0x8000, 0x800F, 0x7FFF, 0x8010, 0x8068, 0x84FD, 0x8137 }));
	rezoom_img(n);
	recode_img(n, 1);
	recode_img(n, 2);
	// Making a copy clears the bit of its slot: 1 and 2 are bits 0x2 and 0x4.
	EXPECT_EQ(images[n].recode_mask, 0xFFFF & ~0x6);

	const uint16 white = get_system_color(248, 248, 248);
	const uint16 light = get_system_color(0x57, 0x65, 0x6F);
	// Normal pixels, the light included, become screen colours. Translucent shades stay
	// translucent words but now name a colour code: 0x8C08 is number 98, code 67, still at level
	// 10. A word that already holds a colour code is kept.
	EXPECT_EQ(copy_of(n, 1), pic(7, 1, { get_system_color(0x00, 0x56, 0x4E), get_system_color(0xE3, 0x8F, 0x00), white, light,
	                                     0x8C08, 0x84FD, 0xA5C9 }));
	EXPECT_EQ(copy_of(n, 2), pic(7, 1, { get_system_color(0x11, 0x37, 0x85), get_system_color(0x79, 0xCF, 0x34), white, light,
	                                     0x98DE, 0x84FD, 0x9839 }));
	// Copies are made only for the slots asked for.
	EXPECT_EQ(images[n].player_data[0], nullptr);

	// Out-of-range slots are slot 0.
	recode_img(n, -3);
	EXPECT_NE(images[n].player_data[0], nullptr);
}


TEST_F(ImageRegistry, CopiesAreRedoneAfterANightLevelOrASchemeChange)
{
	const image_id n = add(pic(2, 1, { 0x8000, 0x7FFF }));
	rezoom_img(n);
	recode_img(n, 3);
	EXPECT_EQ(images[n].recode_mask & 0x8, 0);

	display_day_night_shift(2);
	EXPECT_EQ(images[n].recode_mask, 0xFFFF);
	recode_img(n, 3);
	// White at level 2, so the old copy was replaced and not merely marked.
	EXPECT_EQ(copy_of(n, 3).at(1, 0), get_system_color(139, 139, 170));

	// The same scheme again marks nothing; a new one marks every image.
	recode_img(n, 0);
	const uint16 before = images[n].recode_mask;
	display_set_player_color_scheme(3, player_offsets[3][0], player_offsets[3][1]);
	EXPECT_EQ(images[n].recode_mask, before);
	display_set_player_color_scheme(3, 200, 8);
	EXPECT_EQ(images[n].recode_mask, 0xFFFF);
	recode_img(n, 3);
	EXPECT_EQ(copy_of(n, 3).at(0, 0), specialcolormap_day_night[200]);
	display_day_night_shift(0);
}


TEST_F(ImageRegistry, RecolouringUsesTheScaledData)
{
	testing::internal::CaptureStderr();
	const image_id n = add(pic(2, 2, { 0x8000, 0x8000, 0x8000, 0x8000 }));
	set_zoom_factor(0);
	rezoom_img(n);
	recode_img(n, 0);
	testing::internal::GetCapturedStderr();
	const uint16 shade = specialcolormap_day_night[player_offsets[0][0]];
	// Four pixels at 200 % must give sixteen; a copy made from the base data would hold only the
	// four.
	EXPECT_EQ(copy_of(n, 0), pic(4, 4, std::vector<uint32>(16, shade)));
}


// Calls both recolouring routines directly on one encoded row, so no display or registered image
// is needed. They read the shared night map, and the test saves the two entries it overwrites
// because no fixture restores them.
TEST(RecodeRoutines, ColourCodesFollowTheScreenFormat)
{
	// One row: a normal pixel and the translucent shade 5 of the first range
	// at level 3.
	const uint16 row[] = { 1, 1, 0x0042, 0x8000, 0x8001, 0x8020 + 5 * 31 + 3, 0 };
	uint16 out[lengthof(row)] = {};
	const system_color_t saved_shade = rgbmap_day_night[0x8005];
	const system_color_t saved_pixel = rgbmap_day_night[0x0042];
	rgbmap_day_night[0x0042] = 0x1357;

	// Red 7 (of 31), green 40 (of 63), blue 20 as RGB565: code 1, 10, 5.
	rgbmap_day_night[0x8005] = (7 << 11) | (40 << 5) | 20;
	recode_img_src_target_16(1, row, out);
	EXPECT_EQ(out[2], 0x1357);
	EXPECT_EQ(out[5], 0x8020 + ((1 << 7 | 10 << 3 | 5) + 31) * 31 + 3);

	// Red 7, green 20, blue 20 as RGB555: the same code.
	rgbmap_day_night[0x8005] = (7 << 10) | (20 << 5) | 20;
	recode_img_src_target_15(1, row, out);
	EXPECT_EQ(out[5], 0x8020 + ((1 << 7 | 10 << 3 | 5) + 31) * 31 + 3);
	// Gap, counts and separator must pass through unchanged, even 0x8001, which would be a company
	// shade if it were taken for a pixel.
	const uint16 kept[] = { 1, 1, 0x1357, 0x8000, 0x8001 };
	EXPECT_TRUE(std::equal(kept, kept + 5, out));
	EXPECT_EQ(out[6], 0);

	rgbmap_day_night[0x8005] = saved_shade;
	rgbmap_day_night[0x0042] = saved_pixel;
}


// Drawing threads rescale and recolour on demand; the results equal a
// serial run and no image is rescaled twice at once.
TEST_F(ImageRegistry, ThreadsRescaleAndRecolourTheSameImagesSafely)
{
	testing::internal::CaptureStderr();
	std::vector<image_id> ids;
	for(int i = 0; i < 30; i++) {
		picture_t p = pic(9, 7, std::vector<uint32>(63));
		for(int k = 0; k < 63; k++) {
			// Mixes gaps, company shades and plain colours, and lets i shift the gaps, so that an
			// image mistaken for another one gives a different picture.
			p.px[k] = (k + i) % 5 == 0 ? CL : (k % 7 == 0 ? 0x8000 + (uint32)(k % 16) : rgb(k % 32, i, 5));
		}
		ids.push_back(add(p, (sint16)i, (sint16)-i));
	}
	for(uint8 threads : { 1, 3, 12 }) {
		env_t::num_threads = threads;
		// The serial pass gives the reference: 200 % for the run with 3 threads, 5/8 for the
		// others.
		set_zoom_factor(threads == 3 ? 0 : 5);
		std::vector<picture_t> serial;
		for(image_id n : ids) {
			rezoom_img(n);
			recode_img(n, 2);
			serial.push_back(copy_of(n, 2));
		}
		// Going to another step and back marks the images again; without it the workers would find
		// them already scaled and nothing would be put to the test.
		set_zoom_factor(threads == 3 ? 1 : 6);
		set_zoom_factor(threads == 3 ? 0 : 5);
		std::vector<std::thread> workers;
		// Twelve workers run whatever num_threads is set to, so more threads than configured also
		// compete for the images.
		for(int t = 0; t < 12; t++) {
			workers.emplace_back([&ids, t]() {
				for(size_t i = 0; i < ids.size(); i++) {
					// 7 and 30 share no factor, so each worker visits all 30 images once, and t
					// gives the workers different starting points.
					const image_id n = ids[(i * 7 + (size_t)t) % ids.size()];
					rezoom_img(n);
					// Workers use slots 1 and 2, and several share slot 2, so the same copy is
					// requested at the same time as well as different copies of one image.
					recode_img(n, (sint8)(t % 3 == 0 ? 2 : t % 3));
				}
			});
		}
		for(std::thread &w : workers) {
			// All workers have to finish before the copies are compared, as they write the same
			// records.
			w.join();
		}
		for(size_t i = 0; i < ids.size(); i++) {
			EXPECT_EQ(copy_of(ids[i], 2), serial[i]) << i;
		}
	}
	testing::internal::GetCapturedStderr();
}


// --- with a window ---------------------------------------------------------

class ImageRegistryDisplay : public display_test_t
{
};


TEST_F(ImageRegistryDisplay, MarkingAnImageMarksItsTilesAndShutdownFreesTheImages)
{
	ASSERT_TRUE(open_display(128, 64));
	const std::vector<uint16> data = { 0, 1, 5, 0, 0, 1, 5, 0 };
	// The test owns this object itself, since this fixture keeps no list of images.
	image_t *img = make_test_image(data, 20, 3, 1, 2, false);
	register_image(img);
	ASSERT_NE(img->imageid, NO_IMAGE);

	std::vector<std::vector<int>> rects;
	// The lambda captures nothing so that it can serve as a plain callback; the vector reaches it
	// through ctx.
	auto collect = [](void *ctx, int x, int y, int w, int h) {
		static_cast<std::vector<std::vector<int>> *>(ctx)->push_back({ x, y, w, h });
	};
	display_flush_buffer_to(collect, &rects);  // the start marks everything
	display_flush_buffer_to(collect, &rects);
	// Drops the rectangles of the opening flushes, so that only tiles marked from here on are
	// compared.
	rects.clear();
	display_mark_img_dirty(img->imageid, 10, 10);  // pixels (30, 13)-(30, 14)
	display_mark_img_dirty(NO_IMAGE, 0, 0);
	display_flush_buffer_to(collect, &rects);
	// Column 30 and rows 13 and 14 lie in the 16 x 16 tile at (16, 0), and that whole tile is
	// reported. NO_IMAGE adds nothing.
	EXPECT_EQ(rects, (std::vector<std::vector<int>>{ { 16, 0, 16, 16 } }));

	close_display();
	EXPECT_EQ(get_image_count(), 0u);
	// Closing the display empties the table but leaves the image_t to its owner, so it is
	// destroyed here, after its record is gone.
	image_t::destroy(img);
}

} // namespace
