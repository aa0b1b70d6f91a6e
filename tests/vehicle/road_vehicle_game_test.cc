// A bus of the demo pakset in the running game: it drives a street with a
// one-way junction and a traffic light between two stops, serves both and
// waits at the light while it is red.

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/schedule.h"
#include "descriptor/vehicle_desc.h"
#include "keldepot.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "obj/roadsign.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/grass_band.h"
#include "support/map_objects.h"
#include "vehicle/road_vehicle.h"

namespace {

class RoadVehicleGame : public game_harness_t
{
protected:
	static constexpr sint16 LENGTH = 16;

	grund_t *ground(koord k) const { return world()->lookup(surface(k)); }

	void road(koord k, ribi_t::ribi dirs)
	{
		grund_t *gr = ground(k);
		if(gr->hat_weg(road_wt)) {
			gr->weg_erweitern(road_wt, dirs);
			return;
		}
		strasse_t *s = new strasse_t();
		s->set_desc(way_builder_t::get_desc("country_road"));
		gr->neuen_weg_bauen(s, dirs, world()->get_player(0));
	}

	halthandle_t bus_stop(koord k)
	{
		player_t *company = world()->get_player(0);
		halthandle_t h = haltestelle_t::create(k, company);
		EXPECT_NE(hausbauer_t::build_station_extension_depot(company, ground(k)->get_pos(), 0,
			hausbauer_t::get_desc("BusStop"), &h), nullptr);
		return h;
	}
};

} // namespace


TEST_F(RoadVehicleGame, ABusServesTwoStopsOverAOneWayJunctionAndWaitsAtARedLight)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		const koord west = find_grass_band(world(), LENGTH, 1);
		ASSERT_NE(west, koord::invalid);
		auto at = [&](int dx, int dy = 0) { return koord((sint16)(west.x + dx), (sint16)(west.y + dy)); };
		player_t *company = world()->get_player(0);

		// The street: a depot at its west end, stops at 3 and 13, a one-way
		// junction with a branch to the north at 6, and at 10 a traffic
		// light on a junction with a branch to the south.
		for(int x = 0; x < LENGTH; x++) {
			road(at(x), (ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < LENGTH ? ribi_t::east : 0)));
		}
		road(at(6), ribi_t::north);
		road(at(6, -1), ribi_t::south);
		road(at(10), ribi_t::south);
		road(at(10, 1), ribi_t::north);
		static_cast<strasse_t *>(ground(at(6))->get_weg(road_wt))->set_overtaking_mode(oneway_mode);
		const roadsign_desc_t *light_desc = roadsign_t::desc_table.get("Traffic light");
		ASSERT_NE(light_desc, nullptr) << "the demo pakset has a traffic light";
		auto *light = new roadsign_t(company, ground(at(10))->get_pos(), ribi_t::all, light_desc);
		ground(at(10))->obj_add(light);
		light->set_dir(ribi_t::all);
		ground(at(10))->get_weg(road_wt)->count_sign();
		ASSERT_TRUE(ground(at(10))->get_weg(road_wt)->has_sign());
		ground(at(0))->obj_add(new bare_depot_t<strassendepot_t>(ground(at(0))->get_pos(), road_wt));
		const halthandle_t a = bus_stop(at(3));
		const halthandle_t b = bus_stop(at(13));

		// The bus, as the depot buys it, on a schedule of the two stops.
		const vehicle_desc_t *bus = vehicle_builder_t::get_info("Bus");
		ASSERT_NE(bus, nullptr);
		convoi_t *cnv = new convoi_t(company);
		vehicle_t *v = vehicle_builder_t::build(ground(at(0))->get_pos(), company, nullptr, bus);
		ASSERT_NE(dynamic_cast<road_vehicle_t *>(v), nullptr);
		v->set_flag(obj_t::not_on_map);
		ASSERT_TRUE(cnv->add_vehikel(v));
		schedule_t *plan = new truck_schedule_t();
		ASSERT_TRUE(plan->append(ground(at(3))));
		ASSERT_TRUE(plan->append(ground(at(13))));
		plan->finish_editing();
		ASSERT_TRUE(cnv->set_schedule(plan));
		const convoihandle_t handle = cnv->self_handle();
		cnv->start();

		// It loads at both stops in turn.
		bool served_a = false, served_b = false;
		bool past_junction = false;
		for(int frame = 0; frame < 20000 && !(served_a && served_b); frame++) {
			step_frames(1);
			ASSERT_TRUE(handle.is_bound());
			const koord pos = cnv->front()->get_pos().get_2d();
			past_junction |= pos.x > at(6).x && pos.y == west.y;
			if(cnv->get_state() == convoi_t::LOADING) {
				served_a |= pos.x >= at(2).x && pos.x <= at(4).x;
				served_b |= served_a && pos.x >= at(12).x && pos.x <= at(14).x;
			}
		}
		EXPECT_TRUE(served_a);
		EXPECT_TRUE(served_b);
		EXPECT_TRUE(past_junction);

		// The light stays red for the street (the north-south phase only):
		// the bus waits in front of it, on whichever side it comes.
		light->set_ticks_ew(0);
		light->set_ticks_ns(1);
		bool waited = false;
		koord waiting_at = koord::invalid;
		for(int frame = 0; frame < 20000 && !waited; frame++) {
			step_frames(1);
			const koord pos = cnv->front()->get_pos().get_2d();
			waited = (pos == at(9) || pos == at(11)) && cnv->front()->get_next_pos().get_2d() == at(10)
				&& cnv->get_state() == convoi_t::WAITING_FOR_CLEARANCE;
			waiting_at = pos;
		}
		ASSERT_TRUE(waited) << "the bus stands at the red light";
		// The light shows in either phase: the pakset's light has images
		// for both halves.
		EXPECT_TRUE(light->get_image() != NO_IMAGE || light->get_front_image() != NO_IMAGE);
		look_at(at(10));
		EXPECT_FALSE(screenshot("game_bus_at_red_light.bmp").empty());
		// It stays there while the light is red, and drives on at green.
		step_frames(500);
		EXPECT_EQ(cnv->front()->get_pos().get_2d(), waiting_at);
		EXPECT_EQ(cnv->front()->get_next_pos().get_2d(), at(10));
		light->set_ticks_ew(1);
		light->set_ticks_ns(0);
		bool passed = false;
		for(int frame = 0; frame < 2000 && !passed; frame++) {
			step_frames(1);
			passed = cnv->front()->get_pos().get_2d() == at(10);
		}
		EXPECT_TRUE(passed) << "the bus goes on when the light turns green";
		EXPECT_TRUE(a.is_bound() && b.is_bound());
		cnv->destroy();
	});
}


TEST_F(RoadVehicleGame, ABusPassesABusThatLoadsOnTheStreet)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		const koord west = find_grass_band(world(), LENGTH, 1);
		ASSERT_NE(west, koord::invalid);
		auto at = [&](int dx) { return koord((sint16)(west.x + dx), west.y); };
		player_t *company = world()->get_player(0);

		// A two-way street from a depot at its west end, with stops at 3, 8
		// and 14.
		for(int x = 0; x < LENGTH; x++) {
			road(at(x), (ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < LENGTH ? ribi_t::east : 0)));
		}
		ground(at(0))->obj_add(new bare_depot_t<strassendepot_t>(ground(at(0))->get_pos(), road_wt));
		bus_stop(at(3));
		bus_stop(at(8));
		bus_stop(at(14));
		const vehicle_desc_t *bus = vehicle_builder_t::get_info("Bus");
		ASSERT_NE(bus, nullptr);
		auto start_bus = [&](std::initializer_list<std::pair<int, uint8>> stops) {
			convoi_t *cnv = new convoi_t(company);
			vehicle_t *v = vehicle_builder_t::build(ground(at(0))->get_pos(), company, nullptr, bus);
			v->set_flag(obj_t::not_on_map);
			EXPECT_TRUE(cnv->add_vehikel(v));
			schedule_t *plan = new truck_schedule_t();
			for(const auto &s : stops) {
				EXPECT_TRUE(plan->append(ground(at(s.first)), s.second));
			}
			plan->finish_editing();
			EXPECT_TRUE(cnv->set_schedule(plan));
			cnv->start();
			return cnv;
		};

		// The first bus waits at 8 for a full load that never comes.
		convoi_t *loading = start_bus({ { 8, 100 }, { 14, 0 } });
		bool loads = false;
		for(int frame = 0; frame < 20000 && !loads; frame++) {
			step_frames(1);
			loads = loading->get_state() == convoi_t::LOADING && loading->front()->get_pos().get_2d() == at(8);
		}
		ASSERT_TRUE(loads);

		// The second one serves 3 and 14 and passes it on the way.
		convoi_t *passing = start_bus({ { 3, 0 }, { 14, 0 } });
		bool overtook = false, beyond = false;
		for(int frame = 0; frame < 20000 && !beyond; frame++) {
			step_frames(1);
			overtook |= passing->is_overtaking();
			beyond = passing->front()->get_pos().get_2d().x > at(9).x;
		}
		EXPECT_TRUE(overtook) << "the bus drove on the passing lane";
		EXPECT_TRUE(beyond) << "it got past the loading bus";
		EXPECT_EQ(loading->get_state(), convoi_t::LOADING);
		EXPECT_EQ(loading->front()->get_pos().get_2d(), at(8));
		passing->destroy();
		loading->destroy();
	});
}
