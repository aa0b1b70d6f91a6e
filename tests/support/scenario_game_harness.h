#ifndef TESTS_SUPPORT_SCENARIO_GAME_HARNESS_H
#define TESTS_SUPPORT_SCENARIO_GAME_HARNESS_H

// The game harness with the steps every scenario game test takes: a
// scenario of the test's own installed where the chooser lists it, and
// started the way a player starts one, from the banner's "Load scenario".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "gui/banner.h"
#include "gui/components/gui_flowtext.h"
#include "gui/components/gui_tab_panel.h"
#include "gui/kelwin.h"
#include "gui/scenario_frame.h"
#include "kelworld.h"
#include "script/script.h"
#include "support/game_harness.h"
#include "support/script_eval.h"

class scenario_game_harness_t : public game_harness_t
{
protected:
	// Clicks the chooser's row of a scenario folder.
	bool choose(const char *name)
	{
		scenario_frame_t *chooser = dynamic_cast<scenario_frame_t *>(window(wmagic_load));
		EXPECT_NE(chooser, nullptr) << "no scenario chooser";
		if(chooser == nullptr) {
			return false;
		}
		for(const savegame_frame_t::dir_entry_t &row : chooser->get_rows()) {
			if(row.kind == savegame_frame_t::dir_entry_t::ROW_FILE && row.button_text && *row.button_text == name) {
				const scr_coord in_pane = component_pos(chooser, *row.file_button);
				const scr_coord pane = chooser->get_file_pane().get_pos();
				click_at(scr_coord((sint16)(in_pane.x + pane.x), (sint16)(in_pane.y + pane.y)));
				step_frames(2);
				return true;
			}
		}
		ADD_FAILURE() << "the chooser does not list " << name;
		return false;
	}

	// Starts a scenario from the banner's "Load scenario"; null unless it
	// runs as a scripted scenario.
	scenario_t *start_from_banner(const char *name)
	{
		destroy_all_win(true);
		banner_t *banner = new banner_t();
		answer_dialogue(banner, wmagic_none, &banner->get_load_scenario_button());
		step_frames(1);
		if(!choose(name)) {
			return nullptr;
		}
		scenario_t *scen = world()->get_scenario();
		EXPECT_EQ(scen->get_what_scenario(), scenario_t::SCRIPTED) << log_text();
		return scen && scen->get_what_scenario() == scenario_t::SCRIPTED ? scen : nullptr;
	}

	// A scenario of the test's own in the user's addons folder, where the
	// chooser lists it.
	void install_scenario(const char *name, const char *script)
	{
		env_t::default_settings.set_with_private_paks(true);
		const std::string folder = user_dir() + "addons/" + env_t::objfilename.c_str() + "scenario/" + name + "/";
		std::filesystem::create_directories(folder);
		std::ofstream(folder + "scenario.nut") << script;
	}

	// Steps frames until the script expression `condition` is 1 (a script's
	// commands may suspend it between calls); whether it came to be 1.
	bool wait_for_script(scenario_t *scen, const char *condition, int max_frames)
	{
		for(int frame = 0; frame < max_frames; frame++) {
			if(script_int(scen->get_script(), condition) == 1) {
				return true;
			}
			step_frames(1);
		}
		return script_int(scen->get_script(), condition) == 1;
	}

	// Clicks the header of tab i of a tab panel that lies directly in the
	// window, its headers unshifted.
	void click_tab(const gui_frame_t *win, const gui_tab_panel_t &tabs, uint32 i)
	{
		const scr_coord centre = component_pos(win, tabs);
		const gui_tab_panel_t::tab_t &tab = tabs.get_tab(i);
		click_at(scr_coord((sint16)(centre.x - tabs.get_size().w / 2 + tab.header_x + tab.header_width / 2),
			(sint16)(centre.y - tabs.get_size().h / 2 + gui_tab_panel_t::header_vsize / 2)));
		step_frames(2);
	}

	// The lines of a text window as it lays them out: its words joined by
	// spaces, a line for each break.
	static std::vector<std::string> shown_lines(const gui_flowtext_t &view)
	{
		std::vector<std::string> lines(1);
		for(const gui_flowtext_t::node_t &n : view.get_nodes()) {
			if(n.kind == gui_flowtext_t::node_t::line_break) {
				lines.emplace_back();
			}
			else if(n.kind == gui_flowtext_t::node_t::word || n.kind == gui_flowtext_t::node_t::glued_word) {
				std::string &line = lines.back();
				line += n.text.c_str();
				if(n.kind == gui_flowtext_t::node_t::word) {
					line += ' ';
				}
			}
		}
		for(std::string &line : lines) {
			while(!line.empty() && line.back() == ' ') {
				line.pop_back();
			}
		}
		return lines;
	}

	// Script functions that set up a bus line in a town with commands
	// alone: setup() builds the public service's two bus stops on a
	// straight town road among houses, for the first company a depot at the
	// end of a short road of its own, a line over both stops and a bus on
	// it, started. Afterwards `report` tells what was built, or `failure`
	// what went wrong (with `stage`, where).
	static const char *town_bus_line_script()
	{
		return R"(
// The public service builds the stops, which every company may use; it may
// own no depot, so the depot, the line and the bus are the first company's,
// for which the public service may act.
service <- player_x(1)
pl <- player_x(0)
failure <- null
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

// setup() with any script error kept in `failure`.
function setup_guarded()
{
	try {
		setup()
	}
	catch(e) {
		failure = "error at " + stage + ": " + e
	}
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
)";
	}
};

#endif
