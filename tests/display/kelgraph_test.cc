#include "display/kelgraph.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kelsys.h"
#include "dataobj/environment.h"
#include "kelsys_s2.h"
#include "display/clip.h"
#include "display/kelgraph_prims.h"
#include "support/display_fixture.h"
#include "support/tempdir.h"

namespace {

TEST(Kelgraph, IndexedColours)
{
	struct {
		uint8 index;
		uint32 rgb;
	} cases[] = {
		{ 0, 0x244B67 },
		{ 7, 0xB0D2FF },
		{ 8, 0x585858 },
		{ 128, 0x400000 },
		{ 223, 0xC6BFE8 },
		{ 224, 0x57656F },
		{ 238, 0x0101FF },
		{ 239, 0 },
		{ 255, 0 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(get_color_rgb(c.index), c.rgb) << (int)c.index;
	}
}


// Before the renderer starts, the daylight map already holds the screen
// colours of the palette, the day lights and black.
TEST(Kelgraph, DaylightSpecialColours)
{
	EXPECT_EQ(specialcolormap_all_day[0], get_system_color(0x24, 0x4B, 0x67));
	EXPECT_EQ(specialcolormap_all_day[223], get_system_color(0xC6, 0xBF, 0xE8));
	EXPECT_EQ(specialcolormap_all_day[224], get_system_color(0x57, 0x65, 0x6F));
	EXPECT_EQ(specialcolormap_all_day[238], get_system_color(0x01, 0x01, 0xFF));
	for(int i = 239; i < 256; i++) {
		EXPECT_EQ(specialcolormap_all_day[i], 0) << i;
	}
}



struct rect_t
{
	int x, y, w, h;
	bool operator==(const rect_t &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::ostream &operator<<(std::ostream &os, const rect_t &r)
{
	return os << "(" << r.x << "," << r.y << " " << r.w << "x" << r.h << ")";
}

// The rectangles one flush sends.
std::vector<rect_t> flush_rects()
{
	std::vector<rect_t> rects;
	display_flush_buffer_to([](void *ctx, int x, int y, int w, int h) {
		static_cast<std::vector<rect_t> *>(ctx)->push_back({ x, y, w, h });
	}, &rects);
	return rects;
}

typedef std::vector<rect_t> rects_t;


class KelgraphScreen : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(640, 480));
		// the start-up marks are sent with the first two frames
		flush_rects();
		flush_rects();
	}
};


TEST_F(KelgraphScreen, StartUpSizesAndWholeScreenClip)
{
	EXPECT_EQ(disp_width, 640);
	EXPECT_EQ(display_get_width(), 640);
	EXPECT_EQ(display_get_height(), 480);
	EXPECT_NE(textur, nullptr);
	EXPECT_TRUE(is_display_init());
	const clip_rect_t r = display_get_clip_wh(0);
	EXPECT_EQ(r.x, 0);
	EXPECT_EQ(r.y, 0);
	EXPECT_EQ(r.xx, 640);
	EXPECT_EQ(r.yy, 480);
	EXPECT_EQ(bitdepth, 0);
}


TEST_F(KelgraphScreen, FirstFrameSendsTheWholeScreen)
{
	close_display();
	ASSERT_TRUE(open_display(640, 480));
	EXPECT_EQ(flush_rects(), (rects_t { { 0, 0, 1024, 480 } })) << "the row is padded to 64 tiles";
	EXPECT_EQ(flush_rects(), (rects_t { { 0, 0, 1024, 480 } }));
	EXPECT_EQ(flush_rects(), rects_t());
}


TEST_F(KelgraphScreen, MarkedTileIsSentInItsFrameAndTheNextOnly)
{
	EXPECT_EQ(flush_rects(), rects_t());
	mark_rect_dirty_wc(20, 20, 20, 20);
	EXPECT_EQ(flush_rects(), (rects_t { { 16, 16, 16, 16 } }));
	EXPECT_EQ(flush_rects(), (rects_t { { 16, 16, 16, 16 } }));
	EXPECT_EQ(flush_rects(), rects_t());

	// marked again in the second frame: sent in the third as well
	mark_rect_dirty_wc(20, 20, 20, 20);
	flush_rects();
	mark_rect_dirty_wc(20, 20, 20, 20);
	EXPECT_EQ(flush_rects(), (rects_t { { 16, 16, 16, 16 } }));
	EXPECT_EQ(flush_rects(), (rects_t { { 16, 16, 16, 16 } }));
	EXPECT_EQ(flush_rects(), rects_t());
}


TEST_F(KelgraphScreen, MarksMergeIntoRectangles)
{
	struct {
		const char *what;
		std::vector<rect_t> marks; // inclusive pixel corners: x1, y1, x2, y2
		rects_t sent;
	} cases[] = {
		{ "one block", { { 0, 0, 47, 31 } }, { { 0, 0, 48, 32 } } },
		// column by column: the run of row 0 cannot go down, row 1 is its own
		{ "L shape", { { 0, 0, 31, 15 }, { 0, 16, 15, 31 } }, { { 0, 0, 32, 16 }, { 0, 16, 16, 16 } } },
		{ "two apart", { { 0, 0, 0, 0 }, { 100, 0, 100, 0 } }, { { 0, 0, 16, 16 }, { 96, 0, 16, 16 } } },
		// a run over the boundary of two words of the map
		{ "across words", { { 31 * 16, 16, 33 * 16, 16 } }, { { 496, 16, 48, 16 } } },
		// x2 = -1 marks nothing, a start far left marks from column 0
		{ "left of the screen", { { -100, -100, -1, 5 } }, {} },
		{ "from the left edge", { { -100, 0, 5, 0 } }, { { 0, 0, 16, 16 } } },
		{ "beyond the bottom right", { { 630, 470, 2000, 2000 } }, { { 624, 464, 16, 16 } } },
		{ "below the screen", { { 0, 480, 10, 500 } }, {} },
	};
	for(const auto &c : cases) {
		for(const rect_t &m : c.marks) {
			mark_rect_dirty_wc((sint16)m.x, (sint16)m.y, (sint16)m.w, (sint16)m.h);
		}
		EXPECT_EQ(flush_rects(), c.sent) << c.what;
		flush_rects();
	}
}


// Every drawer notes the tiles whose pixels it changes, whatever its dirty
// argument; drawing into another picture notes nothing; a resize forgets
// what the screen held.
TEST_F(KelgraphScreen, DrawingOverTheScreenNotesTheTilesItChanges)
{
	const system_color_t ink = 0xFFFF;
	const std::vector<system_color_t> row_pixels(40 * 3, ink);
	struct {
		const char *what;
		std::function<void()> draw;
		// What the screen holds before, unnoted.
		std::function<void()> prepare = [] {};
	} cases[] = {
		{ "a box, not dirty", [&] { display_fillbox_wh_rgb(30, 40, 50, 20, ink, false); } },
		{ "a clipped box", [&] { display_fillbox_wh_clip_rgb(600, 470, 100, 100, ink, false, 0); } },
		{ "a vertical line", [&] { display_vline_wh_rgb(300, 5, 90, ink, false); } },
		{ "a blended box", [&] { display_blend_wh_rgb(100, 200, 33, 17, ink, 50); } },
		{ "a blended box of another share", [&] { display_blend_wh_rgb(100, 200, 33, 17, ink, 30); } },
		{ "a 3d frame", [&] { display_ddd_box_rgb(200, 300, 70, 40, ink, ink, false); } },
		{ "a line", [&] { display_direct_line_rgb(10, 470, 400, 250, ink); } },
		{ "a circle", [&] { display_circle_rgb(500, 100, 60, ink); } },
		{ "a filled circle", [&] { display_filled_circle_rgb(500, 300, 20, ink); } },
		{ "pixels", [&] { display_array_wh(250, 150, 40, 3, row_pixels.data()); } },
		{ "a band scrolled", [&] { display_scroll_band(400, 100, 12); }, [&] { textur[405 * 640 + 320] = ink; } },
	};
	const size_t n = (size_t)disp_width * (size_t)disp_height;
	const scr_rect screen(0, 0, disp_width, disp_height);
	std::vector<scr_rect> runs;
	for(const auto &c : cases) {
		std::fill(textur, textur + n, (system_color_t)0);
		c.prepare();
		display_clear_drawn();
		const std::vector<system_color_t> before(textur, textur + n);
		c.draw();
		display_drawn_runs(screen, runs);
		std::vector<bool> noted(n, false);
		for(const scr_rect &r : runs) {
			for(int y = r.y; y < r.y + r.h; y++) {
				for(int x = r.x; x < r.x + r.w; x++) {
					noted[(size_t)y * 640 + (size_t)x] = true;
				}
			}
		}
		int changed = 0, unnoted = 0;
		for(size_t i = 0; i < n; i++) {
			if(textur[i] != before[i]) {
				changed++;
				unnoted += noted[i] ? 0 : 1;
			}
		}
		EXPECT_GT(changed, 0) << c.what;
		EXPECT_EQ(unnoted, 0) << c.what << ": " << unnoted << " of " << changed << " changed pixels not noted";
	}

	// Into a picture of its own: the screen's notes stay as they were.
	display_clear_drawn();
	std::vector<system_color_t> picture(n, 0);
	system_color_t *const saved = textur;
	textur = picture.data();
	display_fillbox_wh_rgb(0, 0, 640, 480, ink, false);
	textur = saved;
	display_drawn_runs(screen, runs);
	EXPECT_TRUE(runs.empty());

	// Runs are cut to the area asked for, one per row of tiles.
	display_fillbox_wh_rgb(20, 20, 40, 20, ink, false);
	display_drawn_runs(scr_rect(24, 18, 100, 100), runs);
	ASSERT_EQ(runs.size(), 2u);
	EXPECT_EQ(runs[0], scr_rect(24, 18, 40, 14));
	EXPECT_EQ(runs[1], scr_rect(24, 32, 40, 16)) << "the box reaches into the second row of tiles";

	// After a resize nothing is known of the screen's pixels.
	kelgraph_resize(320, 240);
	display_drawn_runs(scr_rect(0, 0, 320, 240), runs);
	EXPECT_EQ(runs, (std::vector<scr_rect> { scr_rect(0, 0, 320, 16), scr_rect(0, 16, 320, 16), scr_rect(0, 32, 320, 16),
		scr_rect(0, 48, 320, 16), scr_rect(0, 64, 320, 16), scr_rect(0, 80, 320, 16), scr_rect(0, 96, 320, 16),
		scr_rect(0, 112, 320, 16), scr_rect(0, 128, 320, 16), scr_rect(0, 144, 320, 16), scr_rect(0, 160, 320, 16),
		scr_rect(0, 176, 320, 16), scr_rect(0, 192, 320, 16), scr_rect(0, 208, 320, 16), scr_rect(0, 224, 320, 16) }));
}


TEST_F(KelgraphScreen, MarkingByClipRectangle)
{
	display_set_clip_wh(100, 100, 50, 50, 1);
	mark_rect_dirty_clip(0, 0, 639, 479, 1);
	EXPECT_EQ(flush_rects(), (rects_t { { 96, 96, 64, 64 } }));
	flush_rects();
	mark_rect_dirty_clip(0, 0, 99, 99, 1);
	mark_rect_dirty_clip(150, 150, 300, 300, 1);
	EXPECT_EQ(flush_rects(), rects_t());
	// a clip rectangle right of the screen allows nothing
	display_set_clip_wh(700, 0, 10, 10, 1);
	mark_rect_dirty_clip(600, 0, 800, 5, 1);
	EXPECT_EQ(flush_rects(), rects_t());
}


TEST_F(KelgraphScreen, ScreenDirtyIncludesTheSpareBits)
{
	// 1000 pixels: 63 tile columns in rows of 64 bits
	kelgraph_resize(1000, 480);
	EXPECT_EQ(disp_width, 1000);
	EXPECT_EQ(flush_rects(), (rects_t { { 0, 0, 1024, 480 } }));
	flush_rects();
	mark_rect_dirty_wc(999, 0, 999, 0);
	EXPECT_EQ(flush_rects(), (rects_t { { 992, 0, 16, 16 } }));
	flush_rects();
	mark_screen_dirty();
	EXPECT_EQ(flush_rects(), (rects_t { { 0, 0, 1024, 480 } }));
}


// The flush and the view's rectangles find marked tiles column by column,
// in every column of a screen whose rows take two words: beside the words'
// border, in the last column, and with a frame's marks sent again with the
// next one.
TEST_F(KelgraphScreen, TheWalksFindTheMarksOfEveryColumnOfAWideScreen)
{
	// 63 tile columns, 31 and 32 on either side of the words' border
	kelgraph_resize(1000, 480);
	flush_rects();
	flush_rects();
	struct box_t
	{
		sint16 x1, y1, x2, y2;
	};
	const struct
	{
		const char *what;
		std::vector<box_t> marks;
		rects_t sent;       // by each of the next two flushes
		rects_t in_view;    // display_dirty_rects over x 100..899
	} cases[] = {
		{ "a tile beyond the border", { { 512, 32, 512, 32 } }, { { 512, 32, 16, 16 } }, { { 512, 32, 16, 16 } } },
		{ "a tile before the border", { { 511, 0, 511, 0 } }, { { 496, 0, 16, 16 } }, { { 496, 0, 16, 16 } } },
		{ "a run across the border", { { 480, 16, 543, 47 } }, { { 480, 16, 64, 32 } }, { { 480, 16, 64, 32 } } },
		{ "far apart, the last column among them", { { 999, 470, 999, 479 }, { 0, 0, 40, 5 }, { 640, 100, 640, 100 } },
		  { { 0, 0, 48, 16 }, { 640, 96, 16, 16 }, { 992, 464, 16, 16 } }, { { 640, 96, 16, 16 } } },
		{ "the view's edges inside tiles", { { 96, 192, 111, 207 }, { 896, 192, 911, 207 } },
		  { { 96, 192, 16, 16 }, { 896, 192, 16, 16 } }, { { 100, 192, 12, 16 }, { 896, 192, 4, 16 } } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		for(const box_t &b : c.marks) {
			mark_rect_dirty_wc(b.x1, b.y1, b.x2, b.y2);
		}
		std::vector<scr_rect> view;
		display_dirty_rects(nullptr, scr_rect(100, 0, 800, 480), view);
		rects_t in_view;
		for(const scr_rect &r : view) {
			in_view.push_back({ r.x, r.y, r.w, r.h });
		}
		EXPECT_EQ(in_view, c.in_view);
		EXPECT_EQ(flush_rects(), c.sent);
		EXPECT_EQ(flush_rects(), c.sent);
		EXPECT_EQ(flush_rects(), rects_t());
	}
}


TEST_F(KelgraphScreen, MarksFromSeveralThreadsAreNotLost)
{
	// Neighbouring stripes share the bytes of the map.
	std::vector<SDL_Thread *> threads;
	for(intptr_t t = 0; t < 4; t++) {
		threads.push_back(SDL_CreateThread([](void *arg) -> int {
			const int t = (int)(intptr_t)arg;
			for(int round = 0; round < 200; round++) {
				for(int tx = t; tx < 40; tx += 4) {
					mark_rect_dirty_wc((sint16)(tx * 16), 0, (sint16)(tx * 16), 479);
				}
			}
			return 0;
		}, "marker", (void *)t));
	}
	for(SDL_Thread *th : threads) {
		SDL_WaitThread(th, nullptr);
	}
	EXPECT_EQ(flush_rects(), (rects_t { { 0, 0, 640, 480 } }));
}


TEST_F(KelgraphScreen, ResizeKeepsAtLeastOneTileAndSomeRows)
{
	kelgraph_resize(10, 0);
	EXPECT_EQ(display_get_width(), 16);
	EXPECT_EQ(display_get_height(), 64);
	EXPECT_EQ(disp_width, 16);
	const clip_rect_t r = display_get_clip_wh(0);
	EXPECT_EQ(r.w, 16);
	EXPECT_EQ(r.h, 64);
	EXPECT_EQ(flush_rects(), (rects_t { { 0, 0, 512, 64 } }));

	kelgraph_resize(800, 600);
	EXPECT_EQ(display_get_width(), 800);
	EXPECT_EQ(display_get_height(), 600);
	int w = 0, h = 0;
	SDL_GetWindowSize(dr_get_window(), &w, &h);
	EXPECT_EQ(w, 800);
	EXPECT_EQ(h, 600);

	// the same size again: renderer and buffer stay, but all is sent again
	SDL_Renderer *renderer = window_renderer();
	system_color_t *buffer = textur;
	flush_rects();
	flush_rects();
	kelgraph_resize(800, 600);
	EXPECT_EQ(window_renderer(), renderer);
	EXPECT_EQ(textur, buffer);
	EXPECT_EQ(flush_rects(), rects_t());
	system_color_t *same = nullptr;
	EXPECT_EQ(dr_textur_resize(&same, 800, 600), 800);
	EXPECT_EQ(same, buffer);
	EXPECT_EQ(window_renderer(), renderer);
}


// What reaches the window: only what the dirty tiles send.
TEST_F(KelgraphScreen, FramesReachTheWindowThroughTheDirtyTiles)
{
	auto fill = [](system_color_t c) {
		for(int i = 0; i < disp_width * disp_height; i++) {
			textur[i] = c;
		}
	};
	const system_color_t a = 0xF800, b = 0x07E0, c = 0x001F, d = 0xFFFF;
	mark_screen_dirty();
	fill(a);
	dr_flush();
	EXPECT_EQ(shown_pixel(0, 0), a);
	EXPECT_EQ(shown_pixel(639, 479), a);
	dr_flush(); // the whole screen once more

	textur[20 * disp_width + 20] = b;
	dr_flush();
	EXPECT_EQ(shown_pixel(20, 20), a) << "not marked: not sent";

	mark_rect_dirty_wc(20, 20, 20, 20);
	dr_flush();
	EXPECT_EQ(shown_pixel(20, 20), b);
	EXPECT_EQ(shown_pixel(100, 100), a);

	textur[20 * disp_width + 20] = c;
	textur[17 * disp_width + 30] = c;
	dr_flush();
	EXPECT_EQ(shown_pixel(20, 20), c) << "marked in the previous frame: sent again";
	EXPECT_EQ(shown_pixel(30, 17), c);

	textur[20 * disp_width + 20] = d;
	dr_flush();
	EXPECT_EQ(shown_pixel(20, 20), c) << "two frames later: no longer sent";
}


TEST_F(KelgraphScreen, RightmostTileOfANarrowScreenIsCutByTheSystemLayer)
{
	kelgraph_resize(1000, 64);
	for(int i = 0; i < disp_width * disp_height; i++) {
		textur[i] = 0x1234;
	}
	dr_flush();
	EXPECT_EQ(shown_pixel(999, 63), 0x1234);
	EXPECT_EQ(shown_pixel(992, 0), 0x1234);
}


TEST_F(KelgraphScreen, FontIsNeededForIsDisplayInit)
{
	EXPECT_TRUE(is_display_init());
	remove_test_font();
	EXPECT_FALSE(is_display_init());
	install_test_font();
	EXPECT_EQ(display_get_font_line_height(), 11);
}


std::vector<std::string> fonts_tried;

// Fonts load only from the default file.
const display_font_hooks_t picky_font = {
	[]() {},
	[](const char *name) -> uint16 {
		fonts_tried.push_back(name);
		return strcmp(name, "font/prop.fnt") == 0 ? 256 : 0;
	},
	[]() { return true; },
	[]() -> sint16 { return 13; },
};


TEST_F(KelgraphScreen, ConfiguredFontFirstThenTheDefault)
{
	close_display();
	const plainstring saved = env_t::fontname;
	env_t::fontname = "font/mine.bdf";
	fonts_tried.clear();
	display_set_font_hooks(&picky_font);
	ASSERT_TRUE(open_display(64, 48));
	EXPECT_EQ(fonts_tried, (std::vector<std::string> { "font/mine.bdf", "font/prop.fnt" }));
	EXPECT_TRUE(is_display_init());
	env_t::fontname = saved;
}


TEST(Kelgraph, BlendColours)
{
	const system_color_t red = 0xF800, blue = 0x001F, grey = 0x8410;
	struct {
		system_color_t a, b;
		int percent;
		system_color_t expected;
	} cases[] = {
		{ red, blue, 0, red },
		{ red, blue, 1, red },        // d = 0
		{ red, blue, 100, blue },
		// 25, 50, 75 percent by the quarter and half masks
		{ red, blue, 25, 0xA807 },    // 3 * 0x3800 + 0x0007
		{ red, blue, 50, 0x780F },
		{ red, blue, 75, 0x3815 },
		{ grey, 0xFFFF, 50, 0xBDF7 },
		// others per channel: a + floor((b - a) * d / 64); 30 % is d = 19
		{ red, blue, 30, 0xA809 },    // red 31 - 10, blue 9
		{ blue, red, 30, 0x4815 },    // red 9, blue 31 - 10
		{ 0x0000, 0xFFFF, 60, 0x94B2 }, // d = 38: 18, 37, 18
	};
	for(const auto &c : cases) {
		EXPECT_EQ(display_blend_colors(c.a, c.b, c.percent), c.expected)
			<< std::hex << c.a << " " << c.b << " " << std::dec << c.percent;
	}
	// the mix moves towards the second colour as the share grows
	int last_red = 32;
	for(int p = 0; p <= 100; p += 5) {
		const int r = display_blend_colors(red, blue, p) >> 11;
		EXPECT_LE(r, last_red) << p;
		last_red = r;
	}
}


class KelgraphSnapshot : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_FALSE(dir.path().empty());
		ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
		ASSERT_EQ(chdir(dir.path().c_str()), 0);
		ASSERT_EQ(dr_mkdir("screenshot"), 0);
	}
	void TearDown() override
	{
		EXPECT_EQ(chdir(old_cwd), 0);
		display_test_t::TearDown();
	}
	static bool exists(const char *name)
	{
		struct stat st;
		return stat(name, &st) == 0;
	}

	temp_dir_t dir;
	char old_cwd[4096];
};


// The only test that takes numbers: the counter lasts the whole run.
TEST_F(KelgraphSnapshot, NumbersSkipExistingFilesAndNeverComeBack)
{
	ASSERT_TRUE(open_display(64, 48));
	ASSERT_TRUE(dir.write("screenshot/kelscr00.png", "png"));
	ASSERT_TRUE(dir.write("screenshot/kelscr01.bmp", "bmp"));
	display_snapshot(0, 0, 64, 48);
	EXPECT_TRUE(exists("screenshot/kelscr02.bmp"));
	EXPECT_EQ(temp_dir_t::read(dir.file("screenshot/kelscr00.png")), "png");
	EXPECT_EQ(temp_dir_t::read(dir.file("screenshot/kelscr01.bmp")), "bmp");
	EXPECT_FALSE(exists("screenshot/kelscr00.bmp")) << "testing a name creates no file";

	ASSERT_EQ(remove("screenshot/kelscr02.bmp"), 0);
	display_snapshot(0, 0, 64, 48);
	EXPECT_TRUE(exists("screenshot/kelscr03.bmp"));
	EXPECT_FALSE(exists("screenshot/kelscr02.bmp"));
}


TEST_F(KelgraphSnapshot, NoFontEndsTheStart)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	remove_test_font();
	EXPECT_EXIT(kelgraph_init(64, 48, 0), ::testing::ExitedWithCode(255), "Error: No fonts found!");
}

}
