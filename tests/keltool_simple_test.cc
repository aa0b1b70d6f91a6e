#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keltool.h"
#include "keltool_simple.h"
#include "kelobj.h"
#include "kelskin.h"
#include "kelworld.h"
#include "obj/zeiger.h"
#include "display/viewport.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/test_world.h"

namespace {

// The switches the simple tools change, put back after each test; every
// test starts from the defaults of a new game.
class SimpleTools : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved_env = save_env();
		env_t::station_coverage_show = 0;
		env_t::show_names = 0;
		env_t::hide_buildings = 0;
		env_t::hide_trees = false;
		env_t::hide_under_cursor = false;
		env_t::cursor_hide_range = 5;
		env_t::show_vehicle_states = 0;
		env_t::show_money_message = 0;
		env_t::daynight_level = 0;
		env_t::night_shift = false;
		env_t::networkmode = false;
		env_t::server = 0;
		grund_t::show_grid = false;
		grund_t::set_underground_mode(grund_t::ugm_none, 0);
		schiene_t::show_reservations = false;
		strasse_t::show_reservations = false;
		strasse_t::show_masked_ribi = false;
		obj_t::show_owner = false;
		saved_ribi_arrow = skinverwaltung_t::ribi_arrow;
		skinverwaltung_t::ribi_arrow = nullptr;
		tool_show_underground_t::save_underground_level = -128;
		world = std::make_unique<test_world_t>(8, 8);
		world->world().clear_view_dirty();
	}

	void TearDown() override
	{
		world.reset();
		restore_env(saved_env);
		skinverwaltung_t::ribi_arrow = saved_ribi_arrow;
	}

	karte_t &welt() { return world->world(); }
	player_t *human() { return welt().get_player(0); }
	player_t *public_service() { return welt().get_player(1); }

	// Chooses a simple tool as the world does for the human company.
	std::unique_ptr<tool_t> tool(int nr, const char *param = nullptr)
	{
		std::unique_ptr<tool_t> t(create_simple_tool(nr));
		EXPECT_NE(t, nullptr) << nr;
		if(t) {
			t->default_param = param;
		}
		return t;
	}

	std::unique_ptr<test_world_t> world;

private:
	struct env_state_t
	{
		uint8 coverage, hide_buildings, vehicle_states, ugm;
		sint32 names;
		bool trees, under_cursor, night_shift, networkmode, grid, rail_res, road_res, ribi, owner;
		uint16 hide_range, server;
		sint8 money, daynight, ug_level;
	};
	static env_state_t save_env()
	{
		return { env_t::station_coverage_show, env_t::hide_buildings, env_t::show_vehicle_states,
		         grund_t::underground_mode, env_t::show_names, env_t::hide_trees, env_t::hide_under_cursor,
		         env_t::night_shift, env_t::networkmode, grund_t::show_grid, schiene_t::show_reservations,
		         strasse_t::show_reservations, strasse_t::show_masked_ribi, obj_t::show_owner,
		         env_t::cursor_hide_range, env_t::server, env_t::show_money_message, env_t::daynight_level,
		         grund_t::underground_level };
	}
	static void restore_env(const env_state_t &s)
	{
		env_t::station_coverage_show = s.coverage;
		env_t::hide_buildings = s.hide_buildings;
		env_t::show_vehicle_states = s.vehicle_states;
		grund_t::underground_mode = s.ugm;
		grund_t::underground_level = s.ug_level;
		env_t::show_names = s.names;
		env_t::hide_trees = s.trees;
		env_t::hide_under_cursor = s.under_cursor;
		env_t::night_shift = s.night_shift;
		env_t::networkmode = s.networkmode;
		grund_t::show_grid = s.grid;
		schiene_t::show_reservations = s.rail_res;
		strasse_t::show_reservations = s.road_res;
		strasse_t::show_masked_ribi = s.ribi;
		obj_t::show_owner = s.owner;
		env_t::cursor_hide_range = s.hide_range;
		env_t::server = s.server;
		env_t::show_money_message = s.money;
		env_t::daynight_level = s.daynight;
		tool_show_underground_t::save_underground_level = -128;
	}

	env_state_t saved_env;
	const skin_desc_t *saved_ribi_arrow = nullptr;
};

}


// The switches: each choice moves the switch a step (a toggle flips), the
// view is redrawn where the drawing reads the switch, the button shows
// pressed exactly while the switch is on for the tools that show it, and
// exit undoes the toggles whose exit is their init.
TEST_F(SimpleTools, EachSwitchStepsItsSettingAsTheToggleTableSays)
{
	struct case_t
	{
		int nr;
		std::function<int()> value;
		std::vector<int> steps;   // the values after each choice
		bool marks_view;
		bool shows_selected;      // is_selected follows the value
		bool exit_is_init;
	};
	settings_t &s = welt().get_settings();
	s.set_stop_pedestrians(0);
	s.set_random_pedestrians(false);
	const case_t cases[] = {
		{ TOOL_SHOW_COVERAGE, [] { return (int)env_t::station_coverage_show; }, { 1, 0 }, true, true, true },
		{ TOOL_SHOW_GRID, [] { return (int)grund_t::show_grid; }, { 1, 0 }, true, true, true },
		{ TOOL_SHOW_TREES, [] { return (int)env_t::hide_trees; }, { 1, 0 }, true, true, true },
		{ TOOL_SHOW_HOUSES, [] { return (int)env_t::hide_buildings; }, { 1, 2, 0 }, true, false, false },
		{ TOOL_VEHICLE_TOOLTIPS, [] { return (int)env_t::show_vehicle_states; }, { 1, 2, 0 }, true, false, false },
		{ TOOL_MONEY_MESSAGES, [] { return (int)env_t::show_money_message; }, { 1, 2, 0 }, false, false, false },
		{ TOOL_TOOGLE_PAX, [&s] { return (int)s.get_stop_pedestrians(); }, { 1, 0 }, false, true, true },
		{ TOOL_TOOGLE_PEDESTRIANS, [&s] { return (int)s.get_random_pedestrians(); }, { 1, 0 }, false, true, true },
		{ TOOL_TOGGLE_RESERVATION, [] { return (int)schiene_t::show_reservations + 2 * strasse_t::show_reservations; },
		  { 3, 0 }, true, false, false },
		{ TOOL_VIEW_OWNER, [] { return (int)obj_t::show_owner; }, { 1, 0 }, true, true, false },
		{ TOOL_HIDE_UNDER_CURSOR, [] { return (int)env_t::hide_under_cursor; }, { 1, 0 }, true, true, true },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.nr);
		std::unique_ptr<tool_t> t = tool(c.nr);
		for(int expected : c.steps) {
			welt().clear_view_dirty();
			EXPECT_FALSE(t->init(human())) << "a simple tool never stays selected";
			EXPECT_EQ(c.value(), expected);
			EXPECT_EQ(welt().is_view_dirty(), c.marks_view);
			if(c.shows_selected) {
				EXPECT_EQ(t->is_selected(), expected != 0);
			}
		}
		if(c.exit_is_init) {
			t->init(human());
			EXPECT_FALSE(t->exit(human()));
			EXPECT_EQ(c.value(), 0) << "exit switches the toggle off again";
		}
	}
	// Mixed reservation flags are inverted each on its own.
	schiene_t::show_reservations = true;
	tool(TOOL_TOGGLE_RESERVATION)->init(human());
	EXPECT_FALSE(schiene_t::show_reservations);
	EXPECT_TRUE(strasse_t::show_reservations);
}


TEST_F(SimpleTools, SwitchesThatNeedSomethingLeaveTheirSettingWithoutIt)
{
	// No range to hide in: the objects stay.
	env_t::cursor_hide_range = 0;
	tool(TOOL_HIDE_UNDER_CURSOR)->init(human());
	EXPECT_FALSE(env_t::hide_under_cursor);

	// No arrows to show the masked directions with.
	log_capture_t log;
	tool(TOOL_SHOW_RIBI)->init(human());
	EXPECT_FALSE(strasse_t::show_masked_ribi);
	EXPECT_TRUE(log.contains("the ribi_arrow pak is not installed!"));

	// The pedestrian switches are the game's own outside network games only.
	welt().get_settings().set_stop_pedestrians(0);
	welt().get_settings().set_random_pedestrians(false);
	env_t::networkmode = true;
	tool(TOOL_TOOGLE_PAX)->init(human());
	tool(TOOL_TOOGLE_PEDESTRIANS)->init(human());
	EXPECT_EQ(welt().get_settings().get_stop_pedestrians(), 0);
	EXPECT_FALSE(welt().get_settings().get_random_pedestrians());
}


// From 0 the names cycle 0, 1, 5, 9, 13, 2, 3, 7, 11 and back to 0, and the
// tooltip tells what the next choice shows.
TEST_F(SimpleTools, TheStationNameToolCyclesThroughNineStyles)
{
	std::unique_ptr<tool_t> t = tool(TOOL_SHOW_NAME);
	const struct {
		sint32 value;
		const char *tooltip;
	} cycle[] = {
		{ 1, "show waiting bars" }, { 5, "show waiting bars" }, { 9, "hide station names" },
		{ 13, "show waiting bars" }, { 2, "show station names" }, { 3, "show waiting bars" },
		{ 7, "show waiting bars" }, { 11, "hide station names" }, { 0, "show station names" },
	};
	EXPECT_STREQ(t->get_tooltip(human()), "show station names");
	for(const auto &step : cycle) {
		EXPECT_FALSE(t->init(human()));
		EXPECT_EQ(env_t::show_names, step.value);
		EXPECT_STREQ(t->get_tooltip(human()), step.tooltip) << step.value;
	}
	// A value from a settings file outside the cycle joins it.
	EXPECT_EQ(tool_show_name_t::next_show_names(15), 0);
	EXPECT_EQ(tool_show_name_t::next_show_names(12), 2);
	EXPECT_EQ(tool_show_name_t::next_show_names(-1), 3);
}


// The traffic level is a setting of the whole game: the public service
// sets it, held to 0..16; another company and a tool without a number
// change nothing.
TEST_F(SimpleTools, TheTrafficLevelIsThePublicServicesAndClamped)
{
	settings_t &s = welt().get_settings();
	s.set_traffic_level(5);
	const struct {
		const char *param;
		bool public_service;
		sint32 level;
	} cases[] = {
		{ "25", true, 16 }, { "-3", true, 0 }, { "99999999999999999999", true, 16 }, { "7", true, 7 },
		{ nullptr, true, 7 }, { "12", false, 7 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.param ? c.param : "(none)");
		std::unique_ptr<tool_t> t = tool(TOOL_TRAFFIC_LEVEL, c.param);
		EXPECT_FALSE(t->init(c.public_service ? public_service() : human()));
		EXPECT_EQ(s.get_traffic_level(), c.level);
		EXPECT_FALSE(t->is_selected());
	}
	EXPECT_FALSE(tool(TOOL_TRAFFIC_LEVEL, "3")->init(nullptr));
	EXPECT_EQ(s.get_traffic_level(), 7);
}


TEST_F(SimpleTools, GameSpeedNeedsANumberAndOnlineThePublicService)
{
	const sint32 before = welt().get_time_multiplier();
	tool(TOOL_CHANGE_GAME_SPEED)->init(human());
	EXPECT_EQ(welt().get_time_multiplier(), before) << "no number, no change";
	EXPECT_STREQ(tool(TOOL_CHANGE_GAME_SPEED)->get_tooltip(human()), "Deccelerate time");

	std::unique_ptr<tool_t> faster = tool(TOOL_CHANGE_GAME_SPEED, "2");
	EXPECT_STREQ(faster->get_tooltip(human()), "Accelerate time");
	faster->init(human());
	EXPECT_EQ(welt().get_time_multiplier(), before + 2);

	env_t::networkmode = true;
	faster->init(human());
	EXPECT_EQ(welt().get_time_multiplier(), before + 2);
	faster->init(public_service());
	EXPECT_EQ(welt().get_time_multiplier(), before + 4);
}


// "+" lightens, "-" darkens, a number toggles between 0 and itself; the
// level cannot pass the darkest value it holds.
TEST_F(SimpleTools, TheDayNightLevelStepsAndToggles)
{
	const struct {
		const char *param;
		sint8 from;
		sint8 to;
	} cases[] = {
		{ "+", 0, 0 }, { "+", 3, 2 }, { "+", -2, 0 }, { "-", 0, 1 }, { "-", 127, 127 },
		{ "3", 0, 3 }, { "3", 3, 0 }, { "3", 5, 0 }, { "900", 0, 127 }, { nullptr, 4, 4 }, { "", 4, 4 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.param ? c.param : "(none)") + " from " + std::to_string(c.from));
		env_t::daynight_level = c.from;
		EXPECT_FALSE(tool(TOOL_DAYNIGHT_LEVEL, c.param)->init(human()));
		EXPECT_EQ(env_t::daynight_level, c.to);
	}
	// Nothing changes in the full underground view or with the night shift.
	env_t::daynight_level = 0;
	grund_t::set_underground_mode(grund_t::ugm_all, 0);
	tool(TOOL_DAYNIGHT_LEVEL, "3")->init(human());
	grund_t::set_underground_mode(grund_t::ugm_none, 0);
	env_t::night_shift = true;
	tool(TOOL_DAYNIGHT_LEVEL, "3")->init(human());
	EXPECT_EQ(env_t::daynight_level, 0);

	EXPECT_STREQ(tool(TOOL_DAYNIGHT_LEVEL)->get_tooltip(human()), "");
	EXPECT_STREQ(tool(TOOL_DAYNIGHT_LEVEL, "-")->get_tooltip(human()), "1LIGHT_CHOOSE -");
	EXPECT_STREQ(tool(TOOL_DAYNIGHT_LEVEL, "4")->get_tooltip(human()), "Toggle day/night view");
}


// Pause and fast forward exclude each other; online neither does anything,
// neither has a button and both say why.
TEST_F(SimpleTools, PauseAndFastForwardTakeTurnsOffline)
{
	std::unique_ptr<tool_t> pause = tool(TOOL_PAUSE);
	std::unique_ptr<tool_t> ff = tool(TOOL_FASTFORWARD);
	pause->icon = ff->icon = 5;

	EXPECT_FALSE(ff->init(human()));
	EXPECT_EQ(welt().get_step_mode(), STEP_MODE_FAST_FORWARD);
	EXPECT_TRUE(ff->is_selected());
	EXPECT_FALSE(pause->init(human()));
	EXPECT_EQ(welt().get_step_mode(), STEP_MODE_PAUSED) << "pausing ends fast forward";
	EXPECT_TRUE(pause->is_selected());
	EXPECT_FALSE(ff->is_selected());
	EXPECT_FALSE(ff->init(human()));
	EXPECT_EQ(welt().get_step_mode(), STEP_MODE_FAST_FORWARD) << "fast forward ends the pause";
	EXPECT_FALSE(ff->exit(human()));
	EXPECT_EQ(welt().get_step_mode(), STEP_MODE_NORMAL);
	pause->init(human());
	EXPECT_FALSE(pause->exit(human()));
	EXPECT_EQ(welt().get_step_mode(), STEP_MODE_NORMAL) << "exit switches the pause off again";
	EXPECT_TRUE(pause->is_init_network_save());

	env_t::networkmode = true;
	for(tool_t *t : { pause.get(), ff.get() }) {
		t->init(human());
		EXPECT_EQ(welt().get_step_mode(), STEP_MODE_NORMAL);
		EXPECT_EQ(t->get_icon(human()), NO_IMAGE);
		EXPECT_STREQ(t->get_tooltip(human()), "deactivated in online mode");
		EXPECT_FALSE(t->is_init_network_save());
		EXPECT_FALSE(t->is_work_network_save());
	}
	std::unique_ptr<tool_t> rotate = tool(TOOL_ROTATE90);
	rotate->init(human());
	EXPECT_EQ(welt().get_settings().get_rotation(), 0);
	EXPECT_STREQ(rotate->get_tooltip(human()), "deactivated in online mode");
}


TEST_F(SimpleTools, RotatingTurnsTheMapAndTheViewWithIt)
{
	world.reset();
	world = std::make_unique<test_world_t>(8, 6);
	const koord seen = welt().get_viewport()->get_world_position();
	tool(TOOL_ROTATE90)->init(human());
	EXPECT_EQ(welt().get_settings().get_rotation(), 1);
	EXPECT_EQ(welt().get_size(), koord(6, 8));
	// (x, y) goes to (largest y - y, x): the view looks at the same square.
	EXPECT_EQ(welt().get_viewport()->get_world_position(), koord((sint16)(5 - seen.y), seen.x));
}


// The underground letters: U all underground and back, K sliced at the
// cursor's height, C sliced where the next click is, I and D the slice
// level within the heights the world has; any change refreshes the
// toolbars' look and the prepared views.
TEST_F(SimpleTools, TheUndergroundLettersSwitchTheView)
{
	fake_window_services_t windows;
	int refreshed = 0;
	windows.on_invalidate_world_views = [&] { refreshed++; };
	welt().set_zeiger(new zeiger_t(koord3d::invalid, nullptr));

	const struct {
		const char *param;
		uint8 mode_before;
		sint8 level_before;
		uint8 mode_after;
		sint8 level_after;
		bool refreshes;
	} cases[] = {
		{ "U", grund_t::ugm_none, 0, grund_t::ugm_all, -128, true },
		{ nullptr, grund_t::ugm_level, 1, grund_t::ugm_all, -128, true },
		{ "U", grund_t::ugm_all, 0, grund_t::ugm_none, 127, true },   // no slice saved
		{ "K", grund_t::ugm_level, 3, grund_t::ugm_none, 127, true },
		{ "K", grund_t::ugm_all, 0, grund_t::ugm_all, -128, false },
		{ "C", grund_t::ugm_level, 3, grund_t::ugm_none, 127, true },
		{ "C", grund_t::ugm_all, 0, grund_t::ugm_all, -128, false },
		{ "I", grund_t::ugm_none, 0, grund_t::ugm_none, 127, false },
		{ "D", grund_t::ugm_all, 0, grund_t::ugm_all, -128, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.param ? c.param : "(none)");
		grund_t::set_underground_mode(c.mode_before, c.level_before);
		const sint8 level_before = grund_t::underground_level;
		tool_show_underground_t::save_underground_level = -128;
		refreshed = 0;
		std::unique_ptr<tool_t> t = tool(TOOL_SHOW_UNDERGROUND, c.param);
		EXPECT_FALSE(t->init(human()));
		EXPECT_EQ(grund_t::underground_mode, c.mode_after);
		EXPECT_EQ(grund_t::underground_level, c.level_after);
		EXPECT_EQ(refreshed, c.refreshes ? 1 : 0);
		EXPECT_EQ(tool_show_underground_t::save_underground_level, c.refreshes ? level_before : -128);
	}

	// "U" from the full view goes back to the slice seen before it.
	grund_t::set_underground_mode(grund_t::ugm_level, 2);
	std::unique_ptr<tool_t> u = tool(TOOL_SHOW_UNDERGROUND, "U");
	u->init(human());
	EXPECT_EQ(grund_t::underground_mode, grund_t::ugm_all);
	EXPECT_TRUE(u->is_selected());
	u->init(human());
	EXPECT_EQ(grund_t::underground_mode, grund_t::ugm_level);
	EXPECT_EQ(grund_t::underground_level, 2);
	EXPECT_FALSE(u->exit(human()));
	EXPECT_EQ(grund_t::underground_mode, grund_t::ugm_level) << "exit changes nothing";

	// "I" and "D" stop at the heights the world has, and still refresh.
	const sint8 top = welt().get_max_height();
	const sint8 bottom = welt().get_min_height();
	grund_t::set_underground_mode(grund_t::ugm_level, (sint8)(top - 1));
	std::unique_ptr<tool_t> up = tool(TOOL_SHOW_UNDERGROUND, "I");
	std::unique_ptr<tool_t> down = tool(TOOL_SHOW_UNDERGROUND, "D");
	up->init(human());
	EXPECT_EQ(grund_t::underground_level, top);
	refreshed = 0;
	up->init(human());
	EXPECT_EQ(grund_t::underground_level, top);
	EXPECT_EQ(refreshed, 1) << "the level at its bound still refreshes the view";
	EXPECT_FALSE(up->is_selected()) << "I and D never show pressed";
	grund_t::set_underground_mode(grund_t::ugm_level, bottom);
	down->init(human());
	EXPECT_EQ(grund_t::underground_level, bottom);

	// "K" slices at the height of the cursor's square.
	grund_t::set_underground_mode(grund_t::ugm_none, 0);
	ASSERT_NE(welt().get_zeiger(), nullptr);
	welt().get_zeiger()->change_pos(koord3d(3, 3, 0));
	std::unique_ptr<tool_t> k = tool(TOOL_SHOW_UNDERGROUND, "K");
	k->init(human());
	EXPECT_EQ(grund_t::underground_mode, grund_t::ugm_level);
	EXPECT_EQ(grund_t::underground_level, 0);
	EXPECT_TRUE(k->is_selected());
	EXPECT_EQ(welt().get_zeiger()->get_pos(), koord3d(3, 3, 0)) << "the cursor is back where it was";

	// An unknown letter is logged and changes nothing.
	grund_t::set_underground_mode(grund_t::ugm_none, 0);
	log_capture_t log;
	refreshed = 0;
	tool(TOOL_SHOW_UNDERGROUND, "X")->init(human());
	EXPECT_EQ(grund_t::underground_mode, grund_t::ugm_none);
	EXPECT_EQ(refreshed, 0);
	EXPECT_TRUE(log.contains("Unknown command string \"X\""));
}


// "C" in the normal view becomes the selected tool; a click on a square of
// height 3 slices the view there and hands the company the query tool.
TEST_F(SimpleTools, TheSliceToolPicksTheLevelWhereTheMapIsClicked)
{
	tool_t::init_menu();
	world->set_land(koord(4, 4), 3);
	std::unique_ptr<tool_t> c = tool(TOOL_SHOW_UNDERGROUND, "C");
	EXPECT_TRUE(c->init(human()));
	EXPECT_TRUE(c->is_init_network_save()) << "it may stay selected";
	EXPECT_EQ(grund_t::underground_mode, grund_t::ugm_none);
	welt().local_set_tool(c.get(), human());
	EXPECT_EQ(welt().get_tool(0), c.get());

	EXPECT_EQ(c->work(human(), koord3d(4, 4, 3)), nullptr);
	EXPECT_EQ(grund_t::underground_mode, grund_t::ugm_level);
	EXPECT_EQ(grund_t::underground_level, 3);
	EXPECT_EQ(tool_show_underground_t::save_underground_level, 127);
	EXPECT_EQ(welt().get_tool(0), tool_t::general_tool[TOOL_QUERY]);
	tool_t::exit_menu();
}


TEST_F(SimpleTools, UndoFailingTellsOnlyTheCompanyThatAsked)
{
	fake_window_services_t windows;
	std::vector<std::string> shown;
	windows.on_show_info_window = [&](const char *text, bool timed) {
		EXPECT_TRUE(timed);
		shown.push_back(text);
	};
	std::unique_ptr<tool_t> undo = tool(TOOL_UNDO);
	undo->init(human());
	undo->flags = TOOL_FLAG_LOCAL | TOOL_FLAG_SCRIPT;
	undo->init(human());
	EXPECT_TRUE(shown.empty()) << "only a local choice that no script made is told";
	undo->flags = TOOL_FLAG_LOCAL;
	undo->init(human());
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(shown[0], "UNDO failed!");
}


TEST_F(SimpleTools, QuittingClosesEveryWindowAndStopsTheProgram)
{
	fake_window_services_t windows;
	bool closed = false;
	windows.on_destroy_all_windows = [&] { closed = true; };
	const bool saved_quit = env_t::quit_kelvadore;
	tool(TOOL_QUIT)->init(human());
	EXPECT_TRUE(closed);
	EXPECT_TRUE(env_t::quit_kelvadore);
	env_t::quit_kelvadore = saved_quit;
}
