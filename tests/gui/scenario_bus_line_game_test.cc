// A scenario that, at its start, sets up a bus line with its commands alone:
// the public service's two bus stops on a town's road, and for the first
// company a depot at the end of a short road of its own, a line with a
// schedule over both stops, and a bus bought in the depot, put on the line
// and started. Chosen from the start
// banner on a generated map with two towns, the bus leaves within a month,
// the line management window lists the line's stops and its bus, and the
// stops have carried passengers.

#include <gtest/gtest.h>

#include <string>

#include "dataobj/scenario.h"
#include "dataobj/schedule.h"
#include "gui/components/gui_convoiinfo.h"
#include "gui/halt_info.h"
#include "gui/halt_list_frame.h"
#include "gui/kelwin.h"
#include "gui/schedule_list.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "script/script.h"
#include "support/scenario_game_harness.h"
#include "support/script_eval.h"

namespace {

const char *const BUS_LINE_SCENARIO = R"(
function get_map_file() { return "<attach>" }
function get_api_version() { return "*" }
function get_short_description(pl) { return "Town bus" }

// The public service builds the stops, which every company may use; it may
// own no depot, so the depot, the line and the bus are the first company's,
// for which the public service may act.
service <- player_x(1)
pl <- player_x(0)
failure <- null
done <- false
// What the set-up built, for a failing test's message.
report <- ""
// The step the set-up is at.
stage <- "start"

// A command's refusal: its text. A tool that ran answers true or null.
function refused(r)
{
	return typeof(r) == "string"
}

function distance(a, b)
{
	local dx = a.x - b.x
	local dy = a.y - b.y
	return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy)
}

// A straight piece of a single road without a stop or building on it.
function stop_place(t)
{
	if(!t.has_way(wt_road) || t.has_two_ways() || t.is_bridge() || t.is_tunnel() || t.get_halt() != null) {
		return false
	}
	local dirs = t.get_way_dirs(wt_road)
	if(dirs != 5 && dirs != 10) {
		return false
	}
	// Houses close by, so that the stop has passengers of the same town.
	local houses = 0
	for(local dx = -2; dx <= 2; dx++) {
		for(local dy = -2; dy <= 2; dy++) {
			local g = square_x(t.x + dx, t.y + dy).get_ground_tile()
			if(g.find_object(mo_building) != null) {
				houses++
			}
		}
	}
	return houses >= 3
}

function build_stops(size)
{
	local stop = building_desc_x("BusStop")
	local stops = []
	for(local x = 3; x < size.x - 3 && stops.len() < 2; x++) {
		for(local y = 3; y < size.y - 3 && stops.len() < 2; y++) {
			local t = square_x(x, y).get_ground_tile()
			if(!stop_place(t)) {
				continue
			}
			if(stops.len() == 1) {
				local d = distance(stops[0], t)
				if(d < 9 || d > 24) {
					continue
				}
			}
			if(command_x.build_station(service, t, stop) == null && tile_x(t.x, t.y, t.z).get_halt() != null) {
				stops.append(coord3d(t.x, t.y, t.z))
			}
		}
	}
	return stops
}

// A road from a town road onto an empty flat square beside it, and the
// depot on that square.
function build_depot(size, near)
{
	local road = way_desc_x("country_road")
	local desc = building_desc_x("RoadDepot")
	foreach(dist in [6, 12, 30, 200]) {
		for(local x = 2; x < size.x - 2; x++) {
			for(local y = 2; y < size.y - 2; y++) {
				local t = square_x(x, y).get_ground_tile()
				if(distance(t, near) > dist || !t.has_way(wt_road) || t.has_two_ways() || t.get_halt() != null) {
					continue
				}
				foreach(d in [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
					local n = square_x(x + d[0], y + d[1]).get_ground_tile()
					if(n.z != t.z || !n.is_empty() || n.get_slope() != 0) {
						continue
					}
					local err = null
					try {
						err = command_x.build_way(pl, t, n, road, true)
					}
					catch(e) {
						err = "road: " + e
					}
					if(refused(err)) {
						if(failure == null) {
							failure = "road to " + n.x + "," + n.y + ": " + err
						}
						continue
					}
					try {
						err = command_x.build_depot(pl, n, desc)
					}
					catch(e) {
						err = "depot: " + e
					}
					if(err == null && tile_x(n.x, n.y, n.z).find_object(mo_depot_road) != null) {
						return depot_x(n.x, n.y, n.z)
					}
					if(failure == null && refused(err)) {
						failure = "depot at " + n.x + "," + n.y + ": " + err
					}
				}
			}
		}
	}
	if(failure == null) {
		failure = "no depot built"
	}
	return null
}

function setup()
{
	local size = world.get_size()
	stage = "stops"
	local stops = build_stops(size)
	if(stops.len() < 2) {
		failure = "only " + stops.len() + " stops built"
		return
	}
	stage = "depot"
	local depot = build_depot(size, stops[0])
	if(depot == null) {
		return
	}
	stage = "line"
	local err = pl.create_line(wt_road)
	if(refused(err)) {
		failure = "create_line: " + err
		return
	}
	local lines = line_list_x()
	lines.player_id = pl.nr
	if(lines.get_count() != 1) {
		failure = "lines: " + lines.get_count()
		return
	}
	local line = lines[0]
	err = line.change_schedule(pl, schedule_x(wt_road, [schedule_entry_x(stops[0], 0, 0), schedule_entry_x(stops[1], 0, 0)]))
	if(refused(err)) {
		failure = "change_schedule: " + err
		return
	}
	stage = "bus"
	err = depot.append_vehicle(pl, convoy_x(0), vehicle_desc_x("Bus"))
	if(refused(err)) {
		failure = "append_vehicle: " + err
		return
	}
	local convoys = depot.get_convoy_list()
	if(convoys.len() != 1) {
		failure = "convoys in the depot: " + convoys.len()
		return
	}
	err = convoys[0].set_line(pl, line)
	if(refused(err)) {
		failure = "set_line: " + err
		return
	}
	err = depot.start_convoy(pl, convoys[0])
	if(refused(err)) {
		failure = "start_convoy: " + err
		return
	}
	report = "stops " + stops[0].x + "," + stops[0].y + " " + stops[1].x + "," + stops[1].y + " depot " + depot.x + ","
		+ depot.y + " line " + line.id + " convoy " + convoys[0].id
}

function is_scenario_completed(pl)
{
	if(!done) {
		done = true
		try {
			setup()
		}
		catch(e) {
			failure = "error at " + stage + ": " + e
		}
	}
	return 0
}
)";

class ScenarioBusLineGameTest : public scenario_game_harness_t
{
};

} // namespace

TEST_F(ScenarioBusLineGameTest, TheScenariosBusLineCarriesPassengers)
{
	in_own_process([&] {
		options_t o;
		o.map_size = 64;
		o.cities = 2;
		o.seed = 7;
		ASSERT_TRUE(start(o));
		install_scenario("townbus", BUS_LINE_SCENARIO);
		scenario_t *scen = start_from_banner("townbus");
		ASSERT_NE(scen, nullptr);
		// The commands may suspend the script between calls: wait for its end.
		for(int frame = 0; frame < 3000 && script_int(scen->get_script(), "report.len() > 0 || failure != null ? 1 : 0") != 1;
		    frame++) {
			step_frames(1);
		}
		ASSERT_EQ(scen->get_error_text(), nullptr) << scen->get_error_text();
		ASSERT_EQ(script_int(scen->get_script(), "report.len() > 0 && failure == null ? 1 : 0"), 1)
			<< scen->get_script()->eval_string("throw failure");

		player_t *company = world()->get_player(0);
		const std::string report = scen->get_script()->eval_string("throw report");
		ASSERT_EQ(company->get_line_list().get_line_list().get_count(), 1u) << report;
		const linehandle_t line = company->get_line_list().get_line_list()[0];
		ASSERT_EQ(line->count_convoys(), 1u);
		const convoihandle_t bus = line->get_convoy(0);
		ASSERT_EQ(line->get_schedule()->get_count(), 2u);

		// A month of the game, as the main loop runs it.
		const uint32 month = world()->get_current_month();
		for(int frame = 0; frame < 40000 && world()->get_current_month() == month; frame++) {
			step_frames(1);
		}
		ASSERT_NE(world()->get_current_month(), month);
		ASSERT_TRUE(bus.is_bound());
		EXPECT_NE(bus->get_state(), convoi_t::INITIAL) << "the bus has left the depot";
		EXPECT_EQ(bus->get_line(), line);

		// The line management window lists the line's two stops and its bus.
		destroy_all_win(false);
		schedule_list_gui_t *lines = new schedule_list_gui_t(company);
		create_win(40, 40, lines, wt_info, (ptrdiff_t)wmagic_line_management + company->get_player_nr());
		lines->show_lineinfo(line);
		step_frames(3);
		ASSERT_EQ(lines->get_line(), line);
		ASSERT_EQ(lines->get_stop_rows().get_count(), 2u);
		EXPECT_EQ(lines->get_convoy_rows().get_count(), 1u);
		if(!lines->get_convoy_rows().empty()) {
			EXPECT_EQ(lines->get_convoy_rows()[0]->get_convoy(), bus);
		}
		EXPECT_FALSE(screenshot("game_scenario_bus_line.bmp").empty());

		// Passengers rode from the stops: the month that ended is in their
		// statistics.
		sint64 departed = 0;
		const halthandle_t first = lines->get_stop_rows()[0]->get_stop();
		for(const halt_list_stats_t *row : lines->get_stop_rows()) {
			const halthandle_t stop = row->get_stop();
			ASSERT_TRUE(stop.is_bound());
			departed += stop->get_finance_history(1, haltestelle_t::HALT_DEPARTED);
		}
		std::string stats;
		for(const halt_list_stats_t *row : lines->get_stop_rows()) {
			const halthandle_t stop = row->get_stop();
			for(int m = 0; m < 2; m++) {
				for(int c = 0; c < 7; c++) {
					stats += std::to_string(stop->get_finance_history((uint8)m, (uint8)c)) + " ";
				}
				stats += "| ";
			}
			stats += "\n";
		}
		EXPECT_GT(departed, 0) << "passengers left the stops\n" << stats << report << " line goods categories " << (int)line->get_goods_catg_index().get_count() << " bus goods categories " << (int)bus->get_goods_catg_index().get_count() << " bus at " << bus->get_pos().get_str() << " state " << (int)bus->get_state();
		destroy_all_win(false);
		create_win(40, 40, new halt_info_t(first), wt_info, (ptrdiff_t)wmagic_stop_info + first.get_id());
		step_frames(3);
		EXPECT_FALSE(screenshot("game_scenario_bus_stop.bmp").empty());
	});
}
