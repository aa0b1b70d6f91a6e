// The demo scenario in the running program: chosen from the start banner's
// "Load scenario", its information window, its rules, winning it, and the
// finances windows showing the result; scenarios of the tests' own in the
// user's addons folder: a hostile one, and one whose descriptor lists are
// held against the depot window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include <SDL.h>

#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "gui/loadsave_frame.h"
#include "script/script.h"
#include "boden/grund.h"
#include "gui/banner.h"
#include "gui/depot_frame.h"
#include "gui/gui_theme.h"
#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/wege/weg.h"
#include "descriptor/building_desc.h"
#include "keldepot.h"
#include "keltool_station.h"
#include "dataobj/translator.h"
#include "utils/kelstring.h"
#include "support/grass_band.h"
#include "gui/tool_selector.h"
#include "gui/welt.h"
#include "keltool_way.h"
#include "gui/kelwin.h"
#include "gui/money_frame.h"
#include "gui/scenario_frame.h"
#include "gui/scenario_info.h"
#include "ifc/window_services.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/scenario_game_harness.h"
#include "support/script_eval.h"
#include "boden/wege/weg.h"
#include "player/finance.h"
#include "utils/kelstring.h"

namespace {

// Plays scripted scenarios through the running game's own windows and checks the outcome from both
// sides, the game's objects and the script's variables. Each case runs inside in_own_process,
// starts a world, loads a scenario through a chooser, and then alternates input with step_frames,
// because clicks, script calls and windows need frames to take effect. The helpers work in
// sequence on the one current world: grass_run finds a site by asking the loaded scenario's rules,
// choose_road_tool makes the road tool active, and draw_road then clicks the site. The script
// helpers read the scenario's main VM directly, so a variable can be compared with what a window
// shows.
class ScenarioGameTest : public scenario_game_harness_t
{
protected:
	static std::string label(const gui_label_t &l) { return l.get_text_pointer() ? l.get_text_pointer() : ""; }

	// The text an expression gives on the scenario's main VM, or its error.
	static std::string script_text(scenario_t *scen, const std::string &expr)
	{
		HSQUIRRELVM vm = scen->get_script()->get_vm();
		// Running the code first defines attempt_text in the root table, then returns the value of
		// expr. An expression that may throw can be wrapped as attempt_text(@() call): null comes
		// back as "null", and an exception as a text starting with "! ", instead of failing the
		// whole call.
		const std::string code = "function attempt_text(f) { try { local r = f(); return r == null ? \"null\" : r.tostring() } catch(e) { return \"! \" + e } }\n"
		                         "return " + expr + ";";
		// This stays the result when compiling fails, when the call fails, or when the expression
		// gives something other than a string, since sq_getstring does not convert numbers.
		std::string r = "<failed>";
		if(SQ_SUCCEEDED(sq_compilebuffer(vm, code.data(), (SQInteger)code.size(), "expr", SQTrue))) {
			// The root table is the call's "this" and the single argument counted below; the
			// function definition in the compiled code lands in it.
			sq_pushroottable(vm);
			if(SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQTrue, SQTrue, 100000))) {
				const SQChar *t = nullptr;
				if(SQ_SUCCEEDED(sq_getstring(vm, -1, &t)) && t) {
					// Copied while the value is still on the stack, because the characters belong
					// to the VM.
					r = t;
				}
				// Two pops keep the VM's stack level as it was: this one takes the returned value,
				// the one below takes the compiled closure, which the call leaves in place whether
				// it succeeds or not.
				sq_poptop(vm);
			}
			sq_poptop(vm);
		}
		return r;
	}

	static SQInteger script_int(scenario_t *scen, const std::string &expr)
	{
		// The leading :: is needed: inside the class the bare name finds this member, which takes
		// a scenario, and hides the free function that takes the script.
		return ::script_int(scen->get_script(), expr);
	}

	// The road tool chosen from its palette as a player does; null when
	// that failed.
	tool_t *choose_road_tool()
	{
		toolbar_t *bar = palette("Road tools");
		// A missing palette and a selector of another type both end as null here, so the one check
		// below covers both.
		const tool_selector_t *sel = bar ? dynamic_cast<const tool_selector_t *>(bar->get_tool_selector()) : nullptr;
		if(!sel) {
			ADD_FAILURE() << "no road palette";
			return nullptr;
		}
		open_palette(bar);
		for(const tool_selector_t::tool_data_t &data : sel->get_tools()) {
			if(dynamic_cast<tool_build_way_t *>(data.tool) && data.tool->get_waytype() == road_wt) {
				click_at(tool_icon_pos(bar, data.tool));
				step_frames(2);
				// The click counts only if the active player now holds this very tool; a click
				// that missed or was refused gives null.
				return world()->get_tool(world()->get_active_player_nr()) == data.tool ? data.tool : nullptr;
			}
		}
		return nullptr;
	}

	// A run of three squares of flat, empty grass eastwards, all inside or
	// all outside the scenario's area rules for company 0's road tool.
	koord grass_run(bool refused) const
	{
		scenario_t *scen = world()->get_scenario();
		player_t *first = world()->get_player(0);
		const koord size = world()->get_size();
		for(sint16 y = 2; y < size.y - 2; y++) {
			// The bound keeps the whole run off the map's edge. With a width of 64, x ends at 59,
			// so the last square of the run is at 61, two short of the final column 63; y likewise
			// stays within 2 to 61.
			for(sint16 x = 2; x + 4 < size.x; x++) {
				bool fits = true;
				for(sint16 i = 0; i < 3 && fits; i++) {
					const koord3d pos = surface(koord((sint16)(x + i), y));
					const grund_t *gr = world()->lookup(pos);
					// is_work_allowed_here gives a refusal text or null, and that outcome must
					// equal the wanted one on all three squares. A run that crosses the edge of a
					// forbidden area therefore fits neither search.
					fits = gr && gr->get_typ() == grund_t::boden && gr->get_grund_hang() == 0 && gr->obj_count() == 0 &&
					       (scen->is_work_allowed_here(first, TOOL_BUILD_WAY | GENERAL_TOOL, road_wt, pos) != nullptr) == refused;
				}
				if(fits) {
					return koord(x, y);
				}
			}
		}
		return koord::invalid;
	}

	// Draws a road with two clicks; whether its first square has a road.
	bool draw_road(koord from)
	{
		// The view is aimed at the middle of the three squares and given a frame before either end
		// is clicked, since click positions depend on where the view stands.
		look_at(from + koord(1, 0));
		step_frames(1);
		click_at(surface(from));
		step_frames(2);
		click_at(surface(from + koord(2, 0)));
		step_frames(3);
		const grund_t *gr = world()->lookup(surface(from));
		// Only the first square is examined, and a missing ground counts as no road, so the same
		// call serves for a refused and a successful attempt.
		return gr && gr->get_weg(road_wt) != nullptr;
	}
};

} // namespace


// Follows the demo scenario from the banner to its result. The rules are tested before any month
// passes, as winning changes the scenario's state, and both finance windows are read only after
// the result is in.
TEST_F(ScenarioGameTest, TheDemoScenarioIsChosenFromTheBannerAndWonAfterTwoMonths)
{
	in_own_process([&] {
		options_t o;
		o.seed = 7;
		ASSERT_TRUE(start(o));
		// A second company has to exist beside company 0, so that the losing side of the result, a
		// completion of -1 and the text "Scenario lost!", can be seen at the end.
		ASSERT_EQ(world()->init_new_player(2, 1), nullptr);
		destroy_all_win(true);
		banner_t *banner = new banner_t();
		answer_dialogue(banner, wmagic_none, &banner->get_load_scenario_button());
		step_frames(1);
		ASSERT_TRUE(choose("demo"));

		scenario_t *scen = world()->get_scenario();
		ASSERT_NE(scen, nullptr);
		ASSERT_EQ(scen->get_what_scenario(), scenario_t::SCRIPTED) << log_text();
		scenario_info_t *info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		ASSERT_NE(info, nullptr) << "the information window opens after the start";
		EXPECT_EQ(info->get_active_tab(), 0);
		step_frames(2);
		EXPECT_FALSE(screenshot("game_scenario_info.bmp").empty());

		player_t *first = world()->get_player(0);
		EXPECT_FALSE(scen->is_tool_allowed(first, TOOL_FOREST | GENERAL_TOOL, -1));
		EXPECT_STREQ(scen->is_work_allowed_here(first, TOOL_BUILD_WAY | GENERAL_TOOL, road_wt, surface(koord(45, 45))),
		             "No roads in the park!");

		// The road tool is refused inside the park with the rule's text at
		// the pointer, and builds outside.
		const koord inside = grass_run(true);
		const koord outside = grass_run(false);
		ASSERT_NE(inside, koord::invalid) << "no grass in the park";
		ASSERT_NE(outside, koord::invalid);
		destroy_all_win(false);
		world()->set_pause(false);
		ASSERT_NE(choose_road_tool(), nullptr);
		EXPECT_FALSE(draw_road(inside));
		const std::vector<std::string> texts = message_texts();
		ASSERT_FALSE(texts.empty()) << "no refusal shown";
		EXPECT_EQ(texts.back(), "No roads in the park!");
		key(SDLK_ESCAPE);
		step_frames(1);
		EXPECT_TRUE(draw_road(outside));

		// Two months on: company 0 has won, every other company has lost.
		// (A month's call that finds the thread busy waits in its queue, where
		// equal calls merge; each month is given its frames.)
		for(int frames = 0; frames < 40 && script_int(scen, "months") < 2; frames++) {
			// A month is started at frames 0, 10, 20 and 30 at most. The loop condition is read
			// before each frame, so no further month begins once the script has counted two.
			if(frames % 10 == 0) {
				world()->new_month();
			}
			step_frames(1);
		}
		EXPECT_EQ(script_int(scen, "months"), 2);
		step_frames(2);
		// Bit n of the mask stands for company n, so 0x0001 is company 0 alone.
		EXPECT_EQ(scen->get_won_mask(), 0x0001);
		EXPECT_EQ(scen->get_completion(2), -1);
		// Fetched again, because the earlier pointer belongs to a window closed by destroy_all_win
		// above.
		info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		ASSERT_NE(info, nullptr) << "the result opens the window again";
		EXPECT_EQ(info->get_active_tab(), 3) << "the result is shown";

		window_services().open_finance_window(first);
		step_frames(2);
		money_frame_t *fin = dynamic_cast<money_frame_t *>(window(wmagic_finances));
		ASSERT_NE(fin, nullptr);
		EXPECT_TRUE(fin->shows_scenario_line());
		EXPECT_EQ(label(fin->get_scenario_line()), "Demo scenario: keep going for two months");
		EXPECT_EQ(label(fin->get_warning()), "Scenario complete: 100%");
		window_services().open_finance_window(world()->get_player(2));
		step_frames(2);
		// Finance windows are told apart by the company's number added to the base id: company 0
		// has the plain id, company 2 the id plus 2.
		money_frame_t *loser = dynamic_cast<money_frame_t *>(window((ptrdiff_t)wmagic_finances + 2));
		ASSERT_NE(loser, nullptr);
		EXPECT_EQ(label(loser->get_warning()), "Scenario lost!");
		EXPECT_FALSE(screenshot("game_scenario_won.bmp").empty());
	});
}


// Saves a scenario in progress, stops the game, and loads the file into a newly started one. What
// is compared afterwards comes from three places: the script's own variables, the lost mask, and
// the rules text.
TEST_F(ScenarioGameTest, ARunningScenarioIsSavedAndLoadedWithTheDiskAndFolderButtons)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		scenario_t *scen = start_from_banner("demo");
		ASSERT_NE(scen, nullptr);
		world()->new_month();
		step_frames(2);
		// Marks company 2 as having lost, bit 2 being 0x0004, with no winner. It gives the save a
		// result that differs from a fresh scenario's, which the loaded mask is held against.
		scen->update_won_lost(0, 0x0004);
		destroy_all_win(false);
		step_frames(1);

		ASSERT_TRUE(press_menu_bar_tool(tool_t::dialog_tool[DIALOG_SAVE]));
		for(const char c : std::string("scen")) {
			key(c);
		}
		step_frames(1);
		key(SDLK_RETURN);
		step_frames(2);
		const std::string saved = user_dir() + "save/scen.sve";
		ASSERT_TRUE(std::filesystem::exists(saved));
		EXPECT_EQ(script_int(scen, "saves"), 1);
		// Taken as a copy, since neither the scenario nor its script may be used once stop() has
		// ended this world.
		const std::string rules = scen->get_forbidden_text();
		stop();

		ASSERT_TRUE(start());
		destroy_all_win(false);
		step_frames(1);
		ASSERT_TRUE(press_menu_bar_tool(tool_t::dialog_tool[DIALOG_LOAD]));
		loadsave_frame_t *load = dynamic_cast<loadsave_frame_t *>(window(wmagic_load));
		ASSERT_NE(load, nullptr);
		bool clicked = false;
		for(const savegame_frame_t::dir_entry_t &row : load->get_rows()) {
			if(row.kind == savegame_frame_t::dir_entry_t::ROW_FILE && std::string(row.file_button->get_text()) == "scen") {
				// The button's position comes without the offset of the pane that holds the rows,
				// so the pane's own position is added on both axes before clicking.
				const scr_coord in_pane = component_pos(load, *row.file_button);
				const scr_coord pane = load->get_file_pane().get_pos();
				click_at(scr_coord((sint16)(in_pane.x + pane.x), (sint16)(in_pane.y + pane.y)));
				clicked = true;
				// Leaves the loop right after the click, which can load the game and close the
				// window whose rows are being walked.
				break;
			}
		}
		ASSERT_TRUE(clicked);
		step_frames(2);
		EXPECT_TRUE(world()->get_load_error().empty()) << world()->get_load_error();
		scenario_t *loaded = world()->get_scenario();
		ASSERT_EQ(loaded->get_what_scenario(), scenario_t::SCRIPTED) << log_text();
		ASSERT_NE(loaded->get_script(), nullptr);
		EXPECT_FALSE(loaded->is_load_failed());
		// The month counted before saving is kept and not counted again, while a resume count of 1
		// shows that the script was told once that it was loaded.
		EXPECT_EQ(script_int(loaded, "months"), 1);
		EXPECT_EQ(script_int(loaded, "saves"), 1);
		EXPECT_EQ(script_int(loaded, "resumes"), 1);
		EXPECT_EQ(loaded->get_lost_mask(), 0x0004);
		EXPECT_EQ(loaded->get_forbidden_text(), rules);
		EXPECT_FALSE(loaded->is_tool_allowed(world()->get_player(0), TOOL_FOREST | GENERAL_TOOL, -1));
		loaded->update_scenario_texts();
		EXPECT_STREQ(loaded->description_text.get_text(), "Demo scenario: keep going for two months");
	});
}

TEST_F(ScenarioGameTest, AHostileScenarioShowsItsErrorAndTheGameRunsAndSaves)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		// Each call of is_scenario_completed asks for an array of 1 << 25 = 33554432 elements and
		// keeps it in a global list, so it cannot be released; the endless loop behind it is
		// reached only if the allocation succeeds. The error expected below is the memory one.
		install_scenario("hostile", "function get_map_file() { return \"<attach>\" }\n"
		                            "keep <- []\n"
		                            "function is_scenario_completed(pl) { keep.append(array(1 << 25)); while(true) {} }\n");
		scenario_t *scen = start_from_banner("hostile");
		ASSERT_NE(scen, nullptr) << "the chooser lists the addons folder";
		const uint32 before = world()->get_ticks();
		step_frames(20);
		ASSERT_NE(scen->get_error_text(), nullptr);
		// The window is closed and opened anew so that its tabs are made with the error already
		// present.
		destroy_win(wmagic_scenario_info);
		scenario_info_t::open(nullptr);
		step_frames(1);
		scenario_info_t *info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		ASSERT_NE(info, nullptr);
		EXPECT_EQ(info->get_tab_count(), 7u) << "the error log tab is there";
		EXPECT_NE(std::string(scen->get_error_text()).find("out of memory"), std::string::npos)
			<< scen->get_error_text();
		world()->set_pause(false);
		step_frames(20);
		// Time measured from before the script's failure must have moved on: the world still runs
		// although its scenario has stopped with an error.
		EXPECT_GT(world()->get_ticks(), before);
		EXPECT_TRUE(world()->save((user_dir() + "save/hostile.sve").c_str(), 0, env_t::savegame_version_str, true));
	});
}

// Reaches the same chooser by the button in the new world window and checks that the scenario
// arrives complete, with its information window and its rules.
TEST_F(ScenarioGameTest, TheNewWorldWindowsLoadScenarioStartsTheDemoToo)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		welt_gui_t *new_world = open_new_world_window();
		click_at(component_pos(new_world, new_world->get_load_scenario_button()));
		step_frames(2);
		ASSERT_TRUE(choose("demo"));
		scenario_t *scen = world()->get_scenario();
		ASSERT_EQ(scen->get_what_scenario(), scenario_t::SCRIPTED) << log_text();
		scenario_info_t *info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		ASSERT_NE(info, nullptr);
		EXPECT_EQ(info->get_active_tab(), 0);
		EXPECT_FALSE(scen->is_tool_allowed(world()->get_player(0), TOOL_FOREST | GENERAL_TOOL, -1));
	});
}


// A scenario lists the road vehicles and the passenger stops through the
// descriptor classes into its information text; the running game's road
// depot offers the same vehicles, in the same order within each of its
// lists, at the same prices and capacities, and the road palette the same
// passenger stops.
TEST_F(ScenarioGameTest, AScenariosVehicleListAgreesWithTheRoadDepotWindow)
{
	in_own_process([&] {
		ASSERT_TRUE(start(world_with_towns()));
		install_scenario("desclist",
			"function get_map_file() { return \"<attach>\" }\n"
			"function get_api_version() { return \"*\" }\n"
			"function get_short_description(pl) { return \"Road vehicles and stops\" }\n"
			"function get_info_text(pl)\n"
			"{\n"
			"	local s = \"\"\n"
			"	foreach(v in vehicle_desc_x.get_available_vehicles(wt_road)) {\n"
			"		s += \"vehicle \" + v.get_name() + \" / \" + v.get_capacity() + \" / \" + v.get_cost() + \"<br>\"\n"
			"	}\n"
			"	foreach(b in building_desc_x.get_available_stations(building_desc_x.station, wt_road, good_desc_x.passenger)) {\n"
			"		s += \"stop \" + b.get_name() + \"<br>\"\n"
			"	}\n"
			"	return s\n"
			"}\n"
			"function is_scenario_completed(pl) { return 0 }\n");
		scenario_t *scen = start_from_banner("desclist");
		ASSERT_NE(scen, nullptr);
		scenario_info_t *info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		ASSERT_NE(info, nullptr);
		step_frames(2);
		ASSERT_EQ(scen->get_error_text(), nullptr) << scen->get_error_text();

		struct listed_t { std::string name; int capacity; sint64 price; };
		std::vector<listed_t> vehicles;
		std::set<std::string> stops;
		for(const std::string &line : shown_lines(info->get_view(0))) {
			if(line.rfind("vehicle ", 0) == 0) {
				// The first and the last separator split the line. In "vehicle Bus / 30 / 5000"
				// they stand at 11 and 16: the name is the 3 characters from 8, the capacity the 2
				// from 14, and the price all from 19.
				const size_t a = line.find(" / "), b = line.rfind(" / ");
				ASSERT_TRUE(a != std::string::npos && b > a) << line;
				vehicles.push_back({ line.substr(8, a - 8), std::stoi(line.substr(a + 3, b - a - 3)),
					std::stoll(line.substr(b + 3)) });
			}
			else if(line.rfind("stop ", 0) == 0) {
				stops.insert(line.substr(5));
			}
			else {
				// Only blank lines may remain, such as one after the last line break; other text
				// would mean that the script's output was not understood.
				EXPECT_TRUE(line.empty()) << line;
			}
		}
		ASSERT_FALSE(vehicles.empty()) << "the information window lists no vehicle";

		// The road depot of that game and its window, on top.
		destroy_all_win(false);
		player_t *company = world()->get_player(0);
		const int length = 6;
		const koord west = find_grass_band(world(), length, 0);
		ASSERT_NE(west, koord::invalid);
		for(int x = 0; x < length; x++) {
			weg_t *w = weg_t::alloc(road_wt);
			w->set_desc(way_builder_t::get_desc("country_road"));
			// Each square is joined to its neighbours within the road: the first gets east only,
			// the last, x = 5, west only, and those between both directions.
			world()->lookup(surface(koord((sint16)(west.x + x), west.y)))->neuen_weg_bauen(w,
				(ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < length ? ribi_t::east : 0)), company);
		}
		depot_t *depot = dynamic_cast<depot_t *>(hausbauer_t::build_station_extension_depot(company, surface(west), 1,
			hausbauer_t::get_desc("RoadDepot"), nullptr));
		ASSERT_NE(depot, nullptr);
		depot->show_info();
		step_frames(2);
		// A depot's window is registered under the address of the depot itself.
		depot_frame_t *frame = dynamic_cast<depot_frame_t *>(window((ptrdiff_t)depot));
		ASSERT_NE(frame, nullptr);

		// Each listed vehicle as the player sees it: the pointer over its
		// cell, with the cell's tab shown, writes its name first in the
		// window's text.
		gui_tab_panel_t &tabs = frame->get_tabs();
		const scr_coord win = win_get_pos(frame);
		const scr_coord tabs_at((sint16)(win.x + tabs.get_pos().x),
			(sint16)(win.y + gui_theme_t::gui_titlebar_height + tabs.get_pos().y));
		const scr_coord origin(tabs_at.x, (sint16)(tabs_at.y + gui_tab_panel_t::header_vsize));
		// Finds a cell by asking the list, pixel by pixel, which entry lies there, so no cell size
		// is assumed here. The first hit is the cell's upper left corner, and 4 pixels are added
		// to land inside it. An index without a visible cell gives (-1, -1), which the caller
		// rejects.
		auto cell = [&](const gui_image_list_t &list, sint32 index) {
			for(sint16 y = origin.y; y < tabs_at.y + tabs.get_size().h; y++) {
				for(sint16 x = origin.x; x < tabs_at.x + tabs.get_size().w; x++) {
					if(list.index_at(origin, x, y) == index) {
						return scr_coord((sint16)(x + 4), (sint16)(y + 4));
					}
				}
			}
			return scr_coord(-1, -1);
		};
		const struct { const vector_tpl<gui_image_list_t::image_data_t *> &vec; gui_image_list_t &list; } lists[] = {
			{ frame->get_pas_vec(), frame->get_pas_list() },
			{ frame->get_electrics_vec(), frame->get_electrics_list() },
			{ frame->get_loks_vec(), frame->get_loks_list() },
			{ frame->get_waggons_vec(), frame->get_waggons_list() },
		};
		std::map<std::string, std::string> shown;
		// A multiset, so that a vehicle offered twice does not pass for one listed once.
		std::multiset<std::string> offered;
		for(const auto &l : lists) {
			std::vector<std::string> order;
			for(uint32 i = 0; i < l.vec.get_count(); i++) {
				const std::string name = l.vec[i]->text;
				order.push_back(name);
				offered.insert(name);
				const scr_coord at = cell(l.list, (sint32)i);
				ASSERT_GE(at.x, 0) << name << " has no cell on the screen";
				// It is not known beforehand which tab holds the list, so each tab is clicked in
				// turn with the pointer put at the same spot. On a wrong tab that spot describes
				// nothing or another vehicle, and the comparison of the name below turns it down;
				// the search ends once the name is recorded.
				for(uint32 t = 0; t < tabs.get_count() && !shown.count(name); t++) {
					const gui_tab_panel_t::tab_t &tab = tabs.get_tab(t);
					click_at(scr_coord((sint16)(tabs_at.x + tab.header_x + tab.header_width / 2),
						(sint16)(tabs_at.y + gui_tab_panel_t::header_vsize / 2)));
					move_to(at);
					step_frames(2);
					const std::string text = frame->get_info_text();
					if(text.rfind(translator::translate(name.c_str()), 0) == 0) {
						shown[name] = text;
					}
				}
				EXPECT_TRUE(shown.count(name)) << name << " is never described under the pointer";
			}
			// the scenario's order, kept to the vehicles of this list
			std::vector<std::string> expected;
			for(const listed_t &v : vehicles) {
				// Keeps the scenario's sequence but drops vehicles of other lists: if the scenario
				// has A, B, C, D and this list holds B and D, the expected order is B, D.
				if(std::find(order.begin(), order.end(), v.name) != order.end()) {
					expected.push_back(v.name);
				}
			}
			EXPECT_EQ(order, expected);
		}
		std::multiset<std::string> listed;
		for(const listed_t &v : vehicles) {
			listed.insert(v.name);
		}
		EXPECT_EQ(offered, listed) << "the depot offers other vehicles than the scenario lists";
		for(const listed_t &v : vehicles) {
			SCOPED_TRACE(v.name);
			const std::string &text = shown[v.name];
			char money[NUMBER_TEXT_SIZE];
			// Prices are held in hundredths, so 5000 is formatted as 50 before it is looked for in
			// the window's text.
			money_to_string(money, (double)v.price / 100.0, false);
			// the price stands right-aligned after "Cost:"
			const size_t cost = text.find("Cost:");
			ASSERT_NE(cost, std::string::npos) << text;
			// Skips the 5 characters of "Cost:" and the padding after them, so the comparison
			// starts at the first character of the figure.
			const size_t figure = text.find_first_not_of(' ', cost + 5);
			EXPECT_EQ(text.compare(figure, std::strlen(money), money), 0) << text;
			// For a vehicle that carries nothing, no capacity text is required.
			if(v.capacity > 0) {
				EXPECT_NE(text.find("Capacity: " + std::to_string(v.capacity)), std::string::npos) << text;
			}
		}

		// The passenger stops the road palette builds.
		std::set<std::string> palette_stops;
		toolbar_t *bar = palette("Road tools");
		const tool_selector_t *sel = bar ? dynamic_cast<const tool_selector_t *>(bar->get_tool_selector()) : nullptr;
		ASSERT_NE(sel, nullptr);
		for(const tool_selector_t::tool_data_t &data : sel->get_tools()) {
			const tool_build_station_t *tool = dynamic_cast<const tool_build_station_t *>(data.tool);
			sint8 rotation = 0;
			// Tools of the palette that are not station builders give a null descriptor and are
			// passed over.
			const building_desc_t *desc = tool ? tool->get_desc(rotation) : nullptr;
			if(desc && desc->get_type() == building_desc_t::station && (desc->get_enabled() & 1) != 0) {
				palette_stops.insert(desc->get_name());
			}
		}
		EXPECT_FALSE(stops.empty());
		EXPECT_EQ(stops, palette_stops);
		EXPECT_TRUE(stops.count("BusStop")) << "the bus stop is not listed";
	});
}

// Checks what the demo script does to the world by its own commands: the road, a planted forest
// and the money for winning, together with the texts that report them.
TEST_F(ScenarioGameTest, TheDemoScenarioBuildsItsRoadShowsTheCashAndRewardsTheWinner)
{
	in_own_process([&] {
		options_t o;
		o.seed = 7;
		ASSERT_TRUE(start(o));
		scenario_t *scen = start_from_banner("demo");
		ASSERT_NE(scen, nullptr);
		destroy_all_win(false);
		world()->set_pause(false);
		step_frames(1);

		// The public service's road between the two ends the info text names.
		ASSERT_NE(script_int(scen, "road_height"), -12345) << "no road was built";
		// The ends are read from the script's variables, so the checks follow wherever the script
		// placed its road on this map.
		const koord from((sint16)script_int(scen, "road_from.x"), (sint16)script_int(scen, "road_from.y"));
		const koord to((sint16)script_int(scen, "road_to.x"), (sint16)script_int(scen, "road_to.y"));
		player_t *first = world()->get_player(0);
		for(const koord end : {from, to}) {
			const grund_t *gr = world()->access(end)->get_kartenboden();
			ASSERT_NE(gr, nullptr);
			const weg_t *road = gr->get_weg(road_wt);
			ASSERT_NE(road, nullptr) << end.get_str();
			EXPECT_EQ(road->get_owner(), world()->get_public_player()) << end.get_str();
		}
		// The texts come from the script, which may still be busy.
		auto text_of = [&](dynamic_string &d) {
			// Tries for up to 20 frames and then gives an empty text, which makes the searches in
			// the callers fail with a message instead of waiting for ever.
			for(int frames = 0; frames < 20; frames++) {
				// Asked anew: a text asked for before the road stood is
				// otherwise kept while it is fresh.
				d.update(scen->get_script(), world()->get_active_player(), true);
				if(d.get_text() && *d.get_text()) {
					return std::string(d.get_text());
				}
				step_frames(1);
			}
			return std::string();
		};
		const std::string info = text_of(scen->info_text);
		EXPECT_NE(info.find(std::string("(") + from.get_str() + ")"), std::string::npos) << info;
		EXPECT_NE(info.find(std::string("(") + to.get_str() + ")"), std::string::npos) << info;

		// The goal text shows the company's cash.
		char cash[NUMBER_TEXT_SIZE];
		number_to_string(cash, first->get_account_balance_as_double(), 2);
		const std::string goal = text_of(scen->goal_text);
		EXPECT_NE(goal.find(std::string("Your cash: ") + cash), std::string::npos) << goal;

		// The scenario's own commands stand above its rules: forests are
		// forbidden to everybody, yet it plants one for company 0.
		const koord3d a = surface(koord(from.x, (sint16)(from.y + 2))), b = surface(koord(to.x, (sint16)(from.y + 4)));
		EXPECT_FALSE(scen->is_tool_allowed(first, TOOL_FOREST | GENERAL_TOOL, -1));
		char call[256];
		snprintf(call, sizeof(call),
		         "command_x(tool_forest).work(player_x(0), coord3d(%d, %d, %d), coord3d(%d, %d, %d), \"\")",
		         a.x, a.y, a.z, b.x, b.y, b.z);
		// The call is wrapped in a function so that it runs inside attempt_text's try block.
		// "null" means that the tool reported no error; a refusal or an exception would come back
		// as its text.
		EXPECT_EQ(script_text(scen, std::string("attempt_text(@() ") + call + ")"), "null");
		int trees = 0;
		for(sint16 y = a.y; y <= b.y; y++) {
			for(sint16 x = a.x; x <= b.x; x++) {
				// Adds 1 for each square with at least one tree, so this counts wooded squares and
				// not trees.
				trees += world()->access(koord(x, y))->get_kartenboden()->suche_obj(obj_t::baum) != nullptr;
			}
		}
		EXPECT_GT(trees, 0);

		// Two months on company 0 wins and is given its reward once.
		window_services().open_finance_window(first);
		step_frames(2);
		money_frame_t *fin = dynamic_cast<money_frame_t *>(window(wmagic_finances));
		ASSERT_NE(fin, nullptr);
		sint64 before = 0;
		for(int frames = 0; frames < 60 && scen->get_won_mask() == 0; frames++) {
			if(frames % 10 == 0 && script_int(scen, "months") < 2) {
				world()->new_month();
			}
			// Read anew before each frame, so when the loop ends it holds the balance from just
			// before the frame that brought the win. Earlier income and costs then do not disturb
			// the comparison with the reward.
			before = first->get_finance()->get_account_balance();
			step_frames(1);
		}
		ASSERT_EQ(scen->get_won_mask(), 0x0001);
		EXPECT_EQ(first->get_finance()->get_account_balance(), before + 1000000);
		// Further frames are run after the win because a reward given on every check would show
		// only now, as a second 1000000.
		step_frames(3);
		EXPECT_EQ(first->get_finance()->get_account_balance(), before + 1000000) << "the reward is booked once";
		char shown[NUMBER_TEXT_SIZE];
		// The balance is in hundredths, so the reward of 1000000 raises the figure shown by 10000.
		money_to_string(shown, (double)(before + 1000000) / 100.0);
		EXPECT_STREQ(fin->value_label(9).get_text_pointer(), shown);
		destroy_win(wmagic_scenario_info);
		step_frames(1);
		EXPECT_FALSE(screenshot("game_scenario_reward.bmp").empty());
	});
}
