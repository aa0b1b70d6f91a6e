// The table of connections with their states and unlocked companies.

#include "network_socket_list.h"

#include "network.h"
#include "../dataobj/environment.h"
#include "../utils/log.h"

vector_tpl<socket_info_t *> socket_list_t::list;
uint32 socket_list_t::server_sockets = 0;
uint32 socket_list_t::connected_clients = 0;
uint32 socket_list_t::playing_clients = 0;


void socket_info_t::reset()
{
	network_close_socket(socket);
	socket = -1;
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
	entry.player_unlocked = 0;
	if(i == 0) {
		if(!env_t::nickname || !*env_t::nickname.c_str()) {
			env_t::nickname = "Server#0";
		}
		entry.nickname = env_t::nickname;
	}
}


void socket_list_t::add_client(int socket)
{
	dbg->message("socket_list_t::add_client", "add client socket[%d]", socket);
	uint32 free = list.get_count();
	for(uint32 i = server_sockets; i < list.get_count(); i++) {
		if(list[i]->is_active() && list[i]->socket == socket) {
			return;
		}
		if(free == list.get_count() && list[i]->state == socket_info_t::inactive) {
			free = i;
		}
	}
	if(free == list.get_count()) {
		list.append(new socket_info_t());
	}
	socket_info_t &entry = *list[free];
	entry.socket = socket;
	entry.state = socket_info_t::connected;
	entry.player_unlocked = 0;
	book_state_change(socket_info_t::connected, 1);
}


bool socket_list_t::remove_client(int socket)
{
	dbg->message("socket_list_t::remove_client", "remove client socket[%d]", socket);
	for(socket_info_t *entry : list) {
		if(entry->socket != socket || !entry->is_active()) {
			continue;
		}
		book_state_change(entry->state, -1);
		entry->state = (env_t::server != 0 && entry->state == socket_info_t::playing) ? (uint8)socket_info_t::has_left : (uint8)socket_info_t::inactive;
		entry->reset();
		return true;
	}
	return false;
}


void socket_list_t::change_state(uint32 client_id, uint8 state)
{
	socket_info_t &entry = get_client(client_id);
	book_state_change(entry.state, -1);
	entry.state = state;
	entry.player_unlocked = 0;
	book_state_change(state, 1);
}


void socket_list_t::reset()
{
	for(socket_info_t *entry : list) {
		entry->reset();
	}
	server_sockets = 0;
	connected_clients = 0;
	playing_clients = 0;
	// With no listening entries left, the old entries count as clients.
}


void socket_list_t::reset_clients()
{
	for(uint32 i = server_sockets; i < list.get_count(); i++) {
		list[i]->reset();
	}
	connected_clients = 0;
	playing_clients = 0;
}


bool socket_list_t::has_client(int socket)
{
	return get_client_id(socket) < list.get_count();
}


uint32 socket_list_t::get_client_id(int socket)
{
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
	const uint16 bit = (uint16)(1u << player_nr);
	for(uint32 i = 0; i < list.get_count(); i++) {
		socket_info_t &entry = *list[i];
		if(i == except_client || (i != 0 && entry.state != socket_info_t::playing)) {
			continue;
		}
		const uint16 old_mask = entry.player_unlocked;
		entry.player_unlocked = unlock ? (uint16)(old_mask | bit) : (uint16)(old_mask & ~bit);
		if(entry.player_unlocked != old_mask) {
			// The answer that tells the client its new mask travels once
			// the connections exist.
			dbg->warning("socket_list_t::unlock_player_all", "old = %d  new = %d  id = %d",
				(int)old_mask, (int)entry.player_unlocked, (int)i);
		}
	}
}
