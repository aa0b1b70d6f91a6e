// The enlarge-map window: sizes never below the map, the proposed number of
// new towns, the preview with the old map, its border and the dark rest, and
// the preview following a turned map.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include "gui/enlarge_map_frame_t.h"
#include "dataobj/settings.h"
#include "kelworld.h"
#include "utils/palette.h"
#include "gui_picture_fixture.h"
#include "support/test_world.h"

namespace {

// Drives the enlarge-map window without mouse events: enter() sets an input and hands the window
// the matching action, and the tests then read back its settings, inputs and preview. Each test
// builds its world before the window, because the window's minimum sizes and old-map area come
// from that world.
class EnlargeMapTest : public gui_picture_test_t
{
protected:
	void SetUp() override
	{
		// Set before the base SetUp, so that it already runs with this screen size.
		screen_w = 640;
		screen_h = 480;
		gui_picture_test_t::SetUp();
	}

	static void enter(enlarge_map_frame_t &w, gui_numberinput_t &input, sint32 v)
	{
		input.set_value(v);
		// The value is read back from the input, so the window gets what the input holds, not the
		// raw v.
		w.action_triggered(&input, value_t(input.get_value()));
	}
};


TEST_F(EnlargeMapTest, NewTownsKeepTheDensityOfTheMap)
{
	// Four times the area calls for 64 towns at equal density; less the 16 existing ones, 48 are
	// new.
	const struct { sint32 w, h, expected; } cases[] = { { 512, 512, 48 }, { 256, 512, 16 }, { 256, 256, 0 } };
	for(const auto &c : cases) {
		EXPECT_EQ(enlarge_map_frame_t::added_towns(16, 256, 256, c.w, c.h), c.expected) << c.w << " x " << c.h;
	}
	// no overflow on the largest maps
	EXPECT_EQ(enlarge_map_frame_t::added_towns(999, 8, 8, 32766, 32766), 2147483647);

	test_world_t world(32, 32);
	world.world().get_settings().set_city_count(16);
	enlarge_map_frame_t w;
	EXPECT_EQ(w.get_width_input().get_min_value(), 32);
	EXPECT_EQ(w.get_height_input().get_min_value(), 32);
	EXPECT_EQ(w.get_town_input().get_value(), 0);

	enter(w, w.get_width_input(), 64);
	enter(w, w.get_height_input(), 64);
	EXPECT_EQ(w.get_settings().get_city_count(), 48);
	EXPECT_EQ(w.get_town_input().get_value(), 48);

	// a typed count lasts until the next size change; the median stays
	enter(w, w.get_town_input(), 5);
	enter(w, w.get_median_input(), 2000);
	EXPECT_EQ(w.get_settings().get_city_count(), 5);
	// 64 x 32 is twice the old area: 16 * 2 - 16 = 16, which replaces the typed 5.
	enter(w, w.get_height_input(), 32);
	EXPECT_EQ(w.get_settings().get_city_count(), 16);
	EXPECT_EQ(w.get_settings().get_median_citizens(), 2000);

	// never smaller than the map
	enter(w, w.get_width_input(), 8);
	EXPECT_EQ(w.get_settings().get_size_x(), 32);
}


TEST_F(EnlargeMapTest, ThePreviewShowsTheOldMapItsBorderAndADarkRest)
{
	test_world_t world(16, 16);
	enlarge_map_frame_t w;
	enter(w, w.get_width_input(), 40);
	enter(w, w.get_height_input(), 40);
	const array2d_tpl<system_color_t> &p = w.get_preview();
	const system_color_t grey = specialcolormap_all_day[208];
	const system_color_t white = specialcolormap_all_day[215];
	for(uint32 y = 0; y < 64; y++) {
		for(uint32 x = 0; x < 64; x++) {
			if(x >= 40 || y >= 40) {
				ASSERT_EQ(p.at(x, y), grey) << x << "," << y;
			}
		}
	}
	// Old tiles end at 15, so the border lies at index 16, just outside them.
	EXPECT_EQ(p.at(16, 3), white);
	EXPECT_EQ(p.at(3, 16), white);
	EXPECT_NE(p.at(3, 3), grey);
	EXPECT_NE(p.at(3, 3), white);
	// New land: beyond the old map but inside 40 x 40.
	EXPECT_NE(p.at(30, 30), grey);
	EXPECT_STRNE(w.get_estimate_text(), "");
}


TEST_F(EnlargeMapTest, ThePreviewTurnsWithTheMap)
{
	test_world_t world(16, 16);
	enlarge_map_frame_t w;
	enter(w, w.get_width_input(), 64);
	enter(w, w.get_height_input(), 64);
	// Held by value, so the redraw below cannot change it.
	const array2d_tpl<system_color_t> before = w.get_preview();
	world.world().get_settings().set_rotation(1);
	// Drawing is what makes the window take over the new rotation.
	w.draw(scr_coord(0, 0), w.get_windowsize());
	EXPECT_EQ(w.get_settings().get_rotation(), 1);
	bool differs = false;
	// Starting at 20 skips the old map and its border, so only new land is compared.
	for(uint32 y = 20; y < 64 && !differs; y++) {
		for(uint32 x = 20; x < 64 && !differs; x++) {
			differs = before.at(x, y) != w.get_preview().at(x, y);
		}
	}
	EXPECT_TRUE(differs);
}

} // namespace

#endif
