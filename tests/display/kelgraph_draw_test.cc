/*
 * Checks how registered images reach the screen buffer: plain, clipped, translucent, blended,
 * masked, aligned and stretched drawing. A test builds a small picture, has the fixture encode and
 * register it, draws it by number and compares pixels, a letter picture or a checksum of the
 * buffer. Dirty tiles and the notes of drawn tiles are checked beside the pixels, since a wrong
 * mark would not show in the buffer. Screen, clip rectangle, clip lines and image table are
 * global, so the fixture sets them up in a fixed order and puts them back afterwards.
 */
#include "display/kelgraph_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "descriptor/image.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_pixels.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/rle_test_image.h"

namespace {

const uint32 CL = PIX_CLEAR;
const system_color_t BG = 0x0000;

// Packs channels of 0 to 31 into a pak word with bit 15 clear, so rgb(31, 0, 0) is 0x7C00. A
// larger channel value would spill into its neighbour.
constexpr uint16 rgb(int r, int g, int b)
{
	return (uint16)((r << 10) | (g << 5) | b);
}

// A translucent pak word of colour number `colour` at level 0..30.
constexpr uint16 translucent(int colour, int level)
{
	return (uint16)(0x8020 + colour * 31 + level);
}

const uint16 A = rgb(31, 0, 0), B = rgb(0, 31, 0), C = rgb(0, 0, 31);


// A 64 x 48 screen in daylight at 1:1, black, nothing marked; frees the
// images it registers.
class ImageDrawing : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(64, 48));
		// Remembers how many images exist after the display has opened, so that TearDown frees
		// only those added by the test.
		first = get_image_count();
		old_base = display_set_base_raster_width(16);
		testing::internal::CaptureStderr();
		// Step 3 is 1:1. The call reports to stderr, which is captured to keep the test output
		// quiet.
		set_zoom_factor(3);
		testing::internal::GetCapturedStderr();
		display_init_colors();
		fb_clear(BG);
		// Opening the display marks the whole screen; without this the dirty tile pictures would
		// show those marks too.
		dirty_forget();
	}

	void TearDown() override
	{
		display_set_clip_wh(0, 0, disp_width, disp_height);
		clear_all_poly_clip(0);
		// The registry goes first: its records point into the data of the image_t objects that the
		// loop below destroys.
		display_free_all_images_above(first);
		for(image_t *img : owned) {
			image_t::destroy(img);
		}
		display_set_base_raster_width(old_base);
		display_test_t::TearDown();
	}

	image_id add(int w, int h, std::vector<uint32> px, sint16 xoff = 0, sint16 yoff = 0)
	{
		// Encodes the rows, registers the image as zoomable and keeps the object in owned, because
		// the registry does not take a copy of the data.
		picture_t p;
		p.w = w;
		p.h = h;
		p.px = std::move(px);
		image_t *img = make_test_image(rle_encode_rows(p), xoff, yoff, (sint16)w, (sint16)h, true);
		owned.push_back(img);
		register_image(img);
		EXPECT_NE(img->imageid, NO_IMAGE);
		return img->imageid;
	}

	static system_color_t screen(uint16 pak)
	{
		// Expected colours come from the map the drawing uses, so the tests hold for whatever
		// colours it contains.
		return rgbmap_day_night[pak];
	}

	std::string pic(int x, int y, int w, int h)
	{
		// Letters follow the order of the list, a for A, b for B and c for C, and the background
		// shows as a dot.
		return fb_picture(x, y, w, h, BG, { screen(A), screen(B), screen(C) });
	}

	std::vector<image_t *> owned;
	image_id first = 0;
	sint16 old_base = 16;
};


TEST_F(ImageDrawing, NormalDrawingIsCutToTheClipRectangleAtUnclippedPositions)
{
	const image_id n = add(4, 4, { A, A, CL, B,
	                               CL, B, B, CL,
	                               C, CL, CL, C,
	                               A, B, C, A }, 1, -1);
	// The image offset (1, -1) moves the corner from (2, 3) to (3, 2), which is column 1, row 1 of
	// the picture taken from (2, 1).
	display_img_aux(n, 2, 3, 0, 0, true, 0);
	const std::string whole = pic(2, 1, 6, 6);
	EXPECT_EQ(whole, "......\n"
	                 ".aa.b.\n"
	                 "..bb..\n"
	                 ".c..c.\n"
	                 ".abca.\n"
	                 "......\n");
	EXPECT_EQ(dirty_tiles(), "#...\n....\n....\n");

	// the top two rows and the left column lie outside the clip rectangle
	struct {
		sint16 cx, cy, cw, ch;
		const char *expected;
	} cases[] = {
		{ 0, 4, 64, 44, "......\n......\n......\n.c..c.\n.abca.\n......\n" },
		{ 4, 0, 3, 64, "......\n..a.b.\n..bb..\n....c.\n..bca.\n......\n" },
		{ 0, 0, 3, 64, "......\n......\n......\n......\n......\n......\n" },
	};
	for(const auto &c : cases) {
		fb_clear(BG);
		display_set_clip_wh(c.cx, c.cy, c.cw, c.ch);
		// The position stays the same while the clip changes, so the kept pixels must appear where
		// the whole image had them and must not shift to the clip's corner.
		display_img_aux(n, 2, 3, 0, 0, false, 0);
		EXPECT_EQ(pic(2, 1, 6, 6), c.expected) << c.cx << "," << c.cy;
	}
}


// An image drawn without marks is noted as drawn over the screen, in the
// tiles it reaches and no others; one the box sink takes is not.
TEST_F(ImageDrawing, ImagesNoteTheTilesTheyDrawOver)
{
	const image_id n = add(4, 4, { A, A, CL, B,
	                               CL, B, B, CL,
	                               C, CL, CL, C,
	                               A, B, C, A });
	std::vector<scr_rect> runs;
	display_clear_drawn();
	display_img_aux(n, 14, 30, 0, 0, false, 0);
	display_drawn_runs(scr_rect(0, 0, 64, 48), runs);
	// Columns 14 .. 17, rows 30 .. 33: two tiles in each of two rows.
	EXPECT_EQ(runs, (std::vector<scr_rect> { scr_rect(0, 16, 32, 16), scr_rect(0, 32, 32, 16) }));

	display_clear_drawn();
	display_set_box_sink([](void *, int, int, int, int) {}, nullptr);
	display_img_aux(n, 14, 30, 0, 0, false, 0);
	// The sink is global; left in place it would take the boxes of the tests that follow.
	display_set_box_sink(nullptr, nullptr);
	// runs still holds the two rectangles from before, so the empty result also shows that the
	// call resets the vector it is given.
	display_drawn_runs(scr_rect(0, 0, 64, 48), runs);
	EXPECT_TRUE(runs.empty());
}


TEST_F(ImageDrawing, ClipLinesCutEveryRow)
{
	const image_id n = add(4, 4, { A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A });
	// a vertical clip line at x = 2 keeping one side
	add_poly_clip(2, 0, 2, 20, 1, 0);
	activate_ribi_clip(1, 0);
	display_img_aux(n, 0, 0, 0, 0, false, 0);
	const std::string with_line = pic(0, 0, 5, 4);
	clear_all_poly_clip(0);
	fb_clear(BG);
	display_img_aux(n, 0, 0, 0, 0, false, 0);
	EXPECT_EQ(pic(0, 0, 5, 4), "aaaa.\naaaa.\naaaa.\naaaa.\n");
	EXPECT_NE(with_line, "aaaa.\naaaa.\naaaa.\naaaa.\n") << "the line cut nothing";
	for(int r = 0; r < 4; r++) {
		// A picture row is five letters and a line break, six characters, so row r starts at r *
		// 6. The test asks for a cut that is the same in all rows and leaves open which side is
		// kept.
		EXPECT_EQ(with_line.substr((size_t)r * 6, 6), with_line.substr(0, 6)) << "every row is cut alike";
	}
	// rezoomed blends do not honour clip lines
	add_poly_clip(2, 0, 2, 20, 1, 0);
	activate_ribi_clip(1, 0);
	fb_clear(BG);
	display_rezoomed_img_blend(n, 0, 0, 0, (3u << TRANSPARENT_SHIFT) | 0xFFFF | OUTLINE_FLAG, 0, false, 0);
	// The two pixels lie on either side of x = 2, so both being painted shows that the line had no
	// effect.
	EXPECT_NE(fb_pixel(0, 0), BG);
	EXPECT_NE(fb_pixel(3, 3), BG);
}


TEST_F(ImageDrawing, TranslucentPixels)
{
	const system_color_t bg = 0x8410;
	const int colour = 40;
	const image_id n = add(3, 1, { translucent(colour, 15), translucent(colour, 29), translucent(colour, 30) });
	fb_clear(bg);
	display_img_aux(n, 0, 0, 0, 0, false, 0);
	// The table holds a quarter of the colour, so twice that plus twice a quarter of the
	// background gives equal halves.
	EXPECT_EQ(fb_pixel(0, 0), (system_color_t)(transparent_map_day_night[colour] * 2 + ((bg >> 2) & 0x39E7) * 2))
	    << "level 15 is half and half";
	const uint8 *c = transparent_map_day_night_rgb + colour * 4;
	// 16, 32 and 16 are the channels of the background 0x8410. Above level 15 the weight is the
	// level plus one, out of 32: level 29 mixes with 30, and a red of 0 becomes 16 + (-480 >> 5) =
	// 1.
	auto mix = [&](int a) {
		const int r = 16 + (((c[0] - 16) * a) >> 5), g = 32 + (((c[1] - 32) * a) >> 5), b = 16 + (((c[2] - 16) * a) >> 5);
		return (system_color_t)((r << 11) | (g << 5) | b);
	};
	EXPECT_EQ(fb_pixel(1, 0), mix(30));
	EXPECT_EQ(fb_pixel(2, 0), mix(31)) << "level 30 keeps 1/32 of the background";
}


TEST_F(ImageDrawing, BlendingAndOutlines)
{
	const system_color_t bg = 0x8410;
	const image_id n = add(3, 1, { A, CL, B });
	// The amount counts quarters of the new colour. With OUTLINE_FLAG the colour in the low 16
	// bits is used for the image's solid pixels; without it the image's own colours are mixed in.
	// Quarters are masked before they are added, so four of them fit: 4 * 7 = 28 stays within a
	// 5-bit channel.
	struct {
		uint32 arg;
		system_color_t left;
	} cases[] = {
		{ (2u << TRANSPARENT_SHIFT), (system_color_t)(((bg >> 1) & 0x7BEF) + ((screen(A) >> 1) & 0x7BEF)) },
		{ (1u << TRANSPARENT_SHIFT), (system_color_t)(3 * ((bg >> 2) & 0x39E7) + ((screen(A) >> 2) & 0x39E7)) },
		{ (3u << TRANSPARENT_SHIFT) | OUTLINE_FLAG | 0x001F, (system_color_t)(((bg >> 2) & 0x39E7) + 3 * ((0x001F >> 2) & 0x39E7)) },
	};
	for(const auto &c : cases) {
		fb_clear(bg);
		display_rezoomed_img_blend(n, 0, 0, 0, c.arg, 0, false, 0);
		EXPECT_EQ(fb_pixel(0, 0), c.left) << std::hex << c.arg;
		EXPECT_EQ(fb_pixel(1, 0), bg) << "clear pixels stay";
	}
	// through the map pointer, and unscaled at 1:1 the same
	fb_clear(bg);
	display_base_img_blend(n, 0, 0, 0, 2u << TRANSPARENT_SHIFT, 0, false, 0);
	EXPECT_EQ(fb_pixel(0, 0), cases[0].left);
}


TEST_F(ImageDrawing, AlphaMasks)
{
	const system_color_t bg = 0x8410;
	const image_id n = add(4, 1, { A, A, A, A });
	const image_id mask = add(4, 1, { rgb(0, 5, 0), rgb(31, 0, 0), rgb(10, 7, 0), rgb(0, 0, 31) });
	fb_clear(bg);
	// The value 1 | 2 selects red and green, whose sum is the weight: rgb(10, 7, 0) gives 17,
	// counted as 18.
	display_rezoomed_img_alpha(n, mask, 1 | 2, 0, 0, 0, 0, 0, false, 0);
	const system_color_t s = screen(A);
	// Red and blue are mixed together and green apart, so that the product of one channel does not
	// run into the next. A weight of 32 would return the source colour exactly.
	auto mix = [&](uint32 a) {
		const uint32 rb = (((s & 0xF81F) * a + (bg & 0xF81F) * (32 - a)) >> 5) & 0xF81F;
		const uint32 g = (((s & 0x07E0) * a + (bg & 0x07E0) * (32 - a)) >> 5) & 0x07E0;
		return (system_color_t)(rb | g);
	};
	EXPECT_EQ(fb_pixel(0, 0), mix(5));
	EXPECT_EQ(fb_pixel(1, 0), s) << "31 in a selected channel copies";
	EXPECT_EQ(fb_pixel(2, 0), mix(18)) << "a sum above 15 counts one more";
	EXPECT_EQ(fb_pixel(3, 0), bg) << "only blue, which is not selected";

	// masks of another size or other runs: the image is drawn without alpha
	const image_id narrow = add(3, 1, { rgb(0, 0, 0), rgb(0, 0, 0), rgb(0, 0, 0) });
	const image_id holes = add(4, 1, { rgb(0, 0, 0), CL, rgb(0, 0, 0), rgb(0, 0, 0) });
	for(image_id bad : { narrow, holes }) {
		fb_clear(bg);
		display_rezoomed_img_alpha(n, bad, 7, 0, 0, 0, 0, 0, false, 0);
		EXPECT_EQ(fb_picture(0, 0, 5, 1, bg, { s }), "aaaa.\n") << bad;
	}
}


TEST_F(ImageDrawing, AlignedImages)
{
	const image_id n = add(2, 2, { A, A, A, A }, 3, 3);
	// The area covers 10 to 31 and the image is 2 x 2. Centred it starts at 10 + (22 - 2) / 2 =
	// 20, at the far edges at 10 + 22 - 2 = 30; in both cases its own offset of 3 is left out.
	struct {
		int align;
		int x, y;  // where the top-left pixel lands
	} cases[] = {
		{ 8 | 2, 20, 20 },  // centred in (10, 10, 22, 22)
		{ 0, 13, 13 },      // own offset from the area's corner
		{ 12 | 3, 30, 30 }, // right and bottom
	};
	for(const auto &c : cases) {
		fb_clear(BG);
		display_img_aligned(n, scr_rect(10, 10, 22, 22), c.align, false);
		EXPECT_EQ(fb_pixel(c.x, c.y), screen(A)) << c.align;
		EXPECT_EQ(fb_pixel(c.x + 1, c.y + 1), screen(A)) << c.align;
		// The neighbours to the left and right must be background, which fixes the horizontal
		// position and not merely some overlap.
		EXPECT_EQ(fb_pixel(c.x - 1, c.y), BG) << c.align;
		EXPECT_EQ(fb_pixel(c.x + 2, c.y + 1), BG) << c.align;
	}
}


TEST_F(ImageDrawing, StretchedFrames)
{
	const image_id tl = add(2, 2, { A, A, A, A }), tm = add(3, 2, { B, B, B, B, B, B }), tr = add(2, 2, { C, C, C, C });
	const image_id ml = add(2, 3, { B, B, B, B, B, B }), mm = add(3, 3, std::vector<uint32>(9, C)), mr = add(2, 3, std::vector<uint32>(6, A));
	// The first index is the column and the second the row, so the first group holds the left
	// pieces from top to bottom.
	const stretch_map_t set = { { tl, ml, tl }, { tm, mm, tm }, { tr, mr, tr } };
	// Width 10 leaves 10 - 2 - 2 = 6 for two middle copies. Height 9 leaves 5, which is one full
	// band of 3 and a second one cut to 2 rows.
	display_img_stretch(set, scr_rect(1, 1, 10, 9));
	EXPECT_EQ(pic(0, 0, 12, 11),
	          "............\n"
	          ".aabbbbbbcc.\n"
	          ".aabbbbbbcc.\n"
	          ".bbccccccaa.\n"
	          ".bbccccccaa.\n"
	          ".bbccccccaa.\n"
	          ".bbccccccaa.\n"
	          ".bbccccccaa.\n"
	          ".aabbbbbbcc.\n"
	          ".aabbbbbbcc.\n"
	          "............\n")
	    << "the last middle row is cut at the bottom row's top";
	EXPECT_EQ(display_get_clip_wh(0).yy, disp_height) << "clip rectangle 0 is restored";
}


// The stretch drawn piece by piece, as every piece was drawn before pieces
// were copied: each row of three left, right, then the middle
// repeated with its last copy cut at the right piece; the top row, the
// bottom row, then the middle rows with the last cut at the bottom row.
void stretch_piece_by_piece(const stretch_map_t &imag, scr_rect area)
{
	auto size_of = [](image_id n) {
		sint16 xoff = 0, yoff = 0, w = 0, h = 0;
		display_get_image_offset(n, &xoff, &yoff, &w, &h);
		return scr_size(w, h);
	};
	// Narrows clip rectangle 0 so that nothing is drawn from end on, runs the drawing and puts the
	// rectangle back. The clamp keeps the result inside the saved rectangle and not below zero:
	// with x 8, width 40 and end 5 the width becomes 0. Calls can nest, since each one restores
	// what it found.
	auto cut = [](bool horizontal, int end, const auto &draw) {
		const clip_rect_t saved = display_get_clip_wh(0);
		if(horizontal) {
			display_set_clip_wh(saved.x, saved.y, (sint16)std::clamp(end - saved.x, 0, (int)saved.w), saved.h);
		}
		else {
			display_set_clip_wh(saved.x, saved.y, saved.w, (sint16)std::clamp(end - saved.y, 0, (int)saved.h));
		}
		draw();
		display_set_clip_wh(saved.x, saved.y, saved.w, saved.h);
	};
	auto row_of = [&](int r, int y) {
		const int left = size_of(imag[0][r]).w, right = size_of(imag[2][r]).w, mid = size_of(imag[1][r]).w;
		display_color_img(imag[0][r], area.x, (sint16)y, 0, false, true, 0);
		display_color_img(imag[2][r], (sint16)(area.x + area.w - right), (sint16)y, 0, false, true, 0);
		const int end = area.x + area.w - right;
		int mx = area.x + left;
		for(; mx + mid <= end; mx += mid) {
			display_color_img(imag[1][r], (sint16)mx, (sint16)y, 0, false, true, 0);
		}
		if(mx < end) {
			cut(true, end, [&] { display_color_img(imag[1][r], (sint16)mx, (sint16)y, 0, false, true, 0); });
		}
	};
	// The heights come from the left column alone, so a shorter piece on the right does not change
	// the spacing of the bands.
	const int th = size_of(imag[0][0]).h, mh = size_of(imag[0][1]).h, bh = size_of(imag[0][2]).h;
	row_of(0, area.y);
	row_of(2, area.y + area.h - bh);
	// This can be negative, for instance 5 - 2 - 4 = -1; then neither the loop nor the cut band
	// runs.
	const int room = area.h - th - bh;
	int done = 0;
	for(; done + mh <= room; done += mh) {
		row_of(1, area.y + th + done);
	}
	if(done < room) {
		cut(false, area.y + th + room, [&] { row_of(1, area.y + th + done); });
	}
}


// A screen of stripes, so that a piece's gap or mix shows what was under it.
void fill_stripes()
{
	for(int y = 0; y < disp_height; y++) {
		for(int x = 0; x < disp_width; x++) {
			// Values from 0 to 6 move on by one per column and by two per row, so neighbouring
			// pixels differ in both directions and a copy taken from the wrong place shows up.
			textur[(size_t)y * disp_width + x] = (system_color_t)(0x1111 * ((x + 2 * y) % 7));
		}
	}
}


// The window background's middle rows are copied from a band already drawn,
// and a row's middle pieces from one already drawn, where the pieces cover
// their cells alone; the screen, the dirty tiles and
// the drawn notes must be those of drawing every piece, whatever the size,
// the clip rectangle and the pieces.
TEST_F(ImageDrawing, StretchedBackgroundIsTheSameAsDrawingEveryPiece)
{
	// A fourth colour makes the pieces uneven, so that a shifted or mirrored copy differs from a
	// correct one.
	const uint16 D = rgb(31, 31, 0);
	const image_id tl = add(2, 2, { A, B, B, A }), tm = add(3, 2, { B, C, B, C, B, C }), tr = add(2, 2, { C, A, A, C });
	const image_id ml = add(2, 3, { B, A, C, B, A, C }), mm = add(3, 3, { C, D, A, D, B, A, A, C, D });
	const image_id mr = add(2, 3, { A, D, D, C, B, A });
	const image_id bl = add(2, 4, std::vector<uint32>(8, D)), bm = add(3, 4, std::vector<uint32>(12, A));
	const image_id br = add(2, 4, std::vector<uint32>(8, B));
	// middle pieces that do not cover their cells alone
	const image_id holed = add(3, 3, { C, CL, A, D, B, A, A, C, D });
	const image_id mixed = add(3, 3, { C, translucent(3, 15), A, D, B, A, A, C, D });
	const image_id shifted = add(2, 3, { B, A, C, B, A, C }, 1, 0);
	const image_id shorter = add(2, 2, { A, D, D, C });
	// top pieces that do not cover their cells alone
	const image_id holed_top = add(3, 2, { B, CL, B, C, B, C });
	const image_id shifted_top = add(2, 2, { B, C, C, B }, 1, 0);

	const stretch_map_t opaque = { { tl, ml, bl }, { tm, mm, bm }, { tr, mr, br } };
	const stretch_map_t with_hole = { { tl, ml, bl }, { tm, holed, bm }, { tr, mr, br } };
	const stretch_map_t with_mix = { { tl, ml, bl }, { tm, mixed, bm }, { tr, mr, br } };
	const stretch_map_t with_offset = { { tl, shifted, bl }, { tm, mm, bm }, { tr, mr, br } };
	const stretch_map_t with_short_side = { { tl, ml, bl }, { tm, mm, bm }, { tr, shorter, br } };
	const stretch_map_t with_holed_top = { { tl, ml, bl }, { holed_top, mm, bm }, { tr, mr, br } };
	const stretch_map_t with_shifted_top = { { tl, ml, bl }, { shifted_top, mm, bm }, { tr, mr, br } };
	// The areas vary the leftover space: height 24 leaves 18, six whole bands of 3, while height
	// 41 leaves 35, eleven bands and 2 rows. The clip rectangles and the areas outside the screen
	// cut into pieces that a copy might otherwise take as complete.
	struct {
		const char *name;
		const stretch_map_t *set;
		scr_rect area;
		scr_rect clip;
	} cases[] = {
		{ "divides", &opaque, scr_rect(4, 3, 13, 24), scr_rect(0, 0, 64, 48) },
		{ "neither divides", &opaque, scr_rect(5, 2, 31, 41), scr_rect(0, 0, 64, 48) },
		{ "whole screen", &opaque, scr_rect(0, 0, 64, 48), scr_rect(0, 0, 64, 48) },
		{ "one band", &opaque, scr_rect(3, 3, 10, 9), scr_rect(0, 0, 64, 48) },
		{ "no room", &opaque, scr_rect(3, 3, 10, 5), scr_rect(0, 0, 64, 48) },
		{ "narrower than its sides", &opaque, scr_rect(3, 3, 3, 30), scr_rect(0, 0, 64, 48) },
		{ "clip cuts top and bottom", &opaque, scr_rect(5, 2, 31, 41), scr_rect(0, 9, 64, 20) },
		{ "clip cuts a side", &opaque, scr_rect(5, 2, 31, 41), scr_rect(8, 0, 40, 48) },
		{ "clip cuts the other side", &opaque, scr_rect(5, 2, 31, 41), scr_rect(0, 0, 30, 48) },
		{ "clip cuts into the top row", &opaque, scr_rect(5, 2, 31, 41), scr_rect(0, 3, 64, 45) },
		{ "clip narrower than a piece", &opaque, scr_rect(5, 2, 31, 41), scr_rect(12, 0, 2, 48) },
		{ "beyond the screen", &opaque, scr_rect(40, 30, 40, 40), scr_rect(0, 0, 64, 48) },
		{ "above the screen", &opaque, scr_rect(-6, -10, 30, 40), scr_rect(0, 0, 64, 48) },
		{ "a gap in the middle", &with_hole, scr_rect(5, 2, 31, 41), scr_rect(0, 0, 64, 48) },
		{ "a mixed middle", &with_mix, scr_rect(5, 2, 31, 41), scr_rect(0, 0, 64, 48) },
		{ "a side off its cell", &with_offset, scr_rect(5, 2, 31, 41), scr_rect(0, 0, 64, 48) },
		{ "a side shorter than the band", &with_short_side, scr_rect(5, 2, 31, 41), scr_rect(0, 0, 64, 48) },
		{ "a gap in the top row", &with_holed_top, scr_rect(5, 2, 31, 41), scr_rect(0, 0, 64, 48) },
		{ "a top piece off its cell", &with_shifted_top, scr_rect(5, 2, 31, 41), scr_rect(0, 0, 64, 48) },
	};
	for(const auto &c : cases) {
		display_set_clip_wh(c.clip.x, c.clip.y, c.clip.w, c.clip.h);
		// Both drawings start from the same stripes with no marks and no notes. Without this
		// second part of the reset the marks of the first drawing would hide any that the second
		// one misses.
		fill_stripes();
		dirty_forget();
		display_clear_drawn();
		stretch_piece_by_piece(*c.set, c.area);
		const uint32 want_pixels = fb_checksum();
		const std::string want_picture = pic(0, 0, 64, 48);
		const std::string want_dirty = dirty_tiles();
		std::vector<scr_rect> want_drawn;
		display_drawn_runs(scr_rect(0, 0, 64, 48), want_drawn);

		fill_stripes();
		dirty_forget();
		display_clear_drawn();
		display_img_stretch(*c.set, c.area);
		// The picture comes first because it is readable in a failure; the checksum then covers
		// colours that have no letter of their own.
		EXPECT_EQ(pic(0, 0, 64, 48), want_picture) << c.name;
		EXPECT_EQ(fb_checksum(), want_pixels) << c.name;
		EXPECT_EQ(dirty_tiles(), want_dirty) << c.name;
		std::vector<scr_rect> drawn;
		display_drawn_runs(scr_rect(0, 0, 64, 48), drawn);
		EXPECT_EQ(drawn, want_drawn) << c.name;
		// Clip rectangle 0 must come back as the caller set it, not widened to the screen.
		const clip_rect_t after = display_get_clip_wh(0);
		EXPECT_EQ(after.x, c.clip.x) << c.name;
		EXPECT_EQ(after.h, c.clip.h) << c.name;
	}
}


TEST_F(ImageDrawing, GoldenSceneAndDaylightAtNightLevelZero)
{
	const image_id n = add(5, 3, { A, B, C, translucent(3, 15), translucent(50, 4),
	                               CL, CL, A, A, CL,
	                               B, CL, C, CL, translucent(7, 30) }, -2, -1);
	for(int i = 0; i < 12; i++) {
		// With the offset -2 the first copy falls on columns -5 to -1, off the screen, and the
		// last one on 61 to 65, cut by the right edge.
		display_color_img(n, (sint16)(i * 6 - 3), (sint16)(i * 4 - 1), 0, 1, true, 0);
	}
	const uint32 set_flag = fb_checksum();
	// Translucent pixels mix with what lies below them, so the second pass needs a clean
	// background to be comparable.
	fb_clear(BG);
	for(int i = 0; i < 12; i++) {
		display_color_img(n, (sint16)(i * 6 - 3), (sint16)(i * 4 - 1), 0, 0, true, 0);
	}
	EXPECT_EQ(fb_checksum(), set_flag) << "daylight at night level 0 draws like day/night";
	// The fixed number catches a change that alters both passes alike, which the comparison above
	// cannot see.
	EXPECT_EQ(set_flag, 2242971553u) << "golden scene";
}


// Runs of every length up to the screen's width land whole on the screen,
// and nothing beside them changes: drawn in full and cut by the clip
// rectangle in the middle of the run.
TEST_F(ImageDrawing, RunsOfEveryLengthAreCopiedExactly)
{
	// Red is at least 1, so no run pixel is black, and neighbours differ, so a run moved by one
	// pixel is noticed.
	auto colour = [](int i) { return rgb(1 + i % 31, (i / 31) % 32, 7); };
	for(int n = 1; n <= 60; n++) {
		// row 0: one clear pixel, the run, and when there is room a gap of
		// one and a single pixel; row 1: the run from the left edge
		const int w = 62;
		std::vector<uint32> px((size_t)w * 2, CL);
		for(int i = 0; i < n; i++) {
			px[(size_t)(1 + i)] = colour(i);
			px[(size_t)(w + i)] = colour(i + 7);
		}
		// The lone pixel sits at column n + 2 and has to stay below 62, so it is left out only for
		// n = 60.
		const bool tail = n + 3 <= w;
		if(tail) {
			px[(size_t)(n + 2)] = colour(99);
		}
		const image_id img = add(w, 2, px);
		// The second clip starts inside the run: for n = 10 it is x = 6, while row 1's run covers
		// columns 1 to 10.
		for(sint16 clip_x : { (sint16)0, (sint16)(1 + n / 2) }) {
			fb_clear(BG);
			display_set_clip_wh(clip_x, 0, (sint16)(disp_width - clip_x), disp_height);
			display_img_aux(img, 1, 2, 0, 0, false, 0);
			for(int row = 0; row < 2; row++) {
				for(int x = 0; x < disp_width; x++) {
					const int c = x - 1;
					// The image is drawn at x = 1, so column x shows picture column x - 1; columns
					// outside the picture count as clear.
					const uint32 word = c >= 0 && c < w ? px[(size_t)(row * w + c)] : CL;
					const system_color_t expected = x >= clip_x && word != CL ? screen((uint16)word) : BG;
					// Stops at the first wrong pixel, as one shifted run would otherwise report a
					// failure for almost all of its pixels.
					ASSERT_EQ(fb_pixel(x, 2 + row), expected) << "run " << n << ", clip " << clip_x << ", row " << row << ", x " << x;
				}
			}
			// Samples the rows directly above and below the two image rows, which start at y = 2.
			EXPECT_EQ(fb_pixel(1, 1), BG);
			EXPECT_EQ(fb_pixel(1, 4), BG);
		}
		display_set_clip_wh(0, 0, disp_width, disp_height);
	}
}


TEST_F(ImageDrawing, UnknownImagesDrawNothing)
{
	display_img_aux(NO_IMAGE, 0, 0, 0, 0, true, 0);
	// anz_images is one past the last registered number, the nearest value that must be refused.
	display_color_img(anz_images, 0, 0, 0, 0, true, 0);
	display_rezoomed_img_alpha(anz_images, 0, 7, 0, 0, 0, 0, 0, true, 0);
	display_img_aligned(NO_IMAGE, scr_rect(0, 0, 10, 10), 0, true);
	// The expected value is the checksum of 64 * 48 * 2 = 6144 zero bytes: a black screen, for
	// which each step comes down to the multiplication.
	EXPECT_EQ(fb_checksum(), [] { uint32 h = 2166136261u; for(int i = 0; i < 64 * 48 * 2; i++) h = h * 16777619u; return h; }());
	EXPECT_EQ(dirty_tiles(), "....\n....\n....\n");
}

} // namespace
