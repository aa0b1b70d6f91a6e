// The process-wide network layer: this instance's client id, the queue of
// received commands, sending to the server and to all clients.
//
// The connections themselves (sockets, listening, accepting, the per-client
// send queues) are not built yet: this instance can neither serve nor join,
// so the only commands that arrive are those a server files for itself.

#include "network.h"

#include <cerrno>
#include <cstring>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "network_cmd.h"
#include "network_cmd_ingame.h"
#include "network_packet.h"
#include "network_socket_list.h"
#include "../kelloadingscreen.h"
#include "../kelsys.h"
#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../tpl/slist_tpl.h"
#include "../utils/log.h"

uint16 &network_server_port = env_t::server;

namespace {

uint32 client_id = 0;
slist_tpl<network_command_t *> received_command_queue;

}


void network_set_client_id(uint32 id)
{
	client_id = id;
}


uint32 network_get_client_id()
{
	return client_id;
}


network_command_t *network_get_received_command()
{
	return received_command_queue.empty() ? nullptr : received_command_queue.remove_first();
}


void network_receive_packet(packet_t *packet)
{
	const int socket = packet ? packet->get_sender() : -1;
	if(network_command_t *nwc = network_command_t::read_from_packet(packet)) {
		dbg->warning("network_receive_packet", "received cmd id=%d %s from socket[%d]", (int)nwc->get_id(), nwc->get_name(), socket);
		received_command_queue.append(nwc);
	}
}


network_command_t *network_check_activity(karte_t *, sint32 timeout_ms)
{
	// Without connections nothing can arrive: the wait is the whole
	// time-out, as a select on no sockets would be.
	if(received_command_queue.empty() && timeout_ms > 0) {
		dr_sleep((uint32)timeout_ms);
	}
	return network_get_received_command();
}


void network_process_send_queues(sint32)
{
}


bool network_check_server_connection()
{
	if(env_t::server) {
		return true;
	}
	return socket_list_t::get_count() > 0 && socket_list_t::get_client(0).state == socket_info_t::playing;
}


void network_send_all(network_command_t *command, bool exclude_self, uint8)
{
	if(command == nullptr) {
		return;
	}
	command->prepare_to_send();
	if(env_t::server && !exclude_self) {
		command->get_packet()->sent_by_server();
		received_command_queue.append(command);
	}
	else {
		delete command;
	}
}


void network_send_server(network_command_t *command)
{
	if(command == nullptr) {
		return;
	}
	command->prepare_to_send();
	if(env_t::server) {
		command->get_packet()->sent_by_server();
		received_command_queue.append(command);
	}
	else {
		dbg->warning("network_send_server", "no connection to a server: command %d dropped", command->get_id());
		delete command;
	}
}


const char *network_connect(const char *address, karte_t *)
{
	// No connection can be opened yet, so joining ends where opening the
	// connection fails.
	static char error[256];
	snprintf(error, sizeof(error), "Could not connect to %s", address ? address : "");
	dbg->warning("network_connect", "%s", error);
	return error;
}


const char *network_receive_file(int socket, const char *file_name, sint32 size, sint32 timeout_ms)
{
	static const char *const not_enough = "Not enough bytes transferred";
	dr_remove(file_name);
	dbg->message("network_receive_file", "File size %li", (long)size);
	if(size <= 0) {
		return nullptr;
	}
	loadingscreen_t ls(translator::translate("Transferring game ..."), (uint32)size, false, false);
	dr_file_replacer_t out;
	const int desc = out.open(file_name);
	FILE *fp = desc >= 0 ? fdopen(desc, "wb") : nullptr;
	if(fp == nullptr) {
		if(desc >= 0) {
			close(desc);
		}
		out.abandon();
		return not_enough;
	}
	sint32 received = 0;
	char buffer[4096];
	while(received < size) {
		if(timeout_ms > 0) {
			if(socket < 0 || socket >= FD_SETSIZE) {
				break;
			}
			fd_set fds;
			FD_ZERO(&fds);
			FD_SET(socket, &fds);
			timeval tv = { 10, 0 };
			if(select(socket + 1, &fds, nullptr, nullptr, &tv) <= 0 || !FD_ISSET(socket, &fds)) {
				dbg->warning("network_receive_file", "Timeout during transfer: %s", strerror(errno));
				break;
			}
		}
		const size_t want = (size_t)(size - received) < sizeof(buffer) ? (size_t)(size - received) : sizeof(buffer);
		const ssize_t got = recv(socket, buffer, want, 0);
		if(got == 0) {
			break;
		}
		if(got < 0) {
			dbg->warning("network_receive_file", "recv failed with %i", (int)got);
			break;
		}
		if(fwrite(buffer, 1, (size_t)got, fp) != (size_t)got) {
			break;
		}
		received += (sint32)got;
		ls.set_progress((uint32)received);
	}
	const bool written = fclose(fp) == 0;
	if(received < size || !written || out.commit() != 0) {
		out.abandon();
		return not_enough;
	}
	return nullptr;
}


void network_close_socket(int)
{
}


bool network_init_server(int port)
{
	if(port == 0) {
		dbg->fatal("network_init_server()", "Cannot host on port 0!");
	}
	dbg->error("network_init_server()", "serving network games is not available in this build");
	return false;
}


void network_reset_server()
{
	network_clear_received_commands();
	socket_list_t::reset_clients();
	nwc_ready_t::clear_map_counters();
}


bool prepare_for_server(char *, char *, int)
{
	return false;
}


void remove_port_forwarding(int)
{
}


void network_core_shutdown()
{
	network_clear_received_commands();
	socket_list_t::reset();
	env_t::networkmode = false;
	env_t::server = 0;
}


void network_clear_received_commands()
{
	while(!received_command_queue.empty()) {
		delete received_command_queue.remove_first();
	}
}
