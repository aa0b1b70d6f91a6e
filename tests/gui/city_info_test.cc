// The city window: the growth switch and renaming through tools, the button
// grid and the two destination maps by the window's and the world's shape,
// the month change of the maps, the chosen statistics kept in the city, and
// record 26.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <cstring>
#include <string>

#include "dataobj/loadsave.h"
#include "display/viewport.h"
#include "factory_city_fixture.h"
#include "gui/city_info.h"
#include "gui/kelwin.h"
#include "gui/window_services_gui.h"
#include "keltool_command.h"
#include "support/log_capture.h"

namespace {

// These ids carry the SIMPLE_TOOL bit, as sent() expects them. An index into tool_t::simple_tool
// is the id masked with 0xFFF instead.
const uint16 rename_tool = TOOL_RENAME | SIMPLE_TOOL;
const uint16 change_city_tool = TOOL_CHANGE_CITY | SIMPLE_TOOL;

class CityInfoTest : public factory_city_test_t
{
protected:
	stadt_t *city = nullptr;
	// tool_t::simple_tool holds the address of this member during a test, so TearDown must take it
	// out before the fixture is destroyed.
	tool_change_city_t change_city;
	tool_t *saved_change_city = nullptr;
	uint32 saved_simple_count = 0;

	void SetUp() override
	{
		factory_city_test_t::SetUp();
		// A fatal assertion in the base SetUp returns from that function alone. Without this check
		// the code would go on and found a city in a world that may not exist.
		if(HasFatalFailure()) {
			return;
		}
		// the growth switch uses the registered change-city tool
		const uint32 nr = TOOL_CHANGE_CITY & 0xFFF;
		saved_simple_count = tool_t::simple_tool.get_count();
		// The table may be too short to have this slot, so it is padded with null entries. The old
		// length is kept for TearDown to cut it back.
		while(tool_t::simple_tool.get_count() <= nr) {
			tool_t::simple_tool.append(nullptr);
		}
		saved_change_city = tool_t::simple_tool[nr];
		tool_t::simple_tool[nr] = &change_city;
		city = found(koord(map_w / 2, map_h / 2));
		city->set_name("Kelby");
	}

	void TearDown() override
	{
		// The slot is restored before the table is shortened, because the slot itself may be among
		// the entries removed.
		tool_t::simple_tool[TOOL_CHANGE_CITY & 0xFFF] = saved_change_city;
		while(tool_t::simple_tool.get_count() > saved_simple_count) {
			tool_t::simple_tool.remove_at(tool_t::simple_tool.get_count() - 1);
		}
		factory_city_test_t::TearDown();
	}

	// The window is registered under the city's address as its magic number. Later lookups and
	// destroy_win calls rely on the same number. The result is null when no city window is open.
	city_info_t *open()
	{
		city->open_info_window();
		return dynamic_cast<city_info_t *>(win_get_magic((ptrdiff_t)city));
	}

};

class CityInfoWideWorldTest : public CityInfoTest
{
protected:
	void SetUp() override
	{
		// The shape has to be set before the base SetUp, which builds the world from it. 256 by 16
		// is sixteen times as wide as high.
		map_w = 256;
		map_h = 16;
		CityInfoTest::SetUp();
	}
};

} // namespace


TEST_F(CityInfoTest, TheRenameGoesOutOnlyForACommittedChange)
{
	enum commit_t { NONE, RETURN, CLOSE };
	// The keys follow the End key, so 'a' makes "Kelbya". 'x' and a backspace lead back to
	// "Kelby", and committing an unchanged name sends nothing. Five backspaces empty the five
	// letters, and an empty name is not sent either; the city keeps its old one.
	const struct { const char *name; std::vector<uint32> keys; commit_t commit; bool sends; const char *after; } cases[] = {
		{ "typed, left open", { 'a' }, NONE, false, "Kelby" },
		{ "Return", { 'a' }, RETURN, true, "Kelbya" },
		{ "closing the window", { 'b' }, CLOSE, true, "Kelbyb" },
		{ "the current name", { 'x', KEL_KEY_BACKSPACE }, RETURN, false, "Kelby" },
		{ "emptied", { KEL_KEY_BACKSPACE, KEL_KEY_BACKSPACE, KEL_KEY_BACKSPACE, KEL_KEY_BACKSPACE, KEL_KEY_BACKSPACE },
		  CLOSE, false, "Kelby" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		city->set_name("Kelby");
		city_info_t *win = open();
		ASSERT_NE(win, nullptr);
		click(win, win->get_name_field());
		// The click gives the field the focus but may put the cursor anywhere in the text; End
		// makes the typed letters append.
		key_to(win, KEL_KEY_END);
		// Earlier cases have already sent renames, so the difference is checked rather than the
		// total.
		const size_t before = sent(rename_tool);
		for(uint32 k : c.keys) {
			key_to(win, k);
		}
		EXPECT_STREQ(win->get_name(), win->get_name_field().get_text()) << "the title is the edit buffer";
		// Typing changes the field and the window title, while the city keeps its name until the
		// edit is committed.
		EXPECT_STREQ(city->get_name(), "Kelby");
		if(c.commit == RETURN) {
			key_to(win, KEL_KEY_ENTER);
		}
		else if(c.commit == CLOSE) {
			destroy_win(win);
		}
		EXPECT_EQ(sent(rename_tool), before + (c.sends ? 1 : 0));
		EXPECT_STREQ(city->get_name(), c.after);
		// Closed by magic number and not through win, which is already gone in the CLOSE case.
		destroy_win((ptrdiff_t)city);
	}
}


TEST_F(CityInfoTest, AnEditOvertakenByAnotherRenameIsNeverSent)
{
	city_info_t *win = open();
	click(win, win->get_name_field());
	key_to(win, KEL_KEY_END);
	key_to(win, 'q');
	// Closing the window would normally send the pending 'q' edit, as the CLOSE case above shows.
	// The foreign rename replaces the edit buffer, so closing finds nothing that differs from the
	// city's name.
	city->set_name("Newtown");
	EXPECT_STREQ(win->get_name(), "Newtown") << "the window takes the new name over at once";
	const size_t before = sent(rename_tool);
	destroy_win(win);
	EXPECT_EQ(sent(rename_tool), before);
	EXPECT_STREQ(city->get_name(), "Newtown");
}


TEST_F(CityInfoTest, TheGrowthCheckboxSendsTheInverseAndFollowsTheCity)
{
	city->set_citygrowth_enabled(true);
	city_info_t *win = open();
	ASSERT_TRUE(win->get_growth_checkbox().pressed);

	// while the command has not run, the box shows the old state
	rules->sent.clear();
	// Lets the recorder note the request and then forbids it, so the click asks for a change that
	// is not carried out. The box must then show the city's state and not the click.
	struct refusing_t : recording_scenario_t
	{
		using recording_scenario_t::recording_scenario_t;
		bool is_tool_allowed(const player_t *p, uint16 id, sint16 wt) override
		{
			recording_scenario_t::is_tool_allowed(p, id, wt);
			return false;
		}
	};
	auto *refusing = new refusing_t(&world());
	world().set_scenario(refusing);
	click(win, win->get_growth_checkbox());
	EXPECT_TRUE(win->get_growth_checkbox().pressed);
	EXPECT_TRUE(city->get_citygrowth());

	// A fresh recorder takes the refusing one's place and rules points to it again. The count of
	// one below therefore belongs to the second click alone.
	rules = new recording_scenario_t(&world());
	world().set_scenario(rules);
	click(win, win->get_growth_checkbox());
	EXPECT_EQ(sent(change_city_tool), 1u);
	const koord p = city->get_pos();
	// The parameter is 'g', the city's position and the wanted state. Growth is on, so the click
	// asks for 0: a city at 8,8 gives "g8,8,0".
	const std::string expected = "g" + std::to_string(p.x) + "," + std::to_string(p.y) + ",0";
	EXPECT_EQ(std::string(tool_t::simple_tool[TOOL_CHANGE_CITY & 0xFFF]->default_param), expected);
	EXPECT_FALSE(city->get_citygrowth());
	EXPECT_FALSE(win->get_growth_checkbox().pressed);
}


TEST_F(CityInfoTest, TheButtonGridFollowsTheWindowWidth)
{
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 hs = gui_theme_t::gui_hspace;
	city_info_t *win = open();
	const scr_size min_size = win->get_windowsize();
	// Four buttons have three gaps between them, plus the frame on both sides.
	EXPECT_EQ(min_size.w, gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right + 4 * B.w + 3 * hs);
	// the minimum: four columns, three rows
	for(int i = 0; i < city_info_t::STATISTIC_BUTTONS; i++) {
		// Column i % 4, row i / 4: button 5 stands in the second column of the second row.
		EXPECT_EQ(win->statistic_button(i).get_pos().x, gui_theme_t::gui_frame_left + (i % 4) * (B.w + hs)) << i;
		EXPECT_EQ(win->statistic_button(i).get_pos().y,
		          win->statistic_button(0).get_pos().y + (i / 4) * (B.h + gui_theme_t::gui_vspace)) << i;
	}
	// The four columns of the minimum plus eight more make room for twelve, as many as three rows
	// of four can hold, so one row is enough for the buttons.
	win->resize(scr_coord((sint16)(8 * (B.w + hs)), 0));
	for(int i = 0; i < city_info_t::STATISTIC_BUTTONS; i++) {
		EXPECT_EQ(win->statistic_button(i).get_pos().y, win->statistic_button(0).get_pos().y) << i;
	}
}


TEST_F(CityInfoTest, ASquareWorldPutsTheMapsSideBySide)
{
	city_info_t *win = open();
	EXPECT_EQ(win->get_second_map_offset().y, 0);
	EXPECT_EQ(win->get_second_map_offset().x, win->get_dest_map_size().w + gui_theme_t::gui_hspace);
	EXPECT_EQ(win->get_dest_map_previous().get_width(), (uint32)win->get_dest_map_size().w);
}


TEST_F(CityInfoWideWorldTest, AMuchWiderWorldStacksTheMaps)
{
	city_info_t *win = open();
	EXPECT_EQ(win->get_second_map_offset().x, 0);
	EXPECT_EQ(win->get_second_map_offset().y, win->get_dest_map_size().h + gui_theme_t::gui_vspace);
	// The world's proportion alone would make the map very flat: at a width of 160 pixels it gives
	// 160 * 16 / 256 = 10 rows. At least 16 are wanted.
	EXPECT_GE(win->get_dest_map_size().h, 16);
}


TEST_F(CityInfoTest, AtANewMonthTheCurrentMapBecomesThePreviousOne)
{
	city_info_t *win = open();
	const scr_size s = win->get_dest_map_size();
	const system_color_t mark = 0x1234;
	// the pixel of the 1/256 cell of the map's last square
	const uint32 far_x = (uint32)(((map_w - 1) * 256 / map_w) * s.w / 256);
	// With a world of 16 squares and a map 128 pixels high this is 15 * 256 / 16 = 240, then 240 *
	// 128 / 256 = 120. Both divisions round down, so merging them into one can give a neighbouring
	// pixel.
	const uint32 far_y = (uint32)(((map_h - 1) * 256 / map_h) * s.h / 256);
	city->merke_passagier_ziel(koord(0, 0), mark);
	win->draw(win_get_pos(win), win->get_windowsize());
	ASSERT_EQ(win->get_dest_map_current().at(0, 0), mark);
	EXPECT_NE(win->get_dest_map_previous().at(0, 0), mark);
	// A copy, because the window overwrites its current map at the next draw after the month
	// change.
	const array2d_tpl<system_color_t> current = win->get_dest_map_current();

	city->new_month(false);
	// The window notices the new month when it draws, so a draw has to follow each change before
	// the maps are compared.
	win->draw(win_get_pos(win), win->get_windowsize());
	for(uint32 y = 0; y < (uint32)s.h; y++) {
		for(uint32 x = 0; x < (uint32)s.w; x++) {
			ASSERT_EQ(win->get_dest_map_previous().at(x, y), current.at(x, y)) << x << "," << y;
		}
	}
	EXPECT_NE(win->get_dest_map_current().at(0, 0), mark) << "the current map starts again from relief";
	// Marks the opposite corner, which tells the two maps apart: the current one shows it at once,
	// the previous one must not.
	city->merke_passagier_ziel(koord(map_w - 1, map_h - 1), mark);
	win->draw(win_get_pos(win), win->get_windowsize());
	EXPECT_EQ(win->get_dest_map_current().at(far_x, far_y), mark);
	EXPECT_NE(win->get_dest_map_previous().at(far_x, far_y), mark);

	// a month without any destination leaves both maps as they are
	city->new_month(false);
	win->draw(win_get_pos(win), win->get_windowsize());
	const array2d_tpl<system_color_t> previous = win->get_dest_map_previous();
	// The month before still moved the far mark into the previous map. This one had no
	// destination, so the mark must stay there instead of being replaced by plain relief.
	city->new_month(false);
	win->draw(win_get_pos(win), win->get_windowsize());
	EXPECT_EQ(win->get_dest_map_previous().at(far_x, far_y), previous.at(far_x, far_y));
	EXPECT_EQ(win->get_dest_map_previous().at(far_x, far_y), mark);
}


TEST_F(CityInfoTest, AChosenStatisticStaysChosenInALaterWindow)
{
	city_info_t *win = open();
	// The test does not depend on whether the statistic is shown at first; it compares with the
	// opposite of what it finds.
	const bool was = win->statistic_button(5).pressed;
	click(win, win->statistic_button(5));
	EXPECT_EQ(win->statistic_button(5).pressed, !was);
	destroy_win(win);
	win = open();
	EXPECT_EQ(win->statistic_button(5).pressed, !was);
	// Bit i of the city's chart options belongs to statistic button i, here bit 5. The city keeps
	// the bits after the window is destroyed.
	EXPECT_EQ((city->get_chart_options() >> 5) & 1, was ? 0u : 1u);
}


TEST_F(CityInfoTest, AMapClickCentresTheMainView)
{
	city_info_t *win = open();
	viewport_t *view = world().get_viewport();
	const scr_size s = win->get_dest_map_size();
	const sint16 x0 = (sint16)(gui_theme_t::gui_frame_left + 2 * gui_theme_t::gui_button_size.w + gui_theme_t::gui_vspace);
	const sint16 y0 = (sint16)(gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_top);
	for(sint16 second : { (sint16)0, win->get_second_map_offset().x }) {
		SCOPED_TRACE(second);
		// Moves the view away before each click, so a click without effect cannot pass on the
		// position left by the first map.
		view->change_world_position(koord(1, 1), 0, 0);
		// Half the width and a quarter of the height are different fractions, so swapped axes
		// would show. On a map of 128 x 128 pixels for 16 x 16 squares, the click at 64,32 centres
		// square 8,4.
		const int x = x0 + second + s.w / 2, y = y0 + s.h / 4;
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, x, y, 1);
		win->infowin_event(&press);
		EXPECT_EQ(view->get_world_position(), koord((sint16)(map_w * (s.w / 2) / s.w), (sint16)(map_h * (s.h / 4) / s.h)));
	}
}


TEST_F(CityInfoTest, TheWindowRecordKeepsSizeStatisticsAndTab)
{
	city_info_t *win = open();
	click(win, win->statistic_button(7));
	win->get_tabs().set_active_tab_index(1);
	win->resize(scr_coord(40, 10));
	const scr_size size = win->get_windowsize();
	const uint32 bits = city->get_chart_options();
	const std::string file = write_windows();
	destroy_all_win(true);
	// Clears the choice in the city after the windows are gone, so the bits checked at the end can
	// come from the record alone.
	city->set_chart_options(0);
	read_windows(file);
	auto *back = dynamic_cast<city_info_t *>(win_get_magic((ptrdiff_t)city));
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->get_city(), city);
	EXPECT_EQ(back->get_windowsize(), size);
	EXPECT_EQ(back->get_tabs().get_active_tab_index(), 1);
	EXPECT_TRUE(back->statistic_button(7).pressed);
	EXPECT_EQ(city->get_chart_options(), bits);
	EXPECT_STREQ(back->get_name(), "Kelby");
}


TEST_F(CityInfoTest, ARecordOfACityNoLongerThereIsSkippedWithALogLine)
{
	stadt_t *second = found(koord(4, 4));
	second->set_name("Far");
	second->open_info_window();
	const std::string file = write_windows();
	destroy_all_win(true);
	// Removed between writing and reading, so the record refers to a city that is no longer there.
	// The first city still exists, and the record must not open a window for it instead.
	world().remove_city(second);
	log_capture_t log;
	read_windows(file);
	EXPECT_EQ(win_get_open_count(), 0);
	EXPECT_NE(log.text().find("index out of bounds"), std::string::npos);
}


TEST_F(CityInfoTest, WindowDrawnForAPersonToLookAt)
{
	city_info_t *win = open();
	// pinned after looking at the picture
	EXPECT_EQ(picture_of(win, "city_info.bmp"), 491529833u);
}

#endif
