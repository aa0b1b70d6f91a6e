// A depot of the demo pakset in the running game: a bus bought there through
// the depot commands, as the depot window sends them, drives off when it is
// started.

#include <gtest/gtest.h>

#include <string>

#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/schedule.h"
#include "dataobj/translator.h"
#include "bauer/goods_manager.h"
#include "display/kelgraph.h"
#include "gui/depot_frame.h"
#include "gui/gui_theme.h"
#include "gui/line_item.h"
#include "gui/line_management_gui.h"
#include "gui/schedule_list.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelware.h"
#include "gui/kelwin.h"
#include "keltool.h"
#include "keldepot.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/grass_band.h"
#include "vehicle/vehicle.h"

namespace {

class DepotGame : public game_harness_t
{
protected:
	static constexpr int LENGTH = 10;

	grund_t *ground(koord k) const { return world()->lookup(surface(k)); }

	// A way of the type from the square on for `length` squares east, with
	// a depot of the building `depot` on the first square.
	depot_t *depot_with_way(koord west, int length, waytype_t wt, const char *way, const char *depot)
	{
		player_t *company = world()->get_player(0);
		for(int x = 0; x < length; x++) {
			weg_t *w = weg_t::alloc(wt);
			w->set_desc(way_builder_t::get_desc(way));
			ground(koord((sint16)(west.x + x), west.y))->neuen_weg_bauen(w,
				(ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < length ? ribi_t::east : 0)), company);
		}
		return dynamic_cast<depot_t *>(hausbauer_t::build_station_extension_depot(company, ground(west)->get_pos(), 1,
			hausbauer_t::get_desc(depot), nullptr));
	}

	// A click on the listed vehicle of that name in the depot window's
	// passenger list, where the window shows it; false when it is not shown.
	bool click_listed(depot_frame_t *frame, const char *name)
	{
		const auto &vec = frame->get_pas_vec();
		sint32 index = -1;
		for(uint32 i = 0; i < vec.get_count(); i++) {
			if(std::string(vec[i]->text) == name) {
				index = (sint32)i;
			}
		}
		if(index < 0) {
			return false;
		}
		const scr_coord win = win_get_pos(frame);
		const gui_tab_panel_t &tabs = frame->get_tabs();
		const scr_coord tabs_at(win.x + tabs.get_pos().x, win.y + gui_theme_t::gui_titlebar_height + tabs.get_pos().y);
		const scr_coord origin(tabs_at.x, (sint16)(tabs_at.y + gui_tab_panel_t::header_vsize));
		for(sint16 y = origin.y; y < tabs_at.y + tabs.get_size().h; y++) {
			for(sint16 x = origin.x; x < tabs_at.x + tabs.get_size().w; x++) {
				if(frame->get_pas_list().index_at(origin, x, y) == index) {
					click_at(scr_coord((sint16)(x + 4), (sint16)(y + 4)));
					return true;
				}
			}
		}
		return false;
	}
};

} // namespace


TEST_F(DepotGame, ABusBoughtInADepotAndStartedDrivesOff)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		const koord west = find_grass_band(world(), LENGTH, 0);
		ASSERT_NE(west, koord::invalid);
		auto at = [&](int dx) { return koord((sint16)(west.x + dx), west.y); };
		player_t *company = world()->get_player(0);
		ASSERT_EQ(world()->get_active_player(), company);
		for(int x = 0; x < LENGTH; x++) {
			strasse_t *s = new strasse_t();
			s->set_desc(way_builder_t::get_desc("country_road"));
			ground(at(x))->neuen_weg_bauen(s, (ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < LENGTH ? ribi_t::east : 0)), company);
		}
		depot_t *depot = dynamic_cast<depot_t *>(hausbauer_t::build_station_extension_depot(company, ground(at(0))->get_pos(), 1,
			hausbauer_t::get_desc("RoadDepot"), nullptr));
		ASSERT_NE(depot, nullptr);

		const sint64 before = company->get_finance()->get_account_balance();
		depot->call_depot_tool('a', convoihandle_t(), "Bus");
		ASSERT_EQ(depot->convoi_count(), 1u);
		const convoihandle_t cnv = depot->get_convoi(0);
		ASSERT_EQ(cnv->get_vehicle_count(), 1);
		EXPECT_LT(company->get_finance()->get_account_balance(), before) << "the bus is paid for";

		schedule_t *plan = new truck_schedule_t();
		ASSERT_TRUE(plan->append(ground(at(LENGTH - 1))));
		plan->finish_editing();
		ASSERT_TRUE(cnv->set_schedule(plan));
		depot->call_depot_tool('b', cnv, nullptr);
		EXPECT_EQ(depot->convoi_count(), 0u);

		bool left = false;
		for(int frame = 0; frame < 5000 && !left; frame++) {
			step_frames(1);
			ASSERT_TRUE(cnv.is_bound());
			left = cnv->front()->get_pos().get_2d().x > at(1).x;
		}
		EXPECT_TRUE(left) << "the bus drives down the street";
		cnv->destroy();
	});
}


// A player clicks a road depot and a railway depot with the query tool: the
// window of each depot opens under the depot, titled with the depot's name,
// and lists the depot's vehicles.
TEST_F(DepotGame, TheQueryToolOpensTheWindowOfARoadAndARailDepot)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		const koord road_west = find_grass_band(world(), LENGTH, 1);
		ASSERT_NE(road_west, koord::invalid);
		depot_t *road = depot_with_way(road_west, LENGTH, road_wt, "country_road", "RoadDepot");
		// the road's band is taken now
		const koord rail_west = find_grass_band(world(), LENGTH, 1);
		ASSERT_NE(rail_west, koord::invalid);
		depot_t *rail = depot_with_way(rail_west, LENGTH, track_wt, "track", "RailDepot");
		ASSERT_NE(road, nullptr);
		ASSERT_NE(rail, nullptr);
		player_t *company = world()->get_player(0);
		world()->set_tool(tool_t::general_tool[TOOL_QUERY], company);

		const struct { depot_t *depot; const char *vehicle; const char *picture; } cases[] = {
			{ road, "Bus", "game_depot_road_window.bmp" },
			{ rail, "Steam locomotive", "game_depot_rail_window.bmp" },
		};
		for(const auto &c : cases) {
			SCOPED_TRACE(c.depot->get_name());
			look_at(c.depot->get_pos().get_2d());
			EXPECT_EQ(window((ptrdiff_t)c.depot), nullptr);
			click_at(c.depot->get_pos());
			step_frames(3);
			depot_frame_t *frame = dynamic_cast<depot_frame_t *>(window((ptrdiff_t)c.depot));
			ASSERT_NE(frame, nullptr) << "no depot window opened";
			EXPECT_EQ(frame->get_depot(), c.depot);
			EXPECT_STREQ(frame->get_name(), translator::translate(c.depot->get_name()));
			bool listed = false;
			for(const auto *list : { &frame->get_pas_vec(), &frame->get_loks_vec() }) {
				for(const gui_image_list_t::image_data_t *d : *list) {
					listed |= std::string(d->text) == c.vehicle;
				}
			}
			EXPECT_TRUE(listed) << c.vehicle << " is not offered";
			EXPECT_FALSE(screenshot(c.picture).empty());
			// a second click keeps the one window
			click_at(c.depot->get_pos());
			step_frames(2);
			int windows = 0;
			for(int i = 0; i < win_get_open_count(); i++) {
				windows += win_get_record(i)->magic == (ptrdiff_t)c.depot;
			}
			EXPECT_EQ(windows, 1);
			destroy_win((ptrdiff_t)c.depot);
			step_frames(1);
		}
	});
}


// The whole way of a bus line through the windows: two buses bought in the
// depot window, a new line made from its line selector and given two stops
// in the line's schedule window, the convoy put on the line and started;
// it leaves the depot and carries passengers between the stops, and the
// line window lists the line with its stops and its convoy.
TEST_F(DepotGame, ALineMadeInTheDepotWindowCarriesPassengersBetweenItsStops)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		const koord west = find_grass_band(world(), LENGTH, 0);
		ASSERT_NE(west, koord::invalid);
		auto at = [&](int dx) { return koord((sint16)(west.x + dx), west.y); };
		player_t *company = world()->get_player(0);
		depot_t *depot = depot_with_way(west, LENGTH, road_wt, "country_road", "RoadDepot");
		ASSERT_NE(depot, nullptr);
		halthandle_t stops[2];
		const int stop_x[2] = { 3, LENGTH - 2 };
		for(int i = 0; i < 2; i++) {
			stops[i] = haltestelle_t::create(at(stop_x[i]), company);
			ASSERT_NE(hausbauer_t::build_station_extension_depot(company, ground(at(stop_x[i]))->get_pos(), 0,
				hausbauer_t::get_desc("BusStop"), &stops[i]), nullptr);
		}
		look_at(at(LENGTH / 2));

		depot->show_info();
		step_frames(2);
		depot_frame_t *frame = dynamic_cast<depot_frame_t *>(window((ptrdiff_t)depot));
		ASSERT_NE(frame, nullptr);
		frame->get_tabs().set_active_tab_index(0);
		for(int n = 0; n < 2; n++) {
			ASSERT_TRUE(click_listed(frame, "Bus"));
			step_frames(2);
		}
		ASSERT_EQ(depot->convoi_count(), 1u);
		const convoihandle_t cnv = depot->get_convoi(0);
		EXPECT_EQ(cnv->get_vehicle_count(), 2) << "both buses in one convoy";
		EXPECT_EQ(frame->get_selected_convoy_index(), 0);
		EXPECT_FALSE(screenshot("game_depot_two_buses.bmp").empty());

		// "<create new line>" chosen from the opened line selector
		gui_combobox_t &selector = frame->get_line_selector();
		click_at(component_pos(frame, selector));
		step_frames(1);
		ASSERT_TRUE(selector.is_open());
		const gui_scrolled_list_t &drop = selector.get_drop_list();
		const sint16 item_h = drop.get_element(0)->get_height();
		const scr_coord win = win_get_pos(frame);
		click_at(scr_coord((sint16)(win.x + drop.get_pos().x + drop.get_size().w / 2),
			(sint16)(win.y + gui_theme_t::gui_titlebar_height + drop.get_pos().y + drop.get_border() / 2 + item_h
			         + item_h / 2)));
		step_frames(2);
		ASSERT_EQ(company->get_line_list().get_count(), 1u) << "one line for one choice";
		const linehandle_t line = company->get_line_list().get_line_list()[0];
		line_management_gui_t *edit = dynamic_cast<line_management_gui_t *>(window((ptrdiff_t)line.get_rep()));
		ASSERT_NE(edit, nullptr) << "the new line's schedule window opens";

		// its two stops, clicked on the map with the window's schedule tool
		// (the windows moved off the stops)
		win_set_pos(frame, 0, display_get_height() - frame->get_windowsize().h);
		win_set_pos(edit, display_get_width() - edit->get_windowsize().w, 40);
		step_frames(1);
		for(int x : stop_x) {
			click_at(ground(at(x))->get_pos());
			step_frames(1);
		}
		EXPECT_EQ(edit->get_edited_schedule()->get_count(), 2);
		destroy_win(edit);
		step_frames(1);
		ASSERT_EQ(line->get_schedule()->get_count(), 2) << "the line took the schedule on closing";

		// the convoy on the line, then started
		frame->build_vehicle_lists();
		sint32 entry = -1;
		for(uint32 i = 0; i < selector.count_elements(); i++) {
			if(const line_scrollitem_t *item = dynamic_cast<const line_scrollitem_t *>(selector.get_element((sint32)i))) {
				entry = item->get_line() == line && i > 2 ? (sint32)i : entry;
			}
		}
		ASSERT_GE(entry, 0);
		frame->action_triggered(&selector, value_t(entry));
		step_frames(1);
		ASSERT_EQ(cnv->get_line(), line);
		click_at(component_pos(frame, frame->get_start_button()));
		step_frames(2);
		EXPECT_EQ(depot->convoi_count(), 0u) << "the convoy left the depot";

		// passengers wait at the first stop for the second
		ware_t pax(goods_manager_t::passengers);
		pax.set_menge(20);
		pax.set_ziel(stops[1]);
		pax.set_zwischenziel(stops[1]);
		pax.set_zielpos(stops[1]->get_basis_pos());
		stops[0]->starte_mit_route(pax);
		for(int i = 0; i < 40000 && line->get_finance_history(0, kelline_t::LINE_TRANSPORTED_GOODS) == 0; i++) {
			world()->sync_step(50, true, false);
			if(i % 4 == 3) {
				world()->step();
			}
		}
		EXPECT_GT(line->get_finance_history(0, kelline_t::LINE_TRANSPORTED_GOODS), 0) << "no passenger was carried";

		// the line window from the menu bar's line tool
		destroy_all_win(false);
		world()->set_tool(tool_t::dialog_tool[DIALOG_LINEOVERVIEW], company);
		step_frames(2);
		schedule_list_gui_t *lines = dynamic_cast<schedule_list_gui_t *>(window((ptrdiff_t)wmagic_line_management));
		ASSERT_NE(lines, nullptr);
		lines->show_lineinfo(line);
		step_frames(2);
		EXPECT_EQ(lines->get_line(), line);
		EXPECT_EQ(lines->get_line_list().get_count(), 1u);
		EXPECT_EQ(lines->get_stop_rows().get_count(), 2u);
		ASSERT_EQ(lines->get_convoy_rows().get_count(), 1u);
		EXPECT_FALSE(screenshot("game_line_management.bmp").empty());
		cnv->destroy();
	});
}
