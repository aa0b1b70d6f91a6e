#include "kelhalt.h"

#include <fstream>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "dataobj/schedule.h"
#include "dataobj/tabfile.h"
#include "descriptor/building_desc.h"
#include "kelconvoi.h"
#include "kelfab.h"
#include "kelline.h"
#include "kelplan.h"
#include "kelworld.h"
#include "pakwriter/building_nodes.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/stop_world.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "utils/plainstring.h"

namespace {



pak_node_t vehicle_node(const char *name, const char *freight)
{
	pak_vehicle_t v = plain_vehicle_kind(name, road_wt);
	v.freight = freight;
	v.capacity = 10;
	return pak_vehicle_node(v);
}


// A 64 x 64 world with up to 100 stops on a grid 6 tiles apart, so that
// with the default coverage of 2 no square is covered by two stops, and
// convoys without line whose schedules call at them. A network is built
// services first: the stations register the convoys calling at them when
// their tiles are added.
class Routing : public stop_world_test_t
{
protected:
	std::vector<halthandle_t> stops;

	void SetUp() override
	{
		std::vector<pak_node_t> nodes;
		nodes.push_back(station_building_node("Station", road_wt, haltestelle_t::PAX | haltestelle_t::POST | haltestelle_t::WARE, 100));
		nodes.push_back(station_building_node("BusStop", road_wt, haltestelle_t::PAX, 100));
		nodes.push_back(vehicle_node("Bus", goods_manager_t::PASSENGERS_NAME));
		nodes.push_back(vehicle_node("Van", goods_manager_t::MAIL_NAME));
		nodes.push_back(vehicle_node("Truck", "Coal"));
		nodes.push_back(factory_pak_node("Mill", pak_factory_t(), { pak_factory_supplier_node("Coal", 50, 1, 256) }, {}));
		make_world(std::move(nodes), 64, 64);
	}

	// Stops 6 apart cover no square twice; closer ones share squares.
	int spacing = 6;
	koord spot(int i) const
	{
		return koord((sint16)(3 + spacing * (i % 10)), (sint16)(3 + spacing * (i / 10)));
	}

	static uint8 catg_of(const char *goods) { return goods_manager_t::get_info(goods)->get_catg_index(); }
	static uint8 pax() { return 0; }

	// A convoy of one vehicle of the kind whose schedule calls at the spots
	// of the given stop numbers, in order.
	convoihandle_t service(const char *kind, const std::vector<int> &calls)
	{
		convoi_t *cnv = new convoi_t(company());
		cnv->add_vehikel(new kind_vehicle_t(vehicle_builder_t::get_info(kind), company()));
		schedule_t *s = new truck_schedule_t();
		s->entries.resize(255);
		for(int i : calls) {
			s->entries.append(schedule_entry_t(koord3d(spot(i), 0), 0, 0));
		}
		EXPECT_TRUE(cnv->set_schedule(s));
		convoys.push_back(cnv->self_handle());
		return cnv->self_handle();
	}

	// Stations at the first n spots (the kinds given per stop, "Station"
	// for the rest); stops[i] is the stop at spot i.
	void build_stops(int n, const std::map<int, const char *> &kinds = {})
	{
		for(int i = 0; i < n; i++) {
			auto k = kinds.find(i);
			const building_desc_t *desc = hausbauer_t::get_desc(k == kinds.end() ? "Station" : k->second);
			ASSERT_NE(desc, nullptr);
			halthandle_t halt = haltestelle_t::create(spot(i), company());
			ASSERT_NE(hausbauer_t::build_station_extension_depot(company(), koord3d(spot(i), 0), 0, desc, &halt), nullptr);
			stops.push_back(halt);
		}
	}

	// What the background work does in full: every stop's connections,
	// then the components.
	void rebuild_all()
	{
		for(halthandle_t h : stops) {
			h->rebuild_connections();
		}
		haltestelle_t::rebuild_connected_components();
	}


	ware_t packet_to(int stop, const char *goods = goods_manager_t::PASSENGERS_NAME)
	{
		ware_t p(goods_manager_t::get_info(goods));
		p.set_menge(10);
		p.set_zielpos(spot(stop));
		return p;
	}

	// The connections of a stop as stop numbers and weights.
	std::vector<std::pair<int, int>> links(int stop, uint8 catg = 0) const
	{
		std::vector<std::pair<int, int>> out;
		for(const haltestelle_t::connection_t &c : stops[stop]->get_connections(catg)) {
			int n = -1;
			for(size_t i = 0; i < stops.size(); i++) {
				if(stops[i] == c.halt) {
					n = (int)i;
				}
			}
			out.emplace_back(n, (int)c.weight);
		}
		return out;
	}

	// Connections are ordered by handle number, and the stops were made in
	// stop order, so they come out ascending.
	using links_t = std::vector<std::pair<int, int>>;
};

} // namespace


// The weight is 8 plus the stops passed along the schedule; the walk starts
// after the stop's first entry and begins anew at each of its entries.
TEST_F(Routing, ConnectionWeightsCountTheStopsPassed)
{
	service("Bus", { 0, 1, 2 });
	service("Bus", { 3, 4, 5, 3, 6 });
	build_stops(7);
	rebuild_all();

	EXPECT_EQ(links(0), (links_t{ { 1, 9 }, { 2, 10 } }));
	EXPECT_EQ(links(1), (links_t{ { 0, 10 }, { 2, 9 } }));
	EXPECT_FALSE(stops[0]->is_transfer(pax()));
	// From 3: 4 (9), 5 (10), back at 3, then 6 (9).
	EXPECT_EQ(links(3), (links_t{ { 4, 9 }, { 5, 10 }, { 6, 9 } }));
	EXPECT_FALSE(stops[3]->is_transfer(pax()));
	// From 6 the walk passes 3 twice; the lower weight stays.
	EXPECT_EQ(links(6), (links_t{ { 3, 9 }, { 4, 10 }, { 5, 11 } }));
}


// A line's convoys give its stops connections as a convoy without line
// does, and a stop where a line meets a convoy is a transfer stop.
TEST_F(Routing, LinesConnectTheirStops)
{
	service("Bus", { 3, 4 });
	build_stops(5);
	kelline_t *line = new kelline_t(company(), kelline_t::truckline);
	line->get_schedule()->entries.resize(255);
	for(int i : { 0, 1, 2, 3 }) {
		line->get_schedule()->entries.append(schedule_entry_t(koord3d(spot(i), 0), 0, 0));
	}
	convoi_t *bus = new convoi_t(company());
	bus->add_vehikel(new kind_vehicle_t(vehicle_builder_t::get_info("Bus"), company()));
	convoys.push_back(bus->self_handle());
	line->add_convoy(bus->self_handle());
	line->recalc_catg_index();
	ASSERT_TRUE(stops[0]->get_registered_lines().is_contained(line->get_handle()));
	rebuild_all();

	EXPECT_EQ(links(0), (links_t{ { 1, 9 }, { 2, 10 }, { 3, 11 } }));
	EXPECT_EQ(links(3), (links_t{ { 0, 9 }, { 1, 10 }, { 2, 11 }, { 4, 9 } }));
	EXPECT_FALSE(stops[0]->is_transfer(pax()));
	EXPECT_TRUE(stops[3]->is_transfer(pax()));
	ware_t p = packet_to(4);
	EXPECT_EQ(haltestelle_t::search_route(&stops[0], 1, false, p, nullptr), haltestelle_t::HALT_ROUTE_FOUND);
	EXPECT_EQ(p.get_zwischenziel(), stops[3]);

	line->remove_convoy(bus->self_handle());
	delete line;
}


// Two services reaching one stop keep the lighter connection; a stop whose
// catchment is not served for the goods is passed over but still counts.
TEST_F(Routing, ConnectionsPerCategoryAndAcceptance)
{
	service("Bus", { 0, 3, 2, 1 });
	service("Bus", { 0, 1 });
	service("Van", { 0, 2, 1 });
	service("Truck", { 0, 3 });
	build_stops(4, { { 2, "BusStop" } });
	rebuild_all();

	EXPECT_EQ(links(0, pax()), (links_t{ { 1, 9 }, { 2, 10 }, { 3, 9 } }));
	// Stop 2 takes no mail: the van's next stop 1 weighs 10.
	EXPECT_EQ(links(0, catg_of(goods_manager_t::MAIL_NAME)), (links_t{ { 1, 10 } }));
	EXPECT_TRUE(stops[2]->get_connections(catg_of(goods_manager_t::MAIL_NAME)).empty());
	EXPECT_EQ(links(0, catg_of("Coal")), (links_t{ { 3, 9 } }));
	EXPECT_EQ(stops[0]->rebuild_connections(), 4 + 2 + 3 + 2);
}


// A stop is a transfer stop when the neighbours of all its services are not
// those of one service alone.
TEST_F(Routing, TransferFlags)
{
	const struct
	{
		const char *what;
		std::vector<std::vector<int>> services;
		std::vector<bool> transfer;
	} cases[] = {
		{ "one line", { { 0, 1, 2 } }, { false, false, false } },
		{ "two lines meet at 0", { { 0, 1 }, { 0, 2 } }, { true, false, false } },
		{ "a terminus of a line back and forth", { { 0, 1, 2, 1 } }, { false, false, false } },
		{ "two convoys on one line", { { 0, 1, 2 }, { 0, 1, 2 } }, { false, false, false } },
		{ "a branch at 1", { { 0, 1, 2 }, { 1, 3 } }, { false, true, false, false } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		for(const std::vector<int> &s : c.services) {
			service("Bus", s);
		}
		build_stops((int)c.transfer.size());
		rebuild_all();
		for(size_t i = 0; i < c.transfer.size(); i++) {
			EXPECT_EQ(stops[i]->is_transfer(pax()), c.transfer[i]) << "stop " << i;
			// The connections into a stop carry its flag once the
			// components are filled.
			for(const haltestelle_t::connection_t &conn : stops[i]->get_connections(pax())) {
				EXPECT_EQ((bool)conn.is_transfer, conn.halt->is_transfer(pax()));
			}
		}
		TearDown();
		convoys.clear();
		stops.clear();
		SetUp();
	}
}


TEST_F(Routing, ComponentsSeparateUnconnectedNetworks)
{
	service("Bus", { 0, 1 });
	service("Bus", { 1, 2 });
	service("Bus", { 3, 4 });
	build_stops(6);
	for(halthandle_t h : stops) {
		h->rebuild_connections();
	}
	// Before the flood nothing is decided.
	EXPECT_EQ(stops[0]->is_connected(stops[2], pax()), -1);
	haltestelle_t::rebuild_connected_components();

	// Each component is named after its first stop.
	EXPECT_EQ(stops[2]->get_catg_connected_component(pax()), stops[0].get_id());
	EXPECT_EQ(stops[4]->get_catg_connected_component(pax()), stops[3].get_id());
	EXPECT_EQ(stops[0]->is_connected(stops[2], pax()), 1);
	EXPECT_EQ(stops[0]->is_connected(stops[4], pax()), 0);
	// A stop without connections, and no stop at all, connect to nothing.
	EXPECT_EQ(stops[0]->is_connected(stops[5], pax()), 0);
	EXPECT_EQ(stops[0]->is_connected(halthandle_t(), pax()), 0);
	// Other goods have no connections here.
	EXPECT_EQ(stops[0]->is_connected(stops[1], catg_of(goods_manager_t::MAIL_NAME)), 0);

	// One stop rebuilt is undecided again, and says so.
	stops[1]->rebuild_connections();
	EXPECT_EQ(stops[0]->is_connected(stops[1], pax()), -1);

	// After a merge the stops a stop connects to are rebuilt, not itself
	// and not the others.
	haltestelle_t::rebuild_connected_components();
	stops[1]->rebuild_linked_connections();
	const uint16 undecided = haltestelle_t::UNDECIDED_CONNECTED_COMPONENT;
	EXPECT_EQ(stops[0]->get_catg_connected_component(pax()), undecided);
	EXPECT_EQ(stops[2]->get_catg_connected_component(pax()), undecided);
	EXPECT_NE(stops[1]->get_catg_connected_component(pax()), undecided);
	EXPECT_NE(stops[3]->get_catg_connected_component(pax()), undecided);
}


// Walking, no route, found with its transfer stops, and the way back.
TEST_F(Routing, FullSearchResults)
{
	// 0 - 1 by one line, 1 - 2 - 3 by another: 1 is where they meet.
	service("Bus", { 0, 1 });
	service("Bus", { 1, 2, 3 });
	service("Bus", { 4, 5 });
	build_stops(6);
	rebuild_all();
	ASSERT_TRUE(stops[1]->is_transfer(pax()));

	const halthandle_t none;
	const struct
	{
		const char *what;
		std::vector<int> starts;
		koord target;
		haltestelle_t::route_result_t result;
		int ziel, zwischenziel, back_ziel, back_zwischenziel;
	} cases[] = {
		{ "a start covers the target", { 0, 3 }, spot(3), haltestelle_t::HALT_ROUTE_WALK, 3, -1, 3, -1 },
		{ "outside the map", { 0 }, koord(-1, 70), haltestelle_t::HALT_ROUTE_NONE, -1, -1, -1, -1 },
		{ "no stop covers the target", { 0 }, koord(62, 62), haltestelle_t::HALT_ROUTE_NONE, -1, -1, -1, -1 },
		{ "another network", { 0 }, spot(5), haltestelle_t::HALT_ROUTE_NONE, -1, -1, -1, -1 },
		{ "direct", { 0 }, spot(1), haltestelle_t::HALT_ROUTE_FOUND, 1, 1, 0, 0 },
		// The way back changes at 1 again: 3's only neighbour there is a
		// transfer stop, so 2 is not where it leaves its first vehicle.
		{ "over the transfer stop", { 0 }, spot(3), haltestelle_t::HALT_ROUTE_FOUND, 3, 1, 0, 1 },
		{ "the nearer of two starts", { 4, 2 }, spot(3), haltestelle_t::HALT_ROUTE_FOUND, 3, 3, 2, 2 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ware_t p = packet_to(0), back = packet_to(0);
		p.set_zielpos(c.target);
		// Stale stops must be replaced or cleared.
		p.set_ziel(stops[5]);
		p.set_zwischenziel(stops[5]);
		back.set_ziel(stops[5]);
		back.set_zwischenziel(stops[5]);
		std::vector<halthandle_t> starts;
		for(int s : c.starts) {
			starts.push_back(stops[s]);
		}
		EXPECT_EQ(haltestelle_t::search_route(starts.data(), (uint16)starts.size(), false, p, &back), c.result);
		auto as = [&](int i) { return i < 0 ? none : stops[i]; };
		EXPECT_EQ(p.get_ziel(), as(c.ziel));
		EXPECT_EQ(p.get_zwischenziel(), as(c.zwischenziel));
		EXPECT_EQ(back.get_ziel(), as(c.back_ziel));
		EXPECT_EQ(back.get_zwischenziel(), as(c.back_zwischenziel));
	}
}


// max_transfers 0 leaves only the start stops' own connections;
// max_hops equal to the number of start stops pushes nothing at all.
TEST_F(Routing, SearchLimits)
{
	service("Bus", { 0, 1 });
	service("Bus", { 1, 2 });
	build_stops(3);
	rebuild_all();

	const struct
	{
		const char *config;
		int target;
		haltestelle_t::route_result_t full;
		bool resumable;
	} cases[] = {
		{ "max_transfers = 0\nmax_hops = 2000\n", 1, haltestelle_t::HALT_ROUTE_FOUND, true },
		{ "max_transfers = 0\nmax_hops = 2000\n", 2, haltestelle_t::HALT_ROUTE_NONE, false },
		{ "max_transfers = 1\nmax_hops = 2000\n", 2, haltestelle_t::HALT_ROUTE_FOUND, true },
		{ "max_transfers = 9\nmax_hops = 1\n", 1, haltestelle_t::HALT_ROUTE_NONE, false },
		{ "max_transfers = 9\nmax_hops = 2\n", 1, haltestelle_t::HALT_ROUTE_FOUND, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.config) + " to " + std::to_string(c.target));
		w->configure(dir, c.config);
		ware_t p = packet_to(c.target);
		EXPECT_EQ(haltestelle_t::search_route(&stops[0], 1, false, p, nullptr), c.full);
		ware_t q = packet_to(c.target);
		stops[0]->search_route_resumable(q);
		EXPECT_EQ(q.get_ziel().is_bound(), c.resumable);
	}
}


// The resumable search: the origin covering the target, no route, and a
// continued search reusing what it reached before.
TEST_F(Routing, ResumableSearch)
{
	service("Bus", { 0, 1 });
	service("Bus", { 1, 2, 3 });
	service("Bus", { 4, 5 });
	build_stops(6);
	rebuild_all();

	ware_t here = packet_to(0);
	stops[0]->search_route_resumable(here);
	EXPECT_EQ(here.get_ziel(), stops[0]);
	EXPECT_FALSE(here.get_zwischenziel().is_bound());

	ware_t far = packet_to(3), near = packet_to(2), lost = packet_to(5), outside = packet_to(0);
	outside.set_zielpos(koord(-5, 3));
	stops[0]->search_route_resumable(far);
	EXPECT_EQ(far.get_ziel(), stops[3]);
	EXPECT_EQ(far.get_zwischenziel(), stops[1]);
	// Continued: 2 was reached on the way.
	stops[0]->search_route_resumable(near);
	EXPECT_EQ(near.get_ziel(), stops[2]);
	EXPECT_EQ(near.get_zwischenziel(), stops[1]);
	for(ware_t *p : { &lost, &outside }) {
		p->set_ziel(stops[4]);
		stops[0]->search_route_resumable(*p);
		EXPECT_FALSE(p->get_ziel().is_bound());
		EXPECT_FALSE(p->get_zwischenziel().is_bound());
	}
	// After a destination that was not reached, the continued search still
	// finds the others.
	ware_t again = packet_to(3);
	stops[0]->search_route_resumable(again);
	EXPECT_EQ(again.get_ziel(), stops[3]);
}


// A continued search that already reached a stop covering the target over
// a connection it did not expand must not give it up for a heavier stop it
// finds next.
TEST_F(Routing, AContinuedSearchKeepsALighterStopItKnows)
{
	spacing = 3;
	service("Bus", { 0, 1, 2, 3, 5 });
	service("Bus", { 0, 8 });
	service("Bus", { 0, 4 });
	service("Bus", { 4, 6 });
	build_stops(10);
	rebuild_all();
	ASSERT_TRUE(stops[4]->is_transfer(pax()));
	ASSERT_FALSE(stops[5]->is_transfer(pax()));

	// The first packet leaves 5 reached at 12 and 4 open at 9; the second
	// target is covered by 5 and 6, and 6 lies at 18 behind 4.
	ware_t first = packet_to(8), second = packet_to(0);
	second.set_zielpos(koord(20, 3));
	ASSERT_EQ(w->square(koord(20, 3))->get_haltlist_count(), 2);
	stops[0]->search_route_resumable(first);
	EXPECT_EQ(first.get_ziel(), stops[8]);
	stops[0]->search_route_resumable(second);
	EXPECT_EQ(second.get_ziel(), stops[5]);
	EXPECT_EQ(second.get_zwischenziel(), stops[5]);

	ware_t full = second;
	EXPECT_EQ(haltestelle_t::search_route(&stops[0], 1, false, full, nullptr), haltestelle_t::HALT_ROUTE_FOUND);
	EXPECT_EQ(full.get_ziel(), stops[5]);
}


// With no routing over overcrowded stops, a best route through one is
// reported as crowded; when every open route passes one the packet keeps
// its stops. A crowded destination does not count.
TEST_F(Routing, CrowdedStopsOnTheWay)
{
	// 0 - 1 - 2 through the transfer stop 1; 3 - 4 - 5 through 4, and a
	// longer way 3 - 8 - 6 - 7 - 5 through 6.
	service("Bus", { 0, 1 });
	service("Bus", { 1, 2 });
	service("Bus", { 3, 4 });
	service("Bus", { 4, 5 });
	service("Bus", { 3, 8, 6 });
	service("Bus", { 6, 7, 5 });
	build_stops(9);
	rebuild_all();

	const struct
	{
		const char *what;
		bool avoid;
		int crowded;
		int from, to;
		haltestelle_t::route_result_t result;
		int ziel, zwischenziel;
	} cases[] = {
		{ "crowding not avoided", false, 1, 0, 2, haltestelle_t::HALT_ROUTE_FOUND, 2, 1 },
		{ "the only way is crowded", true, 1, 0, 2, haltestelle_t::HALT_ROUTE_CROWDED, 8, 8 },
		{ "the best way is crowded", true, 4, 3, 5, haltestelle_t::HALT_ROUTE_CROWDED, 5, 4 },
		{ "a crowded destination", true, 2, 0, 2, haltestelle_t::HALT_ROUTE_FOUND, 2, 1 },
		{ "a crowded start", true, 0, 0, 2, haltestelle_t::HALT_ROUTE_FOUND, 2, 1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		halthandle_t crowded = stops[c.crowded];
		ware_t crowd = packet_to(8);
		crowd.set_menge(500);
		crowded->add_ware_to_halt(crowd);
		crowded->recalc_status();
		ASSERT_TRUE(crowded->is_overcrowded(0));

		ware_t p = packet_to(c.to);
		p.set_ziel(stops[8]);
		p.set_zwischenziel(stops[8]);
		EXPECT_EQ(haltestelle_t::search_route(&stops[c.from], 1, c.avoid, p, nullptr), c.result);
		EXPECT_EQ(p.get_ziel(), stops[c.ziel]);
		EXPECT_EQ(p.get_zwischenziel(), stops[c.zwischenziel]);

		ASSERT_TRUE(crowded->recall_ware(crowd, 500));
		crowded->recalc_status();
	}
}


// Rerouting drops empty packets and those that arrived, delivering goods
// to the factory there, routes the others anew (the list turns round) and
// drops the unreachable ones, taking them off their factory's transit.
TEST_F(Routing, ReroutingWaitingPackets)
{
	service("Bus", { 0, 1 });
	service("Truck", { 0, 1 });
	build_stops(3);
	rebuild_all();
	fabrik_t *lost_mill = new fabrik_t(koord3d(spot(7), 0), nullptr, factory_builder_t::get_desc("Mill"));
	world().add_fab(lost_mill);
	fabrik_t *near_mill = new fabrik_t(koord3d(spot(0) + koord(1, 1), 0), nullptr, factory_builder_t::get_desc("Mill"));
	world().add_fab(near_mill);
	auto coal = [&](fabrik_t *fab, uint32 amount) {
		ware_t p(goods_manager_t::get_info("Coal"));
		p.set_menge(amount);
		p.set_zielpos(fab->get_pos().get_2d());
		p.set_to_factory(true);
		fabrik_t::update_transit(&p, true);
		return p;
	};
	auto stat = [](fabrik_t *fab, int col) { return fab->get_input()[0].get_stat(0, col); };

	// Three targets no route reaches: no stop there, outside the map, a
	// stop of no network.
	ware_t a = packet_to(5), b = packet_to(0), c = packet_to(2);
	b.set_zielpos(koord(-3, 80));
	const ware_t there = packet_to(1);
	ware_t empty = packet_to(1);
	empty.set_menge(0);
	ware_t kept = there;
	kept.set_menge(7);
	for(const ware_t &p : { a, b, c }) {
		stops[0]->add_ware_to_halt(p);
	}
	for(const ware_t &p : { a, b, packet_to(0) }) {
		stops[2]->add_ware_to_halt(p);
	}
	const uint8 coal_catg = catg_of("Coal");
	stops[0]->add_ware_to_halt(coal(lost_mill, 20));
	stops[0]->add_ware_to_halt(coal(near_mill, 30));

	sint16 budget = 100;
	EXPECT_TRUE(stops[2]->reroute_goods(budget));
	EXPECT_EQ(budget, 97);
	ASSERT_NE(stops[2]->get_warray(pax()), nullptr);
	EXPECT_EQ(stops[2]->get_warray(pax())->get_count(), 0u);
	// An empty list of a stop without connections goes.
	EXPECT_TRUE(stops[2]->reroute_goods(budget));
	EXPECT_EQ(stops[2]->get_warray(pax()), nullptr);

	EXPECT_TRUE(stops[0]->reroute_goods(budget));
	ASSERT_NE(stops[0]->get_warray(pax()), nullptr);
	EXPECT_EQ(stops[0]->get_warray(pax())->get_count(), 0u);
	ASSERT_NE(stops[0]->get_warray(coal_catg), nullptr);
	EXPECT_EQ(stops[0]->get_warray(coal_catg)->get_count(), 0u);
	EXPECT_EQ(stat(lost_mill, ware_production_t::IN_TRANSIT), 0);
	EXPECT_EQ(stat(near_mill, ware_production_t::RECEIVED), 30);

	// Kept packets are routed and come out in turned order.
	stops[0]->add_ware_to_halt(there);
	stops[0]->add_ware_to_halt(empty);
	stops[0]->add_ware_to_halt(kept);
	budget = 100;
	EXPECT_TRUE(stops[0]->reroute_goods(budget));
	const vector_tpl<ware_t> *list = stops[0]->get_warray(pax());
	ASSERT_NE(list, nullptr);
	ASSERT_EQ(list->get_count(), 2u);
	EXPECT_EQ((*list)[0].get_menge(), 7u);
	EXPECT_EQ((*list)[1].get_menge(), there.get_menge());
	for(const ware_t &p : *list) {
		EXPECT_EQ(p.get_ziel(), stops[1]);
		EXPECT_EQ(p.get_zwischenziel(), stops[1]);
	}
}


// Rerouting stops between categories when the budget is spent and goes on
// from there.
TEST_F(Routing, ReroutingKeepsItsPlaceWhenTheBudgetRunsOut)
{
	service("Bus", { 0, 1 });
	service("Van", { 0, 1 });
	build_stops(2);
	rebuild_all();
	stops[0]->add_ware_to_halt(packet_to(1));
	stops[0]->add_ware_to_halt(packet_to(1));
	stops[0]->add_ware_to_halt(packet_to(1, goods_manager_t::MAIL_NAME));

	sint16 budget = 1;
	EXPECT_FALSE(stops[0]->reroute_goods(budget));
	EXPECT_EQ(budget, -1);
	// Passengers were routed, mail not yet.
	EXPECT_EQ((*stops[0]->get_warray(pax()))[0].get_ziel(), stops[1]);
	const uint8 mail = catg_of(goods_manager_t::MAIL_NAME);
	EXPECT_FALSE((*stops[0]->get_warray(mail))[0].get_ziel().is_bound());
	budget = 5;
	EXPECT_TRUE(stops[0]->reroute_goods(budget));
	EXPECT_EQ(budget, 4);
	EXPECT_EQ((*stops[0]->get_warray(mail))[0].get_ziel(), stops[1]);
}


// The world's steps rebuild every stop within the budget, fill the
// components, reroute, and start again whenever the schedule counter moves.
TEST_F(Routing, BackgroundWorkRunsInBudgetedSlices)
{
	// 100 stops cost 2 units each: 64 fit in a slice of 128.
	service("Bus", { 0, 99 });
	build_stops(100);
	stops[99]->add_ware_to_halt(packet_to(0));
	auto slice = [] {
		haltestelle_t::step_all();
		return haltestelle_t::get_status_step();
	};
	auto waiting = [&] { return (*stops[99]->get_warray(pax()))[0]; };

	haltestelle_t::reset_routing();
	EXPECT_EQ(slice(), haltestelle_t::RESCHEDULING);
	EXPECT_FALSE(stops[0]->get_connections(pax()).empty());
	EXPECT_TRUE(stops[99]->get_connections(pax()).empty());
	EXPECT_EQ(slice(), haltestelle_t::REROUTING);
	EXPECT_FALSE(stops[99]->get_connections(pax()).empty());
	EXPECT_EQ(stops[99]->is_connected(stops[0], pax()), 1);
	EXPECT_FALSE(waiting().get_ziel().is_bound());
	EXPECT_EQ(slice(), 0);
	EXPECT_EQ(waiting().get_ziel(), stops[0]);
	EXPECT_EQ(slice(), 0);

	// A change in the middle of a rebuild starts it again from the first
	// stop: three slices instead of two.
	world().set_schedule_counter();
	EXPECT_EQ(slice(), haltestelle_t::RESCHEDULING);
	world().set_schedule_counter();
	EXPECT_EQ(slice(), haltestelle_t::RESCHEDULING);
	EXPECT_EQ(slice(), haltestelle_t::REROUTING);
	EXPECT_EQ(slice(), 0);
}


namespace {

// The best weight over the connection graph by plain Dijkstra: a path may
// change vehicles only at transfer stops.
std::map<uint16, uint32> reference_weights(halthandle_t origin, uint8 catg)
{
	std::map<uint16, uint32> dist;
	using item = std::pair<uint32, uint16>;
	std::priority_queue<item, std::vector<item>, std::greater<item>> open;
	dist[origin.get_id()] = 0;
	open.push({ 0, origin.get_id() });
	while(!open.empty()) {
		const auto [d, id] = open.top();
		open.pop();
		if(d > dist[id]) {
			continue;
		}
		halthandle_t h;
		h.set_id(id);
		if(h != origin && !h->is_transfer(catg)) {
			continue;
		}
		for(const haltestelle_t::connection_t &c : h->get_connections(catg)) {
			const uint32 nd = d + c.weight;
			auto it = dist.find(c.halt.get_id());
			if(it == dist.end() || nd < it->second) {
				dist[c.halt.get_id()] = nd;
				open.push({ nd, c.halt.get_id() });
			}
		}
	}
	return dist;
}

} // namespace


// On random networks whose stops share squares of their catchments, the
// full search, the resumable search (continued over all targets of one
// origin) and a plain Dijkstra agree: the stop each search picks for a
// target has the best weight of the stops covering it.
TEST_F(Routing, SearchesAgreeOnRandomNetworks)
{
	for(uint32 seed : { 1u, 7u, 42u, 1234u, 99u }) {
		SCOPED_TRACE(seed);
		w->configure(dir, "max_transfers = 100\nmax_hops = 60000\n");
		spacing = 3;
		std::mt19937 rng(seed);
		const int n = 40;
		for(int s = 0; s < 16; s++) {
			std::vector<int> calls;
			const int len = 2 + (int)(rng() % 5);
			for(int k = 0; k < len; k++) {
				calls.push_back((int)(rng() % n));
			}
			service("Bus", calls);
		}
		build_stops(n);
		rebuild_all();

		std::vector<koord> targets;
		for(sint16 y = 0; y < 16; y++) {
			for(sint16 x = 0; x < 33; x++) {
				targets.emplace_back(x, y);
			}
		}
		int routed = 0, unrouted = 0;
		for(int origin = 0; origin < n; origin++) {
			const std::map<uint16, uint32> ref = reference_weights(stops[origin], pax());
			std::vector<halthandle_t> resumed;
			for(koord t : targets) {
				ware_t p = packet_to(0);
				p.set_zielpos(t);
				stops[origin]->search_route_resumable(p);
				resumed.push_back(p.get_ziel());
			}
			for(size_t i = 0; i < targets.size(); i++) {
				SCOPED_TRACE(std::to_string(origin) + " to " + targets[i].get_str());
				const planquadrat_t *plan = w->square(targets[i]);
				bool walk = false;
				uint32 best = UINT32_MAX;
				for(uint8 k = 0; k < plan->get_haltlist_count(); k++) {
					const halthandle_t h = plan->get_haltlist()[k];
					walk |= h == stops[origin];
					auto it = ref.find(h.get_id());
					if(it != ref.end() && it->second < best) {
						best = it->second;
					}
				}
				auto weight_of = [&](halthandle_t h) {
					auto it = ref.find(h.get_id());
					return it == ref.end() ? UINT32_MAX : it->second;
				};
				ware_t p = packet_to(0);
				p.set_zielpos(targets[i]);
				const haltestelle_t::route_result_t r = haltestelle_t::search_route(&stops[origin], 1, false, p, nullptr);
				if(walk) {
					EXPECT_EQ(r, haltestelle_t::HALT_ROUTE_WALK);
					EXPECT_EQ(resumed[i], stops[origin]);
				}
				else if(best == UINT32_MAX) {
					unrouted++;
					EXPECT_EQ(r, haltestelle_t::HALT_ROUTE_NONE);
					EXPECT_FALSE(resumed[i].is_bound());
				}
				else {
					routed++;
					EXPECT_EQ(r, haltestelle_t::HALT_ROUTE_FOUND);
					EXPECT_EQ(weight_of(p.get_ziel()), best);
					EXPECT_EQ(weight_of(resumed[i]), best);
				}
			}
		}
		// The networks are neither empty nor complete.
		EXPECT_GT(routed, 100);
		EXPECT_GT(unrouted, 100);
		TearDown();
		convoys.clear();
		stops.clear();
		SetUp();
	}
}
