// The viewport: map positions to screen pixels and back, moving the view.

#include <gtest/gtest.h>

#include "display/viewport.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "boden/tunnelboden.h"
#include "dataobj/environment.h"
#include "obj/zeiger.h"
#include "support/test_world.h"

namespace {

class viewport_test_t : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved_raster = tile_raster_width;
		saved_step = env_t::pak_tile_height_step;
		env_t::pak_tile_height_step = 16;
		grund_t::underground_mode = grund_t::ugm_none;
		grund_t::underground_level = 127;
		world.reset(new test_world_t(16, 16));
		tile_raster_width = 64;
		vp = world->world().get_viewport();
		vp->metrics_updated();
	}
	void TearDown() override
	{
		world.reset();
		tile_raster_width = saved_raster;
		env_t::pak_tile_height_step = saved_step;
		grund_t::underground_mode = grund_t::ugm_none;
		grund_t::underground_level = 127;
	}

	std::unique_ptr<test_world_t> world;
	viewport_t *vp = nullptr;
	sint16 saved_raster = 0;
	uint8 saved_step = 0;
};


TEST_F(viewport_test_t, ViewTileAtHeightZeroLiesAtTheOffsets)
{
	vp->change_world_position(koord(5, 7), 0, 0);
	vp->set_x_off(3);
	vp->set_y_off(-9);
	vp->set_viewport_ij_offset(koord(0, 0));
	const scr_coord sc = vp->get_screen_coord(koord3d(5, 7, 0));
	EXPECT_EQ(sc.x, 3);
	// a quarter tile lower when the screen holds an odd number of tiles
	EXPECT_EQ(sc.y, (display_get_width() / 64) & 1 ? -9 + 16 : -9);
	// one step in +x goes right-down, in +y left-down, a level raises 16 px
	EXPECT_EQ(vp->get_screen_coord(koord3d(6, 7, 0)) - sc, scr_coord(32, 16));
	EXPECT_EQ(vp->get_screen_coord(koord3d(5, 8, 0)) - sc, scr_coord(-32, 16));
	EXPECT_EQ(vp->get_screen_coord(koord3d(5, 7, 1)) - sc, scr_coord(0, -16));
	// pixel offsets are given for 64-pixel tiles
	tile_raster_width = 32;
	vp->metrics_updated();
	EXPECT_EQ(vp->get_screen_coord(koord3d(5, 7, 0), koord(10, -10)) - vp->get_screen_coord(koord3d(5, 7, 0)), scr_coord(5, -5));
}


TEST_F(viewport_test_t, ChangeWorldPositionNormalisesTheOffsets)
{
	struct case_t { koord tile; sint16 x_off, y_off; koord view; sint16 x, y; } cases[] = {
		// three whole tiles to the right: three steps along (-x, +y), 5 stays
		{ koord(8, 4), 3 * 64 + 5, 0, koord(5, 7), 5, 0 },
		{ koord(8, 4), -(3 * 64 + 5), 0, koord(11, 1), -5, 0 },
		// a vertical quarter tile is rounded away from zero to one step
		{ koord(8, 8), 0, 16, koord(7, 7), 0, -16 },
		{ koord(8, 8), 0, -16, koord(9, 9), 0, 16 },
		{ koord(8, 8), 0, 15, koord(8, 8), 0, 15 },
		// clamped into the map before the vertical step
		{ koord(40, -3), 0, 0, koord(15, 0), 0, 0 },
	};
	for(const case_t &c : cases) {
		vp->change_world_position(c.tile, c.x_off, c.y_off);
		EXPECT_EQ(vp->get_world_position(), c.view) << c.tile.x << "," << c.tile.y << " " << c.x_off << " " << c.y_off;
		EXPECT_EQ(vp->get_x_off(), c.x);
		EXPECT_EQ(vp->get_y_off(), c.y);
	}
}


TEST_F(viewport_test_t, ChangingThePositionMarksTheViewDirtyOnlyOnAChange)
{
	vp->change_world_position(koord(4, 4), 0, 0);
	world->world().clear_view_dirty();
	vp->change_world_position(koord(4, 4), 0, 0);
	EXPECT_FALSE(world->world().is_view_dirty());
	vp->change_world_position(koord(4, 5), 0, 0);
	EXPECT_TRUE(world->world().is_view_dirty());
}


TEST_F(viewport_test_t, PlacingAPositionAtAScreenPointPutsItThere)
{
	struct case_t { koord3d pos; koord off; scr_coord sc; } cases[] = {
		{ koord3d(8, 8, 0), koord(0, 0), scr_coord(10, 5) },
		{ koord3d(9, 6, 2), koord(0, 0), scr_coord(-20, 12) },
		{ koord3d(7, 7, 0), koord(0, 0), scr_coord(37, -9) },
		{ koord3d(7, 9, 1), koord(0, 0), scr_coord(100, 40) },
		{ koord3d(8, 8, 0), koord(16, 8), scr_coord(3, 3) },
	};
	// the view tile stays on the small map, so nothing is clamped
	vp->set_viewport_ij_offset(koord(0, 0));
	for(const case_t &c : cases) {
		vp->change_world_position(c.pos, c.off, c.sc);
		EXPECT_EQ(vp->get_screen_coord(c.pos, c.off), c.sc) << c.pos.x << "," << c.pos.y << "," << (int)c.pos.z;
	}
}


TEST_F(viewport_test_t, CentringOnARaisedTileTakesTheTileDrawnAtItsPlace)
{
	// 2 levels of 16 px are one half tile: one step back along both axes
	EXPECT_EQ(vp->get_map2d_coord(koord3d(6, 6, 2)), koord(5, 5));
	EXPECT_EQ(vp->get_map2d_coord(koord3d(6, 6, 0)), koord(6, 6));
	EXPECT_EQ(vp->get_map2d_coord(koord3d(6, 6, -2)), koord(7, 7));
	vp->set_follow_convoi(convoihandle_t());
	vp->change_world_position(koord3d(6, 6, 2));
	EXPECT_EQ(vp->get_world_position(), koord(5, 5));
}


TEST_F(viewport_test_t, RotationTurnsTheViewButNotTheNowherePosition)
{
	vp->change_world_position(koord(3, 5), 0, 0);
	vp->rotate90(15);
	EXPECT_EQ(vp->get_world_position(), koord(10, 3));
	// (-1, -1) cannot be reached by change_world_position; a rotation keeps it
	viewport_t free_vp(&world->world(), koord(-1, -1), 0, 0);
	free_vp.rotate90(15);
	EXPECT_EQ(free_vp.get_world_position(), koord(-1, -1));
}


TEST_F(viewport_test_t, TheGroundUnderAPointIsTheTileDrawnThere)
{
	vp->change_world_position(koord(8, 8), 0, 0);
	world->set_land(koord(4, 10), 2);
	world->world().widen_height_range(2);
	const koord3d targets[] = { koord3d(8, 8, 0), koord3d(3, 12, 0), koord3d(15, 0, 0), koord3d(4, 10, 2), koord3d(0, 15, 0) };
	for(const koord3d &t : targets) {
		// the middle of the tile's diamond
		const scr_coord sc = vp->get_screen_coord(t) + scr_coord(32, 48);
		sint16 x = -1, y = -1;
		const grund_t *gr = vp->get_ground_on_screen_coordinate(sc, x, y);
		ASSERT_NE(gr, nullptr) << t.x << "," << t.y;
		EXPECT_EQ(gr->get_pos(), t);
		EXPECT_EQ(koord(x, y), t.get_2d());
	}
}


TEST_F(viewport_test_t, GridPointsOnTheFarEdgeBelongToTheLastTile)
{
	karte_t &w = world->world();
	EXPECT_EQ(lookup_gridcoords(&w, koord3d(16, 16, 0)), world->surface(koord(15, 15)));
	EXPECT_EQ(lookup_gridcoords(&w, koord3d(16, 4, 0)), world->surface(koord(15, 4)));
	EXPECT_EQ(lookup_gridcoords(&w, koord3d(4, 16, 0)), world->surface(koord(4, 15)));
	EXPECT_EQ(lookup_gridcoords(&w, koord3d(4, 4, 1)), nullptr);
	EXPECT_EQ(lookup_gridcoords(&w, koord3d(17, 4, 0)), nullptr);
}


TEST_F(viewport_test_t, FullUndergroundViewFindsTunnelsNotSurfaces)
{
	vp->change_world_position(koord(8, 8), 0, 0);
	world->world().widen_height_range(-3);
	tunnelboden_t *tunnel = world->add_ground(new tunnelboden_t(koord3d(6, 9, -2), slope_t::flat));
	const scr_coord surface_sc = vp->get_screen_coord(koord3d(8, 8, 0)) + scr_coord(32, 48);
	const scr_coord tunnel_sc = vp->get_screen_coord(koord3d(6, 9, -2)) + scr_coord(32, 48);
	sint16 x, y;
	// without underground view the tunnel is hidden under the surface
	const grund_t *above = vp->get_ground_on_screen_coordinate(tunnel_sc, x, y);
	ASSERT_NE(above, nullptr);
	EXPECT_NE(above->get_typ(), grund_t::tunnelboden);

	grund_t::underground_mode = grund_t::ugm_all;
	grund_t::underground_level = 128;
	EXPECT_EQ(vp->get_ground_on_screen_coordinate(tunnel_sc, x, y), tunnel);
	(void)surface_sc;
	EXPECT_FALSE(viewport_t::is_visible(world->surface(koord(8, 8))));
	EXPECT_TRUE(viewport_t::is_visible(tunnel));
}


TEST_F(viewport_test_t, TheCursorPositionIsTheTileOrItsCorner)
{
	vp->change_world_position(koord(8, 8), 0, 0);
	zeiger_t cursor(koord3d::invalid, nullptr);
	world->world().set_zeiger(&cursor);
	world->set_land(koord(5, 5), 0, slope_t::north);
	// a tile cursor (vertical offset 4) takes the point as it is
	cursor.set_yoff(4);
	const scr_coord sc = vp->get_screen_coord(koord3d(5, 5, 0)) + scr_coord(32, 48);
	EXPECT_EQ(vp->get_new_cursor_position(sc, false), koord3d(5, 5, 0));
	// off the map there is nothing
	EXPECT_EQ(vp->get_new_cursor_position(scr_coord(-3000, -3000), false), koord3d::invalid);
	world->world().set_zeiger(nullptr);
}

} // namespace
