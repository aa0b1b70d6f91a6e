// The pakset, height map and scenario choosers on temporary folders: which
// entries each lists, in which order, and what choosing one does.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chooser_fixture.h"
#include "dataobj/settings.h"
#include "gui/ai_selector.h"
#include "gui/load_relief_frame.h"
#include "gui/pakselector.h"
#include "gui/scenario_frame.h"
#include "gui/welt.h"
#include "heightmapimg/height_map_image.h"
#include "kelevent.h"
#include "kelworld.h"
#include "player/ai_scripted.h"
#include "support/test_world.h"
#include "support/ui_events.h"

namespace {

namespace fs = std::filesystem;

// Writes a file below a folder, with the folders on the way.
bool put(const temp_dir_t &dir, const std::string &name, const std::string &content)
{
	// The parent folders are made first, so a name such as "maps/hills.ppm" works in an empty
	// temporary folder. create_directories accepts folders that exist already, which lets a test
	// put several files into the same one.
	fs::create_directories(fs::path(dir.file(name)).parent_path());
	return dir.write(name, content);
}

class ChooserTest : public chooser_test_t
{
protected:
	// The base SetUp runs first because it changes to the temporary home folder and sets
	// "pak.demo/". The values saved here are process-wide statics, so each one this class or its
	// tests change has to be put back in TearDown.
	void SetUp() override
	{
		chooser_test_t::SetUp();
		memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
		saved_defaults = env_t::default_settings;
		saved_conversion = env_t::new_height_map_conversion;
		// The trailing slash matters: the tests append names directly, as in program_folder +
		// "ai/".
		program_folder = program.path() + "/";
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s", program_folder.c_str());
	}

	void TearDown() override
	{
		// Undone in the reverse order of SetUp: this class's own values first, then the base puts
		// back the pakset, the user folder and the working folder.
		memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
		env_t::default_settings = saved_defaults;
		env_t::new_height_map_conversion = saved_conversion;
		chooser_test_t::TearDown();
	}

	// A pakset folder of the program folder.
	void pakset(const std::string &name)
	{
		// The ground.Outside.pak file is what makes a folder count as a pakset; "notapak" in the
		// first test has just a readme and is not listed. A failed assertion here leaves this
		// helper, not the calling test.
		ASSERT_TRUE(put(program, name + "/ground.Outside.pak", "pak"));
	}

	// Hands over the window-open event directly. It serves the choosers that live on the stack and
	// are never passed to create_win.
	template<class T> static void open(T &chooser)
	{
		event_t ev;
		ev.ev_class = EV_WINDOW;
		ev.ev_code = WIN_OPEN;
		chooser.infowin_event(&ev);
	}

	// Gives the file rows in list order as "name|info", for example "coast.bmp|5 x 2", and skips
	// rows of other kinds. An empty info text leaves the bar at the end: "pak64|".
	static std::vector<std::string> file_rows(const savegame_frame_t &chooser)
	{
		std::vector<std::string> names;
		for(const savegame_frame_t::dir_entry_t &row : chooser.get_rows()) {
			if(row.kind == savegame_frame_t::dir_entry_t::ROW_FILE) {
				names.push_back(savegame_frame_t::get_filename(row.path.c_str()) + "|" + *row.info_text);
			}
		}
		return names;
	}

	static void press(button_t *button)
	{
		// Calls the button's listeners without any mouse event, so the test needs no button
		// position.
		button->notify_listeners(value_t(0));
	}

	temp_dir_t program;
	std::string program_folder;
	char saved_program_dir[sizeof(env_t::program_dir)];
	settings_t saved_defaults;
	bool saved_conversion = false;
};


TEST_F(ChooserTest, ASinglePaksetWithoutAddonsIsTakenAtOnce)
{
	pakset("pak64");
	// A folder without pak files must not count as a second pakset, or the automatic choice below
	// would not happen.
	ASSERT_TRUE(put(program, "notapak/readme.txt", "x"));
	env_t::objfilename = "";
	pakselector_t chooser;
	chooser.fill_list();
	EXPECT_EQ(file_rows(chooser), std::vector<std::string>({ "pak64|" }));
	EXPECT_STREQ(env_t::objfilename.c_str(), "pak64/");
	// no addons: no button to load them, also after a new layout
	chooser.set_windowsize(scr_size(400, 300));
	EXPECT_FALSE(chooser.get_rows().back().del_button->is_visible());
}


TEST_F(ChooserTest, APaksetWithAddonsAsksAndChoosesWithOrWithoutThem)
{
	pakset("pak64");
	fs::create_directories(fs::path(home.path()) / "addons" / "pak64");
	const std::string user = home.path() + "/";
	// The fixture's "/user/" is replaced by the folder that really holds addons/pak64. user_dir is
	// a plain pointer into this string, so the string is declared outside the loop and outlives
	// both cases.
	env_t::user_dir = user.c_str();
	const struct { bool with_addons; } cases[] = { { true }, { false } };
	for(const auto &c : cases) {
		env_t::objfilename = "";
		// Preset to the opposite of what the press should store, so the check after it cannot pass
		// on a value that was there before.
		env_t::default_settings.set_with_private_paks(!c.with_addons);
		pakselector_t *chooser = new pakselector_t();
		chooser->fill_list();
		EXPECT_STREQ(env_t::objfilename.c_str(), "");
		ASSERT_FALSE(chooser->get_rows().empty());
		const savegame_frame_t::dir_entry_t &row = chooser->get_rows().back();
		ASSERT_EQ(row.kind, savegame_frame_t::dir_entry_t::ROW_FILE);
		EXPECT_TRUE(row.del_button->is_visible());
		EXPECT_STREQ(row.del_button->get_text(), "Load with addons");
		create_win(chooser, wt_info, wmagic_none);
		// On a pakset row the del_button loads with addons and the file_button without. The press
		// closes the window, so afterwards the chooser's address is compared but the object is not
		// used.
		press(c.with_addons ? row.del_button : row.file_button);
		EXPECT_STREQ(env_t::objfilename.c_str(), "pak64/");
		EXPECT_EQ(env_t::default_settings.get_with_private_paks(), c.with_addons);
		EXPECT_FALSE(win_is_open(chooser));
	}
}


// Byte order puts capitals before small letters and '.' (0x2E) before '1' (0x31), hence Pak.a,
// pak.b, pak128. The folders are created in another order, so the list cannot be right just by
// following creation.
TEST_F(ChooserTest, PaksetsStandInByteOrderAndReturnChoosesNone)
{
	for(const char *name : { "pak.b", "pak128", "Pak.a" }) {
		pakset(name);
	}
	env_t::objfilename = "";
	pakselector_t *chooser = new pakselector_t();
	chooser->fill_list();
	EXPECT_EQ(file_rows(*chooser), std::vector<std::string>({ "Pak.a|", "pak.b|", "pak128|" }));
	// more than one: nothing is chosen
	EXPECT_STREQ(env_t::objfilename.c_str(), "");
	EXPECT_FALSE(chooser->has_title());

	create_win(chooser, wt_info, wmagic_none);
	const event_t enter = test_events::key(KEL_KEY_ENTER);
	// Return closes the window and leaves the pakset name empty, which is how the caller can tell
	// that none was chosen.
	chooser->infowin_event(&enter);
	EXPECT_FALSE(win_is_open(chooser));
	EXPECT_STREQ(env_t::objfilename.c_str(), "");
}


// Both name and content decide: notes.txt starts like a PPM but has the wrong ending, gif.ppm has
// the right ending but foreign content, and short.ppm announces 4 x 3 pixels and then ends without
// any.
TEST_F(ChooserTest, TheHeightMapChooserListsReadableImagesWithTheirSizes)
{
	namespace hmi = height_map_image;
	ASSERT_TRUE(put(home, "maps/hills.ppm", hmi::ppm(4, 3, std::vector<uint32>(12, 0x404040))));
	ASSERT_TRUE(put(home, "maps/coast.bmp", hmi::bmp24(5, 2, std::vector<uint32>(10, 0x202020))));
	ASSERT_TRUE(put(home, "maps/notes.txt", "P6 but not really"));
	ASSERT_TRUE(put(home, "maps/short.ppm", "P6\n4 3\n255\n"));
	ASSERT_TRUE(put(home, "maps/gif.ppm", "GIF89a"));

	settings_t s;
	// A name left from an earlier choice is emptied as soon as the chooser is constructed, before
	// any row is pressed.
	s.set_heightfield("old.ppm");
	load_relief_frame_t chooser(&s);
	EXPECT_STREQ(s.get_heightfield(), "");
	open(chooser);
	EXPECT_EQ(file_rows(chooser), std::vector<std::string>({ "coast.bmp|5 x 2", "hills.ppm|4 x 3" }));
}


TEST_F(ChooserTest, ChoosingAHeightMapRedrawsTheNewWorld)
{
	namespace hmi = height_map_image;
	ASSERT_TRUE(put(home, "maps/hills.ppm", hmi::ppm(96, 48, std::vector<uint32>(96 * 48, 0x404040))));
	settings_t s;
	// Starts square and larger than the image, so the 96 x 48 read back below must come from the
	// chosen file. The preview of 62 x 31 keeps the image's proportion of 2 to 1.
	s.set_size(256, 256);
	welt_gui_t *new_world = new welt_gui_t(&s);
	create_win(new_world, wt_info, wmagic_new_world);
	load_relief_frame_t *chooser = new load_relief_frame_t(&s);
	create_win(chooser, wt_info, wmagic_load);
	ASSERT_EQ(file_rows(*chooser).size(), 1u);
	press(chooser->get_rows().back().file_button);
	EXPECT_EQ(s.get_size_x(), 96);
	EXPECT_EQ(s.get_size_y(), 48);
	EXPECT_TRUE(new_world->is_heightfield_loaded());
	EXPECT_EQ(new_world->get_preview_size(), scr_size(62, 31));
	// the chooser stays open for another look
	EXPECT_TRUE(win_is_open(chooser));
}


// The "empty" folder has no scenario.nut and is missing in both cases. The addon folder is a
// relative path and is found because the fixture made the home folder the working folder.
TEST_F(ChooserTest, ScenariosComeFromTheAddonsFirstAndOnlyWithAddons)
{
	ASSERT_TRUE(put(home, "addons/pak.demo/scenario/mine/scenario.nut", "// mine\n"));
	ASSERT_TRUE(put(program, "pak.demo/scenario/tutorial/scenario.nut", "// tutorial\n"));
	ASSERT_TRUE(put(program, "pak.demo/scenario/empty/readme.txt", "x"));
	const struct { bool addons; std::vector<std::string> rows; } cases[] = {
		{ true, { "mine|mine", "tutorial|tutorial" } },
		{ false, { "tutorial|tutorial" } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.addons);
		// Set before the chooser is constructed; each case gets a new chooser, so no folder list
		// carries over from the case before.
		env_t::default_settings.set_with_private_paks(c.addons);
		scenario_frame_t chooser;
		open(chooser);
		EXPECT_EQ(file_rows(chooser), c.rows);
		EXPECT_EQ(chooser.get_folders()[0], c.addons ? "addons/pak.demo/scenario/" : program_folder + "pak.demo/scenario/");
	}
}

TEST_F(ChooserTest, TheAiChooserListsScriptsAndLeavesAHumanCompanyAlone)
{
	ASSERT_TRUE(put(home, "addons/ai/mine/ai.nut", "// mine\n"));
	ASSERT_TRUE(put(program, "ai/builder/ai.nut", "// builder\n"));
	ASSERT_TRUE(put(program, "ai/broken/readme.txt", "x"));
	test_world_t world(8, 8);
	ASSERT_NE(world.world().get_player(0), nullptr);
	ai_selector_t *chooser = new ai_selector_t(0);
	create_win(chooser, wt_info, wmagic_none);
	// "mine" stands before "builder" although it sorts after it: the user's folder is listed ahead
	// of the program's, and names are not mixed across the two.
	EXPECT_EQ(file_rows(*chooser), std::vector<std::string>({ "mine|mine", "builder|builder" }));
	press(chooser->get_rows().back().file_button);
	// a human company: nothing starts, the chooser closes
	EXPECT_FALSE(win_is_open(chooser));
	EXPECT_EQ(dynamic_cast<ai_scripted_t *>(world.world().get_player(0)), nullptr);

	// a script that cannot be started says so
	ai_scripted_t ai(3);
	// The "broken" folder exists but holds no ai.nut. init reports this through its returned text,
	// and the player is left without a script.
	EXPECT_STREQ(ai.init((program_folder + "ai/").c_str(), "broken"), "Loading ai script failed");
	EXPECT_FALSE(ai.has_script());
}

} // namespace

#endif
