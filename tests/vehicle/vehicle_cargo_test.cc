// The goods a convoy's vehicle carries: merging, unloading where stops
// vanished, packets after a schedule change, the text and the revenue.

#include "vehicle/vehicle.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "boden/grund.h"
#include "dataobj/schedule.h"
#include "dataobj/tabfile.h"
#include "descriptor/building_desc.h"
#include "descriptor/goods_desc.h"
#include "descriptor/vehicle_desc.h"
#include "kelconvoi.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "pakwriter/building_nodes.h"
#include "descriptor/imagelist_desc.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/pak_writer.h"
#include "pakwriter/rle_image.h"
#include "support/cargo_vehicle.h"
#include "support/factory_paks.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/cbuffer.h"
#include "utils/plainstring.h"

namespace {

// Eight images, each with a pixel of its own colour from `first` on.
pak_node_t eight_images(uint32 first)
{
	std::vector<pak_node_t> list;
	// One image of a single pixel per value: 0x100 gives 0x100 to 0x107, so the lists starting at
	// 0x100, 0x200 and 0x300 share no pixel value.
	for(uint32 c = first; c < first + 8; c++) {
		list.push_back(pak_image_node(rle_encode({ c }, 1, 1), false));
	}
	return pak_imagelist_node(std::move(list));
}


// Fixture with one coach for 60 passengers on a 12x12 map. The coach belongs to v until
// in_convoy_calling_at() hands it to a convoy; from then on v is null and the coach is reached
// through vehicle(), which works in both states.
class VehicleCargo : public ::testing::Test
{
protected:
	static constexpr uint32 CAR_WEIGHT = 5000;

	void SetUp() override
	{
		// Stops, vehicle kinds and the factory registries are global, so what an earlier test left
		// in them is cleared before the new paks are loaded.
		haltestelle_t::destroy_all();
		vehicle_builder_t::reset();
		reset_factory_registries();
		pak_vehicle_t car;
		car.name = "Coach";
		car.waytype = track_wt;
		car.freight = "Passagiere";
		car.capacity = 60;
		car.weight = CAR_WEIGHT;
		car.empty_images = eight_images(0x100);
		car.loaded_images = eight_images(0x200);
		// A car whose loaded list holds no image.
		pak_vehicle_t hollow = car;
		// A copy of the coach, so the two kinds differ in name and images alone. Its loaded list
		// is present but has no entries, which is a different case from a missing list.
		hollow.name = "Hollow";
		hollow.empty_images = eight_images(0x300);
		hollow.loaded_images = pak_imagelist_node({});
		// The building kinds decide what a stop accepts: a Platform takes passengers, a Yard takes
		// goods. Neither is enabled for mail, which the schedule test relies on.
		load_factory_pak(dir, { station_building_node("Platform", track_wt, haltestelle_t::PAX, 32),
			station_building_node("Yard", track_wt, haltestelle_t::WARE, 32), pak_vehicle_node(car), pak_vehicle_node(hollow),
			factory_pak_node("Mill", pak_factory_t(), { pak_factory_supplier_node("Coal", 50, 1, 256) }, {}) });
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(12, 12, o);
		w->configure(dir, "station_coverage=2\n");
		owner = w->world().get_player(0);
		// The descriptor is looked up by name, so this has to come after the paks are loaded.
		v = std::make_unique<cargo_vehicle_t>(vehicle_builder_t::get_info("Coach"), owner);
	}

	// Takes things down from user to used: the convoy with its coach or the lone coach, then the
	// stops, the world, and last the registries that hold the descriptors.
	void TearDown() override
	{
		if(cnv) {
			cnv->destroy();
			cnv = nullptr;
		}
		v.reset();
		haltestelle_t::destroy_all();
		w.reset();
		reset_factory_registries();
	}

	// A stop of the owner with one building of that kind at k.
	halthandle_t stop(koord k, const char *building, const char *name = nullptr)
	{
		// The stop exists first and the building then joins it through the handle. A failed build
		// is recorded as a test failure, but the handle is still returned.
		halthandle_t h = haltestelle_t::create(k, owner);
		EXPECT_NE(hausbauer_t::build_station_extension_depot(owner, koord3d(k, 0), 0, hausbauer_t::get_desc(building), &h),
			nullptr);
		if(name) {
			h->set_name(name);
		}
		return h;
	}

	// Builds a packet that is not bound for a factory; a test that wants one sets the flag and the
	// target position itself. Goods index 0 is passengers and 1 is mail. An unbound handle stands
	// for no final or no transfer stop.
	static ware_t packet(uint8 goods, uint32 amount, halthandle_t ziel, halthandle_t via, koord zielpos = koord(0, 0))
	{
		ware_t p(goods_manager_t::get_info(goods));
		p.set_menge(amount);
		p.set_ziel(ziel);
		p.set_zwischenziel(via);
		p.set_zielpos(zielpos);
		return p;
	}

	static uint32 weight_per_unit(uint8 goods) { return goods_manager_t::get_info(goods)->get_weight_per_unit(); }

	// Returns copies, so the result stays valid when the cargo changes later. It reads v and can
	// therefore be used only until the coach joins a convoy.
	std::vector<ware_t> carried() const
	{
		std::vector<ware_t> all;
		for(const ware_t &p : v->get_cargo()) {
			all.push_back(p);
		}
		return all;
	}


	// The vehicle in a convoy of the owner whose schedule calls at the
	// given stops' tiles, the one at `current` next.
	void in_convoy_calling_at(std::initializer_list<koord> stops, uint8 current)
	{
		// Only the first call creates the convoy and moves the coach into it. Later calls give the
		// same convoy another schedule, with the cargo still on board.
		if(cnv == nullptr) {
			cnv = new convoi_t(owner);
			cnv->add_vehikel(v.release());
		}
		schedule_t *s = new train_schedule_t();
		for(koord k : stops) {
			s->entries.append(schedule_entry_t(w->surface(k)->get_pos(), 0, 0));
		}
		// The number counts the entries appended above, from 0, and wraps nothing by itself: it
		// has to be below the number of stops given.
		s->set_current_stop(current);
		s->finish_editing();
		// Setting the schedule is what makes the coach go through its packets again. A failing
		// ASSERT here leaves this helper, not the test that called it.
		ASSERT_TRUE(cnv->set_schedule(s));
	}
	vehicle_t *vehicle() const { return cnv ? cnv->get_vehikel(0) : v.get(); }

	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	player_t *owner = nullptr;
	std::unique_ptr<cargo_vehicle_t> v;
	convoi_t *cnv = nullptr;
};

}


TEST(VehicleRevenue, SumIsRoundedToWholeUnits)
{
	// The results fit (sum + 1500) / 3000 in integer division: 4499 gives 5999 / 3000 = 1 and 4500
	// gives 2. Below zero, -1501 gives -1 / 3000 = 0, and -4500 is the first sum that yields -1.
	const struct { sint64 sum, revenue; } cases[] = {
		{ 0, 0 }, { 1499, 0 }, { 1500, 1 }, { 4499, 1 }, { 4500, 2 },
		// Signed division rounds towards zero below the half.
		{ -1500, 0 }, { -1501, 0 }, { -4500, -1 }, { -4501, -1 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(vehicle_t::revenue_from_sum(c.sum), c.revenue) << c.sum;
	}
}


TEST_F(VehicleCargo, LoadedPacketsMergeByGoodsTargetAndFactory)
{
	halthandle_t a = stop(koord(2, 2), "Platform");
	halthandle_t b = stop(koord(6, 2), "Platform");
	halthandle_t c = stop(koord(9, 2), "Platform");
	v->take({ packet(0, 10, b, a) });
	// The same goods for the same final stop merge although they change at
	// another stop; the carried packet keeps its own transfer stop.
	v->take({ packet(0, 5, b, c) });
	ASSERT_EQ(carried().size(), 1u);
	EXPECT_EQ(carried()[0].get_menge(), 15u);
	EXPECT_EQ(carried()[0].get_zwischenziel(), a);

	// Other goods, another final stop, or another factory target stay apart.
	ware_t to_works = packet(0, 3, b, a, koord(7, 3));
	// The flag makes this packet differ from the 15 passengers for the same stop. The copy below
	// differs from it in the target position alone.
	to_works.set_to_factory(true);
	ware_t to_other_works = to_works;
	to_other_works.set_zielpos(koord(8, 8));
	v->take({ packet(1, 4, b, a), packet(0, 6, c, a), to_works, to_other_works });
	// Joins the equal factory packet already on board, 3 + 3 = 6, so the count stays at five.
	v->take({ to_works });
	const std::vector<ware_t> all = carried();
	ASSERT_EQ(all.size(), 5u);
	// In the order in which the packets first came on board; merging does not move a packet.
	const struct { uint8 goods; uint32 amount; halthandle_t ziel; bool factory; koord zielpos; } expected[] = {
		{ 0, 15, b, false, koord(0, 0) }, { 1, 4, b, false, koord(0, 0) }, { 0, 6, c, false, koord(0, 0) },
		{ 0, 6, b, true, koord(7, 3) }, { 0, 3, b, true, koord(8, 8) },
	};
	for(size_t i = 0; i < all.size(); i++) {
		EXPECT_EQ(all[i].get_index(), expected[i].goods) << i;
		EXPECT_EQ(all[i].get_menge(), expected[i].amount) << i;
		EXPECT_EQ(all[i].get_ziel(), expected[i].ziel) << i;
		EXPECT_EQ(all[i].get_to_factory(), expected[i].factory) << i;
		EXPECT_EQ(all[i].get_zielpos(), expected[i].zielpos) << i;
	}
	// 15 + 4 + 6 + 6 + 3 = 34. Without the 4 of mail that is 30 passengers, and the weight is
	// added up by kind of goods.
	EXPECT_EQ(v->get_total_cargo(), 34);
	EXPECT_EQ(v->get_total_weight(), (sint32)(CAR_WEIGHT + 30 * weight_per_unit(0) + 4 * weight_per_unit(1)));
	EXPECT_EQ(v->get_cargo_weight(), 30 * weight_per_unit(0) + 4 * weight_per_unit(1));
}


TEST_F(VehicleCargo, MergeKeepsWhatDoesNotFitInAPacket)
{
	halthandle_t a = stop(koord(2, 2), "Platform");
	v->take({ packet(0, ware_t::max_menge - 5, a, a) });
	// The first packet has room for 5 more. It is filled to the limit and the other 5 stay as a
	// packet of their own, so no passenger is lost to overflow.
	v->take({ packet(0, 10, a, a) });
	const std::vector<ware_t> all = carried();
	ASSERT_EQ(all.size(), 2u);
	const uint32 full = ware_t::max_menge;
	EXPECT_EQ(all[0].get_menge(), full);
	EXPECT_EQ(all[1].get_menge(), 5u);
}


TEST_F(VehicleCargo, UnloadingDropsPacketsWhoseStopsVanished)
{
	halthandle_t here = stop(koord(2, 2), "Platform");
	halthandle_t yard = stop(koord(4, 2), "Yard");
	halthandle_t gone = stop(koord(6, 2), "Platform");
	halthandle_t far = stop(koord(8, 2), "Platform");
	// The first packet loses its transfer stop later, the third its final stop, and the second
	// neither. Their final stops differ, so they do not merge.
	v->take({ packet(0, 10, here, gone), packet(0, 7, far, far), packet(0, 5, gone, far) });
	ASSERT_EQ(v->get_total_cargo(), 22);

	// A stop that takes no passengers, or none at all, gets nothing.
	EXPECT_EQ(v->unload_cargo(yard, true), 0);
	EXPECT_EQ(v->unload_cargo(halthandle_t(), true), 0);
	// Being refused by a stop is no reason to drop cargo: all three packets are still on board,
	// although unloading everything was asked for.
	EXPECT_EQ(carried().size(), 3u);

	haltestelle_t::destroy(gone);
	// Nothing is handed over, so nothing is booked; the two packets that
	// lost a stop are gone, the weight with them.
	const transport_type rail = finance_t::translate_waytype_to_tt(track_wt);
	const sint64 transported = owner->get_finance()->get_history_veh_month(rail, 0, ACCT_TRANSPORTED_PAX);
	// The 10 passengers have this very stop as their final one, yet they are dropped and not
	// delivered, because their transfer stop is gone. The return value counts what was handed
	// over, hence 0.
	EXPECT_EQ(v->unload_cargo(here, false), 0);
	EXPECT_EQ(owner->get_finance()->get_history_veh_month(rail, 0, ACCT_TRANSPORTED_PAX), transported);
	EXPECT_EQ(here->get_finance_history(0, haltestelle_t::HALT_ARRIVED), 0);
	const std::vector<ware_t> all = carried();
	ASSERT_EQ(all.size(), 1u);
	EXPECT_EQ(all[0].get_menge(), 7u);
	EXPECT_EQ(v->get_total_cargo(), 7);
	EXPECT_EQ(v->get_total_weight(), (sint32)(CAR_WEIGHT + 7 * weight_per_unit(0)));
}


TEST_F(VehicleCargo, ScheduleChangeKeepsRetargetsOrDropsPackets)
{
	halthandle_t a = stop(koord(2, 2), "Platform");
	halthandle_t yard = stop(koord(5, 2), "Yard");
	halthandle_t elsewhere = stop(koord(8, 2), "Platform");
	// Three cases for the new schedule: a transfer stop it calls at, one it does not call at, and
	// mail without any stop.
	v->take({ packet(0, 10, elsewhere, a), packet(0, 4, a, elsewhere), packet(1, 3, halthandle_t(), halthandle_t()) });
	// Heading for the yard first: the packets that need a new transfer stop
	// take the first coming stop that accepts them, wrapping around.
	in_convoy_calling_at({ koord(2, 2), koord(5, 2) }, 1);
	// The mail has no stop that takes it in this schedule.
	std::vector<ware_t> all;
	// carried() would read v, which no longer holds the coach here.
	for(const ware_t &p : vehicle()->get_cargo()) {
		all.push_back(p);
	}
	ASSERT_EQ(all.size(), 2u);
	EXPECT_EQ(all[0].get_zwischenziel(), a);
	// The final stop is kept although the schedule does not call there; it is the transfer stop
	// that has to be on the schedule.
	EXPECT_EQ(all[0].get_ziel(), elsewhere);
	EXPECT_EQ(all[1].get_menge(), 4u);
	EXPECT_EQ(all[1].get_zwischenziel(), a);
	EXPECT_EQ(vehicle()->get_total_cargo(), 14);
	EXPECT_EQ(vehicle()->get_total_weight(), (sint32)(CAR_WEIGHT + 14 * weight_per_unit(0)));

	// A packet without a final stop gets its new transfer stop as that too.
	cnv->get_vehikel(0)->discard_cargo();
	// The cast is valid because the convoy's vehicle is the cargo_vehicle_t released from v.
	static_cast<cargo_vehicle_t *>(cnv->get_vehikel(0))->take({ packet(0, 2, halthandle_t(), halthandle_t()) });
	// The yard comes first but refuses passengers, so the second stop becomes both transfer and
	// final stop.
	in_convoy_calling_at({ koord(5, 2), koord(8, 2) }, 0);
	ASSERT_EQ(vehicle()->get_cargo().get_count(), 1u);
	EXPECT_EQ(vehicle()->get_cargo().front().get_ziel(), elsewhere);
	EXPECT_EQ(vehicle()->get_cargo().front().get_zwischenziel(), elsewhere);

	// A schedule of stops that take no passengers drops them all.
	in_convoy_calling_at({ koord(5, 2) }, 0);
	EXPECT_TRUE(vehicle()->get_cargo().empty());
	EXPECT_EQ(vehicle()->get_total_cargo(), 0);
	EXPECT_EQ(vehicle()->get_total_weight(), (sint32)CAR_WEIGHT);
	(void)yard;
}


TEST_F(VehicleCargo, DiscardEmptiesTheVehicle)
{
	halthandle_t a = stop(koord(2, 2), "Platform");
	// 60 is the whole capacity of the coach.
	v->take({ packet(0, 60, a, a) });
	ASSERT_EQ(v->get_total_cargo(), 60);
	// Full: a stop can hand over nothing.
	vector_tpl<halthandle_t> destinations;
	destinations.append(a);
	EXPECT_EQ(v->load_cargo(a, destinations), 0);
	v->discard_cargo();
	EXPECT_TRUE(v->get_cargo().empty());
	EXPECT_EQ(v->get_total_cargo(), 0);
	EXPECT_EQ(v->get_total_weight(), (sint32)CAR_WEIGHT);
}


TEST_F(VehicleCargo, CargoInfoListsEachPacket)
{
	cbuffer_t empty;
	v->get_cargo_info(empty);
	// An empty vehicle still writes a line, so the text is not blank.
	EXPECT_STREQ(empty.get_str(), "  leer\n");

	halthandle_t a = stop(koord(2, 2), "Platform", "Alpha");
	halthandle_t gone = stop(koord(6, 2), "Platform", "Gone");
	v->take({ packet(0, 12, a, a), packet(1, 3, gone, a) });
	// Destroyed after loading: the packet stays on board, and the text has to cope with a final
	// stop that no longer exists.
	haltestelle_t::destroy(gone);
	cbuffer_t buf;
	v->get_cargo_info(buf);
	// The name shown is that of the final stop. The mail still has a valid transfer stop, but the
	// vanished final stop decides its line.
	EXPECT_STREQ(buf.get_str(), "   12 Passagiere > Alpha\n   3 Post > Error in Routing\n");
}


TEST_F(VehicleCargo, RevenueByDistanceMode)
{
	halthandle_t transfer = stop(koord(4, 4), "Platform");
	const koord3d start(2, 2, 0), end(5, 2, 0);
	// The rate for one passenger over one tile, before rounding. It must be above zero or the sign
	// checks below would mean nothing.
	const sint64 rate = ware_t::calc_revenue(goods_manager_t::get_info((uint8)0), track_wt, 0);
	ASSERT_GT(rate, 0);
	// The distances are dx + dy. In mode 1 the transfer stop at (4,4) is 4 tiles from (2,2) and 3
	// from (5,2), so 1 tile is paid. In mode 2 the same is done with the target position, and
	// moving away from it gives a negative distance: 1 - 4 = -3.
	const struct { const char *what; int mode; bool via; koord zielpos; koord3d from, to; sint64 distance; } cases[] = {
		{ "straight", 0, true, koord(1, 1), start, end, 3 },
		{ "towards the transfer stop", 1, true, koord(1, 1), start, end, 4 - 3 },
		{ "without transfer stop", 1, false, koord(1, 1), start, end, 3 },
		{ "towards the target", 2, true, koord(4, 2), start, end, 2 - 1 },
		{ "away from the target", 2, true, koord(1, 2), start, end, 1 - 4 },
		{ "one tile away from the target", 2, true, koord(5, 2), koord3d(5, 2, 0), koord3d(6, 2, 0), -1 },
		{ "not moved", 0, true, koord(1, 1), start, start, 0 },
	};
	for(const auto &c : cases) {
		w->configure(dir, ("pay_for_total_distance = " + std::to_string(c.mode) + "\n").c_str());
		// Without this the packet of the row before would be paid for as well.
		v->discard_cargo();
		v->take({ packet(0, 20, transfer, c.via ? transfer : halthandle_t(), c.zielpos) });
		const sint64 revenue = v->calc_revenue(c.from, c.to);
		// The 20 passengers are multiplied in before rounding; rounding per passenger would give
		// another sum.
		EXPECT_EQ(revenue, vehicle_t::revenue_from_sum(rate * c.distance * 20)) << c.what;
		// A loss shows after rounding only from a sum of -4500 down, so the row with -1 tile needs
		// a rate of at least 225 for its 20 passengers.
		EXPECT_EQ(revenue < 0, c.distance < 0) << c.what;
	}
	v->discard_cargo();
	EXPECT_EQ(v->calc_revenue(start, end), 0);
}


TEST_F(VehicleCargo, LoadedVehicleShowsItsLoadedImages)
{
	const vehicle_desc_t *d = v->get_desc();
	// Child 4 of the descriptor is the list of empty images and child 5 that of the loaded ones.
	const imagelist_desc_t *empty = d->get_child<imagelist_desc_t>(4);
	const imagelist_desc_t *loaded = d->get_child<imagelist_desc_t>(5);
	ASSERT_NE(empty, nullptr);
	ASSERT_NE(loaded, nullptr);
	v->set_direction(ribi_t::east);
	v->calc_image();
	EXPECT_EQ(v->get_image(), empty->get_image_id(ribi_t::dirs[ribi_t::east]));
	// This image is the list's entry 0, whatever the heading; the cargo only decides which list it
	// comes from.
	EXPECT_EQ(v->get_loaded_image(), empty->get_image_id(0));

	halthandle_t a = stop(koord(2, 2), "Platform");
	v->take({ packet(0, 5, a, a) });
	// The image on the map is worked out anew here, so that it can follow the cargo just taken.
	v->calc_image();
	EXPECT_EQ(v->get_image(), loaded->get_image_id(ribi_t::dirs[ribi_t::east]));
	EXPECT_EQ(v->get_loaded_image(), loaded->get_image_id(0));
	// Guards the checks above: if both lists gave the same image, they would prove nothing.
	EXPECT_NE(loaded->get_image_id(0), empty->get_image_id(0));
}


TEST_F(VehicleCargo, ListsShowTheEmptyImageWhenTheLoadedListHasNone)
{
	const vehicle_desc_t *d = vehicle_builder_t::get_info("Hollow");
	ASSERT_NE(d, nullptr);
	// The loaded list has to exist for this test; it is its lack of images that brings up the
	// empty one.
	ASSERT_NE(d->get_child<imagelist_desc_t>(5), nullptr);
	cargo_vehicle_t hollow(d, owner);
	halthandle_t a = stop(koord(2, 2), "Platform");
	hollow.take({ packet(0, 5, a, a) });
	const image_id empty = d->get_child<imagelist_desc_t>(4)->get_image_id(0);
	EXPECT_NE(empty, NO_IMAGE);
	EXPECT_EQ(hollow.get_loaded_image(), empty);
	hollow.discard_cargo();
}


TEST_F(VehicleCargo, LoadingTakesWhatWaitsForTheComingStops)
{
	halthandle_t here = stop(koord(2, 2), "Platform");
	halthandle_t next = stop(koord(6, 2), "Platform");
	halthandle_t other = stop(koord(9, 2), "Platform");
	here->add_ware_to_halt(packet(0, 20, next, next));
	here->add_ware_to_halt(packet(0, 25, next, next));
	here->add_ware_to_halt(packet(0, 30, other, other));
	vector_tpl<halthandle_t> coming;
	coming.append(next);

	// Passengers for the coming stop only, up to the capacity of 60.
	EXPECT_EQ(v->load_cargo(here, coming), 45);
	EXPECT_EQ(v->get_total_cargo(), 45);
	EXPECT_EQ(v->get_total_weight(), (sint32)(CAR_WEIGHT + 45 * weight_per_unit(0)));
	// Packets taken together stay apart; a later one for the same final
	// stop joins the first of them.
	ASSERT_EQ(v->get_cargo().get_count(), 2u);
	EXPECT_EQ(v->load_cargo(here, coming), 0);
	// Read instead of assumed, so the test does not depend on which of the two packets was loaded
	// first.
	const uint32 first = v->get_cargo().front().get_menge();
	here->add_ware_to_halt(packet(0, 5, next, next));
	EXPECT_EQ(v->load_cargo(here, coming), 5);
	ASSERT_EQ(v->get_cargo().get_count(), 2u);
	EXPECT_EQ(v->get_cargo().front().get_menge(), first + 5);

	coming.append(other);
	// 50 are on board, so 10 of the 30 for the other stop get in and 20 stay behind.
	EXPECT_EQ(v->load_cargo(here, coming), 10);
	EXPECT_EQ(v->get_total_cargo(), 60);
	EXPECT_EQ(here->get_ware_summe(goods_manager_t::get_info((uint8)0)), 20u);

	// Emptied, the vehicle takes its whole capacity again.
	here->add_ware_to_halt(packet(0, 100, next, next));
	v->discard_cargo();
	// 120 are waiting now, 20 + 100, and the capacity is the limit again.
	EXPECT_EQ(v->load_cargo(here, coming), 60);
	EXPECT_EQ(v->get_total_cargo(), 60);
}


TEST_F(VehicleCargo, UnloadingHandsOverAndBooks)
{
	halthandle_t here = stop(koord(2, 2), "Platform");
	halthandle_t later = stop(koord(9, 2), "Platform");
	// The convoy is needed because unloading also books into the convoy's own history, checked
	// below.
	in_convoy_calling_at({ koord(2, 2), koord(9, 2) }, 0);
	cargo_vehicle_t *car = static_cast<cargo_vehicle_t *>(vehicle());
	// The bookings go by the goods of the last packet handed over.
	car->take({ packet(1, 4, later, here), packet(0, 10, here, here), packet(0, 7, later, later) });
	const finance_t *f = owner->get_finance();
	const transport_type rail = finance_t::translate_waytype_to_tt(track_wt);
	// Read before unloading, since the checks compare the growth of the counters and not their
	// totals.
	const sint64 transported = f->get_history_veh_month(rail, 0, ACCT_TRANSPORTED_PAX);
	const sint64 delivered = f->get_history_veh_month(rail, 0, ACCT_DELIVERED_PAX);

	// Those for this stop and those changing here leave; the rest stays.
	EXPECT_EQ(car->unload_cargo(here, false), 14);
	ASSERT_EQ(car->get_cargo().get_count(), 1u);
	EXPECT_EQ(car->get_cargo().front().get_menge(), 7u);
	EXPECT_EQ(car->get_total_cargo(), 7);
	EXPECT_EQ(car->get_total_weight(), (sint32)(CAR_WEIGHT + 7 * weight_per_unit(0)));
	EXPECT_EQ(here->get_finance_history(0, 0), 14);
	EXPECT_EQ(cnv->get_financial_history(0, CONVOI_TRANSPORTED), 14);
	// The passengers were handed over last, so the 4 of mail are counted under passengers too.
	EXPECT_EQ(f->get_history_veh_month(rail, 0, ACCT_TRANSPORTED_PAX) - transported, 14);
	// Delivered counts what has reached its final stop: the 10 passengers, but not the mail that
	// changes here.
	EXPECT_EQ(f->get_history_veh_month(rail, 0, ACCT_DELIVERED_PAX) - delivered, 10);

	// Unloading all hands over the packets for other stops too.
	EXPECT_EQ(car->unload_cargo(here, true), 7);
	EXPECT_TRUE(car->get_cargo().empty());
	EXPECT_EQ(car->get_total_weight(), (sint32)CAR_WEIGHT);
}


TEST_F(VehicleCargo, DroppedFactoryGoodsLeaveTheFactorysTransit)
{
	fabrik_t *mill = new fabrik_t(koord3d(9, 9, 0), nullptr, factory_builder_t::get_desc("Mill"));
	w->world().add_fab(mill);
	// Reads the counter anew at each call. Every way of losing the coal has to bring it back to 0,
	// or the mill would go on waiting for goods that never come.
	auto in_transit = [mill] { return mill->get_input()[0].get_stat(0, ware_production_t::IN_TRANSIT); };
	enum path_t { STOP_VANISHED, NOT_IN_SCHEDULE, THROWN_AWAY };
	const struct { const char *what; path_t path; } cases[] = {
		{ "its next stop vanished", STOP_VANISHED },
		{ "no stop of the schedule takes it", NOT_IN_SCHEDULE },
		{ "thrown away", THROWN_AWAY },
	};
	halthandle_t here = stop(koord(2, 2), "Platform");
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_EQ(in_transit(), 0);
		// Built again in each round, since each round ends with this stop destroyed.
		halthandle_t via = stop(koord(6, 2), "Platform");
		ware_t coal = packet(goods_manager_t::get_info("Coal")->get_index(), 25, here, via, koord(9, 9));
		coal.set_to_factory(true);
		// Enters the 25 as on their way to the mill, which is found by the packet's target
		// position (9,9). It needs the factory flag set above, and gives the drop something to
		// take back.
		fabrik_t::update_transit(&coal, true);
		// The second case puts the coach into a convoy and the third runs inside it, so the coach
		// has to be fetched through vehicle().
		static_cast<cargo_vehicle_t *>(vehicle())->take({ coal });
		ASSERT_EQ(in_transit(), 25);
		switch(c.path) {
			case STOP_VANISHED:
				haltestelle_t::destroy(via);
				EXPECT_EQ(vehicle()->unload_cargo(here, false), 0);
				break;
			case NOT_IN_SCHEDULE:
				// The one stop in this schedule is a Platform, which takes no coal.
				in_convoy_calling_at({ koord(2, 2) }, 0);
				break;
			case THROWN_AWAY:
				vehicle()->discard_cargo();
				break;
		}
		EXPECT_TRUE(vehicle()->get_cargo().empty());
		EXPECT_EQ(in_transit(), 0);
		// In the first case the stop has already been destroyed and its handle is unbound.
		if(via.is_bound()) {
			haltestelle_t::destroy(via);
		}
	}
}
