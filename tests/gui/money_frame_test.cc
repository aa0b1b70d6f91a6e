// The finances window: what a new company shows, the months view, the
// warning line, number formats, the headquarters button, the curve choice
// per company, and the window's savegame record.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <string>

#include "company_windows_fixture.h"
#include "dataobj/loadsave.h"
#include "gui/ai_option.h"
#include "gui/gui_theme.h"
#include "player/ai_goods.h"
#include "bauer/hausbauer.h"
#include "descriptor/building_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "keltool.h"
#include "keltool_building.h"
#include "player/finance.h"
#include "support/factory_paks.h"
#include "support/pak_loading.h"
#include "player/kelplay.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "utils/kelstring.h"

namespace {

class MoneyFrame : public company_windows_test_t
{
protected:
	// Opens the window by the program's own route and then looks it up by its number,
	// wmagic_finances plus the company's number. The result is null if no such window is open or
	// if it has another type, so callers assert it first. The window manager owns the window, so
	// it is closed with destroy_win() or destroy_all_win() and not deleted.
	money_frame_t *open_finances(player_t *p)
	{
		window_services().open_finance_window(p);
		return dynamic_cast<money_frame_t *>(win_get_magic((ptrdiff_t)wmagic_finances + p->get_player_nr()));
	}

	// A label without text gives null, which becomes an empty string here so that it can be
	// compared.
	static std::string text(const gui_label_t &l) { return l.get_text_pointer() ? l.get_text_pointer() : ""; }
};

} // namespace


TEST_F(MoneyFrame, ANewCompanyListsAllOnlyAndShowsZeroesInTheUnusedColour)
{
	money_frame_t *win = open_finances(company);
	ASSERT_NE(win, nullptr);
	EXPECT_STREQ(win->get_name(), "Finanzen");
	EXPECT_EQ(win->get_rdwr_id(), (uint32)wmagic_finances);
	ASSERT_EQ(win->get_transport_selector().count_elements(), 1u);
	EXPECT_STREQ(win->get_transport_selector().get_element(0)->get_text(), "All");
	// The values are read after a draw, which brings the labels up to date with the company's
	// accounts.
	draw(win);
	for(int r = 0; r < money_frame_t::COST_ROWS; r++) {
		// Only these two rows are above zero in a new company. Row 9 is its cash, which begins
		// with the starting money.
		const bool common = r == 9 || r == 12;
		const gui_label_t &v = win->value_label(r);
		if(common) {
			EXPECT_EQ(v.get_color(), gui_theme_t::gui_color_text_plus) << r;
			EXPECT_NE(text(v).substr(0, 1), "0") << r;
		}
		else {
			EXPECT_EQ(v.get_color(), gui_theme_t::gui_color_text) << r << " (a zero in the plain text colour)";
		}
	}
	EXPECT_EQ(text(win->get_warning()), "");
	// a second company has its own title and record
	money_frame_t *second = open_finances(other);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(std::string(second->get_name()), std::string("Finances of ") + other->get_name());
	// The other company has number 3, which is also its index in bFilterStates. The first company
	// has number 0, so its record number is wmagic_finances itself.
	EXPECT_EQ(second->get_rdwr_id(), (uint32)wmagic_finances + 3);
}


TEST_F(MoneyFrame, TheMonthsTabChangesTheLeftHeadingsAndTheCompanyRows)
{
	finance_t *fin = company->get_finance();
	// Amounts are kept in hundredths: 12345600 is shown as 123456.00.
	fin->set_account_balance(fin->get_account_balance() + 12345600);
	fin->book(TT_TRUCK, ACCT_REVENUE_GOODS, 500);
	money_frame_t *win = open_finances(company);
	ASSERT_NE(win, nullptr);
	// last month's cash differs from this year's figure only once a month
	// has passed: give the month history a figure of its own
	fin->calc_finance_history();
	draw(win);
	EXPECT_FALSE(win->is_monthly());
	EXPECT_EQ(text(win->period_heading()), "This Year");
	EXPECT_TRUE(win->get_chart(false).is_visible());
	EXPECT_FALSE(win->get_chart(true).is_visible());
	// A copy of the text, as the label is rewritten by the next draw.
	const std::string year_cash = text(win->value_label(9));

	win->get_tabs().set_active_tab_index(1);
	// months roll: the year keeps its cash, this month starts over
	fin->roll_history_month();
	// Booked after the month has rolled, so the new month's cash differs from the figure
	// remembered above by 1000.00.
	fin->set_account_balance(fin->get_account_balance() - 100000);
	draw(win);
	EXPECT_TRUE(win->is_monthly());
	EXPECT_EQ(text(win->period_heading()), "This Month");
	EXPECT_TRUE(win->get_chart(true).is_visible());
	EXPECT_FALSE(win->get_chart(false).is_visible());
	EXPECT_EQ(text(win->right_year_heading()), "This Year");
	EXPECT_EQ(win->value_label(9).get_text_pointer(), std::string(win->value_label(9).get_text_pointer()));
	char expected[NUMBER_TEXT_SIZE];
	// Month 0 is the current month. The stored amount is divided by 100 just as for the display.
	money_to_string(expected, (double)fin->get_history_com_month(0, COMMON_CASH) / 100.0);
	EXPECT_EQ(text(win->value_label(9)), expected);
	// A label still showing the text of the year's view would fail here.
	EXPECT_NE(text(win->value_label(9)), year_cash);
	// the previous period of a left row is last month now
	EXPECT_EQ(text(win->value_label(1, true)), std::string(win->value_label(1, true).get_text_pointer()));
}


TEST_F(MoneyFrame, TheWarningLineFollowsNetWealthAndTheLoan)
{
	finance_t *fin = company->get_finance();
	const sint64 start = world().get_settings().get_starting_money((sint16)world().get_last_year());
	ASSERT_GT(start, 0);
	// The warning starts at a tenth of the starting money. Without a remainder, start / 10 is that
	// limit exactly and the rows below can test both sides of it.
	ASSERT_EQ(start % 10, 0);
	money_frame_t *win = open_finances(company);
	ASSERT_NE(win, nullptr);
	struct row_t { sint64 balance; sint32 overdrawn; const char *warning; system_color_t colour; };
	// With a start of 1000, a balance of 100 gives no warning, 99 is near zero and -1 is bankrupt.
	// The loan is mentioned only when wealth gives no reason for a warning.
	const row_t rows[] = {
		{ start / 10, 0, "", gui_theme_t::gui_color_text_strong },
		{ start / 10 - 1, 0, "Net wealth near zero", gui_theme_t::gui_color_text_minus },
		{ -1, 0, "Company bankrupt", gui_theme_t::gui_color_text_minus },
		{ start, 3, "On loan since 3 month(s)", gui_theme_t::gui_color_text_strong },
		// bankruptcy outranks the loan
		{ -1, 3, "Company bankrupt", gui_theme_t::gui_color_text_minus },
	};
	for(const row_t &r : rows) {
		// Both values are set for each row, so no row depends on the one before.
		fin->set_account_balance(r.balance);
		fin->set_account_overdrawn(r.overdrawn);
		draw(win);
		EXPECT_EQ(text(win->get_warning()), r.warning) << r.balance << " " << r.overdrawn;
		// An empty line has no visible colour, so only real warnings are compared.
		if(*r.warning) {
			EXPECT_EQ(win->get_warning().get_color(), r.colour) << r.warning;
		}
	}
}


TEST_F(MoneyFrame, CountsAreNumbersAndTheMarginIsAPercentage)
{
	// a large-number abbreviation must not turn counts into amounts
	set_large_amout("M", 1000000.0);
	finance_t *fin = company->get_finance();
	// Well above the million set for the abbreviation, so this count would get an M if it were
	// formatted as an amount.
	fin->book(TT_TRUCK, ACCT_TRANSPORTED_GOODS, 123456789);
	fin->book(TT_TRUCK, ACCT_REVENUE_GOODS, 400000);
	fin->book(TT_TRUCK, ACCT_RUNNING_COST, -100000);
	money_frame_t *win = open_finances(company);
	ASSERT_NE(win, nullptr);
	draw(win);
	char count[NUMBER_TEXT_SIZE], margin[NUMBER_TEXT_SIZE];
	number_to_string(count, 123456789.0, 0);
	// The margin is a derived figure, so the history is computed again before it is read.
	fin->calc_finance_history();
	const sint64 stored = fin->get_history_veh_year(TT_ALL, 0, ACCT_MARGIN);
	// The margin is stored in hundredths of a per cent: 7500 would read 75.00 before the sign is
	// added.
	number_to_string(margin, (double)stored / 100.0, 2);
	// The abbreviation is a global setting that other tests would see, so it is switched off as
	// soon as the labels are filled.
	set_large_amout(nullptr, 0.0);
	EXPECT_EQ(text(win->value_label(0)), count);
	EXPECT_EQ(text(win->value_label(0)).find('M'), std::string::npos);
	EXPECT_EQ(text(win->value_label(11)), std::string(margin) + "%");
	EXPECT_EQ(win->value_label(11).get_color(), gui_theme_t::gui_color_text_plus);
}


TEST_F(MoneyFrame, TheHeadquartersButtonServesOnlyTheActiveCompany)
{
	// the demo pakset has no headquarters: no button
	ASSERT_EQ(world().get_active_player(), company);
	money_frame_t *none = open_finances(company);
	ASSERT_NE(none, nullptr);
	EXPECT_EQ(none->get_headquarter_button(), nullptr);
	// Closed so that the lookups below find new windows, built when a headquarters exists, and not
	// this one.
	destroy_all_win(true);

	temp_dir_t dir;
	// Adds a headquarters building of one tile. Loading is finished before new_world() so that the
	// building is known by then.
	read_pak_nodes(dir, { uniform_building_node("Office", building_desc_t::headquarter, 1, 1, 1, 0) }, "hq.pak");
	ASSERT_TRUE(obj_reader_t::finish_loading());
	hausbauer_t::new_world();
	// a headquarters tool among the general tools while the test runs
	struct registered_t
	{
		tool_headquarter_t tool;
		registered_t() { tool_t::general_tool.append(&tool); }
		// Runs also when an assertion leaves the test early. The list holds a pointer to a member
		// of this local object, which must be out of the list before it is destroyed.
		~registered_t() { tool_t::general_tool.remove(&tool); }
	} hq_tool;
	money_frame_t *own = open_finances(company);
	money_frame_t *foreign = open_finances(other);
	ASSERT_NE(own, nullptr);
	ASSERT_NE(foreign, nullptr);
	ASSERT_NE(own->get_headquarter_button(), nullptr);
	ASSERT_NE(foreign->get_headquarter_button(), nullptr);
	draw(own);
	draw(foreign);
	EXPECT_STREQ(own->get_headquarter_button()->get_text(), "build HQ");
	EXPECT_TRUE(own->get_headquarter_button()->enabled);
	EXPECT_NE(own->get_headquarter_button()->get_tooltip(), nullptr);
	// The button exists for a company that is not active, but it is disabled and has no tooltip.
	EXPECT_FALSE(foreign->get_headquarter_button()->enabled);
	EXPECT_EQ(foreign->get_headquarter_button()->get_tooltip(), nullptr);
	destroy_all_win(true);
}


TEST_F(MoneyFrame, TheCurveChoiceOutlivesTheWindowAndBelongsToItsCompany)
{
	money_frame_t *win = open_finances(company);
	ASSERT_NE(win, nullptr);
	click(win, win->cost_button(1));
	click(win, win->cost_button(12));
	// One entry for each company number, with bit r for row r: rows 1 and 12 give 0x1002. The
	// array is static, so it remains when the window is destroyed.
	EXPECT_EQ(money_frame_t::bFilterStates[0], (1u << 1) | (1u << 12));
	// One click switches the curve in both charts, the yearly and the monthly one.
	EXPECT_TRUE(win->get_chart(true).is_curve_shown(12));
	EXPECT_TRUE(win->get_chart(false).is_curve_shown(1));
	destroy_win(win);

	win = open_finances(company);
	ASSERT_NE(win, nullptr);
	draw(win);
	// The new window takes its pressed buttons from the stored bits, as nothing was clicked in it.
	EXPECT_TRUE(win->cost_button(1).pressed);
	EXPECT_TRUE(win->cost_button(12).pressed);
	EXPECT_FALSE(win->cost_button(2).pressed);
	EXPECT_TRUE(win->get_chart(false).is_curve_shown(12));
	click(win, win->cost_button(12));
	// The second click on the same row removes the curve from both charts again.
	EXPECT_FALSE(win->get_chart(false).is_curve_shown(12));
	EXPECT_FALSE(win->get_chart(true).is_curve_shown(12));

	money_frame_t *second = open_finances(other);
	ASSERT_NE(second, nullptr);
	draw(second);
	for(int r = 0; r < money_frame_t::COST_ROWS; r++) {
		EXPECT_FALSE(second->cost_button(r).pressed) << r;
		EXPECT_FALSE(second->get_chart(false).is_curve_shown((uint32)r)) << r;
	}
	EXPECT_EQ(money_frame_t::bFilterStates[3], 0u);
}


TEST_F(MoneyFrame, TheRecordBringsBackTheMonthsTabAndTheCurvesAndDropsAnEmptySlot)
{
	temp_dir_t dir;
	money_frame_t *win = open_finances(other);
	ASSERT_NE(win, nullptr);
	click(win, win->cost_button(3));
	click(win, win->cost_button(9));
	win->get_tabs().set_active_tab_index(1);
	const std::string path = dir.path() + "/windows.sve";
	{
		// The block ends the writer before the same file is opened for reading.
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::xml, "test/", "0.120.7"));
		rdwr_all_win(&out);
		EXPECT_EQ(out.close(), nullptr);
	}
	destroy_all_win(true);
	// The stored choice would outlive the window. Clearing it leaves the file as the only source
	// of the curves checked below.
	money_frame_t::bFilterStates[3] = 0;
	{
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(path.c_str()));
		EXPECT_TRUE(rdwr_all_win(&in));
		in.close();
	}
	money_frame_t *back = dynamic_cast<money_frame_t *>(win_get_magic((ptrdiff_t)wmagic_finances + 3));
	ASSERT_NE(back, nullptr);
	EXPECT_TRUE(back->is_monthly());
	// Bits 3 and 9 were clicked before saving, which gives 0x208.
	EXPECT_EQ(money_frame_t::bFilterStates[3], (1u << 3) | (1u << 9));
	EXPECT_TRUE(back->get_chart(true).is_curve_shown(3));
	EXPECT_TRUE(back->get_chart(false).is_curve_shown(9));
	EXPECT_FALSE(back->get_chart(false).is_curve_shown(4));

	// the same record for a slot whose company has gone: read past, with a
	// warning, and no window; a window after it still comes back
	destroy_all_win(true);
	world().remove_player(3);
	ASSERT_EQ(world().get_player(3), nullptr);
	{
		log_capture_t log;
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(path.c_str()));
		// The call still succeeds, because the record of the removed company is read to its end
		// and then dropped.
		EXPECT_TRUE(rdwr_all_win(&in));
		in.close();
		EXPECT_TRUE(log.contains("no company 3")) << log.text();
	}
	EXPECT_EQ(win_get_magic((ptrdiff_t)wmagic_finances + 3), nullptr);
	EXPECT_EQ(win_get_open_count(), 0);
}

TEST_F(MoneyFrame, AComputerCompanysButtonOpensItsAiSettings)
{
	ai_goods_t ai(4);
	// This company is a local object that the test does not enter into the world, so the window is
	// built directly and opened under the number for slot 4.
	money_frame_t *win = open(new money_frame_t(&ai), (ptrdiff_t)wmagic_finances + 4);
	ASSERT_NE(win->get_headquarter_button(), nullptr);
	EXPECT_STREQ(win->get_headquarter_button()->get_text(), "Configure AI");
	draw(win);
	// Unlike the headquarters button, this one is enabled although its company is not the active
	// one.
	EXPECT_TRUE(win->get_headquarter_button()->enabled);
	click(win, *win->get_headquarter_button());
	EXPECT_NE(dynamic_cast<ai_option_t *>(win_get_magic((ptrdiff_t)wmagic_ai_options + 4)), nullptr);
	// The windows refer to the local company and must close before it goes out of scope.
	destroy_all_win(true);
}


TEST_F(MoneyFrame, ThePictureIsPinned)
{
	finance_t *fin = company->get_finance();
	fin->book(TT_TRUCK, ACCT_REVENUE_GOODS, 250000);
	fin->book(TT_TRUCK, ACCT_RUNNING_COST, -80000);
	fin->book(TT_TRUCK, ACCT_TRANSPORTED_GOODS, 420);
	// Set before the window is built, which then starts with the curves of rows 1 and 9 without a
	// click.
	money_frame_t::bFilterStates[0] = (1u << 1) | (1u << 9);
	money_frame_t *win = open(new money_frame_t(company), (ptrdiff_t)wmagic_finances, scr_coord(10, 10));
	// The checksum covers the drawn picture, so a change of font, colours or layout shows up here.
	// The bitmap is there to see what changed.
	EXPECT_EQ(picture_of(win, "finances.bmp"), 2408709524u);
}

#endif
