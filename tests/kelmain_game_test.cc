// The running game on the demo pakset, driven as a player drives it: the
// program's start-up, the start dialogues answered, clicks on the menu bar,
// the palettes and the map.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "display/kelgraph.h"
#include "display/viewport.h"
#include "dataobj/translator.h"
#include "gui/kelwin.h"
#include "gui/tool_selector.h"
#include "kelmenu.h"
#include "kelsys_s2.h"
#include "kelplan.h"
#include "kelticker.h"
#include "keltool.h"
#include "keltool_way.h"
#include "kelversion.h"
#include "kelworld.h"
#include "obj/zeiger.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/bmp_file.h"
#include "support/game_harness.h"
#include "support/run_program.h"

namespace {

class GameTest : public game_harness_t
{
protected:
	// The first way-building tool of an open palette for this waytype.
	static tool_t *way_tool(const toolbar_t *bar, waytype_t wt)
	{
		const tool_selector_t *sel = dynamic_cast<const tool_selector_t *>(bar->get_tool_selector());
		if(!sel) {
			return nullptr;
		}
		for(const tool_selector_t::tool_data_t &data : sel->get_tools()) {
			if(dynamic_cast<tool_build_way_t *>(data.tool) && data.tool->get_waytype() == wt) {
				return data.tool;
			}
		}
		return nullptr;
	}

	// Chooses a tool as a player does: the menu bar's entry opens the
	// palette, a click on the icon selects it. Null when that failed.
	tool_t *choose(const char *palette_title, waytype_t wt)
	{
		toolbar_t *bar = palette(palette_title);
		EXPECT_NE(bar, nullptr) << palette_title;
		if(!bar) {
			return nullptr;
		}
		open_palette(bar);
		tool_t *tool = way_tool(bar, wt);
		EXPECT_NE(tool, nullptr);
		const scr_coord icon = tool ? tool_icon_pos(bar, tool) : scr_coord(-1, -1);
		EXPECT_GE(icon.x, 0) << "the palette " << palette_title << " is not open";
		if(icon.x < 0) {
			return nullptr;
		}
		click_at(icon);
		step_frames(2);
		EXPECT_EQ(world()->get_tool(world()->get_active_player_nr()), tool);
		return world()->get_tool(world()->get_active_player_nr()) == tool ? tool : nullptr;
	}

	// A straight run of `length` squares eastwards of flat, empty grass, in
	// sight; its first square.
	koord grass_run(int length) const
	{
		const koord size = world()->get_size();
		for(sint16 y = 2; y < size.y - 2; y++) {
			for(sint16 x = 2; x + length < size.x - 2; x++) {
				bool fits = true;
				for(int i = 0; i < length && fits; i++) {
					const grund_t *gr = world()->lookup(surface(koord((sint16)(x + i), y)));
					fits = gr && gr->get_typ() == grund_t::boden && gr->get_grund_hang() == 0 && gr->obj_count() == 0
						&& !gr->get_halt().is_bound();
				}
				if(fits) {
					return koord(x, y);
				}
			}
		}
		return koord::invalid;
	}

	// Nothing over the map and nothing moving: the world paused, no windows
	// but the menu bar, no ticker.
	void quiet_view()
	{
		world()->set_pause(true);
		destroy_all_win(false);
		ticker::clear_ticker();
	}

	sint64 money() const { return world()->get_active_player()->get_finance()->get_account_balance(); }
};


// A way built from a palette with two clicks on grass: the way lies on the
// map from the first tile to the second, its cost is booked, and the tile
// marker followed the pointer.
TEST_F(GameTest, AWayToolBuildsWithTwoClicks)
{
	in_own_process([&] {
		struct way_case_t
		{
			const char *palette;
			waytype_t wt;
			const char *picture;
		};
		for(const way_case_t &c : { way_case_t{ "Road tools", road_wt, "game_road_by_clicks.bmp" },
		                            way_case_t{ "Rail tools", track_wt, "game_track_by_clicks.bmp" } }) {
			SCOPED_TRACE(c.palette);
			ASSERT_TRUE(start());
			ASSERT_NE(world()->get_zeiger(), nullptr) << "the world has no tile marker";
			const koord from = grass_run(5);
			ASSERT_NE(from, koord::invalid);
			const koord to = from + koord(4, 0);
			look_at(from + koord(2, 0));

			tool_t *tool = choose(c.palette, c.wt);
			ASSERT_NE(tool, nullptr);
			zeiger_t *cursor = world()->get_zeiger();
			EXPECT_EQ(cursor->get_image(), tool->cursor) << "the marker shows the tool's cursor";

			const sint64 before = money();
			move_to(surface(from));
			step_frames(1);
			EXPECT_EQ(cursor->get_pos(), surface(from)) << "the marker follows the pointer";
			click_at(surface(from));
			step_frames(2);
			move_to(surface(to));
			step_frames(1);
			EXPECT_EQ(cursor->get_pos(), surface(to));
			click_at(surface(to));
			step_frames(3);

			for(sint16 i = 0; i <= 4; i++) {
				const grund_t *gr = world()->lookup(surface(from + koord(i, 0)));
				ASSERT_NE(gr, nullptr);
				EXPECT_NE(gr->get_weg(c.wt), nullptr) << "no way on square " << i;
			}
			EXPECT_LT(money(), before) << "the way was not paid for";
			EXPECT_TRUE(message_texts().empty()) << message_texts().front();
			EXPECT_FALSE(screenshot(c.picture).empty());
			stop();
		}
	});
}


// The first square in sight of the map whose surface passes the test.
template<class T> koord find_square(const karte_t *world, T test)
{
	const koord size = world->get_size();
	for(sint16 y = 2; y < size.y - 2; y++) {
		for(sint16 x = 2; x < size.x - 2; x++) {
			const planquadrat_t *square = world->access(koord(x, y));
			if(square && square->get_kartenboden() && test(square->get_kartenboden())) {
				return koord(x, y);
			}
		}
	}
	return koord::invalid;
}


// A track may not start on the track of another company: the click is
// refused with the owner's text in a window at the pointer. A start in the
// water is refused without a word.
TEST_F(GameTest, ARefusedClickShowsItsText)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		const koord from = grass_run(4);
		const koord water = find_square(world(), [](const grund_t *gr) { return gr->is_water(); });
		ASSERT_NE(from, koord::invalid);
		ASSERT_NE(water, koord::invalid) << "the map has no water";

		look_at(from);
		tool_t *tool = choose("Rail tools", track_wt);
		ASSERT_NE(tool, nullptr);
		// another company's track, built as its own player would
		ASSERT_EQ(world()->init_new_player(2, 1 /* a human company */), nullptr);
		player_t *other = world()->get_player(2);
		ASSERT_NE(other, nullptr);
		ASSERT_EQ(tool->work(other, surface(from)), nullptr);
		ASSERT_EQ(tool->work(other, surface(from + koord(3, 0))), nullptr);
		const weg_t *track = world()->lookup(surface(from))->get_weg(track_wt);
		ASSERT_NE(track, nullptr);
		ASSERT_EQ(track->get_owner_nr(), other->get_player_nr());

		const sint64 before = money();
		const scr_coord pointer = screen_pos(surface(from + koord(1, 0)));
		click_at(pointer);
		step_frames(2);
		const std::vector<std::string> texts = message_texts();
		ASSERT_EQ(texts.size(), 1u);
		EXPECT_EQ(texts[0], translator::translate("Der Besitzer erlaubt das Entfernen nicht"));
		const gui_frame_t *news = win_get_top();
		const scr_coord at = win_get_pos(news);
		EXPECT_LE(at.x, pointer.x);
		EXPECT_GE(at.x + news->get_windowsize().w, pointer.x) << "the text is not at the pointer";
		EXPECT_LT(at.y, pointer.y);
		EXPECT_EQ(money(), before);
		// Escape closes it.
		key(SDLK_ESCAPE);
		step_frames(1);
		EXPECT_TRUE(message_texts().empty());

		look_at(water);
		click_at(surface(water));
		step_frames(2);
		EXPECT_TRUE(message_texts().empty());
		EXPECT_EQ(world()->lookup(surface(water))->get_weg(track_wt), nullptr);
		EXPECT_EQ(money(), before);
	});
}


// The world-view part of a screenshot as 0xRRGGBB pixels: the menu bar and
// the status line below show the time, which goes on.
std::vector<uint32> view_pixels(const std::string &bmp, int &width)
{
	int h = 0;
	const std::vector<uint32> all = read_bmp(bmp, width, h);
	std::vector<uint32> px;
	for(int y = env_t::iconsize.h; y < h - 32; y++) {
		px.insert(px.end(), all.begin() + y * width, all.begin() + (y + 1) * width);
	}
	return px;
}


// A world saved and loaded again with -load looks as it did.
TEST_F(GameTest, ASavedWorldReloadsAsItWas)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		const koord centre(32, 32);
		quiet_view();
		look_at(centre);
		const std::string before = screenshot("game_before_save.bmp");
		ASSERT_FALSE(before.empty());
		ASSERT_EQ(chdir(user_dir().c_str()), 0);
		ASSERT_TRUE(world()->save("save/kept.sve", loadsave_t::save_mode, KEL_SAVEGAME_VER_STR, true));
		stop();

		options_t reload;
		reload.args = { "-load", "kept.sve" };
		ASSERT_TRUE(start(reload));
		EXPECT_TRUE(world()->get_load_error().empty()) << world()->get_load_error();
		ASSERT_NE(world()->get_zeiger(), nullptr) << "the loaded world has no tile marker";
		quiet_view();
		look_at(centre);
		const std::string after = screenshot("game_after_load.bmp");
		ASSERT_FALSE(after.empty());

		int wa = 0, wb = 0;
		const std::vector<uint32> pa = view_pixels(before, wa), pb = view_pixels(after, wb);
		ASSERT_EQ(wa, wb);
		ASSERT_EQ(pa.size(), pb.size());
		ASSERT_FALSE(pa.empty());
		size_t differ = 0;
		for(size_t i = 0; i < pa.size(); i++) {
			differ += pa[i] != pb[i];
		}
		EXPECT_EQ(differ, 0u) << "of " << pa.size() << " pixels";
	});
}


// A loaded game run to a date ends its process as a new game does: the
// program's exit leaves the map's squares and the silent audio output it
// opened to the end of the process, but still takes the rest of the world
// apart, writes the settings and closes the log with its last line.
TEST_F(GameTest, ALoadedGameEndsItsProcessCleanly)
{
	in_own_process([&] {
		ASSERT_TRUE(start(world_with_towns()));
		ASSERT_EQ(chdir(user_dir().c_str()), 0);
		ASSERT_TRUE(world()->save("save/ends.sve", loadsave_t::binary, KEL_SAVEGAME_VER_STR, true));
		stop();
		ASSERT_EQ(std::remove((user_dir() + "settings.xml").c_str()), 0);

		const std::string suffix = "/.local/share/kelvadore/";
		const std::string home = user_dir().substr(0, user_dir().size() - suffix.size());
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		// Every world is past its first year's first month: one pass of the
		// loop, then the exit.
		const program_run_t r = run_program(kelvadore_path(),
			{ "-objects", "pak.demo/", "-load", "ends.sve", "-until", "1.1", "-debug", "3" }, home, home);
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.err.find("Could not load"), std::string::npos) << r.err;
		EXPECT_EQ(r.err.find("FATAL"), std::string::npos) << r.err;
		EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
		for(const char *line : { "audio through 'dummy'", "World finished ...", "towns destroyed", "factories destroyed", "world destroyed",
				 "stop logging, closing log file" }) {
			EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
		}
		// The log is closed last, after the teardown.
		EXPECT_LT(r.err.rfind("world destroyed"), r.err.rfind("stop logging, closing log file"));
		EXPECT_TRUE(std::ifstream(user_dir() + "settings.xml").good());
	});
}


// A game that cannot be loaded is told: a line on the console and a window
// in the game, which goes on with the default world.
TEST_F(GameTest, AGameThatCannotBeLoadedIsTold)
{
	in_own_process([&] {
		struct load_case_t
		{
			const char *name;
			bool exists;
			std::string content;
			const char *shown;  // the English text the player reads; null: any
		};
		// a game of this program, cut short
		ASSERT_TRUE(start());
		ASSERT_EQ(chdir(user_dir().c_str()), 0);
		ASSERT_TRUE(world()->save("save/whole.sve", loadsave_t::binary, KEL_SAVEGAME_VER_STR, true));
		stop();
		const std::string whole = temp_dir_t::read(user_dir() + "save/whole.sve");
		ASSERT_GT(whole.size(), 1000u);
		const std::string cut = whole.substr(0, whole.size() / 2);
		const load_case_t cases[] = {
			{ "missing.sve", false, "", "Could not load\nthe saved game.\n" },
			{ "notes.sve", true, "these are notes, not a game\n", "This file is not a saved game\nof this program or version.\n" },
			{ "cut.sve", true, cut, nullptr },
		};
		for(const load_case_t &c : cases) {
			SCOPED_TRACE(c.name);
			if(c.exists) {
				std::ofstream(user_dir() + "save/" + c.name, std::ios::binary) << c.content;
			}
			options_t options;
			options.args = { "-load", c.name };
			options.new_map = false;
			testing::internal::CaptureStderr();
			const bool started = start(options);
			const std::string err = testing::internal::GetCapturedStderr();
			ASSERT_TRUE(started);
			EXPECT_NE(err.find(std::string("Could not load save/") + c.name + ": "), std::string::npos) << err;
			EXPECT_FALSE(world()->get_load_error().empty());
			const std::vector<std::string> texts = message_texts();
			ASSERT_EQ(texts.size(), 1u);
			EXPECT_FALSE(texts[0].empty());
			if(c.shown) {
				EXPECT_EQ(texts[0], c.shown);
			}
			// the default world runs
			EXPECT_NE(world()->get_size().x, 0);
			stop();
		}
	});
}


std::vector<std::pair<std::string, std::string>> message_boxes;

void record_message_box(const char *title, const char *text)
{
	message_boxes.emplace_back(title ? title : "", text ? text : "");
}


// A start without its pakset ends with exit code 1, says where it looked on
// the console, and shows the same in a message box of the platform for a
// player who started the game from a desktop; a sound start shows none.
TEST_F(GameTest, AMissingPaksetIsShownInAMessageBoxAndEndsWithOne)
{
	in_own_process([&] {
		const dr_message_box_hook_t before = dr_set_message_box_hook(&record_message_box);
		ASSERT_TRUE(start());
		stop();
		EXPECT_TRUE(message_boxes.empty()) << message_boxes.front().second;

		std::vector<std::string> args = { kelvadore_path(), "-objects", "nosuchpak/", "-screensize", "320x240" };
		std::vector<char *> argv;
		for(std::string &a : args) {
			argv.push_back(a.data());
		}
		argv.push_back(nullptr);
		testing::internal::CaptureStderr();
		const int exit_code = kelv_main((int)args.size(), argv.data());
		const std::string console = testing::internal::GetCapturedStderr();
		dr_set_message_box_hook(before);

		EXPECT_EQ(exit_code, 1);
		const std::string where = std::string("No pakset in ") + env_t::program_dir + "nosuchpak/";
		for(const std::string &told : { console, message_boxes.empty() ? std::string() : message_boxes[0].second }) {
			EXPECT_NE(told.find("*** No pak set found ***"), std::string::npos) << told;
			EXPECT_NE(told.find(where), std::string::npos) << told;
		}
		ASSERT_EQ(message_boxes.size(), 1u);
		EXPECT_EQ(message_boxes[0].first, "Kelvadore");
	});
}

} // namespace


// The default world of the start-up is wooded and has boulders: both stand
// on plain land, never on water or ways.
TEST_F(GameTest, ANewWorldHasTreesAndGroundObjectsOnPlainLand)
{
	in_own_process([&] {
		options_t wooded;
		wooded.nature = true;
		ASSERT_TRUE(start(wooded));
		const koord size = world()->get_size();
		uint32 trees = 0, boulders = 0;
		for(sint16 y = 0; y < size.y; y++) {
			for(sint16 x = 0; x < size.x; x++) {
				const grund_t *gr = world()->access(koord(x, y))->get_kartenboden();
				for(uint8 i = 0; i < gr->obj_count(); i++) {
					const obj_t::typ t = gr->obj_bei(i)->get_typ();
					if(t == obj_t::baum || t == obj_t::groundobj) {
						(t == obj_t::baum ? trees : boulders)++;
						EXPECT_EQ(gr->get_typ(), grund_t::boden) << koord(x, y).get_str();
						EXPECT_FALSE(gr->hat_wege()) << koord(x, y).get_str();
					}
				}
			}
		}
		EXPECT_GT(trees, 0u);
		EXPECT_GT(boulders, 0u);
	});
}
