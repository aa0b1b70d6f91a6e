#ifndef GUI_ENLARGE_MAP_FRAME_T_H
#define GUI_ENLARGE_MAP_FRAME_T_H

// The enlarge-map window: a new width and height for the running map
// (never smaller than it is), the towns to found on the new land and their
// median size, with the memory the grown map needs and a 64 x 64 preview of
// the old map, the new noise terrain and the old map's border.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_divider.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"
#include "../dataobj/settings.h"
#include "../tpl/array2d_tpl.h"
#include "../utils/cbuffer.h"

class enlarge_map_frame_t : public gui_frame_t, public action_listener_t
{
public:
	enlarge_map_frame_t();

	const char *get_help_filename() const override { return "enlarge_map.txt"; }
	void draw(scr_coord pos, scr_size size) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// Recomputes the preview, the proposed town count and the estimate.
	void update_preview();

	// The towns that keep the density of `towns` on old_w x old_h when the
	// map grows to new_w x new_h.
	static sint32 added_towns(sint32 towns, sint32 old_w, sint32 old_h, sint32 new_w, sint32 new_h);

	// For the tests.
	const settings_t &get_settings() const { return sets; }
	const array2d_tpl<system_color_t> &get_preview() const { return map; }
	const char *get_estimate_text() const { return memory.get_str(); }
	gui_numberinput_t &get_width_input() { return inp_x_size; }
	gui_numberinput_t &get_height_input() { return inp_y_size; }
	gui_numberinput_t &get_town_input() { return inp_number_of_towns; }
	gui_numberinput_t &get_median_input() { return inp_town_size; }
	button_t &get_start_button() { return start_button; }

private:
	settings_t sets;
	array2d_tpl<system_color_t> map;
	cbuffer_t memory;

	gui_label_t memory_label, towns_label, median_label;
	gui_numberinput_t inp_x_size, inp_y_size, inp_number_of_towns, inp_town_size;
	gui_divider_t divider;
	button_t start_button;
};

#endif
