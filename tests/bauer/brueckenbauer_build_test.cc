// The bridge builder on a valley: where a bridge can end, building it with
// its ramps, deck, pillars and costs, taking it down again, and automatic
// bridges in way routes.

#include "bauer/brueckenbauer.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "bauer/wegbauer.h"
#include "boden/boden.h"
#include "boden/brueckenboden.h"
#include "boden/wege/strasse.h"
#include "dataobj/settings.h"
#include "kelplan.h"
#include "obj/bruecke.h"
#include "obj/leitung2.h"
#include "obj/pillar.h"
#include "obj/way_structures_fixture.h"

namespace {

// A 16 x 8 map of land at height 1 with a valley at height 0 across the
// map in the columns 3 to 6 (every row), so that nothing goes round it.
class BridgeBuilder : public way_structure_test_t
{
public:
	// The table cases prepare the map through a reference to the fixture.
	using way_structure_test_t::add_bridge;
	using way_test_t::add_type;
	using way_test_t::build;
	using way_test_t::dir;
	using way_test_t::w;
	using way_test_t::world;
	// Both columns belong to the valley, so it is four tiles wide. A level bridge runs from column
	// 2 to column 7, a distance of five, and the lengths in the table below are chosen around that
	// number.
	static constexpr sint16 valley_from = 3, valley_to = 6;
	const way_desc_t *road = nullptr;
	const bridge_desc_t *high = nullptr;  // with images for double ramps
	const bridge_desc_t *low = nullptr;   // single ramps only

	void SetUp() override
	{
		way_structure_test_t::SetUp();
		make_map();
		road = add_type("valley road", road_wt, 80);
		high = add_bridge("high bridge", road_wt, 100, 300);
		pak_bridge_t single;
		single.name = "low bridge";
		single.fields.waytype = road_wt;
		single.fields.topspeed = 90;
		// Twelve images in each list make a set without double ramps. The table case that expects
		// two decks instead of three depends on this.
		single.back = marked_images(1000, 12);
		single.front = marked_images(1100, 12);
		single.cursor_images = cursor_images();
		low = add_bridge(single);
	}

	// The table tests call this again for each case, so that roads and bridges of one case cannot
	// reach the next. The descriptors do not belong to the world and stay usable.
	void make_map()
	{
		// The old world has to go before the new one is made. Without this line the second world
		// would be constructed while the first still stands, and the first would be destroyed
		// after it.
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		o.height = 1;
		w = std::make_unique<test_world_t>(16, 8, o);
		for(sint16 y = 0; y < 8; y++) {
			for(sint16 x = valley_from; x <= valley_to; x++) {
				w->set_land(koord(x, y), 0);
			}
		}
	}

	// The valley with sloped banks: (3, y) falls east, (6, y) rises east.
	void sloped_banks()
	{
		// A slope is named by its raised edge, so land at 0 with a raised west edge meets the bank
		// at height 1. A bridge can then have its heads on columns 3 and 6, with the deck on 4 and
		// 5.
		for(sint16 y = 0; y < 8; y++) {
			w->set_land(koord(valley_from, y), 0, slope_t::west);
			w->set_land(koord(valley_to, y), 0, slope_t::east);
		}
	}

	// The height is that of the land at the time of the call: on the plain map at(2) lies at 1 and
	// at(3) at 0.
	koord3d at(sint16 x, sint16 y = 4) { return ground(koord(x, y))->get_pos(); }
	player_t *player() { return company(0); }
	sint64 balance() { return player()->get_finance()->get_account_balance(); }
};

} // namespace


TEST_F(BridgeBuilder, WhereABridgeFromTheWestBankEnds)
{
	struct case_t
	{
		const char *what;
		std::function<void(BridgeBuilder &)> prepare;
		bool use_low;
		// With 5 the search from column 2 may end on the far bank at column 7 although no road is
		// there. With 0 it looks for a way to ramp down to.
		uint32 min_length;
		bool ai, high_bridge;
		koord3d end;
		// Counted from the start tile, which lies at 1: height 0 is a deck at 1, height 2 a deck
		// at 3.
		sint8 height;
		const char *error;  // checked when no end is found
	};
	const koord3d none = koord3d::invalid;
	const koord3d east_bank(7, 4, 1);
	auto nothing = [](BridgeBuilder &) {};
	const case_t cases[] = {
		{ "lowest deck first", nothing, false, 5, false, false, east_bank, 0, nullptr },
		{ "high-bridge flag: highest of three decks", nothing, false, 5, false, true, east_bank, 2, nullptr },
		{ "without double ramps two decks", nothing, true, 5, false, true, east_bank, 1, nullptr },
		{ "a manual search wants a way where it ramps down", nothing, false, 0, false, false, none, 0,
			"Bridge is too long for this type!\n" },
		{ "longer than the type allows",
			[](BridgeBuilder &t) {
				pak_bridge_t b;
				b.name = "short bridge";
				b.fields.max_length = 3;
				b.back = marked_images(1000, 24);
				b.cursor_images = cursor_images();
				// Stored in the fixture because the search below picks its type only after prepare
				// has run.
				t.high = t.add_bridge(b);
			},
			false, 5, false, false, none, 0, "Bridge is too long for this type!\n" },
		{ "a runway below",
			[](BridgeBuilder &t) { t.build(koord(4, 4), t.add_type("runway", air_wt, 300, type_runway), ribi_t::northsouth); },
			false, 5, false, false, none, 0, "No bridges over runways!" },
		{ "a taxiway below does not stop it",
			[](BridgeBuilder &t) { t.build(koord(4, 4), t.add_type("taxiway", air_wt, 30, type_flat), ribi_t::northsouth); },
			false, 5, false, false, east_bank, 0, nullptr },
		{ "a road one level below the deck with clearance 1",
			[](BridgeBuilder &t) { t.build(koord(4, 4), t.road, ribi_t::northsouth); },
			false, 5, false, false, east_bank, 0, nullptr },
		{ "with clearance 2 it lifts the deck",
			[](BridgeBuilder &t) {
				// The road lies at 0 and the lowest deck at 1, which leaves a gap of 1. A
				// clearance of 2 needs the deck at 2, so the case expects height 1.
				t.world().get_settings().set_way_height_clearance(2);
				t.build(koord(4, 4), t.road, ribi_t::northsouth);
			},
			false, 5, false, false, east_bank, 1, nullptr },
		{ "a power line just below the highest deck",
			[](BridgeBuilder &t) {
				// The bump at 1 takes the place of the lowest deck. The single-ramp type has only
				// one more, at 2, and that would lie directly above the power line.
				grund_t *bump = t.w->set_land(koord(5, 4), 1);
				bump->obj_add(new leitung_t(bump->get_pos(), nullptr, ribi_t::northsouth));
			},
			true, 5, false, false, none, 0, "Tile not empty." },
		{ "an automatic bridge within way_max_bridge_len",
			[](BridgeBuilder &t) { t.w->configure(t.dir, "way_max_bridge_len = 5\n"); },
			false, 5, true, false, east_bank, 0, nullptr },
		{ "an automatic bridge longer than way_max_bridge_len",
			[](BridgeBuilder &t) { t.w->configure(t.dir, "way_max_bridge_len = 3\n"); },
			false, 5, true, false, none, 0, "A bridge must start on a way!" },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		make_map();
		// The short-bridge case replaces this pointer, so each round fetches the usual type again.
		high = bridge_builder_t::get_desc("high bridge");
		world().get_settings().set_way_height_clearance(1);
		c.prepare(*this);
		// Start values that the search must overwrite: success has to turn the error into a null
		// pointer and set the height, failure has to bring its own text.
		const char *error = "unset";
		sint8 height = -1;
		const koord3d end = bridge_builder_t::find_end_pos(player(), at(2), koord::east, c.use_low ? low : high, error,
			height, c.ai, c.min_length, c.high_bridge);
		EXPECT_EQ(end, c.end);
		if(c.end != koord3d::invalid) {
			EXPECT_EQ(height, c.height);
			EXPECT_EQ(error, nullptr);
		}
		else {
			EXPECT_STREQ(error, c.error);
		}
	}
}


TEST_F(BridgeBuilder, ZeroHeightBridgeNeedsADeckTile)
{
	// To the neighbour at the same height it is refused without a message.
	w->set_land(koord(3, 2), 1);
	const char *error = "unset";
	sint8 height = -1;
	// The raised tile (3, 2) lies right beside the start, so a bridge ending there would have no
	// tile between its ends to carry a deck.
	EXPECT_EQ(bridge_builder_t::find_end_pos(player(), at(2, 2), koord::east, high, error, height, false, 1), koord3d::invalid);
	EXPECT_STREQ(error, "");

	// Over the valley it is a bridge without ramps.
	build(koord(2, 4), road, ribi_t::west, player());
	// The far road is needed too, since a manual build looks for a way to end on. Both roads point
	// away from the valley and leave the side towards it free for the bridge.
	build(koord(7, 4), road, ribi_t::east, player());
	EXPECT_EQ(bridge_builder_t::build(player(), at(2), high), nullptr);
	for(sint16 x = valley_from; x <= valley_to; x++) {
		const grund_t *deck = world().lookup(koord3d(x, 4, 1));
		ASSERT_NE(deck, nullptr) << x;
		EXPECT_TRUE(deck->ist_bruecke()) << x;
	}
	// The deck is level with the banks, so the end tiles stay plain ground. Their roads only gain
	// the direction towards the bridge.
	for(const sint16 x : { 2, 7 }) {
		EXPECT_FALSE(ground(koord(x, 4))->ist_bruecke()) << x;
		EXPECT_EQ(ground(koord(x, 4))->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::eastwest) << x;
	}
}


TEST_F(BridgeBuilder, BuildOverSlopedBanksThenRemoveRestoresThem)
{
	sloped_banks();
	pak_bridge_t b;
	b.name = "pillared bridge";
	// One pillar for each deck tile, so both valley tiles can be checked for one.
	b.fields.pillars_every = 1;
	b.fields.price = 5000;
	b.back = marked_images(1000, 12);
	b.cursor_images = cursor_images();
	const bridge_desc_t *desc = add_bridge(b);
	build(koord(3, 4), road, ribi_t::west, player());
	build(koord(6, 4), road, ribi_t::east, player());

	// Taken after the roads are built, so that the difference holds the cost of the bridge alone.
	const sint64 before = balance();
	ASSERT_EQ(bridge_builder_t::build(player(), at(3), desc), nullptr);
	// Two heads and two deck tiles, each a bridge piece paid once.
	EXPECT_EQ(before - balance(), 4 * 5000);

	for(const sint16 x : { 3, 6 }) {
		const grund_t *head = ground(koord(x, 4));
		ASSERT_TRUE(head->ist_bruecke()) << x;
		// The land under the head still slopes, but the way on it runs level with the deck.
		EXPECT_EQ(head->get_weg_hang(), slope_t::flat) << x;
		EXPECT_EQ(head->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::eastwest) << x;
		EXPECT_EQ(head->get_weg(road_wt)->get_max_speed(), desc->get_topspeed()) << x;
		EXPECT_NE(head->suche_obj(obj_t::bruecke), nullptr) << x;
	}
	for(const sint16 x : { 4, 5 }) {
		const grund_t *deck = world().lookup(koord3d(x, 4, 1));
		ASSERT_NE(deck, nullptr) << x;
		EXPECT_TRUE(deck->ist_bruecke());
		EXPECT_EQ(deck->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::eastwest);
		EXPECT_EQ(deck->get_weg(road_wt)->get_owner(), player());
		// Pillars belong to the ground tile below the deck, not to the deck tile itself.
		EXPECT_NE(ground(koord(x, 4))->suche_obj(obj_t::pillar), nullptr) << x;
	}
	EXPECT_GE(world().get_max_height(), 1);

	// From the middle of the deck it cannot be taken down.
	EXPECT_STREQ(bridge_builder_t::remove(player(), koord3d(4, 4, 1), road_wt), "Cannot delete a bridge from its centre");
	EXPECT_NE(world().lookup(koord3d(4, 4, 1)), nullptr);

	// Another company may not take it down.
	EXPECT_STREQ(bridge_builder_t::remove(company(2), at(3), road_wt), "Die Bruecke ist nicht frei!\n");
	EXPECT_NE(world().lookup(koord3d(5, 4, 1)), nullptr);

	const sint64 built = balance();
	// The bridge was built from column 3 and is taken down from column 6: either head will do.
	EXPECT_EQ(bridge_builder_t::remove(player(), at(6), road_wt), nullptr);
	// The remover pays every piece once more, and the removal of the four
	// ways on them.
	EXPECT_EQ(built - balance(), 4 * 5000 + 4 * (sint64)road->get_price());
	EXPECT_EQ(ground(koord(3, 4))->get_grund_hang(), slope_t::west);
	EXPECT_EQ(ground(koord(6, 4))->get_grund_hang(), slope_t::east);
	for(sint16 x = 3; x <= 6; x++) {
		const grund_t *gr = ground(koord(x, 4));
		EXPECT_EQ(gr->get_typ(), grund_t::boden) << x;
		// A count of 1 means that only the land is left in the column and the deck tile above it
		// is gone.
		EXPECT_EQ(world().access(koord(x, 4))->get_boden_count(), 1) << x;
		EXPECT_EQ(gr->suche_obj(obj_t::pillar), nullptr) << x;
		// The heads' ways ran along the bridge only, so they are gone.
		EXPECT_FALSE(gr->hat_wege()) << x;
	}
}


TEST_F(BridgeBuilder, BuildRefusesWithoutChangingTheMap)
{
	struct case_t
	{
		const char *what;
		// Directions of the road on the start tile. West alone is a dead end whose free side faces
		// the valley, which a bridge needs.
		ribi_t::ribi start_dirs;
		uint8 owner;
		const char *error;
	};
	const case_t cases[] = {
		{ "a straight road is no bridge start", ribi_t::eastwest, 0, "A bridge must start on a way!" },
		{ "a foreign road", ribi_t::west, 2, "A bridge must start on a way!" },
		{ "no way on the far bank to ramp down to", ribi_t::west, 0, "Bridge is too long for this type!\n" },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		make_map();
		build(koord(2, 4), road, c.start_dirs, company(c.owner));
		const sint64 before = balance();
		EXPECT_STREQ(bridge_builder_t::build(player(), at(2), high), c.error);
		EXPECT_EQ(balance(), before);
		// Goes from the start to one tile beyond the far bank, so that a deck or head left behind
		// by a refused build would be found.
		for(sint16 x = 2; x <= 8; x++) {
			EXPECT_EQ(world().access(koord(x, 4))->get_boden_count(), 1) << x;
			EXPECT_FALSE(ground(koord(x, 4))->ist_bruecke()) << x;
		}
	}
}


TEST_F(BridgeBuilder, OneWayRoadBridgeLetsTrafficPassFromTheStartOnly)
{
	for(const sint8 mode : { (sint8)oneway_mode, (sint8)twoway_mode }) {
		SCOPED_TRACE((int)mode);
		make_map();
		build(koord(2, 4), road, ribi_t::west, player());
		build(koord(7, 4), road, ribi_t::east, player());
		ASSERT_EQ(bridge_builder_t::build(player(), at(2), high, mode), nullptr);
		// Modes below 1 count as one-way here. The bridge is built from column 2 to column 7, so
		// east is the direction away from the start.
		const ribi_t::ribi expected = mode < 1 ? (ribi_t::ribi)ribi_t::east : (ribi_t::ribi)ribi_t::eastwest;
		for(sint16 x = valley_from; x <= valley_to; x++) {
			const grund_t *gr = world().lookup(koord3d(x, 4, 1));
			ASSERT_NE(gr, nullptr) << x;
			const strasse_t *r = static_cast<const strasse_t *>(gr->get_weg(road_wt));
			ASSERT_NE(r, nullptr) << x;
			// The other tests compare the unmasked directions, which leave out the restriction;
			// the one-way rule shows in get_ribi.
			EXPECT_EQ(r->get_ribi(), expected) << x;
		}
	}
}


TEST_F(BridgeBuilder, StartDirectionsAreJudgedFromTheTileAsItIsNow)
{
	const char *error = nullptr;
	EXPECT_EQ(bridge_builder_t::get_start_dirs(player(), at(2), high, error), ribi_t::all) << "empty land";
	build(koord(2, 4), road, ribi_t::west, player());
	// The road leaves to the west, so a bridge can only continue it to the east.
	EXPECT_EQ(bridge_builder_t::get_start_dirs(player(), at(2), high, error), ribi_t::east);
	// The same tile is asked again after its road has grown into a straight one, so an answer kept
	// from the earlier call would fail here.
	ground(koord(2, 4))->weg_erweitern(road_wt, ribi_t::east);
	EXPECT_EQ(bridge_builder_t::get_start_dirs(player(), at(2), high, error), ribi_t::none) << "no longer a dead end";

	build(koord(9, 4), road, ribi_t::west, company(2));
	EXPECT_EQ(bridge_builder_t::get_start_dirs(player(), at(9), high, error), ribi_t::none);
	EXPECT_STREQ(error, "Das Feld gehoert\neinem anderen Spieler\n");
}


TEST_F(BridgeBuilder, RoadRouteOverTheValleyGetsABridge)
{
	// The valley's floor is water: a road cannot go down into it.
	for(sint16 y = 0; y < 8; y++) {
		for(sint16 x = valley_from; x <= valley_to; x++) {
			w->set_water(koord(x, y), 1, 0);
		}
	}
	// First the same route without a bridge type. An empty result proves that the bridge in the
	// second attempt is what makes the route possible.
	way_builder_t without(player());
	without.init_builder(way_builder_t::strasse, road);
	without.calc_route(at(1), at(10));
	EXPECT_EQ(without.get_count(), 0u);

	way_builder_t b(player());
	b.init_builder(way_builder_t::strasse, road, nullptr, high);
	b.calc_route(at(1), at(10));
	ASSERT_GT(b.get_count(), 2u);
	// The estimate is taken before building, while the map is still unchanged, and has to match
	// the money really spent.
	const sint64 estimate = b.calc_costs();
	const sint64 before = balance();
	b.build();
	EXPECT_EQ(before - balance(), estimate);

	// Ramps on both banks, a deck over the water.
	EXPECT_TRUE(ground(koord(2, 4))->ist_bruecke());
	EXPECT_TRUE(ground(koord(7, 4))->ist_bruecke());
	for(sint16 x = valley_from; x <= valley_to; x++) {
		const grund_t *deck = world().lookup(koord3d(x, 4, 2));
		ASSERT_NE(deck, nullptr) << x;
		EXPECT_EQ(deck->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::eastwest) << x;
	}
	// One road from end to end.
	for(sint16 x = 1; x <= 10; x++) {
		// Over the water the road is on the deck, elsewhere on the land. The two end tiles have
		// one neighbour each and so only one direction.
		const grund_t *gr = x >= valley_from && x <= valley_to ? world().lookup(koord3d(x, 4, 2)) : ground(koord(x, 4));
		const ribi_t::ribi expected = x == 1 ? (ribi_t::ribi)ribi_t::east : x == 10 ? (ribi_t::ribi)ribi_t::west : (ribi_t::ribi)ribi_t::eastwest;
		ASSERT_NE(gr->get_weg(road_wt), nullptr) << x;
		EXPECT_EQ(gr->get_weg(road_wt)->get_ribi_unmasked(), expected) << x;
	}
}


TEST_F(BridgeBuilder, RoadRouteThroughAVShapedValleySpansIt)
{
	// Two opposite slopes side by side, nothing flat between them.
	for(sint16 y = 0; y < 8; y++) {
		w->set_land(koord(3, y), 1);
		w->set_land(koord(4, y), 1);
		// Columns 3 and 4 are now bank, so the slopes on 5 and 6 meet at the bottom and the two
		// heads stand side by side without a deck tile between them.
		w->set_land(koord(5, y), 0, slope_t::west);
		w->set_land(koord(6, y), 0, slope_t::east);
	}
	way_builder_t b(player());
	b.init_builder(way_builder_t::strasse, road, nullptr, high);
	b.calc_route(at(1), at(10));
	ASSERT_GT(b.get_count(), 2u);
	b.build();
	for(const sint16 x : { 5, 6 }) {
		const grund_t *head = ground(koord(x, 4));
		EXPECT_TRUE(head->ist_bruecke()) << x;
		EXPECT_EQ(head->get_weg_hang(), slope_t::flat) << x;
		ASSERT_NE(head->get_weg(road_wt), nullptr) << x;
		EXPECT_EQ(head->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::eastwest) << x;
	}
}
