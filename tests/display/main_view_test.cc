// The world view: the frame does not depend on the number of drawing
// threads, drawing draws no synchronised random numbers, and the row and
// cursor rules of the frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/main_view.h"
#include "display/viewport.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "dataobj/environment.h"
#include "obj/zeiger.h"
#include "utils/kelrandom.h"
#include "support/bmp_file.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/test_world.h"
#include "support/view_look.h"
#include "kelticker.h"

namespace {

constexpr int W = 640;
constexpr int H = 400;

class main_view_test_t : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(W, H));
		saved_threads = env_t::num_threads;
		saved_step = env_t::pak_tile_height_step;
		saved_money = env_t::show_money_message;
		saved_night = env_t::night_shift;
		saved_hide = env_t::hide_under_cursor;
		env_t::pak_tile_height_step = 16;
		env_t::night_shift = false;
		env_t::hide_under_cursor = false;
		grund_t::underground_mode = grund_t::ugm_none;
		// what other tests may have left: ticker messages shorten the view,
		// and the look of the border, background, grid and light
		ticker::clear_ticker();
		saved_look = look_t::save();
		env_t::draw_earth_border = true;
		env_t::draw_outside_tile = false;
		env_t::background_color = 0;
		env_t::daynight_level = 0;
		env_t::simple_drawing = false;
		grund_t::show_grid = false;
		large_font_total_height = 13;
		grund_t::underground_level = 127;
		world.reset(new test_world_t(32, 32));
		// the tiles as wide as the test grounds' images
		saved_raster = base_tile_raster_width;
		display_set_base_raster_width(64);
		// hills, a lake and a slope, so that rows overlap across stripes
		for(sint16 i = 0; i < 8; i++) {
			world->set_land(koord((sint16)(10 + i), 12), (sint8)(i / 2));
			world->world().widen_height_range((sint8)(i / 2));
		}
		world->set_land(koord(14, 14), 1, slope_t::north);
		for(sint16 x = 4; x < 8; x++) {
			world->set_water(koord(x, 20), 0, -1);
		}
		world->world().widen_height_range(-1);
		vp = world->world().get_viewport();
		vp->metrics_updated();
		vp->change_world_position(koord(16, 16), 0, 0);
		view.reset(new main_view_t(&world->world()));
	}
	void TearDown() override
	{
		saved_look.restore();
		main_view_t::stop_threads();
		view.reset();
		world.reset();
		display_set_base_raster_width(saved_raster);
		env_t::num_threads = saved_threads;
		env_t::pak_tile_height_step = saved_step;
		env_t::show_money_message = saved_money;
		env_t::night_shift = saved_night;
		env_t::hide_under_cursor = saved_hide;
		display_test_t::TearDown();
	}

	uint32 frame(uint8 threads)
	{
		env_t::num_threads = threads;
		fb_clear(0);
		view->display(true);
		return fb_checksum();
	}

	std::unique_ptr<test_world_t> world;
	std::unique_ptr<main_view_t> view;
	look_t saved_look;
	viewport_t *vp = nullptr;
	uint8 saved_threads = 1;
	uint8 saved_step = 16;
	sint8 saved_money = 0;
	bool saved_night = false;
	bool saved_hide = false;
	sint16 saved_raster = 16;
};


std::vector<uint32> screen_rgb() { return fb_rgb(W, H); }


// FNV-1a over the pixels of a picture.
uint32 picture_checksum(const std::vector<uint32> &rgb)
{
	uint32 h = 2166136261u;
	for(uint32 p : rgb) {
		for(int i = 0; i < 3; i++) {
			h = (h ^ ((p >> (8 * i)) & 0xFF)) * 16777619u;
		}
	}
	return h;
}


TEST_F(main_view_test_t, TheFrameIsTheSameWithOneFourAndTwelveThreads)
{
	const uint32 one = frame(1);
	const std::string path = std::string(KEL_BINARY_DIR) + "/test-output/world_view.bmp";
	const std::vector<uint32> picture = screen_rgb();
	EXPECT_TRUE(write_bmp(path, W, H, picture)) << path;
	// the picture as a person looked at it: steps with their walls and
	// fences, a slope and the lake
	EXPECT_EQ(picture_checksum(picture), 0x6654AAE9u);
	// the map was drawn: the middle of the view is no longer the cleared
	// frame
	EXPECT_NE(fb_pixel(W / 2, H / 2), 0);
	EXPECT_EQ(frame(4), one);
	EXPECT_EQ(frame(12), one);
	EXPECT_EQ(frame(1), one);
	// a moved view is drawn alike by any number of threads
	vp->change_world_position(koord(9, 20), 13, -7);
	const uint32 moved = frame(12);
	EXPECT_NE(moved, one);
	EXPECT_EQ(frame(3), moved);
	EXPECT_EQ(frame(1), moved);
}


TEST_F(main_view_test_t, HidingUnderTheCursorDrawsAlikeWithAnyNumberOfThreads)
{
	zeiger_t cursor(koord3d(16, 16, 0), nullptr);
	world->world().set_zeiger(&cursor);
	env_t::hide_under_cursor = true;
	const uint32 one = frame(1);
	EXPECT_EQ(frame(4), one);
	EXPECT_EQ(frame(12), one);
	world->world().set_zeiger(nullptr);
}


TEST_F(main_view_test_t, DrawingLeavesTheSynchronisedSeedAlone)
{
	setkelrand(1234, 0xFFFFFFFF);
	const uint32 seed = get_random_seed();
	frame(1);
	frame(4);
	EXPECT_EQ(get_random_seed(), seed);
}


TEST_F(main_view_test_t, ACursorOffTheMapIsNotDrawn)
{
	const uint32 without = frame(2);
	zeiger_t cursor(koord3d::invalid, nullptr);
	cursor.set_yoff(4);
	world->world().set_zeiger(&cursor);
	EXPECT_EQ(frame(2), without);
	// on the map the cursor highlights its ground
	cursor.change_pos(koord3d(16, 16, 0));
	EXPECT_NE(frame(2), without);
	world->world().set_zeiger(nullptr);
}


TEST_F(main_view_test_t, ViewsBeyondTheMapEdgeClearTheBackgroundOnce)
{
	vp->change_world_position(koord(0, 0), 0, 0);
	frame(1);
	EXPECT_TRUE(view->is_outside_visible());
	EXPECT_FALSE(world->world().is_background_dirty());
	// the flag was cleared after the background fill: the next frame does
	// not fill again until the world asks for it
	world->world().set_background_dirty();
	frame(1);
	EXPECT_FALSE(world->world().is_background_dirty());
}


TEST_F(main_view_test_t, NightFollowsTheTimeOfTheMonth)
{
	env_t::night_shift = true;
	const sint8 saved_level = env_t::daynight_level;
	env_t::daynight_level = 0;
	// a fresh world stands at tick 0: the first twelve 48ths are darkest
	EXPECT_EQ(main_view_t::get_night_level(&world->world()), 4);
	grund_t::underground_mode = grund_t::ugm_all;
	EXPECT_EQ(main_view_t::get_night_level(&world->world()), 0);
	grund_t::underground_mode = grund_t::ugm_none;
	env_t::night_shift = false;
	env_t::daynight_level = 2;
	EXPECT_EQ(main_view_t::get_night_level(&world->world()), 2);
	env_t::daynight_level = saved_level;
}

} // namespace
