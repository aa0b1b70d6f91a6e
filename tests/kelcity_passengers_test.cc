// Passengers and mail of the cities: what one building tile generates, the
// batches, where they go, the trips back, the counters of cities, stops and
// factories, and the factories' monthly quotas.

#include "kelcity.h"

#include <stdint.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/schedule.h"
#include "descriptor/building_desc.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelware.h"
#include "kelworld.h"
#include "obj/gebaeude.h"
#include "player/kelplay.h"
#include "support/demo_bus_line.h"
#include "support/factory_paks.h"
#include "support/map_objects.h"
#include "support/pak_loading.h"
#include "support/required_objects.h"
#include "support/stop_world.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "utils/kelrandom.h"
#include "utils/palette.h"

namespace {

// Level 74: a step creates 20 passengers (batches 7, 7, 6) or 10 mail
// (batches 7, 3).
constexpr uint16 HOME_LEVEL = 74;
constexpr sint32 HOME_PAX = 20;
constexpr sint32 HOME_MAIL = 10;

pak_node_t carrier_node(const char *name, const char *freight)
{
	pak_vehicle_t v = plain_vehicle_kind(name, road_wt);
	v.freight = freight;
	v.capacity = 10;
	return pak_vehicle_node(v);
}

// One kind of traffic and the figures that belong to it.
struct traffic_t
{
	const char *name;
	bool mail;
	sint32 amount;
	stadt_t::city_history_t generated;
	stadt_t::city_history_t transported;
	stadt_t::city_history_t walked;
	int fab_generated;
	int fab_departed;
	int fab_arrived;
	// How many come back from a factory for each one sent there.
	sint32 factory_return_factor;

	const goods_desc_t *goods() const { return mail ? goods_manager_t::mail : goods_manager_t::passengers; }
};

const traffic_t PAX = { "passengers", false, HOME_PAX, stadt_t::HIST_PAS_GENERATED, stadt_t::HIST_PAS_TRANSPORTED,
	stadt_t::HIST_PAS_WALKED, fabrik_t::FAB_PAX_GENERATED, fabrik_t::FAB_PAX_DEPARTED, fabrik_t::FAB_PAX_ARRIVED, 1 };
const traffic_t MAIL = { "mail", true, HOME_MAIL, stadt_t::HIST_MAIL_GENERATED, stadt_t::HIST_MAIL_TRANSPORTED,
	stadt_t::HIST_MAIL_WALKED, fabrik_t::FAB_MAIL_GENERATED, fabrik_t::FAB_MAIL_DEPARTED, fabrik_t::FAB_MAIL_ARRIVED, 3 };
const traffic_t KINDS[] = { PAX, MAIL };

sint32 batches(sint32 amount)
{
	return (amount + 6) / 7;
}

uint16 colour(uint8 index)
{
	return (uint16)specialcolormap_all_day[index];
}


// A 32 x 32 world with coverage 2: town A with one "Home" at (4,4) served
// by stop A at (5,5), town B with one "Home" at (24,24) served by stop B at
// (23,23). A "Plant" beside stop A is in walking distance of A's home; a
// second one beside stop B is reached only by riding. Buses and vans of a
// company call at both stops when `connect` built them.
class CityPassengers : public stop_world_test_t
{
protected:
	stadt_t *town_a = nullptr;
	stadt_t *town_b = nullptr;
	halthandle_t stop_a;
	halthandle_t stop_b;
	fabrik_t *near_plant = nullptr;
	fabrik_t *far_plant = nullptr;

	const koord HOME_A = koord(4, 4);
	const koord HOME_B = koord(24, 24);

	void SetUp() override
	{
		std::vector<pak_node_t> nodes;
		nodes.push_back(station_building_node("Station", road_wt, haltestelle_t::PAX | haltestelle_t::POST, 100));
		nodes.push_back(uniform_building_node("Home", building_desc_t::city_residential, 1, 1, 1, 0, HOME_LEVEL));
		nodes.push_back(uniform_building_node("Sight", building_desc_t::attraction_land, 1, 1, 1, 0, 4));
		nodes.push_back(carrier_node("Bus", goods_manager_t::PASSENGERS_NAME));
		nodes.push_back(carrier_node("Van", goods_manager_t::MAIL_NAME));
		pak_factory_t f;
		f.productivity = 100;
		nodes.push_back(factory_pak_node("Plant", f, { pak_factory_supplier_node("Ore", 50, 0, 256) }, {}));
		make_world(std::move(nodes), 32, 32);
		w->configure(dir, "station_coverage=2\n");
		setkelrand(7, 7);

		near_plant = place_plant(koord(6, 3));
		far_plant = place_plant(koord(25, 22));
		town_a = found(HOME_A);
		town_b = found(HOME_B);
	}

	uint64 four_town_run(bool through_world_loop);

	void TearDown() override
	{
		// The world forgets the cities before the factories go.
		for(fabrik_t *fab : { near_plant, far_plant }) {
			fab->clear_target_cities();
			for(stadt_t *c : { town_a, town_b }) {
				c->access_target_factories_for_pax().remove_factory(fab);
				c->access_target_factories_for_mail().remove_factory(fab);
			}
		}
		stop_world_test_t::TearDown();
	}

	fabrik_t *place_plant(koord k)
	{
		fabrik_t *fab = new fabrik_t(koord3d(k, 0), company(), factory_builder_t::get_desc("Plant"), 100);
		fab->build(0, false, false);
		world().add_fab(fab);
		return fab;
	}

	// A city of the public service with one home at `at`, entered in the
	// world.
	stadt_t *found(koord at)
	{
		stadt_t *city = new stadt_t(world().get_public_player(), at, 0);
		gebaeude_t *gb = hausbauer_t::build(nullptr, w->surface(at)->get_pos(), 0, desc("Home"));
		EXPECT_NE(gb, nullptr);
		city->add_gebaeude_to_stadt(gb);
		world().add_city(city);
		return city;
	}

	// The two stops; with `connect` a bus and a van call at both.
	void build_stops(bool connect)
	{
		if(connect) {
			for(const char *kind : { "Bus", "Van" }) {
				convoi_t *cnv = new convoi_t(company());
				cnv->add_vehikel(new kind_vehicle_t(vehicle_builder_t::get_info(kind), company()));
				schedule_t *s = new truck_schedule_t();
				s->entries.append(schedule_entry_t(koord3d(koord(5, 5), 0), 0, 0));
				s->entries.append(schedule_entry_t(koord3d(koord(23, 23), 0), 0, 0));
				ASSERT_TRUE(cnv->set_schedule(s));
				convoys.push_back(cnv->self_handle());
			}
		}
		stop_a = stop_at(koord(5, 5));
		stop_b = stop_at(koord(23, 23));
		for(halthandle_t h : { stop_a, stop_b }) {
			h->rebuild_connections();
		}
		haltestelle_t::rebuild_connected_components();
	}

	halthandle_t stop_at(koord k)
	{
		halthandle_t halt = haltestelle_t::create(k, company());
		EXPECT_NE(hausbauer_t::build_station_extension_depot(company(), koord3d(k, 0), 0, desc("Station"), &halt), nullptr);
		return halt;
	}

	// Town A's only destination city is `to`.
	void only_destination(stadt_t *to)
	{
		for(stadt_t *c : { town_a, town_b }) {
			if(c != to) {
				town_a->remove_target_city(c);
			}
		}
		ASSERT_EQ(town_a->get_target_cities().get_count(), 1u);
	}

	// One passenger step of town A's home that creates the kind asked for:
	// the generator is seeded so that its first draw picks that kind.
	void step_home(const traffic_t &kind)
	{
		for(uint32 seed = 1;; seed++) {
			setkelrand(seed, seed);
			const bool mail = kelrand(4) == 3;
			if(mail == kind.mail) {
				setkelrand(seed, seed);
				town_a->step_passagiere();
				return;
			}
		}
	}

	// Lets factory `fab` ask town A for its workers or mail, with a default
	// share of `percent` (all of them unless said) going to factories.
	stadt_t::factory_set_t &ask_for(const traffic_t &kind, fabrik_t *fab, sint32 demand, sint32 percent = 100)
	{
		stadt_t::factory_set_t &set = kind.mail ? town_a->access_target_factories_for_mail()
			: town_a->access_target_factories_for_pax();
		set.update_factory(fab, demand);
		set.recalc_generation_ratio(percent, history, stadt_t::MAX_CITY_HISTORY, kind.generated);
		return set;
	}

	static sint64 month(const stadt_t *c, stadt_t::city_history_t col) { return c->get_current_month_value(col); }
	static sint64 stat(halthandle_t h, int col) { return h->get_finance_history(0, (uint8)col); }

	// What town A's destination map holds for the position.
	uint16 cell_of(koord k)
	{
		const koord size = world().get_size();
		const koord cell((sint16)(k.x * 256 / size.x), (sint16)(k.y * 256 / size.y));
		uint16 v = 0;
		town_a->get_pax_destinations_new().for_each([&](koord c, uint16 x) {
			if(c == cell) {
				v = x;
			}
		});
		return v;
	}

	sint64 history[stadt_t::MAX_CITY_HISTORY_ROWS * stadt_t::MAX_CITY_HISTORY] = {};

	// The recorded run below, the towns stepped one by one or through the
	// world's town loop.
	void recorded_run(bool through_world_loop);
};


// A trip to a building of the own city, covered by the start stop, walks:
// it is generated and walked once, with no trip back and no mark on the
// map.
TEST_F(CityPassengers, TripsWithinTheOwnCityWalkAndDoNotReturn)
{
	build_stops(true);
	only_destination(town_a);
	for(const traffic_t &kind : KINDS) {
		SCOPED_TRACE(kind.name);
		const sint64 generated = month(town_a, kind.generated);
		const sint64 walked = month(town_a, kind.walked);
		const sint64 stop_walked = stat(stop_a, haltestelle_t::HALT_WALKED);
		const uint32 changes = town_a->get_pax_destinations_new_change();
		step_home(kind);
		EXPECT_EQ(month(town_a, kind.generated) - generated, kind.amount);
		EXPECT_EQ(month(town_a, kind.walked) - walked, kind.amount);
		EXPECT_EQ(month(town_a, kind.transported), 0);
		EXPECT_EQ(stat(stop_a, haltestelle_t::HALT_WALKED) - stop_walked, kind.amount);
		EXPECT_EQ(town_a->get_pax_destinations_new_change(), changes);
		EXPECT_EQ(month(town_b, kind.generated), 0);
		EXPECT_EQ(stop_a->get_ware_summe(kind.goods()), 0u);
	}
	EXPECT_EQ(stat(stop_a, haltestelle_t::HALT_HAPPY), 0);
}


// A trip to the other town rides: both towns book it as generated and
// transported, each stop as happy, the packets wait at both stops, and
// each batch marks the destination map.
TEST_F(CityPassengers, TripsToAnotherTownRideThereAndBack)
{
	build_stops(true);
	only_destination(town_b);
	sint64 happy_a = 0;
	sint64 happy_b = 0;
	for(const traffic_t &kind : KINDS) {
		SCOPED_TRACE(kind.name);
		const uint32 changes = town_a->get_pax_destinations_new_change();
		step_home(kind);
		EXPECT_EQ(month(town_a, kind.generated), kind.amount);
		EXPECT_EQ(month(town_a, kind.transported), kind.amount);
		EXPECT_EQ(month(town_a, kind.walked), 0);
		// The trip back from a city has the same size, mail too.
		EXPECT_EQ(month(town_b, kind.generated), kind.amount);
		EXPECT_EQ(month(town_b, kind.transported), kind.amount);
		happy_a += kind.amount;
		happy_b += kind.amount;
		EXPECT_EQ(stat(stop_a, haltestelle_t::HALT_HAPPY), happy_a);
		EXPECT_EQ(stat(stop_b, haltestelle_t::HALT_HAPPY), happy_b);
		EXPECT_EQ(stop_a->get_ware_summe(kind.goods()), (uint32)kind.amount);
		EXPECT_EQ(stop_b->get_ware_summe(kind.goods()), (uint32)kind.amount);
		EXPECT_EQ(town_a->get_pax_destinations_new_change() - changes, (uint32)batches(kind.amount));
		EXPECT_EQ(cell_of(HOME_B), colour(171));
	}
	// Every waiting packet knows its way: to stop B from A, and back.
	for(const ware_t &w : *stop_a->get_warray(0)) {
		if(w.get_menge() > 0) {
			EXPECT_EQ(w.get_ziel(), stop_b);
			EXPECT_LE(w.get_menge(), 20u);
		}
	}
	for(const ware_t &w : *stop_b->get_warray(0)) {
		if(w.get_menge() > 0) {
			EXPECT_EQ(w.get_ziel(), stop_a);
			EXPECT_EQ(w.get_zielpos(), HOME_A);
		}
	}
}


// Without a service between the stops nobody travels: the start stop and
// the destination's stop book them as finding no route, and the map marks
// the destination so.
TEST_F(CityPassengers, WithoutServiceNoRouteIsBookedAtBothEnds)
{
	build_stops(false);
	only_destination(town_b);
	step_home(PAX);
	EXPECT_EQ(month(town_a, stadt_t::HIST_PAS_GENERATED), HOME_PAX);
	EXPECT_EQ(month(town_a, stadt_t::HIST_PAS_TRANSPORTED), 0);
	EXPECT_EQ(stat(stop_a, haltestelle_t::HALT_NOROUTE), HOME_PAX);
	EXPECT_EQ(month(town_b, stadt_t::HIST_PAS_GENERATED), HOME_PAX);
	EXPECT_EQ(stat(stop_b, haltestelle_t::HALT_NOROUTE), HOME_PAX);
	EXPECT_EQ(stop_a->get_ware_summe(goods_manager_t::passengers), 0u);
	EXPECT_EQ(cell_of(HOME_B), colour(153));
	EXPECT_EQ(town_a->get_pax_destinations_new_change(), (uint32)batches(HOME_PAX));
}


// A home whose only stop is overcrowded books all its passengers as
// unhappy there; the destination is marked as having no route, once.
TEST_F(CityPassengers, OnlyStopOvercrowdedBooksAllAsUnhappy)
{
	build_stops(true);
	only_destination(town_b);
	ware_t crowd(goods_manager_t::passengers);
	crowd.set_menge(stop_a->get_capacity(0) + 1);
	crowd.set_zielpos(HOME_B);
	crowd.set_ziel(stop_b);
	crowd.set_zwischenziel(stop_b);
	stop_a->starte_mit_route(crowd);
	stop_a->recalc_status();
	ASSERT_TRUE(stop_a->is_overcrowded(0));

	step_home(PAX);
	EXPECT_EQ(stat(stop_a, haltestelle_t::HALT_UNHAPPY), HOME_PAX);
	EXPECT_EQ(stat(stop_a, haltestelle_t::HALT_HAPPY), 0);
	EXPECT_EQ(month(town_a, stadt_t::HIST_PAS_TRANSPORTED), 0);
	EXPECT_EQ(month(town_b, stadt_t::HIST_PAS_GENERATED), HOME_PAX);
	EXPECT_EQ(stat(stop_b, haltestelle_t::HALT_UNHAPPY), HOME_PAX);
	EXPECT_EQ(cell_of(HOME_B), colour(153));
	EXPECT_EQ(town_a->get_pax_destinations_new_change(), 1u);
}


// A home no stop covers still generates, and is marked as having no route;
// a city without buildings generates nothing.
TEST_F(CityPassengers, UnservedHomesGenerateAndEmptyCitiesDoNot)
{
	only_destination(town_b);
	step_home(MAIL);
	EXPECT_EQ(month(town_a, stadt_t::HIST_MAIL_GENERATED), HOME_MAIL);
	EXPECT_EQ(month(town_b, stadt_t::HIST_MAIL_GENERATED), HOME_MAIL);
	EXPECT_EQ(cell_of(HOME_B), colour(153));

	stadt_t *empty = new stadt_t(world().get_public_player(), koord(15, 15), 0);
	ASSERT_TRUE(empty->get_buildings().empty());
	for(int i = 0; i < 8; i++) {
		empty->step_passagiere();
	}
	EXPECT_EQ(empty->get_current_month_value(stadt_t::HIST_PAS_GENERATED), 0);
	EXPECT_EQ(empty->get_current_month_value(stadt_t::HIST_MAIL_GENERATED), 0);
	delete empty;
}


// Workers and mail for a factory in walking distance arrive at once; the
// trip back (three times the mail) walks too. Nothing marks the map.
TEST_F(CityPassengers, FactoryInWalkingDistanceReceivesAtOnce)
{
	w->configure(dir, "station_coverage=2\nfactory_enforce_demand=0\n");
	build_stops(true);
	for(const traffic_t &kind : KINDS) {
		SCOPED_TRACE(kind.name);
		stadt_t::factory_set_t &set = ask_for(kind, near_plant, 1000);
		const sint32 quota = set.entries[0].remaining;
		ASSERT_GT(quota, 2 * kind.amount);
		const uint32 changes = town_a->get_pax_destinations_new_change();
		step_home(kind);
		const sint64 back = (sint64)kind.factory_return_factor * kind.amount;
		EXPECT_EQ(near_plant->get_stat(0, kind.fab_arrived), kind.amount);
		EXPECT_EQ(near_plant->get_stat(0, kind.fab_generated), kind.amount + back);
		EXPECT_EQ(near_plant->get_stat(0, kind.fab_departed), back);
		EXPECT_EQ(month(town_a, kind.generated), kind.amount + back);
		EXPECT_EQ(month(town_a, kind.walked), kind.amount + back);
		EXPECT_EQ(month(town_a, kind.transported), 0);
		EXPECT_EQ(set.total_supply, kind.amount);
		// Without enforced demand the quota is not used up.
		EXPECT_EQ(set.entries[0].remaining, quota);
		EXPECT_EQ(town_a->get_pax_destinations_new_change(), changes);
	}
}


// Workers for a factory at the other town ride there; the factory counts
// them when they leave for home, not yet as arrived.
TEST_F(CityPassengers, FactoryReachedByRidingBooksTheTripBack)
{
	build_stops(true);
	for(const traffic_t &kind : KINDS) {
		SCOPED_TRACE(kind.name);
		ask_for(kind, far_plant, 1000);
		step_home(kind);
		const sint64 back = (sint64)kind.factory_return_factor * kind.amount;
		EXPECT_EQ(far_plant->get_stat(0, kind.fab_arrived), 0);
		EXPECT_EQ(far_plant->get_stat(0, kind.fab_generated), kind.amount + back);
		EXPECT_EQ(far_plant->get_stat(0, kind.fab_departed), back);
		EXPECT_EQ(month(town_a, kind.generated), kind.amount + back);
		EXPECT_EQ(month(town_a, kind.transported), kind.amount + back);
		EXPECT_EQ(stop_a->get_ware_summe(kind.goods()), (uint32)kind.amount);
		EXPECT_EQ(stop_b->get_ware_summe(kind.goods()), (uint32)back);
		EXPECT_EQ(month(town_b, kind.generated), 0);
	}
}


// Tourists ride to an attraction beside stop B; mail to it comes back
// three times over. An attraction of no city sends them back to the town
// they came from.
TEST_F(CityPassengers, TouristsRideToAnAttractionAndMailReturnsThreefold)
{
	w->configure(dir, "station_coverage=2\ntourist_percentage=100\n");
	build_stops(true);
	gebaeude_t *sight = hausbauer_t::build(nullptr, w->surface(koord(22, 25))->get_pos(), 0, desc("Sight"));
	ASSERT_NE(sight, nullptr);
	ASSERT_EQ(sight->get_stadt(), nullptr);
	ASSERT_EQ(town_a->get_target_attractions().get_count(), 1u);
	const sint32 factor[] = { 1, 3 };
	int i = 0;
	for(const traffic_t &kind : KINDS) {
		SCOPED_TRACE(kind.name);
		step_home(kind);
		const sint64 back = (sint64)factor[i++] * kind.amount;
		EXPECT_EQ(month(town_a, kind.generated), kind.amount + back);
		EXPECT_EQ(month(town_a, kind.transported), kind.amount + back);
		EXPECT_EQ(month(town_b, kind.generated), 0);
		EXPECT_EQ(stop_b->get_ware_summe(kind.goods()), (uint32)back);
		EXPECT_EQ(cell_of(koord(22, 25)), colour(171));
	}
}


// Each batch draws its destination anew: with a share of 33 % the factory
// gets the batches while it has had less than a third of the month's
// passengers, here the first two of 7, 7 and 6 (the trips back count as
// generated too). Batches of any other size would give it another amount.
TEST_F(CityPassengers, EachBatchOfSevenDrawsItsDestination)
{
	w->configure(dir, "station_coverage=2\nfactory_enforce_demand=0\n");
	build_stops(true);
	only_destination(town_a);
	stadt_t::factory_set_t &set = ask_for(PAX, near_plant, 1000, 33);
	ASSERT_EQ(set.generation_ratio, 33u << 25);
	step_home(PAX);
	EXPECT_EQ(near_plant->get_stat(0, fabrik_t::FAB_PAX_ARRIVED), 14);
	EXPECT_EQ(set.total_supply, 14);
	EXPECT_EQ(month(town_a, stadt_t::HIST_PAS_GENERATED), HOME_PAX + 14);
	EXPECT_EQ(month(town_a, stadt_t::HIST_PAS_WALKED), HOME_PAX + 14);
}


// With enforced demand a factory receives no more than its quota: the
// first batch shrinks to what is left, the rest go elsewhere.
TEST_F(CityPassengers, EnforcedDemandCapsTheBatchAtTheQuota)
{
	w->configure(dir, "station_coverage=2\nfactory_enforce_demand=1\n");
	build_stops(true);
	only_destination(town_a);
	// A demand of 57 gives a monthly quota of 5.
	stadt_t::factory_set_t &set = ask_for(PAX, near_plant, 57);
	ASSERT_EQ(set.entries[0].supply, 5);
	ASSERT_EQ(set.total_remaining, 5);
	step_home(PAX);
	EXPECT_EQ(near_plant->get_stat(0, fabrik_t::FAB_PAX_ARRIVED), 5);
	EXPECT_EQ(set.entries[0].remaining, 0);
	EXPECT_EQ(set.total_remaining, 0);
	EXPECT_EQ(set.total_supply, 5);
	// 20 generated, 5 back from the factory; the other 15 stayed in town.
	EXPECT_EQ(month(town_a, stadt_t::HIST_PAS_GENERATED), HOME_PAX + 5);
	EXPECT_EQ(month(town_a, stadt_t::HIST_PAS_WALKED), HOME_PAX + 5);
	EXPECT_EQ(stat(stop_a, haltestelle_t::HALT_WALKED), HOME_PAX + 5);
}


// A damaged month total (negative generated passengers) does not divide by
// zero: the first batch, drawn at a month total of -1, goes to the factory;
// after it the factory has had its share of the 6 generated since.
TEST_F(CityPassengers, NegativeMonthTotalsFromASavegameAreHarmless)
{
	build_stops(true);
	stadt_t::factory_set_t &set = ask_for(PAX, near_plant, 1000);
	town_a->set_month_value(0, stadt_t::HIST_PAS_GENERATED, -HOME_PAX - 1);
	step_home(PAX);
	EXPECT_EQ(near_plant->get_stat(0, fabrik_t::FAB_PAX_ARRIVED), 7);
	EXPECT_EQ(set.total_supply, 7);
}


// The city step runs the passenger steps, one tile after the other, and
// recalculates a stale factory share first.
TEST_F(CityPassengers, CityStepGeneratesAndRecalculatesTheShare)
{
	// One passenger step every 2^21 / (200 + 1) ms, and no growth step yet.
	w->configure(dir, "station_coverage=2\nfactory_worker_percentage=40\npassenger_factor=200\n");
	build_stops(true);
	town_a->access_target_factories_for_pax().update_factory(near_plant, 1000);
	ASSERT_TRUE(town_a->get_target_factories_for_pax().ratio_stale);
	town_a->step(20000);
	EXPECT_FALSE(town_a->get_target_factories_for_pax().ratio_stale);
	EXPECT_EQ(town_a->get_target_factories_for_pax().generation_ratio, 40u << 25);
	EXPECT_GT(month(town_a, stadt_t::HIST_PAS_GENERATED) + month(town_a, stadt_t::HIST_MAIL_GENERATED), 0);
}


// A factory share that goes stale while the town's steps have nothing due
// is worked out at the very next step, however the set was changed.
TEST_F(CityPassengers, AShareGoneStaleBetweenStepsIsWorkedOutAtTheNextStep)
{
	w->configure(dir, "station_coverage=2\nfactory_worker_percentage=40\npassenger_factor=200\n");
	const struct
	{
		const char *what;
		std::function<void(stadt_t::factory_set_t &)> change;
	} cases[] = {
		{ "a factory's demand", [&](stadt_t::factory_set_t &set) { set.update_factory(near_plant, 1000); } },
		{ "a factory gone", [&](stadt_t::factory_set_t &set) { set.remove_factory(near_plant); } },
		{ "the set's month", [](stadt_t::factory_set_t &set) { set.new_month(); } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		for(bool mail : { false, true }) {
			// Steps until nothing is due.
			town_a->step(0);
			town_a->step(0);
			stadt_t::factory_set_t &set = mail ? town_a->access_target_factories_for_mail()
				: town_a->access_target_factories_for_pax();
			const uint32 next_step = town_a->get_next_step();
			c.change(set);
			const bool stale = set.ratio_stale;
			town_a->step(0);
			EXPECT_FALSE(set.ratio_stale) << mail;
			EXPECT_EQ(town_a->get_next_step(), next_step) << mail;
			if(!stale) {
				ADD_FAILURE() << "the change left the share as it was";
			}
		}
	}
}


// Town steps of many lengths, with the passenger factor, the towns' size,
// their buildings, their figures, a factory's demand and the stops changed
// in between: after every step the size figures are those of the town as
// it stands, and every step's figures of both towns and both stops, where
// the steps stand, the destination maps and the random state agree with
// the run recorded before the step learnt to skip the steps with nothing
// due. Through the world's town loop, which passes the towns by while
// neither has anything due, the loop's citizens figure is also the towns'
// sum after every step.
void CityPassengers::recorded_run(bool through_world_loop)
{
	intr_disable();
	setkelrand(11, 11);
	uint64 sum = 14695981039346656037ull;
	auto fold = [&sum](sint64 v) {
		for(int i = 0; i < 8; i++) {
			sum = (sum ^ (uint8)(v >> (8 * i))) * 1099511628211ull;
		}
	};
	std::vector<gebaeude_t *> extra;
	// A change before a run of steps; the steps' lengths cycle through a
	// table that holds none, single ticks, the passenger interval's range
	// and more than a growth step.
	struct phase_t
	{
		const char *what;
		std::function<void()> change;
		uint32 steps;
	};
	const phase_t phases[] = {
		{ "factor 200, no stops", [&] { w->configure(dir, "station_coverage=2\npassenger_factor=200\n"); }, 400 },
		{ "stops served", [&] { build_stops(true); }, 400 },
		{ "factor 8, town A grows", [&] {
			w->configure(dir, "station_coverage=2\npassenger_factor=8\n");
			town_a->change_size(40);
		}, 400 },
		{ "a second home in B", [&] {
			gebaeude_t *gb = hausbauer_t::build(nullptr, w->surface(koord(26, 25))->get_pos(), 0, desc("Home"));
			ASSERT_NE(gb, nullptr);
			town_b->add_gebaeude_to_stadt(gb);
			extra.push_back(gb);
		}, 300 },
		{ "figures set and a new month", [&] {
			town_a->set_month_value(1, stadt_t::HIST_CITIZENS, 5);
			town_b->set_year_value(0, stadt_t::HIST_GROWTH, -3);
			town_b->set_counters(town_b->get_citizens() + 7, town_b->get_jobs(), town_b->get_dwellings() + 2);
			town_a->new_month(false);
			town_b->new_month(false);
		}, 300 },
		{ "factor 0", [&] { w->configure(dir, "station_coverage=2\npassenger_factor=0\n"); }, 200 },
		{ "factor 5000, a factory asks", [&] {
			w->configure(dir, "station_coverage=2\npassenger_factor=5000\n");
			town_a->access_target_factories_for_pax().update_factory(near_plant, 500);
		}, 300 },
		{ "B's second home goes, A shrinks", [&] {
			town_b->remove_gebaeude_from_stadt(extra.back());
			town_a->change_size(-15);
		}, 300 },
	};
	const uint32 lengths[] = { 17, 250, 1, 0, 3000, 64, 9000, 25000, 333, 2 };
	uint32 n = 0;
	for(const phase_t &phase : phases) {
		SCOPED_TRACE(phase.what);
		phase.change();
		for(uint32 i = 0; i < phase.steps; i++, n++) {
			const uint32 delta = lengths[n % (sizeof(lengths) / sizeof(lengths[0]))];
			if(through_world_loop) {
				ASSERT_EQ(world().get_cities().get_count(), 2u);
				ASSERT_EQ(world().get_cities()[0], town_a);
				const sint64 citizens = stadt_t::step_all(world().get_cities(), delta,
					(uint32)world().get_settings().get_passenger_factor());
				ASSERT_EQ(citizens, town_a->get_current_month_value(stadt_t::HIST_CITIZENS)
					+ town_b->get_current_month_value(stadt_t::HIST_CITIZENS)) << "step " << n;
			}
			else {
				for(stadt_t *c : { town_a, town_b }) {
					c->step(delta);
				}
			}
			for(const stadt_t *c : { town_a, town_b }) {
				const sint64 inhabitants = c->get_inhabitants();
				ASSERT_EQ(c->get_month_value(0, stadt_t::HIST_CITIZENS), inhabitants) << "step " << n;
				ASSERT_EQ(c->get_year_value(0, stadt_t::HIST_CITIZENS), inhabitants) << "step " << n;
				ASSERT_EQ(c->get_month_value(0, stadt_t::HIST_GROWTH), inhabitants - c->get_month_value(1, stadt_t::HIST_CITIZENS));
				ASSERT_EQ(c->get_year_value(0, stadt_t::HIST_GROWTH), inhabitants - c->get_year_value(1, stadt_t::HIST_CITIZENS));
				ASSERT_EQ(c->get_month_value(0, stadt_t::HIST_BUILDING), (sint64)c->get_buildings().get_count());
				ASSERT_EQ(c->get_year_value(0, stadt_t::HIST_BUILDING), (sint64)c->get_buildings().get_count());
				for(int col = 0; col < stadt_t::MAX_CITY_HISTORY; col++) {
					fold(c->get_month_value(0, (stadt_t::city_history_t)col));
					fold(c->get_year_value(0, (stadt_t::city_history_t)col));
				}
				fold(c->get_next_step());
				fold(c->get_next_growth_step());
				fold(c->get_step_index());
				fold(c->get_step_interval());
				fold(c->get_citizens());
				fold(c->get_growth_accumulator());
				fold(c->get_pax_destinations_new_change());
				c->get_pax_destinations_new().for_each([&](koord k, uint16 v) {
					fold(k.x);
					fold(k.y);
					fold(v);
				});
				fold(c->get_target_factories_for_pax().generation_ratio);
				fold(c->get_target_factories_for_pax().total_remaining);
			}
			for(halthandle_t h : { stop_a, stop_b }) {
				if(h.is_bound()) {
					for(int col = 0; col < MAX_HALT_COST; col++) {
						fold(stat(h, col));
					}
				}
			}
			fold(get_random_seed());
		}
	}
	EXPECT_EQ(sum, 0x0348308043367e33ull) << std::hex << sum;
}

TEST_F(CityPassengers, StepsOverManyChangesMatchTheRecordedRun)
{
	recorded_run(false);
}

TEST_F(CityPassengers, TheWorldsTownLoopStepsAsTheRecordedRun)
{
	recorded_run(true);
}

// A list that is not the world's steps each of its towns as the town's own
// step does; a town the world's loop passed by and then stepped through
// such a list counts the time of both.
TEST_F(CityPassengers, AListOfNoWorldStepsEachTownAsItsOwnStepDoes)
{
	intr_disable();
	const uint32 factor = (uint32)world().get_settings().get_passenger_factor();
	stadt_t::step_all(world().get_cities(), 0, factor);
	const uint32 start = town_a->get_next_step();
	const uint32 index = town_a->get_step_index();
	stadt_t::step_all(world().get_cities(), 3, factor);
	stadt_t::step_all(world().get_cities(), 5, factor);
	weighted_vector_tpl<stadt_t *> mine;
	mine.append(town_a, 1);
	EXPECT_EQ(stadt_t::step_all(mine, 7, factor), town_a->get_current_month_value(stadt_t::HIST_CITIZENS));
	EXPECT_EQ(town_a->get_next_step(), start + 15);
	stadt_t::step_all(world().get_cities(), 11, factor);
	ASSERT_EQ(town_a->get_step_index(), index);
	EXPECT_EQ(town_a->get_next_step(), start + 26);
}


// Four towns with quiet times of their own stepped through the world's town
// loop, which looks only at the towns whose quiet time ran out and adds
// their change to the citizens sum, against each town's own step: with a
// town gone from the middle of the list, a new one at its end and a house
// added between the runs of steps, both give every town the same steps,
// figures and random draws, and the loop's figure is the towns' sum.
uint64 CityPassengers::four_town_run(bool through_world_loop)
{
	intr_disable();
	w->configure(dir, "station_coverage=2\npassenger_factor=200\n");
	setkelrand(5, 5);
	stadt_t *town_c = found(koord(14, 10));
	stadt_t *town_d = found(koord(10, 22));
	uint64 sum = 14695981039346656037ull;
	auto fold = [&sum](sint64 v) {
		for(int i = 0; i < 8; i++) {
			sum = (sum ^ (uint8)(v >> (8 * i))) * 1099511628211ull;
		}
	};
	struct phase_t
	{
		const char *what;
		std::function<void()> change;
		uint32 steps;
	};
	const phase_t phases[] = {
		{ "four towns", [&] { town_c->change_size(30); }, 500 },
		{ "the third town goes", [&] { ASSERT_TRUE(world().remove_city(town_c)); }, 400 },
		{ "a new town at the end", [&] { town_c = found(koord(18, 4)); }, 400 },
		{ "a house in the last but one", [&] {
			gebaeude_t *gb = hausbauer_t::build(nullptr, w->surface(koord(11, 22))->get_pos(), 0, desc("Home"));
			ASSERT_NE(gb, nullptr);
			town_d->add_gebaeude_to_stadt(gb);
		}, 400 },
	};
	const uint32 lengths[] = { 40, 1, 700, 0, 3000, 90, 13, 25000, 333 };
	uint32 n = 0;
	for(const phase_t &phase : phases) {
		SCOPED_TRACE(phase.what);
		phase.change();
		const weighted_vector_tpl<stadt_t *> &cities = world().get_cities();
		for(uint32 i = 0; i < phase.steps; i++, n++) {
			const uint32 delta = lengths[n % (sizeof(lengths) / sizeof(lengths[0]))];
			const uint32 factor = (uint32)world().get_settings().get_passenger_factor();
			sint64 citizens = 0;
			if(through_world_loop) {
				citizens = stadt_t::step_all(cities, delta, factor);
			}
			else {
				for(stadt_t *c : cities) {
					c->step(delta, factor);
				}
			}
			sint64 live = 0;
			for(const stadt_t *c : cities) {
				live += c->get_current_month_value(stadt_t::HIST_CITIZENS);
				fold(c->get_next_step());
				fold(c->get_next_growth_step());
				fold(c->get_step_index());
				fold(c->get_current_month_value(stadt_t::HIST_CITIZENS));
				fold(c->get_current_month_value(stadt_t::HIST_PAS_GENERATED));
				fold(c->get_current_month_value(stadt_t::HIST_MAIL_GENERATED));
				fold(c->get_growth_accumulator());
			}
			if(through_world_loop) {
				EXPECT_EQ(citizens, live) << "step " << n;
			}
			fold(get_random_seed());
		}
	}
	return sum;
}

// Recorded with the towns' own steps.
constexpr uint64 FOUR_TOWNS_OWN_STEPS = 0x0ed90d5e69314dd7ull;

TEST_F(CityPassengers, FourTownsSteppedByThemselvesMatchTheRecordedRun)
{
	const uint64 sum = four_town_run(false);
	EXPECT_EQ(sum, FOUR_TOWNS_OWN_STEPS) << std::hex << sum;
}

TEST_F(CityPassengers, TheWorldsTownLoopStepsFourTownsAsTheirOwnStepsDo)
{
	const uint64 sum = four_town_run(true);
	EXPECT_EQ(sum, FOUR_TOWNS_OWN_STEPS) << std::hex << sum;
}


// The month change clears the quotas and hands them out anew.
// Town A's destination draws (a building tile, a destination town and its
// tile) land where a draw from the lists as they stand lands, with the
// same numbers, after every change of the lists, also one that keeps their
// count and total weight: homes (weight 75) and sights (weight 5) added,
// a home renewed (it goes to the end of the list), a home taken out, the
// destination towns in another order, a third town and its end.
TEST_F(CityPassengers, TheDestinationDrawsFollowEveryChangeOfTheirLists)
{
	std::vector<gebaeude_t *> homes;
	auto add = [&](const char *kind, koord at) {
		gebaeude_t *gb = hausbauer_t::build(nullptr, w->surface(at)->get_pos(), 0, desc(kind));
		ASSERT_NE(gb, nullptr);
		town_a->add_gebaeude_to_stadt(gb);
		if(strcmp(kind, "Home") == 0) {
			homes.push_back(gb);
		}
	};
	const sint16 tourists = world().get_settings().get_tourist_percentage();
	auto expect_draws_as_the_lists = [&](const char *what) {
		SCOPED_TRACE(what);
		ASSERT_FALSE(town_a->get_buildings().empty());
		stadt_t::factory_set_t &set = town_a->access_target_factories_for_pax();
		uint32 town_draws = 0;
		for(uint32 seed = 1; seed <= 200; seed++) {
			setkelrand(seed, seed);
			const koord got = town_a->get_zufallspunkt();
			const uint32 next = get_random_seed();
			setkelrand(seed, seed);
			ASSERT_EQ(got, pick_any_weighted(town_a->get_buildings())->get_pos().get_2d()) << "seed " << seed;
			ASSERT_EQ(get_random_seed(), next) << "seed " << seed;

			// A trip to a town: the number that decides against the sights,
			// then the town's draw.
			setkelrand(seed, seed);
			stadt_t::pax_return_type kind = stadt_t::no_return;
			stadt_t::factory_entry_t *entry = nullptr;
			stadt_t *dest_city = nullptr;
			const koord point = town_a->find_destination(set, 0, &kind, entry, dest_city);
			const uint32 after = get_random_seed();
			setkelrand(seed, seed);
			const uint32 k = kelrand((uint32)(100 - (set.generation_ratio >> 25)));
			if(entry != nullptr || ((sint64)k < tourists && town_a->get_target_attractions().get_sum_weight() != 0)) {
				continue;
			}
			stadt_t *const drawn = pick_any_weighted(town_a->get_target_cities());
			ASSERT_EQ(dest_city, drawn) << "seed " << seed;
			// The point is the drawn town's own random building tile, with
			// the same numbers drawn.
			ASSERT_EQ(point, drawn->get_zufallspunkt()) << "seed " << seed;
			ASSERT_EQ(get_random_seed(), after) << "seed " << seed;
			town_draws++;
		}
		EXPECT_GT(town_draws, 100u);
	};
	for(const koord at : { koord(2, 2), koord(3, 2), koord(2, 3) }) {
		add("Home", at);
	}
	add("Sight", koord(8, 8));
	add("Sight", koord(9, 9));
	expect_draws_as_the_lists("four homes and two sights");

	const uint32 count = town_a->get_buildings().get_count();
	const uint32 total = town_a->get_buildings().get_sum_weight();
	town_a->update_gebaeude_from_stadt(homes[1]);
	ASSERT_EQ(town_a->get_buildings().get_count(), count);
	ASSERT_EQ(town_a->get_buildings().get_sum_weight(), total);
	expect_draws_as_the_lists("a home renewed behind the sights");
	town_a->remove_gebaeude_from_stadt(homes[0]);
	expect_draws_as_the_lists("a home taken out");

	town_a->recalc_target_cities();
	expect_draws_as_the_lists("the destination towns anew");
	// Town A and B weigh apart: A taken out and in again swaps them, with
	// the count and the total as they were.
	const weighted_vector_tpl<stadt_t *> &targets = town_a->get_target_cities();
	ASSERT_EQ(targets.get_count(), 2u);
	ASSERT_NE(targets.weight_of(0), targets.weight_of(1));
	const uint32 town_total = targets.get_sum_weight();
	stadt_t *const first = targets[0];
	town_a->remove_target_city(first);
	town_a->add_target_city(first);
	ASSERT_NE(targets[0], first);
	ASSERT_EQ(targets.get_sum_weight(), town_total);
	expect_draws_as_the_lists("the destination towns swapped");

	stadt_t *third = found(koord(16, 4));
	town_a->recalc_target_cities();
	expect_draws_as_the_lists("a third town");
	ASSERT_TRUE(world().remove_city(third));
	expect_draws_as_the_lists("the third town gone");
}

TEST_F(CityPassengers, NewMonthRenewsTheQuotas)
{
	stadt_t::factory_set_t &set = ask_for(PAX, near_plant, 1000);
	set.entries[0].remaining = 3;
	set.total_remaining = 3;
	set.total_supply = 60;
	town_a->new_month(false);
	EXPECT_EQ(set.total_supply, 0);
	EXPECT_EQ(set.entries[0].supply, 71);
	EXPECT_EQ(set.entries[0].remaining, 71);
	EXPECT_EQ(set.total_remaining, 71);
	EXPECT_FALSE(set.ratio_stale);
}


// A city links to the factories within the workers' radius while they
// have room for another town.
TEST_F(CityPassengers, CityLinksToFactoriesInReach)
{
	w->configure(dir, "station_coverage=2\nfactory_worker_radius=12\nfactory_worker_maximum_towns=1\n");
	town_a->verbinde_fabriken();
	ASSERT_EQ(town_a->get_target_factories_for_pax().entries.get_count(), 1u);
	EXPECT_EQ(town_a->get_target_factories_for_pax().entries[0].factory, near_plant);
	EXPECT_NE(town_a->get_target_factories_for_mail().get_entry(near_plant), nullptr);
	EXPECT_EQ(near_plant->get_target_cities().get_count(), 1u);
	EXPECT_TRUE(far_plant->get_target_cities().empty());

	// The near plant has its one town; a second town nearby is not linked.
	stadt_t *third = new stadt_t(world().get_public_player(), koord(8, 6), 0);
	third->verbinde_fabriken();
	EXPECT_TRUE(third->get_target_factories_for_pax().entries.empty());
	delete third;
}

} // namespace

namespace {

// The share of packets for factories and the quotas, computed from the
// demand and the generated amounts of the last three months.
struct ratio_case_t
{
	const char *name;
	bool enforce;
	sint32 demand;
	sint64 generated[3]; // last month, the month before, the one before that
	uint32 expected_ratio;
	sint32 expected_quota;
};

// Two factories for the sets to hold; they take part in nothing else.
class quota_world_t : public stop_world_test_t
{
protected:
	fabrik_t *first = nullptr;
	fabrik_t *second = nullptr;

	void SetUp() override
	{
		std::vector<pak_node_t> nodes;
		nodes.push_back(factory_pak_node("Plant", pak_factory_t(), { pak_factory_supplier_node("Ore", 50, 0, 256) }, {}));
		make_world(std::move(nodes), 8, 8);
		first = place(koord(1, 1));
		second = place(koord(5, 5));
	}

	fabrik_t *place(koord k)
	{
		fabrik_t *fab = new fabrik_t(koord3d(k, 0), company(), factory_builder_t::get_desc("Plant"), 100);
		fab->build(0, false, false);
		world().add_fab(fab);
		return fab;
	}
};

class GenerationRatio : public quota_world_t, public ::testing::WithParamInterface<ratio_case_t>
{
};

// 100 % x 2^25 x (quota sum 71 + one entry) / (a - a/16 + 1)
constexpr uint32 ratio_for(sint64 a)
{
	return (uint32)(((sint64)100 << 25) * 72 / (a - (a >> 4) + 1));
}

TEST_P(GenerationRatio, FromDemandAndHistory)
{
	const ratio_case_t &c = GetParam();
	w->configure(dir, c.enforce ? "factory_enforce_demand=1\n" : "factory_enforce_demand=0\n");
	sint64 history[4 * stadt_t::MAX_CITY_HISTORY] = {};
	for(int m = 0; m < 3; m++) {
		history[(m + 1) * stadt_t::MAX_CITY_HISTORY + stadt_t::HIST_PAS_GENERATED] = c.generated[m];
	}
	stadt_t::factory_set_t set;
	if(c.demand > 0) {
		set.update_factory(first, c.demand);
	}
	set.recalc_generation_ratio(33, history, stadt_t::MAX_CITY_HISTORY, stadt_t::HIST_PAS_GENERATED);
	EXPECT_FALSE(set.ratio_stale);
	EXPECT_EQ(set.generation_ratio, c.expected_ratio);
	if(c.demand > 0) {
		EXPECT_EQ(set.entries[0].supply, c.expected_quota);
		EXPECT_EQ(set.entries[0].remaining, c.expected_quota);
		EXPECT_EQ(set.total_remaining, c.expected_quota);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, GenerationRatio, ::testing::Values(
	ratio_case_t{ "no_demand", true, 0, { 500, 0, 0 }, 0u, 0 },
	ratio_case_t{ "not_enforced", false, 1000, { 50, 0, 0 }, 33u << 25, 71 },
	ratio_case_t{ "enforced_no_history", true, 1000, { 0, 0, 0 }, 33u << 25, 71 },
	// Too few generated for the demand: the full share, quotas scaled down
	// to (1000 x 9 x 237 + 131071) >> 17.
	ratio_case_t{ "enforced_short", true, 1000, { 50, 0, 0 }, 33u << 25, 17 },
	// Plenty generated: a smaller share that just meets the demand.
	ratio_case_t{ "enforced_one_month", true, 1000, { 3000, 0, 0 }, ratio_for(3000), 71 },
	ratio_case_t{ "enforced_two_months", true, 1000, { 3000, 6000, 0 }, ratio_for(4500), 71 },
	ratio_case_t{ "enforced_three_months", true, 1000, { 3000, 6000, 9000 }, ratio_for(6000), 71 },
	// The month before counts only when it had traffic.
	ratio_case_t{ "enforced_gap", true, 1000, { 3000, 0, 9000 }, ratio_for(3000), 71 },
	// Counters no game reaches, as a damaged savegame may hold them, count
	// as the most a game can generate.
	ratio_case_t{ "enforced_huge_history", true, 1000, { INT64_MAX, INT64_MAX, INT64_MAX }, ratio_for((sint64)1 << 40), 71 }),
	[](const ::testing::TestParamInfo<ratio_case_t> &i) { return std::string(i.param.name); });


class FactoryQuotas : public quota_world_t
{
};

// Quotas move by the change of demand; a cut larger than what is left
// empties the entry without taking more than it had from the total.
TEST_F(FactoryQuotas, QuotaChangesKeepTheTotals)
{
	w->configure(dir, "factory_enforce_demand=0\n");
	sint64 history[4 * stadt_t::MAX_CITY_HISTORY] = {};
	stadt_t::factory_set_t set;
	set.update_factory(first, 1000);
	set.update_factory(second, 1000);
	set.recalc_generation_ratio(33, history, stadt_t::MAX_CITY_HISTORY, stadt_t::HIST_PAS_GENERATED);
	ASSERT_EQ(set.total_remaining, 142);
	set.entries[0].remaining = 10;
	set.total_remaining = 81;

	set.update_factory(first, 100);   // quota 71 -> 8: more than the 10 left
	set.update_factory(second, 2000); // quota 71 -> 141
	set.recalc_generation_ratio(33, history, stadt_t::MAX_CITY_HISTORY, stadt_t::HIST_PAS_GENERATED);
	EXPECT_EQ(set.entries[0].supply, 8);
	EXPECT_EQ(set.entries[0].remaining, 0);
	EXPECT_EQ(set.entries[1].supply, 141);
	EXPECT_EQ(set.entries[1].remaining, 141);
	EXPECT_EQ(set.total_remaining, 141);

	// Draws land only on entries with quota left.
	for(int i = 0; i < 20; i++) {
		EXPECT_EQ(set.get_random_entry(), &set.entries[1]);
	}
	set.new_month();
	EXPECT_EQ(set.get_random_entry(), nullptr);
	EXPECT_TRUE(set.ratio_stale);
}

} // namespace

class TownBusLine : public demo_road_row_t
{
};

// Two towns of the demo pakset joined by a bus line: the towns' own
// passengers find the line, the bus earns money within two months, and the
// passengers the towns sent are the ones the stops took, which are the ones
// waiting, riding or arrived.
TEST_F(TownBusLine, EarnsWithinTwoMonthsAndTheCountersAgree)
{
	halthandle_t a = demo_bus_stop(w, ROW, STOP_A, company);
	halthandle_t b = demo_bus_stop(w, ROW, STOP_B, company);

	// Each town: terraced houses on both sides of the road round its stop;
	// no growth, so that the towns stay as built.
	const building_desc_t *house = hausbauer_t::get_desc("Terraced house");
	ASSERT_NE(house, nullptr);
	auto town = [&](sint16 centre) {
		const hausbauer_t::building_list_t townhalls = hausbauer_t::townhalls;
		hausbauer_t::townhalls.clear();
		stadt_t *city = new stadt_t(world.get_public_player(), koord(centre, ROW - 1), 0);
		hausbauer_t::townhalls = townhalls;
		city->set_citygrowth_enabled(false);
		for(sint16 x = (sint16)(centre - 1); x <= centre + 1; x++) {
			for(sint16 y : { (sint16)(ROW - 1), (sint16)(ROW + 1) }) {
				gebaeude_t *gb = hausbauer_t::build(nullptr, w.surface(koord(x, y))->get_pos(), 0, house);
				EXPECT_NE(gb, nullptr);
				city->add_gebaeude_to_stadt(gb);
			}
		}
		world.add_city(city);
		return city;
	};
	stadt_t *town_a = town(STOP_A);
	stadt_t *town_b = town(STOP_B);

	const demo_bus_line_t bus_line = start_demo_bus_line(w, ROW, { STOP_A, STOP_B }, company);
	ASSERT_NE(bus_line.cnv, nullptr);
	convoi_t *cnv = bus_line.cnv;
	const convoihandle_t handle = cnv->self_handle();

	const uint32 months = run_until_earning(cnv);
	ASSERT_TRUE(handle.is_bound());
	EXPECT_GT(convoy_sum(cnv, CONVOI_REVENUE), 0);
	EXPECT_LE(months, 2u);

	auto town_sum = [&](stadt_t::city_history_t col) {
		sint64 s = 0;
		for(const stadt_t *c : { town_a, town_b }) {
			for(int m = 0; m < MONTHS; m++) {
				s += c->get_month_value(m, col);
			}
		}
		return s;
	};
	auto stop_sum = [&](int col) {
		sint64 s = 0;
		for(halthandle_t h : { a, b }) {
			for(int m = 0; m < MONTHS; m++) {
				s += h->get_finance_history((uint8)m, (uint8)col);
			}
		}
		return s;
	};
	const sint64 transported = town_sum(stadt_t::HIST_PAS_TRANSPORTED);
	EXPECT_GT(transported, 0);
	EXPECT_EQ(stop_sum(haltestelle_t::HALT_HAPPY), transported);
	EXPECT_EQ(stop_sum(haltestelle_t::HALT_WALKED), town_sum(stadt_t::HIST_PAS_WALKED));
	EXPECT_LE(transported + town_sum(stadt_t::HIST_PAS_WALKED), town_sum(stadt_t::HIST_PAS_GENERATED));

	// Every passenger a stop took is still waiting, on the bus or arrived.
	sint64 riding = 0;
	for(const ware_t &w : bus_line.bus->get_cargo()) {
		if(w.is_passenger()) {
			riding += w.get_menge();
		}
	}
	const sint64 waiting = (sint64)a->get_ware_summe(goods_manager_t::passengers) + b->get_ware_summe(goods_manager_t::passengers);
	EXPECT_EQ(waiting + riding + stop_sum(haltestelle_t::HALT_ARRIVED), transported);
	const sint64 carried = convoy_sum(cnv, CONVOI_TRANSPORTED);
	EXPECT_GT(carried, 0);
	EXPECT_EQ(carried, stop_sum(haltestelle_t::HALT_ARRIVED));

	cnv->destroy();
	haltestelle_t::destroy_all();
}
