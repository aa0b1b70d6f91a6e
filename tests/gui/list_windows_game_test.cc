// The convoy and stop lists in the running game: the "Lists" palette opens
// both, each list's filter button its filter window, and closing a list
// closes its filter window.

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "gui/convoi_filter_frame.h"
#include "gui/convoi_frame.h"
#include "gui/halt_list_filter_frame.h"
#include "gui/halt_list_frame.h"
#include "gui/kelwin.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelmenu.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/game_harness.h"

namespace {

class ListWindowsGame : public game_harness_t
{
protected:
	// Chooses the dialog tool from the "Lists" palette with a click on its icon.
	void choose_list(uint16 dialog)
	{
		toolbar_t *bar = palette("Lists");
		ASSERT_NE(bar, nullptr);
		open_palette(bar);
		tool_t *tool = nullptr;
		for(tool_t *t : bar->get_tools()) {
			if(t->get_id() == (uint16)(dialog | DIALOGE_TOOL)) {
				tool = t;
			}
		}
		ASSERT_NE(tool, nullptr) << dialog;
		const scr_coord icon = tool_icon_pos(bar, tool);
		ASSERT_GE(icon.x, 0);
		click_at(icon);
		step_frames(3);
	}
};

} // namespace


TEST_F(ListWindowsGame, TheListsPaletteOpensBothListsAndTheirFilterWindows)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		player_t *company = world()->get_player(0);
		const koord west = free_row(6);
		ASSERT_NE(west, koord::invalid);
		const char *stop_names[] = { "Harbour Lane", "Mill Road" };
		for(int i = 0; i < 2; i++) {
			const koord at = west + koord((sint16)(2 * i), 0);
			halthandle_t stop = haltestelle_t::create(at, company);
			ASSERT_NE(hausbauer_t::build_station_extension_depot(company, surface(at), 0,
				hausbauer_t::get_desc("BusStop"), &stop), nullptr);
			stop->set_name(stop_names[i]);
		}
		for(const char *name : { "Night coach", "Early bus" }) {
			convoi_t *cnv = new convoi_t(company);
			cnv->set_name(name, false);
		}

		const ptrdiff_t convoy_list = (ptrdiff_t)wmagic_convoy_list + company->get_player_nr();
		const ptrdiff_t convoy_filter = (ptrdiff_t)wmagic_convoy_filter + company->get_player_nr();
		choose_list(DIALOG_LIST_CONVOI);
		auto *convoys = dynamic_cast<convoi_frame_t *>(window(convoy_list));
		ASSERT_NE(convoys, nullptr) << "no convoy list opened";
		EXPECT_EQ(convoys->get_list().get_count(), 2u);
		click_at(component_pos(convoys, convoys->get_filter_settings_button()));
		step_frames(3);
		ASSERT_NE(dynamic_cast<convoi_filter_frame_t *>(window(convoy_filter)), nullptr) << "no convoy filter window";

		choose_list(DIALOG_LIST_HALT);
		auto *stops = dynamic_cast<halt_list_frame_t *>(window((ptrdiff_t)wmagic_stop_list));
		ASSERT_NE(stops, nullptr) << "no stop list opened";
		EXPECT_EQ(stops->get_rows().get_count(), 2u);
		win_set_pos(stops, 300, 60);
		step_frames(1);
		click_at(component_pos(stops, stops->get_filter_settings_button()));
		step_frames(3);
		halt_list_filter_frame_t *stop_filter = stops->get_filter_window();
		ASSERT_NE(stop_filter, nullptr) << "no stop filter window";
		EXPECT_EQ(window((ptrdiff_t)stops), stop_filter);
		win_set_pos(stop_filter, 40, 300);
		step_frames(2);
		EXPECT_FALSE(screenshot("game_list_windows.bmp").empty());

		// closing a list closes its filter window
		destroy_win(convoys);
		destroy_win(stops);
		step_frames(2);
		EXPECT_EQ(window(convoy_filter), nullptr);
		EXPECT_EQ(window((ptrdiff_t)stops), nullptr);
	});
}
