#include "network/network_cmd_ingame.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelworld.h"
#include "keltool.h"
#include "keltool_query.h"
#include "keltool_way.h"
#include "dataobj/environment.h"
#include "network/network.h"
#include "network/network_cmd_chat.h"
#include "network/network_cmd_join.h"
#include "network/network_cmd_pakset.h"
#include "network/network_cmd_scenario.h"
#include "network/network_cmd_service.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"
#include "player/kelplay.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"

namespace {

// A tool that writes some custom data.
class data_tool_t : public tool_t
{
public:
	explicit data_tool_t(uint16 id, uint32 data_bytes = 3) : tool_t(id), data_bytes(data_bytes) {}
	void rdwr_custom_data(memory_rw_t *m) override
	{
		for(uint32 i = 0; i < data_bytes; i++) {
			uint8 b = (uint8)(i * 7 + 1);
			m->rdwr_byte(b);
		}
	}
	waytype_t get_waytype() const override { return road_wt; }
	uint32 data_bytes;
};

// A tool that sends the given bytes as its custom data.
class bytes_tool_t : public tool_t
{
public:
	bytes_tool_t(uint16 id, std::vector<uint8> bytes) : tool_t(id), bytes(std::move(bytes)) {}
	void rdwr_custom_data(memory_rw_t *m) override
	{
		for(uint8 &b : bytes) {
			m->rdwr_byte(b);
		}
	}
	std::vector<uint8> bytes;
};

// A command's wire bytes as a connection on `socket` would deliver them.
packet_t *as_received(network_command_t &cmd, int socket)
{
	cmd.prepare_to_send();
	packet_t *in = new packet_t(socket);
	in->set_received(cmd.get_packet()->get_data(), cmd.get_packet()->get_size());
	return in;
}

// Network state as a fresh program has it, before and after every test.
class NetworkCmdTest : public ::testing::Test
{
protected:
	void SetUp() override { reset(); }
	void TearDown() override { reset(); }
	// An 8 x 8 world served to one playing client: entry 0 on socket 100
	// stands for the server, entry 1 on socket 101 is the client.
	static void serve_one_client(karte_t &world)
	{
		world.get_settings().set_size(8, 8);
		world.init_tiles();
		env_t::networkmode = true;
		env_t::server = 13353;
		socket_list_t::add_server(100);
		socket_list_t::add_client(101);
		socket_list_t::change_state(1, socket_info_t::playing);
	}

	static void reset()
	{
		network_core_shutdown();
		network_set_client_id(0);
		env_t::networkmode = false;
		env_t::server = 0;
	}
};

} // namespace


TEST_F(NetworkCmdTest, ToolCommandKeepsEveryFieldOnTheWire)
{
	karte_t world;
	world.get_settings().set_size(8, 8);
	world.init_tiles();
	world.set_checklist_at(0, checklist_t(11, 12, 13, 14));
	data_tool_t tool(GENERAL_TOOL | 14);
	tool.default_param = "Cobbles";
	tool.flags = TOOL_FLAG_CTRL;
	tool.callback_id = 77;
	nwc_tool_t request(world.get_player(0), &tool, koord3d(-3, 300, -2), 40, 99, false);

	std::unique_ptr<network_command_t> cmd(network_command_t::read_from_packet(as_received(request, 5)));
	ASSERT_TRUE(cmd);
	ASSERT_EQ(cmd->get_id(), NWC_TOOL);
	const nwc_tool_t &back = static_cast<const nwc_tool_t &>(*cmd);
	EXPECT_EQ(back.get_sync_step(), 40u);
	EXPECT_EQ(back.get_map_counter(), 99u);
	EXPECT_FALSE(back.is_exec());
	EXPECT_EQ(back.get_last_sync_step(), 0u);
	EXPECT_EQ(back.get_last_checklist(), checklist_t(11, 12, 13, 14));
	EXPECT_EQ(back.get_player_nr(), 0);
	EXPECT_EQ(back.get_pos(), koord3d(-3, 300, -2));
	EXPECT_EQ(back.get_tool_id(), GENERAL_TOOL | 14);
	EXPECT_STREQ(back.get_default_param(), "Cobbles");
	EXPECT_FALSE(back.is_init());
	EXPECT_EQ(back.get_flags(), TOOL_FLAG_CTRL);
	EXPECT_EQ(back.get_sender(), 5);

	// Without a company no custom data travels; header and fields only.
	nwc_tool_t without(nullptr, &tool, koord3d(1, 2, 3), 0, 0, true);
	without.prepare_to_send();
	nwc_tool_t with(world.get_player(0), &tool, koord3d(1, 2, 3), 0, 0, true);
	with.prepare_to_send();
	EXPECT_EQ(with.get_packet()->get_size(), without.get_packet()->get_size() + 3);
	std::unique_ptr<network_command_t> nobody(network_command_t::read_from_packet(as_received(without, 5)));
	ASSERT_TRUE(nobody);
	EXPECT_EQ(static_cast<nwc_tool_t &>(*nobody).get_player_nr(), 255);
}

TEST_F(NetworkCmdTest, FactoryRefusesBadPacketsAndForeignDirections)
{
	log_capture_t log;
	karte_t world;

	// Unknown ids: null, the packet freed.
	for(uint16 id : { (uint16)0, (uint16)17 }) {
		network_command_t cmd(id);
		EXPECT_EQ(network_command_t::read_from_packet(as_received(cmd, 3)), nullptr) << id;
	}
	EXPECT_EQ(log.count("received unknown packet id"), 2);

	// A newer protocol version.
	{
		nwc_step_t step(1, 2);
		step.prepare_to_send();
		uint8 bytes[packet_t::MAX_SIZE];
		memcpy(bytes, step.get_packet()->get_data(), step.get_packet()->get_size());
		bytes[2] = 2;
		packet_t *in = new packet_t(3);
		in->set_received(bytes, step.get_packet()->get_size());
		EXPECT_EQ(network_command_t::read_from_packet(in), nullptr);
		EXPECT_TRUE(log.contains("error in packet"));
	}

	// A truncated payload.
	{
		nwc_chg_player_t chg(1, 2, 1, 4, 1, false);
		chg.prepare_to_send();
		uint8 bytes[packet_t::MAX_SIZE];
		const uint16 size = (uint16)(chg.get_packet()->get_size() - 2);
		memcpy(bytes, chg.get_packet()->get_data(), size);
		bytes[0] = (uint8)size;
		bytes[1] = (uint8)(size >> 8);
		packet_t *in = new packet_t(3);
		in->set_received(bytes, size);
		EXPECT_EQ(network_command_t::read_from_packet(in), nullptr);
		EXPECT_TRUE(log.contains("error while reading cmd from packet"));
	}

	// A server takes no checks and no approved copies from its clients.
	env_t::server = 13353;
	nwc_check_t check(5, 0, checklist_t(1, 2, 3, 4), 4);
	EXPECT_EQ(network_command_t::read_from_packet(as_received(check, 3)), nullptr);

	nwc_chg_player_t chg(1, 0, 1, 4, 1, false);
	chg.prepare_to_send();
	uint8 bytes[packet_t::MAX_SIZE];
	memcpy(bytes, chg.get_packet()->get_data(), chg.get_packet()->get_size());
	bytes[packet_t::HEADER_SIZE + 12] = 1;   // exec, behind client id, sync step and map counter
	packet_t *in = new packet_t(3);
	in->set_received(bytes, chg.get_packet()->get_size());
	EXPECT_EQ(network_command_t::read_from_packet(in), nullptr);

	// A client reads both.
	env_t::server = 0;
	std::unique_ptr<network_command_t> at_client(network_command_t::read_from_packet(as_received(check, 3)));
	ASSERT_TRUE(at_client);
	EXPECT_EQ(static_cast<nwc_check_t &>(*at_client).get_server_checklist(), checklist_t(1, 2, 3, 4));
	EXPECT_EQ(static_cast<nwc_check_t &>(*at_client).get_server_sync_step(), 4u);
}

TEST_F(NetworkCmdTest, PacketHeaderAndSizes)
{
	// Sizes outside 6..8192 or unlike the bytes fail the packet.
	uint8 bytes[8] = { 5, 0, 1, 0, 9, 0, 0, 0 };
	packet_t too_small(3);
	too_small.set_received(bytes, 6);
	EXPECT_TRUE(too_small.has_failed());

	bytes[0] = 6;
	packet_t exact(3);
	exact.set_received(bytes, 6);
	EXPECT_FALSE(exact.has_failed());
	EXPECT_TRUE(exact.is_ready());
	EXPECT_EQ(exact.get_id(), 9);

	packet_t no_socket(-1);
	EXPECT_TRUE(no_socket.has_failed());

	// A payload of 8186 bytes fits; one more overflows and is never
	// finished.
	packet_t full;
	uint8 payload[packet_t::MAX_SIZE] = {};
	full.rdwr(payload, packet_t::MAX_SIZE - packet_t::HEADER_SIZE);
	EXPECT_FALSE(full.is_overflow());
	full.finish_header();
	EXPECT_EQ(full.get_size(), packet_t::MAX_SIZE);
	packet_t over;
	over.rdwr(payload, packet_t::MAX_SIZE - packet_t::HEADER_SIZE + 1);
	EXPECT_TRUE(over.is_overflow());
	over.finish_header();
	EXPECT_EQ(over.get_size(), 0);

	// A copy carries the same bytes under its own header.
	nwc_step_t step(7, 8);
	step.prepare_to_send();
	std::unique_ptr<packet_t> copy(step.copy_packet());
	copy->finish_header();
	ASSERT_EQ(copy->get_size(), step.get_packet()->get_size());
	EXPECT_EQ(memcmp(copy->get_data(), step.get_packet()->get_data(), copy->get_size()), 0);
}

// The right to act for the public company comes from the sender's
// connection, never from the flag the request carries.
TEST_F(NetworkCmdTest, CompanyChangeRightsComeFromTheSendersConnection)
{
	karte_t world;
	serve_one_client(world);

	struct case_t { const char *what; int socket; uint16 unlocked; bool scripted; uint16 kind; bool approved; };
	const case_t cases[] = {
		{ "client asks for an AI with the scripted flag", 101, 0x0001, true, 2, false },
		{ "client with the public company asks for an AI", 101, 0x0002, false, 2, true },
		{ "client asks for a human company", 101, 0x0000, false, 1, true },
		{ "the server's own script asks for an AI", 100, 0x0000, true, 2, true },
		{ "the server's own player without the right", 100, 0x0000, false, 2, false },
	};
	for(const case_t &c : cases) {
		socket_list_t::get_client(0).player_unlocked = c.socket == 100 ? c.unlocked : 0x0003;
		socket_list_t::get_client(1).player_unlocked = c.socket == 101 ? c.unlocked : 0x0003;
		nwc_chg_player_t request(0, world.get_map_counter(), karte_t::PLAYER_CMD_CREATE, 4, c.kind, c.scripted);
		std::unique_ptr<network_command_t> received(network_command_t::read_from_packet(as_received(request, c.socket)));
		ASSERT_TRUE(received) << c.what;
		std::unique_ptr<network_broadcast_world_command_t> copy(static_cast<nwc_chg_player_t &>(*received).clone(&world));
		EXPECT_EQ(copy != nullptr, c.approved) << c.what;
		if(copy) {
			EXPECT_FALSE(static_cast<nwc_chg_player_t &>(*copy).is_scripted_call()) << c.what;
		}
	}
}

TEST_F(NetworkCmdTest, ToolRequestForAnUnknownToolIsRefused)
{
	karte_t world;
	world.get_settings().set_size(8, 8);
	world.init_tiles();
	env_t::networkmode = true;
	env_t::server = 13353;
	data_tool_t tool(0x0FFF);
	nwc_tool_t request(world.get_player(0), &tool, koord3d(1, 1, 0), 0, 0, false);
	std::unique_ptr<network_command_t> received(network_command_t::read_from_packet(as_received(request, 101)));
	ASSERT_TRUE(received);
	EXPECT_EQ(static_cast<nwc_tool_t &>(*received).clone(&world), nullptr);
}

// A tool request whose position lies off the map, or whose custom data is
// cut short or holds a value the tool has not, is refused before it runs:
// what every instance gets is the error tool, which shows the refusal to
// the sender's company only and changes nothing.
TEST_F(NetworkCmdTest, ToolRequestsWithDamagedDataAreTurnedIntoTheRefusal)
{
	karte_t world;
	serve_one_client(world);
	socket_list_t::get_client(1).player_unlocked = 0x0001;

	auto way = [](sint32 mode, uint8 flags) {
		auto t = std::make_unique<tool_build_way_t>();
		t->overtaking_mode = mode;
		t->street_flags = flags;
		return std::unique_ptr<tool_t>(std::move(t));
	};
	// The remover's click state as a client sends it: a second click from
	// the start.
	auto remover_from = [](sint16 x, sint16 y) {
		return std::unique_ptr<tool_t>(new bytes_tool_t(GENERAL_TOOL | TOOL_REMOVER,
			{ 0, (uint8)(x & 0xFF), (uint8)((uint16)x >> 8), (uint8)(y & 0xFF), (uint8)((uint16)y >> 8), 0 }));
	};
	auto rename = [](const char *text) {
		std::unique_ptr<tool_t> t(create_tool(SIMPLE_TOOL | TOOL_RENAME));
		t->default_param = text;
		return t;
	};
	const std::string name_beyond_the_limit = "p0," + std::string(tool_t::MAX_NAME_BYTES + 40, 'n');
	struct case_t { const char *what; std::unique_ptr<tool_t> tool; koord3d pos; bool refused; };
	case_t cases[] = {
		{ "a road", way(twoway_mode, 0), koord3d(2, 2, 0), false },
		{ "a road from nowhere", way(twoway_mode, 0), koord3d::invalid, false },
		{ "a road off the map", way(twoway_mode, 0), koord3d(300, 2, 0), true },
		{ "an overtaking mode no road has", way(77, 0), koord3d(2, 2, 0), true },
		{ "a road option no road has", way(twoway_mode, 0x80), koord3d(2, 2, 0), true },
		{ "a rectangle from the map", remover_from(1, 1), koord3d(2, 2, 0), false },
		{ "a rectangle from far away", remover_from(13568, 25321), koord3d(2, 2, 0), true },
		// Two of the remover's six bytes.
		{ "custom data cut short", std::unique_ptr<tool_t>(new bytes_tool_t(GENERAL_TOOL | TOOL_REMOVER, { 0, 1, 0 })), koord3d(2, 2, 0), true },
		{ "a company's new name", rename("p0,Kelvadore Freight"), koord3d::invalid, false },
		{ "a name beyond the limit", rename(name_beyond_the_limit.c_str()), koord3d::invalid, true },
		{ "a name with control characters", rename("p0,\x1B]0;owned\x07"), koord3d::invalid, true },
		{ "a name that is no UTF-8", rename("p0,\xFF\xFE"), koord3d::invalid, true },
	};
	for(case_t &c : cases) {
		SCOPED_TRACE(c.what);
		log_capture_t log;
		nwc_tool_t request(world.get_player(0), c.tool.get(), c.pos, 0, world.get_map_counter(), false);
		std::unique_ptr<network_command_t> received(network_command_t::read_from_packet(as_received(request, 101)));
		ASSERT_TRUE(received);
		std::unique_ptr<network_broadcast_world_command_t> copy(static_cast<nwc_tool_t &>(*received).clone(&world));
		ASSERT_TRUE(copy);
		const nwc_tool_t &sent = static_cast<const nwc_tool_t &>(*copy);
		EXPECT_EQ(log.contains("refused: damaged parameter, custom data or position"), c.refused) << log.text();
		if(c.refused) {
			EXPECT_EQ(sent.get_tool_id(), GENERAL_TOOL | TOOL_ERROR_MESSAGE);
			EXPECT_STREQ(sent.get_default_param(), "The server refused a damaged command.");
			EXPECT_EQ(sent.get_tool_client_id(), 1u);
			EXPECT_FALSE(sent.is_init());
		}
		else {
			EXPECT_EQ(sent.get_tool_id(), c.tool->get_id());
		}
	}
}

// A damaged tool command that still reaches a client (the server refuses
// such requests) is skipped there before its tool runs.
TEST_F(NetworkCmdTest, AClientSkipsADamagedToolCommand)
{
	karte_t world;
	world.get_settings().set_size(8, 8);
	world.init_tiles();
	env_t::networkmode = true;
	struct case_t { const char *what; sint32 mode; koord3d pos; bool skipped; };
	const case_t cases[] = {
		{ "a road", twoway_mode, koord3d(2, 2, 0), false },
		{ "an overtaking mode no road has", 77, koord3d(2, 2, 0), true },
		{ "a road off the map", twoway_mode, koord3d(2, 300, 0), true },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		log_capture_t log;
		tool_build_way_t tool;
		tool.overtaking_mode = c.mode;
		nwc_tool_t command(world.get_player(0), &tool, c.pos, 0, world.get_map_counter(), false);
		std::unique_ptr<network_command_t> received(network_command_t::read_from_packet(as_received(command, 5)));
		ASSERT_TRUE(received);
		static_cast<nwc_tool_t &>(*received).do_command(&world);
		EXPECT_EQ(log.contains("skipped: damaged parameter, custom data or position"), c.skipped) << log.text();
	}
}

TEST_F(NetworkCmdTest, ArrivingWorldCommandsAreQueuedDroppedOrEndTheGame)
{
	log_capture_t log;
	karte_t world;
	world.get_settings().set_size(8, 8);
	world.init_tiles();
	env_t::networkmode = true;
	socket_list_t::add_client(200);
	socket_list_t::change_state(socket_list_t::get_client_id(200), socket_info_t::playing);
	world.network_game_set_pause(false, 10);
	const uint32 mc = world.get_map_counter();

	// The current step is not past: queued, the queue owns it.
	nwc_check_t *now = new nwc_check_t(10, mc, checklist_t(), 9);
	EXPECT_FALSE(now->execute(&world));
	EXPECT_EQ(world.get_next_command_step(), 10u);

	// Another world: a client queues it after the warning, a server drops it.
	nwc_check_t *foreign = new nwc_check_t(11, mc + 1, checklist_t(), 10);
	EXPECT_FALSE(foreign->execute(&world));
	EXPECT_TRUE(log.contains("wanted to execute(9) from another world"));
	env_t::server = 13353;
	nwc_check_t dropped(11, mc + 1, checklist_t(), 10);
	EXPECT_TRUE(dropped.execute(&world));
	env_t::server = 0;

	// After the sync of a join the server reloads first: the commands it
	// stamps with the new counter wait here for this client's own reload,
	// without the warning. Others still get it.
	nwc_sync_t *sync = new nwc_sync_t(12, mc, 1, mc + 7);
	EXPECT_FALSE(sync->execute(&world));
	const int warnings = log.count("from another world");
	nwc_check_t *ahead = new nwc_check_t(13, mc + 7, checklist_t(), 12);
	EXPECT_FALSE(ahead->execute(&world));
	EXPECT_EQ(log.count("from another world"), warnings);
	nwc_check_t *stranger = new nwc_check_t(13, mc + 8, checklist_t(), 12);
	EXPECT_FALSE(stranger->execute(&world));
	EXPECT_EQ(log.count("from another world"), warnings + 1);
	network_world_command_t::forget_reload();

	// Late: a check is dropped silently, a tool command (other than the
	// message tool) ends the game.
	nwc_check_t late_check(9, mc, checklist_t(), 8);
	EXPECT_TRUE(late_check.execute(&world));
	EXPECT_TRUE(env_t::networkmode);
	data_tool_t message(SIMPLE_TOOL | 33);
	nwc_tool_t late_message(nullptr, &message, koord3d::invalid, 9, mc, true);
	EXPECT_TRUE(late_message.ignore_old_events());
	data_tool_t build(GENERAL_TOOL | 14);
	nwc_tool_t late_request(nullptr, &build, koord3d::invalid, 9, mc, true);
	EXPECT_FALSE(late_request.ignore_old_events());
	// The server's copy of it: exec set behind client id, sync step and map
	// counter.
	late_request.prepare_to_send();
	uint8 bytes[packet_t::MAX_SIZE];
	memcpy(bytes, late_request.get_packet()->get_data(), late_request.get_packet()->get_size());
	bytes[packet_t::HEADER_SIZE + 12] = 1;
	packet_t *in = new packet_t(200);
	in->set_received(bytes, late_request.get_packet()->get_size());
	std::unique_ptr<network_command_t> late_tool(network_command_t::read_from_packet(in));
	ASSERT_TRUE(late_tool);
	ASSERT_TRUE(static_cast<nwc_tool_t &>(*late_tool).is_exec());
	EXPECT_TRUE(late_tool->execute(&world));
	EXPECT_TRUE(log.contains("wanted to execute(8) in the past"));
	EXPECT_FALSE(env_t::networkmode);
	EXPECT_EQ(world.get_next_command_step(), 0xFFFFFFFFu);

	// A request reaching a client is never run.
	nwc_chg_player_t request(20, mc, 1, 4, 1, false);
	EXPECT_TRUE(request.execute(&world));
	EXPECT_TRUE(log.contains("should not reach here!"));
}

TEST_F(NetworkCmdTest, ServerSwitchAndMapCounters)
{
	log_capture_t log;
	karte_t world;
	world.get_settings().set_size(8, 8);
	world.init_tiles();

	// Starting a server listens on the configured addresses.
	const vector_tpl<plainstring> saved_listen = env_t::listen;
	const sint32 saved_port = env_t::server_port;
	env_t::listen.clear();
	env_t::listen.append("127.0.0.1");
	env_t::server_port = loopback_free_port("127.0.0.1");
	ASSERT_NE(env_t::server_port, 0);
	world.switch_server(true, false);
	EXPECT_TRUE(env_t::networkmode);
	EXPECT_EQ(env_t::server, env_t::server_port);
	EXPECT_EQ(socket_list_t::get_server_sockets(), 1u);
	env_t::listen = saved_listen;
	env_t::server_port = saved_port;

	// Stopping a server: single play, no queued commands, normal speed.
	env_t::networkmode = true;
	env_t::server = 13353;
	world.set_map_counter(1234);
	EXPECT_TRUE(nwc_ready_t::is_map_counter_known(1234));
	world.command_queue_append(new nwc_check_t(5, 1234, checklist_t(), 4));
	const uint32 fps = env_t::fps;
	env_t::fps = 10;
	world.switch_server(false, true);
	EXPECT_FALSE(env_t::networkmode);
	EXPECT_EQ(env_t::server, 0);
	EXPECT_EQ(world.get_step_mode(), STEP_MODE_NORMAL);
	EXPECT_EQ(world.get_next_command_step(), 0xFFFFFFFFu);
	EXPECT_EQ(env_t::fps, 25u);
	env_t::fps = fps;
	nwc_ready_t::clear_map_counters();
}


// Every command the factory knows, cut short anywhere in its fields, is
// refused by the reader: nothing is read from beyond the bytes received,
// and no half-read command is handed on. Only the tail a tool command
// carries as custom data may be cut (the command is then refused as
// damaged before its tool runs).
TEST_F(NetworkCmdTest, EveryCommandCutShortIsRefused)
{
	auto scenario_text = [] {
		auto cmd = std::make_unique<nwc_scenario_t>();
		cmd->what = nwc_scenario_t::CALL_SCRIPT_ANSWER;
		cmd->function = "get_goal_text(1)";
		cmd->result = "Build a line";
		return cmd;
	};
	karte_t world;
	world.get_settings().set_size(8, 8);
	world.init_tiles();
	// A playing entry that the client list writes.
	socket_list_t::add_client(300);
	socket_list_t::change_state(0, socket_info_t::playing);
	data_tool_t tool(GENERAL_TOOL | 14, 3);
	tool.default_param = "Cobbles";
	const uint8 hash[20] = { 1, 2, 3 };

	struct case_t { const char *what; std::unique_ptr<network_command_t> cmd; uint32 tail; };
	case_t cases[] = {
		{ "game summary", std::make_unique<nwc_gameinfo_t>(), 0 },
		{ "nickname", std::make_unique<nwc_nick_t>("Ada"), 0 },
		{ "join", std::make_unique<nwc_join_t>("Ada"), 0 },
		{ "sync", std::make_unique<nwc_sync_t>(1, 2, 3, 4), 0 },
		{ "game file", std::make_unique<nwc_game_t>(12345), 0 },
		{ "ready", std::make_unique<nwc_ready_t>(1, 2, checklist_t(3, 4, 5, 6)), 0 },
		{ "chat", std::make_unique<nwc_chat_t>("hello", 1, "Ada", "Bob"), 0 },
		{ "password", std::make_unique<nwc_auth_player_t>(2, hash), 0 },
		{ "tool", std::make_unique<nwc_tool_t>(world.get_player(0), &tool, koord3d(1, 2, 0), 7, 8, false), 3 },
		{ "check", std::make_unique<nwc_check_t>(1, 2, checklist_t(3, 4, 5, 6), 7), 0 },
		{ "company change", std::make_unique<nwc_chg_player_t>(5, 6, karte_t::PLAYER_CMD_CREATE, 4, 1, false), 0 },
		{ "step", std::make_unique<nwc_step_t>(1, 2), 0 },
		{ "admin message", std::make_unique<nwc_service_t>(nwc_service_t::SRV_ADMIN_MSG, 0, "maintenance"), 0 },
		{ "client list", std::make_unique<nwc_service_t>(nwc_service_t::SRV_GET_CLIENT_LIST), 0 },
		{ "ban list", std::make_unique<nwc_service_t>(nwc_service_t::SRV_GET_BLACK_LIST), 0 },
		{ "kick", std::make_unique<nwc_service_t>(nwc_service_t::SRV_KICK_CLIENT, 3), 0 },
		{ "pakset info", std::make_unique<nwc_pakset_info_t>(nwc_pakset_info_t::SV_DATA), 0 },
		{ "scenario text", scenario_text(), 0 },
		{ "scenario rule", std::make_unique<nwc_scenario_rules_t>(5, 6,
			new scenario_t::forbidden_t(1, 0x4005, 1, koord3d(1, 2, 0), koord3d(3, 4, 5), "No"), true), 0 },
	};
	for(case_t &c : cases) {
		SCOPED_TRACE(c.what);
		c.cmd->prepare_to_send();
		const packet_t &whole = *c.cmd->get_packet();
		ASSERT_GT(whole.get_size(), packet_t::HEADER_SIZE + c.tail);
		// The whole command reads back.
		{
			packet_t *in = new packet_t(3);
			in->set_received(whole.get_data(), whole.get_size());
			std::unique_ptr<network_command_t> back(network_command_t::read_from_packet(in));
			ASSERT_TRUE(back);
			EXPECT_EQ(back->get_id(), c.cmd->get_id());
		}
		for(uint16 size = packet_t::HEADER_SIZE; size < whole.get_size(); size++) {
			// Only the bytes received are in the buffer: the rest would be
			// found by the sanitizers if it were read.
			std::vector<uint8> bytes(whole.get_data(), whole.get_data() + size);
			bytes[0] = (uint8)size;
			bytes[1] = (uint8)(size >> 8);
			packet_t *in = new packet_t(3);
			in->set_received(bytes.data(), size);
			std::unique_ptr<network_command_t> back(network_command_t::read_from_packet(in));
			if(size < whole.get_size() - c.tail) {
				EXPECT_FALSE(back) << "cut to " << size << " of " << whole.get_size() << " bytes";
			}
		}
	}
}


TEST(NetworkCommandSenders, EachSideTakesOnlyWhatItsPeerMaySend)
{
	typedef network_command_t nc;
	const struct {
		uint16 id;
		uint8 state;
		bool at_server, from_server_entry;
		nc::sender_verdict_t verdict;
	} cases[] = {
		// Only a server sends sync, game, check and step: a client that
		// does is disconnected, whatever its state.
		{ NWC_SYNC, socket_info_t::playing, true, false, nc::SENDER_DISCONNECTED },
		{ NWC_GAME, socket_info_t::connected, true, false, nc::SENDER_DISCONNECTED },
		{ NWC_CHECK, socket_info_t::playing, true, false, nc::SENDER_DISCONNECTED },
		{ NWC_STEP, socket_info_t::admin, true, false, nc::SENDER_DISCONNECTED },
		// Requests by the state of the peer.
		{ NWC_TOOL, socket_info_t::playing, true, false, nc::SENDER_ACCEPTED },
		{ NWC_TOOL, socket_info_t::connected, true, false, nc::SENDER_DROPPED },
		{ NWC_JOIN, socket_info_t::connected, true, false, nc::SENDER_ACCEPTED },
		{ NWC_JOIN, socket_info_t::playing, true, false, nc::SENDER_DROPPED },
		{ NWC_SERVICE, socket_info_t::admin, true, false, nc::SENDER_ACCEPTED },
		{ NWC_SCENARIO_RULES, socket_info_t::playing, true, false, nc::SENDER_DROPPED },
		{ NWC_CHAT, socket_info_t::connected, true, false, nc::SENDER_DROPPED },
		{ NWC_CHAT, socket_info_t::admin, true, false, nc::SENDER_DROPPED },
		{ NWC_AUTH_PLAYER, socket_info_t::admin, true, false, nc::SENDER_ACCEPTED },
		{ NWC_AUTH_PLAYER, socket_info_t::connected, true, false, nc::SENDER_DROPPED },
		{ NWC_CHG_PLAYER, socket_info_t::admin, true, false, nc::SENDER_ACCEPTED },
		// Unknown ids go to the factory, which drops them.
		{ 0, socket_info_t::playing, true, false, nc::SENDER_ACCEPTED },
		{ 17, socket_info_t::playing, true, false, nc::SENDER_ACCEPTED },
		// A client hears world commands only from its server connection.
		{ NWC_STEP, socket_info_t::playing, false, true, nc::SENDER_ACCEPTED },
		{ NWC_TOOL, socket_info_t::connected, false, true, nc::SENDER_ACCEPTED },
		{ NWC_TOOL, socket_info_t::playing, false, false, nc::SENDER_DISCONNECTED },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(::testing::Message() << "id " << c.id << " state " << (int)c.state << (c.at_server ? " at server" : " at client"));
		EXPECT_EQ(nc::check_sender(c.id, c.state, c.at_server, c.from_server_entry), c.verdict);
	}
}
