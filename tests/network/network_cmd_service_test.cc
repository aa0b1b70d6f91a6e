// Remote administration against a real server of the network layer on
// loopback: the login, what an administrator may do, and what a
// connection that has not logged in may not.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelmesg.h"
#include "kelsys.h"
#include "kelworld.h"
#include "dataobj/environment.h"
#include "network/gameinfo.h"
#include "network/network.h"
#include "network/network_cmd_chat.h"
#include "network/network_cmd_ingame.h"
#include "network/network_cmd_service.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"
#include "player/kelplay.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"

namespace {

// Runs administration requests end to end. A raw client writes a command to the loopback socket,
// the server loop decodes it into received, deliver() executes it on the fixture's world, and
// answers() collects what comes back. The clock is fake_now, so login delays pass without real
// waiting.
class AdminServiceTest : public FakeClockLoopbackTest
{
protected:
	void SetUp() override
	{
		FakeClockLoopbackTest::SetUp();
		// The base SetUp() may skip the test, but that only returns from the base function, so the
		// rest has to be left out here.
		if(IsSkipped()) {
			return;
		}
		// The password is global state shared with other tests, so TearDown() puts it back.
		saved_pw = env_t::server_admin_pw;
		env_t::server_admin_pw = "s3cret";
		world.get_settings().set_size(8, 8);
		world.init_tiles();
		karte_t::world = &world;
		// Company 3 has to exist because the company requests in the tests below name it.
		world.change_player_tool(karte_t::PLAYER_CMD_CREATE, 3, 1, true, true);
	}
	void TearDown() override
	{
		karte_t::world = nullptr;
		env_t::server_admin_pw = saved_pw;
		FakeClockLoopbackTest::TearDown();
	}

	// Sends a request and runs what the server received, as its loop does.
	void deliver(raw_client_t *from, uint32 service, uint32 number = 0, const char *text = nullptr)
	{
		nwc_service_t cmd(service, number, text);
		// Leftovers are dropped first; otherwise serve_until() would be satisfied by an old
		// command before this one has arrived.
		received.clear();
		ASSERT_TRUE(from->send_bytes(wire_bytes(cmd)));
		ASSERT_TRUE(serve_until([&] { return !received.empty(); }));
		std::vector<std::unique_ptr<network_command_t>> now;
		// The batch moves to a local vector, so received is empty and free to change while the
		// commands execute.
		now.swap(received);
		for(auto &nwc : now) {
			// execute() returns false when something else, such as the world's command queue, has
			// taken the command over. It must then be released here, or it would be deleted twice.
			if(!nwc->execute(&world)) {
				(void)nwc.release();
			}
		}
	}

	// The service answers a client gets within a few frames.
	std::vector<std::unique_ptr<nwc_service_t>> answers(raw_client_t *c, int frames = 20)
	{
		std::vector<std::unique_ptr<nwc_service_t>> got;
		// All frames are run even after an answer has arrived, so a caller that expects exactly
		// one answer also notices a surplus one. The price is that packets of other kinds received
		// meanwhile are discarded.
		for(int i = 0; i < frames; i++) {
			serve_once(1);
			c->pump();
			for(const std::string &p : c->take_packets()) {
				std::unique_ptr<network_command_t> nwc = wire_decode(p);
				if(nwc && nwc->get_id() == NWC_SERVICE) {
					got.emplace_back(static_cast<nwc_service_t *>(nwc.release()));
				}
			}
		}
		return got;
	}

	// A connection logged in for administration.
	raw_client_t *admin()
	{
		raw_client_t *a = connect_client();
		deliver(a, nwc_service_t::SRV_LOGIN, 0, "s3cret");
		// EXPECT is used because the ASSERT macros need a function returning void. The login's own
		// answer is then drained, so that a test's first answers() call sees only replies to its
		// own requests.
		EXPECT_EQ(socket_list_t::get_client(entry_of(*a)).state, socket_info_t::admin);
		(void)answers(a);
		return a;
	}

	karte_t world;
	plainstring saved_pw;
};

} // namespace


// The right password is answered at once with the client's own entry number; a wrong one gets
// number 0, and only after the clock has moved on. A prefix, a longer text and different case all
// count as wrong.
TEST_F(AdminServiceTest, LoginsAreAnsweredWithTheClientIdOrZeroLater)
{
	const struct { const char *password, *given; bool ok; } cases[] = {
		{ "", "", false },
		{ "", "anything", false },
		{ "s3cret", nullptr, false },
		{ "s3cret", "s3cre", false },
		{ "s3cret", "s3cret!", false },
		{ "s3cret", "S3CRET", false },
		{ "s3cret", "s3cret", true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.password) + " / " + (c.given ? c.given : "(none)"));
		// Every row logs in from the same loopback address, so without the reset the failures of
		// earlier rows would lengthen the wait of this one.
		nwc_service_t::reset_backoff();
		env_t::server_admin_pw = c.password;
		raw_client_t *a = connect_client();
		const uint32 id = entry_of(*a);
		log_capture_t log;
		deliver(a, nwc_service_t::SRV_LOGIN, 0, c.given);
		if(c.ok) {
			auto got = answers(a);
			ASSERT_EQ(got.size(), 1u);
			EXPECT_EQ(got[0]->get_service(), (uint32)nwc_service_t::SRV_LOGIN);
			EXPECT_EQ(got[0]->get_number(), id);
			EXPECT_EQ(socket_list_t::get_client(id).state, socket_info_t::admin);
			continue;
		}
		EXPECT_TRUE(log.contains("failed administration login from client")) << log.text();
		EXPECT_TRUE(log.contains("127.0.0.1"));
		// The configured password must not appear in the log. A row without one searches for \x01
		// instead, since an empty text is part of any string.
		EXPECT_FALSE(log.contains(c.password[0] ? c.password : "\x01"));
		EXPECT_TRUE(answers(a, 5).empty()) << "a wrong login is answered only later";
		// This jump has to exceed the delay after a first failure, which holds because the backoff
		// was reset for this row.
		fake_now += 40000;
		auto got = answers(a);
		ASSERT_EQ(got.size(), 1u);
		EXPECT_EQ(got[0]->get_number(), 0u);
		EXPECT_NE(socket_list_t::get_client(id).state, socket_info_t::admin);
	}
}


TEST_F(AdminServiceTest, WrongLoginsFromOneAddressWaitEverLonger)
{
	raw_client_t *a = connect_client();
	std::vector<uint32> waits;
	for(int round = 0; round < 4; round++) {
		deliver(a, nwc_service_t::SRV_LOGIN, 0, "guess");
		// A second guess during the wait is not even looked at.
		deliver(a, nwc_service_t::SRV_LOGIN, 0, "s3cret");
		uint32 waited = 0;
		// The wait is measured in steps of 50: an answer found by the fourth poll gives 150. The
		// cap of 64000 ends the loop if no answer comes, and two capped rounds would be equal and
		// fail the strict comparison below.
		while(answers(a, 2).empty() && waited < 64000) {
			fake_now += 50;
			waited += 50;
		}
		waits.push_back(waited);
	}
	// The right password was sent in every round, but always during a wait, so it must not have
	// logged the client in.
	EXPECT_NE(socket_list_t::get_client(entry_of(*a)).state, socket_info_t::admin);
	for(size_t i = 1; i < waits.size(); i++) {
		EXPECT_GT(waits[i], waits[i - 1]);
	}
}


TEST_F(AdminServiceTest, WithoutALoginNothingButTheLoginIsServed)
{
	raw_client_t *p = playing_client();
	raw_client_t *a = connect_client();
	blacklist.append(net_address_t("10.0.0.1"));
	const uint32 clients_before = socket_list_t::get_playing_clients();
	const struct { uint32 service, number; const char *text; } cases[] = {
		{ nwc_service_t::SRV_GET_CLIENT_LIST, 0, nullptr },
		{ nwc_service_t::SRV_KICK_CLIENT, entry_of(*p), nullptr },
		{ nwc_service_t::SRV_BAN_CLIENT, entry_of(*p), nullptr },
		{ nwc_service_t::SRV_GET_BLACK_LIST, 0, nullptr },
		{ nwc_service_t::SRV_BAN_IP, 0, "192.168.1.1" },
		{ nwc_service_t::SRV_UNBAN_IP, 0, "10.0.0.1" },
		{ nwc_service_t::SRV_ADMIN_MSG, 0, "hello" },
		{ nwc_service_t::SRV_SHUTDOWN, 0, nullptr },
		{ nwc_service_t::SRV_FORCE_SYNC, 0, nullptr },
		{ nwc_service_t::SRV_GET_COMPANY_LIST, 0, nullptr },
		{ nwc_service_t::SRV_GET_COMPANY_INFO, 3, nullptr },
		{ nwc_service_t::SRV_UNLOCK_COMPANY, 3, nullptr },
		{ nwc_service_t::SRV_REMOVE_COMPANY, 3, nullptr },
		{ 15, 0, nullptr },
		{ 0xFFFFFFFFu, 0, nullptr },
	};
	const uint8 hash[20] = { 7 };
	// With a password set, an obeyed unlock request would show as an empty hash at the end.
	world.get_player(3)->set_password_hash(hash);
	env_t::quit_kelvadore = false;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.service);
		deliver(a, c.service, c.number, c.text);
		// Not even a refusal is sent. The side effects are checked once after the loop, as each
		// would still be visible then.
		EXPECT_TRUE(answers(a, 3).empty());
	}
	EXPECT_EQ(socket_list_t::get_playing_clients(), clients_before);
	EXPECT_FALSE(p->peer_closed());
	ASSERT_EQ(blacklist.get_count(), 1u);
	EXPECT_STREQ(blacklist[0].get_str(), "10.0.0.1");
	EXPECT_FALSE(env_t::quit_kelvadore);
	ASSERT_NE(world.get_player(3), nullptr);
	EXPECT_FALSE(pwd_hash_t(world.get_player(3)->get_password_hash()).empty());
}


// The steps build on each other: the clients and blacklist left by one step are what the next one
// expects.
TEST_F(AdminServiceTest, ListsKicksAndBans)
{
	raw_client_t *a = admin();
	raw_client_t *p1 = playing_client();
	raw_client_t *p2 = playing_client();
	raw_client_t *p3 = playing_client();

	deliver(a, nwc_service_t::SRV_GET_CLIENT_LIST);
	auto got = answers(a);
	ASSERT_EQ(got.size(), 1u);
	ASSERT_NE(got[0]->get_client_list(), nullptr);
	// The list covers all socket entries, not just players, so the playing ones are counted
	// separately.
	EXPECT_EQ(got[0]->get_client_list()->get_count(), socket_list_t::get_count());
	uint32 playing = 0;
	for(const socket_info_t *e : *got[0]->get_client_list()) {
		playing += e->state == socket_info_t::playing;
	}
	EXPECT_EQ(playing, 3u);

	// Numbers that name no entry are ignored.
	for(uint32 bad : { 1000u, 0xFFFFFFFFu }) {
		deliver(a, nwc_service_t::SRV_KICK_CLIENT, bad);
		deliver(a, nwc_service_t::SRV_BAN_CLIENT, bad);
	}
	EXPECT_EQ(socket_list_t::get_playing_clients(), 3u);
	EXPECT_EQ(blacklist.get_count(), 0u);

	deliver(a, nwc_service_t::SRV_KICK_CLIENT, entry_of(*p1));
	// The server has to run on before the client can see its connection closed.
	EXPECT_TRUE(serve_until([&] { return p1->peer_closed(); }));
	EXPECT_EQ(socket_list_t::get_playing_clients(), 2u);
	EXPECT_EQ(blacklist.get_count(), 0u);

	// Every client of the banned address goes; the administrator stays.
	deliver(a, nwc_service_t::SRV_BAN_CLIENT, entry_of(*p2));
	EXPECT_TRUE(serve_until([&] { return p2->peer_closed() && p3->peer_closed(); }));
	EXPECT_EQ(socket_list_t::get_playing_clients(), 0u);
	EXPECT_FALSE(a->peer_closed());
	ASSERT_EQ(blacklist.get_count(), 1u);
	EXPECT_EQ(blacklist[0].get_ip(), 0x7F000001u);
	EXPECT_EQ(blacklist[0].get_mask(), 0xFFFFFFFFu);

	deliver(a, nwc_service_t::SRV_BAN_IP, 0, "10.1");
	deliver(a, nwc_service_t::SRV_BAN_IP, 0, "garbage");
	deliver(a, nwc_service_t::SRV_BAN_IP, 0, nullptr);
	deliver(a, nwc_service_t::SRV_GET_BLACK_LIST);
	got = answers(a);
	// No answers were read since the client list, so a single one here also shows that the kicks
	// and bans in between sent no reply.
	ASSERT_EQ(got.size(), 1u);
	ASSERT_NE(got[0]->get_ban_list(), nullptr);
	ASSERT_EQ(got[0]->get_ban_list()->get_count(), 2u);
	// Two octets make a network: "10.1" becomes 0x0A010000 with mask 0xFFFF0000. The unreadable
	// and the missing address add nothing, which leaves two entries.
	EXPECT_EQ((*got[0]->get_ban_list())[1].get_ip(), 0x0A010000u);
	EXPECT_EQ((*got[0]->get_ban_list())[1].get_mask(), 0xFFFF0000u);

	// Lifting needs the same mask; the order of the rest stays.
	deliver(a, nwc_service_t::SRV_UNBAN_IP, 0, "10.1.0.0");
	EXPECT_EQ(blacklist.get_count(), 2u);
	deliver(a, nwc_service_t::SRV_UNBAN_IP, 0, "127.0.0.1");
	ASSERT_EQ(blacklist.get_count(), 1u);
	EXPECT_EQ(blacklist[0].get_ip(), 0x0A010000u);
}


TEST_F(AdminServiceTest, CompanyTextsShortenLongPlayedByLists)
{
	world.change_player_tool(karte_t::PLAYER_CMD_CREATE, 4, 1, true, true);
	// The records outlive a single test, so they are emptied before use and again at the end.
	nwc_chg_player_t::reset_company_records();
	for(int i = 0; i < 6; i++) {
		connection_info_t info;
		info.nickname = ("six" + std::to_string(i)).c_str();
		info.address = net_address_t(0x0A000001u + (uint32)i, 0xFFFFFFFFu);
		nwc_chg_player_t::add_company_active_client(3, info);
		if(i < 5) {
			info.nickname = ("five" + std::to_string(i)).c_str();
			nwc_chg_player_t::add_company_active_client(4, info);
		}
	}
	// Number 20 yields the text of all companies, where six players shrink to four and a count,
	// while five are still listed in full. Asking for company 3 alone lists all six.
	const std::string all = nwc_service_t::company_text(&world, 20);
	const std::string c3 = std::string("Company #3: ") + world.get_player(3)->get_name() + "\n    Password: NOT set\n"
		"    played by six0 at 10.0.0.1\n    played by six1 at 10.0.0.2\n    played by six2 at 10.0.0.3\n"
		"    played by six3 at 10.0.0.4\n    .. and 2 more.\n";
	EXPECT_NE(all.find(c3), std::string::npos) << all;
	EXPECT_NE(all.find("    played by five4 at 10.0.0.5\n"), std::string::npos) << all;
	const std::string one = nwc_service_t::company_text(&world, 3);
	EXPECT_EQ(one.find("Company #4"), std::string::npos);
	EXPECT_NE(one.find("    played by six5 at 10.0.0.6\n"), std::string::npos) << one;

	// A text that would not fit one packet is cut.
	for(int i = 0; i < 80; i++) {
		connection_info_t info;
		// The 80 names have 121 or 122 characters, 9750 together, which is more than the 8192
		// bytes a packet can hold.
		info.nickname = (std::string(120, 'n') + std::to_string(i)).c_str();
		nwc_chg_player_t::add_company_active_client(3, info);
	}
	raw_client_t *a = admin();
	deliver(a, nwc_service_t::SRV_GET_COMPANY_INFO, 3);
	auto got = answers(a);
	ASSERT_EQ(got.size(), 1u);
	EXPECT_EQ(got[0]->get_service(), (uint32)nwc_service_t::SRV_GET_COMPANY_INFO);
	EXPECT_EQ(strlen(got[0]->get_text()), (size_t)nwc_service_t::MAX_COMPANY_TEXT);
	nwc_chg_player_t::reset_company_records();
}


TEST_F(AdminServiceTest, AdminMessagesReachEveryPlayerAndAreShownOnce)
{
	raw_client_t *a = admin();
	raw_client_t *p = playing_client();
	deliver(a, nwc_service_t::SRV_ADMIN_MSG, 0, "server restarts soon");
	std::vector<std::string> chats;
	ASSERT_TRUE(serve_until([&] {
		for(const std::string &bytes : p->take_packets()) {
			std::unique_ptr<network_command_t> nwc = wire_decode(bytes);
			if(nwc && nwc->get_id() == NWC_CHAT) {
				const nwc_chat_t &chat = static_cast<const nwc_chat_t &>(*nwc);
				chats.push_back(std::string(chat.get_clientname()) + "|" + chat.get_message() + "|" + std::to_string(chat.get_player_nr()));
			}
		}
		return !chats.empty();
	}));
	// Comparing the whole vector also catches a duplicate in the same batch. The message is sent
	// in the name of player 1.
	EXPECT_EQ(chats, std::vector<std::string>{ "Admin|server restarts soon|1" });
	const std::string shown = std::string("Admin <") + world.get_player(1)->get_name() + ">: server restarts soon";
	int count = 0;
	for(const message_t::node *n : world.get_message()->get_list()) {
		// The server both sends the message and shows it itself, so its own list must hold the
		// line once, not twice.
		count += shown == n->msg;
	}
	EXPECT_EQ(count, 1);
	EXPECT_TRUE(answers(a, 3).empty()) << "administrators receive no chat";
}


TEST_F(AdminServiceTest, ForcedSyncOnAPausedServerWithPlayersDoesNothing)
{
	raw_client_t *a = admin();
	raw_client_t *p = playing_client();
	world.set_pause(true);
	const uint32 counter = world.get_map_counter();
	deliver(a, nwc_service_t::SRV_FORCE_SYNC);
	// Ten frames give a wrongly sent sync time to reach the player before the packets are
	// examined.
	for(int i = 0; i < 10; i++) {
		serve_once(1);
		p->pump();
	}
	for(const std::string &bytes : p->take_packets()) {
		EXPECT_NE(wire_id(bytes), NWC_SYNC);
	}
	// A sync hands out a new map counter, so an unchanged one shows that none was started on the
	// server either.
	EXPECT_EQ(world.get_map_counter(), counter);
}
