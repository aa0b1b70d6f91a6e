// Lockstep play between processes: a server and two clients, each a
// headless run of the program with its own user folder, on loopback. Every
// instance writes its checklist and a digest of its world at every sync
// step; the dumps must agree at every step they share. One client joins in
// the middle of the game, so that the others save and reload while it
// receives the game. The runs wait for what they need, however slow the
// machine, and give up only after generous time-outs.
//
// The runs take a while, so the test program's ordinary run leaves them out
// (their names carry the mark of disabled tests); the build registers them
// as a ctest case of their own with the label "multiprocess".

#include <sys/socket.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/network_cmd.h"
#include "network/network_cmd_join.h"
#include "support/game_process.h"
#include "support/loopback_server.h"
#include "support/run_program.h"

namespace {

const uint32 LAST_STEP = 1000;
const uint32 JOIN_AFTER = 200;
const int RUN_TIMEOUT_S = game_process_t::RUN_TIMEOUT_S;

using instance_t = game_process_t;

class NetworkProcessTest : public game_process_test_t
{
protected:
	void SetUp() override
	{
		game_process_test_t::SetUp();
		if(IsSkipped() || HasFatalFailure()) {
			return;
		}
		server.write_actions("");
		a.write_actions(
			"150 road free 0\n"
			"160 chat hello from A\n"
			"250 company 3\n"
			"400 road free 1\n");
	}


	bool server_answers() const { return game_server_answers(port); }

	// The server, client A, and client B once A has run past JOIN_AFTER.
	void start_all(const std::string &b_actions)
	{
		b.write_actions(b_actions);
		server.start({ "-server", std::to_string(port), "-net_quit_after", std::to_string(LAST_STEP + 200) });
		ASSERT_TRUE(wait_until([&] { return server_answers() || !server.running(); })) << server.log();
		ASSERT_TRUE(server.running()) << server.log();
		a.start({ "-load", address(), "-net_quit_after", std::to_string(LAST_STEP) });
		ASSERT_TRUE(wait_until([&] { return last_step_of(a.dump()) > JOIN_AFTER || !a.running(); })) << a.log();
		ASSERT_TRUE(a.running()) << a.log();
		b.start({ "-load", address(), "-net_quit_after", std::to_string(LAST_STEP) });
	}

	instance_t server{ "server" }, a{ "client A" }, b{ "client B" };
};

} // namespace


TEST_F(NetworkProcessTest, DISABLED_TwoClientsStayInLockstepWithTheServer)
{
	start_all(
		"# B joins after A's step 200 and acts from then on\n"
		"500 road free 2\n"
		"520 chat hello from B\n"
		"600 company 4\n"
		"700 road free 3\n");
	ASSERT_TRUE(a.wait()) << a.log();
	ASSERT_TRUE(b.wait()) << b.log();
	ASSERT_TRUE(server.wait()) << server.log();
	EXPECT_GE(last_step_of(a.dump()), LAST_STEP) << a.log();
	EXPECT_GE(last_step_of(b.dump()), LAST_STEP) << b.log();
	EXPECT_GT(expect_same_dumps(server, a), (size_t)(LAST_STEP - JOIN_AFTER));
	EXPECT_GT(expect_same_dumps(server, b), (size_t)(LAST_STEP - 2 * JOIN_AFTER));
	EXPECT_GT(expect_same_dumps(a, b), (size_t)(LAST_STEP - 2 * JOIN_AFTER));
	expect_no_desync(server);
	expect_no_desync(a);
	expect_no_desync(b);
	// The actions went through the server and changed every world: A's
	// road and company, B's chat.
	const std::map<uint32, std::string> dump = read_dump(server.dump());
	const auto digest_at = [&](uint32 step) {
		const auto it = dump.find(step);
		return it == dump.end() ? std::string() : it->second.substr(it->second.find("digest="));
	};
	EXPECT_NE(digest_at(149), digest_at(170)) << "A's road";
	EXPECT_NE(digest_at(499), digest_at(520)) << "B's road";
	EXPECT_NE(digest_at(249), digest_at(270)) << "the company";
	EXPECT_NE(a.log().find("hello from B"), std::string::npos);
}

TEST_F(NetworkProcessTest, DISABLED_AClientThatDrawsOneMoreRandomNumberLeaves)
{
	const uint32 extra = 500;
	start_all("500 random\n");
	ASSERT_TRUE(b.wait()) << b.log();
	const std::string b_log = b.log();
	EXPECT_NE(b_log.find("disconnecting due to checklist mismatch"), std::string::npos) << b_log;
	// Within the check interval (a check every step).
	EXPECT_LE(last_step_of(b.dump()), extra + 2);
	ASSERT_TRUE(a.wait()) << a.log();
	ASSERT_TRUE(server.wait()) << server.log();
	EXPECT_GE(last_step_of(a.dump()), LAST_STEP);
	EXPECT_GT(expect_same_dumps(server, a), (size_t)(LAST_STEP - JOIN_AFTER));
	expect_no_desync(server);
	expect_no_desync(a);
}

TEST_F(NetworkProcessTest, DISABLED_HostilePeersAreDisconnectedAndPlayGoesOn)
{
	start_all("");
	ASSERT_TRUE(wait_until([&] { return last_step_of(b.dump()) > 300 || !b.running(); })) << b.log();
	ASSERT_TRUE(b.running()) << b.log();

	struct peer_t { const char *what; std::string bytes; bool disconnected; };
	const peer_t peers[] = {
		{ "a packet of 8193 bytes", wire_packet(8193, 1, NWC_CHAT, std::string(8187, 'x')), true },
		{ "a packet of version 2", wire_packet(10, 2, NWC_CHAT, std::string(4, 0)), true },
		{ "a command only a server sends", wire_packet(18, 1, NWC_STEP, std::string(12, 0)), true },
		{ "an unknown id", wire_packet(10, 1, 200, std::string(4, 0)), false },
	};
	for(const peer_t &p : peers) {
		SCOPED_TRACE(p.what);
		raw_client_t peer;
		ASSERT_TRUE(peer.connect_to("127.0.0.1", port));
		ASSERT_TRUE(peer.send_bytes(p.bytes));
		const bool closed = wait_until([&] { peer.pump(); return peer.peer_closed(); }, p.disconnected ? 60 : 2);
		EXPECT_EQ(closed, p.disconnected);
	}

	// A client that goes away in the middle of its game transfer.
	{
		raw_client_t quitter;
		ASSERT_TRUE(quitter.connect_to("127.0.0.1", port));
		nwc_join_t join("Quitter");
		ASSERT_TRUE(quitter.send_bytes(wire_bytes(join)));
		ASSERT_TRUE(wait_until([&] {
			quitter.pump();
			for(const std::string &packet : quitter.take_packets()) {
				if(wire_id(packet) == NWC_GAME) {
					return true;
				}
			}
			return quitter.peer_closed();
		}, 120));
		quitter.close();
	}

	ASSERT_TRUE(a.wait()) << a.log();
	ASSERT_TRUE(b.wait()) << b.log();
	ASSERT_TRUE(server.wait()) << server.log();
	EXPECT_GE(last_step_of(a.dump()), LAST_STEP) << a.log();
	EXPECT_GE(last_step_of(b.dump()), LAST_STEP) << b.log();
	EXPECT_GT(expect_same_dumps(a, b), (size_t)(LAST_STEP - 2 * JOIN_AFTER));
	EXPECT_GT(expect_same_dumps(server, b), (size_t)(LAST_STEP - 2 * JOIN_AFTER));
	EXPECT_NE(server.log().find("received unknown packet id 200"), std::string::npos);
}
