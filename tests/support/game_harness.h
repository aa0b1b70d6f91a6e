#ifndef TESTS_SUPPORT_GAME_HARNESS_H
#define TESTS_SUPPORT_GAME_HARNESS_H

// The game as a player meets it, run inside the test program: the program's
// own start-up (kelv_start) on the demo pakset the build writes, SDL's
// dummy video driver, a temporary home with the user's folder. The test
// pushes mouse and key events into SDL's queue where the windows, the menu
// bar and the palettes lie, steps frames the way the world's main loop does,
// and looks at the world afterwards.
//
// A fixture: each test runs its game in a process of its own
// (in_own_process), since the start-up sets up the whole program (hooks,
// menus, paks, the display) for good; the test program goes on as it was.
// Inside, the test starts the game (start()) and may stop and start it
// again.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelmain.h"
#include "dataobj/koord3d.h"
#include "display/scr_coord.h"
#include "support/display_fixture.h"
#include "support/tempdir.h"

class ki_kontroll_t;
class welt_gui_t;

class gui_frame_t;
class gui_component_t;
class karte_t;
class tool_t;
class toolbar_t;
struct SDL_Window;

class game_harness_t : public display_test_t
{
public:
	struct options_t
	{
		// Further command line options, after "-objects pak.demo/", the
		// screen size and "-log".
		std::vector<std::string> args;
		sint16 width = 1024;
		sint16 height = 768;
		// For a game that starts with the banner: press its "New map" and
		// then "Start game" in the new-world window, with a map of this size.
		bool new_map = true;
		sint16 map_size = 64;
		// The towns, factories and tourist attractions of that map; most
		// tests want an empty map to work on. -1 keeps what the window
		// offers.
		sint32 cities = 0;
		sint32 factories = 0;
		sint32 attractions = 0;
		// Trees, ground objects, animals and rivers on that map; most tests
		// want bare land.
		bool nature = false;
		// Unless all bits are set: the synchronised generator is seeded with
		// it just before the map is made, so that the map does not depend on
		// how long the start-up world ran before.
		uint32 seed = 0xFFFFFFFFu;
	};

protected:
	// Runs `body` in a child process and expects it to end without a failed
	// assertion; the child's failures are printed when it ends. Inside, a
	// helper's failed ASSERT returns from the helper only, and
	// HasFatalFailure() does not see it: helpers return what the caller
	// checks.
	void in_own_process(const std::function<void()> &body);

	void SetUp() override;
	void TearDown() override;

	// Runs the start-up; false (and a failed test) when the program ended
	// instead.
	bool start(const options_t &options);
	// A 128 x 128 map of seed 7 with two towns and two factories.
	static options_t world_with_towns()
	{
		options_t o;
		o.map_size = 128;
		o.cities = 2;
		o.factories = 2;
		o.seed = 7;
		return o;
	}
	bool start() { return start(options_t()); }
	// Runs the start-up in the language `lang` ("-lang"); false (and a
	// failed test) when the program ended or another language was loaded.
	bool start_in_language(const char *lang);
	// Shuts the game down (TearDown does it too); the user's folder stays
	// until the test ends, so that a second start() finds its files.
	void stop();

	karte_t *world() const { return game.world; }
	const kel_game_t &get_game() const { return game; }
	// The user's folder ($HOME/.local/share/kelvadore/) and what the game
	// logged to its log file there.
	std::string user_dir() const;
	std::string log_text() const;

	// Input. Each pushes its SDL events; step_frames() lets the game see
	// them.
	void move_to(scr_coord pos);
	void move_to(koord3d tile);
	void click_at(scr_coord pos);
	void click_at(koord3d tile);
	// A key as SDL reports it (SDLK_...), with its text when it types one.
	void key(int sdl_keycode);

	// Frames as the world's main loop runs them: the events, a frame of the
	// world drawn, every fifth frame a step.
	void step_frames(int n);

	// Fast forward paces by the clock: this one moves a millisecond a
	// reading and by the time slept, so that months pass without waiting
	// (pacing changes nothing in the world); the real clock again after.
	static void use_instant_clock();
	static void use_real_clock();

	// Where a tile of the map lies on the screen: a point that the view
	// maps back to this tile; (-1,-1) when none is in sight.
	scr_coord screen_pos(koord3d tile) const;
	// Its screen point as the tile input above takes it: a tile out of
	// sight is first brought into the view (look_at, two frames).
	scr_coord pos_in_sight(koord3d tile);
	// The surface position of a map square.
	koord3d surface(koord k) const;

	// Windows.
	gui_frame_t *window(ptrdiff_t magic) const;
	// The texts of the open message windows, from the bottom.
	std::vector<std::string> message_texts() const;
	// The centre of a component of a window on the screen.
	scr_coord component_pos(const gui_frame_t *win, const gui_component_t &comp) const;
	// The centre of a tool's icon in the menu bar or an open palette;
	// (-1,-1) when the tool is in neither.
	scr_coord tool_icon_pos(const toolbar_t *bar, const tool_t *tool) const;
	// The menu bar's entry for a palette, clicked: the palette opens.
	void open_palette(const toolbar_t *palette);
	// A tool's button in the menu bar, clicked, and two frames drawn; false
	// (and a failure) when the menu bar has no button for it.
	bool press_menu_bar_tool(tool_t *tool);
	// Closes every window and opens the new-world window on the default
	// settings at (100, 60), drawn once.
	welt_gui_t *open_new_world_window();
	// Closes every window and opens the company list from the menu bar's
	// tool at (300, 100), drawn once; null when it did not open.
	ki_kontroll_t *open_company_list();
	// The palette of the menu bar with this title, or null.
	static toolbar_t *palette(const char *title);

	// Centres the view on the square and draws two frames.
	void look_at(koord k);

	// The west end of a row of len squares of flat empty grass at least four
	// squares from the map's edge; invalid when the map has none.
	koord free_row(sint16 len) const;

	// The whole screen as the last frame showed it, as a BMP under the
	// build's test output folder; the path, empty on failure.
	std::string screenshot(const char *name) const;

	// Runs a modal dialogue of the start the way the program does, pressing
	// the button `press` of the dialogue once it is laid out.
	void answer_dialogue(gui_frame_t *dialogue, ptrdiff_t magic, const gui_component_t *press);

private:
	friend class dialogue_answer_t;
	void push_click(scr_coord pos);

	temp_dir_t home;
	std::vector<std::string> arg_texts;
	kel_game_t game;
	bool started = false;
	// Frames run since the start, for the world step of every fifth one.
	uint32 frames_run = 0;
	std::string saved_cwd;
	class log_t *saved_log = nullptr;
};

#endif
