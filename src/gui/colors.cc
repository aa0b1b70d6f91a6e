// The display settings window.

#include "colors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../kelintr.h"
#include "../kelskin.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../boden/wege/strasse.h"
#include "../dataobj/environment.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/skin_desc.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../obj/baum.h"
#include "../obj/zeiger.h"
#include "../player/kelplay.h"
#include "../utils/kelstring.h"
#include "../utils/palette.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "loadfont_frame.h"
#include "themeselector.h"

namespace {

// Shows and changes the display options, most of which are global values in env_t, grund_t and
// strasse_t rather than state of this window. The constructor builds one column of controls from
// those values, action_triggered() writes changes back at once, and draw() reads them again each
// time so that changes made elsewhere show up. Pedestrians and traffic belong to the game's
// settings and are changed through tools, subject to may_change_game_settings(). draw() also
// refills the text buffers behind the performance figures. The layout is made for this width first
// and then widened by set_windowsize().
const sint16 WINDOW_WIDTH = 220;
// These four are indices into the colour table that palette() reads, so they must pass through it
// before being drawn.
const uint8 COL_YELLOW_INDEX = 171;
const uint8 COL_RED_INDEX = 131;
const uint8 COL_ORANGE_INDEX = 155;
const uint8 COL_BLACK_INDEX = 240;

system_color_t palette(uint8 index)
{
	return specialcolormap_all_day[index];
}

// False both without the skin and with a skin whose first image is missing. It greys out the
// directions button and also guards its action.
bool direction_arrows_exist()
{
	const skin_desc_t *skin = skinverwaltung_t::ribi_arrow;
	return skin && skin->get_image_id(0) != NO_IMAGE;
}

bool may_change_game_settings()
{
	const karte_t *welt = karte_t::world;
	const player_t *player = welt ? welt->get_active_player() : nullptr;
	// Outside a network game this is true even without a world. In a network game there must be an
	// active company, and its number must be 1.
	return !env_t::networkmode || (player && player->get_player_nr() == 1);
}

// Selects a simple tool for the active company, with a parameter text.
// A tool made for the purpose carries no icon, so nothing keeps it.
void select_simple_tool(int nr, const char *param = nullptr)
{
	karte_t *welt = karte_t::world;
	if(!welt) {
		return;
	}
	if(tool_t *tool = create_tool(SIMPLE_TOOL | nr)) {
		// Only the pointer is stored, so the caller's text must stay valid while set_tool() runs.
		tool->default_param = param;
		welt->set_tool(tool, welt->get_active_player());
		delete tool;
	}
}

// Mode 0 is the normal view, 1 the full underground view and 2 the sliced one, for which the level
// matters. The map is updated only when there is a world, the toolbars in either case.
void set_underground(uint8 mode, sint32 level)
{
	grund_t::set_underground_mode(mode, (sint8)level);
	if(karte_t::world) {
		karte_t::world->update_underground();
	}
	tool_t::update_toolbars();
}

} // namespace


// Both rates are in sixteenths of a frame per second. For a target of 25 fps, target16 is 400:
// from 300 up the figure has the normal highlight colour, 201 to 299 is yellow, and 200 or less is
// red.
system_color_t color_gui_t::fps_color(uint32 fps16, uint32 target16)
{
	if(fps16 < target16 * 3 / 4) {
		return fps16 > target16 / 2 ? palette(COL_YELLOW_INDEX) : palette(COL_RED_INDEX);
	}
	return gui_theme_t::gui_color_text_highlight;
}


// The rate is in tenths: above 3.0 steps the figure has the highlight colour, 2.1 to 3.0 is
// yellow, and anything lower is red.
system_color_t color_gui_t::steps_color(uint32 steps10)
{
	if(steps10 > 30) {
		return gui_theme_t::gui_color_text_highlight;
	}
	return steps10 >= 21 ? palette(COL_YELLOW_INDEX) : palette(COL_RED_INDEX);
}


// Trees get the black transparent outline only while both options are on; otherwise 0 removes it.
// It must run after either flag changes, because the colour is stored and not worked out at
// drawing time.
void color_gui_t::set_tree_outline()
{
	baum_t::outline_color = env_t::hide_with_transparency && env_t::hide_trees
		? (uint32)palette(COL_BLACK_INDEX) | OUTLINE_FLAG | (1u << TRANSPARENT_SHIFT)
		: 0;
}


color_gui_t::color_gui_t() :
	gui_frame_t(translator::translate("Helligk. u. Farben"))
{
	const sint16 FL = gui_theme_t::gui_frame_left, FR = gui_theme_t::gui_frame_right;
	const sint16 HS = gui_theme_t::gui_hspace, VS = gui_theme_t::gui_vspace;
	const sint16 BH = gui_theme_t::gui_button_size.h, CH = gui_theme_t::gui_checkbox_size.h;
	const sint16 DH = gui_theme_t::gui_divider_size.h, EH = gui_theme_t::gui_edit_size.h;
	const sint16 LS = large_font_total_height;
	// Room for three of the widest characters an input can show, plus both arrows and 2 pixels.
	const sint16 N = (sint16)(3 * display_get_char_max_width("+-/0123456789") + gui_theme_t::gui_arrow_left_size.w +
		gui_theme_t::gui_arrow_right_size.w + 2);
	input_width = N;
	// The width of a text that shares its row with an input. With N 50, borders of 10 and a gap of
	// 4 it is 146, so text and gap end at 160, exactly where input_x begins.
	const sint16 NW = (sint16)(WINDOW_WIDTH - N - FL - FR - HS);
	const sint16 FW = (sint16)(WINDOW_WIDTH - FL - FR);
	const sint16 input_x = (sint16)(WINDOW_WIDTH - FR - N);
	const karte_t *welt = karte_t::world;
	sint16 y = gui_theme_t::gui_frame_top;

	// Moves y on by itself, unlike check, input and row_label below. Those leave y alone because a
	// text and its input share a row, so the caller must advance it.
	auto rounded = [&](int index, const char *text) {
		buttons[index].init(button_t::roundbox_state, text, scr_coord(FL, y), scr_size(FW, BH));
		add_component(&buttons[index]);
		y = (sint16)(y + BH + VS);
	};
	// a checkbox; narrow beside a number input
	// the width the window needs for its translated texts
	sint16 needed = WINDOW_WIDTH;
	// Collects the widest translated row, where beside is the space taken by whatever else is in
	// that row. The result is used only at the end, as the minimum width.
	auto need = [&](const char *text, sint16 beside) {
		needed = std::max<sint16>(needed, (sint16)(FL + beside + proportional_string_width(translator::translate(text)) + FR));
	};
	auto check = [&](int index, const char *text, bool pressed, bool narrow = false) {
		need(text, (sint16)(gui_theme_t::gui_checkbox_size.w + gui_theme_t::gui_hspace + (narrow ? HS + N : 0)));
		buttons[index].init(button_t::square_state, text, scr_coord(FL, y), scr_size(narrow ? NW : FW, CH));
		buttons[index].pressed = pressed;
		add_component(&buttons[index]);
	};
	// a number input vertically centred on a row of height h at y
	auto input = [&](gui_numberinput_t &in, sint32 value, sint32 lo, sint32 hi, sint16 row_y, sint16 h) {
		in.init(value, lo, hi, 1, false);
		// a row with an input is as high as the taller of its text and the input
		in.set_pos(scr_coord(input_x, (sint16)(row_y + (std::max(h, EH) - EH) / 2)));
		in.set_size(scr_size(N, EH));
		in.attach_listener(this);
		add_component(&in);
	};
	auto row_label = [&](gui_label_t &l, const char *text) {
		need(text, (sint16)(HS + N));
		l.set_text(text);
		l.set_pos(scr_coord(FL, y));
		l.set_size(scr_size(NW, LS));
		l.set_color(gui_theme_t::gui_color_text);
		add_component(&l);
	};
	auto place_divider = [&](int i) {
		divider[i].set_pos(scr_coord(FL, y));
		divider[i].set_size(scr_size(FW, DH));
		add_component(&divider[i]);
		y = (sint16)(y + DH);
	};

	rounded(THEME, "Select a theme for display");
	rounded(FONT, "Select display font");

	check(GRID, "show grid", grund_t::show_grid);
	y = (sint16)(y + CH + VS);
	check(UNDERGROUND, "underground mode", grund_t::underground_mode == 1);
	y = (sint16)(y + CH + VS);
	check(SLICED_UNDERGROUND, "sliced underground mode", grund_t::underground_mode == 2, true);
	// Stays 0 when there is no world or no cursor.
	const sint32 cursor_height = welt && welt->get_zeiger() ? welt->get_zeiger()->get_pos().z : 0;
	// Outside the sliced mode the input starts at the cursor's height, so switching that mode on
	// cuts the map there. The lowest level is 10 below the water: a water level of -2 allows -12.
	input(level_input, grund_t::underground_mode == 2 ? grund_t::underground_level : cursor_height,
		(welt ? welt->get_groundwater() : 0) - 10, 32, y, CH);
	// Such a row is as high as the taller of its two parts, so the next one cannot overlap the
	// input.
	y = (sint16)(y + std::max(CH, EH) + VS);
	check(NIGHT_SHIFT, "8WORLD_CHOOSE", env_t::night_shift);
	y = (sint16)(y + CH + VS);

	row_label(label[0], "1LIGHT_CHOOSE");
	input(brightness_input, env_t::daynight_level, 0, 9, y, LS);
	y = (sint16)(y + std::max(LS, EH) + VS);
	// The sign of scroll_multi holds the direction and its size the speed; this checkbox shows the
	// one and scroll_input the other.
	check(INVERSE_SCROLLING, "4LIGHT_CHOOSE", env_t::scroll_multi < 0);
	y = (sint16)(y + CH + VS);
	row_label(label[1], "3LIGHT_CHOOSE");
	input(scroll_input, std::abs(env_t::scroll_multi), 1, 9, y, LS);
	y = (sint16)(y + std::max(LS, EH));
	place_divider(0);

	check(HIDE_TRANSPARENT, "hide transparent", env_t::hide_with_transparency);
	y = (sint16)(y + CH + VS);
	check(HIDE_TREES, "hide trees", env_t::hide_trees);
	y = (sint16)(y + CH + VS);

	// The label between the arrows gets a position here but its text in draw(), since that depends
	// on the current choice. The vehicle tooltip row below works the same way.
	buttons[HIDE_BUILDINGS_LEFT].init(button_t::arrow_left, nullptr, scr_coord(FL, y));
	add_component(&buttons[HIDE_BUILDINGS_LEFT]);
	const sint16 arrow_h = buttons[HIDE_BUILDINGS_LEFT].get_size().h;
	label[3].set_pos(scr_coord((sint16)(FL + buttons[HIDE_BUILDINGS_LEFT].get_size().w + HS), (sint16)(y + (arrow_h - LS) / 2)));
	add_component(&label[3]);
	buttons[HIDE_BUILDINGS_RIGHT].init(button_t::arrow_right, nullptr,
		scr_coord((sint16)(WINDOW_WIDTH - FR - gui_theme_t::gui_arrow_right_size.w), y));
	add_component(&buttons[HIDE_BUILDINGS_RIGHT]);
	y = (sint16)(y + arrow_h + VS);

	check(SMART_HIDE, "Smart hide objects", env_t::hide_under_cursor, true);
	buttons[SMART_HIDE].set_tooltip("hide objects under cursor");
	input(hide_range_input, env_t::cursor_hide_range, 0, 10, y, CH);
	y = (sint16)(y + std::max(CH, EH));
	place_divider(1);

	check(COVERAGE_TRANSPARENT, "transparent station coverage", env_t::use_transparency_station_coverage);
	y = (sint16)(y + CH + VS);
	check(SHOW_COVERAGE, "show station coverage", env_t::station_coverage_show != 0);
	y = (sint16)(y + CH + VS);
	buttons[STATION_NAMES].init(button_t::arrow_right, nullptr, scr_coord(FL, y));
	buttons[STATION_NAMES].set_tooltip("show station names");
	add_component(&buttons[STATION_NAMES]);
	y = (sint16)(y + buttons[STATION_NAMES].get_size().h + VS);
	// show_names packs three things: bit 0 shows the names, bit 1 the waiting bars, and the bits
	// from 2 up select the style of the names.
	check(WAITING_BARS, "show waiting bars", (env_t::show_names & 2) != 0);
	y = (sint16)(y + CH);
	place_divider(2);

	// Without a world the pedestrian boxes start unchecked and the traffic level at 0.
	const settings_t *sets = welt ? &welt->get_settings() : nullptr;
	check(RANDOM_PEDESTRIANS, "6LIGHT_CHOOSE", sets && sets->get_random_pedestrians());
	y = (sint16)(y + CH + VS);
	check(PEDESTRIANS_AT_STOPS, "5LIGHT_CHOOSE", sets && sets->get_stop_pedestrians() != 0);
	y = (sint16)(y + CH + VS);
	row_label(label[2], "6WORLD_CHOOSE");
	input(traffic_input, sets ? sets->get_traffic_level() : 0, 0, 16, y, LS);
	y = (sint16)(y + std::max(LS, EH) + VS);

	buttons[VEHICLE_TOOLTIPS_LEFT].init(button_t::arrow_left, nullptr, scr_coord(FL, y));
	add_component(&buttons[VEHICLE_TOOLTIPS_LEFT]);
	const sint16 tip_h = buttons[VEHICLE_TOOLTIPS_LEFT].get_size().h;
	label[4].set_pos(scr_coord((sint16)(FL + buttons[VEHICLE_TOOLTIPS_LEFT].get_size().w + HS), (sint16)(y + (tip_h - LS) / 2)));
	add_component(&label[4]);
	buttons[VEHICLE_TOOLTIPS_RIGHT].init(button_t::arrow_right, nullptr,
		scr_coord((sint16)(WINDOW_WIDTH - FR - gui_theme_t::gui_arrow_right_size.w), y));
	add_component(&buttons[VEHICLE_TOOLTIPS_RIGHT]);
	y = (sint16)(y + tip_h + VS);

	check(HIGHLIGHT_SCHEDULE, "Highlite schedule", env_t::visualize_schedule);
	y = (sint16)(y + CH + VS);
	static const char *const money_texts[3] = { "Show all revenue messages", "Show only player's revenue",
		"Show no revenue messages" };
	// The order matters, because the index of the selected entry is itself the value kept in
	// env_t::show_money_message.
	for(const char *t : money_texts) {
		money_messages.append_element(
			new gui_scrolled_list_t::const_text_scrollitem_t(translator::translate(t), gui_theme_t::gui_color_text));
	}
	money_messages.set_selection(env_t::show_money_message);
	money_messages.set_pos(scr_coord(FL, y));
	money_messages.set_size(scr_size(FW, EH));
	// its text field holds the longest choice
	for(const char *t : money_texts) {
		// The box's width less its text field is what its other parts take up, so the text needs
		// that much beside it, plus 3 pixels.
		need(t, (sint16)(FW - money_messages.get_text_field().get_size().w + 3));
	}
	money_messages.attach_listener(this);
	add_component(&money_messages);
	y = (sint16)(y + EH + VS);

	check(DIRECTIONS, "show connected directions", strasse_t::show_masked_ribi);
	buttons[DIRECTIONS].enabled = direction_arrows_exist();
	y = (sint16)(y + CH);
	check(SIMPLE_DRAWING, "Simple drawing", env_t::simple_drawing);
	// Only a paused world allows simple drawing to be switched; draw() tests this again each time.
	buttons[SIMPLE_DRAWING].enabled = welt && welt->is_paused();
	y = (sint16)(y + CH);
	place_divider(3);

	// the performance figures
	static const char *const perf_names[4] = { "Frame time:", "Idle:", "FPS:", "Sim:" };
	// The placeholders are written before the labels receive the buffers, so the labels start out
	// with wide texts. draw() later overwrites them with real figures.
	snprintf(frame_time_text, sizeof(frame_time_text), " ***** ms");
	snprintf(idle_text, sizeof(idle_text), " ***** ms");
	// The rate is 512000 / (ms of the last 32 frames), up to five digits;
	// digits are wider than the stars of the other placeholders.
	snprintf(fps_text, sizeof(fps_text), " 00000 fps*");
	snprintf(steps_text, sizeof(steps_text), " ********");
	const char *const value_texts[4] = { frame_time_text, idle_text, fps_text, steps_text };
	sint16 names_w = 0;
	for(int i = 0; i < 4; i++) {
		perf_name_labels[i].set_text(perf_names[i]);
		perf_name_labels[i].set_color(gui_theme_t::gui_color_text);
		perf_name_labels[i].set_pos(scr_coord(0, (sint16)(i * LS)));
		perf_labels.add_component(&perf_name_labels[i]);
		// Finds the widest name first, since the column of values starts to the right of it.
		names_w = std::max(names_w, perf_name_labels[i].get_size().w);
		// The label is given the buffer itself, so draw() can renew a figure by printing into it.
		perf_value_labels[i].set_text_pointer(value_texts[i]);
		perf_value_labels[i].set_color(gui_theme_t::gui_color_text_highlight);
		perf_value_labels[i].set_pos(scr_coord(0, (sint16)(i * LS)));
		perf_values.add_component(&perf_value_labels[i]);
	}
	perf_labels.set_pos(scr_coord(FL, y));
	perf_labels.set_size(scr_size(names_w, (sint16)(4 * LS)));
	add_component(&perf_labels);
	perf_values.set_pos(scr_coord((sint16)(FL + names_w + HS), y));
	perf_values.set_size(scr_size((sint16)(WINDOW_WIDTH - HS - FL - FR - names_w), (sint16)(4 * LS)));
	add_component(&perf_values);

	for(button_t &b : buttons) {
		b.attach_listener(this);
	}
	brightness_input.attach_listener(this);

	// the texts between the arrows of the two choice rows
	const sint16 arrows = (sint16)(gui_theme_t::gui_arrow_left_size.w + gui_theme_t::gui_arrow_right_size.w + 2 * HS);
	// These texts appear only in draw(), so every possible choice is measured here; otherwise
	// switching to a longer one could run into the right arrow.
	for(const char *text : { "convoi mouseover tooltips", "all convoi tooltips", "convoi error tooltips",
	                         "no buildings hidden", "hide city building", "hide all building" }) {
		need(text, arrows);
	}
	const sint16 height = (sint16)(y + perf_labels.get_size().h + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom);
	// laid out for WINDOW_WIDTH; set_windowsize() widens the rows from there
	gui_frame_t::set_windowsize(scr_size(WINDOW_WIDTH, height));
	const scr_size min_size(needed, height);
	// Must come before the last call, because set_windowsize() takes its least width and its fixed
	// height from this minimum.
	set_min_windowsize(min_size);
	set_resizemode(horizontal_resize);
	set_windowsize(min_size);
}


void color_gui_t::set_windowsize(scr_size size)
{
	// A narrower width is raised to the minimum, and the height is replaced by the minimum height
	// whatever was asked for, so only the width can vary.
	size.w = std::max(size.w, get_min_windowsize().w);
	size.h = get_min_windowsize().h;
	// Taken before the base class stores the new size, or the difference would be 0. Going from
	// 220 to 250 widens the checkboxes and row labels by 30.
	const sint16 change = (sint16)(size.w - get_windowsize().w);
	for(button_t &b : buttons) {
		// Only the checkboxes stretch; the arrows and the two rounded buttons keep their size.
		if(b.get_type() == button_t::square_state) {
			b.set_size(scr_size((sint16)(b.get_size().w + change), b.get_size().h));
		}
	}
	// the texts of the rows with a number input reach up to the input
	for(int i : { 0, 1, 2 }) {
		label[i].set_width((sint16)(label[i].get_size().w + change));
	}
	gui_frame_t::set_windowsize(size);

	// Positions from here on are worked out from the right edge and not shifted by the change, so
	// they hold however often the window is resized.
	const sint16 input_x = (sint16)(size.w - gui_theme_t::gui_frame_right - input_width);
	for(gui_numberinput_t *in : { &brightness_input, &scroll_input, &traffic_input, &level_input, &hide_range_input }) {
		in->set_pos(scr_coord(input_x, in->get_pos().y));
	}
	const sint16 arrow_x = (sint16)(size.w - gui_theme_t::gui_frame_right - gui_theme_t::gui_arrow_right_size.w);
	for(int i : { (int)VEHICLE_TOOLTIPS_RIGHT, (int)HIDE_BUILDINGS_RIGHT }) {
		buttons[i].set_pos(scr_coord(arrow_x, buttons[i].get_pos().y));
	}
	money_messages.set_size(scr_size((sint16)(size.w - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right),
		money_messages.get_size().h));
	for(gui_divider_t &d : divider) {
		d.set_size(scr_size((sint16)(size.w - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right), d.get_size().h));
	}
}


bool color_gui_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	karte_t *welt = karte_t::world;
	// Static, so the text given to the traffic tool outlasts this call.
	static char level[16];

	if(comp == &level_input) {
		// In other modes the number is just kept in the input, and set_underground() picks it up
		// when the sliced mode is switched on.
		if(grund_t::underground_mode == 2) {
			grund_t::underground_level = (sint8)value.i;
			if(welt) {
				welt->update_underground();
			}
		}
	}
	else if(comp == &brightness_input) {
		env_t::daynight_level = (sint8)value.i;
	}
	else if(comp == &scroll_input) {
		// The input yields only the speed, so the direction is added from the checkbox: 3 with
		// inversion on is stored as -3.
		env_t::scroll_multi = (sint16)(buttons[INVERSE_SCROLLING].pressed ? -value.i : value.i);
	}
	else if(comp == &traffic_input) {
		if(!may_change_game_settings()) {
			// Puts the world's level back, so a refused change does not stay visible in the input.
			traffic_input.set_value(welt ? welt->get_settings().get_traffic_level() : 0);
		}
		else {
			snprintf(level, sizeof(level), "%li", (long)value.i);
			select_simple_tool(TOOL_TRAFFIC_LEVEL, level);
		}
	}
	else if(comp == &hide_range_input) {
		env_t::cursor_hide_range = (uint8)value.i;
	}
	else if(comp == &money_messages) {
		env_t::show_money_message = (sint8)money_messages.get_selection();
	}
	else if(comp == &buttons[THEME]) {
		create_win(new themeselector_t(), wt_info, wmagic_themes);
	}
	else if(comp == &buttons[FONT]) {
		create_win(new loadfont_frame_t(), wt_info, wmagic_font);
	}
	else if(comp == &buttons[GRID]) {
		grund_t::show_grid = !grund_t::show_grid;
	}
	else if(comp == &buttons[UNDERGROUND] || comp == &buttons[SLICED_UNDERGROUND]) {
		const bool full = comp == &buttons[UNDERGROUND];
		button_t &b = *(button_t *)comp;
		// A pressed button means its mode is on, so clicking it returns to mode 0; otherwise its
		// own mode replaces the other one.
		set_underground(b.pressed ? 0 : (full ? 1 : 2), level_input.get_value());
		// Read back from the mode actually in force. The other of the two buttons catches up in
		// draw().
		b.pressed = grund_t::underground_mode == (full ? 1 : 2);
	}
	else if(comp == &buttons[NIGHT_SHIFT]) {
		env_t::night_shift = !env_t::night_shift;
		buttons[NIGHT_SHIFT].pressed = env_t::night_shift;
	}
	else if(comp == &buttons[INVERSE_SCROLLING]) {
		// The checkbox and the sign flip together, because the scroll_input branch relies on them
		// agreeing.
		buttons[INVERSE_SCROLLING].pressed = !buttons[INVERSE_SCROLLING].pressed;
		env_t::scroll_multi = (sint16)-env_t::scroll_multi;
	}
	else if(comp == &buttons[HIDE_TRANSPARENT]) {
		env_t::hide_with_transparency = !env_t::hide_with_transparency;
		buttons[HIDE_TRANSPARENT].pressed = env_t::hide_with_transparency;
		set_tree_outline();
	}
	else if(comp == &buttons[HIDE_TREES]) {
		env_t::hide_trees = !env_t::hide_trees;
		set_tree_outline();
	}
	else if(comp == &buttons[HIDE_BUILDINGS_LEFT]) {
		// Adding 2 before the remainder steps back by one without going below zero: 0 becomes 2,
		// then 1, then 0. The right arrow adds 1 to step forwards.
		env_t::hide_buildings = (uint8)((env_t::hide_buildings + 2) % 3);
	}
	else if(comp == &buttons[HIDE_BUILDINGS_RIGHT]) {
		env_t::hide_buildings = (uint8)((env_t::hide_buildings + 1) % 3);
	}
	else if(comp == &buttons[SMART_HIDE]) {
		// With a range of 0 the option cannot be switched on, though it can still be switched off.
		env_t::hide_under_cursor = !env_t::hide_under_cursor && env_t::cursor_hide_range != 0;
		buttons[SMART_HIDE].pressed = env_t::hide_under_cursor;
		tool_t::update_toolbars();
	}
	else if(comp == &buttons[COVERAGE_TRANSPARENT]) {
		env_t::use_transparency_station_coverage = !env_t::use_transparency_station_coverage;
		buttons[COVERAGE_TRANSPARENT].pressed = env_t::use_transparency_station_coverage;
	}
	else if(comp == &buttons[SHOW_COVERAGE]) {
		// Any value other than 0 counts as on, so the first click on one turns it to 0 and the
		// next to 255.
		env_t::station_coverage_show = env_t::station_coverage_show == 0 ? 255 : 0;
	}
	else if(comp == &buttons[STATION_NAMES]) {
		// Steps through off and the three styles while keeping the waiting bars bit. Without bars
		// show_names runs 0, 1, 5, 9 and back to 0; with bars it runs 2, 3, 7, 11 and back to 2.
		if((env_t::show_names & 1) == 0) {
			env_t::show_names = (uint8)((env_t::show_names & 2) | 1);
		}
		else if((env_t::show_names >> 2) == 2) {
			env_t::show_names = (uint8)(env_t::show_names & 2);
		}
		else {
			// Adding 4 raises the style by one and leaves the two low bits alone.
			env_t::show_names = (uint8)(env_t::show_names + 4);
		}
	}
	else if(comp == &buttons[WAITING_BARS]) {
		env_t::show_names ^= 2;
	}
	else if(comp == &buttons[RANDOM_PEDESTRIANS] || comp == &buttons[PEDESTRIANS_AT_STOPS]) {
		// The checkbox is not touched here. draw() sets it from the world's settings, so after a
		// refused click it still shows the real state.
		if(may_change_game_settings()) {
			select_simple_tool(comp == &buttons[RANDOM_PEDESTRIANS] ? TOOL_TOOGLE_PEDESTRIANS : TOOL_TOOGLE_PAX);
		}
	}
	else if(comp == &buttons[VEHICLE_TOOLTIPS_LEFT]) {
		env_t::show_vehicle_states = (uint8)((env_t::show_vehicle_states + 2) % 3);
	}
	else if(comp == &buttons[VEHICLE_TOOLTIPS_RIGHT]) {
		env_t::show_vehicle_states = (uint8)((env_t::show_vehicle_states + 1) % 3);
	}
	else if(comp == &buttons[HIGHLIGHT_SCHEDULE]) {
		env_t::visualize_schedule = !env_t::visualize_schedule;
		buttons[HIGHLIGHT_SCHEDULE].pressed = env_t::visualize_schedule;
	}
	else if(comp == &buttons[DIRECTIONS]) {
		if(direction_arrows_exist()) {
			strasse_t::show_masked_ribi = !strasse_t::show_masked_ribi;
			if(welt) {
				welt->set_dirty();
			}
		}
	}
	else if(comp == &buttons[SIMPLE_DRAWING]) {
		env_t::simple_drawing = !env_t::simple_drawing;
		buttons[SIMPLE_DRAWING].pressed = env_t::simple_drawing;
	}

	// Reached from every branch, since many of these options change how the map looks.
	if(welt) {
		welt->set_dirty();
	}
	return true;
}


void color_gui_t::draw(scr_coord pos, scr_size size)
{
	const karte_t *welt = karte_t::world;
	const settings_t *sets = welt ? &welt->get_settings() : nullptr;

	// All of this is read again before the base class draws the buttons, because tools and other
	// windows can change the same values.
	buttons[PEDESTRIANS_AT_STOPS].pressed = sets && sets->get_stop_pedestrians() != 0;
	buttons[RANDOM_PEDESTRIANS].pressed = sets && sets->get_random_pedestrians();
	buttons[HIDE_TREES].pressed = env_t::hide_trees;
	buttons[SHOW_COVERAGE].pressed = env_t::station_coverage_show != 0;
	buttons[UNDERGROUND].pressed = grund_t::underground_mode == 1;
	buttons[GRID].pressed = grund_t::show_grid;
	buttons[WAITING_BARS].pressed = (env_t::show_names & 2) != 0;
	buttons[SLICED_UNDERGROUND].pressed = grund_t::underground_mode == 2;
	buttons[SMART_HIDE].pressed = env_t::hide_under_cursor;
	buttons[HIGHLIGHT_SCHEDULE].pressed = env_t::visualize_schedule;
	buttons[SIMPLE_DRAWING].pressed = env_t::simple_drawing;
	buttons[SIMPLE_DRAWING].enabled = welt && (welt->get_step_mode() & STEP_MODE_PAUSED) != 0;
	buttons[DIRECTIONS].pressed = strasse_t::show_masked_ribi;
	buttons[DIRECTIONS].enabled = direction_arrows_exist();

	// This order of the values 0, 1 and 2 is the one the arrows step through; any other value
	// would read as the last text.
	label[3].set_text(env_t::hide_buildings == 0 ? "no buildings hidden"
		: env_t::hide_buildings == 1 ? "hide city building" : "hide all building");
	label[4].set_text(env_t::show_vehicle_states == 0 ? "convoi error tooltips"
		: env_t::show_vehicle_states == 1 ? "convoi mouseover tooltips" : "all convoi tooltips");

	// the rates as the world's frame timing measured them
	const uint32 fps16 = welt ? welt->get_measured_fps() : 0;
	const uint32 steps10 = welt ? welt->get_measured_step_rate() : 0;
	snprintf(frame_time_text, sizeof(frame_time_text), " %d ms", (int)get_frame_time());
	snprintf(idle_text, sizeof(idle_text), " %d ms", welt ? (int)welt->get_idle_time() : 0);
	// A rate of 400 sixteenths prints as 25 fps, with any fraction dropped, and the star marks
	// simple drawing.
	snprintf(fps_text, sizeof(fps_text), " %d fps%s", (int)(fps16 / 16), env_t::simple_drawing ? "*" : "");
	// The digits are split by hand, so 47 prints as 4 and 7 around the separator character.
	snprintf(steps_text, sizeof(steps_text), " %d%c%d", (int)(steps10 / 10), get_fraction_sep(), (int)(steps10 % 10));
	// Fast forward is judged against 10 fps, which is 160 sixteenths, and normal play against the
	// configured rate.
	const uint32 target16 = welt && welt->is_fast_forward() ? 160 : (uint32)env_t::fps * 16;
	perf_value_labels[2].set_color(fps_color(fps16, target16));
	perf_value_labels[3].set_color(steps_color(steps10));

	gui_frame_t::draw(pos, size);

	// The caption beside this arrow is a sample drawn by hand in the chosen style. It comes after
	// the base class so that the window background does not cover it, and nothing is drawn while
	// names are off.
	if(env_t::show_names & 1) {
		const player_t *player = welt ? welt->get_active_player() : nullptr;
		// The sample takes a shade of the active company's colour, or orange when there is none.
		const uint8 p = player ? (uint8)(player->get_player_color1() + 4) : COL_ORANGE_INDEX;
		const system_color_t colour = palette(p);
		const char *text = translator::translate("show station names");
		const button_t &b = buttons[STATION_NAMES];
		const sint16 LS = large_font_total_height;
		const sint16 x0 = (sint16)(pos.x + b.get_pos().x + b.get_size().w + gui_theme_t::gui_hspace);
		// Button positions start below the title bar while pos is the window's corner, so its
		// height is added.
		const sint16 y0 = (sint16)(pos.y + gui_theme_t::gui_titlebar_height + b.get_pos().y);
		switch(env_t::show_names >> 2) {
			case 0:
				display_ddd_proportional_clip(x0, (sint16)(y0 + b.get_size().h / 2),
					(sint16)(proportional_string_width(text) + 7), 0, colour, palette(COL_BLACK_INDEX), text, 1);
				break;
			case 1:
				display_outline_proportional_rgb(x0, y0, (system_color_t)(colour + 1), palette(COL_BLACK_INDEX), text, 1);
				break;
			case 2:
				// A square as high as the text line, filled one pixel inside its frame: a line of
				// 14 gives a filling of 12 by 12. The text then starts one gap to the right of it.
				display_ddd_box_clip_rgb(x0, y0, LS, LS, (system_color_t)(colour - 2), (system_color_t)(colour + 2));
				display_fillbox_wh_clip_rgb((sint16)(x0 + 1), (sint16)(y0 + 1), (sint16)(LS - 2), (sint16)(LS - 2), colour, true);
				display_outline_proportional_rgb((sint16)(x0 + LS + gui_theme_t::gui_hspace), y0, palette(COL_YELLOW_INDEX),
					palette(COL_BLACK_INDEX), text, 1);
				break;
			default:
				break;
		}
	}
}
