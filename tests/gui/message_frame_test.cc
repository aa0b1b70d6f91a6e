/*
 * Tests the mailbox window and its message list on a small world whose news list the tests fill
 * themselves. Messages go in through post, the list under test filters them by a bit mask of
 * types, and texts reads back what it shows, newest first. Events and button actions are handed
 * straight to the objects, and moves of the main view end up in the shared vector centred through
 * services installed in SetUp. The network mode must be set before a window is constructed, since
 * its tabs depend on it. Later tests send a chat line, store and reload the window, and compare a
 * drawn picture.
 */
#include "gui/message_frame.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelevent.h"
#include "kelmesg.h"
#include "kelticker.h"
#include "kelworld.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/translator.h"
#include "gui/message_option.h"
#include "gui/messagebox.h"
#include "network/network.h"
#include "network/network_cmd_chat.h"
#include "network/network_socket_list.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"

#ifdef KEL_HAVE_GAME_FONT
#include "gui/gui_picture_fixture.h"
#include "support/frame_check.h"
#include "utils/palette.h"

namespace {

// Filled by record_centre and read by the click tests; SetUp empties it, so its size is the number
// of moves in the running test.
std::vector<koord3d> centred;

void record_centre(koord3d k)
{
	centred.push_back(k);
}

// False without a world. In the 64 x 64 world (10,20) is inside and (500,500) is not, which is
// what the click test builds on.
bool on_map(koord k)
{
	return karte_t::world && karte_t::world->is_within_limits(k);
}

// A fixed height for all squares, easy to recognise: a view centred on (10,20) has to arrive as
// (10,20,3).
sint8 lowest_corner(koord)
{
	return 3;
}

// A 64 x 64 world whose news list the mailbox shows, on a display with the
// game's font and theme; the main view is centred through recorded
// services.
class mailbox_test_t : public gui_picture_test_t
{
protected:
	// The default settings are global, so the size and city count are kept here and put back in
	// TearDown.
	sint16 saved_x = 0, saved_y = 0;
	sint32 saved_cities = 0;
	karte_t *world = nullptr;

	void SetUp() override
	{
		gui_picture_test_t::SetUp();
		saved_x = env_t::default_settings.get_size_x();
		saved_y = env_t::default_settings.get_size_y();
		saved_cities = env_t::default_settings.get_city_count();
		// Set before the world is constructed, which takes its size from these defaults.
		env_t::default_settings.set_size(64, 64);
		env_t::default_settings.set_city_count(0);
		env_t::networkmode = false;
		env_t::show_month = 0;
		world = new karte_t();
		world->init_tiles();
		ticker::clear_ticker();
		centred.clear();
		win_game_services_t s;
		s.change_world_position = record_centre;
		s.is_within_limits = on_map;
		s.min_hgt = lowest_corner;
		// Installed as one set; TearDown replaces it with an empty one so that no later test calls
		// these functions.
		win_set_game_services(s);
	}

	void TearDown() override
	{
		// The windows are closed while the world and its news list still exist.
		destroy_all_win(true);
		win_set_game_services(win_game_services_t());
		delete world;
		ticker::clear_ticker();
		env_t::default_settings.set_size(saved_x, saved_y);
		env_t::default_settings.set_city_count(saved_cities);
		gui_picture_test_t::TearDown();
	}

	message_t &news() { return *world->get_message(); }

	// Posts a message; the masks let every type in.
	void post(const char *text, uint16 type, koord pos = koord::invalid, uint32 colour = 0)
	{
		// Note the order: add_message takes the place before the type, post the other way round.
		news().add_message(text, pos, type, colour);
	}

	// Copies the shown texts into strings, so a result stays valid when the news list is cleared
	// afterwards.
	static std::vector<std::string> texts(const message_stats_t &stats)
	{
		std::vector<std::string> v;
		for(const message_t::node *n : stats.get_shown()) {
			v.push_back(n->msg);
		}
		return v;
	}

	static std::vector<std::string> tab_titles(const message_frame_t &win)
	{
		std::vector<std::string> v;
		// The tabs are reached through a non-const reference; nothing is changed here.
		message_frame_t &w = const_cast<message_frame_t &>(win);
		for(uint32 i = 0; i < w.get_tabs().get_count(); i++) {
			v.push_back(w.get_tabs().get_tab(i).title);
		}
		return v;
	}

	// A finished click: pointer and click position are the same point, so it is no drag, and no
	// button is held any more.
	static event_t release(uint32 button, sint32 x, sint32 y)
	{
		event_t ev;
		ev.ev_class = EV_RELEASE;
		ev.ev_code = button;
		ev.mx = ev.cx = x;
		ev.my = ev.cy = y;
		ev.button_state = 0;
		return ev;
	}

	// A y inside the given row. Rows are one pixel higher than the font: at a font height of 10,
	// row 2 covers 22 to 32 and this gives 25.
	static sint32 row_y(int row) { return row * (large_font_total_height + 1) + 3; }
};


TEST_F(mailbox_test_t, the_tabs_follow_the_game_and_filter_by_their_masks)
{
	struct case_t
	{
		bool network;
		std::vector<std::string> titles;
		std::vector<sint32> masks;
	};
	// Each mask has one bit per message type, 1 << type: 8 is type 3 alone, 20 = 4 + 16 is types 2
	// and 4, 768 = 256 + 512 is types 8 and 9, and -1 lets everything through. In a network game
	// the chat tab takes index 1 and moves the tabs after it up by one.
	const std::vector<case_t> cases = {
		{ false,
		  { "All", "Problems_msg", "Warnings_msg", "Station_msg", "Town_msg", "Company_msg", "Game_msg" },
		  { -1, 8, 768, 128, 20, 2, 65 } },
		{ true,
		  { "All", "Chat_msg", "Problems_msg", "Warnings_msg", "Station_msg", "Town_msg", "Company_msg", "Game_msg" },
		  { -1, 32, 8, 768, 128, 20, 2, 65 } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.network);
		// Set before the window is constructed, as the tabs are chosen then.
		env_t::networkmode = c.network;
		message_frame_t win;
		EXPECT_EQ(tab_titles(win), c.titles);
		std::vector<sint32> masks;
		for(sint32 m : win.get_tab_categories()) {
			masks.push_back(m);
		}
		EXPECT_EQ(masks, c.masks);
		// the chat line is there only in network games, and has the focus
		EXPECT_EQ(win.get_focus() == &win.get_input(), c.network);
		EXPECT_EQ(win.get_rdwr_id(), 177u);
		EXPECT_STREQ(win.get_help_filename(), "mailbox.txt");
	}
}


TEST_F(mailbox_test_t, filters_keep_the_matching_types_newest_first_and_take_new_ones_on_top)
{
	post("town grows", message_t::news_city);
	post("train stuck", message_t::news_problems);
	post("factory opened", message_t::news_industry);
	post("jam", message_t::news_traffic_jam);
	// Carries an extra bit above the type, which the filter has to ignore when it looks for chat
	// messages.
	post("local chat", message_t::news_chat | message_t::news_local_bit);

	message_stats_t stats;
	EXPECT_EQ(stats.get_filter(), -1);
	EXPECT_EQ(texts(stats), (std::vector<std::string>{ "local chat", "jam", "factory opened", "train stuck", "town grows" }));

	// The result tells whether the list changed: true for a new mask, false for the one in force
	// or for -2, which also leaves the filter at 20.
	EXPECT_TRUE(stats.filter_messages(20)); // towns and industry
	EXPECT_EQ(texts(stats), (std::vector<std::string>{ "factory opened", "town grows" }));
	EXPECT_FALSE(stats.filter_messages(20)) << "the mask in force";
	EXPECT_FALSE(stats.filter_messages(-2)) << "no mask";
	EXPECT_EQ(stats.get_filter(), 20);

	// a type outside the filter is not listed; inside it comes on top at
	// the next drawing, in the news list's order
	post("problem two", message_t::news_problems);
	post("city two", message_t::news_city);
	post("industry two", message_t::news_industry);
	// New messages are taken over at drawing, so the list is compared only after it.
	stats.draw(scr_coord(0, 0));
	EXPECT_EQ(texts(stats), (std::vector<std::string>{ "industry two", "city two", "factory opened", "town grows" }));
	EXPECT_EQ(stats.get_size().h, 4 * (large_font_total_height + 1));

	// the local bit does not hide a chat message from its tab
	EXPECT_TRUE(stats.filter_messages(32));
	EXPECT_EQ(texts(stats), (std::vector<std::string>{ "local chat" }));

	EXPECT_TRUE(stats.filter_messages(-1));
	// Five messages from the start and three posted later: the filters hid messages but lost none.
	EXPECT_EQ(texts(stats).size(), 8u);
}


TEST_F(mailbox_test_t, a_cleared_news_list_leaves_no_stale_message_in_the_list)
{
	post("old problem", message_t::news_problems);
	message_stats_t stats;
	stats.filter_messages(8);
	ASSERT_EQ(texts(stats).size(), 1u);

	// a loaded game replaces the news: more messages than before, all new
	news().clear();
	post("new problem", message_t::news_problems);
	post("new town", message_t::news_city);
	post("another problem", message_t::news_problems);
	stats.draw(scr_coord(0, 0));
	EXPECT_EQ(texts(stats), (std::vector<std::string>{ "another problem", "new problem" }));

	// an event meanwhile sees the new list too
	news().clear();
	// No drawing lies between the clearing and this click. The list keeps pointers to the news
	// nodes, so the event itself must notice the change before it uses row 0.
	const event_t ev = release(MOUSE_LEFTBUTTON, 40, row_y(0));
	EXPECT_FALSE(stats.infowin_event(&ev));
	EXPECT_TRUE(texts(stats).empty());
	EXPECT_EQ(win_get_open_count(), 0);
}


TEST_F(mailbox_test_t, a_row_is_its_date_by_the_date_format_then_the_text_on_one_line)
{
	// March 2026
	const sint32 month = 2026 * 12 + 2;
	struct case_t
	{
		uint8 format;
		const char *date;
	};
	// 0 means no date, and values beyond the known formats, here 8 and 200, give an empty text
	// too.
	const case_t cases[] = { { 0, "" }, { 1, "(3/2026)" }, { 2, "(2026/3)" }, { 3, "(3/2026)" }, { 4, "(3.2026)" },
		                     { 5, "(2026/3)" }, { 6, "(3/2026)" }, { 7, "(3.2026)" }, { 8, "" }, { 200, "" } };
	for(const case_t &c : cases) {
		env_t::show_month = c.format;
		char date[32];
		message_stats_t::date_text(date, sizeof(date), month);
		EXPECT_STREQ(date, c.date) << (int)c.format;
	}

	post("line one\nline two", message_t::news_general);
	// New messages go to the front, so this is the one just posted; its month is overwritten to
	// make the date predictable.
	news().get_list().front()->post_month = month;
	// The line break counts as one space, since the row has a single line.
	const sint32 text_w = (sint32)proportional_string_width("line one line two");

	env_t::show_month = 0;
	// A new list for each format, so its width is worked out with the format in force.
	message_stats_t plain;
	EXPECT_EQ(plain.get_size().w, 14 + text_w + 4) << "the text starts 14 pixels from the left";

	env_t::show_month = 4;
	message_stats_t dated;
	// With a date the text begins 22 pixels after the date's width instead of at 14; the 4 pixels
	// at the right stay.
	EXPECT_EQ(dated.get_size().w, (sint32)proportional_string_width("(3.2026)") + 22 + text_w + 4);
}


TEST_F(mailbox_test_t, clicks_open_a_message_or_move_the_view_to_its_place)
{
	// The flag marks the colour as that of a player, here number 0, rather than a plain colour;
	// the title colour is checked against it below.
	post("no place", message_t::news_general, koord::invalid, message_t::PLAYER_FLAG + 0);
	post("at the mine", message_t::news_industry, koord(10, 20));
	post("off the map", message_t::news_industry, koord(500, 500));
	// newest first: row 0 off the map, row 1 at the mine, row 2 no place
	message_stats_t stats;

	// a right click without a place does nothing
	event_t ev = release(MOUSE_RIGHTBUTTON, 40, row_y(2));
	EXPECT_FALSE(stats.infowin_event(&ev));
	EXPECT_TRUE(centred.empty());
	EXPECT_EQ(win_get_open_count(), 0);

	// a right click anywhere on a placed message moves the view there, at
	// the tile's lowest corner
	ev = release(MOUSE_RIGHTBUTTON, 40, row_y(1));
	stats.infowin_event(&ev);
	ASSERT_EQ(centred.size(), 1u);
	EXPECT_EQ(centred[0], koord3d(10, 20, 3));

	// a left click on the position button too
	ev = release(MOUSE_LEFTBUTTON, 7, row_y(1));
	stats.infowin_event(&ev);
	EXPECT_EQ(centred.size(), 2u);
	EXPECT_EQ(win_get_open_count(), 0);

	// a left click on the text opens the message: with its image when it
	// has no place
	ev = release(MOUSE_LEFTBUTTON, 40, row_y(2));
	stats.infowin_event(&ev);
	ASSERT_EQ(win_get_open_count(), 1);
	EXPECT_NE(dynamic_cast<news_img *>(win_get_top()), nullptr);
	EXPECT_STREQ(static_cast<news_window *>(win_get_top())->get_text(), "no place");
	// The news list is newest first as well, so index 2 is the message posted first.
	EXPECT_EQ(win_get_top()->get_titlecolor(), news().get_list().at(2)->get_player_color(world));

	// a position off the map opens the message even on the button
	ev = release(MOUSE_LEFTBUTTON, 7, row_y(0));
	stats.infowin_event(&ev);
	ASSERT_EQ(win_get_open_count(), 2);
	// A message with a place opens a window without the image, even though the place is off the
	// map.
	EXPECT_EQ(dynamic_cast<news_img *>(win_get_top()), nullptr);
	EXPECT_STREQ(static_cast<news_window *>(win_get_top())->get_text(), "off the map");
	EXPECT_EQ(centred.size(), 2u);

	// below the last row nothing happens
	ev = release(MOUSE_LEFTBUTTON, 40, row_y(3));
	stats.infowin_event(&ev);
	EXPECT_EQ(win_get_open_count(), 2);

	// holding a button down on the position button highlights that row
	ev.ev_class = EV_CLICK;
	ev.button_state = 1;
	// The highlight follows the click position cx, cy: 5 is on the button of row 1, while 40 is on
	// its text and takes the highlight away again.
	ev.cx = 5;
	ev.cy = row_y(1);
	stats.infowin_event(&ev);
	EXPECT_EQ(stats.get_highlighted(), 1);
	ev.cx = 40;
	stats.infowin_event(&ev);
	EXPECT_EQ(stats.get_highlighted(), -1);
}


TEST_F(mailbox_test_t, another_tab_scrolls_to_the_top_the_same_tab_does_not)
{
	for(int i = 0; i < 40; i++) {
		// Odd numbers are problems and even ones towns, so each type gets 20 of the 40 messages.
		post(i % 2 ? "problem" : "town", i % 2 ? message_t::news_problems : message_t::news_city);
	}
	message_frame_t win;
	gui_scrollpane_t &pane = win.get_scrollpane();
	// Drawn before scrolling so that the list has its height; the ASSERT makes sure that 60 was
	// really taken, as the checks after it rest on that.
	win.draw(scr_coord(0, 0), win.get_windowsize());
	pane.set_scroll_position(0, 60);
	ASSERT_EQ(pane.get_scroll_y(), 60);

	EXPECT_TRUE(win.action_triggered(&win.get_tabs(), value_t(0)));
	EXPECT_EQ(pane.get_scroll_y(), 60) << "the tab in force";

	// Outside a network game tab 1 is the problems tab with mask 8; in one it would be the chat.
	EXPECT_TRUE(win.action_triggered(&win.get_tabs(), value_t(1)));
	EXPECT_EQ(win.get_stats().get_filter(), 8);
	EXPECT_EQ(pane.get_scroll_y(), 0);
	EXPECT_EQ(texts(win.get_stats()).size(), 20u);
}


TEST_F(mailbox_test_t, the_options_button_opens_the_options_and_an_empty_chat_line_sends_nothing)
{
	env_t::networkmode = true;
	message_frame_t win;
	EXPECT_TRUE(win.action_triggered(&win.get_option_bt(), value_t(0)));
	// Found by its magic number, which shows that the window was opened under it.
	gui_frame_t *options = win_get_magic(wmagic_mailbox_options);
	ASSERT_NE(options, nullptr);
	EXPECT_NE(dynamic_cast<message_option_t *>(options), nullptr);
	EXPECT_EQ(win_get_pos(options), scr_coord(320, 200));

	EXPECT_TRUE(win.action_triggered(&win.get_input(), value_t(1)));
	EXPECT_STREQ(win.get_input_text(), "");
}


// A typed line leaves as a chat command to the server in the name of the
// active company and the player's nickname; here the instance is the
// server, whose own commands wait in its queue.
TEST_F(mailbox_test_t, a_typed_chat_line_goes_to_the_server_and_leaves_the_line)
{
	const plainstring saved_nickname = env_t::nickname;
	env_t::networkmode = true;
	env_t::server = 13353;
	socket_list_t::add_server(-1);
	env_t::nickname = "Host";
	message_frame_t win;
	// Writes into the window's own input buffer, as typing would, then reports the line as
	// entered.
	strcpy(const_cast<char *>(win.get_input_text()), "meet at the depot");
	EXPECT_TRUE(win.action_triggered(&win.get_input(), value_t(1)));
	EXPECT_STREQ(win.get_input_text(), "");
	std::unique_ptr<network_command_t> sent(network_get_received_command());
	// Asked for a second time to show that exactly one command was queued. Both pointers own what
	// they receive.
	std::unique_ptr<network_command_t> more(network_get_received_command());
	// Shut down, and the nickname put back, before the first check: a failing ASSERT leaves the
	// test at once and would skip anything after it.
	network_core_shutdown();
	env_t::nickname = saved_nickname;
	EXPECT_EQ(more, nullptr);
	ASSERT_TRUE(sent);
	// The id has to be right before the cast below, which does not check the type itself.
	ASSERT_EQ(sent->get_id(), NWC_CHAT);
	const nwc_chat_t &chat = static_cast<const nwc_chat_t &>(*sent);
	EXPECT_STREQ(chat.get_message(), "meet at the depot");
	EXPECT_EQ(chat.get_player_nr(), (sint8)world->get_active_player_nr());
	EXPECT_STREQ(chat.get_clientname(), "Host");
	EXPECT_EQ(chat.get_destination(), nullptr);
}


TEST_F(mailbox_test_t, the_window_record_restores_size_text_tab_and_scroll_position)
{
	for(int i = 0; i < 40; i++) {
		// All messages are of the type of tab 3, so the filtered list is still long enough to
		// scroll in a window 180 pixels high.
		post("station full", message_t::news_station);
	}
	temp_dir_t dir;
	for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
		SCOPED_TRACE(mode);
		message_frame_t saved;
		// Setting the index only moves the tab; the action after it applies the filter, mask 128
		// for tab 3.
		saved.get_tabs().set_active_tab_index(3);
		saved.action_triggered(&saved.get_tabs(), value_t(3));
		saved.set_windowsize(scr_size(260, 180));
		saved.resize(scr_coord(0, 0));
		saved.draw(scr_coord(0, 0), saved.get_windowsize());
		saved.get_scrollpane().set_scroll_position(0, 48);
		// Read back rather than assumed to be 48, as the pane may limit it. It must be above 0,
		// because a new window starts at 0 and the comparison would prove nothing.
		const sint32 scroll_y = saved.get_scrollpane().get_scroll_y();
		ASSERT_GT(scroll_y, 0);
		char *text = const_cast<char *>(saved.get_input_text());
		strcpy(text, "see you at the depot");

		message_frame_t loaded;
		// Writes the first window and reads the file into the second, which has seen none of the
		// changes, so each value checked below comes from the record.
		ASSERT_TRUE(write_then_read(dir.file("mailbox.sve"), mode, "0.120.7.18",
		                            [&](loadsave_t &file) { saved.rdwr(&file); },
		                            [&](loadsave_t &file) { loaded.rdwr(&file); }));
		EXPECT_EQ(loaded.get_windowsize(), scr_size(260, 180));
		EXPECT_STREQ(loaded.get_input_text(), "see you at the depot");
		EXPECT_EQ(loaded.get_tabs().get_active_tab_index(), 3);
		EXPECT_EQ(loaded.get_stats().get_filter(), 128);
		EXPECT_EQ(loaded.get_scrollpane().get_scroll_y(), scroll_y);
	}
}


TEST_F(mailbox_test_t, a_stored_tab_beyond_the_tabs_of_this_game_is_not_taken)
{
	// a network game's mailbox stores its last tab (7); alone the window has
	// tabs 0 to 6 and keeps "All"
	env_t::networkmode = true;
	message_frame_t saved;
	saved.get_tabs().set_active_tab_index(7);
	// Switched between the two constructions: the first window has eight tabs, the second seven,
	// and the stored 7 is one past its last index, 6.
	env_t::networkmode = false;
	message_frame_t loaded;
	temp_dir_t dir;
	ASSERT_TRUE(write_then_read(dir.file("mailbox.sve"), loadsave_t::binary, "0.120.7.18",
	                            [&](loadsave_t &file) { saved.rdwr(&file); },
	                            [&](loadsave_t &file) { loaded.rdwr(&file); }));
	EXPECT_EQ(loaded.get_tabs().get_active_tab_index(), 0);
	EXPECT_EQ(loaded.get_stats().get_filter(), -1);
}


TEST_F(mailbox_test_t, the_mailbox_drawn_for_a_person_to_look_at)
{
	use_english("Mailbox\nMailbox\nOptionen\nOptions\nAll\nAll\nProblems_msg\nProblems\nWarnings_msg\nWarnings\n"
	            "Station_msg\nStations\nTown_msg\nTowns\nCompany_msg\nCompanies\nGame_msg\nGame\n");
	fb_clear(specialcolormap_all_day[166]);
	env_t::show_month = 1;
	// Each line is a text and its type number; one text has a line break, to show it drawn in a
	// single row.
	const char *const lines[][2] = {
		{ "Ironville Steel Works now produce steel", "4" },
		{ "Bus 12 has been waiting for\nloading for two months", "3" },
		{ "Northport grows to 1200 citizens", "2" },
		{ "A new locomotive is available", "6" },
		{ "Traffic jam near (12,30)", "9" },
		{ "Company Red Rail founded", "1" },
	};
	// Starts at January 2026 and goes up by one per message, so with format 1 the dates run from
	// (1/2026) to (6/2026).
	sint32 month = 2026 * 12;
	for(const auto &l : lines) {
		const uint16 type = (uint16)atoi(l[1]);
		// Types 3 and 4 get a place, the others none, so the picture shows rows with and without a
		// position button.
		const koord where = type == 4 || type == 3 ? koord(12, 30) : koord::invalid;
		// Type 1 is drawn in the colour of player 0, the others in a palette colour by type: type
		// 4 takes index 4 * 8 + 4 = 36.
		post(l[0], type, where, type == 1 ? message_t::PLAYER_FLAG + 0 : specialcolormap_all_day[type * 8 + 4]);
		news().get_list().front()->post_month = month++;
	}

	message_frame_t win;
	const scr_coord pos(10, 10);
	const scr_size size(300, 180);
	win.set_windowsize(size);
	win.resize(scr_coord(0, 0));
	kelwin_gadget_flags_t flags;
	flags.close = true;
	flags.help = true;
	win_draw_window_title(pos, size, (system_color_t)win.get_titlecolor(), win.get_name(),
	                      env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
	win.draw(pos, size);

	// At (10,10) with 300 x 180 pixels the window ends at (310,190), so 320 x 200 holds it with a
	// margin.
	EXPECT_EQ(dr_screenshot(picture_path("gui_mailbox.bmp").c_str(), 0, 0, 320, 200), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 3699887470u);
}

} // namespace

#endif
