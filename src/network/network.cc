// The process-wide network layer over TCP sockets, IPv4 and IPv6: this
// instance's client id, outgoing connections, the server's listening
// sockets and accept with the ban list, the queue of received commands, and
// sending to the server and to all clients through the per-connection send
// queues.
//
// Sockets stay in blocking mode, but every transfer of the frame loop asks
// the system not to wait (MSG_DONTWAIT) and keeps its progress in the
// packet, so a peer that stops reading or sends slowly never holds up the
// others. Every send says MSG_NOSIGNAL: a peer that has gone is an error of
// that connection, never a signal that ends the program. The waits use
// poll, which has no limit on socket numbers.

#include "network.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "network_cmd.h"
#include "network_cmd_ingame.h"
#include "network_cmd_join.h"
#include "network_cmd_pakset.h"
#include "network_cmd_service.h"
#include "gameinfo.h"
#include "network_packet.h"
#include "network_socket_list.h"
#include "../kelloadingscreen.h"
#include "../kelsys.h"
#include "../kelworld.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../tpl/slist_tpl.h"
#include "../utils/log.h"

// Moves commands between sockets and one queue in the process, and runs the client's side of
// joining a game and of fetching a summary. network_check_activity polls the entries of
// socket_list_t, accepts new peers, turns readable data into commands and hands out one queued
// command per call. Commands a server addresses to itself enter the same queue, so they are taken
// out in the same way as those of clients. Game files bypass the queue: a command announces the
// length, then the raw bytes are read straight from the socket. A nonzero env_t::server marks this
// process as the server and selects the branch in many functions.
uint16 &network_server_port = env_t::server;
address_list_t blacklist;

namespace {

// 0 on a server; a client takes over the number the server sends in its answer to the join.
uint32 client_id = 0;
bool network_active = false;
// Owns the commands in it. Whoever takes one out has to delete it.
slist_tpl<network_command_t *> received_command_queue;

// An outgoing connect that the peer neither takes nor refuses gives up
// after this long.
const int CONNECT_TIMEOUT_MS = 10000;
// Complete packets taken from one readable connection in one activity
// check; the rest waits for the next frame.
const int MAX_PACKETS_PER_CHECK = 16;

// poll, repeated when a signal interrupts it.
int poll_retrying(pollfd *fds, nfds_t n, int timeout_ms)
{
	int rc;
	do {
		// An interrupted poll starts again with the full time-out; any other failure goes back to
		// the caller as a negative value with errno set.
		rc = poll(fds, n, timeout_ms);
	} while(rc < 0 && errno == EINTR);
	return rc;
}

void activate_network()
{
	// Only the first activation empties the socket list. Opening another address later, for
	// instance to fetch a summary, leaves existing connections in place.
	if(!network_active) {
		socket_list_t::reset();
	}
	network_active = true;
}

}


// Splits at the last colon, unless that colon lies inside brackets: [a:b]:200 gives host a:b and
// port 200, while [a:b] keeps the default port. An IPv6 address therefore has to be written in
// brackets, or its last group would be taken for the port.
void network_split_address(const char *address, std::string &host, std::string &port)
{
	const std::string text(address ? address : "");
	const size_t colon = text.rfind(':');
	const size_t close = text.rfind(']');
	port = "13353";
	size_t host_end = text.size();
	if(colon != std::string::npos && (close == std::string::npos || colon > close)) {
		port = text.substr(colon + 1);
		host_end = colon;
	}
	const size_t open = text.find('[');
	// The brackets are only notation and are removed, because getaddrinfo expects the bare
	// address.
	if(open != std::string::npos && close != std::string::npos && close > open) {
		host = text.substr(open + 1, close - open - 1);
	}
	else {
		host = text.substr(0, host_end);
	}
}


namespace {

bool numeric_text(const struct addrinfo *a, char *buf, size_t len, const char *who)
{
	// NI_NUMERICHOST formats the address without a name lookup, so this does not wait for a name
	// server. Callers skip an address that cannot be formatted.
	const int rc = getnameinfo(a->ai_addr, a->ai_addrlen, buf, (socklen_t)len, nullptr, 0, NI_NUMERICHOST);
	if(rc != 0) {
		dbg->warning(who, "Call to getnameinfo() failed with error: \"%s\"", gai_strerror(rc));
		return false;
	}
	return true;
}

// A connect that gives up after the time-out; the socket stays blocking.
bool connect_with_timeout(int s, const struct sockaddr *sa, socklen_t len, int timeout_ms)
{
	const int flags = fcntl(s, F_GETFL, 0);
	if(flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) {
		// Without non-blocking mode the connect falls back to the system's own waiting time, and
		// timeout_ms has no effect.
		return connect(s, sa, len) == 0;
	}
	bool ok = connect(s, sa, len) == 0;
	// EINPROGRESS means that the attempt has started and its outcome is still open; other errors
	// are final.
	if(!ok && errno == EINPROGRESS) {
		pollfd p = { s, POLLOUT, 0 };
		const int rc = poll_retrying(&p, 1, timeout_ms);
		if(rc == 1) {
			int err = 0;
			socklen_t err_len = sizeof(err);
			// A writable socket only says that the attempt has ended. SO_ERROR tells whether it
			// succeeded, and its value goes into errno so that the caller can log the cause.
			ok = getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &err_len) == 0 && err == 0;
			errno = err;
		}
		else if(rc == 0) {
			errno = ETIMEDOUT;
		}
	}
	// The fcntl call that restores blocking mode may change errno, which the caller still needs
	// for its message.
	const int saved = errno;
	fcntl(s, F_SETFL, flags);
	errno = saved;
	return ok;
}

bool is_connection_entry(const socket_info_t &entry)
{
	// Listening sockets pass this test as well, so a caller that wants only peers has to leave out
	// the state server itself.
	return entry.socket >= 0 && entry.state != socket_info_t::inactive && entry.state != socket_info_t::has_left;
}

void accept_connection(int listener)
{
	// Large enough for an IPv4 and an IPv6 peer address alike.
	sockaddr_storage peer;
	socklen_t len = sizeof(peer);
	const int s = accept(listener, reinterpret_cast<sockaddr *>(&peer), &len);
	if(s < 0) {
		// Out of descriptors or the peer gave up already: the connection
		// waits in the backlog or is gone; the server goes on.
		dbg->warning("network_check_activity", "accept failed: \"%s\"", strerror(errno));
		return;
	}
	const net_address_t address = net_address_t::from_sockaddr(reinterpret_cast<sockaddr *>(&peer));
	// The peer's address is known only after accept, so a banned peer is accepted first and closed
	// at once. It has no list entry yet, so a plain close is enough.
	if(blacklist.is_banned(address)) {
		dbg->message("network_check_activity", "Refused connection from banned address: %s.", address.get_str());
		close(s);
		return;
	}
	dbg->message("network_check_activity", "Accepted connection from: %s.", address.get_str());
	socket_list_t::add_client(s, address);
}

// The sockets of the active entries (the listening ones too) with their
// entries' indices, kept between the passes of the activity check and
// rebuilt only when the socket list has changed: idle connections cost the
// loop one poll entry each, nothing else.
struct poll_set_t
{
	uint32 generation = 0;
	bool built = false;
	std::vector<pollfd> fds;
	std::vector<uint32> index;

	void refresh()
	{
		// built is needed besides the number, since the list's generation may equal the initial 0
		// before the first build.
		if(built && generation == socket_list_t::get_generation()) {
			return;
		}
		fds.clear();
		index.clear();
		for(uint32 i = 0; i < socket_list_t::get_count(); i++) {
			const socket_info_t &entry = socket_list_t::get_client(i);
			if(is_connection_entry(entry)) {
				// fds and index grow together: fds[k] is the socket of list entry index[k], and
				// network_check_activity relies on this pairing.
				fds.push_back(pollfd{ entry.socket, POLLIN, 0 });
				index.push_back(i);
			}
		}
		generation = socket_list_t::get_generation();
		built = true;
	}
};

poll_set_t readable;

int poll_for(std::vector<pollfd> &fds, sint32 timeout_ms)
{
	// poll would wait without end on a negative value; here it means not to wait at all.
	const int timeout = timeout_ms < 0 ? 0 : (int)timeout_ms;
	// With no sockets the time is slept away, so the caller's pace stays the same as after a poll
	// that found nothing.
	if(fds.empty()) {
		if(timeout > 0) {
			dr_sleep((uint32)timeout);
		}
		return 0;
	}
	return poll_retrying(fds.data(), (nfds_t)fds.size(), timeout);
}

// How often the server looks for connections that never joined (ms).
const uint32 IDLE_CHECK_INTERVAL_MS = 1000;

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
	// Null when the queue is empty; otherwise the command now belongs to the caller.
	return received_command_queue.empty() ? nullptr : received_command_queue.remove_first();
}


void network_receive_packet(packet_t *packet)
{
	// Noted before the packet is handed to read_from_packet, so that the log line need not touch
	// the packet afterwards.
	const int socket = packet ? packet->get_sender() : -1;
	if(network_command_t *nwc = network_command_t::read_from_packet(packet)) {
		dbg->warning("network_receive_packet", "received cmd id=%d %s from socket[%d]", (int)nwc->get_id(), nwc->get_name(), socket);
		received_command_queue.append(nwc);
	}
}


// Puts everything received in this pass into the queue but returns only its first command. The
// others stay there for later calls or for network_get_received_command. The result is null when
// nothing is waiting, and a returned command belongs to the caller.
network_command_t *network_check_activity(karte_t *world, sint32 timeout_ms)
{
	// There is no world while a client is joining or fetching a summary.
	if(world) {
		socket_list_t::set_sync_step(world->get_sync_steps());
	}
	readable.refresh();
	const int ready = poll_for(readable.fds, timeout_ms);
	if(ready > 0) {
		// The set as it was polled: accepting and receiving change the list.
		const std::vector<pollfd> fds = readable.fds;
		const std::vector<uint32> index = readable.index;
		// Receiving can close connections, and accepting can add new ones, so index[k] may by now
		// be out of range or name another socket. The entry counts only if it still holds the
		// descriptor that was polled.
		const auto still = [&](size_t k) {
			return index[k] < socket_list_t::get_count() && socket_list_t::get_client(index[k]).socket == fds[k].fd
				&& is_connection_entry(socket_list_t::get_client(index[k]));
		};
		// Listening sockets first, so that the clients below are those that
		// were readable when the wait ended.
		for(size_t k = 0; k < fds.size(); k++) {
			if((fds[k].revents & POLLIN) != 0 && still(k) && socket_list_t::get_client(index[k]).state == socket_info_t::server) {
				accept_connection(fds[k].fd);
			}
		}
		for(size_t k = 0; k < fds.size(); k++) {
			// Hang-ups and errors are handled like data: the attempt to receive is what brings
			// them to light.
			if((fds[k].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) {
				continue;
			}
			for(int n = 0; n < MAX_PACKETS_PER_CHECK; n++) {
				// Tested before each packet, because the receive before it may have ended the
				// connection.
				if(!still(k) || socket_list_t::get_client(index[k]).state == socket_info_t::server) {
					break;
				}
				network_command_t *nwc = socket_list_t::get_client(index[k]).receive_nwc();
				if(nwc == nullptr) {
					break;
				}
				dbg->warning("network_check_activity", "received cmd id=%d %s from socket[%d]", (int)nwc->get_id(), nwc->get_name(), fds[k].fd);
				received_command_queue.append(nwc);
				// The file bytes are read from the same socket by network_receive_file. Taking one
				// more packet here would swallow the start of the file.
				if(!env_t::server && (nwc->get_id() == NWC_GAME || nwc->get_id() == NWC_GAMEINFO)) {
					// Raw file bytes follow: they are no packets.
					break;
				}
			}
		}
	}
	if(env_t::server) {
		static uint32 last_idle_check = 0;
		const uint32 now = dr_time();
		// The unsigned difference stays right when the millisecond clock wraps: now = 5 and last =
		// 0xFFFFFFFB give 10.
		if((uint32)(now - last_idle_check) >= IDLE_CHECK_INTERVAL_MS) {
			last_idle_check = now;
			socket_list_t::close_idle_connections(now);
		}
	}
	// Outside the test of ready, so answers that have come due go out even when no socket had
	// anything to read.
	if(env_t::server) {
		nwc_auth_player_t::send_due_answers();
		nwc_service_t::send_due_answers();
	}
	return network_get_received_command();
}


void network_process_send_queues(sint32 timeout_ms)
{
	// Only connections with something to send are asked whether they can
	// take it: an idle one is always writable and would cost a visit.
	static std::vector<pollfd> fds;
	// Static like fds, so the vectors keep their memory from one call to the next.
	static std::vector<uint32> index;
	fds.clear();
	index.clear();
	// Listening sockets take the first places of the list and have nothing to send.
	for(uint32 i = socket_list_t::get_server_sockets(); i < socket_list_t::get_count(); i++) {
		const socket_info_t &entry = socket_list_t::get_client(i);
		if(is_connection_entry(entry) && !entry.send_queue.empty()) {
			fds.push_back(pollfd{ entry.socket, POLLOUT, 0 });
			index.push_back(i);
		}
	}
	int n = poll_for(fds, timeout_ms);
	// n counts the sockets with events still to be found, which ends the loop early. After a
	// failed poll it is negative and no queue is touched.
	for(size_t k = 0; k < fds.size() && n > 0; k++) {
		if(fds[k].revents == 0) {
			continue;
		}
		n--;
		// Serving an earlier connection may have changed the list, so the entry is used only if it
		// still holds the polled socket.
		if(index[k] < socket_list_t::get_count() && socket_list_t::get_client(index[k]).socket == fds[k].fd) {
			socket_list_t::get_client(index[k]).process_send_queue();
		}
	}
}


bool network_check_server_connection()
{
	if(env_t::server) {
		return true;
	}
	// A client's entry becomes playing only at the end of network_connect, so the answer is false
	// until the game file has arrived.
	if(socket_list_t::get_playing_clients() == 0) {
		return false;
	}
	std::vector<pollfd> fds;
	for(uint32 i = 0; i < socket_list_t::get_count(); i++) {
		const socket_info_t &entry = socket_list_t::get_client(i);
		if(is_connection_entry(entry)) {
			// No events are requested: poll reports errors and invalid descriptors regardless, and
			// waiting data is of no interest here.
			fds.push_back(pollfd{ entry.socket, 0, 0 });
		}
	}
	if(poll_for(fds, 0) < 0) {
		return false;
	}
	for(const pollfd &p : fds) {
		if(p.revents & (POLLERR | POLLNVAL)) {
			return false;
		}
	}
	return true;
}


// Takes ownership of the command: on each path it is either queued or deleted, so the caller must
// not use it afterwards. With exclude_self a server only sends it and does not queue it for
// itself.
void network_send_all(network_command_t *command, bool exclude_self, uint8 player_nr)
{
	if(command == nullptr) {
		return;
	}
	// Has to come before sending and before get_packet(), so that both work with the prepared
	// packet.
	command->prepare_to_send();
	socket_list_t::send_all(command, true, player_nr);
	if(env_t::server && !exclude_self) {
		// Marks the packet as the server's own, since it has not come in through a socket.
		command->get_packet()->sent_by_server();
		received_command_queue.append(command);
	}
	else {
		delete command;
	}
}


// Like network_send_all this takes ownership. A server sends nothing and queues the command for
// itself; on a client the socket list leads to the server.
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
		socket_list_t::send_all(command, true, PLAYER_UNOWNED);
		delete command;
	}
}


// With a time-out of 0 or less this returns true even if only part went out, so the caller must
// look at sent and continue from there. With a positive time-out, true means that all bytes were
// taken, and a wait that runs out gives false.
bool network_send_data(int socket, const char *data, uint16 length, uint16 &sent, sint32 timeout_ms)
{
	sent = 0;
	while(sent < length) {
		const ssize_t r = ::send(socket, data + sent, (size_t)(length - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
		if(r > 0) {
			// r is at most length - sent, so the sum never exceeds length and fits 16 bits.
			sent = (uint16)(sent + r);
			continue;
		}
		if(r == 0) {
			dbg->warning("network_send_data", "connection [%d] already closed (sent %hu of %hu)", socket, sent, length);
			return false;
		}
		if(errno == EINTR) {
			continue;
		}
		if(errno != EAGAIN && errno != EWOULDBLOCK) {
			dbg->warning("network_send_data", "error \"%s\" while sending to [%d]", strerror(errno), socket);
			return false;
		}
		if(timeout_ms <= 0) {
			return true;
		}
		pollfd p = { socket, POLLOUT, 0 };
		// The time-out limits each single wait for room, not the transfer as a whole.
		const int rc = poll_retrying(&p, 1, (int)timeout_ms);
		if(rc <= 0) {
			dbg->warning("network_send_data", "could not write socket [%d]", socket);
			return false;
		}
	}
	return true;
}


// True does not mean complete: when no more data arrives in time, the call returns true with
// received below length. False means that the connection was closed or failed. The bytes counted
// in received are valid in both cases.
bool network_receive_data(int socket, void *buffer, uint16 length, uint16 &received, sint32 timeout_ms)
{
	received = 0;
	uint8 *bytes = static_cast<uint8 *>(buffer);
	while(received < length) {
		pollfd p = { socket, POLLIN, 0 };
		const int rc = poll_retrying(&p, 1, timeout_ms < 0 ? 0 : (int)timeout_ms);
		if(rc < 0) {
			dbg->warning("network_receive_data", "error %d while receiving from [%d]", errno, socket);
			return false;
		}
		if(rc == 0) {
			return true;
		}
		// poll may report a socket as readable although nothing can be read, so the read itself
		// must not wait either.
		const ssize_t r = ::recv(socket, bytes + received, (size_t)(length - received), MSG_DONTWAIT);
		if(r == 0) {
			dbg->warning("network_receive_data", "connection [%d] already closed", socket);
			return false;
		}
		if(r < 0) {
			// Treated like a wait that ran out: the connection is fine and the rest can be fetched
			// later.
			if(errno == EAGAIN || errno == EWOULDBLOCK) {
				return true;
			}
			if(errno == EINTR) {
				continue;
			}
			dbg->warning("network_receive_data", "error %d while receiving from [%d]", errno, socket);
			return false;
		}
		received = (uint16)(received + r);
	}
	return true;
}


int network_open_address(const char *address, const char *&error)
{
	// error points into this buffer, so the text must not be freed and lasts only until another
	// failing call overwrites it.
	static char error_text[256];
	error = nullptr;
	activate_network();
	std::string host, port;
	network_split_address(address, host, port);

	int result = -1;
	// The loop header does not advance l. An entry that is removed lets the next one move to the
	// same index; the other paths count up themselves.
	for(uint32 l = 0; l < env_t::listen.get_count() && result < 0; ) {
		const char *local = env_t::listen[l].c_str() ? env_t::listen[l].c_str() : "";
		addrinfo hints;
		memset(&hints, 0, sizeof(hints));
		hints.ai_family = AF_UNSPEC;
		hints.ai_socktype = SOCK_STREAM;
		addrinfo *remote = nullptr;
		if(getaddrinfo(host.c_str(), port.c_str(), &hints, &remote) != 0) {
			snprintf(error_text, sizeof(error_text), "Bad address %s", address ? address : "");
			error = error_text;
			// Only after the last local entry is the bad address final; before that the next entry
			// gets its own lookup.
			if(l + 1 >= env_t::listen.get_count()) {
				return -1;
			}
			l++;
			continue;
		}
		dbg->message("network_open_address", "Preparing to bind address: %s", local);
		addrinfo *locals = nullptr;
		const int rc = getaddrinfo(local, nullptr, &hints, &locals);
		if(rc != 0) {
			dbg->warning("network_open_address", "Failed to getaddrinfo for %s, error was: %s", local, gai_strerror(rc));
			freeaddrinfo(remote);
			// Taken out of the shared setting, so later calls do not try this entry again.
			env_t::listen.remove_at(l);
			continue;
		}
		for(addrinfo *a = locals; a && result < 0; a = a->ai_next) {
			char text[NI_MAXHOST];
			if(!numeric_text(a, text, sizeof(text), "network_open_address")) {
				continue;
			}
			dbg->message("network_open_address", "Potential local address: %s", text);
			const int s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
			if(s < 0) {
				dbg->message("network_open_address", "Could not create socket! Error: \"%s\"", strerror(errno));
				continue;
			}
			if(bind(s, a->ai_addr, a->ai_addrlen) != 0) {
				dbg->message("network_open_address", "Unable to bind socket to local IP address! Error: \"%s\"", strerror(errno));
				close(s);
				continue;
			}
			for(addrinfo *r = remote; r; r = r->ai_next) {
				// A socket bound to a local address can only reach peers of the same address
				// family.
				if(r->ai_family != a->ai_family || !numeric_text(r, text, sizeof(text), "network_open_address")) {
					continue;
				}
				dbg->message("network_open_address", "Potential remote address: %s", text);
				if(connect_with_timeout(s, r->ai_addr, r->ai_addrlen, CONNECT_TIMEOUT_MS)) {
					result = s;
					break;
				}
				dbg->message("network_open_address", "Could not connect using this socket. Error: \"%s\"", strerror(errno));
			}
			// The socket is kept only on success, when the caller becomes its owner.
			if(result < 0) {
				close(s);
			}
		}
		freeaddrinfo(locals);
		freeaddrinfo(remote);
		l++;
	}
	if(result < 0) {
		snprintf(error_text, sizeof(error_text), "Could not connect to %s", address ? address : "");
		error = error_text;
		return -1;
	}
	// An earlier pass of the loop may have left its Bad address text here although a later one
	// connected.
	error = nullptr;
	return result;
}


namespace {

// The largest game summary a client takes: the record is a few kilobytes.
const uint32 MAX_GAMEINFO_FILE_SIZE = 64 * 1024;

// Waits up to `tries` times `timeout_ms` for a command of the id; other
// commands are dropped. Null when none came; `other` tells whether a
// different command was the last one seen.
network_command_t *wait_for_command(uint16 wanted, int tries, sint32 timeout_ms, bool &other, loadingscreen_t *progress)
{
	// The longest wait is tries times timeout_ms: 5 and 10000 give 50 seconds. A pass also ends
	// when a command of another kind arrives, so unwanted commands use up tries.
	other = false;
	for(int i = 0; i < tries; i++) {
		if(progress) {
			progress->set_progress((uint32)i);
		}
		// What arrived already comes first: the socket may hold raw file
		// bytes behind it.
		network_command_t *nwc = network_get_received_command();
		if(nwc == nullptr) {
			nwc = network_check_activity(nullptr, timeout_ms);
		}
		while(nwc) {
			if(nwc->get_id() == wanted) {
				// The caller has to delete it. Commands behind it remain in the queue for the next
				// wait.
				return nwc;
			}
			other = true;
			delete nwc;
			nwc = network_get_received_command();
		}
		// Entry 0 is the connection to the server, because network_connect empties the list before
		// it adds the socket.
		if(socket_list_t::get_count() == 0 || !socket_list_t::get_client(0).is_active()) {
			// The server closed the connection.
			break;
		}
	}
	return nullptr;
}

// Ends a failed join or summary fetch: the entry goes, or the socket when
// the list does not hold it.
const char *connection_failed(const char *who, int socket, const char *error)
{
	dbg->warning(who, "%s", error);
	if(socket >= 0 && !socket_list_t::remove_client(socket)) {
		network_close_socket(socket);
	}
	return error;
}

}


// Runs the join in a fixed order: the join request and its answer, the sync command, the
// announcement of the game file, then the file itself. Returns null on success, otherwise a text
// that says which step failed, with the connection already ended.
const char *network_connect(const char *address, karte_t *world)
{
	const char *error = nullptr;
	const int socket = network_open_address(address, error);
	if(socket < 0) {
		return connection_failed("network_connect", -1, error ? error : "Could not connect");
	}
	nwc_join_t join(env_t::nickname ? env_t::nickname.c_str() : nullptr);
	if(!join.send(socket)) {
		return connection_failed("network_connect", socket, "send of NWC_JOIN failed");
	}
	// The request went out before the socket entered the list. Emptying the list now drops older
	// connections but not this one, which then becomes entry 0.
	socket_list_t::reset();
	socket_list_t::add_client(socket);

	bool other = false;
	network_command_t *nwc = wait_for_command(NWC_JOIN, 5, 10000, other, nullptr);
	if(nwc == nullptr) {
		return connection_failed("network_connect", socket, other ? "Protocol error (expected NWC_JOIN)" : "Server did not respond!");
	}
	// wait_for_command has compared the id, which makes this cast valid.
	nwc_join_t *answer = static_cast<nwc_join_t *>(nwc);
	if(answer->answer != 1) {
		delete nwc;
		return connection_failed("network_connect", socket, "Server busy");
	}
	// The name in the answer replaces the local one, so both sides use what the server has settled
	// on.
	env_t::nickname = answer->get_nickname() ? answer->get_nickname() : "";
	network_set_client_id(answer->client_id);
	delete nwc;

	nwc = wait_for_command(NWC_SYNC, 5, 10000, other, nullptr);
	if(nwc == nullptr) {
		return connection_failed("network_connect", socket, "Protocol error (expected NWC_SYNC)");
	}
	if(world) {
		// Set before the game file is fetched.
		world->set_map_counter(static_cast<nwc_sync_t *>(nwc)->get_new_map_counter());
	}
	delete nwc;

	uint32 len = 0;
	{
		// 300 is both the end of the progress bar and the number of tries, so the bar moves one
		// step per try of one second.
		loadingscreen_t ls(translator::translate("Server preparing game ..."), 300, false, false);
		nwc = wait_for_command(NWC_GAME, 300, 1000, other, &ls);
		if(nwc == nullptr) {
			return connection_failed("network_connect", socket, "Protocol error (expected NWC_GAME)");
		}
		len = static_cast<nwc_game_t *>(nwc)->len;
		delete nwc;
	}
	// The limit is set in megabytes and multiplied in 64 bits, since 4096 * 1024 * 1024 would
	// already wrap to 0 in 32. The second test keeps the length within the signed 32-bit size
	// network_receive_file takes.
	if((uint64)len > (uint64)env_t::max_network_game_size * 1024u * 1024u || len > 0x7FFFFFFFu) {
		return connection_failed("network_connect", socket, "File too large");
	}
	char name[64];
	snprintf(name, sizeof(name), "client%i-network.sve", (int)network_get_client_id());
	if(const char *err = network_receive_file(socket, name, (sint32)len, 10000)) {
		return connection_failed("network_connect", socket, err);
	}
	// Only now, with the whole file stored, does the connection count as playing.
	socket_list_t::change_state(0, socket_info_t::playing);
	return nullptr;
}


// Opens a connection for a single request and ends it again on each path. The list is not emptied
// here, so info can be fetched while other connections exist. On failure the result is an error
// text and info stays unchanged.
const char *network_gameinfo(const char *address, gameinfo_t *info)
{
	const char *error = nullptr;
	const int socket = network_open_address(address, error);
	if(socket < 0) {
		return connection_failed("network_gameinfo", -1, error ? error : "Could not connect");
	}
	socket_list_t::add_client(socket);
	// Goes into the name of the temporary file.
	const uint32 own = socket_list_t::get_client_id(socket);
	nwc_gameinfo_t request;
	if(!request.send(socket)) {
		return connection_failed("network_gameinfo", socket, "send of NWC_GAMEINFO failed");
	}
	network_command_t *nwc = network_check_activity(nullptr, 10000);
	// Only the answer of this connection counts.
	while(nwc && nwc->get_sender() != socket) {
		delete nwc;
		nwc = network_get_received_command();
	}
	if(nwc == nullptr) {
		return connection_failed("network_gameinfo", socket, "Server did not respond!");
	}
	if(nwc->get_id() != NWC_GAMEINFO) {
		delete nwc;
		return connection_failed("network_gameinfo", socket, "Protocol error (expected NWC_GAMEINFO)");
	}
	const uint32 len = static_cast<nwc_gameinfo_t *>(nwc)->len;
	delete nwc;
	// A server that has no summary to give answers with length 0.
	if(len == 0) {
		return connection_failed("network_gameinfo", socket, "Server busy");
	}
	if(len > MAX_GAMEINFO_FILE_SIZE) {
		return connection_failed("network_gameinfo", socket, "File too large");
	}
	char name[64];
	snprintf(name, sizeof(name), "client%u-network.sve", (unsigned)own);
	const char *result = network_receive_file(socket, name, (sint32)len, 10000);
	loadsave_t file;
	if(file.rd_open(name)) {
		// The summary comes from a peer: a damaged one is an error of the
		// fetch, never the end of the program.
		try {
			// While this object lives, a fatal error raised during reading arrives as the
			// exception caught below.
			trap_fatal_errors_t trap;
			// Read into a local object first, so a short or damaged file does not leave info half
			// filled.
			gameinfo_t read(&file);
			if(file.had_short_read()) {
				// An error reported by the transfer itself takes precedence.
				result = result ? result : "Server busy";
			}
			else if(info) {
				*info = read;
			}
		}
		catch(const trapped_fatal_error_t &) {
			result = result ? result : "Server busy";
		}
		file.close();
	}
	else {
		const uint32 own_version = (uint32)loadsave_t::int_version(env_t::savegame_version_str, nullptr, nullptr);
		// The version found in the file tells a summary in a newer format from one that cannot be
		// read for other reasons.
		result = file.get_version() > own_version ? "Server version too new" : "Server busy";
	}
	// The file served only this call and goes whether reading worked or not.
	dr_remove(name);
	if(!socket_list_t::remove_client(socket)) {
		network_close_socket(socket);
	}
	if(result) {
		dbg->warning("network_gameinfo", "%s", result);
	}
	return result;
}


const char *network_send_file(uint32 client_id, const char *file_name)
{
	FILE *fp = dr_fopen(file_name, "rb");
	if(fp == nullptr) {
		dbg->warning("network_send_file", "could not open file %s", file_name);
		return "Could not open file";
	}
	fseek(fp, 0, SEEK_END);
	const long length = ftell(fp);
	rewind(fp);
	static const char *const gone = "Client closed connection during transfer";
	// The id is checked before the entry is fetched with it, because the client may have gone
	// while the game was being saved.
	if(!socket_list_t::is_valid_client_id(client_id) || !socket_list_t::get_client(client_id).is_active()
		|| socket_list_t::get_client(client_id).socket < 0) {
		fclose(fp);
		return gone;
	}
	const int socket = socket_list_t::get_client(client_id).socket;
	// An empty file, or a failed ftell with its -1, is announced as length 0. network_receive_file
	// then succeeds at once without waiting for data.
	nwc_game_t announce(length > 0 ? (uint32)length : 0);
	if(!announce.send(socket)) {
		fclose(fp);
		return gone;
	}
	const char *result = nullptr;
	if(length >= 1) {
		loadingscreen_t ls(translator::translate("Transferring game ..."), (uint32)length, false, false);
		if(!network_send_file_bytes(socket, fp, &ls)) {
			// The client was promised more bytes than it received and would take any later packet
			// for file content, so this connection cannot be used further.
			socket_list_t::remove_client(socket);
			result = gone;
		}
	}
	fclose(fp);
	return result;
}


bool network_send_file_bytes(int socket, FILE *fp, loadingscreen_t *progress)
{
	char buffer[1024];
	uint32 total = 0;
	size_t n;
	while((n = fread(buffer, 1, sizeof(buffer), fp)) > 0) {
		uint16 sent = 0;
		// The peer may take up to 250 ms each time the socket is full before the transfer counts
		// as failed. The caller keeps ownership of fp and closes the connection.
		if(!network_send_data(socket, buffer, (uint16)n, sent, 250) || sent != n) {
			return false;
		}
		total += (uint32)n;
		if(progress) {
			progress->set_progress(total);
		}
	}
	return true;
}


const char *network_receive_file(int socket, const char *file_name, sint32 size, sint32 timeout_ms)
{
	static const char *const not_enough = "Not enough bytes transferred";
	// Done before the size is tested, so that an empty transfer does not leave a file from an
	// earlier one under this name.
	dr_remove(file_name);
	dbg->message("network_receive_file", "File size %li", (long)size);
	if(size <= 0) {
		return nullptr;
	}
	loadingscreen_t ls(translator::translate("Transferring game ..."), (uint32)size, false, false);
	// The data is written through the replacer, and commit() comes only after all bytes are there;
	// each failure ends in abandon().
	dr_file_replacer_t out;
	const int desc = out.open(file_name);
	FILE *fp = desc >= 0 ? fdopen(desc, "wb") : nullptr;
	if(fp == nullptr) {
		// fdopen did not take over the descriptor, so it still has to be closed here.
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
			pollfd p = { socket, POLLIN, 0 };
			if(socket < 0 || poll_retrying(&p, 1, 10000) <= 0 || (p.revents & (POLLIN | POLLHUP)) == 0) {
				dbg->warning("network_receive_file", "Timeout during transfer: %s", strerror(errno));
				break;
			}
		}
		// Never asks for more than the rest of the file, so packets that follow it stay in the
		// socket. With size 5000 the first read takes at most 4096 bytes, and after a full one the
		// next takes at most 904.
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
	// fclose writes out what is still buffered, so a full disk may show only here. It has to come
	// before commit().
	const bool written = fclose(fp) == 0;
	// The order matters: commit() runs only when the size is right and the file was closed without
	// error.
	if(received < size || !written || out.commit() != 0) {
		out.abandon();
		return not_enough;
	}
	return nullptr;
}


void network_close_socket(int socket)
{
	if(socket != -1) {
		// The system gives descriptor numbers out again, so a later client could otherwise be
		// mistaken for the one still joining.
		if(socket == nwc_join_t::pending_join_client) {
			nwc_join_t::pending_join_client = -1;
		}
		nwc_pakset_info_t::socket_closed(socket);
		close(socket);
	}
}


void network_set_socket_nodelay(int socket)
{
	// Switches off the collecting of small segments, so short commands leave at once instead of
	// waiting for earlier data to be acknowledged.
	const int one = 1;
	setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}


bool network_init_server(int port)
{
	if(port == 0) {
		dbg->fatal("network_init_server()", "Cannot host on port 0!");
	}
	activate_network();
	// activate_network empties the list only when the network was inactive, so it is emptied here
	// in either case.
	socket_list_t::reset();
	char port_text[16];
	snprintf(port_text, sizeof(port_text), "%d", port);
	for(uint32 l = 0; l < env_t::listen.get_count(); l++) {
		const char *local = env_t::listen[l].c_str() ? env_t::listen[l].c_str() : "";
		dbg->message("network_init_server()", "Preparing to bind address: \"%s\"", local);
		addrinfo hints;
		memset(&hints, 0, sizeof(hints));
		// One entry of the listen setting can yield IPv4 and IPv6 addresses, and each of them gets
		// its own listening socket.
		hints.ai_family = AF_UNSPEC;
		hints.ai_socktype = SOCK_STREAM;
		hints.ai_flags = AI_PASSIVE;
		addrinfo *found = nullptr;
		const int rc = getaddrinfo(local, port_text, &hints, &found);
		if(rc != 0) {
			dbg->fatal("network_init_server()", "Call to getaddrinfo() failed for: \"%s\", error was: \"%s\" - check listen directive in kelvconf.tab!",
				local, gai_strerror(rc));
		}
		dbg->message("network_init_server()", "Attempting to bind listening sockets for: \"%s\"\n", local);
		for(addrinfo *a = found; a; a = a->ai_next) {
			char text[NI_MAXHOST];
			if(!numeric_text(a, text, sizeof(text), "network_init_server()")) {
				continue;
			}
			dbg->message("network_init_server()", "Potential bind address: %s", text);
			const int s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
			if(s < 0) {
				dbg->warning("network_init_server()", "Could not create socket! Error: \"%s\"", strerror(errno));
				continue;
			}
			const int one = 1;
			// Restricts the socket to IPv6, so that an IPv4 socket can be bound to the same port
			// beside it. Otherwise the second bind could fail, which is fatal below.
			if(a->ai_family == AF_INET6 && setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof(one)) != 0) {
				dbg->warning("network_init_server()", "Call to setsockopt(IPV6_V6ONLY) failed for: \"%s\", error was: \"%s\"", text, strerror(errno));
				close(s);
				continue;
			}
			// Lets a restarted server bind its port while connections of the previous run are
			// still timing out. A failure is only logged, since bind may succeed anyway.
			if(setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) != 0) {
				dbg->warning("network_init_server()", "Call to setsockopt(SO_REUSEADDR) failed for: \"%s\", error was: \"%s\"", text, strerror(errno));
			}
			if(bind(s, a->ai_addr, a->ai_addrlen) != 0) {
				// Saved because close and freeaddrinfo may change errno before the message is
				// made.
				const int err = errno;
				close(s);
				freeaddrinfo(found);
				dbg->fatal("network_init_server()", "Unable to bind socket to IP address: \"%s\", error was: \"%s\"", text, strerror(err));
			}
			if(listen(s, 32) != 0) {
				close(s);
				freeaddrinfo(found);
				dbg->fatal("network_init_server()", "Unable to set socket to listen for incoming connections on: \"%s\"", text);
			}
			dbg->message("network_init_server()", "Added valid listen socket for address: \"%s\"\n", text);
			socket_list_t::add_server(s);
		}
		freeaddrinfo(found);
	}
	if(socket_list_t::get_server_sockets() == 0) {
		dbg->fatal("network_init_server()", "Unable to add any server sockets!");
	}
	printf("Server started, added %d server sockets\n", (int)socket_list_t::get_server_sockets());
	// Set only after the sockets are listening. From here on the process acts as a server, and
	// network_server_port, a reference to this variable, shows the same value.
	env_t::server = (uint16)port;
	network_set_client_id(0);
	// Commands, clients, map counters, held commands and a pending join of an earlier session must
	// not reach the new one.
	network_clear_received_commands();
	socket_list_t::reset_clients();
	nwc_ready_t::clear_map_counters();
	network_broadcast_world_command_t::clear_held();
	nwc_join_t::pending_join_client = -1;
	return true;
}


// Clears the same session state as the end of network_init_server, but opens no sockets and leaves
// the port and client id as they are.
void network_reset_server()
{
	network_clear_received_commands();
	socket_list_t::reset_clients();
	nwc_ready_t::clear_map_counters();
	network_broadcast_world_command_t::clear_held();
	nwc_join_t::pending_join_client = -1;
}


void remove_port_forwarding(int)
{
}


void network_core_shutdown()
{
	network_clear_received_commands();
	socket_list_t::reset();
	nwc_auth_player_t::reset_backoff();
	nwc_service_t::reset_backoff();
	nwc_pakset_info_t::reset();
	nwc_chg_player_t::reset_company_records();
	network_broadcast_world_command_t::clear_held();
	network_world_command_t::forget_reload();
	nwc_join_t::pending_join_client = -1;
	// Makes the next activate_network empty the socket list again.
	network_active = false;
	env_t::networkmode = false;
	env_t::server = 0;
}


void network_clear_received_commands()
{
	// The queue holds plain pointers, so each command is deleted as it is taken out.
	while(!received_command_queue.empty()) {
		delete received_command_queue.remove_first();
	}
}


void clear_command_queue()
{
	network_clear_received_commands();
}


namespace {
// Empty means that no loss has been noted.
std::string lost_server_reason;
}


void network_note_lost_server(const char *why)
{
	// A null reason is stored as an empty text, after which network_lost_server() returns null as
	// if nothing had been noted.
	lost_server_reason = why ? why : "";
}


const char *network_lost_server()
{
	// The pointer refers to the stored text and is valid only until the reason is next set or
	// cleared.
	return lost_server_reason.empty() ? nullptr : lost_server_reason.c_str();
}


void network_forget_lost_server()
{
	lost_server_reason.clear();
}
