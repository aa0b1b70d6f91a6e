// The start banner and the join-game window in the running program: the
// banner's buttons, the server list of a list server on loopback and the
// game information of a server that answers.

#include <string>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "gui/banner.h"
#include "gui/kelwin.h"
#include "gui/server_frame.h"
#include "kelworld.h"
#include "network/gameinfo.h"
#include "network/pakset_info.h"
#include "support/fake_game_server.h"
#include "support/fake_http_server.h"
#include "support/game_harness.h"

namespace {

class BannerGameTest : public game_harness_t
{
protected:
	static void serve_list(fake_http_server_t &list, const std::string &body)
	{
		fake_http_server_t::script_t s;
		s.answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
		list.set_script(s);
	}
};

} // namespace


TEST_F(BannerGameTest, TheBannersJoinButtonOpensTheJoinWindowThatListsAndQueriesServers)
{
	in_own_process([&] {
		options_t o;
		o.new_map = false;
		ASSERT_TRUE(start(o));
		// Threads do not cross into the process of the test, so the servers
		// start here.
		fake_http_server_t list;
		fake_game_server_t game;
		ASSERT_TRUE(list.ok());
		ASSERT_TRUE(game.ok());
		const gameinfo_t own(world());
		game.answer_gameinfo(own, user_dir());
		const std::string rev = std::to_string(own.get_revision());
		const std::string pak = "\"" + gameinfo_t::get_pakset_name() + "\"";
		serve_list(list, "Demo game," + game.address() + "," + rev + "," + pak + ",1\n"
			"Sleeping," + game.address() + "," + rev + "," + pak + ",0\n"
			"Elsewhere,elsewhere.example:13353," + rev + ",pak.foreign,1\n");
		env_t::server_list_host = list.host().c_str();

		// The banner as a player first sees it, with its five buttons.
		banner_t *shown = new banner_t();
		const scr_size size = shown->get_windowsize();
		create_win((display_get_width() - size.w) / 2, (display_get_height() - size.h) / 2, shown, wt_info,
			wmagic_none);
		step_frames(2);
		for(const button_t *b : { &shown->get_new_map_button(), &shown->get_load_game_button(),
			&shown->get_load_scenario_button(), &shown->get_join_game_button(), &shown->get_quit_button() }) {
			EXPECT_TRUE(b->is_visible()) << b->get_text();
			const scr_coord at = component_pos(shown, *b);
			EXPECT_TRUE(at.x > 0 && at.x < display_get_width() && at.y > 0 && at.y < display_get_height())
				<< b->get_text();
		}
		EXPECT_FALSE(screenshot("game_banner.bmp").empty());
		destroy_all_win(true);

		// As the start-up runs it: "join game" leaves the join window open.
		banner_t *banner = new banner_t();
		answer_dialogue(banner, wmagic_none, &banner->get_join_game_button());
		step_frames(1);
		server_frame_t *join = dynamic_cast<server_frame_t *>(window(wmagic_server));
		ASSERT_NE(join, nullptr) << "no join window";
		EXPECT_EQ(win_get_open_count(), 1);
		ASSERT_EQ(join->get_serverlist().get_count(), 1u) << "only the fitting online server";
		EXPECT_EQ(std::string(join->get_serverlist().get_element(0)->get_text()),
			"Demo game (" + game.address() + ")");
		EXPECT_FALSE(join->get_join_button().enabled);

		// A click on the server's line asks it for its game.
		const scr_coord list_centre = component_pos(join, join->get_serverlist());
		const scr_coord first_line(list_centre.x,
			(sint16)(list_centre.y - join->get_serverlist().get_size().h / 2 + 2 + large_font_total_height / 2));
		click_at(first_line);
		step_frames(2);
		EXPECT_EQ(join->get_serverlist().get_selection(), 0);
		EXPECT_TRUE(join->is_info_valid());
		EXPECT_TRUE(join->get_join_button().enabled) << join->get_date_text();
		EXPECT_GE(game.connections(), 1);
		const std::string figures = join->get_info_text();
		EXPECT_EQ(figures.rfind(std::to_string(world()->get_size().x) + "x" + std::to_string(world()->get_size().y), 0), 0u)
			<< figures;
		step_frames(1);
		EXPECT_FALSE(screenshot("game_join_window.bmp").empty());

		// "Show offline" lists the sleeping server too.
		click_at(component_pos(join, join->get_show_offline()));
		step_frames(2);
		EXPECT_TRUE(join->get_show_offline().pressed);
		EXPECT_EQ(join->get_serverlist().get_count(), 2u);
	});
}
