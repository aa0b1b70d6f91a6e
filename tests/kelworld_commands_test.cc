/*
 * Exercises how the world takes commands and acts on them: it queues network commands by step,
 * compares checklists, runs tool clicks and company changes here or sends them through the server,
 * and switches companies. Tests set the clock by calling network_game_set_pause with a step, then
 * let process_network_commands run what is due. Probe commands, tools and scenarios record or
 * steer what the world does. Network settings, sockets and the recorded windows are process-wide,
 * so the fixture returns them to single play before and after a test, and the network tests that
 * loop over a table do so between rows.
 */
#include "kelworld.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kelmesg.h"
#include "keltool.h"
#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "network/network.h"
#include "network/network_cmd_ingame.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "utils/kelrandom.h"

namespace {

// A world command that records the order in which commands ran.
class probe_cmd_t : public network_world_command_t
{
public:
	// The base class needs a command id; NWC_SYNC shows up as 5 in the log texts the tests look
	// for. The ran list belongs to the test and must still exist when the command runs.
	probe_cmd_t(uint32 step, uint32 map_counter, int tag, std::vector<int> *ran, bool ignore_old = false) :
		network_world_command_t(NWC_SYNC, step, map_counter), tag(tag), ran(ran), ignore_old(ignore_old) {}
	void do_command(karte_t *) override { ran->push_back(tag); }
	bool ignore_old_events() const override { return ignore_old; }

	int tag;
	std::vector<int> *ran;
	bool ignore_old;
};

// A tool that counts what the world calls.
class probe_tool_t : public tool_t
{
public:
	// The id appears in log texts as a number: GENERAL_TOOL is 4096, so the default 4096 + 14 is
	// logged as 4110.
	explicit probe_tool_t(uint16 id = GENERAL_TOOL | 14) : tool_t(id) {}
	bool is_init_network_save() const override { return init_safe; }
	bool is_work_network_save() const override { return work_safe; }
	bool is_work_here_network_save(player_t *, koord3d) override { return here_safe; }
	// The flags are copied during the call, since the world may set some for its duration and take
	// them back.
	bool init(player_t *) override { inits++; flags_seen = flags; return init_result; }
	bool exit(player_t *) override { exits++; return true; }
	const char *work(player_t *, koord3d) override { works++; flags_seen = flags; return work_result; }

	// By default, choosing the tool may run here in a network game while working with it has to
	// travel through the server. Tests flip a switch to take the other route.
	bool init_safe = true, work_safe = false, here_safe = false, init_result = true;
	const char *work_result = nullptr;
	int inits = 0, exits = 0, works = 0;
	uint8 flags_seen = 0;
};

// A scenario whose script forbids tools or places.
class rules_scenario_t : public scenario_t
{
public:
	explicit rules_scenario_t(karte_t *w) : scenario_t(w) { what_scenario = SCRIPTED; }
	bool is_tool_allowed(const player_t *, uint16, sint16) override { return tool_allowed; }
	const char *is_work_allowed_here(const player_t *, uint16, sint16, koord3d) override { return refusal; }
	bool tool_allowed = true;
	const char *refusal = nullptr;
};

// Every test starts in single play with no connections and no windows, on a
// small world, and leaves things so.
class WorldCommandsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Single play comes first, so that the world is built outside network mode. The size must
		// be set before the tiles are made.
		reset();
		world = std::make_unique<karte_t>();
		world->get_settings().set_size(8, 8);
		world->init_tiles();
	}
	void TearDown() override
	{
		// Commands still waiting are dropped before the world goes, and the network layer is shut
		// down before the far ends of its sockets close.
		world->clear_command_queue();
		world.reset();
		reset();
		for(int fd : peers) {
			close(fd);
		}
		peers.clear();
	}

	// Makes `fd` one end of a connected socket pair, so that the network
	// layer's waits find a real socket there; the other end is closed when
	// the test ends.
	void real_socket_at(int fd)
	{
		int pair[2];
		ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
		// dup2 puts the socket at the wanted number, replacing what was open there; the first
		// descriptor is then surplus and is closed.
		ASSERT_EQ(dup2(pair[0], fd), fd);
		close(pair[0]);
		peers.push_back(pair[1]);
	}
	std::vector<int> peers;
	// Static and independent of the world, so table rows can start afresh while keeping the same
	// karte_t. Sockets in peers stay open until TearDown.
	static void reset()
	{
		network_core_shutdown();
		network_set_client_id(0);
		env_t::networkmode = false;
		env_t::server = 0;
		info_texts.clear();
		password_windows.clear();
	}

	// Network play as a server (a listening entry 100 and a playing
	// client 101) or as a client, at a sync step.
	void go_network(bool server, uint32 step)
	{
		env_t::networkmode = true;
		if(server) {
			env_t::server = 13353;
			real_socket_at(100);
			real_socket_at(101);
			socket_list_t::add_server(100);
			socket_list_t::add_client(101);
			socket_list_t::change_state(socket_list_t::get_client_id(101), socket_info_t::playing);
		}
		else {
			real_socket_at(200);
			socket_list_t::add_client(200);
			socket_list_t::change_state(socket_list_t::get_client_id(200), socket_info_t::playing);
			network_set_client_id(3);
		}
		// Resuming at a given step sets the step counter directly. The tests use the same call to
		// move the clock on without simulating the steps in between.
		world->network_game_set_pause(false, step);
		ASSERT_EQ(world->get_sync_steps(), step);
	}

	// What a client's connection delivers to the server.
	static void deliver(network_command_t &cmd, int socket)
	{
		// The command is serialised and its bytes are copied into a fresh packet that carries the
		// sender's socket, so the receiver rebuilds it as from the wire. The packet passes to
		// network_receive_packet; the command stays with the caller.
		cmd.prepare_to_send();
		packet_t *in = new packet_t(socket);
		in->set_received(cmd.get_packet()->get_data(), cmd.get_packet()->get_size());
		network_receive_packet(in);
	}

	static void record_info(const char *text, bool timed) { info_texts.push_back(std::string(text) + (timed ? " (timed)" : "")); }
	static void record_password(player_t *p) { password_windows.push_back(p->get_player_nr()); }

	static std::vector<std::string> info_texts;
	static std::vector<int> password_windows;
	fake_window_services_t windows;
	std::unique_ptr<karte_t> world;
};

std::vector<std::string> WorldCommandsTest::info_texts;
std::vector<int> WorldCommandsTest::password_windows;

} // namespace


// --- the command queue ----------------------------------------------------------

TEST_F(WorldCommandsTest, QueueRunsBySyncStepAndArrivalWithinAStep)
{
	// An empty queue reports the largest uint32, which reads as nothing due.
	EXPECT_EQ(world->get_next_command_step(), 0xFFFFFFFFu);

	go_network(false, 10);
	std::vector<int> ran;
	const uint32 mc = world->get_map_counter();
	// The queue takes over the commands. Tags 1 and 3 are for step 12, tags 2 and 4 for step 11,
	// so a correct run gives 2, 4, 1, 3: sorted by step, and by arrival where steps are equal.
	world->command_queue_append(new probe_cmd_t(12, mc, 1, &ran));
	world->command_queue_append(new probe_cmd_t(11, mc, 2, &ran));
	world->command_queue_append(new probe_cmd_t(12, mc, 3, &ran));
	world->command_queue_append(new probe_cmd_t(11, mc, 4, &ran));
	// As a signed number this step would be -16 and look long past; it must count as far in the
	// future and stay queued until the queue is cleared.
	world->command_queue_append(new probe_cmd_t(0xFFFFFFF0u, mc, 5, &ran));
	EXPECT_EQ(world->get_next_command_step(), 11u);

	// Due are only those up to the current step.
	sint32 lag = 0;
	world->process_network_commands(&lag);
	EXPECT_TRUE(ran.empty());
	world->network_game_set_pause(false, 11);
	world->process_network_commands(&lag);
	EXPECT_EQ(ran, (std::vector<int>{ 2, 4 }));
	world->network_game_set_pause(false, 12);
	world->process_network_commands(&lag);
	EXPECT_EQ(ran, (std::vector<int>{ 2, 4, 1, 3 }));
	EXPECT_EQ(world->get_next_command_step(), 0xFFFFFFF0u);

	world->clear_command_queue();
	EXPECT_EQ(world->get_next_command_step(), 0xFFFFFFFFu);
}

TEST_F(WorldCommandsTest, DueCommandsAreCheckedForStepAndWorld)
{
	log_capture_t log;
	go_network(false, 20);
	std::vector<int> ran;
	const uint32 mc = world->get_map_counter();

	// Another world: ignored, no disconnection.
	probe_cmd_t foreign(20, mc + 1, 1, &ran);
	world->do_network_world_command(&foreign);
	EXPECT_TRUE(log.contains("wanted to do_command(5) from another world"));
	EXPECT_TRUE(env_t::networkmode);

	// Too late but droppable: gone without a word.
	probe_cmd_t droppable(19, mc, 2, &ran, true);
	world->do_network_world_command(&droppable);
	EXPECT_TRUE(env_t::networkmode);

	// A command for exactly the current step still runs. This has to come before the late one,
	// which ends network play.
	probe_cmd_t current(20, mc, 3, &ran);
	world->do_network_world_command(&current);
	EXPECT_EQ(ran, std::vector<int>{ 3 });

	// Too late otherwise: this instance leaves the game.
	windows.on_show_info_window = record_info;
	// Step 19 at a clock of 20 is one too late, and without ignore_old this command cannot simply
	// be left out: skipping it could make this world differ from the server's.
	probe_cmd_t late(19, mc, 4, &ran);
	world->do_network_world_command(&late);
	EXPECT_EQ(ran, std::vector<int>{ 3 });
	EXPECT_TRUE(log.contains("wanted to do_command(5) in the past"));
	EXPECT_FALSE(env_t::networkmode);
	EXPECT_TRUE(world->is_loop_finished());
	EXPECT_FALSE(env_t::quit_kelvadore);
	EXPECT_EQ(world->get_step_mode(), STEP_MODE_NORMAL);
	EXPECT_EQ(info_texts, std::vector<std::string>{ "Lost synchronisation\nwith server." });
	// Noted for the program's loop, which ends a run without a display.
	ASSERT_NE(network_lost_server(), nullptr);
	EXPECT_STREQ(network_lost_server(), "Lost synchronisation with server.");
	// The note is kept outside the world, so it is dropped here to keep it from later tests.
	network_forget_lost_server();
}

TEST_F(WorldCommandsTest, ChecksAreComparedWhenTheirStepHasCome)
{
	log_capture_t log;
	go_network(false, 30);
	const uint32 mc = world->get_map_counter();
	// These are this instance's own records. The one for step 29 matches the check queued for it,
	// the one for step 30 differs, so the first check passes and the second ends the game.
	world->set_checklist_at(29, checklist_t(5, 6, 7, 8));
	world->set_checklist_at(30, checklist_t(9, 9, 9, 9));

	// A check for the current step (of step 29) agrees and is done at once;
	// one for a later step waits.
	world->command_queue_append(new nwc_check_t(30, mc, checklist_t(5, 6, 7, 8), 29));
	world->command_queue_append(new nwc_check_t(31, mc, checklist_t(1, 1, 1, 1), 30));
	sint32 lag = 0;
	world->process_network_commands(&lag);
	EXPECT_TRUE(log.contains("sync_step=29  server=[rand=5 halt=6 line=7 cnvy=8] client=[rand=5 halt=6 line=7 cnvy=8] "));
	EXPECT_EQ(world->get_next_command_step(), 31u);
	EXPECT_TRUE(env_t::networkmode);

	// The next step brings the mismatch.
	world->network_game_set_pause(false, 31);
	world->process_network_commands(&lag);
	EXPECT_TRUE(log.contains("disconnecting due to checklist mismatch"));
	EXPECT_FALSE(env_t::networkmode);
	EXPECT_EQ(world->get_next_command_step(), 0xFFFFFFFFu);
}

TEST_F(WorldCommandsTest, ToolCommandChecklistAtExecution)
{
	probe_tool_t tool;
	struct case_t { const char *what; bool server; uint32 now; bool mismatch; bool disconnects; const char *logged; };
	// A mismatch stops the command in both roles, but the client leaves while the server, whose
	// state is the reference, stays. The last row runs at step 109: the record holds 64 steps, so
	// step 45 has just dropped out and there is nothing left to compare, which is logged and costs
	// no connection.
	const case_t cases[] = {
		{ "client, mismatch", false, 50, true, true, "skipping command due to checklist mismatch : sync_step=45" },
		{ "server, mismatch", true, 50, true, false, "skipping command due to checklist mismatch : sync_step=45" },
		{ "client, agreeing", false, 50, false, false, "steps 50 tool_id 4110 work" },
		{ "client, record older than the ring", false, 45 + 64, false, false, "older than the checklist record" },
	};
	for(const case_t &c : cases) {
		// The previous row may have ended network play or left a server behind. A log of its own
		// keeps the row from matching earlier text.
		reset();
		log_capture_t log;
		go_network(c.server, 45);
		world->set_checklist_at(45, checklist_t(1, 2, 3, 4));
		// The command takes its copy of the step 45 checklist as it is built. Changing the record
		// afterwards is what makes the two differ, 4 against 5 in the last number.
		nwc_tool_t cmd(world->get_player(0), &tool, koord3d(1, 1, 0), c.now, world->get_map_counter(), false);
		if(c.mismatch) {
			world->set_checklist_at(45, checklist_t(1, 2, 3, 5));
		}
		world->network_game_set_pause(false, c.now);
		world->do_network_world_command(&cmd);
		EXPECT_TRUE(log.contains(c.logged)) << c.what;
		EXPECT_EQ(env_t::networkmode, !c.disconnects) << c.what;
		if(c.mismatch) {
			EXPECT_TRUE(log.contains("server=[rand=1 halt=2 line=3 cnvy=4] executor=[rand=1 halt=2 line=3 cnvy=5]")) << c.what;
		}
	}
}

TEST_F(WorldCommandsTest, ServerChecksClientRequestsAgainstItsRecords)
{
	probe_tool_t tool;
	tool.init_safe = false;
	struct case_t { const char *what; uint32 server_step; bool mismatch; bool kicked; const char *logged; };
	// The request carries step 10. At server step 9 it lies ahead of the server's clock. At 73 the
	// record is 63 steps old and still held; at 74 it has been pushed out of the 64 kept. A
	// request that cannot be compared is skipped without kicking the client, unlike a proven
	// mismatch.
	const case_t cases[] = {
		{ "from the future", 9, false, false, "client was too fast (skipping command)" },
		{ "mismatch", 20, true, true, "kicking client due to checklist mismatch : sync_step=10 server=[rand=7 halt=1 line=1 cnvy=2] initiator=[rand=7 halt=1 line=1 cnvy=1] " },
		{ "agreeing, 63 steps old", 10 + 63, false, false, nullptr },
		{ "64 steps old", 10 + 64, false, false, "older than the checklist record (skipping command)" },
	};
	for(const case_t &c : cases) {
		reset();
		log_capture_t log;
		go_network(true, 10);
		world->set_checklist_at(10, checklist_t(7, 1, 1, 1));
		// The client's request, stamped with its step 10 and its record.
		nwc_tool_t request(world->get_player(0), &tool, koord3d(2, 2, 0), 10, world->get_map_counter(), false);
		if(c.mismatch) {
			world->set_checklist_at(10, checklist_t(7, 1, 1, 2));
		}
		// The clock stood at 10 while the request was built; this is the server's step at its
		// arrival, which may be lower.
		world->network_game_set_pause(false, c.server_step);
		deliver(request, 101);
		sint32 lag = 0;
		world->process_network_commands(&lag);
		if(c.logged) {
			EXPECT_TRUE(log.contains(c.logged)) << c.what << "\n" << log.text();
		}
		else {
			// Passed on to the server's check of the request itself.
			EXPECT_FALSE(log.contains("(skipping command)")) << c.what;
			EXPECT_FALSE(log.contains("kicking")) << c.what;
		}
		EXPECT_EQ(socket_list_t::has_client(101), !c.kicked) << c.what;
		EXPECT_TRUE(env_t::networkmode) << c.what;
	}
}

TEST_F(WorldCommandsTest, StepsAndChecksMoveTheClientsClockAndBarrier)
{
	log_capture_t log;
	go_network(false, 100);
	const uint32 mc = world->get_map_counter();
	network_set_client_id(3);
	// What the server's connection delivers; the client files it itself.
	nwc_step_t step(130, mc);
	deliver(step, 200);
	sint32 lag = 99;
	world->process_network_commands(&lag);
	// The step command acts on arrival although its step 130 is ahead of the clock at 100; a
	// queued command would have to wait for it.
	EXPECT_EQ(world->get_sync_steps_barrier(), 130u);
	EXPECT_TRUE(log.contains("time difference to server"));
	EXPECT_EQ(world->get_next_command_step(), 0xFFFFFFFFu) << "step commands are never queued";

	// A lower step never lowers the barrier.
	nwc_step_t older(120, mc);
	deliver(older, 200);
	world->process_network_commands(&lag);
	EXPECT_EQ(world->get_sync_steps_barrier(), 130u);
}

TEST_F(WorldCommandsTest, LostServerConnectionEndsTheGame)
{
	log_capture_t log;
	go_network(false, 5);
	socket_list_t::remove_client(200);
	sint32 lag = 0;
	world->process_network_commands(&lag);
	EXPECT_TRUE(log.contains("lost connection to server"));
	EXPECT_FALSE(env_t::networkmode);
	EXPECT_TRUE(world->is_loop_finished());
}

TEST_F(WorldCommandsTest, NetworkPauseAndResumeAtASyncStep)
{
	go_network(false, 0);
	world->network_game_set_pause(true, 43);
	EXPECT_EQ(world->get_sync_steps(), 43u);
	EXPECT_EQ(world->get_sync_steps_barrier(), 43u);
	// The step count follows from the sync steps at 4 to a step, rounded down: 43 / 4 = 10, and 44
	// / 4 = 11 after resuming.
	EXPECT_EQ(world->get_steps(), 10u);
	EXPECT_EQ(world->get_step_mode(), STEP_MODE_FIXED_RATE | STEP_MODE_PAUSED);
	EXPECT_EQ(world->get_time_multiplier(), 16);
	world->network_game_set_pause(false, 44);
	EXPECT_EQ(world->get_step_mode(), STEP_MODE_FIXED_RATE);
	EXPECT_EQ(world->get_steps(), 11u);
}

// --- tools ------------------------------------------------------------------------

TEST_F(WorldCommandsTest, CallWorkRunsHereOrThroughTheServer)
{
	probe_tool_t tool;
	player_t *player = world->get_player(0);
	// Starts as true so that a call which leaves it untouched fails the test.
	bool suspended = true;

	EXPECT_EQ(world->call_work(&tool, player, koord3d(1, 1, 0), suspended), nullptr);
	EXPECT_FALSE(suspended);
	EXPECT_EQ(tool.works, 1);
	EXPECT_TRUE(tool.flags_seen & TOOL_FLAG_LOCAL);

	// A network game: a click that is safe at its position runs here.
	go_network(true, 3);
	tool.here_safe = true;
	EXPECT_EQ(world->call_work(&tool, player, koord3d(1, 1, 0), suspended), nullptr);
	EXPECT_FALSE(suspended);
	EXPECT_EQ(tool.works, 2);

	// Otherwise the work travels and init runs again.
	tool.here_safe = false;
	const int inits = tool.inits;
	EXPECT_EQ(world->call_work(&tool, player, koord3d(4, 5, 0), suspended), nullptr);
	EXPECT_TRUE(suspended);
	EXPECT_EQ(tool.works, 2);
	EXPECT_EQ(tool.inits, inits + 1);
	// The server's own request turns up among the received commands, as a client's would. The test
	// takes ownership of it here, so it is not carried out.
	std::unique_ptr<network_command_t> sent(network_get_received_command());
	ASSERT_TRUE(sent);
	ASSERT_EQ(sent->get_id(), NWC_TOOL);
	EXPECT_FALSE(static_cast<nwc_tool_t &>(*sent).is_init());
	EXPECT_EQ(static_cast<nwc_tool_t &>(*sent).get_pos(), koord3d(4, 5, 0));
}

TEST_F(WorldCommandsTest, ScenarioRefusesWithoutOrWithAText)
{
	probe_tool_t tool;
	rules_scenario_t *rules = new rules_scenario_t(world.get());
	world->set_scenario(rules);
	player_t *player = world->get_player(0);
	bool suspended = true;

	// Both rules refuse here, and the ban on the tool wins over the text for the place. The result
	// must not be null, since null means the work was done; it is a refusal that shows no message.
	rules->tool_allowed = false;
	rules->refusal = "Not here!";
	const char *err = world->call_work(&tool, player, koord3d(1, 1, 0), suspended);
	ASSERT_NE(err, nullptr);
	EXPECT_STREQ(err, "");

	rules->tool_allowed = true;
	EXPECT_STREQ(world->call_work(&tool, player, koord3d(1, 1, 0), suspended), "Not here!");
	EXPECT_EQ(tool.works, 0);

	// Tools exempt from the rules work anyway.
	tool.flags = TOOL_FLAG_NO_CHECK;
	// The refusal for the place is still set, so the flag alone lets the work through.
	EXPECT_EQ(world->call_work(&tool, player, koord3d(1, 1, 0), suspended), nullptr);
	EXPECT_EQ(tool.works, 1);

	// Choosing a forbidden tool is ignored silently.
	rules->tool_allowed = false;
	probe_tool_t other(GENERAL_TOOL | 2);
	world->set_tool(&other, player);
	EXPECT_EQ(other.inits, 0);
	EXPECT_NE(world->get_tool(0), &other);
}

TEST_F(WorldCommandsTest, SelectingToolsForACompany)
{
	windows.on_open_password_window = record_password;
	player_t *player = world->get_player(0);
	probe_tool_t first(GENERAL_TOOL | 1), second(GENERAL_TOOL | 2);

	world->set_tool(&first, player);
	EXPECT_EQ(world->get_tool(0), &first);
	EXPECT_EQ(first.flags, 0);
	world->set_tool(&second, player);
	EXPECT_EQ(world->get_tool(0), &second);
	EXPECT_EQ(first.exits, 1);

	// A script's tool never becomes the selected one; a tool that does its
	// job in init neither.
	probe_tool_t scripted(GENERAL_TOOL | 3);
	scripted.flags = TOOL_FLAG_SCRIPT;
	world->local_set_tool(&scripted, player);
	probe_tool_t once(GENERAL_TOOL | 4);
	once.init_result = false;
	world->set_tool(&once, player);
	EXPECT_EQ(world->get_tool(0), &second);
	EXPECT_EQ(scripted.inits, 1);
	EXPECT_EQ(once.inits, 1);

	// A locked company gets the password window instead, except for the
	// company and message tools and tools that only act here.
	const uint8 hash[20] = { 1 };
	// Setting a password hash locks the company; from here on, choosing a tool for it may ask for
	// the password first.
	player->set_password_hash(hash);
	ASSERT_TRUE(player->is_locked());
	probe_tool_t guarded(GENERAL_TOOL | 5), change_player(SIMPLE_TOOL | 28), message(SIMPLE_TOOL | 33), local(GENERAL_TOOL | 6);
	local.work_safe = true;
	world->set_tool(&guarded, player);
	world->set_tool(&change_player, player);
	world->set_tool(&message, player);
	world->set_tool(&local, player);
	EXPECT_EQ(password_windows, std::vector<int>{ 0 });
	EXPECT_EQ(guarded.inits, 0);
	EXPECT_EQ(change_player.inits, 1);
	EXPECT_EQ(message.inits, 1);
	EXPECT_EQ(local.inits, 1);

	// Nothing is chosen while a game loads.
	log_capture_t log;
	// The loading mark is a global random mode, so it has to be cleared again before later tests.
	set_random_mode(LOADING_RANDOM);
	probe_tool_t during_load(GENERAL_TOOL | 7);
	world->set_tool(&during_load, nullptr);
	clear_random_mode(LOADING_RANDOM);
	EXPECT_EQ(during_load.inits, 0);
	EXPECT_TRUE(log.contains("Ignored tool 4103 during loading."));
}

// The tile marker shows the active company's tool: a newly chosen tool
// shapes it and it stays on its tile while the tool accepts the tile;
// another company's choice leaves it; a change of the active company shows
// that company's tool.
TEST_F(WorldCommandsTest, TheChosenToolShapesTheTileMarker)
{
	world->init_new_player(2, 1);
	zeiger_t *cursor = new zeiger_t(koord3d(2, 3, 0), nullptr);
	world->set_zeiger(cursor);  // the world's own, freed with it
	probe_tool_t road(GENERAL_TOOL | 1), track(GENERAL_TOOL | 2), other(GENERAL_TOOL | 3);
	road.cursor = 77;
	road.cursor_z_offset = zeiger_t::TILE_MARKING_YOFF;
	road.cursor_area = koord(3, 2);
	track.cursor = 78;
	track.cursor_z_offset = 0;
	other.cursor = 79;

	world->set_tool(&road, world->get_player(0));
	EXPECT_EQ(cursor->get_image(), 77u);
	EXPECT_EQ(cursor->get_yoff(), sint8(zeiger_t::TILE_MARKING_YOFF));
	EXPECT_EQ(cursor->get_area(), koord(3, 2));
	EXPECT_EQ(cursor->get_pos(), koord3d(2, 3, 0));

	world->set_tool(&other, world->get_player(2));
	EXPECT_EQ(cursor->get_image(), 77u);

	// A grid tool accepts the corner beyond the last tile, the others not.
	cursor->change_pos(koord3d(8, 8, 0));
	// (8, 8) is one past the last tile of the 8 by 8 map. The marker takes on the new tool's image
	// even so, but loses its position.
	world->set_tool(&track, world->get_player(0));
	EXPECT_EQ(cursor->get_image(), 78u);
	EXPECT_EQ(cursor->get_pos(), koord3d::invalid);

	// The marker has no position since the refusal, so it is put on a valid tile before the
	// switch.
	cursor->change_pos(koord3d(4, 4, 0));
	world->switch_active_player(2, true);
	EXPECT_EQ(cursor->get_image(), 79u);
	EXPECT_EQ(cursor->get_pos(), koord3d(4, 4, 0));
	world->switch_active_player(0, true);
	EXPECT_EQ(cursor->get_image(), 78u);
}

TEST_F(WorldCommandsTest, SelectingAToolThatChangesTheSharedGameInANetworkGameTravels)
{
	go_network(true, 2);
	probe_tool_t tool;
	// With init not allowed to run here, choosing the tool sends an init command instead, and the
	// tool's own init stays uncalled.
	tool.init_safe = false;
	world->set_tool(&tool, world->get_player(0));
	EXPECT_EQ(tool.inits, 0);
	std::unique_ptr<network_command_t> sent(network_get_received_command());
	ASSERT_TRUE(sent);
	ASSERT_EQ(sent->get_id(), NWC_TOOL);
	EXPECT_TRUE(static_cast<nwc_tool_t &>(*sent).is_init());
}

// --- companies ----------------------------------------------------------------------

TEST_F(WorldCommandsTest, SlotNumbersOfCompanies)
{
	EXPECT_EQ(karte_t::sp2num(nullptr), PLAYER_UNOWNED);
	EXPECT_EQ(karte_t::sp2num(world->get_public_player()), 1);
	EXPECT_EQ(karte_t::sp2num(world->get_player(0)), 0);
	player_t stray(3);
	// The lookup goes by the object, not by the number it carries: stray says 3 but is in no slot
	// of this world.
	EXPECT_DEATH(karte_t::sp2num(&stray), fatal_pattern("karte_t::sp2num()", "called with an invalid player!"));
}

TEST_F(WorldCommandsTest, CompanyChangeRules)
{
	world->get_settings().set_allow_player_change(true);
	ASSERT_EQ(world->init_new_player(3, 1), nullptr);
	struct case_t { const char *what; uint8 cmd; uint8 nr; uint16 param; bool public_unlocked; bool allowed; };
	// The columns are command, slot and parameter, which for command 1 is the kind of company.
	// Without rights a human company may be created, while the AI and empty kinds are refused.
	// Slots run from 0 to 14, so 15 is refused even with rights.
	const case_t cases[] = {
		{ "human without rights", 1, 4, 1, false, true },
		{ "AI without rights", 1, 4, 2, false, false },
		{ "empty slot kind without rights", 1, 4, 0, false, false },
		{ "AI with rights", 1, 4, 3, true, true },
		{ "unknown kind", 1, 4, 5, true, false },
		{ "occupied slot", 1, 3, 1, true, false },
		{ "slot 15", 1, 15, 1, true, false },
		{ "free play without rights", 2, 0, 0, false, false },
		{ "free play", 2, 0, 0, true, true },
		{ "delete", 3, 3, 0, false, true },
		{ "delete an empty slot", 3, 5, 0, true, false },
		{ "delete slot 15", 3, 15, 0, true, false },
		{ "unknown command", 4, 3, 0, true, false },
	};
	for(const case_t &c : cases) {
		// The last argument false makes this a check that changes nothing, so the rows do not
		// affect one another and slot 4 stays free.
		EXPECT_EQ(world->change_player_tool(c.cmd, c.nr, c.param, c.public_unlocked, false), c.allowed) << c.what;
	}
	// Free play needs the settings' consent too.
	world->get_settings().set_allow_player_change(false);
	EXPECT_FALSE(world->change_player_tool(2, 0, 0, true, false));

	// Performing them.
	world->get_settings().set_allow_player_change(true);
	const bool freeplay = world->get_settings().is_freeplay();
	// With true as the last argument the change is carried out. Command 2 toggles, so the test
	// compares with the former value instead of a fixed one.
	EXPECT_TRUE(world->change_player_tool(2, 0, 0, true, true));
	EXPECT_NE(world->get_settings().is_freeplay(), freeplay);
	EXPECT_TRUE(world->change_player_tool(1, 4, 1, false, true));
	ASSERT_NE(world->get_player(4), nullptr);
	EXPECT_EQ(world->get_settings().get_player_type(4), 1);
	EXPECT_TRUE(world->change_player_tool(3, 4, 0, false, true));
	EXPECT_EQ(world->get_player(4), nullptr);
}

TEST_F(WorldCommandsTest, SinglePlayRequestsNeedTheUnlockedPublicCompany)
{
	int refreshed = 0;
	// The hook cannot capture a local, so the count is reached through a static pointer set anew
	// for this run.
	static int *refresh_count;
	refresh_count = &refreshed;
	windows.on_update_company_list = [] { (*refresh_count)++; };

	const uint8 hash[20] = { 9 };
	world->get_public_player()->set_password_hash(hash);
	ASSERT_TRUE(world->get_public_player()->is_locked());
	world->call_change_player_tool(karte_t::PLAYER_CMD_CREATE, 5, 1, false);
	EXPECT_NE(world->get_player(5), nullptr);
	world->get_settings().set_allow_player_change(true);
	const bool freeplay = world->get_settings().is_freeplay();
	world->call_change_player_tool(karte_t::PLAYER_CMD_FREEPLAY, 0, 0, false);
	EXPECT_EQ(world->get_settings().is_freeplay(), freeplay);
	// The last argument true stands in for the rights that the locked public company denies; with
	// false the same request was refused.
	world->call_change_player_tool(karte_t::PLAYER_CMD_FREEPLAY, 0, 0, true);
	EXPECT_NE(world->get_settings().is_freeplay(), freeplay);
	// Three requests, three refreshes: the refused one counts too.
	EXPECT_EQ(refreshed, 3);

	// In a network game the request goes to the server.
	go_network(true, 1);
	world->call_change_player_tool(karte_t::PLAYER_CMD_REMOVE, 5, 0, false);
	EXPECT_NE(world->get_player(5), nullptr);
	std::unique_ptr<network_command_t> sent(network_get_received_command());
	ASSERT_TRUE(sent);
	EXPECT_EQ(sent->get_id(), NWC_CHG_PLAYER);
}

TEST_F(WorldCommandsTest, RemovingCompanies)
{
	windows.on_show_info_window = record_info;
	world->get_player(0)->set_name("Old company");

	// Slot 1 is the public company, slot 7 is empty and slot 15 does not exist; all three calls
	// must change nothing and show no notice.
	world->remove_player(1);
	world->remove_player(7);
	world->remove_player(15);
	EXPECT_NE(world->get_public_player(), nullptr);

	// Slot 0 gets a new human company at once; it was the active one.
	world->remove_player(0);
	ASSERT_NE(world->get_player(0), nullptr);
	EXPECT_STRNE(world->get_player(0)->get_name(), "Old company");
	EXPECT_EQ(world->get_active_player(), world->get_player(0));
	EXPECT_EQ(info_texts, std::vector<std::string>{ "Bankrott:\n\nDu bist bankrott.\n" });

	// A server shows no notice.
	ASSERT_EQ(world->init_new_player(2, 1), nullptr);
	world->switch_active_player(2, true);
	ASSERT_EQ(world->get_active_player_nr(), 2);
	env_t::server = 13353;
	world->remove_player(2);
	EXPECT_EQ(world->get_active_player_nr(), 0);
	EXPECT_EQ(info_texts.size(), 1u);
}

TEST_F(WorldCommandsTest, SwitchingTheActiveCompany)
{
	windows.on_show_info_window = record_info;
	ASSERT_EQ(world->init_new_player(3, 1), nullptr);
	probe_tool_t tool;
	world->set_tool(&tool, world->get_player(0));

	struct case_t { uint8 asked; uint8 active; };
	// Slot 15 is out of range and gives 0. Slot 2 is empty, so the next company above it, 3, is
	// taken. Slot 4 is empty with no company above it, which leads to 0.
	const case_t cases[] = { { 15, 0 }, { 2, 3 }, { 3, 3 }, { 1, 1 }, { 4, 0 } };
	for(const case_t &c : cases) {
		world->switch_active_player(c.asked, true);
		EXPECT_EQ(world->get_active_player_nr(), c.active) << (int)c.asked;
		EXPECT_EQ(world->get_active_player(), world->get_player(c.active)) << (int)c.asked;
	}
	// Each switch away from slot 0 put its selected tool away.
	EXPECT_EQ(tool.exits, 2);

	// Unless silent, the change is news of this instance only, in the
	// company's colour.
	world->switch_active_player(3, false);
	ASSERT_FALSE(world->get_message()->get_list().empty());
	const message_t::node *news = world->get_message()->get_list().front();
	EXPECT_EQ(std::string(news->msg), std::string("Now active as ") + world->get_player(3)->get_name() + ".\n");
	EXPECT_EQ(news->type, message_t::news_company | message_t::news_local_bit);
	EXPECT_EQ(news->color, message_t::PLAYER_FLAG | 3u);

	// A map that forbids changing while the public company is locked.
	world->get_settings().set_allow_player_change(false);
	const uint8 hash[20] = { 1 };
	world->get_public_player()->set_password_hash(hash);
	// Company 3 is active here. Asking for it again is refused while the public company is locked,
	// and the player ends up in slot 0 with a timed notice; asking for slot 0 itself is permitted
	// and adds none.
	world->switch_active_player(3, true);
	EXPECT_EQ(world->get_active_player_nr(), 0);
	EXPECT_EQ(info_texts, std::vector<std::string>{ "On this map, you are not\nallowed to change player!\n (timed)" });
	world->switch_active_player(0, true);
	EXPECT_EQ(info_texts.size(), 1u);
}

TEST_F(WorldCommandsTest, PasswordHashesKeptWithTheWorld)
{
	// First and last byte are set, so a copy that is shifted or cut short shows.
	const uint8 own[20] = { 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xCD };
	world->get_player(0)->set_password_hash(own);

	// Entered here: the company counts as unlocked once the server's lock
	// pass compares them.
	world->store_player_password_hash(0, own);
	EXPECT_EQ(memcmp(world->get_player_password_hash(0), own, 20), 0);
	// This clears the world's copies. The company keeps its own hash and stays locked.
	world->clear_player_password_hashes();
	const uint8 zero[20] = {};
	EXPECT_EQ(memcmp(world->get_player_password_hash(0), zero, 20), 0);
	EXPECT_TRUE(world->get_player(0)->is_locked());
	EXPECT_FALSE(world->get_public_player()->is_locked());

	// 15 slots of 20 bytes, even with companies only in slots 0 and 1.
	temp_dir_t dir;
	const std::string path = dir.path() + "/hashes.sve";
	const uint32 marker = 0x5A5A1234u;
	std::vector<uint8> bytes;
	ASSERT_TRUE(write_then_read(path, loadsave_t::binary, "0.120.7",
		[&](loadsave_t &f) {
			// The companies' own hashes are written: the world's copies were cleared above, yet
			// the first slot must hold this hash. The marker behind them shows whether the record
			// is 300 bytes long, as a longer or shorter one would shift it.
			world->rdwr_player_password_hashes(&f);
			uint32 m = marker;
			f.rdwr_long(m);
		},
		[&](loadsave_t &f) {
			// Read as plain bytes and not through the same function, since an error made equally
			// in writing and reading would cancel out.
			for(int i = 0; i < 15 * 20; i++) {
				uint8 b = 0;
				f.rdwr_byte(b);
				bytes.push_back(b);
			}
			uint32 m = 0;
			f.rdwr_long(m);
			EXPECT_EQ(m, marker);
		}));
	ASSERT_EQ(bytes.size(), 300u);
	EXPECT_EQ(bytes[0], 0xAB);
	EXPECT_EQ(bytes[19], 0xCD);
	// Slots 1 to 14 have no hash, whether a company is there or not, and must be written as zeros.
	for(size_t i = 20; i < bytes.size(); i++) {
		EXPECT_EQ(bytes[i], 0) << i;
	}
}
