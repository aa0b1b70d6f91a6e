// A depot of the demo pakset in the running game: a bus bought there through
// the depot commands, as the depot window sends them, drives off when it is
// started.

#include <gtest/gtest.h>

#include <string>

#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/schedule.h"
#include "dataobj/translator.h"
#include "gui/depot_frame.h"
#include "gui/kelwin.h"
#include "keltool.h"
#include "keldepot.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/grass_band.h"
#include "vehicle/vehicle.h"

namespace {

class DepotGame : public game_harness_t
{
protected:
	static constexpr int LENGTH = 10;

	grund_t *ground(koord k) const { return world()->lookup(surface(k)); }

	// A way of the type from the square on for `length` squares east, with
	// a depot of the building `depot` on the first square.
	depot_t *depot_with_way(koord west, int length, waytype_t wt, const char *way, const char *depot)
	{
		player_t *company = world()->get_player(0);
		for(int x = 0; x < length; x++) {
			weg_t *w = weg_t::alloc(wt);
			w->set_desc(way_builder_t::get_desc(way));
			ground(koord((sint16)(west.x + x), west.y))->neuen_weg_bauen(w,
				(ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < length ? ribi_t::east : 0)), company);
		}
		return dynamic_cast<depot_t *>(hausbauer_t::build_station_extension_depot(company, ground(west)->get_pos(), 1,
			hausbauer_t::get_desc(depot), nullptr));
	}
};

} // namespace


TEST_F(DepotGame, ABusBoughtInADepotAndStartedDrivesOff)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		const koord west = find_grass_band(world(), LENGTH, 0);
		ASSERT_NE(west, koord::invalid);
		auto at = [&](int dx) { return koord((sint16)(west.x + dx), west.y); };
		player_t *company = world()->get_player(0);
		ASSERT_EQ(world()->get_active_player(), company);
		for(int x = 0; x < LENGTH; x++) {
			strasse_t *s = new strasse_t();
			s->set_desc(way_builder_t::get_desc("country_road"));
			ground(at(x))->neuen_weg_bauen(s, (ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < LENGTH ? ribi_t::east : 0)), company);
		}
		depot_t *depot = dynamic_cast<depot_t *>(hausbauer_t::build_station_extension_depot(company, ground(at(0))->get_pos(), 1,
			hausbauer_t::get_desc("RoadDepot"), nullptr));
		ASSERT_NE(depot, nullptr);

		const sint64 before = company->get_finance()->get_account_balance();
		depot->call_depot_tool('a', convoihandle_t(), "Bus");
		ASSERT_EQ(depot->convoi_count(), 1u);
		const convoihandle_t cnv = depot->get_convoi(0);
		ASSERT_EQ(cnv->get_vehicle_count(), 1);
		EXPECT_LT(company->get_finance()->get_account_balance(), before) << "the bus is paid for";

		schedule_t *plan = new truck_schedule_t();
		ASSERT_TRUE(plan->append(ground(at(LENGTH - 1))));
		plan->finish_editing();
		ASSERT_TRUE(cnv->set_schedule(plan));
		depot->call_depot_tool('b', cnv, nullptr);
		EXPECT_EQ(depot->convoi_count(), 0u);

		bool left = false;
		for(int frame = 0; frame < 5000 && !left; frame++) {
			step_frames(1);
			ASSERT_TRUE(cnv.is_bound());
			left = cnv->front()->get_pos().get_2d().x > at(1).x;
		}
		EXPECT_TRUE(left) << "the bus drives down the street";
		cnv->destroy();
	});
}


// A player clicks a road depot and a railway depot with the query tool: the
// window of each depot opens under the depot, titled with the depot's name,
// and lists the depot's vehicles.
TEST_F(DepotGame, TheQueryToolOpensTheWindowOfARoadAndARailDepot)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		const koord road_west = find_grass_band(world(), LENGTH, 1);
		ASSERT_NE(road_west, koord::invalid);
		depot_t *road = depot_with_way(road_west, LENGTH, road_wt, "country_road", "RoadDepot");
		// the road's band is taken now
		const koord rail_west = find_grass_band(world(), LENGTH, 1);
		ASSERT_NE(rail_west, koord::invalid);
		depot_t *rail = depot_with_way(rail_west, LENGTH, track_wt, "track", "RailDepot");
		ASSERT_NE(road, nullptr);
		ASSERT_NE(rail, nullptr);
		player_t *company = world()->get_player(0);
		world()->set_tool(tool_t::general_tool[TOOL_QUERY], company);

		const struct { depot_t *depot; const char *vehicle; const char *picture; } cases[] = {
			{ road, "Bus", "game_depot_road_window.bmp" },
			{ rail, "Steam locomotive", "game_depot_rail_window.bmp" },
		};
		for(const auto &c : cases) {
			SCOPED_TRACE(c.depot->get_name());
			look_at(c.depot->get_pos().get_2d());
			EXPECT_EQ(window((ptrdiff_t)c.depot), nullptr);
			click_at(c.depot->get_pos());
			step_frames(3);
			depot_frame_t *frame = dynamic_cast<depot_frame_t *>(window((ptrdiff_t)c.depot));
			ASSERT_NE(frame, nullptr) << "no depot window opened";
			EXPECT_EQ(frame->get_depot(), c.depot);
			EXPECT_STREQ(frame->get_name(), translator::translate(c.depot->get_name()));
			bool listed = false;
			for(const auto *list : { &frame->get_pas_vec(), &frame->get_loks_vec() }) {
				for(const gui_image_list_t::image_data_t *d : *list) {
					listed |= std::string(d->text) == c.vehicle;
				}
			}
			EXPECT_TRUE(listed) << c.vehicle << " is not offered";
			EXPECT_FALSE(screenshot(c.picture).empty());
			// a second click keeps the one window
			click_at(c.depot->get_pos());
			step_frames(2);
			int windows = 0;
			for(int i = 0; i < win_get_open_count(); i++) {
				windows += win_get_record(i)->magic == (ptrdiff_t)c.depot;
			}
			EXPECT_EQ(windows, 1);
			destroy_win((ptrdiff_t)c.depot);
			step_frames(1);
		}
	});
}
