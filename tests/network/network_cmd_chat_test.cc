// Nicknames, chat and company passwords between a real server in the test
// process and raw client connections of the test.

#include "network/network_cmd_chat.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelmesg.h"
#include "kelsys.h"
#include "kelworld.h"
#include "keltool.h"
#include "dataobj/environment.h"
#include "network/network.h"
#include "network/network_cmd_ingame.h"
#include "network/network_cmd.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"
#include "player/kelplay.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"

namespace {

const uint8 NO_HASH[20] = {};
// Twenty different bytes in rising order, so a copy that is shifted or cut short does not compare
// equal. The log test looks for the first few of them.
const uint8 HASH_A[20] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 };
const uint8 HASH_B[20] = { 9, 9, 9 };

// Fixture with one world and a server whose arriving commands are collected in received instead of
// being run at once. A test decides when they run, and can inspect or drop them before that. The
// clients are bare connections without a world, so what an instance would do with a command is
// tried out on the server's world.
class NetworkChatTest : public FakeClockLoopbackTest
{
protected:
	void SetUp() override
	{
		FakeClockLoopbackTest::SetUp();
		// A skip raised in the base SetUp returns from that function alone, so it must be checked
		// here before the world is built for a server that may not be running.
		if(IsSkipped()) {
			return;
		}
		world.get_settings().set_size(8, 8);
		world.init_tiles();
		karte_t::world = &world;
		// Creates companies 3 and 4 directly, without a client asking for them. The tests count on
		// both slots being filled, and on slots 6 and 9 being empty.
		for(uint8 nr : { (uint8)3, (uint8)4 }) {
			world.change_player_tool(karte_t::PLAYER_CMD_CREATE, nr, 1, true, true);
		}
		env_t::nickname = "Host";
		socket_list_t::get_client(0).nickname = "Host";
		// Entry 0 stands for the server's own player. Bit n of the mask opens company n, so 0x7FFF
		// opens companies 0 to 14.
		socket_list_t::get_client(0).player_unlocked = 0x7FFF;
	}
	void TearDown() override
	{
		// The global pointer must go before the fixture's world does, or it would be left dangling
		// for whatever runs next.
		karte_t::world = nullptr;
		FakeClockLoopbackTest::TearDown();
	}

	// A playing client with a nickname and unlocked companies.
	raw_client_t *player(const char *nickname, uint16 unlocked)
	{
		// Writes name and unlock mask straight into the server's entry, without a join or a
		// password exchange. The returned pointer is not the caller's to delete; the fixture keeps
		// its connections in clients.
		raw_client_t *c = playing_client();
		socket_info_t &e = socket_list_t::get_client(entry_of(*c));
		e.nickname = nickname;
		e.player_unlocked = unlocked;
		return c;
	}

	// Sends a command from a client and runs what the server received of
	// it, as the world's loop does.
	void deliver(raw_client_t *from, network_command_t &cmd)
	{
		// Emptied first so that the wait below ends on a command that arrived now and not on a
		// leftover. A failed assertion leaves just this helper, and the test goes on.
		received.clear();
		ASSERT_TRUE(from->send_bytes(wire_bytes(cmd)));
		ASSERT_TRUE(serve_until([&] { return !received.empty(); }));
		run_received();
	}
	void run_received()
	{
		std::vector<std::unique_ptr<network_command_t>> now;
		// The batch is swapped out because running a command can put new ones into received, which
		// would disturb a loop over that vector. Such new commands wait for the next run.
		now.swap(received);
		for(auto &nwc : now) {
			// A result of false means that the command has gone into the world's queue. The
			// pointer then has to be released, or the command would be deleted twice.
			if(!nwc->execute(&world)) {
				(void)nwc.release();   // the world's queue owns it
			}
		}
	}

	// What a client gets within a few frames, decoded.
	std::vector<std::unique_ptr<network_command_t>> inbox(raw_client_t *c, int frames = 20)
	{
		std::vector<std::unique_ptr<network_command_t>> got;
		// Runs through the full number of frames even when something has already arrived. An empty
		// result thus means that nothing came in 20 frames, and surplus packets are caught too.
		for(int i = 0; i < frames; i++) {
			serve_once(1);
			c->pump();
			for(const std::string &p : c->take_packets()) {
				// A packet that cannot be decoded becomes a null entry, so callers check the
				// pointer before using it.
				got.push_back(wire_decode(p));
			}
		}
		return got;
	}

	// The server's own notices that went to its queue.
	std::vector<std::string> queued_notices()
	{
		std::vector<std::string> texts;
		serve_once(0);
		for(auto &nwc : received) {
			if(nwc->get_id() == NWC_TOOL) {
				const nwc_tool_t &t = static_cast<const nwc_tool_t &>(*nwc);
				EXPECT_EQ(t.get_tool_id(), SIMPLE_TOOL | TOOL_ADD_MESSAGE);
				EXPECT_EQ(t.get_player_nr(), 255);
				EXPECT_TRUE(t.is_init());
				texts.push_back(t.get_default_param());
			}
		}
		// The notices are dropped without being run, so they do not reach the clients. Tests that
		// look into an inbox after this call see direct answers alone.
		received.clear();
		return texts;
	}

	// The newest message comes first: a welcome followed by a departure reads back as departure,
	// welcome.
	std::vector<std::string> news()
	{
		std::vector<std::string> texts;
		for(const message_t::node *n : world.get_message()->get_list()) {
			texts.push_back(n->msg);
		}
		return texts;
	}

	karte_t world;
};

} // namespace


TEST_F(NetworkChatTest, UnusableNicknamesBecomeClientNumbers)
{
	raw_client_t *a = player("Alice", 0);
	raw_client_t *b = connect_client();   // connected, not playing
	socket_list_t::get_client(entry_of(*b)).nickname = "Waiting";
	raw_client_t *c = connect_client();
	const uint32 id = entry_of(*c);
	(void)a;
	struct case_t { const char *name; bool kept; };
	const case_t cases[] = {
		{ "Admin", false },
		{ "Alice", false },     // a playing client has it
		{ "Host", false },      // the server's own player has it
		{ nullptr, false },
		{ "Waiting", true },    // only a connected client has it
		{ "alice", true },
		{ "Carol", true },
	};
	for(const case_t &k : cases) {
		nwc_nick_t nick(k.name);
		EXPECT_EQ(nick.make_unique(id), k.kept) << (k.name ? k.name : "(absent)");
		// A refused name is replaced by "Client#" and the entry's id, and the return value tells
		// which of the two happened. The comparison respects case, which is why "alice" is kept
		// beside "Alice".
		EXPECT_STREQ(nick.get_nickname(), k.kept ? k.name : ("Client#" + std::to_string(id)).c_str());
	}
}

TEST(PeerTextTest, ControlCharactersAreEscapedInLogsAndReplacedInNames)
{
	struct case_t { const char *what; const char *text; const char *logged; const char *name; };
	const case_t cases[] = {
		{ "plain text and UTF-8", "Ren\xC3\xA9 \xE2\x82\xAC", "Ren\xC3\xA9 \xE2\x82\xAC", "Ren\xC3\xA9 \xE2\x82\xAC" },
		{ "a forged line", "Evil\x1b[31m\r\nWarning: FAKE LOG LINE\x07",
			"Evil\\x1b[31m\\x0d\\x0aWarning: FAKE LOG LINE\\x07", "Evil?[31m??Warning: FAKE LOG LINE?" },
		{ "delete", "a\x7f", "a\\x7f", "a?" },
		{ "a backslash stays readable", "C:\\x41", "C:\\\\x41", "C:\\x41" },
		{ "a lone continuation byte", "a\x80" "b", "a\\x80b", "a?b" },
		{ "an overlong slash", "\xC0\xAF", "\\xc0\\xaf", "??" },
		{ "a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80", "???" },
		{ "cut short at the end", "ok\xE2\x82", "ok\\xe2\\x82", "ok??" },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(log_safe_text(c.text), c.logged);
		EXPECT_EQ(without_control_characters(c.text), c.name);
	}
	EXPECT_EQ(log_safe_text(nullptr), "(null)");
}

TEST_F(NetworkChatTest, PeerTextsCannotForgeLogLines)
{
	log_capture_t log;
	raw_client_t *a = player("Alice", 0x0002);
	const uint32 ia = entry_of(*a);
	raw_client_t *joiner = connect_client();

	// A join's name is mended before it is used (and then unique).
	nwc_nick_t join_name("Evil\x1b[31m\r\nWarning: FAKE LOG LINE\x07");
	EXPECT_TRUE(join_name.make_unique(entry_of(*joiner)));
	EXPECT_STREQ(join_name.get_nickname(), "Evil?[31m??Warning: FAKE LOG LINE?");

	// So is a new name.
	nwc_nick_t rename("Ren\named\x1b");
	// The literal holds a line feed: "Ren", \n, "amed" and the escape character. Both control
	// characters turn into question marks, giving "Ren?amed?".
	deliver(a, rename);
	EXPECT_STREQ(socket_list_t::get_client(ia).nickname, "Ren?amed?");
	EXPECT_EQ(queued_notices(), std::vector<std::string>{ "32768,Alice now known as Ren?amed?." });

	// Chat texts are shown as they are, but logged escaped.
	nwc_chat_t chat("hi\r\nWarning: FAKE LOG LINE", -1, "Alice", nullptr);
	deliver(a, chat);
	EXPECT_TRUE(log.contains("hi\\x0d\\x0aWarning: FAKE LOG LINE"));
	const std::string text = log.text();
	// The forged text may appear in the log, but not at the start of a line, where it would look
	// like an entry of its own.
	EXPECT_EQ(text.find("\nWarning: FAKE"), std::string::npos) << text;
	EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

TEST_F(NetworkChatTest, AClientThatLeftIsAnnouncedOnce)
{
	log_capture_t log;
	raw_client_t *a = player("Alice", 0x0002);
	raw_client_t *b = player("Bob", 0x0002);
	(void)b;
	// Taken while the connection is open, because the entry is looked up by its id after the
	// close.
	const uint32 ia = entry_of(*a);
	a->close();
	// The server learns of the close by serving the socket. Without this wait the announcement
	// could run before the entry is marked as left.
	ASSERT_TRUE(serve_until([&] { return socket_list_t::get_client(ia).state == socket_info_t::has_left; }));
	nwc_nick_t::announce_departures(&world);
	EXPECT_EQ(queued_notices(), std::vector<std::string>{ "32768,Alice has left." });
	EXPECT_TRUE(log.contains("__ChatLog__:\tdisconnect," + std::to_string(ia) + ",127.0.0.1,Alice"));
	// Told once; the entry keeps its id meanwhile.
	nwc_nick_t::announce_departures(&world);
	EXPECT_TRUE(queued_notices().empty());
	EXPECT_EQ(socket_list_t::get_client(ia).state, socket_info_t::has_left);
}

TEST_F(NetworkChatTest, AcceptedRenameTellsTheClientEveryoneAndTheRecords)
{
	log_capture_t log;
	raw_client_t *a = player("Alice", 0x0002);
	raw_client_t *b = player("Bob", 0x0002);
	const uint32 ia = entry_of(*a);
	// A snapshot of address and nickname under the old name, stored for two companies. A rename
	// has to find and change both records, as equality depends on the nickname too.
	connection_info_t alice(socket_list_t::get_client(ia));
	nwc_chg_player_t::add_company_active_client(3, alice);
	nwc_chg_player_t::add_company_active_client(4, alice);

	// The current name: nothing at all.
	nwc_nick_t same("Alice");
	deliver(a, same);
	EXPECT_TRUE(queued_notices().empty());
	EXPECT_TRUE(inbox(a).empty());
	EXPECT_FALSE(log.contains("namechange"));

	// A taken name is ignored and the client is not told.
	nwc_nick_t taken("Bob");
	deliver(a, taken);
	EXPECT_TRUE(queued_notices().empty());
	EXPECT_TRUE(inbox(a).empty());
	EXPECT_STREQ(socket_list_t::get_client(ia).nickname, "Alice");

	nwc_nick_t rename("Alicia");
	deliver(a, rename);
	EXPECT_STREQ(socket_list_t::get_client(ia).nickname, "Alicia");
	const std::vector<std::string> notices = queued_notices();
	ASSERT_EQ(notices.size(), 1u);
	EXPECT_EQ(notices[0], "32768,Alice now known as Alicia.");
	for(uint8 nr : { (uint8)3, (uint8)4 }) {
		const vector_tpl<connection_info_t> &active = nwc_chg_player_t::get_company_active_clients(nr);
		// Still one entry: the record is renamed in place, not joined by a second one.
		ASSERT_EQ(active.get_count(), 1u);
		EXPECT_STREQ(active[0].nickname, "Alicia");
	}
	EXPECT_TRUE(log.contains("__ChatLog__:\tnamechange," + std::to_string(ia) + ",127.0.0.1,Alice,Alicia"));
	auto got = inbox(a);
	ASSERT_EQ(got.size(), 1u);
	ASSERT_TRUE(got[0]);
	ASSERT_EQ(got[0]->get_id(), NWC_NICK);
	EXPECT_STREQ(static_cast<nwc_nick_t &>(*got[0]).get_nickname(), "Alicia");
	// Others learn of a rename through the notice, and queued_notices has already taken that out
	// of the queue. What is proved here is that the nickname command itself goes to the renamed
	// client alone.
	EXPECT_TRUE(inbox(b).empty());

	// The client adopts what its server told it.
	env_t::server = 0;
	// With env_t::server at 0 this process acts as a client, so the same execute takes the other
	// branch and stores the name as its own.
	got[0]->execute(&world);
	EXPECT_STREQ(env_t::nickname, "Alicia");
}

TEST_F(NetworkChatTest, NoticesGoThroughTheServersQueueToEveryPlayingConnection)
{
	log_capture_t log;
	raw_client_t *a = player("Alice", 0x0002);
	raw_client_t *b = player("Bob", 0x0002);
	const uint32 ia = entry_of(*a);
	nwc_nick_t::server_tools(&world, ia, nwc_nick_t::WHAT_JOINED, nullptr);
	nwc_nick_t::server_tools(&world, ia, nwc_nick_t::WHAT_LEFT, "Alice");
	// Neither the unknown kind 7 nor the id 99, which has no client, may produce a notice. That is
	// why two commands are expected below after four calls.
	nwc_nick_t::server_tools(&world, ia, 7, "Alice");
	nwc_nick_t::server_tools(&world, 99, nwc_nick_t::WHAT_JOINED, nullptr);
	EXPECT_TRUE(log.contains("__ChatLog__:\tconnect," + std::to_string(ia) + ",127.0.0.1,Alice"));
	EXPECT_TRUE(log.contains("__ChatLog__:\tdisconnect," + std::to_string(ia) + ",127.0.0.1,Alice"));

	// The server's queue approves them like any tool use and sends the
	// copies to every playing client.
	serve_once(0);
	ASSERT_EQ(received.size(), 2u);
	std::vector<std::string> params;
	for(auto &nwc : received) {
		params.push_back(static_cast<nwc_tool_t &>(*nwc).get_default_param());
	}
	EXPECT_EQ(params, (std::vector<std::string>{ "32768,Welcome, Alice!", "32768,Alice has left." }));
	// Running the queued commands is what approves them and sends the copies out. Before this the
	// clients have received nothing.
	run_received();
	for(raw_client_t *c : { a, b }) {
		auto got = inbox(c);
		ASSERT_EQ(got.size(), 2u);
		for(auto &nwc : got) {
			ASSERT_TRUE(nwc);
			ASSERT_EQ(nwc->get_id(), NWC_TOOL);
			// The queued command was an init; what the clients receive must be the exec form.
			EXPECT_TRUE(static_cast<nwc_tool_t &>(*nwc).is_exec());
		}
		// The notices are carried out for one client only, because the test has a single world and
		// doing it for both would list each notice twice.
		if(c == b) {
			// At its step each instance shows the notice in its news
			// list, without a company.
			for(auto &nwc : got) {
				static_cast<nwc_tool_t &>(*nwc).do_command(&world);
			}
			EXPECT_EQ(news(), (std::vector<std::string>{ "Alice has left.", "Welcome, Alice!" }));
			// This is the 32768 at the front of the notice's parameter, seen again as the message
			// type.
			EXPECT_EQ((uint32)world.get_message()->get_list().front()->type, 0x8000u);
		}
	}
}

TEST_F(NetworkChatTest, PublicChatReachesEveryClientAndIsShownOnceOnTheServer)
{
	// Slot 9 is empty: open to everyone, but without a name or colour.
	raw_client_t *a = player("Alice", 0x0002 | 0x0008 | 0x0200);
	raw_client_t *b = player("Bob", 0x0002);
	const uint32 ia = entry_of(*a);
	struct case_t { const char *what; sint8 nr; sint8 sent_as; const char *shown; const char *log_line; bool redirected; };
	// Alice has bits 1, 3 and 9, so company 4 is locked for her. A message for it, or one with
	// number -1, is sent under 15 and logged as an attempt. Number 40 lies beyond the slots and
	// passes unchanged. A company name is shown when the slot is unlocked and filled, as with 3
	// but not with 9.
	const case_t cases[] = {
		{ "no company", -1, 15, "Alice: hi", ",Alice,15,,hi", true },
		{ "a number above 14", 40, 40, "Alice: hi", ",Alice,40,,hi", false },
		{ "an unlocked company", 3, 3, "Alice <Company 3>: hi", ",Alice,3,Company 3,hi", false },
		{ "a locked company", 4, 15, "Alice: hi", ",Alice,15,,hi", true },
		{ "an empty slot", 9, 9, "Alice: hi", ",Alice,9,,hi", false },
	};
	world.get_player(3)->set_name("Company 3");
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		world.get_message()->clear();
		log_capture_t log;
		// The name the client writes is not the one the server shows.
		nwc_chat_t chat("hi", c.nr, "Mallory", nullptr);
		deliver(a, chat);
		// One line, under the nickname from the server's entry; the name "Mallory" written into
		// the packet is discarded.
		EXPECT_EQ(news(), std::vector<std::string>{ c.shown });
		EXPECT_EQ(log.contains("attempt to send message as locked company by client " + std::to_string(ia)), c.redirected);
		EXPECT_TRUE(log.contains("__ChatLog__:\tchat," + std::to_string(ia) + ",127.0.0.1,Alice,"));
		if(c.log_line) {
			EXPECT_TRUE(log.contains(c.log_line));
		}
		// Chat is sent to the clients directly and not as a tool command, so the server's own
		// queue stays empty.
		EXPECT_TRUE(queued_notices().empty());
		// The sender is included: it sees its own line when the server sends it back, already
		// carrying the corrected name and number.
		for(raw_client_t *to : { a, b }) {
			auto got = inbox(to);
			ASSERT_EQ(got.size(), 1u);
			ASSERT_TRUE(got[0]);
			ASSERT_EQ(got[0]->get_id(), NWC_CHAT);
			const nwc_chat_t &back = static_cast<const nwc_chat_t &>(*got[0]);
			EXPECT_STREQ(back.get_message(), "hi");
			EXPECT_EQ(back.get_player_nr(), c.sent_as);
			EXPECT_STREQ(back.get_clientname(), "Alice");
			EXPECT_EQ(back.get_destination(), nullptr);
		}
	}
}

TEST_F(NetworkChatTest, PrivateChatReachesOnlyItsAddressee)
{
	raw_client_t *a = player("Alice", 0x0002);
	raw_client_t *b = player("Bob", 0x0002);
	raw_client_t *c = player("Carol", 0x0002);
	const uint32 ia = entry_of(*a);
	struct case_t { const char *to; raw_client_t *reaches; const char *server_shows; };
	const case_t cases[] = {
		{ "Bob", b, nullptr },
		{ "Alice", nullptr, nullptr },    // oneself: nobody
		{ "Nobody", nullptr, nullptr },
		{ "Host", nullptr, "Alice --> Host: psst" },
	};
	for(const case_t &k : cases) {
		SCOPED_TRACE(k.to);
		world.get_message()->clear();
		log_capture_t log;
		nwc_chat_t chat("psst", -1, "Alice", k.to);
		deliver(a, chat);
		for(raw_client_t *to : { a, b, c }) {
			auto got = inbox(to);
			// The sender gets no copy of a private message, and a message to oneself or to an
			// unknown name reaches no client at all.
			ASSERT_EQ(got.size(), to == k.reaches ? 1u : 0u);
			if(!got.empty()) {
				ASSERT_TRUE(got[0]);
				const nwc_chat_t &back = static_cast<const nwc_chat_t &>(*got[0]);
				EXPECT_STREQ(back.get_destination(), k.to);
				EXPECT_STREQ(back.get_clientname(), "Alice");
				// The addressee shows it as a private line.
				env_t::server = 0;
				world.get_message()->clear();
				back.add_message(&world);
				// Back to the server role before the next frame is served, since the loop goes on
				// with the other clients and cases.
				env_t::server = port;
				EXPECT_EQ(news(), std::vector<std::string>{ "Alice --> Bob: psst" });
				EXPECT_EQ((uint32)world.get_message()->get_list().front()->type, 0x8005u);
				world.get_message()->clear();
			}
		}
		EXPECT_EQ(news(), k.server_shows ? std::vector<std::string>{ k.server_shows } : std::vector<std::string>{});
		// Logged in each of the four cases, even when nobody receives the message. The number is
		// 15 because the chat was sent with -1.
		EXPECT_TRUE(log.contains("__ChatLog__:\tprivate," + std::to_string(ia) + ",127.0.0.1,Alice,15,," + k.to + ",psst"));
	}
}

TEST_F(NetworkChatTest, ForgedAndMalformedChatPackets)
{
	log_capture_t log;
	raw_client_t *a = player("Alice", 0x0002);

	// No message: dropped, nothing sent or shown.
	nwc_chat_t empty(nullptr, -1, "Alice", nullptr);
	deliver(a, empty);
	EXPECT_TRUE(log.contains("null message"));
	EXPECT_TRUE(inbox(a).empty());
	EXPECT_TRUE(news().empty());
	// Absent texts of a line are written as "(null)".
	EXPECT_TRUE(log.contains("rdwr message=(null) plnr=-1 clientname=Alice destination=(null)"));

	// Cut short anywhere: refused by the factory, the peer stays.
	nwc_chat_t chat("hello", 3, "Alice", "Bob");
	const std::string bytes = wire_bytes(chat);
	// The first cut falls in the middle of the message's 16-bit length, later ones in its
	// characters and in the fields behind it. Steps of 3 vary the place of the cut within a field.
	for(size_t cut = packet_t::HEADER_SIZE + 5; cut < bytes.size(); cut += 3) {
		std::string shorter = bytes.substr(0, cut);
		const uint16 size = (uint16)cut;
		// The packet's first two bytes hold its size. They are adjusted to the cut, so the refusal
		// has to come from the missing content and not from a wrong size in the header.
		memcpy(&shorter[0], &size, 2);
		EXPECT_EQ(wire_decode(shorter), nullptr) << cut;
	}
	// A text length beyond the packet.
	std::string forged = bytes;
	// Low byte first, this makes the length 0x7FFF = 32767, far more than the packet holds.
	forged[packet_t::HEADER_SIZE + 4] = (char)0xFF;
	forged[packet_t::HEADER_SIZE + 5] = (char)0x7F;
	EXPECT_EQ(wire_decode(forged), nullptr);
	nwc_nick_t nick("Alicia");
	std::string nick_bytes = wire_bytes(nick);
	// Changing the low byte alone turns the length of "Alicia" from 6 into 255, which is already
	// too long.
	nick_bytes[packet_t::HEADER_SIZE + 4] = (char)0xFF;
	EXPECT_EQ(wire_decode(nick_bytes), nullptr);
}


// --- passwords ----------------------------------------------------------------------

namespace {

// Adds two views of an unlock mask: answers gives what a client was told, mask_of what the server
// has on record. The tests compare both, since either could be right without the other.
class NetworkPasswordTest : public NetworkChatTest
{
protected:
	// The unlock masks of the answers a client got.
	std::vector<uint16> answers(raw_client_t *c)
	{
		std::vector<uint16> masks;
		for(auto &nwc : inbox(c)) {
			EXPECT_TRUE(nwc);
			if(nwc && nwc->get_id() == NWC_AUTH_PLAYER) {
				const nwc_auth_player_t &a = static_cast<const nwc_auth_player_t &>(*nwc);
				// An answer names no company and must not carry a hash back; its content is the
				// mask.
				EXPECT_EQ(a.get_player_nr(), 255);
				EXPECT_EQ(memcmp(a.get_hash(), NO_HASH, 20), 0);
				masks.push_back(a.get_unlock());
			}
		}
		return masks;
	}
	uint16 mask_of(raw_client_t *c) { return socket_list_t::get_client(entry_of(*c)).player_unlocked; }

	// The server's approved copy of a company change as the entry's
	// connection delivers it, or null.
	std::unique_ptr<network_broadcast_world_command_t> approved_change(const socket_info_t &from, uint8 cmd, uint8 nr, uint16 param, bool scripted)
	{
		// Builds the request as a client would, turns it into bytes and reads it back on the
		// socket of the given entry, so that the approval finds the sender's rights through the
		// connection. clone gives null when the server refuses.
		nwc_chg_player_t request(0, world.get_map_counter(), cmd, nr, param, scripted);
		request.prepare_to_send();
		packet_t *in = new packet_t(from.socket);
		in->set_received(request.get_packet()->get_data(), request.get_packet()->get_size());
		std::unique_ptr<network_command_t> got(network_command_t::read_from_packet(in));
		EXPECT_TRUE(got);
		return std::unique_ptr<network_broadcast_world_command_t>(got ? static_cast<nwc_chg_player_t &>(*got).clone(&world) : nullptr);
	}
};

} // namespace


TEST_F(NetworkPasswordTest, SettingAPasswordLocksOthersAndAnEmptyOneUnlocksEveryone)
{
	log_capture_t log;
	raw_client_t *setter = player("Alice", 0x0008);
	raw_client_t *other = player("Bob", 0x0008 | 0x0010);
	raw_client_t *without = player("Carol", 0x0010);

	nwc_auth_player_t set(3, HASH_A);
	deliver(setter, set);
	EXPECT_EQ(memcmp(world.get_player(3)->get_password_hash(), HASH_A, 20), 0);
	EXPECT_EQ(mask_of(setter), 0x0008);
	// Bob had 0x0018 and loses bit 3, which leaves 0x0010. Alice, who set the password, keeps her
	// access.
	EXPECT_EQ(mask_of(other), 0x0010);
	EXPECT_EQ(answers(setter), std::vector<uint16>{ 0x0008 });
	EXPECT_EQ(answers(other), std::vector<uint16>{ 0x0010 });
	// Carol had no access to company 3, so nothing changes for her and she is not told.
	EXPECT_TRUE(answers(without).empty());
	// The server's own player loses it too, through its own queue.
	EXPECT_EQ(socket_list_t::get_client(0).player_unlocked & 0x0008, 0);
	serve_once(0);
	// The entry's bit is gone at once, but the locked flag of the company object changes when this
	// queued command runs.
	ASSERT_EQ(received.size(), 1u);
	run_received();
	EXPECT_TRUE(world.get_player(3)->is_locked());

	nwc_auth_player_t clear(3, NO_HASH);
	deliver(setter, clear);
	// Bit 3 returns to Bob and is new for Carol: 0x0010 | 0x0008 = 0x0018 for both.
	EXPECT_EQ(mask_of(other), 0x0018);
	EXPECT_EQ(mask_of(without), 0x0018);
	EXPECT_EQ(answers(other), std::vector<uint16>{ 0x0018 });
	EXPECT_EQ(answers(without), std::vector<uint16>{ 0x0018 });
	EXPECT_EQ(answers(setter), std::vector<uint16>{ 0x0008 });
	// A hash never reaches the log, in either form.
	const std::string text = log.text();
	// Two searches for the start of HASH_A: as hexadecimal digits, then as raw bytes.
	EXPECT_EQ(text.find("0102030405"), std::string::npos);
	EXPECT_EQ(text.find("\x01\x02\x03\x04"), std::string::npos);
}

TEST_F(NetworkPasswordTest, UnlockingNeedsTheHashOrAProtectedPublicCompany)
{
	log_capture_t log;
	world.get_player(4)->set_password_hash(HASH_A);
	raw_client_t *a = player("Alice", 0x0002);
	struct case_t { const char *what; const uint8 *public_hash; const uint8 *hash; bool unlocked; };
	// Alice has company 1, the public one, unlocked throughout. That right opens company 4 only
	// while company 1 has a password itself; otherwise she must send the matching hash.
	const case_t cases[] = {
		{ "the company's own hash", NO_HASH, HASH_A, true },
		{ "a wrong hash", NO_HASH, HASH_B, false },
		{ "the open public company is no key", NO_HASH, NO_HASH, false },
		{ "the protected public company is one", HASH_B, NO_HASH, true },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		// Clears the waiting time left by the wrong hash of an earlier case, which would keep the
		// next request from being tried.
		nwc_auth_player_t::reset_backoff();
		uint8 public_hash[20];
		memcpy(public_hash, c.public_hash, 20);
		world.get_player(1)->set_password_hash(public_hash);
		// Takes back what an earlier case unlocked, so that each case starts from bit 1 alone.
		socket_list_t::get_client(entry_of(*a)).player_unlocked = 0x0002;
		uint8 hash[20];
		memcpy(hash, c.hash, 20);
		nwc_auth_player_t request(4, hash);
		deliver(a, request);
		EXPECT_EQ(mask_of(a), c.unlocked ? 0x0012 : 0x0002);
		// A wrong hash still gets its answer, after the wait.
		fake_now += 60000;
		EXPECT_EQ(answers(a), std::vector<uint16>{ mask_of(a) });
	}
	world.get_player(1)->set_password_hash(NO_HASH);
	nwc_auth_player_t::init_player_lock_server(&world);
	EXPECT_TRUE(log.contains("the public company has no password while company 4 has one"));
}

TEST_F(NetworkPasswordTest, RepeatedWrongHashesAreAnsweredEverLater)
{
	world.get_player(4)->set_password_hash(HASH_A);
	raw_client_t *a = player("Alice", 0);
	const uint32 ia = entry_of(*a);
	uint32 last = 0;
	for(int attempt = 0; attempt < 4; attempt++) {
		SCOPED_TRACE(attempt);
		nwc_auth_player_t wrong(4, HASH_B);
		deliver(a, wrong);
		const uint32 delay = nwc_auth_player_t::get_answer_delay(ia);
		// The first wait must be above 0, and each further wrong hash has to lengthen it.
		EXPECT_GT(delay, last);
		last = delay;
		// Nothing before the wait is over, and a guess meanwhile is not
		// even tried.
		fake_now += delay - 1;
		// Sent one tick before the wait ends. Even the correct hash is not tried then, so the mask
		// stays 0 and nobody can guess faster by ignoring the wait.
		nwc_auth_player_t right(4, HASH_A);
		deliver(a, right);
		EXPECT_TRUE(answers(a).empty());
		EXPECT_EQ(mask_of(a), 0);
		fake_now += 1;
		// A single answer, belonging to the wrong hash. The right one sent in between gets none.
		EXPECT_EQ(answers(a), std::vector<uint16>{ 0 });
	}
	// A new connection from the same address starts where the old one was.
	clients.clear();
	raw_client_t *again = player("Alice", 0);
	nwc_auth_player_t wrong(4, HASH_B);
	deliver(again, wrong);
	EXPECT_GT(nwc_auth_player_t::get_answer_delay(entry_of(*again)), last);
}

TEST_F(NetworkPasswordTest, AdministratorSetsAPasswordWithoutTheCompany)
{
	raw_client_t *admin = connect_client();
	socket_list_t::change_state(entry_of(*admin), socket_info_t::admin);
	raw_client_t *b = player("Bob", 0x0010);
	nwc_auth_player_t set(4, HASH_A);
	deliver(admin, set);
	EXPECT_EQ(memcmp(world.get_player(4)->get_password_hash(), HASH_A, 20), 0);
	// Setting a password as administrator locks out everybody who had the company open, as no
	// playing client is the one who set it.
	EXPECT_EQ(mask_of(b), 0);
	// An empty slot has nothing to set; the answer still comes.
	nwc_auth_player_t empty_slot(9, HASH_A);
	deliver(admin, empty_slot);
	EXPECT_FALSE(world.get_player(9));
	// One answer for each request, including the one for the empty slot.
	EXPECT_EQ(answers(admin).size(), 2u);
}

TEST_F(NetworkPasswordTest, AnswersSetTheLockedFlagsOfEveryInstance)
{
	// On a client.
	env_t::server = 0;
	// Puts company 3 into the state of a client waiting for its unlock, so that the answer has a
	// pending flag to clear.
	world.get_player(3)->unlock(false, true);
	nwc_auth_player_t answer(0x0008);
	std::unique_ptr<network_command_t> back(wire_decode(wire_bytes(answer)));
	ASSERT_TRUE(back);
	back->execute(&world);
	// The mask 0x0008 is the complete state and not an addition: companies 0 and 4, whose bits are
	// missing, become locked by the same answer.
	EXPECT_TRUE(world.get_player(0)->is_locked());
	EXPECT_FALSE(world.get_player(3)->is_locked());
	EXPECT_FALSE(world.get_player(3)->is_unlock_pending());
	EXPECT_TRUE(world.get_player(4)->is_locked());
}

TEST_F(NetworkPasswordTest, CompanyRemovalNeedsARight)
{
	log_capture_t log;
	raw_client_t *a = player("Alice", 0x0008);
	const uint32 ia = entry_of(*a);
	struct case_t { const char *what; const uint8 *hash; uint16 unlocked; uint8 state; bool approved; };
	// The company's own bit (0x0010) or the administrator state is enough in both situations. The
	// public right (0x0002) is enough only as long as company 4 has no password.
	const case_t cases[] = {
		{ "without any right", NO_HASH, 0x0000, socket_info_t::playing, false },
		{ "another company unlocked", NO_HASH, 0x0008, socket_info_t::playing, false },
		{ "the company unlocked", NO_HASH, 0x0010, socket_info_t::playing, true },
		{ "the public company unlocked", NO_HASH, 0x0002, socket_info_t::playing, true },
		{ "an administrator", NO_HASH, 0x0000, socket_info_t::admin, true },
		// Another player's password.
		{ "the public right, a protected company", HASH_A, 0x0002, socket_info_t::playing, false },
		{ "the protected company unlocked", HASH_A, 0x0012, socket_info_t::playing, true },
		{ "an administrator, a protected company", HASH_A, 0x0000, socket_info_t::admin, true },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		uint8 hash[20];
		memcpy(hash, c.hash, 20);
		world.get_player(4)->set_password_hash(hash);
		socket_info_t &e = socket_list_t::get_client(ia);
		// State and mask are written into one entry directly, so a single connection can play all
		// the roles of the table.
		e.state = c.state;
		e.player_unlocked = c.unlocked;
		// A script flag from a client counts for nothing.
		EXPECT_EQ(approved_change(e, karte_t::PLAYER_CMD_REMOVE, 4, 0, true) != nullptr, c.approved);
	}
	EXPECT_TRUE(log.contains("client " + std::to_string(ia) + " may not remove company 4, which a password protects"));
}

TEST_F(NetworkPasswordTest, ARawPeerCannotRemoveAProtectedCompany)
{
	log_capture_t log;
	world.get_player(4)->set_password_hash(HASH_A);
	raw_client_t *mallory = player("Mallory", 0x0002);
	raw_client_t *owner = player("Owner", 0x0010);
	nwc_chg_player_t removal(world.get_sync_steps() + 5, world.get_map_counter(), karte_t::PLAYER_CMD_REMOVE, 4, 0, false);
	deliver(mallory, removal);
	EXPECT_TRUE(log.contains("may not remove company 4, which a password protects"));
	// Nothing was approved: no client hears of it, the company stays.
	serve_until([] { return false; }, 200);
	for(raw_client_t *c : { mallory, owner }) {
		c->pump();
		for(const std::string &packet : c->take_packets()) {
			// Looking at the owner as well as the sender shows that the refused removal was not
			// passed on to anybody.
			EXPECT_NE(wire_id(packet), NWC_CHG_PLAYER);
		}
	}
	ASSERT_TRUE(world.get_player(4));
	EXPECT_EQ(memcmp(world.get_player(4)->get_password_hash(), HASH_A, 20), 0);
}

TEST_F(NetworkPasswordTest, CreatorAndActiveClientsAreRecordedAndForgotten)
{
	raw_client_t *a = player("Alice", 0x0002);
	const uint32 ia = entry_of(*a);
	socket_info_t &e = socket_list_t::get_client(ia);
	std::unique_ptr<network_broadcast_world_command_t> copy(approved_change(e, karte_t::PLAYER_CMD_CREATE, 6, 1, false));
	ASSERT_TRUE(copy);
	// Approval alone records no creator; that happens when the command is carried out. An approved
	// copy that is never run leaves no trace.
	EXPECT_EQ(nwc_chg_player_t::get_company_creator(6), nullptr);
	copy->do_command(&world);
	ASSERT_TRUE(world.get_player(6));
	const connection_info_t *creator = nwc_chg_player_t::get_company_creator(6);
	ASSERT_TRUE(creator);
	EXPECT_STREQ(creator->nickname, "Alice");
	// The new company is open to every client.
	EXPECT_TRUE(e.is_player_unlocked(6));

	nwc_chg_player_t::add_company_active_client(6, connection_info_t(e));
	nwc_chg_player_t::add_company_active_client(6, connection_info_t(e));
	// Adding the same address and nickname twice leaves one record.
	EXPECT_EQ(nwc_chg_player_t::get_company_active_clients(6).get_count(), 1u);
	// Removing the company must also clear its creator and its active clients, or the next company
	// in slot 6 would inherit them.
	world.remove_player(6);
	EXPECT_EQ(nwc_chg_player_t::get_company_creator(6), nullptr);
	EXPECT_EQ(nwc_chg_player_t::get_company_active_clients(6).get_count(), 0u);
}
