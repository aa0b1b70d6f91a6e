// The world's side of tools and of lockstep network play: selecting and
// running tools, the command queue ordered by sync step with its checklist
// comparisons, pausing, leaving and serving network games; and the company
// slots: creating, removing and switching companies, the password hashes
// entered here.

#include "kelworld.h"

#include <string.h>

#include "kelevent.h"
#include "kelintr.h"
#include "kelmesg.h"
#include "kelsound.h"
#include "kelsys.h"
#include "kelticker.h"
#include "kelmenu.h"
#include "keltool.h"
#include "obj/zeiger.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/scenario.h"
#include "dataobj/translator.h"
#include "ifc/window_services.h"
#include "descriptor/sound_desc.h"
#include "network/network.h"
#include "network/network_cmd_ingame.h"
#include "network/network_cmd_join.h"
#include "network/network_test_hooks.h"
#include "network/network_socket_list.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/kelassert.h"
#include "utils/kelrandom.h"
#include "utils/log.h"
#include "utils/palette.h"

// Carries player actions into the shared world and keeps networked instances in step. Selecting a
// tool or using it at a position either runs here or goes to the server. Received commands are
// filtered and executed; those that land in the static queue run once sync_steps reaches their
// step. Checklists recorded per sync step are compared on both sides: a mismatch makes the server
// drop the sender and makes a client leave the game. Company changes follow the same split:
// offline they apply directly, in network play they are sent to the server first.
slist_tpl<network_world_command_t *> karte_t::command_queue;


namespace {

const uint16 CHANGE_PLAYER_TOOL_ID = SIMPLE_TOOL | TOOL_CHANGE_PLAYER;
const uint16 ADD_MESSAGE_TOOL_ID = SIMPLE_TOOL | TOOL_ADD_MESSAGE;
// The sound of selecting a tool among the compatible system sounds.
const int SELECT_SOUND = 9;

const char *const LOST_SYNC_TEXT = "Lost synchronisation\nwith server.";

// The text of two checklists for a log line.
void print_checklists(char (&text)[2 * checklist_t::PRINT_SIZE], const checklist_t &a, const char *label_a,
	const checklist_t &b, const char *label_b)
{
	// The buffer must start as an empty string because both print calls get the same buffer and
	// its full size: the second text is added behind the first. Taking the array by reference
	// keeps sizeof at the whole buffer instead of a pointer.
	text[0] = 0;
	a.print(text, label_a, sizeof(text));
	b.print(text, label_b, sizeof(text));
}

// Whether the record of sync step `recorded` is still in the ring at the
// current step (and not from the future).
bool in_checklist_ring(uint32 recorded, uint32 now)
{
	// The order of the tests matters, as the subtraction is unsigned: recorded 101 at step 100
	// would wrap to 0xFFFFFFFF. A record exactly CHECKLIST_COUNT steps old is already out, since
	// its slot is due for reuse.
	return recorded <= now && now - recorded < karte_t::CHECKLIST_COUNT;
}

}


// --- tools ---------------------------------------------------------------------

void karte_t::set_tool(tool_t *tool, player_t *player)
{
	// Only a use that goes to the server is answered under its key: one
	// that stays here (refused, or selected locally) carries none, so that
	// a script does not wait for an answer that never comes.
	const uint32 key = tool->callback_id;
	tool->callback_id = 0;
	if(get_random_mode() & LOADING_RANDOM) {
		dbg->warning("karte_t::set_tool", "Ignored tool %i during loading.", (int)tool->get_id());
		return;
	}
	const bool no_check = (tool->flags & TOOL_FLAG_NO_CHECK) != 0;
	if(!no_check && !scenario->is_tool_allowed(player, tool->get_id(), (sint16)tool->get_waytype())) {
		return;
	}
	// A locked company may still select tools that leave the shared game alone in both init and
	// work, and the two tools named here. Everything else opens the password window instead, and
	// the selection is dropped, not postponed.
	if(!no_check && !(tool->is_init_network_save() && tool->is_work_network_save()) && player
		&& tool->get_id() != CHANGE_PLAYER_TOOL_ID && tool->get_id() != ADD_MESSAGE_TOOL_ID && player->is_locked()) {
		// A company with a password that was not entered here.
		window_services().open_password_window(player);
		return;
	}
	// The modifier keys are merged in before the choice between local and network, so a selection
	// sent to the server carries them as well.
	tool->flags |= (uint8)(event_get_last_control_shift() & (TOOL_FLAG_SHIFT | TOOL_FLAG_CTRL));
	if(!env_t::networkmode || tool->is_init_network_save()) {
		local_set_tool(tool, player);
	}
	else {
		tool->callback_id = key;
		// The last argument tells a selection (true) from a use at a position (false, as in
		// call_work). The steps and map counter let receivers place the command in time and reject
		// it if it belongs to another world.
		network_send_server(new nwc_tool_t(player, tool, cursor ? cursor->get_pos() : koord3d::invalid, steps, map_counter, true));
	}
}


void karte_t::local_set_tool(tool_t *tool, player_t *player)
{
	tool->flags |= TOOL_FLAG_LOCAL;
	// A script's tool may be deleted right after this call: no list keeps it.
	const bool by_script = (tool->flags & TOOL_FLAG_SCRIPT) != 0;
	// The init result decides whether the tool stays selected. On false the previous tool remains
	// the company's selected one and is not exited.
	const bool init_result = tool->init(player);
	KEL_ASSERT(!init_result || tool->is_init_network_save(), "a tool whose init changes the shared game does not stay selected");
	if(player && init_result && !(tool->flags & TOOL_FLAG_SCRIPT)) {
		set_dirty();
		const uint8 nr = sp2num(player);
		tool_t *previous = selected_tool[nr];
		// Selecting the same tool again runs init once more but neither plays the sound nor calls
		// exit, which would otherwise undo the init just done.
		if(previous && previous != tool) {
			if(sound_desc_t::compatible_sound_id[SELECT_SOUND] >= 0) {
				sound_play((uint16)sound_desc_t::compatible_sound_id[SELECT_SOUND], 255);
			}
			// exit gets the local flag just as init did; the flags are then cleared so that
			// nothing from this use leaks into the next one.
			previous->flags |= TOOL_FLAG_LOCAL;
			previous->exit(player);
			previous->flags = 0;
		}
		// Each company has its own selected tool, but there is one cursor: a selection made for
		// another company must not reshape it.
		if(player == active_company) {
			shape_cursor(tool);
		}
		selected_tool[nr] = tool;
	}
	// Clearing the flags also wipes the script mark, which is why by_script was read at the start.
	tool->flags = 0;
	if(toolbar_last_used_t::last_used_tools && !by_script) {
		toolbar_last_used_t::last_used_tools->append(tool, player);
	}
}


const char *karte_t::call_work(tool_t *tool, player_t *player, koord3d pos, bool &suspended)
{
	// With suspended set to true, the null result means "sent", not "done": the caller cannot yet
	// know whether the work succeeds. In the other branch suspended is false and null comes from
	// the work itself.
	if(env_t::networkmode && !tool->is_work_network_save() && !tool->is_work_here_network_save(player, pos)) {
		// Runs on every instance when the server's copy comes back.
		network_send_server(new nwc_tool_t(player, tool, pos, steps, map_counter, false));
		suspended = true;
		tool->init(player);
		return nullptr;
	}
	const bool no_check = (tool->flags & TOOL_FLAG_NO_CHECK) != 0;
	tool->flags |= TOOL_FLAG_LOCAL;
	suspended = false;
	if(!no_check && scenario->is_scripted()) {
		if(!scenario->is_tool_allowed(player, tool->get_id(), (sint16)tool->get_waytype())) {
			return "";
		}
		if(const char *err = scenario->is_work_allowed_here(player, tool->get_id(), (sint16)tool->get_waytype(), pos)) {
			return err;
		}
	}
	return tool->work(player, pos);
}


// --- the command queue -------------------------------------------------------------

void karte_t::command_queue_append(network_world_command_t *cmd) const
{
	// Stepping past equal sync steps keeps arrival order among commands for the same step: with 5,
	// 7, 7 queued, a new 7 goes last and a new 6 goes between 5 and the first 7. Execution takes
	// from the front and relies on this order. The queue owns the command from here on.
	auto it = command_queue.begin();
	while(it != command_queue.end() && (*it)->get_sync_step() <= cmd->get_sync_step()) {
		++it;
	}
	command_queue.insert(it, cmd);
}


void karte_t::clear_command_queue() const
{
	while(!command_queue.empty()) {
		delete command_queue.remove_first();
	}
}


uint32 karte_t::get_next_command_step()
{
	// An empty queue reports the largest step, so a comparison with the current step finds nothing
	// due.
	return command_queue.empty() ? 0xFFFFFFFFu : command_queue.front()->get_sync_step();
}


// Samples values that drift apart soon after two instances diverge: the random seed and the next
// free handles. Equal checklists therefore suggest equal worlds but do not prove it.
checklist_t karte_t::generate_checklist() const
{
	// Lines have no handles of their own yet.
	return checklist_t(get_random_seed(), halthandle_t::get_next(), 0, convoihandle_t::get_next());
}


void karte_t::clear_checklists()
{
	for(checklist_t &chk : checklists) {
		chk = checklist_t();
	}
}


void karte_t::process_network_commands(sint32 *lag)
{
	uint32 now = dr_time();
	// The signed difference survives a wrap of the clock: next_step_time 5 and now 0xFFFFFFFB give
	// 10, which is then limited to 5. A step already overdue gives a negative value and so no
	// waiting, and a long pause cannot hold up the loop.
	sint32 wait = (sint32)(next_step_time - now);
	wait = wait < 0 ? 0 : (wait > 5 ? 5 : wait);
	network_command_t *nwc = network_check_activity(this, wait);
	if(nwc == nullptr && !network_check_server_connection()) {
		dbg->warning("karte_t::process_network_commands", "lost connection to server");
		network_disconnect();
		return;
	}

	for(; nwc; nwc = network_get_received_command()) {
		// Requests from clients are checked here before they are executed. Commands marked exec
		// have already been approved and skip these tests.
		if(nwc->get_id() == NWC_TOOL && env_t::server) {
			nwc_tool_t *request = static_cast<nwc_tool_t *>(nwc);
			if(!request->is_exec()) {
				const uint32 recorded = request->get_last_sync_step();
				// A step the server has not reached has no checklist to compare with, so the
				// request is dropped while the client stays connected.
				if(recorded > sync_steps) {
					dbg->warning("karte_t::process_network_commands", "client was too fast (skipping command)");
					delete nwc;
					continue;
				}
				if(!in_checklist_ring(recorded, sync_steps)) {
					// Its checklist can no longer be compared: a stale stamp
					// must not pass the desync check.
					dbg->warning("karte_t::process_network_commands",
						"client's command from sync_step=%u is older than the checklist record (skipping command)", (unsigned)recorded);
					delete nwc;
					continue;
				}
				// Both sides recorded this step, so a difference means that the client's world has
				// diverged. It is removed, since its later commands would rest on the wrong state
				// too.
				if(request->get_last_checklist() != get_checklist_at(recorded)) {
					char text[2 * checklist_t::PRINT_SIZE];
					print_checklists(text, get_checklist_at(recorded), "server", request->get_last_checklist(), "initiator");
					dbg->warning("karte_t::process_network_commands", "kicking client due to checklist mismatch : sync_step=%u %s",
						(unsigned)recorded, text);
					socket_list_t::remove_client(request->get_sender());
					delete nwc;
					continue;
				}
			}
		}
		else if(nwc->get_id() == NWC_CHECK || nwc->get_id() == NWC_STEP) {
			// A check is queued for one step after the one it describes (see send_step_or_check),
			// so its own sync step would put the server one frame too far on.
			const uint32 server_step = nwc->get_id() == NWC_CHECK ? static_cast<nwc_check_t *>(nwc)->get_server_sync_step()
				: static_cast<network_world_command_t *>(nwc)->get_sync_step();
			*lag = 0;
			now = dr_time();
			const sint64 behind = (sint64)settings.get_server_frames_ahead() + (sint64)env_t::additional_client_frames_behind;
			// Positive means this instance is behind its target, negative that it is ahead. The
			// target lies `behind` frames after the server: with server step 110, own step 107, a
			// margin of 10 and 40 per frame, diff is (3 - 10) * 40 = -280.
			const sint64 diff = ((sint64)server_step - (sint64)sync_steps - behind) * (sint64)fixed_frame_time;
			dbg->warning("NWC_CHECK", "time difference to server %lli", (long long)diff);
			// The limit is half the margin: for 10 frames of 40 it is -200, so a diff of -280
			// moves the next step to 280 from now, while exactly -200 goes to the finer correction
			// below.
			if(diff < -behind * (sint64)fixed_frame_time / 2) {
				// Far ahead of the server: wait.
				next_step_time = (uint32)((sint64)now - diff);
			}
			else {
				const sint64 remaining = (sint32)(next_step_time - now);
				if(diff < 0) {
					// The planned wait is longer than needed, so it is cut to the time this
					// instance is ahead. If it is shorter, a check reports the rest as negative
					// lag: diff -80 with 30 remaining gives -50.
					if(remaining > -diff) {
						next_step_time = (uint32)((sint64)now - diff);
					}
					else if(nwc->get_id() == NWC_CHECK) {
						*lag = (sint32)(diff + remaining);
					}
				}
				else if(diff > 0) {
					// Behind the server: a wait above a quarter frame is given up and the full
					// diff is reported as lag. With less to gain, the schedule stays and a check
					// reports diff plus the remaining time.
					if(remaining > (sint64)(fixed_frame_time / 4)) {
						next_step_time = now;
						*lag = (sint32)diff;
					}
					else if(nwc->get_id() == NWC_CHECK) {
						*lag = (sint32)(diff + remaining);
					}
				}
			}
			// The barrier only rises here, so a message with an older step cannot pull it back.
			if(server_step > sync_steps_barrier) {
				sync_steps_barrier = server_step;
			}
		}
		// A true result leaves the command to this loop to free. On false it must not be touched
		// again, as it may now be waiting in the queue.
		if(nwc->execute(this)) {
			delete nwc;
		}
	}

	now = dr_time();
	sint32 send_wait = (sint32)(next_step_time - now);
	send_wait = send_wait < 0 ? 0 : (send_wait > 5 ? 5 : send_wait);
	network_process_send_queues(send_wait);

	while(!command_queue.empty() && get_next_command_step() <= sync_steps) {
		// Taken out before it runs: the command may end in network_disconnect, which deletes
		// everything still queued. Left inside, it would be freed twice. The emptied queue then
		// ends this loop.
		network_world_command_t *cmd = command_queue.remove_first();
		do_network_world_command(cmd);
		delete cmd;
	}
}


void karte_t::do_network_world_command(network_world_command_t *cmd)
{
	// A command for exactly the current step is on time. One that is late was missed by this
	// world, which can no longer match the server's, hence the disconnect unless the command
	// tolerates being late.
	if(cmd->get_sync_step() < sync_steps) {
		if(!cmd->ignore_old_events()) {
			dbg->warning("karte_t:::do_network_world_command", "wanted to do_command(%d) in the past", (int)cmd->get_id());
			network_disconnect();
		}
		return;
	}
	if(cmd->get_map_counter() != map_counter) {
		dbg->warning("karte_t:::do_network_world_command", "wanted to do_command(%d) from another world", (int)cmd->get_id());
		return;
	}

	if(cmd->get_id() == NWC_TOOL) {
		nwc_tool_t *tool_cmd = static_cast<nwc_tool_t *>(cmd);
		const uint32 recorded = tool_cmd->get_last_sync_step();
		if(!in_checklist_ring(recorded, sync_steps)) {
			// The server stamps its copies with the step it approved them
			// at, so this cannot pass a comparison; every instance skips it
			// alike.
			dbg->warning("karte_t:::do_network_world_command",
				"skipping command from sync_step=%u, older than the checklist record", (unsigned)recorded);
			return;
		}
		if(tool_cmd->get_last_checklist() != get_checklist_at(recorded)) {
			char text[2 * checklist_t::PRINT_SIZE];
			print_checklists(text, tool_cmd->get_last_checklist(), "server", get_checklist_at(recorded), "executor");
			dbg->warning("karte_t:::do_network_world_command", "skipping command due to checklist mismatch : sync_step=%u %s",
				(unsigned)recorded, text);
			// A client whose record differs from the server's has diverged and leaves. The server
			// just skips the command and keeps the game running for the others.
			if(!env_t::server) {
				network_disconnect();
			}
			return;
		}
		cmd->do_command(this);
	}
	else if(cmd->get_id() == NWC_CHECK) {
		nwc_check_t *check = static_cast<nwc_check_t *>(cmd);
		const checklist_t &local = get_checklist_at(check->get_server_sync_step());
		char text[2 * checklist_t::PRINT_SIZE];
		print_checklists(text, check->get_server_checklist(), "server", local, "client");
		dbg->warning("karte_t:::do_network_world_command", "sync_step=%u  %s", (unsigned)check->get_server_sync_step(), text);
		// The digest is compared before the checklist verdict, so it is also handled when the
		// mismatch below ends the connection.
		network_world_digest_t::compare_with_server(check->get_server_digest());
		if(check->get_server_checklist() != local) {
			dbg->warning("karte_t:::do_network_world_command", "disconnecting due to checklist mismatch");
			network_disconnect();
		}
	}
	else {
		cmd->do_command(this);
	}
}


void karte_t::send_step_or_check(sint64 delay, uint32 frames_per_step)
{
	const sint64 frame = (sint64)fixed_frame_time;
	// Falls back to 1 because the value is used as a divisor below; every step then sends a check.
	const uint32 between_checks = env_t::server_sync_steps_between_checks > 0 ? env_t::server_sync_steps_between_checks : 1;
	// Besides the regular interval, a check goes out early when the server itself is late by more
	// than half the clients' margin, at most once per step as it needs frame 0. With an interval
	// of 10, step 20 sends a check and step 21 a plain step.
	bool check = network_frame_count == 0 && delay > frame * (sint64)settings.get_server_frames_ahead() / 2;
	if(!check && sync_steps % between_checks != 0) {
		network_send_all(new nwc_step_t(sync_steps, map_counter), true, PLAYER_UNOWNED);
		return;
	}
	if(delay > frame * (sint64)frames_per_step) {
		dbg->warning("karte_t::interactive", "server lagging by %lli", (long long)delay);
	}
	// The checklist is that of the current step but the command is due one step later, when a
	// client has passed the described step and has its own record of it.
	network_send_all(new nwc_check_t(sync_steps + 1, map_counter, get_checklist_at(sync_steps), sync_steps), true, PLAYER_UNOWNED);
}


void karte_t::set_map_counter(uint32 counter)
{
	map_counter = counter;
	// The server also records each counter for its ready handling, so the two must be set together
	// through this method.
	if(env_t::server) {
		nwc_ready_t::append_map_counter(counter);
	}
}


uint32 karte_t::generate_new_map_counter() const
{
	return dr_time();
}


// --- network play ----------------------------------------------------------------

void karte_t::network_game_set_pause(bool pause, uint32 sync_step)
{
	if(!env_t::networkmode) {
		set_pause(pause);
		return;
	}
	time_multiplier = 16;
	sync_steps = sync_step;
	sync_steps_barrier = sync_step;
	const uint32 frames_per_step = settings.get_frames_per_step() > 0 ? settings.get_frames_per_step() : 1;
	// Step and frame counters are derived from the sync step alone, so every instance given the
	// same value agrees: 1003 with 4 frames per step gives step 250, frame 3.
	steps = sync_step / frames_per_step;
	network_frame_count = (uint8)(sync_step % frames_per_step);
	dbg->warning("karte_t::network_game_set_pause", "steps=%d sync_steps=%d pause=%d", (int)steps, (int)sync_steps, (int)pause);
	// On the server a pause sets the counters but leaves its step mode and timer as they were.
	if(pause) {
		if(!env_t::server) {
			reset_timer();
			step_mode = STEP_MODE_FIXED_RATE | STEP_MODE_PAUSED;
		}
	}
	else {
		step_mode = STEP_MODE_FIXED_RATE;
		reset_timer();
		// The first step is delayed by one and a half times the margin: 6 frames of 40 give 360.
		// Must follow reset_timer, which would otherwise be free to overwrite the time.
		if(!env_t::server) {
			// Start behind the server by the margin the clients keep.
			next_step_time = dr_time() + (uint32)((env_t::additional_client_frames_behind + settings.get_server_frames_ahead())
				* fixed_frame_time * 3 / 2);
		}
	}
}


void karte_t::network_disconnect()
{
	dbg->warning("karte_t::network_disconnect()", "Lost synchronisation with server.");
	if(!env_t::server) {
		network_note_lost_server("Lost synchronisation with server.");
	}
	network_core_shutdown();
	// Old windows go first, as closing them after the message was shown would remove the message
	// too.
	window_services().destroy_all_windows();
	clear_random_mode(INTERACTIVE_RANDOM);
	step_mode = STEP_MODE_NORMAL;
	reset_timer();
	clear_command_queue();
	window_services().show_info_window(LOST_SYNC_TEXT, false);
	ticker::add_msg(translator::translate(LOST_SYNC_TEXT), koord::invalid, specialcolormap_all_day[240]);
	last_active_player_nr = active_company_nr;
	finish_loop = true;
	// An instance run by the tests of network play is done once it left.
	env_t::quit_kelvadore = network_test_hooks_t::is_active();
}


void karte_t::switch_server(bool start, bool easy)
{
	if(!start) {
		// Withdrawing the announcement and the port forwarding comes before the shutdown, while
		// the server is still marked as running.
		if(env_t::server) {
			announce_server(2);
			remove_port_forwarding(env_t::server);
		}
		network_core_shutdown();
		env_t::easy_server = false;
		clear_random_mode(INTERACTIVE_RANDOM);
		step_mode = STEP_MODE_NORMAL;
		reset_timer();
		clear_command_queue();
		last_active_player_nr = active_company_nr;
		// Counterpart of the cap of 15 set by an easy start; a rate that is already higher stays
		// untouched.
		if(easy && env_t::fps <= 15) {
			env_t::fps = 25;
		}
		return;
	}
	// Starting while already serving only resets the server; none of the setup below is repeated.
	if(env_t::server) {
		network_reset_server();
		return;
	}
	env_t::networkmode = network_init_server(env_t::server_port);
	if(!env_t::networkmode) {
		return;
	}
	if(easy) {
		char external[256] = { 0 };
		char alternative[256] = { 0 };
		// If this preparation fails, the server still runs, just without the external address, the
		// announcement and the frame rate cap.
		if(prepare_for_server(external, alternative, env_t::server_port)) {
			env_t::server_dns = external;
			if(!env_t::server_name || !*env_t::server_name.c_str()) {
				cbuffer_t name;
				name.printf("Server at %s", external);
				env_t::server_name = name.get_str();
			}
			env_t::server_alt_dns = alternative;
			env_t::easy_server = true;
			env_t::server_announce = 1;
			if(env_t::fps > 15) {
				env_t::fps = 15;
			}
		}
	}
	// Fixed rate follows from network mode.
	reset_timer();
	clear_command_queue();
	settings.set_allow_player_change(true);
	if(const translator::lang_info *lang = translator::get_lang()) {
		// At most two characters are copied into three zeroed bytes, so the code is always
		// terminated: "en_GB" becomes "en".
		char iso[3] = { 0, 0, 0 };
		if(lang->iso) {
			strncpy(iso, lang->iso.c_str(), 2);
		}
		settings.set_name_language_iso(iso);
	}
	nwc_auth_player_t::init_player_lock_server(this);
	last_active_player_nr = active_company_nr;
}


// --- companies -----------------------------------------------------------------

void karte_t::remove_player(uint8 nr)
{
	// Slot 1 cannot be removed, and empty or out-of-range slots are ignored.
	if(nr == 1 || nr >= PLAYER_UNOWNED || company[nr] == nullptr) {
		return;
	}
	company[nr]->ai_bankrupt();
	delete company[nr];
	// The slot is emptied before the others are told, so that they do not find the deleted company
	// there.
	company[nr] = nullptr;
	note_companies();
	nwc_chg_player_t::company_removed(nr);
	// Slot 0 is never left empty.
	if(nr == 0) {
		company[0] = new player_t(0);
		note_companies();
	}
	// Comes after slot 0 was refilled, so active_company points to a live company even when slot 0
	// itself was removed.
	if(nr == active_company_nr) {
		active_company_nr = 0;
		active_company = company[0];
		if(!env_t::server) {
			window_services().show_info_window("Bankrott:\n\nDu bist bankrott.\n", false);
		}
	}
}


// Decides whether a company command is allowed and, with exec set, carries it out. Without exec
// nothing changes, so the same rules can be asked in advance. Unknown commands are refused.
bool karte_t::change_player_tool(uint8 cmd, uint8 nr, uint16 param, bool public_unlocked, bool exec)
{
	switch(cmd) {
		case PLAYER_CMD_CREATE:
			// Anything but a human company needs the public company's rights.
			if(nr >= PLAYER_UNOWNED || param > 4 || (param != 1 && !public_unlocked)) {
				return false;
			}
			if(company[nr] != nullptr) {
				return false;
			}
			if(exec) {
				init_new_player(nr, (uint8)param);
				// Types from 2 up are switched on at once, and the setting takes the state the
				// company really ended in, which may differ from the one requested.
				if(param >= 2 && company[nr]) {
					company[nr]->set_active(true);
					settings.set_player_active(nr, company[nr]->is_active());
				}
			}
			return true;

		case PLAYER_CMD_FREEPLAY:
			if(!public_unlocked || !settings.get_allow_player_change()) {
				return false;
			}
			if(exec) {
				settings.set_freeplay(!settings.is_freeplay());
			}
			return true;

		case PLAYER_CMD_REMOVE:
			if(nr >= PLAYER_UNOWNED || company[nr] == nullptr) {
				return false;
			}
			// A company whose script asks for its own removal would free the
			// script while it runs.
			if(company[nr]->is_running_script()) {
				return false;
			}
			if(exec) {
				remove_player(nr);
			}
			return true;
	}
	return false;
}


void karte_t::call_change_player_tool(uint8 cmd, uint8 nr, uint16 param, bool scripted_call)
{
	if(env_t::networkmode) {
		// The server decides on the rights of whoever sent it.
		network_send_server(new nwc_chg_player_t(sync_steps, map_counter, cmd, nr, param, scripted_call));
		return;
	}
	const player_t *public_player = get_public_player();
	// Offline, a script counts as having the public company's rights; otherwise that company must
	// exist and be unlocked.
	const bool public_unlocked = scripted_call || (public_player && !public_player->is_locked());
	change_player_tool(cmd, nr, param, public_unlocked, true);
	window_services().update_company_list();
}


void karte_t::switch_active_player(uint8 nr, bool silent)
{
	uint8 target = nr;
	// Searches upwards from the wanted slot and wraps around: with 16 slots, 14 tries 14, 15, 0, 1
	// and so on until a company is found.
	for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
		const uint8 slot = (uint8)((nr + i) % MAX_PLAYER_COUNT);
		if(company[slot]) {
			target = slot;
			break;
		}
	}
	if(target >= MAX_PLAYER_COUNT) {
		return;
	}
	const koord3d cursor_pos = cursor ? cursor->get_pos() : koord3d::invalid;
	const player_t *public_player = get_public_player();
	// Where switching is forbidden, an unlocked public company lifts the ban. Otherwise the player
	// ends up in slot 0, with a message if another company was the target.
	if(!settings.get_allow_player_change() && public_player && public_player->is_locked()) {
		active_company_nr = 0;
		active_company = company[0];
		if(target != 0) {
			window_services().show_info_window("On this map, you are not\nallowed to change player!\n", true);
		}
		reshape_cursor_at(cursor_pos);
		return;
	}
	if(cursor) {
		cursor->change_pos(koord3d::invalid);
	}
	// Must run before the active number changes: the number selects the old company's tool, and
	// exit needs that company.
	if(tool_t *old = selected_tool[active_company_nr]) {
		old->exit(active_company);
	}
	active_company_nr = target;
	active_company = company[target];
	if(!silent && active_company) {
		cbuffer_t buf;
		buf.printf(translator::translate("Now active as %s.\n"), active_company->get_name());
		msg->add_message(buf.get_str(), koord::invalid, message_t::news_company | message_t::news_local_bit,
			message_t::PLAYER_FLAG | target);
	}
	// the new company's toolbars show what it may use
	tool_t::update_toolbars();
	set_dirty();
	reshape_cursor_at(cursor_pos);
}


void karte_t::shape_cursor(const tool_t *tool)
{
	if(!cursor || !tool) {
		return;
	}
	const koord3d pos = cursor->get_pos();
	// The cursor leaves the map before its shape changes and returns only if the new tool accepts
	// the position; otherwise it stays off the map.
	cursor->change_pos(koord3d::invalid);
	tool->init_cursor(cursor);
	if(pos != koord3d::invalid && tool->check_valid_pos(pos.get_2d())) {
		cursor->change_pos(pos);
	}
}


void karte_t::reshape_cursor_at(koord3d pos)
{
	if(!cursor) {
		return;
	}
	if(tool_t *tool = selected_tool[active_company_nr]) {
		tool->init_cursor(cursor);
	}
	// Unlike shape_cursor, this restores the position without asking the tool.
	cursor->change_pos(pos);
}


void karte_t::store_player_password_hash(uint8 nr, const uint8 (&hash)[20])
{
	if(nr < MAX_PLAYER_COUNT) {
		memcpy(password_hash[nr], hash, sizeof(password_hash[nr]));
	}
}


void karte_t::clear_player_password_hashes()
{
	// Forgets the hashes entered here, then sets each lock afresh: unlock gets true only for a
	// company whose own hash consists of zero bytes.
	memset(password_hash, 0, sizeof(password_hash));
	for(player_t *player : company) {
		if(player == nullptr) {
			continue;
		}
		const player_t::pwd_hash_t &own = player->get_password_hash();
		bool empty = true;
		for(uint8 b : own) {
			empty &= b == 0;
		}
		player->unlock(empty, false);
	}
}


void karte_t::rdwr_player_password_hashes(loadsave_t *file)
{
	// Every slot takes the same number of bytes whether or not it holds a company, so the layout
	// does not depend on who is playing. On loading, bytes for an empty slot are read and dropped
	// to keep the file position right.
	for(uint8 i = 0; i < PLAYER_UNOWNED; i++) {
		player_t::pwd_hash_t hash;
		if(file->is_saving() && company[i]) {
			memcpy(hash, company[i]->get_password_hash(), sizeof(hash));
		}
		else {
			memset(hash, 0, sizeof(hash));
		}
		for(uint8 &b : hash) {
			file->rdwr_byte(b);
		}
		if(file->is_loading() && company[i]) {
			company[i]->set_password_hash(hash);
		}
	}
}
