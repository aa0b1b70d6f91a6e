// Joining a running game: the join and summary exchanges against a real
// server in the test process and against scripted servers in a child
// process, the file transfer, the remembered map counters, and the server's
// check of the tool uses clients ask for.

#include "network/network_cmd_join.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelversion.h"
#include "kelworld.h"
#include "keltool.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "ifc/script_results.h"
#include "network/gameinfo.h"
#include "network/network.h"
#include "network/network_cmd_chat.h"
#include "network/network_cmd_ingame.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"
#include "player/kelplay.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/tempdir.h"

namespace {

// Runs in the test's working folder `dir` and goes back afterwards.
class in_folder_t
{
public:
	// The initialiser saves the current folder before the body changes it, so the destructor has a
	// place to go back to. The change holds for the whole process, so objects of this type must be
	// destroyed in the reverse order of their making.
	explicit in_folder_t(const std::string &dir) : old(std::filesystem::current_path()) { std::filesystem::current_path(dir); }
	~in_folder_t() { std::filesystem::current_path(old); }
private:
	std::filesystem::path old;
};


// --- a real server in the test process -------------------------------------------

class NetworkJoinTest : public Ipv4LoopbackTest
{
protected:
	void SetUp() override
	{
		Ipv4LoopbackTest::SetUp();
		// A skip inside the base set-up only returns from that function, so it has to be asked for
		// here as well. GoogleTest still calls TearDown() after a skip, which is why user_dir_set
		// records how far this set-up came.
		if(IsSkipped()) {
			return;
		}
		folder = std::make_unique<in_folder_t>(dir.path());
		saved_user_dir = env_t::user_dir;
		user_dir = dir.path() + "/";
		// env_t::user_dir is a bare pointer into the fixture's string. The string must therefore
		// neither change nor die before TearDown() has put the old pointer back.
		env_t::user_dir = user_dir.c_str();
		user_dir_set = true;
		world.get_settings().set_size(8, 8);
		world.init_tiles();
		karte_t::world = &world;
		// This is a static member shared by all tests in the process. A value left by an earlier
		// test would make the first join here look like a second one and get the answer 0.
		nwc_join_t::pending_join_client = -1;
	}
	void TearDown() override
	{
		nwc_join_t::pending_join_client = -1;
		karte_t::world = nullptr;
		// The user folder points into this fixture: always put back what
		// was there (also none), unless a skipped set-up never changed it.
		if(user_dir_set) {
			env_t::user_dir = saved_user_dir;
		}
		Ipv4LoopbackTest::TearDown();
		// The working folder is left last, so the base tear-down still runs inside it. As folder
		// is declared after dir, it would also be destroyed before dir if this line were not
		// reached.
		folder.reset();
	}

	// Sends a command from a client and runs what the server received.
	void deliver(raw_client_t *from, network_command_t &cmd)
	{
		// Emptied first, so that the wait below can only be ended by a command that arrives after
		// this send.
		received.clear();
		ASSERT_TRUE(from->send_bytes(wire_bytes(cmd)));
		ASSERT_TRUE(serve_until([&] { return !received.empty(); }));
		std::vector<std::unique_ptr<network_command_t>> now;
		now.swap(received);
		for(auto &nwc : now) {
			// A true result leaves the command with the unique_ptr, which deletes it at the end of
			// the loop. After a false result, deleting it would leave the world's queue with a
			// dangling pointer.
			if(!nwc->execute(&world)) {
				(void)nwc.release();   // the world's queue owns it
			}
		}
	}

	// The ids of what a client got within a few frames.
	std::vector<uint16> inbox_ids(raw_client_t *c, std::vector<std::unique_ptr<network_command_t>> *keep = nullptr)
	{
		std::vector<uint16> ids;
		// All twenty rounds run even when packets have come in already. Callers rely on this to
		// show that nothing more arrives, as with the single answer to a second join, and not just
		// that something did.
		for(int i = 0; i < 20; i++) {
			serve_once(1);
			c->pump();
			for(const std::string &p : c->take_packets()) {
				ids.push_back(wire_id(p));
				// The decoded commands are appended in step with the ids, so with a list that
				// starts empty (*keep)[i] belongs to ids[i].
				if(keep) {
					keep->push_back(wire_decode(p));
				}
			}
		}
		return ids;
	}

	temp_dir_t dir;
	std::unique_ptr<in_folder_t> folder;
	std::string user_dir;
	const char *saved_user_dir = nullptr;
	bool user_dir_set = false;
	karte_t world;
};


TEST_F(NetworkJoinTest, AJoinIsAnsweredWithTheSyncAndASecondOneWaits)
{
	// Starts paused, so that the check for a running world further down shows an effect of the
	// join and not just the initial state.
	world.set_pause(true);
	raw_client_t *first = connect_client();
	raw_client_t *second = connect_client();
	nwc_join_t join("Alice");
	deliver(first, join);

	std::vector<std::unique_ptr<network_command_t>> got;
	const std::vector<uint16> ids = inbox_ids(first, &got);
	ASSERT_GE(ids.size(), 2u);
	EXPECT_EQ(ids[0], NWC_JOIN);
	EXPECT_EQ(ids[1], NWC_SYNC);
	const nwc_join_t &answer = static_cast<const nwc_join_t &>(*got[0]);
	EXPECT_EQ(answer.answer, 1);
	EXPECT_EQ(answer.client_id, entry_of(*first));
	EXPECT_STREQ(answer.get_nickname(), "Alice");
	const nwc_sync_t &sync = static_cast<const nwc_sync_t &>(*got[1]);
	EXPECT_EQ(sync.get_client_id(), entry_of(*first));
	// The sync is set for the step after the current one: a world that has done 10 sync steps
	// announces step 11.
	EXPECT_EQ(sync.get_sync_step(), world.get_sync_steps() + 1);
	// The pending join is remembered by socket and not by the index of the client's entry, so the
	// index has to be turned into a socket before comparing.
	EXPECT_EQ(nwc_join_t::pending_join_client, socket_list_t::get_client(entry_of(*first)).socket);
	// The server runs on, so that every instance reaches the sync step.
	EXPECT_FALSE(world.is_paused());
	(void)inbox_ids(second);

	// Another join while this one is pending: not now, and no sync.
	nwc_join_t again("Bob");
	// The inbox of this client was drained just before, so whatever it holds after this call was
	// caused by its own join.
	deliver(second, again);
	got.clear();
	const std::vector<uint16> later = inbox_ids(second, &got);
	ASSERT_EQ(later.size(), 1u);
	EXPECT_EQ(later[0], NWC_JOIN);
	EXPECT_EQ(static_cast<const nwc_join_t &>(*got[0]).answer, 0);
}

TEST_F(NetworkJoinTest, OnlyAConnectionThatHasNotJoinedMayJoin)
{
	raw_client_t *c = playing_client();
	nwc_join_t join("Carol");
	// Sent directly and not through deliver(), which waits for a received command and would fail
	// here, because none is expected to come out.
	ASSERT_TRUE(c->send_bytes(wire_bytes(join)));
	// A playing client's join is not even taken.
	const std::vector<uint16> ids = inbox_ids(c);
	EXPECT_TRUE(ids.empty());
	EXPECT_TRUE(received.empty());
	EXPECT_FALSE(c->peer_closed());
	EXPECT_EQ(nwc_join_t::pending_join_client, -1);
}

TEST_F(NetworkJoinTest, AnInfoRequestEndsItsConnectionWhetherOrNotTheSummaryIsWritten)
{
	// The order matters: the directory made in the second round stays in place and would also
	// block the writing in the first.
	for(const bool writable : { true, false }) {
		SCOPED_TRACE(writable ? "summary written" : "summary cannot be written");
		if(!writable) {
			// A directory with the summary's name makes opening a file of that name for writing
			// fail, which also works when the tests run as a user whom file permissions do not
			// stop.
			std::filesystem::create_directory(dir.file("serverinfo.sve"));
		}
		raw_client_t *c = connect_client();
		nwc_gameinfo_t request;
		deliver(c, request);
		ASSERT_TRUE(serve_until([&] { return c->peer_closed(); }));
		const std::vector<std::string> packets = c->take_packets();
		if(writable) {
			ASSERT_FALSE(packets.empty());
			std::unique_ptr<network_command_t> answer = wire_decode(packets[0]);
			ASSERT_TRUE(answer);
			const uint32 len = static_cast<const nwc_gameinfo_t &>(*answer).len;
			EXPECT_GT(len, 0u);
			// The stream holds the answer packet followed by exactly len raw bytes. Comparing the
			// total finds missing bytes as well as extra ones.
			EXPECT_EQ(c->bytes_received(), packets[0].size() + len);
			// The summary file is gone after sending.
			EXPECT_FALSE(std::filesystem::exists(dir.file("serverinfo.sve")));
		}
		else {
			EXPECT_TRUE(packets.empty());
		}
		// An index equal to the entry count lies one past the last entry, so the connection has no
		// entry any more.
		EXPECT_EQ(entry_of(*c), socket_list_t::get_count());
	}
}

TEST_F(NetworkJoinTest, SendingAFileToAClientThatIsNotThereSendsNothing)
{
	raw_client_t *c = connect_client();
	ASSERT_TRUE(dir.write("game.sve", std::string(3000, 'g')));
	// Valid indices end at the count minus one, so this one is out of range even if another entry
	// were added. The file does exist, so the error can only be about the client.
	EXPECT_STREQ(network_send_file(socket_list_t::get_count() + 3, "game.sve"), "Client closed connection during transfer");
	EXPECT_STREQ(network_send_file(entry_of(*c), "missing.sve"), "Could not open file");
	(void)inbox_ids(c);
	// Neither failed call may have sent even the announcement, since a client that got one would
	// wait for bytes that never follow.
	EXPECT_EQ(c->bytes_received(), 0u);

	// To the client itself: the announcement, then the bytes raw.
	EXPECT_EQ(network_send_file(entry_of(*c), "game.sve"), nullptr);
	// The announcement packet counts as well, so the total ends above 3000 and only a lower bound
	// is tested.
	ASSERT_TRUE(serve_until([&] { return c->bytes_received() >= 3000; }));
}

TEST_F(NetworkJoinTest, AReadyReportNeedsARememberedMapCounterAndTheServersChecklist)
{
	log_capture_t log;
	// The counters are static and outlive a test. Without clearing them, the count of eight below
	// would not decide which one is forgotten.
	nwc_ready_t::clear_map_counters();
	for(uint32 i = 1; i <= 8; i++) {
		nwc_ready_t::append_map_counter(100 + i);
	}
	// Eight reloads: the first counter is forgotten, the other seven known.
	EXPECT_FALSE(nwc_ready_t::is_map_counter_known(101));
	for(uint32 i = 2; i <= 8; i++) {
		EXPECT_TRUE(nwc_ready_t::is_map_counter_known(100 + i));
	}

	// Step 200 lies after both steps that the cases report. Network mode is switched on for this
	// call only, so that the rest of the test runs without it.
	env_t::networkmode = true;
	world.network_game_set_pause(false, 200);
	env_t::networkmode = false;
	world.set_checklist_at(190, checklist_t(5, 6, 7, 8));
	struct case_t { const char *what; uint32 step; uint32 counter; checklist_t chk; bool answered; const char *warning; };
	// Counters 102 to 108 are known at this point, so 108 and 105 pass and 101 does not. The
	// second case differs from the stored checklist in the last number only, 9 against 8, while
	// its counter is valid, so the refusal must come from the checklist.
	const case_t cases[] = {
		{ "known counter, equal checklist", 190, 108, checklist_t(5, 6, 7, 8), true, nullptr },
		{ "known counter, other checklist", 190, 108, checklist_t(5, 6, 7, 9), false, "disconnect client due to checklist mismatch" },
		{ "forgotten counter", 190, 101, checklist_t(5, 6, 7, 8), false, "due to invalid map counter" },
		// Too old to compare: only the counter counts.
		{ "old step, other checklist", 100, 105, checklist_t(1, 1, 1, 1), true, nullptr },
	};
	for(const case_t &k : cases) {
		SCOPED_TRACE(k.what);
		// Each case needs a connection of its own, because a refused client is disconnected.
		raw_client_t *c = playing_client();
		nwc_ready_t ready(k.step, k.counter, k.chk);
		deliver(c, ready);
		std::vector<std::unique_ptr<network_command_t>> got;
		const std::vector<uint16> ids = inbox_ids(c, &got);
		if(k.answered) {
			ASSERT_EQ(ids.size(), 1u);
			const nwc_ready_t &answer = static_cast<const nwc_ready_t &>(*got[0]);
			EXPECT_EQ(answer.sync_step, k.step);
			EXPECT_EQ(answer.map_counter, k.counter);
			EXPECT_EQ(entry_of(*c) < socket_list_t::get_count(), true);
		}
		else {
			EXPECT_TRUE(c->peer_closed());
			// One log serves all cases and is not emptied between them. The refused cases
			// therefore look for different texts, so that one cannot pass on the warning of
			// another.
			EXPECT_TRUE(log.contains(k.warning)) << log.text();
		}
	}
}


// --- a scripted server in a child process ------------------------------------------

// A server that accepts one connection, reads one packet, answers with
// fixed bytes and closes the connection.
class scripted_server_t
{
public:
	// Listening starts here, in the parent and before the fork. A client may thus connect before
	// the child reaches accept(), because the system queues the connection.
	scripted_server_t()
	{
		listener = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in a = {};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t len = sizeof(a);
		// The address holds port 0, which lets the system choose a free one, and getsockname()
		// then tells which. If any of the calls fails, port stays 0, and the tests check for that
		// before they call start().
		if(listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 || listen(listener, 4) != 0
			|| getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
			return;
		}
		port = ntohs(a.sin_port);
	}
	~scripted_server_t()
	{
		// The test also covers a server that was never started and a failed fork, both of which
		// leave -1. Passing -1 to kill() would signal every process the user may reach. The
		// waitpid() afterwards keeps the killed child from staying as a zombie.
		if(pid > 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		if(listener >= 0) {
			::close(listener);
		}
	}
	// The answer comes from a child process because network_connect() and network_gameinfo() do
	// not return to the test until the exchange is over. The child leaves through _exit() on every
	// path, so it never runs the parent's remaining tests, destructors or exit handlers.
	void start(const std::string &answer)
	{
		pid = fork();
		if(pid == 0) {
			const int s = accept(listener, nullptr, nullptr);
			uint8 size[2];
			if(s < 0 || recv(s, size, 2, MSG_WAITALL) != 2) {
				_exit(1);
			}
			// The first two bytes give the size of the whole packet, low byte first, and count
			// themselves. With the bytes 12 and 0 the size is 12, and 10 more bytes are read.
			std::string rest((size_t)(size[0] | size[1] << 8) - 2, 0);
			if(recv(s, &rest[0], rest.size(), MSG_WAITALL) != (ssize_t)rest.size()) {
				_exit(1);
			}
			// MSG_NOSIGNAL turns a connection closed by the client into an error result, where a
			// SIGPIPE would otherwise end the child. A client that refuses an answer early can
			// cause this.
			if(!answer.empty() && send(s, answer.data(), answer.size(), MSG_NOSIGNAL) != (ssize_t)answer.size()) {
				_exit(1);
			}
			// The client sees the end of the stream after the answer, while this side goes on
			// reading until the client closes. Closing with unread input could reset the
			// connection and lose the end of the answer.
			shutdown(s, SHUT_WR);
			char buf[256];
			while(recv(s, buf, sizeof(buf), 0) > 0) {
			}
			_exit(0);
		}
	}
	std::string address() const { return "127.0.0.1:" + std::to_string(port); }
	uint16 port = 0;

private:
	int listener = -1;
	pid_t pid = -1;
};

class NetworkConnectTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if(!loopback_bindable(AF_INET)) {
			GTEST_SKIP() << "127.0.0.1 cannot be bound here";
		}
		// The settings are saved only after the check for a skip, and TearDown() relies on that:
		// restoring them after a skipped set-up would overwrite the real ones with empty values.
		saved_listen = env_t::listen;
		env_t::listen.clear();
		env_t::listen.append("127.0.0.1");
		saved_nickname = env_t::nickname;
		env_t::nickname = "Joe";
		folder = std::make_unique<in_folder_t>(dir.path());
		world.get_settings().set_size(8, 8);
		world.init_tiles();
		network_core_shutdown();
		network_set_client_id(0);
	}
	void TearDown() override
	{
		network_core_shutdown();
		network_set_client_id(0);
		if(!IsSkipped()) {
			env_t::listen = saved_listen;
			env_t::nickname = saved_nickname;
		}
		folder.reset();
	}

	static std::string join_answer(uint8 answer, uint32 client_id, const char *nick)
	{
		nwc_join_t join(nick);
		join.client_id = client_id;
		join.answer = answer;
		return wire_bytes(join);
	}

	// Looks at the state of each entry and not at the count, so an inactive entry left in the list
	// does not matter.
	static bool any_active_entry()
	{
		for(uint32 i = 0; i < socket_list_t::get_count(); i++) {
			if(socket_list_t::get_client(i).is_active()) {
				return true;
			}
		}
		return false;
	}

	temp_dir_t dir;
	std::unique_ptr<in_folder_t> folder;
	vector_tpl<plainstring> saved_listen;
	plainstring saved_nickname;
	karte_t world;
};

} // namespace


TEST_F(NetworkConnectTest, AJoinAnsweredWithZeroIsBusyAndLeavesNoEntry)
{
	scripted_server_t server;
	ASSERT_NE(server.port, 0);
	// The client id 4 and the nickname are filled in like those of an accepted join, so only the 0
	// in the answer can lead to the error.
	server.start(join_answer(0, 4, "Joe"));
	EXPECT_STREQ(network_connect(server.address().c_str(), &world), "Server busy");
	EXPECT_FALSE(any_active_entry());
}

TEST_F(NetworkConnectTest, AChatBeforeTheAnswerDoesNotSpoilTheJoin)
{
	const std::string game(5000, 'x');
	nwc_chat_t chat("hello", 0, "Server", nullptr);
	nwc_sync_t sync(11, 22, 3, 777);
	nwc_game_t announce((uint32)game.size());
	scripted_server_t server;
	ASSERT_NE(server.port, 0);
	// Everything is sent in one go, so later packets and game bytes may already wait while the
	// client still reads the chat. Reading past the end of a packet would lose the start of the
	// next one or of the raw game.
	server.start(wire_bytes(chat) + join_answer(1, 3, "Joe#2") + wire_bytes(sync) + wire_bytes(announce) + game);

	const char *err = network_connect(server.address().c_str(), &world);
	EXPECT_EQ(err, nullptr) << err;
	// The values come from different packets: the id 3 and the changed nickname from the join
	// answer, the map counter 777 from the sync. The id also appears in the name of the stored
	// file.
	EXPECT_EQ(network_get_client_id(), 3u);
	EXPECT_STREQ(env_t::nickname.c_str(), "Joe#2");
	EXPECT_EQ(world.get_map_counter(), 777u);
	EXPECT_TRUE(temp_dir_t::read(dir.file("client3-network.sve")) == game);
	ASSERT_GE(socket_list_t::get_count(), 1u);
	EXPECT_EQ(socket_list_t::get_client(0).state, socket_info_t::playing);
}

TEST_F(NetworkConnectTest, AServerThatClosesOrSendsTooMuchEndsTheJoinWithAnError)
{
	struct case_t { const char *what; std::string bytes; const char *error; };
	nwc_sync_t sync(11, 22, 3, 777);
	// This is 4294967280, which would be -16 as a signed 32-bit number. A signed comparison with
	// the maximum would let it pass.
	nwc_game_t huge(0xFFFFFFF0u);
	nwc_game_t half(4000);
	const case_t cases[] = {
		{ "closes at once", "", "Server did not respond!" },
		{ "closes after the answer", join_answer(1, 3, "Joe"), "Protocol error (expected NWC_SYNC)" },
		{ "announces a game beyond the maximum", join_answer(1, 3, "Joe") + wire_bytes(sync) + wire_bytes(huge), "File too large" },
		{ "closes after half the game", join_answer(1, 3, "Joe") + wire_bytes(sync) + wire_bytes(half) + std::string(2000, 'y'),
			"Not enough bytes transferred" },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		scripted_server_t server;
		ASSERT_NE(server.port, 0);
		server.start(c.bytes);
		const char *err = network_connect(server.address().c_str(), &world);
		ASSERT_NE(err, nullptr);
		EXPECT_STREQ(err, c.error);
		EXPECT_FALSE(any_active_entry());
		// The last case delivers 2000 of 4000 announced bytes, so a part of the game has arrived
		// and still no file may remain under the final name.
		EXPECT_FALSE(std::filesystem::exists(dir.file("client3-network.sve")));
	}
}

TEST_F(NetworkConnectTest, AGameSummaryIsReadAndABadOneIsAnError)
{
	// A real summary file, as a server writes it.
	gameinfo_t info;
	info.set_size(128, 64);
	info.set_file_name("demo.sve");
	info.set_minimap(1, 1, 0x1234);
	{
		// The inner block ends the life of the file object before the summary is read back as raw
		// bytes.
		loadsave_t file;
		ASSERT_TRUE(file.wr_open(dir.file("summary.sve").c_str(), loadsave_t::xml_bzip2, "info", KEL_SAVEGAME_VER_STR));
		info.rdwr(&file);
		file.close();
	}
	const std::string summary = temp_dir_t::read(dir.file("summary.sve"));
	ASSERT_FALSE(summary.empty());

	struct case_t { const char *what; std::string file; uint32 announced; const char *error; };
	// The announced length and the bytes sent are separate on purpose. The half summary announces
	// its full size, so the transfer ends early, and the last case announces 52428800 bytes but
	// sends none, so it has to be refused on the number alone.
	const case_t cases[] = {
		{ "a summary", summary, (uint32)summary.size(), nullptr },
		{ "garbage", std::string(300, '\x7f'), 300, "Server busy" },
		// Nothing of it is kept, so no summary can be read.
		{ "half a summary", summary.substr(0, summary.size() / 2), (uint32)summary.size(), "Server busy" },
		{ "nothing", "", 0, "Server busy" },
		{ "far more than a summary", "", 50u * 1024 * 1024, "File too large" },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		nwc_gameinfo_t answer;
		answer.len = c.announced;
		scripted_server_t server;
		ASSERT_NE(server.port, 0);
		server.start(wire_bytes(answer) + c.file);
		gameinfo_t got;
		const char *err = network_gameinfo(server.address().c_str(), &got);
		if(c.error) {
			ASSERT_NE(err, nullptr);
			EXPECT_STREQ(err, c.error);
		}
		else {
			EXPECT_EQ(err, nullptr) << err;
			EXPECT_TRUE(got == info);
		}
		EXPECT_FALSE(any_active_entry());
	}
}


// --- the server's check of a client's tool use ---------------------------------

namespace {

class NetworkToolRightsTest : public ::testing::Test
{
protected:
	// Runs before and after each test, because the socket list, the client id and the env_t values
	// belong to the process and would carry over into other tests.
	void SetUp() override { reset(); }
	void TearDown() override { reset(); }
	static void reset()
	{
		network_core_shutdown();
		network_set_client_id(0);
		env_t::networkmode = false;
		env_t::server = 0;
	}
};

// Offsets in a tool request's packet: header, client id, sync step, map
// counter, exec, last sync step and checklist come before the company.
const size_t PLAYER_NR_OFFSET = packet_t::HEADER_SIZE + 4 + 4 + 4 + 1 + 4 + 10;

}


TEST_F(NetworkToolRightsTest, TheServerChecksTheCompanyAndTheFlagsOfAClientsToolUse)
{
	karte_t world;
	world.get_settings().set_size(8, 8);
	world.init_tiles();
	karte_t::world = &world;
	// Fills slot 3, while slot 5 stays empty for the cases that need a company which does not
	// exist.
	world.change_player_tool(karte_t::PLAYER_CMD_CREATE, 3, 1, true, true);
	env_t::networkmode = true;
	env_t::server = 13353;
	// The server becomes entry 0 and the client entry 1. The numbers 100 and 101 only stand in for
	// sockets, and the packets made with 101 below are matched to entry 1 through it.
	socket_list_t::add_server(100);
	socket_list_t::add_client(101);
	socket_list_t::change_state(1, socket_info_t::playing);

	const uint16 WAY = GENERAL_TOOL | TOOL_BUILD_WAY;
	const uint16 FACTORY = GENERAL_TOOL | 0x19;
	const uint16 MESSAGE = SIMPLE_TOOL | TOOL_ADD_MESSAGE;
	struct case_t
	{
		const char *what;
		uint16 tool_id;
		bool init;
		uint8 player_nr;
		uint16 unlocked;
		uint8 flags;
		int approved_as;   // -1: refused
		uint8 approved_flags;
	};
	// Each bit of unlocked stands for one company: 0x0008 is bit 3 and opens company 3, 0x0002 is
	// bit 1 and opens the public company. 0x7FFF sets bits 0 to 14, so the refusal of slot 5 comes
	// from the empty slot and not from a missing right.
	const case_t cases[] = {
		{ "a locked company", WAY, false, 3, 0x0001, 0, -1, 0 },
		{ "an unlocked company", WAY, false, 3, 0x0008, 0, 3, 0 },
		{ "the add-message tool for a locked company", MESSAGE, true, 3, 0x0000, 0, 15, 0 },
		{ "a public-service tool with the public company", FACTORY, false, 3, 0x0002, 0, 1, 0 },
		{ "a public-service tool without it", FACTORY, false, 3, 0x0008, 0, -1, 0 },
		{ "script and other marks cleared, keys kept", WAY, false, 3, 0x0008,
			TOOL_FLAG_NO_CHECK | TOOL_FLAG_SCRIPT | TOOL_FLAG_LOCAL | TOOL_FLAG_SHIFT | TOOL_FLAG_CTRL, 3,
			TOOL_FLAG_SHIFT | TOOL_FLAG_CTRL },
		{ "no company", WAY, false, 255, 0x7FFF, 0, -1, 0 },
		{ "a company number beyond the slots", WAY, false, 200, 0x7FFF, 0, -1, 0 },
		{ "an empty slot", WAY, false, 5, 0x7FFF, 0, -1, 0 },
		{ "the script mark cannot skip the checks", WAY, false, 5, 0x7FFF, TOOL_FLAG_NO_CHECK, -1, 0 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		socket_list_t::get_client(1).player_unlocked = c.unlocked;
		std::unique_ptr<tool_t> tool(create_tool(c.tool_id));
		ASSERT_TRUE(tool);
		tool->flags = c.flags;
		// Always built for company 3, because get_player() has no player to give for numbers such
		// as 200. The wanted number is written into the finished bytes instead.
		nwc_tool_t request(world.get_player(3), tool.get(), koord3d(1, 1, 0), 0, world.get_map_counter(), c.init);
		request.prepare_to_send();
		std::string bytes(reinterpret_cast<const char *>(request.get_packet()->get_data()), request.get_packet()->get_size());
		// The offset is the header size plus 4 + 4 + 4 + 1 + 4 + 10 = 27 bytes. If a field before
		// the company changes its width or place in the packet, the constant must follow; the
		// check of get_player_nr() below notices when it does not.
		bytes[PLAYER_NR_OFFSET] = (char)c.player_nr;
		packet_t *in = new packet_t(101);
		in->set_received(reinterpret_cast<const uint8 *>(bytes.data()), (uint16)bytes.size());
		std::unique_ptr<network_command_t> received(network_command_t::read_from_packet(in));
		ASSERT_TRUE(received);
		ASSERT_EQ(static_cast<nwc_tool_t &>(*received).get_player_nr(), c.player_nr);
		// clone() does the checking: it gives null for a refused request, and otherwise a new
		// command with the company and flags that the server approves. The received command itself
		// is not what goes out.
		std::unique_ptr<network_broadcast_world_command_t> copy(static_cast<nwc_tool_t &>(*received).clone(&world));
		if(c.approved_as < 0) {
			EXPECT_EQ(copy, nullptr);
			continue;
		}
		ASSERT_NE(copy, nullptr);
		const nwc_tool_t &approved = static_cast<const nwc_tool_t &>(*copy);
		EXPECT_EQ(approved.get_player_nr(), c.approved_as);
		EXPECT_EQ(approved.get_flags(), c.approved_flags);
		EXPECT_EQ(approved.get_tool_client_id(), 1u);
	}
	// The world is a local object, so the global pointer must not keep pointing at it after the
	// test returns.
	karte_t::world = nullptr;
}


namespace {

// Records what the network commands hand to waiting script calls.
class recorded_results_t : public script_results_t
{
public:
	// Remembers the receiver that was installed before and puts it back on destruction, so tests
	// without a recorder are not affected. Recorders must therefore be destroyed in the reverse
	// order of their making.
	recorded_results_t() : before(script_results_t::get()) { script_results_t::install(this); }
	~recorded_results_t() override { script_results_t::install(before); }
	void tell_return_value(uint32 key, bool value) override { texts.push_back(std::to_string(key) + (value ? " true" : " false")); }
	// A null text is recorded as "(null)", since appending a null pointer to a string is
	// undefined. With key 77 and no error the entry reads "77 (null)".
	void tell_return_value(uint32 key, const char *value) override { texts.push_back(std::to_string(key) + " " + (value ? value : "(null)")); }
	std::vector<std::string> texts;
private:
	script_results_t *before;
};

}


TEST_F(NetworkToolRightsTest, AScriptWaitingForAToolUseHearsItsResultOnTheIssuingInstanceOnly)
{
	karte_t world;
	world.get_settings().set_size(8, 8);
	world.init_tiles();
	karte_t::world = &world;
	recorded_results_t results;
	struct case_t { const char *what; bool init_use; uint32 own_id; bool told; };
	const case_t cases[] = {
		{ "a work on the issuing instance", false, 0, true },
		{ "an init on the issuing instance", true, 0, true },
		{ "a work on another instance", false, 4, false },
		{ "an init on another instance", true, 4, false },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		results.texts.clear();
		std::unique_ptr<tool_t> tool(create_tool(GENERAL_TOOL | TOOL_BUILD_WAY));
		tool->callback_id = 77;
		nwc_tool_t cmd(world.get_player(0), tool.get(), koord3d(1, 1, 0), 1, world.get_map_counter(), c.init_use);
		// Set only after the command was built under id 0. With an own id of 4 the instance then
		// runs a command that another one issued, and with 0 it runs its own.
		network_set_client_id(c.own_id);
		cmd.do_command(&world);
		network_set_client_id(0);
		if(!c.told) {
			EXPECT_TRUE(results.texts.empty());
			continue;
		}
		// One answer, under the call's key: a truth value for an init, the
		// work's error text (or none) for a work.
		ASSERT_EQ(results.texts.size(), 1u);
		// With a start position of 0, rfind() can match only at the very beginning, so this tests
		// for a prefix. The space keeps a key such as 770 from passing.
		EXPECT_EQ(results.texts[0].rfind("77 ", 0), 0u) << results.texts[0];
		if(c.init_use) {
			EXPECT_TRUE(results.texts[0] == "77 true" || results.texts[0] == "77 false") << results.texts[0];
		}
	}
	karte_t::world = nullptr;
}

TEST_F(NetworkToolRightsTest, AToolUseApprovedWhileAJoinIsPendingWaitsForTheReload)
{
	karte_t world;
	world.get_settings().set_size(8, 8);
	world.init_tiles();
	karte_t::world = &world;
	world.change_player_tool(karte_t::PLAYER_CMD_CREATE, 3, 1, true, true);
	env_t::networkmode = true;
	env_t::server = 13353;
	socket_list_t::add_server(100);
	socket_list_t::add_client(101);
	socket_list_t::change_state(1, socket_info_t::playing);
	socket_list_t::get_client(1).player_unlocked = 0x0008;
	world.set_map_counter(500);

	std::unique_ptr<tool_t> tool(create_tool(GENERAL_TOOL | TOOL_BUILD_WAY));
	nwc_tool_t request(world.get_player(3), tool.get(), koord3d(1, 1, 0), 0, 500, false);
	request.prepare_to_send();
	packet_t *in = new packet_t(101);
	in->set_received(request.get_packet()->get_data(), request.get_packet()->get_size());
	// Held by a bare pointer, because execute() is expected to return false and keep the command.
	// A unique_ptr would delete it a second time.
	network_command_t *received = network_command_t::read_from_packet(in);
	ASSERT_NE(received, nullptr);

	// Any value other than -1 marks a join as pending; 7 belongs to none of the entries added
	// above.
	nwc_join_t::pending_join_client = 7;
	// Held: nothing goes out, and the command is kept.
	EXPECT_FALSE(received->execute(&world));
	EXPECT_EQ(network_get_received_command(), nullptr);

	// A request of the world before the reload, still on its way.
	nwc_tool_t late(world.get_player(3), tool.get(), koord3d(2, 2, 0), 0, 500, false);
	late.prepare_to_send();
	packet_t *late_in = new packet_t(101);
	late_in->set_received(late.get_packet()->get_data(), late.get_packet()->get_size());
	// Decoded before the counter changes, so this request still carries 500 when it is executed in
	// the world with counter 600.
	std::unique_ptr<network_command_t> late_received(network_command_t::read_from_packet(late_in));
	ASSERT_TRUE(late_received);

	// The reload: the held use goes out stamped with the new world.
	nwc_join_t::pending_join_client = -1;
	world.set_map_counter(600);
	// Called after the pending mark is cleared and the new counter is set, in the order of a
	// finished reload. The two numbers are the old and the new map counter.
	network_broadcast_world_command_t::release_held(&world, 500, 600);
	std::unique_ptr<network_command_t> out(network_get_received_command());
	ASSERT_TRUE(out);
	ASSERT_EQ(out->get_id(), NWC_TOOL);
	const nwc_tool_t &approved = static_cast<const nwc_tool_t &>(*out);
	EXPECT_TRUE(approved.is_exec());
	EXPECT_EQ(approved.get_map_counter(), 600u);
	EXPECT_EQ(approved.get_pos(), koord3d(1, 1, 0));

	// With no join pending the request is handled at once. The true result leaves the command with
	// late_received, which deletes it, and the approved copy goes out with 600 although the
	// request said 500.
	EXPECT_TRUE(late_received->execute(&world));
	std::unique_ptr<network_command_t> late_out(network_get_received_command());
	ASSERT_TRUE(late_out);
	EXPECT_EQ(static_cast<const nwc_tool_t &>(*late_out).get_map_counter(), 600u);
	EXPECT_EQ(static_cast<const nwc_tool_t &>(*late_out).get_pos(), koord3d(2, 2, 0));
	karte_t::world = nullptr;
}
