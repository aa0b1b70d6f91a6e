// The options menu: the window buttons open their windows through their
// dialog tools, load, save and load scenario select theirs, "Scenario" is
// off while no scenario runs, and the two end buttons stop the game with
// and without quitting.

#include <gtest/gtest.h>

#include <vector>

#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "gui/optionen.h"
#include "keltool.h"
#include "support/fake_window_services.h"
#include "support/test_world.h"
#include "support/window_clicks.h"

namespace {

// Clicks the buttons of a freshly made options menu and checks what they set off. The fixture
// hooks a callback into the fake window services that notes the dialog number of each window asked
// for in `opened`, so the tests compare numbers. Effects on the game are read from the small world
// each of these tests builds and from a global flag. The layout test builds no world and compares
// only positions and sizes.
class OptionenGuiTest : public testing::Test
{
protected:
	fake_window_services_t windows;
	std::vector<uint16> opened;
	// Both flags are read while the fixture is constructed, before SetUp changes networkmode, so
	// TearDown puts back the values from before the test.
	bool saved_quit = env_t::quit_kelvadore;
	bool saved_network = env_t::networkmode;

	void SetUp() override
	{
		env_t::networkmode = false;
		windows.on_open_dialog_window = [this](uint16 nr, player_t *, ptrdiff_t, scr_coord) {
			// Numbers are appended, so a button asking for two windows would show as a size of 2.
			opened.push_back(nr);
			return true;
		};
	}

	void TearDown() override
	{
		env_t::quit_kelvadore = saved_quit;
		env_t::networkmode = saved_network;
	}
};

} // namespace


TEST_F(OptionenGuiTest, EachButtonRunsTheDialogToolOfItsWindow)
{
	test_world_t::options_t flat;
	flat.textures = false;
	test_world_t w(8, 8, flat);
	const struct { int button; uint16 dialog; } cases[] = {
		{ optionen_gui_t::BUTTON_LANGUAGE, DIALOG_LANGUAGE },
		{ optionen_gui_t::BUTTON_PLAYERS, DIALOG_PLAYERS },
		{ optionen_gui_t::BUTTON_COLOR, DIALOG_PLAYERCOLOR },
		{ optionen_gui_t::BUTTON_DISPLAY, DIALOG_DISPLAYOPTIONS },
		{ optionen_gui_t::BUTTON_SOUND, DIALOG_SOUND },
		{ optionen_gui_t::BUTTON_LOAD, DIALOG_LOAD },
		{ optionen_gui_t::BUTTON_SAVE, DIALOG_SAVE },
		{ optionen_gui_t::BUTTON_LOAD_SCENARIO, DIALOG_SCENARIO },
	};
	for(const auto &c : cases) {
		optionen_gui_t menu;
		opened.clear();
		click_component(menu, menu.get_button(c.button));
		// ASSERT and not EXPECT, because opened[0] below must not be read from an empty list.
		ASSERT_EQ(opened.size(), 1u) << c.button;
		EXPECT_EQ(opened[0], c.dialog) << c.button;
	}
	EXPECT_FALSE(w.world().is_loop_finished());
}


TEST_F(OptionenGuiTest, TheScenarioButtonIsOffWithoutAScenario)
{
	test_world_t::options_t flat;
	flat.textures = false;
	test_world_t w(8, 8, flat);
	ASSERT_EQ(w.world().get_scenario()->get_what_scenario(), scenario_t::INACTIVE);
	optionen_gui_t menu;
	// The flag is checked first; the click then shows that a switched-off button asks for no
	// window either.
	EXPECT_FALSE(menu.get_button(optionen_gui_t::BUTTON_SCENARIO_INFO).enabled);
	click_component(menu, menu.get_button(optionen_gui_t::BUTTON_SCENARIO_INFO));
	EXPECT_TRUE(opened.empty());
	// other sources are not the menu's
	button_t stranger;
	EXPECT_FALSE(menu.action_triggered(&stranger, value_t(0)));
}


TEST_F(OptionenGuiTest, NewMapStopsTheGameAndQuitEndsTheProgram)
{
	const struct { int button; bool quits; } cases[] = {
		{ optionen_gui_t::BUTTON_NEW_MAP, false },
		{ optionen_gui_t::BUTTON_QUIT, true },
	};
	for(const auto &c : cases) {
		test_world_t::options_t flat;
		flat.textures = false;
		// The world is made anew for each row, since a loop finished by the first button would
		// still be finished for the second.
		test_world_t w(8, 8, flat);
		// The flag starts as the opposite of what is expected: true before "new map", false before
		// "quit". A button that leaves it alone fails in either row.
		env_t::quit_kelvadore = !c.quits;
		optionen_gui_t menu;
		click_component(menu, menu.get_button(c.button));
		EXPECT_TRUE(w.world().is_loop_finished()) << c.button;
		EXPECT_EQ(env_t::quit_kelvadore, c.quits) << c.button;
		EXPECT_TRUE(opened.empty());
	}
}


TEST_F(OptionenGuiTest, TheDividerSpansBothColumnsAboveTheQuitButton)
{
	optionen_gui_t menu;
	const button_t &quit = menu.get_button(optionen_gui_t::BUTTON_QUIT);
	const button_t &last_right = menu.get_button(optionen_gui_t::BUTTON_SCENARIO_INFO);
	const button_t &first_left = menu.get_button(optionen_gui_t::BUTTON_LANGUAGE);
	EXPECT_EQ(quit.get_pos().x, last_right.get_pos().x);
	EXPECT_GT(quit.get_pos().y, last_right.get_pos().y + last_right.get_size().h);
	EXPECT_EQ(menu.get_divider().get_pos().x, first_left.get_pos().x);
	// Both sides are right edges, x plus width, so the divider ends where the right column ends.
	EXPECT_EQ(menu.get_divider().get_pos().x + menu.get_divider().get_size().w,
		last_right.get_pos().x + last_right.get_size().w);
	// The divider's lower edge touches the top of the quit button, with no gap between them.
	EXPECT_EQ(menu.get_divider().get_pos().y + menu.get_divider().get_size().h, quit.get_pos().y);
	EXPECT_EQ(menu.get_windowsize().h,
		quit.get_pos().y + quit.get_size().h + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom);
}
