// The menu configuration, the hotkeys and the toolbars.

#include "kelmenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bauer/brueckenbauer.h"
#include "bauer/tunnelbauer.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/skin_desc.h"
#include "descriptor/sound_desc.h"
#include "kelskin.h"
#include "keltool.h"
#include "kelworld.h"
#include "pakwriter/pak_writer.h"
#include "pakwriter/way_nodes.h"
#include "pakwriter/rle_image.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/way_paks.h"

namespace {

// A toolbar window that keeps what it is given.
class fake_window_t : public toolbar_window_t
{
public:
	std::string title, help;
	// The toolbar's number: 0 for the menu bar, 1 for the first sub-toolbar. The update test
	// checks this and allow_break, which is false for the menu bar alone of the two bars it looks
	// at.
	uint32 index;
	bool allow_break;
	std::vector<tool_t *> tools;
	bool open = false;

	fake_window_t(const char *title, const char *help, uint32 index, bool allow_break) :
		title(title), help(help), index(index), allow_break(allow_break) {}

	void reset_tools() override { tools.clear(); }
	void add_tool_selector(tool_t *tool) override
	{
		// The dummy is the separator and stays without an icon; another tool without one is
		// dropped. The expected lists in the tests rest on this filter, so a tool missing from
		// them may have been offered and refused here.
		if(tool->get_icon(nullptr) != NO_IMAGE || tool == tool_t::dummy) {
			tools.push_back(tool);
		}
	}
	// The icon is asked for the given company, while add_tool_selector asks with a null player. A
	// window can therefore hold tools and still be empty for one company.
	bool empty(player_t *player) const override
	{
		for(tool_t *tool : tools) {
			if(tool->get_icon(player) != NO_IMAGE) {
				return false;
			}
		}
		return true;
	}
	void open_window() override { open = true; }
	void close_window() override { open = false; }
	bool is_window_open() const override { return open; }
};


// A test first loads skins if it checks icons, then reads a menuconf text, then updates or presses
// toolbars. Windows come into being only in that last step, through the hook set in SetUp.
class Menu : public ::testing::Test
{
protected:
	temp_dir_t pakset;
	fake_window_services_t windows;

	void SetUp() override
	{
		// The hook has to be in place before a toolbar asks for its window. window_of() casts
		// without a check and relies on each window being a fake_window_t.
		windows.on_create_toolbar_window = [](const char *title, const char *help, uint32 index,
		                              bool allow_break) -> toolbar_window_t * {
			return new fake_window_t(title, help, index, allow_break);
		};
		tool_t::init_menu();
	}

	void TearDown() override
	{
		// The toolbars go first, because the registries must take back the bridge and tunnel tools
		// before exit_menu() deletes the general tools. The bridge and tunnel test has already
		// called exit_toolbars() itself, so a second call must do no harm.
		exit_toolbars();
		tool_t::exit_menu();
	}

	// A skin of n images of one pixel each, so that every image has an id.
	static pak_node_t skin(uint32 tag, const char *name, int n)
	{
		std::vector<pak_node_t> images;
		for(int i = 0; i < n; i++) {
			// Each image gets a pixel value of its own, so the images of one skin differ in
			// content.
			images.push_back(pak_image_node(rle_encode({ (uint32)(0x1000 + i) }, 1, 1), false));
		}
		return pak_skin_node(tag, name, pak_imagelist_node(std::move(images)));
	}

	// The tool icon skins of the families, the toolbar icons and one extra
	// skin.
	void load_skins()
	{
		pak_node_t root = pak_root_node();
		// The image counts set the valid icon numbers: 41 images allow 0 to 40, which is why the
		// tests use 77, 99 and -1 as numbers outside the skin.
		root.add_child(skin(obj_menu, "GeneralTools", 41));
		root.add_child(skin(obj_menu, "SimpleTools", 39));
		root.add_child(skin(obj_menu, "DialogeTools", 32));
		root.add_child(skin(obj_menu, "BarTools", 8));
		// The same name as the icon skin, told apart by the tag alone: this one supplies the
		// cursors, the other the icons.
		root.add_child(skin(obj_cursor, "GeneralTools", 41));
		root.add_child(skin(obj_menu, "MyExtraIcons", 2));
		obj_reader_t::read_file(write_pak(pakset, "skins.pak", root).c_str());
		// A failed ASSERT leaves only this helper, not the test that called it; the test then runs
		// on without its skins.
		ASSERT_NE(skinverwaltung_t::tool_icons_general, nullptr);
		ASSERT_NE(skinverwaltung_t::tool_icons_toolbars, nullptr);
	}

	void read(const std::string &menuconf)
	{
		// An existing folder is no error here, so one test may call read() several times, as the
		// loop over two keys does.
		std::filesystem::create_directories(pakset.path() + "/config");
		ASSERT_TRUE(pakset.write("config/menuconf.tab", menuconf));
		// The slash is needed: the reader appends "config/menuconf.tab" straight to the folder it
		// is given.
		tool_t::read_menu((pakset.path() + "/").c_str());
	}

	// Null until the toolbar has been updated or pressed for the first time, so call this only
	// after one of the two.
	static fake_window_t *window_of(const toolbar_t *bar)
	{
		return static_cast<fake_window_t *>(bar->get_tool_selector());
	}

	static std::vector<tool_t *> list_of(const slist_tpl<tool_t *> &tools)
	{
		std::vector<tool_t *> out;
		for(tool_t *t : tools) {
			out.push_back(t);
		}
		return out;
	}

	// An id joins a family and a number: 0x1000 for general tools, 0x4000 for dialog tools, 0x8000
	// for toolbars. General tool 5 is 0x1005, and the city road builder, number 36, is 0x1024.
	// Metatools and the separator have 0xFFFF.
	static std::vector<uint16> ids(const std::vector<tool_t *> &tools)
	{
		std::vector<uint16> out;
		for(tool_t *t : tools) {
			out.push_back(t->get_id());
		}
		return out;
	}
};

} // namespace


TEST(MenuKeys, KeyTextsGiveTheirCodes)
{
	// Function keys count from 255, so F12 is 255 + 12 = 267. A caret keeps the low five bits of
	// the letter: 's' is 115, and 115 - 96 = 19, the same for 'S'. A "#" takes the decimal code as
	// it stands. A comma ends the key text, hence the word COMMA for that key. 0xFFFF means no
	// key.
	const struct { const char *text; uint16 key; } cases[] = {
		{ "a", 97 },
		{ "a,", 97 },
		{ "a b", 97 },
		{ "F", 70 },
		{ "F1", 256 },
		{ "F12", 267 },
		{ "F15", 270 },
		{ "F256", 0xFFFF },   // 256 modulo 256 is no key
		{ "Fx", 0xFFFF },
		{ "^s", 19 },
		{ "^S", 19 },
		{ "^A", 1 },
		{ "#278", 278 },
		{ "COMMA", 44 },
		{ "HOME", 278 },
		{ "END", 279 },
		{ "Enter", 0xFFFF },
		{ "\xC3\xA4", 0xC3 }, // a multi-byte character: its first byte
		{ "", 0xFFFF },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(str_to_key(c.text), c.key) << c.text;
	}
	EXPECT_EQ(str_to_key(nullptr), 0xFFFF);
}


TEST(MenuKeys, HotkeysSortWithoutRegardToCaseUpperCaseFirst)
{
	std::vector<tool_dummy_t> tools(5);
	// 'a' stands before 'A' and 'b' before 'B' on purpose. The sort is stable, so if compare_tool
	// held the two cases for equal, the lower case would stay first and the order would be
	// "@aAbB".
	const uint16 keys[] = { 'b', 'a', 'A', '@', 'B' };
	std::vector<tool_t *> list;
	for(size_t i = 0; i < 5; i++) {
		tools[i].hotkey = keys[i];
		list.push_back(&tools[i]);
	}
	std::stable_sort(list.begin(), list.end(), compare_tool);
	std::string order;
	for(tool_t *t : list) {
		order += (char)t->hotkey;
	}
	EXPECT_EQ(order, "@AaBb");
}


TEST_F(Menu, DefaultsLinesGiveIconsCursorsSoundsAndKeys)
{
	load_skins();
	const sint16 saved_sound = sound_desc_t::compatible_sound_id[3];
	// The sound field is an index into this table, not a sound id. Index 3 is set to a
	// recognisable value; both 3 and 19 (19 modulo 16 = 3) must then give 42.
	sound_desc_t::compatible_sound_id[3] = 42;
	log_capture_t log;
	// General tools take icon, cursor, sound and key, in this order. Simple and dialog tools take
	// only icon and key, so the P is already the second field.
	read("general_tool[1]=2,1,3,r\n"
	     "general_tool[2]=99,,,\n"
	     "general_tool[3]=-1\n"
	     "general_tool[4]=,77\n"
	     "general_tool[6]=MyExtraIconsZ,0,19, ^W\n"
	     "simple_tool[0]=0,P\n"
	     "simple_tool[27]=1,q\n"
	     "dialog_tool[0]=3,\xC3\xA4\n");
	// The table is shared by the whole process, so it is put back at once. The tools have copied
	// their sound by now and keep 42.
	sound_desc_t::compatible_sound_id[3] = saved_sound;

	const tool_t *remover = tool_t::general_tool[1];
	EXPECT_EQ(remover->icon, skinverwaltung_t::tool_icons_general->get_image_id(2));
	EXPECT_EQ(remover->cursor, skinverwaltung_t::cursor_general->get_image_id(1));
	EXPECT_EQ(remover->success_sound, 42);
	EXPECT_EQ(remover->hotkey, 'r');

	EXPECT_EQ(tool_t::general_tool[2]->icon, NO_IMAGE);
	EXPECT_TRUE(log.contains("wrong icon (99) given for general_tool[2]")) << log.text();
	// a negative index is outside the skin, too
	EXPECT_EQ(tool_t::general_tool[3]->icon, NO_IMAGE);
	EXPECT_TRUE(log.contains("wrong icon (-1) given for general_tool[3]")) << log.text();
	EXPECT_TRUE(log.contains("wrong cursor (77) given for general_tool[4]")) << log.text();

	// a name picks the first image of the extra skin it begins; sound 19
	// is taken modulo 16; spaces before the key are skipped
	const tool_t *marker = tool_t::general_tool[6];
	EXPECT_EQ(marker->icon, skinverwaltung_t::get_extra("MyExtraIcons", 12)->get_image_id(0));
	EXPECT_EQ(marker->success_sound, 42);
	EXPECT_EQ(marker->hotkey, 23);

	EXPECT_EQ(tool_t::simple_tool[0]->icon, skinverwaltung_t::tool_icons_simple->get_image_id(0));
	EXPECT_EQ(tool_t::simple_tool[0]->hotkey, 'P');
	// a key that is no printable ASCII character is not read in defaults
	EXPECT_EQ(tool_t::dialog_tool[0]->hotkey, 0);

	// the hotkey list, sorted
	ASSERT_EQ(tool_t::char_to_tool.get_count(), 3u);
	// The order follows the codes 23 (^W), 80 (P) and 114 (r). The q given to simple_tool[27] does
	// not get into the list, just as a toolbar entry for that tool makes none in the next test.
	EXPECT_EQ(tool_t::char_to_tool[0], marker);
	EXPECT_EQ(tool_t::char_to_tool[1], tool_t::simple_tool[0]);
	EXPECT_EQ(tool_t::char_to_tool[2], remover);
}


TEST_F(Menu, ToolbarEntriesMakeToolbarsInstancesAndPlaceholders)
{
	load_skins();
	log_capture_t log;
	const uint32 general_before = tool_t::general_tool.get_count();
	// Behind the tool a toolbar entry has icon, key and parameter; for a toolbar the last part is
	// title and help file. The second mention of toolbar[1] adds nothing and leaves its title
	// alone. toolbar[3] is refused because 2 is the next free number at that point.
	read("toolbar[0][0]=toolbar[1],5,,Road tools,roads.txt\n"
	     "toolbar[0][1]=toolbar[1],3,,Again,again.txt\n"
	     "toolbar[0][2]=toolbar[3],2,,Gap\n"
	     "toolbar[0][3]=toolbar[LAST_USED],4\n"
	     "toolbar[0][4]=general_tool[5]\n"
	     "toolbar[0][5]=general_tool[5],,x\n"
	     "toolbar[0][6]=general_tool[14],,,city_road\n"
	     "toolbar[0][7]=general_tool[41]\n"
	     "toolbar[0][8]=simple_tool[27],,z\n"
	     "toolbar[0][9]=ways(1,0),1,w\n"
	     "toolbar[0][10]=-\n"
	     "toolbar[0][11]=toolbar[2]\n"
	     "toolbar[0][12]=dialog_tool[2],6,,a parameter, with a comma\n"
	     "toolbar[1][0]=general_tool[11]\n"
	     "toolbar[1][1]=\n"
	     "toolbar[1][2]=general_tool[12]\n");

	// menu bar, toolbars 1 and 2, the last-used toolbar at the end
	ASSERT_EQ(tool_t::toolbar_tool.get_count(), 4u);
	const toolbar_t *menu = tool_t::toolbar_tool[0];
	const toolbar_t *roads = tool_t::toolbar_tool[1];
	const toolbar_t *unnamed = tool_t::toolbar_tool[2];
	EXPECT_EQ(menu->get_id(), 0x8000);
	EXPECT_STREQ(menu->get_title(), "");
	EXPECT_EQ(roads->get_id(), 0x8001);
	EXPECT_STREQ(roads->get_title(), "Road tools");
	EXPECT_STREQ(roads->get_help_file(), "roads.txt");
	EXPECT_EQ(roads->icon, skinverwaltung_t::tool_icons_toolbars->get_image_id(5));
	EXPECT_EQ(unnamed->get_id(), 0x8002);
	EXPECT_STREQ(unnamed->get_title(), "Unnamed toolbar");
	EXPECT_TRUE(log.contains("Missing title for toolbar[2]")) << log.text();
	ASSERT_EQ(tool_t::toolbar_tool[3], toolbar_last_used_t::last_used_tools);
	// The id of the last-used toolbar does not follow from its place: index 3 would give 0x8003.
	EXPECT_EQ(toolbar_last_used_t::last_used_tools->get_id(), 0x83FE);
	EXPECT_EQ(toolbar_last_used_t::last_used_tools->icon, skinverwaltung_t::tool_icons_toolbars->get_image_id(4));

	const std::vector<tool_t *> entries = list_of(menu->get_tools());
	ASSERT_EQ(entries.size(), 9u);
	EXPECT_EQ(entries[0], roads);
	EXPECT_EQ(entries[1], toolbar_last_used_t::last_used_tools);
	// only the tool named: the registry instance itself
	EXPECT_EQ(entries[2], tool_t::general_tool[5]);
	// with a key: a second instance of the same number with that hotkey
	EXPECT_NE(entries[3], tool_t::general_tool[5]);
	EXPECT_EQ(entries[3]->get_id(), 0x1005);
	EXPECT_EQ(entries[3]->hotkey, 'x');
	EXPECT_EQ(tool_t::general_tool[5]->hotkey, 0);
	// the city road builder stands in for a way builder of the city road
	EXPECT_EQ(entries[4]->get_id(), 0x1024);
	EXPECT_TRUE(log.contains("replaced way-builder(id=14) with default param=cityroad by cityroad builder(id=36)"))
		<< log.text();
	EXPECT_TRUE(log.contains("When parsing menuconf.tab: No general tool 41 defined (max 41)!")) << log.text();
	// the metatool keeps its whole entry and its key
	EXPECT_EQ(entries[5]->get_id(), 0xFFFF);
	EXPECT_STREQ(entries[5]->default_param, "ways(1,0),1,w");
	EXPECT_EQ(entries[5]->hotkey, 'w');
	// The comma inside the parentheses does not separate fields. Icon 1 and key w are what follows
	// the closing one.
	EXPECT_EQ(entries[5]->icon, skinverwaltung_t::tool_icons_toolbars->get_image_id(1));
	EXPECT_STREQ(entries[6]->default_param, "-");
	EXPECT_EQ(entries[7], unnamed);
	// the parameter is the rest of the line behind the third comma
	EXPECT_EQ(entries[8]->get_id(), 0x4002);
	EXPECT_STREQ(entries[8]->default_param, "a parameter, with a comma");
	EXPECT_EQ(entries[8]->icon, skinverwaltung_t::tool_icons_toolbars->get_image_id(6));

	// an empty entry ends a toolbar
	ASSERT_EQ(roads->get_tools().get_count(), 1u);
	EXPECT_EQ(roads->get_tools().front(), tool_t::general_tool[11]);
	// the new instances joined their registries
	EXPECT_EQ(tool_t::general_tool.get_count(), general_before + 2);
	EXPECT_EQ(tool_t::dialog_tool.get_count(), (uint32)DIALOG_TOOL_COUNT + 1);
}


TEST_F(Menu, AMenuThatCannotBeReadOrCallsTheMenuBarEndsTheProgram)
{
	const std::string folder = pakset.path() + "/";
	// The missing file has to be tested before anything writes a menuconf.tab into the folder.
	EXPECT_DEATH(tool_t::read_menu(folder.c_str()),
	             fatal_pattern("tool_t::init_menu()", "Can't read " + folder + "config/menuconf.tab"));
	EXPECT_DEATH(read("toolbar[0][0]=general_tool[1]\ntoolbar[0][1]=toolbar[0],1\n"),
	             fatal_pattern("tool_t::read_menu()",
	                           "Error in menuconf: toolbar cannot call main toolbar (toolbar[0],1)"));
}


TEST_F(Menu, DamagedEntriesAreSkippedWithoutHarm)
{
	load_skins();
	log_capture_t log;
	// Tool numbers are cut to eight bits, so -1 is reported as 255. The "max" in the messages is a
	// count: with 39 simple tools, 38 is the last valid number.
	read("general_tool[1]=99999999999999999999,-5,-3,\n"
	     "toolbar[0][0]=general_tool[-1],,,\n"
	     "toolbar[0][1]=general_tool[297]\n"      // 297 modulo 256 is 41
	     "toolbar[0][2]=((((ways(1,0\n"
	     "toolbar[0][3]=toolbar[99999999999]\n"
	     "toolbar[0][4]=toolbar[-2],3,,x\n"
	     "toolbar[0][5]=dialog_tool[40]\n"
	     "toolbar[0][6]=simple_tool[39],,^\n"
	     "toolbar[0][7]=general_tool[0],9999,\x01,\x01param\n");
	const toolbar_t *menu = tool_t::toolbar_tool[0];
	EXPECT_TRUE(log.contains("No general tool 41 defined (max 41)!")) << log.text();
	EXPECT_TRUE(log.contains("No general tool 255 defined (max 41)!")) << log.text();
	EXPECT_TRUE(log.contains("No dialog tool 40 defined (max 32)!")) << log.text();
	EXPECT_TRUE(log.contains("No simple tool 39 defined (max 39)!")) << log.text();
	EXPECT_TRUE(log.contains("wrong icon (9999) given for toolbar[0]")) << log.text();
	EXPECT_EQ(tool_t::general_tool[1]->icon, NO_IMAGE);
	EXPECT_EQ(tool_t::general_tool[1]->success_sound, -1);
	// the placeholder and the query tool instance stay; the parameter that
	// starts with a control character counts as absent
	const std::vector<tool_t *> entries = list_of(menu->get_tools());
	// Two of the eight entries are left; the two impossible toolbar numbers leave no entry behind.
	ASSERT_EQ(entries.size(), 2u);
	EXPECT_STREQ(entries[0]->default_param, "((((ways(1,0");
	EXPECT_EQ(entries[1]->get_id(), 0x1000);
	EXPECT_EQ(entries[1]->default_param, nullptr);
	EXPECT_EQ(tool_t::toolbar_tool.get_count(), 2u);
}


TEST_F(Menu, UpdateFillsTheWindowWithUsableEntriesAndExpandsMetatools)
{
	load_skins();
	read("general_tool[0]=0\n"
	     "general_tool[6]=1\n"
	     "toolbar[0][0]=general_tool[0]\n"
	     "toolbar[0][1]=general_tool[2]\n"     // no icon: left out
	     "toolbar[0][2]=-\n"
	     "toolbar[0][3]=general_tool[6]\n"
	     "toolbar[0][4]=toolbar[1],2,,Sub\n"
	     "toolbar[0][5]=bridges(1)\n"
	     "toolbar[1][0]=general_tool[6]\n");
	const toolbar_t *menu = tool_t::toolbar_tool[0];
	toolbar_t *sub = tool_t::toolbar_tool[1];
	// Reading the configuration makes no windows, and a toolbar without a window shows no icon.
	EXPECT_EQ(menu->get_tool_selector(), nullptr);
	EXPECT_EQ(sub->get_icon(nullptr), NO_IMAGE);

	tool_t::update_toolbars();
	fake_window_t *bar = window_of(menu);
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(bar->index, 0u);
	EXPECT_FALSE(bar->allow_break);
	EXPECT_TRUE(window_of(sub)->allow_break);
	EXPECT_EQ(window_of(sub)->title, "Sub");
	// the sub-toolbar got its window after the menu bar was filled: the
	// second round shows it there
	EXPECT_EQ(sub->get_icon(nullptr), skinverwaltung_t::tool_icons_toolbars->get_image_id(2));
	// General tool 2 is left out for want of an icon, and bridges(1) contributes no tool here.
	EXPECT_EQ(ids(bar->tools), (std::vector<uint16>{ 0x1000, 0xFFFF, 0x1006, 0x8001 }));
	EXPECT_EQ(bar->tools[1], tool_t::dummy);

	// an update starts from an empty window
	tool_t::general_tool[0]->icon = NO_IMAGE;
	// The pointer from the first update is used again below, so an update must refill the existing
	// window and not replace it.
	tool_t::update_toolbars();
	EXPECT_EQ(ids(bar->tools), (std::vector<uint16>{ 0xFFFF, 0x1006, 0x8001 }));
}


TEST_F(Menu, AMetatoolWithAKeyIsStillExpanded)
{
	// ctrl-A gives key 1, a key like any other: the entry stays a separator
	for(const char *key : { "^A", "x" }) {
		read(std::string("toolbar[0][0]=-,,") + key + "\n");
		tool_t::update_toolbars();
		const fake_window_t *bar = window_of(tool_t::toolbar_tool[0]);
		ASSERT_EQ(bar->tools.size(), 1u) << key;
		// The window gets the shared separator, while the toolbar's own list keeps the metatool
		// with its key.
		EXPECT_EQ(bar->tools[0], tool_t::dummy) << key;
		EXPECT_EQ(tool_t::toolbar_tool[0]->get_tools().front()->hotkey, str_to_key(key)) << key;
	}
}


TEST_F(Menu, ToolbarsOpenTheirWindowsTheMenuBarNone)
{
	load_skins();
	read("general_tool[1]=1\n"
	     "toolbar[0][0]=toolbar[1],2,,Sub,sub.txt\n"
	     "toolbar[1][0]=general_tool[1]\n");
	toolbar_t *menu = tool_t::toolbar_tool[0];
	toolbar_t *sub = tool_t::toolbar_tool[1];

	// There was no update before this, so init() itself has to create the window that is looked at
	// next. It returns false whether or not a window opens, so the result says nothing about that.
	EXPECT_FALSE(menu->init(nullptr));
	EXPECT_FALSE(window_of(menu)->open);
	EXPECT_FALSE(sub->is_selected());
	EXPECT_FALSE(sub->init(nullptr));
	EXPECT_TRUE(window_of(sub)->open);
	EXPECT_EQ(window_of(sub)->help, "sub.txt");
	EXPECT_TRUE(sub->is_selected());
	EXPECT_STREQ(sub->get_tooltip(nullptr), "Sub");
	EXPECT_FALSE(sub->exit(nullptr));
	EXPECT_FALSE(window_of(sub)->open);
	EXPECT_TRUE(sub->is_init_network_save() && sub->is_work_network_save());
}


TEST_F(Menu, TheEditToolbarShowsOnlyForThePublicService)
{
	load_skins();
	test_world_t w(4, 4);
	// The title EDITTOOLS is what sets this toolbar apart. Its one tool has an icon, so the
	// company's missing icon does not come from an empty toolbar.
	read("general_tool[6]=1\n"
	     "toolbar[0][0]=toolbar[1],2,,EDITTOOLS\n"
	     "toolbar[1][0]=general_tool[6]\n");
	toolbar_t *edit = tool_t::toolbar_tool[1];
	player_t *company = w.world().get_player(0);
	player_t *pub = w.world().get_public_player();
	edit->update(pub);
	EXPECT_NE(edit->get_icon(pub), NO_IMAGE);
	EXPECT_EQ(edit->get_icon(company), NO_IMAGE);

	EXPECT_FALSE(edit->init(pub));
	EXPECT_TRUE(window_of(edit)->open);
	// For an ordinary company init() does more than refuse: it closes the window the public
	// service had opened.
	EXPECT_FALSE(edit->init(company));
	EXPECT_FALSE(window_of(edit)->open);
}


TEST_F(Menu, EachCompanyKeepsItsTenLastUsedToolsNewestFirst)
{
	load_skins();
	read("toolbar[0][0]=toolbar[LAST_USED],1\n");
	toolbar_last_used_t *last = toolbar_last_used_t::last_used_tools;
	ASSERT_NE(last, nullptr);
	player_t first(0), second(3);
	// The loop includes TOOL_SCHEDULE_ADD so that this tool has an icon too. It is then turned
	// away for its kind and not for a missing icon; the convoy command below gets icon 7 for the
	// same reason.
	for(int n = 0; n <= TOOL_SCHEDULE_ADD; n++) {
		tool_t::general_tool[(uint32)n]->icon = (image_id)(100 + n);
	}
	for(int n = 0; n < 12; n++) {
		last->append(tool_t::general_tool[(uint32)n], &first);
	}
	// Tool 5 is already in the list and must move to the front without appearing twice.
	last->append(tool_t::general_tool[5], &first);
	// command and schedule tools, tools without icon and no company: not kept
	tool_t::simple_tool[TOOL_CHANGE_CONVOI]->icon = 7;
	last->append(tool_t::simple_tool[TOOL_CHANGE_CONVOI], &first);
	last->append(tool_t::general_tool[TOOL_SCHEDULE_ADD], &first);
	last->append(tool_t::general_tool[20], &first);
	last->append(tool_t::general_tool[1], nullptr);
	last->append(tool_t::general_tool[0], &second);

	std::vector<uint16> kept;
	for(tool_t *t : last->get_list(0)) {
		// The mask drops the family, so 0x1005 becomes 5. Of the twelve tools appended, 1 and 11
		// fall out, which leaves exactly ten; tool 0, the oldest, is therefore still at the end.
		kept.push_back(t->get_id() & 0xFF);
	}
	// The remover (1) and the tree tool (11) show no icon while no tree
	// kinds are loaded.
	EXPECT_EQ(kept, (std::vector<uint16>{ 5, 10, 9, 8, 7, 6, 4, 3, 2, 0 }));
	ASSERT_EQ(last->get_list(3).get_count(), 1u);

	// a toolbar is not kept: the last-used toolbar holding itself behind a
	// tool that loses its icon would ask itself for its icon without end
	last->update(&first);
	ASSERT_NE(last->get_icon(&first), NO_IMAGE);
	last->append(last, &first);
	// This puts an ordinary tool in front of the place where the toolbar would stand; the loop
	// below then takes its icon away.
	last->append(tool_t::general_tool[4], &first);
	last->update(&first);
	for(int n = 0; n <= TOOL_SCHEDULE_ADD; n++) {
		tool_t::general_tool[(uint32)n]->icon = NO_IMAGE;
	}
	EXPECT_EQ(last->get_icon(&first), NO_IMAGE);
	EXPECT_FALSE(last->get_list(0).is_contained(last));
	// The second company's list holds only this tool, and the window would drop it without an
	// icon.
	tool_t::general_tool[0]->icon = 100;

	// All companies share one toolbar and one window; update() swaps in the list of the company
	// given.
	last->update(&second);
	EXPECT_EQ(ids(window_of(last)->tools), (std::vector<uint16>{ 0x1000 }));
	// Clearing empties the lists of the companies as well as the tools shown, even though the
	// second company was the last one updated.
	last->clear();
	EXPECT_TRUE(last->get_list(0).empty());
	EXPECT_TRUE(last->get_tools().empty());
}


// An ordinary tool bound to ctrl-A (key code 1) stays an ordinary tool: it
// is not taken for a metatool, and without an icon it is left out. A
// negative icon number is outside the skin.
TEST_F(Menu, AToolOnCtrlAIsNoMetatoolAndNegativeIconsAreOutside)
{
	load_skins();
	log_capture_t log;
	read("general_tool[1]=-1\n"
	     "toolbar[0][0]=general_tool[1],,^A\n"
	     "toolbar[0][1]=general_tool[0],0,^A\n");
	EXPECT_TRUE(log.contains("wrong icon (")) << log.text();
	const std::vector<tool_t *> entries = list_of(tool_t::toolbar_tool[0]->get_tools());
	ASSERT_EQ(entries.size(), 2u);
	EXPECT_EQ(entries[0]->hotkey, 1);
	EXPECT_EQ(entries[0]->icon, NO_IMAGE);
	tool_t::update_toolbars();
	// Both entries carry key 1, so only the icon decides: tool 0 has one and stays, tool 1 has
	// none and goes.
	EXPECT_EQ(ids(window_of(tool_t::toolbar_tool[0])->tools), (std::vector<uint16>{ 0x1000 }));
}


TEST_F(Menu, BridgeAndTunnelEntriesExpandToTheToolsOfTheirWaytype)
{
	// Bridges and tunnels left by earlier tests would show up among the expanded tools.
	bridge_builder_t::reset();
	tunnel_builder_t::reset();
	std::vector<pak_node_t> nodes;
	for(const uint8 wt : { (uint8)road_wt, (uint8)track_wt }) {
		pak_bridge_t bridge;
		bridge.name = wt == road_wt ? "menu road bridge" : "menu rail bridge";
		bridge.fields.waytype = wt;
		// No skins are loaded in this test. The tools get their icons from these cursor images;
		// without them the window would refuse the tools.
		bridge.cursor_images = cursor_images();
		nodes.push_back(pak_bridge_node(bridge));
		pak_tunnel_t tunnel;
		tunnel.name = wt == road_wt ? "menu road tunnel" : "menu rail tunnel";
		tunnel.fields.waytype = wt;
		tunnel.cursor_images = cursor_images();
		nodes.push_back(pak_tunnel_node(tunnel));
	}
	read_nodes(pakset, std::move(nodes));
	// The number in parentheses is the waytype, 1 for road and 2 for track. Rail tunnels are asked
	// for before road tunnels, against the loading order, so the result must follow the menu
	// entries.
	read("toolbar[0][0]=bridges(1)\n"
	     "toolbar[0][1]=tunnels(2)\n"
	     "toolbar[0][2]=tunnels(1)\n");
	tool_t::update_toolbars();
	const fake_window_t *bar = window_of(tool_t::toolbar_tool[0]);
	std::vector<std::string> params;
	for(const tool_t *tool : bar->tools) {
		// A std::string must not be built from a null pointer, so a tool without a parameter shows
		// up as "?" in the comparison.
		params.push_back(tool->default_param ? tool->default_param : "?");
	}
	EXPECT_EQ(params, (std::vector<std::string>{ "menu road bridge", "menu rail tunnel", "menu road tunnel" }));
	EXPECT_EQ(ids(bar->tools), (std::vector<uint16>{ GENERAL_TOOL | TOOL_BUILD_BRIDGE, GENERAL_TOOL | TOOL_BUILD_TUNNEL,
		GENERAL_TOOL | TOOL_BUILD_TUNNEL }));
	// The registries take their tools back before the menu deletes the
	// general tools.
	exit_toolbars();
	bridge_builder_t::reset();
	tunnel_builder_t::reset();
}
