// The one-number windows of the way-object and elevated-way tools. The
// input reports only values within its limits.

#include "simple_number_input.h"

#include "../keltool_way.h"
#include "../keltool_wayobj.h"
#include "../bauer/wegbauer.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_text.h"
#include "gui_theme.h"

namespace {

// A shared base window lays out one label and one number input, and two small subclasses bind it
// to a field of a tool. The subclass passes texts, limits and the tool's current value to the base
// constructor. Later input reaches the base's action_triggered, which calls the subclass's
// register_val to store the number in the tool.
const sint16 WINDOW_WIDTH = 200;

} // namespace


sint16 simple_number_input_frame_t::number_input_width()
{
	// Room for three of the widest characters, enough for any uint8, plus both arrows and 2
	// pixels: with 8 pixel characters and 10 pixel arrows, 24 + 10 + 10 + 2 = 46.
	return (sint16)(3 * display_get_char_max_width("+-/0123456789") + gui_theme_t::gui_arrow_left_size.w
	                + gui_theme_t::gui_arrow_right_size.w + 2);
}


simple_number_input_frame_t::simple_number_input_frame_t(const char *title, const char *label_text, uint8 min,
                                                         uint8 max, uint8 value) :
	gui_frame_t(translator::translate(title))
{
	const sint16 L = gui_theme_t::gui_frame_left, T = gui_theme_t::gui_frame_top, R = gui_theme_t::gui_frame_right;
	const sint16 w = number_input_width();
	const sint16 h = gui_theme_t::gui_edit_size.h;
	const sint16 input_x = (sint16)(WINDOW_WIDTH - R - w);
	input.set_pos(scr_coord(input_x, T));
	input.set_size(scr_size(w, h));
	// The start value comes in as a parameter because the subclass, with its tool pointer, is not
	// yet constructed here.
	input.init(value, min, max, 1, false);
	input.attach_listener(this);
	add_component(&input);
	label.set_text(label_text, false);
	label.set_pos(scr_coord(L, (sint16)(T + (h - gui_theme_t::gui_label_size.h) / 2)));
	label.set_size(scr_size((sint16)(input_x - L - gui_theme_t::gui_hspace), gui_theme_t::gui_label_size.h));
	add_component(&label);
	set_windowsize(scr_size(WINDOW_WIDTH, (sint16)(T + h + gui_theme_t::gui_vspace + gui_theme_t::gui_titlebar_height
	                                               + gui_theme_t::gui_frame_bottom)));
}


bool simple_number_input_frame_t::action_triggered(gui_action_creator_t *source, value_t value)
{
	if(source == &input) {
		// the input reports values within its limits only
		register_val((uint8)value.i);
	}
	return true;
}


// Reads the spacing through tool_par, as the base is constructed before the tool member is set.
wayobj_spacing_frame_t::wayobj_spacing_frame_t(player_t *, tool_build_wayobj_t *tool_par) :
	simple_number_input_frame_t("set wayobj spacing", "wayobj spacing", tool_build_wayobj_t::MIN_SPACING,
	                            tool_build_wayobj_t::MAX_SPACING, tool_par->spacing),
	tool(tool_par)
{
}


void wayobj_spacing_frame_t::register_val(uint8 value)
{
	// Writes straight into the tool, which must therefore outlive the window's input.
	tool->spacing = value;
}


// The minimum of 0 lets the user go back to no extra height.
height_offset_frame_t::height_offset_frame_t(player_t *, tool_build_way_t *tool_par) :
	simple_number_input_frame_t("set height offset", "height offset", 0, way_builder_t::max_extra_height,
	                            tool_par->extra_height),
	tool(tool_par)
{
}


void height_offset_frame_t::register_val(uint8 value)
{
	tool->extra_height = value;
}
