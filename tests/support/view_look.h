#ifndef TESTS_SUPPORT_VIEW_LOOK_H
#define TESTS_SUPPORT_VIEW_LOOK_H

// The settings that change how the world view looks, saved by a picture
// test before it sets its own and put back afterwards.

#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "display/kelgraph_text.h"
#include "kelobj.h"

struct look_t
{
	bool earth_border = true, outside_tile = false, grid = false, simple = false;
	system_color_t background = 0;
	sint8 daynight = 0;
	sint16 font_height = 0;   // sets the height of the status bar
	// what the view toggles of the simple tools switch
	bool owner = false, trees_hidden = false, rail_reservations = false, road_reservations = false, masked_ribi = false;
	uint8 buildings_hidden = 0, coverage = 0, vehicle_states = 1;
	sint32 names = 3;

	static look_t save()
	{
		look_t l;
		l.earth_border = env_t::draw_earth_border;
		l.outside_tile = env_t::draw_outside_tile;
		l.grid = grund_t::show_grid;
		l.simple = env_t::simple_drawing;
		l.background = env_t::background_color;
		l.daynight = env_t::daynight_level;
		l.font_height = large_font_total_height;
		l.owner = obj_t::show_owner;
		l.trees_hidden = env_t::hide_trees;
		l.rail_reservations = schiene_t::show_reservations;
		l.road_reservations = strasse_t::show_reservations;
		l.masked_ribi = strasse_t::show_masked_ribi;
		l.buildings_hidden = env_t::hide_buildings;
		l.coverage = env_t::station_coverage_show;
		l.vehicle_states = env_t::show_vehicle_states;
		l.names = env_t::show_names;
		return l;
	}
	// The look the world views of the pinned window pictures were drawn
	// with: a black background, full daylight, no grid, above ground.
	static void use_pinned()
	{
		env_t::background_color = 0;
		env_t::daynight_level = 0;
		env_t::night_shift = false;
		env_t::draw_earth_border = true;
		env_t::draw_outside_tile = false;
		env_t::simple_drawing = false;
		grund_t::show_grid = false;
		grund_t::underground_mode = grund_t::ugm_none;
		grund_t::underground_level = 127;
		const look_t defaults;
		defaults.restore_toggles();
	}
	void restore() const
	{
		env_t::draw_earth_border = earth_border;
		env_t::draw_outside_tile = outside_tile;
		grund_t::show_grid = grid;
		env_t::simple_drawing = simple;
		env_t::background_color = background;
		env_t::daynight_level = daynight;
		large_font_total_height = font_height;
		restore_toggles();
	}

	void restore_toggles() const
	{
		obj_t::show_owner = owner;
		env_t::hide_trees = trees_hidden;
		schiene_t::show_reservations = rail_reservations;
		strasse_t::show_reservations = road_reservations;
		strasse_t::show_masked_ribi = masked_ribi;
		env_t::hide_buildings = buildings_hidden;
		env_t::station_coverage_show = coverage;
		env_t::show_vehicle_states = vehicle_states;
		env_t::show_names = names;
	}
};

#endif
