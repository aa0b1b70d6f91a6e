// A depot of the demo pakset in the running game: a bus bought there through
// the depot commands, as the depot window sends them, drives off when it is
// started.

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/schedule.h"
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
