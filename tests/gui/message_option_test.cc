/*
 * Sets the four bit masks of a world's news list and checks that the option window's boxes show
 * them, and that clicking a box changes them back in the list. The fixture builds a small world
 * from changed default settings and restores those settings afterwards. In the tests of masks and
 * clicks the masks are set first and the window is constructed second, because the boxes are read
 * without a draw in between. The last test, built only with the game font, compares the drawn
 * window with a pinned checksum.
 */
#include "gui/message_option.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelmesg.h"
#include "kelticker.h"
#include "kelworld.h"
#include "dataobj/environment.h"
#include "display/kelgraph_text.h"
#include "gui/gui_theme.h"

#ifdef KEL_HAVE_GAME_FONT
#include "gui/gui_picture_fixture.h"
#include "support/frame_check.h"
#include "utils/palette.h"
#endif

namespace {

// The options of a 16 x 16 world's news list.
class message_option_test_t : public ::testing::Test
{
protected:
	sint16 saved_x = 0, saved_y = 0;
	sint32 saved_cities = 0;
	karte_t *world = nullptr;

	void SetUp() override
	{
		// The default settings are shared by the whole program, so the old values are kept here
		// for TearDown to put back.
		saved_x = env_t::default_settings.get_size_x();
		saved_y = env_t::default_settings.get_size_y();
		saved_cities = env_t::default_settings.get_city_count();
		env_t::default_settings.set_size(16, 16);
		env_t::default_settings.set_city_count(0);
		world = new karte_t();
		world->init_tiles();
		// The ticker is shared too. Text left in it would let the check for a non-empty ticker
		// pass without the test's own message.
		ticker::clear_ticker();
	}

	void TearDown() override
	{
		delete world;
		ticker::clear_ticker();
		env_t::default_settings.set_size(saved_x, saved_y);
		env_t::default_settings.set_city_count(saved_cities);
	}

	message_t &news() { return *world->get_message(); }

	struct masks_t
	{
		// In each mask, bit n stands for the news type in row n.
		sint32 ticker, window, auto_window, ignore;
		bool operator==(const masks_t &o) const
		{
			return ticker == o.ticker && window == o.window && auto_window == o.auto_window && ignore == o.ignore;
		}
	};

	masks_t masks()
	{
		masks_t m;
		// The four pointers have the same type, so a swapped pair would still compile. The order
		// is ticker, window, auto_window, ignore, as in set_message_flags().
		news().get_message_flags(&m.ticker, &m.window, &m.auto_window, &m.ignore);
		return m;
	}

	static void click(message_option_t &win, int row, message_option_t::column_t column)
	{
		// Calls the handler directly, without mouse events. The value is 0 for all boxes, so the
		// window can tell them apart only by the pointer it gets.
		button_t &b = win.get_box(row, column);
		EXPECT_TRUE(win.action_triggered(&b, value_t(0)));
	}
};


TEST_F(message_option_test_t, the_boxes_show_the_masks_and_rows_lie_on_every_second_line)
{
	// The masks differ so that two mixed-up columns fail: bits 4 to 7 for the ticker, 0 to 3 for
	// the window, 8 and 9 for the automatic window, 0 and 10 for ignore.
	news().set_message_flags(0x0F0, 0x00F, 0x300, 0x401);
	message_option_t win;
	EXPECT_EQ(win.get_rdwr_id(), 178u);
	const sint16 H = large_font_total_height;
	for(int n = 0; n < message_option_t::ROWS; n++) {
		SCOPED_TRACE(n);
		const sint32 bit = 1 << n;
		// This column is inverted: a pressed box means the type is shown. With 0x401 rows 0 and 10
		// are unpressed and the others pressed.
		EXPECT_EQ(win.get_box(n, message_option_t::IGNORE_COLUMN).pressed, (0x401 & bit) == 0);
		EXPECT_EQ(win.get_box(n, message_option_t::TICKER_COLUMN).pressed, (0x0F0 & bit) != 0);
		EXPECT_EQ(win.get_box(n, message_option_t::AUTO_WINDOW_COLUMN).pressed, (0x300 & bit) != 0);
		EXPECT_EQ(win.get_box(n, message_option_t::WINDOW_COLUMN).pressed, (0x00F & bit) != 0);
		for(int c = 0; c < message_option_t::COLUMNS; c++) {
			// Row 0 lies one line below the frame's top, row 1 three lines, row 10 twenty-one
			// lines. The lines between stay free.
			EXPECT_EQ(win.get_box(n, (message_option_t::column_t)c).get_pos().y, gui_theme_t::gui_frame_top + (2 * n + 1) * H);
		}
	}
	// the columns: ignore at the left edge, the others 20 pixels apart
	// right of the picture's column
	const sint16 e = (sint16)(200 - win.get_picture().get_size().w - gui_theme_t::gui_frame_right);
	EXPECT_EQ(win.get_box(0, message_option_t::IGNORE_COLUMN).get_pos().x, gui_theme_t::gui_frame_left);
	EXPECT_EQ(win.get_box(0, message_option_t::TICKER_COLUMN).get_pos().x, e + 10);
	EXPECT_EQ(win.get_box(0, message_option_t::AUTO_WINDOW_COLUMN).get_pos().x, e + 30);
	EXPECT_EQ(win.get_box(0, message_option_t::WINDOW_COLUMN).get_pos().x, e + 50);
	// The last column starts at e + 50 and gets 20 pixels like its neighbours, which gives e + 70.
	EXPECT_EQ(win.get_windowsize(), scr_size((sint16)(e + 70), (sint16)(gui_theme_t::gui_frame_top + gui_theme_t::gui_titlebar_height +
	                                                                     22 * H + gui_theme_t::gui_frame_bottom)));
	EXPECT_EQ(win.get_box(0, message_option_t::TICKER_COLUMN).get_type(), button_t::square_state);
}


TEST_F(message_option_test_t, each_box_flips_its_bit_in_the_news_list_at_once)
{
	news().set_message_flags(0, 0, 0, 0);
	message_option_t win;
	struct case_t
	{
		int row;
		message_option_t::column_t column;
		// The masks after this click and all clicks before it, so the order of the cases matters.
		masks_t after;
	};
	// Row 3 gives 1 << 3 = 0x8, row 10 gives 0x400 and row 5 gives 0x20. The last two cases click
	// a box for the second time and clear its bit again.
	const case_t cases[] = {
		{ 3, message_option_t::TICKER_COLUMN, { 0x8, 0, 0, 0 } },
		{ 0, message_option_t::WINDOW_COLUMN, { 0x8, 0x1, 0, 0 } },
		{ 10, message_option_t::AUTO_WINDOW_COLUMN, { 0x8, 0x1, 0x400, 0 } },
		{ 5, message_option_t::IGNORE_COLUMN, { 0x8, 0x1, 0x400, 0x20 } },
		{ 3, message_option_t::TICKER_COLUMN, { 0, 0x1, 0x400, 0x20 } },
		{ 5, message_option_t::IGNORE_COLUMN, { 0, 0x1, 0x400, 0 } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << c.row << "/" << c.column);
		const bool before = win.get_box(c.row, c.column).pressed;
		click(win, c.row, c.column);
		EXPECT_EQ(win.get_box(c.row, c.column).pressed, !before);
		// Read straight after the click, with no closing or confirming in between.
		EXPECT_EQ(masks(), c.after);
	}
}


TEST_F(message_option_test_t, unchecking_shown_drops_the_type_and_checking_it_brings_it_back)
{
	news().set_message_flags(0, 0, 0, 0);
	message_option_t win;
	ASSERT_TRUE(win.get_box(message_t::news_city, message_option_t::IGNORE_COLUMN).pressed);

	click(win, message_t::news_city, message_option_t::IGNORE_COLUMN);
	news().add_message("dropped", koord::invalid, message_t::news_city);
	EXPECT_TRUE(news().get_list().empty());

	click(win, message_t::news_city, message_option_t::IGNORE_COLUMN);
	news().add_message("kept", koord::invalid, message_t::news_city);
	// An assertion that ends the test, since front() below needs an entry. A count of 1 also shows
	// that the dropped message does not come back.
	ASSERT_EQ(news().get_list().get_count(), 1u);
	EXPECT_STREQ(news().get_list().front()->msg, "kept");
}


TEST_F(message_option_test_t, only_the_ticker_box_sends_a_type_to_the_ticker_alone)
{
	news().set_message_flags(0, 0, 0, 0);
	message_option_t win;
	click(win, message_t::news_station, message_option_t::TICKER_COLUMN);
	const masks_t m = masks();
	EXPECT_EQ(m.ticker, 1 << message_t::news_station);
	// The combined value is zero only if all three masks are zero.
	EXPECT_EQ(m.window | m.auto_window | m.ignore, 0);
	news().add_message("station full", koord::invalid, message_t::news_station);
	EXPECT_FALSE(ticker::empty());
}


#ifdef KEL_HAVE_GAME_FONT

class message_option_picture_test_t : public gui_picture_test_t
{
protected:
	// gtest runs the constructor before SetUp, so the height is set before any display is opened.
	// It equals the 360 rows of the screenshot.
	message_option_picture_test_t() { screen_h = 360; }
};


TEST_F(message_option_picture_test_t, the_options_drawn_for_a_person_to_look_at)
{
	use_english("Mailbox Options\nMessage options\n"
	            "MessageOptionsText\nShown news, by type:\\n"
	            "General\\n\\nCompany\\n\\nCity\\n\\nProblems\\n\\nIndustry\\n\\nChat\\n\\n"
	            "New vehicle\\n\\nStation\\n\\nWarnings\\n\\nTraffic jam\\n\\nScenario\n");
	fb_clear(specialcolormap_all_day[166]);
	// the news list of a new world: its own defaults of the four masks
	const sint16 saved_x = env_t::default_settings.get_size_x();
	const sint16 saved_y = env_t::default_settings.get_size_y();
	const sint32 saved_cities = env_t::default_settings.get_city_count();
	env_t::default_settings.set_size(16, 16);
	env_t::default_settings.set_city_count(0);
	std::unique_ptr<karte_t> world(new karte_t());
	world->init_tiles();
	env_t::default_settings.set_size(saved_x, saved_y);
	env_t::default_settings.set_city_count(saved_cities);
	message_option_t win;
	const scr_coord pos(10, 10);
	const scr_size size = win.get_windowsize();
	kelwin_gadget_flags_t flags;
	flags.close = true;
	flags.help = true;
	// The window is not opened through create_win(), so its title bar is drawn by a call of its
	// own.
	win_draw_window_title(pos, size, (system_color_t)win.get_titlecolor(), win.get_name(),
	                      env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
	win.draw(pos, size);

	EXPECT_EQ(dr_screenshot(picture_path("gui_message_options.bmp").c_str(), 0, 0, 320, 360), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 1869259128u);
}

#endif

} // namespace
