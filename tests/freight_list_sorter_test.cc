/*
 * Builds lists of goods packets and compares the complete text made from them, so order, sums,
 * headings and line breaks are all checked at once. Some tests hand a list straight to
 * sort_freight through the fixture's text helper; others load a stop or a convoy and ask it for
 * its freight text, which also shows when that text is rebuilt. Stops, vehicle types and factory
 * registries are shared by the whole process, so the fixture clears them before and after a test.
 * The packets hold handles to stops, which need the fixture's world.
 */
#include "freight_list_sorter.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "descriptor/building_desc.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelware.h"
#include "kelworld.h"
#include "pakwriter/building_nodes.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "support/cargo_vehicle.h"
#include "support/factory_paks.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/cbuffer.h"
#include "vehicle/vehicle.h"

namespace {

// The waytype is track for all cargo kinds, so the convoy test can couple coaches, a mail van and
// goods wagons into one train.
pak_node_t wagon_node(const char *name, const char *freight, uint16 capacity)
{
	pak_vehicle_t v;
	v.name = name;
	v.waytype = track_wt;
	v.freight = freight;
	v.capacity = capacity;
	return pak_vehicle_node(v);
}

// Three named stops and the goods Coal, Ore and Steel, which share one
// category, besides passengers.
class FreightList : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	halthandle_t alpha, bravo, charlie;

	void SetUp() override
	{
		// Clears what an earlier test in the same process may have left, before the pak registers
		// its own types.
		haltestelle_t::destroy_all();
		vehicle_builder_t::reset();
		reset_factory_registries();
		load_factory_pak(dir, { station_building_node("Station", road_wt, 7, 32), wagon_node("Coach", "Passagiere", 40),
			wagon_node("Mail van", "Post", 10), wagon_node("Hopper", "Coal", 30), wagon_node("Ore car", "Ore", 20) });
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 16, o);
		// Stops come last: stop() needs player 0 of the world and the "Station" type from the pak.
		alpha = stop("Alpha", koord(2, 2));
		bravo = stop("Bravo", koord(8, 2));
		charlie = stop("Charlie", koord(14, 2));
	}

	void TearDown() override
	{
		// Undoes SetUp from the top down: stops go while their world still exists, and the types
		// go after the world whose buildings use them.
		haltestelle_t::destroy_all();
		w.reset();
		vehicle_builder_t::reset();
		reset_factory_registries();
	}

	// Passing the new stop's handle to the builder puts the building on that stop. The check is an
	// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
	halthandle_t stop(const char *name, koord k)
	{
		player_t *owner = w->world().get_player(0);
		halthandle_t h = haltestelle_t::create(k, owner);
		EXPECT_NE(hausbauer_t::build_station_extension_depot(owner, koord3d(k, 0), 0, hausbauer_t::get_desc("Station"), &h),
			nullptr);
		h->set_name(name);
		return h;
	}

	// With the factory flag set, the list names the target position instead of the stop. No
	// factory stands at (1,1), so the line reads "Invalid Factory <1,1>".
	static ware_t factory_packet(const char *goods, uint32 amount, halthandle_t ziel, halthandle_t via)
	{
		ware_t p = packet(goods, amount, ziel, via);
		p.set_to_factory(true);
		return p;
	}

	// ziel is the final stop and via the next one. Passing the same stop twice means a direct
	// trip, printed without a via part: 5 Coal to Bravo via Bravo gives "5 Coal > Bravo".
	static ware_t packet(const char *goods, uint32 amount, halthandle_t ziel, halthandle_t via)
	{
		ware_t p(goods_manager_t::get_info(goods));
		p.set_menge(amount);
		p.set_ziel(ziel);
		p.set_zwischenziel(via);
		p.set_zielpos(koord(1, 1));
		return p;
	}

	// A null full list leaves capacities out of the headings ("15 ..." rather than "7/50 ...").
	// The result is copied into a string because the buffer ends with this call.
	static std::string text(const vector_tpl<ware_t> &list, freight_list_sorter_t::sort_mode_t mode,
		const slist_tpl<ware_t> *full = nullptr, const char *what = "waiting")
	{
		cbuffer_t buf;
		freight_list_sorter_t::sort_freight(list, buf, mode, full, what);
		return buf.get_str();
	}
};

} // namespace


TEST_F(FreightList, EmptyPacketsWriteNothingButTheCapacityHeadings)
{
	vector_tpl<ware_t> list;
	list.append(packet("Coal", 0, bravo, bravo));
	EXPECT_EQ(text(list, freight_list_sorter_t::by_name), "");

	slist_tpl<ware_t> capacity;
	// Here the amount is room, not load. It yields a "0/40" heading although no passenger is in
	// the list, while the coal packet of amount 0 gets neither heading nor line.
	ware_t seats(goods_manager_t::passengers);
	seats.set_menge(40);
	capacity.append(seats);
	EXPECT_EQ(text(list, freight_list_sorter_t::by_name, &capacity, "loaded"), "0/40 Passagiere loaded\n");
}


TEST_F(FreightList, GoodsOfOneCategoryShareAHeadingAndSortByDestination)
{
	vector_tpl<ware_t> list;
	// Appended out of order on purpose, so the expected order can only come from sorting. The
	// heading sums the category: 3 + 7 + 5 = 15.
	list.append(packet("Ore", 3, charlie, bravo));
	list.append(packet("Coal", 7, charlie, charlie));
	list.append(packet("Coal", 5, bravo, bravo));
	list.append(packet("Passagiere", 2, bravo, bravo));
	EXPECT_EQ(text(list, freight_list_sorter_t::by_name),
		"2 Passagiere waiting\n"
		"  2 Passagiere > Bravo\n"
		"\n15 CATEGORY_01 waiting\n"
		"  5 Coal > Bravo\n"
		"  7 Coal > Charlie\n"
		"  3 Ore > Charlie"
		"via Bravo\n");
}


TEST_F(FreightList, SummingByNextStopJoinsPacketsThatChangeThere)
{
	vector_tpl<ware_t> list;
	// The first two packets end at different stops but both change at Bravo, so they join as 4 + 6
	// = 10. The third ends at Bravo and keeps its own line.
	list.append(packet("Coal", 4, charlie, bravo));
	list.append(packet("Coal", 6, alpha, bravo));
	list.append(packet("Coal", 5, bravo, bravo));
	EXPECT_EQ(text(list, freight_list_sorter_t::by_via_sum),
		"15 CATEGORY_01 waiting\n"
		"  10 Coal > via Bravo\n"
		"  5 Coal > Bravo\n");
}


TEST_F(FreightList, APacketWhoseFinalStopIsGoneComesFirstAsARoutingError)
{
	const halthandle_t gone = stop("Zulu", koord(14, 14));
	vector_tpl<ware_t> list;
	list.append(packet("Coal", 4, alpha, charlie));
	list.append(packet("Coal", 4, gone, charlie));
	// Destroyed only after the packet was made, so the list holds a handle whose stop no longer
	// exists. Both packets have the same amount and next stop, which leaves the final stop to
	// decide the order.
	haltestelle_t::destroy(gone);
	EXPECT_EQ(text(list, freight_list_sorter_t::by_via),
		"8 CATEGORY_01 waiting\n"
		"  4 Coal > Error in Routing"
		"via Charlie\n"
		"  4 Coal > Alpha"
		"via Charlie\n");
}


TEST_F(FreightList, TheStopRebuildsItsTextOnlyAfterItsGoodsChanged)
{
	alpha->add_ware_to_halt(packet("Coal", 4, charlie, bravo));
	cbuffer_t buf;
	alpha->get_freight_info(buf);
	const std::string first = buf.get_str();
	EXPECT_EQ(first, "4 CATEGORY_01 waiting\n  4 Coal > Charlievia Bravo\n");
	// A marker in the caller's buffer: it survives the next call only if the text is left alone.
	buf.append("kept");
	alpha->get_freight_info(buf);
	EXPECT_EQ(std::string(buf.get_str()), first + "kept");
	alpha->add_ware_to_halt(packet("Coal", 1, bravo, bravo));
	// Now the buffer is replaced, not extended: the marker is gone and the heading counts 4 + 1 =
	// 5.
	alpha->get_freight_info(buf);
	EXPECT_EQ(std::string(buf.get_str()), "5 CATEGORY_01 waiting\n  1 Coal > Bravo\n  4 Coal > Charlievia Bravo\n");
}


TEST_F(FreightList, EverySortModeHasItsOwnOrder)
{
	vector_tpl<ware_t> list;
	list.append(packet("Coal", 4, charlie, bravo));
	// Bound for Bravo, yet by_name lists it last, under its factory text, and by_via first, since
	// its next stop is Alpha. In by_via_sum the factory text gives way to "via Alpha".
	list.append(factory_packet("Coal", 2, bravo, alpha));
	list.append(packet("Coal", 6, alpha, bravo));
	list.append(packet("Coal", 5, bravo, bravo));
	const struct
	{
		freight_list_sorter_t::sort_mode_t mode;
		const char *lines;
	} cases[] = {
		{ freight_list_sorter_t::by_name,
			"  6 Coal > Alphavia Bravo\n"
			"  5 Coal > Bravo\n"
			"  4 Coal > Charlievia Bravo\n"
			"  2 Coal > Invalid Factory <1,1>via Alpha\n" },
		{ freight_list_sorter_t::by_via,
			"  2 Coal > Invalid Factory <1,1>via Alpha\n"
			"  6 Coal > Alphavia Bravo\n"
			"  5 Coal > Bravo\n"
			"  4 Coal > Charlievia Bravo\n" },
		{ freight_list_sorter_t::by_via_sum,
			"  10 Coal > via Bravo\n"
			"  5 Coal > Bravo\n"
			"  2 Coal > via Alpha\n" },
		{ freight_list_sorter_t::by_amount,
			"  6 Coal > Alphavia Bravo\n"
			"  5 Coal > Bravo\n"
			"  4 Coal > Charlievia Bravo\n"
			"  2 Coal > Invalid Factory <1,1>via Alpha\n" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.mode);
		// The heading is the same in all modes, 4 + 2 + 6 + 5 = 17, because a mode changes lines
		// and not the total.
		EXPECT_EQ(text(list, c.mode), std::string("17 CATEGORY_01 waiting\n") + c.lines);
	}
}


TEST_F(FreightList, AConvoyListsItsCargoAgainstTheCapacityOfEachKind)
{
	player_t *owner = w->world().get_player(0);
	convoi_t *cnv = new convoi_t(owner);
	cargo_vehicle_t *wagons[5];
	const char *kinds[5] = { "Coach", "Coach", "Mail van", "Hopper", "Ore car" };
	for(int i = 0; i < 5; i++) {
		wagons[i] = new cargo_vehicle_t(vehicle_builder_t::get_info(kinds[i]), owner);
		cnv->add_vehikel(wagons[i]);
	}
	// The same journey in two coaches is one line of the list.
	wagons[0]->take({ packet("Passagiere", 5, bravo, bravo) });
	// The next stop differs from that of the first coach, yet the two packets still join: 5 + 3 =
	// 8 passengers to Bravo.
	wagons[1]->take({ packet("Passagiere", 3, bravo, alpha) });
	wagons[3]->take({ packet("Coal", 4, charlie, bravo) });
	wagons[4]->take({ packet("Ore", 3, charlie, bravo) });

	cbuffer_t buf;
	cnv->get_freight_info(buf);
	// Capacities add up per category: two coaches give 40 + 40 = 80, hopper and ore car 30 + 20 =
	// 50. The empty mail van still gets its heading.
	const std::string by_name = "8/80 Passagiere loaded\n"
		"  8 Passagiere > Bravo\n"
		"\n0/10 Post loaded\n"
		"\n7/50 CATEGORY_01 loaded\n"
		"  4 Coal > Charlievia Bravo\n"
		"  3 Ore > Charlievia Bravo\n";
	EXPECT_EQ(std::string(buf.get_str()), by_name);

	// Unchanged cargo keeps the text the window holds.
	buf.append("kept");
	cnv->get_freight_info(buf);
	EXPECT_EQ(std::string(buf.get_str()), by_name + "kept");

	// A new sort mode forces a rebuild, seen by the lost marker. The text equals the one by name
	// because 4 Coal also comes before 3 Ore by amount.
	cnv->set_sortby(freight_list_sorter_t::by_amount);
	cnv->get_freight_info(buf);
	EXPECT_EQ(std::string(buf.get_str()), by_name);
	cnv->destroy();
}
