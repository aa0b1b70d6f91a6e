// The stop window: the board of a bus line's convoys, the order of the
// waiting goods, the rename through the tool, the chart's part of the
// window, following the stop's renames and its end, and the record in a
// savegame.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <cstring>
#include <string>

#include "dataobj/loadsave.h"
#include "display/kelgraph_text.h"
#include "utils/cbuffer.h"
#include "gui/halt_info.h"
#include "halt_windows_fixture.h"
#include "kelintr.h"
#include "support/window_records.h"
#include "support/log_capture.h"
#include "support/tempdir.h"

namespace {

// Drives buses between the two stops and plays a player's clicks and keys in the stop window, then
// compares its boards, texts, sizes and sent commands with the expected ones. No world step lies
// between update_departures and the estimate computed beside it, so the two can be compared to the
// tick. The order of the goods is one setting for all windows, env_t::default_sortmode, which
// tests read and set beside the window. Saving and restoring closes every window in between, so a
// window pointer from before it must not be used after it.
class HaltInfoTest : public halt_windows_test_t
{
protected:
	temp_dir_t dir;

	// Ticks since the month began, from 0 to one less than the month's length. The boards' due
	// ticks count from the same start, which is why an estimate is added to this and not to the
	// world's full tick count.
	uint32 now() { return world().get_ticks() % world().ticks_per_world_month(); }

	size_t renames_sent() const
	{
		size_t n = 0;
		for(uint16 id : rules->sent) {
			// The comparison adds 1 for a rename and 0 for any other tool, so commands of other
			// kinds do not disturb the count.
			n += id == (TOOL_RENAME | SIMPLE_TOOL);
		}
		return n;
	}

	// Writes the open windows to a file, closes them all and reads them
	// back; `between` runs while no window is open.
	void save_and_restore(const std::function<void()> &between = nullptr)
	{
		const std::string path = dir.file("windows.sve");
		write_window_records(path, loadsave_t::xml);
		// Everything is closed before reading, so a window found afterwards can only come from the
		// file.
		destroy_all_win(true);
		if(between) {
			between();
		}
		read_window_records(path);
	}
};

} // namespace


// The stop's passenger line shows the happy and unhappy faces only with a
// font that has them; otherwise it says it in words, never with characters
// the font draws as boxes.
TEST_F(HaltInfoTest, ThePassengerLineHasOnlyCharactersOfTheFont)
{
	cbuffer_t buf;
	a->info(buf);
	const char *p = buf.get_str();
	uint8 len = 0, width = 0;
	// The loop ends at the character 0 that closes the text. Line breaks are left out of the
	// check, as they are not drawn from the font.
	while(uint32 c = get_next_char_with_metrics(p, len, width)) {
		if(c != '\n') {
			// The range is checked before the cast, because a larger code would be cut to 16 bits:
			// U+1F600 would be looked up as U+F600 and could pass wrongly.
			EXPECT_TRUE(c <= 0xFFFF && has_character((uint16)c)) << "U+" << std::hex << c << " in \"" << buf.get_str() << "\"";
		}
	}
	// The three bytes are U+263A in UTF-8. The font decides which of the two forms must appear, so
	// the test holds with either kind of font.
	EXPECT_NE(strstr(buf.get_str(), has_character(0x263A) ? "\xE2\x98\xBA" : "happy"), nullptr) << buf.get_str();
}


TEST_F(HaltInfoTest, TheBoardListsLoadingAndDrivingConvoysWithTheirStops)
{
	convoi_t *bus = start_bus();
	ASSERT_NE(bus, nullptr);
	// Later steps go through the handle, as it can tell when the convoy no longer exists.
	const convoihandle_t cnv = bus->self_handle();

	// from the depot: no stop was left, so only the departure onwards,
	// the delay after the estimated arrival
	ASSERT_TRUE(run_until([&] { return cnv->get_state() == convoi_t::DRIVING; }));
	halt_info_t *at_a = open_info(a);
	ASSERT_NE(at_a, nullptr);
	at_a->update_departures();
	// The world has not moved since the board was updated, so this estimate is the one the board
	// used.
	const sint32 eta = (sint32)now() + halt_info_t::calc_ticks_until_arrival(cnv);
	ASSERT_EQ(at_a->get_departures().get_count(), 1u);
	EXPECT_EQ(at_a->get_departures()[0].halt, b);
	EXPECT_EQ(at_a->get_departures()[0].due_tick, eta + halt_info_t::DEPARTURE_DELAY);
	EXPECT_TRUE(at_a->get_arrivals().empty());

	// loading at the stop (it waits for a full load): time 0 towards the
	// next stop, and no arrival from the stop itself
	cnv->get_schedule()->entries[0].minimum_loading = 100;
	// The state alone does not say where the bus is loading; the queue of Alder does.
	ASSERT_TRUE(run_until([&] { return cnv->get_state() == convoi_t::LOADING && a->get_loading_queue().is_contained(cnv); }));
	at_a->update_departures();
	ASSERT_EQ(at_a->get_departures().get_count(), 1u);
	EXPECT_EQ(at_a->get_departures()[0].halt, b);
	// A loading convoy has the plain value 0 here, without the current tick or the departure delay
	// added.
	EXPECT_EQ(at_a->get_departures()[0].due_tick, 0);
	EXPECT_TRUE(at_a->get_arrivals().empty());
	const std::string text = at_a->get_board_text().get_str();
	EXPECT_EQ(text, std::string(" Departures to\n  ") + tick_to_string(0, false) + " Birch\n\n ");

	// on the way to the other stop: it arrives there from this one and
	// goes on back to this one
	cnv->get_schedule()->entries[0].minimum_loading = 0;
	ASSERT_TRUE(run_until([&] { return cnv->get_state() == convoi_t::DRIVING; }));
	halt_info_t *at_b = open_info(b);
	ASSERT_NE(at_b, nullptr);
	at_b->update_departures();
	ASSERT_EQ(at_b->get_arrivals().get_count(), 1u);
	ASSERT_EQ(at_b->get_departures().get_count(), 1u);
	EXPECT_EQ(at_b->get_arrivals()[0].halt, a);
	EXPECT_EQ(at_b->get_departures()[0].halt, a);
	// Both times come from one estimate: an arrival due at tick 5000 gives a departure at 5000 +
	// DEPARTURE_DELAY.
	EXPECT_EQ(at_b->get_departures()[0].due_tick, at_b->get_arrivals()[0].due_tick + halt_info_t::DEPARTURE_DELAY);
	at_a->update_departures();
	EXPECT_TRUE(at_a->get_departures().empty());
}


TEST_F(HaltInfoTest, ArrivalEstimatesAreSmoothedWithinAMonthAndTakenNewAfterIt)
{
	convoi_t *bus = start_bus();
	ASSERT_NE(bus, nullptr);
	const convoihandle_t cnv = bus->self_handle();
	// past the first stop, on the way to the second
	ASSERT_TRUE(run_until([&] { return cnv->get_schedule()->get_current_stop() == 1 && cnv->get_state() == convoi_t::DRIVING; }));
	halt_info_t *at_b = open_info(b);
	ASSERT_NE(at_b, nullptr);
	at_b->update_departures();
	ASSERT_EQ(at_b->get_arrivals().get_count(), 1u);

	const struct { const char *name; bool new_month; } cases[] = {
		{ "same month", false }, { "after the month change", true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Read again in each case, because the update in the case before has replaced the value
		// that the smoothing starts from.
		const sint32 old = at_b->get_arrivals()[0].due_tick;
		// Twenty steps of 50 move the bus on, so the fresh estimate rests on a new position and
		// time.
		for(int i = 0; i < 20; i++) {
			world().sync_step(50, true, false);
		}
		ASSERT_EQ(cnv->get_state(), convoi_t::DRIVING);
		// A last tick greater than the current one means that the count within the month has
		// started again. Setting it to now() + 1 therefore plays a month change without running a
		// whole month.
		halt_info_t::set_last_ticks(c.new_month ? now() + 1 : now());
		const sint32 fresh = (sint32)now() + halt_info_t::calc_ticks_until_arrival(cnv);
		at_b->update_departures();
		ASSERT_EQ(at_b->get_arrivals().get_count(), 1u);
		// The old value weighs three times as much as the new: old 1000 and fresh 1400 give (3000
		// + 1400) / 4 = 1100. After a month change the old value counts from another start, so the
		// result is the fresh 1400 itself.
		EXPECT_EQ(at_b->get_arrivals()[0].due_tick, c.new_month ? fresh : (3 * old + fresh) / 4);
	}
}


TEST_F(HaltInfoTest, AConvoyWithoutAverageSpeedIsListedWithoutATime)
{
	// a coach has no power of its own: it never moves, on average 0 km/h
	const demo_bus_line_t coach = start_demo_bus_line(demo->w, ROW, { AT_A, AT_B }, company, "Coach");
	ASSERT_NE(coach.cnv, nullptr);
	const convoihandle_t cnv = coach.cnv->self_handle();
	ASSERT_EQ(cnv->get_average_kmh(), 0);
	EXPECT_EQ(halt_info_t::calc_ticks_until_arrival(cnv), halt_info_t::NO_ESTIMATE);
	// The state is set by hand, since a convoy that cannot move would not get there by itself.
	cnv->set_state(convoi_t::DRIVING);
	halt_info_t *at_a = open_info(a);
	ASSERT_NE(at_a, nullptr);
	at_a->update_departures();
	ASSERT_EQ(at_a->get_departures().get_count(), 1u);
	EXPECT_EQ(at_a->get_departures()[0].due_tick, halt_info_t::NO_ESTIMATE);
	const std::string text = at_a->get_board_text().get_str();
	// a dash where the time would be, as the font can draw it
	EXPECT_TRUE(text.find("  \xE2\x80\x94 Birch\n") != std::string::npos || text.find("  - Birch\n") != std::string::npos)
		<< text;
	// The windows go first, so that no board is open while the convoy it lists is destroyed.
	destroy_all_win(true);
	coach.cnv->destroy();
}


TEST_F(HaltInfoTest, ViaMengeListsAStopOnceAtItsEarliestTime)
{
	convoi_t *first = start_bus();
	convoi_t *second = start_bus();
	ASSERT_TRUE(first && second);
	// Handles, because run_until moves the world between the checks and is_bound can then be asked
	// before each access.
	const convoihandle_t both[2] = { first->self_handle(), second->self_handle() };
	ASSERT_TRUE(run_until([&] {
		for(const convoihandle_t &c : both) {
			if(!c.is_bound() || c->get_state() != convoi_t::DRIVING) {
				return false;
			}
		}
		return true;
	}));
	halt_info_t *at_a = open_info(a);
	ASSERT_NE(at_a, nullptr);
	// The modes follow the order button: 0 is "Zielort", 1 "via", 2 "via Menge" and 3 "Menge".
	// Only mode 2 joins the two buses to Birch in one line.
	const struct { uint8 mode; size_t lines; } cases[] = { { 0, 2 }, { 1, 2 }, { 2, 1 }, { 3, 2 } };
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.mode);
		env_t::default_sortmode = c.mode;
		at_a->update_departures();
		// The list keeps both departures in every mode; the joining happens in the text alone.
		ASSERT_EQ(at_a->get_departures().get_count(), 2u);
		const std::string text = at_a->get_board_text().get_str();
		size_t found = 0;
		for(size_t p = text.find(" Birch\n"); p != std::string::npos; p = text.find(" Birch\n", p + 1)) {
			found++;
		}
		EXPECT_EQ(found, c.lines);
		if(c.lines == 1) {
			// With departures due at 4000 and 4600 the one line left must show 4000, whichever bus
			// comes first in the list.
			const sint32 first = std::min(at_a->get_departures()[0].due_tick, at_a->get_departures()[1].due_tick);
			EXPECT_NE(text.find(std::string(tick_to_string(first, false)) + " Birch"), std::string::npos);
		}
	}
}


TEST_F(HaltInfoTest, TheOrderButtonCyclesTheOrderAndANewWindowTakesIt)
{
	halt_info_t *win = open_info(a);
	ASSERT_NE(win, nullptr);
	// The first click leads from mode 0 to 1, so "Zielort" comes last, when the fourth click wraps
	// from 3 to 0.
	const char *const expected[] = { "via", "via Menge", "Menge", "Zielort" };
	for(int i = 0; i < 4; i++) {
		click(win, win->get_order_button());
		EXPECT_STREQ(win->get_order_button().get_text(), expected[i]);
		EXPECT_EQ(env_t::default_sortmode, (i + 1) % 4);
		EXPECT_EQ(a->get_freight_sort_mode(), (i + 1) % 4);
	}
	// A fifth click leaves mode 1, so the window opened next cannot pass by merely starting with
	// the first order.
	click(win, win->get_order_button());
	halt_info_t *later = open_info(b);
	ASSERT_NE(later, nullptr);
	EXPECT_STREQ(later->get_order_button().get_text(), "via");
	EXPECT_EQ(b->get_freight_sort_mode(), 1);
}


TEST_F(HaltInfoTest, ARenameIsSentThroughTheToolAndNeverEmpty)
{
	const struct {
		const char *name;
		const char *typed;   // appended; null: the field is emptied
		bool close_after;
		size_t sends;
		const char *name_after;
	} cases[] = {
		{ "return sends", "s", false, 1, "Alders" },
		{ "closing sends what was typed", "x", true, 1, "Alderx" },
		{ "an empty field sends nothing", nullptr, false, 0, "Alder" },
		{ "nor does closing with it", nullptr, true, 0, "Alder" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The name is put back for each case, as the cases before may have changed it.
		a->set_name("Alder");
		halt_info_t *win = open_info(a);
		ASSERT_NE(win, nullptr);
		const size_t before = renames_sent();
		click(win, win->get_name_field());
		// The click may put the cursor inside the name; the End key makes sure that typing appends
		// and Backspace removes from the end.
		type(KEL_KEY_END);
		if(c.typed) {
			type((uint32)c.typed[0]);
		}
		else {
			// Eight is more than the five letters of "Alder"; the presses left over meet an empty
			// field and must do no harm.
			for(int i = 0; i < 8; i++) {
				type(KEL_KEY_BACKSPACE);
			}
			ASSERT_STREQ(win->get_name_field().get_text(), "");
		}
		if(c.close_after) {
			destroy_win(win);
		}
		else {
			type(KEL_KEY_ENTER);
		}
		EXPECT_EQ(renames_sent(), before + c.sends);
		EXPECT_STREQ(a->get_name(), c.name_after);
		// After Enter the window is still open, so it is closed before the next case opens its
		// own.
		destroy_all_win(true);
	}
}


TEST_F(HaltInfoTest, ClosingAfterAnotherRenameKeepsThatName)
{
	halt_info_t *win = open_info(a);
	ASSERT_NE(win, nullptr);
	const size_t before = renames_sent();
	a->set_name("Cedar");
	// The field has taken the new name, so closing finds no typed text that differs from it. An
	// old "Alder" left in the field would be sent and undo the other rename.
	EXPECT_STREQ(win->get_name_field().get_text(), "Cedar");
	destroy_win(win);
	EXPECT_EQ(renames_sent(), before);
	EXPECT_STREQ(a->get_name(), "Cedar");
}


TEST_F(HaltInfoTest, TheChartGrowsTheWindowByItsPartAndHidingShrinksIt)
{
	halt_info_t *win = open_info(a);
	ASSERT_NE(win, nullptr);
	EXPECT_EQ(win->get_chart_extra_height(),
		115 + 2 * gui_theme_t::gui_button_size.h + 2 * gui_theme_t::gui_vspace);
	const scr_size closed = win->get_windowsize();
	const scr_size closed_min = win->get_min_windowsize();
	click(win, win->get_chart_button());
	EXPECT_TRUE(win->get_chart_button().pressed);
	EXPECT_TRUE(win->get_chart().is_visible());
	EXPECT_TRUE(win->get_curve_button(7).is_visible());
	// The window grows by the same amount as its minimum size. If only one of them changed, the
	// chart could be squeezed or the closed window could not shrink back.
	EXPECT_EQ(win->get_windowsize().h, closed.h + win->get_chart_extra_height());
	EXPECT_EQ(win->get_min_windowsize().h, closed_min.h + win->get_chart_extra_height());
	click(win, win->get_curve_button(2));
	EXPECT_TRUE(win->get_curve_button(2).pressed);
	click(win, win->get_chart_button());
	EXPECT_FALSE(win->get_chart().is_visible());
	EXPECT_FALSE(win->get_curve_button(7).is_visible());
	// The sizes must return exactly, or each showing and hiding of the chart would leave the
	// window a little larger or smaller.
	EXPECT_EQ(win->get_windowsize(), closed);
	EXPECT_EQ(win->get_min_windowsize(), closed_min);
}


TEST_F(HaltInfoTest, TheWindowsFollowTheStopsNameAndCloseWithIt)
{
	halt_info_t *win = open_info(a);
	ASSERT_NE(win, nullptr);
	click(win, win->get_details_button());
	halt_detail_t *details = detail_of(a);
	ASSERT_NE(details, nullptr);
	a->set_name("Cedar");
	EXPECT_STREQ(win->get_name(), "Cedar");
	EXPECT_STREQ(details->get_name(), "Cedar");

	// a text typed but not confirmed is not sent for a stop that goes
	click(win, win->get_name_field());
	type(KEL_KEY_END);
	type('s');
	// Counted after typing and before the stop goes, so a rename sent by the closing window would
	// show in the difference.
	const size_t before = renames_sent();
	haltestelle_t::destroy(a);
	EXPECT_EQ(win_get_magic((ptrdiff_t)wmagic_stop_info + a.get_id()), nullptr);
	EXPECT_EQ(detail_of(a), nullptr);
	EXPECT_EQ(renames_sent(), before);
}


TEST_F(HaltInfoTest, TheRecordBringsBackSizeCurvesOrderChartBoardAndScroll)
{
	halt_info_t *win = open_info(a);
	ASSERT_NE(win, nullptr);
	click(win, win->get_chart_button());
	click(win, win->get_curve_button(1));
	click(win, win->get_curve_button(6));
	click(win, win->get_departures_button());
	// Sizes that differ from the ones the windows open with, so a record that lost them would be
	// noticed.
	win->set_windowsize(scr_size((sint16)(win->get_windowsize().w + 30), (sint16)(win->get_windowsize().h + 40)));
	// Set directly, without the order button, after the window was opened: what is saved has to be
	// the setting at the time of writing.
	env_t::default_sortmode = 3;
	click(win, win->get_details_button());
	halt_detail_t *details = detail_of(a);
	ASSERT_NE(details, nullptr);
	details->set_windowsize(scr_size(460, 250));
	const scr_size info_size = win->get_windowsize();

	// The order is set back while no window is open, so the 3 found afterwards can only have come
	// from the record.
	save_and_restore([] { env_t::default_sortmode = 0; });
	halt_info_t *back = dynamic_cast<halt_info_t *>(win_get_magic((ptrdiff_t)wmagic_stop_info + a.get_id()));
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->get_windowsize(), info_size);
	EXPECT_EQ(env_t::default_sortmode, 3);
	EXPECT_TRUE(back->get_chart_button().pressed);
	EXPECT_TRUE(back->get_departures_button().pressed);
	for(int i = 0; i < 8; i++) {
		// The two curves switched on must be pressed and the other six must not, so a shift in the
		// saved bits is caught as well.
		EXPECT_EQ(back->get_curve_button(i).pressed, i == 1 || i == 6) << i;
	}
	halt_detail_t *details_back = detail_of(a);
	ASSERT_NE(details_back, nullptr);
	EXPECT_EQ(details_back->get_windowsize(), scr_size(460, 250));
	EXPECT_EQ(win_get_open_count(), 2);
}


TEST_F(HaltInfoTest, ARecordWhoseStopIsGoneOpensNothingAndIsLogged)
{
	halt_info_t *win = open_info(a);
	ASSERT_NE(win, nullptr);
	click(win, win->get_details_button());
	ASSERT_NE(detail_of(a), nullptr);
	log_capture_t log;
	// The stop is destroyed after the records are written and before they are read, so both name a
	// stop that no longer exists.
	save_and_restore([&] { haltestelle_t::destroy(a); });
	EXPECT_EQ(win_get_open_count(), 0);
	EXPECT_TRUE(log.contains("halt_info_t::rdwr()"));
	EXPECT_TRUE(log.contains("halt_detail_t::rdwr()"));
	// One message for each of the two records; reading goes on to the second after the first has
	// failed.
	EXPECT_EQ(log.count("its window is not restored"), 2);
}


TEST_F(HaltInfoTest, AnOrderOutOfRangeFallsBackToTheFirst)
{
	// The button's orders run from 0 to 3. The value is set before the window opens, and opening
	// it also writes the corrected 0 back to the setting.
	env_t::default_sortmode = 200;
	halt_info_t *win = open_info(b);
	ASSERT_NE(win, nullptr);
	EXPECT_STREQ(win->get_order_button().get_text(), "Zielort");
	EXPECT_EQ(env_t::default_sortmode, 0);
}


TEST_F(HaltInfoTest, TheWindowsDrawnForAPersonToLookAt)
{
	convoi_t *bus = start_bus();
	ASSERT_NE(bus, nullptr);
	a->rebuild_connections();
	halt_info_t *info = new halt_info_t(a);
	// Both windows are created here directly with the magic numbers that the stop's own windows
	// have, without clicks on the way.
	ASSERT_GT(create_win(10, 10, info, wt_info, (ptrdiff_t)wmagic_stop_info + a.get_id()), 0);
	info->show_hide_statistics(true);
	info->show_hide_departures(true);
	halt_detail_t *details = new halt_detail_t(a);
	ASSERT_GT(create_win(10, 10, details, wt_info, (ptrdiff_t)wmagic_stop_detail + a.get_id()), 0);
	const struct { gui_frame_t *win; const char *file; uint32 pinned; } cases[] = {
		// pinned after looking at the pictures
		{ info, "halt_info.bmp", 1016498251u },
		{ details, "halt_detail.bmp", 522937238u },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file);
		// The sums cover the drawn look, so a change to font, theme or layout can alter them
		// without any fault in the windows' logic.
		EXPECT_EQ(picture(c.win, c.file), c.pinned);
	}
}

#endif
