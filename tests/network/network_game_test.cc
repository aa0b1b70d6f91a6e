// A server game as the program runs it: a peer that forges server-only
// commands is dropped, and the game plays on.

#include <sys/socket.h>

#include <string>

#include <gtest/gtest.h>

#include "kelworld.h"
#include "dataobj/environment.h"
#include "network/network_cmd_ingame.h"
#include "network/network_socket_list.h"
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
};

} // namespace


TEST_F(NetworkGameTest, AServerDropsAPeerThatForgesAStepCommandAndPlaysOn)
{
	// The server listens on every address, IPv6 among them.
	if(!loopback_bindable(AF_INET6) || !loopback_bindable(AF_INET)) {
		GTEST_SKIP() << "loopback IPv4 and IPv6 are needed";
	}
	in_own_process([&] {
		const uint16 port = loopback_free_port("127.0.0.1");
		ASSERT_NE(port, 0);
		options_t options;
		options.args = { "-server", std::to_string(port) };
		options.new_map = false;
		ASSERT_TRUE(start(options));
		ASSERT_TRUE(env_t::networkmode);
		ASSERT_EQ(env_t::server, port);

		raw_client_t forger, honest;
		ASSERT_TRUE(forger.connect_to("127.0.0.1", port));
		ASSERT_TRUE(honest.connect_to("127.0.0.1", port));
		for(int i = 0; i < 500 && socket_list_t::get_connected_clients() < 2; i++) {
			network_frame();
		}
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
