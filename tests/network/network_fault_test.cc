// Faults of peers on loopback: a client that stops reading, one killed in
// the middle of a packet, and more connections than a select set holds.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "support/loopback_server.h"
#include "network/network.h"
#include "network/network_cmd.h"
#include "network/network_cmd_ingame.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"

namespace {

// A command that fills its packet: 8192 bytes on the wire.
class bulk_command_t : public network_command_t
{
public:
	explicit bulk_command_t(uint32 n) : network_command_t(NWC_CHECK), n(n) {}
	void rdwr() override
	{
		network_command_t::rdwr();
		packet->rdwr_long(n);
		uint8 fill[packet_t::MAX_SIZE - packet_t::HEADER_SIZE - 8];
		for(size_t i = 0; i < sizeof(fill); i++) {
			fill[i] = (uint8)(n + i);
		}
		packet->rdwr(fill, sizeof(fill));
	}
	const char *get_name() const override { return "bulk_command_t"; }
	uint32 n;
};

// A child process that holds a client socket; killed when the test ends.
class child_t
{
public:
	~child_t() { kill_now(); }
	// The test's sockets are non-blocking; the child must wait on its socket,
	// or a read finding nothing yet would end it before the test can stop it.
	static void make_blocking(int fd)
	{
		const int flags = fcntl(fd, F_GETFL, 0);
		fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
	}
	// The child reads and discards everything until the peer closes.
	void start_reader(int fd)
	{
		pid = fork();
		if(pid == 0) {
			make_blocking(fd);
			char buf[65536];
			while(read(fd, buf, sizeof(buf)) > 0) {
			}
			_exit(0);
		}
		close(fd);
	}
	// The child sends the bytes, then waits to be killed.
	void start_sender(int fd, const std::string &bytes)
	{
		pid = fork();
		if(pid == 0) {
			make_blocking(fd);
			if(write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()) {
				_exit(1);
			}
			for(;;) {
				pause();
			}
		}
		close(fd);
	}
	bool stop()
	{
		int status = 0;
		return pid > 0 && kill(pid, SIGSTOP) == 0 && waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
	}
	void kill_now()
	{
		if(pid > 0) {
			kill(pid, SIGKILL);
			int status;
			waitpid(pid, &status, 0);
			pid = -1;
		}
	}
	pid_t pid = -1;
};

class NetworkFaultTest : public Ipv4LoopbackTest
{
};

} // namespace


TEST_F(NetworkFaultTest, AStoppedClientHoldsUpNeitherTheServerNorTheOtherClient)
{
	raw_client_t *stopped = playing_client();
	raw_client_t *other = playing_client();
	const uint32 stopped_entry = entry_of(*stopped);
	child_t child;
	child.start_reader(stopped->release());
	ASSERT_TRUE(child.stop());

	// 10 MB to every client.
	const uint32 packets = 1280;
	for(uint32 i = 0; i < packets; i++) {
		network_send_all(new bulk_command_t(i), true, PLAYER_UNOWNED);
	}
	uint32 got = 0;
	bool in_order = true;
	uint64 longest_frame = 0;
	const uint64 end = loopback_now_ms() + 60000;
	while(got < packets && loopback_now_ms() < end) {
		const uint64 before = loopback_now_ms();
		serve_once(5);
		const uint64 took = loopback_now_ms() - before;
		longest_frame = took > longest_frame ? took : longest_frame;
		other->pump();
		for(const std::string &p : other->take_packets()) {
			const uint32 n = (uint8)p[6] | ((uint8)p[7] << 8) | ((uint8)p[8] << 16) | ((uint32)(uint8)p[9] << 24);
			const uint32 tag = (uint8)p[10] | ((uint8)p[11] << 8) | ((uint8)p[12] << 16) | ((uint32)(uint8)p[13] << 24);
			in_order &= p.size() == packet_t::MAX_SIZE && n == 0 && tag == got;
			got++;
		}
	}
	EXPECT_EQ(got, packets);
	EXPECT_TRUE(in_order);
	// A frame waits 5 ms for activity; a send that blocked on the stopped
	// client would never return at all.
	EXPECT_LT(longest_frame, 1000u);
	// The stopped client's packets wait in its queue, partly sent.
	const socket_info_t &entry = socket_list_t::get_client(stopped_entry);
	EXPECT_EQ(entry.state, socket_info_t::playing);
	EXPECT_GT(entry.send_queue.get_count(), 0u);
	child.kill_now();
	EXPECT_TRUE(serve_until([&] { return socket_list_t::get_client(stopped_entry).state == socket_info_t::has_left; }, 10000));
}


TEST_F(NetworkFaultTest, AClientKilledInTheMiddleOfAPacketLeavesTheServerRunning)
{
	// The default action of SIGPIPE ends the process: a send to the dead
	// peer must not raise it.
	struct sigaction old_action, dfl;
	memset(&dfl, 0, sizeof(dfl));
	dfl.sa_handler = SIG_DFL;
	sigaction(SIGPIPE, &dfl, &old_action);

	raw_client_t *victim = playing_client();
	raw_client_t *other = playing_client();
	const uint32 victim_entry = entry_of(*victim);
	bulk_command_t half(1);
	const std::string bytes = wire_bytes(half);
	child_t child;
	child.start_sender(victim->release(), bytes.substr(0, 4000));
	ASSERT_TRUE(serve_until([&] {
		const socket_info_t &e = socket_list_t::get_client(victim_entry);
		return e.packet && e.packet->get_count() == 4000;
	}));
	child.kill_now();

	// The server goes on sending to it until the connection fails.
	for(int i = 0; i < 200 && socket_list_t::get_client(victim_entry).state == socket_info_t::playing; i++) {
		network_send_all(new bulk_command_t(2), true, PLAYER_UNOWNED);
		network_process_send_queues(5);
	}
	EXPECT_TRUE(serve_until([&] { return socket_list_t::get_client(victim_entry).state == socket_info_t::has_left; }));
	EXPECT_TRUE(received.empty());

	// The other client still gets everything.
	network_send_all(new bulk_command_t(3), true, PLAYER_UNOWNED);
	size_t got = 0;
	EXPECT_TRUE(serve_until([&] {
		got += other->take_packets().size();
		return other->bytes_received() > 0 && got > 0 && socket_list_t::get_client(entry_of(*other)).send_queue.empty();
	}, 10000));
	EXPECT_FALSE(other->peer_closed());
	sigaction(SIGPIPE, &old_action, nullptr);
}


TEST_F(NetworkFaultTest, MoreConnectionsThanASelectSetHoldsAreServed)
{
	const uint32 wanted = 1100;
	rlimit limit;
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
	// A client and its accepted socket each take a descriptor here.
	const rlim_t needed = 2 * wanted + 200;
	if(limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed) {
		GTEST_SKIP() << "the descriptor limit " << limit.rlim_max << " is below " << needed;
	}
	const rlimit old = limit;
	limit.rlim_cur = limit.rlim_max;
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

	for(uint32 i = 0; i < wanted; i += 25) {
		for(uint32 k = 0; k < 25 && i + k < wanted; k++) {
			clients.emplace_back(new raw_client_t());
			ASSERT_TRUE(clients.back()->connect_to(host, port));
		}
		const uint32 n = (uint32)clients.size();
		ASSERT_TRUE(serve_until([&] { return socket_list_t::get_connected_clients() == n; }, 20000)) << n;
	}
	int highest = 0;
	for(uint32 i = 0; i < socket_list_t::get_count(); i++) {
		highest = socket_list_t::get_client(i).socket > highest ? socket_list_t::get_client(i).socket : highest;
	}
	EXPECT_GE(highest, FD_SETSIZE);

	// The connection with the highest socket number receives too.
	network_send_all(new bulk_command_t(7), true, PLAYER_UNOWNED);
	raw_client_t *last = clients.back().get();
	EXPECT_TRUE(serve_until([&] { return !last->take_packets().empty(); }, 20000));
	// And it is heard.
	socket_list_t::change_state(entry_of(*last), socket_info_t::playing);
	nwc_chg_player_t request(100, 1, 0, 2, 0, false);
	ASSERT_TRUE(last->send_bytes(wire_bytes(request)));
	EXPECT_TRUE(serve_until([&] { return received.size() == 1; }));

	clients.clear();
	network_core_shutdown();
	setrlimit(RLIMIT_NOFILE, &old);
}
