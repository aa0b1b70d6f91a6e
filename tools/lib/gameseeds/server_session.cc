// A server of a network game in this process with one joined client.

#include "gameseeds/server_session.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "gameseeds/furnished_world.h"
#include "kelworld.h"
#include "network/network.h"
#include "network/network_socket_list.h"
#include "utils/kelrandom.h"

namespace {

// The map counter the server gives its game, so that commands written
// against one session name the world of every other.
const uint32 MAP_COUNTER = 0x4B454C56u;
// The frame time the server plays, ms.
const uint32 FRAME_MS = 50;

void set_nonblocking(int fd)
{
	const int flags = fcntl(fd, F_GETFL, 0);
	fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

} // namespace


bool server_session_t::prepare(const std::string &folder, std::string &error)
{
	work_folder = folder;
	if(!load_seed_paks(folder + "paks", error)) {
		return false;
	}
	welt = make_furnished_world(error);
	if(!error.empty()) {
		return false;
	}
	base = folder + "base.sve";
	if(!welt->save(base.c_str(), loadsave_t::binary, env_t::savegame_version_str, true)) {
		error = "cannot save " + base;
		return false;
	}
	return true;
}


bool server_session_t::begin(uint16 unlocked)
{
	network_core_shutdown();
	clear_command_queue();
	// What the server writes goes into the session's folder.
	char here[4096];
	caller_folder = getcwd(here, sizeof(here)) ? here : "";
	if(chdir(work_folder.c_str()) != 0 || !welt->load(base.c_str())) {
		return false;
	}
	setkelrand(0x5EED, 0xFFFFFFFFu);
	welt->set_map_counter(MAP_COUNTER);
	env_t::networkmode = true;
	env_t::server = PORT;

	// Entry 0 stands for the server's listening socket (nothing is ever
	// written to its other end), entry 1 is the client.
	int listen_pair[2];
	int client_pair[2];
	if(socketpair(AF_UNIX, SOCK_STREAM, 0, listen_pair) != 0) {
		return false;
	}
	if(socketpair(AF_UNIX, SOCK_STREAM, 0, client_pair) != 0) {
		close(listen_pair[0]);
		close(listen_pair[1]);
		return false;
	}
	listen_end = listen_pair[1];
	client_end = client_pair[1];
	set_nonblocking(client_pair[0]);
	set_nonblocking(client_end);
	socket_list_t::add_server(listen_pair[0]);
	socket_list_t::add_client(client_pair[0]);
	const uint32 id = socket_list_t::get_client_id(client_pair[0]);
	socket_list_t::change_state(id, socket_info_t::playing);
	socket_list_t::get_client(id).player_unlocked = unlocked;
	frame();
	return true;
}


void server_session_t::frame()
{
	sint32 lag = 0;
	welt->process_network_commands(&lag);
	welt->fixed_rate_frame(FRAME_MS);
	drain_client();
}


void server_session_t::drain_client()
{
	char buffer[4096];
	while(client_end >= 0 && read(client_end, buffer, sizeof(buffer)) > 0) {
	}
}


void server_session_t::feed(const uint8 *data, size_t size, int frames)
{
	size_t sent = 0;
	// The socket takes what fits; the server reads it frame by frame.
	for(int guard = 0; sent < size && guard < 10000; guard++) {
		const ssize_t n = send(client_end, data + sent, size - sent, MSG_NOSIGNAL);
		if(n > 0) {
			sent += (size_t)n;
		}
		else if(n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
			// The server closed the connection.
			break;
		}
		if(sent < size) {
			frame();
		}
	}
	for(int i = 0; i < frames; i++) {
		frame();
	}
}


void server_session_t::end()
{
	network_core_shutdown();
	clear_command_queue();
	for(int *fd : { &client_end, &listen_end }) {
		if(*fd >= 0) {
			close(*fd);
			*fd = -1;
		}
	}
	if(!caller_folder.empty() && chdir(caller_folder.c_str()) != 0) {
		caller_folder.clear();
	}
}
