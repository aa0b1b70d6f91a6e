// A client whose server goes, in the running game: the player is told and
// the program goes on, with the world's loop ended so that a new game can
// be offered.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelworld.h"
#include "dataobj/environment.h"
#include "network/network.h"
#include "support/game_harness.h"

namespace {

class LostServerGame : public game_harness_t
{
};

} // namespace


TEST_F(LostServerGame, ThePlayerIsToldAndTheProgramGoesOn)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		step_frames(2);
		// A client of a network game, as the join leaves it.
		env_t::networkmode = true;
		env_t::server = 0;
		world()->network_disconnect();
		step_frames(3);

		const std::vector<std::string> texts = message_texts();
		bool told = false;
		for(const std::string &t : texts) {
			told |= t.find("Lost synchronisation") != std::string::npos;
		}
		EXPECT_TRUE(told) << "the open message windows: " << texts.size();
		EXPECT_TRUE(world()->is_loop_finished());
		EXPECT_FALSE(env_t::quit_kelvadore);
		EXPECT_FALSE(env_t::networkmode);
		ASSERT_NE(network_lost_server(), nullptr);
		EXPECT_STREQ(network_lost_server(), "Lost synchronisation with server.");
	});
}
