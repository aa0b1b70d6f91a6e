/*
 * Plays both server and client of a scenario inside one program. Commands are turned into bytes,
 * read back as if from a chosen socket and executed on a small world; take_sent() then shows what
 * a connection would have received. Effects are checked through the scenario's state, a call
 * counter in the script, the captured log and the recorded window openings. The last test sends
 * the same kinds of commands over a real loopback connection. Clock, environment, sockets and text
 * cache are shared by the whole program, so the fixture's TearDown has to undo what SetUp changed.
 */
#include "network/network_cmd_scenario.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/dynamic_string.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "kelsys.h"
#include "keltool.h"
#include "kelworld.h"
#include "network/network.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"
#include "player/kelplay.h"
#include "script/api_param.h"
#include "script/script.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/script_eval.h"
#include "support/tempdir.h"

namespace {

// Moves only when a test adds to it and is not set back between tests, so tests may rely on
// differences of time but not on absolute values.
uint32 fake_now = 500000;
uint32 fake_clock()
{
	return fake_now;
}

// Plain numbers that mark the sender of a packet; no socket is opened for them. In serve() they
// become entries 0, 1 and 2 of the socket list, in this order.
const int SERVER_SOCKET = 100;
const int CLIENT_SOCKET = 101;
const int OTHER_SOCKET = 102;

// A command's packet as a connection on `socket` delivers it.
packet_t *arrived(network_command_t &cmd, int socket)
{
	// The packet has to be filled before its bytes can be taken. The new packet is handed on to
	// read_from_packet(), and the tests do not delete it.
	cmd.prepare_to_send();
	packet_t *in = new packet_t(socket);
	in->set_received(cmd.get_packet()->get_data(), cmd.get_packet()->get_size());
	return in;
}

// Received bytes from a socket, read as a command (null when refused).
std::unique_ptr<network_command_t> read_bytes(const std::vector<uint8> &bytes, int socket)
{
	packet_t *in = new packet_t(socket);
	in->set_received(bytes.data(), (uint32)bytes.size());
	return std::unique_ptr<network_command_t>(network_command_t::read_from_packet(in));
}

// Returns a copy of the packet's bytes, header included, so a test can damage them without
// touching the command.
std::vector<uint8> bytes_of(network_command_t &cmd)
{
	cmd.prepare_to_send();
	const packet_t &p = *cmd.get_packet();
	return std::vector<uint8>(p.get_data(), p.get_data() + p.get_size());
}

// The packets waiting for a connection, taken out and read as a client
// reads them.
std::vector<std::unique_ptr<network_command_t>> take_sent(uint32 client_id)
{
	// Empties the queue, so a second call returns only what was sent in between. An unreadable
	// packet appears as a null entry and still counts towards the size.
	std::vector<std::unique_ptr<network_command_t>> out;
	socket_info_t &entry = socket_list_t::get_client(client_id);
	const uint16 server = env_t::server;
	// The program is a server here but has to read these packets as a client would; the mode is
	// put back before returning.
	env_t::server = 0;
	while(!entry.send_queue.empty()) {
		std::unique_ptr<packet_t> p(entry.send_queue.remove_first());
		// The header is completed before the copy, since the copy takes the header bytes along.
		p->finish_header();
		packet_t *in = new packet_t(SERVER_SOCKET);
		in->set_received(p->get_data(), p->get_size());
		out.emplace_back(network_command_t::read_from_packet(in));
	}
	env_t::server = server;
	return out;
}

// Gives null for a refused packet as well as for another kind of command. The pointer is only
// borrowed and ends with the unique_ptr it came from.
nwc_scenario_t *as_scenario(const std::unique_ptr<network_command_t> &cmd)
{
	return dynamic_cast<nwc_scenario_t *>(cmd.get());
}

// "calls" counts how often a text function was started. The goal text counts before it sleeps, so
// resuming it adds nothing, and it returns the value "answer" has at that later time. The info
// text never sleeps.
const char *const SCRIPT = R"(
function get_map_file() { return "<attach>" }
calls <- 0
slow <- false
answer <- "first"
function get_info_text(pl) { calls++; return "info " + pl }
function get_goal_text(pl) { calls++; if(slow) { sleep() } return answer }
function is_scenario_completed(pl) { return 0 }
function resume_game() { resumed <- true }
)";

// A scenario started on a small world; serve() makes this program a server
// with two playing clients (entries 1 and 2 on sockets 101 and 102).
template<class Base>
class scenario_fixture_t : public Base
{
protected:
	// Builds a private program folder with the scripts in it, then a 16 by 16 world, and moves
	// into the temporary folder. Whatever is overwritten in the environment is saved first.
	void SetUp() override
	{
		Base::SetUp();
		if(::testing::Test::IsSkipped()) {
			return;
		}
		memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
		saved_pak = env_t::objfilename;
		std::filesystem::create_directories(dir.file("prog/script"));
		// The script files are copied because program_dir is pointed at the temporary folder,
		// where they would otherwise be missing.
		for(const auto &entry : std::filesystem::directory_iterator(std::string(KEL_BINARY_DIR) + "/script")) {
			std::filesystem::copy(entry.path(), dir.file("prog/script/" + entry.path().filename().string()));
		}
		// The closing slash matters, because paths are joined as plain strings: "prog/", "pak/"
		// and "scenario/" together give the path of folder().
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", dir.file("prog").c_str());
		env_t::objfilename = "pak/";
		saved_size_x = env_t::default_settings.get_size_x();
		saved_size_y = env_t::default_settings.get_size_y();
		// The size is set before the world is created from these settings, and the old one is put
		// back in TearDown.
		env_t::default_settings.set_size(16, 16);
		world = std::make_unique<karte_t>();
		world->init_tiles();
		install_script_host();
		dr_set_clock(&fake_clock);
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
		// Records requests to open the scenario window instead of showing one; a null tab is noted
		// as an empty string.
		windows.on_open_scenario_info = [this](const char *tab) { opened_tabs.push_back(tab ? tab : ""); };
		nwc_scenario_t::reset_request_limits();
		// Set last, so that after a skipped SetUp the restoring code does not write back values
		// which were never saved.
		set_up = true;
	}

	void TearDown() override
	{
		if(set_up) {
			// Waiting commands and connections go first, while the world still exists.
			network_clear_received_commands();
			network_core_shutdown();
			env_t::networkmode = false;
			env_t::server = 0;
			nwc_scenario_t::reset_request_limits();
			world.reset();
			// The working directory is left here because the temporary folder is removed with the
			// fixture's members, after TearDown.
			dr_chdir(saved_cwd);
			dr_set_clock(nullptr);
			// Cached texts would otherwise still count as known in the next test, which uses the
			// same keys such as "get_goal_text(0)".
			dynamic_string::clear_cache();
			env_t::default_settings.set_size(saved_size_x, saved_size_y);
			memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
			env_t::objfilename = saved_pak;
			script_api::coordinate_transform_t::set_rotation(4);
		}
		Base::TearDown();
	}

	std::string folder() const { return dir.path() + "/prog/pak/scenario/"; }

	// Writes the script into a folder of its own and starts it. A failing start is recorded as a
	// test failure, the scenario is deleted and null is returned; callers stop on that.
	scenario_t *start(const std::string &name, const std::string &script)
	{
		std::filesystem::create_directories(folder() + name);
		EXPECT_TRUE(dir.write("prog/pak/scenario/" + name + "/scenario.nut", script));
		scenario_t *scen = new scenario_t(world.get());
		const char *err = scen->init(folder().c_str(), name.c_str(), world.get());
		EXPECT_EQ(err, nullptr);
		if(err) {
			delete scen;
			return nullptr;
		}
		return scen;
	}

	// The order of the calls fixes the entry numbers that change_state(), take_sent() and the
	// tests use: the server's own socket is entry 0.
	void serve()
	{
		env_t::networkmode = true;
		env_t::server = 13353;
		socket_list_t::add_server(SERVER_SOCKET);
		socket_list_t::add_client(CLIENT_SOCKET);
		socket_list_t::change_state(1, socket_info_t::playing);
		socket_list_t::add_client(OTHER_SOCKET);
		socket_list_t::change_state(2, socket_info_t::playing);
	}

	// A text request of a client as the server receives and runs it.
	void request(const char *key, uint16 what = nwc_scenario_t::CALL_SCRIPT_ANSWER, int socket = CLIENT_SOCKET)
	{
		nwc_scenario_t cmd;
		cmd.what = what;
		cmd.function = key;
		// Sending the request through bytes and a packet ties it to a socket, and that is how the
		// server knows whom to answer.
		std::unique_ptr<network_command_t> in(network_command_t::read_from_packet(arrived(cmd, socket)));
		ASSERT_TRUE(in);
		// A true result leaves the command with the caller, so the unique_ptr may delete it.
		EXPECT_TRUE(in->execute(world.get()));
	}

	// Being the first member it is destroyed last, after the world and the windows.
	temp_dir_t dir;
	std::unique_ptr<karte_t> world;
	fake_window_services_t windows;
	std::vector<std::string> opened_tabs;
	char saved_program_dir[sizeof(env_t::program_dir)];
	plainstring saved_pak;
	char saved_cwd[4096] = "";
	sint32 saved_size_x = 0, saved_size_y = 0;
	bool set_up = false;
};

// The tests on this base need no real connection; sender and receiver are only entries in the
// socket list.
class NetworkScenarioCmdTest : public scenario_fixture_t<::testing::Test>
{
};

// The same with a real server on 127.0.0.1 and raw peers.
class NetworkScenarioRawPeerTest : public scenario_fixture_t<Ipv4LoopbackTest>
{
};

} // namespace


// --- the wire ---------------------------------------------------------------------------

TEST_F(NetworkScenarioCmdTest, AnAreaRuleCrossesTheWireUnchangedAndBadRulesAreDropped)
{
	// The corners are given mixed up on purpose. (9,2,4) and (1,7,-2) have to be sorted into
	// north-west (1,2), south-east (9,7) and heights -2 to 4.
	scenario_t::forbidden_t *rule = new scenario_t::forbidden_t(3, 0x4005, 1, koord3d(9, 2, 4), koord3d(1, 7, -2), "Not here");
	nwc_scenario_rules_t sent(77, 5, rule, false);
	std::vector<uint8> whole = bytes_of(sent);
	{
		std::unique_ptr<network_command_t> back = read_bytes(whole, SERVER_SOCKET);
		auto *rules = dynamic_cast<nwc_scenario_rules_t *>(back.get());
		ASSERT_NE(rules, nullptr);
		EXPECT_EQ(rules->get_sync_step(), 77u);
		EXPECT_FALSE(rules->get_forbid());
		const scenario_t::forbidden_t &r = *rules->get_rule();
		EXPECT_TRUE(r == *rule);
		EXPECT_EQ(r.type, scenario_t::forbidden_t::AREA_RULE);
		EXPECT_EQ(r.player_nr, 3);
		EXPECT_EQ(r.toolnr, 0x4005);
		EXPECT_EQ(r.waytype, 1);
		EXPECT_EQ(r.pos_nw, koord(1, 2));
		EXPECT_EQ(r.pos_se, koord(9, 7));
		EXPECT_EQ(r.hmin, -2);
		EXPECT_EQ(r.hmax, 4);
		EXPECT_STREQ(r.error.c_str(), "Not here");
	}
	// The rule's kind byte follows the header, the client id, sync step,
	// map counter and exec flag.
	const size_t kind_at = packet_t::HEADER_SIZE + 4 + 4 + 4 + 1;
	// Confirms the computed offset before the byte is overwritten: an area rule is kind 2, and the
	// first case turns it into 3.
	ASSERT_EQ(whole[kind_at], 2);
	struct case_t {
		const char *what;
		std::vector<uint8> bytes;
	} cases[] = {
		{"unknown kind", whole},
		{"a byte too many", whole},
		{"cut inside the message", std::vector<uint8>(whole.begin(), whole.end() - 4)},
	};
	cases[0].bytes[kind_at] = 3;
	cases[1].bytes.push_back(0);
	for(case_t &c : cases) {
		SCOPED_TRACE(c.what);
		// The size field is rewritten to the changed length, low byte first (300 bytes would give
		// 44 and 1). The packet frame is then consistent and only the content can be the reason
		// for dropping it.
		c.bytes[0] = (uint8)c.bytes.size();
		c.bytes[1] = (uint8)(c.bytes.size() >> 8);
		EXPECT_FALSE(read_bytes(c.bytes, SERVER_SOCKET));
	}
}

// Each case departs from a valid message in one respect. The unchanged message is read first, to
// show that the form itself is accepted.
TEST_F(NetworkScenarioCmdTest, ScenarioMessagesOutsideTheirFormAreDropped)
{
	nwc_scenario_t good;
	good.what = nwc_scenario_t::CALL_SCRIPT_ANSWER;
	good.function = "get_goal_text(1)";
	good.result = "Build a line";
	std::vector<uint8> whole = bytes_of(good);
	std::unique_ptr<network_command_t> back = read_bytes(whole, SERVER_SOCKET);
	ASSERT_NE(as_scenario(back), nullptr);
	EXPECT_STREQ(as_scenario(back)->function.c_str(), "get_goal_text(1)");
	EXPECT_STREQ(as_scenario(back)->result.c_str(), "Build a line");

	// Offset of the low byte of the kind, behind the header and a field of four bytes.
	const size_t what_at = packet_t::HEADER_SIZE + 4;
	struct case_t {
		const char *what;
		uint16 kind;
		std::string function;
		int extra;
	} cases[] = {
		{"kind 0", 0, "get_goal_text(1)", 0},
		{"kind 5", 5, "get_goal_text(1)", 0},
		{"a longer function text than any key", 2, std::string(nwc_scenario_t::MAX_FUNCTION_LENGTH + 1, 'a'), 0},
		{"a byte behind the command", 2, "get_goal_text(1)", 1},
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		nwc_scenario_t cmd;
		cmd.what = 2;
		cmd.function = c.function.c_str();
		std::vector<uint8> bytes = bytes_of(cmd);
		// The command is built with the valid kind 2 and patched afterwards. For the two cases
		// that keep kind 2 this writes the same value again.
		bytes[what_at] = (uint8)c.kind;
		// Growing the vector appends zero bytes, so the last case has one byte that belongs to no
		// field.
		bytes.resize(bytes.size() + c.extra);
		bytes[0] = (uint8)bytes.size();
		// As in the rule test, the size is corrected so that the packet is not refused for its
		// length alone.
		bytes[1] = (uint8)(bytes.size() >> 8);
		EXPECT_FALSE(read_bytes(bytes, SERVER_SOCKET));
	}
}

// --- the server -----------------------------------------------------------------------

TEST_F(NetworkScenarioCmdTest, ASuspendedTextIsAnsweredAtOnceAndAgainWhenItIsComputed)
{
	scenario_t *scen = start("slow", SCRIPT);
	ASSERT_NE(scen, nullptr);
	serve();
	// From now on the goal function sleeps, so the request below cannot be completed in one go.
	scen->eval_string("slow <- true; answer <- \"second\"");
	request("get_goal_text(0)");
	auto sent = take_sent(1);
	ASSERT_EQ(sent.size(), 1u);
	ASSERT_NE(as_scenario(sent[0]), nullptr);
	EXPECT_EQ(as_scenario(sent[0])->what, nwc_scenario_t::CALL_SCRIPT_ANSWER);
	EXPECT_STREQ(as_scenario(sent[0])->function.c_str(), "get_goal_text(0)");
	// A null result, not an empty text, tells the client that no answer exists yet.
	EXPECT_EQ(as_scenario(sent[0])->result.c_str(), nullptr);

	// The next queued call resumes the thread; the callback answers.
	scen->step();
	sent = take_sent(1);
	ASSERT_EQ(sent.size(), 1u);
	ASSERT_NE(as_scenario(sent[0]), nullptr);
	EXPECT_EQ(as_scenario(sent[0])->what, nwc_scenario_t::CALL_SCRIPT_ANSWER);
	EXPECT_STREQ(as_scenario(sent[0])->function.c_str(), "get_goal_text(0)");
	EXPECT_STREQ(as_scenario(sent[0])->result.c_str(), "second");
	// The late answer goes to the client that asked, not to all of them.
	EXPECT_TRUE(take_sent(2).empty());

	// While the answer is fresh a forced request is answered from the
	// cache; once it is stale the script is asked again.
	scen->eval_string("slow <- false; answer <- \"third\"");
	// The script would say "third" by now. Getting "second" with an unchanged counter proves that
	// it was not called.
	const SQInteger calls = script_int(scen->get_script(), "calls");
	request("get_goal_text(0)");
	sent = take_sent(1);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_STREQ(as_scenario(sent[0])->result.c_str(), "second");
	EXPECT_EQ(script_int(scen->get_script(), "calls"), calls);
	// One millisecond past the fresh period is enough to make the cached answer stale.
	fake_now += dynamic_string::FRESH_MS + 1;
	request("get_goal_text(0)");
	sent = take_sent(1);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_STREQ(as_scenario(sent[0])->result.c_str(), "third");
	// Exactly one further call: the request is computed once and answered from that result.
	EXPECT_EQ(script_int(scen->get_script(), "calls"), calls + 1);
}

// The answer to a suspended call arrives later, when its asker may be gone. It must then be
// dropped and not reach somebody else.
TEST_F(NetworkScenarioCmdTest, AnAnswerGoesOnlyToAClientStillConnected)
{
	scenario_t *scen = start("left", SCRIPT);
	ASSERT_NE(scen, nullptr);
	serve();
	scen->eval_string("slow <- true");
	request("get_goal_text(1)", nwc_scenario_t::CALL_SCRIPT, OTHER_SOCKET);
	// This is the immediate, still empty answer; taking it out leaves the queue clear for the
	// check after the client has left.
	EXPECT_EQ(take_sent(2).size(), 1u);
	socket_list_t::change_state(2, socket_info_t::has_left);
	// The suspended call finishes after the client has left.
	scen->step();
	EXPECT_TRUE(take_sent(1).empty());
	// Entry 2 has left, entry 0 is the server's own socket and 99 does not exist, so these three
	// are refused. Entry 1 is playing, and for it the call returns true and queues a packet.
	EXPECT_FALSE(nwc_scenario_t::record_result("get_goal_text(1)", "x", 2));
	EXPECT_FALSE(nwc_scenario_t::record_result("get_goal_text(1)", "x", 0));
	EXPECT_FALSE(nwc_scenario_t::record_result("get_goal_text(1)", "x", 99));
	EXPECT_TRUE(nwc_scenario_t::record_result("get_goal_text(1)", "x", 1));
	EXPECT_EQ(take_sent(1).size(), 1u);
}

// Company numbers run from 0 to 15, so 15 is the last accepted and 16 the first refused. "02" is
// refused as well, which leaves one spelling for each key.
TEST_F(NetworkScenarioCmdTest, OnlyKeysOfTheServersTextsForRealCompaniesAreComputed)
{
	scenario_t *scen = start("keys", SCRIPT);
	ASSERT_NE(scen, nullptr);
	serve();
	struct case_t {
		const char *key;
		const char *answer;
	} cases[] = {
		{"get_info_text(2)", "info 2"},
		{"get_info_text(15)", "info 15"},
		{"get_info_text(99)", nullptr},
		{"get_info_text(16)", nullptr},
		{"get_info_text(-1)", nullptr},
		{"get_info_text(02)", nullptr},
		{"get_info_text(2)x", nullptr},
		{"get_info_text", nullptr},
		{"print(0)", nullptr},
		{"get_debug_text(0)", nullptr},
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.key);
		const SQInteger calls = script_int(scen->get_script(), "calls");
		request(c.key);
		auto sent = take_sent(1);
		// A refused key is answered too, with a null result, so the client is not left without a
		// reply.
		ASSERT_EQ(sent.size(), 1u);
		ASSERT_NE(as_scenario(sent[0]), nullptr);
		EXPECT_STREQ(as_scenario(sent[0])->result.c_str(), c.answer);
		// Read anew for each case: an accepted key adds one call, while a refused one leaves the
		// counter alone.
		EXPECT_EQ(script_int(scen->get_script(), "calls"), calls + (c.answer ? 1 : 0));
	}
}

// The same two kinds of command are refused when they come from a client socket and take effect
// when the server issues them.
TEST_F(NetworkScenarioCmdTest, WonLostAndTheWindowComeOnlyFromTheServer)
{
	scenario_t *scen = start("masks", SCRIPT);
	ASSERT_NE(scen, nullptr);
	serve();
	log_capture_t log;
	for(uint16 what : {nwc_scenario_t::UPDATE_WON_LOST, nwc_scenario_t::OPEN_SCEN_WIN}) {
		nwc_scenario_t cmd;
		cmd.what = what;
		cmd.won = 0x0002;
		cmd.lost = 0x0001;
		cmd.function = "result";
		std::unique_ptr<network_command_t> in(network_command_t::read_from_packet(arrived(cmd, CLIENT_SOCKET)));
		ASSERT_TRUE(in);
		// Executing a refused command still returns true: it is finished and can be deleted, it
		// just has no effect but the log line.
		EXPECT_TRUE(in->execute(world.get()));
	}
	EXPECT_EQ(scen->get_won_mask(), 0);
	EXPECT_EQ(scen->get_lost_mask(), 0);
	EXPECT_TRUE(opened_tabs.empty());
	EXPECT_EQ(log.count("may not send scenario command"), 2);

	// The server's own win goes to every client; its own window command
	// reaches the clients of the company and its own queue.
	scen->update_won_lost(0x0001, 0);
	for(uint32 client : {1u, 2u}) {
		auto sent = take_sent(client);
		ASSERT_EQ(sent.size(), 1u);
		ASSERT_NE(as_scenario(sent[0]), nullptr);
		EXPECT_EQ(as_scenario(sent[0])->what, nwc_scenario_t::UPDATE_WON_LOST);
		EXPECT_EQ(as_scenario(sent[0])->won, 0x0001);
		EXPECT_EQ(as_scenario(sent[0])->lost, 0xFFFE);
	}
	// Nothing new: nothing sent.
	scen->update_won_lost(0x0001, 0);
	EXPECT_TRUE(take_sent(1).empty());

	// Bit 2 stands for company 2. Only client 1 has it unlocked, so only that client is to receive
	// the window command below.
	socket_list_t::get_client(1).player_unlocked = 1u << 2;
	opened_tabs.clear();
	scen->open_info_win_client("goal", 2);
	// The server does not open its window directly. Its own command waits in the received queue
	// and acts when it is executed below.
	EXPECT_TRUE(opened_tabs.empty());
	EXPECT_EQ(take_sent(1).size(), 1u);
	EXPECT_TRUE(take_sent(2).empty());
	std::unique_ptr<network_command_t> own(network_get_received_command());
	ASSERT_TRUE(own);
	EXPECT_TRUE(own->execute(world.get()));
	EXPECT_EQ(opened_tabs, std::vector<std::string>{"goal"});
}

TEST_F(NetworkScenarioCmdTest, RequestsBeyondTheLimitOfASecondAreDropped)
{
	scenario_t *scen = start("limit", SCRIPT);
	ASSERT_NE(scen, nullptr);
	serve();
	log_capture_t log;
	// The clock stands still during the loop, so all requests fall into the same second and the
	// last ten are over the limit.
	for(uint32 i = 0; i < nwc_scenario_t::MAX_REQUESTS_PER_SECOND + 10; i++) {
		request("get_info_text(1)");
	}
	EXPECT_EQ(take_sent(1).size(), nwc_scenario_t::MAX_REQUESTS_PER_SECOND);
	// Ten requests were dropped but a single line is logged, so a flood does not fill the log.
	EXPECT_EQ(log.count("scenario texts a second; dropped"), 1);
	// The other client has its own count.
	request("get_info_text(1)", nwc_scenario_t::CALL_SCRIPT, OTHER_SOCKET);
	EXPECT_EQ(take_sent(2).size(), 1u);
	// One second later the same client is served again.
	fake_now += 1000;
	request("get_info_text(1)");
	EXPECT_EQ(take_sent(1).size(), 1u);
}

// A client asks a million times for 80 possible texts while the script may be suspended. Neither
// the answers nor the calls into the script may grow with the number of requests.
TEST_F(NetworkScenarioCmdTest, AFloodOfForcedRequestsForDistinctKeysStaysBounded)
{
	scenario_t *scen = start("flood", SCRIPT);
	ASSERT_NE(scen, nullptr);
	serve();
	// A script that stays suspended collects the calls asked meanwhile.
	scen->eval_string("slow <- true");
	const SQInteger calls_before = script_int(scen->get_script(), "calls");
	uint32 answered = 0;
	char key[64];
	for(uint32 i = 0; i < 1000000; i++) {
		nwc_scenario_t cmd;
		cmd.what = nwc_scenario_t::CALL_SCRIPT_ANSWER;
		// Even i ask for info texts with even numbers, odd i for goal texts with odd numbers, up
		// to 39. Numbers below 16 are real companies, so there are 8 real keys of each sort; the
		// limit of 32 calls allows two for each.
		snprintf(key, sizeof(key), i % 2 ? "get_goal_text(%u)" : "get_info_text(%u)", i % 40);
		cmd.function = key;
		std::unique_ptr<network_command_t> in(network_command_t::read_from_packet(arrived(cmd, CLIENT_SOCKET)));
		ASSERT_TRUE(in);
		in->execute(world.get());
		// The clock moves 10 ms for every 1000 requests, so the loop covers 10,000 ms in all. That
		// gives ten windows of one second, and the bound below grants one more for the edges.
		// Emptying the queue here also keeps it short.
		if(i % 1000 == 999) {
			answered += (uint32)take_sent(1).size();
			fake_now += 10;
		}
	}
	answered += (uint32)take_sent(1).size();
	// 10000 seconds passed at most 64 answers each.
	EXPECT_LE(answered, 10u * nwc_scenario_t::MAX_REQUESTS_PER_SECOND + nwc_scenario_t::MAX_REQUESTS_PER_SECOND);
	EXPECT_GT(answered, 0u);
	// Keys of companies that cannot exist never reach the script, so only
	// the few real keys can be cached or queued.
	EXPECT_LE(script_int(scen->get_script(), "calls") - calls_before, 32);
}

// A rule change takes two passes on the server: executing the request sends out a stamped copy,
// and only running that copy alters the rules. Clients and server can so apply it at the same
// step.
TEST_F(NetworkScenarioCmdTest, RuleChangesOfTheServerRunEverywhereAtTheNextSyncStep)
{
	scenario_t *scen = start("rules", SCRIPT);
	ASSERT_NE(scen, nullptr);
	serve();
	const uint16 tool = TOOL_FOREST | GENERAL_TOOL;
	// With the network running this only queues a command; the rules themselves are untouched.
	scen->forbid_tool(1, tool);
	// Not yet: the change waits in the server's own queue.
	EXPECT_TRUE(scen->get_rules().empty());
	std::unique_ptr<network_command_t> own(network_get_received_command());
	ASSERT_TRUE(own);
	ASSERT_NE(dynamic_cast<nwc_scenario_rules_t *>(own.get()), nullptr);
	// This pass approves the request and hands out the copies. The scenario's rules still have not
	// changed.
	EXPECT_TRUE(own->execute(world.get()));
	// The approved copy goes to every client and to the server itself,
	// stamped with the next sync step.
	for(uint32 client : {1u, 2u}) {
		auto sent = take_sent(client);
		ASSERT_EQ(sent.size(), 1u);
		auto *rules = dynamic_cast<nwc_scenario_rules_t *>(sent[0].get());
		ASSERT_NE(rules, nullptr);
		EXPECT_TRUE(rules->is_exec());
		EXPECT_EQ(rules->get_sync_step(), world->get_sync_steps() + 1);
		EXPECT_TRUE(rules->get_forbid());
	}
	std::unique_ptr<network_command_t> copy(network_get_received_command());
	auto *approved = dynamic_cast<nwc_scenario_rules_t *>(copy.get());
	ASSERT_NE(approved, nullptr);
	// Applied directly, instead of letting the world advance to the stamped step.
	approved->do_command(world.get());
	ASSERT_EQ(scen->get_rules().get_count(), 1u);
	EXPECT_FALSE(scen->is_tool_allowed(world->get_player(1), tool, -1));

	// A client's request is refused by the server.
	log_capture_t log;
	nwc_scenario_rules_t asked(world->get_sync_steps(), world->get_map_counter(),
	                           new scenario_t::forbidden_t(scenario_t::forbidden_t::TOOL_RULE, 1, tool, -1), false);
	std::unique_ptr<network_command_t> from_client(network_command_t::read_from_packet(arrived(asked, CLIENT_SOCKET)));
	ASSERT_TRUE(from_client);
	// clone() yields the copy that would be sent to everybody. Null means that nothing is sent, so
	// the request ends here.
	EXPECT_EQ(static_cast<nwc_scenario_rules_t *>(from_client.get())->clone(world.get()), nullptr);
	EXPECT_TRUE(log.contains("may not change the scenario's rules"));

	// A removal takes out the rule equal to it.
	nwc_scenario_rules_t removal(1, 1, new scenario_t::forbidden_t(scenario_t::forbidden_t::TOOL_RULE, 1, tool, -1), false);
	// The false at the end of the constructor makes it a removal. The rule is found by equal
	// content, since this object is a different one from the rule that was added.
	removal.do_command(world.get());
	EXPECT_TRUE(scen->get_rules().empty());
	EXPECT_TRUE(scen->is_tool_allowed(world->get_player(1), tool, -1));
}

// --- a client -----------------------------------------------------------------------

TEST_F(NetworkScenarioCmdTest, AClientRunsNoScriptAndShowsTheServersTexts)
{
	scenario_t *scen = start("client", SCRIPT);
	ASSERT_NE(scen, nullptr);
	// Network mode is still off, so the rule is in place at once and gets into the save. It serves
	// below as proof that reading continued correctly behind the script's data.
	scen->forbid_tool(0, TOOL_FOREST | GENERAL_TOOL);
	// Computes the texts now, so that the save contains "first" for the goal.
	scen->update_scenario_texts();
	const std::string file = dir.file("client.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "pak/", env_t::savegame_version_str));
		EXPECT_EQ(scen->rdwr(&out), nullptr);
		EXPECT_EQ(out.close(), nullptr);
	}
	// This program joins as a client: entry 0 is its server connection.
	env_t::networkmode = true;
	// With env_t::server at 0 the program counts as a client, and take_sent(0) shows what it sends
	// to its server.
	socket_list_t::add_client(SERVER_SOCKET);
	socket_list_t::change_state(0, socket_info_t::playing);
	scenario_t *client = new scenario_t(world.get());
	world->set_scenario(client);
	{
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(file.c_str()));
		EXPECT_EQ(client->rdwr(&in), nullptr);
		in.close();
	}
	EXPECT_EQ(client->get_what_scenario(), scenario_t::SCRIPTED_NETWORK);
	EXPECT_EQ(client->get_script(), nullptr);
	// The data field was read past: the rule behind it is there.
	ASSERT_EQ(client->get_rules().get_count(), 1u);
	EXPECT_FALSE(client->is_tool_allowed(world->get_player(0), TOOL_FOREST | GENERAL_TOOL, -1));
	// Without a script the call returns an empty text and runs nothing.
	EXPECT_STREQ(client->eval_string("calls <- 99"), "");

	// The loaded texts are stale: shown, and asked of the server again.
	fake_now += 1;
	player_t *p0 = world->get_player(0);
	// A null scenario script is all a client can offer, so the text is requested by its key. The
	// old one stays visible until the answer comes.
	client->goal_text.update(nullptr, p0);
	EXPECT_STREQ(client->goal_text.get_text(), "first");
	auto sent = take_sent(0);
	ASSERT_EQ(sent.size(), 1u);
	ASSERT_NE(as_scenario(sent[0]), nullptr);
	EXPECT_EQ(as_scenario(sent[0])->what, nwc_scenario_t::CALL_SCRIPT_ANSWER);
	EXPECT_STREQ(as_scenario(sent[0])->function.c_str(), "get_goal_text(0)");

	// A text never answered waits for the server.
	player_t *p1 = world->get_player(1);
	ASSERT_NE(p1, nullptr);
	// The key is built from the function name and the company, here "get_rule_text(1)". The answer
	// further down has to carry exactly this text to be matched.
	dynamic_string rule("get_rule_text");
	rule.update(nullptr, p1);
	EXPECT_STREQ(rule.get_text(), "Waiting for server response...");
	// The placeholder is shown and the request is sent in the same update.
	EXPECT_EQ(take_sent(0).size(), 1u);
	// Fresh now: no second request.
	rule.update(nullptr, p1);
	EXPECT_TRUE(take_sent(0).empty());

	// The server's answers.
	nwc_scenario_t answer;
	answer.what = nwc_scenario_t::CALL_SCRIPT_ANSWER;
	answer.function = "get_rule_text(1)";
	answer.result = "No trees";
	std::unique_ptr<network_command_t> in(network_command_t::read_from_packet(arrived(answer, SERVER_SOCKET)));
	ASSERT_TRUE(in);
	in->execute(world.get());
	// The text has changed without another update(): executing the answer was enough.
	EXPECT_STREQ(rule.get_text(), "No trees");
	nwc_scenario_t done;
	done.what = nwc_scenario_t::CALL_SCRIPT_ANSWER;
	// This key feeds no text window. Its result is read as a number and becomes the completion of
	// company 0.
	done.function = "is_scenario_completed(0)";
	done.result = "42";
	std::unique_ptr<network_command_t> in2(network_command_t::read_from_packet(arrived(done, SERVER_SOCKET)));
	ASSERT_TRUE(in2);
	in2->execute(world.get());
	EXPECT_EQ(client->get_completion(0), 42);

	// Won and lost from the server; the active company's loss opens its
	// result tab.
	nwc_scenario_t masks;
	masks.what = nwc_scenario_t::UPDATE_WON_LOST;
	// Company 1 wins, so all others lose: 0xFFFD is every bit but bit 1. That includes company 0,
	// whose completion falls from 42 to -1.
	masks.won = 0x0002;
	std::unique_ptr<network_command_t> in3(network_command_t::read_from_packet(arrived(masks, SERVER_SOCKET)));
	ASSERT_TRUE(in3);
	in3->execute(world.get());
	EXPECT_EQ(client->get_won_mask(), 0x0002);
	EXPECT_EQ(client->get_lost_mask(), 0xFFFD);
	EXPECT_EQ(client->get_completion(0), -1);
	EXPECT_EQ(opened_tabs, std::vector<std::string>{"result"});

	// A client saves its scenario without the script's data.
	const std::string saved = dir.file("client2.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(saved.c_str(), loadsave_t::binary, "pak/", env_t::savegame_version_str));
		EXPECT_EQ(client->rdwr(&out), nullptr);
		EXPECT_EQ(out.close(), nullptr);
	}
	{
		loadsave_t in4;
		ASSERT_TRUE(in4.rd_open(saved.c_str()));
		uint16 state = 0;
		// The state is the first value in the save, so it can be read without a scenario object.
		in4.rdwr_short(state);
		EXPECT_EQ(state, scenario_t::SCRIPTED_NETWORK);
		in4.close();
	}
	// Loads the client's own save into a fresh scenario. Rules and masks must survive although the
	// script's data was left out.
	scenario_t *again = new scenario_t(world.get());
	world->set_scenario(again);
	loadsave_t in5;
	ASSERT_TRUE(in5.rd_open(saved.c_str()));
	EXPECT_EQ(again->rdwr(&in5), nullptr);
	in5.close();
	EXPECT_EQ(again->get_rules().get_count(), 1u);
	EXPECT_EQ(again->get_won_mask(), 0x0002);
}


// --- raw peers --------------------------------------------------------------------

TEST_F(NetworkScenarioRawPeerTest, WhatAClientMayNotSendChangesNothing)
{
	scenario_t *scen = start("raw", SCRIPT);
	ASSERT_NE(scen, nullptr);
	raw_client_t *peer = playing_client();
	// Taken before anything is sent, so the difference at the end counts only calls caused by this
	// client.
	const SQInteger calls = script_int(scen->get_script(), "calls");
	log_capture_t log;

	// All packets go out in one send, so the server also has to separate them correctly.
	std::string bytes;
	const struct {
		uint16 what;
		const char *function;
	} sends[] = {
		{nwc_scenario_t::UPDATE_WON_LOST, nullptr},
		{nwc_scenario_t::OPEN_SCEN_WIN, "result"},
		{nwc_scenario_t::CALL_SCRIPT_ANSWER, "get_info_text(99)"},
		{nwc_scenario_t::CALL_SCRIPT_ANSWER, "get_info_text(3)"},
	};
	// The masks are filled in for every kind, so a won or lost mask taken from any of these
	// packets would show.
	for(const auto &c : sends) {
		nwc_scenario_t cmd;
		cmd.what = c.what;
		cmd.won = 0x0001;
		cmd.lost = 0xFFFE;
		cmd.function = c.function;
		bytes += wire_bytes(cmd);
	}
	nwc_scenario_rules_t rule(1, world->get_map_counter(),
	                          new scenario_t::forbidden_t(scenario_t::forbidden_t::TOOL_RULE, 15, TOOL_FOREST | GENERAL_TOOL, -1), true);
	bytes += wire_bytes(rule);
	ASSERT_TRUE(peer->send_bytes(bytes));
	// The rule change never passes the server's check of the sender.
	ASSERT_TRUE(serve_until([&] { return received.size() >= 4; }));
	// One more round gives the fifth packet, the rule change, time to show up; the count must stay
	// at four.
	serve_once(50);
	ASSERT_EQ(received.size(), 4u);
	for(auto &cmd : received) {
		EXPECT_NE(dynamic_cast<nwc_scenario_t *>(cmd.get()), nullptr);
		// A true result leaves the command here to be deleted. On false it has passed to another
		// owner, so it is released without deleting.
		if(cmd->execute(world.get())) {
			cmd.reset();
		}
		else {
			cmd.release();
		}
	}
	received.clear();
	EXPECT_EQ(scen->get_won_mask(), 0);
	EXPECT_EQ(scen->get_lost_mask(), 0);
	EXPECT_TRUE(opened_tabs.empty());
	EXPECT_TRUE(scen->get_rules().empty());
	// Commands that are not permitted are ignored, but they do not cost the client its connection.
	EXPECT_FALSE(peer->peer_closed());

	// Both text requests are answered; only the real company's is computed.
	std::vector<std::string> answers;
	// The two answers may come in different rounds, so they are collected until both are there.
	ASSERT_TRUE(serve_until([&] {
		for(std::string &p : peer->take_packets()) {
			answers.push_back(p);
		}
		return answers.size() >= 2;
	}));
	ASSERT_EQ(answers.size(), 2u);
	// The answers come in the order of the requests, the refused company 99 first and the real
	// company 3 after it.
	std::unique_ptr<network_command_t> first = wire_decode(answers[0]);
	std::unique_ptr<network_command_t> second = wire_decode(answers[1]);
	ASSERT_NE(as_scenario(first), nullptr);
	ASSERT_NE(as_scenario(second), nullptr);
	EXPECT_STREQ(as_scenario(first)->function.c_str(), "get_info_text(99)");
	EXPECT_EQ(as_scenario(first)->result.c_str(), nullptr);
	EXPECT_STREQ(as_scenario(second)->result.c_str(), "info 3");
	EXPECT_EQ(script_int(scen->get_script(), "calls"), calls + 1);
}
