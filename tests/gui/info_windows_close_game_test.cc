// The information windows of the world's objects in the running game: when
// a ground, an object, a convoy, a stop, a factory, a city, a depot, a line
// or a company goes (taken away by a tool, by the month, or by loading
// another game), every window that shows it is closed before the next
// frame, and the frames after draw without touching what went.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "gui/convoi_detail.h"
#include "gui/halt_detail.h"
#include "gui/kelwin.h"
#include "gui/obj_info.h"
#include "utils/cbuffer.h"
#include "descriptor/building_desc.h"
#include "ifc/window_services.h"
#include "kelcity.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelline.h"
#include "keltool.h"
#include "kelworld.h"
#include "obj/gebaeude.h"
#include "obj/label.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/grass_band.h"
#include "support/harness_bus_line.h"
#include "vehicle/vehicle.h"

namespace {

constexpr int LENGTH = 12;
constexpr uint8 OTHER = 3;

class InfoWindowsCloseGame : public game_harness_t
{
protected:
	struct scene_t
	{
		convoihandle_t bus;
		linehandle_t line;
		halthandle_t stop;
		depot_t *depot = nullptr;
		fabrik_t *factory = nullptr;
		stadt_t *city = nullptr;
		label_t *label = nullptr;
		weg_t *road = nullptr;
	};

	// The game with a bus line, a label, a factory, a town and a second
	// company, paused and without a window; false when a piece is missing.
	bool set_up(scene_t &s)
	{
		if(!start(world_with_towns())) {
			return false;
		}
		world()->set_pause(true);
		destroy_all_win(false);
		env_t::ground_info = true;
		const koord west = find_grass_band(world(), LENGTH, 1);
		EXPECT_NE(west, koord::invalid);
		if(west == koord::invalid) {
			return false;
		}
		player_t *company = world()->get_player(0);
		s.bus = build_harness_bus_line(world(), west, LENGTH, company);
		if(!s.bus.is_bound()) {
			return false;
		}
		s.line = s.bus->get_line();
		s.stop = world()->lookup(surface(west + koord(4, 0)))->get_halt();
		s.depot = world()->lookup(surface(west))->get_depot();
		s.road = world()->lookup(surface(west + koord(2, 0)))->get_weg(road_wt);
		const koord3d mark = surface(west + koord(2, 1));
		s.label = new label_t(mark, company, "Mark");
		world()->lookup(mark)->obj_add(s.label);
		EXPECT_EQ(world()->init_new_player(OTHER, 1), nullptr);
		EXPECT_FALSE(world()->get_fab_list().empty());
		EXPECT_GT(world()->get_cities().get_count(), 0u);
		if(world()->get_fab_list().empty() || world()->get_cities().empty() || !s.stop.is_bound() || !s.depot || !s.road
			|| !s.line.is_bound() || !world()->get_player(OTHER)) {
			return false;
		}
		s.factory = world()->get_fab_list().front();
		s.city = world()->get_cities()[0];
		return true;
	}

	// Opens the window by `open` and returns it (the window on top), or null.
	gui_frame_t *opened(const std::function<void()> &open)
	{
		const int before = win_get_open_count();
		open();
		EXPECT_GT(win_get_open_count(), before) << "no window opened";
		return win_get_open_count() > before ? win_get_top() : nullptr;
	}

	// The windows that show the scene's objects, opened as a player opens
	// them; the company windows are those of the second company.
	std::vector<gui_frame_t *> open_windows(const scene_t &s)
	{
		window_services_t &w = window_services();
		player_t *other = world()->get_player(OTHER);
		grund_t *factory_ground = world()->lookup(s.factory->get_pos());
		std::vector<gui_frame_t *> open = {
			opened([&] { w.open_ground_window(factory_ground); }),
			opened([&] { w.open_factory_window(s.factory); }),
			opened([&] { w.open_city_window(s.city); }),
			opened([&] { w.open_convoi_window(s.bus.get_rep()); }),
			opened([&] {
				create_win(new convoi_detail_t(s.bus), wt_info, (ptrdiff_t)wmagic_convoy_detail + s.bus.get_id());
			}),
			opened([&] { w.open_schedule_window(s.bus.get_rep()); }),
			opened([&] { w.open_line_schedule_window(world()->get_player(0), s.line); }),
			opened([&] { w.open_stop_window(s.stop); }),
			opened([&] { create_win(new halt_detail_t(s.stop), wt_info, (ptrdiff_t)wmagic_stop_detail + s.stop.get_id()); }),
			opened([&] { w.open_depot_window(s.depot); }),
			opened([&] { w.open_label_window(s.label); }),
			opened([&] { w.open_info_window(s.road); }),
			opened([&] { w.open_finance_window(other); }),
			opened([&] { w.open_password_window(other); }),
			opened([&] { w.open_dialog_window(DIALOG_PLAYERCOLOR, other, (ptrdiff_t)wmagic_player_color, scr_coord(-1, -1)); }),
		};
		step_frames(2);
		return open;
	}

	static bool is_open(const gui_frame_t *gui)
	{
		for(int i = 0; i < win_get_open_count(); i++) {
			if(win_get_record(i)->gui == gui) {
				return true;
			}
		}
		return false;
	}

	const char *remove_with(tool_t *tool, player_t *player, koord3d pos, const char *param = nullptr)
	{
		tool->default_param = param;
		if(!tool->init(player)) {
			return "the tool did not start";
		}
		const char *err = tool->work(player, pos);
		tool->default_param = nullptr;
		return err;
	}
};

} // namespace


TEST_F(InfoWindowsCloseGame, EveryWindowOfAnObjectTakenAwayClosesBeforeTheNextFrame)
{
	in_own_process([&] {
		scene_t s;
		ASSERT_TRUE(set_up(s));
		const std::vector<gui_frame_t *> open = open_windows(s);
		for(gui_frame_t *gui : open) {
			ASSERT_NE(gui, nullptr);
		}
		player_t *company = world()->get_player(0);
		player_t *public_service = world()->get_player(1);
		tool_t *remover = tool_t::general_tool[TOOL_REMOVER];
		const koord3d stop_pos = s.stop->get_basis_pos3d();
		const koord3d depot_pos = s.depot->get_pos();
		const koord3d label_pos = s.label->get_pos();
		const koord3d factory_pos = s.factory->get_pos();
		const koord3d road_pos = s.road->get_pos();

		struct removal_t
		{
			const char *what;
			std::function<void()> remove;
			std::vector<int> windows; // indices into `open`
		};
		const removal_t removals[] = {
			// the factory's building and fields give their grounds back
			{ "factory", [&] { EXPECT_EQ(remove_with(remover, public_service, factory_pos), nullptr); }, { 0, 1 } },
			// the convoy destroys itself at its next step
			{ "convoy",
				[&] {
					const convoihandle_t bus = s.bus;
					bus->call_convoi_tool('x');
					world()->set_pause(false);
					for(int i = 0; i < 200 && bus.is_bound(); i++) {
						step_frames(1);
					}
					world()->set_pause(true);
					EXPECT_FALSE(bus.is_bound());
				},
				{ 3, 4, 5 } },
			{ "line",
				[&] {
					// a simple tool does its work when it is chosen
					const std::string param = "d," + std::to_string(s.line.get_id());
					tool_t *line_tool = tool_t::simple_tool[TOOL_CHANGE_LINE];
					line_tool->default_param = param.c_str();
					line_tool->init(company);
					line_tool->default_param = nullptr;
					EXPECT_FALSE(s.line.is_bound());
				},
				{ 6 } },
			{ "stop", [&] { EXPECT_EQ(remove_with(remover, company, stop_pos), nullptr); }, { 7, 8 } },
			{ "depot", [&] { EXPECT_EQ(remove_with(remover, company, depot_pos), nullptr); }, { 9 } },
			{ "label", [&] { EXPECT_EQ(remove_with(remover, company, label_pos), nullptr); }, { 10 } },
			{ "road", [&] { EXPECT_EQ(remove_with(remover, company, road_pos), nullptr); }, { 11 } },
			{ "city", [&] { EXPECT_TRUE(world()->remove_city(s.city)); }, { 2 } },
			{ "company", [&] { world()->remove_player(OTHER); }, { 12, 13, 14 } },
		};
		for(const removal_t &r : removals) {
			SCOPED_TRACE(r.what);
			for(int i : r.windows) {
				ASSERT_TRUE(is_open(open[(size_t)i])) << "window " << i << " closed before its object went";
			}
			r.remove();
			for(int i : r.windows) {
				EXPECT_FALSE(is_open(open[(size_t)i])) << "window " << i << " stays open";
			}
			world()->set_dirty();
			step_frames(2);
		}
	});
}


// A company that the month finds bankrupt leaves, and its windows with it.
TEST_F(InfoWindowsCloseGame, TheWindowsOfACompanyThatTheMonthRemovesClose)
{
	in_own_process([&] {
		scene_t s;
		ASSERT_TRUE(set_up(s));
		player_t *other = world()->get_player(OTHER);
		// a company with a way to keep up and deep in debt
		const koord k = find_grass_band(world(), 3, 0);
		ASSERT_NE(k, koord::invalid);
		weg_t *road = weg_t::alloc(road_wt);
		road->set_desc(way_builder_t::get_desc("country_road"));
		world()->lookup(surface(k))->neuen_weg_bauen(road, ribi_t::east, other);
		player_t::book_construction_costs(other, -1000000000000ll, k, road_wt);
		std::vector<gui_frame_t *> open;
		window_services_t &w = window_services();
		open.push_back(opened([&] { w.open_finance_window(other); }));
		open.push_back(opened([&] { w.open_password_window(other); }));
		open.push_back(opened([&] { w.open_dialog_window(DIALOG_PLAYERCOLOR, other, (ptrdiff_t)wmagic_player_color, scr_coord(-1, -1)); }));
		step_frames(2);
		world()->new_month();
		EXPECT_EQ(world()->get_player(OTHER), nullptr) << "the bankrupt company stays";
		for(gui_frame_t *gui : open) {
			EXPECT_FALSE(is_open(gui));
		}
		step_frames(2);
	});
}


// Loading a game closes the windows of the world that goes; the windows the
// savegame brings back show the objects of the loaded world, and the frames
// after draw them.
TEST_F(InfoWindowsCloseGame, LoadingAGameClosesTheWindowsOfTheWorldThatGoes)
{
	in_own_process([&] {
		scene_t s;
		ASSERT_TRUE(set_up(s));
		const std::vector<gui_frame_t *> open = open_windows(s);
		const int shown = win_get_open_count();
		const std::string file = user_dir() + "save/windows.sve";
		ASSERT_TRUE(world()->save(file.c_str(), loadsave_t::save_mode, env_t::savegame_version_str, false));
		// the company windows show a company that the loaded game does not know
		world()->remove_player(OTHER);
		ASSERT_TRUE(world()->load(file.c_str())) << world()->get_load_error();
		world()->set_dirty();
		step_frames(3);
		EXPECT_GT(win_get_open_count(), 0);
		EXPECT_LE(win_get_open_count(), shown);
		ASSERT_EQ(world()->convoys().get_count(), 1u);
		// the loaded world's objects go in turn, and their restored windows
		world()->convoys()[0]->call_convoi_tool('x');
		step_frames(2);
		world()->remove_player(OTHER);
		step_frames(2);
	});
}


// A city building renewed by its town stays the same object with another
// type: its window stays open on it and shows the new building, and the
// frames after draw; a town's house that a tool takes away closes it.
TEST_F(InfoWindowsCloseGame, ARenewedCityBuildingKeepsItsWindowShowingTheNewBuilding)
{
	in_own_process([&] {
		ASSERT_TRUE(start(world_with_towns()));
		world()->set_pause(true);
		destroy_all_win(false);
		ASSERT_FALSE(world()->get_cities().empty());
		stadt_t *city = world()->get_cities()[0];
		std::vector<gebaeude_t *> houses;
		for(gebaeude_t *gb : city->get_buildings()) {
			if(gb->get_tile()->get_desc()->is_city_building() && gb->get_owner() == nullptr) {
				houses.push_back(gb);
			}
		}
		gebaeude_t *renewed = nullptr;
		obj_infowin_t *win = nullptr;
		for(gebaeude_t *gb : houses) {
			const building_desc_t *old = gb->get_tile()->get_desc();
			win = dynamic_cast<obj_infowin_t *>(opened([&] { gb->show_info(); }));
			ASSERT_NE(win, nullptr);
			step_frames(1);
			city->renovate_city_building(gb);
			if(gb->get_tile()->get_desc() != old) {
				renewed = gb;
				break;
			}
			destroy_win(win);
		}
		ASSERT_NE(renewed, nullptr) << "no house of the town was renewed among " << houses.size();
		world()->set_dirty();
		step_frames(2);
		EXPECT_TRUE(is_open(win));
		EXPECT_TRUE(win->shows(renewed));
		cbuffer_t now;
		renewed->info(now);
		EXPECT_STREQ(win->get_text(), now.get_str());

		EXPECT_EQ(remove_with(tool_t::general_tool[TOOL_REMOVER], world()->get_public_player(), renewed->get_pos()), nullptr);
		EXPECT_FALSE(is_open(win));
		step_frames(2);
	});
}
