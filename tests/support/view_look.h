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
		l.each_setting([](auto &kept, auto &setting) { kept = setting; });
		l.toggles([](auto &kept, auto &setting) { kept = setting; });
		return l;
	}
	// The look the world views of the pinned window pictures were drawn
	// with: a black background, full daylight, no grid, above ground, the
	// view toggles as the program starts.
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
		look_t defaults;
		defaults.toggles([](auto &kept, auto &setting) { setting = kept; });
	}
	void restore() const
	{
		look_t l = *this;
		l.each_setting([](auto &kept, auto &setting) { setting = kept; });
		l.toggles([](auto &kept, auto &setting) { setting = kept; });
	}

private:
	// f(the kept value, the program's setting) for every setting kept
	template<class F> void each_setting(F f)
	{
		f(earth_border, env_t::draw_earth_border);
		f(outside_tile, env_t::draw_outside_tile);
		f(grid, grund_t::show_grid);
		f(simple, env_t::simple_drawing);
		f(background, env_t::background_color);
		f(daynight, env_t::daynight_level);
		f(font_height, large_font_total_height);
	}
	template<class F> void toggles(F f)
	{
		f(owner, obj_t::show_owner);
		f(trees_hidden, env_t::hide_trees);
		f(rail_reservations, schiene_t::show_reservations);
		f(road_reservations, strasse_t::show_reservations);
		f(masked_ribi, strasse_t::show_masked_ribi);
		f(buildings_hidden, env_t::hide_buildings);
		f(coverage, env_t::station_coverage_show);
		f(vehicle_states, env_t::show_vehicle_states);
		f(names, env_t::show_names);
	}
};

#endif
