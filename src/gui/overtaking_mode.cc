// The road configuration window of the road, bridge and tunnel tools.
// Every choice goes straight into the tool, which sends it with its command.

#include "overtaking_mode.h"

#include "../keltool_bridge.h"
#include "../keltool_way.h"
#include "../bauer/wegbauer.h"
#include "../dataobj/translator.h"
#include "../utils/log.h"
#include "gui_theme.h"

namespace {

const sint16 WINDOW_WIDTH = 200;

// Records which constructor ran, and so which type the shared tool pointer may be cast back to.
enum { WAY_TOOL = 0, BRIDGE_TOOL = 1, TUNNEL_TOOL = 2 };

} // namespace


// Row k stands for the mode value k - 1: "halt mode" is -1, "oneway" 0, "twoway" 1 and "inverted"
// 4. The order must therefore follow the mode values.
const char overtaking_mode_frame_t::mode_name[MODE_COUNT][20] = {
	"halt mode", "oneway", "twoway", "only loading convoi", "prohibited", "inverted"
};

// One value for all windows of this class; opening a window overwrites it with the mode of its
// tool.
int overtaking_mode_frame_t::overtaking_mode = 1;


overtaking_mode_frame_t::overtaking_mode_frame_t(player_t *player, tool_build_way_t *tool_par, bool show_avoid_cityroad) :
	gui_frame_t(translator::translate("Road Configuration")),
	tool(tool_par),
	tool_class(WAY_TOOL)
{
	// init() reads tool and tool_class, so both must be set in the initialiser list before this
	// call.
	init(player, tool_par->overtaking_mode, tool_par->street_flags, show_avoid_cityroad);
}


overtaking_mode_frame_t::overtaking_mode_frame_t(player_t *player, tool_build_bridge_t *tool_par) :
	gui_frame_t(translator::translate("Road Configuration")),
	tool(tool_par),
	tool_class(BRIDGE_TOOL)
{
	init(player, tool_par->overtaking_mode, tool_par->street_flags, false);
}


overtaking_mode_frame_t::overtaking_mode_frame_t(player_t *player, tool_build_tunnel_t *tool_par) :
	gui_frame_t(translator::translate("Road Configuration")),
	tool(tool_par),
	tool_class(TUNNEL_TOOL)
{
	init(player, tool_par->overtaking_mode, tool_par->street_flags, false);
}


// Lays the rows out from top to bottom with a running y, takes the starting states from the tool's
// settings, and fits the window height to the rows that were added.
void overtaking_mode_frame_t::init(player_t *, sint32 mode, uint8 flags, bool show_avoid_cityroad)
{
	const sint16 L = gui_theme_t::gui_frame_left, T = gui_theme_t::gui_frame_top, R = gui_theme_t::gui_frame_right;
	const sint16 row_width = (sint16)(WINDOW_WIDTH - L - R);
	const sint16 vspace = gui_theme_t::gui_vspace;
	overtaking_mode = mode;

	sint16 y = T;
	// Captures y by reference: each added row moves y down by its own height and the gap, so the
	// order of calls is the order on screen.
	auto add_row = [&](button_t &b, const char *text, bool pressed) {
		b.init(button_t::square_state, text, scr_coord(L, y), scr_size(row_width, gui_theme_t::gui_checkbox_size.h));
		b.pressed = pressed;
		b.attach_listener(this);
		add_component(&b);
		y = (sint16)(y + b.get_size().h + vspace);
	};
	auto add_divider = [&](gui_divider_t &d) {
		d.set_pos(scr_coord(L, y));
		d.set_size(scr_size(row_width, gui_theme_t::gui_divider_size.h));
		add_component(&d);
		y = (sint16)(y + d.get_size().h);
	};

	for(int k = 0; k < MODE_COUNT; k++) {
		// Mode 0 presses row 1, "oneway". A mode outside -1 to 4 would leave no row pressed.
		add_row(mode_buttons[k], mode_name[k], k == mode + 1);
	}
	add_divider(divider1);

	const bool way_tool = tool_class == WAY_TOOL;
	avoid_cityroad.set_visible(false);
	if(way_tool && show_avoid_cityroad) {
		avoid_cityroad.set_visible(true);
		add_row(avoid_cityroad, "avoid becoming cityroad", (flags & AVOID_CITYROAD) != 0);
	}
	add_row(citycars_no_entry, "citycars do not enter", (flags & CITYCARS_NO_ENTRY) != 0);

	height_offset.set_visible(false);
	height_label.set_visible(false);
	// A way tool gets either the cityroad box or this height input, never both; bridge and tunnel
	// tools get neither.
	if(way_tool && !show_avoid_cityroad) {
		add_divider(divider2);
		const sint16 input_x = (sint16)(WINDOW_WIDTH - R - gui_theme_t::gui_button_size.w);
		const sint16 h = gui_theme_t::gui_edit_size.h;
		height_offset.set_pos(scr_coord(input_x, y));
		height_offset.set_size(scr_size(52, h));
		// The cast holds because way_tool is true here. The input starts at the tool's present
		// extra height and is limited to 0 up to max_extra_height.
		height_offset.init(static_cast<tool_build_way_t *>(tool)->extra_height, 0, way_builder_t::max_extra_height, 1, false);
		height_offset.attach_listener(this);
		height_offset.set_visible(true);
		add_component(&height_offset);
		height_label.set_text("height offset", false);
		// Centres the label on the input: with an input 14 high and a label 10 high it sits 2
		// pixels lower.
		height_label.set_pos(scr_coord(L, (sint16)(y + (h - gui_theme_t::gui_label_size.h) / 2)));
		height_label.set_size(scr_size((sint16)(input_x - L - gui_theme_t::gui_hspace), gui_theme_t::gui_label_size.h));
		height_label.set_visible(true);
		add_component(&height_label);
		y = (sint16)(y + h + vspace);
	}

	set_windowsize(scr_size(WINDOW_WIDTH, (sint16)(y + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
}


// Builds the flags anew from the two boxes, so their pressed state is what counts and not the
// flags the tool had before.
uint8 overtaking_mode_frame_t::road_flags() const
{
	return (uint8)((avoid_cityroad.pressed ? AVOID_CITYROAD : 0) | (citycars_no_entry.pressed ? CITYCARS_NO_ENTRY : 0));
}


// First brings the window's own state up to date, then copies mode and flags together into the
// tool. An event from an unknown component returns false and leaves the tool untouched.
bool overtaking_mode_frame_t::action_triggered(gui_action_creator_t *source, value_t value)
{
	bool known = false;
	for(int k = 0; k < MODE_COUNT; k++) {
		if(source == &mode_buttons[k]) {
			overtaking_mode = k - 1;
			// The mode rows work as a radio group: one is pressed and the others are released, and
			// clicking the pressed row keeps it pressed.
			for(int j = 0; j < MODE_COUNT; j++) {
				mode_buttons[j].pressed = j == k;
			}
			known = true;
		}
	}
	if(source == &avoid_cityroad || source == &citycars_no_entry) {
		button_t *box = static_cast<button_t *>(source);
		// Must be flipped before road_flags() reads the boxes below, or the tool would get the
		// previous state.
		box->pressed = !box->pressed;
		known = true;
	}
	if(source == &height_offset && tool_class == WAY_TOOL) {
		// Goes straight into the way tool, as the extra height is not part of the mode and flags
		// written below.
		static_cast<tool_build_way_t *>(tool)->extra_height = (uint8)value.i;
		known = true;
	}
	if(!known) {
		return false;
	}

	const uint8 flags = road_flags();
	switch(tool_class) {
		case WAY_TOOL: {
			tool_build_way_t *way = static_cast<tool_build_way_t *>(tool);
			way->overtaking_mode = overtaking_mode;
			way->street_flags = flags;
			break;
		}
		case BRIDGE_TOOL: {
			tool_build_bridge_t *bridge = static_cast<tool_build_bridge_t *>(tool);
			bridge->overtaking_mode = overtaking_mode;
			bridge->street_flags = flags;
			break;
		}
		case TUNNEL_TOOL: {
			tool_build_tunnel_t *tunnel = static_cast<tool_build_tunnel_t *>(tool);
			tunnel->overtaking_mode = overtaking_mode;
			tunnel->street_flags = flags;
			break;
		}
		default:
			// Reached only if tool_class holds none of the three values the constructors set, when
			// the type behind tool would be unknown.
			dbg->fatal("overtaking_mode_frame_t::action_triggered()", "Illegal tool_class");
	}
	return true;
}
