#include "gui/components/gui_image_list.h"

#include <vector>

#include <gtest/gtest.h>

#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "kelevent.h"
#include "kelsys.h"
#include "support/display_fixture.h"
#include "support/value_log.h"
#include "support/frame_check.h"
#include "support/rle_test_image.h"
#include "support/ui_events.h"
#include "utils/palette.h"

namespace {

using test_events::mouse;

typedef gui_image_list_t::image_data_t entry_t;

using clicks_t = value_log_t;

// Owns the entries as a window would.
struct entries_t
{
	std::vector<entry_t> store;
	vector_tpl<entry_t *> list;
	explicit entries_t(int n, image_id image = 7) : store((size_t)n, entry_t("x", image))
	{
		for(entry_t &e : store) {
			list.append(&e);
		}
	}
};


TEST(image_list_test, the_height_follows_the_lines_the_entries_fill)
{
	struct row_t { sint16 width; int entries; scr_size grid; sint16 want_h; };
	const row_t rows[] = {
		{ 72, 9, scr_size(16, 16), 56 }, // 4 columns, 3 lines
		{ 72, 8, scr_size(16, 16), 40 },
		{ 72, 0, scr_size(16, 16), 24 }, // no entries: still one line
		{ 10, 3, scr_size(16, 16), 56 }, // too narrow for a column: one per line
		{ 72, 9, scr_size(32, 20), 108 },
	};
	for(const row_t &r : rows) {
		entries_t e(r.entries);
		gui_image_list_t list(&e.list);
		list.grid = r.grid;
		list.set_size(scr_size(r.width, 0));
		list.recalc_size();
		EXPECT_EQ(list.get_size(), scr_size(r.width, r.want_h)) << r.width << " " << r.entries;
	}
}


TEST(image_list_test, clicks_hit_cells_inside_the_border_and_only_entries_with_an_image)
{
	entries_t e(9);
	e.store[5].image = NO_IMAGE;
	e.store[6].count = -1; // hidden, but its image can still be hit
	gui_image_list_t list(&e.list);
	list.set_pos(scr_coord(30, 20)); // positions arrive relative to the list
	list.set_size(scr_size(72, 56));
	clicks_t heard;
	list.attach_listener(&heard);
	struct row_t { int x, y; sint32 want; };
	const row_t rows[] = {
		{ 4, 4, 0 },
		{ 3, 4, -1 },
		{ 4, 3, -1 },
		{ 4 + 16 * 3 + 15, 4, 3 },
		{ 4 + 16 * 4, 4, -1 }, // beyond the last column
		{ 4 + 16, 4 + 16, -1 }, // entry 5 has no image
		{ 4 + 32, 4 + 16, 6 },
		{ 4 + 16, 4 + 32, -1 },  // no entry 9
	};
	for(const row_t &r : rows) {
		const sint32 want = r.want;
		heard.seen.clear();
		const event_t click = mouse(EV_CLICK, MOUSE_LEFTBUTTON, r.x, r.y);
		EXPECT_EQ(list.infowin_event(&click), want >= 0) << r.x << "," << r.y;
		if(want >= 0) {
			EXPECT_EQ(heard.seen, std::vector<sint64>{ want });
		}
		else {
			EXPECT_TRUE(heard.seen.empty());
		}
	}
	// a double click counts, a release or a right click does not
	const event_t twice = mouse(EV_DOUBLE_CLICK, MOUSE_LEFTBUTTON, 4, 4);
	EXPECT_TRUE(list.infowin_event(&twice));
	const event_t up = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 4, 4);
	const event_t right = mouse(EV_CLICK, MOUSE_RIGHTBUTTON, 4, 4);
	EXPECT_FALSE(list.infowin_event(&up));
	EXPECT_FALSE(list.infowin_event(&right));
}


TEST(image_list_test, by_columns_the_entries_fill_a_column_first)
{
	entries_t e(5);
	gui_image_list_t list(&e.list);
	list.use_rows = false;
	list.set_size(scr_size(72, 40)); // 2 rows
	EXPECT_EQ(list.index_at(scr_coord(0, 0), 4 + 16, 4 + 16), 3);
	EXPECT_EQ(list.index_at(scr_coord(0, 0), 4, 4 + 16), 1);
	EXPECT_EQ(list.index_at(scr_coord(0, 0), 4 + 32, 4), 4);
	// screen positions with the parent's origin
	list.set_pos(scr_coord(5, 6));
	EXPECT_EQ(list.index_at(scr_coord(100, 50), 100 + 5 + 4 + 16, 50 + 6 + 4 + 16), 3);
}


const system_color_t PAPER = 0x0000;
const uint16 INK = 0x001F;

class image_list_drawing_test_t : public display_test_t
{
protected:
	image_id base_count = 0;
	image_id image = NO_IMAGE;
	std::vector<uint16> data;

	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(120, 80));
		display_set_clip_wh(0, 0, 120, 80);
		base_count = get_image_count();
		// 6 x 5 pixels, its top left 1 right and 3 down of its origin
		picture_t p;
		p.w = 6;
		p.h = 5;
		p.px.assign(30, INK);
		data = rle_encode_rows(p);
		image = register_image_data(data.data(), (uint32)data.size(), 1, 3, 6, 5, false);
		ASSERT_NE(image, NO_IMAGE);
		fb_clear(PAPER);
		dr_set_mouse_position(-100, -100);
	}
	void TearDown() override
	{
		display_free_all_images_above(base_count);
		display_test_t::TearDown();
	}
};


TEST_F(image_list_drawing_test_t, images_sit_above_their_bars_hidden_cells_stay_empty_and_the_hovered_cell_is_framed)
{
	const system_color_t red = specialcolormap_all_day[132], green = specialcolormap_all_day[140];
	entries_t e(3, image);
	e.store[0].lcolor = red;
	e.store[0].rcolor = green;
	e.store[1].count = -1;
	gui_image_list_t list(&e.list);
	list.set_size(scr_size(72, 24));
	dr_set_mouse_position(10 + 4 + 32 + 3, 10 + 4 + 3);
	list.draw(scr_coord(10, 10));

	const int x0 = 10 + 4, y0 = 10 + 4;
	// the image: its visible pixels from 2 right of the cell's left to 6
	// above its bottom
	EXPECT_EQ(fb_pixel(x0 + 2, y0 + 16 - 6 - 5), INK);
	EXPECT_EQ(fb_pixel(x0 + 7, y0 + 16 - 6 - 1), INK);
	EXPECT_EQ(fb_pixel(x0 + 1, y0 + 16 - 6 - 1), PAPER);
	EXPECT_EQ(fb_pixel(x0 + 2, y0 + 16 - 6), PAPER);
	// the bars under both halves
	EXPECT_EQ(fb_pixel(x0 + 1, y0 + 16 - 5), red);
	EXPECT_EQ(fb_pixel(x0 + 7, y0 + 16 - 2), red);
	EXPECT_EQ(fb_pixel(x0 + 8, y0 + 16 - 5), green);
	EXPECT_EQ(fb_pixel(x0 + 14, y0 + 16 - 2), green);
	EXPECT_EQ(fb_pixel(x0 + 15, y0 + 16 - 2), PAPER);
	// the hidden entry leaves its cell empty
	for(int y = y0; y < y0 + 16; y++) {
		for(int x = x0 + 16; x < x0 + 32; x++) {
			ASSERT_EQ(fb_pixel(x, y), PAPER) << x << "," << y;
		}
	}
	// the third keeps its cell and, hovered, is framed
	EXPECT_EQ(fb_pixel(x0 + 32 + 2, y0 + 5), INK);
	EXPECT_EQ(fb_pixel(x0 + 32 + 8, y0), specialcolormap_all_day[233]);
	EXPECT_EQ(fb_pixel(x0 + 32 + 8, y0 + 15), specialcolormap_all_day[229]);
	EXPECT_EQ(fb_pixel(x0 + 8, y0), PAPER) << "the first is not hovered";
}

} // namespace
