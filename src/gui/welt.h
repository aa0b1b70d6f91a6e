#ifndef GUI_WELT_H
#define GUI_WELT_H

// The new-world window: the map number and size with a small terrain
// preview (from noise or a height map), the numbers of towns, factories and
// tourist attractions, the town size, the intercity road length, the start
// year with the timeline and the beginner mode; it opens the settings and
// climate windows and the savegame, scenario and height map choosers,
// creates the world or quits the program.

#include <memory>

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_divider.h"
#include "components/gui_label.h"
#include "components/gui_map_preview.h"
#include "components/gui_numberinput.h"
#include "../tpl/array2d_tpl.h"
#include "../utils/cbuffer.h"

class settings_t;

class welt_gui_t : public gui_frame_t, public action_listener_t
{
public:
	// Edits the settings (not owned) until the world is created from them.
	explicit welt_gui_t(settings_t *settings);

	const char *get_help_filename() const override { return "new_world.txt"; }
	bool has_sticky() const override { return false; }
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord pos, scr_size size) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// Rescales towns, factories, attractions and rivers to the map size.
	void update_densities();

	// Redraws the terrain preview after a change of the terrain settings:
	// from the height map named in the settings when `from_heightfield` or
	// one is loaded already, else from noise.
	void update_preview(bool from_heightfield);
	// Reads a height map, takes its size and draws the preview from it;
	// false, with nothing changed, when the file cannot be read.
	bool update_from_heightfield(const char *filename);
	// Gives the preview the size the map's proportions ask for.
	void resize_preview();

	// The preview's size for a map: the longer side 62, the other in
	// proportion, at least 14.
	static scr_size preview_size(sint32 width, sint32 height);
	scr_size get_preview_size() const { return map_size; }
	// The preview's pixels; null before the first preview.
	const array2d_tpl<system_color_t> *get_preview() const { return map.get(); }
	bool is_heightfield_loaded() const { return loaded_heightfield; }
	// How often a preview was asked for.
	uint32 get_preview_updates() const { return preview_updates; }

	// The memory a map of these settings needs, in megabytes.
	static uint32 memory_estimate(const settings_t &settings);
	// The step of a size input for a size.
	static sint32 size_step(sint32 size);

	// The controls, for the tests.
	gui_numberinput_t &get_width_input() { return x_size; }
	gui_numberinput_t &get_height_input() { return y_size; }
	gui_numberinput_t &get_town_input() { return inp_number_of_towns; }
	button_t &get_timeline_checkbox() { return use_beginner_year; }
	gui_numberinput_t &get_start_year_input() { return inp_intro_date; }
	button_t &get_start_game_button() { return start_game_button; }
	button_t &get_settings_button() { return open_setting_gui; }
	button_t &get_climate_button() { return open_climate_gui; }
	button_t &get_random_button() { return random_map; }
	button_t &get_relief_button() { return load_map; }
	button_t &get_load_game_button() { return load_game; }
	button_t &get_load_scenario_button() { return load_scenario; }
	gui_numberinput_t &get_map_number_input() { return inp_map_number; }
	gui_numberinput_t &get_factory_input() { return inp_other_industries; }

private:
	// The map's geometric edge: the square root of width times height.
	double edge() const;
	void set_count_densities();
	void start_game();
	// Hands the preview to the component.
	void show_preview();

	settings_t *sets;
	double city_density, industry_density, attraction_density, river_density;
	std::unique_ptr<array2d_tpl<system_color_t>> map;
	scr_size map_size;
	bool loaded_heightfield = false;
	gui_map_preview_t map_preview;
	uint32 preview_updates = 0;

	gui_label_t title_label, map_number_label, size_label, towns_label, citizens_label, road_label,
		factories_label, attractions_label;
	cbuffer_t size_text;
	gui_divider_t divider1, divider2, divider3;
	gui_numberinput_t inp_map_number, x_size, y_size, inp_number_of_towns, inp_town_size, inp_intercity_road_len,
		inp_other_industries, inp_tourist_attractions, inp_intro_date;
	button_t random_map, load_map, use_beginner_year, use_beginner, open_setting_gui, open_climate_gui, load_game,
		load_scenario, start_game_button, quit_button;
};

#endif
