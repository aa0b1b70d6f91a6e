// The query tool in the running game on a bus stop opens the stop window,
// and the window's "Details" button the stop details window.

#include <gtest/gtest.h>

#include <string>

#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "gui/halt_detail.h"
#include "gui/halt_info.h"
#include "gui/kelwin.h"
#include "kelhalt.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/grass_band.h"

namespace {

// Builds a road with a bus stop in a started game and reaches both stop windows by mouse clicks
// alone. The windows are found by their magic numbers, which are a base for the kind of window
// plus the stop's id. Each click is followed by a few frames before its window is looked up.
class StopWindowsGame : public game_harness_t
{
};

} // namespace


TEST_F(StopWindowsGame, TheQueryToolOpensTheStopWindowAndItsButtonTheDetails)
{
	// A failing ASSERT_ returns from this lambda only, so all that depends on an earlier step
	// stays inside it.
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		player_t *company = world()->get_player(0);
		const koord west = find_grass_band(world(), 10, 1);
		ASSERT_NE(west, koord::invalid);
		const way_desc_t *road = way_builder_t::get_desc("country_road");
		ASSERT_NE(road, nullptr);
		for(sint16 x = 0; x < 8; x++) {
			weg_t *w = weg_t::alloc(road_wt);
			w->set_desc(road);
			// Each tile points to its neighbours on the road: x = 0 only east, x = 7 only west,
			// and 1 to 6 both ways.
			world()->lookup(surface(west + koord(x, 0)))->neuen_weg_bauen(w,
				(ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x < 7 ? ribi_t::east : 0)), company);
		}
		const koord at = west + koord(4, 0);
		halthandle_t stop = haltestelle_t::create(at, company);
		ASSERT_NE(hausbauer_t::build_station_extension_depot(company, surface(at), 0, hausbauer_t::get_desc("BusStop"),
			&stop), nullptr);
		stop->set_name("Market Street");
		const ptrdiff_t info_magic = (ptrdiff_t)wmagic_stop_info + stop.get_id();
		const ptrdiff_t detail_magic = (ptrdiff_t)wmagic_stop_detail + stop.get_id();

		world()->set_tool(tool_t::general_tool[TOOL_QUERY], company);
		look_at(at);
		click_at(surface(at));
		step_frames(3);
		// The cast gives null for a missing window and for one of another type alike.
		auto *info = dynamic_cast<halt_info_t *>(window(info_magic));
		ASSERT_NE(info, nullptr) << "no stop window opened";
		EXPECT_STREQ(info->get_name(), "Market Street");

		click_at(component_pos(info, info->get_details_button()));
		step_frames(3);
		auto *details = dynamic_cast<halt_detail_t *>(window(detail_magic));
		ASSERT_NE(details, nullptr) << "no details window opened";
		EXPECT_GT(details->get_text().len(), 0u);
		EXPECT_FALSE(screenshot("game_stop_windows.bmp").empty());
	});
}
