// The scenario information window: its tabs, links to map positions, to
// tabs and to script lines, and its record.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <cstring>
#include <filesystem>
#include <string>

#include "company_windows_fixture.h"
#include "dataobj/loadsave.h"
#include "dataobj/scenario.h"
#include "display/viewport.h"
#include "gui/scenario_info.h"
#include "kelplan.h"
#include "boden/grund.h"
#include "script/api_param.h"
#include "script/script.h"
#include "support/log_capture.h"
#include "support/tempdir.h"

namespace {

// Runs a script scenario from a temporary folder in the test's world, opens its information window
// and hands link targets straight to the window's handler. The effects are read from the active
// tab, the viewport, the log and the script itself. Each tab function answers with a text of its
// own, and the variable ran lets a test see that a link's script line was executed. The tests call
// start before open_window, since the window shows the texts of the scenario that is running.
const char *const SCRIPT = R"(
function get_map_file() { return "<attach>" }
function get_info_text(pl) { return "<h1>Info</h1><p>See <a href=\"(3,4)\">there</a>.</p>" }
function get_goal_text(pl) { return "<p>Goal of company " + pl + "</p>" }
function get_rule_text(pl) { return "<p>No forests.</p>" }
function get_result_text(pl) { return "<p>Not yet.</p>" }
function get_about_text(pl) { return "<p>About.</p>" }
function get_debug_text(pl) { return "<p>Debug.</p>" }
ran <- 0
)";

// Fixture that changes process-wide state, namely the program folder, the working directory and
// the script rotation, and puts back what it saved, so that the tests do not influence each other.
class ScenarioInfo : public company_windows_test_t
{
protected:
	void SetUp() override
	{
		company_windows_test_t::SetUp();
		memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", KEL_BINARY_DIR);
		// The rotation is static and outlives the world; a test that turns the map would otherwise
		// pass its turn on to the next one.
		saved_rotation = script_api::coordinate_transform_t::get_rotation();
		install_script_host();
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		// The temporary folder is a member and is destroyed after TearDown, so the process has to
		// leave it first; some platforms refuse to remove a current directory.
		dr_chdir(saved_cwd);
		memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
		company_windows_test_t::TearDown();
		// Set after the base class's teardown, so the saved value holds whatever that teardown
		// leaves.
		script_api::coordinate_transform_t::set_rotation(saved_rotation);
	}

	scenario_t *start(const std::string &script)
	{
		std::filesystem::create_directories(dir.file("scen/s"));
		EXPECT_TRUE(dir.write("scen/s/scenario.nut", script));
		scenario_t *scen = new scenario_t(&world());
		// The folder and the scenario's name are passed separately; the first needs its closing
		// slash, so that "scen/" and "s" lead to scen/s/scenario.nut.
		const char *err = scen->init((dir.path() + "/scen/").c_str(), "s", &world());
		// The streamed err is evaluated only when the check fails, and then it is not null.
		EXPECT_EQ(err, nullptr) << err;
		if(err) {
			delete scen;
			return nullptr;
		}
		return scen;
	}

	scenario_info_t *open_window()
	{
		scenario_info_t::open(nullptr);
		return dynamic_cast<scenario_info_t *>(win_get_magic(wmagic_scenario_info));
	}

	// A link click in the view of tab i.
	static void link(scenario_info_t *win, uint32 view, const char *target)
	{
		// Calls the handler directly, without a mouse click, with the view as the sender. The cast
		// is needed because get_view gives a const view.
		win->action_triggered(const_cast<gui_flowtext_t *>(&win->get_view(view)), value_t(target));
	}

	temp_dir_t dir;
	char saved_program_dir[sizeof(env_t::program_dir)];
	char saved_cwd[4096] = "";
	uint8 saved_rotation = 4;
};

} // namespace


TEST_F(ScenarioInfo, TabsLinksToTabsAndTheRecord)
{
	ASSERT_NE(start(SCRIPT), nullptr);
	scenario_info_t *win = open_window();
	ASSERT_NE(win, nullptr);
	EXPECT_EQ(win->get_rdwr_id(), 180u);
	EXPECT_STREQ(win->get_name(), "Scenario information");
	// Without a script error the debug tab follows the about tab.
	ASSERT_EQ(win->get_tab_count(), 6u);
	EXPECT_EQ(win->get_active_tab(), 0);
	// The order matters, as each case starts from the tab the one before left. "nothing" comes
	// while tab 2 is shown, so its fall back to tab 0 is visible; the empty target comes while tab
	// 3 is shown and must leave it there.
	struct case_t {
		const char *target;
		sint32 tab;
	} cases[] = {{"goal", 1}, {"rules", 2}, {"nothing", 0}, {"result", 3}, {"", 3}, {"about", 4}, {"info", 0}};
	for(const case_t &c : cases) {
		link(win, 0, c.target);
		EXPECT_EQ(win->get_active_tab(), c.tab) << c.target;
	}
	win->open_tab("about");
	EXPECT_EQ(win->get_active_tab(), 4);

	// A record holding tab 6 shows the last tab there is.
	const std::string file = dir.file("win.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "pak/", env_t::savegame_version_str));
		sint16 w = 400, h = 200;
		sint32 tab = 6;
		// The order of width, height and tab must be the one in which the window's rdwr reads
		// them.
		out.rdwr_short(w);
		out.rdwr_short(h);
		out.rdwr_long(tab);
		ASSERT_EQ(out.close(), nullptr);
	}
	loadsave_t in;
	ASSERT_TRUE(in.rd_open(file.c_str()));
	win->rdwr(&in);
	in.close();
	// Six tabs have the indices 0 to 5, so the recorded 6 is limited to 5.
	EXPECT_EQ(win->get_active_tab(), 5);
	EXPECT_EQ(win->get_windowsize(), scr_size(400, 200));
}

TEST_F(ScenarioInfo, TextsAreTakenAtTheNextDraw)
{
	scenario_t *scen = start(SCRIPT);
	ASSERT_NE(scen, nullptr);
	scenario_info_t *win = open_window();
	ASSERT_NE(win, nullptr);
	// A copy, because the view's size changes when the new text is laid out.
	const scr_size before = win->get_view(1).get_size();
	EXPECT_GT(before.h, 0);
	scen->eval_string("function get_goal_text(pl) { return \"<p>one</p><p>two</p><p>three</p>\" }");
	// Redefining the function changes nothing on screen by itself. update fetches the new text and
	// raises text_changed; the next draw takes the text into the view and clears the flag.
	scen->goal_text.update(scen->get_script(), world().get_active_player(), true);
	EXPECT_TRUE(scen->goal_text.text_changed);
	draw(win);
	EXPECT_FALSE(scen->goal_text.text_changed);
	// Three paragraphs replace one, so the view must become taller.
	EXPECT_GT(win->get_view(1).get_size().h, before.h);
}

TEST_F(ScenarioInfo, PositionLinksMoveTheViewOnATurnedMap)
{
	ASSERT_NE(start(SCRIPT), nullptr);
	scenario_info_t *win = open_window();
	ASSERT_NE(win, nullptr);
	viewport_t *view = world().get_viewport();
	ASSERT_NE(view, nullptr);
	world().rotate90();
	ASSERT_EQ(script_api::coordinate_transform_t::get_rotation(), 1);
	const koord size = world().get_size();
	// Script (3, 4) on a map turned once is world (size.x - 1 - 4, 3).
	const koord at((sint16)(size.x - 1 - 4), 3);
	// On a map 64 squares wide the place is (59, 3). The check also protects access(at) below on a
	// map too small to hold it.
	ASSERT_TRUE(world().is_within_limits(at));
	// Takes the expected view from the viewport itself, so its own treatment of a height is
	// included. Starting from the origin each time makes the result independent of earlier moves.
	auto view_after = [&](koord3d pos) {
		view->change_world_position(koord3d(0, 0, 0));
		view->change_world_position(pos);
		return view->get_world_position();
	};
	// A link with two numbers goes to the height of the ground, one with three to the height it
	// names.
	const koord surface = view_after(world().access(at)->get_kartenboden()->get_pos());
	const koord raised = view_after(koord3d(at, 2));

	// The last five targets must leave the view alone: off the map, negative, without numbers, too
	// large for a 16-bit coordinate, and with a single number. expected is read only where moves
	// is true.
	struct case_t {
		const char *target;
		bool moves;
		koord expected;
	} cases[] = {
		{"(3,4)", true, surface},
		{"(3,4,2)", true, raised},
		{"(999,1)", false, koord(0, 0)},
		{"(-5,1)", false, koord(0, 0)},
		{"(,)", false, koord(0, 0)},
		{"(999999999,1)", false, koord(0, 0)},
		{"(7)", false, koord(0, 0)},
	};
	for(const case_t &c : cases) {
		view->change_world_position(koord3d(0, 0, 0));
		// Read back after the reset, so that a refused link is compared with the view's real
		// position.
		const koord start_pos = view->get_world_position();
		link(win, 0, c.target);
		EXPECT_EQ(view->get_world_position(), c.moves ? c.expected : start_pos) << c.target;
	}
}

TEST_F(ScenarioInfo, ScriptLinksRunTheirLine)
{
	scenario_t *scen = start(SCRIPT);
	ASSERT_NE(scen, nullptr);
	scenario_info_t *win = open_window();
	ASSERT_NE(win, nullptr);
	log_capture_t log;
	link(win, 1, "script:ran <- 7");
	// eval_string gives null on success and an error text when the line throws, so the throw turns
	// the value of ran into a result the test can check. ran starts at 0, so 7 can only come from
	// the link.
	EXPECT_EQ(scen->eval_string("if(ran != 7) throw \"not run\""), nullptr);
	EXPECT_FALSE(log.contains("error when evaluating"));
	link(win, 1, "script:throw \"bad\"");
	EXPECT_TRUE(log.contains("error when evaluating"));
	// The error log tab comes with the next window.
	destroy_win(wmagic_scenario_info);
	win = open_window();
	ASSERT_NE(win, nullptr);
	// The six tabs of an error-free scenario and the error log.
	EXPECT_EQ(win->get_tab_count(), 7u);
	win->open_tab("debug");
	// The name "debug" does not lead to the debug tab; the first tab is shown.
	EXPECT_EQ(win->get_active_tab(), 0);
}


// Looked at: the tab headers in a row with arrows, the heading, the text
// and its link underlined in the information tab; the goal text alone.
TEST_F(ScenarioInfo, TheTabsAsPictures)
{
	ASSERT_NE(start(SCRIPT), nullptr);
	scenario_info_t *win = open_window();
	ASSERT_NE(win, nullptr);
	struct case_t {
		const char *tab;
		const char *file;
		uint32 checksum;
	} cases[] = {
		{"info", "scenario_info_info.bmp", 312065664u},
		{"goal", "scenario_info_goal.bmp", 1497708180u},
	};
	for(const case_t &c : cases) {
		// The tab has to be opened first, as the picture shows the active one.
		win->open_tab(c.tab);
		EXPECT_EQ(picture_of(win, c.file), c.checksum) << c.tab;
	}
}

#endif
