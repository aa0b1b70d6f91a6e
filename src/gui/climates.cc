// The climate window.

#include "climates.h"

#include <algorithm>
#include <cmath>

#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/ground_desc.h"
#include "../display/kelgraph_text.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "welt.h"

namespace {

// Edits a settings_t directly: each control writes its value as soon as it changes, with no
// separate step to apply it. The constructor stacks the rows from top to bottom, and
// action_triggered() stores a change and then adjusts the limits of the inputs that depend on it.
// Mountain height and roughness restrict each other, as do the shortest and longest river, and the
// water level is the floor of the climate borders. The summer snowline cannot be typed in; it is
// derived from the six borders after every action and stored as the arctic border.
const sint16 WINDOW_WIDTH = 210;

// Limits computed from other values may cross; the lower one wins then.
void limit(gui_numberinput_t &input, sint32 lo, sint32 hi)
{
	// With lo 5 and hi 0 the range becomes 5 to 5.
	input.set_limits(lo, std::max(lo, hi));
	// Sets the current value anew once the new limits are in place, so the order of these two
	// calls matters.
	input.set_value(input.get_value());
}

// Measures one character at a time as a string of length one. The minus sign is included because
// the water level can be negative.
sint32 widest_digit_width()
{
	sint32 w = 0;
	char digit[2] = { 0, 0 };
	for(const char *c = "-0123456789"; *c; c++) {
		digit[0] = *c;
		w = std::max<sint32>(w, (sint32)proportional_string_width(digit));
	}
	return w;
}

} // namespace


// Turns the stored roughness into input steps: 0.6 gives 12.5, cut to 12, less 8 is 4.
// action_triggered() reverses it with (4 + 8) / 20 = 0.6. Adding 0.5 rounds, so a product that
// falls just short of a whole number does not lose a step.
sint32 climate_gui_t::shown_roughness(double roughness)
{
	return (sint32)(roughness * 20.0 + 0.5) - 8;
}


climate_gui_t::climate_gui_t(settings_t *settings) :
	gui_frame_t(translator::translate("Climate Control")),
	sets(settings)
{
	static const char *const climate_keys[6] = { "desert", "tropic", "mediterran", "temperate", "tundra", "rocky" };
	const sint16 left = gui_theme_t::gui_frame_left;
	const sint16 input_w = (sint16)(4 * widest_digit_width() + gui_theme_t::gui_arrow_left_size.w +
		gui_theme_t::gui_arrow_right_size.w + 4);
	// the window grows when a translated label needs more room
	sint16 widest = 0;
	// These keys repeat the label texts placed below; a new row needs its key here too, or a long
	// translation will not widen the window.
	for(const char *key : { "Water level", "Mountain height", "Map roughness", "Summer snowline", "Winter snowline",
	                        "Number of rivers", "minimum length of rivers", "maximum length of rivers" }) {
		widest = std::max<sint16>(widest, (sint16)proportional_string_width(translator::translate(key)));
	}
	for(const char *key : climate_keys) {
		widest = std::max<sint16>(widest, (sint16)proportional_string_width(translator::translate(key)));
	}
	const sint16 window_width = std::max<sint16>(WINDOW_WIDTH,
		(sint16)(left + widest + gui_theme_t::gui_hspace + input_w + gui_theme_t::gui_frame_right));
	const sint16 right = (sint16)(window_width - gui_theme_t::gui_frame_right);
	const sint16 input_x = (sint16)(right - input_w);
	const sint16 label_w = (sint16)(input_x - left);
	const sint16 label_off = (sint16)((gui_theme_t::gui_edit_size.h - gui_theme_t::gui_label_size.h) / 2);
	const sint16 row = (sint16)(gui_theme_t::gui_edit_size.h + gui_theme_t::gui_vspace);
	sint16 y = gui_theme_t::gui_frame_top;

	// Adds one labelled input at the current y and moves y on to the next row, so the order of the
	// calls is the order on screen.
	auto place = [&](gui_label_t &label, const char *text, gui_numberinput_t &input, sint32 value, sint32 lo,
	                 sint32 hi, sint32 step) {
		label.set_text(translator::translate(text));
		label.set_pos(scr_coord(left, (sint16)(y + label_off)));
		label.set_size(scr_size(label_w, gui_theme_t::gui_label_size.h));
		add_component(&label);
		input.init(value, lo, std::max(lo, hi), step, false);
		input.set_pos(scr_coord(input_x, y));
		input.set_size(scr_size(input_w, gui_theme_t::gui_edit_size.h));
		input.attach_listener(this);
		add_component(&input);
		y = (sint16)(y + row);
	};

	const sint32 auto_step = gui_numberinput_t::step_range_percent;
	const sint16 water = sets->get_groundwater();
	place(water_label, "Water level", water_level, water, ground_desc_t::double_grounds ? -40 : -20, 20, auto_step);
	const sint32 roughness = shown_roughness(sets->get_map_roughness());
	// The rougher the terrain, the lower the highest mountain allowed: roughness 4 permits 700,
	// while roughness 0 would give 1100 and is capped at 1000.
	place(mountain_label, "Mountain height", mountain_height, (sint32)sets->get_max_mountain_height(), 0,
		std::min<sint32>(1000, (11 - roughness) * 100), 10);
	// The same relation read the other way: a height of 160 rounds up to 2 hundreds and leaves a
	// roughness of at most 9.
	place(roughness_label, "Map roughness", mountain_roughness, roughness, 0,
		std::min<sint32>(10, 11 - (sint32)std::ceil(sets->get_max_mountain_height() / 100.0)), auto_step);
	y = (sint16)(y + gui_theme_t::gui_vspace);

	summer_label.set_text(translator::translate("Summer snowline"));
	summer_label.set_pos(scr_coord(left, y));
	summer_label.set_size(scr_size(label_w, gui_theme_t::gui_label_size.h));
	add_component(&summer_label);
	summer_value.set_color(gui_theme_t::gui_color_text_highlight);
	summer_value.set_pos(scr_coord(input_x, y));
	add_component(&summer_value);
	y = (sint16)(y + large_font_total_height + gui_theme_t::gui_vspace);

	place(winter_label, "Winter snowline", snowline_winter, sets->get_winter_snowline(), water, 127, auto_step);
	limit(snowline_winter, water, summer_snowline());

	for(int i = 0; i < 6; i++) {
		// The inputs are indexed from 0 but the climates from 1, hence i + 1 here and in
		// action_triggered().
		place(border_labels[i], climate_keys[i], climate_borders_ui[i], sets->get_climate_border(i + 1), water, 127,
			auto_step);
	}
	y = (sint16)(y + gui_theme_t::gui_vspace);

	no_tree.init(button_t::square_state, "no tree", scr_coord(left, y));
	no_tree.pressed = sets->get_no_trees();
	no_tree.attach_listener(this);
	add_component(&no_tree);
	y = (sint16)(y + no_tree.get_size().h + gui_theme_t::gui_vspace);
	lake.init(button_t::square_state, "lake", scr_coord(left, y));
	lake.pressed = sets->get_lakes();
	lake.attach_listener(this);
	add_component(&lake);
	y = (sint16)(y + lake.get_size().h + gui_theme_t::gui_vspace);

	place(river_label, "Number of rivers", river_n, sets->get_river_number(), 0, 1024,
		gui_numberinput_t::step_power_of_two);
	// The two river lengths stay 16 apart: a maximum of 256 lets the minimum reach 240. Raising
	// the maximum to at least 16 first keeps this limit from going negative.
	place(river_min_label, "minimum length of rivers", river_min, sets->get_river_min_length(), 0,
		std::max<sint32>(16, sets->get_river_max_length()) - 16, auto_step);
	place(river_max_label, "maximum length of rivers", river_max, sets->get_river_max_length(),
		sets->get_river_min_length() + 16, 1024, auto_step);
	// Takes back the gap that the last row added below itself.
	y = (sint16)(y - gui_theme_t::gui_vspace);

	snowline_text.printf("%d", (int)sets->get_climate_border(arctic_climate));
	summer_value.set_text_pointer(snowline_text.get_str());

	set_windowsize(scr_size(window_width, (sint16)(y + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
}


sint16 climate_gui_t::summer_snowline() const
{
	// Starting from 0 means that borders which are all negative give 0.
	sint16 highest = 0;
	for(int i = desert_climate; i <= rocky_climate; i++) {
		highest = std::max<sint16>(highest, sets->get_climate_border(i));
	}
	return highest;
}


bool climate_gui_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	// Null when the new-world window is not open, so each use below tests it.
	welt_gui_t *new_world = dynamic_cast<welt_gui_t *>(win_get_magic(wmagic_new_world));
	const sint32 v = (sint32)value.i;

	if(comp == &no_tree) {
		no_tree.pressed = !no_tree.pressed;
		sets->set_no_trees(no_tree.pressed);
	}
	else if(comp == &lake) {
		lake.pressed = !lake.pressed;
		sets->set_lakes(lake.pressed);
	}
	else if(comp == &water_level) {
		sets->set_groundwater((sint16)v);
		for(gui_numberinput_t &border : climate_borders_ui) {
			limit(border, v, 127);
		}
		// The preview is refreshed from three branches: water level, mountain height and
		// roughness.
		if(new_world) {
			new_world->update_preview(false);
		}
	}
	else if(comp == &mountain_height) {
		sets->set_max_mountain_height((double)v);
		// Adding 99 rounds up in whole numbers, matching the ceil() in the constructor: 250 gives
		// 349 / 100 = 3 and a limit of 8.
		limit(mountain_roughness, 0, std::min<sint32>(10, 11 - (v + 99) / 100));
		if(new_world) {
			new_world->update_preview(false);
		}
	}
	else if(comp == &mountain_roughness) {
		sets->set_map_roughness((double)(v + 8) / 20.0);
		limit(mountain_height, 0, std::min<sint32>(1000, (11 - v) * 100));
		if(new_world) {
			new_world->update_preview(false);
		}
	}
	else if(comp == &river_n) {
		sets->set_river_number((sint16)v);
	}
	else if(comp == &river_min) {
		sets->set_river_min_length((sint16)v);
		// A new minimum of 100 lifts the lowest maximum to 116; in the next branch a new maximum
		// of 100 caps the minimum at 84.
		limit(river_max, v + 16, 1024);
	}
	else if(comp == &river_max) {
		sets->set_river_max_length((sint16)v);
		limit(river_min, 0, std::max<sint32>(16, v) - 16);
	}
	else if(comp == &snowline_winter) {
		sets->set_winter_snowline((sint16)v);
	}
	else {
		for(int i = 0; i < 6; i++) {
			if(comp == &climate_borders_ui[i]) {
				sets->set_climate_border(i + 1, (sint16)v);
			}
		}
	}

	// Runs after the branches because it reads the borders back from the settings, where a border
	// edited just now has already been stored.
	const sint16 summer = summer_snowline();
	sets->set_climate_border(arctic_climate, summer);
	limit(snowline_winter, sets->get_groundwater() - 1, summer);
	snowline_text.clear();
	snowline_text.printf("%d", (int)summer);
	// The pointer is handed over again after the text is rebuilt, so the label does not rely on
	// the buffer staying at one address.
	summer_value.set_text_pointer(snowline_text.get_str());
	return true;
}
