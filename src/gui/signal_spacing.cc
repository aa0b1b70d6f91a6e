// The signal options window of the sign tool. The values go to the tool,
// which keeps them per company.

#include "signal_spacing.h"

#include "../keltool_roadsign.h"
#include "../dataobj/translator.h"
#include "gui_theme.h"
#include "simple_number_input.h"

namespace {

// Builds a fixed-width window with a number input and two check boxes, and passes each change on
// to the sign tool at once. Opening it loads the company's values from the tool into three static
// fields, and the widgets start from those. An input event updates one static field, then hands
// all three to the tool. The statics belong to the class, so they hold one set of values, not one
// per window.
const sint16 WINDOW_WIDTH = 200;

} // namespace


uint8 signal_spacing_frame_t::signal_spacing = 2;
bool signal_spacing_frame_t::remove = true;
bool signal_spacing_frame_t::replace = true;


signal_spacing_frame_t::signal_spacing_frame_t(player_t *player_par, tool_build_roadsign_t *tool_par) :
	gui_frame_t(translator::translate("set signal spacing")),
	player(player_par),
	tool(tool_par)
{
	// Must come before the widgets are set up: the input's start value and the pressed states
	// below are read from these statics.
	tool->get_values(player, signal_spacing, remove, replace);

	const sint16 L = gui_theme_t::gui_frame_left, T = gui_theme_t::gui_frame_top, R = gui_theme_t::gui_frame_right;
	const sint16 w = simple_number_input_frame_t::number_input_width();
	const sint16 h = gui_theme_t::gui_edit_size.h;
	const sint16 input_x = (sint16)(WINDOW_WIDTH - R - w);
	sint16 y = T;
	spacing.set_pos(scr_coord(input_x, y));
	spacing.set_size(scr_size(w, h));
	spacing.init(signal_spacing, tool_build_roadsign_t::MIN_SPACING, tool_build_roadsign_t::MAX_SPACING, 1, false);
	spacing.attach_listener(this);
	add_component(&spacing);
	spacing_label.set_text("signal spacing", false);
	spacing_label.set_pos(scr_coord(L, (sint16)(y + (h - gui_theme_t::gui_label_size.h) / 2)));
	spacing_label.set_size(scr_size((sint16)(input_x - L - gui_theme_t::gui_hspace), gui_theme_t::gui_label_size.h));
	add_component(&spacing_label);
	y = (sint16)(y + h + gui_theme_t::gui_vspace);

	const sint16 row_width = (sint16)(WINDOW_WIDTH - L - R);
	// The pressed states are copied here, so this table has to be built after the tool's values
	// were fetched.
	const struct { button_t *box; const char *text; bool pressed; } rows[] = {
		{ &remove_button, "remove interm. signals", remove },
		{ &replace_button, "replace other signals", replace },
	};
	for(const auto &row : rows) {
		row.box->init(button_t::square_state, row.text, scr_coord(L, y), scr_size(row_width, gui_theme_t::gui_checkbox_size.h));
		row.box->pressed = row.pressed;
		row.box->attach_listener(this);
		add_component(row.box);
		// Uses the height the box has after init, so a taller box pushes down the next row and the
		// window's lower edge.
		y = (sint16)(y + row.box->get_size().h + gui_theme_t::gui_vspace);
	}
	set_windowsize(scr_size(WINDOW_WIDTH, (sint16)(y + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
}


bool signal_spacing_frame_t::action_triggered(gui_action_creator_t *source, value_t value)
{
	if(source == &spacing) {
		signal_spacing = (uint8)value.i;
	}
	else if(source == &remove_button) {
		// The static is flipped first and the box then shows it, so the box follows the stored
		// value.
		remove = !remove;
		remove_button.pressed = remove;
	}
	else if(source == &replace_button) {
		replace = !replace;
		replace_button.pressed = replace;
	}
	// Sends the full set whichever widget fired, since the tool takes the three values together.
	tool->set_values(player, signal_spacing, remove, replace);
	return true;
}
