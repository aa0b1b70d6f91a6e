/*
 * Runs the loading screen on a small display of 320 x 200 and checks what it does with input and
 * what it paints. Events are pushed into the queue while a loading screen exists; its progress
 * calls take them in, and what the program should still see can be polled once the object is gone.
 * The scopes in the tests therefore matter, as they fix the moment of destruction. The drawing
 * tests clear the frame buffer at a chosen moment and count or compare pixels after the next call.
 */
#include "kelloadingscreen.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "kelevent.h"
#include "kelsys_s2.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/log_capture.h"
#include "utils/palette.h"

namespace {

// Outside the fixture so that the callback, a lambda without captures, can reach it.
int finished = 0;

class loadingscreen_test_t : public display_test_t
{
protected:
	static constexpr int W = 320;
	static constexpr int H = 200;

	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(W, H));
		display_set_clip_wh(0, 0, W, H);
		event_reset();
		finished = 0;
		loadingscreen_t::on_finish = []() { finished++; };
		env_t::quit_kelvadore = false;
	}

	// The callback and the quit flag are static and would carry over into the next test.
	void TearDown() override
	{
		loadingscreen_t::on_finish = nullptr;
		env_t::quit_kelvadore = false;
		event_reset();
		display_test_t::TearDown();
	}

	// The row through the middle of the bar.
	static int bar_row()
	{
		// The two halves of D cancel out, so the row is H / 2 = 100 whatever the height of the
		// font. With a font height of 11, D is 21 and the row is 100 - 10 + 10.
		const int L = large_font_total_height;
		const int D = L + 10 > 20 ? L + 10 : 20;
		return H / 2 - D / 2 + D / 2;
	}
	// How many pixels of the bar's colour the row holds.
	static int bar_pixels()
	{
		int n = 0;
		for(int x = 0; x < W; x++) {
			n += fb_pixel(x, bar_row()) == specialcolormap_all_day[147];
		}
		return n;
	}
};


TEST_F(loadingscreen_test_t, keys_typed_while_loading_arrive_afterwards_in_their_order)
{
	{
		loadingscreen_t ls("Loading", 10);
		push(text_input("a"));
		// The mouse motion between the keys is not kept: only the three key codes are expected at
		// the end.
		push(motion(30, 40, 0));
		push(text_input("b"));
		push(key_down(SDLK_RETURN, 0));
		for(uint32 i = 1; i <= 6; i++) {
			ls.set_progress(i);
		}
		// nothing reaches the program while the work runs
		event_t ev;
		display_poll_event(&ev);
		EXPECT_EQ(ev.ev_class, (uint32)EV_NONE);
	}
	// Progress stopped at 6 of 10, so the callback does not depend on reaching the maximum.
	EXPECT_EQ(finished, 1);

	std::vector<uint32> codes;
	// Bounded, so a queue that never runs empty fails the comparison below instead of hanging the
	// test.
	for(int i = 0; i < 10; i++) {
		event_t ev;
		display_poll_event(&ev);
		if(ev.ev_class == EV_NONE) {
			break;
		}
		EXPECT_EQ(ev.ev_class, (uint32)EV_KEYBOARD);
		codes.push_back(ev.ev_code);
	}
	EXPECT_EQ(codes, (std::vector<uint32>{ 'a', 'b', 13 }));
}


TEST_F(loadingscreen_test_t, a_quit_request_lets_the_work_finish_and_a_resize_reaches_the_windows_later)
{
	{
		loadingscreen_t ls("Loading", 4);
		SDL_Event q;
		memset(&q, 0, sizeof(q));
		q.type = SDL_QUIT;
		push(q);
		SDL_Event r;
		memset(&r, 0, sizeof(r));
		r.type = SDL_WINDOWEVENT;
		r.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
		r.window.windowID = SDL_GetWindowID(dr_get_window());
		r.window.data1 = 400;
		r.window.data2 = 240;
		push(r);
		ls.set_progress(1);
		// The request is only noted in the flag; the remaining steps still count up to 4.
		EXPECT_TRUE(env_t::quit_kelvadore);
		ls.set_progress(2);
		EXPECT_EQ(display_get_width(), 400);
		EXPECT_EQ(display_get_height(), 240);
		// the bar is drawn again on the new screen
		ls.set_progress(3);
		ls.set_progress(4);
		EXPECT_EQ(ls.get_progress(), 4u);
	}
	// The resize was applied during loading and is still reported afterwards. The quit request is
	// not: after the resize the queue is empty.
	event_t ev;
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, (uint32)EV_SYSTEM);
	EXPECT_EQ(ev.ev_code, SYSTEM_RESIZE);
	EXPECT_EQ(ev.new_width, 400);
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, (uint32)EV_NONE);
}


TEST_F(loadingscreen_test_t, the_bar_is_drawn_when_its_length_changes)
{
	loadingscreen_t ls(nullptr, 100, false, true);
	// Cleared after construction, so whatever is found later was painted by set_progress().
	fb_clear(0);
	// the first call draws the empty bar
	ls.set_progress(0);
	EXPECT_EQ(bar_pixels(), 0);
	EXPECT_EQ(fb_pixel(W / 2, bar_row()), specialcolormap_all_day[213]);

	ls.set_progress(50);
	// The full bar is W / 2 = 160 pixels long, so 50 of 100 gives 80, which is W / 4.
	EXPECT_EQ(bar_pixels(), W / 4);

	// a progress that keeps the length draws nothing
	fb_clear(0);
	// The frame buffer was wiped but the bar's length is still 80, so the pixel must stay 0.
	ls.set_progress(50);
	EXPECT_EQ(fb_pixel(W / 2, bar_row()), 0);

	ls.set_progress(100);
	EXPECT_EQ(bar_pixels(), W / 2);
}


TEST_F(loadingscreen_test_t, an_empty_maximum_and_too_much_progress)
{
	{
		// With a maximum of 0 there is nothing to divide by; the empty bar must appear all the
		// same.
		loadingscreen_t empty(nullptr, 0, false, true);
		fb_clear(0);
		empty.set_progress(0);
		EXPECT_EQ(bar_pixels(), 0);
		EXPECT_EQ(fb_pixel(W / 2, bar_row()), specialcolormap_all_day[213]);
	}

	log_capture_t log;
	loadingscreen_t ls(nullptr, 10, false, true);
	fb_clear(0);
	ls.set_progress(15);
	// longer than the frame
	EXPECT_EQ(bar_pixels(), (W / 2) * 15 / 10);
	EXPECT_TRUE(log.contains("loadingscreen_t::set_progress"));
	EXPECT_TRUE(log.contains("too much progress: actual = 15 max = 10"));
	// far too much is cut at the screen's edge
	ls.set_progress(4000000000u);
	EXPECT_EQ(bar_pixels(), W - W / 4);
}


TEST_F(loadingscreen_test_t, a_new_loading_screen_darkens_the_screen_and_a_continued_one_leaves_it)
{
	const system_color_t grey = specialcolormap_all_day[10];
	fb_clear(grey);
	{
		loadingscreen_t continued("More", 10, false, true);
	}
	EXPECT_EQ(fb_pixel(5, 5), grey);
	{
		loadingscreen_t fresh("Start", 10);
	}
	// Makes sure the blend below differs from the grey at all; otherwise an untouched screen would
	// pass too.
	EXPECT_NE(fb_pixel(5, 5), grey);
	EXPECT_EQ(fb_pixel(5, 5), display_blend_colors(grey, specialcolormap_all_day[240], 50));
}

#ifdef KEL_HAVE_GAME_FONT

TEST_F(loadingscreen_test_t, the_loading_screen_as_a_person_sees_it)
{
	// A copy of the text, since the setting is overwritten below and restored from it at the end.
	const std::string saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
	display_install_text_font_hooks();
	env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
	ASSERT_TRUE(open_display(W, H));
	ASSERT_GT(display_load_font(env_t::fontname.c_str()), 0);
	// The display was opened anew, so the clipping area is set again for it.
	display_set_clip_wh(0, 0, W, H);
	const system_color_t highlight = specialcolormap_all_day[215];
	// Points at a local variable, so it must be cleared before the test returns, and only after
	// the loading screen is gone.
	loadingscreen_t::title_color = &highlight;

	fb_clear(specialcolormap_all_day[166]);
	{
		loadingscreen_t ls("Loading paks ...", 200);
		ls.set_info("buildings.pak");
		ls.set_progress(120);

		const std::filesystem::path out = std::filesystem::path(KEL_BINARY_DIR) / "test-output";
		std::filesystem::create_directories(out);
		const std::string picture = (out / "loading_screen.bmp").string();
		// Removes the picture of an earlier run, so the file found afterwards is from this one.
		std::filesystem::remove(picture);
		EXPECT_EQ(dr_screenshot(picture.c_str(), 0, 0, W, H), 1);
		// pinned after looking at the picture
		EXPECT_EQ(fb_checksum(), 11134109u);
	}
	loadingscreen_t::title_color = nullptr;
	close_display();
	env_t::fontname = saved_font.c_str();
}

#endif

} // namespace
