// The rows of the settings window's tabs.

#include "settings_stats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../dataobj/environment.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/ground_desc.h"
#include "../display/kelgraph_text.h"
#include "../kelworld.h"
#include "../network/network_socket_list.h"
#include "../vehicle/vehicle_base.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "welt.h"


// The three lists own the controls, while the container is merely told about them. The container
// must therefore be emptied before this runs, as begin() does, or it would keep pointers to
// deleted controls.
void settings_stats_t::free_all()
{
	while(!labels.empty()) {
		delete labels.remove_first();
	}
	while(!number_inputs.empty()) {
		delete number_inputs.remove_first();
	}
	while(!checkboxes.empty()) {
		delete checkboxes.remove_first();
	}
	// These hold the values at build time under the same index as their controls, so they have to
	// be emptied together with them.
	built_numbers.clear();
	built_checks.clear();
}


// Width of an input, from the rounded logarithm of its maximum. A maximum of 9999 gives
// log10(10000) = 4, so 4 digits and 37 + 28 = 65.
sint16 settings_stats_t::number_width(sint32 max)
{
	// In double: a maximum of 2147483647 plus one does not fit the input's
	// integer.
	sint32 digits = 1;
	// A negative maximum, such as the -12 of world_minimum_height, has no usable logarithm and
	// keeps one digit, which gives 44.
	if(max >= 0) {
		digits = std::max<sint32>(1, (sint32)(std::log10((double)max + 1.0) + 0.5));
	}
	return (sint16)(37 + 7 * digits);
}


// Starts one of two passes over a tab's rows() method. BUILD creates a control for each value row;
// READ runs through the same rows again and finds each control by counting. Both passes must
// therefore meet the same value rows in the same order, or values would land in the wrong
// settings.
void settings_stats_t::begin(pass_t p, gui_container_t *container, const settings_t *settings)
{
	pass = p;
	owner = container;
	next_input = 0;
	next_checkbox = 0;
	// READ resets just the two counters. The controls, the layout and the flags new_world and
	// locked stay as BUILD left them.
	if(p != BUILD) {
		return;
	}
	width = 16;
	height = 0;
	y = 0;
	// The container lets go of the controls first, then free_all() deletes them.
	container->remove_all();
	free_all();
	// Remembered from the build, not asked again while reading. Rows that depend on it would
	// otherwise vanish from the count if the new-world window had closed in between, and the rows
	// after them would read the wrong inputs.
	new_world = win_get_magic(wmagic_new_world) != nullptr;
	const karte_t *welt = karte_t::world;
	// Applies if these are the running world's own settings, this game is a server and at least
	// one client is playing. Rows marked as game rows are then built disabled.
	locked = welt && settings == &welt->get_settings() && env_t::server != 0 && socket_list_t::get_playing_clients() > 0;
}


void settings_stats_t::end()
{
	// By now y is the sum of all row heights and gaps, and width that of the widest row.
	if(pass == BUILD) {
		height = y;
		owner->set_size(scr_size(width, height));
	}
}


// Returns true if the caller should store v, which happens in the READ pass alone. A false result
// can still leave a new number in v, so callers must go by the result.
bool settings_stats_t::number_row(const char *key, sint64 shown, sint32 min, sint32 max, sint32 step, bool wrap,
	sint32 &v, bool game)
{
	// Limits computed from current values must not invert.
	max = std::max(max, min);
	if(pass == BUILD) {
		gui_numberinput_t *input = new gui_numberinput_t();
		// Clamped while still 64 bits wide: 3000000000 becomes the row's maximum instead of
		// wrapping to a negative number. std::clamp requires that the maximum is not below the
		// minimum, which the line above ensures.
		const sint32 value = (sint32)std::clamp<sint64>(shown, min, max);
		input->init(value, min, max, step, wrap);
		input->set_pos(scr_coord(0, y));
		input->set_size(scr_size(number_width(max), gui_theme_t::gui_edit_size.h));
		if(locked && game) {
			input->enable(false);
		}
		number_inputs.append(input);
		// Keeps what the input holds after clamping, not what was passed in. A stored 5000 in a
		// row limited to 1000 shows 1000. If the user leaves it alone and only_changed_rows is
		// set, the row counts as unchanged and the setting keeps 5000.
		built_numbers.append(input->get_value());
		owner->add_component(input);

		gui_label_t *label = new gui_label_t(nullptr, gui_theme_t::gui_color_text, gui_label_t::left);
		const char *text = translator::translate(key);
		label->set_text_pointer(text);
		// Centres the label vertically on its input, to the right of it.
		label->set_pos(scr_coord((sint16)(input->get_size().w + gui_theme_t::gui_hspace),
			(sint16)(y + (gui_theme_t::gui_edit_size.h - label->get_size().h) / 2)));
		width = std::max<sint16>(width, (sint16)(label->get_pos().x + proportional_string_width(text) + 4));
		labels.append(label);
		owner->add_component(label);
		y = (sint16)(y + gui_theme_t::gui_edit_size.h);
		return false;
	}
	// Counted up before any return below, so that a disabled row still uses up its place and the
	// next row finds its own input.
	const uint32 i = next_input++;
	// With more rows read than were built, the surplus ones report nothing instead of reaching
	// past the list.
	if(i >= number_inputs.get_count()) {
		return false;
	}
	const gui_numberinput_t *input = number_inputs.at(i);
	// A row locked at build time never writes, even if the last client has left since.
	if(!input->is_enabled()) {
		return false;
	}
	// Uses the limits the input was built with, not the min and max of this call. Those may be
	// computed from settings that earlier rows of the same pass have just changed.
	v = std::clamp(input->get_value(), input->get_min_value(), input->get_max_value());
	return !only_changed_rows || v != built_numbers[i];
}


// Works like number_row(), with a counter and a list of its own, so number rows and checkbox rows
// can be mixed freely as long as each kind keeps its order.
bool settings_stats_t::checkbox_row(const char *key, bool shown, bool &v, bool game)
{
	if(pass == BUILD) {
		button_t *box = new button_t();
		box->init(button_t::square_automatic, key, scr_coord(0, y));
		// the box is as wide as its translated text and as high as the
		// taller of the box and the text
		width = std::max<sint16>(width, box->get_size().w);
		// The tick lives in the button itself; the READ pass takes it from here and compares it
		// with the value kept in built_checks.
		box->pressed = shown;
		if(locked && game) {
			box->enabled = false;
		}
		checkboxes.append(box);
		built_checks.append(shown);
		owner->add_component(box);
		y = (sint16)(y + box->get_size().h);
		return false;
	}
	const uint32 i = next_checkbox++;
	if(i >= checkboxes.get_count()) {
		return false;
	}
	const button_t *box = checkboxes.at(i);
	if(!box->enabled) {
		return false;
	}
	v = box->pressed;
	return !only_changed_rows || v != built_checks[i];
}


// Returns null outside the BUILD pass, so the result may be used just while building. Labels carry
// no value and need no counter, which is why they cannot upset the order of the inputs.
gui_label_t *settings_stats_t::label_row(const char *text)
{
	if(pass != BUILD) {
		return nullptr;
	}
	text = translator::translate(text);
	width = std::max<sint16>(width, (sint16)(proportional_string_width(text) + 4));
	gui_label_t *label = new gui_label_t(nullptr, gui_theme_t::gui_color_text, gui_label_t::left);
	label->set_text_pointer(text);
	label->set_pos(scr_coord(0, y));
	labels.append(label);
	owner->add_component(label);
	y = (sint16)(y + large_font_total_height);
	return label;
}


void settings_stats_t::gap()
{
	if(pass == BUILD) {
		y = (sint16)(y + gui_theme_t::gui_vspace);
	}
}


// General ---------------------------------------------------------------

const char *const settings_general_stats_t::version_texts[VERSION_COUNT] = {
	"0.99.17", "0.100.0", "0.101.0", "0.102.1", "0.102.2", "0.102.5", "0.110.0", "0.110.1", "0.111.0", "0.111.1",
	"0.111.2", "0.111.3", "0.111.4", "0.112.0", "0.112.2", "0.120.1", "0.120.2", "0.120.3", "0.120.4", "0.120.5"
};


void settings_general_stats_t::init(const settings_t *settings)
{
	// Comes before the version box is added, because it empties the container.
	begin(BUILD, this, settings);
	// The box is a member and survives free_all(), so a rebuild would otherwise append the
	// versions to those already listed.
	savegame_version_box.clear_elements();
	savegame_version_box.set_pos(scr_coord(0, 0));
	savegame_version_box.set_size(scr_size(70, gui_theme_t::gui_button_size.h));
	sint32 chosen = -1;
	for(int i = 0; i < VERSION_COUNT; i++) {
		// shown without the leading "0."
		savegame_version_box.append_element(
			new gui_scrolled_list_t::const_text_scrollitem_t(version_texts[i] + 2, gui_theme_t::gui_color_text));
		if(env_t::savegame_version_str && strcmp(env_t::savegame_version_str, version_texts[i]) == 0) {
			chosen = i;
		}
	}
	// Stays -1, meaning no selection, if the current version is not in the table.
	savegame_version_box.set_selection(chosen);
	savegame_version_box.set_focusable(false);
	add_component(&savegame_version_box);
	savegame_version_box.attach_listener(this);

	// The result is not null here, since begin(BUILD) has run. The label moves up beside the box,
	// which is 70 wide, but its height has already been added to y, so the first rows start
	// further down.
	label_row("savegame version")->set_pos(scr_coord(76, 2));

	// The cast is harmless because no row stores anything during BUILD, so the settings are just
	// looked at.
	rows(const_cast<settings_t *>(settings));
	end();
}


void settings_general_stats_t::read(settings_t *settings)
{
	const sint32 chosen = savegame_version_box.get_selection();
	// Without a selection the environment keeps its version, even one that the table does not
	// know. The pointer stored otherwise is to a string literal and stays valid after the window
	// is gone.
	if(chosen >= 0 && chosen < VERSION_COUNT) {
		env_t::savegame_version_str = version_texts[chosen];
	}
	begin(READ, this, settings);
	rows(settings);
}


bool settings_general_stats_t::action_triggered(gui_action_creator_t *comp, value_t v)
{
	// If the box reports that nothing is selected, the first version is chosen instead.
	if(comp == &savegame_version_box && v.i == -1) {
		savegame_version_box.set_selection(0);
	}
	return true;
}


void settings_general_stats_t::rows(settings_t *s)
{
	gap();
	// The old value is needed after the row has run: the vehicles' overtaking offsets depend on
	// the side of the road and are set again if it changed.
	const bool drive_left = s->drive_left;
	checkbox("drive_left", s->drive_left);
	if(!building() && s->drive_left != drive_left) {
		vehicle_base_t::set_overtaking_offsets(s->drive_left);
	}
	checkbox("signals_on_left", s->signals_on_left);
	gap();
	env_number("autosave", env_t::autosave, 0, 12, STEP_AUTO);
	env_number("fast_forward", env_t::max_acceleration, 1, 1000, STEP_AUTO);
	gap();
	checkbox("numbered_stations", s->numbered_stations);
	env_number("show_names", env_t::show_names, 0, 3, STEP_AUTO, true);
	gap();
	number("bits_per_month", s->bits_per_month, 16, 24, STEP_AUTO);
	number("use_timeline", s->use_timeline, 0, 3, STEP_AUTO);
	// These rows exist just while a new world is being prepared. The flag comes from the build, so
	// both passes agree on it.
	if(new_world) {
		number("starting_year", s->starting_year, 0, 2999, STEP_AUTO);
		number("starting_month", s->starting_month, 0, 11, STEP_AUTO);
	}
	env_number("show_month", env_t::show_month, 0, 7, STEP_AUTO, true);
	gap();
	env_number("random_grounds_probability", env_t::ground_object_probability, 0, 2147483647, STEP_POW2);
	env_number("random_wildlife_probability", env_t::moving_object_probability, 0, 2147483647, STEP_POW2);
	gap();
	env_checkbox("pedes_and_car_info", env_t::road_user_info);
	env_checkbox("tree_info", env_t::tree_info);
	env_checkbox("ground_info", env_t::ground_info);
	env_checkbox("townhall_info", env_t::townhall_info);
	env_checkbox("only_single_info", env_t::single_info);
	gap();
	env_number("compass_map_position", env_t::compass_map_position, 0, 16, STEP_AUTO);
	env_number("compass_screen_position", env_t::compass_screen_position, 0, 16, STEP_AUTO);
	gap();
	// The two height ranges do not meet: the maximum is at least 16 and the minimum at most -12,
	// which leaves 28 levels between them at the least.
	number("world_maximum_height", s->world_maximum_height, 16, 127, STEP_AUTO);
	number("world_minimum_height", s->world_minimum_height, -127, -12, STEP_AUTO);
}


// Display ---------------------------------------------------------------

void settings_display_stats_t::init(const settings_t *settings)
{
	// The rows of this tab all belong to env_t. The settings are passed on so that begin() can
	// work out the lock.
	begin(BUILD, this, settings);
	rows();
	end();
}


void settings_display_stats_t::read(settings_t *settings)
{
	begin(READ, this, settings);
	rows();
}


void settings_display_stats_t::rows()
{
	env_number("frames_per_second", env_t::fps, 10, 60, STEP_AUTO);
	env_number("simple_drawing_tile_size", env_t::simple_drawing_default, 2, 256, STEP_POW2);
	env_checkbox("simple_drawing_fast_forward", env_t::simple_drawing_fast_forward);
	env_number("water_animation_ms", env_t::water_animation, 0, 1000, 25);
	gap();
	env_checkbox("window_buttons_right", env_t::window_buttons_right);
	env_checkbox("window_frame_active", env_t::window_frame_active);
	// Colours are edited as one decimal number; 16777215 is 0xFFFFFF, the largest value of 24
	// bits. The new number takes effect once the window converts it to a system colour on closing.
	env_number("default_window_title_color", env_t::default_window_title_color_rgb, 0, 16777215, STEP_AUTO);
	env_number("front_window_text_color", env_t::front_window_text_color_rgb, 0, 16777215, STEP_AUTO);
	env_number("bottom_window_text_color", env_t::bottom_window_text_color_rgb, 0, 16777215, STEP_AUTO);
	env_number("bottom_window_darkness", env_t::bottom_window_darkness, 0, 100, STEP_AUTO);
	gap();
	env_checkbox("show_tooltips", env_t::show_tooltips);
	env_number("tooltip_background_color", env_t::tooltip_color_rgb, 0, 16777215, 1);
	env_number("tooltip_text_color", env_t::tooltip_textcolor_rgb, 0, 16777215, 1);
	env_number("tooltip_delay", env_t::tooltip_delay, 0, 10000, STEP_AUTO);
	env_number("tooltip_duration", env_t::tooltip_duration, 0, 30000, STEP_AUTO);
	gap();
	env_number("cursor_overlay_color", env_t::cursor_overlay_color_rgb, 0, 16777215, STEP_AUTO);
	env_checkbox("left_to_right_graphs", env_t::left_to_right_graphs);
	gap();
	env_checkbox("player_finance_display_account", env_t::player_finance_display_account);
}


// Economy ---------------------------------------------------------------

namespace {

// The labels of the locality factor rows; labels keep a pointer to their text.
const char *const locality_keys[settings_t::YEAR_TABLE_SIZE][2] = {
	{ "locality_factor[0].year", "locality_factor[0].factor" },
	{ "locality_factor[1].year", "locality_factor[1].factor" },
	{ "locality_factor[2].year", "locality_factor[2].factor" },
	{ "locality_factor[3].year", "locality_factor[3].factor" },
	{ "locality_factor[4].year", "locality_factor[4].factor" },
	{ "locality_factor[5].year", "locality_factor[5].factor" },
	{ "locality_factor[6].year", "locality_factor[6].factor" },
	{ "locality_factor[7].year", "locality_factor[7].factor" },
	{ "locality_factor[8].year", "locality_factor[8].factor" },
	{ "locality_factor[9].year", "locality_factor[9].factor" },
};

} // namespace


void settings_economy_stats_t::init(const settings_t *settings)
{
	begin(BUILD, this, settings);
	rows(const_cast<settings_t *>(settings));
	end();
}


void settings_economy_stats_t::read(settings_t *settings)
{
	begin(READ, this, settings);
	rows(settings);
}


void settings_economy_stats_t::rows(settings_t *s)
{
	sint32 v;
	number("remove_dummy_player_months", s->remove_dummy_player_months, 0, 300, 12);
	number("unprotect_abandoned_player_months", s->unprotect_abandoned_player_months, 0, 300, 12);
	// Written out by hand because the value has two homes, the settings and the environment's
	// default, and both must change together.
	if(number_row("ai_construction_speed", s->ai_construction_speed, 0, 1000000000, 1000, false, v)) {
		s->ai_construction_speed = (uint32)v;
		env_t::default_ai_construction_speed = (uint32)v;
	}
	gap();
	// A year table stays in force while the amount of the start year is
	// shown unchanged.
	const sint64 money = s->get_starting_money(s->starting_year);
	// The amount is stored in hundredths and shown in whole units: 25000000 appears as 250000. It
	// is widened to 64 bits before multiplying, because 2147483647 * 100 does not fit 32 bits.
	if(number_row("starting_money", money / 100, 1, 2147483647, 10000, false, v) && (sint64)v * 100 != money) {
		s->starting_money = (sint64)v * 100;
	}
	number("pay_for_total_distance", s->pay_for_total_distance, 0, 2, STEP_AUTO, true);
	number("bonus_basefactor", s->bonus_basefactor, 0, 1000, STEP_AUTO);
	if(new_world) {
		checkbox("first_beginner", s->first_beginner);
	}
	number("beginner_price_factor", s->beginner_price_factor, 1, 25000, STEP_AUTO);
	gap();
	checkbox("allow_buying_obsolete_vehicles", s->allow_buying_obsolete_vehicles);
	number("used_vehicle_reduction", s->used_vehicle_reduction, 1, 1000, STEP_AUTO);
	number("max_rail_convoi_length", s->max_rail_convoi_length, 1, 254, STEP_AUTO);
	number("max_road_convoi_length", s->max_road_convoi_length, 1, 254, STEP_AUTO);
	number("max_ship_convoi_length", s->max_ship_convoi_length, 1, 254, STEP_AUTO);
	number("max_air_convoi_length", s->max_air_convoi_length, 1, 254, STEP_AUTO);
	gap();
	checkbox("stop_at_intersection_without_traffic_light", s->stop_at_intersection_without_traffic_light);
	number("toll_runningcost_percentage", s->toll_runningcost_percentage, 0, 100, STEP_AUTO);
	number("toll_waycost_percentage", s->toll_waycost_percentage, 0, 100, STEP_AUTO);
	checkbox("disable_make_way_public", s->disable_make_way_public);
	gap();
	// Another value kept in two places, so both copies are written at once.
	if(number_row("just_in_time", s->just_in_time, 0, 2, STEP_AUTO, false, v)) {
		s->just_in_time = (uint8)v;
		env_t::just_in_time = (uint8)v;
	}
	number("maximum_intransit_percentage", s->maximum_intransit_percentage, 0, 32767, STEP_AUTO);
	checkbox("crossconnect_factories", s->crossconnect_factories);
	number("crossconnect_factories_percentage", s->crossconnect_factories_percentage, 0, 100, STEP_AUTO);
	number("industry_increase_every", s->industry_increase_every, 0, 100000, 100);
	number("min_factory_spacing", s->min_factory_spacing, 1, 32767, STEP_AUTO);
	number("max_factory_spacing_percent", s->max_factory_spacing_percentage, 0, 100, STEP_AUTO);
	number("max_factory_spacing", s->max_factory_spacing, 1, 32767, STEP_AUTO);
	number("electric_promille", s->electric_promille, 0, 1000, STEP_AUTO);
	checkbox("allow_underground_transformers", s->allow_underground_transformers);
	number("way_height_clearance", s->way_height_clearance, 1, 2, STEP_AUTO, true);
	gap();
	number("passenger_factor", s->passenger_factor, 0, 16, STEP_AUTO);
	number("minimum_city_distance", s->minimum_city_distance, 1, 20000, 10);
	number("special_building_distance", s->special_building_distance, 1, 150, 1);
	number("factory_worker_radius", s->factory_worker_radius, 0, 32767, STEP_AUTO);
	number("factory_worker_minimum_towns", s->factory_worker_minimum_towns, 0, 32767, STEP_AUTO);
	number("factory_worker_maximum_towns", s->factory_worker_maximum_towns, 0, 32767, STEP_AUTO);
	number("factory_arrival_periods", s->factory_arrival_periods, 1, 16, STEP_AUTO);
	checkbox("factory_enforce_demand", s->factory_enforce_demand);
	number("factory_worker_percentage", s->factory_worker_percentage, 0, 100, STEP_AUTO);
	number("tourist_percentage", s->tourist_percentage, 0, 100, STEP_AUTO);
	gap();
	for(int i = 0; i < settings_t::YEAR_TABLE_SIZE; i++) {
		// A reference, so that the rows write into the table itself. If YEAR_TABLE_SIZE grows,
		// locality_keys needs more entries, as the ones left out would be null pointers.
		settings_t::yearly_locality_factor_t &entry = s->locality_factor_per_year[i];
		number(locality_keys[i][0], entry.year, 0, 2999, 10);
		number(locality_keys[i][1], entry.factor, 1, 2147483647, STEP_POW2);
	}
	gap();
	number("passenger_multiplier", s->passenger_multiplier, 0, 100, STEP_AUTO);
	number("mail_multiplier", s->mail_multiplier, 0, 100, STEP_AUTO);
	number("goods_multiplier", s->goods_multiplier, 0, 100, STEP_AUTO);
	gap();
	number("growthfactor_villages", s->growthfactor_villages, 1, 10000, 10);
	number("growthfactor_cities", s->growthfactor_cities, 1, 10000, 10);
	number("growthfactor_capitals", s->growthfactor_capitals, 1, 10000, 10);
	gap();
	checkbox("random_pedestrians", s->random_pedestrians);
	bool walkers;
	// The setting is a number but is shown as a tick: any value other than 0 appears ticked, and
	// storing the row leaves 1 or 0.
	if(checkbox_row("stop_pedestrians", s->stop_pedestrians != 0, walkers)) {
		s->stop_pedestrians = walkers ? 1 : 0;
	}
	number("citycar_level", s->citycar_level, 0, 16, 1);
	number("default_citycar_life", s->default_citycar_life, 1, 1200, 12);
}


// Routing ---------------------------------------------------------------

void settings_routing_stats_t::init(const settings_t *settings)
{
	begin(BUILD, this, settings);
	rows(const_cast<settings_t *>(settings));
	end();
}


void settings_routing_stats_t::read(settings_t *settings)
{
	begin(READ, this, settings);
	rows(settings);
}


// Each row here ties a control directly to one field and needs no follow-up. A new row can go
// anywhere, as both passes run through this method.
void settings_routing_stats_t::rows(settings_t *s)
{
	checkbox("separate_halt_capacities", s->separate_halt_capacities);
	checkbox("avoid_overcrowding", s->avoid_overcrowding);
	checkbox("no_routing_over_overcrowded", s->no_routing_over_overcrowded);
	number("station_coverage", s->station_coverage, 1, 8, STEP_AUTO);
	gap();
	number("max_route_steps", s->max_route_steps, 0, 2147483647, STEP_POW2);
	number("max_choose_route_steps", s->max_choose_route_steps, 0, 2147483647, STEP_POW2);
	number("max_hops", s->max_hops, 100, 65000, STEP_POW2);
	number("max_transfers", s->max_transfers, 1, 100, STEP_AUTO);
	gap();
	number("way_straight", s->way_straight, 1, 1000, STEP_AUTO);
	number("way_curve", s->way_curve, 1, 1000, STEP_AUTO);
	number("way_double_curve", s->way_double_curve, 1, 1000, STEP_AUTO);
	number("way_90_curve", s->way_90_curve, 1, 1000, STEP_AUTO);
	number("way_slope", s->way_slope, 1, 1000, STEP_AUTO);
	number("way_tunnel", s->way_tunnel, 1, 1000, STEP_AUTO);
	number("way_max_bridge_len", s->way_max_bridge_len, 1, 1000, STEP_AUTO);
	number("way_leaving_road", s->way_leaving_road, 1, 1000, STEP_AUTO);
	gap();
	number("citycar_max_look_forward", s->citycar_max_look_forward, 5, 250, STEP_AUTO);
	number("citycar_route_weight_crowded", s->citycar_route_weight_crowded, 0, 1000, STEP_AUTO);
	number("citycar_route_weight_vacant", s->citycar_route_weight_vacant, 0, 1000, STEP_AUTO);
	number("citycar_route_weight_speed", s->citycar_route_weight_speed, -100, 100, STEP_AUTO);
}


// Costs -----------------------------------------------------------------

void settings_costs_stats_t::init(const settings_t *settings)
{
	begin(BUILD, this, settings);
	rows(const_cast<settings_t *>(settings));
	end();
}


void settings_costs_stats_t::read(settings_t *settings)
{
	begin(READ, this, settings);
	rows(settings);
}


void settings_costs_stats_t::rows(settings_t *s)
{
	// Kept as a positive amount and shown as stored, so it does not go through the conversion
	// below.
	number("maintenance_building", s->maintenance_building, 1, 100000000, 100);
	// Costs are stored as negative amounts in 1/100 units and shown as
	// positive whole units.
	auto money = [this](const char *key, sint64 &field) {
		sint32 v;
		// A stored -500000 is shown as 5000, and typing 6000 stores -600000. The division drops a
		// remainder, so -250 shows as 2, and a cost of 0 appears as 1, the row's minimum.
		if(number_row(key, field / -100, 1, 100000000, 10, false, v)) {
			field = (sint64)v * -100;
		}
	};
	money("cost_multiply_dock", s->cost_multiply_dock);
	money("cost_multiply_station", s->cost_multiply_station);
	money("cost_multiply_roadstop", s->cost_multiply_roadstop);
	money("cost_multiply_airterminal", s->cost_multiply_airterminal);
	money("cost_multiply_post", s->cost_multiply_post);
	money("cost_multiply_headquarter", s->cost_multiply_headquarter);
	money("cost_depot_air", s->cost_depot_air);
	money("cost_depot_rail", s->cost_depot_rail);
	money("cost_depot_road", s->cost_depot_road);
	money("cost_depot_ship", s->cost_depot_ship);
	money("cost_buy_land", s->cost_buy_land);
	money("cost_alter_land", s->cost_alter_land);
	money("cost_set_slope", s->cost_set_slope);
	money("cost_alter_climate", s->cost_alter_climate);
	money("cost_found_city", s->cost_found_city);
	money("cost_multiply_found_industry", s->cost_multiply_found_industry);
	money("cost_remove_tree", s->cost_remove_tree);
	money("cost_multiply_remove_haus", s->cost_multiply_remove_haus);
	money("cost_multiply_remove_field", s->cost_multiply_remove_field);
	money("cost_transformer", s->cost_transformer);
	money("cost_maintain_transformer", s->cost_maintain_transformer);
	// A number of months and not an amount of money, hence an ordinary row.
	number("cost_make_public_months", s->cost_make_public_months, 0, 36000, STEP_AUTO);
}


// Climate Control -------------------------------------------------------

void settings_climates_stats_t::init(settings_t *settings)
{
	// Kept for action_triggered(), which stores edits while the window is still open. The settings
	// must therefore outlive this tab's controls.
	edited_settings = settings;
	begin(BUILD, this, settings);
	rows(settings);
	end();
}


void settings_climates_stats_t::read(settings_t *settings)
{
	// Runs on closing and also after edits. That is possible because READ neither creates nor
	// deletes controls and starts counting from zero each time.
	begin(READ, this, settings);
	rows(settings);
}


// The label keeps a pointer to the buffer's text, so it is handed the pointer again after the text
// has been rewritten.
void settings_climates_stats_t::set_summer_snowline_text(sint32 s)
{
	summer_snowline_text.clear();
	summer_snowline_text.printf("%s %i", translator::translate("Summer snowline"), (int)s);
	if(summer_snowline_label) {
		summer_snowline_label->set_text_pointer(summer_snowline_text.get_str());
	}
}


void settings_climates_stats_t::rows(settings_t *s)
{
	// Height and roughness limit each other, so both are taken before any row can change them.
	// Roughness is counted in twentieths, rounded: 0.6 gives r = 12.
	const sint32 m = (sint32)s->max_mountain_height;
	const sint32 r = (sint32)(s->map_roughness * 20.0 + 0.5);
	sint32 v;
	if(new_world) {
		env_number("height_map_conversion_version", env_t::pak_height_conversion_factor, 1, 2, STEP_AUTO);
	}
	gap();
	if(new_world) {
		// Even with the highest allowed world minimum of -12 the range is -2 to 0, so it is not
		// empty.
		number("Water level", s->groundwater, s->world_minimum_height + 10, 0, STEP_AUTO);
		// The rougher the map, the lower the mountains may be: r = 12 allows 100 * (19 - 12) =
		// 700, while r = 8 would allow 1100 and is held at 1000.
		if(number_row("Mountain height", m, 0, std::min<sint32>(1000, 100 * (19 - r)), 10, false, v)) {
			s->max_mountain_height = (double)v;
		}
		// The counterpart of the limit above: a height of 700 gives 11 - 799 / 100 = 4, which is r
		// = 12 again. The row shows r - 8, so 4 is stored as (4 + 8) / 20 = 0.6.
		if(number_row("Map roughness", r - 8, 0, std::min<sint32>(10, 11 - (m + 99) / 100), STEP_AUTO, false, v)) {
			s->map_roughness = (v + 8.0) / 20.0;
		}
	}
	gap();
	if(building()) {
		// begin() has just deleted the previous label, so this pointer must be renewed before
		// set_summer_snowline_text() uses it further down.
		summer_snowline_label = label_row("Summer snowline");
	}
	number("Winter snowline", s->winter_snowline, s->groundwater, 24, STEP_AUTO);
	gap();
	// Remembers whether a border was stored, so that building the tab or reading it without
	// changes does not touch the arctic border.
	bool border_written = false;
	for(int c = desert_climate; c <= rocky_climate; c++) {
		if(number_row(ground_desc_t::get_climate_name_from_bit((climate)c), s->climate_borders[c], s->groundwater, 24,
			STEP_AUTO, false, v)) {
			s->climate_borders[c] = (sint16)v;
			border_written = true;
		}
	}
	// The summer snowline is the arctic border: the highest of the others.
	sint32 summer = 0;
	// Goes over the borders again because the loop above may have changed them. Borders of 4, 6
	// and 8 give 8; if all of them lie below zero, the starting 0 remains.
	for(int c = desert_climate; c <= rocky_climate; c++) {
		summer = std::max<sint32>(summer, s->climate_borders[c]);
	}
	if(border_written) {
		s->climate_borders[arctic_climate] = (sint16)summer;
	}
	// Done in both passes, so the text is right from the start and follows each edit that is read.
	set_summer_snowline_text(summer);
	gap();
	checkbox("lake", s->lakes);
	if(new_world) {
		number("Number of rivers", s->river_number, 0, 1024, STEP_AUTO);
		// Each length is limited by the other as it stood at build time. With 16 and 256 the
		// minimum may go up to 240 and the maximum down to 32. Taking at least 16 before
		// subtracting keeps this limit from falling below zero.
		number("minimum length of rivers", s->river_min_length, 0, std::max<sint32>(16, s->river_max_length) - 16,
			STEP_AUTO);
		number("maximum length of rivers", s->river_max_length, s->river_min_length + 16, 8196, STEP_AUTO);
	}
	// Attaches the listener to the inputs created so far, so the place of this loop matters: the
	// tree rows below are not covered and do not start a read themselves. Done while building
	// alone, or each read would attach it again.
	if(building()) {
		for(gui_numberinput_t *input : number_inputs) {
			input->attach_listener(this);
		}
	}
	gap();
	checkbox("no tree", s->no_trees);
	if(new_world) {
		number("forest_base_size", s->forest_base_size, 10, 255, 1);
		number("forest_map_size_divisor", s->forest_map_size_divisor, 2, 255, 1);
		number("forest_count_divisor", s->forest_count_divisor, 2, 255, 1);
		number("forest_inverse_spare_tree_density", s->forest_inverse_spare_tree_density, 33, 10000, 10);
	}
	number("max_no_of_trees_on_square", s->max_no_of_trees_on_square, 1, 5, 1, true);
	if(new_world) {
		number("tree_climates", s->tree_climates, 0, 255, 1);
		number("no_tree_climates", s->no_tree_climates, 0, 255, 1);
	}
}


// Stores edits at once instead of waiting for the window to close. The input that sent the event
// is still in use at this point, so the rows must not be rebuilt from here; read() leaves the
// controls in place.
bool settings_climates_stats_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	// Looked up on each call, since that window can close at any time; the cast of a null pointer
	// gives null.
	welt_gui_t *new_world_window = dynamic_cast<welt_gui_t *>(win_get_magic(wmagic_new_world));
	if(edited_settings) {
		// Comes before the preview is updated, so that the settings already hold the new numbers
		// by then.
		read(edited_settings);
	}
	if(new_world_window) {
		uint32 i = 0;
		for(gui_numberinput_t *input : number_inputs) {
			if(i++ >= 3) {
				break;
			}
			if(input == comp) {
				new_world_window->update_preview(false);
				break;
			}
		}
	}
	return true;
}
