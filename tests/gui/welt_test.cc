// The new-world window: size steps, counts kept in proportion to the map,
// the memory estimate, the timeline switch, the preview's size and the
// height map that fixes the map size.

#include <gtest/gtest.h>

#include <string>

#include "gui/welt.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "heightmapimg/height_map_image.h"
#include "support/tempdir.h"
#include "support/ui_events.h"

namespace {

using test_events::mouse;

// One click on an arrow of a number input.
void click(gui_numberinput_t &n, const button_t &arrow)
{
	// The event position is relative to the number input, like the arrow's own position; two
	// pixels in lands inside the arrow and not on its edge.
	const scr_coord at = arrow.get_pos() + scr_coord(2, 2);
	for(const event_t &e :
		{ mouse(EV_CLICK, MOUSE_LEFTBUTTON, at.x, at.y, 1), mouse(EV_RELEASE, MOUSE_LEFTBUTTON, at.x, at.y, 0) }) {
		n.infowin_event(&e);
	}
}

// Keeps the two env_t globals as they were before each test, so that nothing a test or its window
// writes there reaches the next one. GoogleTest calls TearDown after a failed assertion too, so
// the restore also happens then.
class WeltGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		saved = env_t::default_settings;
		saved_conversion = env_t::new_height_map_conversion;
	}
	void TearDown() override
	{
		env_t::default_settings = saved;
		env_t::new_height_map_conversion = saved_conversion;
	}

	// All counts but the towns are zero, which leaves the towns as the one count that a change of
	// size can scale.
	static settings_t map(sint32 w, sint32 h, sint32 towns)
	{
		settings_t s;
		s.set_size(w, h);
		s.set_city_count(towns);
		s.set_factory_count(0);
		s.set_tourist_attractions(0);
		s.set_river_number(0);
		return s;
	}

	// Changes the map size as the two size inputs do.
	static void resize(welt_gui_t &w, sint32 width, sint32 height)
	{
		// Width and height arrive one after the other, so the window passes through a size between
		// the two: from 256 x 256 to 128 x 128 it first holds 128 x 256. Three towns are 2.12
		// there; scaling a rounded 2 once more would give 1.41 and so 1, while the expected 2
		// comes from 3 * 128 / 256 = 1.5. Rounded steps must not build on each other.
		w.get_width_input().set_value(width);
		w.action_triggered(&w.get_width_input(), value_t(width));
		w.get_height_input().set_value(height);
		w.action_triggered(&w.get_height_input(), value_t(height));
	}

	settings_t saved;
	bool saved_conversion = false;
};


TEST_F(WeltGuiTest, SizeStepsFollowTheSize)
{
	// The pairs 63/64 and 511/512 pin the borders: a border size already belongs to the larger
	// step.
	const struct { sint32 size, step; } cases[] = {
		{ 8, 8 }, { 40, 8 }, { 63, 8 }, { 64, 64 }, { 300, 64 }, { 511, 64 }, { 512, 128 }, { 32766, 128 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(welt_gui_t::size_step(c.size), c.step) << c.size;
	}
}


TEST_F(WeltGuiTest, TownsKeepTheirDensityWhenTheMapGrows)
{
	const struct { sint32 towns; sint32 width, height; sint32 expected; } cases[] = {
		{ 3, 512, 512, 6 },      // twice the edge, twice the towns
		{ 3, 128, 128, 2 },      // half: 1.5 rounds to 2
		{ 1, 16, 16, 1 },        // never below one
		{ 0, 512, 512, 0 },      // none stays none
		{ 999, 1024, 1024, 999 }, // held at the input's limit
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.towns);
		// The window works on s itself through the pointer, so s is declared first and outlives
		// it, and the results are read back from s.
		settings_t s = map(256, 256, c.towns);
		welt_gui_t w(&s);
		resize(w, c.width, c.height);
		EXPECT_EQ(s.get_size_x(), c.width);
		EXPECT_EQ(s.get_size_y(), c.height);
		EXPECT_EQ(s.get_city_count(), c.expected);
		EXPECT_EQ(w.get_town_input().get_value(), c.expected);
	}
}


TEST_F(WeltGuiTest, MemoryEstimate)
{
	settings_t s = map(256, 256, 16);
	// Trees count towards the estimate, so the flag is set here and not left to the default. The
	// bytes noted below are 7.99 MiB, cut down to 7.
	s.set_no_trees(false);
	// 8,381,640 bytes
	EXPECT_EQ(welt_gui_t::memory_estimate(s), 7u);
	s.set_size(512, 512);
	// Four times the tiles give less than four times 7.99, because part of the estimate does not
	// grow with the map.
	EXPECT_EQ(welt_gui_t::memory_estimate(s), 26u);
	// without trees a tile takes less
	s.set_no_trees(true);
	EXPECT_LT(welt_gui_t::memory_estimate(s), 26u);
}


TEST_F(WeltGuiTest, TheTimelineSwitchMovesOnlyWhereThePaksetAllowsIt)
{
	// Bit 0 is the timeline itself and bit 1 the permission to change it: 2 and 3 swap, 0 and 1
	// stay.
	const struct { uint8 before, after; } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 3 }, { 3, 2 } };
	for(const auto &c : cases) {
		settings_t s = map(64, 64, 1);
		s.set_use_timeline(c.before);
		welt_gui_t w(&s);
		// The same value 0 is sent in each case, so the new state has to come from the settings
		// and not from the event.
		w.action_triggered(&w.get_timeline_checkbox(), value_t(0));
		EXPECT_EQ(s.get_use_timeline(), c.after) << (int)c.before;
		EXPECT_EQ(w.get_timeline_checkbox().pressed, (c.after & 1) != 0);
	}
}


TEST_F(WeltGuiTest, TheSizeArrowsStepByTheSizeClass)
{
	// An arrow goes to the next multiple of the step instead of adding it: 300 becomes 320, not
	// 364.
	const struct { sint32 start, after; } cases[] = { { 40, 48 }, { 300, 320 }, { 512, 640 } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.start);
		settings_t s = map(256, 256, 0);
		welt_gui_t w(&s);
		// The window opens at 256 with step 64; 40 and 512 reach 48 and 640 only if the resize
		// also renews the input's step.
		resize(w, c.start, c.start);
		click(w.get_width_input(), w.get_width_input().get_arrow_more());
		EXPECT_EQ(s.get_size_x(), c.after);
		EXPECT_EQ(s.get_size_y(), c.start);
	}
}


TEST_F(WeltGuiTest, ThePreviewKeepsTheMapsProportions)
{
	// The longer edge gets 62 pixels and the other its share, rounded down: 62 * 256 / 1024 = 15.5
	// gives 15.
	const struct { sint32 width, height; sint16 w, h; } cases[] = {
		{ 1024, 256, 62, 15 },
		{ 32766, 8, 62, 14 },   // never thinner than 14
		{ 256, 256, 62, 62 },
		{ 256, 1024, 15, 62 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
		EXPECT_EQ(welt_gui_t::preview_size(c.width, c.height), scr_size(c.w, c.h));
		settings_t s = map(c.width, c.height, 0);
		welt_gui_t w(&s);
		EXPECT_EQ(w.get_preview_size(), scr_size(c.w, c.h));
		ASSERT_NE(w.get_preview(), nullptr);
		EXPECT_EQ(w.get_preview()->get_width(), (uint32)c.w);
		EXPECT_EQ(w.get_preview()->get_height(), (uint32)c.h);
	}
}


TEST_F(WeltGuiTest, AnotherMapNumberDrawsAnotherPreview)
{
	settings_t s = map(256, 256, 0);
	s.set_map_number(1);
	welt_gui_t w(&s);
	// A copy, since the window draws its preview anew and a reference could end up compared with
	// itself.
	const array2d_tpl<system_color_t> first = *w.get_preview();
	w.get_map_number_input().set_value(12345);
	w.action_triggered(&w.get_map_number_input(), value_t(12345));
	EXPECT_EQ(s.get_map_number(), 12345);
	bool differs = false;
	for(uint32 y = 0; y < 62 && !differs; y++) {
		for(uint32 x = 0; x < 62 && !differs; x++) {
			differs = first.at(x, y) != w.get_preview()->at(x, y);
		}
	}
	EXPECT_TRUE(differs);
}


TEST_F(WeltGuiTest, AHeightMapFixesTheSizeUntilARandomMap)
{
	namespace hmi = height_map_image;
	temp_dir_t dir;
	const std::vector<uint32> pixels(96 * 32, 0x808080);
	ASSERT_TRUE(dir.write("wide.ppm", hmi::ppm(96, 32, pixels)));
	// The header announces 96 x 32 pixels, but no pixel data follows.
	ASSERT_TRUE(dir.write("broken.ppm", "P6\n96 32\n255\n"));

	settings_t s = map(256, 256, 8);
	welt_gui_t w(&s);
	s.set_heightfield(dir.file("wide.ppm").c_str());
	w.update_preview(true);
	EXPECT_TRUE(w.is_heightfield_loaded());
	EXPECT_EQ(s.get_size_x(), 96);
	EXPECT_EQ(s.get_size_y(), 32);
	EXPECT_EQ(w.get_width_input().get_value(), 96);
	// 62 * 32 / 96 = 20.67, rounded down; the towns below come to 1.73 and are rounded to 2.
	EXPECT_EQ(w.get_preview_size(), scr_size(62, 20));
	// the towns follow the smaller map: 8 * sqrt(96 * 32) / 256
	EXPECT_EQ(s.get_city_count(), 2);

	// the size inputs are locked to the image
	w.get_width_input().set_value(512);
	// The refused width must also vanish from the input, or it would show 512 beside a map of 96.
	w.action_triggered(&w.get_width_input(), value_t(512));
	EXPECT_EQ(s.get_size_x(), 96);
	EXPECT_EQ(w.get_width_input().get_value(), 96);

	// a random map frees them and draws the noise preview again
	const uint32 before = w.get_preview_updates();
	w.action_triggered(&w.get_random_button(), value_t(0));
	EXPECT_FALSE(w.is_heightfield_loaded());
	EXPECT_STREQ(s.get_heightfield(), "");
	EXPECT_GT(w.get_preview_updates(), before);
	resize(w, 512, 512);
	EXPECT_EQ(s.get_size_x(), 512);

	// a file that cannot be read changes nothing and is dropped
	s.set_heightfield(dir.file("broken.ppm").c_str());
	// The size is still 512 from the resize above, so a size taken from the broken file's header
	// would show up as 96.
	w.update_preview(true);
	EXPECT_FALSE(w.is_heightfield_loaded());
	EXPECT_STREQ(s.get_heightfield(), "");
	EXPECT_EQ(s.get_size_x(), 512);
}

} // namespace
