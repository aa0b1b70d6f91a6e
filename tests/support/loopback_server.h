#ifndef TESTS_SUPPORT_LOOPBACK_SERVER_H
#define TESTS_SUPPORT_LOOPBACK_SERVER_H

// A real server of the network layer in the test process, listening on a
// loopback address at a free port, and raw client sockets that speak the
// wire format byte by byte.

#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keltypes.h"
#include "tpl/vector_tpl.h"
#include "utils/plainstring.h"
#include "network/network_cmd.h"
#include "network/network_socket_list.h"

// A client socket of the test: what it sends are raw bytes, what it
// receives is collected and cut into packets by their header size.
class raw_client_t
{
public:
	raw_client_t() = default;
	~raw_client_t() { close(); }
	raw_client_t(const raw_client_t &) = delete;
	raw_client_t &operator=(const raw_client_t &) = delete;

	bool connect_to(const char *host, uint16 port);
	void close();
	int fd() const { return sock; }
	uint16 local_port() const;

	bool send_bytes(const std::string &bytes);
	// Reads what has arrived without waiting; notes a closed peer.
	void pump();
	bool peer_closed() const { return closed; }
	// The complete packets received so far, taken out.
	std::vector<std::string> take_packets();
	size_t bytes_received() const { return total; }
	// Leaves the socket to a forked child.
	int release() { const int s = sock; sock = -1; return s; }

private:
	int sock = -1;
	bool closed = false;
	size_t total = 0;
	std::string inbox;
};

// The wire bytes of a packet with the given header fields.
std::string wire_packet(uint16 size, uint16 version, uint16 id, const std::string &payload);
// The wire bytes of a command as the project encodes it.
std::string wire_bytes(network_command_t &cmd);
// The header id of packet bytes.
uint16 wire_id(const std::string &packet);
// A packet's command as a client (or, with as_server, the server) reads
// it; null when it is not one.
std::unique_ptr<network_command_t> wire_decode(const std::string &bytes, bool as_server = false);

// A port that is free on the address now (0 when none can be bound).
uint16 loopback_free_port(const char *host);
// Whether a stream socket can be bound to the loopback address of a family.
bool loopback_bindable(int family);

class LoopbackServerTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	// Starts the network layer's server on the address ("127.0.0.1",
	// "::1") at a free port.
	void start_server(const char *address);
	// One frame of the server: activity check and send queues without
	// waiting; received commands are collected.
	void serve_once(sint32 wait_ms = 0);
	// Runs frames and pumps the clients until cond() holds or the time-out
	// passes; whether it held.
	template<class F> bool serve_until(F cond, int timeout_ms = 5000);
	// Connects a client and waits until the server has accepted it.
	raw_client_t *connect_client();
	// The socket-list index of the server's entry for a client (count when
	// there is none).
	uint32 entry_of(const raw_client_t &client) const;

	const char *host = "127.0.0.1";
	uint16 port = 0;
	std::vector<std::unique_ptr<raw_client_t>> clients;
	std::vector<std::unique_ptr<network_command_t>> received;
	bool started = false;

private:
	vector_tpl<plainstring> saved_listen;
	plainstring saved_nickname;
};

// A server started on 127.0.0.1 (skipped where that cannot be bound).
class Ipv4LoopbackTest : public LoopbackServerTest
{
protected:
	void SetUp() override
	{
		LoopbackServerTest::SetUp();
		if(!loopback_bindable(AF_INET)) {
			GTEST_SKIP() << "127.0.0.1 cannot be bound here";
		}
		start_server("127.0.0.1");
	}

	// A connected client that the server counts as playing.
	raw_client_t *playing_client()
	{
		raw_client_t *c = connect_client();
		socket_list_t::change_state(entry_of(*c), socket_info_t::playing);
		return c;
	}
};

// A server on 127.0.0.1 whose program clock (dr_time) stands at 1000 ms
// and moves only when the test moves fake_now.
class FakeClockLoopbackTest : public Ipv4LoopbackTest
{
protected:
	void SetUp() override;
	void TearDown() override;

	static uint32 fake_now;

private:
	static uint32 fake_clock() { return fake_now; }
};

uint64 loopback_now_ms();

template<class F> bool LoopbackServerTest::serve_until(F cond, int timeout_ms)
{
	const uint64 end = loopback_now_ms() + (uint64)timeout_ms;
	while(!cond()) {
		if(loopback_now_ms() > end) {
			return false;
		}
		serve_once(1);
		for(auto &c : clients) {
			c->pump();
		}
	}
	return true;
}

#endif
