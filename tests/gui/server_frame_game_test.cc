// The start banner and the join-game window in the running program: the
// banner's buttons, the server list of a list server on loopback and the
// game information of a server that answers.

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "gui/banner.h"
#include "gui/kelwin.h"
#include "gui/server_frame.h"
#include "keltool.h"
#include "kelworld.h"
#include "network/gameinfo.h"
#include "network/network.h"
#include "network/network_test_hooks.h"
#include "network/pakset_info.h"
#include "support/fake_game_server.h"
#include "support/fake_http_server.h"
#include "support/game_harness.h"
#include "support/loopback_server.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace {

// Drives the start banner and the join window of the running game with clicks, each test body
// running in a process of its own. Every test starts the game, points env_t::server_list_host at a
// fake list server on loopback and only then opens the join window, which fetches the list as it
// is built. One test also runs a second copy of the program as a server, joins it and compares the
// dumps both write, step by step. The nested process type owns that server's port, folder and
// lifetime, so it must outlive the queries and the joined game.
class BannerGameTest : public game_harness_t
{
protected:
	// A server process of the program on loopback, ended with the test.
	struct server_process_t
	{
		temp_dir_t home;
		// Stays -1 until a start succeeds. The destructor signals positive values only, because
		// kill() takes 0 and -1 as whole groups of processes.
		pid_t pid = -1;
		uint16 port = 0;

		bool start()
		{
			const std::string user = home.path() + "/.local/share/kelvadore/";
			std::filesystem::create_directories(user);
			// The unnamed stream is destroyed at the end of this statement, which flushes and
			// closes the file before the program is started and can read it.
			std::ofstream(user + "kelvconf.tab") << "listen = 127.0.0.1\npause_server_no_clients = 0\n";
			port = loopback_free_port("127.0.0.1");
			if(port == 0) {
				return false;
			}
			const std::string program = kelvadore_path();
			// The text before the last slash is the program's folder: "/a/b/prog" gives "/a/b".
			// The dump path comes from dump(), so the test later reads the very file named here.
			pid = start_program(program, { "-objects", "pak.demo/", "-nosound", "-nomidi", "-fps", "100", "-log",
				"-net_dump", dump(), "-server", std::to_string(port) }, program.substr(0, program.rfind('/')), home.path(), home.file("out.txt"),
				home.file("err.txt"));
			return pid > 0;
		}
		std::string address() const { return "127.0.0.1:" + std::to_string(port); }
		std::string dump() const { return home.file("dump.txt"); }
		~server_process_t()
		{
			if(pid > 0) {
				kill(pid, SIGKILL);
				// Reaps the killed child so that no zombie stays behind. The home member is
				// destroyed after this body, so the folder object outlives the process using it.
				waitpid(pid, nullptr, 0);
			}
		}
	};

	// The lines of a dump by their sync step.
	static std::map<uint32, std::string> dump_lines(const std::string &file)
	{
		std::map<uint32, std::string> lines;
		std::istringstream in(temp_dir_t::read(file));
		std::string line;
		// strtoul reads the leading number and stops at the first other character, so "120 abc" is
		// stored under 120. A repeated step keeps its last line, and the ordered map makes
		// rbegin() the latest step.
		while(std::getline(in, line)) {
			lines[(uint32)strtoul(line.c_str(), nullptr, 10)] = line;
		}
		return lines;
	}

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
		// The fake server answers with this process's own game information, so its revision and
		// pakset match and joining becomes possible.
		game.answer_gameinfo(own, user_dir());
		const std::string rev = std::to_string(own.get_revision());
		// The quotes keep the name one field of the comma-separated line, even if it held a comma.
		const std::string pak = "\"" + gameinfo_t::get_pakset_name() + "\"";
		// With both filter buttons off only the first row may appear: the second has status 0, the
		// third names a foreign pakset.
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
			// The point must lie strictly inside the display, or a player could not click the
			// button there.
			EXPECT_TRUE(at.x > 0 && at.x < display_get_width() && at.y > 0 && at.y < display_get_height())
				<< b->get_text();
		}
		EXPECT_FALSE(screenshot("game_banner.bmp").empty());
		// The first banner has to go, as the count of open windows further down expects the join
		// window alone.
		destroy_all_win(true);

		// As the start-up runs it: "join game" leaves the join window open.
		banner_t *banner = new banner_t();
		answer_dialogue(banner, wmagic_none, &banner->get_join_game_button());
		step_frames(1);
		// The cast gives null both for no window and for one of another type, so the check after
		// it covers both.
		server_frame_t *join = dynamic_cast<server_frame_t *>(window(wmagic_server));
		ASSERT_NE(join, nullptr) << "no join window";
		EXPECT_EQ(win_get_open_count(), 1);
		ASSERT_EQ(join->get_serverlist().get_count(), 1u) << "only the fitting online server";
		EXPECT_EQ(std::string(join->get_serverlist().get_element(0)->get_text()),
			"Demo game (" + game.address() + ")");
		EXPECT_FALSE(join->get_join_button().enabled);

		// A click on the server's line asks it for its game.
		const scr_coord list_centre = component_pos(join, join->get_serverlist());
		// Centre minus half the height is the list's top edge; 2 pixels and half a text line more
		// reach the middle of the first row. With centre 200, height 100 and line height 14 that
		// is 200 - 50 + 2 + 7 = 159.
		const scr_coord first_line(list_centre.x,
			(sint16)(list_centre.y - join->get_serverlist().get_size().h / 2 + 2 + large_font_total_height / 2));
		click_at(first_line);
		step_frames(2);
		EXPECT_EQ(join->get_serverlist().get_selection(), 0);
		EXPECT_TRUE(join->is_info_valid());
		EXPECT_TRUE(join->get_join_button().enabled) << join->get_date_text();
		EXPECT_GE(game.connections(), 1);
		const std::string figures = join->get_info_text();
		// rfind() with position 0 tests for a prefix: it returns 0 if the text starts with the
		// size, else npos.
		EXPECT_EQ(figures.rfind(std::to_string(world()->get_size().x) + "x" + std::to_string(world()->get_size().y), 0), 0u)
			<< figures;
		step_frames(1);
		EXPECT_FALSE(screenshot("game_join_window.bmp").empty());

		// "Show offline" lists the sleeping server too.
		click_at(component_pos(join, join->get_show_offline()));
		step_frames(2);
		EXPECT_TRUE(join->get_show_offline().pressed);
		// The row of the foreign pakset stays hidden, since only the offline filter was lifted.
		EXPECT_EQ(join->get_serverlist().get_count(), 2u);
	});
}


TEST_F(BannerGameTest, AServerOfTheProgramIsShownAndJoinedFromTheJoinWindow)
{
	if(!loopback_bindable(AF_INET)) {
		GTEST_SKIP() << "127.0.0.1 cannot be bound here";
	}
	in_own_process([&] {
		options_t o;
		o.new_map = false;
		ASSERT_TRUE(start(o));
		const loopback_only_t loopback;
		server_process_t server;
		ASSERT_TRUE(server.start());
		// The server answers once its game runs.
		gameinfo_t served;
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
		// A null result means the server answered and `served` is filled; any other result is an
		// error and is retried until the deadline. The steady clock keeps the deadline free of
		// changes to the system time.
		while(network_gameinfo(server.address().c_str(), &served) != nullptr) {
			ASSERT_LT(std::chrono::steady_clock::now(), until) << temp_dir_t::read(server.home.file("out.txt"));
			std::this_thread::sleep_for(std::chrono::milliseconds(200));
		}
		fake_http_server_t list;
		ASSERT_TRUE(list.ok());
		const gameinfo_t own(world());
		serve_list(list, "Project server," + server.address() + "," + std::to_string(own.get_revision()) + ",\""
			+ gameinfo_t::get_pakset_name() + "\",1\n");
		env_t::server_list_host = list.host().c_str();

		banner_t *banner = new banner_t();
		answer_dialogue(banner, wmagic_none, &banner->get_join_game_button());
		step_frames(1);
		server_frame_t *join = dynamic_cast<server_frame_t *>(window(wmagic_server));
		ASSERT_NE(join, nullptr);
		ASSERT_EQ(join->get_serverlist().get_count(), 1u);
		const scr_coord list_centre = component_pos(join, join->get_serverlist());
		click_at(scr_coord(list_centre.x,
			(sint16)(list_centre.y - join->get_serverlist().get_size().h / 2 + 2 + large_font_total_height / 2)));
		step_frames(2);
		ASSERT_TRUE(join->is_info_valid()) << join->get_date_text();
		// The newline ends the prefix, so a size of 64x64 does not match a text that starts with
		// 64x640.
		EXPECT_EQ(std::string(join->get_info_text()).rfind(
			std::to_string(served.get_size_x()) + "x" + std::to_string(served.get_size_y()) + "\n", 0), 0u)
			<< join->get_info_text();
		bool drawn = false;
		// Both loops stop at the first pixel that is not 0; one is enough to show that a preview
		// arrived.
		for(int y = 0; y < gameinfo_t::MINIMAP_SIZE && !drawn; y++) {
			for(int x = 0; x < gameinfo_t::MINIMAP_SIZE && !drawn; x++) {
				drawn = join->get_gameinfo().get_minimap(x, y) != 0;
			}
		}
		EXPECT_TRUE(drawn) << "the map preview is empty";
		ASSERT_TRUE(join->get_join_button().enabled);
		step_frames(1);
		EXPECT_FALSE(screenshot("game_join_project_server.bmp").empty());

		click_at(component_pos(join, join->get_join_button()));
		step_frames(3);
		EXPECT_EQ(window(wmagic_server), nullptr) << "the join window closes";
		// Prints at most the last 4000 characters: a log of 10000 starts at 6000. A shorter log
		// starts at 0, as a start beyond the end would make substr() throw.
		EXPECT_TRUE(env_t::networkmode) << log_text().substr(log_text().size() > 4000 ? log_text().size() - 4000 : 0);
		EXPECT_EQ(world()->get_size().x, served.get_size_x());
		EXPECT_EQ(world()->get_size().y, served.get_size_y());
		ASSERT_TRUE(network_check_server_connection());

		// Both run in lockstep: the world's own loop plays on as the
		// server's client, and each sync step's checklist and world digest
		// agree with the server's.
		const std::string client_dump = user_dir() + "dump.txt";
		ASSERT_TRUE(network_test_hooks_t::open_dump(client_dump.c_str()));
		// Taken after the join, so the 150 steps count from the state the client received. The
		// quit step must be set before interactive() is entered.
		const uint32 joined_at = world()->get_sync_steps();
		network_test_hooks_t::set_quit_after(joined_at + 150);
		world()->interactive(0xFFFFFFFFu);
		const std::map<uint32, std::string> mine = dump_lines(client_dump), theirs = dump_lines(server.dump());
		ASSERT_FALSE(mine.empty());
		EXPECT_GE(mine.rbegin()->first, joined_at + 150);
		size_t shared = 0;
		for(const auto &[step, line] : mine) {
			// The two dumps begin and end at different steps, so only steps found in both are
			// compared. The first difference ends the test.
			const auto it = theirs.find(step);
			if(it != theirs.end()) {
				shared++;
				ASSERT_EQ(line, it->second) << "at sync step " << step;
			}
		}
		// Without this floor, dumps that hardly overlap would pass with next to nothing compared.
		EXPECT_GE(shared, 100u);
		EXPECT_EQ(log_text().find("checklist mismatch"), std::string::npos);
		network_test_hooks_t::reset();
	});
}


TEST_F(BannerGameTest, TheMenuBarsGameInformationOpensTheJoinWindowOnce)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		fake_http_server_t list;
		ASSERT_TRUE(list.ok());
		env_t::server_list_host = list.host().c_str();
		tool_t *info = tool_t::dialog_tool[DIALOG_GAMEINFO];
		ASSERT_NE(info, nullptr);
		// A negative x stands for an icon that is not in the bar.
		const scr_coord at = tool_icon_pos(tool_t::toolbar_tool[0], info);
		ASSERT_GE(at.x, 0) << "the menu bar has no game information";
		click_at(at);
		step_frames(2);
		server_frame_t *join = dynamic_cast<server_frame_t *>(window(wmagic_server));
		ASSERT_NE(join, nullptr);
		// the list server was asked
		EXPECT_GE(list.connections(), 1);
		EXPECT_TRUE(info->is_selected());
		// Counted before the second press, so the comparison at the end catches both a closed
		// window and an additional one.
		const int open = win_get_open_count();
		click_at(at);
		step_frames(2);
		EXPECT_EQ(window(wmagic_server), join) << "a second press keeps the one window";
		EXPECT_EQ(win_get_open_count(), open);
	});
}
