// A server game as the program runs it: a peer that forges server-only
// commands is dropped, a damaged tool command is refused to its sender
// alone, and the game plays on.

#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kelworld.h"
#include "keltool.h"
#include "dataobj/environment.h"
#include "network/network.h"
#include "network/network_cmd_ingame.h"
#include "network/network_socket_list.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/loopback_server.h"

namespace {

class NetworkGameTest : public game_harness_t
{
protected:
	// A frame of the game with the network part of the main loop.
	void network_frame()
	{
		step_frames(1);
		sint32 lag = 0;
		world()->process_network_commands(&lag);
	}

	// Starts the game as a server on a free port of the loopback address:
	// the port, or 0.
	uint16 start_server()
	{
		const uint16 port = loopback_free_port("127.0.0.1");
		if(port == 0) {
			return 0;
		}
		options_t options;
		options.args = { "-server", std::to_string(port) };
		options.new_map = false;
		return start(options) ? port : 0;
	}

	// Plays frames until the server has that many clients connected.
	void wait_for_clients(uint32 count)
	{
		for(int i = 0; i < 500 && socket_list_t::get_connected_clients() < count; i++) {
			network_frame();
		}
	}
};

} // namespace


TEST_F(NetworkGameTest, AServerDropsAPeerThatForgesAStepCommandAndPlaysOn)
{
	// The server listens on every address, IPv6 among them.
	if(!loopback_bindable(AF_INET6) || !loopback_bindable(AF_INET)) {
		GTEST_SKIP() << "loopback IPv4 and IPv6 are needed";
	}
	in_own_process([&] {
		const uint16 port = start_server();
		ASSERT_NE(port, 0);
		ASSERT_TRUE(env_t::networkmode);
		ASSERT_EQ(env_t::server, port);

		raw_client_t forger, honest;
		ASSERT_TRUE(forger.connect_to("127.0.0.1", port));
		ASSERT_TRUE(honest.connect_to("127.0.0.1", port));
		wait_for_clients(2);
		ASSERT_EQ(socket_list_t::get_connected_clients(), 2u);

		// A step command far in the past would set the server's clock back
		// for as long as the sender likes.
		nwc_step_t forged(0, world()->get_map_counter());
		ASSERT_TRUE(forger.send_bytes(wire_bytes(forged)));
		for(int i = 0; i < 500 && !forger.peer_closed(); i++) {
			network_frame();
			forger.pump();
		}
		EXPECT_TRUE(forger.peer_closed());
		EXPECT_EQ(socket_list_t::get_connected_clients(), 1u);
		EXPECT_TRUE(env_t::networkmode);
		EXPECT_EQ(env_t::server, port);
		network_frame();
		honest.pump();
		EXPECT_FALSE(honest.peer_closed());
	});
}


// A joined client renames its company with a text no name may hold. The
// server runs no rename: what it approves and sends to every playing
// client is the refusal, addressed to that client, which the server's own
// player never sees; the sender's instance shows it.
TEST_F(NetworkGameTest, AClientsDamagedToolCommandIsRefusedToItsSenderAlone)
{
	if(!loopback_bindable(AF_INET6) || !loopback_bindable(AF_INET)) {
		GTEST_SKIP() << "loopback IPv4 and IPv6 are needed";
	}
	in_own_process([&] {
		const uint16 port = start_server();
		ASSERT_NE(port, 0);
		const std::string old_name = world()->get_player(0)->get_name();

		raw_client_t client;
		ASSERT_TRUE(client.connect_to("127.0.0.1", port));
		wait_for_clients(1);
		ASSERT_EQ(socket_list_t::get_connected_clients(), 1u);
		// The client has joined and plays the first company.
		uint32 entry = 0;
		for(uint32 i = socket_list_t::get_server_sockets(); i < socket_list_t::get_count(); i++) {
			if(socket_list_t::get_client(i).state == socket_info_t::connected) {
				entry = i;
			}
		}
		ASSERT_NE(entry, 0u);
		socket_list_t::change_state(entry, socket_info_t::playing);
		socket_list_t::get_client(entry).player_unlocked = 0x0001;

		std::unique_ptr<tool_t> rename(create_tool(SIMPLE_TOOL | TOOL_RENAME));
		rename->default_param = "p0,\x1B]0;owned\x07";
		nwc_tool_t request(world()->get_player(0), rename.get(), koord3d::invalid, 0, world()->get_map_counter(), false);
		ASSERT_TRUE(client.send_bytes(wire_bytes(request)));

		std::unique_ptr<network_command_t> answer;
		for(int i = 0; i < 500 && !answer; i++) {
			network_frame();
			client.pump();
			for(const std::string &packet : client.take_packets()) {
				if(wire_id(packet) == NWC_TOOL) {
					answer = wire_decode(packet);
				}
			}
		}
		ASSERT_TRUE(answer);
		nwc_tool_t &refusal = static_cast<nwc_tool_t &>(*answer);
		EXPECT_EQ(refusal.get_tool_id(), GENERAL_TOOL | TOOL_ERROR_MESSAGE);
		EXPECT_STREQ(refusal.get_default_param(), "The server refused a damaged command.");
		EXPECT_EQ(refusal.get_tool_client_id(), entry);

		// The server has run it by now, and shows nothing.
		for(int i = 0; i < 20; i++) {
			network_frame();
		}
		EXPECT_EQ(world()->get_player(0)->get_name(), old_name);
		const std::vector<std::string> shown = message_texts();
		EXPECT_EQ(std::count(shown.begin(), shown.end(), "The server refused a damaged command."), 0);
		EXPECT_TRUE(env_t::networkmode);
		client.pump();
		EXPECT_FALSE(client.peer_closed());

		// On the sender's instance, playing that company, the same command
		// shows the refusal.
		network_set_client_id(entry);
		refusal.do_command(world());
		network_set_client_id(0);
		const std::vector<std::string> at_sender = message_texts();
		EXPECT_EQ(std::count(at_sender.begin(), at_sender.end(), "The server refused a damaged command."), 1);
		EXPECT_EQ(world()->get_player(0)->get_name(), old_name);
	});
}
