// Joining a running game: the game summary, the join request and answer,
// the save and reload of every instance at one sync step, the game file's
// announcement and the ready reports that let clients resume.

#include "network_cmd_join.h"

#include <stdio.h>
#include <string.h>

#include "gameinfo.h"
#include "network.h"
#include "network_cmd_ingame.h"
#include "network_packet.h"
#include "network_socket_list.h"
#include "../kelsys.h"
#include "../kelversion.h"
#include "../kelworld.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../display/viewport.h"
#include "../player/kelplay.h"
#include "../tpl/vector_tpl.h"
#include "../utils/log.h"

// Takes a client into a running game in three exchanges. An accepted join request makes the server
// send a sync command to the joining client and to the game; at its sync step the server and the
// clients save and reload their worlds, and the server passes its saved file to the joiner. A
// reloaded client stays paused, reports ready, and resumes when the server's answer names the map
// counter it holds itself. pending_join_client ties the steps together: it is set once the sync
// command is sent, blocks further joins, and is cleared after the server's reload. A summary
// request stands apart and ends its connection.
int nwc_join_t::pending_join_client = -1;

namespace {

// The map counters of the server's recent worlds, newest last.
vector_tpl<uint32> ready_map_counters;
const uint32 REMEMBERED_MAP_COUNTERS = 7;

}


// --- game summary -------------------------------------------------------------

void nwc_gameinfo_t::rdwr()
{
	network_command_t::rdwr();
	// The same calls write and read the packet, so their order is the wire format and has to be
	// the same on both ends.
	packet->rdwr_long(len);
}


bool nwc_gameinfo_t::execute(karte_t *world)
{
	if(!env_t::server) {
		len = 0;
		return true;
	}
	dbg->message("nwc_gameinfo_t::execute", "%s", "");
	const int socket = get_sender();
	const char *const name = "serverinfo.sve";
	loadsave_t file;
	bool written = false;
	if(file.wr_open(name, loadsave_t::xml_bzip2, "info", KEL_SAVEGAME_VER_STR)) {
		gameinfo_t info(world);
		info.rdwr(&file);
		// Only a close without error counts as written, so a file cut short, for example by a full
		// disk, is not announced.
		written = file.close() == nullptr;
	}
	if(written) {
		if(FILE *fp = dr_fopen(name, "rb")) {
			fseek(fp, 0, SEEK_END);
			const long size = ftell(fp);
			// Finding the size moved the position to the end; the transfer has to start at the
			// first byte.
			rewind(fp);
			nwc_gameinfo_t answer;
			// ftell gives -1 on failure, which a plain cast would announce as 4294967295 bytes.
			answer.len = size > 0 ? (uint32)size : 0;
			if(answer.send(socket)) {
				if(!network_send_file_bytes(socket, fp, nullptr)) {
					dbg->warning("nwc_gameinfo_t::execute", "Client closed connection during transfer");
				}
			}
			else {
				dbg->warning("nwc_gameinfo_t::execute", "send of NWC_GAMEINFO failed");
			}
			fclose(fp);
		}
	}
	else {
		dbg->warning("nwc_gameinfo_t::execute", "could not write %s", name);
	}
	dr_remove(name);
	// An info request always ends its connection.
	socket_list_t::remove_client(socket);
	return true;
}


// --- join ---------------------------------------------------------------------

void nwc_join_t::rdwr()
{
	nwc_nick_t::rdwr();
	packet->rdwr_long(client_id);
	packet->rdwr_byte(answer);
}


bool nwc_join_t::execute(karte_t *world)
{
	if(!env_t::server) {
		return true;
	}
	dbg->message("nwc_join_t::execute", "%s", "");
	const int socket = get_sender();
	const uint32 client = socket_list_t::get_client_id(socket);
	nwc_join_t reply;
	reply.client_id = client;
	reply.answer = 0;
	// A connection without a valid client id gets no answer, since the lookup below needs a valid
	// one.
	if(!socket_list_t::is_valid_client_id(client)) {
		return true;
	}
	socket_info_t &entry = socket_list_t::get_client(client);
	// Runs before the nickname is read twice below, so that the reply and the socket entry carry
	// the same name.
	make_unique(client);
	reply.nickname = get_nickname();
	entry.nickname = get_nickname();
	// Only a connection that has not joined yet may join, and one at a time.
	reply.answer = pending_join_client == -1 && entry.state == socket_info_t::connected ? 1 : 0;
	dbg->message("nwc_join_t::execute", "client_id=%i active=%i pending_join_client=%i active=%d",
		(int)client, (int)entry.is_active(), pending_join_client, (int)(entry.state == socket_info_t::connected));
	// A refusal is sent as well: the client gets its id and nickname with answer 0, and no sync
	// command follows.
	if(!reply.send(socket)) {
		dbg->warning("nwc_join_t::execute", "send of NWC_JOIN failed");
		return true;
	}
	if(reply.answer != 1) {
		return true;
	}
	// Generated once and put into both sync commands, because every instance takes this value as
	// its map counter after the reload. Two different values would make the ready check fail.
	const uint32 new_map_counter = world->generate_new_map_counter();
	// The reload is due one step ahead: at sync step 500 the command is stamped 501. It still
	// carries the present map counter, as it belongs to the world before the reload.
	nwc_sync_t sync(world->get_sync_steps() + 1, world->get_map_counter(), client, new_map_counter);
	if(!sync.send(socket)) {
		dbg->warning("nwc_join_t::execute", "send of NWC_SYNC to the joining client failed");
		return true;
	}
	network_send_all(new nwc_sync_t(world->get_sync_steps() + 1, world->get_map_counter(), client, new_map_counter), false, PLAYER_UNOWNED);
	// Holds the socket, not the client id; do_command turns it back into an id. It is set after
	// the send to the joiner has succeeded, so a failed send leaves the way free for the next
	// join.
	pending_join_client = socket;
	dbg->message("nwc_join_t::execute", "pending_join_client now %i", pending_join_client);
	// The sync command waits for a coming sync step, so a paused world is set running again.
	if(world->is_paused()) {
		world->set_pause(false);
	}
	return true;
}


// --- sync ---------------------------------------------------------------------

void nwc_sync_t::rdwr()
{
	network_world_command_t::rdwr();
	packet->rdwr_long(client_id);
	packet->rdwr_long(new_map_counter);
}


bool nwc_sync_t::execute(karte_t *world)
{
	// A client notes the coming map counter before the base class handles the command;
	// world_reloaded in do_command is the counterpart once the reload is done.
	if(!env_t::server) {
		network_world_command_t::reload_announced(new_map_counter);
	}
	return network_world_command_t::execute(world);
}


void nwc_sync_t::do_command(karte_t *world)
{
	dbg->warning("nwc_sync_t::do_command", "sync_steps %d", (int)get_sync_step());

	// What is this instance's own, and stays after the reload.
	viewport_t *view = world->get_viewport();
	const koord view_pos = view ? view->get_world_position() : koord::invalid;
	const sint16 view_x_off = view ? view->get_x_off() : 0;
	const sint16 view_y_off = view ? view->get_y_off() : 0;
	const uint8 active_nr = world->get_active_player_nr();
	uint16 unlocked_players = 0;
	for(uint8 i = 0; i < PLAYER_UNOWNED; i++) {
		const player_t *player = world->get_player(i);
		if(player && !player->is_locked()) {
			// Bit i stands for player i: with players 0 and 3 unlocked the mask is 1 + 8 = 9.
			unlocked_players |= (uint16)(1u << i);
		}
	}

	dr_chdir(env_t::user_dir);
	const bool old_restore_UI = env_t::restore_UI;
	// Holds for the save and the load below; the old value is put back after both.
	env_t::restore_UI = true;
	char name[64];
	// The order matters here. The password hashes go to their own file before they are cleared,
	// and they are cleared before the game is saved, so the file sent to the joiner holds none.
	// The server then loads the very file it sent, which gives both sides the same starting state.
	if(env_t::server) {
		// The hashes stay here; the game the joining client gets has none.
		char pwd_name[64];
		snprintf(pwd_name, sizeof(pwd_name), "server%d-pwdhash.sve", (int)env_t::server);
		loadsave_t pwd_file;
		if(pwd_file.wr_open(pwd_name, loadsave_t::zipped, "hashes", KEL_SAVEGAME_VER_STR)) {
			world->rdwr_player_password_hashes(&pwd_file);
			pwd_file.close();
		}
		else {
			dbg->warning("nwc_sync_t::do_command", "could not write %s", pwd_name);
		}
		uint16 joiner_unlocked = 0;
		for(uint8 i = 0; i < PLAYER_UNOWNED; i++) {
			player_t *player = world->get_player(i);
			// Players without a password, and empty slots, count as unlocked for the joiner. This
			// has to be worked out in the same pass that clears the hashes, since afterwards every
			// hash is empty.
			if(player == nullptr || pwd_hash_t(player->get_password_hash()).empty()) {
				joiner_unlocked |= (uint16)(1u << i);
			}
			else {
				const player_t::pwd_hash_t none = {};
				player->set_password_hash(none);
			}
		}

		snprintf(name, sizeof(name), "server%d-network.sve", (int)env_t::server);
		world->save(name, loadsave_t::save_mode, KEL_SAVEGAME_VER_STR, false);

		// The game goes only to the connection whose join is pending,
		// whatever client the command names.
		const int pending = nwc_join_t::pending_join_client;
		// If the joiner's connection has gone, the id becomes NO_CLIENT, yet the reload goes on:
		// the other clients were told to reload at this step too.
		const uint32 joiner = pending != -1 && socket_list_t::has_client(pending) ? socket_list_t::get_client_id(pending) : NO_CLIENT;
		if(joiner != client_id) {
			dbg->warning("nwc_sync_t::do_command", "sync names client %u, the pending join is %u", (unsigned)client_id, (unsigned)joiner);
		}
		if(const char *err = network_send_file(joiner, name)) {
			dbg->warning("nwc_sync_t::do_command", "send game failed with: %s", err);
		}

		// Taken before the load and handed back after it, so that the world goes on from the step
		// at which it was saved.
		const uint32 remembered = world->get_sync_steps();
		world->load(name);
		world->network_game_set_pause(false, remembered);
		world->set_map_counter(new_map_counter);

		// Looked up afresh, because the connection may have been lost during the transfer or the
		// load.
		if(joiner != NO_CLIENT && socket_list_t::is_valid_client_id(joiner)) {
			socket_info_t &entry = socket_list_t::get_client(joiner);
			if(entry.is_active() && entry.socket >= 0) {
				nwc_ready_t ready(remembered, world->get_map_counter(), world->get_checklist_at(remembered));
				// The joiner counts as playing only once its ready command has gone out; the
				// unlocked players and the join notice follow in that order.
				if(ready.send(entry.socket)) {
					socket_list_t::change_state(joiner, socket_info_t::playing);
					entry.player_unlocked = joiner_unlocked;
					nwc_auth_player_t(joiner_unlocked).send(entry.socket);
					nwc_nick_t::server_tools(world, joiner, nwc_nick_t::WHAT_JOINED, nullptr);
				}
				else {
					dbg->warning("nwc_sync_t::do_command", "send of NWC_READY failed");
				}
			}
		}
		// The join is over: the requests held meanwhile go out now, to the
		// new client too. (Released while the join still counted as pending,
		// each would be held again, for ever.)
		nwc_join_t::pending_join_client = -1;
		// The first counter is the one this command was issued under, the second the one that
		// replaces it.
		network_broadcast_world_command_t::release_held(world, get_map_counter(), new_map_counter);
	}
	else {
		snprintf(name, sizeof(name), "client%i-network.sve", (int)network_get_client_id());
		world->save(name, loadsave_t::autosave_mode, KEL_SAVEGAME_VER_STR, false);
		const uint32 remembered = world->get_sync_steps();
		world->load(name);
		// Unlike the server, a client comes back paused. It resumes in nwc_ready_t::execute when
		// the server has answered the report sent below.
		world->network_game_set_pause(true, remembered);
		world->set_map_counter(new_map_counter);
		network_world_command_t::world_reloaded(get_map_counter(), remembered);
		// The server reloaded first: a client behind it may have commands of
		// the new world already.
		network_world_command_t::queue_early_commands(world);
		network_send_server(new nwc_ready_t(remembered, world->get_map_counter(), world->get_checklist_at(remembered)));
	}
	env_t::restore_UI = old_restore_UI;

	// The position is restored only if the world still uses the same viewport object after the
	// load.
	if(view && world->get_viewport() == view) {
		view->change_world_position(view_pos, view_x_off, view_y_off);
	}
	world->switch_active_player(active_nr, true);
	for(uint8 i = 0; i < PLAYER_UNOWNED; i++) {
		// Players are fetched again, as pointers from before the load may no longer hold. A mask
		// of 9 unlocks players 0 and 3 and locks the others.
		if(player_t *player = world->get_player(i)) {
			player->unlock((unlocked_players & (1u << i)) != 0, false);
		}
	}
}


// --- game file ----------------------------------------------------------------

void nwc_game_t::rdwr()
{
	network_command_t::rdwr();
	packet->rdwr_long(len);
}


// --- ready --------------------------------------------------------------------

void nwc_ready_t::rdwr()
{
	network_command_t::rdwr();
	packet->rdwr_long(sync_step);
	packet->rdwr_long(map_counter);
	checklist.rdwr(packet);
}


bool nwc_ready_t::execute(karte_t *world)
{
	if(env_t::server) {
		const int socket = get_sender();
		const uint32 now = world->get_sync_steps();
		// Only steps whose checklist is still kept can be compared. Were CHECKLIST_COUNT 64 and
		// the present step 1000, steps 937 to 1000 would be compared; an older or a future step
		// goes straight to the map counter test.
		if(sync_step + karte_t::CHECKLIST_COUNT > now && sync_step <= now) {
			const checklist_t &own = world->get_checklist_at(sync_step);
			if(own != checklist) {
				char text[2 * checklist_t::PRINT_SIZE];
				// The buffer starts as an empty string and has room for both checklists.
				text[0] = 0;
				own.print(text, "server", sizeof(text));
				checklist.print(text, "client", sizeof(text));
				socket_list_t::remove_client(socket);
				dbg->warning("nwc_ready_t::execute", "disconnect client due to checklist mismatch : sync_step=%u %s", (unsigned)sync_step, text);
				return true;
			}
		}
		// Any remembered counter will do, not just the present one, so a client that finished late
		// is not dropped merely because another reload came after. The answer repeats the client's
		// own values, and the client makes the final comparison.
		if(is_map_counter_known(map_counter)) {
			nwc_ready_t answer(sync_step, map_counter, checklist);
			if(!answer.send(socket)) {
				dbg->warning("nwc_ready_t::execute", "send of NWC_READY failed");
			}
			return true;
		}
		socket_list_t::remove_client(socket);
		dbg->warning("nwc_ready_t::execute", "disconnect client id=%u due to invalid map counter", (unsigned)our_client_id);
		return true;
	}
	dbg->warning("nwc_ready_t::execute", "set sync_step=%d where map_counter=%d", (int)sync_step, (int)map_counter);
	// The client resumes only in the world it has loaded; with another counter its state would not
	// fit the server's commands, so it leaves.
	if(map_counter == world->get_map_counter()) {
		world->network_game_set_pause(false, sync_step);
		world->set_checklist_at(sync_step, checklist);
	}
	else {
		world->network_disconnect();
		dbg->warning("nwc_ready_t::execute", "disconnecting due to map counter mismatch");
	}
	return true;
}


void nwc_ready_t::append_map_counter(uint32 map_counter)
{
	// Makes room before appending, so the list never exceeds seven: the eighth counter pushes out
	// the first, and a report naming that one is then refused.
	if(ready_map_counters.get_count() >= REMEMBERED_MAP_COUNTERS) {
		ready_map_counters.remove_at(0);
	}
	ready_map_counters.append(map_counter);
}


void nwc_ready_t::clear_map_counters()
{
	ready_map_counters.clear();
}


bool nwc_ready_t::is_map_counter_known(uint32 map_counter)
{
	return ready_map_counters.is_contained(map_counter);
}
