// The map's share of the input: what no window takes scrolls the view,
// moves the cursor or makes the selected tool work.

#include "kelinteraction.h"

#include "kelmain.h"

#include <cstdio>

#include "kelevent.h"
#include "kelsound.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "kelticker.h"
#include "keltool.h"
#include "kelworld.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/scenario.h"
#include "descriptor/sound_desc.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "display/viewport.h"
#include "gui/gui_frame.h"
#include "gui/help_frame.h"
#include "gui/kelwin.h"
#include "gui/kelwin_display.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "utils/kelassert.h"
#include "utils/kelrandom.h"
#include "utils/log.h"

// Set by the first left drag event that scrolls and cleared by the left release. While it is set
// the scroll goes on even if another tool gets selected in between.
bool interaction_t::left_drag = false;
sint32 interaction_t::last_button_state = 0;

namespace {

const char *const SAVEGAME_VERSION = "0.120.7.18";

// The query tool: a left drag under it scrolls the view.
const uint16 QUERY_TOOL_ID = 0x1000;

tool_t *selected_tool(karte_t *world)
{
	// The selection is kept per player number. The result can be null, so callers test it before
	// use.
	return world->get_tool(world->get_active_player_nr());
}

} // namespace


interaction_t::interaction_t() :
	viewport(karte_t::world ? karte_t::world->get_viewport() : nullptr),
	dragging(false)
{
	KEL_ASSERT(viewport != nullptr, "a world with a viewport");
}


void interaction_t::move_view(const event_t &ev)
{
	const koord pos = viewport->get_world_position();
	const sint16 mult = env_t::scroll_multi;
	// The offset moves against the mouse: with an offset of 10, a multiplier of 2 and the mouse 5
	// pixels right of the press, x becomes 10 - 5 * 2 = 0.
	const sint16 x = (sint16)(viewport->get_x_off() - (sint16)(ev.mx - ev.cx) * mult);
	const sint16 y = (sint16)(viewport->get_y_off() - (sint16)(ev.my - ev.cy) * mult);
	viewport->change_world_position(pos, x, y);
	// With the pointer back at the press point, the next drag event measures only new movement;
	// otherwise the distance already scrolled would be applied again.
	if(ev.mx != ev.cx || ev.my != ev.cy) {
		move_pointer(ev.cx, ev.cy);
	}
}


void interaction_t::move_cursor(const event_t &ev)
{
	karte_t *world = karte_t::world;
	zeiger_t *cursor = world->get_zeiger();
	if(!cursor) {
		return;
	}
	tool_t *tool = selected_tool(world);
	player_t *player = world->get_active_player();
	const bool grid = tool && tool->is_grid_tool();
	const koord3d pos = viewport->get_new_cursor_position(scr_coord((sint16)ev.mx, (sint16)ev.my), grid);
	// Off the map the cursor becomes invalid and the tool is not asked. The stored button state
	// and dragging stay as they were.
	if(pos == koord3d::invalid) {
		cursor->change_pos(pos);
		return;
	}
	// The button state is compared too, so pressing or releasing on an unchanged tile still gets
	// through and can end a drag.
	if(pos == cursor->get_pos() && ev.button_state == last_button_state) {
		return;
	}
	last_button_state = ev.button_state;
	// Must be read before change_pos overwrites it: a drag starts on the tile the cursor is
	// leaving.
	const koord3d prev_pos = cursor->get_pos();
	cursor->change_pos(pos);

	if(tool && tool->move_has_effects() && (!env_t::networkmode || tool->is_move_network_save(player))) {
		// The flags hold only for this call and are cleared below, so that the modifier keys of
		// one event do not leak into a later use of the tool.
		tool->flags = (uint8)(ev.ev_key_mod | TOOL_FLAG_LOCAL);
		if(tool->check_pos(player, pos) == nullptr) {
			scenario_t *scen = world->get_scenario();
			const auto allowed = [&](koord3d k) {
				// Without a scenario everything is allowed; with one, a null answer means
				// permission and anything else a refusal.
				return !scen || scen->is_work_allowed_here(player, tool->get_id(), (sint16)tool->get_waytype(), k) == nullptr;
			};
			if(ev.button_state == 0) {
				dragging = false;
			}
			else if(ev.ev_class == EV_DRAG && !dragging && prev_pos != koord3d::invalid
			        && tool->check_pos(player, prev_pos) == nullptr) {
				// Dragging from tile A to B, the event for B tests A as the start and then calls
				// move with B. If A is refused, dragging stays false and the next drag event tries
				// again from B.
				dragging = allowed(prev_pos);
			}
			if(dragging && allowed(pos)) {
				tool->move(player, dragging, pos);
			}
		}
		tool->flags = 0;
	}
	else if(tool && !tool->move_has_effects()) {
		dragging = false;
	}

	if(ev.button_state == 0) {
		world->reset_mouse_rest();
	}
}


void interaction_t::interactive_event(const event_t &ev)
{
	karte_t *world = karte_t::world;
	if(ev.ev_class == EV_KEYBOARD) {
		const uint32 code = ev.ev_code;
		dbg->message("interaction_t::interactive_event()", "Keyboard event with code %d '%c'", (int)code,
		             code >= 32 && code <= 126 ? (char)code : '?');
		const bool ctrl = (ev.ev_key_mod & KEY_MOD_CTRL) != 0;
		koord step(0, 0);
		bool view_step = false;
		switch(code) {
			case 0:
				return;
			case KEL_KEY_BACKSPACE:
				// With Ctrl held the key leaves the switch and is looked up among the tool hotkeys
				// instead, as Enter is below.
				if(ctrl) {
					break;
				}
				if(sound_desc_t::compatible_sound_id[9] >= 0) {
					sound_play((uint16)sound_desc_t::compatible_sound_id[9], 255);
				}
				destroy_all_win(false);
				return;
			case KEL_KEY_ENTER:
				if(ctrl) {
					break;
				}
				return;
			case KEL_KEY_ESCAPE:
			case KEL_KEY_DELETE:
				destroy_win(win_get_top());
				return;
			// Even digits and arrows change both map coordinates, odd digits just one. The steps
			// of '2' and '4' add up to (0, 2), and '1' goes half of that, (0, 1).
			case '1': step = koord(0, 1); view_step = true; break;
			case '2': case KEL_KEY_DOWN: step = koord(1, 1); view_step = true; break;
			case '3': step = koord(1, 0); view_step = true; break;
			case '4': case KEL_KEY_LEFT: step = koord(-1, 1); view_step = true; break;
			case '6': case KEL_KEY_RIGHT: step = koord(1, -1); view_step = true; break;
			case '7': step = koord(-1, 0); view_step = true; break;
			case '8': case KEL_KEY_UP: step = koord(-1, -1); view_step = true; break;
			case '9': step = koord(0, -1); view_step = true; break;
			case KEL_KEY_F1: {
				const gui_frame_t *top = win_get_top();
				if(top && top->get_help_filename()) {
					help_frame_t::open_help_on(top->get_help_filename());
				}
				else if(!tool_t::dialog_tool.empty() && tool_t::dialog_tool[0]) {
					world->set_tool(tool_t::dialog_tool[0], world->get_active_player());
				}
				return;
			}
			default:
				break;
		}
		if(view_step) {
			// The zero offsets drop any partial scroll, so a key step ends exactly on a tile.
			viewport->change_world_position(viewport->get_world_position() + step, 0, 0);
			world->set_dirty();
			return;
		}
		// The first tool with a matching hotkey wins. A key that matches none opens the key help.
		for(tool_t *tool : tool_t::char_to_tool) {
			if(tool && tool->hotkey == code) {
				world->set_tool(tool, world->get_active_player());
				return;
			}
		}
		help_frame_t::open_help_on("keys.txt");
		return;
	}

	if(ev.ev_class == EV_RELEASE && ev.ev_code == MOUSE_LEFTBUTTON) {
		sint32 limit = display_get_height() - 16;
		if(ticker::empty()) {
			limit -= 3 + large_font_total_height;
		}
		if(ev.my < limit) {
			dbg->message("interaction_t::interactive_event(event_t &ev)", "calling a tool");
			zeiger_t *cursor = world->get_zeiger();
			// The cursor is invalid while the mouse is off the map, and then no tool may work.
			if(!cursor || !world->is_within_limits(cursor->get_pos().get_2d())) {
				return;
			}
			const koord3d pos = cursor->get_pos();
			player_t *player = world->get_active_player();
			tool_t *tool = selected_tool(world);
			if(!tool) {
				return;
			}
			// Null means success for both check_pos and call_work. A refusal by either ends up in
			// err and is told to the player below.
			const char *err = tool->check_pos(player, pos);
			if(err == nullptr) {
				tool->flags = (uint8)ev.ev_key_mod;
				bool suspended = false;
				err = world->call_work(tool, player, pos, suspended);
				// A suspended call has no result to report yet, so neither the player nor the
				// cursor is updated here.
				if(suspended) {
					tool->flags = 0;
					return;
				}
			}
			if(player) {
				player->tell_tool_result(tool, pos, err);
			}
			if(err == nullptr && tool->update_pos_after_use()) {
				// The work may have changed what lies under the mouse, so the same screen point is
				// looked up again.
				const koord3d new_pos = viewport->get_new_cursor_position(scr_coord((sint16)ev.mx, (sint16)ev.my), tool->is_grid_tool());
				if(new_pos != cursor->get_pos()) {
					cursor->set_pos(new_pos);
					cursor->set_flag(obj_t::dirty);
				}
			}
			tool->flags = 0;
		}
		return;
	}

	if(ev.ev_class == EV_CLICK && (ev.ev_code == MOUSE_WHEELDOWN || ev.ev_code == MOUSE_WHEELUP)) {
		zeiger_t *cursor = world->get_zeiger();
		if(!cursor || cursor->get_pos() == koord3d::invalid) {
			return;
		}
		const koord3d pos = cursor->get_pos();
		// Taken before the zoom changes: the view is then placed so that the cursor's tile stays
		// at this screen position.
		const scr_coord sc = viewport->get_screen_coord(pos, koord(0, 0));
		if(win_change_zoom_factor(ev.ev_code == MOUSE_WHEELUP)) {
			viewport->metrics_updated();
			viewport->change_world_position(pos, koord(0, 0), sc);
			// Other tiles can lie under the mouse after the zoom, so the cursor is looked up anew.
			move_cursor(ev);
			world->set_dirty();
		}
	}
}


void interaction_t::save_on_quit()
{
	karte_t *world = karte_t::world;
	if(env_t::server && env_t::server_save_game_on_quit) {
		// once only
		env_t::server_save_game_on_quit = false;
		dr_chdir(env_t::user_dir);
		char name[64];
		snprintf(name, sizeof(name), "server%d-pwdhash.sve", (int)env_t::server);
		// The hashes authenticate companies: the file is the user's alone.
		loadsave_t file;
		if(file.wr_open(name, loadsave_t::zipped, "hashes", SAVEGAME_VERSION, dr_file_replacer_t::SECRET_FILE)) {
			world->rdwr_player_password_hashes(&file);
			if(const char *err = file.close()) {
				dbg->error("interaction_t::process_event()", "cannot write \"%s\": %s", name, err);
			}
		}
		else {
			dbg->error("interaction_t::process_event()", "cannot write \"%s\"", name);
		}
		const player_t::pwd_hash_t empty = {};
		// Runs after the hashes were written above, since it empties them, and before the world is
		// saved. Player slots may be unused.
		for(uint8 i = 0; i < PLAYER_UNOWNED; i++) {
			if(player_t *p = world->get_player(i)) {
				p->set_password_hash(empty);
			}
		}
		snprintf(name, sizeof(name), "server%d-restore.sve", (int)env_t::server);
		const bool old_restore = env_t::restore_UI;
		// Switched on just for this save; the user's own setting is put back afterwards.
		env_t::restore_UI = true;
		world->save(name, loadsave_t::save_mode, SAVEGAME_VERSION, false);
		env_t::restore_UI = old_restore;
	}
	else if(env_t::reload_and_save_on_quit && !env_t::networkmode) {
		// The file the next start loads where it lies; the stream replaces
		// the old one only with a complete new one.
		const std::string name = autosave_file_name(env_t::objfilename.c_str());
		// An empty name means there is nothing to save under, and the quit goes on without a save.
		if(!name.empty()) {
			dr_chdir(env_t::user_dir);
			const bool old_restore = env_t::restore_UI;
			env_t::restore_UI = true;
			world->save(name.c_str(), loadsave_t::autosave_mode, SAVEGAME_VERSION, false);
			env_t::restore_UI = old_restore;
		}
	}
}


bool interaction_t::process_event(event_t &ev)
{
	if(ev.ev_class == EV_IGNORE) {
		return false;
	}
	if(ev.ev_class == EV_SYSTEM && ev.ev_code == SYSTEM_QUIT) {
		env_t::quit_kelvadore = true;
		// Comes before the windows are destroyed, as the saves run with restore_UI on.
		save_on_quit();
		destroy_all_win(true);
		return true;
	}
	if(check_pos_win(&ev)) {
		return false;
	}

	karte_t *world = karte_t::world;
	if(ev.ev_class == EV_CLICK && ev.ev_code == MOUSE_RIGHTBUTTON) {
		display_show_pointer(0);
	}
	else if(ev.ev_class == EV_RELEASE && ev.ev_code == MOUSE_RIGHTBUTTON) {
		display_show_pointer(1);
	}
	else if(ev.ev_class == EV_DRAG && ev.ev_code == MOUSE_RIGHTBUTTON) {
		// An empty handle stops following a convoy, which would otherwise compete with the
		// scrolling for the view.
		viewport->set_follow_convoi(convoihandle_t());
		move_view(ev);
	}

	if(ev.ev_class == EV_DRAG && ev.ev_code == MOUSE_LEFTBUTTON) {
		const tool_t *tool = selected_tool(world);
		if(left_drag || (tool && tool->get_id() == QUERY_TOOL_ID)) {
			if(!left_drag) {
				display_show_pointer(0);
				left_drag = true;
			}
			viewport->set_follow_convoi(convoihandle_t());
			move_view(ev);
			// Without its button code the drag no longer counts as a left drag below, so the
			// cursor stays put while the view scrolls.
			ev.ev_code = 0;
		}
	}
	if(ev.ev_class == EV_RELEASE && ev.ev_code == MOUSE_LEFTBUTTON && left_drag) {
		// Hides the left release from interactive_event, so the end of a scroll does not also use
		// the tool. A click without a drag leaves left_drag false and works as usual.
		ev.ev_code = 0;
		display_show_pointer(1);
		left_drag = false;
	}

	if((ev.ev_class == EV_DRAG && ev.ev_code == MOUSE_LEFTBUTTON) || ev.ev_class == EV_RELEASE
	   || (ev.ev_class == EV_MOVE && ev.button_state == 0)) {
		// Must precede interactive_event, which lets the tool work at the cursor's position, not
		// at the mouse coordinates.
		move_cursor(ev);
	}
	interactive_event(ev);
	return false;
}


void interaction_t::check_events()
{
	// Read once, so that setting and clearing the random mode stay paired even if an event changes
	// the network mode.
	const bool network = env_t::networkmode;
	if(network) {
		set_random_mode(INTERACTIVE_RANDOM);
	}
	for(;;) {
		event_t ev;
		win_poll_event(&ev);
		if(ev.ev_class == EV_NONE) {
			break;
		}
		// A quit leaves the remaining events unhandled, but goes through break so that the random
		// mode is still cleared.
		if(process_event(ev)) {
			break;
		}
	}
	if(network) {
		clear_random_mode(INTERACTIVE_RANDOM);
	}
}
