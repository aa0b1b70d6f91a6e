#ifndef GUI_COLORS_H
#define GUI_COLORS_H

// The display settings window: theme and font, grid and underground view,
// day and night, brightness, scrolling, hiding of trees, buildings and
// objects, station coverage and names, pedestrians and city traffic,
// vehicle tooltips, schedule highlighting, revenue messages, direction
// arrows, simplified drawing and four live performance figures. The user's
// display flags are written directly; the three game settings go through
// simple tools so that every client of a network game changes alike.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_combobox.h"
#include "components/gui_container.h"
#include "components/gui_divider.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"

class color_gui_t : public gui_frame_t, public action_listener_t
{
public:
	// The buttons by their index; 2 to 5 are not used.
	enum {
		VEHICLE_TOOLTIPS_LEFT = 0,
		VEHICLE_TOOLTIPS_RIGHT = 1,
		INVERSE_SCROLLING = 6,
		PEDESTRIANS_AT_STOPS = 7,
		RANDOM_PEDESTRIANS = 8,
		NIGHT_SHIFT = 9,
		HIDE_TRANSPARENT = 10,
		HIDE_TREES = 11,
		HIDE_BUILDINGS_LEFT = 12,
		HIDE_BUILDINGS_RIGHT = 13,
		COVERAGE_TRANSPARENT = 14,
		SHOW_COVERAGE = 15,
		UNDERGROUND = 16,
		GRID = 17,
		STATION_NAMES = 18,
		WAITING_BARS = 19,
		SLICED_UNDERGROUND = 20,
		SMART_HIDE = 21,
		HIGHLIGHT_SCHEDULE = 22,
		THEME = 23,
		SIMPLE_DRAWING = 24,
		FONT = 25,
		DIRECTIONS = 26,
		BUTTON_COUNT = 27
	};

	color_gui_t();

	const char *get_help_filename() const override { return "display.txt"; }
	void set_windowsize(scr_size size) override;
	void draw(scr_coord pos, scr_size size) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// The colour of the frame-rate figure (in sixteenths of a frame per
	// second) against the target rate in sixteenths.
	static system_color_t fps_color(uint32 fps16, uint32 target16);
	// The colour of the step figure (in tenths of a step per second).
	static system_color_t steps_color(uint32 steps10);

	button_t &get_button(int index) { return buttons[index]; }
	gui_numberinput_t &get_brightness_input() { return brightness_input; }
	gui_numberinput_t &get_scroll_input() { return scroll_input; }
	gui_numberinput_t &get_traffic_input() { return traffic_input; }
	gui_numberinput_t &get_level_input() { return level_input; }
	gui_numberinput_t &get_hide_range_input() { return hide_range_input; }
	gui_combobox_t &get_money_messages() { return money_messages; }
	const gui_label_t &get_fps_label() const { return perf_value_labels[2]; }
	const char *get_fps_text() const { return fps_text; }
	const char *get_steps_text() const { return steps_text; }

private:
	// Sets the tree outline after a change of the hiding of trees.
	static void set_tree_outline();

	button_t buttons[BUTTON_COUNT];
	gui_numberinput_t brightness_input, scroll_input, traffic_input, level_input, hide_range_input;
	// 0..4 row labels (brightness, scrolling, traffic, buildings, tooltips),
	// 5..8 the names of the figures, 9..12 their values.
	gui_label_t label[5];
	gui_label_t perf_name_labels[4];
	gui_label_t perf_value_labels[4];
	gui_divider_t divider[4];
	gui_combobox_t money_messages;
	gui_container_t perf_labels, perf_values;
	char frame_time_text[16], idle_text[16], fps_text[16], steps_text[16];
	sint16 input_width;
};

#endif
