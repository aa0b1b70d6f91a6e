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
