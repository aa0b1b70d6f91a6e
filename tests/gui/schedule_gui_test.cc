// The schedule editor of a convoy: the wait and minimum-load controls, the
// entry list's clicks, the one convoy command on closing, the line selector
// and "promote to line", the shared schedule tools, the map rotation and the
// window's savegame record.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <string>
#include <vector>

#include "convoi_windows_fixture.h"
#include "dataobj/loadsave.h"
#include "gui/schedule_gui.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "keltool_command.h"
#include "keltool_stop.h"
#include "gui/convoi_info.h"
#include "gui/kelwin_display.h"
#include "gui/line_item.h"
#include "support/frame_check.h"
#include "support/log_capture.h"
#include "utils/palette.h"
#include "support/tempdir.h"

namespace {

// Fixture for tests that drive real editor windows by mouse events and tool calls. Opening an
// editor gives it a copy of the convoy's schedule to edit; tests read that copy for intermediate
// results and the convoy's own schedule for what closing the window delivers.
class ScheduleGuiTest : public convoi_windows_test_t
{
protected:
	bool saved_hide = false;
	bool saved_visualize = false;
	// True when SetUp filled the registries itself, which obliges TearDown to empty them again and
	// put the strays back.
	bool own_tools = false;
	// tools an earlier test left in the registries without the menu's
	std::vector<tool_t *> strays[3];

	// The index is shared with strays, so registry(i) and strays[i] must stay the same kind: 0
	// general, 1 simple, 2 dialog.
	static vector_tpl<tool_t *> *registry(int i)
	{
		return i == 0 ? &tool_t::general_tool : i == 1 ? &tool_t::simple_tool : &tool_t::dialog_tool;
	}

	void SetUp() override
	{
		// the shared tools the editor selects, there before the world takes
		// its query tool from them
		own_tools = tool_t::general_tool.get_count() < GENERAL_TOOL_COUNT;
		// Too few general tools means the menu was never set up in this process. Tools already
		// registered are set aside first so that init_menu starts from empty registries.
		if(own_tools) {
			for(int i = 0; i < 3; i++) {
				for(tool_t *t : *registry(i)) {
					strays[i].push_back(t);
				}
				registry(i)->clear();
			}
			tool_t::init_menu();
		}
		convoi_windows_test_t::SetUp();
		// These settings are static and outlive the test, so they are kept here, before a test
		// body changes them, and restored in TearDown.
		saved_hide = env_t::hide_rail_return_ticket;
		saved_visualize = env_t::visualize_schedule;
		// stops at 5 and 9 (and 7); 3 stays a plain road tile, a waypoint
		for(sint16 x : { 5, 7, 9 }) {
			halthandle_t h = haltestelle_t::create(koord(x, 3), company);
			h->add_grund(road(x));
		}
	}

	void TearDown() override
	{
		// Windows go first, while the halts, convoys and schedules they refer to still exist.
		destroy_all_win(true);
		haltestelle_t::destroy_all();
		env_t::hide_rail_return_ticket = saved_hide;
		env_t::visualize_schedule = saved_visualize;
		convoi_windows_test_t::TearDown();
		// Undone in the reverse order of SetUp: the menu's tools leave only after the base class
		// has taken down the world that selects them, and then the strays return in their old
		// order.
		if(own_tools) {
			tool_t::exit_menu();
			for(int i = 0; i < 3; i++) {
				for(tool_t *t : strays[i]) {
					registry(i)->append(t);
				}
			}
		}
	}

	// Opens the convoy's editor the way its window's button does.
	schedule_gui_t *edit(convoihandle_t cnv)
	{
		cnv->open_schedule_window(true);
		// The editor is registered under the address of the convoy's schedule, so that address
		// finds it again. The cast gives null if no window or one of another type is there, which
		// is why the callers assert on the result.
		return dynamic_cast<schedule_gui_t *>(win_get_magic((ptrdiff_t)cnv->get_schedule()));
	}

	// A left (or right) click at a point of the window's client area.
	static void click_client(gui_frame_t *win, scr_coord p, uint32 button = MOUSE_LEFTBUTTON)
	{
		// Client coordinates start below the title bar. With a bar 16 pixels high, point (60, 5)
		// of a window at (10, 10) becomes (70, 31) on the screen.
		const scr_coord at = win_get_pos(win) + scr_coord(0, gui_theme_t::gui_titlebar_height) + p;
		// Press and release both go through the window manager instead of straight to the window,
		// so its own routing is exercised too. The last argument is the button state: held during
		// the press, 0 at the release.
		event_t press = test_events::mouse(EV_CLICK, button, at.x, at.y, (sint32)button);
		check_pos_win(&press);
		event_t release = test_events::mouse(EV_RELEASE, button, at.x, at.y, 0);
		check_pos_win(&release);
	}

	// A click on the middle of a component inside another component.
	static void click_inside(gui_frame_t *win, const gui_component_t &outer, const gui_component_t &inner)
	{
		// The inner position is relative to the outer component, so the two are added. This covers
		// exactly one level of nesting below the window.
		click_client(win, outer.get_pos() + inner.get_pos()
			+ scr_coord((sint16)(inner.get_size().w / 2), (sint16)(inner.get_size().h / 2)));
	}

	// A click on the text of an entry row.
	static void click_row(schedule_gui_t *win, int row, uint32 button = MOUSE_LEFTBUTTON, sint16 x = 60)
	{
		// Rows count from 0 and the click hits the vertical middle of one: with rows 20 pixels
		// high, row 2 is hit 50 pixels below the top of the list. The default x lies on the text,
		// while a small x such as 6 hits the position button.
		click_client(win, scr_coord(x, (sint16)(win->get_list_top() + row * schedule_gui_t::entry_height
			+ schedule_gui_t::entry_height / 2)), button);
	}

	// What the company's selected tool is and which schedule it edits.
	tool_schedule_edit_t *schedule_tool() const
	{
		// Null means the company has some other tool selected, such as the query tool; the tests
		// use that as the sign that no schedule is being edited on the map.
		return dynamic_cast<tool_schedule_edit_t *>(w->world().get_tool(company->get_player_nr()));
	}

	// A running count, so tests take it before and after an action and compare the difference.
	size_t convoy_commands() const { return asked(TOOL_CHANGE_CONVOI | SIMPLE_TOOL); }

	static std::vector<sint16> xs(const schedule_t *s)
	{
		// The stops and the waypoint differ in x, so x alone identifies an entry and a schedule
		// reads as a short list such as { 5, 9, 7 }.
		std::vector<sint16> v;
		for(uint8 i = 0; i < s->get_count(); i++) {
			v.push_back(s->entries[i].pos.x);
		}
		return v;
	}
};

} // namespace


TEST_F(ScheduleGuiTest, TheWaitArrowsWalkThroughTheShiftsAndBackToOff)
{
	const convoihandle_t cnv = convoy("Bus", { "Bus" });
	schedule_gui_t *win = edit(cnv);
	ASSERT_NE(win, nullptr);
	schedule_t *copy = win->get_edited_schedule();
	// without a minimum load the arrows stay off
	EXPECT_FALSE(win->get_button(schedule_gui_t::BT_WAIT_RIGHT).enabled);
	// This writes to the copy behind the controls' back, so update_selection must follow before
	// the arrows reflect the new load.
	copy->entries[0].minimum_loading = 50;
	win->update_selection();
	ASSERT_TRUE(win->get_button(schedule_gui_t::BT_WAIT_RIGHT).enabled);
	// a minimum load with shift 0: enabled, still "off"
	EXPECT_STREQ(win->get_wait_text(), "off");

	struct step_t { int button; sint8 shift; const char *text; };
	// The first click jumps from 0 straight to 7, as the shifts 1 to 6 are not offered. The text
	// is 1 over 2^(16 - shift): shift 7 gives 2^9 = 512, shift 8 gives 2^8 = 256.
	const std::vector<step_t> right = { { schedule_gui_t::BT_WAIT_RIGHT, 7, "1/512" }, { schedule_gui_t::BT_WAIT_RIGHT, 8, "1/256" } };
	for(const step_t &s : right) {
		click(win, win->get_button(s.button));
		EXPECT_EQ(copy->entries[0].waiting_time_shift, s.shift);
		EXPECT_STREQ(win->get_wait_text(), s.text);
	}
	// Eight more clicks, one shift each, end at 16, where 2^0 makes the text 1/1.
	for(sint8 want = 9; want <= 16; want++) {
		click(win, win->get_button(schedule_gui_t::BT_WAIT_RIGHT));
		EXPECT_EQ(copy->entries[0].waiting_time_shift, want);
	}
	EXPECT_STREQ(win->get_wait_text(), "1/1");
	// The arrows form a ring of 0 and 7 to 16, so stepping past either end comes out at the other.
	const std::vector<step_t> around = {
		{ schedule_gui_t::BT_WAIT_RIGHT, 0, "off" },   // 16 -> off
		{ schedule_gui_t::BT_WAIT_LEFT, 16, "1/1" },   // off -> 16
		{ schedule_gui_t::BT_WAIT_LEFT, 15, "1/2" },
	};
	for(const step_t &s : around) {
		click(win, win->get_button(s.button));
		EXPECT_EQ(copy->entries[0].waiting_time_shift, s.shift);
		EXPECT_STREQ(win->get_wait_text(), s.text);
	}
	// Set directly to the lowest real shift to check the gap from above: left must lead to 0, not
	// to 6.
	copy->entries[0].waiting_time_shift = 7;
	click(win, win->get_button(schedule_gui_t::BT_WAIT_LEFT));
	EXPECT_EQ(copy->entries[0].waiting_time_shift, 0);
	EXPECT_STREQ(win->get_wait_text(), "off");
	// the convoy's own schedule is untouched until the window closes
	EXPECT_EQ(cnv->get_schedule()->entries[0].waiting_time_shift, 0);
	EXPECT_EQ(cnv->get_schedule()->entries[0].minimum_loading, 0);
}


TEST_F(ScheduleGuiTest, TheMinimumLoadArrowsStepThroughThePresetsAndAWaypointDisablesTheInput)
{
	const convoihandle_t cnv = convoy("Bus", { "Bus" }, { 5, 3, 9 });
	schedule_gui_t *win = edit(cnv);
	ASSERT_NE(win, nullptr);
	const gui_numberinput_t &load = win->get_load_input();
	ASSERT_TRUE(load.is_enabled());
	// Starting from 0, six clicks reach 100. The seventh stays there, so unlike the waiting time
	// the load does not wrap around.
	for(uint8 want : { 1, 5, 10, 20, 50, 100, 100 }) {
		click_inside(win, load, load.get_arrow_more());
		EXPECT_EQ(win->get_edited_schedule()->entries[0].minimum_loading, want);
	}
	// Down again from 100 over the same presets; the 20 left in entry 0 is what the last check of
	// this test expects to see.
	for(uint8 want : { 50, 20 }) {
		click_inside(win, load, load.get_arrow_less());
		EXPECT_EQ(win->get_edited_schedule()->entries[0].minimum_loading, want);
	}
	// the waypoint at 3: input disabled and 0, arrows off, its entry unchanged
	win->get_edited_schedule()->entries[1].minimum_loading = 30;
	// The entry was given 30 before being selected, so the 0 shown for a waypoint can be told
	// apart from a 0 written into the schedule.
	click_row(win, 1);
	EXPECT_EQ(win->get_edited_schedule()->get_current_stop(), 1);
	EXPECT_FALSE(load.is_enabled());
	EXPECT_EQ(load.get_value(), 0);
	EXPECT_FALSE(win->get_button(schedule_gui_t::BT_WAIT_LEFT).enabled);
	// The input is disabled, so this click must neither change the value nor reach the entry.
	click_inside(win, load, load.get_arrow_more());
	EXPECT_EQ(win->get_edited_schedule()->entries[1].minimum_loading, 30);
	// back on a stop it shows that entry's value
	click_row(win, 0);
	EXPECT_TRUE(load.is_enabled());
	EXPECT_EQ(load.get_value(), 20);
}


TEST_F(ScheduleGuiTest, EntryRowClicksSelectRemoveOrCentreTheView)
{
	const convoihandle_t cnv = convoy("Bus", { "Bus" }, { 5, 7, 9 });
	schedule_gui_t *win = edit(cnv);
	ASSERT_NE(win, nullptr);
	schedule_t *copy = win->get_edited_schedule();
	click_row(win, 2);
	EXPECT_EQ(copy->get_current_stop(), 2);

	// right click and the position button: the view moves, the current stop stays
	struct centre_t { int row; uint32 button; sint16 x; };
	for(const centre_t &c : { centre_t{ 1, MOUSE_RIGHTBUTTON, 60 }, centre_t{ 0, MOUSE_LEFTBUTTON, 6 } }) {
		// The view starts at a tile that no entry uses, so a position left from the previous case
		// cannot satisfy the check.
		w->world().get_viewport()->change_world_position(koord(0, 0));
		click_row(win, c.row, c.button, c.x);
		EXPECT_EQ(copy->get_current_stop(), 2) << c.row;
		EXPECT_EQ(w->world().get_viewport()->get_world_position(), copy->entries[c.row].pos.get_2d()) << c.row;
	}

	// remove mode: the query tool returns; a row click removes and adding is back
	click(win, win->get_button(schedule_gui_t::BT_DEL));
	EXPECT_EQ(win->get_mode(), schedule_gui_t::removing);
	// Removing needs no map clicks that append stops, so the schedule tool is given up for this
	// mode.
	EXPECT_EQ(schedule_tool(), nullptr);
	// Removal lasts for one click: { 5, 7, 9 } loses its row 1 and the editor returns to adding,
	// where a further row click selects again.
	click_row(win, 1);
	EXPECT_EQ(xs(copy), (std::vector<sint16>{ 5, 9 }));
	EXPECT_EQ(win->get_mode(), schedule_gui_t::adding);
	EXPECT_TRUE(win->get_button(schedule_gui_t::BT_ADD).pressed);
	EXPECT_FALSE(win->get_button(schedule_gui_t::BT_DEL).pressed);
	ASSERT_NE(schedule_tool(), nullptr);
	// The same pointer is required, not just equal contents: map clicks have to append to the copy
	// this window shows.
	EXPECT_EQ(schedule_tool()->get_schedule(), copy);
	// a click below the last row changes nothing
	click_row(win, 5);
	EXPECT_EQ(copy->get_count(), 2);
}


TEST_F(ScheduleGuiTest, ClosingSendsOneCommandWithTheScheduleOrTheChosenLine)
{
	struct case_t { const char *name; bool choose_other_line; };
	for(const case_t &c : { case_t{ "schedule", false }, case_t{ "line", true } }) {
		SCOPED_TRACE(c.name);
		const convoihandle_t cnv = convoy("Bus", { "Bus" }, { 5, 9 });
		// The line's stops 9, 7 differ from the convoy's 5, 9, so the outcome shows which of the
		// two was sent. The plan still belongs to the test after create_line, hence the delete.
		schedule_t *plan = new truck_schedule_t();
		plan->append(road(9));
		plan->append(road(7));
		const linehandle_t other = company->get_line_list().create_line(kelline_t::truckline, company, plan);
		delete plan;
		schedule_gui_t *win = edit(cnv);
		ASSERT_NE(win, nullptr);
		ASSERT_EQ(cnv->get_state(), convoi_t::EDIT_SCHEDULE);
		// a map click through the selected tool
		ASSERT_NE(schedule_tool(), nullptr);
		// A null result means the tool accepted the tile. The stop goes into the copy, which now
		// reads 5, 9, 7, while the convoy keeps 5, 9 until the window closes.
		EXPECT_EQ(schedule_tool()->work(company, road(7)->get_pos()), nullptr);
		EXPECT_EQ(xs(cnv->get_schedule()), (std::vector<sint16>{ 5, 9 }));
		if(c.choose_other_line) {
			gui_combobox_t &sel = win->get_line_selector();
			sint32 index = -1;
			for(uint32 i = 0; i < sel.count_elements(); i++) {
				// Selector entries that stand for no line fail the cast and are skipped. The match
				// is by handle because the second pass still has the first pass's line in the
				// list, with the same stops.
				auto *item = dynamic_cast<line_scrollitem_t *>(sel.get_drop_list().get_element(i));
				if(item && item->get_line() == other) {
					index = (sint32)i;
				}
			}
			ASSERT_GE(index, 0);
			// Tells the editor of the choice as the selector itself would. Choosing a line
			// replaces the edited copy, so the 7 just added is dropped and 5, 9, 7 becomes 9, 7.
			win->action_triggered(&sel, value_t(index));
			EXPECT_EQ(win->get_selected_line(), other);
			EXPECT_EQ(xs(win->get_edited_schedule()), (std::vector<sint16>{ 9, 7 }));
		}
		// Counted right before closing, so commands sent while opening or editing the window do
		// not enter the comparison.
		const size_t before = convoy_commands();
		destroy_win(win);
		EXPECT_EQ(convoy_commands(), before + 1);
		if(c.choose_other_line) {
			EXPECT_EQ(cnv->get_line(), other);
			EXPECT_EQ(xs(cnv->get_schedule()), (std::vector<sint16>{ 9, 7 }));
		}
		else {
			EXPECT_FALSE(cnv->get_line().is_bound());
			EXPECT_EQ(xs(cnv->get_schedule()), (std::vector<sint16>{ 5, 9, 7 }));
		}
		EXPECT_TRUE(cnv->get_schedule()->is_editing_finished());
	}
}


TEST_F(ScheduleGuiTest, AConvoyGoneOrBeingDismantledGetsNoCommand)
{
	const convoihandle_t cnv = convoy("Bus", { "Bus" });
	schedule_gui_t *win = edit(cnv);
	ASSERT_NE(win, nullptr);
	// The state changes while the editor is open, so the window has to look at the convoy when it
	// closes and cannot rely on what held when it opened.
	cnv->set_state(convoi_t::SELF_DESTRUCT);
	const size_t before = convoy_commands();
	destroy_win(win);
	EXPECT_EQ(convoy_commands(), before);
}


TEST_F(ScheduleGuiTest, PromotingMakesALineTheEditorSelectsAndEditingAwayUnselectsIt)
{
	const convoihandle_t cnv = convoy("Bus", { "Bus" }, { 5, 9 });
	schedule_gui_t *win = edit(cnv);
	ASSERT_NE(win, nullptr);
	// With no line beforehand, element 0 of the list further down is certain to be the promoted
	// one.
	ASSERT_EQ(company->get_line_list().get_count(), 0u);
	const size_t line_tools = asked(TOOL_CHANGE_LINE | SIMPLE_TOOL);
	click(win, win->get_button(schedule_gui_t::BT_PROMOTE));
	EXPECT_EQ(asked(TOOL_CHANGE_LINE | SIMPLE_TOOL), line_tools + 1);
	ASSERT_EQ(company->get_line_list().get_count(), 1u);
	const linehandle_t made = company->get_line_list().get_line_list()[0];
	EXPECT_EQ(xs(made->get_schedule()), (std::vector<sint16>{ 5, 9 }));
	EXPECT_EQ(win->get_selected_line(), made);
	gui_combobox_t &sel = win->get_line_selector();
	auto *item = dynamic_cast<line_scrollitem_t *>(sel.get_drop_list().get_element((uint32)sel.get_selection()));
	ASSERT_NE(item, nullptr);
	EXPECT_EQ(item->get_line(), made);

	// an entry more: the line no longer fits; after the draw "<no line>" leads
	ASSERT_NE(schedule_tool(), nullptr);
	schedule_tool()->work(company, road(7)->get_pos());
	// The selector catches up with the changed schedule during drawing, so without this call the
	// checks below would still meet the promoted line.
	draw(win);
	EXPECT_FALSE(win->get_selected_line().is_bound());
	EXPECT_EQ(sel.get_selection(), 0);
	EXPECT_EQ(dynamic_cast<line_scrollitem_t *>(sel.get_drop_list().get_element(0)), nullptr);

	// closing puts the convoy on no line with its own schedule
	destroy_win(win);
	EXPECT_FALSE(cnv->get_line().is_bound());
	EXPECT_EQ(cnv->get_schedule()->get_count(), 3);
}


TEST_F(ScheduleGuiTest, TheLineToolCallsOnlyAScheduleEditorUnderItsNumber)
{
	const convoihandle_t cnv = convoy("Bus", { "Bus" }, { 5, 9 });
	schedule_gui_t *win = edit(cnv);
	ASSERT_NE(win, nullptr);
	// numbers of no editor: the convoy window's magic, the schedule's
	// address, 0 and a serial not given yet
	convoi_info_t *info = open(new convoi_info_t(cnv), (ptrdiff_t)wmagic_convoy_info + cnv.get_id(), scr_coord(300, 40));
	ASSERT_NE(info, nullptr);
	// The first two are keys under which windows really are open, the second even this editor's
	// own. Neither may pass for a serial, which is the only number that leads to an editor here.
	const std::vector<std::string> numbers = { std::to_string((ptrdiff_t)wmagic_convoy_info + cnv.get_id()),
		std::to_string((long long)(ptrdiff_t)cnv->get_schedule()), "0", std::to_string(win->get_serial() + 1000) };
	uint32 lines = 0;
	for(const std::string &n : numbers) {
		SCOPED_TRACE(n);
		// The parameter holds the command letter, a 0, the line type, the editor's number and then
		// the schedule text. As the count below shows, c creates a line.
		const std::string param = "c,0," + std::to_string((int)kelline_t::truckline) + "," + n + ",";
		cbuffer_t text;
		win->get_edited_schedule()->sprintf_schedule(text);
		const std::string full = param + text.get_str();
		tool_change_line_t tool;
		// The tool keeps only a pointer to the characters, so full is declared before it and
		// outlives it.
		tool.default_param = full.c_str();
		w->world().set_tool(&tool, company);
		// The line is made each time, whatever the number; a number that fits no editor only means
		// that no editor selects the line.
		EXPECT_EQ(company->get_line_list().get_count(), ++lines);
		EXPECT_FALSE(win->get_selected_line().is_bound());
	}
	EXPECT_EQ(schedule_gui_t::find_by_serial(win->get_serial()), win);
	// Kept aside because the window is gone when the serial is looked up again.
	const uint32 serial = win->get_serial();
	destroy_win(win);
	EXPECT_EQ(schedule_gui_t::find_by_serial(serial), nullptr);
	EXPECT_FALSE(windows.line_created_for_schedule_editor(serial, linehandle_t()));
}


TEST_F(ScheduleGuiTest, TheReturnTicketIsHiddenForRailKindsOnlyWhenTheSettingAsks)
{
	// The factories are plain function pointers. The lambdas can convert to them because they
	// capture nothing and cast their result to the base type.
	struct case_t { schedule_t *(*make)(); bool hide; bool shown; };
	const std::vector<case_t> cases = {
		{ [] { return (schedule_t *)new train_schedule_t(); }, true, false },
		{ [] { return (schedule_t *)new monorail_schedule_t(); }, true, false },
		{ [] { return (schedule_t *)new maglev_schedule_t(); }, true, false },
		{ [] { return (schedule_t *)new narrowgauge_schedule_t(); }, true, false },
		{ [] { return (schedule_t *)new tram_schedule_t(); }, true, false },
		{ [] { return (schedule_t *)new truck_schedule_t(); }, true, true },
		{ [] { return (schedule_t *)new ship_schedule_t(); }, true, true },
		{ [] { return (schedule_t *)new airplane_schedule_t(); }, true, true },
		{ [] { return (schedule_t *)new train_schedule_t(); }, false, true },
	};
	for(const case_t &c : cases) {
		schedule_t *s = c.make();
		SCOPED_TRACE((int)s->get_type());
		env_t::hide_rail_return_ticket = c.hide;
		{
			// The inner scope destroys the window before the schedule it was given is deleted. The
			// unbound handle opens the editor without a convoy.
			schedule_gui_t win(s, company, convoihandle_t());
			EXPECT_EQ(win.get_button(schedule_gui_t::BT_RETURN).is_visible(), c.shown);
		}
		delete s;
	}
}


TEST_F(ScheduleGuiTest, TwoEditorsNeverDeselectEachOthersTool)
{
	const convoihandle_t a = convoy("A", { "Bus" }, { 5, 9 });
	const convoihandle_t b = convoy("B", { "Bus" }, { 9, 5 });
	schedule_gui_t *wa = edit(a);
	schedule_gui_t *wb = edit(b);
	ASSERT_TRUE(wa && wb);
	ASSERT_NE(schedule_tool(), nullptr);
	// One company has one selected tool, so the editor opened last holds it.
	EXPECT_EQ(schedule_tool()->get_schedule(), wb->get_edited_schedule());
	// The first editor is told to let go of a tool that now edits the other's schedule, so nothing
	// may change. Closing that editor below must respect the same rule; only closing the tool's
	// current holder gives it up.
	wa->update_tool(false);
	ASSERT_NE(schedule_tool(), nullptr);
	EXPECT_EQ(schedule_tool()->get_schedule(), wb->get_edited_schedule());
	destroy_win(wa);
	ASSERT_NE(schedule_tool(), nullptr);
	EXPECT_EQ(schedule_tool()->get_schedule(), wb->get_edited_schedule());
	destroy_win(wb);
	EXPECT_EQ(schedule_tool(), nullptr);
}


TEST_F(ScheduleGuiTest, ARotationTurnsTheEditedCopy)
{
	const convoihandle_t cnv = convoy("Bus", { "Bus" }, { 5, 9 });
	schedule_gui_t *win = edit(cnv);
	ASSERT_NE(win, nullptr);
	const koord3d before = win->get_edited_schedule()->entries[0].pos;
	koord3d want = before;
	// The expected place is worked out separately with the same argument the windows receive. Only
	// the windows are turned here, not the world, so the change can come from nowhere but the
	// editor.
	want.rotate90((sint16)(w->world().get_size().y - 1));
	windows.rotate_windows((sint16)(w->world().get_size().y - 1));
	EXPECT_EQ(win->get_edited_schedule()->entries[0].pos, want);
}


TEST_F(ScheduleGuiTest, TheRecordBringsTheEditorBackWithItsEditsOrLogsAGoneConvoy)
{
	temp_dir_t dir;
	const std::string path = dir.path() + "/windows.sve";
	const convoihandle_t cnv = convoy("Bus", { "Bus" }, { 5, 9 });
	schedule_gui_t *win = edit(cnv);
	ASSERT_NE(win, nullptr);
	schedule_tool()->work(company, road(7)->get_pos());
	// Made 30 pixels wider so that a restored size differs from the one a fresh window would take.
	// The size is read back afterwards, as the window may settle on another than asked for.
	win->set_windowsize(scr_size(win->get_windowsize().w + 30, win->get_windowsize().h));
	const scr_size size = win->get_windowsize();
	auto save = [&] {
		loadsave_t out;
		EXPECT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "test/", "0.120.7"));
		rdwr_all_win(&out);
		EXPECT_EQ(out.close(), nullptr);
	};
	auto load = [&] {
		loadsave_t in;
		EXPECT_TRUE(in.rd_open(path.c_str()));
		rdwr_all_win(&in);
		in.close();
	};
	save();
	// the windows go without closing the edit: the convoy still edits
	destroy_all_win(true);
	load();
	auto *back = dynamic_cast<schedule_gui_t *>(win_get_magic((ptrdiff_t)cnv->get_schedule()));
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->get_windowsize(), size);
	EXPECT_EQ(xs(back->get_edited_schedule()), (std::vector<sint16>{ 5, 9, 7 }));
	// Right after loading, the edits are back in the window's copy, but the convoy is not yet in
	// editing; that happens with the draw below.
	EXPECT_TRUE(cnv->get_schedule()->is_editing_finished());
	// the first draw puts the convoy back into editing
	draw(back);
	EXPECT_FALSE(cnv->get_schedule()->is_editing_finished());
	// The second record is written while the convoy still exists, so that loading it afterwards
	// meets a handle whose convoy is gone.
	save();

	destroy_all_win(true);
	cnv->destroy();
	w->world().sync_step(1, true, false);
	// Has to exist before the load, whose message it is meant to catch.
	log_capture_t log;
	load();
	EXPECT_EQ(win_get_open_count(), 0);
	EXPECT_TRUE(log.contains("Could not restore schedule window for"));
}


TEST_F(ScheduleGuiTest, TheMarkerStandsOnTheCurrentStopWhileTheEditorIsDrawn)
{
	env_t::visualize_schedule = true;
	const convoihandle_t cnv = convoy("Bus", { "Bus" }, { 5, 9 });
	schedule_gui_t *win = edit(cnv);
	ASSERT_NE(win, nullptr);
	click_row(win, 1);
	// The marker moves during drawing, not on the click, so each selection needs a draw before its
	// position is checked.
	draw(win);
	EXPECT_EQ(schedule_gui_stats_t::get_marker_pos(), road(9)->get_pos());
	click_row(win, 0);
	draw(win);
	EXPECT_EQ(schedule_gui_stats_t::get_marker_pos(), road(5)->get_pos());
	destroy_win(win);
	EXPECT_EQ(schedule_gui_stats_t::get_marker_pos(), koord3d::invalid);
	// Besides the remembered position, the marker object itself must have left both tiles it stood
	// on.
	for(sint16 x : { 5, 9 }) {
		EXPECT_EQ(road(x)->suche_obj(obj_t::zeiger), nullptr) << x;
	}
}


TEST_F(ScheduleGuiTest, TheEditorDrawnForAPersonToLookAt)
{
	const convoihandle_t cnv = convoy("Bus", { "Bus" }, { 5, 3, 9 });
	schedule_t *plan = new truck_schedule_t();
	plan->append(road(5));
	plan->append(road(9));
	company->get_line_list().create_line(kelline_t::truckline, company, plan)->set_name("Harbour line");
	delete plan;
	schedule_gui_t *win = edit(cnv);
	ASSERT_NE(win, nullptr);
	win->get_edited_schedule()->entries[2].minimum_loading = 50;
	// Shift 12 shows as 1/16, since 2^(16 - 12) = 16, so the picture has a load and a waiting time
	// on its selected row.
	win->get_edited_schedule()->entries[2].waiting_time_shift = 12;
	click_row(win, 2);
	// The checksum covers the drawn pixels, so the window needs a fixed place and, with the clear
	// below, a background free of earlier tests' remains.
	win_set_pos(win, 10, 10);
	fb_clear(specialcolormap_all_day[166]);
	display_all_win();
	EXPECT_EQ(dr_screenshot(picture_path("schedule_editor.bmp").c_str(), 0, 0, 800, 600), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 704175597u);
}

#endif
