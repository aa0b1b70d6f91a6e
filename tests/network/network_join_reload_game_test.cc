// A client's own save and reload for another client's join, in a running
// game: what its command queue holds afterwards. The rule: a command of the
// world after the reload survives it, one of the world before does not.

#include <unistd.h>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "kelworld.h"
#include "network/checklist.h"
#include "network/network_cmd.h"
#include "network/network_cmd_ingame.h"
#include "network/network_cmd_join.h"
#include "support/game_harness.h"

namespace {

class NetworkJoinReloadGame : public game_harness_t
{
};

} // namespace


// The server reloads first and stamps its commands with the new map
// counter; a client lagging behind it gets some of them before its own
// reload, even of a second join's world. Those must still run after it (a
// company made there would otherwise be missing on this client alone),
// while the commands of the world before the reload are void.
TEST_F(NetworkJoinReloadGame, CommandsOfTheWorldAfterTheReloadSurviveTheClientsReload)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		ASSERT_EQ(chdir(user_dir().c_str()), 0);
		karte_t *w = world();
		env_t::networkmode = true;
		env_t::server = 0;
		w->network_game_set_pause(false, 40);
		const uint32 old_counter = w->get_map_counter();
		const uint32 new_counter = old_counter + 7;

		// The sync has come (its arrival announces the new world) and waits
		// for its step; behind it one command of the old world and two of
		// the new one.
		network_world_command_t::reload_announced(new_counter);
		EXPECT_FALSE((new nwc_check_t(43, old_counter, checklist_t(), 42))->execute(w));
		EXPECT_FALSE((new nwc_check_t(45, new_counter, checklist_t(), 44))->execute(w));
		EXPECT_FALSE((new nwc_check_t(47, new_counter, checklist_t(), 46))->execute(w));
		ASSERT_EQ(w->get_next_command_step(), 43u);
		// A client far behind may even have the sync of the next join, and
		// a command of the world after that.
		const uint32 later_counter = new_counter + 5;
		network_world_command_t::reload_announced(later_counter);
		EXPECT_FALSE((new nwc_check_t(60, later_counter, checklist_t(), 59))->execute(w));

		// The sync's step: this client saves and reloads.
		nwc_sync_t sync(40, old_counter, 1, new_counter);
		sync.do_command(w);
		EXPECT_EQ(w->get_map_counter(), new_counter);
		// The old world's command went with the reload; the new world's
		// wait for their steps.
		EXPECT_EQ(w->get_next_command_step(), 45u);
		w->clear_command_queue();
		// The next join's reload: the command of its world waited for it.
		nwc_sync_t next_sync(50, new_counter, 1, later_counter);
		next_sync.do_command(w);
		EXPECT_EQ(w->get_map_counter(), later_counter);
		EXPECT_EQ(w->get_next_command_step(), 60u);
		w->clear_command_queue();
		network_world_command_t::forget_reload();
		env_t::networkmode = false;
	});
}
