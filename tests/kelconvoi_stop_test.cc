// A convoy at a stop: which vehicles stand at the platform, what a loading
// pass moves and costs, when the convoy stays or leaves, and a whole run of
// a bus line carrying passengers between two stops.

#include "kelconvoi.h"

#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/schedule.h"
#include "descriptor/goods_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/vehicle_desc.h"
#include "keldepot.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "pakwriter/building_nodes.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/pak_loading.h"
#include "support/demo_bus_line.h"
#include "support/depot_line.h"
#include "support/factory_paks.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/required_objects.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"

namespace {

pak_node_t road_stop_building(const char *name)
{
	pak_building_t b;
	b.name = name;
	b.type = building_desc_t::station;
	b.extra_data = road_wt;
	b.enables = 7;
	b.capacity = 200;
	b.level = 1;
	b.layouts = 4;
	return pak_uniform_building_node(b, one_pixel_image());
}

pak_vehicle_t truck_kind(const char *name, const char *freight)
{
	pak_vehicle_t v = plain_vehicle_kind(name, road_wt);
	v.freight = freight;
	v.capacity = 10;
	v.len = 8;
	v.loading_time = 1000;
	return v;
}

// A road of tiles x = 1 .. LAST on one row with a depot at x = 1; trucks
// for Coal and for Ore, a bus, and a road station.
class ConvoyAtStop : public ::testing::Test
{
protected:
	static constexpr sint16 ROW = 2;
	static constexpr sint16 LAST = 12;

	void SetUp() override
	{
		haltestelle_t::destroy_all();
		vehicle_builder_t::reset();
		reset_factory_registries();
		pak_vehicle_t long_truck = truck_kind("Long truck", "Coal");
		long_truck.len = 16;
		long_truck.loading_time = 4000;
		load_factory_pak(dir, { pak_vehicle_node(truck_kind("Coal truck", "Coal")),
			pak_vehicle_node(truck_kind("Ore truck", "Ore")), pak_vehicle_node(long_truck),
			pak_vehicle_node(truck_kind("Bus", "Passagiere")), road_stop_building("Station") });
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 5, o);
		owner = w->world().get_player(0);
		lay_line_from_depot<strasse_t, strassendepot_t>(*w, ROW, LAST, owner, road_wt);
	}
	void TearDown() override
	{
		if(cnv) {
			cnv->destroy();
		}
		haltestelle_t::destroy_all();
		w.reset();
		reset_factory_registries();
	}

	grund_t *ground(sint16 x) const { return w->surface(koord(x, ROW)); }

	// A stop of the owner over the tiles.
	halthandle_t stop(std::initializer_list<sint16> xs)
	{
		halthandle_t h = haltestelle_t::create(koord(*xs.begin(), ROW), owner);
		for(sint16 x : xs) {
			EXPECT_NE(hausbauer_t::build_station_extension_depot(owner, ground(x)->get_pos(), 0,
				hausbauer_t::get_desc("Station"), &h), nullptr);
		}
		return h;
	}

	struct entry_t { sint16 x; uint8 minimum_loading; sint8 shift; };

	// A convoy heading east with its front at front_x (two short vehicles
	// to a tile, a long one to a tile), arrived at its first entry.
	void arrive(std::initializer_list<const char *> kinds, sint16 front_x, std::initializer_list<entry_t> entries)
	{
		cnv = new convoi_t(owner);
		sint32 behind = 0;
		for(const char *k : kinds) {
			auto *v = new kind_vehicle_t(vehicle_builder_t::get_info(k), owner);
			const koord3d pos = ground((sint16)(front_x - behind / 16))->get_pos();
			v->set_pos(pos);
			v->set_revenue_from(pos);
			v->set_direction(ribi_t::east);
			v->set_flag(obj_t::not_on_map);
			behind += v->get_desc()->get_length();
			ASSERT_TRUE(cnv->add_vehikel(v));
		}
		schedule_t *s = new truck_schedule_t();
		for(const entry_t &e : entries) {
			ASSERT_TRUE(s->append(ground(e.x), e.minimum_loading, e.shift));
		}
		s->finish_editing();
		ASSERT_TRUE(cnv->set_schedule(s));
		cnv->ziel_erreicht();
		ASSERT_EQ(cnv->get_state(), convoi_t::LOADING);
	}

	static void wait_at(halthandle_t at, const char *goods, uint32 amount, halthandle_t to)
	{
		ware_t p(goods_manager_t::get_info(goods));
		p.set_menge(amount);
		p.set_ziel(to);
		p.set_zwischenziel(to);
		p.set_zielpos(to->get_basis_pos());
		at->starte_mit_route(p);
	}

	// Game time passes without the convoys moving.
	void let_pass(uint32 ticks)
	{
		while(ticks > 0) {
			const uint32 d = std::min<uint32>(ticks, 10000);
			w->world().sync_step(d, true, false);
			ticks -= d;
		}
	}

	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	player_t *owner = nullptr;
	convoi_t *cnv = nullptr;
};

} // namespace


// Only the vehicles wholly on stop tiles, the front tile counting whole,
// are paid, unload and load; the others keep their last stop.
TEST_F(ConvoyAtStop, OnlyTheVehiclesAtThePlatformLoad)
{
	const struct {
		const char *what;
		std::initializer_list<sint16> platform;
		bool other_stop_behind;
		std::initializer_list<const char *> kinds;
		std::vector<uint16> loaded;
	} cases[] = {
		{ "a one-tile platform takes two short trucks", { 8 }, false, { "Coal truck", "Coal truck", "Coal truck" },
			{ 10, 10, 0 } },
		{ "two tiles take all three", { 8, 7 }, false, { "Coal truck", "Coal truck", "Coal truck" }, { 10, 10, 10 } },
		{ "a long truck fills the front tile", { 8 }, false, { "Long truck", "Coal truck" }, { 10, 0 } },
		{ "a tile of another stop ends the platform", { 8 }, true, { "Coal truck", "Coal truck", "Coal truck" },
			{ 10, 10, 0 } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		halthandle_t a = stop(c.platform);
		if(c.other_stop_behind) {
			stop({ 7 });
		}
		halthandle_t b = stop({ 11 });
		wait_at(a, "Coal", 100, b);
		arrive(c.kinds, 8, { { 8, 0, 0 }, { 11, 0, 0 } });
		const koord3d earlier = ground(3)->get_pos();
		for(uint8 i = 0; i < cnv->get_vehicle_count(); i++) {
			cnv->get_vehikel(i)->set_revenue_from(earlier);
		}
		cnv->hat_gehalten(a);
		for(uint8 i = 0; i < cnv->get_vehicle_count(); i++) {
			const vehicle_t *v = cnv->get_vehikel(i);
			EXPECT_EQ(v->get_total_cargo(), c.loaded[i]) << (int)i;
			// Paid up to here, or still counting from the earlier stop.
			EXPECT_EQ(v->get_revenue_from(), c.loaded[i] ? v->get_pos() : earlier) << (int)i;
		}
		cnv->destroy();
		cnv = nullptr;
		haltestelle_t::destroy_all();
	}
}


// A pass takes at least 2000 ms, longer by the loading time of the share of
// the capacity moved; with nothing to wait for the convoy leaves at once,
// the schedule on its next entry and the free capacity booked.
TEST_F(ConvoyAtStop, PassTimeAndDeparture)
{
	const struct { const char *what; const char *kind; uint32 waiting; sint32 wait_lock; sint64 free; } cases[] = {
		{ "nothing moves", "Coal truck", 0, 2000, 10 },
		{ "a short loading time", "Coal truck", 5, 2000, 5 },
		{ "half of a slow truck", "Long truck", 5, 2000, 5 },
		{ "all of a slow truck", "Long truck", 10, 4000, 0 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		halthandle_t a = stop({ 8 });
		halthandle_t b = stop({ 11 });
		if(c.waiting) {
			wait_at(a, "Coal", c.waiting, b);
		}
		arrive({ c.kind }, 8, { { 8, 0, 0 }, { 11, 0, 0 } });
		cnv->hat_gehalten(a);
		EXPECT_EQ(cnv->get_state(), convoi_t::ROUTING_1);
		EXPECT_EQ(cnv->get_schedule()->get_current_stop(), 1);
		EXPECT_EQ(cnv->get_wait_lock(), c.wait_lock);
		EXPECT_EQ(cnv->get_loading_limit(), 0);
		EXPECT_EQ(cnv->get_financial_history(0, CONVOI_FREE_CAPACITY), c.free);
		cnv->destroy();
		cnv = nullptr;
		haltestelle_t::destroy_all();
	}
}


// Short of its minimum load a convoy waits: without a time limit at shift 0,
// else up to a month >> (16 - shift) since its arrival; shifts beyond 16
// wait a month.
TEST_F(ConvoyAtStop, WaitsForTheMinimumLoadByTheShift)
{
	const uint32 month = w->world().ticks_per_world_month();
	const struct { sint8 shift; uint32 elapsed; bool stays; } cases[] = {
		{ 0, 3 * month, true },
		{ 1, month >> 15, true },
		{ 1, (month >> 15) + 1, false },
		{ 4, month >> 12, true },
		{ 4, (month >> 12) + 1, false },
		{ 16, month, true },
		{ 16, month + 1, false },
		{ 100, month, true },
		{ 100, month + 1, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "shift " << (int)c.shift << " after " << c.elapsed);
		halthandle_t a = stop({ 8 });
		halthandle_t b = stop({ 11 });
		wait_at(a, "Coal", 3, b);
		arrive({ "Coal truck" }, 8, { { 8, 50, c.shift }, { 11, 0, 0 } });
		let_pass(c.elapsed);
		cnv->hat_gehalten(a);
		EXPECT_EQ(cnv->get_loading_level(), 30);
		EXPECT_EQ(cnv->get_state(), c.stays ? convoi_t::LOADING : convoi_t::ROUTING_1);
		EXPECT_EQ(cnv->get_schedule()->get_current_stop(), c.stays ? 0 : 1);
		if(c.stays) {
			EXPECT_EQ(cnv->get_loading_limit(), 50);
		}
		cnv->destroy();
		cnv = nullptr;
		haltestelle_t::destroy_all();
	}
}


// Before a depot everything is unloaded and nothing boards.
TEST_F(ConvoyAtStop, NextEntryADepotUnloadsEverything)
{
	halthandle_t a = stop({ 8 });
	halthandle_t b = stop({ 11 });
	halthandle_t c = stop({ 5 });
	// On board: goods for b; waiting: goods for c.
	wait_at(a, "Coal", 6, b);
	arrive({ "Coal truck" }, 8, { { 8, 0, 0 }, { 11, 0, 0 } });
	cnv->hat_gehalten(a);
	ASSERT_EQ(cnv->get_vehikel(0)->get_total_cargo(), 6);
	cnv->destroy();
	cnv = nullptr;

	// The same truck, loaded, at a with the depot next.
	wait_at(a, "Coal", 6, b);
	arrive({ "Coal truck" }, 8, { { 8, 0, 0 }, { 11, 0, 0 } });
	cnv->hat_gehalten(a);
	ASSERT_EQ(cnv->get_vehikel(0)->get_total_cargo(), 6);
	schedule_t *s = new truck_schedule_t();
	ASSERT_TRUE(s->append(ground(8)));
	ASSERT_TRUE(s->append(ground(1)));
	ASSERT_TRUE(s->append(ground(5)));
	s->finish_editing();
	ASSERT_TRUE(cnv->set_schedule(s));
	wait_at(a, "Coal", 4, c);
	cnv->ziel_erreicht();
	ASSERT_EQ(cnv->get_state(), convoi_t::LOADING);
	cnv->hat_gehalten(a);
	EXPECT_EQ(cnv->get_vehikel(0)->get_total_cargo(), 0);
	EXPECT_EQ(cnv->get_financial_history(0, CONVOI_TRANSPORTED), 6);
}


// A withdrawn convoy that is empty ends at the stop; one with load goes on.
TEST_F(ConvoyAtStop, WithdrawnEmptyConvoyEndsAtTheStop)
{
	const struct { const char *what; bool withdraw; uint32 waiting; convoi_t::states after; } cases[] = {
		{ "in service, empty", false, 0, convoi_t::ROUTING_1 },
		{ "withdrawn, loaded", true, 4, convoi_t::ROUTING_1 },
		{ "withdrawn, empty", true, 0, convoi_t::SELF_DESTRUCT },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		halthandle_t a = stop({ 8 });
		halthandle_t b = stop({ 11 });
		if(c.waiting) {
			wait_at(a, "Coal", c.waiting, b);
		}
		arrive({ "Coal truck" }, 8, { { 8, 0, 0 }, { 11, 0, 0 } });
		cnv->set_withdraw(c.withdraw);
		cnv->hat_gehalten(a);
		EXPECT_EQ(cnv->get_state(), c.after);
		if(c.after == convoi_t::SELF_DESTRUCT) {
			EXPECT_EQ(cnv->get_wait_lock(), 0);
			EXPECT_EQ(cnv->get_schedule()->get_current_stop(), 0);
			const convoihandle_t gone = cnv->self_handle();
			cnv->step();
			EXPECT_FALSE(gone.is_bound());
		}
		else {
			cnv->destroy();
		}
		cnv = nullptr;
		haltestelle_t::destroy_all();
	}
}



// Each leg is paid once: the part up to an interrupted trip by calc_gewinn,
// the rest where the passengers leave, at the convoy and the company alike.
TEST_F(ConvoyAtStop, EachLegIsPaidOnce)
{
	halthandle_t a = stop({ 3 });
	halthandle_t b = stop({ 11 });
	wait_at(a, "Passagiere", 10, b);
	arrive({ "Bus" }, 3, { { 3, 0, 0 }, { 11, 0, 0 } });
	cnv->hat_gehalten(a);
	vehicle_t *v = cnv->get_vehikel(0);
	ASSERT_EQ(v->get_total_cargo(), 10);
	ASSERT_EQ(cnv->get_state(), convoi_t::ROUTING_1);
	EXPECT_EQ(cnv->get_financial_history(0, CONVOI_REVENUE), 0);

	// Halfway the trip is interrupted.
	v->set_pos(ground(7)->get_pos());
	const sint64 first = v->calc_revenue(ground(3)->get_pos(), ground(7)->get_pos());
	ASSERT_GT(first, 0);
	cnv->calc_gewinn();
	cnv->calc_gewinn();
	EXPECT_EQ(v->get_revenue_from(), ground(7)->get_pos());
	EXPECT_EQ(cnv->get_financial_history(0, CONVOI_REVENUE), first);

	// On to b, where they leave.
	v->set_pos(ground(11)->get_pos());
	const sint64 second = v->calc_revenue(ground(7)->get_pos(), ground(11)->get_pos());
	cnv->ziel_erreicht();
	ASSERT_EQ(cnv->get_state(), convoi_t::LOADING);
	cnv->hat_gehalten(b);
	cnv->hat_gehalten(b);
	EXPECT_EQ(v->get_total_cargo(), 0);
	EXPECT_EQ(cnv->get_financial_history(0, CONVOI_REVENUE), first + second);
	EXPECT_EQ(cnv->get_financial_history(0, CONVOI_PROFIT), first + second);
	EXPECT_EQ(cnv->get_jahresgewinn(), first + second);
	EXPECT_EQ(owner->get_finance()->get_history_veh_month(TT_TRUCK, 0, ACCT_REVENUE_PAX), first + second);
}

// The whole way of a passenger: a bus of the demo pakset on a line of two
// bus stops, started from its depot, carries the passengers handed to the
// first stop to the second; the company is paid, and the convoy's and the
// line's figures agree.
TEST(BusLineRun, CarriesPassengersFromStopToStop)
{
	constexpr sint16 ROW = 2;
	constexpr sint16 LAST = 14;
	constexpr uint32 PASSENGERS = 20;
	demo_pak_world_t demo(16, 5);
	ASSERT_TRUE(demo.loaded);
	test_world_t &w = demo.w;
	karte_t &world = w.world();
	player_t *company = world.get_player(0);

	lay_demo_road(w, ROW, LAST, company);
	halthandle_t a = demo_bus_stop(w, ROW, 4, company);
	halthandle_t b = demo_bus_stop(w, ROW, 12, company);
	const demo_bus_line_t run_line = start_demo_bus_line(w, ROW, { 4, 12 }, company);
	ASSERT_NE(run_line.cnv, nullptr);
	convoi_t *cnv = run_line.cnv;
	const linehandle_t line = run_line.line;
	ASSERT_EQ(cnv->get_line(), line);
	const convoihandle_t handle = cnv->self_handle();

	// The stops learn of each other through the line; then passengers for
	// the second stop are routed and start at the first, as a city does.
	auto run = [&](uint32 steps, auto until) {
		for(uint32 i = 0; i < steps && !until(); i++) {
			world.sync_step(50, true, false);
			if(i % 4 == 3) {
				world.step();
			}
		}
	};
	ware_t p(goods_manager_t::passengers);
	p.set_menge(PASSENGERS);
	p.set_zielpos(koord(12, ROW));
	run(400, [&] { return haltestelle_t::search_route(&a, 1, false, p) != haltestelle_t::HALT_ROUTE_NONE; });
	ASSERT_EQ(p.get_ziel(), b);
	ASSERT_EQ(p.get_zwischenziel(), b);
	a->starte_mit_route(p);
	ASSERT_EQ(a->get_ware_summe(goods_manager_t::passengers), PASSENGERS);

	const uint32 month_start = world.get_current_month();
	run(20000, [&] { return cnv->get_financial_history(0, CONVOI_TRANSPORTED) >= PASSENGERS; });
	ASSERT_TRUE(handle.is_bound());
	ASSERT_EQ(world.get_current_month(), month_start) << "the figures compared are this month's";

	EXPECT_EQ(a->get_ware_summe(goods_manager_t::passengers), 0u);
	EXPECT_EQ(cnv->get_financial_history(0, CONVOI_TRANSPORTED), PASSENGERS);
	EXPECT_EQ(b->get_finance_history(0, haltestelle_t::HALT_ARRIVED), PASSENGERS);

	const sint64 revenue = cnv->get_financial_history(0, CONVOI_REVENUE);
	EXPECT_GT(revenue, 0);
	EXPECT_EQ(company->get_finance()->get_history_veh_month(TT_TRUCK, 0, ACCT_REVENUE_PAX), revenue);
	EXPECT_EQ(line->get_finance_history(0, kelline_t::LINE_REVENUE), revenue);
	EXPECT_EQ(line->get_finance_history(0, kelline_t::LINE_TRANSPORTED_GOODS), PASSENGERS);
	const sint64 profit = cnv->get_financial_history(0, CONVOI_PROFIT);
	EXPECT_EQ(profit, revenue + cnv->get_financial_history(0, CONVOI_OPERATIONS));
	EXPECT_EQ(line->get_finance_history(0, kelline_t::LINE_PROFIT), profit);
	EXPECT_EQ(line->get_finance_history(0, kelline_t::LINE_OPERATIONS), cnv->get_financial_history(0, CONVOI_OPERATIONS));
	EXPECT_EQ(cnv->get_jahresgewinn(), profit);

	cnv->destroy();
	haltestelle_t::destroy_all();
}
