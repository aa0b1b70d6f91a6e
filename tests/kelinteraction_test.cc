// The interaction handler: what no window takes scrolls the map, moves the
// cursor or makes the selected tool work; the saves of a quit request.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "kelinteraction.h"
#include "kelevent.h"
#include "keltool.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "dataobj/environment.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "display/kelgraph_text.h"
#include "display/viewport.h"
#include "gui/kelwin.h"
#include "gui/help_frame.h"
#include "gui/gui_frame.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "support/display_fixture.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/ui_events.h"

namespace {

// The test display's size. The status bar test derives its boundary row from H, so a change here
// moves that boundary as well.
constexpr int W = 640;
constexpr int H = 480;

// Counts its work; network-safe so that it is selected and works here.
class counting_tool_t : public tool_t
{
public:
	explicit counting_tool_t(uint16 id) : tool_t(id) {}
	int works = 0;
	bool is_init_network_save() const override { return true; }
	bool is_work_network_save() const override { return true; }
	// Does no work on the map. The count alone tells a test whether the handler let an event
	// through to the selected tool.
	const char *work(player_t *, koord3d) override { works++; return nullptr; }
};

// Takes the pointer position (mx, my) before the press position (cx, cy), while test_events::mouse
// wants the press position first. The swap happens here, so callers must keep to this order: in a
// drag, the first pair is where the mouse is now and the second where the button went down.
event_t make_event(uint32 cls, uint32 code, int mx, int my, int cx, int cy, sint32 buttons)
{
	return test_events::mouse(cls, code, cx, cy, mx, my, buttons);
}

// Gives each test an opened display, a 32x32 world with the view at its middle, a cursor and a
// fresh handler. Zoom, scroll factor, drag flag and pointer position are globals that outlive a
// test, so SetUp records or resets them and TearDown puts them back.
class interaction_test_t : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(W, H));
		// scrolling puts the mouse back where it was pressed; later suites
		// find it where it was
		SDL_GetMouseState(&mouse_x, &mouse_y);
		saved_scroll = env_t::scroll_multi;
		// Both are static members, so a drag left over from an earlier test would otherwise change
		// how the first release here is taken.
		interaction_t::left_drag = false;
		interaction_t::last_button_state = 0;
		world.reset(new test_world_t(32, 32));
		saved_base = base_tile_raster_width;
		display_set_base_raster_width(64);
		// Read after the base width became 64, so it is the zoomed width that belongs to that
		// base. TearDown therefore undoes the zoom first and restores the old base only
		// afterwards.
		saved_raster = tile_raster_width;
		karte_t &w = world->world();
		vp = w.get_viewport();
		vp->metrics_updated();
		vp->change_world_position(koord(16, 16), 0, 0);
		cursor.reset(new zeiger_t(koord3d(16, 16, 0), nullptr));
		cursor->set_yoff(4);
		// The world gets a plain pointer while the unique_ptr stays the owner.
		w.set_zeiger(cursor.get());
		handler.reset(new interaction_t());
	}
	void TearDown() override
	{
		handler.reset();
		// The world has to let go of the cursor before it is destroyed, because the fixture frees
		// the cursor itself just after.
		world->world().set_zeiger(nullptr);
		world.reset();
		cursor.reset();
		// back to the zoom and tile size the test started with
		while(tile_raster_width < saved_raster && zoom_factor_up()) {
		}
		// Runs only if the width is above the saved one. A zoom call that returns false ends its
		// loop, so reaching a zoom limit cannot make either loop run forever.
		while(tile_raster_width > saved_raster && zoom_factor_down()) {
		}
		display_set_base_raster_width(saved_base);
		env_t::scroll_multi = saved_scroll;
		interaction_t::left_drag = false;
		move_pointer(mouse_x, mouse_y);
		// Drops what is still queued, the pointer move above included, before the next test reads
		// events.
		drain_events();
		display_test_t::TearDown();
	}

	// Makes the tool the active player's current one and checks that it was accepted. A failed
	// check returns from this helper only, not from the calling test.
	void select(tool_t *tool)
	{
		karte_t &w = world->world();
		w.local_set_tool(tool, w.get_active_player());
		ASSERT_EQ(w.get_tool(w.get_active_player_nr()), tool);
	}

	std::unique_ptr<test_world_t> world;
	std::unique_ptr<zeiger_t> cursor;
	std::unique_ptr<interaction_t> handler;
	// Borrowed from the world, so it must not be used once the world is reset.
	viewport_t *vp = nullptr;
	sint16 saved_scroll = 0;
	sint16 saved_raster = 0;
	sint16 saved_base = 16;
	int mouse_x = 0, mouse_y = 0;
};


TEST_F(interaction_test_t, RightDragMovesTheMapByTheScrollFactor)
{
	// The offset is the drag distance times the factor with its sign turned: 10 pixels at factor 2
	// give -20, and 7 pixels at factor -1 give 7.
	struct case_t { sint16 multi; int dx, dy; sint16 x_off, y_off; } cases[] = {
		{ 2, 10, 0, -20, 0 },
		{ 2, 0, 5, 0, -10 },
		{ -1, 7, 3, 7, 3 },  // a negative factor moves the other way
	};
	for(const case_t &c : cases) {
		env_t::scroll_multi = c.multi;
		// Starts each case from zero offsets, since the checks below compare absolute offsets and
		// not changes.
		vp->change_world_position(koord(16, 16), 0, 0);
		event_t ev = make_event(EV_DRAG, MOUSE_RIGHTBUTTON, 300 + c.dx, 200 + c.dy, 300, 200, MOUSE_RIGHTBUTTON);
		EXPECT_FALSE(handler->process_event(ev));
		EXPECT_EQ(vp->get_world_position(), koord(16, 16)) << c.multi << " " << c.dx << " " << c.dy;
		EXPECT_EQ(vp->get_x_off(), c.x_off);
		EXPECT_EQ(vp->get_y_off(), c.y_off);
	}
}


TEST_F(interaction_test_t, ALeftReleaseOverTheStatusBarCallsNoTool)
{
	counting_tool_t tool(GENERAL_TOOL | 14);
	select(&tool);
	// The first row from the top that counts as status bar. With a font 11 pixels high it would be
	// 480 - 16 - 3 - 11 = 450, and a release in row 449 would still reach the tool.
	const int limit = H - 16 - 3 - large_font_total_height;  // the ticker is empty
	for(int my : { H - 1, H - 16, limit }) {
		event_t ev = make_event(EV_RELEASE, MOUSE_LEFTBUTTON, 320, my, 320, my, 0);
		handler->interactive_event(ev);
		event_t ev2 = ev;
		handler->process_event(ev2);
		EXPECT_EQ(tool.works, 0) << my;
	}
	// One row higher the same release does work, which shows that the zeros above come from the
	// position and not from a tool that never runs.
	event_t ev = make_event(EV_RELEASE, MOUSE_LEFTBUTTON, 320, limit - 1, 320, limit - 1, 0);
	handler->interactive_event(ev);
	EXPECT_EQ(tool.works, 1);
	// The tool is a local variable, so the world is handed the first general tool, if there is
	// one, before this function returns.
	world->world().local_set_tool(tool_t::general_tool.empty() ? &tool : tool_t::general_tool[0], world->world().get_active_player());
}


TEST_F(interaction_test_t, LeftDragUnderTheQueryToolScrollsAndDoesNotQuery)
{
	counting_tool_t query(GENERAL_TOOL);
	select(&query);
	env_t::scroll_multi = 1;
	event_t drag = make_event(EV_DRAG, MOUSE_LEFTBUTTON, 330, 200, 300, 200, MOUSE_LEFTBUTTON);
	handler->process_event(drag);
	EXPECT_TRUE(interaction_t::left_drag);
	// 30 pixels to the right at factor 1 shift the offset by -30.
	EXPECT_EQ(vp->get_x_off(), -30);
	event_t release = make_event(EV_RELEASE, MOUSE_LEFTBUTTON, 300, 200, 300, 200, 0);
	// The release that ends a drag clears left_drag and is used up by that.
	handler->process_event(release);
	EXPECT_FALSE(interaction_t::left_drag);
	EXPECT_EQ(query.works, 0);
	// without a drag the release queries the tile under the cursor
	event_t click_release = make_event(EV_RELEASE, MOUSE_LEFTBUTTON, 300, 200, 300, 200, 0);
	// This event equals the first release in every field. Only the cleared left_drag flag makes it
	// count as a click.
	handler->process_event(click_release);
	EXPECT_EQ(query.works, 1);
}


TEST_F(interaction_test_t, TheWheelZoomsAroundTheTileUnderTheCursor)
{
	const koord3d pos(12, 18, 0);
	cursor->change_pos(pos);
	// One step down and two up, so both directions are tried and the last step starts from a zoom
	// level that was itself reached by zooming.
	for(uint32 code : { MOUSE_WHEELDOWN, MOUSE_WHEELUP, MOUSE_WHEELUP }) {
		cursor->change_pos(pos);
		const scr_coord before = vp->get_screen_coord(pos);
		const sint16 raster = tile_raster_width;
		// The pointer is placed inside the tile's image: at a raster of 64 that is 32 pixels right
		// of and 48 below its screen position.
		event_t ev = make_event(EV_CLICK, code, before.x + raster / 2, before.y + raster * 3 / 4, before.x, before.y, 0);
		handler->interactive_event(ev);
		EXPECT_NE(tile_raster_width, raster) << code;
		EXPECT_EQ(vp->get_tile_size(), tile_raster_width);
		// The view has to shift along with the zoom so that this tile keeps its place on the
		// screen.
		EXPECT_EQ(vp->get_screen_coord(pos), before) << code;
	}
}


TEST_F(interaction_test_t, NumberKeysStepTheView)
{
	// The arrow keys share the diagonal steps of the digits: Down moves like '2'. From (16, 16),
	// '4' leads to (15, 17).
	struct case_t { uint32 code; koord step; } cases[] = {
		{ '1', koord(0, 1) }, { '2', koord(1, 1) }, { KEL_KEY_DOWN, koord(1, 1) }, { '4', koord(-1, 1) },
		{ KEL_KEY_RIGHT, koord(1, -1) }, { '7', koord(-1, 0) }, { KEL_KEY_UP, koord(-1, -1) }, { '9', koord(0, -1) },
	};
	for(const case_t &c : cases) {
		// Starts with offsets 5 and 3, so the zeros expected below prove that a step also drops
		// the fine scroll.
		vp->change_world_position(koord(16, 16), 5, 3);
		// Cleared first, so that a dirty view afterwards can only stem from this key.
		world->world().clear_view_dirty();
		event_t ev = make_event(EV_KEYBOARD, c.code, 0, 0, 0, 0, 0);
		handler->interactive_event(ev);
		EXPECT_EQ(vp->get_world_position(), koord(16, 16) + c.step) << c.code;
		EXPECT_EQ(vp->get_x_off(), 0);
		EXPECT_EQ(vp->get_y_off(), 0);
		EXPECT_TRUE(world->world().is_view_dirty());
	}
}


TEST_F(interaction_test_t, AHotkeySelectsItsTool)
{
	counting_tool_t keyed(GENERAL_TOOL | 22);
	keyed.hotkey = 'k';
	tool_t::char_to_tool.append(&keyed);
	event_t ev = make_event(EV_KEYBOARD, 'k', 0, 0, 0, 0, 0);
	handler->interactive_event(ev);
	karte_t &w = world->world();
	EXPECT_EQ(w.get_tool(w.get_active_player_nr()), &keyed);
	// Takes the pointer to the local tool out of the global table. It empties the whole table, not
	// just this entry.
	tool_t::char_to_tool.clear();
	w.local_set_tool(tool_t::general_tool.empty() ? &keyed : tool_t::general_tool[0], w.get_active_player());
}


TEST_F(interaction_test_t, AServerQuitWritesThePasswordHashesOnceForTheUserAlone)
{
	temp_dir_t dir;
	ASSERT_FALSE(dir.path().empty());
	const std::string user_dir = dir.path() + "/";
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	const char *saved_user_dir = env_t::user_dir;
	const uint16 saved_server = env_t::server;
	const bool saved_save = env_t::server_save_game_on_quit;
	// c_str() may give null, which std::string must not be built from. The text is copied because
	// objfilename is overwritten next.
	const std::string saved_pak = env_t::objfilename.c_str() ? env_t::objfilename.c_str() : "";
	env_t::objfilename = "testpak/";
	// user_dir is a bare pointer into the local string, so it must be set back before that string
	// goes out of scope.
	env_t::user_dir = user_dir.c_str();
	env_t::server = 13353;
	env_t::server_save_game_on_quit = true;

	player_t *company = world->world().get_player(0);
	ASSERT_NE(company, nullptr);
	player_t::pwd_hash_t hash;
	for(int i = 0; i < 20; i++) {
		// The bytes run from 1 to 20, none of them zero, so the later check for zeros notices even
		// a single byte that was not wiped.
		hash[i] = (uint8)(i + 1);
	}
	company->set_password_hash(hash);

	event_t quit = make_event(EV_SYSTEM, SYSTEM_QUIT, 0, 0, 0, 0, 0);
	EXPECT_TRUE(handler->process_event(quit));
	EXPECT_TRUE(env_t::quit_kelvadore);
	const std::string file = dir.file("server13353-pwdhash.sve");
	struct stat st;
	ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
	// The mask drops the file type bits. 0600 lets the owner read and write and gives group and
	// others nothing.
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	EXPECT_GT(st.st_size, 0);
	// the companies keep no hash for the restore save
	for(uint8 b : company->get_password_hash()) {
		EXPECT_EQ(b, 0);
	}
	// The handler clears the flag itself, which is what keeps a second quit request from saving
	// again.
	EXPECT_FALSE(env_t::server_save_game_on_quit);
	// the whole game is kept for a restart beside the hashes
	const std::string restore = dir.file("server13353-restore.sve");
	EXPECT_EQ(stat(restore.c_str(), &st), 0) << restore;
	// a second quit request writes nothing again
	ASSERT_EQ(unlink(file.c_str()), 0);
	unlink(restore.c_str());
	quit = make_event(EV_SYSTEM, SYSTEM_QUIT, 0, 0, 0, 0, 0);
	EXPECT_TRUE(handler->process_event(quit));
	EXPECT_NE(stat(file.c_str(), &st), 0);

	ASSERT_EQ(chdir(cwd), 0);
	env_t::user_dir = saved_user_dir;
	env_t::objfilename = saved_pak.c_str();
	env_t::server = saved_server;
	env_t::server_save_game_on_quit = saved_save;
	env_t::quit_kelvadore = false;
}

// The autosave of a quit request lands in the user directory under the name
// the next start looks for, whatever folder the pakset was named by. A
// refused load leaves no world: a quit after it keeps that autosave instead
// of writing nothing over it.
TEST_F(interaction_test_t, AQuitAutosavesUnderThePaksetFolderNameAndKeepsItAfterARefusedLoad)
{
	temp_dir_t dir;
	ASSERT_FALSE(dir.path().empty());
	const std::string user_dir = dir.path() + "/";
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	const char *saved_user_dir = env_t::user_dir;
	const bool saved_reload = env_t::reload_and_save_on_quit;
	const std::string saved_pak = env_t::objfilename.c_str() ? env_t::objfilename.c_str() : "";
	// The folder has a parent, yet the autosave expected below carries only the last part,
	// testpak.
	env_t::objfilename = "paks/testpak/";
	env_t::user_dir = user_dir.c_str();
	env_t::reload_and_save_on_quit = true;

	event_t quit = make_event(EV_SYSTEM, SYSTEM_QUIT, 0, 0, 0, 0, 0);
	EXPECT_TRUE(handler->process_event(quit));
	EXPECT_TRUE(env_t::quit_kelvadore);
	const std::string autosave = dir.file("autosave-testpak.sve");
	const std::string last = temp_dir_t::read(autosave);
	EXPECT_GT(last.size(), 100u);
	// Reset so that the second quit has to set it anew.
	env_t::quit_kelvadore = false;

	// Half of a valid save starts like a real one and then breaks off, which makes the load fail
	// partway.
	ASSERT_TRUE(dir.write("cut.sve", last.substr(0, last.size() / 2)));
	// The refused load's teardown deletes the world's cursor.
	(void)cursor.release();
	EXPECT_FALSE(world->world().load(dir.file("cut.sve").c_str()));
	quit = make_event(EV_SYSTEM, SYSTEM_QUIT, 0, 0, 0, 0, 0);
	EXPECT_TRUE(handler->process_event(quit));
	EXPECT_TRUE(env_t::quit_kelvadore);
	// Compares the full contents, so an autosave rewritten with other bytes is noticed as well as
	// a missing one.
	EXPECT_TRUE(temp_dir_t::read(autosave) == last) << "the last autosave was replaced";

	ASSERT_EQ(chdir(cwd), 0);
	env_t::user_dir = saved_user_dir;
	env_t::objfilename = saved_pak.c_str();
	env_t::reload_and_save_on_quit = saved_reload;
	env_t::quit_kelvadore = false;
}


// A plain window with a help page.
class helped_frame_t : public gui_frame_t
{
public:
	helped_frame_t() : gui_frame_t("helped") { set_windowsize(scr_size(100, 60)); }
	const char *get_help_filename() const override { return "general.txt"; }
};


// The window keys no window took: Escape closes the top window, Backspace
// all that are not sticky, F1 the top window's help page.
TEST_F(interaction_test_t, WindowKeys)
{
	destroy_all_win(true);
	create_win(10, 40, new helped_frame_t(), wt_info, 1000);
	// Created last, so this window is on top, and Escape must close 1001 and leave 1000.
	create_win(20, 50, new helped_frame_t(), wt_info, 1001);
	ASSERT_EQ(win_get_open_count(), 2);

	event_t escape = make_event(EV_KEYBOARD, KEL_KEY_ESCAPE, 0, 0, 0, 0, 0);
	handler->interactive_event(escape);
	EXPECT_EQ(win_get_open_count(), 1);
	EXPECT_EQ(win_get_magic(1001), nullptr);
	EXPECT_NE(win_get_magic(1000), nullptr);

	event_t f1 = make_event(EV_KEYBOARD, KEL_KEY_F1, 0, 0, 0, 0, 0);
	handler->interactive_event(f1);
	EXPECT_NE(dynamic_cast<help_frame_t *>(win_get_magic(wmagic_help)), nullptr);
	// The help page opens beside window 1000 and does not replace it, hence two.
	EXPECT_EQ(win_get_open_count(), 2);

	event_t backspace = make_event(EV_KEYBOARD, KEL_KEY_BACKSPACE, 0, 0, 0, 0, 0);
	handler->interactive_event(backspace);
	// Neither the plain window nor the help page is sticky, so one key press closes both.
	EXPECT_EQ(win_get_open_count(), 0);
	destroy_all_win(true);
}

} // namespace
