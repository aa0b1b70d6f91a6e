#include "kelworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "dataobj/scenario.h"
#include "descriptor/ground_desc.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/map_objects.h"
#include "support/test_world.h"

namespace {

test_world_t::options_t land(sint8 height, sint8 groundwater = -2)
{
	test_world_t::options_t o;
	o.height = height;
	o.groundwater = groundwater;
	o.textures = false;
	return o;
}

} // namespace


TEST(WorldLowerTest, LoweringTheNorthWestCornerSlopesTheTile)
{
	test_world_t w(5, 5, land(2));
	karte_t &welt = w.world();
	EXPECT_EQ(welt.lower_to(2, 2, 2, 2, 2, 1), 1);
	const grund_t *gr = w.surface(koord(2, 2));
	EXPECT_EQ(gr->get_hoehe(), 1);
	EXPECT_EQ(gr->get_grund_hang(), 1 + 3 + 9);
	EXPECT_EQ(welt.lookup_hgt(koord(2, 2)), 1);
	// Only the north-west point of a tile inside the map is written.
	EXPECT_EQ(welt.lookup_hgt(koord(3, 3)), 2);

	// Nothing lower than what is there: no change.
	EXPECT_EQ(welt.lower_to(2, 2, 5, 5, 5, 5), 0);
	// Of water, only a dropping north-west corner changes anything.
	w.set_water(koord(0, 0), 2, 1);
	EXPECT_EQ(welt.lower_to(0, 0, 0, 0, 0, 1), 0);
}


TEST(WorldLowerTest, LakesAroundDrainToTheNewLowCorner)
{
	test_world_t w(6, 6, land(2));
	karte_t &welt = w.world();
	// A lake at the height of the land around it.
	w.set_water(koord(3, 2), 2, 2);
	ASSERT_TRUE(w.surface(koord(3, 2))->is_water());

	EXPECT_EQ(welt.lower_to(2, 2, 1, 1, 1, 1), 4);
	const grund_t *gr = w.surface(koord(2, 2));
	EXPECT_FALSE(gr->is_water());
	EXPECT_EQ(gr->get_hoehe(), 1);
	EXPECT_EQ(gr->get_grund_hang(), slope_t::flat);
	EXPECT_EQ(welt.get_water_hgt(koord(2, 2)), -6);

	// The lake's water stood above the new corner: it is land at its old
	// water level now, with its water at that corner.
	const grund_t *lake = w.surface(koord(3, 2));
	EXPECT_FALSE(lake->is_water());
	EXPECT_EQ(lake->get_hoehe(), 2);
	EXPECT_EQ(welt.get_water_hgt(koord(3, 2)), 1);
	EXPECT_NE(welt.get_climate(koord(3, 2)), water_climate);
}


// A sloped tile compares its grid points with the water of the tiles at the
// same places; the points below the last row and right of the last column
// have no tile and read the groundwater level.
TEST(WorldLowerTest, SlopedTilesOnTheLastRowAndColumnStayInsideTheWater)
{
	struct
	{
		koord tile;
		sint8 own_water;  // the tile's water height; the sea is at -2
	} cases[] = {
		{ koord(3, 2), -2 },  // last row and column
		{ koord(1, 2), -2 },  // last row
		{ koord(3, 0), -2 },  // last column
		{ koord(3, 2), 4 },   // a pond in the last corner
		{ koord(1, 2), 4 },
	};
	for(const auto &c : cases) {
		test_world_t w(4, 3, land(0));
		karte_t &welt = w.world();
		w.set_land(c.tile, 0, slope_t::north);
		welt.set_water_hgt(c.tile, c.own_water);
		const int changed = welt.lower_to(c.tile.x, c.tile.y, 0, 0, 0, 0);
		EXPECT_EQ(changed, 2) << c.tile.get_str();
		const grund_t *gr = w.surface(c.tile);
		const bool pond = c.own_water > 0;
		EXPECT_EQ(gr->get_hoehe(), pond ? c.own_water : 0) << c.tile.get_str();
		EXPECT_EQ(gr->is_water(), pond) << c.tile.get_str();
		EXPECT_EQ(welt.get_water_hgt(c.tile), pond ? c.own_water : -6) << c.tile.get_str();
		// The north-west point is written; the north-east one only on the
		// last column, where no tile further east writes it.
		EXPECT_EQ(welt.lookup_hgt(c.tile), 0);
		EXPECT_EQ(welt.lookup_hgt(c.tile + koord(1, 0)), c.tile.x == 3 ? 0 : 1);
		EXPECT_EQ(welt.lookup_hgt(c.tile + koord(1, 1)), 0);
	}
}


TEST(WorldLowerTest, RaisingAGridPointRaisesTheCornersAround)
{
	test_world_t w(6, 6, land(0));
	karte_t &welt = w.world();
	const bool saved = ground_desc_t::double_grounds;
	ground_desc_t::double_grounds = false;
	welt.raise_grid_to(3, 3, 3);
	for(sint16 y = 0; y <= 6; y++) {
		for(sint16 x = 0; x <= 6; x++) {
			const int d = std::max(std::abs(x - 3), std::abs(y - 3));
			EXPECT_EQ(welt.lookup_hgt(koord(x, y)), std::max(0, 3 - d)) << x << "," << y;
		}
	}
	// Off the grid nothing happens; a point already high enough stays.
	welt.raise_grid_to(7, 0, 5);
	welt.raise_grid_to(3, 3, 1);
	EXPECT_EQ(welt.lookup_hgt(koord(3, 3)), 3);

	ground_desc_t::double_grounds = true;
	welt.raise_grid_to(0, 0, 4);
	EXPECT_EQ(welt.lookup_hgt(koord(0, 0)), 4);
	EXPECT_EQ(welt.lookup_hgt(koord(1, 1)), 2);
	EXPECT_EQ(welt.lookup_hgt(koord(2, 2)), 2);
	ground_desc_t::double_grounds = saved;
}


namespace {

// Switches the double grounds for one test and puts them back.
struct step_guard_t
{
	bool saved = ground_desc_t::double_grounds;
	explicit step_guard_t(bool doubles) { ground_desc_t::double_grounds = doubles; }
	~step_guard_t() { ground_desc_t::double_grounds = saved; }
};

// Everything a height change may touch: the grid, the water, the grounds and
// the company's money.
uint64 world_digest(test_world_t &w, const player_t *p)
{
	karte_t &welt = w.world();
	uint64 d = 1469598103934665603ull;
	auto mix = [&d](sint64 v) { d = (d ^ (uint64)v) * 1099511628211ull; };
	const koord size = welt.get_size();
	for(sint16 y = 0; y <= size.y; y++) {
		for(sint16 x = 0; x <= size.x; x++) {
			mix(welt.lookup_hgt(koord(x, y)));
			if(x < size.x && y < size.y) {
				const grund_t *gr = w.surface(koord(x, y));
				mix(welt.get_water_hgt(koord(x, y)));
				mix(gr->get_hoehe());
				mix(gr->get_grund_hang());
				mix(gr->get_typ());
				mix(welt.get_climate(koord(x, y)));
			}
		}
	}
	if(p) {
		mix(p->get_finance()->get_account_balance());
		mix(p->get_money_messages().get_count());
	}
	return d;
}

// A scripted scenario that refuses all work with a text.
class refusing_scenario_t : public scenario_t
{
public:
	explicit refusing_scenario_t(karte_t *welt) : scenario_t(welt) { what_scenario = SCRIPTED; }
	const char *is_work_allowed_here(const player_t *, uint16 tool_id, sint16, koord3d pos) override
	{
		last_tool = tool_id;
		last_pos = pos;
		return "Not here.";
	}
	uint16 last_tool = 0;
	koord3d last_pos = koord3d::invalid;
};

} // namespace


TEST(TerraformTest, RaisingAGridCornerSpreadsToTheTilesSharingIt)
{
	step_guard_t step(false);
	test_world_t w(6, 6, land(5));
	karte_t &welt = w.world();
	const char *err = "unset";
	// One corner of each of the four tiles around the point: 4 steps, 1 tile.
	EXPECT_EQ(welt.grid_raise(nullptr, koord(2, 2), err), 1);
	EXPECT_EQ(err, nullptr);
	struct
	{
		koord tile;
		slope_t::type slope;
	} expect[] = {
		{ koord(2, 2), 27 },  // north-west corner up
		{ koord(1, 1), 3 },   // south-east
		{ koord(2, 1), 1 },   // south-west
		{ koord(1, 2), 9 },   // north-east
		{ koord(3, 3), slope_t::flat },
	};
	for(const auto &e : expect) {
		EXPECT_EQ(w.surface(e.tile)->get_hoehe(), 5) << e.tile.get_str();
		EXPECT_EQ(w.surface(e.tile)->get_grund_hang(), e.slope) << e.tile.get_str();
	}
	EXPECT_EQ(welt.lookup_hgt(koord(2, 2)), 6);

	// Once more: the ring around the point is dragged up by one.
	EXPECT_GT(welt.grid_raise(nullptr, koord(2, 2), err), 1);
	EXPECT_EQ(err, nullptr);
	for(sint16 y = 0; y <= 6; y++) {
		for(sint16 x = 0; x <= 6; x++) {
			const int d = std::max(std::abs(x - 2), std::abs(y - 2));
			EXPECT_EQ(welt.lookup_hgt(koord(x, y)), std::max(5, 7 - d)) << x << "," << y;
		}
	}
	// Every tile keeps within one step.
	for(sint16 y = 0; y < 6; y++) {
		for(sint16 x = 0; x < 6; x++) {
			EXPECT_LE(welt.max_hgt(koord(x, y)) - welt.min_hgt(koord(x, y)), 1) << x << "," << y;
		}
	}
	EXPECT_GE(welt.get_max_height(), 6);
}


TEST(TerraformTest, GridPointsOnTheEdgesMoveTheCornerOfTheLastTile)
{
	step_guard_t step(false);
	struct
	{
		koord point;
		koord tile;
		slope_t::type slope;
	} cases[] = {
		{ koord(4, 1), koord(3, 1), 9 },  // right edge: north-east corner
		{ koord(4, 4), koord(3, 3), 3 },  // last corner: south-east
		{ koord(1, 4), koord(1, 3), 1 },  // bottom edge: south-west
	};
	for(const auto &c : cases) {
		test_world_t w(4, 4, land(2));
		karte_t &welt = w.world();
		const char *err = "unset";
		EXPECT_EQ(welt.grid_raise(nullptr, c.point, err), 1) << c.point.get_str();
		EXPECT_EQ(err, nullptr);
		EXPECT_EQ(welt.lookup_hgt(c.point), 3) << c.point.get_str();
		EXPECT_EQ(w.surface(c.tile)->get_grund_hang(), c.slope) << c.point.get_str();
	}
	// Off the grid nothing happens.
	test_world_t w(4, 4, land(2));
	const char *err = "unset";
	EXPECT_EQ(w.world().grid_raise(nullptr, koord(5, 0), err), 0);
	EXPECT_EQ(w.world().grid_lower(nullptr, koord(0, -1), err), 0);
}


TEST(TerraformTest, LoweringAGridCornerSpreads)
{
	for(bool doubles : { false, true }) {
		step_guard_t step(doubles);
		test_world_t w(6, 6, land(5));
		karte_t &welt = w.world();
		const char *err = "unset";
		EXPECT_EQ(welt.grid_lower(nullptr, koord(2, 2), err), 1) << doubles;
		EXPECT_EQ(err, nullptr);
		EXPECT_EQ(welt.lookup_hgt(koord(2, 2)), 4);
		EXPECT_EQ(w.surface(koord(2, 2))->get_hoehe(), 4);
		EXPECT_EQ(w.surface(koord(2, 2))->get_grund_hang(), 1 + 3 + 9);
		EXPECT_EQ(w.surface(koord(1, 1))->get_grund_hang(), 1 + 9 + 27);
		EXPECT_EQ(w.surface(koord(3, 3))->get_grund_hang(), slope_t::flat);

		// Down twice more: with single steps the ring around follows, with
		// double grounds it may stay two above.
		welt.grid_lower(nullptr, koord(2, 2), err);
		welt.grid_lower(nullptr, koord(2, 2), err);
		EXPECT_EQ(welt.lookup_hgt(koord(2, 2)), 2);
		EXPECT_EQ(welt.lookup_hgt(koord(1, 1)), doubles ? 4 : 3) << doubles;
		EXPECT_EQ(welt.lookup_hgt(koord(0, 0)), doubles ? 5 : 4) << doubles;
		EXPECT_LE(welt.get_min_height(), 2);
	}
}


TEST(TerraformTest, OnlyNaturalGroundWithHarmlessObjectsChangesHeight)
{
	step_guard_t step(false);
	struct
	{
		const char *what;
		obj_t::typ obj;          // an object on the tile, or obj_t::obj for none
		grund_t::flag_values flag;
		bool changeable;
	} cases[] = {
		{ "nothing", obj_t::obj, grund_t::no_flags, true },
		{ "tree", obj_t::baum, grund_t::no_flags, true },
		{ "cursor", obj_t::zeiger, grund_t::no_flags, true },
		{ "smoke", obj_t::sync_wolke, grund_t::no_flags, true },
		{ "ground object", obj_t::groundobj, grund_t::no_flags, true },
		{ "building", obj_t::gebaeude, grund_t::no_flags, false },
		{ "way", obj_t::obj, grund_t::has_way1, false },
		{ "stop", obj_t::obj, grund_t::is_halt_flag, false },
	};
	for(const auto &c : cases) {
		test_world_t w(5, 5, land(3));
		karte_t &welt = w.world();
		grund_t *gr = w.surface(koord(2, 2));
		if(c.obj != obj_t::obj) {
			gr->obj_add(new test_obj_t(c.obj, c.what));
		}
		gr->set_flag(c.flag);
		EXPECT_EQ(welt.is_plan_height_changeable(2, 2), c.changeable) << c.what;

		// A grid corner of the tile, up and down: refused with no message.
		const uint64 before = world_digest(w, nullptr);
		const char *err = nullptr;
		const int up = welt.grid_raise(nullptr, koord(3, 3), err);
		if(c.changeable) {
			EXPECT_EQ(up, 1) << c.what;
			EXPECT_EQ(err, nullptr) << c.what;
		}
		else {
			EXPECT_EQ(up, 0) << c.what;
			ASSERT_NE(err, nullptr) << c.what;
			EXPECT_STREQ(err, "") << c.what;
			EXPECT_EQ(world_digest(w, nullptr), before) << c.what;
			err = nullptr;
			EXPECT_EQ(welt.grid_lower(nullptr, koord(2, 2), err), 0) << c.what;
			ASSERT_NE(err, nullptr) << c.what;
			EXPECT_STREQ(err, "") << c.what;
			EXPECT_EQ(world_digest(w, nullptr), before) << c.what;
		}
		gr->clear_flag(c.flag);
	}
	// Off the map every height may change.
	test_world_t w(5, 5, land(3));
	EXPECT_TRUE(w.world().is_plan_height_changeable(-1, 2));
}


TEST(TerraformTest, AScriptedScenarioGivesItsRefusalText)
{
	step_guard_t step(false);
	test_world_t w(5, 5, land(3));
	karte_t &welt = w.world();
	auto *sc = new refusing_scenario_t(&welt);
	welt.set_scenario(sc);
	const uint64 before = world_digest(w, nullptr);

	const char *err = nullptr;
	EXPECT_EQ(welt.grid_raise(nullptr, koord(2, 2), err), 0);
	EXPECT_STREQ(err, "Not here.");
	EXPECT_EQ(sc->last_tool, 4098);
	err = nullptr;
	EXPECT_EQ(welt.grid_lower(nullptr, koord(2, 2), err), 0);
	EXPECT_STREQ(err, "Not here.");
	EXPECT_EQ(sc->last_tool, 4099);
	EXPECT_EQ(world_digest(w, nullptr), before);
	EXPECT_FALSE(welt.flatten_tile(nullptr, koord(2, 2), 5));
	EXPECT_EQ(world_digest(w, nullptr), before);
}


TEST(TerraformTest, LoweringFarBelowTheGroundwaterIsRefused)
{
	test_world_t w(5, 5, land(0, -2));
	karte_t &welt = w.world();
	// The limit is the groundwater level minus 3.
	EXPECT_EQ(welt.can_lower_plan_to(nullptr, 2, 2, -5), nullptr);
	ASSERT_NE(welt.can_lower_plan_to(nullptr, 2, 2, -6), nullptr);
	EXPECT_STREQ(welt.can_lower_plan_to(nullptr, 2, 2, -6), "");
	EXPECT_STREQ(welt.can_lower_plan_to(nullptr, 7, 2, 0), "");
	EXPECT_STREQ(welt.can_raise_plan_to(nullptr, 2, -1, 0), "");
}


TEST(TerraformTest, WaterStaysWaterWhenAskedTo)
{
	step_guard_t step(false);
	test_world_t w(6, 6, land(0, -2));
	karte_t &welt = w.world();
	w.set_water(koord(2, 2), 0, -1);
	ASSERT_TRUE(w.surface(koord(2, 2))->is_water());
	const uint64 before = world_digest(w, nullptr);

	// Above the water with keep_water: refused without a message.
	EXPECT_STREQ(welt.can_raise_to(nullptr, 2, 2, true, 1, 1, 1, 1), "");
	EXPECT_EQ(welt.can_raise_to(nullptr, 2, 2, false, 1, 1, 1, 1), nullptr);
	EXPECT_EQ(welt.can_raise_to(nullptr, 2, 2, true, 0, 0, 0, 0), nullptr);
	EXPECT_FALSE(welt.flatten_tile(nullptr, koord(2, 2), 1, true));
	EXPECT_EQ(world_digest(w, nullptr), before);

	// Raising the lake's grid corner fills its bed to the water level: land.
	const char *err = "unset";
	EXPECT_GT(welt.grid_raise(nullptr, koord(2, 2), err), 0);
	EXPECT_EQ(err, nullptr);
	const grund_t *gr = w.surface(koord(2, 2));
	EXPECT_FALSE(gr->is_water());
	EXPECT_EQ(gr->get_hoehe(), 0);
	EXPECT_EQ(gr->get_grund_hang(), slope_t::flat);
	EXPECT_EQ(welt.get_water_hgt(koord(2, 2)), -6);
}


TEST(TerraformTest, FlatteningBooksTheCostAndTheCheckChangesNothing)
{
	step_guard_t step(false);
	test_world_t w(7, 7, land(2));
	karte_t &welt = w.world();
	player_t *p = welt.get_player(0);
	ASSERT_NE(p, nullptr);
	const sint64 start = p->get_finance()->get_account_balance();
	const uint64 before = world_digest(w, p);

	// Allowed both ways, yet the check leaves everything as it was.
	EXPECT_TRUE(welt.can_flatten_tile(p, koord(3, 3), 3));
	EXPECT_TRUE(welt.can_flatten_tile(p, koord(3, 3), 1));
	EXPECT_EQ(world_digest(w, p), before);

	// Up by one: the tile 4 steps, the four beside it 2, the four at the
	// corners 1: 16 steps, 4 tiles.
	EXPECT_TRUE(welt.flatten_tile(p, koord(3, 3), 3));
	EXPECT_EQ(w.surface(koord(3, 3))->get_hoehe(), 3);
	EXPECT_EQ(w.surface(koord(3, 3))->get_grund_hang(), slope_t::flat);
	const sint64 cost = welt.get_settings().get_cost_alter_land();
	EXPECT_EQ(p->get_finance()->get_account_balance(), start + 4 * cost);

	// And back down: the same steps again.
	EXPECT_TRUE(welt.flatten_tile(p, koord(3, 3), 2));
	EXPECT_EQ(w.surface(koord(3, 3))->get_hoehe(), 2);
	EXPECT_EQ(welt.lookup_hgt(koord(3, 3)), 2);
	EXPECT_EQ(welt.lookup_hgt(koord(4, 4)), 2);
	EXPECT_EQ(p->get_finance()->get_account_balance(), start + 8 * cost);

	// Already at the height: nothing to book.
	EXPECT_TRUE(welt.flatten_tile(p, koord(3, 3), 2));
	EXPECT_EQ(p->get_finance()->get_account_balance(), start + 8 * cost);
	// Off the map: refused.
	EXPECT_FALSE(welt.flatten_tile(p, koord(9, 3), 2));
}


TEST(TerraformTest, NodesStaySortedAndMergeInTheDirectionOfTheChange)
{
	test_world_t w(5, 5, land(1));
	karte_t &welt = w.world();
	karte_t::terraformer_t up(&welt);
	up.add_raise_node(3, 1, 2, 2, 2, 2);
	up.add_raise_node(1, 4, 1, 1, 1, 1);
	up.add_raise_node(1, 2, 1, 1, 1, 1);
	up.add_raise_node(5, 0, 9, 9, 9, 9);   // off the map
	up.add_raise_node(-1, 0, 9, 9, 9, 9);
	up.add_raise_node(3, 1, 1, 3, 1, 4);   // merges: only the higher corners
	const auto &nodes = up.get_nodes();
	ASSERT_EQ(nodes.get_count(), 3u);
	EXPECT_EQ(koord(nodes[0].x, nodes[0].y), koord(1, 2));
	EXPECT_EQ(koord(nodes[1].x, nodes[1].y), koord(1, 4));
	EXPECT_EQ(koord(nodes[2].x, nodes[2].y), koord(3, 1));
	const sint8 merged[4] = { 2, 3, 2, 4 };
	for(int c = 0; c < 4; c++) {
		EXPECT_EQ(nodes[2].h[c], merged[c]) << c;
	}

	karte_t::terraformer_t down(&welt);
	down.add_lower_node(2, 2, 0, 1, 0, 1);
	down.add_lower_node(2, 2, 1, 0, 1, 0);
	ASSERT_EQ(down.get_nodes().get_count(), 1u);
	for(int c = 0; c < 4; c++) {
		EXPECT_EQ(down.get_nodes()[0].h[c], 0) << c;
	}
	// An empty terraformer spreads to nothing.
	karte_t::terraformer_t none(&welt);
	none.iterate(true);
	EXPECT_TRUE(none.get_nodes().empty());
}
