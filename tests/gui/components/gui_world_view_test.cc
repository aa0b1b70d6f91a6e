// The world views: their tile layout by size and raster, what they prepare
// and draw, clicks, and a picture of the views with the small display
// components beside them.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boden/grund.h"
#include "dataobj/environment.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "display/viewport.h"
#include "gui/components/gui_map_preview.h"
#include "gui/components/gui_speedbar.h"
#include "gui/components/gui_world_view.h"
#include "gui/messagebox.h"
#include "kelevent.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/map_objects.h"
#include "support/test_world.h"
#include "support/view_look.h"
#include "utils/palette.h"

namespace {

// Builds world views over a small test map, draws them into a 320 by 200 frame buffer and compares
// tile offsets, prepared map areas and pixels with fixed expectations. A view turns its pixel size
// and the global raster width into a list of tile offsets; drawing adds them to its location, cuts
// the result to the map, prepares that ground and paints it under the current clip. Since raster,
// clip, underground mode and height step are globals, the fixture sets them to known values before
// a test and a test sets the raster before it builds the views that depend on it.
constexpr int W = 320;
constexpr int H = 200;

class world_view_test_t : public display_test_t
{
protected:
	std::unique_ptr<test_world_t> world;
	look_t saved_look;
	// TearDown writes these starting values back if SetUp stops early at the display assertion,
	// since gtest runs TearDown even then.
	sint16 saved_raster = 16;
	uint8 saved_step = 16;
	bool saved_night = false;

	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(W, H));
		display_set_clip_wh(0, 0, W, H);
		saved_step = env_t::pak_tile_height_step;
		env_t::pak_tile_height_step = 16;
		saved_look = look_t::save();
		env_t::draw_earth_border = true;
		env_t::draw_outside_tile = false;
		env_t::background_color = 0;
		env_t::daynight_level = 0;
		saved_night = env_t::night_shift;
		env_t::night_shift = false;
		grund_t::show_grid = false;
		grund_t::underground_mode = grund_t::ugm_none;
		grund_t::underground_level = 127;
		world.reset(new test_world_t(16, 16));
		// Read before the next line overwrites it, so that TearDown can put the old width back.
		saved_raster = base_tile_raster_width;
		display_set_base_raster_width(64);
		// Integer division gives heights 0, 0, 1, 1, 2, 2 for x from 4 to 9 at y 7. Later tests
		// rely on this: the message box expects height 2 at (9, 7), and the picture looks at (7,
		// 7) at height 1.
		for(sint16 i = 0; i < 6; i++) {
			world->set_land(koord((sint16)(4 + i), 7), (sint8)(i / 2));
			world->world().widen_height_range((sint8)(i / 2));
		}
		// The single sloped tile, on which the tree of the picture test stands.
		world->set_land(koord(8, 9), 1, slope_t::north);
		world->world().get_viewport()->metrics_updated();
	}

	void TearDown() override
	{
		world.reset();
		display_set_base_raster_width(saved_raster);
		env_t::pak_tile_height_step = saved_step;
		env_t::night_shift = saved_night;
		grund_t::underground_mode = grund_t::ugm_none;
		grund_t::underground_level = 127;
		saved_look.restore();
		display_test_t::TearDown();
	}
};

// An object of any type at a position, with pixel offsets.
std::unique_ptr<test_obj_t> object_at(obj_t::typ t, koord3d pos, sint8 xoff = 0, sint8 yoff = 0)
{
	// The caller owns the object while a view gets only the raw pointer, so the tests declare the
	// object ahead of its view and it is destroyed after it.
	auto o = std::make_unique<test_obj_t>(t, "shown", invalid_wt, xoff, yoff);
	o->set_pos(pos);
	return o;
}


TEST_F(world_view_test_t, tile_offsets_run_back_to_front_over_the_view_for_every_raster_and_depth)
{
	// The counts follow from the bounds: x + y and x - y are both even or both odd, so half of the
	// row and column pairs are tiles. For raster 64, rows -6 to 5 are 12 and columns -2 to 3 are
	// 6, which makes 12 * 6 / 2 = 36.
	const struct
	{
		const char *name;
		sint16 raster;
		scr_size size;
		bool aircraft;
		sint32 count;
		sint32 first_row;   // -m: the grid depth added, rounded toward zero to even
		sint32 columns;     // n + 2: no offset reaches this screen column
	} cases[] = {
		{"raster 64", 64, scr_size(64, 64), false, 36, -6, 4},
		// 160 / 16 + 5 = 15 gives row -14, not -16
		{"odd sum rounds toward zero", 32, scr_size(80, 160), false, 90, -14, 7},
		{"ground object", 32, scr_size(64, 64), false, 56, -8, 6},
		{"aircraft looks deeper", 32, scr_size(64, 64), true, 80, -14, 6},
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		display_set_base_raster_width(c.raster);
		auto o = object_at(c.aircraft ? obj_t::air_vehicle : obj_t::baum, koord3d(3, 3, 0));
		obj_view_t view(o.get(), c.size);
		const vector_tpl<koord> &offs = view.get_offsets();
		ASSERT_EQ((sint32)offs.get_count(), c.count);
		// screen row ox + oy, screen column ox - oy
		EXPECT_EQ(offs[0].x + offs[0].y, c.first_row);
		// The front row is 5 in all four cases; only the back row moves with raster, height and
		// object type.
		EXPECT_EQ(offs[offs.get_count() - 1].x + offs[offs.get_count() - 1].y, 5);
		sint32 last_row = c.first_row;
		// Starting from 0 cannot widen the box, because offset (0, 0) lies within the tested rows
		// and columns.
		sint16 min_x = 0, max_x = 0, min_y = 0, max_y = 0;
		for(const koord &k : offs) {
			EXPECT_GE(k.x + k.y, last_row) << "back to front";
			last_row = k.x + k.y;
			EXPECT_GE(k.x - k.y, -2);
			EXPECT_LT(k.x - k.y, c.columns);
			min_x = std::min(min_x, k.x);
			max_x = std::max(max_x, k.x);
			min_y = std::min(min_y, k.y);
			max_y = std::max(max_y, k.y);
		}
		// The ends are inclusive, hence the + 1. For raster 64, x runs from -4 to 4 and y from -4
		// to 3, so the origin is (-4, -4) and the size 9 by 8.
		EXPECT_EQ(view.get_relative_area(), rect_t(koord(min_x, min_y), koord((sint16)(max_x - min_x + 1), (sint16)(max_y - min_y + 1))));

		// a tile view lays out as a ground object does
		location_view_t plain(koord3d(3, 3, 0), c.size);
		// The aircraft case shares raster and size with the ground object case, so without the
		// extra depth the count falls from 80 back to 56.
		EXPECT_EQ(plain.get_offsets().get_count(), c.aircraft ? 56u : (uint32)c.count);
	}
}


TEST_F(world_view_test_t, views_off_the_map_too_small_or_outside_the_clip_draw_nothing)
{
	const struct { const char *name; koord3d pos; scr_coord at; scr_size size; } cases[] = {
		{"off the map", koord3d(40, 3, 0), scr_coord(20, 20), scr_size(80, 60)},
		{"two by two", koord3d(5, 5, 0), scr_coord(20, 20), scr_size(2, 2)},
		{"outside the clip", koord3d(5, 5, 0), scr_coord(W + 10, 20), scr_size(80, 60)},
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// A marker colour over the whole buffer, so a pixel that still holds it was not painted.
		fb_clear(0x1234);
		location_view_t view(c.pos, c.size);
		view.set_pos(c.at);
		view.draw(scr_coord(0, 0));
		EXPECT_EQ(fb_pixel(c.at.x, c.at.y), 0x1234) << "no frame either";
		EXPECT_EQ(fb_pixel(20 + 1, 20 + 1), 0x1234);
		// An empty area shows that draw gave up before it prepared any ground, not merely that the
		// pixels were clipped.
		EXPECT_TRUE(view.get_prepared_area().has_no_area());
	}
}


TEST_F(world_view_test_t, a_drawn_view_prepares_its_area_once_and_again_after_invalidation)
{
	location_view_t a(koord3d(6, 7, 0), scr_size(96, 64));
	// Offsets reach about four tiles back at this raster, so around (2, 2) the area would begin at
	// negative coordinates if it were not cut.
	location_view_t b(koord3d(2, 2, 0), scr_size(96, 64));
	a.set_pos(scr_coord(10, 10));
	b.set_pos(scr_coord(150, 10));
	fb_clear(0x1234);
	a.draw(scr_coord(0, 0));
	b.draw(scr_coord(0, 0));

	// the frame: raised, the component's full size
	EXPECT_EQ(fb_pixel(10, 10), specialcolormap_all_day[229]);
	EXPECT_EQ(fb_pixel(10 + 95, 10 + 63), specialcolormap_all_day[233]);
	EXPECT_NE(fb_pixel(10 + 48, 10 + 40), 0x1234) << "ground drawn inside";
	EXPECT_EQ(fb_pixel(10 + 96, 10 + 30), 0x1234) << "nothing beyond the frame";

	// The expected area is rebuilt by hand: the relative area moved to the view's tile, then
	// masked with the map.
	rect_t expect = a.get_relative_area();
	expect.origin = expect.origin + koord(6, 7);
	expect.mask(rect_t(koord(0, 0), world->world().get_size()));
	EXPECT_EQ(a.get_prepared_area(), expect);
	// near the map's corner the area is cut to the map
	EXPECT_EQ(b.get_prepared_area().origin, koord(0, 0));

	// Reaches the live views through their shared list and only forgets their areas; the next draw
	// prepares them again.
	world_view_t::invalidate_all();
	EXPECT_TRUE(a.get_prepared_area().has_no_area());
	EXPECT_TRUE(b.get_prepared_area().has_no_area());
	a.draw(scr_coord(0, 0));
	EXPECT_EQ(a.get_prepared_area(), expect);

	// a view removes itself from the list when it goes
	{
		location_view_t gone(koord3d(6, 7, 0), scr_size(96, 64));
	}
	// If the destroyed view were still listed, this walk would touch an object that no longer
	// exists.
	world_view_t::invalidate_all();
	EXPECT_TRUE(a.get_prepared_area().has_no_area());
}


TEST_F(world_view_test_t, a_view_partly_outside_the_clip_paints_only_inside_it)
{
	for(uint8 mode : {(uint8)grund_t::ugm_none, (uint8)grund_t::ugm_level}) {
		SCOPED_TRACE((int)mode);
		grund_t::underground_mode = mode;
		grund_t::underground_level = 0;
		fb_clear(0x1234);
		// The view covers x from 10 to 105, so this clip cuts it at 50 and leaves both a painted
		// and an untouched part to check.
		display_set_clip_wh(0, 0, 50, H);
		location_view_t view(koord3d(6, 7, 0), scr_size(96, 64));
		view.set_pos(scr_coord(10, 10));
		view.draw(scr_coord(0, 0));
		display_set_clip_wh(0, 0, W, H);
		// Without this check a view that drew nothing at all would pass the loop below.
		EXPECT_NE(fb_pixel(30, 40), 0x1234);
		for(int x = 50; x < 110; x++) {
			ASSERT_EQ(fb_pixel(x, 40), 0x1234) << x;
		}
	}
	grund_t::underground_mode = grund_t::ugm_none;
	grund_t::underground_level = 127;
}


TEST_F(world_view_test_t, an_object_more_than_half_a_tile_off_moves_the_prepared_area_by_whole_rows)
{
	auto still = object_at(obj_t::baum, koord3d(6, 6, 0), 0, 0);
	auto shifted = object_at(obj_t::baum, koord3d(6, 6, 0), 0, 40);
	obj_view_t a(still.get(), scr_size(64, 64)), b(shifted.get(), scr_size(64, 64));
	a.draw(scr_coord(0, 0));
	b.draw(scr_coord(100, 0));
	// A step of (1, 1) adds two to x + y and nothing to x - y, so the area moves down the screen
	// but not sideways. Tile (6, 6) is far enough from the border that the cut to the map does not
	// hide the shift.
	EXPECT_EQ(b.get_prepared_area().origin, a.get_prepared_area().origin + koord(1, 1));
	EXPECT_EQ(a.get_location(), koord3d(6, 6, 0));
}


TEST_F(world_view_test_t, a_left_release_centres_the_main_view_unless_the_tile_is_off_the_map)
{
	viewport_t *vp = world->world().get_viewport();
	// A known start away from the clicked tiles, so that both a move and its absence can be seen.
	vp->change_world_position(koord(1, 1), 0, 0);
	event_t ev;
	ev.ev_class = EV_RELEASE;
	ev.ev_code = MOUSE_LEFTBUTTON;

	location_view_t off(koord3d(-3, 40, 0), scr_size(64, 64));
	EXPECT_TRUE(off.infowin_event(&ev));
	EXPECT_EQ(vp->get_world_position(), koord(1, 1));

	location_view_t on(koord3d(9, 8, 0), scr_size(64, 64));
	event_t right = ev;
	right.ev_code = MOUSE_RIGHTBUTTON;
	EXPECT_TRUE(on.infowin_event(&right)) << "every event is taken";
	EXPECT_EQ(vp->get_world_position(), koord(1, 1));
	EXPECT_TRUE(on.infowin_event(&ev));
	EXPECT_EQ(vp->get_world_position(), koord(9, 8));
}


TEST_F(world_view_test_t, a_message_box_about_a_tile_shows_it_at_its_ground_sized_by_the_raster)
{
	// The expected width is the raster but at least 64, and the height seven eighths of it,
	// rounded down: 100 * 7 / 8 = 87.5 becomes 87.
	const struct { sint16 raster; scr_size size; } cases[] = {
		{32, scr_size(64, 56)}, {64, scr_size(64, 56)}, {128, scr_size(128, 112)}, {100, scr_size(100, 87)},
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.raster);
		display_set_base_raster_width(c.raster);
		news_loc box("On the hill", koord(9, 7), 0);
		EXPECT_EQ(box.get_view().get_size(), c.size);
		// the surface ground's height comes with the place
		EXPECT_EQ(box.get_weltpos(false), koord3d(9, 7, 2));
		EXPECT_EQ(box.get_embedded(), &box.get_view());
		// 15 is the highest coordinate of the 16 tile map. The expected place is turned with the
		// same value by koord3d itself.
		box.map_rotate90(15);
		koord3d turned(9, 7, 2);
		turned.rotate90(15);
		EXPECT_EQ(box.get_weltpos(true), turned);
	}
}


TEST_F(world_view_test_t, a_picture_of_views_gauges_and_a_map_preview)
{
	fb_clear(specialcolormap_all_day[166]);
	location_view_t hill(koord3d(7, 7, 1), scr_size(128, 96));
	hill.set_pos(scr_coord(8, 8));
	auto tree = object_at(obj_t::baum, koord3d(8, 9, 1), 8, 12);
	obj_view_t follow(tree.get(), scr_size(96, 96));
	follow.set_pos(scr_coord(144, 8));
	hill.draw(scr_coord(0, 0));
	follow.draw(scr_coord(0, 0));

	sint32 level = 35, limit = 70, speed = 120;
	gui_speedbar_t load;
	load.add_color_value(&limit, specialcolormap_all_day[171]);
	load.add_color_value(&level, specialcolormap_all_day[140]);
	load.set_pos(scr_coord(8, 112));
	load.set_size(scr_size(100, 4));
	load.draw(scr_coord(0, 0));
	gui_speedbar_t tall;
	// Speed 120 on a base of 160 fills three quarters of the gauge, 60 of its 80 pixels.
	tall.set_base(160);
	tall.set_vertical(true);
	tall.add_color_value(&speed, specialcolormap_all_day[132]);
	tall.set_pos(scr_coord(250, 8));
	tall.set_size(scr_size(6, 80));
	tall.draw(scr_coord(0, 0));

	array2d_tpl<system_color_t> pixels(48, 48);
	for(uint32 y = 0; y < 48; y++) {
		for(uint32 x = 0; x < 48; x++) {
			// The differences are unsigned and wrap for x or y below 24, but their squares still
			// come out right: for x = 20 the wrapped -4 squares to 16. The lake is a disc of
			// radius 10 around (24, 24).
			const bool water = (x - 24) * (x - 24) + (y - 24) * (y - 24) < 100;
			pixels.at(x, y) = water ? specialcolormap_all_day[148] : specialcolormap_all_day[(x + y) / 12 + 64];
		}
	}
	gui_map_preview_t preview;
	preview.set_pos(scr_coord(8, 124));
	preview.set_size(scr_size(50, 50));
	preview.set_map_data(&pixels, scr_size(48, 48));
	preview.draw(scr_coord(0, 0));

	const std::filesystem::path out = std::filesystem::path(KEL_BINARY_DIR) / "test-output";
	std::filesystem::create_directories(out);
	const std::string picture = (out / "gui_world_views.bmp").string();
	// An old picture must not be mistaken for this run's if the screenshot fails.
	std::filesystem::remove(picture);
	// Written ahead of the checksum test, so that after a mismatch the file shows what was drawn.
	EXPECT_EQ(dr_screenshot(picture.c_str(), 0, 0, W, H), 1);
	// pinned after looking at the picture: the hill and the object's
	// surroundings framed, the loading bar (level, then limit), the speed
	// gauge three quarters full from below, the preview with its lake
	EXPECT_EQ(fb_checksum(), 1361742924u);
}

} // namespace
