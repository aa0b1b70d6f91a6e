// The climate window: the coupled limits of roughness and mountain height,
// the borders held above the water level, the summer snowline, the river
// lengths and the water level's range.

#include <gtest/gtest.h>

#include "gui/climates.h"
#include "dataobj/settings.h"
#include "descriptor/ground_desc.h"

namespace {

class ClimateGuiTest : public testing::Test
{
protected:
	void SetUp() override { saved_double = ground_desc_t::double_grounds; }
	void TearDown() override { ground_desc_t::double_grounds = saved_double; }

	// Sets an input as typing a value and leaving the field does.
	static void enter(climate_gui_t &w, gui_numberinput_t &input, sint32 v)
	{
		input.set_value(v);
		w.action_triggered(&input, value_t(input.get_value()));
	}

	bool saved_double = false;
};


TEST_F(ClimateGuiTest, RoughnessAndMountainHeightLimitEachOther)
{
	settings_t s;
	s.set_map_roughness(0.6);
	s.set_max_mountain_height(160);
	climate_gui_t w(&s);
	EXPECT_EQ(w.get_roughness().get_value(), 4);
	EXPECT_EQ(w.get_mountain_height().get_max_value(), 700);
	// 160 needs two hundreds: at most 9
	EXPECT_EQ(w.get_roughness().get_max_value(), 9);

	const struct { sint32 entered, stored, roughness_max; } heights[] = {
		{ 0, 0, 10 }, { 100, 100, 10 }, { 101, 101, 9 }, { 700, 700, 4 },
		{ 900, 700, 4 }, // beyond what roughness 4 allows
	};
	for(const auto &c : heights) {
		enter(w, w.get_mountain_height(), c.entered);
		EXPECT_DOUBLE_EQ(s.get_max_mountain_height(), c.stored);
		EXPECT_EQ(w.get_roughness().get_max_value(), c.roughness_max) << c.entered;
	}
	enter(w, w.get_mountain_height(), 160);
	enter(w, w.get_roughness(), 7);
	EXPECT_DOUBLE_EQ(s.get_map_roughness(), 0.75);
	EXPECT_EQ(w.get_mountain_height().get_max_value(), 400);
}


TEST_F(ClimateGuiTest, TheWaterLevelClampsOnlyTheShownBorders)
{
	settings_t s;
	s.set_groundwater(-2);
	for(int c = desert_climate; c <= rocky_climate; c++) {
		s.set_climate_border(c, (sint16)(c * 2));
	}
	climate_gui_t w(&s);
	enter(w, w.get_water_level(), 5);
	EXPECT_EQ(s.get_groundwater(), 5);
	// desert 2 and tropic 4 show the water level, the settings keep them
	EXPECT_EQ(w.get_border(desert_climate).get_value(), 5);
	EXPECT_EQ(w.get_border(tropic_climate).get_value(), 5);
	EXPECT_EQ(w.get_border(mediterran_climate).get_value(), 6);
	EXPECT_EQ(s.get_climate_border(desert_climate), 2);
	EXPECT_EQ(s.get_climate_border(tropic_climate), 4);
	// touching the input writes what it shows
	enter(w, w.get_border(desert_climate), 1);
	EXPECT_EQ(s.get_climate_border(desert_climate), 5);
}


TEST_F(ClimateGuiTest, TheSummerSnowlineIsTheHighestBorder)
{
	const struct { sint16 rocky; sint16 all_others; sint16 summer; } cases[] = {
		{ 14, 3, 14 },
		{ -3, -5, 0 }, // all below 0
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.rocky);
		settings_t s;
		s.set_groundwater(-10);
		for(int cl = desert_climate; cl < rocky_climate; cl++) {
			s.set_climate_border(cl, c.all_others);
		}
		s.set_climate_border(rocky_climate, 0);
		climate_gui_t w(&s);
		enter(w, w.get_border(rocky_climate), c.rocky);
		EXPECT_EQ(s.get_climate_border(arctic_climate), c.summer);
		EXPECT_STREQ(w.get_summer_snowline_text(), std::to_string(c.summer).c_str());
		// the winter snowline reaches from below the water up to it
		EXPECT_EQ(w.get_winter_snowline().get_min_value(), -11);
		EXPECT_EQ(w.get_winter_snowline().get_max_value(), c.summer);
	}
}


TEST_F(ClimateGuiTest, RiverLengthsStaySixteenApart)
{
	settings_t s;
	s.set_river_min_length(16);
	s.set_river_max_length(320);
	climate_gui_t w(&s);
	EXPECT_EQ(w.get_river_min().get_max_value(), 304);
	EXPECT_EQ(w.get_river_max().get_min_value(), 32);

	enter(w, w.get_river_max(), 100);
	EXPECT_EQ(s.get_river_max_length(), 100);
	EXPECT_EQ(w.get_river_min().get_max_value(), 84);
	enter(w, w.get_river_min(), 500);
	EXPECT_EQ(s.get_river_min_length(), 84);
	EXPECT_EQ(w.get_river_max().get_min_value(), 100);
	// a maximum below 16 leaves no room: the minimum is held at 0
	enter(w, w.get_river_min(), 0);
	enter(w, w.get_river_max(), 16);
	EXPECT_EQ(w.get_river_min().get_max_value(), 0);
}


TEST_F(ClimateGuiTest, TheWaterLevelRangeDependsOnDoubleHeightGrounds)
{
	const struct { bool double_grounds; sint32 lowest; } cases[] = { { false, -20 }, { true, -40 } };
	for(const auto &c : cases) {
		ground_desc_t::double_grounds = c.double_grounds;
		settings_t s;
		climate_gui_t w(&s);
		EXPECT_EQ(w.get_water_level().get_min_value(), c.lowest);
		EXPECT_EQ(w.get_water_level().get_max_value(), 20);
	}
}


TEST_F(ClimateGuiTest, CheckboxesAndRiversWriteAtOnce)
{
	settings_t s;
	s.set_no_trees(false);
	s.set_lakes(false);
	climate_gui_t w(&s);
	w.action_triggered(&w.get_no_tree(), value_t(0));
	w.action_triggered(&w.get_lake(), value_t(0));
	EXPECT_TRUE(s.get_no_trees());
	EXPECT_TRUE(s.get_lakes());
	EXPECT_TRUE(w.get_no_tree().pressed);
	enter(w, w.get_river_number(), 64);
	EXPECT_EQ(s.get_river_number(), 64);
	w.update_river_number(12);
	EXPECT_EQ(w.get_river_number().get_value(), 12);
	EXPECT_EQ(s.get_river_number(), 64);
}

} // namespace
