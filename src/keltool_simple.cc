// The simple tools: what each does once it is chosen.

#include "keltool_simple.h"

#include <climits>
#include <cstdio>

#include "kelobj.h"
#include "kelskin.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "dataobj/settings.h"
#include "descriptor/skin_desc.h"
#include "display/kelgraph.h"
#include "display/kelgraph_draw.h"
#include "display/kelgraph_images.h"
#include "display/kelgraph_text.h"
#include "display/viewport.h"
#include "ifc/window_services.h"
#include "obj/baum.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/log.h"
#include "utils/numparse.h"
#include "utils/palette.h"

namespace {

// The number a parameter text starts with, held within a range.
sint32 param_number(const char *param, sint32 lo, sint32 hi)
{
	// The cast loses nothing, as both bounds are sint32 values. Callers test default_param for
	// null before they come here.
	return (sint32)parse_saturating(param, lo, hi);
}


// Called by the display switches after they change a flag, so that the map is drawn anew with it.
// Without a world the flag still changes and there is nothing to redraw.
void mark_view()
{
	if(karte_t::world) {
		karte_t::world->set_dirty();
	}
}

}


// --- speed ---

bool tool_pause_t::is_selected() const
{
	return karte_t::world && karte_t::world->is_paused();
}


bool tool_pause_t::init(player_t *)
{
	karte_t *welt = karte_t::world;
	if(env_t::networkmode || !welt) {
		return false;
	}
	// Fast forward ends whether the pause goes on or off, so the two states are not left on
	// together.
	welt->set_fast_forward(false);
	welt->set_pause(!welt->is_paused());
	return false;
}


bool tool_fastforward_t::is_selected() const
{
	return karte_t::world && karte_t::world->is_fast_forward();
}


bool tool_fastforward_t::init(player_t *)
{
	karte_t *welt = karte_t::world;
	if(env_t::networkmode || !welt) {
		return false;
	}
	if(welt->is_fast_forward() && env_t::simple_drawing_fast_forward) {
		// leaving the simple drawing of fast forward
		welt->set_dirty();
	}
	// The pause is lifted also when fast forward is being switched off, so the world then runs on
	// at normal speed.
	welt->set_pause(false);
	welt->set_fast_forward(!welt->is_fast_forward());
	return false;
}


bool tool_change_game_speed_t::init(player_t *player)
{
	karte_t *welt = karte_t::world;
	// A configuration without a number gives no change.
	if(!welt || !default_param) {
		return false;
	}
	// The speed is shared by all in a network game, so there only the public service may change
	// it; offline the player is not looked at and may be null.
	if(env_t::networkmode && !(player && player->is_public_service())) {
		return false;
	}
	welt->change_time_multiplier(param_number(default_param, INT_MIN, INT_MAX));
	return false;
}


const char *tool_change_game_speed_t::get_tooltip(const player_t *) const
{
	const bool faster = default_param && param_number(default_param, INT_MIN, INT_MAX) > 0;
	return translator::translate(faster ? "Accelerate time" : "Deccelerate time");
}


// --- the screen ---

bool tool_screenshot_t::init(player_t *)
{
	scr_coord pos(0, 0);
	scr_size size(display_get_width(), display_get_height());
	if(flags & TOOL_FLAG_CTRL) {
		scr_coord win_pos;
		scr_size win_size;
		// With ctrl but no top window the area stays that of the whole screen.
		if(window_services().top_window_area(win_pos, win_size)) {
			pos = win_pos;
			size = win_size;
		}
	}
	// The picture is taken before the message opens, so the message is not in it.
	display_snapshot(pos.x, pos.y, size.w, size.h);
	window_services().show_info_window("Screenshot\ngespeichert.\n", true);
	return false;
}


namespace {

// Shared by both zoom tools. The zoom factor changes even without a world; with one, the viewport
// is told of the new metrics before the redraw is asked for.
void change_zoom(bool zoom_in)
{
	if(zoom_in) {
		zoom_factor_up();
	}
	else {
		zoom_factor_down();
	}
	karte_t *welt = karte_t::world;
	if(welt) {
		if(welt->get_viewport()) {
			welt->get_viewport()->metrics_updated();
		}
		welt->set_dirty();
	}
}

}


bool tool_zoom_in_t::init(player_t *)
{
	change_zoom(true);
	return false;
}


bool tool_zoom_out_t::init(player_t *)
{
	change_zoom(false);
	return false;
}


bool tool_rotate90_t::init(player_t *)
{
	karte_t *welt = karte_t::world;
	if(env_t::networkmode || !welt) {
		return false;
	}
	welt->rotate90();
	welt->update_map();
	return false;
}


void tool_rotate90_t::draw_after(scr_coord pos, bool dirty) const
{
	const karte_t *welt = karte_t::world;
	if(!env_t::networkmode && welt && skinverwaltung_t::compass_map) {
		// The compass images for the map's rotations start at index 4: rotation 0 takes image 4,
		// rotation 1 takes image 5.
		const image_id img = skinverwaltung_t::compass_map->get_image_id((uint16)(welt->get_settings().get_rotation() + 4));
		if(img != NO_IMAGE) {
			display_img_aligned(img, scr_rect(pos, env_t::iconsize), ALIGN_CENTER_H | ALIGN_CENTER_V, dirty);
		}
	}
	// The base drawing comes last, over the compass, and also runs when no compass is shown.
	tool_t::draw_after(pos, dirty);
}


bool tool_quit_t::init(player_t *)
{
	window_services().destroy_all_windows();
	if(karte_t::world) {
		karte_t::world->stop(true);
	}
	return false;
}


// --- the game ---

bool tool_increase_industry_t::init(player_t *)
{
	// The factory builder cannot place further industry yet.
	dbg->warning("tool_increase_industry_t::init()", "no further industry can be built yet");
	return false;
}


bool tool_undo_t::init(player_t *player)
{
	if(!player) {
		return false;
	}
	// A result of 0 means nothing was taken back. The message appears only for a call made on this
	// machine by hand, not for one from a script or from another player in a network game.
	if(player->undo() == 0 && (flags & TOOL_FLAG_LOCAL) && !(flags & TOOL_FLAG_SCRIPT)) {
		window_services().show_info_window("UNDO failed!", true);
	}
	return false;
}


bool tool_switch_player_t::init(player_t *)
{
	karte_t *welt = karte_t::world;
	if(welt) {
		welt->switch_active_player((uint8)(welt->get_active_player_nr() + 1), true);
	}
	return false;
}


bool tool_step_year_t::init(player_t *)
{
	if(karte_t::world) {
		karte_t::world->step_year();
	}
	return false;
}


image_id tool_fill_trees_t::get_icon(player_t *) const
{
	// Without a kind of tree loaded the tool has no icon, as there would be nothing to plant.
	return baum_t::tree_list.empty() ? NO_IMAGE : icon;
}


bool tool_fill_trees_t::init(player_t *)
{
	if(!baum_t::tree_list.empty() && default_param) {
		// Trees are not objects on the map yet.
		dbg->warning("tool_fill_trees_t::init()", "no trees can be planted yet");
	}
	return false;
}


bool tool_toggle_pax_station_t::is_selected() const
{
	return karte_t::world && karte_t::world->get_settings().get_stop_pedestrians() != 0;
}


bool tool_toggle_pax_station_t::init(player_t *)
{
	if(env_t::networkmode || !karte_t::world) {
		return false;
	}
	settings_t &s = karte_t::world->get_settings();
	// The setting is a number, and every value but 0 counts as on. A 5 therefore becomes 0, and
	// the next use gives 1, not 5 again.
	s.set_stop_pedestrians(s.get_stop_pedestrians() == 0 ? 1 : 0);
	return false;
}


bool tool_toggle_pedestrians_t::is_selected() const
{
	return karte_t::world && karte_t::world->get_settings().get_random_pedestrians();
}


bool tool_toggle_pedestrians_t::init(player_t *)
{
	if(env_t::networkmode || !karte_t::world) {
		return false;
	}
	settings_t &s = karte_t::world->get_settings();
	s.set_random_pedestrians(!s.get_random_pedestrians());
	return false;
}


bool tool_traffic_level_t::init(player_t *player)
{
	// The level is a setting of the whole game: the public service's to
	// change, and only to a number given.
	if(!karte_t::world || !default_param || !player || !player->is_public_service()) {
		return false;
	}
	// Numbers outside 0 to 16 are held at the nearer end: "20" sets 16 and "-3" sets 0.
	karte_t::world->get_settings().set_traffic_level(param_number(default_param, 0, 16));
	return false;
}


// --- display switches ---

bool tool_show_coverage_t::init(player_t *)
{
	env_t::station_coverage_show = env_t::station_coverage_show ? 0 : 1;
	mark_view();
	return false;
}


// Adding 4 keeps the two lowest bits, so each of their patterns is stepped through before the next
// one starts. From 0 the cycle runs 1, 5, 9, 13, 2, 3, 7, 11 and back to 0. At 13 the low bits are
// 1, which leads to 2; at 11 they are 3, which closes the cycle.
sint32 tool_show_name_t::next_show_names(sint32 show_names)
{
	if(show_names >= 11) {
		return (show_names & 3) == 3 ? 0 : 2;
	}
	if(show_names == 0) {
		return 1;
	}
	if(show_names == 2) {
		return 3;
	}
	return show_names + 4;
}


bool tool_show_name_t::init(player_t *)
{
	env_t::show_names = next_show_names(env_t::show_names);
	mark_view();
	return false;
}


bool tool_show_grid_t::is_selected() const
{
	return grund_t::show_grid;
}


bool tool_show_grid_t::init(player_t *)
{
	grund_t::show_grid = !grund_t::show_grid;
	mark_view();
	return false;
}


bool tool_show_trees_t::init(player_t *)
{
	env_t::hide_trees = !env_t::hide_trees;
	mark_view();
	return false;
}


bool tool_show_houses_t::init(player_t *)
{
	// Steps 0, 1, 2 and back to 0; a stored value above 2 also returns to 0.
	env_t::hide_buildings = env_t::hide_buildings >= 2 ? 0 : (uint8)(env_t::hide_buildings + 1);
	mark_view();
	return false;
}


bool tool_vehicle_tooltips_t::init(player_t *)
{
	// The remainder brings any stored value into 0 to 2, so 2 is followed by 0.
	env_t::show_vehicle_states = (uint8)((env_t::show_vehicle_states + 1) % 3);
	mark_view();
	return false;
}


bool tool_toggle_reservation_t::is_selected() const
{
	return schiene_t::show_reservations;
}


bool tool_toggle_reservation_t::init(player_t *)
{
	// Rails and roads have a flag each, and both are inverted, so they agree as long as they start
	// equal. is_selected reads the one of the rails.
	schiene_t::show_reservations = !schiene_t::show_reservations;
	strasse_t::show_reservations = !strasse_t::show_reservations;
	mark_view();
	return false;
}


bool tool_view_owner_t::is_selected() const
{
	return obj_t::show_owner;
}


bool tool_view_owner_t::init(player_t *)
{
	obj_t::show_owner = !obj_t::show_owner;
	mark_view();
	return false;
}


bool tool_hide_under_cursor_t::init(player_t *)
{
	// With a range of 0 there is nothing to hide, so the switch can then only end up off.
	env_t::hide_under_cursor = !env_t::hide_under_cursor && env_t::cursor_hide_range != 0;
	mark_view();
	return false;
}


bool tool_show_ribi_t::is_selected() const
{
	return strasse_t::show_masked_ribi;
}


bool tool_show_ribi_t::init(player_t *)
{
	if(!skinverwaltung_t::ribi_arrow) {
		dbg->warning("tool_show_ribi_t::init()", "the ribi_arrow pak is not installed!");
		return false;
	}
	strasse_t::show_masked_ribi = !strasse_t::show_masked_ribi;
	mark_view();
	return false;
}


bool tool_money_messages_t::init(player_t *)
{
	// A value beyond the three steps from the settings starts them anew.
	env_t::show_money_message = (sint8)(((env_t::show_money_message + 1) % 3 + 3) % 3);
	return false;
}


// --- day and night ---

const char *tool_daynight_level_t::get_tooltip(const player_t *) const
{
	if(!default_param || !default_param[0]) {
		return "";
	}
	// For a step the parameter itself is part of the tooltip, so buttons with different steps can
	// be told apart.
	if(default_param[0] == '+' || default_param[0] == '-') {
		cbuffer_t buf;
		buf.printf("%s %s", translator::translate("1LIGHT_CHOOSE"), default_param);
		return tool_t::set_toolstr(buf.get_str());
	}
	return translator::translate("Toggle day/night view");
}


bool tool_daynight_level_t::init(player_t *)
{
	// The level is left alone while the whole view is underground or night_shift is set, and
	// without a parameter there is no action to pick.
	if(grund_t::underground_mode == grund_t::ugm_all || env_t::night_shift || !default_param || !default_param[0]) {
		return false;
	}
	sint8 &level = env_t::daynight_level;
	if(default_param[0] == '-') {
		// Darker by one; the level stops at the darkest it can hold.
		if(level < SCHAR_MAX) {
			level++;
		}
		return false;
	}
	if(default_param[0] == '+' && level > 0) {
		level--;
		return false;
	}
	// A plain number works as a switch: with "4", level 0 becomes 4 and the next use brings back
	// 0. The range is that of sint8, so the cast cannot wrap.
	level = level != 0 ? 0 : (sint8)param_number(default_param, SCHAR_MIN, SCHAR_MAX);
	return false;
}


// --- the underground view ---

bool tool_show_underground_t::is_selected() const
{
	const char letter = default_param ? default_param[0] : 'U';
	if(letter == 'C' || letter == 'K') {
		return grund_t::underground_mode == grund_t::ugm_level;
	}
	if(letter == 'U') {
		return grund_t::underground_mode == grund_t::ugm_all;
	}
	return false;
}


// Has to run after the mode or level is set: the toolbars ask is_selected again, and the world
// prepares its view for the new state.
void tool_show_underground_t::refresh_view()
{
	tool_t::update_toolbars();
	if(karte_t::world) {
		karte_t::world->update_underground();
	}
}


bool tool_show_underground_t::init(player_t *)
{
	karte_t *welt = karte_t::world;
	if(!welt) {
		return false;
	}
	if(!default_param) {
		// Kept in the tool, not just used here, so that draw_after, which needs a parameter, shows
		// the level from now on.
		default_param = "U";
	}
	// The cursor leaves the map while the view changes under it.
	zeiger_t *cursor = welt->get_zeiger();
	const koord3d cursor_pos = cursor ? cursor->get_pos() : koord3d::invalid;
	if(cursor) {
		cursor->change_pos(koord3d::invalid);
	}
	// Both are read before the switch changes them, since the old level is what gets saved at the
	// end.
	const sint8 level = grund_t::underground_level;
	const uint8 mode = grund_t::underground_mode;
	bool acted = false;
	bool selected = false;
	switch(default_param[0]) {
		case 'U':
			if(mode == grund_t::ugm_all) {
				// The way back from the full view. If a slice at level 3 was on when "U" was
				// chosen, 3 was saved, and the second "U" returns to that slice; with 127 or -128
				// saved it returns to the surface.
				if(save_underground_level != 127 && save_underground_level != -128) {
					grund_t::set_underground_mode(grund_t::ugm_level, save_underground_level);
				}
				else {
					grund_t::set_underground_mode(grund_t::ugm_none, 0);
				}
			}
			else {
				grund_t::set_underground_mode(grund_t::ugm_all, 0);
			}
			acted = true;
			break;
		case 'K':
			if(mode == grund_t::ugm_none) {
				// The slice starts at the height of the cursor, or at the groundwater when the
				// cursor is off the map. This is why its position was taken before it was moved
				// away.
				const sint8 h = cursor_pos != koord3d::invalid ? cursor_pos.z : welt->get_groundwater();
				grund_t::set_underground_mode(grund_t::ugm_level, h);
				acted = true;
			}
			else if(mode == grund_t::ugm_level) {
				grund_t::set_underground_mode(grund_t::ugm_none, 0);
				acted = true;
			}
			break;
		case 'C':
			if(mode == grund_t::ugm_none) {
				// A click on the map picks the level (work).
				selected = true;
			}
			else if(mode == grund_t::ugm_level) {
				grund_t::set_underground_mode(grund_t::ugm_none, 0);
				acted = true;
			}
			break;
		case 'I':
			if(mode == grund_t::ugm_level) {
				// Only an active slice can be stepped, and it stops at the highest ground of the
				// map. At the limit the level stays, but the use still counts as acted and
				// refreshes the view.
				if(grund_t::underground_level < welt->get_max_height()) {
					grund_t::underground_level++;
				}
				acted = true;
			}
			break;
		case 'D':
			if(mode == grund_t::ugm_level) {
				if(grund_t::underground_level > welt->get_min_height()) {
					grund_t::underground_level--;
				}
				acted = true;
			}
			break;
		default:
			dbg->error("tool_show_underground_t::init()", "Unknown command string \"%s\"", default_param);
	}
	// Put back after every branch, also those that changed nothing, since the cursor was taken off
	// the map before the switch.
	if(cursor) {
		cursor->change_pos(cursor_pos);
	}
	// Skipped when a letter has no effect in the current mode, such as "K" in the full view, so
	// that the saved level survives.
	if(acted) {
		save_underground_level = level;
		refresh_view();
	}
	// True only for "C" from the surface view: the tool then stays selected until work gets the
	// click.
	return selected;
}


const char *tool_show_underground_t::work(player_t *player, koord3d pos)
{
	karte_t *welt = karte_t::world;
	if(!welt) {
		return nullptr;
	}
	// Saved before the new slice is set, as init does, so that "U" can tell which level was in
	// force before.
	save_underground_level = grund_t::underground_level;
	zeiger_t *cursor = welt->get_zeiger();
	const koord3d cursor_pos = cursor ? cursor->get_pos() : koord3d::invalid;
	if(cursor) {
		cursor->change_pos(koord3d::invalid);
	}
	// The height of the chosen tile becomes the slice level.
	grund_t::set_underground_mode(grund_t::ugm_level, pos.z);
	if(cursor) {
		cursor->change_pos(cursor_pos);
	}
	refresh_view();
	// One click is enough, so the query tool takes over again. This is done only for the active
	// company, and the index is checked against the list before it is used.
	if(player && player == welt->get_active_player() && TOOL_QUERY < general_tool.get_count() &&
		general_tool[TOOL_QUERY]) {
		welt->set_tool(general_tool[TOOL_QUERY], player);
	}
	return nullptr;
}


void tool_show_underground_t::draw_after(scr_coord pos, bool dirty) const
{
	tool_t::draw_after(pos, dirty);
	// While a slice is on, its level is written on the button over the base drawing, whatever the
	// tool's letter.
	if(default_param && grund_t::underground_mode == grund_t::ugm_level) {
		// The longest text is "-128", which with its end mark takes 5 of the 8 bytes.
		char level[8];
		snprintf(level, sizeof(level), "%i", (int)grund_t::underground_level);
		display_proportional_clip_rgb((sint16)(pos.x + 4), (sint16)(pos.y + 4), level, ALIGN_LEFT,
		                              specialcolormap_all_day[171], dirty);
	}
}
