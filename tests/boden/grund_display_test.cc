// Back walls and fences of grounds, the underground view rules and what a
// ground draws in the ground pass.

#include "boden/grund.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "boden/boden.h"
#include "boden/brueckenboden.h"
#include "boden/fundament.h"
#include "boden/tunnelboden.h"
#include "boden/wasser.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "display/kelgraph_draw.h"
#include "kelplan.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/test_world.h"

namespace {

// Grounds on the small flat world of the way tests; the ground under test
// stands at (3, 3), its western neighbour at (2, 3), the northern one at
// (3, 2).
class BackImage : public way_test_t
{
protected:
	const koord here = koord(3, 3), west = koord(2, 3), north = koord(3, 2);

	void TearDown() override
	{
		grund_t::set_underground_mode(grund_t::ugm_none, 0);
		way_test_t::TearDown();
	}

	grund_t *land(koord k, sint8 z, slope_t::type s = slope_t::flat) { return w->set_land(k, z, s); }
	grund_t *foundation(koord k, sint8 z)
	{
		grund_t *gr = new fundament_t(koord3d(k, z), slope_t::flat);
		w->square(k)->kartenboden_setzen(gr);
		return gr;
	}
	sint8 code_of(grund_t *gr)
	{
		gr->calc_back_image(gr->get_disp_height(), gr->get_disp_slope());
		return gr->get_back_image_code();
	}
};

} // namespace


TEST_F(BackImage, WallPartsAndFencesFromTheNeighboursHeights)
{
	struct side_t { sint8 z; slope_t::type slope; bool foundation; };
	struct case_t
	{
		const char *what;
		side_t own, west, north;
		sint8 code;
	};
	const slope_t::type se_up = 3, ne_up_two = 18;
	const case_t cases[] = {
		{ "one level below a flat western neighbour", { 0, 0, false }, { 1, 0, false }, { 0, 0, false }, 4 },
		{ "two levels below", { 0, 0, false }, { 2, 0, false }, { 0, 0, false }, 8 },
		{ "three levels below: the extension piece takes the rest", { 0, 0, false }, { 3, 0, false }, { 0, 0, false }, 4 },
		{ "the neighbour higher at the front end only", { 0, 0, false }, { 0, se_up, false }, { 0, 0, false }, 1 },
		{ "the neighbour's side rising from below to above", { 1, 0, false }, { 0, ne_up_two, false }, { 1, 0, false }, 9 },
		{ "one level below the northern neighbour", { 0, 0, false }, { 0, 0, false }, { 1, 0, false }, 44 },
		{ "walls on both edges", { 0, 0, false }, { 1, 0, false }, { 2, 0, false }, 4 + 8 * 11 },
		{ "the land drops behind the west edge", { 1, 0, false }, { 0, 0, false }, { 1, 0, false }, 122 },
		{ "the land drops behind the north edge", { 1, 0, false }, { 1, 0, false }, { 0, 0, false }, 123 },
		{ "the land drops behind both edges", { 1, 0, false }, { 0, 0, false }, { 0, 0, false }, 124 },
		{ "a wall wins over a fence", { 1, 0, false }, { 0, 0, false }, { 2, 0, false }, 44 },
		{ "next to a higher foundation", { 0, 0, false }, { 1, 0, true }, { 0, 0, false }, -4 },
		{ "a foundation above lower land", { 1, 0, true }, { 0, 0, false }, { 1, 0, false }, -122 },
		{ "level with the neighbours", { 0, 0, false }, { 0, 0, false }, { 0, 0, false }, 0 },
	};
	for(const case_t &c : cases) {
		auto place = [&](koord k, const side_t &s) {
			return s.foundation ? foundation(k, s.z) : land(k, s.z, s.slope);
		};
		place(west, c.west);
		place(north, c.north);
		grund_t *gr = place(here, c.own);
		EXPECT_EQ(code_of(gr), c.code) << c.what;
	}
}


TEST_F(BackImage, AWayLeadingOverTheEdgeKeepsItsFenceAway)
{
	const way_desc_t *road = add_type("road", road_wt, 50);
	land(west, 0);
	land(north, 0);
	grund_t *gr = land(here, 1);
	build(gr, road, ribi_t::eastwest);
	EXPECT_EQ(code_of(gr), 123);   // only the north fence is left
	grund_t *other = land(koord(5, 5), 1);
	land(koord(4, 5), 0);
	land(koord(5, 4), 0);
	build(other, road, ribi_t::northsouth);
	EXPECT_EQ(code_of(other), 122);
}


TEST_F(BackImage, TwoWaterGroundsGetNoFenceBetweenThem)
{
	land(north, 1);
	w->set_water(west, 0, -1);
	grund_t *lake = w->set_water(here, 1, 0);
	EXPECT_EQ(code_of(lake), 0);
	// the same step down to land is fenced
	land(west, 0);
	EXPECT_EQ(code_of(lake), 122);
}


TEST_F(BackImage, TheViewOfEverythingUndergroundHasNoWalls)
{
	land(west, 3);
	grund_t *gr = land(here, 0);
	EXPECT_NE(code_of(gr), 0);
	grund_t::set_underground_mode(grund_t::ugm_all, 0);
	EXPECT_EQ(code_of(gr), 0);
	EXPECT_FALSE(gr->get_flag(grund_t::draw_as_obj));
}


TEST_F(BackImage, OnlyWallsThatCouldHideGroundBehindMoveToTheObjectPass)
{
	for(sint16 y = 0; y < 8; y++) {
		for(sint16 x = 0; x < 8; x++) {
			grund_t *gr = w->surface(koord(x, y));
			code_of(gr);
			EXPECT_FALSE(gr->get_flag(grund_t::draw_as_obj)) << x << "," << y;
		}
	}
	// a tall wall in front of the low ground diagonally behind
	land(west, 4);
	grund_t *gr = land(here, 0);
	code_of(gr);
	EXPECT_TRUE(gr->get_flag(grund_t::draw_as_obj));
}


TEST(UndergroundView, ModesAndTheirLevels)
{
	struct { uint8 mode; sint8 level; uint8 want_mode; sint8 want_level; } cases[] = {
		{ grund_t::ugm_all, 10, grund_t::ugm_all, -128 },
		{ grund_t::ugm_level, 10, grund_t::ugm_level, 10 },
		{ grund_t::ugm_level, -3, grund_t::ugm_level, -3 },
		{ 5, 10, grund_t::ugm_none, 127 },
		{ grund_t::ugm_none, 4, grund_t::ugm_none, 127 },
	};
	for(const auto &c : cases) {
		grund_t::set_underground_mode(c.mode, c.level);
		EXPECT_EQ(grund_t::underground_mode, c.want_mode) << (int)c.mode;
		EXPECT_EQ(grund_t::underground_level, c.want_level) << (int)c.mode;
	}
	grund_t::set_underground_mode(grund_t::ugm_none, 0);
}


TEST(UndergroundView, TheSlopeTheWaysAreDrawnWith)
{
	test_world_t::options_t o;
	o.textures = false;
	test_world_t w(8, 8, o);
	const slope_t::type south = 4;
	brueckenboden_t *ramp = new brueckenboden_t(koord3d(1, 1, 0), south, slope_t::flat);
	w.square(koord(1, 1))->kartenboden_setzen(ramp);
	brueckenboden_t *deck = w.add_ground(new brueckenboden_t(koord3d(1, 1, 3), slope_t::flat, south));
	brueckenboden_t *double_ramp = new brueckenboden_t(koord3d(2, 1, 0), 8, slope_t::flat);
	w.square(koord(2, 1))->kartenboden_setzen(double_ramp);
	tunnelboden_t *mouth = new tunnelboden_t(koord3d(3, 1, 0), south);
	w.square(koord(3, 1))->kartenboden_setzen(mouth);
	grund_t *hill = w.set_land(koord(4, 1), 0, south);

	// a raised deck on a single ramp, the way slope on a flat deck
	EXPECT_EQ(ramp->get_disp_way_slope(), 40);
	EXPECT_EQ(double_ramp->get_disp_way_slope(), 80);
	EXPECT_EQ(deck->get_disp_way_slope(), south);
	// a tunnel mouth: its slope in the normal view, flat when everything
	// underground is shown
	EXPECT_EQ(mouth->get_disp_way_slope(), south);
	EXPECT_EQ(hill->get_disp_way_slope(), south);
	grund_t::set_underground_mode(grund_t::ugm_all, 0);
	EXPECT_EQ(mouth->get_disp_way_slope(), slope_t::flat);
	EXPECT_EQ(hill->get_disp_way_slope(), slope_t::flat);   // not visible
	grund_t::set_underground_mode(grund_t::ugm_level, 0);
	EXPECT_EQ(mouth->get_disp_way_slope(), slope_t::flat);
	EXPECT_EQ(hill->get_disp_way_slope(), south);
	grund_t::set_underground_mode(grund_t::ugm_none, 0);
}


namespace {

struct drawn_t
{
	image_id img;
	sint16 x, y;
};
std::vector<drawn_t> drawn;

void record_image(image_id n, sint16 x, sint16 y, sint8, int, int, sint8)
{
	drawn.push_back({ n, x, y });
}

struct blended_t
{
	image_id img, mask;
	uint32 channels;
};
std::vector<blended_t> masked;

void record_alpha(image_id n, image_id mask, uint32 alpha_flags, sint16, sint16, sint8, uint32, int, int, sint8)
{
	masked.push_back({ n, mask, alpha_flags });
}


// Ground drawing on the textured test world, with the plain image drawer
// replaced by a recorder.
class GroundDrawing : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(256, 256));
		saved_step = env_t::pak_tile_height_step;
		saved_border = env_t::draw_earth_border;
		env_t::pak_tile_height_step = 16;
		env_t::draw_earth_border = true;
		w.reset(new test_world_t(8, 8));
		saved_normal = display_normal;
		saved_alpha = display_alpha;
		display_normal = record_image;
		display_alpha = record_alpha;
		drawn.clear();
		masked.clear();
		wasser_t::stage = 0;
	}
	void TearDown() override
	{
		display_normal = saved_normal;
		display_alpha = saved_alpha;
		w.reset();
		env_t::pak_tile_height_step = saved_step;
		env_t::draw_earth_border = saved_border;
		grund_t::set_underground_mode(grund_t::ugm_none, 0);
		display_test_t::TearDown();
	}

	// The indices of the recorded images in the slope list; -1 for others.
	std::vector<int> slope_pieces() const
	{
		std::map<image_id, int> index;
		for(uint16 i = 0; i < ground_desc_t::slopes->get_count(); i++) {
			index[ground_desc_t::slopes->get_image_id(i, 0)] = i;
		}
		std::vector<int> out;
		for(const drawn_t &d : drawn) {
			out.push_back(index.count(d.img) ? index[d.img] : -1);
		}
		return out;
	}

	std::unique_ptr<test_world_t> w;
	display_image_proc saved_normal = nullptr;
	display_alpha_proc saved_alpha = nullptr;
	uint8 saved_step = 16;
	bool saved_border = true;
};

} // namespace


TEST_F(GroundDrawing, AHighWallStandsOnItsExtensionPiece)
{
	w->set_land(koord(2, 3), 3);
	grund_t *gr = w->set_land(koord(3, 3), 0);
	gr->calc_image();
	ASSERT_EQ(gr->get_back_image_code(), 4);
	drawn.clear();
	gr->display_boden(100, 100, 64, 0, false);
	ASSERT_GE(drawn.size(), 2u);
	EXPECT_EQ(slope_pieces()[0], 23);   // two levels below the west wall
	EXPECT_EQ(slope_pieces()[1], 4);
	EXPECT_EQ(drawn[0].y, 100);
	EXPECT_EQ(drawn[1].y, 100 - 2 * 64 * 16 / 64);
}


TEST_F(GroundDrawing, TheEarthBorderOfTheLastRowIsBuiltFromWallPieces)
{
	// three levels above the ground water: the odd piece, one double piece
	// and the flat top
	const sint8 z = (sint8)(w->world().get_groundwater() + 3);
	grund_t *gr = w->set_land(koord(3, 7), z);
	drawn.clear();
	gr->display_border(100, 100, 64, 0);
	EXPECT_EQ(slope_pieces(), (std::vector<int>{ 15, 19, 11 }));
	const sint16 h1 = 64 * 16 / 64;
	ASSERT_EQ(drawn.size(), 3u);
	EXPECT_EQ(drawn[0].x, 100 - 32);
	EXPECT_EQ(drawn[0].y, 100 + 16 + 3 * h1);
	EXPECT_EQ(drawn[1].y, 100 + 16 + 2 * h1);
	EXPECT_EQ(drawn[2].y, 100 + 16);
	// the corner tile also gets the east edge; below the ground water none
	grund_t *corner = w->set_land(koord(7, 7), z);
	drawn.clear();
	corner->display_border(100, 100, 64, 0);
	EXPECT_EQ(slope_pieces(), (std::vector<int>{ 15, 19, 11, 4, 8, 0 }));
	grund_t *low = w->set_land(koord(4, 7), (sint8)(w->world().get_groundwater() - 1));
	drawn.clear();
	low->display_border(100, 100, 64, 0);
	EXPECT_TRUE(drawn.empty());
}


TEST_F(GroundDrawing, TheSlicedViewDrawsNothingAboveTheSlice)
{
	grund_t *gr = w->surface(koord(3, 3));
	grund_t::set_underground_mode(grund_t::ugm_level, -1);
	gr->calc_image();
	dirty_forget();
	drawn.clear();
	gr->display_if_visible(64, 64, 64, 0, false);
	EXPECT_TRUE(drawn.empty());
	// only the lower half of the tile square is marked
	const std::string marks = dirty_tiles();
	EXPECT_EQ(marks.substr(0, 17 * 6),
		std::string("................\n") + "................\n" + "................\n" + "................\n" +
		"................\n" + "................\n");
	EXPECT_NE(marks.find("....####........"), std::string::npos);
	// at the slice level the ground is drawn
	grund_t::set_underground_mode(grund_t::ugm_level, 0);
	gr->calc_image();
	drawn.clear();
	gr->display_if_visible(64, 64, 64, 0, false);
	EXPECT_FALSE(drawn.empty());
}



TEST_F(GroundDrawing, LandBesideWaterAtItsHeightGetsABeach)
{
	w->set_water(koord(4, 3), 0, -1);
	grund_t *gr = w->surface(koord(3, 3));
	w->world().recalc_transitions(koord(3, 3));
	masked.clear();
	gr->display_boden(100, 100, 64, 0, false);
	// the water touches the south-east and north-east corners
	const uint8 east_corners = 2 | 4;
	ASSERT_EQ(masked.size(), 1u);
	EXPECT_EQ(masked[0].img, ground_desc_t::sea->get_image_id(0, 0));
	EXPECT_EQ(masked[0].mask, ground_desc_t::get_beach_tile(0, east_corners));
	EXPECT_EQ(masked[0].channels, 1u);
}


TEST_F(GroundDrawing, TheSnowlineRunsOverASlopeJustBelowIt)
{
	const sint16 snowline = w->world().get_snowline();
	struct { sint16 below; slope_t::type slope; uint32 channels; } cases[] = {
		{ 1, slope_t::north, 6 },
		{ 2, slope_t::north, 0 },   // one level high: the snow does not reach it
		{ 1, slope_t::flat, 0 },
	};
	for(const auto &c : cases) {
		grund_t *gr = w->set_land(koord(3, 3), (sint8)(snowline - c.below), c.slope);
		masked.clear();
		gr->display_boden(100, 100, 64, 0, false);
		if(c.channels == 0) {
			EXPECT_TRUE(masked.empty()) << c.below << " " << (int)c.slope;
			continue;
		}
		ASSERT_EQ(masked.size(), 1u) << c.below << " " << (int)c.slope;
		EXPECT_EQ(masked[0].img, ground_desc_t::get_snow_tile(c.slope));
		EXPECT_EQ(masked[0].mask, ground_desc_t::get_alpha_tile(c.slope));
		EXPECT_EQ(masked[0].channels, c.channels);
	}
}
