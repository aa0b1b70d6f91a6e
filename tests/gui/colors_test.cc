// The display settings window: the flags it writes, the underground modes,
// the name styles, the game settings that go through tools and snap back in
// a network game, the colours of the performance figures and the
// horizontal-only resizing.

#include <gtest/gtest.h>

#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "gui/colors.h"
#include "gui/gui_theme.h"
#include "kelworld.h"
#include "obj/baum.h"
#include "player/kelplay.h"
#include "support/test_world.h"
#include "support/window_clicks.h"
#include "utils/palette.h"

namespace {

// Each value is read in a member initialiser, so it is saved when the fixture object is built,
// before the test body runs. The variables are static and outlive a test; one that a new test
// writes needs both a member here and a line in TearDown.
class ColorGuiTest : public testing::Test
{
protected:
	sint16 scroll_multi = env_t::scroll_multi;
	bool hide_under_cursor = env_t::hide_under_cursor;
	uint8 cursor_hide_range = env_t::cursor_hide_range;
	uint8 station_coverage_show = env_t::station_coverage_show;
	uint8 show_names = env_t::show_names;
	uint8 hide_buildings = env_t::hide_buildings;
	bool hide_trees = env_t::hide_trees;
	bool hide_with_transparency = env_t::hide_with_transparency;
	uint32 outline = baum_t::outline_color;
	uint8 underground_mode = grund_t::underground_mode;
	sint8 underground_level = grund_t::underground_level;
	bool networkmode = env_t::networkmode;
	bool night_shift = env_t::night_shift;

	// Runs also when an ASSERT ends the body early, so a test that stops with networkmode set does
	// not leave the next one online.
	void TearDown() override
	{
		env_t::scroll_multi = scroll_multi;
		env_t::hide_under_cursor = hide_under_cursor;
		env_t::cursor_hide_range = cursor_hide_range;
		env_t::station_coverage_show = station_coverage_show;
		env_t::show_names = show_names;
		env_t::hide_buildings = hide_buildings;
		env_t::hide_trees = hide_trees;
		env_t::hide_with_transparency = hide_with_transparency;
		baum_t::outline_color = outline;
		grund_t::underground_mode = underground_mode;
		grund_t::underground_level = underground_level;
		env_t::networkmode = networkmode;
		env_t::night_shift = night_shift;
	}

	static test_world_t::options_t flat()
	{
		test_world_t::options_t o;
		o.textures = false;
		return o;
	}

	// Sets a number input as typing does and tells the window.
	static void enter(color_gui_t &w, gui_numberinput_t &input, sint32 v)
	{
		input.set_value(v);
		// Passes on what the input holds after set_value instead of v, so the window sees the same
		// number that its input shows.
		w.action_triggered(&input, value_t(input.get_value()));
	}

	// Calls the window's handler directly, with no mouse event. The button itself does nothing
	// here, so a changed pressed state comes from the window.
	static void press(color_gui_t &w, int index) { w.action_triggered(&w.get_button(index), value_t(0)); }
};

} // namespace


TEST_F(ColorGuiTest, InverseScrollingNegatesTheSpeed)
{
	// Must be set before the window is built, because the constructor copies the speed into the
	// input.
	env_t::scroll_multi = 3;
	color_gui_t w;
	EXPECT_EQ(w.get_scroll_input().get_value(), 3);
	press(w, color_gui_t::INVERSE_SCROLLING);
	// One signed number holds both settings: its size is the speed and its sign the direction.
	// With the box on, an entered 5 is therefore stored as -5, and switching the box off gives 5
	// again.
	EXPECT_EQ(env_t::scroll_multi, -3);
	EXPECT_TRUE(w.get_button(color_gui_t::INVERSE_SCROLLING).pressed);
	enter(w, w.get_scroll_input(), 5);
	EXPECT_EQ(env_t::scroll_multi, -5);
	press(w, color_gui_t::INVERSE_SCROLLING);
	EXPECT_EQ(env_t::scroll_multi, 5);

	// a window opened on inverse scrolling shows the speed and the box
	env_t::scroll_multi = -4;
	color_gui_t inverse;
	EXPECT_EQ(inverse.get_scroll_input().get_value(), 4);
	EXPECT_TRUE(inverse.get_button(color_gui_t::INVERSE_SCROLLING).pressed);
}


TEST_F(ColorGuiTest, FullUndergroundReplacesSlicedAndTheLevelActsOnlyWhenSliced)
{
	test_world_t world(16, 16, flat());
	grund_t::underground_mode = 0;
	color_gui_t w;
	// With mode 0 the entered level switches nothing on, but the input keeps the 3. The press on
	// the sliced button then writes that 3 to underground_level.
	enter(w, w.get_level_input(), 3);
	EXPECT_EQ(grund_t::underground_mode, 0);

	// The modes seen here are 0 for off, 1 for full and 2 for sliced. Going from sliced to full
	// changes 2 to 1 directly, and a second press on the full button returns to 0.
	press(w, color_gui_t::SLICED_UNDERGROUND);
	EXPECT_EQ(grund_t::underground_mode, 2);
	EXPECT_EQ(grund_t::underground_level, 3);
	enter(w, w.get_level_input(), 1);
	EXPECT_EQ(grund_t::underground_level, 1);

	press(w, color_gui_t::UNDERGROUND);
	EXPECT_EQ(grund_t::underground_mode, 1);
	EXPECT_TRUE(w.get_button(color_gui_t::UNDERGROUND).pressed);
	// the sliced box lets go at the next drawing
	w.draw(scr_coord(0, 0), w.get_windowsize());
	EXPECT_FALSE(w.get_button(color_gui_t::SLICED_UNDERGROUND).pressed);

	press(w, color_gui_t::UNDERGROUND);
	EXPECT_EQ(grund_t::underground_mode, 0);
}


TEST_F(ColorGuiTest, FlagsOfHidingCoverageAndNames)
{
	color_gui_t w;

	// smart hide needs a range
	env_t::hide_under_cursor = false;
	// With a range of 0 the press is refused, and both the flag and the button stay off. With a
	// range of 4 the same press is accepted.
	enter(w, w.get_hide_range_input(), 0);
	press(w, color_gui_t::SMART_HIDE);
	EXPECT_FALSE(env_t::hide_under_cursor);
	EXPECT_FALSE(w.get_button(color_gui_t::SMART_HIDE).pressed);
	enter(w, w.get_hide_range_input(), 4);
	press(w, color_gui_t::SMART_HIDE);
	EXPECT_TRUE(env_t::hide_under_cursor);
	press(w, color_gui_t::SMART_HIDE);
	EXPECT_FALSE(env_t::hide_under_cursor);

	// coverage on is 255, off 0
	env_t::station_coverage_show = 0;
	press(w, color_gui_t::SHOW_COVERAGE);
	EXPECT_EQ(env_t::station_coverage_show, 255);
	press(w, color_gui_t::SHOW_COVERAGE);
	EXPECT_EQ(env_t::station_coverage_show, 0);

	// the name styles cycle hidden, 0, 1, 2, hidden; the waiting bars stay
	env_t::show_names = 2;
	// Bit 2 is the waiting bars and bit 1 makes the names visible, while the style sits above them
	// as 0, 4 or 8. With the bars on, the steps are 3, 7, 11 and back to 2, where the names are
	// hidden and the style is cleared.
	const uint8 cycle[] = { 2 | 1, 2 | 1 | 4, 2 | 1 | 8, 2 };
	for(uint8 expected : cycle) {
		press(w, color_gui_t::STATION_NAMES);
		EXPECT_EQ(env_t::show_names, expected);
	}
	// The cycle ended on 2, the bars alone, so switching off that bit leaves 0.
	press(w, color_gui_t::WAITING_BARS);
	EXPECT_EQ(env_t::show_names, 0);

	// buildings: right steps up, left down, both round
	env_t::hide_buildings = 0;
	// There are three states, 0 to 2. Left from 0 wraps to 2 and right from 2 wraps to 0.
	press(w, color_gui_t::HIDE_BUILDINGS_LEFT);
	EXPECT_EQ(env_t::hide_buildings, 2);
	press(w, color_gui_t::HIDE_BUILDINGS_RIGHT);
	EXPECT_EQ(env_t::hide_buildings, 0);

	// the tree outline only while trees are hidden transparently
	env_t::hide_trees = false;
	env_t::hide_with_transparency = true;
	// The press hides the trees while transparency is already on, which sets an outline colour.
	// Switching transparency off must clear it again although the trees stay hidden.
	press(w, color_gui_t::HIDE_TREES);
	EXPECT_NE(baum_t::outline_color, 0u);
	press(w, color_gui_t::HIDE_TRANSPARENT);
	EXPECT_EQ(baum_t::outline_color, 0u);
}


TEST_F(ColorGuiTest, TheTrafficLevelGoesThroughItsToolAndSnapsBackOnlineForOthers)
{
	test_world_t world(16, 16, flat());
	karte_t &welt = world.world();
	// Set before the window is built, as the traffic input takes its first value from the settings
	// in the constructor.
	welt.get_settings().set_traffic_level(5);
	env_t::networkmode = false;
	color_gui_t w;
	EXPECT_EQ(w.get_traffic_input().get_value(), 5);
	// the level is the public service's to set
	welt.switch_active_player(1, true);
	enter(w, w.get_traffic_input(), 9);
	EXPECT_EQ(welt.get_settings().get_traffic_level(), 9);

	// the pedestrians settings flip through their tools too
	const bool random = welt.get_settings().get_random_pedestrians();
	press(w, color_gui_t::RANDOM_PEDESTRIANS);
	EXPECT_NE(welt.get_settings().get_random_pedestrians(), random);

	// online, a company other than the public service changes nothing
	welt.switch_active_player(0, true);
	env_t::networkmode = true;
	// These two checks secure the premise: there is an active company and it is not number 1.
	// Otherwise the refusal below would not be what is tested.
	ASSERT_NE(welt.get_active_player(), nullptr);
	ASSERT_NE(welt.get_active_player()->get_player_nr(), 1);
	// The 12 is refused, so the setting stays at 9. The input must show 9 again as soon as the
	// handler returns, with no drawing in between.
	enter(w, w.get_traffic_input(), 12);
	EXPECT_EQ(welt.get_settings().get_traffic_level(), 9);
	EXPECT_EQ(w.get_traffic_input().get_value(), 9);
	press(w, color_gui_t::RANDOM_PEDESTRIANS);
	EXPECT_NE(welt.get_settings().get_random_pedestrians(), random);
	// The window and the world are destroyed at the end of this body, before TearDown restores the
	// flag, so it is cleared here to let them go offline.
	env_t::networkmode = false;
}


TEST_F(ColorGuiTest, TheFrameRateColourAgainstTheTarget)
{
	const system_color_t yellow = specialcolormap_all_day[171];
	const system_color_t red = specialcolormap_all_day[131];
	// Rates are compared in sixteenths, so 25 frames are 400. The normal colour reaches down to
	// three quarters, 300, inclusive; 299 to 201 are yellow; from one half, 200, downwards it is
	// red.
	const uint32 target = 25 * 16;
	const struct { uint32 fps16; system_color_t expected; } cases[] = {
		{ target, gui_theme_t::gui_color_text_highlight },
		{ target * 3 / 4, gui_theme_t::gui_color_text_highlight },
		{ target * 3 / 4 - 1, yellow },
		{ target / 2 + 1, yellow },
		{ target / 2, red },
		{ 0, red },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(color_gui_t::fps_color(c.fps16, target), c.expected) << c.fps16;
	}
	// The limits fall the other way from the upper one above: the limit value 30 is already
	// yellow, while three quarters of the target still has the normal colour. 20 is already red.
	const struct { uint32 steps10; system_color_t expected; } steps[] = {
		{ 31, gui_theme_t::gui_color_text_highlight }, { 30, yellow }, { 21, yellow }, { 20, red },
	};
	for(const auto &c : steps) {
		EXPECT_EQ(color_gui_t::steps_color(c.steps10), c.expected) << c.steps10;
	}
}


TEST_F(ColorGuiTest, OnlyTheWidthChangesAndNotBelowWhatItsTextsNeed)
{
	color_gui_t w;
	// 220 wide, or as wide as its longest text needs
	const scr_size start = w.get_windowsize();
	EXPECT_GE(start.w, 220);
	EXPECT_EQ(w.get_min_windowsize().w, start.w);
	// Two kinds of button are measured before resizing: GRID fills the space between the frame
	// edges and must grow with the window, while THEME must keep its width.
	const sint16 box_w = w.get_button(color_gui_t::GRID).get_size().w;
	const sint16 round_w = w.get_button(color_gui_t::THEME).get_size().w;
	EXPECT_EQ(box_w, start.w - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right);

	const sint16 wide = (sint16)(start.w + 80);
	// Asks for 80 more in width and 50 more in height. Only the width is taken, and GRID receives
	// all 80 of it.
	w.set_windowsize(scr_size(wide, (sint16)(start.h + 50)));
	EXPECT_EQ(w.get_windowsize(), scr_size(wide, start.h));
	EXPECT_EQ(w.get_button(color_gui_t::GRID).get_size().w, box_w + 80);
	EXPECT_EQ(w.get_button(color_gui_t::THEME).get_size().w, round_w);
	// The number inputs and the right-hand arrows hang on this edge, so each must move with it
	// when the window widens.
	const sint16 right_edge = (sint16)(wide - gui_theme_t::gui_frame_right);
	for(gui_numberinput_t *in : { &w.get_brightness_input(), &w.get_scroll_input(), &w.get_traffic_input(),
	                              &w.get_level_input(), &w.get_hide_range_input() }) {
		EXPECT_EQ(in->get_pos().x + in->get_size().w, right_edge);
	}
	for(int i : { (int)color_gui_t::VEHICLE_TOOLTIPS_RIGHT, (int)color_gui_t::HIDE_BUILDINGS_RIGHT }) {
		EXPECT_EQ(w.get_button(i).get_pos().x + w.get_button(i).get_size().w, right_edge) << i;
	}

	// 150 is below the minimum, so the window stops at its starting width. GRID is then back at
	// its first width, which shows that the layout follows shrinking as well as growing.
	w.set_windowsize(scr_size(150, start.h));
	EXPECT_EQ(w.get_windowsize().w, start.w);
	EXPECT_EQ(w.get_button(color_gui_t::GRID).get_size().w, box_w);
}
