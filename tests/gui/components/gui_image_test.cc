/*
 * Checks how an image component takes its size from its image and where it draws the pixels, with
 * and without the image's offset. Each test registers one small plain image with a known offset,
 * draws components into a cleared display and searches for the first pixel that is not background.
 * A component without an image is covered too: it draws nothing and accepts a size.
 */
#include "gui/components/gui_image.h"

#include <vector>

#include <gtest/gtest.h>

#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/rle_test_image.h"

namespace {

const system_color_t PAPER = 0x0000;
const uint32 DOT = 0x001F;

class gui_image_test_t : public display_test_t
{
protected:
	std::vector<uint16> data;
	image_id base_count = 0;
	image_id id = NO_IMAGE;

	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(100, 80));
		display_set_clip_wh(0, 0, 100, 80);
		base_count = get_image_count();
		// 5 x 4 pixels, drawn 3 right and 2 down of the drawing position
		picture_t p;
		p.w = 5;
		p.h = 4;
		p.px.assign(20, DOT);
		data = rle_encode_rows(p);
		id = register_image_data(data.data(), (uint32)data.size(), 3, 2, 5, 4, false);
		ASSERT_NE(id, NO_IMAGE);
		fb_clear(PAPER);
	}
	void TearDown() override
	{
		// Frees what was registered since SetUp() while the data it was made from still exists.
		display_free_all_images_above(base_count);
		display_test_t::TearDown();
	}

	// The top-left pixel of the image on the screen.
	static scr_coord found()
	{
		// Scans line by line from the top; as the image is a full rectangle, the first hit is its
		// corner. (-1, -1) means nothing was drawn.
		for(int y = 0; y < 80; y++) {
			for(int x = 0; x < 100; x++) {
				if(fb_pixel(x, y) != PAPER) {
					return scr_coord((sint16)x, (sint16)y);
				}
			}
		}
		return scr_coord(-1, -1);
	}
};


TEST_F(gui_image_test_t, the_component_always_fits_its_image)
{
	gui_image_t with_offset(id);
	// Offset plus pixels: 3 + 5 wide, 2 + 4 high.
	EXPECT_EQ(with_offset.get_size(), scr_size(8, 6));
	with_offset.set_size(scr_size(50, 50));
	EXPECT_EQ(with_offset.get_size(), scr_size(8, 6));
	with_offset.set_pos(scr_coord(10, 20));
	with_offset.draw(scr_coord(1, 1));
	// Position, drawing offset and image offset add up: 10 + 1 + 3 and 20 + 1 + 2.
	EXPECT_EQ(found(), scr_coord(14, 23));

	fb_clear(PAPER);
	gui_image_t cut(id, 0, gui_image_t::ALIGN_NONE, true);
	EXPECT_EQ(cut.get_size(), scr_size(5, 4));
	cut.set_pos(scr_coord(10, 20));
	cut.draw(scr_coord(1, 1));
	// the visible pixels start at the component's origin
	EXPECT_EQ(found(), scr_coord(11, 21));
}


TEST_F(gui_image_test_t, without_an_image_nothing_is_drawn_and_the_size_is_what_was_set)
{
	gui_image_t none(NO_IMAGE, 0, gui_image_t::ALIGN_RIGHT, true);
	EXPECT_EQ(none.get_size(), scr_size(0, 0));
	none.set_size(scr_size(30, 20));
	EXPECT_EQ(none.get_size(), scr_size(30, 20));
	none.draw(scr_coord(0, 0));
	EXPECT_EQ(found(), scr_coord(-1, -1));

	// setting an image takes its size; taking it away keeps that size
	none.set_image(id, true);
	EXPECT_EQ(none.get_size(), scr_size(5, 4));
	none.set_image(NO_IMAGE);
	none.set_size(scr_size(12, 12));
	EXPECT_EQ(none.get_size(), scr_size(12, 12));
}

} // namespace
