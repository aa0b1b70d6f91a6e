// The join-game window: the server list from a list server, the game
// information of a chosen or typed server, and the nickname.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "gui/server_frame.h"
#include "network/gameinfo.h"
#include "network/network.h"
#include "network/network_cmd.h"
#include "network/network_cmd_chat.h"
#include "network/pakset_info.h"
#include "support/fake_game_server.h"
#include "support/fake_http_server.h"
#include "support/loopback_server.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/window_clicks.h"

namespace {

// Tests the join window in-process, without the game's main loop: a fake list server supplies
// rows, a fake game server answers queries, and the tests call or click the window directly. SetUp
// replaces the network and nickname settings in env_t, builds a small world and takes the local
// game summary that answers are derived from; TearDown puts the settings back. A list has to be
// served before a window is created, because the constructor fetches it. The typed address lives
// in a static buffer of the window class, which outlives each window and is cleared around every
// test. A separate fixture at the end draws the window into a picture.
class ServerFrameTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if(!loopback_bindable(AF_INET)) {
			GTEST_SKIP() << "127.0.0.1 cannot be bound here";
		}
		// Comes after the skip above, so a skipped test leaves this pointer and the saved values
		// unset.
		loopback = std::make_unique<loopback_only_t>();
		saved_host = env_t::server_list_host;
		saved_nickname = env_t::nickname;
		saved_objfilename = env_t::objfilename;
		saved_networkmode = env_t::networkmode;
		saved_server = env_t::server;
		env_t::objfilename = "pak.demo/";
		// The nickname test counts on this start value: typing "Joe" again must send nothing.
		env_t::nickname = "Joe";
		// Inside a network game the window shows no list, so these two put the process outside of
		// one.
		env_t::networkmode = false;
		env_t::server = 0;
		env_t::server_list_host = list.host().c_str();
		// Static and shared by all windows; text left by another test would otherwise be a typed
		// address here.
		server_frame_t::newserver_name[0] = 0;
		folder = std::make_unique<scoped_cwd_t>(dir.path());
		world = std::make_unique<test_world_t>(8, 8);
		// The order matters: the summary below is taken from the world and compared by pakset
		// checksum, so the world and its checksum have to exist first.
		pakset_info_t::calculate_checksum();
		network_core_shutdown();
		own_pakset = gameinfo_t::get_pakset_name();
		own = gameinfo_t(karte_t::world);
		// Starts with an empty body, so a window opened before a test serves its own list gets an
		// answer with no rows.
		serve_list("");
	}
	void TearDown() override
	{
		// Google Test calls TearDown even after a skip in SetUp. The saved values were never
		// filled then, and writing them back would blank the real settings.
		if(IsSkipped()) {
			return;
		}
		// Windows go before the world they may show; then world, folder and loopback are released
		// in the reverse order of SetUp.
		destroy_all_win(true);
		network_core_shutdown();
		world.reset();
		folder.reset();
		loopback.reset();
		env_t::server_list_host = saved_host;
		env_t::nickname = saved_nickname;
		env_t::objfilename = saved_objfilename;
		env_t::networkmode = saved_networkmode;
		env_t::server = saved_server;
		server_frame_t::newserver_name[0] = 0;
	}

	void serve_list(const std::string &body)
	{
		fake_http_server_t::script_t s;
		// The length counts the bytes of the body, so bodies with a NUL or multi-byte characters
		// are announced in full.
		s.answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
		list.set_script(s);
	}

	// A server summary like the local one, with another revision or pakset.
	gameinfo_t summary(uint32 revision, bool same_pakset) const
	{
		// Works on a copy, so `own` stays the unchanged reference for the next case.
		gameinfo_t info = own;
		info.set_revision(revision);
		if(!same_pakset) {
			// A checksum over one number stands in for another pakset. It has to be finished
			// before it is handed on.
			checksum_t other;
			other.input((uint32)4711);
			other.finish();
			info.set_pakset_checksum(other);
		}
		return info;
	}

	static std::vector<std::string> shown(server_frame_t &win)
	{
		std::vector<std::string> texts;
		for(uint32 i = 0; i < win.get_serverlist().get_count(); i++) {
			texts.push_back(win.get_serverlist().get_element(i)->get_text());
		}
		return texts;
	}

	// The cast is unchecked: it relies on the server list holding this item type, and `i` has to
	// be below the element count.
	static server_frame_t::server_scrollitem_t *item(server_frame_t &win, uint32 i)
	{
		return static_cast<server_frame_t::server_scrollitem_t *>(win.get_serverlist().get_element(i));
	}

	// Marking the line does not by itself tell the window, so the action is passed on by hand, as
	// a click on the row would do.
	static void choose(server_frame_t &win, sint32 index)
	{
		win.get_serverlist().set_selection(index);
		win.action_triggered(&win.get_serverlist(), value_t(index));
	}

	// Writes where the address input keeps its text; snprintf cuts an address that is too long and
	// always ends it with a NUL. The click on the query button then asks the server.
	static void type_address(server_frame_t &win, const std::string &address)
	{
		snprintf(server_frame_t::newserver_name, sizeof(server_frame_t::newserver_name), "%s", address.c_str());
		click_component(win, win.get_query_button());
	}

	// A plain member, so it already runs when SetUp asks for its host.
	fake_http_server_t list;
	temp_dir_t dir;
	std::unique_ptr<scoped_cwd_t> folder;
	std::unique_ptr<test_world_t> world;
	std::unique_ptr<loopback_only_t> loopback;
	plainstring saved_host, saved_nickname, saved_objfilename;
	bool saved_networkmode = false;
	uint16 saved_server = 0;
	std::string own_pakset;
	gameinfo_t own;
};

} // namespace


// One served list is read by a new window per filter setting, and the expected rows are compared
// in the order they were served.
TEST_F(ServerFrameTest, TheListIsFilteredByRevisionPaksetAndStatus)
{
	ASSERT_FALSE(own_pakset.empty());
	ASSERT_NE(own.get_revision(), 0u);
	const std::string rev = std::to_string(own.get_revision());
	const std::string other_rev = std::to_string(own.get_revision() + 1);
	const std::string p = own_pakset;
	// The fields are name, address, revision, pakset and status. "Longer" counts as fitting
	// because its pakset only has to begin with the local name. "Unsaid" has no status and is
	// taken as offline. "Short" and "EmptyEnd" name no pakset and appear in none of the cases, not
	// even with mismatched servers shown. In the quoted name the comma stays, doubled quotes
	// become one, and the further fields are ignored.
	serve_list(
		"Alpha,alpha.example:13353," + rev + "," + p + ",1\n"
		"Beta,beta.example:4000," + rev + "," + p + ",1\n"
		"Newer,newer.example," + other_rev + "," + p + ",1\n"
		"Foreign,foreign.example," + rev + ",pak.other,1\n"
		"Longer,longer.example," + rev + "," + p + ".extended,1\n"
		"Asleep,asleep.example," + rev + "," + p + ",0\n"
		"Unsaid,unsaid.example," + rev + "," + p + "\n"
		"Short,short.example," + rev + "\n"
		"EmptyEnd,emptyend.example," + rev + ",\n"
		"\"Quoted, \"\"name\"\"\",quoted.example," + rev + "," + p + ",1,further,fields\n");

	struct case_t { bool mismatched, offline; std::vector<std::string> texts; };
	// The port 13353 is left out of the shown address while 4000 stays, so "alpha.example:13353"
	// reads "alpha.example".
	const case_t cases[] = {
		{ false, false, { "Alpha (alpha.example)", "Beta (beta.example:4000)", "Longer (longer.example)",
			"Quoted, \"name\" (quoted.example)" } },
		{ true, false, { "Alpha (alpha.example)", "Beta (beta.example:4000)", "Newer (newer.example)",
			"Foreign (foreign.example)", "Longer (longer.example)", "Quoted, \"name\" (quoted.example)" } },
		{ false, true, { "Alpha (alpha.example)", "Beta (beta.example:4000)", "Longer (longer.example)",
			"Asleep (asleep.example)", "Unsaid (unsaid.example)", "Quoted, \"name\" (quoted.example)" } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << "mismatched " << c.mismatched << ", offline " << c.offline);
		// A new window per case starts with both filter buttons up, so a single click turns a
		// filter on.
		server_frame_t win;
		EXPECT_FALSE(win.get_show_mismatched().pressed);
		if(c.mismatched) {
			click_component(win, win.get_show_mismatched());
		}
		if(c.offline) {
			click_component(win, win.get_show_offline());
		}
		EXPECT_EQ(win.get_show_mismatched().pressed, c.mismatched);
		EXPECT_EQ(win.get_show_offline().pressed, c.offline);
		EXPECT_EQ(shown(win), c.texts);
		// Refilling the list after a click must not leave a row chosen.
		EXPECT_EQ(win.get_serverlist().get_selection(), -1);
		for(uint32 i = 0; i < win.get_serverlist().get_count(); i++) {
			const bool online = item(win, i)->is_online();
			// No server has been asked yet, so an online row still has its colour for "not
			// queried"; an answer or a failed query changes it later.
			EXPECT_EQ(item(win, i)->get_color(),
				online ? specialcolormap_all_day[147] : gui_theme_t::gui_color_text_strong) << i;
		}
	}
	server_frame_t win;
	EXPECT_STREQ(item(win, 0)->get_dns(), "alpha.example");
	EXPECT_STREQ(item(win, 1)->get_dns(), "beta.example:4000");
}


// Each case serves one malformed or oversized list and names exactly the rows that may remain. An
// empty expectation means that nothing of the list is shown.
TEST_F(ServerFrameTest, AHostileListIsShownCutOrSkippedWithoutHarm)
{
	const std::string rev = std::to_string(own.get_revision());
	const std::string p = own_pakset;
	// The longest a list answer may be is far below a megabyte: a field as
	// long as an answer can hold.
	const std::string huge(60000, 'x');
	struct case_t { const char *what; std::string body; std::vector<std::string> texts; };
	// Worked example for the split character: MAX_NAME_BYTES - 1 letters and a two-byte character
	// are one byte too many, so the whole character goes and not just its second half. For control
	// characters only the bytes \a and \x1b vanish, while the "[2J" after them is ordinary text
	// and stays. The NUL is built as std::string(1, '\0') because a literal would end at it. The
	// overlong revision must not wrap or saturate into a matching number.
	const case_t cases[] = {
		{ "a name far too long is cut", huge + ",big.example," + rev + "," + p + ",1\n",
			{ std::string(server_frame_t::MAX_NAME_BYTES, 'x') + " (big.example)" } },
		{ "an address far too long skips its server", "Big," + huge + "," + rev + "," + p + ",1\nOk,ok.example," + rev + "," + p + ",1\n",
			{ "Ok (ok.example)" } },
		{ "control characters are removed", "Bell\a\x1b[2J,ctl.example," + rev + "," + p + ",1\n",
			{ "Bell[2J (ctl.example)" } },
		{ "a cut never splits a character",
			std::string(server_frame_t::MAX_NAME_BYTES - 1, 'y') + "\xC3\xA4,utf.example," + rev + "," + p + ",1\n",
			{ std::string(server_frame_t::MAX_NAME_BYTES - 1, 'y') + " (utf.example)" } },
		{ "a NUL byte ends the list", "First,first.example," + rev + "," + p + ",1\n" + std::string(1, '\0')
			+ "Second,second.example," + rev + "," + p + ",1\n", { "First (first.example)" } },
		{ "an unbalanced quote ends the list", "First,first.example," + rev + "," + p + ",1\n\"Open,x," + rev + ","
			+ p + ",1\nThird,third.example," + rev + "," + p + ",1\n", { "First (first.example)" } },
		{ "a huge revision is no number trick", "Rev,rev.example,99999999999999999999," + p + ",1\n", {} },
		{ "only commas", ",,,,,\n,,,\n", {} },
		// refused whole by the web client
		{ "a field of a megabyte", std::string(1 << 20, 'x') + ",big.example," + rev + "," + p + ",1\n", {} },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		serve_list(c.body);
		server_frame_t win;
		EXPECT_EQ(shown(win), c.texts);
	}
}


TEST_F(ServerFrameTest, AListThatCannotBeFetchedLeavesTheListEmpty)
{
	env_t::server_list_host = "127.0.0.1:1";
	server_frame_t win;
	EXPECT_EQ(win.get_serverlist().get_count(), 0u);
	// The failure is also reported to the caller, not just visible as an empty list.
	EXPECT_FALSE(win.update_serverlist());
}


TEST_F(ServerFrameTest, JoiningWaitsForAServerThatAnsweredWithAMatchingGame)
{
	fake_game_server_t server;
	ASSERT_TRUE(server.ok());
	const std::string rev = std::to_string(own.get_revision());
	// Both rows carry the same address, so the offline one would be answered if it were asked.
	// That makes the connection count further down a real proof.
	serve_list("Game," + server.address() + "," + rev + "," + own_pakset + ",1\n"
		"Asleep," + server.address() + "," + rev + "," + own_pakset + ",0\n");

	struct case_t { const char *what; gameinfo_t info; bool join, mismatch; };
	// Only a pakset mismatch offers the search for differences; another revision blocks joining
	// without it.
	const case_t cases[] = {
		{ "the same game", summary(own.get_revision(), true), true, false },
		{ "a server of revision 0 matches every client", summary(0, true), true, false },
		{ "another revision", summary(own.get_revision() + 1, true), false, false },
		{ "another pakset", summary(own.get_revision(), false), false, true },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		server.answer_gameinfo(c.info, dir.path());
		{
			// chosen from the list
			server_frame_t win;
			// Brings the offline row into the list as index 1; by default only index 0 would be
			// there.
			click_component(win, win.get_show_offline());
			ASSERT_EQ(win.get_serverlist().get_count(), 2u);
			EXPECT_FALSE(win.get_join_button().enabled);
			choose(win, 0);
			EXPECT_TRUE(win.is_info_valid());
			// The information is valid in every case, since the server answered; whether joining
			// is allowed depends on what it said.
			EXPECT_EQ(win.get_join_button().enabled, c.join);
			EXPECT_EQ(win.get_find_mismatch_button().enabled, c.mismatch);
			// An answered row changes from the colour of an unasked online server to the plain
			// text colour.
			EXPECT_EQ(item(win, 0)->get_color(), gui_theme_t::gui_color_text);
			EXPECT_EQ(win.get_join_name(), "net:" + server.address());
			// an offline server is never asked
			const int asked = server.connections();
			choose(win, 1);
			EXPECT_EQ(server.connections(), asked);
			EXPECT_FALSE(win.get_join_button().enabled);
			// Choosing the offline row also drops the information of the server asked before it.
			EXPECT_FALSE(win.is_info_valid());
			EXPECT_STREQ(win.get_date_text(), "Cannot connect to offline server!");
			EXPECT_EQ(item(win, 1)->get_color(), gui_theme_t::gui_color_text_strong);
		}
		{
			// typed in
			server_frame_t win;
			type_address(win, server.address());
			// Valid means that the typed server answered, not that its game fits, so this holds
			// for the mismatching cases too.
			EXPECT_TRUE(win.is_custom_valid());
			EXPECT_EQ(win.get_join_button().enabled, c.join);
			EXPECT_EQ(win.get_serverlist().get_selection(), -1);
			EXPECT_EQ(win.get_join_name(), "net:" + server.address());
		}
	}
}


TEST_F(ServerFrameTest, AServerThatDoesNotAnswerCannotBeJoined)
{
	// Nothing listens on a free port, so the connection fails without a server that has to be
	// stopped.
	const uint16 nobody = loopback_free_port("127.0.0.1");
	ASSERT_NE(nobody, 0);
	const std::string address = "127.0.0.1:" + std::to_string(nobody);
	const std::string rev = std::to_string(own.get_revision());
	serve_list("Gone," + address + "," + rev + "," + own_pakset + ",1\n");
	server_frame_t win;
	ASSERT_EQ(win.get_serverlist().get_count(), 1u);
	choose(win, 0);
	EXPECT_FALSE(win.get_join_button().enabled);
	EXPECT_FALSE(win.get_find_mismatch_button().enabled);
	EXPECT_STREQ(win.get_date_text(), "Server did not respond!");
	// The row was listed as online; after the failed query it takes the colour of an offline one.
	EXPECT_EQ(item(win, 0)->get_color(), gui_theme_t::gui_color_text_strong);

	type_address(win, address);
	EXPECT_FALSE(win.is_custom_valid());
	EXPECT_FALSE(win.get_join_button().enabled);
	// Without an answer there is no name to join by, not even the typed address.
	EXPECT_EQ(win.get_join_name(), "");
	// nothing typed: nothing asked
	server_frame_t::newserver_name[0] = 0;
	click_component(win, win.get_query_button());
	EXPECT_STREQ(win.get_date_text(), "Server did not respond!");
}


TEST_F(ServerFrameTest, TheFiguresOfTheAnsweringServerAreShown)
{
	fake_game_server_t server;
	ASSERT_TRUE(server.ok());
	// Starts from a matching summary, so only the figures set below differ from the local game.
	gameinfo_t info = summary(own.get_revision(), true);
	info.set_size(512, 256);
	// Bit 0x80 marks a company as locked and the rest is its type. Slots 0 and 1 have type 1 and
	// slot 1 is locked, which gives "2 Player (1 locked)". Slot 3 has the lock bit but type 0, so
	// it counts neither as a player nor as locked.
	info.set_company_type(0, 1);
	info.set_company_type(1, 1 | 0x80);
	info.set_company_type(3, 0x80);
	info.set_clients(3);
	// The escape byte must not reach the window; the printable "[31m" after it stays.
	info.set_pak_name("pak.demo\x1b[31m");
	server.answer_gameinfo(info, dir.path());
	server_frame_t win;
	type_address(win, server.address());
	ASSERT_TRUE(win.is_info_valid());
	const std::string text = win.get_info_text();
	EXPECT_EQ(text.rfind("512x256\n2 Player (1 locked)\n3 Client(s)\n", 0), 0u) << text;
	EXPECT_NE(text.find("Towns 0\n"), std::string::npos) << text;
	EXPECT_NE(text.find("Stops 0\n"), std::string::npos) << text;
	EXPECT_STREQ(win.get_pakset_text(), "pak.demo[31m");
	EXPECT_EQ(std::string(win.get_revision_text()), "Revision: " + std::to_string(own.get_revision()));

	// a server that keeps its clients to itself shows no player lines
	info.set_clients(255);
	// The changed summary has to be served again, as the fake server answers with what it was last
	// given.
	server.answer_gameinfo(info, dir.path());
	type_address(win, server.address());
	EXPECT_EQ(std::string(win.get_info_text()).find("Player"), std::string::npos);
}


TEST_F(ServerFrameTest, ANicknameChangedInANetworkGameIsSentOnceAndOnlyWhenItDiffers)
{
	// As the server the command comes back to this process's own queue.
	env_t::networkmode = true;
	env_t::server = 13353;
	// Commands left from earlier would be taken for the ones this test sends.
	network_clear_received_commands();
	server_frame_t win;
	// a network game shows no list
	EXPECT_EQ(win.get_windowsize().w, 280);
	EXPECT_EQ(win.get_serverlist().get_count(), 0u);
	// The list server is not even contacted, so the empty list does not come from a failed fetch.
	EXPECT_EQ(list.connections(), 0);

	struct case_t { const char *typed; const char *sent; };
	// The cases build on each other: each is compared with the nickname the one before it left.
	// "Joe" equals the start value, the first "Anna" differs and is sent, the second does not, and
	// "Joe" differs again.
	const case_t cases[] = {
		{ "Joe", nullptr },
		{ "Anna", "Anna" },
		{ "Anna", nullptr },
		{ "Joe", "Joe" },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.typed);
		// Writes into the input's own buffer in place of key presses; NICK_SIZE keeps the text
		// within it.
		char *buffer = const_cast<char *>(win.get_nick_input().get_text());
		snprintf(buffer, server_frame_t::NICK_SIZE, "%s", c.typed);
		win.action_triggered(&win.get_nick_input(), value_t(1));
		// The received command belongs to the caller, who deletes it at the end of the round;
		// deleting null for the silent cases does nothing.
		network_command_t *nwc = network_get_received_command();
		if(c.sent) {
			ASSERT_NE(nwc, nullptr);
			ASSERT_EQ(nwc->get_id(), NWC_NICK);
			// The cast is valid only because the id was checked just before.
			EXPECT_STREQ(static_cast<nwc_nick_t *>(nwc)->get_nickname(), c.sent);
			// A second fetch must find nothing, or the change was sent more than once.
			EXPECT_EQ(network_get_received_command(), nullptr);
		}
		else {
			EXPECT_EQ(nwc, nullptr);
		}
		delete nwc;
		EXPECT_STREQ(env_t::nickname.c_str(), c.typed);
	}
}


TEST_F(ServerFrameTest, TheNicknameIsCutAtACharacterBoundary)
{
	// 254 bytes and a two-byte character: the character does not fit.
	const std::string name = std::string(254, 'n') + "\xC3\xA4" + "tail";
	env_t::nickname = name.c_str();
	server_frame_t win;
	// Neither a lone first byte of the character nor the "tail" behind it may show up: the cut
	// ends the text and does not skip ahead.
	EXPECT_EQ(std::string(win.get_nick_input().get_text()), std::string(254, 'n'));
	env_t::nickname = "Mia";
	// Drawing takes over a nickname that was changed outside the window.
	win.draw(scr_coord(0, 0), win.get_windowsize());
	EXPECT_STREQ(win.get_nick_input().get_text(), "Mia");
	// outside a network game the typed name is taken as it stands
	char *buffer = const_cast<char *>(win.get_nick_input().get_text());
	snprintf(buffer, server_frame_t::NICK_SIZE, "%s", "Lea");
	win.action_triggered(&win.get_nick_input(), value_t(0));
	EXPECT_STREQ(env_t::nickname.c_str(), "Lea");
	EXPECT_EQ(network_get_received_command(), nullptr);
}


#ifdef KEL_HAVE_GAME_FONT

#include "gui/gui_picture_fixture.h"
#include "support/frame_check.h"

namespace {

class server_frame_picture_test_t : public gui_picture_test_t
{
protected:
	// The constructor runs before SetUp, so the smaller screen size is known by the time the base
	// class sets up.
	server_frame_picture_test_t() { screen_w = 360; screen_h = 480; }
};


TEST_F(server_frame_picture_test_t, the_join_window_drawn_for_a_person_to_look_at)
{
	use_english("");
	fake_http_server_t list;
	ASSERT_TRUE(list.ok());
	const std::string body = "Evening game,evening.example:13353,0,pak.demo,1\n"
		"Weekend league,league.example:4000,0,pak.demo,1\n"
		"Closed,closed.example,0,pak.demo,0\n";
	fake_http_server_t::script_t s;
	s.answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
	list.set_script(s);
	// This fixture does not share the saving and restoring of ServerFrameTest, so the test keeps
	// both values itself.
	const plainstring saved_host = env_t::server_list_host;
	const plainstring saved_nick = env_t::nickname;
	const loopback_only_t loopback;
	env_t::server_list_host = list.host().c_str();
	env_t::nickname = "Joe";
	// A fixed background keeps earlier drawing out of the checksum.
	fb_clear(specialcolormap_all_day[166]);
	{
		// The block ends the window's life before the list host and nickname are put back.
		server_frame_t win;
		// The constructor has already filled the list without the closed server. Setting the
		// button directly triggers no action, so the list is emptied and fetched again by hand.
		win.get_show_offline().pressed = true;
		win.get_serverlist().clear_elements();
		win.update_serverlist();
		const scr_coord pos(10, 10);
		const scr_size size = win.get_windowsize();
		// The window is drawn at (10, 10), so on a 360 pixel wide screen it may be at most 350
		// wide; a larger one would be cut in the picture.
		EXPECT_LE(size.w + 10, screen_w);
		EXPECT_LE(size.h + 10, screen_h);
		kelwin_gadget_flags_t flags;
		win_draw_window_title(pos, size, (system_color_t)win.get_titlecolor(), win.get_name(),
		                      env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
		win.draw(pos, size);
	}
	env_t::server_list_host = saved_host;
	env_t::nickname = saved_nick;
	EXPECT_EQ(dr_screenshot(picture_path("gui_join_window.bmp").c_str(), 0, 0, screen_w, screen_h), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 3052867750u);
}

} // namespace

#endif
