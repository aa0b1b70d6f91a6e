// The new-world window: size steps, counts kept in proportion to the map,
// the memory estimate and the timeline switch.

#include <gtest/gtest.h>

#include "gui/welt.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"

namespace {

class WeltGuiTest : public testing::Test
{
protected:
	void SetUp() override { saved = env_t::default_settings; }
	void TearDown() override { env_t::default_settings = saved; }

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
		w.get_width_input().set_value(width);
		w.action_triggered(&w.get_width_input(), value_t(width));
		w.get_height_input().set_value(height);
		w.action_triggered(&w.get_height_input(), value_t(height));
	}

	settings_t saved;
};


TEST_F(WeltGuiTest, SizeStepsFollowTheSize)
{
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
	s.set_no_trees(false);
	// 8,381,640 bytes
	EXPECT_EQ(welt_gui_t::memory_estimate(s), 7u);
	s.set_size(512, 512);
	EXPECT_EQ(welt_gui_t::memory_estimate(s), 26u);
	// without trees a tile takes less
	s.set_no_trees(true);
	EXPECT_LT(welt_gui_t::memory_estimate(s), 26u);
}


TEST_F(WeltGuiTest, TheTimelineSwitchMovesOnlyWhereThePaksetAllowsIt)
{
	const struct { uint8 before, after; } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 3 }, { 3, 2 } };
	for(const auto &c : cases) {
		settings_t s = map(64, 64, 1);
		s.set_use_timeline(c.before);
		welt_gui_t w(&s);
		w.action_triggered(&w.get_timeline_checkbox(), value_t(0));
		EXPECT_EQ(s.get_use_timeline(), c.after) << (int)c.before;
		EXPECT_EQ(w.get_timeline_checkbox().pressed, (c.after & 1) != 0);
	}
}

} // namespace
