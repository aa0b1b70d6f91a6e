#ifndef GUI_CLIMATES_H
#define GUI_CLIMATES_H

// The climate window: the water level, the mountain height and roughness of
// the noise terrain, the height borders of the climates with the winter
// and summer snowlines, trees, lakes and rivers. Every change redraws the
// preview of the new-world window when that is open.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"
#include "../keltypes.h"
#include "../utils/cbuffer.h"

class settings_t;

class climate_gui_t : public gui_frame_t, public action_listener_t
{
public:
	// Edits the settings (not owned) at once.
	explicit climate_gui_t(settings_t *settings);

	const char *get_help_filename() const override { return "climates.txt"; }
	bool has_sticky() const override { return false; }
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// Shows a number of rivers that was changed elsewhere.
	void update_river_number(sint16 number) { river_n.set_value(number); }

	// The roughness as the input shows it.
	static sint32 shown_roughness(double roughness);

	// The controls, for the tests.
	gui_numberinput_t &get_water_level() { return water_level; }
	gui_numberinput_t &get_mountain_height() { return mountain_height; }
	gui_numberinput_t &get_roughness() { return mountain_roughness; }
	gui_numberinput_t &get_winter_snowline() { return snowline_winter; }
	// Climates 1 (desert) to 6 (rocky).
	gui_numberinput_t &get_border(int climate_nr) { return climate_borders_ui[climate_nr - 1]; }
	gui_numberinput_t &get_river_number() { return river_n; }
	gui_numberinput_t &get_river_min() { return river_min; }
	gui_numberinput_t &get_river_max() { return river_max; }
	button_t &get_no_tree() { return no_tree; }
	button_t &get_lake() { return lake; }
	const char *get_summer_snowline_text() const { return snowline_text.get_str(); }

private:
	// The highest border of climates 1 to 6, at least 0.
	sint16 summer_snowline() const;

	settings_t *sets;
	cbuffer_t snowline_text;

	gui_label_t water_label, mountain_label, roughness_label, summer_label, summer_value, winter_label,
		border_labels[6], river_label, river_min_label, river_max_label;
	gui_numberinput_t water_level, mountain_height, mountain_roughness, snowline_winter, climate_borders_ui[6],
		river_n, river_min, river_max;
	button_t no_tree, lake;
};

#endif
