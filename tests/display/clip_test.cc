#include "display/clip.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/kelgraph.h"
#include "utils/log.h"

namespace {

// The clip states on a 640 x 480 screen, every state as at program start.
class Clip : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved_w = disp_width;
		saved_h = disp_height;
		// The clip states are global; later suites must find them as they were.
		for(int i = 0; i < MAX_CLIP_NUMBERS; i++) {
			saved_clips[i] = clips[i];
		}
		disp_width = 640;
		disp_height = 480;
		for(clip_state_t &cs : clips) {
			cs = clip_state_t();
		}
		display_set_clip_wh(0, 0, 640, 480);
	}
	void TearDown() override
	{
		disp_width = saved_w;
		disp_height = saved_h;
		for(int i = 0; i < MAX_CLIP_NUMBERS; i++) {
			clips[i] = saved_clips[i];
		}
	}

	clip_state_t saved_clips[MAX_CLIP_NUMBERS];

	// The visible range of each row from `first` on, for `rows` rows.
	static std::vector<std::pair<int, int>> rows_from(int first, int rows, sint8 clip = 0)
	{
		init_ranges(first, clip);
		std::vector<std::pair<int, int>> out;
		for(int i = 0; i < rows; i++) {
			sint32 xmin, xmax;
			clip_next_row(xmin, xmax, clip);
			out.push_back({ xmin, xmax });
		}
		return out;
	}

private:
	sint16 saved_w = 0, saved_h = 0;
};


TEST_F(Clip, RectangleIsCutToTheScreen)
{
	struct {
		sint16 x, y, w, h;
		clip_rect_t expected; // x, xx, w, y, yy, h
	} cases[] = {
		{ -10, -10, 50, 50, { 0, 40, 40, 0, 40, 40 } },
		{ 600, 0, 100, 10, { 600, 640, 40, 0, 10, 10 } },
		{ 5, 5, 0, 0, { 5, 5, 0, 5, 5, 0 } },
		{ 5, 5, -3, -3, { 5, 5, 0, 5, 5, 0 } },
		{ 0, 0, 640, 480, { 0, 640, 640, 0, 480, 480 } },
		{ 10, 470, 20, 20, { 10, 30, 20, 470, 480, 10 } },
		// right of the screen: negative width, nothing drawable
		{ 700, 0, 10, 10, { 700, 640, -60, 0, 10, 10 } },
		// left of the screen: the width goes negative after the shift
		{ -100, 0, 50, 10, { 0, -50, -50, 0, 10, 10 } },
	};
	for(const auto &c : cases) {
		display_set_clip_wh(c.x, c.y, c.w, c.h);
		const clip_rect_t r = display_get_clip_wh();
		EXPECT_TRUE(r == c.expected) << c.x << "," << c.y << "," << c.w << "," << c.h << " gave x " << r.x << " xx " << r.xx
			<< " w " << r.w << " y " << r.y << " yy " << r.yy << " h " << r.h;
	}
}


TEST_F(Clip, ClipNumbersKeepTheirOwnState)
{
	display_set_clip_wh(0, 0, 100, 100, 3);
	display_set_clip_wh(200, 0, 100, 100, 4);
	EXPECT_EQ(display_get_clip_wh(3).x, 0);
	EXPECT_EQ(display_get_clip_wh(4).x, 200);
	EXPECT_EQ(display_get_clip_wh(0).w, 640);
}


TEST_F(Clip, PushSwapPop)
{
	display_set_clip_wh(10, 20, 30, 40);
	const clip_rect_t before = display_get_clip_wh();
	display_push_clip_wh(100, 100, 50, 50);
	const clip_rect_t pushed = display_get_clip_wh();
	EXPECT_EQ(pushed.x, 100);
	display_swap_clip_wh();
	EXPECT_TRUE(display_get_clip_wh() == before);
	display_swap_clip_wh();
	EXPECT_TRUE(display_get_clip_wh() == pushed);
	display_pop_clip_wh();
	EXPECT_TRUE(display_get_clip_wh() == before);

	// without a saved rectangle swap and pop change nothing
	display_swap_clip_wh();
	display_pop_clip_wh();
	EXPECT_TRUE(display_get_clip_wh() == before);
	// and a new push is allowed again
	display_push_clip_wh(1, 1, 1, 1);
	display_pop_clip_wh();
	EXPECT_TRUE(display_get_clip_wh() == before);
}


TEST_F(Clip, NestedPushIsFatal)
{
	display_push_clip_wh(0, 0, 10, 10, 2);
	EXPECT_DEATH(display_push_clip_wh(0, 0, 5, 5, 2), "!CR.swap_active");
}


TEST_F(Clip, ClipNumberOutsideTheStatesIsFatal)
{
	EXPECT_DEATH(display_set_clip_wh(0, 0, 1, 1, 12), "clip number 12");
	EXPECT_DEATH(display_get_clip_wh(-1), "clip number -1");
}


TEST_F(Clip, LinesCutRows)
{
	struct {
		const char *what;
		int x0, y0, x1, y1;
		int first_row;
		std::vector<std::pair<int, int>> rows; // (xmin, xmax) from first_row on
	} cases[] = {
		// dy == dx: the first visible pixel of row r is r
		{ "diagonal", 0, 0, 10, 10, 0, { { 0, 640 }, { 1, 640 }, { 2, 640 }, { 3, 640 }, { 4, 640 }, { 5, 640 } } },
		// dy < dx: two pixels per row, starting one to the right
		{ "flat", 0, 0, 20, 10, 0, { { 1, 640 }, { 3, 640 }, { 5, 640 } } },
		// drawn upwards the line cuts away what lies right of it
		{ "upwards", 10, 10, 0, 0, 0, { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 } } },
		// horizontal to the right: the rows below it are hidden, its own stays
		{ "horizontal right", 0, 10, 20, 10, 9, { { 0, 640 }, { 0, 640 }, { 1, -1 }, { 1, -1 } } },
		// horizontal to the left: the rows above it are hidden
		{ "horizontal left", 20, 10, 0, 10, 9, { { 1, -1 }, { 0, 640 }, { 0, 640 } } },
		// starting in the middle of an image
		{ "diagonal from row 5", 0, 0, 10, 10, 5, { { 5, 640 }, { 6, 640 } } },
	};
	for(const auto &c : cases) {
		clear_all_poly_clip();
		add_poly_clip(c.x0, c.y0, c.x1, c.y1, 15);
		EXPECT_EQ(rows_from(c.first_row, (int)c.rows.size()), c.rows) << c.what;
	}
}


TEST_F(Clip, LinePreparation)
{
	clear_all_poly_clip();
	add_poly_clip(0, 0, 10, 10, 15);
	add_poly_clip(0, 0, 20, 10, 15);
	add_poly_clip(0, 0, 5, 10, 15);
	const clip_state_t &cs = clips[0];
	EXPECT_EQ(cs.lines[0].inc, 0);
	EXPECT_EQ(cs.lines[1].inc, 65536);
	EXPECT_EQ(cs.lines[1].sdy, 32768);
	EXPECT_EQ(cs.lines[1].sdx, 65536);
	EXPECT_EQ(cs.lines[2].inc, 65536);
	EXPECT_EQ(cs.lines[2].sdx, 32768);
}


TEST_F(Clip, OnlyLinesOfActiveDirectionsCut)
{
	clear_all_poly_clip();
	add_poly_clip(0, 0, 10, 10, 2);      // east
	add_poly_clip(10, 10, 20, 0, 8);     // west, upwards: cuts right of x = 20 - row
	activate_ribi_clip(8);
	EXPECT_EQ(rows_from(2, 1), (std::vector<std::pair<int, int>> { { 0, 18 } }));
	activate_ribi_clip(2);
	EXPECT_EQ(rows_from(2, 1), (std::vector<std::pair<int, int>> { { 2, 640 } }));
	activate_ribi_clip(10);
	EXPECT_EQ(rows_from(2, 1), (std::vector<std::pair<int, int>> { { 2, 18 } }));
	clear_all_poly_clip();
	EXPECT_EQ(clips[0].active_ribi, 15);
	EXPECT_EQ(rows_from(2, 1), (std::vector<std::pair<int, int>> { { 0, 640 } }));
}


TEST_F(Clip, NonConvexLineCutsByItsExtentAboveItsTop)
{
	clear_all_poly_clip();
	// a line from (4, 6) down to (8, 10); drawing starts above it at row 0
	add_poly_clip(4, 6, 8, 10, 15 | CLIP_NON_CONVEX);
	activate_ribi_clip(15 | CLIP_NON_CONVEX);
	const auto rows = rows_from(0, 9);
	for(int r = 0; r < 6; r++) {
		EXPECT_EQ(rows[r].first, 5) << "row " << r << ": only its extent cuts";
	}
	EXPECT_EQ(rows[6].first, 4) << "row 6: the line itself";
	EXPECT_EQ(rows[7].first, 5);
	EXPECT_EQ(rows[8].first, 6);

	// without the switch the same line is followed from the first row on
	activate_ribi_clip(15);
	EXPECT_EQ(rows_from(0, 4)[3].first, 1);
}


TEST_F(Clip, SeventhLineIsIgnored)
{
	clear_all_poly_clip();
	for(int i = 0; i < MAX_POLY_CLIPS; i++) {
		add_poly_clip(0, 0, 10, 10, 15);
	}
	const clip_state_t before = clips[0];
	add_poly_clip(0, 0, 0, 100, 15);
	EXPECT_EQ(clips[0].number_of_lines, MAX_POLY_CLIPS);
	EXPECT_EQ(clips[0].lines[MAX_POLY_CLIPS - 1].dx, before.lines[MAX_POLY_CLIPS - 1].dx);
	EXPECT_EQ(clips[0].lines[MAX_POLY_CLIPS - 1].dy, before.lines[MAX_POLY_CLIPS - 1].dy);
}


TEST_F(Clip, LinesFarOutsideTheScreenStayDefined)
{
	// Extreme coordinates must neither overflow nor hang the row walk.
	clear_all_poly_clip();
	add_poly_clip(-2000000000, -2000000000, 2000000000, 2000000000, 15);
	add_poly_clip(0, 0, 2000000000, 1, 15);
	add_poly_clip(0, 30000, 1, -30000, 15);
	const auto rows = rows_from(0, 3);
	EXPECT_EQ(rows.size(), 3u);
}

}
