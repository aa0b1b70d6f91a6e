// The line windows: the schedule editor of a line (its one line command on
// closing, its closing when the line goes, its savegame record) and the
// company's line management window (tabs, filter, renaming, buttons, its
// savegame record).

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <string>
#include <vector>

#include "convoi_windows_fixture.h"
#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "gui/components/gui_convoiinfo.h"
#include "gui/halt_list_frame.h"
#include "gui/kelwin_display.h"
#include "gui/line_item.h"
#include "gui/line_management_gui.h"
#include "gui/schedule_list.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "support/frame_check.h"
#include "support/log_capture.h"
#include "support/sent_commands.h"
#include "support/tempdir.h"
#include "utils/palette.h"

namespace {

// Creates stops at x 5, 7 and 9 of the road, which most schedules here call at. Tile 3 is left
// without a stop on purpose for the test of the stop rows.
class LineWindowsTest : public convoi_windows_test_t
{
protected:
	temp_dir_t dir;

	void SetUp() override
	{
		convoi_windows_test_t::SetUp();
		// The line window keeps the chosen tab per company in a static member, which would
		// otherwise carry over from one test to the next. TearDown resets it for the same reason.
		schedule_list_gui_t::reset();
		for(sint16 x : { 5, 7, 9 }) {
			halthandle_t h = haltestelle_t::create(koord(x, 3), company);
			h->add_grund(road(x));
		}
	}

	void TearDown() override
	{
		// The windows go first, while the lines and stops they show still exist. The stops follow
		// before the base class tears down the rest.
		destroy_all_win(true);
		haltestelle_t::destroy_all();
		schedule_list_gui_t::reset();
		convoi_windows_test_t::TearDown();
	}

	// A road line of the company named `name` calling at the road tiles xs.
	linehandle_t line(const char *name, std::vector<sint16> xs = { 5, 9 })
	{
		linehandle_t l = company->get_line_list().create_line(kelline_t::truckline, company);
		l->set_name(name);
		for(sint16 x : xs) {
			EXPECT_TRUE(l->get_schedule()->append(road(x)));
		}
		l->get_schedule()->finish_editing();
		return l;
	}

	// The window's magic number is the line handle's value, so each line has its own editor. The
	// result is null when no editor is open for the line.
	line_management_gui_t *edit(linehandle_t l)
	{
		windows.open_line_schedule_window(company, l);
		return dynamic_cast<line_management_gui_t *>(win_get_magic((ptrdiff_t)l.get_rep()));
	}

	schedule_list_gui_t *manage(player_t *p = nullptr)
	{
		// A default argument cannot name a non-static member, so null stands for the company. The
		// company's number is added to the magic number, which keeps the windows of two companies
		// apart.
		p = p ? p : company;
		schedule_list_gui_t *win = new schedule_list_gui_t(p);
		create_win(20, 20, win, wt_info, (ptrdiff_t)wmagic_line_management + p->get_player_nr());
		return win;
	}

	// The stops used here lie in one row, so the x values are enough to compare schedules.
	static std::vector<sint16> xs(const schedule_t *s)
	{
		std::vector<sint16> v;
		for(uint8 i = 0; i < s->get_count(); i++) {
			v.push_back(s->entries[i].pos.x);
		}
		return v;
	}

	std::string path() const { return dir.path() + "/windows.sve"; }

	// The version sets the format of the record that is written, which lets a test produce the
	// record of an older game.
	void save(const char *version = "0.120.7")
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path().c_str(), loadsave_t::binary, "test/", version));
		rdwr_all_win(&out);
		EXPECT_EQ(out.close(), nullptr);
	}

	void load()
	{
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(path().c_str()));
		// The result is not checked here, because some tests load records from which no window
		// comes back.
		rdwr_all_win(&in);
		in.close();
	}

	static std::vector<std::string> listed(schedule_list_gui_t *win)
	{
		std::vector<std::string> out;
		for(uint32 i = 0; i < win->get_line_list().get_count(); i++) {
			out.push_back(win->get_line_list().get_element(i)->get_text());
		}
		return out;
	}

	// Chooses the list entry of a line, as a click on it does.
	static void choose(schedule_list_gui_t *win, linehandle_t l)
	{
		for(uint32 i = 0; i < win->get_line_list().get_count(); i++) {
			// The cast gives null for an entry that is no line, and such entries are passed over.
			const auto *item = dynamic_cast<const line_scrollitem_t *>(win->get_line_list().get_element(i));
			if(item && item->get_line() == l) {
				win->action_triggered(&win->get_line_list(), value_t((sint64)i));
				return;
			}
		}
		// This marks the test as failed but does not stop it; the window then keeps its former
		// selection.
		ADD_FAILURE() << "not listed: " << l->get_name();
	}
};

} // namespace


// --- the schedule window of a line ------------------------------------------------------

TEST_F(LineWindowsTest, ClosingSendsTheEditedScheduleToTheLineOnce)
{
	const linehandle_t l = line("Ring", { 5, 9 });
	line_management_gui_t *win = edit(l);
	ASSERT_NE(win, nullptr);
	// Asking a second time for the same line must not add a second window.
	windows.open_line_schedule_window(company, l);
	EXPECT_EQ(win_get_open_count(), 1) << "one editor per line";
	EXPECT_TRUE(win->get_edited_schedule()->append(road(7)));
	EXPECT_EQ(xs(l->get_schedule()), (std::vector<sint16>{ 5, 9 })) << "the line is untouched while editing";
	{
		// While the recorder lives, commands are collected and not carried out. The line therefore
		// still has 5, 9 when the editor is opened again below, and one more append gives 5, 9, 7
		// and not 5, 9, 7, 7.
		sent_commands_t sent;
		destroy_win(win);
		const std::vector<std::string> got = sent.take();
		ASSERT_EQ(got.size(), 1u);
		const std::string head = "line g," + std::to_string(l.get_id()) + ",";
		// A search from position 0 that must also match at 0 is a test for the beginning of the
		// string. What follows the line's id is the schedule as text.
		EXPECT_EQ(got[0].rfind(head, 0), 0u) << got[0];
		// The text is parsed into a copy, so the line itself stays as it was. Parsing replaces the
		// entries: the copy starts as 5, 9 and ends as 5, 9, 7. The copy belongs to the test and
		// is deleted below.
		schedule_t *check = l->get_schedule()->copy();
		EXPECT_TRUE(check->sscanf_schedule(got[0].substr(head.size()).c_str()));
		EXPECT_EQ(xs(check), (std::vector<sint16>{ 5, 9, 7 }));
		delete check;
	}
	// and without a network game the line takes it at once
	win = edit(l);
	ASSERT_NE(win, nullptr);
	EXPECT_TRUE(win->get_edited_schedule()->append(road(7)));
	destroy_win(win);
	EXPECT_EQ(xs(l->get_schedule()), (std::vector<sint16>{ 5, 9, 7 }));
}


TEST_F(LineWindowsTest, TheWindowClosesWithoutACommandWhenItsLineIsGone)
{
	const linehandle_t l = line("Gone");
	line_management_gui_t *win = edit(l);
	ASSERT_NE(win, nullptr);
	// gone without the line tool, which would have closed the window first
	company->get_line_list().delete_line(l);
	// The recorder starts before the event, so a command sent during the closing would be caught.
	sent_commands_t sent;
	// A point inside the window makes the window manager pass the mouse move on to it. That event
	// is when the window finds its line gone and closes.
	const scr_coord at = win_get_pos(win) + scr_coord(5, 20);
	event_t move = test_events::mouse(EV_MOVE, 0, at.x, at.y);
	check_pos_win(&move);
	EXPECT_EQ(win_get_open_count(), 0);
	EXPECT_TRUE(sent.take().empty());
}


TEST_F(LineWindowsTest, TheRecordReopensAnUnchangedLineWithItsEditsOnly)
{
	const linehandle_t l = line("Saved", { 5, 9 });
	line_management_gui_t *win = edit(l);
	ASSERT_NE(win, nullptr);
	EXPECT_TRUE(win->get_edited_schedule()->append(road(7)));
	save();
	// the windows go as a load would replace them: nothing is sent
	{
		// Closing an editor with changes sends a command. The recorder takes it, so the line keeps
		// 5, 9 and still matches the record when it is loaded.
		sent_commands_t sent;
		destroy_all_win(true);
	}
	load();
	auto *back = dynamic_cast<line_management_gui_t *>(win_get_magic((ptrdiff_t)l.get_rep()));
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(xs(back->get_edited_schedule()), (std::vector<sint16>{ 5, 9, 7 }));
	// The second record is written from the restored window, for the case below where the line has
	// changed.
	save();
	{
		sent_commands_t sent;
		destroy_all_win(true);
	}

	// the line's schedule changed since: nothing comes back
	EXPECT_TRUE(l->get_schedule()->append(road(7)));
	log_capture_t log;
	load();
	// The line now has 5, 9, 7, the same as the edited schedule in the record, and yet no window
	// opens. What must match is the line's schedule as it was before the edits.
	EXPECT_EQ(win_get_open_count(), 0);
	EXPECT_TRUE(log.contains("Could not restore schedule window for line id"));
}


TEST_F(LineWindowsTest, RecordsOfAnEmptyCompanySlotOpenNoWindow)
{
	// the company of slot 3 edits its line, then the slot is emptied
	const linehandle_t l = other->get_line_list().create_line(kelline_t::truckline, other);
	windows.open_line_schedule_window(other, l);
	schedule_list_gui_t *list = new schedule_list_gui_t(other);
	create_win(20, 20, list, wt_info, (ptrdiff_t)wmagic_line_management + 3);
	// Both kinds of window of slot 3 go into the record, so loading has to drop each of them.
	ASSERT_EQ(win_get_open_count(), 2);
	save();
	{
		sent_commands_t sent;
		destroy_all_win(true);
	}
	// The company is removed after saving and before loading, so the record names a slot that is
	// empty by then.
	w->world().remove_player(3);
	ASSERT_EQ(w->world().get_player(3), nullptr);
	log_capture_t log;
	load();
	EXPECT_EQ(win_get_open_count(), 0);
	EXPECT_TRUE(log.contains("schedule_list_gui_t::rdwr"));
}


// --- the line management window ---------------------------------------------------------

TEST_F(LineWindowsTest, TabsOfThePaksetsKindsAndNewLineOnlyOnAKind)
{
	schedule_list_gui_t *win = manage();
	gui_tab_panel_t &tabs = win->get_tabs();
	// this world has roads only
	ASSERT_EQ(tabs.get_count(), 2u);
	EXPECT_STREQ(tabs.get_tab(0).title, "All");
	// Type 0 stands for all lines, and a new line needs a definite type, so the button for it is
	// off on this tab.
	EXPECT_EQ(win->get_tab_line_type(0), 0);
	EXPECT_EQ(win->get_tab_line_type(1), kelline_t::truckline);
	EXPECT_EQ(tabs.get_active_tab_index(), 0);
	EXPECT_FALSE(win->get_button(schedule_list_gui_t::BT_NEW).enabled);

	// The handler is called directly, without a click on the panel, so the panel's own active tab
	// has to be set as a second step.
	win->action_triggered(&tabs, value_t(1));
	tabs.set_active_tab_index(1);
	EXPECT_TRUE(win->get_button(schedule_list_gui_t::BT_NEW).enabled);
	// The line type is remembered, not the index of the tab, under the number of the company.
	EXPECT_EQ(schedule_list_gui_t::selected_tab[0], kelline_t::truckline);
	win->action_triggered(const_cast<button_t *>(&win->get_button(schedule_list_gui_t::BT_NEW)), value_t());
	ASSERT_EQ(company->get_line_list().get_count(), 1u);
	const linehandle_t made = company->get_line_list().get_line_list()[0];
	EXPECT_EQ(made->get_linetype(), kelline_t::truckline);
	EXPECT_NE(dynamic_cast<line_management_gui_t *>(win_get_magic((ptrdiff_t)made.get_rep())), nullptr)
		<< "its schedule window opens";
	EXPECT_EQ(win->get_line(), made) << "and the line window shows it";
}


TEST_F(LineWindowsTest, TheFilterKeepsTheLinesWhoseNamesHoldIt)
{
	for(const char *n : { "Line 12", "Line 3", "Bus 21", "(2) Express" }) {
		line(n);
	}
	schedule_list_gui_t *win = manage();
	const struct { const char *filter; std::vector<std::string> want; } cases[] = {
		// names without a leading number first, byte-wise
		{ "", { "Bus 21", "Line 12", "Line 3", "(2) Express" } },
		{ "2", { "Bus 21", "Line 12", "(2) Express" } },
		{ "3", { "Line 3" } },
		{ "line", {} },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.filter);
		// The text is written straight into the input's buffer, and the draw that follows makes
		// the window apply it.
		std::snprintf(win->get_filter_text(), 512, "%s", c.filter);
		draw(win);
		EXPECT_EQ(listed(win), c.want);
	}
}


TEST_F(LineWindowsTest, ARenameCommitsOnSwitchingAndClosingUnlessRenamedMeanwhile)
{
	const linehandle_t a = line("Alpha"), b = line("Beta");
	schedule_list_gui_t *win = manage();
	choose(win, a);
	EXPECT_STREQ(win->get_name_text(), "Alpha");

	// Writing to the buffer stands for typing. The new name is not applied until the selection
	// changes or the window closes.
	std::snprintf(win->get_name_text(), 512, "%s", "Alpha Express");
	choose(win, b);
	EXPECT_STREQ(a->get_name(), "Alpha Express") << "switching lines commits";

	std::snprintf(win->get_name_text(), 512, "%s", "Beta Local");
	destroy_win(win);
	EXPECT_STREQ(b->get_name(), "Beta Local") << "closing commits";

	win = manage();
	choose(win, a);
	std::snprintf(win->get_name_text(), 512, "%s", "Mine");
	// The line is renamed behind the window's back while "Mine" waits in the buffer. Committing it
	// would overwrite the newer name, so it is dropped.
	a->set_name("Theirs");
	choose(win, b);
	EXPECT_STREQ(a->get_name(), "Theirs") << "a name changed meanwhile stays";
}


TEST_F(LineWindowsTest, ALongNameIsCutBetweenCharacters)
{
	// 510 bytes, then a two-byte character across the 511-byte limit
	std::string name(510, 'x');
	// The name has 512 bytes. A plain cut at 511 would leave the first half of the last character,
	// so the whole character goes and 510 bytes remain.
	name += "\xC3\xA9";
	const linehandle_t l = line(name.c_str());
	schedule_list_gui_t *win = manage();
	choose(win, l);
	EXPECT_EQ(std::string(win->get_name_text()), std::string(510, 'x'));
	// and the cut name is no rename of its own
	sent_commands_t sent;
	// The buffer differs from the line's full name although nobody typed anything. Comparing the
	// two on closing would send a rename that shortens the line's name.
	destroy_win(win);
	EXPECT_TRUE(sent.take().empty());
}


TEST_F(LineWindowsTest, TheStopsAndConvoysOfTheSelectedLine)
{
	// Four entries give three rows, 5, 9 and 5 again: the rows follow the schedule and do not
	// merge a stop that is served twice.
	const linehandle_t l = line("Shown", { 5, 3, 9, 5 });
	const convoihandle_t cnv = convoy("Bus", { "Bus" }, { 5, 9 });
	cnv->set_line(l);
	schedule_list_gui_t *win = manage();
	choose(win, l);
	// the plain road tile 3 is no stop; 5 is served twice
	ASSERT_EQ(win->get_stop_rows().get_count(), 3u);
	ASSERT_EQ(win->get_convoy_rows().get_count(), 1u);
	EXPECT_EQ(win->get_convoy_rows()[0]->get_convoy(), cnv);
	EXPECT_FALSE(win->get_button(schedule_list_gui_t::BT_DELETE).enabled) << "a line with convoys stays";
	EXPECT_TRUE(win->get_button(schedule_list_gui_t::BT_WITHDRAW).enabled);
	cnv->destroy();
}


TEST_F(LineWindowsTest, TheRecordHoldsEightStatisticButtonsUpTo0_112_7)
{
	const linehandle_t l = line("Charted");
	// Buttons 0 and 8 are pressed in both cases. A record of eight buttons covers 0 to 7, so
	// button 8 comes back from the newer record alone, while button 0 comes back from both. Button
	// 1 stays unpressed to show that states are not simply all set.
	const struct { const char *version; bool toll_back; } cases[] = {
		{ "0.112.7", false },
		{ "0.112.8", true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		schedule_list_gui_t *win = manage();
		choose(win, l);
		for(int i : { 0, 8 }) {
			win->action_triggered(const_cast<button_t *>(&win->get_statistic_button(i)), value_t());
		}
		save(c.version);
		destroy_all_win(true);
		load();
		auto *back = dynamic_cast<schedule_list_gui_t *>(win_get_magic((ptrdiff_t)wmagic_line_management));
		ASSERT_NE(back, nullptr);
		EXPECT_EQ(back->get_line(), l);
		EXPECT_TRUE(back->get_statistic_button(0).pressed);
		EXPECT_FALSE(back->get_statistic_button(1).pressed);
		EXPECT_EQ(back->get_statistic_button(8).pressed, c.toll_back);
		destroy_all_win(true);
	}
}

TEST_F(LineWindowsTest, TheWindowsDrawnForAPersonToLookAt)
{
	const linehandle_t l = line("(1) Harbour line", { 5, 7, 9 });
	line("(2) Hill line", { 9, 5 });
	const convoihandle_t cnv = convoy("Bus", { "Bus" }, { 5, 7, 9 });
	cnv->set_line(l);
	const struct { const char *file; bool schedule; uint32 pinned; } cases[] = {
		// pinned after looking at the pictures
		{ "line_management.bmp", false, 2812351024u },
		{ "line_schedule.bmp", true, 3384628327u },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file);
		gui_frame_t *win = nullptr;
		if(c.schedule) {
			win = edit(l);
		}
		else {
			schedule_list_gui_t *list = manage();
			choose(list, l);
			// One statistic is switched on so that the picture includes the chart in use.
			list->action_triggered(const_cast<button_t *>(&list->get_statistic_button(5)), value_t());
			win = list;
		}
		ASSERT_NE(win, nullptr);
		win_set_pos(win, 10, 10);
		// The checksum covers the whole frame buffer, so the background is filled with one colour
		// before the windows are drawn at a fixed place.
		fb_clear(specialcolormap_all_day[166]);
		display_all_win();
		EXPECT_EQ(dr_screenshot(picture_path(c.file).c_str(), 0, 0, 800, 600), 1);
		EXPECT_EQ(fb_checksum(), c.pinned);
		destroy_all_win(true);
	}
	// The convoy is taken away while its line and the stops still exist; TearDown removes the
	// stops afterwards.
	cnv->destroy();
}

#endif
