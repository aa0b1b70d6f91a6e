// The table of connections with their states and unlocked companies.

#include "network_socket_list.h"

#include <cstring>

#include "network.h"
#include "network_cmd.h"
#include "network_cmd_ingame.h"
#include "network_packet.h"
#include "../dataobj/environment.h"
#include "../kelsys.h"
#include "../utils/log.h"

// Keeps the connections in one table whose index is the client id: listening entries fill the
// first server_sockets places, clients follow. Removing a client resets its entry but leaves it in
// place, so the other ids hold. Incoming bytes pass through receive_nwc(), which collects a
// packet, checks its id against the sender's state and turns it into a command. Outgoing commands
// are copied into send queues by send_all() and drained by process_send_queue() or
// flush_send_queue(). A failure in either direction ends in remove_client(), which also keeps the
// counters of connected and playing clients in step.
vector_tpl<socket_info_t *> socket_list_t::list;
uint32 socket_list_t::server_sockets = 0;
uint32 socket_list_t::connected_clients = 0;
uint32 socket_list_t::playing_clients = 0;
uint32 socket_list_t::current_sync_step = 0;
uint32 socket_list_t::generation = 0;


socket_info_t::~socket_info_t()
{
	// Frees the owned packets but leaves the socket open; reset() has to run first to close it, as
	// socket_list_t::reset() does before each delete.
	delete packet;
	while(!send_queue.empty()) {
		delete send_queue.remove_first();
	}
}


void socket_info_t::reset()
{
	delete packet;
	packet = nullptr;
	while(!send_queue.empty()) {
		delete send_queue.remove_first();
	}
	network_close_socket(socket);
	socket = -1;
	socket_list_t::note_change();
	// remove_client() sets has_left before it calls this, and the mark must survive so that the id
	// stays reserved.
	if(state != has_left) {
		state = inactive;
	}
	player_unlocked = 0;
}


socket_info_t &socket_list_t::get_client(uint32 client_id)
{
	if(client_id >= list.get_count()) {
		dbg->fatal("socket_list_t::get_client", "assertion \"client_id < list.get_count()\" failed");
	}
	return *list[client_id];
}


void socket_list_t::book_state_change(uint8 state, sint8 delta)
{
	// States other than connected and playing have no counter, so callers may pass whatever state
	// an entry has. A delta of -1 becomes 4294967295, and the unsigned sum wraps: 3 clients become
	// 2.
	if(state == socket_info_t::connected) {
		connected_clients += (uint32)(sint32)delta;
	}
	else if(state == socket_info_t::playing) {
		playing_clients += (uint32)(sint32)delta;
	}
}


void socket_list_t::add_server(int socket)
{
	dbg->message("socket_list_t::add_server", "add server socket[%d]", socket);
	if(connected_clients != 0 || playing_clients != 0) {
		dbg->fatal("socket_list_t::add_server", "assertion \"connected_clients==0 && playing_clients==0\" failed");
	}
	for(uint32 i = 0; i < server_sockets; i++) {
		if(list[i]->state == socket_info_t::server && list[i]->socket == socket) {
			return;
		}
	}
	// An inactive listening entry is reused first. Otherwise the new one is inserted behind the
	// last listening entry, which moves the later entries up by one id; hence the check above that
	// no client is connected or playing.
	uint32 i = 0;
	while(i < server_sockets && list[i]->state != socket_info_t::inactive) {
		i++;
	}
	if(i == server_sockets) {
		list.insert_at(server_sockets, new socket_info_t());
		server_sockets++;
	}
	socket_info_t &entry = *list[i];
	entry.socket = socket;
	entry.state = socket_info_t::server;
	note_change();
	entry.player_unlocked = 0;
	network_set_socket_nodelay(socket);
	// Entry 0 stands for the server's own player, so it alone takes the configured nickname.
	if(i == 0) {
		if(!env_t::nickname || !*env_t::nickname.c_str()) {
			env_t::nickname = "Server#0";
		}
		entry.nickname = env_t::nickname;
	}
}


void socket_list_t::add_client(int socket, const net_address_t &address)
{
	dbg->message("socket_list_t::add_client", "add client socket[%d] at address %s", socket, address.get_str());
	// The list's length serves as "none found" for both indices, since no entry has it.
	uint32 free = list.get_count();
	uint32 left = list.get_count();
	for(uint32 i = server_sockets; i < list.get_count(); i++) {
		const socket_info_t &entry = *list[i];
		if(entry.is_active() && entry.socket == socket) {
			return;
		}
		if(free == list.get_count() && entry.state == socket_info_t::inactive) {
			free = i;
		}
		// A client that left keeps its id while commands and results naming
		// it may still be on their way.
		if(left == list.get_count() && entry.state == socket_info_t::has_left
			&& current_sync_step > entry.left_at_sync_step + (uint32)LEFT_CLIENT_RESERVED_STEPS) {
			// With 256 reserved steps, the entry of a client that left at step 1000 can be taken
			// from step 1257 on.
			left = i;
		}
	}
	// An inactive entry is preferred; one of a client that left comes second, and the table grows
	// only when there is neither.
	if(free == list.get_count()) {
		free = left;
	}
	if(free == list.get_count()) {
		list.append(new socket_info_t());
	}
	socket_info_t &entry = *list[free];
	entry.socket = socket;
	entry.address = address;
	if(!address.is_ipv6()) {
		entry.address.set(address.get_ip(), 0);
	}
	entry.nickname = nullptr;
	entry.leave_announced = false;
	entry.last_heard_ms = dr_time();
	entry.state = socket_info_t::connected;
	note_change();
	entry.player_unlocked = 0;
	book_state_change(socket_info_t::connected, 1);
	network_set_socket_nodelay(socket);
}


bool socket_list_t::remove_client(int socket)
{
	dbg->message("socket_list_t::remove_client", "remove client socket[%d]", socket);
	for(socket_info_t *entry : list) {
		if(entry->socket != socket || !entry->is_active()) {
			continue;
		}
		// Booked while the entry still holds its old state, which decides the counter that drops.
		book_state_change(entry->state, -1);
		const bool left = env_t::server != 0 && entry->state == socket_info_t::playing;
		entry->state = left ? (uint8)socket_info_t::has_left : (uint8)socket_info_t::inactive;
		entry->left_at_sync_step = current_sync_step;
		entry->reset();
		return true;
	}
	return false;
}


void socket_list_t::change_state(uint32 client_id, uint8 state)
{
	socket_info_t &entry = get_client(client_id);
	// The old state is booked out before the new one is booked in: going from connected to playing
	// lowers one counter and raises the other.
	book_state_change(entry.state, -1);
	entry.state = state;
	entry.player_unlocked = 0;
	book_state_change(state, 1);
	note_change();
}


uint32 socket_list_t::close_idle_connections(uint32 now_ms)
{
	uint32 closed = 0;
	for(uint32 i = server_sockets; i < list.get_count(); i++) {
		socket_info_t &entry = *list[i];
		// The unsigned difference stays right when the millisecond clock wraps: last heard at
		// 4294967000 and now at 60000 gives 60296, which is over the limit of 60000.
		if(entry.state == socket_info_t::connected && entry.socket >= 0
			&& (uint32)(now_ms - entry.last_heard_ms) > (uint32)JOIN_TIMEOUT_MS) {
			dbg->warning("socket_list_t::close_idle_connections", "closing socket[%d] of %s: no join within %u s", entry.socket,
				entry.address.get_str(), (unsigned)(JOIN_TIMEOUT_MS / 1000));
			remove_client(entry.socket);
			closed++;
		}
	}
	return closed;
}


void socket_list_t::reset()
{
	for(socket_info_t *entry : list) {
		entry->reset();
		delete entry;
	}
	// A new session starts with an empty table: the listening sockets of
	// the next server start go in front again, and the records of clients
	// that left an old session do not pile up across restarts.
	list.clear();
	note_change();
	server_sockets = 0;
	connected_clients = 0;
	playing_clients = 0;
}


void socket_list_t::reset_clients()
{
	for(uint32 i = server_sockets; i < list.get_count(); i++) {
		list[i]->reset();
	}
	// Resetting an entry does not book its state out, so the counters are cleared here. The
	// entries stay in the table and keep their ids.
	connected_clients = 0;
	playing_clients = 0;
}


bool socket_list_t::has_client(int socket)
{
	return get_client_id(socket) < list.get_count();
}


uint32 socket_list_t::get_client_id(int socket)
{
	// -1 marks an entry without a socket, so it must not match one. The returned count is what
	// has_client() takes as "not found".
	if(socket == -1) {
		return list.get_count();
	}
	for(uint32 i = 0; i < list.get_count(); i++) {
		if(list[i]->is_active() && list[i]->socket == socket) {
			return i;
		}
	}
	return list.get_count();
}


int socket_list_t::get_server_socket()
{
	return !list.empty() && list[0]->state != socket_info_t::inactive ? list[0]->socket : -1;
}


void socket_list_t::unlock_player_all(uint8 player_nr, bool unlock, uint32 except_client)
{
	if(player_nr >= PLAYER_UNOWNED) {
		return;
	}
	// Company 3 gives bit 8: unlocking turns a mask of 5 into 13, and locking turns it back into
	// 5.
	const uint16 bit = (uint16)(1u << player_nr);
	for(uint32 i = 0; i < list.get_count(); i++) {
		socket_info_t &entry = *list[i];
		// Entry 0 passes in whatever state it is, as it stands for the server's own player; the
		// others must be playing.
		if(i == except_client || (i != 0 && entry.state != socket_info_t::playing)) {
			continue;
		}
		const uint16 old_mask = entry.player_unlocked;
		entry.player_unlocked = unlock ? (uint16)(old_mask | bit) : (uint16)(old_mask & ~bit);
		if(entry.player_unlocked != old_mask) {
			dbg->warning("socket_list_t::unlock_player_all", "old = %d  new = %d  id = %d",
				(int)old_mask, (int)entry.player_unlocked, (int)i);
			if(i == 0) {
				// The server's own player applies it at its queue's turn.
				network_send_server(new nwc_auth_player_t(entry.player_unlocked));
			}
			else {
				nwc_auth_player_t::send_answer(i);
			}
		}
	}
}


network_command_t *socket_info_t::receive_nwc()
{
	if(state == inactive || state == has_left || socket < 0) {
		return nullptr;
	}
	if(packet == nullptr) {
		packet = new packet_t(socket);
	}
	packet->recv();
	// remove_client() resets this very entry and deletes its packet, so nothing may use the packet
	// afterwards.
	if(packet->has_failed() || packet->is_overflow()) {
		socket_list_t::remove_client(socket);
		return nullptr;
	}
	if(!packet->is_ready()) {
		return nullptr;
	}
	last_heard_ms = dr_time();
	packet_t *p = packet;
	// Detached before the checks below: the next call starts a new packet, and a remove_client()
	// further down does not delete this one a second time.
	packet = nullptr;
	const uint32 index = socket_list_t::get_client_id(socket);
	const network_command_t::sender_verdict_t verdict = network_command_t::check_sender(p->get_id(), state, env_t::server != 0, index == 0);
	if(verdict != network_command_t::SENDER_ACCEPTED) {
		dbg->warning("socket_info_t::receive_nwc", "command id=%d not accepted from socket[%d] in state %d%s",
			(int)p->get_id(), socket, (int)state, verdict == network_command_t::SENDER_DISCONNECTED ? ": disconnecting" : "");
		delete p;
		// A refused command is dropped in either case, but only this verdict costs the sender its
		// connection.
		if(verdict == network_command_t::SENDER_DISCONNECTED) {
			socket_list_t::remove_client(socket);
		}
		return nullptr;
	}
	return network_command_t::read_from_packet(p);
}


void socket_info_t::send_queue_append(packet_t *p)
{
	if(p == nullptr) {
		return;
	}
	if(p->has_failed() || p->is_overflow()) {
		delete p;
		return;
	}
	send_queue.append(p);
}


void socket_info_t::process_send_queue()
{
	while(!send_queue.empty() && socket >= 0) {
		packet_t *p = send_queue.front();
		p->send(socket, false);
		if(p->has_failed() || p->is_overflow()) {
			// This deletes the whole queue, the packet p included, so the loop has to end here.
			socket_list_t::remove_client(socket);
			return;
		}
		// A partly sent packet stays in front with its progress, so the next call goes on with its
		// remaining bytes before any later packet.
		if(!p->is_ready()) {
			return;
		}
		delete send_queue.remove_first();
	}
}


bool socket_info_t::flush_send_queue()
{
	while(!send_queue.empty() && socket >= 0) {
		packet_t *p = send_queue.front();
		p->send(socket, true);
		// Not ready covers a failed packet as well as one the socket did not take whole in time.
		// The stream may then end inside a packet, so the connection is given up.
		if(!p->is_ready()) {
			socket_list_t::remove_client(socket);
			return false;
		}
		delete send_queue.remove_first();
	}
	return true;
}


void socket_info_t::rdwr(packet_t *p)
{
	address.rdwr(p);
}


bool connection_info_t::operator==(const connection_info_t &o) const
{
	const char *a = nickname.c_str();
	const char *b = o.nickname.c_str();
	// Two missing nicknames count as equal, a missing and a present one as different; strcmp()
	// only sees two real strings.
	const bool same_nick = (a == nullptr || b == nullptr) ? a == b : strcmp(a, b) == 0;
	return address.get_ip() == o.address.get_ip() && address.is_ipv6() == o.address.is_ipv6() && same_nick;
}


void socket_list_t::send_all(network_command_t *command, bool only_clients, uint8 player_nr)
{
	if(command == nullptr) {
		return;
	}
	command->prepare_to_send();
	// The world's commands (steps, checks, tools) are for those that play:
	// a connection that has not joined has no world to run them on, and
	// one that never reads would only pile them up, every sync step.
	const bool for_players = dynamic_cast<network_world_command_t *>(command) != nullptr;
	for(uint32 i = server_sockets; i < list.get_count(); i++) {
		socket_info_t &entry = *list[i];
		if(!entry.is_active() || entry.socket < 0) {
			continue;
		}
		if(only_clients && entry.state != socket_info_t::connected && entry.state != socket_info_t::playing) {
			continue;
		}
		if(for_players && entry.state == socket_info_t::connected) {
			continue;
		}
		// A company number of PLAYER_UNOWNED or more skips this filter, so the command goes out
		// whatever is unlocked.
		if(player_nr < PLAYER_UNOWNED && !entry.is_player_unlocked(player_nr)) {
			continue;
		}
		// Each connection needs its own copy, because a packet records its own send progress and
		// its queue deletes it once sent.
		entry.send_queue_append(command->copy_packet());
	}
}


void socket_list_t::rdwr(packet_t *p, vector_tpl<socket_info_t *> *target)
{
	if(target == nullptr && p->is_saving()) {
		target = &list;
	}
	if(target == nullptr || (!p->is_saving() && target == &list)) {
		dbg->fatal("socket_list_t::rdwr", "assertion \"p->is_saving() || list!=&socket_list_t::list\" failed");
	}
	uint32 count = target->get_count();
	p->rdwr_long(count);
	if(p->is_saving()) {
		for(socket_info_t *entry : *target) {
			// Entries that are not playing are written too, as a bare state, so that positions in
			// the record match the client ids.
			p->rdwr_byte(entry->state);
			if(entry->state == socket_info_t::playing) {
				entry->rdwr(p);
			}
		}
		return;
	}
	// The count comes from the packet and may promise more than it holds; the overflow test ends
	// the loop when the bytes run out.
	for(uint32 i = 0; i < count && !p->is_overflow(); i++) {
		socket_info_t *entry = new socket_info_t();
		p->rdwr_byte(entry->state);
		if(entry->state == socket_info_t::playing) {
			entry->rdwr(p);
		}
		// An entry cut short by the packet's end is deleted here, so the target receives only
		// entries read in full.
		if(p->is_overflow()) {
			delete entry;
			break;
		}
		target->append(entry);
	}
}
