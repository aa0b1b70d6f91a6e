/*
 * Lets a test drive the network server and its clients by turns. start_server() picks a port,
 * connect_client() begins a connect, and serve_once() gives the server a chance to accept and
 * read. serve_until() repeats such frames and pumps the clients until a condition holds. On the
 * client side pump() moves bytes from the socket to the inbox, and take_packets() cuts whole
 * packets from it. The server's state is global, so SetUp() and TearDown() both reset it.
 */
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "kelsys.h"
#include "dataobj/environment.h"
#include "network/network.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"

namespace {

// Takes numeric addresses, trying IPv4 before IPv6; a host name gives false. On success
// ss.ss_family tells callers which kind of socket to open, and len is the size of that family's
// address.
bool make_sockaddr(const char *host, uint16 port, sockaddr_storage &ss, socklen_t &len)
{
	memset(&ss, 0, sizeof(ss));
	sockaddr_in *in = reinterpret_cast<sockaddr_in *>(&ss);
	sockaddr_in6 *in6 = reinterpret_cast<sockaddr_in6 *>(&ss);
	if(inet_pton(AF_INET, host, &in->sin_addr) == 1) {
		in->sin_family = AF_INET;
		in->sin_port = htons(port);
		len = sizeof(sockaddr_in);
		return true;
	}
	if(inet_pton(AF_INET6, host, &in6->sin6_addr) == 1) {
		in6->sin6_family = AF_INET6;
		in6->sin6_port = htons(port);
		len = sizeof(sockaddr_in6);
		return true;
	}
	return false;
}

uint16 port_of(const sockaddr_storage &ss)
{
	if(ss.ss_family == AF_INET) {
		return ntohs(reinterpret_cast<const sockaddr_in *>(&ss)->sin_port);
	}
	return ntohs(reinterpret_cast<const sockaddr_in6 *>(&ss)->sin6_port);
}

}


// Binds to port 0 so that the system chooses, and reads the choice back. The socket is closed
// before returning, so the port is not reserved and should be used at once.
uint16 loopback_free_port(const char *host)
{
	sockaddr_storage ss;
	socklen_t len;
	if(!make_sockaddr(host, 0, ss, len)) {
		return 0;
	}
	const int s = socket(ss.ss_family, SOCK_STREAM, 0);
	if(s < 0) {
		return 0;
	}
	uint16 port = 0;
	if(bind(s, reinterpret_cast<sockaddr *>(&ss), len) == 0 && getsockname(s, reinterpret_cast<sockaddr *>(&ss), &len) == 0) {
		port = port_of(ss);
	}
	::close(s);
	return port;
}


uint64 loopback_now_ms()
{
	// The steady clock does not jump when the system time is set, so deadlines computed from it
	// hold.
	return (uint64)std::chrono::duration_cast<std::chrono::milliseconds>(
		std::chrono::steady_clock::now().time_since_epoch()).count();
}


bool raw_client_t::connect_to(const char *host, uint16 port)
{
	sockaddr_storage ss;
	socklen_t len;
	if(!make_sockaddr(host, port, ss, len)) {
		return false;
	}
	sock = socket(ss.ss_family, SOCK_STREAM, 0);
	if(sock < 0) {
		return false;
	}
	// The server accepts only when the test runs its frames, so the connect
	// must not wait for that.
	const int flags = fcntl(sock, F_GETFL, 0);
	fcntl(sock, F_SETFL, flags | O_NONBLOCK);
	const int rc = ::connect(sock, reinterpret_cast<sockaddr *>(&ss), len);
	// EINPROGRESS counts as success: true means the connect has begun, not that it is established.
	return rc == 0 || errno == EINPROGRESS;
}


void raw_client_t::close()
{
	if(sock >= 0) {
		::close(sock);
		sock = -1;
	}
}


uint16 raw_client_t::local_port() const
{
	sockaddr_storage ss;
	socklen_t len = sizeof(ss);
	if(sock < 0 || getsockname(sock, reinterpret_cast<sockaddr *>(&ss), &len) != 0) {
		return 0;
	}
	return port_of(ss);
}


bool raw_client_t::send_bytes(const std::string &bytes)
{
	size_t done = 0;
	// The limit of 5 seconds covers the whole string, not each send().
	const uint64 end = loopback_now_ms() + 5000;
	while(done < bytes.size() && loopback_now_ms() < end) {
		const ssize_t r = ::send(sock, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
		if(r > 0) {
			done += (size_t)r;
		}
		else if(r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
			return false;
		}
		else {
			// Nothing could be sent for now, so wait up to 10 ms for room and try again.
			pollfd p = { sock, POLLOUT, 0 };
			poll(&p, 1, 10);
		}
	}
	return done == bytes.size();
}


void raw_client_t::pump()
{
	if(sock < 0 || closed) {
		return;
	}
	char buf[65536];
	for(;;) {
		// Reads until the socket is drained, since one call returns at most one buffer full.
		const ssize_t r = ::recv(sock, buf, sizeof(buf), MSG_DONTWAIT);
		if(r > 0) {
			inbox.append(buf, (size_t)r);
			total += (size_t)r;
			continue;
		}
		// A return of 0 is an orderly close, and an error other than "nothing there yet" or an
		// interruption also marks the peer as closed. Bytes already in the inbox stay available to
		// take_packets().
		if(r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
			closed = true;
		}
		return;
	}
}


std::vector<std::string> raw_client_t::take_packets()
{
	std::vector<std::string> out;
	while(inbox.size() >= 2) {
		// The size is little-endian and includes the header: bytes 0x0A 0x01 give 10 + 256 = 266.
		// The casts to uint8 keep bytes from 0x80 up from becoming negative.
		const size_t size = (uint8)inbox[0] | ((size_t)(uint8)inbox[1] << 8);
		// The header alone takes 6 bytes, so a smaller size cannot be a packet. An incomplete
		// packet stays in the inbox until a later pump() brings the rest.
		if(size < 6 || inbox.size() < size) {
			break;
		}
		out.push_back(inbox.substr(0, size));
		inbox.erase(0, size);
	}
	return out;
}


std::string wire_packet(uint16 size, uint16 version, uint16 id, const std::string &payload)
{
	// Each field goes out low byte first. The size is written as given and not checked against the
	// payload, so tests can also build malformed packets.
	std::string s;
	s.push_back((char)(size & 0xFF));
	s.push_back((char)(size >> 8));
	s.push_back((char)(version & 0xFF));
	s.push_back((char)(version >> 8));
	s.push_back((char)(id & 0xFF));
	s.push_back((char)(id >> 8));
	return s + payload;
}


std::string wire_bytes(network_command_t &cmd)
{
	cmd.prepare_to_send();
	return std::string(reinterpret_cast<const char *>(cmd.get_packet()->get_data()), cmd.get_packet()->get_size());
}


uint16 wire_id(const std::string &packet)
{
	return packet.size() < 6 ? 0 : (uint16)((uint8)packet[4] | ((uint8)packet[5] << 8));
}


std::unique_ptr<network_command_t> wire_decode(const std::string &bytes, bool as_server)
{
	// Some commands read differently on the server.
	const uint16 server = env_t::server;
	env_t::server = as_server ? 1 : 0;
	packet_t *in = new packet_t(999);   // a socket number nobody reads
	in->set_received(reinterpret_cast<const uint8 *>(bytes.data()), (uint16)bytes.size());
	std::unique_ptr<network_command_t> nwc(network_command_t::read_from_packet(in));
	env_t::server = server;
	return nwc;
}


bool loopback_bindable(int family)
{
	const char *host = family == AF_INET6 ? "::1" : "127.0.0.1";
	return loopback_free_port(host) != 0;
}


void LoopbackServerTest::SetUp()
{
	saved_listen = env_t::listen;
	saved_nickname = env_t::nickname;
	// Sockets from an earlier test would shift the entries of the socket list, so start from a
	// network layer that is shut down.
	network_core_shutdown();
	network_set_client_id(0);
	blacklist.clear();
	env_t::networkmode = false;
	env_t::server = 0;
	socket_list_t::set_sync_step(0);
}


void LoopbackServerTest::TearDown()
{
	received.clear();
	// Destroying the clients closes their sockets, before the server side is shut down.
	clients.clear();
	network_core_shutdown();
	network_set_client_id(0);
	blacklist.clear();
	env_t::listen = saved_listen;
	env_t::nickname = saved_nickname;
	socket_list_t::set_sync_step(0);
}


void LoopbackServerTest::start_server(const char *address)
{
	host = address;
	port = loopback_free_port(address);
	ASSERT_NE(port, 0) << "no free port on " << address;
	env_t::listen.clear();
	env_t::listen.append(address);
	ASSERT_TRUE(network_init_server(port));
	started = true;
}


void LoopbackServerTest::serve_once(sint32 wait_ms)
{
	// The first command comes from the activity check, further ones from the queue until it gives
	// null. The received list owns them all.
	for(network_command_t *nwc = network_check_activity(nullptr, wait_ms); nwc; nwc = network_get_received_command()) {
		received.emplace_back(nwc);
	}
	network_process_send_queues(0);
}


raw_client_t *LoopbackServerTest::connect_client()
{
	clients.emplace_back(new raw_client_t());
	// The list holds pointers, so c stays valid when more clients are added; TearDown() frees it.
	raw_client_t *c = clients.back().get();
	EXPECT_TRUE(c->connect_to(host, port));
	EXPECT_TRUE(serve_until([&] { return entry_of(*c) < socket_list_t::get_count(); })) << "server never accepted the client";
	return c;
}


// Finds the entry by port: the remote port of the server's socket is the client's own local port.
// Listening sockets come first in the list and are passed over.
uint32 LoopbackServerTest::entry_of(const raw_client_t &client) const
{
	const uint16 want = client.local_port();
	for(uint32 i = socket_list_t::get_server_sockets(); i < socket_list_t::get_count(); i++) {
		const socket_info_t &e = socket_list_t::get_client(i);
		if(!e.is_active() || e.socket < 0) {
			continue;
		}
		sockaddr_storage ss;
		socklen_t len = sizeof(ss);
		if(getpeername(e.socket, reinterpret_cast<sockaddr *>(&ss), &len) == 0 && port_of(ss) == want) {
			return i;
		}
	}
	return socket_list_t::get_count();
}


uint32 FakeClockLoopbackTest::fake_now = 1000;


void FakeClockLoopbackTest::SetUp()
{
	Ipv4LoopbackTest::SetUp();
	// A skip in the base SetUp() returns from that function alone, so it has to be checked here
	// before going on.
	if(IsSkipped()) {
		return;
	}
	fake_now = 1000;
	dr_set_clock(fake_clock);
}


void FakeClockLoopbackTest::TearDown()
{
	dr_set_clock(nullptr);
	Ipv4LoopbackTest::TearDown();
}
