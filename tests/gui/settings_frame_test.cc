// The settings window: rows clamped and written back on close, the arrows'
// steps, the conversions of money and colours, the savegame version, the
// climate tab's limits and its at-once writing, and the tabs drawn.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#ifdef KEL_HAVE_GAME_FONT

#include "gui/settings_frame.h"
#include "gui/welt.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/settings.h"
#include "dataobj/tabfile.h"
#include "kelversion.h"
#include "gui_picture_fixture.h"
#include "support/frame_check.h"
#include "support/settings_rows.h"
#include "support/tempdir.h"
#include "support/ui_events.h"

namespace {

using test_events::mouse;
using settings_rows::checkbox;
using settings_rows::input;

// The user environment the rows edit, put back after each test.
struct env_rows_t
{
	// The fields, save() and restore() have to cover the same settings. One missing in any of the
	// three would carry a changed value into the next test.
	sint32 autosave, show_names;
	sint16 max_acceleration, simple_drawing_default;
	uint8 show_month, darkness, just_in_time, height_conversion;
	uint32 ground, moving, fps, water, title, front, bottom, tip, tip_text, delay, duration, cursor, ai_speed;
	uint16 compass_map, compass_screen;
	bool road_user, tree, ground_info, townhall, single, fast_forward, buttons_right, frame_active, tooltips, ltr,
		account;
	// Keeps the pointer, not a copy of the text. That is enough, as choosing a version makes env_t
	// point to another string.
	const char *version;

	void save()
	{
		autosave = env_t::autosave; show_names = env_t::show_names; max_acceleration = env_t::max_acceleration;
		simple_drawing_default = env_t::simple_drawing_default; show_month = env_t::show_month;
		darkness = env_t::bottom_window_darkness; just_in_time = env_t::just_in_time;
		height_conversion = env_t::pak_height_conversion_factor; ground = env_t::ground_object_probability;
		moving = env_t::moving_object_probability; fps = env_t::fps; water = env_t::water_animation;
		title = env_t::default_window_title_color_rgb; front = env_t::front_window_text_color_rgb;
		bottom = env_t::bottom_window_text_color_rgb; tip = env_t::tooltip_color_rgb;
		tip_text = env_t::tooltip_textcolor_rgb; delay = env_t::tooltip_delay; duration = env_t::tooltip_duration;
		cursor = env_t::cursor_overlay_color_rgb; ai_speed = env_t::default_ai_construction_speed;
		compass_map = env_t::compass_map_position; compass_screen = env_t::compass_screen_position;
		road_user = env_t::road_user_info; tree = env_t::tree_info; ground_info = env_t::ground_info;
		townhall = env_t::townhall_info; single = env_t::single_info;
		fast_forward = env_t::simple_drawing_fast_forward; buttons_right = env_t::window_buttons_right;
		frame_active = env_t::window_frame_active; tooltips = env_t::show_tooltips; ltr = env_t::left_to_right_graphs;
		account = env_t::player_finance_display_account; version = env_t::savegame_version_str;
	}
	void restore() const
	{
		env_t::autosave = autosave; env_t::show_names = show_names; env_t::max_acceleration = max_acceleration;
		env_t::simple_drawing_default = simple_drawing_default; env_t::show_month = show_month;
		env_t::bottom_window_darkness = darkness; env_t::just_in_time = just_in_time;
		env_t::pak_height_conversion_factor = height_conversion; env_t::ground_object_probability = ground;
		env_t::moving_object_probability = moving; env_t::fps = fps; env_t::water_animation = water;
		env_t::default_window_title_color_rgb = title; env_t::front_window_text_color_rgb = front;
		env_t::bottom_window_text_color_rgb = bottom; env_t::tooltip_color_rgb = tip;
		env_t::tooltip_textcolor_rgb = tip_text; env_t::tooltip_delay = delay; env_t::tooltip_duration = duration;
		env_t::cursor_overlay_color_rgb = cursor; env_t::default_ai_construction_speed = ai_speed;
		env_t::compass_map_position = compass_map; env_t::compass_screen_position = compass_screen;
		env_t::road_user_info = road_user; env_t::tree_info = tree; env_t::ground_info = ground_info;
		env_t::townhall_info = townhall; env_t::single_info = single;
		env_t::simple_drawing_fast_forward = fast_forward; env_t::window_buttons_right = buttons_right;
		env_t::window_frame_active = frame_active; env_t::show_tooltips = tooltips; env_t::left_to_right_graphs = ltr;
		env_t::player_finance_display_account = account; env_t::savegame_version_str = version;
		// Has to come last: the system colours are computed from the RGB values restored above and
		// would otherwise keep those of the test.
		env_t_rgb_to_system_colors();
	}
};


// Adds to the picture fixture the settings a test may change: the user environment and the default
// settings are stored after the base class is set up and written back after it is torn down. Its
// helpers open and close the window and click the arrows of its inputs.
class SettingsFrameTest : public gui_picture_test_t
{
protected:
	void SetUp() override
	{
		// The screen size has to be set before the base SetUp runs.
		screen_w = 640;
		screen_h = 480;
		gui_picture_test_t::SetUp();
		env.save();
		saved_defaults = env_t::default_settings;
	}

	void TearDown() override
	{
		// The base class goes first, so whatever its cleanup still writes to env_t is overwritten
		// by the saved values below.
		gui_picture_test_t::TearDown();
		env.restore();
		env_t::default_settings = saved_defaults;
	}

	// Settings as a configuration file with these lines gives them.
	static settings_t configured(const std::string &lines)
	{
		// Lives until the return, so the file is there while it is parsed.
		temp_dir_t dir;
		EXPECT_TRUE(dir.write("kelvconf.tab", lines));
		settings_t s;
		tabfile_t file;
		EXPECT_TRUE(file.open((dir.path() + "/kelvconf.tab").c_str()));
		// Takes the values parse_kelvconf() hands out beside the settings; the tests need none of
		// them, so one variable serves three parameters.
		sint16 scratch = 0;
		plainstring path;
		s.parse_kelvconf(file, scratch, scratch, scratch, path);
		return s;
	}

	// Opens the settings window on `s`, with the new-world window open
	// behind it when `new_world`.
	settings_frame_t *open(settings_t &s, bool new_world)
	{
		if(new_world) {
			// Has to come before the settings window, which decides while it is built whether the
			// rows of a new world are included.
			create_win(new welt_gui_t(&s), wt_info, wmagic_new_world);
		}
		// The window works on `s` itself and writes to it when closed, so the settings must
		// outlive the window. The returned pointer is good until close().
		settings_frame_t *w = new settings_frame_t(&s);
		create_win(10, 40, w, wt_info, wmagic_settings);
		return w;
	}

	// Closing is what writes the rows back, so tests check the settings only after this call,
	// except for climate rows, which write at once.
	static void close() { destroy_win(wmagic_settings); }

	// One click on an arrow of a number input.
	static void click(gui_numberinput_t &n, const button_t &arrow)
	{
		// The position is relative to the input, and 2 pixels inwards lies inside the arrow. Press
		// and release go to the input directly, without the window in between.
		const scr_coord at = arrow.get_pos() + scr_coord(2, 2);
		for(const event_t &e :
			{ mouse(EV_CLICK, MOUSE_LEFTBUTTON, at.x, at.y, 1), mouse(EV_RELEASE, MOUSE_LEFTBUTTON, at.x, at.y, 0) }) {
			n.infowin_event(&e);
		}
	}
	static void more(gui_numberinput_t &n) { click(n, n.get_arrow_more()); }
	static void less(gui_numberinput_t &n) { click(n, n.get_arrow_less()); }

	env_rows_t env;
	settings_t saved_defaults;
};


// No row is touched here: opening and closing alone brings each value into the range of its row.
TEST_F(SettingsFrameTest, ValuesOutsideTheirRowsAreWrittenBackClamped)
{
	// Each value lies outside its row on a chosen side: autosave 13 falls to 12, 5 frames rise to
	// 10, coverage 12 falls to 8, 50 hops rise to 100 and a weight of -500 rises to -100. The
	// minimum height -5 is above that row's upper limit -12, and the maximum height 8 is below its
	// lower limit 16.
	settings_t s = configured("autosave=13\nframes_per_second=5\nstation_coverage=12\nmax_hops=50\n"
	                          "world_minimum_height=-5\nworld_maximum_height=8\ncitycar_route_weight_speed=-500\n");
	// One more than 0xFFFFFF, the largest colour of three bytes.
	env_t::tooltip_color_rgb = 16777216;
	// Costs are stored as negative hundredths, so -50 is half a unit.
	s.set_cost_buy_land(-50);
	s.set_locality_factor_entry(3, 1950, 0);
	open(s, false);
	close();
	EXPECT_EQ(env_t::autosave, 12);
	EXPECT_EQ(env_t::fps, 10u);
	EXPECT_EQ(s.get_station_coverage(), 8);
	EXPECT_EQ(s.get_max_hops(), 100);
	EXPECT_EQ(s.get_world_minimum_height(), -12);
	EXPECT_EQ(s.get_world_maximum_height(), 16);
	EXPECT_EQ(env_t::tooltip_color_rgb, 16777215u);
	EXPECT_EQ(s.get_citycar_routing_param().weight_speed, -100);
	// half a unit shows 0 and is held at the minimum of one unit
	EXPECT_EQ(s.get_cost_buy_land(), -100);
	// the factor is held at its minimum, the year stays
	EXPECT_EQ(s.get_locality_factor_entry(3).factor, 1u);
	EXPECT_EQ(s.get_locality_factor_entry(3).year, 1950);
}


TEST_F(SettingsFrameTest, ArrowsStepAndWrapAsEachRowSays)
{
	settings_t s;
	settings_frame_t *w = open(s, true);
	struct step_t
	{
		settings_stats_t *tab;
		const char *key;
		sint32 start;
		bool up;
		// The value after each click; its length also sets how many clicks are made.
		std::vector<sint32> seen;
	};
	// Rows differ at their ends. show_names wraps from 3 to 0 and way_height_clearance goes round
	// between 1 and 2 both ways, while max_hops stops at 100. The tile size doubles up to 256.
	// Water animation goes from 240 to the next multiple of 25, then on by 25. The river length
	// has 6 left to its limit, less than one step, and stops at 8196. The minimum world height of
	// -12 is already its limit and does not move.
	const step_t cases[] = {
		{ &w->get_general(), "show_names", 3, true, { 0, 1 } },
		{ &w->get_general(), "show_month", 7, true, { 0 } },
		{ &w->get_general(), "world_minimum_height", -12, true, { -12 } },
		{ &w->get_general(), "world_maximum_height", 16, false, { 16 } },
		{ &w->get_economy(), "pay_for_total_distance", 0, true, { 1, 2, 0 } },
		{ &w->get_economy(), "way_height_clearance", 1, true, { 2, 1, 2 } },
		{ &w->get_economy(), "way_height_clearance", 1, false, { 2, 1 } },
		{ &w->get_routing(), "max_hops", 128, false, { 100, 100 } },
		{ &w->get_routing(), "citycar_route_weight_speed", -99, false, { -100, -100 } },
		{ &w->get_display(), "simple_drawing_tile_size", 64, true, { 128, 256, 256 } },
		{ &w->get_display(), "water_animation_ms", 240, true, { 250, 275 } },
		{ &w->get_climates(), "max_no_of_trees_on_square", 5, true, { 1, 2 } },
		{ &w->get_climates(), "maximum length of rivers", 8190, true, { 8196, 8196 } },
	};
	for(const step_t &c : cases) {
		SCOPED_TRACE(c.key);
		gui_numberinput_t *n = input(*c.tab, c.key);
		ASSERT_NE(n, nullptr);
		// Checked right after setting, so a start value that the row clamps is not mistaken for a
		// wrong step.
		n->set_value(c.start);
		ASSERT_EQ(n->get_value(), c.start);
		std::vector<sint32> seen;
		for(size_t i = 0; i < c.seen.size(); i++) {
			c.up ? more(*n) : less(*n);
			seen.push_back(n->get_value());
		}
		EXPECT_EQ(seen, c.seen);
	}
	// before the settings go
	close();
	// The settings window was opened on top and is closed first, both while `s` still exists.
	destroy_win(wmagic_new_world);
}


TEST_F(SettingsFrameTest, CostsAreShownInWholeUnitsAndStoredNegative)
{
	settings_t s;
	settings_frame_t *w = open(s, false);
	gui_numberinput_t *land = input(w->get_costs(), "cost_buy_land");
	ASSERT_NE(land, nullptr);
	// A stored -100 is shown as 1: dividing by -100 turns the sign and drops the hundredths in one
	// go.
	EXPECT_EQ(land->get_value(), (sint32)(s.get_cost_buy_land() / -100));
	// 100000000 units become -10000000000, which does not fit into 32 bits; the product has to be
	// formed in 64.
	land->set_value(100000000);
	close();
	EXPECT_EQ(s.get_cost_buy_land(), -10000000000LL);
}


TEST_F(SettingsFrameTest, StartingMoneyTableSurvivesUntilTheMoneyIsChanged)
{
	// A fixed starting money of 0 leaves the yearly table in force. 1930 lies between the two
	// entries and gets that of 1900; 2500 is past the last one and gets that of 2000.
	const char *table = "starting_year=1930\nstarting_money=0\nstarting_money[0]=1900,200000000\n"
	                    "starting_money[1]=2000,400000000\n";
	{
		settings_t s = configured(table);
		ASSERT_EQ(s.get_fixed_starting_money(), 0);
		open(s, false);
		// Writing back the amount shown would replace the table by one fixed sum, so an untouched
		// row must leave the 0.
		close();
		EXPECT_EQ(s.get_fixed_starting_money(), 0);
		EXPECT_EQ(s.get_starting_money(1930), 200000000);
		EXPECT_EQ(s.get_starting_money(2500), 400000000);
	}
	{
		settings_t s = configured(table);
		settings_frame_t *w = open(s, false);
		gui_numberinput_t *money = input(w->get_economy(), "starting_money");
		ASSERT_NE(money, nullptr);
		// The row shows the table's amount for the starting year 1930 in whole units: 200000000 /
		// 100.
		EXPECT_EQ(money->get_value(), 2000000);
		money->set_value(1234567);
		close();
		EXPECT_EQ(s.get_fixed_starting_money(), 123456700);
		// The fixed amount now applies to every year, so 2500 no longer yields the table's
		// 400000000.
		EXPECT_EQ(s.get_starting_money(2500), 123456700);
	}
}


TEST_F(SettingsFrameTest, SavegameVersionIsKeptUntilOneIsChosen)
{
	env_t::savegame_version_str = KEL_SAVEGAME_VER_STR;
	settings_t s;
	settings_frame_t *w = open(s, false);
	gui_combobox_t &box = w->get_general().savegame_version_box;
	EXPECT_EQ(box.count_elements(), 20u);
	// No entry is chosen for the current version. Closing with -1 leaves the version string alone.
	EXPECT_EQ(box.get_selection(), -1);
	close();
	EXPECT_STREQ(env_t::savegame_version_str, KEL_SAVEGAME_VER_STR);

	w = open(s, false);
	// The reference from the first window died with it, so the box has to be fetched again.
	gui_combobox_t &again = w->get_general().savegame_version_box;
	sint32 chosen = -1;
	// Looks the entry up by its text; the check after it then pins it as the last of the 20
	// entries.
	for(uint32 i = 0; i < again.count_elements(); i++) {
		if(strcmp(again.get_element((sint32)i)->get_text(), "120.5") == 0) {
			chosen = (sint32)i;
		}
	}
	ASSERT_EQ(chosen, 19);
	again.set_selection(chosen);
	close();
	// The box shows versions without the leading "0.", which is added again when the choice is
	// stored.
	EXPECT_STREQ(env_t::savegame_version_str, "0.120.5");

	// shown chosen the next time
	w = open(s, false);
	EXPECT_EQ(w->get_general().savegame_version_box.get_selection(), 19);
	close();
}


TEST_F(SettingsFrameTest, RowsOfANewWorldOnlyWithTheNewWorldWindow)
{
	settings_t s;
	const char *const keys[] = { "starting_year", "starting_month" };
	for(bool new_world : { false, true }) {
		SCOPED_TRACE(new_world);
		settings_frame_t *w = open(s, new_world);
		for(const char *key : keys) {
			// The lookup returns null for a row that is not there, so this one line covers both
			// presence and absence.
			EXPECT_EQ(input(w->get_general(), key) != nullptr, new_world) << key;
		}
		EXPECT_EQ(checkbox(w->get_economy(), "first_beginner") != nullptr, new_world);
		EXPECT_EQ(input(w->get_climates(), "Water level") != nullptr, new_world);
		// Thirteen number rows of the climate tab belong to a new world only; the checkboxes do
		// not depend on it.
		EXPECT_EQ(w->get_climates().number_inputs.get_count(), new_world ? 21u : 8u);
		EXPECT_EQ(w->get_climates().checkboxes.get_count(), 2u);
		close();
		destroy_win(wmagic_new_world);
	}
}


TEST_F(SettingsFrameTest, ClimateLimitsFollowTheCurrentValues)
{
	struct limits_t
	{
		// A plain function pointer is enough, as the lambdas in the table capture nothing.
		void (*prepare)(settings_t &);
		const char *key;
		sint32 min, max;
	};
	// Mountain height and roughness limit each other. A maximum river length of 10 leaves no room
	// for a minimum, so that row is fixed at 0. A minimum length of 8190 pushes the lower limit to
	// 8206, above the usual maximum 8196, and the maximum is raised along with it so that the
	// range is not reversed.
	const limits_t cases[] = {
		{ [](settings_t &s) { s.set_map_roughness(0.6); }, "Mountain height", 0, 700 },
		{ [](settings_t &s) { s.set_max_mountain_height(640); }, "Map roughness", 0, 4 },
		{ [](settings_t &s) { s.set_world_minimum_height(-12); }, "Water level", -2, 0 },
		{ [](settings_t &s) { s.set_river_max_length(8196); }, "maximum length of rivers", -1, 8196 },
		{ [](settings_t &s) { s.set_river_max_length(10); }, "minimum length of rivers", 0, 0 },
		// a roughness this high would give a negative maximum
		{ [](settings_t &s) { s.set_map_roughness(1.2); }, "Mountain height", 0, 0 },
		// a minimum length this long would put the maximum's minimum above it
		{ [](settings_t &s) { s.set_river_min_length(8190); }, "maximum length of rivers", 8206, 8206 },
	};
	for(const limits_t &c : cases) {
		SCOPED_TRACE(c.key);
		settings_t s;
		// Runs before the window is opened, since the limits are taken from the settings as the
		// rows are built. Each case has settings of its own, so no change reaches the next.
		c.prepare(s);
		settings_frame_t *w = open(s, true);
		gui_numberinput_t *n = input(w->get_climates(), c.key);
		ASSERT_NE(n, nullptr);
		// A minimum of -1 in the table means that the lower limit is not compared.
		if(c.min != -1) {
			EXPECT_EQ(n->get_min_value(), c.min);
		}
		EXPECT_EQ(n->get_max_value(), c.max);
		close();
		destroy_win(wmagic_new_world);
	}
}


TEST_F(SettingsFrameTest, ClimateRowsWriteAtOnceAndTheTerrainOnesRedrawThePreview)
{
	settings_t s;
	// Gives the water level room to move: with this minimum height the row runs from -2 to 0, so
	// one step up from -2 reaches -1.
	s.set_world_minimum_height(-12);
	s.set_groundwater(-2);
	// Opened here and not by open(), because the test needs the pointer to count preview updates.
	// The settings window still finds it and adds the rows of a new world.
	welt_gui_t *world_window = new welt_gui_t(&s);
	create_win(world_window, wt_info, wmagic_new_world);
	settings_frame_t *w = open(s, false);
	settings_climates_stats_t &tab = w->get_climates();

	const uint32 before = world_window->get_preview_updates();
	gui_numberinput_t *roughness = input(tab, "Map roughness");
	ASSERT_NE(roughness, nullptr);
	const double old_roughness = s.get_map_roughness();
	more(*roughness);
	EXPECT_NE(s.get_map_roughness(), old_roughness);
	// A row value v stands for a roughness of (v + 8) / 20, so 4 means 0.6.
	EXPECT_DOUBLE_EQ(s.get_map_roughness(), (roughness->get_value() + 8.0) / 20.0);
	// Roughness is stored at once but does not redraw the preview; the water level below does so
	// exactly once.
	EXPECT_EQ(world_window->get_preview_updates(), before);

	gui_numberinput_t *water = input(tab, "Water level");
	ASSERT_NE(water, nullptr);
	more(*water);
	EXPECT_EQ(s.get_groundwater(), -1);
	EXPECT_EQ(world_window->get_preview_updates(), before + 1);

	// all borders below 0: the summer snowline is 0
	for(const char *key : { "desert", "tropic", "mediterran", "temperate", "tundra", "rocky" }) {
		gui_numberinput_t *border = input(tab, key);
		ASSERT_NE(border, nullptr) << key;
		border->set_value(-2);
		// set_value() alone does not notify the tab, so the action is passed on as the input would
		// do.
		tab.action_triggered(border, value_t(-2));
	}
	EXPECT_EQ(s.get_climate_border(arctic_climate), 0);
	EXPECT_STREQ(tab.summer_snowline_label->get_text_pointer(), "Summer snowline 0");
	gui_numberinput_t *desert = input(tab, "desert");
	desert->set_value(7);
	tab.action_triggered(desert, value_t(7));
	// The arctic border follows the highest of the other borders but never falls below 0: all at
	// -2 gave 0, one at 7 gives 7.
	EXPECT_EQ(s.get_climate_border(arctic_climate), 7);
	EXPECT_STREQ(tab.summer_snowline_label->get_text_pointer(), "Summer snowline 7");
	close();
	destroy_win(wmagic_new_world);
}


// Unlike the rows in the clamping test, a climate row writes only when it is changed itself, so
// closing must not force these values into the limits of their rows.
TEST_F(SettingsFrameTest, UntouchedClimateRowsKeepValuesBeyondTheirLimits)
{
	// as the climate window may set them
	settings_t s;
	s.set_climate_border(temperate_climate, 60);
	s.set_river_number(2000);
	s.set_winter_snowline(40);
	settings_frame_t *w = open(s, true);
	// another row changed
	gui_numberinput_t *trees = input(w->get_climates(), "max_no_of_trees_on_square");
	ASSERT_NE(trees, nullptr);
	// A change in the same tab shows that the values are kept row by row, not just because the
	// whole tab was left alone.
	trees->set_value(2);
	close();
	EXPECT_EQ(s.get_climate_border(temperate_climate), 60);
	EXPECT_EQ(s.get_river_number(), 2000);
	EXPECT_EQ(s.get_winter_snowline(), 40);
	EXPECT_EQ(s.get_max_no_of_trees_on_square(), 2);
	destroy_win(wmagic_new_world);
}


// "Default.sve" takes the settings of the file; a record the game could not
// run with leaves the settings as they are.
TEST_F(SettingsFrameTest, DefaultSveRefillsOnlyFromAPlayableRecord)
{
	temp_dir_t user;
	// The working folder is noted here and set back at the end, as it must not stay inside a
	// temporary folder that goes away with the test.
	char old_cwd[PATH_MAX];
	ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
	const char *old_user_dir = env_t::user_dir;
	const std::string folder = user.path() + "/";
	// env_t keeps only the pointer, so `folder` has to live until the old value is put back.
	env_t::user_dir = folder.c_str();
	auto write_default = [&](const settings_t &record) {
		loadsave_t file;
		ASSERT_TRUE(file.wr_open((folder + "default.sve").c_str(), loadsave_t::binary, "settings only",
			KEL_SAVEGAME_VER_STR));
		// rdwr() serves reading and writing alike and is not const, hence the copy. A null result
		// means no error.
		settings_t copy = record;
		EXPECT_EQ(copy.rdwr(&file), nullptr);
		EXPECT_EQ(file.close(), nullptr);
	};
	// A map size of 0 makes a record the game could not run with; 96 is playable.
	const struct { sint32 size; bool taken; } cases[] = { { 96, true }, { 0, false } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.size);
		settings_t record;
		record.set_max_route_steps(4242);
		record.set_size(c.size, c.size);
		write_default(record);
		settings_t s;
		// Differs from the 4242 in the record, so the result tells whether the file was taken.
		s.set_max_route_steps(1000);
		settings_frame_t *w = open(s, false);
		// Keeps whatever loading prints to the error output out of the test log; the captured text
		// is discarded.
		testing::internal::CaptureStderr();
		w->action_triggered(&w->get_load_default_button(), value_t(0));
		testing::internal::GetCapturedStderr();
		EXPECT_EQ(s.get_max_route_steps(), c.taken ? 4242 : 1000);
		// The rows have to be refilled as well: with old values in them, closing would write those
		// over the loaded settings.
		EXPECT_EQ(input(w->get_routing(), "max_route_steps")->get_value(), c.taken ? 4242 : 1000);
		close();
	}
	env_t::user_dir = old_user_dir;
	ASSERT_EQ(chdir(old_cwd), 0);
}


TEST_F(SettingsFrameTest, NumberWidthHoldsTheLargestMaximum)
{
	// 44 is the least width: it holds for -12 and for every single digit here. Beyond that the
	// width grows with the number, up to 100 for the largest 32-bit value.
	const struct { sint32 max; sint16 width; } cases[] = {
		{ -12, 44 }, { 0, 44 }, { 2, 44 }, { 8, 44 }, { 100, 51 }, { 8196, 65 }, { 2147483647, 100 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(settings_stats_t::number_width(c.max), c.width) << c.max;
	}
}


TEST_F(SettingsFrameTest, EveryTabDrawnForAPersonToLookAt)
{
	// Loading a pakset whose water has a single image turns the water
	// animation off for the process; the pictures show the default.
	env_t::water_animation = 250;
	settings_t s;
	settings_frame_t *w = open(s, true);
	// The names, the checksums and the tab indexes 0 to 5 share one order; moving a tab means
	// moving its entries in both tables.
	const char *const names[] = { "settings_general.bmp", "settings_display.bmp", "settings_economy.bmp",
		"settings_routing.bmp", "settings_costs.bmp", "settings_climates.bmp" };
	// pinned after looking at the pictures
	const uint32 pinned[] = { 3534924841u, 621791630u, 2183777498u, 2774545593u, 38225240u, 2098395646u };
	for(int i = 0; i < 6; i++) {
		SCOPED_TRACE(names[i]);
		w->get_tabs().set_active_tab_index(i);
		// Wiped for each tab, or parts of the one before could show through and change the
		// checksum.
		fb_clear(specialcolormap_all_day[166]);
		const scr_coord pos(10, 10);
		const scr_size size = w->get_windowsize();
		kelwin_gadget_flags_t flags;
		flags.close = true;
		flags.help = true;
		// The title bar is drawn by a call of its own, separate from the window's draw(), so both
		// are needed for a whole picture.
		win_draw_window_title(pos, size, (system_color_t)w->get_titlecolor(), w->get_name(),
			env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
		w->draw(pos, size);
		EXPECT_EQ(dr_screenshot(picture_path(names[i]).c_str(), 0, 0, 640, 480), 1);
		EXPECT_EQ(fb_checksum(), pinned[i]);
	}
	close();
	destroy_win(wmagic_new_world);
}

} // namespace

#endif
