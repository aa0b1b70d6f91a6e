// Factories shipping their products through stops, goods and passengers
// arriving, the goods in transit and the supplier and consumer links.

#include "kelfab.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "descriptor/factory_desc.h"
#include "kelcity.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelware.h"
#include "support/demo_bus_line.h"
#include "support/factory_paks.h"
#include "support/stop_world.h"
#include "utils/kelrandom.h"

namespace {

// A 24 x 24 world with coverage 2 and stations for everything: a "Mine"
// makes coal, a "Mill" and a "Kiln" take it, a "Plant" takes ore.
class FactoryDelivery : public stop_world_test_t
{
protected:
	void SetUp() override
	{
		std::vector<pak_node_t> nodes;
		nodes.push_back(station_building_node("Station", road_wt, 7, 32));
		pak_factory_t f;
		f.productivity = 100;
		f.pax_boost = 100;
		nodes.push_back(factory_pak_node("Mine", f, {}, { pak_factory_product_node("Coal", 100) }));
		nodes.push_back(factory_pak_node("Mill", f, { pak_factory_supplier_node("Coal", 50, 0, 256) }, {}));
		nodes.push_back(factory_pak_node("Kiln", f, { pak_factory_supplier_node("Coal", 50, 0, 256) }, {}));
		nodes.push_back(factory_pak_node("Plant", f, { pak_factory_supplier_node("Ore", 50, 0, 256) }, {}));
		make_world(std::move(nodes), 24, 24);
		w->configure(dir, "station_coverage=2\n");
		setkelrand(7, 7);
	}

	// A factory whose inputs order (as just-in-time consumers do while they
	// want goods).
	fabrik_t *place(const char *kind, koord k)
	{
		fabrik_t *fab = new fabrik_t(koord3d(k, 0), company(), factory_builder_t::get_desc(kind), 100);
		fab->build(0, false, false);
		world().add_fab(fab);
		for(ware_production_t &in : fab->get_input()) {
			in.ordering = true;
		}
		return fab;
	}

	halthandle_t stop_at(koord k)
	{
		halthandle_t halt = haltestelle_t::create(k, company());
		EXPECT_NE(hausbauer_t::build_station_extension_depot(company(), koord3d(k, 0), 0, hausbauer_t::get_desc("Station"), &halt),
			nullptr);
		return halt;
	}

	static const goods_desc_t *goods(const char *name) { return goods_manager_t::get_info(name); }

	// The mine's output filled to capacity, as after a long production.
	static void fill(fabrik_t *fab)
	{
		ware_production_t &out = fab->get_output()[0];
		out.stock = out.capacity;
	}
};


// A consumer within walking distance of the mine's stop receives the
// packet at once: its stock and received count rise, nothing stays in
// transit, the mine books the delivery and marks the consumer active.
TEST_F(FactoryDelivery, PacketToAConsumerInWalkingDistanceArrivesAtOnce)
{
	fabrik_t *mine = place("Mine", koord(5, 5));
	fabrik_t *mill = place("Mill", koord(8, 5));
	stop_at(koord(6, 6));
	mine->add_lieferziel(mill->get_pos().get_2d());
	ASSERT_EQ(mill->get_suppliers().get_count(), 1u);
	EXPECT_FALSE(mine->is_active_lieferziel(mill->get_pos().get_2d()));

	fill(mine);
	const sint32 stock_before = mine->get_output()[0].stock;
	mine->verteile_waren(0);

	const sint64 shipped = mine->get_output()[0].get_stat(0, ware_production_t::DELIVERED);
	EXPECT_GT(shipped, 0);
	EXPECT_LT(mine->get_output()[0].stock, stock_before);
	EXPECT_EQ(mill->get_input()[0].get_stat(0, ware_production_t::RECEIVED), shipped);
	EXPECT_EQ(mill->get_input()[0].get_stat(0, ware_production_t::IN_TRANSIT), 0);
	EXPECT_GT(mill->get_input()[0].stock, 0);
	EXPECT_TRUE(mine->is_active_lieferziel(mill->get_pos().get_2d()));
	mine->new_month();
	EXPECT_FALSE(mine->is_active_lieferziel(mill->get_pos().get_2d()));
}


// Without a stop, without consumers, or with consumers only out of every
// stop's reach, nothing leaves the store.
TEST_F(FactoryDelivery, NoStopNoConsumerOrNoRouteShipsNothing)
{
	fabrik_t *mine = place("Mine", koord(5, 5));
	fabrik_t *mill = place("Mill", koord(18, 18));
	fill(mine);
	const sint32 full = mine->get_output()[0].stock;

	mine->verteile_waren(0);  // no consumer
	mine->add_lieferziel(mill->get_pos().get_2d());
	mine->verteile_waren(0);  // no stop
	stop_at(koord(6, 6));
	mine->verteile_waren(0);  // the mill is covered by no stop
	EXPECT_EQ(mine->get_output()[0].stock, full);
	EXPECT_EQ(mine->get_output()[0].get_stat(0, ware_production_t::DELIVERED), 0);
	EXPECT_EQ(mill->get_input()[0].get_stat(0, ware_production_t::RECEIVED), 0);
}


// Without just-in-time the consumer with the most free room gets the
// packet.
TEST_F(FactoryDelivery, ConsumerWithMoreRoomIsChosen)
{
	w->configure(dir, "station_coverage=2\njust_in_time=0\n");
	ASSERT_EQ(world().get_settings().get_just_in_time(), 0);
	fabrik_t *mine = place("Mine", koord(5, 5));
	fabrik_t *mill = place("Mill", koord(8, 5));
	fabrik_t *kiln = place("Kiln", koord(5, 8));
	stop_at(koord(6, 6));
	mine->add_lieferziel(mill->get_pos().get_2d());
	mine->add_lieferziel(kiln->get_pos().get_2d());
	for(fabrik_t *nearly_full : { mill, kiln }) {
		fabrik_t *other = nearly_full == mill ? kiln : mill;
		nearly_full->get_input()[0].stock = nearly_full->get_input()[0].capacity - 1;
		other->get_input()[0].stock = 0;
		const sint64 before = other->get_input()[0].get_stat(0, ware_production_t::RECEIVED);
		const sint64 full_before = nearly_full->get_input()[0].get_stat(0, ware_production_t::RECEIVED);
		fill(mine);
		mine->verteile_waren(0);
		EXPECT_GT(other->get_input()[0].get_stat(0, ware_production_t::RECEIVED), before) << other->get_name();
		EXPECT_EQ(nearly_full->get_input()[0].get_stat(0, ware_production_t::RECEIVED), full_before);
	}
}


// The production step ships a full output by itself.
TEST_F(FactoryDelivery, ProductionStepShipsFullOutputs)
{
	fabrik_t *mine = place("Mine", koord(5, 5));
	fabrik_t *mill = place("Mill", koord(8, 5));
	stop_at(koord(6, 6));
	mine->add_lieferziel(mill->get_pos().get_2d());
	fill(mine);
	for(int i = 0; i < 8; i++) {
		mine->step(256);
	}
	EXPECT_GT(mine->get_output()[0].get_stat(0, ware_production_t::DELIVERED), 0);
	EXPECT_GT(mill->get_input()[0].get_stat(0, ware_production_t::RECEIVED), 0);
}


// A mine ships in its own step to two mills, one before it in the world's
// list and one after it; the mills, put off between their events, are
// woken by the goods in the mine's step. Stocks, figures and shipments read
// at every step and now and then are those of factories called at every
// step.
TEST_F(FactoryDelivery, GoodsShippedInAStepReachFactoriesPutOffBeforeAndAfter)
{
	intr_disable();
	auto run = [this](bool deferred, uint32 &put_off) {
		fabrik_t::deferred_steps = deferred;
		// The list runs newest first: the first mill comes after the mine.
		// The other mill is built a few steps later, so that its cycles
		// fall between the mine's.
		fabrik_t *mill_after = place("Mill", koord(8, 5));
		fabrik_t *mine = place("Mine", koord(5, 5));
		fabrik_t *mill_before = nullptr;
		stop_at(koord(6, 6));
		mine->add_lieferziel(mill_after->get_pos().get_2d());
		std::vector<sint64> trace;
		const fabrik_t *fabs[] = { mine, mill_after, mill_after };
		const int read_every[] = { 1, 5, 7 };
		for(int i = 0; i < 600; i++) {
			if(i == 3) {
				mill_before = place("Mill", koord(8, 7));
				mine->add_lieferziel(mill_before->get_pos().get_2d());
				fabs[2] = mill_before;
			}
			if(i % 150 == 0) {
				fill(mine);
			}
			fabrik_t::step_all(world().get_fab_list(), 128);
			for(int k = 0; k < 3; k++) {
				put_off += fabs[k]->is_stepping_put_off();
				if(i % read_every[k] == 0) {
					for(const vector_tpl<ware_production_t> *slots : { &fabs[k]->get_input(), &fabs[k]->get_output() }) {
						for(const ware_production_t &slot : *slots) {
							trace.insert(trace.end(), { slot.stock, slot.weighted_sum_storage, slot.get_stat(0, ware_production_t::RECEIVED),
								slot.get_stat(0, ware_production_t::DELIVERED), slot.get_stat(0, ware_production_t::STORAGE),
								slot.get_stat(0, ware_production_t::IN_TRANSIT) });
						}
					}
					trace.push_back(fabs[k]->is_currently_producing());
				}
			}
		}
		// Goods reached both mills.
		EXPECT_GT(mill_before->get_input()[0].get_stat(0, ware_production_t::RECEIVED), 0);
		EXPECT_GT(mill_after->get_input()[0].get_stat(0, ware_production_t::RECEIVED), 0);
		for(fabrik_t *fab : { mine, mill_before, mill_after }) {
			fab->new_month();
			trace.push_back(fab->get_stat(1, fabrik_t::FAB_PRODUCTION));
			for(const ware_production_t &slot : fab->get_input()) {
				trace.push_back(slot.get_stat(1, ware_production_t::STORAGE));
			}
		}
		fabrik_t::deferred_steps = true;
		return trace;
	};
	uint32 every_put_off = 0, put_off = 0;
	const std::vector<sint64> every = run(false, every_put_off);
	w.reset();
	SetUp();
	const std::vector<sint64> deferred = run(true, put_off);
	EXPECT_EQ(every_put_off, 0u);
	EXPECT_GT(put_off, 0u);
	ASSERT_EQ(every.size(), deferred.size());
	for(size_t k = 0; k < every.size(); k++) {
		ASSERT_EQ(every[k], deferred[k]) << "at " << k;
	}
}


// Idle factories are put off over their distribution cycles and empty
// arrival windows, and those cycles read the stops of the factory's square
// and the goods on their way. A stop built by a full mine with a consumer
// (it ships from its next cycle), the stop removed again, a far stop built,
// goods counted in transit to a consumer and taken off again, passengers
// at another (its windows are no longer empty), and a consumer and a stop
// for a second full mine late:
// what is read at every step and now and then, and the saved files, are
// those of factories called at every step.
TEST_F(FactoryDelivery, StopsAndTransitReachFactoriesPutOffOverCycles)
{
	intr_disable();
	// Saving names the pakset.
	const pak_test_folder_t folder(dir);
	auto run = [this](bool deferred, uint32 &put_off, std::vector<std::string> &saved) {
		fabrik_t::deferred_steps = deferred;
		fabrik_t *mill = place("Mill", koord(8, 5));
		fabrik_t *kiln = place("Kiln", koord(18, 18));
		fabrik_t *mine = place("Mine", koord(5, 5));
		fabrik_t *plant = place("Plant", koord(18, 5));
		fabrik_t *second_mine = place("Mine", koord(5, 8));
		const fabrik_t *fabs[] = { mill, kiln, mine, plant, second_mine };
		const int read_every[] = { 1, 3, 1, 11, 29 };
		fill(mine);
		fill(second_mine);
		mine->add_lieferziel(mill->get_pos().get_2d());
		ware_t coal(goods("Coal"));
		coal.set_menge(3);
		coal.set_zielpos(kiln->get_pos().get_2d());
		halthandle_t stop;
		std::vector<sint64> trace;
		for(int i = 0; i < 700; i++) {
			if(i == 100) {
				stop = stop_at(koord(6, 6));
			}
			if(i == 230) {
				haltestelle_t::destroy(stop);
			}
			if(i == 300) {
				stop_at(koord(12, 12));
			}
			if(i == 40 || i == 380) {
				fabrik_t::update_transit(&coal, i == 40);
			}
			if(i == 60) {
				plant->liefere_an(goods_manager_t::passengers, 4);
			}
			if(i == 450) {
				fill(second_mine);
				second_mine->add_lieferziel(mill->get_pos().get_2d());
				stop_at(koord(6, 7));
			}
			// Steps of 100 ms, then 300 ms.
			fabrik_t::step_all(world().get_fab_list(), i < 350 ? 100 : 300);
			for(int k = 0; k < 5; k++) {
				put_off += fabs[k]->is_stepping_put_off();
				trace.push_back(fabs[k]->get_status());
				if(i % read_every[k] == 0) {
					for(const vector_tpl<ware_production_t> *slots : { &fabs[k]->get_input(), &fabs[k]->get_output() }) {
						for(const ware_production_t &slot : *slots) {
							trace.insert(trace.end(), { slot.stock, slot.ordering, slot.weighted_sum_storage,
								slot.get_stat(0, ware_production_t::RECEIVED), slot.get_stat(0, ware_production_t::DELIVERED),
								slot.get_stat(0, ware_production_t::IN_TRANSIT) });
						}
					}
					const fabrik_t::arrival_statistics_t &pax = fabs[k]->get_pax_arrivals();
					trace.insert(trace.end(), { fabs[k]->is_currently_producing(), fabs[k]->get_transit_total(),
						fabs[k]->get_input_total(), fabs[k]->get_output_total(), fabs[k]->get_prodfactor_pax(), pax.current,
						pax.total, fabs[k]->get_mail_arrivals().current });
				}
			}
			if(i % 90 == 45) {
				const std::string file = dir.file("cycles.sve");
				EXPECT_TRUE(world().save(file.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
				saved.push_back(temp_dir_t::read(file));
			}
		}
		// Both mines shipped once their stops came.
		EXPECT_GT(mill->get_input()[0].get_stat(0, ware_production_t::RECEIVED), 0);
		EXPECT_GT(second_mine->get_output()[0].get_stat(0, ware_production_t::DELIVERED), 0);
		fabrik_t::deferred_steps = true;
		return trace;
	};
	uint32 every_put_off = 0, put_off = 0;
	std::vector<std::string> every_saved, put_off_saved;
	const std::vector<sint64> every = run(false, every_put_off, every_saved);
	w.reset();
	SetUp();
	const std::vector<sint64> deferred = run(true, put_off, put_off_saved);
	EXPECT_EQ(every_put_off, 0u);
	// Most factories sit put off over most of their cycles.
	EXPECT_GT(put_off, 2000u) << put_off;
	expect_put_off_run_alike(every, deferred, every_saved, put_off_saved);
}


// Goods a factory does not take are refused untouched; passengers and mail
// are all taken and counted, and arrivals earn the boost.
TEST_F(FactoryDelivery, ArrivalsOfGoodsPassengersAndMail)
{
	fabrik_t *plant = place("Plant", koord(5, 5));
	const sint32 stock = plant->get_input()[0].stock;
	EXPECT_EQ(plant->liefere_an(goods("Coal"), 10), -1);
	EXPECT_EQ(plant->get_input()[0].stock, stock);
	EXPECT_EQ(plant->get_input()[0].get_stat(0, ware_production_t::RECEIVED), 0);
	EXPECT_EQ(plant->input_vorrat_an(goods("Coal")), -1);
	EXPECT_EQ(plant->vorrat_an(goods("Ore")), -1);
	EXPECT_EQ(plant->is_needed(goods("Coal")), -1);
	EXPECT_EQ(plant->input_vorrat_an(goods("Ore")), stock >> 10);

	EXPECT_EQ(plant->liefere_an(goods_manager_t::passengers, 7), 7);
	EXPECT_EQ(plant->liefere_an(goods_manager_t::mail, 3), 3);
	EXPECT_EQ(plant->get_stat(0, fabrik_t::FAB_PAX_ARRIVED), 7);
	EXPECT_EQ(plant->get_stat(0, fabrik_t::FAB_MAIL_ARRIVED), 3);
	EXPECT_EQ(plant->get_pax_arrivals().total, 7u);
	EXPECT_EQ(plant->get_mail_arrivals().total, 3u);
	EXPECT_GT(plant->get_prodfactor_pax(), 0);
	EXPECT_EQ(plant->get_stat(0, fabrik_t::FAB_BOOST_PAX), plant->get_prodfactor_pax());
}


// Packets on their way are counted at the consumer's input, and only there.
TEST_F(FactoryDelivery, TransitIsBookedAtTheTarget)
{
	fabrik_t *mill = place("Mill", koord(8, 5));
	ware_t coal(goods("Coal"));
	coal.set_menge(12);
	coal.set_zielpos(mill->get_pos().get_2d());
	fabrik_t::apply_transit(&coal);
	EXPECT_EQ(mill->get_input()[0].get_stat(0, ware_production_t::IN_TRANSIT), 12);
	fabrik_t::update_transit(&coal, false);
	EXPECT_EQ(mill->get_input()[0].get_stat(0, ware_production_t::IN_TRANSIT), 0);
	ware_t pax(goods_manager_t::passengers);
	pax.set_menge(5);
	pax.set_zielpos(mill->get_pos().get_2d());
	fabrik_t::apply_transit(&pax);
	EXPECT_EQ(mill->get_input()[0].get_stat(0, ware_production_t::IN_TRANSIT), 0);
}


// Links: a position is a consumer once, suppliers are found by their
// products, and a factory is never its own supplier.
TEST_F(FactoryDelivery, SupplierAndConsumerLinks)
{
	fabrik_t *mine = place("Mine", koord(5, 5));
	fabrik_t *second_mine = place("Mine", koord(15, 15));
	fabrik_t *mill = place("Mill", koord(8, 5));
	fabrik_t *plant = place("Plant", koord(5, 12));
	const koord at = mill->get_pos().get_2d();

	mine->add_lieferziel(at);
	mine->add_lieferziel(at);
	EXPECT_EQ(mine->get_lieferziele().get_count(), 1u);
	EXPECT_EQ(mill->get_suppliers().get_count(), 1u);

	EXPECT_FALSE(plant->add_supplier(mine));
	EXPECT_FALSE(mine->add_supplier(mill));
	EXPECT_FALSE(mill->add_supplier(mill));
	EXPECT_TRUE(mill->add_supplier(second_mine));
	EXPECT_EQ(second_mine->get_lieferziele().get_count(), 1u);

	fabrik_t *kiln = place("Kiln", koord(12, 12));
	kiln->add_all_suppliers();
	ASSERT_EQ(kiln->get_suppliers().get_count(), 2u);
	// Sorted by distance from the kiln.
	EXPECT_EQ(kiln->get_suppliers()[0], second_mine->get_pos().get_2d());
	EXPECT_EQ(mine->get_lieferziele().get_count(), 2u);
	EXPECT_TRUE(plant->get_suppliers().empty());

	mine->rem_lieferziel(at);
	EXPECT_EQ(mine->get_lieferziele().get_count(), 1u);
}

} // namespace

namespace {

// Without enforced demand every target city may send the whole demand;
// the city's sets follow base production changes and forget a factory
// that drops the city.
TEST_F(FactoryDelivery, TargetCitiesHoldTheFactorysDemand)
{
	fabrik_t *plant = place("Plant", koord(5, 5));
	stadt_t *city = new stadt_t(world().get_public_player(), koord(15, 15), 0);
	plant->add_target_city(city);
	plant->add_target_city(city);
	ASSERT_EQ(plant->get_target_cities().get_count(), 1u);
	const stadt_t::factory_set_t &pax = city->get_target_factories_for_pax();
	const stadt_t::factory_set_t &mail = city->get_target_factories_for_mail();
	ASSERT_EQ(pax.entries.get_count(), 1u);
	EXPECT_EQ(pax.get_entry(plant)->demand, (sint32)(plant->get_scaled_pax_demand() << 4));
	EXPECT_EQ(mail.get_entry(plant)->demand, (sint32)(plant->get_scaled_mail_demand() << 4));

	plant->set_base_production(400);
	EXPECT_EQ(pax.get_entry(plant)->demand, (sint32)(plant->get_scaled_pax_demand() << 4));
	EXPECT_EQ(pax.total_demand, pax.get_entry(plant)->demand);

	plant->remove_target_city(city);
	EXPECT_TRUE(plant->get_target_cities().empty());
	EXPECT_TRUE(pax.entries.empty());
	EXPECT_TRUE(mail.entries.empty());
	EXPECT_EQ(pax.total_demand, 0);
	delete city;
}

} // namespace

namespace {

// With enforced demand one city still gets the whole demand; several cities
// of no size share nothing, rather than divide by a weight sum of zero.
TEST_F(FactoryDelivery, EnforcedDemandWithCitiesOfNoSize)
{
	w->configure(dir, "station_coverage=2\nfactory_enforce_demand=1\n");
	ASSERT_TRUE(world().get_settings().get_factory_enforce_demand());
	fabrik_t *plant = place("Plant", koord(5, 5));
	stadt_t *near_city = new stadt_t(world().get_public_player(), koord(8, 8), 0);
	stadt_t *far_city = new stadt_t(world().get_public_player(), koord(18, 18), 0);
	plant->add_target_city(near_city);
	EXPECT_EQ(near_city->get_target_factories_for_pax().get_entry(plant)->demand,
		(sint32)(plant->get_scaled_pax_demand() << 4));
	plant->add_target_city(far_city);
	for(stadt_t *city : { near_city, far_city }) {
		ASSERT_LT(city->get_inhabitants(), 1);
		EXPECT_EQ(city->get_target_factories_for_pax().get_entry(plant)->demand, 0);
		EXPECT_EQ(city->get_target_factories_for_mail().get_entry(plant)->demand, 0);
	}
	plant->clear_target_cities();
	EXPECT_TRUE(near_city->get_target_factories_for_pax().entries.empty());
	EXPECT_TRUE(far_city->get_target_factories_for_mail().entries.empty());
	delete near_city;
	delete far_city;
}

} // namespace


class TimberLorryLine : public demo_road_row_t
{
};

// A forest and its sawmill of the demo pakset at the two ends of a road,
// loading bays in front of them and a timber lorry between them: the
// forest's wood rides the lorry, pays its owner within two months, and the
// forest's, the stops' and the sawmill's counters agree with the lorry's.
TEST_F(TimberLorryLine, EarnsWithinTwoMonthsAndTheCountersAgree)
{
	auto bay = [&](sint16 x) {
		halthandle_t h = haltestelle_t::create(koord(x, ROW), company);
		EXPECT_NE(hausbauer_t::build_station_extension_depot(company, w.surface(koord(x, ROW))->get_pos(), 0,
			hausbauer_t::get_desc("LorryStop"), &h), nullptr);
		return h;
	};
	auto factory = [&](const char *kind, sint16 x) {
		const factory_desc_t *desc = factory_builder_t::get_desc(kind);
		EXPECT_NE(desc, nullptr) << kind;
		fabrik_t *fab = new fabrik_t(w.surface(koord(x, ROW - 1))->get_pos(), company, desc, 100);
		fab->build(0, false, false);
		world.add_fab(fab);
		return fab;
	};
	fabrik_t *forest = factory("Timber forest", STOP_A);
	fabrik_t *sawmill = factory("Sawmill", STOP_B);
	halthandle_t a = bay(STOP_A);
	halthandle_t b = bay(STOP_B);
	forest->add_lieferziel(sawmill->get_pos().get_2d());
	ASSERT_EQ(sawmill->get_suppliers().get_count(), 1u);

	const demo_bus_line_t lorry_line = start_demo_bus_line(w, ROW, { STOP_A, STOP_B }, company, "Timber lorry");
	ASSERT_NE(lorry_line.cnv, nullptr);
	convoi_t *cnv = lorry_line.cnv;
	const convoihandle_t handle = cnv->self_handle();

	const uint32 months = run_until_earning(cnv);
	ASSERT_TRUE(handle.is_bound());
	EXPECT_GT(convoy_sum(cnv, CONVOI_REVENUE), 0);
	EXPECT_LE(months, 2u);
	// The owner books it as goods revenue of its lorries.
	sint64 goods_revenue = 0;
	for(int m = 0; m < MONTHS; m++) {
		goods_revenue += company->get_finance()->get_history_veh_month(TT_TRUCK, m, ACCT_REVENUE_GOODS);
	}
	EXPECT_GT(goods_revenue, 0);

	auto stat = [&](const ware_production_t &p, int col) {
		sint64 s = 0;
		for(int m = 0; m < MONTHS; m++) {
			s += p.get_stat(m, col);
		}
		return s;
	};
	auto stop_sum = [&](halthandle_t h, int col) {
		sint64 s = 0;
		for(int m = 0; m < MONTHS; m++) {
			s += h->get_finance_history((uint8)m, (uint8)col);
		}
		return s;
	};
	const sint64 shipped = stat(forest->get_output()[0], ware_production_t::DELIVERED);
	const sint64 carried = convoy_sum(cnv, CONVOI_TRANSPORTED);
	EXPECT_GT(carried, 0);
	// Everything the forest shipped waits at its bay, rides the lorry or
	// reached the sawmill's bay, where the lorry's load was booked.
	sint64 riding = 0;
	for(const ware_t &wood : lorry_line.bus->get_cargo()) {
		riding += wood.get_menge();
	}
	const sint64 waiting = (sint64)a->get_ware_summe(forest->get_output()[0].get_typ());
	EXPECT_EQ(waiting + riding + stop_sum(b, haltestelle_t::HALT_ARRIVED), shipped);
	EXPECT_EQ(carried, stop_sum(b, haltestelle_t::HALT_ARRIVED));
	// The sawmill counts what arrived, and nothing is left in transit.
	const ware_production_t &in = sawmill->get_input()[0];
	EXPECT_EQ(stat(in, ware_production_t::RECEIVED), carried);
	EXPECT_EQ(in.get_stat(0, ware_production_t::IN_TRANSIT), waiting + riding);

	cnv->destroy();
	haltestelle_t::destroy_all();
}
