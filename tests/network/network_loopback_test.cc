// The network layer's server on real loopback sockets: accept, receive in
// pieces, send queues, bad headers, refused senders, bans and the records.

#include <sys/socket.h>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "support/loopback_server.h"
#include "dataobj/environment.h"
#include "network/network.h"
#include "network/network_address.h"
#include "network/network_cmd_ingame.h"
#include "network/network_cmd_join.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"
#include "support/log_capture.h"

namespace {

// A request a playing client may send: it arrives as a command.
std::string company_request(uint8 player_nr)
{
	// Only the player number varies, so a test can tell from a received command which request it
	// was.
	nwc_chg_player_t cmd(100, 1, 0, player_nr, 0, false);
	return wire_bytes(cmd);
}

// The parameter is the listen address as text. Each test runs once for IPv4 and once for IPv6.
class LoopbackFamilyTest : public LoopbackServerTest, public ::testing::WithParamInterface<const char *>
{
protected:
	void SetUp() override
	{
		LoopbackServerTest::SetUp();
		const bool v6 = strchr(GetParam(), ':') != nullptr;
		// GTEST_SKIP returns from SetUp, so on a host without this family no server is started and
		// the test body does not run.
		if(!loopback_bindable(v6 ? AF_INET6 : AF_INET)) {
			GTEST_SKIP() << GetParam() << " cannot be bound here";
		}
		start_server(GetParam());
	}
};

} // namespace


TEST_P(LoopbackFamilyTest, TwoClientsExchangePacketsBothWays)
{
	raw_client_t *a = connect_client();
	raw_client_t *b = connect_client();
	const uint32 ia = entry_of(*a), ib = entry_of(*b);
	ASSERT_NE(ia, ib);
	EXPECT_EQ(socket_list_t::get_connected_clients(), 2u);
	// The state is set directly instead of going through a join. A step goes only to connections
	// that play, so without these two lines neither client would get the command.
	socket_list_t::change_state(ia, socket_info_t::playing);
	socket_list_t::change_state(ib, socket_info_t::playing);

	// Server to clients: one copy of the command per client.
	nwc_step_t expected(42, 7);
	// The expected bytes come from a second, equal command, so the one handed to network_send_all
	// need not be touched again.
	const std::string want = wire_bytes(expected);
	network_send_all(new nwc_step_t(42, 7), true, PLAYER_UNOWNED);
	std::vector<std::string> got_a, got_b;
	// A packet may arrive in any round, so both lists collect across rounds until each client has
	// exactly one. A surplus packet keeps the condition false and fails the wait.
	ASSERT_TRUE(serve_until([&] {
		for(auto &p : a->take_packets()) got_a.push_back(p);
		for(auto &p : b->take_packets()) got_b.push_back(p);
		return got_a.size() == 1 && got_b.size() == 1;
	}));
	EXPECT_EQ(got_a[0], want);
	EXPECT_EQ(got_b[0], want);

	// Clients to server: each command names the socket that delivered it.
	ASSERT_TRUE(a->send_bytes(company_request(3)));
	ASSERT_TRUE(b->send_bytes(company_request(4)));
	ASSERT_TRUE(serve_until([&] { return received.size() == 2; }));
	// The two requests may arrive in either order. The player number tells them apart: 3 was sent
	// by a, 4 by b.
	for(auto &nwc : received) {
		ASSERT_EQ(nwc->get_id(), NWC_CHG_PLAYER);
		const uint8 nr = static_cast<nwc_chg_player_t *>(nwc.get())->get_player_nr();
		EXPECT_EQ(socket_list_t::get_client_id(nwc->get_sender()), nr == 3 ? ia : ib);
	}
}


TEST_P(LoopbackFamilyTest, AddressTextsConnectToTheServer)
{
	// The brackets separate the port from the colons of an IPv6 address, as in "[::1]:" followed
	// by the port.
	const std::string text = strchr(GetParam(), ':') ? "[" + std::string(GetParam()) + "]:" + std::to_string(port)
		: std::string(GetParam()) + ":" + std::to_string(port);
	// The start value is not null, so the null check after the call proves that a successful
	// connect clears the message.
	const char *err = "unset";
	// The server's listen address is also the local address of the connect.
	const int s = network_open_address(text.c_str(), err);
	ASSERT_GE(s, 0) << (err ? err : "");
	EXPECT_EQ(err, nullptr);
	// The connection becomes an entry of the list only when the server accepts it, which happens
	// while serve_until runs.
	EXPECT_TRUE(serve_until([&] { return socket_list_t::get_connected_clients() == 1; }));
	network_close_socket(s);
}


TEST_P(LoopbackFamilyTest, BannedPeerIsClosedRightAfterAcceptAndNeverAdded)
{
	blacklist.append(net_address_t(strchr(GetParam(), ':') ? "::1" : "127.0"));
	clients.emplace_back(new raw_client_t());
	raw_client_t *c = clients.back().get();
	// Connecting succeeds even for a banned peer, because the ban takes effect after the accept.
	// The peer notices it only by the close that follows.
	ASSERT_TRUE(c->connect_to(host, port));
	ASSERT_TRUE(serve_until([&] { return c->peer_closed(); }));
	EXPECT_EQ(socket_list_t::get_connected_clients(), 0u);
	// The connected count covers one state only. Comparing the total with the server sockets shows
	// that no entry of any state was added.
	EXPECT_EQ(socket_list_t::get_count(), socket_list_t::get_server_sockets());
}

// The lambda supplies the name suffix because test names may hold only letters, digits and
// underscores, which rules out the address itself.
INSTANTIATE_TEST_SUITE_P(Loopback, LoopbackFamilyTest, ::testing::Values("127.0.0.1", "::1"),
	[](const ::testing::TestParamInfo<const char *> &info) { return strchr(info.param, ':') ? std::string("IPv6") : std::string("IPv4"); });


class LoopbackTest : public Ipv4LoopbackTest
{
};


TEST_F(LoopbackTest, HeaderAndPayloadInTwoBytePiecesArriveAsOnePacket)
{
	raw_client_t *a = playing_client();
	const std::string bytes = company_request(2);
	for(size_t at = 0; at < bytes.size(); at += 2) {
		// Checked before each piece goes out, so a command that is delivered before its last bytes
		// were sent fails here with the offset.
		EXPECT_TRUE(received.empty()) << "complete before byte " << at;
		ASSERT_TRUE(a->send_bytes(bytes.substr(at, 2)));
		// Let the server see the piece before the next one goes out.
		const uint32 i = entry_of(*a);
		ASSERT_TRUE(serve_until([&] {
			// After the piece at offset 2 the count must be 4, which is still inside the 6 byte
			// header. The last piece completes the packet, so there the arrival of the command
			// ends the wait instead.
			const socket_info_t &e = socket_list_t::get_client(i);
			return !received.empty() || (e.packet && e.packet->get_count() == at + 2);
		}));
	}
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0]->get_id(), NWC_CHG_PLAYER);
	EXPECT_EQ(static_cast<nwc_chg_player_t *>(received[0].get())->get_player_nr(), 2);
}


TEST_F(LoopbackTest, APayloadOf8186BytesGoesOutAndOneOf8187NeverDoes)
{
	raw_client_t *a = playing_client();
	socket_info_t &entry = socket_list_t::get_client(entry_of(*a));
	std::string payload(8187, 'x');
	// The pattern repeats only every 256 bytes, so a lost or shifted stretch of the payload shows
	// up in the comparison.
	for(size_t i = 0; i < payload.size(); i++) {
		payload[i] = (char)(i * 13);
	}
	packet_t *too_big = new packet_t();
	too_big->set_id(NWC_STEP);
	// With the 6 byte header this would make 8193 bytes, one more than a packet may have. The 8186
	// bytes below give exactly 8192.
	too_big->rdwr(payload.data(), 8187);
	EXPECT_TRUE(too_big->is_overflow());
	packet_t *fits = new packet_t();
	fits->set_id(NWC_CHECK);
	fits->rdwr(payload.data(), 8186);
	EXPECT_FALSE(fits->is_overflow());
	// The oversized packet is queued first, so the second one arrives only if the first is dropped
	// without blocking the queue or closing the connection.
	entry.send_queue_append(too_big);
	entry.send_queue_append(fits);
	std::vector<std::string> got;
	ASSERT_TRUE(serve_until([&] {
		for(auto &p : a->take_packets()) got.push_back(p);
		return !got.empty();
	}));
	// One more round gives any stray bytes the chance to arrive before the total is checked.
	serve_once(20);
	a->pump();
	// The raw byte count also covers fragments that form no whole packet. Exactly 8192 means that
	// not even a header of the oversized packet went out.
	EXPECT_EQ(a->bytes_received(), 8192u);
	ASSERT_EQ(got.size(), 1u);
	EXPECT_EQ(got[0], wire_packet(8192, 1, NWC_CHECK, payload.substr(0, 8186)));
}


TEST_F(LoopbackTest, ABadHeaderRemovesOnlyItsClient)
{
	// The sizes lie just outside the accepted range of 6 to 8192. The third case has a matching
	// size of 6 + 4 bytes, so only its version is wrong.
	const struct {
		const char *what;
		std::string bytes;
	} cases[] = {
		{ "size 5", wire_packet(5, 1, NWC_TOOL, "") },
		{ "size 8193", wire_packet(8193, 1, NWC_TOOL, std::string(8187, 'a')) },
		{ "version 2", wire_packet(10, 2, NWC_CHG_PLAYER, std::string(4, 0)) },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case gets its own capture, so a message from an earlier case cannot satisfy the
		// check below.
		log_capture_t log;
		raw_client_t *bad = playing_client();
		raw_client_t *good = playing_client();
		const uint32 good_entry = entry_of(*good);
		ASSERT_TRUE(bad->send_bytes(c.bytes));
		ASSERT_TRUE(serve_until([&] { return bad->peer_closed(); }));
		// The remaining client must keep its index, since commands name their sender by it.
		EXPECT_EQ(entry_of(*good), good_entry);
		if(strcmp(c.what, "version 2") != 0) {
			EXPECT_TRUE(log.contains("has wrong size"));
		}
		network_send_all(new nwc_step_t(9, 1), true, PLAYER_UNOWNED);
		std::vector<std::string> got;
		ASSERT_TRUE(serve_until([&] {
			for(auto &p : good->take_packets()) got.push_back(p);
			return !got.empty();
		}));
		EXPECT_EQ(wire_id(got[0]), NWC_STEP);
		EXPECT_TRUE(received.empty());
		// Dropping the clients and waiting until the server has noticed lets the next case start
		// without players. The pointers bad and good are invalid from here on.
		clients.clear();
		ASSERT_TRUE(serve_until([&] { return socket_list_t::get_playing_clients() == 0; }));
	}
}


TEST_F(LoopbackTest, UnknownIdsAreDroppedAndTheirPeerStays)
{
	for(uint16 id : { (uint16)0, (uint16)17 }) {
		SCOPED_TRACE(id);
		log_capture_t log;
		raw_client_t *a = playing_client();
		ASSERT_TRUE(a->send_bytes(wire_packet(10, 1, id, std::string(4, 0))));
		// The log message is the sign that the server has handled the packet. Only then does the
		// next request prove that the connection outlived it.
		ASSERT_TRUE(serve_until([&] { return log.contains("received unknown packet id " + std::to_string(id)); }));
		// Still connected: its next request arrives.
		ASSERT_TRUE(a->send_bytes(company_request(5)));
		ASSERT_TRUE(serve_until([&] { return received.size() == 1; }));
		EXPECT_FALSE(a->peer_closed());
		// Emptied so that the wait for exactly one command also works for the second id.
		received.clear();
	}
}


TEST_F(LoopbackTest, AClientSendingServerOnlyCommandsIsDisconnected)
{
	nwc_check_t check(10, 1, checklist_t(), 9);
	nwc_step_t step(0, 1);
	// The flag says whether the sender plays. The step appears with both values, because it must
	// lead to a disconnect in either state.
	const struct {
		const char *what;
		std::string bytes;
		bool playing;
	} cases[] = {
		{ "check from a playing client", wire_bytes(check), true },
		{ "step from a playing client", wire_bytes(step), true },
		{ "step from a connected peer", wire_bytes(step), false },
		{ "sync", wire_packet(18, 1, NWC_SYNC, std::string(12, 0)), true },
		{ "game", wire_packet(10, 1, NWC_GAME, std::string(4, 0)), false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		raw_client_t *bad = c.playing ? playing_client() : connect_client();
		raw_client_t *other = playing_client();
		ASSERT_TRUE(bad->send_bytes(c.bytes));
		ASSERT_TRUE(serve_until([&] { return bad->peer_closed(); }));
		EXPECT_TRUE(received.empty());
		// An index below the count means that the other client still has its entry.
		EXPECT_LT(entry_of(*other), socket_list_t::get_count());
		clients.clear();
		// Both states are added up because the cases use playing as well as merely connected
		// peers.
		ASSERT_TRUE(serve_until([&] { return socket_list_t::get_playing_clients() + socket_list_t::get_connected_clients() == 0; }));
	}
}


TEST_F(LoopbackTest, AWorldRequestFromAPeerThatDoesNotPlayIsDroppedAndThePeerStays)
{
	raw_client_t *a = connect_client();
	ASSERT_TRUE(a->send_bytes(company_request(1)));
	// The result is ignored because the condition is meant to stay false. The call only gives the
	// server a limited time in which a wrong delivery would show.
	serve_until([&] { return !received.empty(); }, 200);
	EXPECT_TRUE(received.empty());
	EXPECT_FALSE(a->peer_closed());
	EXPECT_LT(entry_of(*a), socket_list_t::get_count());
}


TEST_F(LoopbackTest, APlayingClientThatLeavesKeepsItsIdUntilNoCommandCanNameIt)
{
	raw_client_t *a = playing_client();
	const uint32 ia = entry_of(*a);
	a->close();
	// The entry of a player stays reserved as has_left, because commands still under way may name
	// its id.
	ASSERT_TRUE(serve_until([&] { return socket_list_t::get_client(ia).state == socket_info_t::has_left; }));
	EXPECT_EQ(socket_list_t::get_playing_clients(), 0u);

	raw_client_t *b = connect_client();
	const uint32 ib = entry_of(*b);
	// A new connection must not take the reserved entry, or a late command of the player that left
	// would be credited to the newcomer.
	EXPECT_NE(ib, ia);
	b->close();
	// This peer never played, so no world command can name it and its entry becomes free without a
	// waiting time.
	ASSERT_TRUE(serve_until([&] { return socket_list_t::get_client(ib).state == socket_info_t::inactive; }));

	// Connecting, playing and leaving in a loop reuses the entries once the
	// world has run on far enough.
	const uint32 count = socket_list_t::get_count();
	uint32 step = 0;
	for(int i = 0; i < 5; i++) {
		raw_client_t *c = playing_client();
		c->close();
		ASSERT_TRUE(serve_until([&] { return socket_list_t::get_playing_clients() == 0; }));
		// Each round moves the world one step past the reserve, so the entry that was just left is
		// free again for the next round.
		step += socket_list_t::LEFT_CLIENT_RESERVED_STEPS + 1;
		socket_list_t::set_sync_step(step);
	}
	// Five more players came and went without a single new entry, so the list does not grow with
	// the number of visits.
	EXPECT_EQ(socket_list_t::get_count(), count);
}


TEST_F(LoopbackTest, SendAllWithOnlyClientsSkipsAnAdministrator)
{
	raw_client_t *a = playing_client();
	raw_client_t *b = connect_client();
	socket_list_t::change_state(entry_of(*b), socket_info_t::admin);
	nwc_step_t step(1, 1);
	socket_list_t::send_all(&step, true, PLAYER_UNOWNED);
	// The queue lengths are read before the server sends anything, so they show directly whom
	// send_all chose.
	EXPECT_EQ(socket_list_t::get_client(entry_of(*a)).send_queue.get_count(), 1u);
	EXPECT_EQ(socket_list_t::get_client(entry_of(*b)).send_queue.get_count(), 0u);
	socket_list_t::send_all(&step, false, PLAYER_UNOWNED);
	EXPECT_EQ(socket_list_t::get_client(entry_of(*b)).send_queue.get_count(), 1u);
}


TEST_F(LoopbackTest, WorldCommandsGoOnlyToConnectionsThatPlay)
{
	raw_client_t *joining = connect_client();
	raw_client_t *player = playing_client();
	nwc_step_t step(1, 1);
	nwc_gameinfo_t other;
	// to_joining is the number of packets expected for the connection that has not joined. The
	// player is expected to get one in both cases.
	struct case_t { const char *what; network_command_t *cmd; size_t to_joining; };
	const case_t cases[] = {
		{ "a step: nothing to run it on", &step, 0 },
		{ "any other command", &other, 1 },
	};
	// The queue holds plain pointers, so each packet taken out has to be deleted here. Starting
	// from empty queues makes the counts below belong to one case only.
	const auto empty_queue = [&](raw_client_t *c) {
		slist_tpl<packet_t *> &q = socket_list_t::get_client(entry_of(*c)).send_queue;
		while(!q.empty()) {
			delete q.remove_first();
		}
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		empty_queue(joining);
		empty_queue(player);
		socket_list_t::send_all(c.cmd, true, PLAYER_UNOWNED);
		EXPECT_EQ(socket_list_t::get_client(entry_of(*joining)).send_queue.get_count(), c.to_joining);
		EXPECT_EQ(socket_list_t::get_client(entry_of(*player)).send_queue.get_count(), 1u);
	}
}


class LoopbackIdleTest : public FakeClockLoopbackTest
{
};

TEST_F(LoopbackIdleTest, AConnectionThatDoesNotJoinInTimeIsClosedAndTheOthersStay)
{
	log_capture_t log;
	raw_client_t *idle = connect_client();
	raw_client_t *talker = connect_client();
	raw_client_t *player = playing_client();
	// With the 60 s limit this is 58 s. The 4 s added later bring the idle peer to 62 s, past the
	// limit, but the talker to only 4 s since its packet.
	fake_now += socket_list_t::JOIN_TIMEOUT_MS - 2000;
	// A packet (of an id nobody knows) counts as a sign of life.
	ASSERT_TRUE(talker->send_bytes(wire_packet(10, 1, 200, std::string(4, 0))));
	ASSERT_TRUE(serve_until([&] { return log.contains("received unknown packet id 200"); }));
	fake_now += 4000;
	ASSERT_TRUE(serve_until([&] { idle->pump(); return idle->peer_closed(); }));
	EXPECT_TRUE(log.contains("no join within 60 s"));
	// Pumping first lets a close that is already waiting on the socket be noticed, so the check
	// does not pass on old information.
	for(raw_client_t *c : { talker, player }) {
		c->pump();
		EXPECT_FALSE(c->peer_closed());
	}
	// The talker's own time runs out later; a player's never does.
	fake_now += socket_list_t::JOIN_TIMEOUT_MS;
	ASSERT_TRUE(serve_until([&] { talker->pump(); return talker->peer_closed(); }));
	player->pump();
	EXPECT_FALSE(player->peer_closed());
}


TEST_F(LoopbackTest, NetworkSendAllOnTheServerFilesTheCommandAsSentByClientZero)
{
	network_send_all(new nwc_step_t(3, 1), false, PLAYER_UNOWNED);
	// The caller owns a command it fetches, so the unique_ptr deletes it at the end of the test.
	std::unique_ptr<network_command_t> own(network_get_received_command());
	ASSERT_TRUE(own);
	EXPECT_EQ(own->get_id(), NWC_STEP);
	EXPECT_EQ(socket_list_t::get_client_id(own->get_sender()), 0u);

	network_send_all(new nwc_step_t(3, 1), true, PLAYER_UNOWNED);
	// With only clients addressed, the server files no copy for itself, and an empty list of
	// received commands gives null.
	EXPECT_EQ(network_get_received_command(), nullptr);
}


TEST_F(LoopbackTest, ADirectSendFollowsWhatTheConnectionHasQueued)
{
	raw_client_t *a = playing_client();
	const int s = socket_list_t::get_client(entry_of(*a)).socket;
	network_send_all(new nwc_step_t(1, 1), true, PLAYER_UNOWNED);
	network_send_all(new nwc_step_t(2, 1), true, PLAYER_UNOWNED);
	nwc_step_t direct(3, 1);
	// Steps 1 and 2 are still queued at this point. The direct send has to let them out first, or
	// step 3 would overtake them.
	ASSERT_TRUE(direct.send(s));
	// The command keeps its packet and can go out a second time.
	ASSERT_TRUE(direct.send(s));
	std::vector<std::string> got;
	ASSERT_TRUE(serve_until([&] {
		for(auto &p : a->take_packets()) got.push_back(p);
		// Waiting for at least four lets a surplus packet through to the exact count below, which
		// then fails.
		return got.size() >= 4;
	}));
	nwc_step_t s1(1, 1), s2(2, 1), s3(3, 1);
	ASSERT_EQ(got.size(), 4u);
	EXPECT_EQ(got[0], wire_bytes(s1));
	EXPECT_EQ(got[1], wire_bytes(s2));
	EXPECT_EQ(got[2], wire_bytes(s3));
	EXPECT_EQ(got[3], wire_bytes(s3));
}


TEST_F(LoopbackTest, TheFirstListeningSocketOfAUserWithoutNicknameIsServer0)
{
	EXPECT_STREQ(socket_list_t::get_client(0).nickname.c_str(), env_t::nickname.c_str());
	// The name of entry 0 is set when the server starts, so the running one is shut down before
	// the nickname is emptied.
	network_core_shutdown();
	env_t::nickname = "";
	start_server("127.0.0.1");
	EXPECT_STREQ(socket_list_t::get_client(0).nickname.c_str(), "Server#0");
	// The generated name is also written back to the setting, not just to the entry.
	EXPECT_STREQ(env_t::nickname.c_str(), "Server#0");
	EXPECT_EQ(socket_list_t::get_client(0).state, socket_info_t::server);
}


TEST_F(LoopbackTest, APeerThatClosesInTheMiddleOfAPacketRemovesOnlyItself)
{
	// The peer closes while a packet is half in: only that client goes.
	raw_client_t *a = playing_client();
	raw_client_t *b = playing_client();
	const std::string bytes = company_request(1);
	// Nine bytes are the 6 byte header and 3 bytes of the payload, so the server knows the size
	// but cannot complete the packet.
	ASSERT_TRUE(a->send_bytes(bytes.substr(0, 9)));
	// Lets the server take in the first part before the close, so that it holds a half received
	// packet when the connection ends.
	serve_once(5);
	a->close();
	ASSERT_TRUE(serve_until([&] { return socket_list_t::get_playing_clients() == 1; }));
	EXPECT_LT(entry_of(*b), socket_list_t::get_count());
	EXPECT_TRUE(received.empty());
}
