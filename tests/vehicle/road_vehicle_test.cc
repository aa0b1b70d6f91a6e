// The road vehicle's rules: route costs, stop targets, what stops it before
// a tile (lights, priority roads, junction quarters, vehicles ahead) and its
// passing lane, on small road layouts of the demo pakset.

#include "vehicle/road_vehicle.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "dataobj/crossing_logic.h"
#include "obj/crossing.h"
#include "dataobj/loadsave.h"
#include "dataobj/settings.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/vehicle_desc.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "obj/roadsign.h"
#include "player/kelplay.h"
#include "support/log_capture.h"
#include "support/pak_loading.h"
#include "support/required_objects.h"
#include "support/road_traffic.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"


namespace {

// Each test lays its own small road layout, puts convoys on it and puts questions to the front
// vehicle. In the value that ask hands back through restart, -1 leaves the convoy's speed alone
// and 0 is a full stop.
class RoadVehicle : public road_traffic_t
{
protected:
	// A four-way crossing at c with an arm of one tile on each side.
	void crossroads(koord c, overtaking_mode_t mode = twoway_mode)
	{
		// The row runs two tiles west and two east of c, so for c at 6,5 it covers x from 4 to 8,
		// enough for a path of five tiles straight through. It also covers c itself, which is why
		// the junction's directions and mode are given after it.
		row((sint16)(c.x - 2), (sint16)(c.x + 2), c.y);
		road(c, ribi_t::all, mode);
		road(c + koord(0, -1), ribi_t::south);
		road(c + koord(0, 1), ribi_t::north);
	}
};

} // namespace


TEST_F(RoadVehicle, CostFollowsWaySpeedCongestionAndSlope)
{
	road_vehicle_t v(koord3d(1, 1, 0), bus, company(), nullptr);
	strasse_t *s = road(koord(1, 1), ribi_t::eastwest);
	struct case_t { uint16 way_kmh; sint32 max_speed; uint32 cost; };
	// The expected costs fit 1 for a way at least as fast as wanted, and otherwise 4 - 3 * way /
	// wanted in whole numbers: 50 of 100 gives 4 - 1 = 3, 99 gives 4 - 2 = 2 and 10 gives 4 - 0 =
	// 4.
	for(const case_t &c : std::vector<case_t>{ { 50, 100, 3 }, { 100, 100, 1 }, { 120, 100, 1 }, { 99, 100, 2 }, { 10, 100, 4 } }) {
		s->set_max_speed(c.way_kmh);
		EXPECT_EQ(v.get_cost(ground(koord(1, 1)), s, c.max_speed, ribi_t::east), c.cost) << c.way_kmh << " of " << c.max_speed;
	}
	EXPECT_EQ(v.get_cost(ground(koord(1, 1)), nullptr, 100, ribi_t::east), 65535u);

	// More than 32 convoys last month (at 20 bits per month) cost one more.
	s->set_max_speed(100);
	// The booking counts for the cost once new_month has closed the month it was made in. The pair
	// 32 and 33 pins the limit from both sides: 32 still costs 1, 33 costs 2.
	s->book(32, WAY_STAT_CONVOYS, ribi_t::east);
	s->new_month();
	EXPECT_EQ(v.get_cost(ground(koord(1, 1)), s, 100, ribi_t::east), 1u);
	s->book(33, WAY_STAT_CONVOYS, ribi_t::east);
	s->new_month();
	EXPECT_EQ(v.get_cost(ground(koord(1, 1)), s, 100, ribi_t::east), 2u);

	// Climbing one level costs 15, two levels 30; going down nothing.
	w->set_land(koord(3, 3), 0, slope_t::north);
	w->set_land(koord(5, 3), 0, 2 * slope_t::north);
	// The slope comes from the ground passed in, while speed and traffic come from s, which still
	// lies at 1,1. The sum is 1 for the full speed, 1 for the 33 convoys booked above, and 15 for
	// each level climbed.
	EXPECT_EQ(v.get_cost(ground(koord(3, 3)), s, 100, ribi_t::north), 1u + 1u + 15u);
	EXPECT_EQ(v.get_cost(ground(koord(5, 3)), s, 100, ribi_t::north), 1u + 1u + 30u);
	EXPECT_EQ(v.get_cost(ground(koord(3, 3)), s, 100, ribi_t::south), 1u + 1u);
	EXPECT_EQ(v.get_cost_upslope(), 15u);
}


TEST_F(RoadVehicle, ATrafficLightClosedToTheDirectionStopsAtSixteen)
{
	crossroads(koord(6, 5));
	roadsign_t *light = sign(koord(6, 5), "Traffic light", ribi_t::all);
	ASSERT_GT(light->get_desc()->get_count(), 4u);
	// The second argument is the index in the path where the front stands: 1 puts it on 5,5 with
	// the junction at 6,5 as its next tile, heading east.
	convoi_t *cnv = convoy_on({ koord(4, 5), koord(5, 5), koord(6, 5), koord(7, 5), koord(8, 5) }, 1, 100);

	light->set_dir(ribi_t::northsouth);
	sint32 restart;
	EXPECT_FALSE(ask(cnv, restart));
	EXPECT_EQ(restart, road_vehicle_t::TRAFFIC_LIGHT_RESTART);

	// The same convoy asks again from the same tile, so the change of answer comes from the light
	// alone.
	light->set_dir(ribi_t::eastwest);
	EXPECT_TRUE(ask(cnv, restart));
	EXPECT_EQ(restart, -1);
}


TEST_F(RoadVehicle, APriorityRoadStopsAFastConvoyOnce)
{
	// The stop at a priority road depends on this setting, so it has to be on before the convoy
	// asks.
	w->configure(dir, "stop_at_intersection_without_traffic_light = 1\n");
	ASSERT_TRUE(world().get_settings().get_stop_at_intersection_without_traffic_light());
	crossroads(koord(6, 5));
	// The north-south road carried the traffic last month: it has priority.
	strasse_t *j = static_cast<strasse_t *>(ground(koord(6, 5))->get_weg(road_wt));
	// Five convoys to the north, closed by new_month, give priority to the north-south axis. The
	// convoys below drive east and so have to cross it.
	j->book(5, WAY_STAT_CONVOYS, ribi_t::north);
	j->new_month();
	ASSERT_EQ(j->get_prior_direction(), (ribi_t::ribi)ribi_t::northsouth);
	const std::vector<koord> path = { koord(4, 5), koord(5, 5), koord(6, 5), koord(7, 5), koord(8, 5) };

	// The speed sits exactly on the limit, which still stops the convoy; the second half of the
	// test takes one less and drives through.
	convoi_t *fast = convoy_on(path, 1, road_vehicle_t::PRIORITY_STOP_SPEED);
	sint32 restart;
	EXPECT_FALSE(ask(fast, restart));
	EXPECT_EQ(restart, 0);
	// The vehicle remembers the junction it has stopped for. That mark lets the next ask succeed,
	// as otherwise the unchanged speed would stop it again and again.
	EXPECT_EQ(front(fast)->get_intersection_wait_pos(), ground(koord(6, 5))->get_pos());
	// Once stopped it goes on, still at that speed.
	EXPECT_TRUE(ask(fast, restart));
	// The next convoy starts on the same tile, so this one has to go first, and the list must not
	// keep a pointer to it.
	fast->destroy();
	convoys.clear();

	convoi_t *slower = convoy_on(path, 1, road_vehicle_t::PRIORITY_STOP_SPEED - 1);
	EXPECT_TRUE(ask(slower, restart));
	EXPECT_EQ(front(slower)->get_intersection_wait_pos(), koord3d::invalid);
}


TEST_F(RoadVehicle, AOneWayJunctionIsEnteredOnlyWithItsQuarters)
{
	crossroads(koord(6, 5), oneway_mode);
	strasse_t *j = static_cast<strasse_t *>(ground(koord(6, 5))->get_weg(road_wt));
	convoi_t *cnv = convoy_on({ koord(4, 5), koord(5, 5), koord(6, 5), koord(7, 5), koord(8, 5) }, 1, 100);
	road_vehicle_t *v = front(cnv);
	// A vehicle crossing from north to south holds its quarters.
	road_vehicle_t other(ground(koord(6, 4))->get_pos(), bus, company(), nullptr);
	// The crossing path from 6,4 to 6,6 cuts the one from 5,5 to 7,5 that our convoy wants, so the
	// two cannot hold the junction together.
	ASSERT_TRUE(j->reserve(&other, false, ground(koord(6, 4))->get_pos(), ground(koord(6, 6))->get_pos()));

	struct case_t { sint32 speed; sint32 restart; };
	// The restart speed fits three quarters of the current one, rounded down: 100 gives 75, and 3
	// gives 9 / 4 = 2.
	for(const case_t &c : std::vector<case_t>{ { 100, 75 }, { 3, 2 } }) {
		cnv->set_akt_speed(c.speed);
		sint32 restart;
		EXPECT_FALSE(ask(cnv, restart)) << c.speed;
		EXPECT_EQ(restart, c.restart);
		// A refused ask must leave no reservation behind, or the waiting vehicle would block tiles
		// it has not been allowed to enter.
		EXPECT_TRUE(v->get_reserved_tiles().empty());
	}

	j->unreserve(&other);
	sint32 restart;
	ASSERT_TRUE(ask(cnv, restart));
	ASSERT_EQ(v->get_reserved_tiles().get_count(), 1u);
	EXPECT_EQ(v->get_reserved_tiles()[0], ground(koord(6, 5))->get_pos());
	// Seen from the other vehicle the junction is now taken, so the successful ask has reserved it
	// on the road as well as in the vehicle's own list.
	EXPECT_TRUE(j->is_reserved_by_others(&other, false, ground(koord(6, 4))->get_pos(), ground(koord(6, 6))->get_pos()));

	v->unreserve_all_tiles();
	EXPECT_TRUE(v->get_reserved_tiles().empty());
	// Both records must be cleared together: the vehicle's list of tiles and the holder of each of
	// the junction's four quarters.
	for(int i = 0; i < 4; i++) {
		EXPECT_EQ(j->get_quarter_holder(i), nullptr) << i;
	}
}


TEST_F(RoadVehicle, AVehicleBehindTheJunctionIsAskedAtMostSevenTimes)
{
	// Ours turns left at the junction (a junction block); a bus stands on
	// the tile behind it with a free road ahead.
	crossroads(koord(6, 5));
	row(6, 9, 3);
	road(koord(6, 4), ribi_t::northsouth);
	road(koord(6, 3), ribi_t::south);
	convoi_t *ours = convoy_on({ koord(4, 5), koord(5, 5), koord(6, 5), koord(6, 4), koord(6, 3), koord(7, 3) }, 1, 50);
	convoi_t *ahead = convoy_on({ koord(6, 4), koord(6, 3), koord(7, 3), koord(8, 3), koord(9, 3) }, 0, 0);
	ahead->set_state(convoi_t::WAITING_FOR_CLEARANCE);
	ASSERT_EQ(front(ahead)->get_pos(), ground(koord(6, 4))->get_pos());

	sint32 restart;
	EXPECT_TRUE(ask(ours, restart, 0)) << "the bus ahead may drive on";
	// The third argument is the count of second checks. The limit itself still passes and one more
	// is refused, although nothing on the road has changed in between.
	EXPECT_TRUE(ask(ours, restart, road_vehicle_t::MAX_SECOND_CHECKS));
	EXPECT_FALSE(ask(ours, restart, road_vehicle_t::MAX_SECOND_CHECKS + 1));
}


TEST_F(RoadVehicle, PassingIsExtendedByThreeWhileTheTrafficLaneIsBlocked)
{
	row(2, 12, 5, oneway_mode);
	const std::vector<koord> path = { koord(3, 5), koord(4, 5), koord(5, 5), koord(6, 5), koord(7, 5), koord(8, 5) };
	for(bool blocked : { false, true }) {
		SCOPED_TRACE(blocked ? "blocked" : "free");
		convoi_t *cnv = convoy_on(path, 1, 100);
		// Our front stands on 4,5 and will hop to 5,5; index 1 of this path puts the other bus on
		// 6,5, just beyond that tile.
		if(blocked) {
			// A moving bus on the traffic lane of the tile ahead.
			convoy_on({ koord(5, 5), koord(6, 5), koord(7, 5), koord(8, 5) }, 1, 80);
		}
		cnv->set_tiles_overtaking(2);
		road_vehicle_t *v = front(cnv);
		// The front moves onto the next tile: one tile of passing left.
		grund_t *gr = ground(v->get_next_pos().get_2d());
		v->hop(gr);
		// The hop uses up one of the two tiles, 2 - 1 = 1. With the traffic lane taken ahead the
		// count is raised to 3 instead, so the convoy does not pull in too early.
		EXPECT_EQ(cnv->get_tiles_overtaking(), blocked ? 3 : 1);
		// Both rounds use the same tiles, so a convoy left over from one would stand in the way of
		// the next.
		for(convoi_t *c : convoys) {
			c->destroy();
		}
		convoys.clear();
	}
}


TEST_F(RoadVehicle, ALongConvoyTargetsAStopTileWithFreeLanesBehindIt)
{
	// Three stop tiles in a row; the convoy of five buses takes three tiles.
	row(1, 8, 5);
	halthandle_t stop = haltestelle_t::create(koord(3, 5), company());
	for(sint16 x = 3; x <= 5; x++) {
		// Passing the same handle for all three tiles makes them one stop, which is_target needs
		// to see them as a single row.
		ASSERT_NE(hausbauer_t::build_station_extension_depot(company(), ground(koord(x, 5))->get_pos(), 0,
			hausbauer_t::get_desc("BusStop"), &stop), nullptr);
	}
	convoi_t *cnv = convoy_on({ koord(1, 5), koord(2, 5), koord(3, 5), koord(4, 5), koord(5, 5) }, 1, 50, 5);
	ASSERT_EQ(cnv->get_tile_length(), 3u);
	road_vehicle_t *v = front(cnv);
	// The target stop is the one the route ends at.
	sint32 restart = -1;
	// This has to run before is_target is asked, because it sets the target halt that the checks
	// below rely on.
	ASSERT_TRUE(v->choose_route(restart, ribi_t::east, 1));
	ASSERT_EQ(v->get_target_halt(), stop);
	EXPECT_TRUE(v->is_target(ground(koord(5, 5)), ground(koord(4, 5))));
	EXPECT_FALSE(v->is_target(ground(koord(4, 5)), ground(koord(3, 5)))) << "the farther stop tile is free";
	// Without a previous tile there is no direction of arrival to judge the stop by, so the answer
	// is no.
	EXPECT_FALSE(v->is_target(ground(koord(5, 5)), nullptr));

	// Another convoy holds the middle tile.
	convoi_t *other = convoy_on({ koord(7, 5), koord(8, 5) }, 0, 0);
	// The convoy's own hold on the middle tile is released first, so that the other convoy can
	// reserve it. The end tile is then no target, as the three tiles needed behind the front are
	// not all free.
	stop->unreserve_position(ground(koord(4, 5)), cnv->self_handle());
	ASSERT_TRUE(stop->reserve_position(ground(koord(4, 5)), other->self_handle()));
	EXPECT_FALSE(v->is_target(ground(koord(5, 5)), ground(koord(4, 5))));
}


TEST_F(RoadVehicle, AClosedLevelCrossingStopsTheConvoy)
{
	row(2, 8, 5);
	schiene_t *track = new schiene_t();
	track->set_desc(way_builder_t::get_desc("track"));
	// Laying the track across the road is enough to create the crossing object, which the next
	// line looks up without having added it.
	ground(koord(5, 5))->neuen_weg_bauen(track, ribi_t::northsouth, company());
	const crossing_t *cr = static_cast<const crossing_t *>(ground(koord(5, 5))->suche_obj(obj_t::crossing));
	ASSERT_NE(cr, nullptr);
	crossing_logic_t *logic = cr->get_logic();
	ASSERT_NE(logic, nullptr);
	convoi_t *cnv = convoy_on({ koord(3, 5), koord(4, 5), koord(5, 5), koord(6, 5), koord(7, 5) }, 1, 100);

	sint32 restart;
	EXPECT_TRUE(ask(cnv, restart));
	logic->set_state(crossing_logic_t::CROSSING_CLOSED);
	EXPECT_FALSE(ask(cnv, restart));
	EXPECT_EQ(restart, 0);
}


TEST_F(RoadVehicle, AFullStopLeavesADrivingConvoyOnItsRoute)
{
	row(1, 8, 5);
	halthandle_t stop = haltestelle_t::create(koord(6, 5), company());
	ASSERT_NE(hausbauer_t::build_station_extension_depot(company(), ground(koord(6, 5))->get_pos(), 0,
		hausbauer_t::get_desc("BusStop"), &stop), nullptr);
	const std::vector<koord> path = { koord(2, 5), koord(3, 5), koord(4, 5), koord(5, 5), koord(6, 5) };
	convoi_t *other = convoy_on({ koord(7, 5), koord(8, 5) }, 0, 0);
	// The stop has this one tile, so the other convoy's reservation leaves no position free, even
	// though that convoy stands beyond it at 7,5.
	ASSERT_TRUE(stop->reserve_position(ground(koord(6, 5)), other->self_handle()));
	convoi_t *cnv = convoy_on(path, 1, 100);
	road_vehicle_t *v = front(cnv);

	// The start value is neither -1 nor 0, so the check below shows that choose_route has written
	// its answer.
	sint32 restart = 5;
	EXPECT_FALSE(v->choose_route(restart, ribi_t::east, 1));
	EXPECT_EQ(restart, -1) << "a driving convoy keeps its speed";
	EXPECT_FALSE(v->get_target_halt().is_bound());
	EXPECT_EQ(cnv->get_route()->get_count(), path.size());
	EXPECT_EQ(cnv->get_route()->at((uint32)path.size() - 1), ground(koord(6, 5))->get_pos());

	// A waiting one finds no other free position: it waits.
	cnv->set_state(convoi_t::WAITING_FOR_CLEARANCE);
	EXPECT_FALSE(v->choose_route(restart, ribi_t::east, 1));
	EXPECT_EQ(restart, 0);
}


TEST_F(RoadVehicle, TheLastEnteredTileTravelsInNewerRecordsOnly)
{
	row(1, 3, 5);
	convoi_t *cnv = convoy_on({ koord(1, 5), koord(2, 5), koord(3, 5) }, 0, 0);
	road_vehicle_t *v = front(cnv);
	v->hop(ground(koord(2, 5)));
	ASSERT_EQ(v->get_last_entered_tile(), ground(koord(2, 5))->get_pos());
	struct case_t { const char *version; bool kept; };
	// The tile is kept in records with a branch version above 13: the first version has 18 as its
	// last part, the second has no such part. A vehicle read from the older record must end up
	// with an invalid tile.
	for(const case_t &c : std::vector<case_t>{ { "0.120.7.18", true }, { "0.120.5", false } }) {
		SCOPED_TRACE(c.version);
		std::unique_ptr<road_vehicle_t> back;
		write_then_read(dir.file("v.sve"), loadsave_t::binary, c.version, [&](loadsave_t &f) { v->rdwr_from_convoi(&f); },
			[&](loadsave_t &f) {
				EXPECT_EQ(f.get_branch_version() > 13, c.kept);
				// Convoy records read road vehicles as road vehicles.
				vehicle_t *read = vehicle_t::load_from_record(obj_t::road_vehicle, &f, true, true);
				back.reset(dynamic_cast<road_vehicle_t *>(read));
				// When the cast fails, back stays empty and owns nothing, so the object read is
				// deleted here and the assertion below reports the failure.
				if(!back) {
					delete read;
				}
			});
		ASSERT_NE(back, nullptr);
		// The vehicle read back was never put on a tile; the flag records that before the
		// unique_ptr destroys it.
		back->set_flag(obj_t::not_on_map);
		EXPECT_EQ(back->get_last_entered_tile(), c.kept ? v->get_last_entered_tile() : koord3d::invalid);
	}
}
