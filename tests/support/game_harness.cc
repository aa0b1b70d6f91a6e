/*
 * Runs the whole game inside a test: start() passes a command line to the program's own start-up
 * and clicks through its first dialogues, and stop() shuts it down so that another start can
 * follow. Input is only queued as SDL events; it takes effect when step_frames() lets the game
 * check its events and advances the world by fixed times. The finders for tiles, components and
 * tool icons turn game objects into screen points for those clicks, with (-1, -1) for not found.
 */
#include "support/game_harness.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest-spi.h>

#include "boden/grund.h"
#include "dataobj/translator.h"
#include "dataobj/environment.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "gui/gui_theme.h"
#include "display/viewport.h"
#include "gui/banner.h"
#include "gui/ki_kontroll.h"
#include "gui/kelwin.h"
#include "gui/messagebox.h"
#include "gui/tool_selector.h"
#include "gui/welt.h"
#include "kelinteraction.h"
#include "kelintr.h"
#include "kelmenu.h"
#include "kelplan.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "keltool.h"
#include "kelworld.h"
#include "utils/kelrandom.h"
#include "utils/log.h"
#include "support/run_program.h"
#include "support/test_environment.h"

namespace {

// The modal dialogue being answered, and where its button lies.
gui_frame_t *answered_dialogue = nullptr;
const gui_component_t *button_to_press = nullptr;
game_harness_t *answering_harness = nullptr;
int dialogue_rounds = 0;

// Frames of the main loop at the default rate.
const uint32 FRAME_MS = 40;

// Filled by SetUp() and put back by TearDown().
log_t::fatal_display_fn saved_fatal_display = nullptr;

} // namespace


// A modal dialogue's end test: the first round presses the button; a
// dialogue still open after many rounds ends (and the test fails).
class dialogue_answer_t
{
public:
	// Takes no arguments, so it finds the dialogue, the button and the harness in the variables
	// above.
	static bool end_test();
};


void game_harness_t::in_own_process(const std::function<void()> &body)
{
	// The child runs the test program again up to this test, without the
	// threads of this process.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The body runs only in the child, so what it changes in captured variables never reaches the
	// parent. The exit code alone carries the verdict; the empty pattern accepts any output.
	EXPECT_EXIT(
		{
			// The child reports to nobody: its failures are gathered and
			// printed on the standard error, which the parent shows.
			::testing::TestPartResultArray results;
			{
				::testing::ScopedFakeTestPartResultReporter gather(
					::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
				body();
				stop();
			}
			bool failed = false;
			for(int i = 0; i < results.size(); i++) {
				const ::testing::TestPartResult &r = results.GetTestPartResult(i);
				// True for fatal and non-fatal failures alike, including those from stop(), which
				// runs while the reporter still gathers.
				if(r.failed()) {
					failed = true;
					fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
				}
			}
			fflush(stderr);
			std::_Exit(failed ? 1 : 0);
		},
		::testing::ExitedWithCode(0), "");
}


void game_harness_t::SetUp()
{
	display_test_t::SetUp();
	// The game runs on its own clock and its own fonts.
	dr_set_clock(nullptr);
	remove_test_font();
	char cwd[PATH_MAX];
	// Stays empty when getcwd fails, and TearDown() then leaves the directory alone.
	saved_cwd = getcwd(cwd, sizeof(cwd)) ? cwd : "";
	saved_log = dbg;
	saved_fatal_display = log_t::fatal_display;
	// user_dir() expects the game's files below this temporary home; a set XDG_DATA_HOME could
	// lead them elsewhere.
	setenv("HOME", home.path().c_str(), 1);
	unsetenv("XDG_DATA_HOME");
}


void game_harness_t::TearDown()
{
	// The shutdown comes before the log is deleted, so it can still write to it.
	stop();
	// Only a log made since SetUp() is deleted; the saved one belongs to someone else.
	if(dbg != saved_log) {
		delete dbg;
		dbg = saved_log;
	}
	log_t::fatal_display = saved_fatal_display;
	env_t::init();
	env_t::quit_kelvadore = false;
	if(!saved_cwd.empty()) {
		EXPECT_EQ(chdir(saved_cwd.c_str()), 0);
	}
	display_test_t::TearDown();
}


bool game_harness_t::start_in_language(const char *lang)
{
	options_t o;
	o.args = { "-lang", lang };
	if(!start(o)) {
		return false;
	}
	// A start in another language counts as a failure and returns false, but the game keeps
	// running until stop().
	EXPECT_STREQ(translator::get_lang()->iso.c_str(), lang);
	return strcmp(translator::get_lang()->iso.c_str(), lang) == 0;
}


bool game_harness_t::start(const options_t &options)
{
	stop();
	env_t::quit_kelvadore = false;
	char size[32];
	snprintf(size, sizeof(size), "%dx%d", (int)options.width, (int)options.height);
	arg_texts = { kelvadore_path(), "-objects", "pak.demo/", "-screensize", size, "-log", "-debug", "3" };
	// The test's own arguments come last. The list has to be complete before argv takes pointers
	// into its strings, as growing it could move them.
	arg_texts.insert(arg_texts.end(), options.args.begin(), options.args.end());
	std::vector<char *> argv;
	for(std::string &a : arg_texts) {
		argv.push_back(a.data());
	}
	// argv ends in a null pointer, as main() gets it; the count passed on leaves it out.
	argv.push_back(nullptr);

	game = kel_game_t();
	int result = 0;
	if(!kelv_start((int)arg_texts.size(), argv.data(), game, result)) {
		ADD_FAILURE() << "the program ended at start with " << result;
		return false;
	}
	// Set before the world is checked, so that stop() also shuts down a start that made no world.
	started = true;
	if(!game.world) {
		ADD_FAILURE() << "the start-up made no world";
		return false;
	}
	if(game.new_world && options.new_map) {
		// The banner, then the new-world window, as the program opens them.
		banner_t *banner = new banner_t();
		answer_dialogue(banner, wmagic_none, &banner->get_new_map_button());
		// The settings are changed before the new-world window is built on them. Negative counts
		// keep the default.
		env_t::default_settings.set_size(options.map_size, options.map_size);
		if(options.cities >= 0) {
			env_t::default_settings.set_city_count(options.cities);
		}
		if(options.factories >= 0) {
			env_t::default_settings.set_factory_count(options.factories);
		}
		if(options.attractions >= 0) {
			env_t::default_settings.set_tourist_attractions(options.attractions);
		}
		if(!options.nature) {
			env_t::default_settings.set_no_trees(true);
			env_t::ground_object_probability = 0;
			env_t::moving_object_probability = 0;
			env_t::default_settings.set_river_number(0);
		}
		// A seed of 0xFFFFFFFF leaves the random generator as it is.
		if(options.seed != 0xFFFFFFFFu) {
			setkelrand(options.seed, 0xFFFFFFFFu);
		}
		welt_gui_t *new_world = new welt_gui_t(&env_t::default_settings);
		answer_dialogue(new_world, wmagic_new_world, &new_world->get_start_game_button());
		// A window still open means that the click did not start the game.
		if(win_get_magic(wmagic_new_world)) {
			ADD_FAILURE() << "the new-world window stayed open";
			return false;
		}
	}
	world()->set_pause(false);
	step_frames(2);
	return true;
}


void game_harness_t::stop()
{
	if(!started) {
		return;
	}
	// Cleared first, so a further stop(), such as the one in TearDown(), returns at once.
	started = false;
	kelv_shut_down(game);
	game = kel_game_t();
	// The next start in this process finds it as the first start finds a
	// new process: no paks, no images, no languages.
	reset_test_state();
	drain_events();
}


std::string game_harness_t::user_dir() const
{
	return home.path() + "/.local/share/kelvadore/";
}


std::string game_harness_t::log_text() const
{
	// The log is flushed after every line.
	return temp_dir_t::read(user_dir() + "kelv.log");
}


bool dialogue_answer_t::end_test()
{
	// The click is queued once, in the first round, and is handled by the dialogue's own event
	// loop.
	if(dialogue_rounds++ == 0 && answering_harness && button_to_press) {
		const scr_coord at = answering_harness->component_pos(answered_dialogue, *button_to_press);
		answering_harness->push_click(at);
	}
	// The 201st call makes this true and leaves the count at 201, which the check in
	// answer_dialogue() reports; a dialogue that closes by itself in time stays at 200 or below.
	return dialogue_rounds > 200;
}


void game_harness_t::answer_dialogue(gui_frame_t *dialogue, ptrdiff_t magic, const gui_component_t *press)
{
	answered_dialogue = dialogue;
	button_to_press = press;
	answering_harness = this;
	dialogue_rounds = 0;
	modal_dialogue(dialogue, magic, game.world, dialogue_answer_t::end_test);
	EXPECT_LE(dialogue_rounds, 200) << "the dialogue did not end";
	// The button lies inside the dialogue, so neither pointer may be used once that has closed.
	answered_dialogue = nullptr;
	button_to_press = nullptr;
	answering_harness = nullptr;
}


void game_harness_t::push_click(scr_coord pos)
{
	// The pointer moves there first, so the press comes where the game already sees the mouse.
	push(motion(pos.x, pos.y, 0));
	push(mouse_button(true, SDL_BUTTON_LEFT, pos.x, pos.y));
	push(mouse_button(false, SDL_BUTTON_LEFT, pos.x, pos.y));
}


void game_harness_t::move_to(scr_coord pos)
{
	push(motion(pos.x, pos.y, 0));
}


scr_coord game_harness_t::pos_in_sight(koord3d tile)
{
	// Where a test finds free land can depend on what moved meanwhile (the
	// animals wander by real time too), so the tile may lie off the view.
	scr_coord pos = screen_pos(tile);
	if(pos.x < 0 && world() && world()->is_within_limits(tile.get_2d())) {
		// This steps two frames, so the world moves on a little. If the tile is still not found,
		// the failure is reported and (-1, -1) returned all the same.
		look_at(tile.get_2d());
		pos = screen_pos(tile);
	}
	EXPECT_GE(pos.x, 0) << "tile " << tile.x << "," << tile.y << " is not in sight";
	return pos;
}


void game_harness_t::move_to(koord3d tile)
{
	move_to(pos_in_sight(tile));
}


void game_harness_t::click_at(scr_coord pos)
{
	push_click(pos);
}


void game_harness_t::click_at(koord3d tile)
{
	push_click(pos_in_sight(tile));
}


void game_harness_t::key(int sdl_keycode)
{
	push(key_down(sdl_keycode, 0));
	// Printable ASCII also sends the text event a keyboard would: 97 gives a key press and "a",
	// while a function key gives the press alone.
	if(sdl_keycode >= 32 && sdl_keycode < 127) {
		const char text[2] = { (char)sdl_keycode, 0 };
		push(text_input(text));
	}
}


namespace {
uint32 instant_clock_now = 0;
// Each reading moves the clock on by 1 ms, so loops that wait for a time to come do end. From
// 1000, a sleep of 40 makes the next reading 1041.
uint32 read_instant_clock() { return instant_clock_now += 1; }
void sleep_on_instant_clock(uint32 ms) { instant_clock_now += ms; }
} // namespace


void game_harness_t::use_instant_clock()
{
	// Starts from the present time, so that the game sees no jump when the clock is exchanged.
	instant_clock_now = dr_time();
	dr_set_clock(&read_instant_clock);
	dr_set_sleep(&sleep_on_instant_clock);
}


void game_harness_t::use_real_clock()
{
	dr_set_clock(nullptr);
	dr_set_sleep(nullptr);
}


void game_harness_t::step_frames(int n)
{
	karte_t *w = game.world;
	// The harness steps the world itself, a fixed time per frame. The check
	// inside long operations would step it too, by the real time they take,
	// and make what a test sees depend on the machine's load.
	intr_disable();
	for(int i = 0; i < n && w && !env_t::quit_kelvadore; i++) {
		if(game.interaction) {
			// Events come before the step, so input queued by the test already counts in the first
			// frame.
			game.interaction->check_events();
		}
		if(w->is_paused()) {
			w->sync_step(0, false, true);
		}
		else {
			w->sync_step(FRAME_MS, true, true);
			// Counted over the calls, so that frames stepped one at a time
			// step the world too.
			if(++frames_run % 5 == 0) {
				// Every fifth running frame, which is 200 ms of game time; paused frames do not
				// count.
				w->step();
			}
		}
	}
}


koord3d game_harness_t::surface(koord k) const
{
	const planquadrat_t *square = game.world ? game.world->access(k) : nullptr;
	const grund_t *gr = square ? square->get_kartenboden() : nullptr;
	return gr ? gr->get_pos() : koord3d::invalid;
}


scr_coord game_harness_t::screen_pos(koord3d tile) const
{
	const viewport_t *vp = game.world ? game.world->get_viewport() : nullptr;
	if(!vp) {
		return scr_coord(-1, -1);
	}
	// The tile's picture lies in a square of the raster width below its
	// screen coordinate; the point is the one the view maps back to it,
	// nearest to the middle of the diamond.
	const scr_coord top = vp->get_screen_coord(tile);
	const sint16 w = tile_raster_width;
	// For a raster width of 64 the search starts 32 right of and 48 below the tile's coordinate.
	const scr_coord mid((sint16)(top.x + w / 2), (sint16)(top.y + w * 3 / 4));
	const bool grid = false;
	for(sint16 r = 0; r <= w; r++) {
		for(sint16 dy = (sint16)-r; dy <= r; dy++) {
			for(sint16 dx = (sint16)-r; dx <= r; dx++) {
				// Only the border of the square at distance r is tried, since the inner points had
				// their turn in earlier rounds. The first hit is therefore a nearest one.
				if(std::max(abs(dx), abs(dy)) != r) {
					continue;
				}
				const scr_coord p((sint16)(mid.x + dx), (sint16)(mid.y + dy));
				if(p.x < 0 || p.y < 0 || p.x >= display_get_width() || p.y >= display_get_height()) {
					continue;
				}
				// Only x and y are compared; the height may differ from the tile's.
				if(vp->get_new_cursor_position(p, grid).get_2d() == tile.get_2d()) {
					return p;
				}
			}
		}
	}
	return scr_coord(-1, -1);
}


gui_frame_t *game_harness_t::window(ptrdiff_t magic) const
{
	return win_get_magic(magic);
}


std::vector<std::string> game_harness_t::message_texts() const
{
	std::vector<std::string> texts;
	// The records end at the first null; windows of other kinds are passed over.
	for(int i = 0; const kelwin_t *w = win_get_record(i); i++) {
		if(const news_window *news = dynamic_cast<const news_window *>(w->gui)) {
			texts.push_back(news->get_text());
		}
	}
	return texts;
}


scr_coord game_harness_t::component_pos(const gui_frame_t *win, const gui_component_t &comp) const
{
	const scr_coord pos = win_get_pos(win);
	const scr_coord c = comp.get_pos();
	const scr_size s = comp.get_size();
	// The middle of the component, counted from below the title bar. With a bar of 16, a window at
	// (100, 60) and a 40 x 20 component at (10, 20) give (130, 106). No container offset is added,
	// so the component must be placed relative to the window itself.
	return scr_coord((sint16)(pos.x + c.x + s.w / 2), (sint16)(pos.y + gui_theme_t::gui_titlebar_height + c.y + s.h / 2));
}


scr_coord game_harness_t::tool_icon_pos(const toolbar_t *bar, const tool_t *tool) const
{
	const tool_selector_t *sel = bar ? dynamic_cast<const tool_selector_t *>(bar->get_tool_selector()) : nullptr;
	if(!sel) {
		return scr_coord(-1, -1);
	}
	scr_coord pos = win_get_pos(sel);
	const bool menu_bar = bar == tool_t::toolbar_tool[0];
	// A menu bar without a window position is taken to lie in the top left corner.
	if(pos.x < 0 && menu_bar) {
		pos = scr_coord(0, 0);
	}
	// At least 1, as the index is divided by it.
	const int per_row = std::max<int>(1, sel->get_tools_per_row());
	const scr_size cell((sint16)std::max<int>(1, env_t::iconsize.w), (sint16)std::max<int>(1, env_t::iconsize.h));
	const int top = menu_bar ? 0 : gui_theme_t::gui_titlebar_height;
	const vector_tpl<tool_selector_t::tool_data_t> &tools = sel->get_tools();
	for(uint32 i = 0; i < tools.get_count(); i++) {
		if(tools[i].tool == tool) {
			// With 4 tools per row, index 6 lies in column 2 of row 1; half a cell more gives the
			// icon's middle.
			return scr_coord((sint16)(pos.x + (int)(i % per_row) * cell.w + cell.w / 2),
				(sint16)(pos.y + top + (int)(i / per_row) * cell.h + cell.h / 2));
		}
	}
	return scr_coord(-1, -1);
}


toolbar_t *game_harness_t::palette(const char *title)
{
	for(toolbar_t *bar : tool_t::toolbar_tool) {
		if(bar && strcmp(bar->get_title(), title) == 0) {
			return bar;
		}
	}
	return nullptr;
}


void game_harness_t::open_palette(const toolbar_t *palette)
{
	const scr_coord at = tool_icon_pos(tool_t::toolbar_tool[0], palette);
	// ASSERT_GE leaves the function on failure, so nothing is clicked at (-1, -1).
	ASSERT_GE(at.x, 0) << "the menu bar has no entry for " << palette->get_title();
	click_at(at);
	step_frames(2);
}


bool game_harness_t::press_menu_bar_tool(tool_t *tool)
{
	const scr_coord at = tool_icon_pos(tool_t::toolbar_tool[0], tool);
	EXPECT_GE(at.x, 0) << "the menu bar has no button for tool " << tool->get_id();
	if(at.x < 0) {
		return false;
	}
	click_at(at);
	step_frames(2);
	// True says only that the button was found and clicked, not that the tool did its work.
	return true;
}


welt_gui_t *game_harness_t::open_new_world_window()
{
	// Other windows go first, so none can cover the new one and catch its clicks.
	destroy_all_win(false);
	welt_gui_t *new_world = new welt_gui_t(&env_t::default_settings);
	create_win(100, 60, new_world, wt_info, wmagic_new_world);
	step_frames(1);
	return new_world;
}


ki_kontroll_t *game_harness_t::open_company_list()
{
	destroy_all_win(false);
	step_frames(1);
	game.world->set_tool(tool_t::dialog_tool[DIALOG_PLAYERS], game.world->get_active_player());
	step_frames(3);
	// Null when the tool opened no such window, which the caller has to check.
	auto *list = dynamic_cast<ki_kontroll_t *>(window((ptrdiff_t)wmagic_player_list));
	if(list) {
		win_set_pos(list, 300, 100);
		step_frames(1);
	}
	return list;
}

koord game_harness_t::free_row(sint16 len) const
{
	const karte_t *w = game.world;
	const koord size = w ? w->get_size() : koord(0, 0);
	// Keeps 4 tiles from the edges: on a 64 x 64 map a row of 5 may start at x = 4 to 54. Without
	// a world the size is 0 and the result is invalid.
	for(sint16 y = 4; y + 4 < size.y; y++) {
		for(sint16 x = 4; x + len + 4 < size.x; x++) {
			bool fits = true;
			for(sint16 i = 0; i < len && fits; i++) {
				const grund_t *gr = w->access(koord((sint16)(x + i), y))->get_kartenboden();
				fits = gr->get_typ() == grund_t::boden && gr->get_grund_hang() == slope_t::flat && gr->obj_count() == 0;
			}
			if(fits) {
				return koord(x, y);
			}
		}
	}
	return koord::invalid;
}


void game_harness_t::look_at(koord k)
{
	world()->get_viewport()->change_world_position(surface(k));
	world()->set_dirty();
	step_frames(2);
}


std::string game_harness_t::screenshot(const char *name) const
{
	const std::filesystem::path out = std::filesystem::path(KEL_BINARY_DIR) / "test-output";
	std::filesystem::create_directories(out);
	const std::string path = (out / name).string();
	// An older picture goes first, so a failed screenshot cannot leave it behind as the new one.
	std::filesystem::remove(path);
	if(dr_screenshot(path.c_str(), 0, 0, display_get_width(), display_get_height()) != 1) {
		return std::string();
	}
	return path;
}
