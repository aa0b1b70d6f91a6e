#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "keltool.h"
#include "keltool_dialogs.h"
#include "kelworld.h"
#include "dataobj/environment.h"
#include "gui/kelwin.h"
#include "player/kelplay.h"
#include "obj/baum.h"
#include "support/fake_window_services.h"
#include "support/nature_fixture.h"
#include "support/test_world.h"

namespace {

// A window layer that opens every dialog window it is asked for and
// remembers what is open, in order of the calls.
class DialogTools : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved_networkmode = env_t::networkmode;
		saved_server = env_t::server;
		env_t::networkmode = false;
		env_t::server = 0;
		world = std::make_unique<test_world_t>(4, 4);
		windows.on_open_dialog_window = [this](uint16 nr, player_t *player, ptrdiff_t magic, scr_coord pos) {
			calls.push_back("open " + std::to_string(nr) + " " + std::to_string(magic));
			opened.push_back({ nr, player, magic, pos });
			open[magic] = true;
			return true;
		};
		windows.on_is_window_open = [this](ptrdiff_t magic) { return open.count(magic) && open[magic]; };
		windows.on_close_window = [this](ptrdiff_t magic) {
			calls.push_back("close " + std::to_string(magic));
			open.erase(magic);
		};
		windows.on_destroy_all_windows = [this] {
			calls.push_back("close all");
			open.clear();
		};
		windows.on_show_warning_beside = [this](ptrdiff_t magic, const char *text) {
			calls.push_back("warn " + std::to_string(magic) + " " + text);
		};
	}

	void TearDown() override
	{
		world.reset();
		env_t::networkmode = saved_networkmode;
		env_t::server = saved_server;
	}

	std::unique_ptr<tool_t> dialog(int nr)
	{
		std::unique_ptr<tool_t> t(create_dialog_tool(nr));
		EXPECT_NE(t, nullptr) << nr;
		t->icon = 1;
		return t;
	}

	player_t *human() { return world->world().get_player(0); }
	player_t *public_service() { return world->world().get_player(1); }

	struct opened_t
	{
		uint16 nr;
		player_t *player;
		ptrdiff_t magic;
		scr_coord pos;
	};

	std::unique_ptr<test_world_t> world;
	fake_window_services_t windows;
	std::vector<std::string> calls;
	std::vector<opened_t> opened;
	std::map<ptrdiff_t, bool> open;

private:
	bool saved_networkmode = false;
	uint16 saved_server = 0;
};

}


// Each dialog tool opens its window under the magic the window manager
// knows it by (a company's own windows by the company's number on top), is
// shown pressed while that window is open, and closes it on exit.
TEST_F(DialogTools, EachOpensItsWindowUnderItsMagicAndClosesIt)
{
	const struct {
		int nr;
		ptrdiff_t magic;    // for company 0
		bool company;       // the magic follows the company
		scr_coord pos;
		const char *tooltip;
	} cases[] = {
		{ DIALOG_HELP, wmagic_help, false, scr_coord(-1, -1), "Help" },
		{ DIALOG_OPTIONS, wmagic_options, false, scr_coord(240, 120), "Einstellungen aendern" },
		{ DIALOG_MINIMAP, wmagic_minimap, false, scr_coord(-1, -1), "Reliefkarte" },
		{ DIALOG_LINEOVERVIEW, wmagic_line_management, true, scr_coord(-1, -1), "Line Management" },
		{ DIALOG_MESSAGES, wmagic_mailbox, false, scr_coord(-1, -1), "Mailbox" },
		{ DIALOG_FINANCES, wmagic_finances, true, scr_coord(-1, -1), "Finanzen" },
		{ DIALOG_PLAYERS, wmagic_player_list, false, scr_coord(272, 160), "Spielerliste" },
		{ DIALOG_DISPLAYOPTIONS, wmagic_display_options, false, scr_coord(-1, -1), "Helligk." },
		{ DIALOG_SOUND, wmagic_sound, false, scr_coord(-1, -1), "Sound" },
		{ DIALOG_LANGUAGE, wmagic_language, false, scr_coord(-1, -1), "Sprache" },
		{ DIALOG_PLAYERCOLOR, wmagic_player_color, false, scr_coord(-1, -1), "Farbe" },
		{ DIALOG_JUMP, wmagic_jump, false, scr_coord(-1, -1), "Jump to" },
		{ DIALOG_LOAD, wmagic_load, false, scr_coord(-1, -1), "Laden" },
		{ DIALOG_SAVE, wmagic_save, false, scr_coord(-1, -1), "Speichern" },
		{ DIALOG_LIST_HALT, wmagic_stop_list, false, scr_coord(-1, -1), "hl_title" },
		{ DIALOG_LIST_CONVOI, wmagic_convoy_list, true, scr_coord(-1, -1), "cl_title" },
		{ DIALOG_LIST_TOWN, wmagic_city_list, false, scr_coord(-1, -1), "tl_title" },
		{ DIALOG_LIST_GOODS, wmagic_goods_list, false, scr_coord(-1, -1), "gl_title" },
		{ DIALOG_LIST_FACTORY, wmagic_factory_list, false, scr_coord(-1, -1), "fl_title" },
		{ DIALOG_LIST_CURIOSITY, wmagic_attraction_list, false, scr_coord(-1, -1), "curlist_title" },
		{ DIALOG_EDIT_FACTORY, wmagic_edit_factory, false, scr_coord(-1, -1), "factorybuilder" },
		{ DIALOG_EDIT_ATTRACTION, wmagic_edit_attraction, false, scr_coord(-1, -1), "curiosity builder" },
		{ DIALOG_EDIT_HOUSE, wmagic_edit_house, false, scr_coord(-1, -1), "citybuilding builder" },
		{ DIALOG_ENLARGE_MAP, wmagic_enlarge_map, false, scr_coord(-1, -1), "enlarge map" },
		{ DIALOG_LIST_LABEL, wmagic_label_list, false, scr_coord(-1, -1), "labellist_title" },
		{ DIALOG_CLIMATES, wmagic_climates, false, scr_coord(-1, -1), "Climate Control" },
		{ DIALOG_SETTINGS, wmagic_settings, false, scr_coord(-1, -1), "Setting" },
		{ DIALOG_GAMEINFO, wmagic_server, false, scr_coord(-1, -1), "Game info" },
		{ DIALOG_THEMES, wmagic_themes, false, scr_coord(-1, -1), "Select a theme for display" },
		{ DIALOG_SCENARIO, wmagic_load, false, scr_coord(-1, -1), "Load scenario" },
		{ DIALOG_SCENARIO_INFO, wmagic_scenario_info, false, scr_coord(-1, -1), "Scenario" },
	};
	player_t *other = nullptr;
	ASSERT_EQ(world->world().init_new_player(3, 1), nullptr);
	other = world->world().get_player(3);
	for(const auto &c : cases) {
		SCOPED_TRACE(c.nr);
		open.clear();
		opened.clear();
		std::unique_ptr<tool_t> t = dialog(c.nr);
		EXPECT_STREQ(t->get_tooltip(human()), c.tooltip);
		EXPECT_FALSE(t->is_selected());
		EXPECT_FALSE(t->init(human())) << "a dialog tool never stays selected";
		ASSERT_EQ(opened.size(), 1u);
		EXPECT_EQ(opened[0].nr, c.nr);
		EXPECT_EQ(opened[0].player, human());
		EXPECT_EQ(opened[0].magic, c.magic);
		EXPECT_EQ(opened[0].pos, c.pos);
		EXPECT_TRUE(t->is_selected());

		if(c.company) {
			// Another company's window of its own.
			t->init(other);
			ASSERT_EQ(opened.size(), 2u);
			EXPECT_EQ(opened[1].magic, c.magic + 3);
			EXPECT_FALSE(t->exit(other));
			EXPECT_TRUE(t->is_selected()) << "the active company's window stays open";
		}

		EXPECT_FALSE(t->exit(human()));
		EXPECT_FALSE(t->is_selected());
	}
}


// The savegame and scenario choosers: alone they close every window first;
// on a server the open windows stay, the save window goes and a warning
// says that loading ends the session. The scenario chooser always closes
// the save window first.
TEST_F(DialogTools, LoadingClosesTheOtherWindowsOrWarnsTheServer)
{
	std::unique_ptr<tool_t> load = dialog(DIALOG_LOAD);
	std::unique_ptr<tool_t> scenario = dialog(DIALOG_SCENARIO);
	EXPECT_TRUE(load->is_init_network_save());
	EXPECT_FALSE(load->is_work_network_save()) << "a locked company is asked for its password";
	EXPECT_FALSE(dialog(DIALOG_SAVE)->is_work_network_save());
	EXPECT_FALSE(scenario->is_work_network_save());
	EXPECT_FALSE(dialog(DIALOG_SCENARIO_INFO)->is_work_network_save());
	EXPECT_TRUE(dialog(DIALOG_HELP)->is_work_network_save());

	load->init(human());
	EXPECT_EQ(calls, (std::vector<std::string>{ "close all", "open 12 12" }));

	calls.clear();
	scenario->init(human());
	EXPECT_EQ(calls, (std::vector<std::string>{ "close 13", "close all", "open 30 12" }));

	env_t::server = 1;
	const std::string warning = "warn 12 Loading a new game will end the current server session!";
	calls.clear();
	load->init(human());
	EXPECT_EQ(calls, (std::vector<std::string>{ "close 13", "open 12 12", warning }));
	calls.clear();
	scenario->init(human());
	EXPECT_EQ(calls, (std::vector<std::string>{ "close 13", "close 13", "open 30 12", warning }));
	EXPECT_TRUE(load->is_selected()) << "both choosers are the same window";

	// A chooser that did not open gets no warning beside it.
	windows.on_open_dialog_window = [](uint16, player_t *, ptrdiff_t, scr_coord) { return false; };
	open.clear();
	calls.clear();
	load->init(human());
	EXPECT_EQ(calls, (std::vector<std::string>{ "close 13" }));
}


TEST_F(DialogTools, SomeWindowsAreNotForEveryoneOrEveryGame)
{
	// The public service has no lines.
	std::unique_ptr<tool_t> lines = dialog(DIALOG_LINEOVERVIEW);
	EXPECT_EQ(lines->get_icon(public_service()), NO_IMAGE);
	EXPECT_EQ(lines->get_icon(human()), 1);
	lines->init(public_service());
	EXPECT_TRUE(opened.empty());

	// An editor's picker opens once.
	std::unique_ptr<tool_t> houses = dialog(DIALOG_EDIT_HOUSE);
	houses->init(human());
	houses->init(human());
	EXPECT_EQ(opened.size(), 1u);

	// Enlarging the map closes every window first, and not online.
	calls.clear();
	std::unique_ptr<tool_t> enlarge = dialog(DIALOG_ENLARGE_MAP);
	enlarge->init(human());
	EXPECT_EQ(calls, (std::vector<std::string>{ "close all", "open 24 185" }));

	// Online: enlarging is off everywhere, climates and settings on the
	// clients only.
	env_t::networkmode = true;
	std::unique_ptr<tool_t> settings = dialog(DIALOG_SETTINGS);
	std::unique_ptr<tool_t> climates = dialog(DIALOG_CLIMATES);
	for(int server : { 0, 1 }) {
		SCOPED_TRACE(server);
		env_t::server = (uint16)server;
		calls.clear();
		for(tool_t *t : { enlarge.get(), settings.get(), climates.get() }) {
			EXPECT_FALSE(t->is_init_network_save());
			t->init(human());
		}
		const bool client = server == 0;
		EXPECT_EQ(enlarge->get_icon(human()), NO_IMAGE);
		EXPECT_STREQ(enlarge->get_tooltip(human()), "deactivated in online mode");
		EXPECT_EQ(settings->get_icon(human()), client ? NO_IMAGE : 1);
		EXPECT_STREQ(climates->get_tooltip(human()), client ? "deactivated in online mode" : "Climate Control");
		EXPECT_EQ(calls, client ? std::vector<std::string>{}
		                        : (std::vector<std::string>{ "open 27 1", "open 26 5" }));
	}

	// Without a scripted scenario there is no scenario information.
	EXPECT_EQ(dialog(DIALOG_SCENARIO_INFO)->get_icon(human()), NO_IMAGE);
	// Without tree types there is no tree picker.
	std::unique_ptr<tool_t> trees = dialog(DIALOG_EDIT_TREE);
	EXPECT_EQ(trees->get_icon(human()), NO_IMAGE);
	opened.clear();
	trees->init(human());
	EXPECT_TRUE(opened.empty());
}


// A tree picker of a single type has nothing to choose: the button shows
// from one type on, the picker opens from two on.
TEST_F(DialogTools, TheTreePickerOpensOnlyWithTwoTreeTypes)
{
	const struct { std::vector<const char *> types; bool icon, opens; } cases[] = {
		{ {}, false, false },
		{ { "Oak" }, true, false },
		{ { "Oak", "Ash" }, true, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.types.size());
		clear_nature_registries();
		std::vector<pak_node_t> nodes;
		for(const char *name : c.types) {
			pak_tree_t t;
			t.name = name;
			t.images = { { pixel_image(0x1234) }, { pixel_image(0x1235) }, { pixel_image(0x1236) },
				{ pixel_image(0x1237) }, { pixel_image(0x1238) } };
			nodes.push_back(pak_tree_node(t));
		}
		if(!nodes.empty()) {
			read_nodes(std::move(nodes));
		}
		ASSERT_TRUE(baum_t::successfully_loaded());
		std::unique_ptr<tool_t> trees = dialog(DIALOG_EDIT_TREE);
		EXPECT_EQ(trees->get_icon(human()) != NO_IMAGE, c.icon);
		opened.clear();
		open.clear();
		trees->init(human());
		EXPECT_EQ(!opened.empty(), c.opens);
	}
	clear_nature_registries();
}
