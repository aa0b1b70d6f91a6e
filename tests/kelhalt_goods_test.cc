/*
 * Checks how a stop stores, merges, loads, unloads and recalls packets of goods, and what it
 * derives from them: status colour, monthly history, freight text and drawn bars. A test builds
 * stops and factories on flat coordinates, makes packets with a helper and hands them to a stop.
 * add_ware_to_halt puts a packet into the waiting list as it is, while starte_mit_route and
 * liefere_an may deliver, reroute, merge or drop it; fetch_goods takes goods out again. Routes
 * exist just where a test calls truck_service, then builds the stops, then calls rebuild_routes,
 * in that order. Factory bookings of goods under way are made by the tests themselves through
 * fabrik_t::update_transit.
 */
#include "kelhalt.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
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
#include "descriptor/factory_desc.h"
#include "descriptor/goods_desc.h"
#include "kelconvoi.h"
#include "kelfab.h"
#include "kelmesg.h"
#include "kelplan.h"
#include "kelworld.h"
#include "pakwriter/building_nodes.h"
#include "player/kelplay.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "kelsys_s2.h"
#include "support/display_fixture.h"
#include "support/factory_paks.h"
#include "support/frame_check.h"
#include "support/stop_world.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "utils/cbuffer.h"
#include "utils/kelrandom.h"
#include "utils/palette.h"
#include "utils/plainstring.h"

namespace {



// A 24 x 24 world with coverage 2, stations for everything (capacity 32),
// the goods Coal, Ore and Steel (one category) and a mill that takes Coal.
class WaitingGoods : public stop_world_test_t
{
protected:
	void SetUp() override
	{
		std::vector<pak_node_t> nodes;
		pak_vehicle_t truck = plain_vehicle_kind("Truck", road_wt);
		truck.freight = "Coal";
		truck.capacity = 10;
		nodes.push_back(pak_vehicle_node(truck));
		nodes.push_back(station_building_node("Station", road_wt, 7, 32));
		nodes.push_back(station_building_node("Quay", water_wt, 4, 32));
		nodes.push_back(factory_pak_node("Mill", pak_factory_t(), { pak_factory_supplier_node("Coal", 50, 1, 256) }, {}));
		// Used for Rig alone, the factory that a plain Station must not serve even when it lies
		// within reach.
		pak_factory_t wet;
		wet.placement = 1;
		// Two by two tiles, so that a factory can lie partly inside a catchment: placed at (7, 7)
		// it reaches to (8, 8).
		nodes.push_back(factory_pak_node("BigMill", pak_factory_t(), { pak_factory_supplier_node("Coal", 50, 1, 256) }, {},
			std::nullopt, 2, 2));
		nodes.push_back(factory_pak_node("Rig", wet, { pak_factory_supplier_node("Ore", 50, 1, 256) }, {}));
		make_world(std::move(nodes), 24, 24);
		w->configure(dir, "station_coverage=2\n");
		// A fixed seed makes the random draws the same on each run.
		setkelrand(7, 7);
	}

	// A truck whose schedule calls at the positions; the stations built
	// there afterwards register it.
	void truck_service(const std::vector<koord> &calls)
	{
		// The schedule holds bare positions, so the stops need not exist yet. The handle goes into
		// the fixture's convoys list once the schedule is accepted.
		convoi_t *cnv = new convoi_t(company());
		cnv->add_vehikel(new kind_vehicle_t(vehicle_builder_t::get_info("Truck"), company()));
		schedule_t *s = new truck_schedule_t();
		for(koord k : calls) {
			s->entries.append(schedule_entry_t(koord3d(k, 0), 0, 0));
		}
		ASSERT_TRUE(cnv->set_schedule(s));
		convoys.push_back(cnv->self_handle());
	}

	// What the background work does in full.
	static void rebuild_routes()
	{
		// Two passes: the components are rebuilt after the last stop has its new connections, not
		// in between, when some stops would still hold old ones.
		for(halthandle_t h : haltestelle_t::get_alle_haltestellen()) {
			h->rebuild_connections();
		}
		haltestelle_t::rebuild_connected_components();
	}


	// Creates the stop first and then puts a building on the same square, passing the handle in so
	// that the building joins this stop. The check is an EXPECT because gtest's ASSERT macros work
	// only in functions returning void; after a failure the caller still gets the handle.
	halthandle_t stop_at(koord k, const char *building = "Station")
	{
		halthandle_t halt = haltestelle_t::create(k, company());
		EXPECT_NE(hausbauer_t::build_station_extension_depot(company(), koord3d(k, 0), 0, hausbauer_t::get_desc(building), &halt),
			nullptr);
		return halt;
	}

	// The position is the factory's corner; a larger factory extends from there to higher
	// coordinates. Stops may be built before or after it, and the tests do both.
	fabrik_t *factory_at(koord k, const char *name = "Mill")
	{
		fabrik_t *fab = new fabrik_t(koord3d(k, 0), nullptr, factory_builder_t::get_desc(name));
		world().add_fab(fab);
		return fab;
	}

	static const goods_desc_t *goods(const char *name) { return goods_manager_t::get_info(name); }

	// ziel is the final stop, via the next stop and zielpos the target square. Making a packet
	// books nothing at a factory: a test that checks goods in transit must call update_transit on
	// the packet as well.
	static ware_t packet(const goods_desc_t *desc, uint32 amount, halthandle_t ziel, halthandle_t via, koord zielpos,
		bool to_factory = false)
	{
		ware_t p(desc);
		p.set_menge(amount);
		p.set_ziel(ziel);
		p.set_zwischenziel(via);
		p.set_zielpos(zielpos);
		p.set_to_factory(to_factory);
		return p;
	}

	// fetch_goods takes a list of acceptable next stops; this wraps a single one.
	static vector_tpl<halthandle_t> towards(halthandle_t h)
	{
		vector_tpl<halthandle_t> v;
		v.append(h);
		return v;
	}

	template<class T> static std::vector<T> listed(const slist_tpl<T> &l)
	{
		std::vector<T> out;
		for(const T &e : l) {
			out.push_back(e);
		}
		return out;
	}

	// Lists the amounts slot by slot for the whole category of desc, so asking for Coal shows Ore
	// and Steel too. Emptied slots appear as 0, and a category without a list gives an empty
	// result.
	static std::vector<uint32> amounts(halthandle_t halt, const goods_desc_t *desc)
	{
		std::vector<uint32> out;
		if(const vector_tpl<ware_t> *list = halt->get_warray(desc->get_catg_index())) {
			for(const ware_t &p : *list) {
				out.push_back(p.get_menge());
			}
		}
		return out;
	}

	// Index 0 is enough because the factories of this world have one input each, Coal for the
	// mills.
	static sint64 in_transit(const fabrik_t *fab) { return fab->get_input()[0].get_stat(0, ware_production_t::IN_TRANSIT); }
	static sint64 received(const fabrik_t *fab) { return fab->get_input()[0].get_stat(0, ware_production_t::RECEIVED); }
};

} // namespace


TEST_F(WaitingGoods, AVehicleTakesAWholePacketThenPartOfTheNextWithThePartFirst)
{
	const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(12, 2));
	const koord far(20, 20);
	a->add_ware_to_halt(packet(goods("Coal"), 20, b, b, far));
	a->add_ware_to_halt(packet(goods("Ore"), 20, b, b, far));

	slist_tpl<ware_t> load;
	// Steel is asked for although none waits: the category decides what may be loaded. Of 20 Coal
	// and 20 Ore a demand for 30 takes one packet whole and 10 of the other.
	a->fetch_goods(load, goods("Steel"), 30, towards(b));

	const std::vector<ware_t> loaded = listed(load);
	ASSERT_EQ(loaded.size(), 2u);
	EXPECT_EQ(loaded[0].get_menge(), 10u);
	EXPECT_EQ(loaded[1].get_menge(), 20u);
	EXPECT_EQ(loaded[0].get_zwischenziel(), b);
	EXPECT_EQ(a->get_ware_summe(goods("Coal")) + a->get_ware_summe(goods("Ore")), 10u);
	EXPECT_EQ(a->get_finance_history(0, haltestelle_t::HALT_DEPARTED), 30);
	// The part left over stays in its slot: nothing moved or vanished.
	std::vector<uint32> left = amounts(a, goods("Coal"));
	// Sorted because the test leaves open which of the two packets is split. The one taken whole
	// leaves a 0 in its slot.
	std::sort(left.begin(), left.end());
	EXPECT_EQ(left, (std::vector<uint32>{ 0, 10 }));
}


TEST_F(WaitingGoods, LoadingTakesOnlyGoodsForTheNextStopsAndSparesOvercrowdedOnes)
{
	const struct { bool avoid; bool crowded; bool final_stop; bool via_next; uint32 loaded; } cases[] = {
		{ false, false, false, true, 5 },
		{ false, false, false, false, 0 },
		{ false, true, false, true, 5 },
		{ true, true, false, true, 0 },
		// Goods may still go to an overcrowded stop that is their last.
		{ true, true, true, true, 5 },
		{ true, false, false, true, 5 },
	};
	for(const auto &c : cases) {
		// Stops of the previous case would still hold their goods and crowding, so each case
		// starts with none.
		haltestelle_t::destroy_all();
		w->configure(dir, c.avoid ? "avoid_overcrowding=1\n" : "avoid_overcrowding=0\n");
		const halthandle_t a = stop_at(koord(2, 2)), n = stop_at(koord(10, 2)), z = stop_at(koord(18, 2));
		if(c.crowded) {
			// 100 waiting against a capacity of 32 makes the next stop overcrowded. recalc_status
			// has to run before the flag is asked for.
			n->add_ware_to_halt(packet(goods("Coal"), 100, z, z, koord(18, 2)));
			n->recalc_status();
			ASSERT_TRUE(n->is_overcrowded(goods("Coal")->get_index()));
		}
		const halthandle_t other = stop_at(koord(2, 12));
		// Loading goes towards n only, so a packet whose next stop is the other one stays behind.
		// With avoidance on and n crowded, 5 units bound for z via n stay too, but 5 units that
		// end at n are loaded.
		a->add_ware_to_halt(packet(goods("Coal"), 5, c.final_stop ? n : z, c.via_next ? n : other, koord(20, 20)));

		slist_tpl<ware_t> load;
		a->fetch_goods(load, goods("Coal"), 50, towards(n));
		uint32 sum = 0;
		for(const ware_t &p : load) {
			sum += p.get_menge();
		}
		EXPECT_EQ(sum, c.loaded) << c.avoid << c.crowded << c.final_stop << c.via_next;
	}
}


TEST_F(WaitingGoods, UnloadingDeliversStoresForTheNextLegOrDrops)
{
	const halthandle_t a = stop_at(koord(4, 4)), b = stop_at(koord(14, 4));
	fabrik_t *mill = factory_at(koord(5, 5));

	// A factory packet arriving at the stop that covers its factory.
	ware_t coal = packet(goods("Coal"), 12, a, a, koord(5, 5), true);
	// Books the 12 units as on their way to the mill. Delivery must take them off again, which is
	// why in transit ends at 0 while received rises to 12.
	fabrik_t::update_transit(&coal, true);
	EXPECT_EQ(a->liefere_an(coal), 12u);
	EXPECT_EQ(received(mill), 12);
	EXPECT_EQ(in_transit(mill), 0);
	EXPECT_EQ(a->get_ware_summe(goods("Coal")), 0u);

	// Passengers whose target the stop covers simply end here; nothing is
	// booked as arrived.
	EXPECT_EQ(a->liefere_an(packet(goods_manager_t::passengers, 7, a, a, koord(3, 3))), 7u);
	EXPECT_EQ(a->get_ware_summe(goods_manager_t::passengers), 0u);
	EXPECT_EQ(a->get_finance_history(0, haltestelle_t::HALT_ARRIVED), 0);

	// Goods whose stops are gone are dropped, and their factory stops
	// waiting for them.
	const halthandle_t gone = stop_at(koord(20, 20));
	// The packet is made while its stop still exists; destroying the stop afterwards leaves the
	// packet with a target that is no longer bound.
	ware_t lost = packet(goods("Coal"), 30, gone, gone, koord(5, 5), true);
	fabrik_t::update_transit(&lost, true);
	haltestelle_t::destroy(gone);
	// The return value counts what the vehicle gets rid of, not what is stored: all 30 are
	// reported although none is kept.
	EXPECT_EQ(b->liefere_an(lost), 30u);
	EXPECT_EQ(b->get_ware_summe(goods("Coal")), 0u);
	EXPECT_EQ(in_transit(mill), 0);
	EXPECT_EQ(received(mill), 12);
}


TEST_F(WaitingGoods, UnloadedGoodsTravelOnOrAreDroppedWithoutAWay)
{
	// The schedule calls at b and c but not at a, so there is a way from b to c and none to a.
	truck_service({ koord(10, 2), koord(18, 2) });
	const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(10, 2)), c = stop_at(koord(18, 2));
	rebuild_routes();
	fabrik_t *mill = factory_at(koord(2, 4));

	// Goods for c change vehicles at b.
	EXPECT_EQ(b->liefere_an(packet(goods("Coal"), 9, c, b, koord(19, 3))), 9u);
	EXPECT_EQ(b->get_ware_fuer_zwischenziel(goods("Coal"), c), 9u);

	// Nothing goes from b to a: the goods are dropped and the mill stops
	// waiting for them.
	ware_t lost = packet(goods("Coal"), 8, a, b, koord(2, 4), true);
	fabrik_t::update_transit(&lost, true);
	EXPECT_EQ(b->liefere_an(lost), 8u);
	EXPECT_EQ(b->get_ware_fuer_zielpos(goods("Coal"), koord(2, 4)), 0u);
	EXPECT_EQ(in_transit(mill), 0);
}


TEST_F(WaitingGoods, LoadingFindsANewWayForGoodsWhoseNextStopWentAway)
{
	truck_service({ koord(10, 2), koord(18, 2) });
	const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(10, 2)), c = stop_at(koord(18, 2));
	const halthandle_t d = stop_at(koord(10, 12));
	rebuild_routes();
	fabrik_t *mill = factory_at(koord(2, 4));
	// Three packets wait at b for d: 5 that can go to c instead, 7 for a that have no other way,
	// and 3 whose target (11, 3) is within two squares of b. Different amounts show in the sums
	// which packet went where.
	b->add_ware_to_halt(packet(goods("Coal"), 5, c, d, koord(19, 3)));
	ware_t stranded = packet(goods("Coal"), 7, a, d, koord(2, 4), true);
	fabrik_t::update_transit(&stranded, true);
	b->add_ware_to_halt(stranded);
	// Goods for b's own catchment walk from here: no next stop, not even a
	// schedule stop that went away.
	b->add_ware_to_halt(packet(goods("Coal"), 3, c, d, koord(11, 3)));
	haltestelle_t::destroy(d);

	slist_tpl<ware_t> load;
	vector_tpl<halthandle_t> next;
	// An unbound handle plays the schedule stop that went away. Once d is destroyed the packets'
	// next stop is unbound as well, and the two must not be taken for a match.
	next.append(halthandle_t());
	next.append(c);
	b->fetch_goods(load, goods("Coal"), 50, next);
	const std::vector<ware_t> loaded = listed(load);
	ASSERT_EQ(loaded.size(), 1u);
	EXPECT_EQ(loaded[0].get_menge(), 5u);
	EXPECT_EQ(loaded[0].get_ziel(), c);
	// The goods with no way left are gone, also for the mill.
	EXPECT_EQ(b->get_ware_summe(goods("Coal")), 3u);
	// The stop held 5 + 7 + 3 units; 5 were loaded and 7 dropped, which leaves 3. Dropping also
	// takes the 7 off the mill's goods in transit, or the mill would go on counting goods that no
	// longer exist.
	EXPECT_EQ(in_transit(mill), 0);
}


TEST_F(WaitingGoods, AJourneyMustNotStartWithItsOwnStopAsNextStop)
{
	truck_service({ koord(10, 2), koord(18, 2) });
	const halthandle_t b = stop_at(koord(10, 2)), c = stop_at(koord(18, 2));
	rebuild_routes();
	// The packet names b itself as next stop. Kept like that it would wait at b for a vehicle to
	// b, so the start has to find the next stop anew, here c.
	b->starte_mit_route(packet(goods("Coal"), 4, c, b, koord(19, 3)));
	EXPECT_EQ(b->get_ware_fuer_zwischenziel(goods("Coal"), c), 4u);
	// Without any way the journey does not start.
	const halthandle_t lone = stop_at(koord(2, 14));
	// No schedule calls at this stop, so the route search has nothing to offer and the 4 units are
	// not stored.
	lone->starte_mit_route(packet(goods("Coal"), 4, c, lone, koord(19, 3)));
	EXPECT_EQ(lone->get_ware_summe(goods("Coal")), 0u);
}


TEST_F(WaitingGoods, AJourneyEndingAtItsFirstStopIsDeliveredAtOnce)
{
	const halthandle_t a = stop_at(koord(4, 4)), b = stop_at(koord(14, 4));
	fabrik_t *mill = factory_at(koord(5, 5));
	// No next stop is needed, as the final stop is the starting one. The goods go straight to the
	// mill and the whole amount is returned.
	EXPECT_EQ(a->starte_mit_route(packet(goods("Coal"), 6, a, halthandle_t(), koord(5, 5), true)), 6u);
	EXPECT_EQ(a->starte_mit_route(packet(goods_manager_t::passengers, 3, a, halthandle_t(), koord(5, 5))), 3u);
	EXPECT_EQ(received(mill), 6);
	// Null rather than an empty list: goods delivered at once never touch the waiting lists.
	EXPECT_EQ(a->get_warray(goods("Coal")->get_catg_index()), nullptr);
	EXPECT_EQ(a->get_warray(0), nullptr);

	// Any other journey waits here for its first vehicle, merged with
	// packets of the same goods and final stop.
	a->starte_mit_route(packet(goods("Coal"), 6, b, b, koord(15, 5)));
	// The target squares differ, (15, 5) and (16, 5), yet the packets become one of 10, because
	// neither is meant for a factory. No routes are built here, so the next stop given in the
	// packets is the one kept.
	a->starte_mit_route(packet(goods("Coal"), 4, b, b, koord(16, 5)));
	EXPECT_EQ(amounts(a, goods("Coal")), (std::vector<uint32>{ 10 }));
	EXPECT_EQ(a->get_ware_fuer_zwischenziel(goods("Coal"), b), 10u);
}


TEST_F(WaitingGoods, MergingIgnoresTheNextStopButKeepsFactoryTargetsApart)
{
	enum via_t { VIA_OTHER, VIA_HERE, VIA_NONE };
	const struct { bool factory; koord zielpos; via_t via; bool merged; bool via_taken; } cases[] = {
		// A new next stop is taken over; this stop as next stop is not.
		{ false, koord(20, 20), VIA_OTHER, true, true },
		{ false, koord(21, 21), VIA_HERE, true, false },
		{ false, koord(22, 22), VIA_NONE, true, false },
		{ true, koord(20, 20), VIA_OTHER, true, true },
		{ true, koord(21, 21), VIA_OTHER, false, false },
	};
	for(const auto &t : cases) {
		haltestelle_t::destroy_all();
		const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(10, 2)), c = stop_at(koord(18, 2));
		// The waiting packet goes via b; the arriving one names c, this stop or no stop at all.
		// Only c is a usable new next stop, so only then does the merged packet change from b.
		const halthandle_t via = t.via == VIA_OTHER ? c : t.via == VIA_HERE ? a : halthandle_t();
		a->add_ware_to_halt(packet(goods("Coal"), 5, c, b, koord(20, 20), t.factory));
		// The amounts are 5 waiting and 3 arriving, so 8 shows a merge and 5 a refusal. Differing
		// target squares stop a merge for factory goods only.
		EXPECT_EQ(a->vereinige_waren(packet(goods("Coal"), 3, c, via, t.zielpos, t.factory)), t.merged);
		const ware_t &first = (*a->get_warray(goods("Coal")->get_catg_index()))[0];
		EXPECT_EQ(first.get_menge(), t.merged ? 8u : 5u);
		EXPECT_EQ(first.get_zwischenziel(), t.via_taken ? c : b);
		// A merge never crosses goods, final stops or the factory flag.
		EXPECT_FALSE(a->vereinige_waren(packet(goods("Ore"), 3, c, c, koord(20, 20), t.factory)));
		// Ore lies in the same category list as Coal, so the goods themselves have to be compared,
		// not just the list they are in.
		EXPECT_FALSE(a->vereinige_waren(packet(goods("Coal"), 3, b, c, koord(20, 20), t.factory)));
		EXPECT_FALSE(a->vereinige_waren(packet(goods("Coal"), 3, c, c, koord(20, 20), !t.factory)));
	}
}


TEST_F(WaitingGoods, AMergePastTheLargestAmountKeepsTheRestAsAPacketOfItsOwn)
{
	const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(10, 2));
	a->add_ware_to_halt(packet(goods("Coal"), ware_t::max_menge - 7, b, b, koord(20, 20)));
	// The sum would be 3 above max_menge: the first packet is filled with 7 of the 10 units and
	// the other 3 form a second packet. All 10 count as accepted.
	EXPECT_EQ(a->starte_mit_route(packet(goods("Coal"), 10, b, b, koord(21, 21))), 10u);
	EXPECT_EQ(amounts(a, goods("Coal")), (std::vector<uint32>{ ware_t::max_menge, 3 }));
	// A further merge fills the rest packet rather than making a third.
	EXPECT_TRUE(a->vereinige_waren(packet(goods("Coal"), 4, b, b, koord(21, 21))));
	// The full packet can take nothing more, so the 4 units go to the rest packet, 3 + 4 = 7.
	EXPECT_EQ(amounts(a, goods("Coal")), (std::vector<uint32>{ ware_t::max_menge, 7 }));
}


TEST_F(WaitingGoods, StoringReusesTheSlotOfAnEmptyPacket)
{
	const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(10, 2)), c = stop_at(koord(18, 2));
	a->add_ware_to_halt(packet(goods("Coal"), 4, b, b, koord(20, 20)));
	a->add_ware_to_halt(packet(goods("Coal"), 6, c, c, koord(20, 20)));
	slist_tpl<ware_t> load;
	// Takes all 4 units for b, which leaves slot 0 with amount 0 and the 6 units in slot 1.
	a->fetch_goods(load, goods("Coal"), 4, towards(b));
	a->add_ware_to_halt(packet(goods("Ore"), 9, c, c, koord(20, 20)));
	// The 9 are Ore, shown here because the list is shared by the category. They stand in slot 0,
	// so the list did not grow.
	EXPECT_EQ(amounts(a, goods("Coal")), (std::vector<uint32>{ 9, 6 }));
}


TEST_F(WaitingGoods, AFactoryRecallsGoodsForItsTarget)
{
	const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(4, 12));
	fabrik_t *mill = factory_at(koord(5, 14));
	ware_t coal = packet(goods("Coal"), 25, b, b, koord(5, 14), true);
	fabrik_t::update_transit(&coal, true);
	a->add_ware_to_halt(coal);
	a->add_ware_to_halt(packet(goods("Coal"), 40, b, b, koord(20, 20), true));

	// The request carries just the goods and the target square; recall_ware writes the amount
	// found into it, replacing what an earlier call left there.
	ware_t back(goods("Coal"));
	back.set_zielpos(koord(5, 14));
	// 10 of the 25 units are taken, so 15 stay waiting and 15 stay in transit for the mill.
	EXPECT_TRUE(a->recall_ware(back, 10));
	EXPECT_EQ(back.get_menge(), 10u);
	EXPECT_EQ(a->get_ware_fuer_zielpos(goods("Coal"), koord(5, 14)), 15u);
	EXPECT_EQ(a->get_finance_history(0, haltestelle_t::HALT_ARRIVED), 10);
	EXPECT_EQ(in_transit(mill), 15);

	// Asking for more than is there is no failure: the remaining 15 are handed over and the result
	// is still true.
	EXPECT_TRUE(a->recall_ware(back, 100));
	EXPECT_EQ(back.get_menge(), 15u);
	EXPECT_EQ(in_transit(mill), 0);
	// Nothing left for that target; the other packet is not touched.
	EXPECT_FALSE(a->recall_ware(back, 100));
	// The amount is set to 0 on failure, so the 15 from the call before cannot be mistaken for a
	// new recall.
	EXPECT_EQ(back.get_menge(), 0u);
	EXPECT_EQ(a->get_ware_summe(goods("Coal")), 40u);
	EXPECT_EQ(a->get_ware_fuer_zwischenziel(goods("Coal"), b), 40u);
}


TEST_F(WaitingGoods, JoinedStopsTakeOverEveryPacket)
{
	const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(10, 2)), c = stop_at(koord(18, 2));
	a->add_ware_to_halt(packet(goods("Coal"), 4, c, c, koord(20, 20)));
	a->add_ware_to_halt(packet(goods_manager_t::passengers, 6, c, c, koord(20, 20)));
	// An empty packet is moved along as well, which is where the 0 in the expected list comes
	// from.
	a->add_ware_to_halt(packet(goods("Ore"), 0, c, c, koord(20, 20)));
	a->transfer_goods(b);
	EXPECT_EQ(a->get_warray(goods("Coal")->get_catg_index()), nullptr);
	EXPECT_EQ(a->get_warray(0), nullptr);
	EXPECT_EQ(amounts(b, goods("Coal")), (std::vector<uint32>{ 4, 0 }));
	EXPECT_EQ(b->get_ware_summe(goods_manager_t::passengers), 6u);
}


TEST_F(WaitingGoods, TheStatusColourFollowsWaitingGoodsAndUnhappyPassengers)
{
	enum { RED = 131, GREEN = 140, ORANGE = 155, YELLOW = 171 };
	// The expectations compare mapped colours, not the codes. If two codes mapped to one value,
	// the table could not tell those states apart.
	ASSERT_NE(specialcolormap_all_day[RED], specialcolormap_all_day[ORANGE]);
	ASSERT_NE(specialcolormap_all_day[GREEN], specialcolormap_all_day[YELLOW]);
	// The station holds 32 of each; goods are crowded above 32, too much
	// 32 further, passengers and mail 200 further.
	const struct { uint32 pax, mail, coal; sint64 unhappy, departed, convoys; int colour; } cases[] = {
		{ 0, 0, 0, 0, 0, 5, YELLOW },
		{ 0, 0, 0, 0, 1, 0, GREEN },
		// What waits now does not count yet, what waited before does.
		{ 32, 0, 0, 0, 0, 0, YELLOW },
		{ 0, 0, 0, 41, 0, 0, ORANGE },
		{ 0, 0, 0, 40, 0, 0, YELLOW },
		{ 33, 0, 0, 0, 0, 0, ORANGE },
		{ 233, 0, 0, 0, 0, 0, RED },
		{ 33, 0, 0, 201, 0, 0, RED },
		{ 33, 0, 0, 200, 0, 0, ORANGE },
		{ 0, 233, 0, 0, 0, 0, RED },
		{ 0, 0, 64, 0, 0, 0, ORANGE },
		{ 0, 0, 65, 0, 0, 0, RED },
	};
	for(const auto &c : cases) {
		// New stops for each row, because recalc_status remembers the waiting count and a count
		// left from the row before could turn a yellow result green.
		haltestelle_t::destroy_all();
		const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(10, 2));
		a->add_ware_to_halt(packet(goods_manager_t::passengers, c.pax, b, b, koord(20, 20)));
		a->add_ware_to_halt(packet(goods_manager_t::mail, c.mail, b, b, koord(20, 20)));
		a->add_ware_to_halt(packet(goods("Coal"), c.coal, b, b, koord(20, 20)));
		a->book(c.unhappy, haltestelle_t::HALT_UNHAPPY);
		a->book(c.departed, haltestelle_t::HALT_DEPARTED);
		a->book(c.convoys, haltestelle_t::HALT_CONVOIS_ARRIVED);
		// The limits are exclusive. Coal at 64 = 32 + 32 is still orange and 65 is red; 233
		// passengers exceed 32 + 200 and are red. Unhappy passengers alone give orange from 41 on,
		// and 201 of them turn a stop with 33 waiting red.
		EXPECT_EQ(a->recalc_status(), specialcolormap_all_day[c.colour]) << c.pax << " " << c.mail << " " << c.coal << " " << c.unhappy;
		EXPECT_EQ(a->get_finance_history(0, haltestelle_t::HALT_WAITING), (sint64)(c.pax + c.mail + c.coal));
		EXPECT_EQ(a->is_overcrowded(0), c.pax > 32);
		EXPECT_EQ(a->is_overcrowded(1), c.mail > 32);
		EXPECT_EQ(a->is_overcrowded(goods("Coal")->get_index()), c.coal > 32);
	}
}


TEST_F(WaitingGoods, HugeCountsFromADamagedFileGiveAColourWithoutOverflow)
{
	const halthandle_t a = stop_at(koord(2, 2));
	// The two booked counts add up to more than a sint64 can hold, and signed overflow is
	// undefined in C++, so the colour must be found without adding them.
	a->book(INT64_MAX, haltestelle_t::HALT_DEPARTED);
	a->book(INT64_MAX - 5, haltestelle_t::HALT_WAITING);
	EXPECT_EQ(a->recalc_status(), specialcolormap_all_day[140]);
}


TEST_F(WaitingGoods, TheOldWaitingCountKeepsAStopWithoutDeparturesGreen)
{
	const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(10, 2));
	a->add_ware_to_halt(packet(goods("Coal"), 5, b, b, koord(20, 20)));
	// Stores 5 as the waiting count, which the later calls depend on.
	a->recalc_status();
	slist_tpl<ware_t> load;
	a->fetch_goods(load, goods("Coal"), 5, towards(b));
	// Loading booked 5 departures in the current month, which alone would give green. The new
	// month clears them but keeps the waiting count of 5.
	a->new_month();
	// Nothing waits and nothing left this month, but five waited before.
	EXPECT_EQ(a->recalc_status(), specialcolormap_all_day[140]);
	// The call before saw the old count of 5 and then replaced it with 0, so the same call now
	// gives yellow.
	EXPECT_EQ(a->recalc_status(), specialcolormap_all_day[171]);
}


TEST_F(WaitingGoods, AtTheMonthEndTheColumnsMoveBackAndTheWaitingCountCarriesOver)
{
	const halthandle_t a = stop_at(koord(2, 2));
	for(int col = 0; col < MAX_HALT_COST; col++) {
		// Each column gets a value of its own, so a column moved to the wrong place shows up.
		a->book(col + 1, col);
	}
	a->new_month();
	for(int col = 0; col < MAX_HALT_COST; col++) {
		EXPECT_EQ(a->get_finance_history(1, (uint8)col), col + 1);
		EXPECT_EQ(a->get_finance_history(0, (uint8)col), col == haltestelle_t::HALT_WAITING ? 3 : 0);
	}
	// Together with the call above this makes twelve months. The booked values have passed the
	// last kept month, 11, and are gone, while the waiting count was copied into each new month
	// and still reads 3 there.
	for(int m = 0; m < 11; m++) {
		a->new_month();
	}
	EXPECT_EQ(a->get_finance_history(11, haltestelle_t::HALT_ARRIVED), 0);
	EXPECT_EQ(a->get_finance_history(11, haltestelle_t::HALT_WAITING), 3);
}


TEST_F(WaitingGoods, ACrowdedStopOfTheActiveCompanyIsReportedAtTheMonthEnd)
{
	const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(10, 2));
	a->add_ware_to_halt(packet(goods("Coal"), 100, b, b, koord(20, 20)));
	ASSERT_EQ(a->recalc_status(), specialcolormap_all_day[131]);
	ASSERT_NE(world().get_message(), nullptr);
	// Counted beforehand, so messages from building the world do not matter and exactly one new
	// one is required.
	const uint32 before = world().get_message()->get_list().get_count();
	a->new_month();
	ASSERT_EQ(world().get_message()->get_list().get_count(), before + 1);
	// The newest message stands at the front of the list.
	const message_t::node *n = world().get_message()->get_list().front();
	EXPECT_NE(std::string(n->msg).find("is crowded."), std::string::npos);
}


TEST_F(WaitingGoods, LoadingConvoysAreServedInTheOrderTheyFirstAsked)
{
	const halthandle_t a = stop_at(koord(2, 2));
	convoi_t *first = new convoi_t(company());
	convoi_t *second = new convoi_t(company());
	first->set_state(convoi_t::LOADING);
	second->set_state(convoi_t::LOADING);
	const convoihandle_t h1 = first->self_handle(), h2 = second->self_handle();

	a->request_loading(h1);
	a->request_loading(h2);
	// Requests are compared across steps: without a step in between, the second round of requests
	// would fall into the same service of the queue.
	world().step();
	// The second asks first in this step: the queue keeps its order.
	a->request_loading(h2);
	a->request_loading(h1);
	EXPECT_EQ(listed(a->get_loading_queue()), (std::vector<convoihandle_t>{ h1, h2 }));

	// A convoy that stopped loading leaves the queue when it is next served.
	first->set_state(convoi_t::DRIVING);
	// Still the same step, so the queue is not served afresh and the convoy now driving keeps its
	// place; the count stays 2 until the next step.
	a->request_loading(h2);
	EXPECT_EQ(a->get_loading_queue().get_count(), 2u);
	world().step();
	a->request_loading(h2);
	EXPECT_EQ(listed(a->get_loading_queue()), (std::vector<convoihandle_t>{ h2 }));

	first->destroy();
	world().step();
	second->set_state(convoi_t::LOADING);
	a->request_loading(h2);
	// Destroyed right after its request, so the stop is left with a queue entry whose convoy is
	// gone.
	second->destroy();
}


TEST_F(WaitingGoods, TheStopServesTheFactoriesInItsCatchment)
{
	// The big mill's corner lies outside the catchment, one of its tiles
	// inside.
	fabrik_t *big = factory_at(koord(7, 7), "BigMill");
	fabrik_t *near = factory_at(koord(11, 12));
	fabrik_t *far = factory_at(koord(16, 16));
	fabrik_t *rig = factory_at(koord(12, 8), "Rig");
	// With coverage 2 the stop at (10, 10) reaches from 8 to 12 on both axes. The big mill's tile
	// (8, 8) is inside, (11, 12) is inside and (16, 16) is not.
	const halthandle_t a = stop_at(koord(10, 10));
	EXPECT_TRUE(a->get_fab_list().is_contained(big));
	EXPECT_TRUE(a->get_fab_list().is_contained(near));
	EXPECT_FALSE(a->get_fab_list().is_contained(far));
	// A factory on water needs a dock.
	EXPECT_FALSE(a->get_fab_list().is_contained(rig));
	// The corner (7, 7) is out of the stop's own reach, yet it is linked because another tile of
	// the same factory is covered.
	EXPECT_TRUE(w->square(koord(7, 7))->is_connected(a));

	// The link is kept on both sides, in the stop's factory list and on the map squares. Releasing
	// must clear both, and verbinde_fabriken or destroying the stop must keep the squares in step.
	a->release_factory_links();
	EXPECT_TRUE(a->get_fab_list().empty());
	EXPECT_FALSE(w->square(koord(7, 7))->is_connected(a));
	a->verbinde_fabriken();
	EXPECT_TRUE(w->square(koord(7, 7))->is_connected(a));
	haltestelle_t::destroy(a);
	EXPECT_FALSE(w->square(koord(7, 7))->is_connected(a));
	EXPECT_EQ(w->square(koord(7, 7))->get_haltlist_count(), 0u);
}


TEST_F(WaitingGoods, ADeletedStopsGoodsLeaveTheirFactorysGoodsInTransit)
{
	fabrik_t *mill = factory_at(koord(20, 20));
	const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(18, 18));
	ware_t coal = packet(goods("Coal"), 25, b, b, koord(20, 20), true);
	fabrik_t::update_transit(&coal, true);
	a->add_ware_to_halt(coal);
	ASSERT_EQ(in_transit(mill), 25);
	// The goods wait at a, not at their final stop b. Deleting a loses them, so the mill's 25
	// units in transit must be taken back.
	haltestelle_t::destroy(a);
	EXPECT_EQ(in_transit(mill), 0);
}


TEST_F(WaitingGoods, TheShortFreightTextListsWhatWaits)
{
	const halthandle_t a = stop_at(koord(2, 2)), b = stop_at(koord(10, 2));
	cbuffer_t buf;
	a->get_short_freight_info(buf);
	EXPECT_STREQ(buf.get_str(), "no goods waiting\n");
	a->add_ware_to_halt(packet(goods("Ore"), 3, b, b, koord(20, 20)));
	// Coal is stored after Ore but named first in the text, so the order of arrival does not set
	// the order of the list.
	a->add_ware_to_halt(packet(goods("Coal"), 12, b, b, koord(20, 20)));
	// Emptied so that the comparison sees the second text alone.
	buf.clear();
	a->get_short_freight_info(buf);
	EXPECT_STREQ(buf.get_str(), "12 Coal, 3 Ore waiting\n");
}


TEST_F(WaitingGoods, StatusShowsABarPerWaitingGoodsAndCapsTheOverfullOnes)
{
	// A headless window, so that the bars land in the frame buffer.
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	const int flags[2] = { 0, 0 };
	// The driver variable has to be set before this call, as SDL reads it when video starts. The
	// graphics need the open window and the test font, so they are started last.
	ASSERT_TRUE(dr_os_init(flags));
	install_test_font();
	kelgraph_init(256, 256, 0);

	halthandle_t a = stop_at(koord(4, 4));
	halthandle_t b = stop_at(koord(8, 4));
	// The bar heights below are worked out from a capacity of 32.
	ASSERT_EQ(a->get_capacity(0), 32u);
	a->add_ware_to_halt(packet(goods_manager_t::passengers, 40, b, b, koord(8, 4)));
	a->add_ware_to_halt(packet(goods("Coal"), 20, b, b, koord(8, 4)));
	a->recalc_status();

	// Passengers and the three goods of the coal category: four bars.
	std::vector<const goods_desc_t *> bars;
	for(uint32 i = 0; i < goods_manager_t::get_count(); i++) {
		const goods_desc_t *g = goods_manager_t::get_info((uint16)i);
		// A bar belongs to each goods whose category has a list, even if none of it waits: Ore and
		// Steel count because Coal does. Mail has no list here and adds no bar.
		if(i != 2 && a->get_warray(g->get_catg_index())) {
			bars.push_back(g);
		}
	}
	ASSERT_EQ(bars.size(), 4u);
	ASSERT_EQ(bars[0], goods_manager_t::passengers);

	const system_color_t background = specialcolormap_all_day[1];
	// A known colour everywhere lets the checks tell drawn pixels from untouched ones.
	fb_clear(background);
	const sint16 x = 100, y = 100;
	a->display_status(x, y);
	const int start = x - (4 * 4 - tile_raster_width) / 2;
	// The status bar under the columns.
	EXPECT_EQ(fb_pixel(start - 5, y - 11), a->get_status_farbe());
	EXPECT_EQ(fb_pixel(start + 4 * 4 + 4, y - 8), a->get_status_farbe());
	EXPECT_EQ(fb_pixel(start + 4 * 4 + 5, y - 11), background);
	// Passengers fill their bar (32 / 4 = 8 high) and overflow: a cap above.
	const int pax_top = y - 8 - 14;
	// 40 passengers would make a column of 10, but it is cut at the capacity: 32 / 4 = 8, so the
	// top is at 100 - 8 - 14 = 78.
	EXPECT_EQ(fb_pixel(start, pax_top), specialcolormap_all_day[11]);
	EXPECT_EQ(fb_pixel(start + 1, pax_top), specialcolormap_all_day[goods_manager_t::passengers->get_color()]);
	EXPECT_EQ(fb_pixel(start + 3, pax_top + 9), specialcolormap_all_day[208]);
	// The cap is drawn apart from the column, at y 73 and 74, a few pixels above the top at 78.
	EXPECT_EQ(fb_pixel(start + 1, y - 8 - 19), specialcolormap_all_day[215]);
	EXPECT_EQ(fb_pixel(start, y - 8 - 18), specialcolormap_all_day[215]);
	// Coal: 20 / 4 = 5 high, no cap.
	const int coal_x = start + 4 * (int)(std::find(bars.begin(), bars.end(), goods("Coal")) - bars.begin());
	// The place of the coal bar depends on the order of the goods, so it is looked up in bars. Its
	// top is at 100 - 5 - 14 = 81 and the pixel above is background.
	EXPECT_EQ(fb_pixel(coal_x, y - 5 - 14), specialcolormap_all_day[11]);
	EXPECT_EQ(fb_pixel(coal_x, y - 5 - 15), background);
	// A cap would cover this pixel, as it does 19 above the passengers' height; 20 units are below
	// the capacity, so it stays empty.
	EXPECT_EQ(fb_pixel(coal_x + 1, y - 5 - 19), background);

	kelgraph_exit();
	remove_test_font();
}
