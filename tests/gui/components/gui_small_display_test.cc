// The speed bar's segments and the map preview's frame and pixels.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/clip.h"
#include "gui/components/gui_map_preview.h"
#include "gui/components/gui_speedbar.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "utils/palette.h"

namespace {

const system_color_t BACK = 0x0001;
const system_color_t RED = 0xF800;
const system_color_t GREEN = 0x07E0;

class small_display_test_t : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(64, 48));
		display_set_clip_wh(0, 0, 64, 48);
		fb_clear(BACK);
	}
	static std::string row(int x, int y, int w)
	{
		return fb_picture(x, y, w, 1, BACK, {RED, GREEN, specialcolormap_all_day[229]});
	}
};


TEST_F(small_display_test_t, speed_bar_segments_fill_their_share_and_the_rest_is_empty)
{
	// a: the first segment in list order, b: the second, c: empty
	const struct { const char *name; sint32 base; std::vector<sint32> values; const char *horizontal; } cases[] = {
		{"over full", 100, {150}, "aaaaaaaaaaaaaaaaaaaa\n"},
		{"zero", 100, {0}, "cccccccccccccccccccc\n"},
		{"two stacked", 100, {30, 60}, "aaaaaa.bbbbb.ccccccc\n"},
		{"negative draws nothing", 100, {-5}, "cccccccccccccccccccc\n"},
		{"base 0 counts as 1", 0, {1}, "aaaaaaaaaaaaaaaaaaaa\n"},
		{"large values do not wrap", 2000000000, {1000000000}, "aaaaaaaaaa.ccccccccc\n"},
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<sint32> values = c.values;
		gui_speedbar_t bar;
		bar.set_base(c.base);
		// a new segment goes first: add them in reverse
		for(size_t i = values.size(); i-- > 0;) {
			bar.add_color_value(&values[i], i == 0 ? RED : GREEN);
		}
		bar.set_pos(scr_coord(2, 3));
		bar.set_size(scr_size(20, 2));
		fb_clear(BACK);
		bar.draw(scr_coord(10, 4));
		EXPECT_EQ(row(12, 7, 20), c.horizontal);
		EXPECT_EQ(row(12, 8, 20), c.horizontal);
		EXPECT_EQ(row(12, 9, 20), "....................\n");
	}
}


TEST_F(small_display_test_t, a_vertical_speed_bar_grows_upward_and_reads_its_values_at_each_drawing)
{
	sint32 level = 30, limit = 60;
	gui_speedbar_t bar;
	bar.set_vertical(true);
	bar.add_color_value(&limit, GREEN);
	bar.add_color_value(&level, RED);
	bar.set_size(scr_size(1, 20));
	bar.draw(scr_coord(5, 2));
	std::string column;
	for(int y = 2; y < 22; y++) {
		column += row(5, y, 1)[0];
	}
	// from the top: empty, the limit's share above the gap, the level at the bottom
	EXPECT_EQ(column, "ccccccc.bbbbb.aaaaaa");

	level = 100;
	bar.draw(scr_coord(5, 2));
	column.clear();
	for(int y = 2; y < 22; y++) {
		column += row(5, y, 1)[0];
	}
	EXPECT_EQ(column, "aaaaaaaaaaaaaaaaaaaa");
}


TEST_F(small_display_test_t, a_map_preview_frames_its_pixels_and_shows_no_more_than_it_holds)
{
	array2d_tpl<system_color_t> pixels(3, 2);
	for(uint32 y = 0; y < 2; y++) {
		for(uint32 x = 0; x < 3; x++) {
			pixels.at(x, y) = (x + y) % 2 ? RED : GREEN;
		}
	}
	gui_map_preview_t preview;
	EXPECT_EQ(preview.get_size(), scr_size(64, 64));
	preview.set_pos(scr_coord(1, 1));
	preview.set_size(scr_size(6, 4));
	// the size said is larger than the pixels held
	preview.set_map_data(&pixels, scr_size(8, 8));
	preview.draw(scr_coord(2, 2));
	const std::string picture = fb_picture(3, 3, 7, 7, BACK, {RED, GREEN, specialcolormap_all_day[229], specialcolormap_all_day[233]});
	// a square frame of the width's side, the pixels one inside it
	EXPECT_EQ(picture,
	          "cccccc.\n"
	          "cbab.d.\n"
	          "caba.d.\n"
	          "c....d.\n"
	          "c....d.\n"
	          "dddddd.\n"
	          ".......\n");

	fb_clear(BACK);
	preview.set_map_data(nullptr, scr_size(8, 8));
	preview.draw(scr_coord(2, 2));
	EXPECT_EQ(fb_picture(4, 4, 4, 4, BACK, {}), "....\n....\n....\n....\n");
}

} // namespace
