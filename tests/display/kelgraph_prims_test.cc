/*
 * Draws boxes, lines, blends, circles, curves and scrolled bands on a small screen and compares
 * the result with expected pixels. The fixture opens the screen, blacks it out and drops earlier
 * dirty marks, so a test starts from known state. A test then draws and reads back letter
 * pictures, single pixels, checksums or the map of dirty tiles. The clip rectangle, the
 * framebuffer and the dirty marks are shared by the calls within a test, so steps that need a
 * fresh state clear them first.
 */
#include "display/kelgraph_prims.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_pixels.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"

namespace {

const system_color_t BG = 0x0000;
const system_color_t INK = 0xFFFF;
const system_color_t RED = 0xF800;

// A 64 x 48 screen (4 x 3 tiles), black, nothing marked.
class Primitives : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		// A fatal failure here makes googletest skip the test body, but TearDown still runs.
		ASSERT_TRUE(open_display(64, 48));
		// The expected colours and the blend masks below are written for 5, 6 and 5 bits per
		// channel.
		ASSERT_EQ(bitdepth, 0) << "the tests expect an RGB565 screen";
		fb_clear(BG);
		dirty_forget();
	}

	void TearDown() override
	{
		// Tests narrow the clip rectangle, so it is widened to the full screen before the base
		// class cleans up.
		display_set_clip_wh(0, 0, disp_width, disp_height);
		display_test_t::TearDown();
	}

	// Background shows as '.', INK as 'a' and RED as 'b', with a newline after the row. The
	// default 16 pixels are one tile wide.
	static std::string row(int y, int x = 0, int w = 16)
	{
		return fb_picture(x, y, w, 1, BG, { INK, RED });
	}
};


TEST_F(Primitives, BoxesAreCutToTheirBoundsAndMarkWhatTheyFill)
{
	struct {
		const char *what;
		void (*draw)();
		std::string row0;
		// One character per 16 x 16 tile, '#' when marked. It also shows what row0 can't: the
		// vline from y -4 with height 40 ends at row 35 and so marks three tile rows, and the box
		// at x 60 lies right of the 16 pixels read.
		std::string tiles;
	} cases[] = {
		{ "fb_internal left of the bounds", [] { display_fb_internal(-5, 0, 10, 2, INK, true, 0, 64, 0, 48); },
		  "aaaaa...........\n", "#...\n....\n....\n" },
		{ "fb_internal right bound", [] { display_fb_internal(2, 0, 10, 1, INK, true, 0, 6, 0, 48); },
		  "..aaaa..........\n", "#...\n....\n....\n" },
		{ "fb_internal, no dirty", [] { display_fb_internal(0, 0, 3, 1, INK, false, 0, 64, 0, 48); },
		  "aaa.............\n", "....\n....\n....\n" },
		{ "fillbox beyond the screen", [] { display_fillbox_wh_rgb(60, 0, 100, 1, INK, true); },
		  "................\n", "...#\n....\n....\n" },
		{ "fillbox zero width", [] { display_fillbox_wh_rgb(0, 0, 0, 10, INK, true); },
		  "................\n", "....\n....\n....\n" },
		{ "clip fillbox", [] { display_set_clip_wh(4, 0, 4, 48); display_fillbox_wh_clip_rgb(0, 0, 16, 20, INK, true); },
		  "....aaaa........\n", "#...\n#...\n....\n" },
		{ "vline", [] { display_vline_wh_rgb(3, -4, 40, INK, true); }, "...a............\n", "#...\n#...\n#...\n" },
		{ "vline off screen", [] { display_vline_wh_rgb(-1, 0, 40, INK, true); }, "................\n", "....\n....\n....\n" },
		{ "clip vline left of clip", [] { display_set_clip_wh(4, 0, 4, 48); display_vline_wh_clip_rgb(3, 0, 9, INK, true); },
		  "................\n", "....\n....\n....\n" },
		{ "ddd box h 2", [] { display_ddd_box_rgb(0, 0, 4, 2, INK, RED, true); }, "aaaa............\n", "#...\n....\n....\n" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		fb_clear(BG);
		dirty_forget();
		// Some cases set a narrow clip rectangle inside draw, which would otherwise cut the cases
		// after them.
		display_set_clip_wh(0, 0, disp_width, disp_height);
		c.draw();
		EXPECT_EQ(row(0), c.row0);
		EXPECT_EQ(dirty_tiles(), c.tiles);
	}
}


TEST_F(Primitives, BevelledFrames)
{
	// The horizontal edges own the corners: the top row is wholly INK and the bottom row wholly
	// RED, and the sides fill only the rows between.
	display_ddd_box_rgb(1, 1, 5, 4, INK, RED, false);
	EXPECT_EQ(fb_picture(0, 0, 7, 6, BG, { INK, RED }),
	          ".......\n"
	          ".aaaaa.\n"
	          ".a...b.\n"
	          ".a...b.\n"
	          ".bbbbb.\n"
	          ".......\n");
	fb_clear(BG);
	// With height 2 no rows are left between top and bottom, so no sides appear.
	display_ddd_box_rgb(1, 1, 4, 2, INK, RED, false);
	EXPECT_EQ(fb_picture(0, 0, 6, 4, BG, { INK, RED }), "......\n.aaaa.\n.bbbb.\n......\n");
	fb_clear(BG);
	// The clip covers columns 2 to 4 while the box spans 1 to 5, so both sides are cut away and
	// only parts of the top and bottom remain.
	display_set_clip_wh(2, 0, 3, 48);
	display_ddd_box_clip_rgb(1, 1, 5, 3, INK, RED);
	EXPECT_EQ(fb_picture(0, 0, 7, 5, BG, { INK, RED }), ".......\n..aaa..\n.......\n..bbb..\n.......\n");
	EXPECT_EQ(dirty_tiles(), "#...\n....\n....\n");
}


TEST_F(Primitives, StraightAndDashedLines)
{
	// Three truncated steps of 1/3 add up to slightly less than 1, so the last pixel lands on row
	// 0 and the end point (3, 1) stays empty.
	display_direct_line_rgb(0, 0, 3, 1, INK);
	EXPECT_EQ(fb_picture(0, 0, 5, 2, BG, { INK }), "aaaa.\n.....\n") << "the truncated step stays a row above";
	EXPECT_EQ(dirty_tiles(), "#...\n....\n....\n");

	fb_clear(BG);
	// The first dash is one pixel short: 2 drawn, 2 skipped, then 3 drawn and 2 skipped in turn.
	display_direct_line_dotted_rgb(0, 5, 15, 5, 3, 2, INK);
	EXPECT_EQ(row(5), "aa..aaa..aaa..aa\n");

	struct {
		// A zero in either field gives a solid line.
		sint16 draw, gap;
	} solid[] = { { 3, 0 }, { 0, 2 } };
	for(const auto &s : solid) {
		fb_clear(BG);
		display_direct_line_dotted_rgb(0, 5, 15, 5, s.draw, s.gap, INK);
		EXPECT_EQ(row(5), "aaaaaaaaaaaaaaaa\n") << s.draw << "/" << s.gap;
	}

	// a steep line, and one cut by clip rectangle 0
	fb_clear(BG);
	// Only rows 2 to 4 are open. The line gains 1/7 of a column per row, so it is still in column
	// 1 there.
	display_set_clip_wh(0, 2, 64, 3);
	display_direct_line_rgb(1, 0, 2, 7, RED);
	EXPECT_EQ(fb_picture(0, 0, 4, 8, BG, { INK, RED }), "....\n....\n.b..\n.b..\n.b..\n....\n....\n....\n");
}


TEST_F(Primitives, TranslucentRectangles)
{
	const system_color_t grey = 0x8410;  // r 16, g 32, b 16
	// At 50 and 25 percent the pixels are shifted whole, and the masks drop bits that slid into
	// the neighbouring channel: 50 gives 0x4208 + 0x7800 = 0xBA08. At 10 percent the shift rounds
	// down, so blue's -16 * 6 = -96 becomes -2, not -1. Above 100 the result equals that of 100.
	struct {
		int percent;
		system_color_t expected;
	} cases[] = {
		{ 100, RED },
		{ 0, grey },
		{ 50, (system_color_t)(((grey >> 1) & 0x7BEF) + ((RED >> 1) & 0x7BEF)) },
		{ 25, (system_color_t)(3 * ((grey >> 2) & 0x39E7) + ((RED >> 2) & 0x39E7)) },
		// d = 6: r 16 + (15 * 6 >> 6) = 17, g 32 + (-32 * 6 >> 6) = 29, b 16 - 2 = 14
		{ 10, (system_color_t)((17 << 11) | (29 << 5) | 14) },
		{ 250, RED },
	};
	for(const auto &c : cases) {
		fb_clear(grey);
		dirty_forget();
		display_set_clip_wh(0, 0, 4, 4);
		// Columns -2 to 7 are cut to 0 to 3, on rows 1 and 2. The checks take two opposite corners
		// and the pixels just outside.
		display_blend_wh_rgb(-2, 1, 10, 2, RED, c.percent);
		EXPECT_EQ(fb_pixel(0, 1), c.expected) << c.percent;
		EXPECT_EQ(fb_pixel(3, 2), c.expected) << c.percent;
		EXPECT_EQ(fb_pixel(4, 1), grey) << "cut at the clip rectangle, " << c.percent;
		EXPECT_EQ(fb_pixel(0, 0), grey) << c.percent;
		EXPECT_EQ(fb_pixel(0, 3), grey) << c.percent;
		// Blending marks no tiles at any of these percentages, so a caller has to mark the area
		// itself.
		EXPECT_EQ(dirty_tiles(), "....\n....\n....\n") << c.percent;
	}
}


TEST_F(Primitives, PixelBlocksReadTheSourceAtTheCutOffsets)
{
	std::vector<system_color_t> block(5 * 4);
	for(int i = 0; i < 20; i++) {
		block[(size_t)i] = (system_color_t)(100 + i);
	}
	display_set_clip_wh(10, 10, 20, 20);
	// The clip removes two columns and one row, so the first pixel shown is source index 1 * 5 + 2
	// = 7, value 107. The last is index 19 at (12, 12). Column 13 is already past the block.
	display_array_wh(8, 9, 5, 4, block.data());
	EXPECT_EQ(fb_pixel(10, 10), 100 + 5 + 2);
	EXPECT_EQ(fb_pixel(12, 12), 100 + 15 + 4);
	EXPECT_EQ(fb_pixel(9, 10), BG);
	EXPECT_EQ(fb_pixel(10, 9), BG);
	EXPECT_EQ(fb_pixel(13, 10), BG);
	EXPECT_EQ(dirty_tiles(), "#...\n....\n....\n");
}


TEST_F(Primitives, Circles)
{
	// Radius 0 still draws the centre pixel, for outline and filled circle alike.
	display_circle_rgb(5, 5, 0, INK);
	display_filled_circle_rgb(9, 5, 0, RED);
	EXPECT_EQ(fb_picture(4, 4, 7, 3, BG, { INK, RED }), ".......\n.a...b.\n.......\n");

	fb_clear(BG);
	display_circle_rgb(4, 4, 3, INK);
	EXPECT_EQ(fb_picture(0, 0, 9, 9, BG, { INK }),
	          ".........\n"
	          "...aaa...\n"
	          "..a...a..\n"
	          ".a.....a.\n"
	          ".a.....a.\n"
	          ".a.....a.\n"
	          "..a...a..\n"
	          "...aaa...\n"
	          ".........\n");

	fb_clear(BG);
	dirty_forget();
	display_filled_circle_rgb(20, 20, 3, INK);
	EXPECT_EQ(fb_picture(16, 16, 9, 9, BG, { INK }),
	          ".........\n"
	          "...aaa...\n"
	          "..aaaaa..\n"
	          ".aaaaaaa.\n"
	          ".aaaaaaa.\n"
	          ".aaaaaaa.\n"
	          "..aaaaa..\n"
	          "...aaa...\n"
	          ".........\n");
	EXPECT_EQ(dirty_tiles(), "....\n.#..\n....\n") << "only the axis points mark";
}


TEST_F(Primitives, BezierCurves)
{
	// A straight curve is a line of every point.
	draw_bezier_rgb(0, 3, 31, 3, 0, 0, 0, 0, INK, 0, 0);
	// The picture is 33 wide to show that the curve ends at x 31, with that end point drawn.
	EXPECT_EQ(fb_picture(0, 3, 33, 1, BG, { INK }), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.\n");
	EXPECT_EQ(fb_pixel(0, 2), BG);

	fb_clear(BG);
	draw_bezier_rgb(2, 40, 60, 40, 10, -40, -10, -40, INK, 0, 0);
	EXPECT_EQ(fb_pixel(2, 40), INK);
	EXPECT_EQ(fb_pixel(60, 40), INK);
	// The checksum pins the curve's exact pixels, so an intended change in its stepping or
	// rounding needs new numbers here and in the dashed scene.
	EXPECT_EQ(fb_checksum(), 2733924023u) << "golden scene";
	fb_clear(BG);
	draw_bezier_rgb(2, 40, 60, 40, 10, -40, -10, -40, INK, 2, 1);
	EXPECT_EQ(fb_checksum(), 3772528017u) << "golden dashed scene";
}


TEST_F(Primitives, BandScrollMovesRowsLeftAsOneBlock)
{
	// Values encode their origin: row 1 holds x + 1 and row 2 holds x + 101, so a pixel read later
	// tells where it came from.
	for(int x = 0; x < 64; x++) {
		textur[(size_t)1 * disp_width + x] = (system_color_t)(x + 1);
		textur[(size_t)2 * disp_width + x] = (system_color_t)(x + 101);
	}
	display_scroll_band(1, 3, 2);
	// Moving left by 3 brings source column 3, value 4, to column 0. The last 3 pixels of row 1
	// come from the start of row 2.
	EXPECT_EQ(fb_pixel(0, 1), 4);
	EXPECT_EQ(fb_pixel(disp_width - 3, 1), 101) << "the row continues with the next";
	EXPECT_EQ(fb_pixel(0, 2), 104);
	EXPECT_EQ(fb_pixel(0, 0), BG);
	EXPECT_EQ(fb_pixel(0, 3), BG);
	// bands reaching beyond the buffer are cut to it
	display_scroll_band(40, 5, 100);
	display_scroll_band(-1, 5, 100);
	display_scroll_band(0, 30000, 1);
}


// Whatever the arguments, nothing outside the clip rectangle changes.
TEST_F(Primitives, ExtremeArgumentsStayInsideTheClipRectangle)
{
	display_set_clip_wh(10, 10, 20, 20);
	display_direct_line_rgb(-32768, -32768, 32767, 32767, INK);
	display_direct_line_dotted_rgb(32767, -32768, -32768, 32767, 2, 1, INK);
	// The square of this radius doesn't fit in 32 bits.
	display_circle_rgb(20, 20, 2000000000, INK);
	display_circle_rgb(20, 20, 15, INK);
	display_filled_circle_rgb(-32000, 32000, 50000, INK);
	display_filled_circle_rgb(20, 20, 12, INK);
	draw_bezier_rgb(-32768, 32767, 32767, -32768, 32767, 32767, -32768, -32768, INK, 0, 0);
	display_blend_wh_rgb(-32768, -32768, 32767, 32767, INK, 37);
	// Row 0 lies wholly outside the clip rectangle, so the null source must not be read.
	display_array_wh(-32768, 0, 32767, 1, nullptr);
	for(int y = 0; y < disp_height; y++) {
		for(int x = 0; x < disp_actual_width; x++) {
			if(x < 10 || x >= 30 || y < 10 || y >= 30) {
				ASSERT_EQ(fb_pixel(x, y), BG) << x << "," << y;
			}
		}
	}
	// Both corners lie on the first diagonal and inside the filled circle of radius 50000, whose
	// centre is about 45255 away. This shows that extreme arguments still draw, and aren't merely
	// dropped.
	EXPECT_EQ(fb_pixel(10, 10), INK);
	EXPECT_EQ(fb_pixel(29, 29), INK);
}

} // namespace
