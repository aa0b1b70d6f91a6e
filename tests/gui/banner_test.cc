// The start banner: its scrolling list and its claim on every click.

#include <gtest/gtest.h>

#include "gui/banner.h"
#include "kelevent.h"
#include "kelsys.h"

namespace {

TEST(Banner, TheListScrollsOnePixelPer70MsAndCatchesUpFrameByFrame)
{
	banner_t banner;
	const uint32 start = banner.get_last_scroll_time();
	banner.scroll(start + 70, 11);
	EXPECT_EQ(banner.get_scroll_offset(), 0);
	banner.scroll(start + 71, 11);
	EXPECT_EQ(banner.get_scroll_offset(), 1);
	// A stall of a second is owed as 14 steps, one per frame.
	const uint32 later = start + 71 + 1000;
	for(int frame = 0; frame < 20; frame++) {
		banner.scroll(later, 11);
	}
	EXPECT_EQ(banner.get_scroll_offset(), 1 + 14);
	EXPECT_EQ(banner.get_last_scroll_time(), start + 70 * 15);
}


TEST(Banner, TheListStartsAgainAtRow116Unseen)
{
	banner_t banner;
	uint32 now = banner.get_last_scroll_time();
	for(int i = 0; i < 1275; i++) {
		now += 71;
		banner.scroll(now, 11);
	}
	EXPECT_EQ(banner.get_scroll_offset(), 1275);
	now += 71;
	banner.scroll(now, 11);
	EXPECT_EQ(banner.get_scroll_offset(), 0);
	// The rows around the restart are empty on both sides.
	for(int row : { 0, 5, 116, 121 }) {
		EXPECT_STREQ(banner_t::scrolltext[row][0], "") << row;
		EXPECT_STREQ(banner_t::scrolltext[row][1], "") << row;
	}
}


TEST(Banner, ClaimsEveryClickButReportsNoneAsTaken)
{
	banner_t banner;
	EXPECT_TRUE(banner.is_hit(-500, 9000));
	event_t ev;
	ev.ev_class = EV_CLICK;
	ev.ev_code = MOUSE_LEFTBUTTON;
	for(const scr_coord p : { scr_coord(-1, 5), scr_coord(5, 5), scr_coord(5, 30000) }) {
		ev.mx = ev.cx = p.x;
		ev.my = ev.cy = p.y;
		EXPECT_FALSE(banner.infowin_event(&ev));
	}
}

} // namespace


#ifdef KEL_HAVE_GAME_FONT

#include "gui/gui_picture_fixture.h"
#include "support/frame_check.h"

namespace {

class banner_picture_test_t : public gui_picture_test_t
{
protected:
	banner_picture_test_t() { screen_w = 360; screen_h = 360; }
};


TEST_F(banner_picture_test_t, the_banner_drawn_for_a_person_to_look_at)
{
	use_english("Neue Karte\nNew map\nBeenden\nQuit\n");
	fb_clear(specialcolormap_all_day[166]);
	banner_t win;
	// The list comes in from below: scrolled far enough to show rows.
	uint32 now = win.get_last_scroll_time();
	for(int i = 0; i < 120; i++) {
		now += 71;
		win.scroll(now, 11);
	}
	const scr_coord pos(10, 10);
	const scr_size size = win.get_windowsize();
	ASSERT_LE(size.w + 10, screen_w);
	ASSERT_LE(size.h + 10, screen_h);
	kelwin_gadget_flags_t flags;
	win_draw_window_title(pos, size, (system_color_t)win.get_titlecolor(), win.get_name(),
	                      env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
	win.draw(pos, size);

	EXPECT_EQ(dr_screenshot(picture_path("gui_banner.bmp").c_str(), 0, 0, screen_w, screen_h), 1);
	// pinned after looking at the picture; the version line names the
	// kind of build
#ifdef NDEBUG
	EXPECT_EQ(fb_checksum(), 1180846623u);  // "(release)"
#else
	EXPECT_EQ(fb_checksum(), 4095700047u);  // "(debug)"
#endif
}

} // namespace

#endif
