// A fixed map of the demo pakset (hills, cliffs with their walls, a lake
// with its beach, a road, a tunnel) drawn by the world view in each
// underground mode, into one picture for a person to look at:
// test-output/ground_view.bmp in the build tree. Each panel is pinned by
// the checksum of its frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/tunnelboden.h"
#include "boden/wasser.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "display/main_view.h"
#include "display/viewport.h"
#include "kelplan.h"
#include "kelworld.h"
#include "demopak/demopak.h"
#include "support/pak_loading.h"
#include "support/bmp_file.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/log_capture.h"
#include "support/required_objects.h"
#include "support/test_world.h"
#include "support/view_look.h"
#include "kelticker.h"

namespace {

constexpr int W = 1280;
constexpr int H = 720;
constexpr sint16 N = 20;

// The renderer's zoom step that draws the images at their own size.
constexpr int unzoomed_step = 3;

class ground_view_test_t : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		// The renderer's shutdown empties the image registry: images other
		// tests registered without a screen must not stand in for the
		// pakset's.
		ASSERT_TRUE(open_display(W, H));
		close_display();
		ASSERT_TRUE(open_display(W, H));
		// the textures of an earlier test's world go, so that the texture
		// generation frees none of the pakset's images
		if(ground_desc_t::image_offset != NO_IMAGE) {
			display_free_all_images_above(ground_desc_t::image_offset);
			ground_desc_t::image_offset = NO_IMAGE;
		}
		wasser_t::stage = 0;
		wasser_t::change_stage = false;
		set_zoom_factor(unzoomed_step);
		saved_step = env_t::pak_tile_height_step;
		saved_threads = env_t::num_threads;
		saved_night = env_t::night_shift;
		saved_hide = env_t::hide_under_cursor;
		saved_raster = base_tile_raster_width;
		env_t::pak_tile_height_step = DEMO_TILE_HEIGHT;
		env_t::num_threads = 1;
		env_t::night_shift = false;
		env_t::hide_under_cursor = false;
		grund_t::set_underground_mode(grund_t::ugm_none, 0);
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

		test_world_t::options_t o;
		o.textures = false;
		o.groundwater = 0;
		o.height = 1;
		o.snowline = 5;
		world.reset(new test_world_t(N, N, o));
		reset_descriptor_registries();
		ASSERT_TRUE(load_demo_paks());
		ground_desc_t::init_ground_textures(&world->world());
		display_set_base_raster_width(DEMO_RASTER);
		build_map();
	}

	void TearDown() override
	{
		saved_look.restore();
		main_view_t::stop_threads();
		view.reset();
		world.reset();
		reset_descriptor_registries();
		set_zoom_factor(unzoomed_step);
		display_set_base_raster_width(saved_raster);
		grund_t::set_underground_mode(grund_t::ugm_none, 0);
		env_t::pak_tile_height_step = saved_step;
		env_t::num_threads = saved_threads;
		env_t::night_shift = saved_night;
		env_t::hide_under_cursor = saved_hide;
		display_test_t::TearDown();
	}

	// The land follows a height grid: each tile takes its lowest corner as
	// height and the rest as its slope (corners at most one level apart
	// on a tile), or stands flat at its own height where a cliff is wanted.
	void build_map()
	{
		karte_t &welt = world->world();
		sint8 grid[N + 1][N + 1];
		for(sint16 y = 0; y <= N; y++) {
			for(sint16 x = 0; x <= N; x++) {
				grid[y][x] = 1;
			}
		}
		// a round hill rising to 4 in the north-west
		for(sint16 y = 0; y <= N; y++) {
			for(sint16 x = 0; x <= N; x++) {
				const int d = std::max(std::abs(x - 6), std::abs(y - 6));
				grid[y][x] = (sint8)std::max(1, 5 - d);
			}
		}
		for(sint16 y = 0; y < N; y++) {
			for(sint16 x = 0; x < N; x++) {
				const sint8 sw = grid[y + 1][x], se = grid[y + 1][x + 1], ne = grid[y][x + 1], nw = grid[y][x];
				const sint8 z = std::min(std::min(sw, se), std::min(ne, nw));
				world->set_land(koord(x, y), z, (slope_t::type)((sw - z) + 3 * (se - z) + 9 * (ne - z) + 27 * (nw - z)));
			}
		}
		// a flat plateau with cliffs: a block two levels high, and a step
		for(sint16 y = 12; y < 16; y++) {
			for(sint16 x = 12; x < 16; x++) {
				world->set_land(koord(x, y), 3);
			}
		}
		for(sint16 x = 12; x < 16; x++) {
			world->set_land(koord(x, 16), 2);
		}
		// a lake at the water level with land at the same height around it
		for(sint16 y = 3; y < 7; y++) {
			for(sint16 x = 13; x < 18; x++) {
				world->set_water(koord(x, y), 1, 0);
			}
		}
		// a road from the south, turning east below the hill
		const way_desc_t *road = way_builder_t::get_desc("country_road");
		ASSERT_NE(road, nullptr);
		for(sint16 y = 8; y < 19; y++) {
			grund_t *gr = world->surface(koord(10, y));
			weg_t *way = weg_t::alloc(road_wt);
			way->set_desc(road);
			gr->neuen_weg_bauen(way, (ribi_t::ribi)((y > 8 ? ribi_t::north : 0) | (y < 18 ? ribi_t::south : 0) | (y == 8 ? ribi_t::east : 0)), nullptr);
		}
		{
			grund_t *gr = world->surface(koord(11, 8));
			weg_t *way = weg_t::alloc(road_wt);
			way->set_desc(road);
			gr->neuen_weg_bauen(way, ribi_t::west, nullptr);
		}
		// a tunnel through the hill at level 1, under the surface
		for(sint16 x = 3; x < 9; x++) {
			world->add_ground(new tunnelboden_t(koord3d(x, 7, 1), slope_t::flat));
		}
		for(sint16 y = 0; y < N; y++) {
			for(sint16 x = 0; x < N; x++) {
				welt.set_climate(koord(x, y), welt.access(koord(x, y))->get_kartenboden()->is_water() ? water_climate : temperate_climate);
			}
		}
		// desert in the south-west for a climate transition
		for(sint16 y = 14; y < N; y++) {
			for(sint16 x = 0; x < 6; x++) {
				welt.set_climate(koord(x, y), desert_climate);
			}
		}
		welt.recalc_transitions_loop(0, N, 0, N);
		recalc_all();

		viewport_t *vp = welt.get_viewport();
		vp->metrics_updated();
		vp->change_world_position(koord(10, 10), 0, 0);
		view.reset(new main_view_t(&welt));
	}

	void recalc_all()
	{
		for(sint16 y = 0; y < N; y++) {
			for(sint16 x = 0; x < N; x++) {
				const planquadrat_t *plan = world->square(koord(x, y));
				for(uint8 i = 0; i < plan->get_boden_count(); i++) {
					plan->get_boden_bei(i)->calc_image();
				}
			}
		}
	}

	std::vector<uint32> frame_rgb() { return fb_rgb(W, H); }

	uint32 panel(uint8 mode, sint8 level, std::vector<uint32> &picture)
	{
		grund_t::set_underground_mode(mode, level);
		recalc_all();
		fb_clear(0);
		view->display(true);
		const std::vector<uint32> rgb = frame_rgb();
		picture.insert(picture.end(), rgb.begin(), rgb.end());
		// FNV-1a over the panel's pixels
		uint32 h = 2166136261u;
		for(uint32 p : rgb) {
			for(int i = 0; i < 3; i++) {
				h = (h ^ ((p >> (8 * i)) & 0xFF)) * 16777619u;
			}
		}
		return h;
	}

	std::unique_ptr<test_world_t> world;
	std::unique_ptr<main_view_t> view;
	look_t saved_look;
	uint8 saved_step = 16, saved_threads = 1;
	bool saved_night = false, saved_hide = false;
	sint16 saved_raster = 16;
};

} // namespace


TEST_F(ground_view_test_t, TheFixedMapInEachUndergroundMode)
{
	std::vector<uint32> picture;
	const uint32 normal = panel(grund_t::ugm_none, 0, picture);
	const uint32 all = panel(grund_t::ugm_all, 0, picture);
	const uint32 sliced = panel(grund_t::ugm_level, 1, picture);
	const std::string path = std::string(KEL_BINARY_DIR) + "/test-output/ground_view.bmp";
	ASSERT_TRUE(write_bmp(path, W, 3 * H, picture)) << path;
	printf("ground view checksums 0x%08X 0x%08X 0x%08X: %s\n", normal, all, sliced, path.c_str());
	// the frames as a person looked at them
	EXPECT_EQ(normal, 0x21A6C88Eu);
	EXPECT_EQ(all, 0x6845C03Fu);
	EXPECT_EQ(sliced, 0x1D9A6A40u);
}


// The normal view zoomed in and out: the slopes keep their light and
// shade, the walls their earth and rock, at the largest and the smallest
// tile the renderer scales to as at the ones between.
TEST_F(ground_view_test_t, TheFixedMapAtSeveralZooms)
{
	std::vector<uint32> picture;
	std::vector<uint32> sums;
	for(int step : { 0, 5, 8 }) {
		set_zoom_factor(step);
		viewport_t *vp = world->world().get_viewport();
		vp->metrics_updated();
		vp->change_world_position(koord(10, 10), 0, 0);
		sums.push_back(panel(grund_t::ugm_none, 0, picture));
	}
	const std::string path = std::string(KEL_BINARY_DIR) + "/test-output/ground_view_zoom.bmp";
	ASSERT_TRUE(write_bmp(path, W, 3 * H, picture)) << path;
	printf("zoomed ground view checksums 0x%08X 0x%08X 0x%08X: %s\n", sums[0], sums[1], sums[2], path.c_str());
	EXPECT_EQ(sums[0], 0xD6051D85u);
	EXPECT_EQ(sums[1], 0x5E8395E9u);
	EXPECT_EQ(sums[2], 0xBC0532E6u);
}
