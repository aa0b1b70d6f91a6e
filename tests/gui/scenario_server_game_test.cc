// A scenario started from the chooser as a server, in the running program:
// the list server hears of the game, and the scenario's rules go out as the
// network's rule command instead of changing this instance alone.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "gui/banner.h"
#include "gui/kelwin.h"
#include "gui/scenario_frame.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/fake_http_server.h"
#include "support/game_harness.h"
#include "support/loopback_server.h"

namespace {

class ScenarioServerGameTest : public game_harness_t
{
};

} // namespace


TEST_F(ScenarioServerGameTest, TheChooserStartsAnAnnouncedServerWhoseRulesPassTheNetwork)
{
	in_own_process([&] {
		options_t o;
		o.seed = 7;
		ASSERT_TRUE(start(o));
		// The list server and the address service of the test; threads do
		// not cross into the test's process, so they start here.
		fake_http_server_t list;
		ASSERT_TRUE(list.ok());
		fake_http_server_t::script_t answer;
		answer.answer = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n127.0.0.1";
		list.set_script(answer);
		env_t::server_list_host = list.host().c_str();
		env_t::address_service_host = list.host().c_str();
		env_t::address_service_v4_host = list.host().c_str();
		env_t::listen.clear();
		env_t::listen.append("127.0.0.1");
		env_t::server_port = loopback_free_port("127.0.0.1");
		ASSERT_NE(env_t::server_port, 0);

		destroy_all_win(true);
		banner_t *banner = new banner_t();
		answer_dialogue(banner, wmagic_none, &banner->get_load_scenario_button());
		step_frames(1);
		scenario_frame_t *chooser = dynamic_cast<scenario_frame_t *>(window(wmagic_load));
		ASSERT_NE(chooser, nullptr);
		click_at(component_pos(chooser, chooser->get_server_checkbox()));
		step_frames(1);
		ASSERT_TRUE(chooser->get_server_checkbox().pressed);
		const std::vector<std::string> before = list.requests();
		const savegame_frame_t::dir_entry_t *demo = nullptr;
		for(const savegame_frame_t::dir_entry_t &row : chooser->get_rows()) {
			if(row.kind == savegame_frame_t::dir_entry_t::ROW_FILE && row.button_text && *row.button_text == "demo") {
				demo = &row;
			}
		}
		ASSERT_NE(demo, nullptr) << "the chooser does not list the demo";
		const scr_coord in_pane = component_pos(chooser, *demo->file_button);
		const scr_coord pane = chooser->get_file_pane().get_pos();
		click_at(scr_coord((sint16)(in_pane.x + pane.x), (sint16)(in_pane.y + pane.y)));
		step_frames(2);

		scenario_t *scen = world()->get_scenario();
		ASSERT_NE(scen, nullptr);
		ASSERT_EQ(scen->get_what_scenario(), scenario_t::SCRIPTED) << log_text();
		EXPECT_EQ(env_t::server, env_t::server_port);

		// The announcement of the running game.
		std::string announced;
		ASSERT_TRUE(list.wait_for_requests(before.size() + 1));
		for(int tries = 0; tries < 100 && announced.empty(); tries++) {
			for(const std::string &r : list.requests()) {
				if(r.rfind("POST /announce", 0) == 0) {
					announced = fake_http_server_t::body_of(r);
				}
			}
			if(announced.empty()) {
				step_frames(1);
			}
		}
		ASSERT_FALSE(announced.empty()) << "no announcement";
		EXPECT_NE(announced.find("&st=1"), std::string::npos) << announced;
		EXPECT_NE(announced.find("&port=" + std::to_string(env_t::server_port)), std::string::npos) << announced;

		// The script's rules are not applied at once: their commands wait,
		// approved by the server's own queue, for the next sync step, at
		// which every instance applies them. (The harness steps the world
		// itself, without sync steps; the network's part of the game's loop
		// is run here once.)
		EXPECT_EQ(scen->get_rules().get_count(), 0u);
		sint32 lag = 0;
		world()->process_network_commands(&lag);
		EXPECT_EQ(world()->get_next_command_step(), world()->get_sync_steps() + 1);
		EXPECT_EQ(scen->get_rules().get_count(), 0u);
		EXPECT_TRUE(scen->is_tool_allowed(world()->get_player(0), TOOL_FOREST | GENERAL_TOOL, -1));
		EXPECT_EQ(log_text().find("in the past"), std::string::npos);
		world()->switch_server(false, true);
	});
}
