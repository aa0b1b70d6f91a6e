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

#include <algorithm>
#include <functional>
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

	// The server, client A, and client B once A's dump satisfies
	// `b_may_join` (by default: A has run past JOIN_AFTER). `extra` goes to
	// every instance.
	void start_all(const std::string &b_actions, const std::vector<std::string> &extra = {},
		std::function<bool(const std::map<uint32, std::string> &)> b_may_join = nullptr)
	{
		if(!b_may_join) {
			b_may_join = [](const std::map<uint32, std::string> &d) { return !d.empty() && d.rbegin()->first > JOIN_AFTER; };
		}
		const auto with = [&](std::vector<std::string> args) {
			args.insert(args.end(), extra.begin(), extra.end());
			return args;
		};
		b.write_actions(b_actions);
		server.start(with({ "-server", std::to_string(port), "-net_quit_after", std::to_string(LAST_STEP + 200) }));
		ASSERT_TRUE(wait_until([&] { return server_answers() || !server.running(); })) << server.log();
		ASSERT_TRUE(server.running()) << server.log();
		a.start(with({ "-load", address(), "-net_quit_after", std::to_string(LAST_STEP) }));
		ASSERT_TRUE(wait_until([&] { return b_may_join(read_dump(a.dump())) || !a.running(); })) << a.log();
		ASSERT_TRUE(a.running()) << a.log();
		b.start(with({ "-load", address(), "-net_quit_after", std::to_string(LAST_STEP) }));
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
	// B shares every step it played (it may join late on a loaded machine).
	const size_t b_steps = read_dump(b.dump()).size();
	EXPECT_GT(b_steps, 0u);
	EXPECT_GE(expect_same_dumps(server, b) + 2, b_steps);
	EXPECT_GE(expect_same_dumps(a, b) + 2, b_steps);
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
	const size_t b_steps = read_dump(b.dump()).size();
	EXPECT_GT(b_steps, 0u);
	EXPECT_GE(expect_same_dumps(a, b) + 2, b_steps);
	EXPECT_GE(expect_same_dumps(server, b) + 2, b_steps);
	EXPECT_NE(server.log().find("received unknown packet id 200"), std::string::npos);
}


namespace {

// The month of a dump line.
uint32 month_of(const std::string &line)
{
	const size_t at = line.find("month=");
	return at == std::string::npos ? 0 : (uint32)strtoul(line.c_str() + at + 6, nullptr, 10);
}

// The months that begin within the dump, by their first step.
std::vector<uint32> month_changes(const std::map<uint32, std::string> &dump)
{
	std::vector<uint32> steps;
	uint32 last = 0;
	for(const auto &[step, line] : dump) {
		const uint32 m = month_of(line);
		if(last != 0 && m != last) {
			steps.push_back(step);
		}
		last = m;
	}
	return steps;
}

// Months of 2^12 ticks: a few hundred sync steps each.
const std::vector<std::string> SHORT_MONTHS_AND_DIGEST = { "-net_month_bits", "12", "-net_world_digest" };

}


// Trees, and whatever else a reload recomputes, must come out of every
// instance's save and load as they went in: B's join makes the server and A
// save and reload once a month has passed (the trees have aged), and the
// worlds must stay equal, tile for tile, across the next month change too.
TEST_F(NetworkProcessTest, DISABLED_WorldsStayEqualAcrossMonthsAndAJoinReload)
{
	start_all("", SHORT_MONTHS_AND_DIGEST,
		[](const std::map<uint32, std::string> &d) { return !month_changes(d).empty(); });
	ASSERT_TRUE(a.wait()) << a.log();
	ASSERT_TRUE(b.wait()) << b.log();
	ASSERT_TRUE(server.wait()) << server.log();
	const std::map<uint32, std::string> server_dump = read_dump(server.dump()), b_dump = read_dump(b.dump());
	ASSERT_FALSE(b_dump.empty()) << b.log();
	const uint32 b_first = b_dump.begin()->first, b_last = b_dump.rbegin()->first;
	const std::vector<uint32> changes = month_changes(server_dump);
	ASSERT_FALSE(changes.empty());
	EXPECT_LT(changes.front(), b_first) << "B joins after the first month";
	bool change_after_reload = false;
	for(uint32 step : changes) {
		change_after_reload |= step > b_first + 10 && step + 10 < b_last;
	}
	EXPECT_TRUE(change_after_reload) << "a month changes while all three play after the reload";
	// Every step they share is equal (the dumps fail the test at the first
	// that differs), and they share all of B's.
	EXPECT_GT(expect_same_dumps(server, a), (size_t)(LAST_STEP / 2));
	EXPECT_GE(expect_same_dumps(server, b) + 2, b_dump.size());
	EXPECT_GE(expect_same_dumps(a, b) + 2, b_dump.size());
	for(const instance_t *run : { &server, &a, &b }) {
		expect_no_desync(*run);
	}
	// The clients compared the server's whole-world digests at its checks.
	EXPECT_NE(a.log().find("sync_step="), std::string::npos);
}

TEST_F(NetworkProcessTest, DISABLED_TheWorldDigestNamesTheFirstTileThatDiffers)
{
	start_all("400 nudge\n", SHORT_MONTHS_AND_DIGEST);
	ASSERT_TRUE(b.wait()) << b.log();
	const std::string log = b.log_files();
	const size_t nudged = log.find("nudged the tree at ");
	ASSERT_NE(nudged, std::string::npos) << log;
	int x = -1, y = -1;
	ASSERT_EQ(sscanf(log.c_str() + nudged, "nudged the tree at %d,%d", &x, &y), 2);
	// Named once, with the step and the tile (or the block of tiles that
	// holds it on a larger map).
	const size_t named = log.find("world differs from the server's at sync_step=");
	ASSERT_NE(named, std::string::npos) << log;
	EXPECT_EQ(log.find("world differs from the server's", named + 1), std::string::npos);
	unsigned step = 0;
	ASSERT_EQ(sscanf(log.c_str() + named, "world differs from the server's at sync_step=%u", &step), 1);
	// At 400, or at B's first step when B joined later on a loaded machine
	// (an action whose step has passed runs at once).
	const uint32 b_first = read_dump(b.dump()).empty() ? 0 : read_dump(b.dump()).begin()->first;
	const unsigned nudged_at = std::max(400u, (unsigned)b_first);
	EXPECT_GE(step, nudged_at);
	EXPECT_LE(step, nudged_at + 2);
	const std::string rest = log.substr(named, log.find('\n', named) - named);
	int tx = -1, ty = -1;
	unsigned side = 1;
	if(sscanf(rest.c_str() + rest.find("tile"), "tile %d,%d", &tx, &ty) != 2) {
		ASSERT_EQ(sscanf(rest.c_str() + rest.find("first in the "), "first in the %ux", &side), 1) << rest;
		ASSERT_EQ(sscanf(rest.c_str() + rest.find("from tile "), "from tile %d,%d", &tx, &ty), 2) << rest;
	}
	EXPECT_TRUE(x >= tx && x < tx + (int)side && y >= ty && y < ty + (int)side) << rest;
	// The checklists never saw it: B plays on to the end.
	EXPECT_GE(last_step_of(b.dump()), LAST_STEP) << b.log();
	ASSERT_TRUE(a.wait()) << a.log();
	ASSERT_TRUE(server.wait()) << server.log();
}

// A client that quits and one that is killed are both announced to the
// others and written to the chat log; a client whose server is killed ends
// with the message on its error output and an exit code that says so.
TEST_F(NetworkProcessTest, DISABLED_LeavingClientsAreAnnouncedAndALostServerEndsAHeadlessClient)
{
	start_all("");
	ASSERT_TRUE(wait_until([&] { return last_step_of(b.dump()) > 300 || !b.running(); })) << b.log();
	ASSERT_TRUE(b.running()) << b.log();
	instance_t quitter("client C");
	quitter.start({ "-load", address(), "-net_quit_after", std::to_string(last_step_of(a.dump()) + 150) });
	ASSERT_TRUE(quitter.wait()) << quitter.log();
	EXPECT_EQ(quitter.exit_status, 0) << "quitting is no failure";
	b.stop();
	ASSERT_TRUE(wait_until([&] { return count_of(server.log_files(), "__ChatLog__:\tdisconnect,") >= 2 || !server.running(); }, 60))
		<< server.log();
	ASSERT_TRUE(wait_until([&] { return count_of(a.log_files(), "has left.") >= 2 || !a.running(); }, 60)) << a.log();
	EXPECT_EQ(count_of(server.log_files(), "__ChatLog__:\tdisconnect,"), 2u) << "each once";

	server.stop();
	ASSERT_TRUE(a.wait(60)) << a.log();
	EXPECT_EQ(a.exit_status, 1);
	EXPECT_NE(read_whole_file(a.home.file("out.txt")).find("\nLost synchronisation with server.\n"), std::string::npos)
		<< a.log();
}
