// The tunnel builder on a hill: where a tunnel comes out, digging it with
// its portals, inner tiles, costs and maintenance, taking it out again, and
// automatic tunnels in way routes.

#include "bauer/tunnelbauer.h"

#include <functional>

#include <gtest/gtest.h>

#include "bauer/wegbauer.h"
#include "boden/boden.h"
#include "boden/tunnelboden.h"
#include "boden/wege/strasse.h"
#include "kelplan.h"
#include "obj/tunnel.h"
#include "obj/way_structures_fixture.h"

namespace {

// A 16 x 8 map of land at height 0 with a hill across it: the west side
// (column 4) rises east, the top (columns 5 to 7) is flat at height 1 and
// the east side (column 8) rises west. Nothing goes round it.
class TunnelBuilder : public way_structure_test_t
{
public:
	// The table cases prepare the map through a reference to the fixture.
	using way_structure_test_t::company;
	using way_test_t::build;
	using way_test_t::w;

	// A tunnel along a row runs at height 0 from column 4 to column 8: two portals and the inner
	// tiles 5, 6 and 7. The tile counts in the tests rest on these numbers.
	static constexpr sint16 west_side = 4, east_side = 8;
	const way_desc_t *road = nullptr;
	const tunnel_desc_t *tunnel = nullptr;
	// The two maintenance values differ, so a tunnel tile still charged as road would show: five
	// tiles cost 4500 a period, not 500.
	static constexpr sint32 road_maintenance = 100, tunnel_maintenance = 900, tunnel_price = 7000;

	// The base fixture is set up first because the map and the object types build on it. The road
	// is added before successfully_loaded(), so the way builder can take it into account.
	void SetUp() override
	{
		way_structure_test_t::SetUp();
		make_map(1);
		pak_way_t way = marked_way("hill road", road_wt, 80);
		way.fields.maintenance = road_maintenance;
		road = add_type(way);
		way_builder_t::successfully_loaded();
		pak_tunnel_t t;
		t.name = "hill tunnel";
		t.fields.waytype = road_wt;
		// The road in the portals has to show this limit once the tunnel is built.
		t.fields.topspeed = 70;
		t.fields.price = tunnel_price;
		t.fields.maintenance = tunnel_maintenance;
		t.back = marked_images(1200, 16);
		t.front = marked_images(1300, 16);
		t.cursor_images = cursor_images();
		tunnel = add_tunnel(t);
	}

	// Replaces the whole world, so pointers to grounds or players taken earlier must not be used
	// afterwards.
	void make_map(sint8 top)
	{
		// Destroys the old world before the new one is made. With the assignment alone, the new
		// world would be constructed while the old one still exists.
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 8, o);
		for(sint16 y = 0; y < 8; y++) {
			w->set_land(koord(west_side, y), 0, slope_t::east);
			for(sint16 x = west_side + 1; x < east_side; x++) {
				w->set_land(koord(x, y), top);
			}
			w->set_land(koord(east_side, y), 0, slope_t::west);
		}
	}

	// The position of the surface tile, with its height read from the map. Row 4 is the default
	// because most tests dig there.
	koord3d at(sint16 x, sint16 y = 4) { return ground(koord(x, y))->get_pos(); }
	player_t *player() { return company(0); }
	sint64 balance() { return player()->get_finance()->get_account_balance(); }
	sint64 road_upkeep() { return player()->get_finance()->get_maintenance(TT_TRUCK); }
	// Looks at height 0. Under the flat top that is a tunnel tile, or null where nothing has been
	// dug; on the two hillsides it is the surface itself.
	const grund_t *inner(sint16 x, sint16 y = 4) { return world().lookup(koord3d(x, y, 0)); }
	// 1 means the surface alone; a tunnel tile under the hill makes it 2.
	uint8 grounds(sint16 x, sint16 y = 4) { return world().access(koord(x, y))->get_boden_count(); }
};

} // namespace


// Builds from the west and removes from the east, so either portal has to lead to the whole
// tunnel.
TEST_F(TunnelBuilder, ThroughAThreeWideHillWithTwoPortals)
{
	const sint64 money = balance();
	const sint64 upkeep = road_upkeep();
	ASSERT_EQ(tunnel_builder_t::build(player(), koord(west_side, 4), tunnel, true), nullptr);

	// Two portals and three inner tiles, each paid once.
	EXPECT_EQ(money - balance(), 5 * (sint64)tunnel_price);
	// They carry the tunnel's maintenance instead of the road's.
	EXPECT_EQ(road_upkeep() - upkeep, 5 * (sint64)tunnel_maintenance);
	for(const sint16 x : { west_side, east_side }) {
		const grund_t *portal = ground(koord(x, 4));
		ASSERT_TRUE(portal->ist_tunnel()) << x;
		// Becoming a portal must not level the hillside, since the slope is needed again when the
		// tunnel goes.
		EXPECT_EQ(portal->get_grund_hang(), x == west_side ? slope_t::east : slope_t::west) << x;
		ASSERT_NE(portal->get_weg(road_wt), nullptr) << x;
		// Each portal's road leads into the hill and not outwards, because no road has been built
		// outside yet.
		EXPECT_EQ(portal->get_weg(road_wt)->get_ribi_unmasked(), x == west_side ? ribi_t::east : ribi_t::west) << x;
		EXPECT_EQ(portal->get_weg(road_wt)->get_max_speed(), 70) << x;
		EXPECT_NE(portal->suche_obj(obj_t::tunnel), nullptr) << x;
	}
	for(sint16 x = west_side + 1; x < east_side; x++) {
		const grund_t *gr = inner(x);
		ASSERT_NE(gr, nullptr) << x;
		EXPECT_TRUE(gr->ist_tunnel()) << x;
		EXPECT_FALSE(gr->ist_karten_boden()) << x;
		EXPECT_EQ(gr->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::eastwest) << x;
		EXPECT_EQ(gr->get_weg(road_wt)->get_owner(), player()) << x;
		EXPECT_NE(gr->suche_obj(obj_t::tunnel), nullptr) << x;
		// The hill above is untouched.
		EXPECT_EQ(ground(koord(x, 4))->get_hoehe(), 1) << x;
	}

	// Taken out again, the hillsides are plain land with their slopes.
	EXPECT_STREQ(tunnel_builder_t::remove(player(), at(east_side), road_wt, false), nullptr);
	// Back to the value before building: the roads laid inside the tunnel have gone together with
	// it.
	EXPECT_EQ(road_upkeep(), upkeep);
	for(sint16 x = west_side; x <= east_side; x++) {
		EXPECT_EQ(grounds(x), 1) << x;
		EXPECT_EQ(ground(koord(x, 4))->get_typ(), grund_t::boden) << x;
	}
	EXPECT_EQ(ground(koord(west_side, 4))->get_grund_hang(), slope_t::east);
	EXPECT_EQ(ground(koord(east_side, 4))->get_grund_hang(), slope_t::west);
}


// With the last argument false the builder stops after the entrance, so one tile is paid instead
// of five.
TEST_F(TunnelBuilder, APortalAloneWithoutFullTunnel)
{
	const sint64 money = balance();
	ASSERT_EQ(tunnel_builder_t::build(player(), koord(west_side, 4), tunnel, false), nullptr);
	EXPECT_EQ(money - balance(), (sint64)tunnel_price);
	const grund_t *portal = ground(koord(west_side, 4));
	ASSERT_TRUE(portal->ist_tunnel());
	// Its way does not lead into the hill.
	ASSERT_NE(portal->get_weg(road_wt), nullptr);
	// There is no tile behind the portal yet, so a direction to the east would lead nowhere.
	EXPECT_EQ(portal->get_weg(road_wt)->get_ribi_unmasked() & ribi_t::east, 0);
	EXPECT_EQ(grounds(west_side + 1), 1);
}


TEST_F(TunnelBuilder, RefusalsLeaveTheMapAsItWas)
{
	struct case_t
	{
		const char *what;
		koord start;
		// Runs after the map has been made anew, so it has to reach the current world through this
		// reference.
		std::function<void(TunnelBuilder &)> prepare;
		const char *error;
	};
	const case_t cases[] = {
		{ "a road that goes on up the hill", koord(west_side, 4),
			[](TunnelBuilder &t) { t.build(koord(TunnelBuilder::west_side, 4), t.road, ribi_t::eastwest, t.player()); },
			"Tunnel must start on single way!" },
		{ "flat land", koord(2, 4), [](TunnelBuilder &) {}, "Tunnel muss an\neinfachem\nHang beginnen!\n" },
		{ "a double slope", koord(west_side, 4),
			[](TunnelBuilder &t) { t.w->set_land(koord(TunnelBuilder::west_side, 4), 0, 2 * slope_t::east); },
			"Tunnel muss an\neinfachem\nHang beginnen!\n" },
		{ "outside the map", koord(-1, 4), [](TunnelBuilder &) {}, "Tunnel must start on single way!" },
		{ "the far side of the hill is a cliff into the air", koord(west_side, 4),
			[](TunnelBuilder &t) {
				// From the east side on, row 4 lies at height -2. A tunnel at height 0 would come
				// out in the air, so no exit is found.
				for(sint16 x = TunnelBuilder::east_side; x < 16; x++) {
					t.w->set_land(koord(x, 4), -2);
				}
			},
			"Tunnel must start on single way!" },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		// Without a fresh map the obstacle of one case would still stand in the next and could
		// cause its refusal.
		make_map(1);
		c.prepare(*this);
		// Measured after the preparation, which may itself build a road and so change the balance.
		const sint64 money = balance();
		EXPECT_STREQ(tunnel_builder_t::build(player(), c.start, tunnel, true), c.error);
		EXPECT_EQ(balance(), money);
		// Checks the full row, so a tunnel started and then given up would be noticed wherever it
		// left a tile.
		for(sint16 x = 0; x < 16; x++) {
			EXPECT_EQ(grounds(x), 1) << x;
			EXPECT_FALSE(ground(koord(x, 4))->ist_tunnel()) << x;
		}
	}
}


// Asks for the end and builds nothing. The answer is the tile where digging would stop, or
// koord3d::invalid if the tunnel cannot come out.
TEST_F(TunnelBuilder, WhereATunnelComesOut)
{
	struct case_t
	{
		const char *what;
		std::function<void(TunnelBuilder &)> prepare;
		bool full;
		koord3d end;
	};
	const case_t cases[] = {
		{ "at the hillside that falls away", [](TunnelBuilder &) {}, true, koord3d(east_side, 4, 0) },
		{ "without full tunnel at the first tile under the hill", [](TunnelBuilder &) {}, false, koord3d(west_side + 1, 4, 0) },
		{ "under the sea when its floor lies above the tunnel",
			[](TunnelBuilder &t) { t.w->set_water(koord(6, 4), 2, 1); }, true, koord3d(east_side, 4, 0) },
		{ "not under the sea when its floor lies at the tunnel",
			[](TunnelBuilder &t) { t.w->set_water(koord(6, 4), 1, 0); }, true, koord3d::invalid },
		{ "not onto a road that runs across the exit",
			[](TunnelBuilder &t) { t.build(koord(TunnelBuilder::east_side, 4), t.road, ribi_t::northsouth, t.company(2)); },
			true, koord3d::invalid },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		make_map(1);
		c.prepare(*this);
		EXPECT_EQ(tunnel_builder_t::find_end_pos(player(), at(west_side), koord::east, tunnel, c.full), c.end);
	}
}


TEST_F(TunnelBuilder, ATunnelFromTheNorthJoinsOneUnderTheHill)
{
	ASSERT_EQ(tunnel_builder_t::build(player(), koord(west_side, 4), tunnel, true), nullptr);
	// A slope rising south into the hill, north of the tunnel's middle.
	w->set_land(koord(6, 0), 0);
	// The slope stands at height 0, so a tunnel from here runs at the same height as the one along
	// row 4 and meets it.
	w->set_land(koord(6, 1), 0, slope_t::south);
	// The end is the existing inner tile in row 4, not a hillside: digging stops where it can join
	// a tunnel.
	EXPECT_EQ(tunnel_builder_t::find_end_pos(player(), at(6, 1), koord(0, 1), tunnel, true), koord3d(6, 4, 0));

	const sint64 money = balance();
	ASSERT_EQ(tunnel_builder_t::build(player(), koord(6, 1), tunnel, true), nullptr);
	// The portal and two tiles to the junction, whose way gains the north.
	EXPECT_EQ(money - balance(), 3 * (sint64)tunnel_price);
	EXPECT_TRUE(ground(koord(6, 1))->ist_tunnel());
	for(const sint16 y : { 2, 3 }) {
		ASSERT_NE(inner(6, y), nullptr) << y;
		EXPECT_EQ(inner(6, y)->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::northsouth) << y;
	}
	EXPECT_EQ(inner(6)->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::eastwest | ribi_t::north);
	// The hill above the junction stays.
	EXPECT_EQ(ground(koord(6, 4))->get_hoehe(), 1);
	EXPECT_EQ(ground(koord(6, 4))->get_grund_hang(), slope_t::flat);
}


TEST_F(TunnelBuilder, ABranchingTunnelGoesOnlyWithCtrl)
{
	ASSERT_EQ(tunnel_builder_t::build(player(), koord(west_side, 4), tunnel, true), nullptr);
	// A branch to the north from the middle tile.
	tunnelboden_t *branch = w->add_ground(new tunnelboden_t(koord3d(6, 3, 0), slope_t::flat));
	// The branch opens to the south only. Its neighbour is extended to the north separately below,
	// as a connection needs both tiles to point at each other.
	build(branch, road, ribi_t::south, player());
	branch->obj_add(new tunnel_t(branch->get_pos(), player(), tunnel));
	world().lookup(koord3d(6, 4, 0))->weg_erweitern(road_wt, ribi_t::north);

	// The last argument stands for the Ctrl key. Without it a tunnel with more than two ends is
	// refused as a whole, so portal and branch must both still be there.
	EXPECT_STREQ(tunnel_builder_t::remove(player(), at(west_side), road_wt, false),
		"This tunnel branches. You can try Control+Click to remove.");
	EXPECT_TRUE(ground(koord(west_side, 4))->ist_tunnel());
	EXPECT_NE(inner(6, 3), nullptr);

	// Ctrl does not override ownership: another company is refused and the tunnel stays.
	EXPECT_STREQ(tunnel_builder_t::remove(company(2), at(west_side), road_wt, true), "Der Tunnel ist nicht frei!\n");
	EXPECT_NE(inner(6), nullptr);

	// With Ctrl the owner takes out everything connected, the branch in row 3 included.
	EXPECT_EQ(tunnel_builder_t::remove(player(), at(west_side), road_wt, true), nullptr);
	EXPECT_EQ(inner(6, 3), nullptr);
	for(sint16 x = west_side; x <= east_side; x++) {
		EXPECT_EQ(grounds(x), 1) << x;
		EXPECT_FALSE(ground(koord(x, 4))->ist_tunnel()) << x;
	}
}


TEST_F(TunnelBuilder, OneWayRoadTunnelLetsTrafficPassFromTheStartOnly)
{
	ASSERT_EQ(tunnel_builder_t::build(player(), koord(west_side, 4), tunnel, true, (sint8)oneway_mode), nullptr);
	for(sint16 x = west_side; x <= east_side; x++) {
		const grund_t *gr = x == west_side || x == east_side ? ground(koord(x, 4)) : inner(x);
		const strasse_t *r = static_cast<const strasse_t *>(gr->get_weg(road_wt));
		ASSERT_NE(r, nullptr) << x;
		// Towards the start nobody may drive; the exit portal's road ends
		// at the portal, so nothing is left there.
		EXPECT_EQ(r->get_ribi(), x == east_side ? (ribi_t::ribi)ribi_t::none : (ribi_t::ribi)ribi_t::east) << x;
	}
}


TEST_F(TunnelBuilder, RoadRouteThroughTheHillGetsATunnel)
{
	// Another company's track along the top of the hill, which the road may
	// not cross.
	const way_desc_t *rail = add_type("hill rail", track_wt, 100);
	for(sint16 y = 0; y < 8; y++) {
		// The track fills column 5 in all eight rows, so no detour on the surface avoids it.
		build(koord(west_side + 1, y), rail, ribi_t::northsouth, company(2));
	}
	// The same route is first tried without a tunnel type. That it fails shows that the second
	// route depends on the tunnel.
	way_builder_t without(player());
	without.init_builder(way_builder_t::strasse, road);
	without.calc_route(at(1), at(13));
	EXPECT_EQ(without.get_count(), 0u) << "the track keeps the road off the hill";

	way_builder_t b(player());
	b.init_builder(way_builder_t::strasse, road, tunnel);
	b.calc_route(at(1), at(13));
	// Stops the test if no route was found, since the checks below rely on the road being built.
	ASSERT_GT(b.get_count(), 2u);
	const sint64 estimate = b.calc_costs();
	const sint64 before = balance();
	b.build();
	// The estimate must match what is really paid, portals and inner tiles included.
	EXPECT_EQ(before - balance(), estimate);

	EXPECT_TRUE(ground(koord(west_side, 4))->ist_tunnel());
	EXPECT_TRUE(ground(koord(east_side, 4))->ist_tunnel());
	// One road from end to end, through the hill.
	for(sint16 x = 1; x <= 13; x++) {
		const grund_t *gr = x > west_side && x < east_side ? inner(x) : ground(koord(x, 4));
		ASSERT_NE(gr, nullptr) << x;
		// The road ends in columns 1 and 13, which have one direction each; the tiles between have
		// two. The casts give the branches of the conditional one common type.
		const ribi_t::ribi expected = x == 1 ? (ribi_t::ribi)ribi_t::east : x == 13 ? (ribi_t::ribi)ribi_t::west : (ribi_t::ribi)ribi_t::eastwest;
		ASSERT_NE(gr->get_weg(road_wt), nullptr) << x;
		EXPECT_EQ(gr->get_weg(road_wt)->get_ribi_unmasked(), expected) << x;
	}
}


TEST_F(TunnelBuilder, RoadRouteOverARidgeDigsThroughIt)
{
	// Two slopes rising towards each other, nothing flat between them.
	for(sint16 y = 0; y < 8; y++) {
		for(sint16 x = west_side; x <= east_side; x++) {
			// Flattens the hill made by SetUp() in all rows first, so that nothing but the ridge
			// below remains.
			w->set_land(koord(x, y), 0);
		}
		// The ridge covers every row, so the road cannot go round it.
		w->set_land(koord(5, y), 0, slope_t::east);
		w->set_land(koord(6, y), 0, slope_t::west);
	}
	way_builder_t b(player());
	b.init_builder(way_builder_t::strasse, road, tunnel);
	b.calc_route(at(1), at(10));
	ASSERT_GT(b.get_count(), 2u);
	b.build();
	// The two portals touch, with no inner tile between them. Each is open to the road outside and
	// to the other portal, hence both directions.
	for(const sint16 x : { 5, 6 }) {
		const grund_t *portal = ground(koord(x, 4));
		EXPECT_TRUE(portal->ist_tunnel()) << x;
		ASSERT_NE(portal->get_weg(road_wt), nullptr) << x;
		EXPECT_EQ(portal->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::eastwest) << x;
	}
}
