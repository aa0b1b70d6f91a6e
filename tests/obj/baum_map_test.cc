// Trees as map objects: their place in the tile, picture, ageing, records,
// and the planting of single trees and forests.

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "obj/baum.h"
#include "obj/zeiger.h"
#include "dataobj/environment.h"
#include "dataobj/objlist.h"
#include "descriptor/tree_desc.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/nature_fixture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/freelist.h"
#include "utils/kelrandom.h"

namespace {

pak_node_t tree_kind(const char *name, uint16 climates, int k)
{
	return five_season_tree_kind(name, climates, k, 2000);
}

// Every tree of the map, as `row(x, y, tree)` makes its row, sorted.
template<class Row> std::vector<Row> tree_rows_of(test_world_t &w, Row (*row)(sint16, sint16, const baum_t &))
{
	std::vector<Row> rows;
	const koord size = w.world().get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const grund_t *gr = w.surface(koord(x, y));
			for(uint8 i = 0; i < gr->obj_count(); i++) {
				if(const baum_t *t = dynamic_cast<const baum_t *>(gr->obj_bei(i))) {
					rows.push_back(row(x, y, *t));
				}
			}
		}
	}
	std::sort(rows.begin(), rows.end());
	return rows;
}

// Every tree of the map as (x, y, kind, birth month), sorted; the order
// within a tile follows the trees' visual places, which may differ.
using tree_rows = std::vector<std::tuple<int, int, int, int>>;
tree_rows trees_of(test_world_t &w)
{
	return tree_rows_of<std::tuple<int, int, int, int>>(w, [](sint16 x, sint16 y, const baum_t &t) {
		return std::tuple<int, int, int, int>(x, y, t.get_tree_id(), t.get_birth_month());
	});
}

uint32 tree_count(test_world_t &w)
{
	return (uint32)trees_of(w).size();
}

class BaumOnMap : public ::testing::Test
{
protected:
	void SetUp() override
	{
		clear_nature_registries();
		saved_step = env_t::pak_tile_height_step;
		saved_hide = env_t::hide_trees;
		saved_transparency = env_t::hide_with_transparency;
		env_t::pak_tile_height_step = 16;
		env_t::hide_trees = false;
		env_t::hide_with_transparency = false;
		setkelrand(1234, 0);
	}
	void TearDown() override
	{
		env_t::pak_tile_height_step = saved_step;
		env_t::hide_trees = saved_hide;
		env_t::hide_with_transparency = saved_transparency;
		clear_nature_registries();
	}

	// Temperate oaks and arctic pines.
	static void load_kinds()
	{
		read_nodes({ tree_kind("Oak", temperate_climate_bit, 1), tree_kind("Pine", arctic_climate_bit, 2) });
		baum_t::successfully_loaded();
	}

	static const tree_desc_t *oak() { return baum_t::find_tree("Oak"); }

	uint8 saved_step = 16;
	bool saved_hide = false;
	bool saved_transparency = false;
};

} // namespace


TEST_F(BaumOnMap, TreeStandsInItsTileByTheGivenSpotAndTheSlopeOfItsGround)
{
	load_kinds();
	test_world_t w(8, 8);
	struct row_t
	{
		const char *what;
		uint8 slope;
		sint8 x, y;
		int xoff, yoff, foot;
	};
	const row_t rows[] = {
		{ "flat, even column", 0, 10, 4, -18, -3, 0 },
		{ "flat, odd column flips the low bit", 0, 3, 5, -25, 0, 0 },
		// sw corner up, tile centre: a quarter of a step.
		{ "south-west raised, centre", 1, 16, 16, 0, -4, 4 },
		// At the raised corner the foot would reach a full step: capped.
		{ "south-west raised, at the corner", 1, 0, 0, -32, -15, 15 },
		{ "all corners raised", 40, 10, 4, -18, -18, 15 },
	};
	for(const row_t &r : rows) {
		SCOPED_TRACE(r.what);
		baum_t tree(koord3d(2, 2, 0), oak());
		tree.set_flag(obj_t::not_on_map);
		tree.calc_off(r.slope, r.x, r.y);
		EXPECT_EQ(tree.get_xoff(), r.xoff);
		EXPECT_EQ(tree.get_yoff(), r.yoff);
		EXPECT_EQ(tree.get_foot_height(), r.foot);
	}
}


TEST_F(BaumOnMap, RandomSpotsStayInsideTheTile)
{
	load_kinds();
	test_world_t w(8, 8);
	for(uint8 slope : { 0, 1, 4, 40 }) {
		for(sint32 age = 0; age < 40; age += 3) {
			baum_t tree(koord3d(3, 3, 0), 0, age, slope);
			tree.set_flag(obj_t::not_on_map);
			EXPECT_GE(tree.get_xoff(), -32);
			EXPECT_LE(tree.get_xoff(), 31);
			EXPECT_LE(tree.get_foot_height(), 15);
		}
	}
}


TEST_F(BaumOnMap, PlantingOnATileFollowsGroundClimateAndFirstObject)
{
	load_kinds();
	test_world_t w(8, 8);
	w.set_water(koord(5, 5), 0, -2);
	w.square(koord(6, 6))->set_climate(desert_climate);
	w.surface(koord(1, 1))->obj_add(new test_obj_t(obj_t::gebaeude, "house"));
	w.surface(koord(2, 2))->obj_add(new test_obj_t(obj_t::label, "sign"));
	w.surface(koord(3, 3))->obj_add(new baum_t(w.surface(koord(3, 3))->get_pos(), oak()));

	struct row_t
	{
		const char *what;
		koord pos;
		uint8 max, count;
		int planted;
	};
	const row_t rows[] = {
		{ "off the map", koord(-1, 2), 3, 3, 0 },
		{ "off the map beyond the edge", koord(8, 2), 3, 3, 0 },
		{ "water", koord(5, 5), 3, 3, 0 },
		{ "climate without kinds", koord(6, 6), 3, 3, 0 },
		{ "building first", koord(1, 1), 3, 3, 0 },
		{ "label first", koord(2, 2), 3, 3, 2 },
		{ "tree first fills up to the maximum", koord(3, 3), 3, 5, 2 },
		{ "empty tile, fewer than the room", koord(4, 4), 3, 1, 1 },
		{ "full tile", koord(3, 3), 3, 1, 0 },
	};
	for(const row_t &r : rows) {
		SCOPED_TRACE(r.what);
		const uint32 before = tree_count(w);
		EXPECT_EQ(baum_t::plant_tree_on_coordinate(r.pos, r.max, r.count), r.planted);
		EXPECT_EQ(tree_count(w), before + r.planted);
	}

	// One tree of a given kind: the climate check refuses an oak in the desert.
	EXPECT_FALSE(baum_t::plant_tree_on_coordinate(koord(6, 6), oak(), true, false));
	EXPECT_TRUE(baum_t::plant_tree_on_coordinate(koord(6, 6), oak(), false, false));
	EXPECT_FALSE(baum_t::plant_tree_on_coordinate(koord(1, 1), oak(), false, false));
	EXPECT_FALSE(baum_t::plant_tree_on_coordinate(koord(3, 3), oak(), false, true));
}


// With the trees-per-square setting at its top, 255, a square's object
// list (at most objlist_t::MAX_CAPACITY objects) fills first: a planting or
// a sowing onto a full list fails, as onto a square of the most trees,
// instead of making a tree no list takes and counting it as planted.
TEST_F(BaumOnMap, PlantingAndSowingStopWhereTheObjectListIsFull)
{
	load_kinds();
	temp_dir_t dir;
	test_world_t w(8, 8);
	w.configure(dir, "max_no_of_trees_on_square = 255\n");
	ASSERT_EQ(w.world().get_settings().get_max_no_of_trees_on_square(), 255);
	const uint8 full = objlist_t::MAX_CAPACITY;
	const auto fill = [&](koord k, uint8 count) {
		grund_t *gr = w.surface(k);
		while(gr->obj_count() < count) {
			ASSERT_TRUE(gr->obj_add(new baum_t(gr->get_pos(), oak())));
		}
	};

	// Trees of random kinds fill an empty square up to what its list holds.
	EXPECT_EQ(baum_t::plant_tree_on_coordinate(koord(1, 1), 255, 255), full);
	EXPECT_EQ(w.surface(koord(1, 1))->obj_count(), full);
	EXPECT_EQ(baum_t::plant_tree_on_coordinate(koord(1, 1), 255, 1), 0);

	// One tree of a kind: the last place is taken, then none is left.
	fill(koord(2, 2), full - 1);
	EXPECT_TRUE(baum_t::plant_tree_on_coordinate(koord(2, 2), oak(), true, false));
	EXPECT_FALSE(baum_t::plant_tree_on_coordinate(koord(2, 2), oak(), true, false));
	EXPECT_FALSE(baum_t::plant_tree_on_coordinate(koord(2, 2), oak(), true, true));
	EXPECT_EQ(w.surface(koord(2, 2))->obj_count(), full);

	// Sowers among full squares but one with a single place left: that place
	// is taken, and no further tree is made. A tree made and lost would keep
	// its node from the pool: the sowings' thousands of attempts would then
	// take more chunks than the one taken here to start from a known state.
	for(sint16 y = 0; y < 8; y++) {
		for(sint16 x = 0; x < 8; x++) {
			const koord k(x, y);
			if(x >= 2 && x <= 5 && y >= 2 && y <= 5) {
				grund_t *gr = w.surface(k);
				gr->obj_add(new baum_t(gr->get_pos(), 0, 512, 0));
			}
			fill(k, k == koord(4, 4) ? full - 1 : full);
		}
	}
	const uint32 before = tree_count(w);
	std::vector<void *> taken;
	const size_t chunks = freelist_t::chunk_count();
	while(freelist_t::chunk_count() == chunks) {
		taken.push_back(freelist_t::gimme_node(sizeof(baum_t)));
	}
	setkelrand(7, 0);
	for(sint16 y = 2; y <= 5; y++) {
		for(sint16 x = 2; x <= 5; x++) {
			grund_t *gr = w.surface(koord(x, y));
			for(uint8 i = 0; i < gr->obj_count(); i++) {
				baum_t *tree = static_cast<baum_t *>(gr->obj_bei(i));
				if(tree->get_age() == 512) {
					EXPECT_TRUE(tree->check_season(false));
					EXPECT_EQ(tree->get_age(), 516u);
					break;
				}
			}
		}
	}
	EXPECT_EQ(freelist_t::chunk_count(), chunks + 1);
	for(void *node : taken) {
		freelist_t::putback_node(sizeof(baum_t), node);
	}
	EXPECT_EQ(tree_count(w), before + 1);
	for(sint16 y = 0; y < 8; y++) {
		for(sint16 x = 0; x < 8; x++) {
			EXPECT_EQ(w.surface(koord(x, y))->obj_count(), full);
		}
	}
}


// A tree planted onto a square of one ground is made from what the planting
// found there (the ground, the kind's index, the climate): it stands, is born
// and shows its season as the general constructor would make it on that
// ground, whatever the slope, the objects already standing there, the month
// and the snow.
TEST_F(BaumOnMap, APlantedTreeIsTheTreeTheGeneralConstructorMakesThere)
{
	load_kinds();
	test_world_t::options_t options;
	options.snowline = 3;
	test_world_t w(8, 8, options);
	karte_t &welt = w.world();
	struct row_t
	{
		const char *what;
		koord at;
		sint8 z;
		slope_t::type slope;
		uint8 trees_before;
		bool arctic;
		int months;
	};
	const row_t rows[] = {
		{ "flat and empty", koord(1, 1), 0, slope_t::flat, 0, false, 0 },
		{ "south-west raised", koord(2, 1), 0, slope_t::southwest, 0, false, 0 },
		{ "north raised, a later month", koord(3, 1), 1, slope_t::north, 0, false, 5 },
		{ "all raised beside two trees", koord(4, 1), 0, slope_t::all_up_one, 2, false, 7 },
		{ "beside one tree, a year on", koord(1, 3), 0, slope_t::flat, 1, false, 13 },
		{ "in the arctic", koord(2, 3), 0, slope_t::flat, 1, true, 2 },
		{ "at the snowline", koord(3, 3), 3, slope_t::flat, 0, false, 4 },
		{ "just below the snowline", koord(4, 3), 2, slope_t::flat, 0, false, 9 },
	};
	for(const row_t &r : rows) {
		SCOPED_TRACE(r.what);
		for(int m = 0; m < r.months; m++) {
			welt.step_month();
		}
		grund_t *gr = w.set_land(r.at, r.z, r.slope);
		if(r.arctic) {
			w.square(r.at)->set_climate(arctic_climate);
		}
		for(uint8 i = 0; i < r.trees_before; i++) {
			gr->obj_add(new baum_t(gr->get_pos(), oak()));
		}
		std::vector<const obj_t *> before;
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			before.push_back(gr->obj_bei(i));
		}
		baum_t made(gr->get_pos(), oak());
		made.set_flag(obj_t::not_on_map);
		ASSERT_TRUE(baum_t::plant_tree_on_coordinate(r.at, oak(), false, false));
		ASSERT_EQ(gr->obj_count(), r.trees_before + 1u);
		const baum_t *planted = nullptr;
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			if(std::find(before.begin(), before.end(), gr->obj_bei(i)) == before.end()) {
				planted = dynamic_cast<const baum_t *>(gr->obj_bei(i));
			}
		}
		ASSERT_NE(planted, nullptr);
		EXPECT_EQ(planted->get_pos(), made.get_pos());
		EXPECT_EQ(planted->get_tree_id(), made.get_tree_id());
		EXPECT_EQ(planted->get_birth_month(), made.get_birth_month());
		EXPECT_EQ(planted->get_xoff(), made.get_xoff());
		EXPECT_EQ(planted->get_yoff(), made.get_yoff());
		EXPECT_EQ(planted->get_foot_height(), made.get_foot_height());
		EXPECT_EQ(planted->get_season(), made.get_season());
		EXPECT_EQ(planted->get_image(), made.get_image());
	}
}


TEST_F(BaumOnMap, WithoutKindsNothingIsPlanted)
{
	baum_t::successfully_loaded();
	test_world_t w(16, 16);
	EXPECT_EQ(baum_t::create_forest(koord(8, 8), koord(9, 9)), 0u);
	baum_t::fill_trees(0);
	baum_t::distribute_trees(3);
	EXPECT_EQ(tree_count(w), 0u);
}


TEST_F(BaumOnMap, ForestIsFullInTheMiddleEmptyAtTheRimAndNothingForTinySizes)
{
	load_kinds();
	test_world_t w(16, 16);
	for(koord size : { koord(0, 5), koord(5, 0), koord(-3, 4), koord(1, 1) }) {
		SCOPED_TRACE(size.get_str());
		EXPECT_EQ(baum_t::create_forest(koord(8, 8), size), 0u);
	}
	EXPECT_EQ(tree_count(w), 0u);

	const uint32 planted = baum_t::create_forest(koord(8, 8), koord(9, 9));
	EXPECT_EQ(planted, tree_count(w));
	const uint8 m = w.world().get_settings().get_max_no_of_trees_on_square();
	EXPECT_EQ(w.surface(koord(8, 8))->obj_count(), m);
	// The corners of the patch lie outside the ellipse.
	EXPECT_EQ(w.surface(koord(4, 4))->obj_count(), 0);
	EXPECT_EQ(w.surface(koord(12, 12))->obj_count(), 0);
	// A forest reaching over the edge plants only on the map.
	EXPECT_GT(baum_t::create_forest(koord(0, 0), koord(9, 9)), 0u);
}


TEST_F(BaumOnMap, SingleTreesCoverEveryFreePlainTileWhenTheChanceIsCertain)
{
	load_kinds();
	test_world_t w(8, 8);
	w.set_water(koord(5, 5), 0, -2);
	w.surface(koord(1, 1))->obj_add(new test_obj_t(obj_t::label, "sign"));
	log_capture_t log;
	// Density 0 makes the draw range 0: every draw is below 100.
	baum_t::fill_trees(0);
	EXPECT_TRUE(log.contains("distributing single trees"));
	for(sint16 y = 0; y < 8; y++) {
		for(sint16 x = 0; x < 8; x++) {
			const koord k(x, y);
			const grund_t *gr = w.surface(k);
			const bool free_land = !(k == koord(5, 5)) && !(k == koord(1, 1));
			if(free_land) {
				ASSERT_EQ(gr->obj_count(), 1) << k.get_str();
				EXPECT_EQ(gr->obj_bei(0)->get_typ(), obj_t::baum);
			}
			else {
				EXPECT_EQ(gr->obj_count(), k == koord(1, 1) ? 1 : 0) << k.get_str();
			}
		}
	}
}


TEST_F(BaumOnMap, NewMapForestsAreTheSameForTheSameSeed)
{
	load_kinds();
	tree_rows first;
	for(int run = 0; run < 2; run++) {
		test_world_t w(64, 64);
		setkelrand(99, 0);
		log_capture_t log;
		baum_t::distribute_trees(3);
		// 64 * 64 tiles with the default count divisor of 16.
		EXPECT_TRUE(log.contains("creating 4 forest"));
		const tree_rows now = trees_of(w);
		EXPECT_GT(now.size(), 0u);
		if(run == 0) {
			first = now;
		}
		else {
			EXPECT_EQ(now, first);
		}
	}
}


TEST_F(BaumOnMap, OldTreeSowsOnceAndDiesOfAge)
{
	load_kinds();
	test_world_t w(16, 16);
	grund_t *gr = w.surface(koord(8, 8));

	baum_t *sower = new baum_t(gr->get_pos(), 0, 512, 0);
	gr->obj_add(sower);
	EXPECT_TRUE(sower->check_season(false));
	EXPECT_EQ(sower->get_age(), 516u);
	const uint32 after_sowing = tree_count(w);
	EXPECT_GE(after_sowing, 2u);
	EXPECT_LE(after_sowing, 1u + w.world().get_settings().get_max_no_of_trees_on_square());
	// Sowing happens once in a life.
	EXPECT_TRUE(sower->check_season(false));
	EXPECT_EQ(tree_count(w), after_sowing);

	struct row_t
	{
		sint32 age;
		bool lives;
	};
	for(const row_t &r : { row_t{ 0, true }, row_t{ 511, true }, row_t{ 703, true }, row_t{ 704, false }, row_t{ 900, false } }) {
		SCOPED_TRACE(r.age);
		baum_t tree(koord3d(1, 1, 0), 0, r.age, 0);
		tree.set_flag(obj_t::not_on_map);
		EXPECT_EQ(tree.check_season(false), r.lives);
	}
}


namespace {
// A tree a season walk test plants: its age in months, and whether it
// follows its block's season.
struct tree_t
{
	sint32 age;
	bool follows;
};

// Plants `t` on `gr`: the tree, or nullptr when the list refuses it.
baum_t *plant(grund_t *gr, const tree_t &t)
{
	baum_t *tree = new baum_t(gr->get_pos(), 0, t.age, 0);
	if(!gr->obj_add(tree)) {
		return nullptr;
	}
	if(t.follows) {
		tree->follow_block();
	}
	return tree;
}
} // namespace


// The season walk of a square whose trees follow their block takes out and
// deletes, once each, just the trees that die and the other objects whose
// checks refuse them, wherever they stand in the list (the only object, the
// first, the last, several), and leaves the rest in their order; the months
// it gives are those of the trees left.
TEST_F(BaumOnMap, TheFollowingWalkTakesOutJustTheTreesThatDieAndKeepsTheRestInOrder)
{
	load_kinds();
	struct case_t
	{
		const char *what;
		std::vector<tree_t> trees;
		// A ground object that withers (false: one that stays), or none.
		int other;
	};
	const int none = -1;
	const case_t cases[] = {
		{ "the only object dies", { { 704, true } }, none },
		{ "the only object dies, showing its own season", { { 900, false } }, none },
		{ "one of two dies", { { 100, true }, { 704, true } }, none },
		{ "the outer ones die", { { 704, false }, { 300, true }, { 710, true } }, none },
		{ "all die", { { 720, true }, { 705, true }, { 704, false } }, none },
		{ "none dies", { { 100, true }, { 300, false } }, none },
		{ "trees die beside a withering object", { { 704, true }, { 200, true } }, 0 },
		{ "trees die beside a staying object", { { 200, true }, { 704, true } }, 1 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		test_world_t w(16, 16);
		grund_t *gr = w.surface(koord(8, 8));
		const uint32 month = w.world().get_current_month();
		std::vector<const obj_t *> going;
		std::vector<const void *> dying_trees;
		uint32 due = 0xFFFFFFFFu;
		for(const tree_t &t : c.trees) {
			baum_t *tree = plant(gr, t);
			ASSERT_NE(tree, nullptr);
			if(t.age >= (sint32)baum_t::DYING_AGE) {
				going.push_back(tree);
				dying_trees.push_back(tree);
			}
			else {
				due = std::min(due, month + tree->months_to_sowing_or_dying((uint16)month));
			}
		}
		if(c.other != none) {
			auto *other = new test_obj_t(obj_t::groundobj, "other");
			other->keep_in_season = c.other == 1;
			ASSERT_TRUE(gr->obj_add(other));
			if(!other->keep_in_season) {
				going.push_back(other);
			}
			// The walk asks any object but a tree for its next months.
			due = 0;
		}
		std::vector<const obj_t *> staying;
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			if(std::find(going.begin(), going.end(), gr->obj_bei(i)) == going.end()) {
				staying.push_back(gr->obj_bei(i));
			}
		}
		deletion_log_t deletions;
		const objlist_t::following_walk_t walk = gr->obj_liste().check_season_following(false, 0, 0, month);
		EXPECT_EQ(walk.gone, going.size());
		EXPECT_EQ(walk.due, due);
		EXPECT_EQ(deletions.count(), going.size());
		for(const obj_t *o : going) {
			EXPECT_TRUE(deletions.deleted(o));
		}
		ASSERT_EQ(gr->obj_count(), staying.size());
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			EXPECT_EQ(gr->obj_bei(i), staying[i]) << "object " << (int)i;
		}
		// The trees that went gave their nodes back to the pool, which hands
		// out the last given back first.
		std::vector<const void *> nodes;
		for(size_t k = 0; k < dying_trees.size(); k++) {
			nodes.push_back(freelist_t::gimme_node(sizeof(baum_t)));
		}
		EXPECT_TRUE(std::is_permutation(nodes.begin(), nodes.end(), dying_trees.begin(), dying_trees.end()));
		for(const void *node : nodes) {
			freelist_t::putback_node(sizeof(baum_t), const_cast<void *>(node));
		}
	}
}


// After the season walk of a square whose trees follow their block, a
// checked tree that stays follows again when it followed before and keeps
// its own season when it did not; the walk tells whether anything left may
// show a season of its own (the pass then makes the trees follow itself).
TEST_F(BaumOnMap, TheFollowingWalkLeavesTheTreesThatFollowedFollowing)
{
	load_kinds();
	struct case_t
	{
		const char *what;
		std::vector<tree_t> trees;
		// A ground object that stays beside the trees.
		bool other;
		bool own;
	};
	const case_t cases[] = {
		{ "a following tree sows", { { 512, true } }, false, false },
		{ "a tree of its own season sows", { { 512, false } }, false, true },
		{ "a following tree sows beside one not due", { { 300, true }, { 513, true } }, false, false },
		{ "a following tree sows beside one of its own season", { { 300, false }, { 512, true } }, false, true },
		{ "the tree of its own season dies", { { 704, false }, { 514, true } }, false, false },
		{ "following trees beside a ground object", { { 512, true }, { 200, true } }, true, true },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		test_world_t w(16, 16);
		grund_t *gr = w.surface(koord(8, 8));
		const uint32 month = w.world().get_current_month();
		std::vector<std::pair<baum_t *, bool>> staying;
		for(const tree_t &t : c.trees) {
			baum_t *tree = plant(gr, t);
			ASSERT_NE(tree, nullptr);
			if(t.age < (sint32)baum_t::DYING_AGE) {
				staying.emplace_back(tree, t.follows);
			}
		}
		if(c.other) {
			auto *other = new test_obj_t(obj_t::groundobj, "other");
			other->keep_in_season = true;
			ASSERT_TRUE(gr->obj_add(other));
		}
		const uint8 before = gr->obj_count();
		const objlist_t::following_walk_t walk = gr->obj_liste().check_season_following(false, 0, 0, month);
		// Nothing was sown onto the square itself.
		ASSERT_EQ(gr->obj_count() + walk.gone, before);
		EXPECT_EQ(walk.own, c.own);
		for(const auto &[tree, followed] : staying) {
			ASSERT_TRUE(gr->obj_ist_da(tree));
			EXPECT_EQ(tree->follows(), followed);
		}
	}
}


TEST_F(BaumOnMap, PictureFollowsAgeSnowClimateAndHiding)
{
	load_kinds();
	test_world_t w(8, 8);
	karte_t &welt = w.world();
	const tree_desc_t *desc = oak();
	const uint8 season = welt.get_season();

	struct row_t
	{
		sint32 age;
		uint8 stage;
	};
	for(const row_t &r : { row_t{ 0, 0 }, row_t{ 63, 0 }, row_t{ 64, 1 }, row_t{ 191, 2 }, row_t{ 192, 3 }, row_t{ 575, 3 },
			 row_t{ 576, 4 }, row_t{ 703, 4 } }) {
		SCOPED_TRACE(r.age);
		baum_t tree(koord3d(1, 1, 0), 0, r.age, 0);
		tree.set_flag(obj_t::not_on_map);
		EXPECT_EQ(tree.get_image(), desc->get_image_id(season, r.stage));
	}

	// At the snow line, and anywhere in the arctic, the snow picture.
	baum_t high(koord3d(1, 1, (sint8)welt.get_snowline()), 0, 100, 0);
	high.set_flag(obj_t::not_on_map);
	EXPECT_EQ(high.get_season(), 4);
	EXPECT_EQ(high.get_image(), desc->get_image_id(4, 1));
	w.square(koord(2, 2))->set_climate(arctic_climate);
	baum_t polar(koord3d(2, 2, 0), 0, 100, 0);
	polar.set_flag(obj_t::not_on_map);
	EXPECT_EQ(polar.get_season(), 4);

	// Hidden trees: saplings, or nothing but the outline.
	baum_t old(koord3d(1, 1, 0), 0, 600, 0);
	old.set_flag(obj_t::not_on_map);
	env_t::hide_trees = true;
	EXPECT_EQ(old.get_image(), desc->get_image_id(season, 0));
	env_t::hide_with_transparency = true;
	EXPECT_EQ(old.get_image(), NO_IMAGE);
	EXPECT_EQ(old.get_outline_image(), desc->get_image_id(season, 4));
}


TEST_F(BaumOnMap, JustBelowTheSnowLineSummerShowsSpringThenAutumn)
{
	load_kinds();
	test_world_t w(8, 8);
	karte_t &welt = w.world();
	bool saw_spring = false, saw_autumn = false;
	for(int m = 0; m < 12; m++) {
		if(welt.get_season() == 0) {
			baum_t tree(koord3d(1, 1, (sint8)(welt.get_snowline() - 1)), 0, 10, 0);
			tree.set_flag(obj_t::not_on_map);
			const bool first_half = welt.get_last_month() < 6;
			EXPECT_EQ(tree.get_season(), first_half ? 3 : 1) << "month " << welt.get_last_month();
			saw_spring |= first_half;
			saw_autumn |= !first_half;
		}
		welt.step_month();
	}
	EXPECT_TRUE(saw_spring);
	EXPECT_TRUE(saw_autumn);
}


TEST_F(BaumOnMap, RecordKeepsKindAgeAndPlaceAndUnknownKindsAreReplacedOrDropped)
{
	load_kinds();
	temp_dir_t dir;
	test_world_t w(8, 8);
	const koord3d at(3, 3, 0);

	struct row_t
	{
		const char *what;
		const char *version;
		// Kinds loaded when the record is read: none, the same, or another.
		int kinds_on_reading;
		bool kept;
		const char *kind;
	};
	const row_t rows[] = {
		{ "same kinds", "0.120.7", 1, true, "Oak" },
		{ "record before foot heights", "0.111.0", 1, true, "Oak" },
		{ "kind gone, another grows there", "0.120.7", 2, true, "Elm" },
		{ "kind gone, nothing grows there", "0.120.7", 3, false, nullptr },
	};
	for(const row_t &r : rows) {
		SCOPED_TRACE(r.what);
		clear_nature_registries();
		load_kinds();
		objlist_t saved;
		baum_t *tree = new baum_t(at, 0, 300, 0);
		tree->calc_off(0, 9, 6);
		saved.add(tree);
		const sint8 xoff = tree->get_xoff(), yoff = tree->get_yoff();
		objlist_t list;
		ASSERT_TRUE(write_then_read(dir.path() + "/tree.sve", loadsave_t::binary, r.version,
			[&](loadsave_t &f) { saved.rdwr(&f, at); },
			[&](loadsave_t &f) {
				if(r.kinds_on_reading != 1) {
					clear_nature_registries();
					if(r.kinds_on_reading == 2) {
						read_nodes({ tree_kind("Elm", ALL_CLIMATES, 3) });
					}
					else {
						// A kind that grows nowhere.
						read_nodes({ tree_kind("Cactus", 0, 4) });
					}
					baum_t::successfully_loaded();
				}
				list.rdwr(&f, at);
			}));
		ASSERT_EQ(list.get_top(), r.kept ? 1 : 0);
		if(!r.kept) {
			continue;
		}
		baum_t *loaded = dynamic_cast<baum_t *>(list.bei(0));
		ASSERT_NE(loaded, nullptr);
		loaded->finish_rd();
		ASSERT_NE(loaded->get_desc(), nullptr);
		EXPECT_STREQ(loaded->get_desc()->get_name(), r.kind);
		EXPECT_EQ(loaded->get_age(), 300u);
		if(std::string(r.version) == "0.111.0") {
			// Placed anew inside the tile.
			EXPECT_GE(loaded->get_xoff(), -32);
			EXPECT_LE(loaded->get_xoff(), 31);
		}
		else {
			EXPECT_EQ(loaded->get_xoff(), xoff);
			EXPECT_EQ(loaded->get_yoff(), yoff);
		}
	}
}


TEST_F(BaumOnMap, RunsOfKindsReadBackByNameAlsoAfterTheKindsChange)
{
	load_kinds();
	temp_dir_t dir;
	test_world_t w(8, 8);
	const koord3d at(2, 5, 0);
	const tree_desc_t *pine = baum_t::find_tree("Pine");
	ASSERT_NE(pine, nullptr);
	// Runs of one kind and changes between them, as a map saves its forests,
	// and a ground of pines only.
	objlist_t mixed, pines;
	for(const tree_desc_t *d : { oak(), oak(), pine, oak(), pine, pine }) {
		ASSERT_TRUE(mixed.add(new baum_t(at, d)));
	}
	for(int i = 0; i < 3; i++) {
		ASSERT_TRUE(pines.add(new baum_t(at, pine)));
	}
	auto names_of = [](const objlist_t &list) {
		std::vector<std::string> names;
		for(uint8 i = 0; i < list.get_top(); i++) {
			const baum_t *t = dynamic_cast<const baum_t *>(list.bei(i));
			names.push_back(t && t->get_desc() ? t->get_desc()->get_name() : "?");
		}
		std::sort(names.begin(), names.end());
		return names;
	};
	auto pine_index = [] {
		const auto &list = baum_t::tree_list;
		return (int)(std::find(list.begin(), list.end(), baum_t::find_tree("Pine")) - list.begin());
	};
	const std::vector<std::string> expect_mixed = { "Oak", "Oak", "Oak", "Pine", "Pine", "Pine" };
	const std::vector<std::string> expect_pines = { "Pine", "Pine", "Pine" };
	objlist_t read[4];
	int pine_before = -1, pine_after = -1;
	ASSERT_TRUE(write_then_read(dir.path() + "/trees.sve", loadsave_t::binary, "0.120.7",
		[&](loadsave_t &f) {
			mixed.rdwr(&f, at);
			pines.rdwr(&f, at);
			pines.rdwr(&f, at);
			mixed.rdwr(&f, at);
		},
		[&](loadsave_t &f) {
			read[0].rdwr(&f, at);
			read[1].rdwr(&f, at);
			// Kind indices are read through the current list: look now.
			EXPECT_EQ(names_of(read[0]), expect_mixed);
			EXPECT_EQ(names_of(read[1]), expect_pines);
			pine_before = pine_index();
			// A kind sorting first moves every index: the pine last read
			// before must not decide the pines read after.
			clear_nature_registries();
			read_nodes({ tree_kind("Ash", temperate_climate_bit, 3), tree_kind("Oak", temperate_climate_bit, 1),
				tree_kind("Pine", arctic_climate_bit, 2) });
			baum_t::successfully_loaded();
			pine_after = pine_index();
			read[2].rdwr(&f, at);
			read[3].rdwr(&f, at);
		}));
	EXPECT_NE(pine_before, pine_after);
	EXPECT_EQ(names_of(read[2]), expect_pines);
	EXPECT_EQ(names_of(read[3]), expect_mixed);
}


// Kinds whose names begin with another kind's name, in runs and changes
// between them, read back each as its own kind in both kinds of file.
TEST_F(BaumOnMap, KindNamesThatBeginAlikeReadBackAsTheirOwnKinds)
{
	// Short names, and long ones that differ only at the front, in the
	// middle or at the end; names of one length that differ in their first
	// byte alone, up to eight bytes and up to sixteen.
	const std::vector<const char *> kinds = { "Oa", "Oak", "Oaken", "Oakum", "Hornbeam", "Hornbean", "Northern spruce",
		"Southern spruce", "Spruce, northern", "Spruce, southern", "Weeping willow A", "Weeping willow B",
		"Weeping willow, low", "A", "B", "Xakum", "Jornbeam", "Xeeping willow A", "Black poplar", "Black popxar" };
	std::vector<pak_node_t> nodes;
	for(size_t i = 0; i < kinds.size(); i++) {
		nodes.push_back(tree_kind(kinds[i], temperate_climate_bit, (int)i + 1));
	}
	read_nodes(nodes);
	baum_t::successfully_loaded();
	temp_dir_t dir;
	test_world_t w(8, 8);
	const koord3d at(4, 1, 0);
	const std::vector<const char *> saved_kinds = { "Oak", "Oak", "Oaken", "Oa", "Oa", "Oakum", "Oaken", "Oak", "Oa",
		"Hornbeam", "Hornbean", "Hornbean", "Hornbeam", "Northern spruce", "Southern spruce", "Southern spruce",
		"Northern spruce", "Spruce, northern", "Spruce, southern", "Spruce, northern", "Weeping willow A",
		"Weeping willow B", "Weeping willow A", "Weeping willow, low", "Weeping willow A", "A", "B", "B", "A", "Oakum",
		"Xakum", "Oakum", "Hornbeam", "Jornbeam", "Jornbeam", "Hornbeam", "Weeping willow A", "Xeeping willow A",
		"Weeping willow A", "Black poplar", "Black popxar", "Black poplar" };
	// A world's load reads through the buffers, where the names are compared
	// in place; the stream alone and XML read them one by one.
	for(const std::pair<int, bool> &how : { std::pair<int, bool>{ loadsave_t::binary, true },
			std::pair<int, bool>{ loadsave_t::binary, false }, std::pair<int, bool>{ loadsave_t::xml, true } }) {
		const int mode = how.first;
		SCOPED_TRACE(std::to_string(mode) + (how.second ? " buffered" : ""));
		// One tree a ground, so that the order read is the order saved.
		std::vector<objlist_t> saved(saved_kinds.size()), read(saved_kinds.size());
		for(size_t i = 0; i < saved_kinds.size(); i++) {
			const tree_desc_t *d = baum_t::find_tree(saved_kinds[i]);
			ASSERT_NE(d, nullptr) << saved_kinds[i];
			ASSERT_TRUE(saved[i].add(new baum_t(at, d)));
		}
		ASSERT_TRUE(write_then_read(dir.path() + "/kinds.sve", mode, "0.120.7",
			[&](loadsave_t &f) {
				for(objlist_t &l : saved) {
					l.rdwr(&f, at);
				}
			},
			[&](loadsave_t &f) {
				f.set_buffered(how.second);
				for(objlist_t &l : read) {
					l.rdwr(&f, at);
				}
				f.set_buffered(false);
			}));
		for(size_t i = 0; i < saved_kinds.size(); i++) {
			ASSERT_EQ(read[i].get_top(), 1) << i;
			const baum_t *t = dynamic_cast<const baum_t *>(read[i].bei(0));
			ASSERT_NE(t, nullptr);
			ASSERT_NE(t->get_desc(), nullptr) << i;
			EXPECT_STREQ(t->get_desc()->get_name(), saved_kinds[i]) << i;
		}
	}
}


// A world's load reads a tree's record in one piece where the stream's
// buffer holds it whole, and value by value where a buffer ends inside it.
// Files that shift the records by every offset across the first buffer's
// end read back every tree as written: offsets, owner, age, kind and foot.
TEST_F(BaumOnMap, TreeRecordsAcrossABufferEndReadBackWhole)
{
	load_kinds();
	temp_dir_t dir;
	test_world_t w(8, 8);
	const koord3d at(3, 2, 0);
	struct tree_row_t
	{
		sint8 xoff, yoff;
		uint8 owner, id, foot;
		uint16 birth;
		bool operator==(const tree_row_t &o) const
		{
			return xoff == o.xoff && yoff == o.yoff && owner == o.owner && id == o.id && foot == o.foot && birth == o.birth;
		}
	};
	auto row_of = [](const baum_t &t) {
		return tree_row_t{ t.get_xoff(), t.get_yoff(), t.get_owner_nr(), t.get_tree_id(), t.get_foot_height(), t.get_birth_month() };
	};
	// Oak and pine records differ in length by a byte: more than a buffer of
	// them, so the end of the first falls into one.
	const uint32 count = loadsave_t::BUFFER_SIZE / 13 + 200;
	for(uint8 pad = 0; pad < 15; pad++) {
		SCOPED_TRACE(pad);
		std::vector<tree_row_t> written, read;
		ASSERT_TRUE(write_then_read(dir.path() + "/trees.sve", loadsave_t::binary, "0.120.7",
			[&](loadsave_t &f) {
				for(uint8 i = 0; i < pad; i++) {
					uint8 b = i;
					f.rdwr_byte(b);
				}
				for(uint32 i = 0; i < count; i++) {
					baum_t t(at, (uint8)((i / 3) % 2), (sint32)((i * 37) % 4000), (uint8)(i % 5 == 0 ? 4 : 0));
					t.set_xoff((sint8)(i * 7));
					t.set_yoff((sint8)(i * 11));
					t.set_owner_nr((uint8)(i % 16));
					t.set_flag(obj_t::not_on_map);
					t.rdwr(&f);
					written.push_back(row_of(t));
				}
			},
			[&](loadsave_t &f) {
				f.set_buffered(true);
				for(uint8 i = 0; i < pad; i++) {
					uint8 b = 0xFF;
					f.rdwr_byte(b);
					EXPECT_EQ(b, i);
				}
				for(uint32 i = 0; i < count; i++) {
					baum_t *t = new baum_t(&f);
					read.push_back(row_of(*t));
					t->set_flag(obj_t::not_on_map);
					delete t;
				}
				f.set_buffered(false);
			}));
		ASSERT_EQ(read.size(), written.size());
		for(uint32 i = 0; i < count; i++) {
			ASSERT_TRUE(read[i] == written[i]) << "tree " << i;
		}
	}
}


// Loading a game tears the old map down; its trees go straight back to the
// node pool. Loads of the same map again and again need no further memory
// from the pool once the first have run, and keep every tree: a tree node
// kept back or given back as the wrong size makes the pool grow by a chunk
// or more with every load.
TEST_F(BaumOnMap, TreesOfATornDownMapGoBackToThePool)
{
	load_kinds();
	temp_dir_t dir;
	test_world_t w(8, 8);
	for(sint16 y = 0; y < 8; y++) {
		for(sint16 x = 0; x < 8; x++) {
			grund_t *gr = w.surface(koord(x, y));
			for(int i = 0; i < 120; i++) {
				ASSERT_TRUE(gr->obj_add(new baum_t(gr->get_pos(), oak())));
			}
		}
	}
	const tree_rows planted = trees_of(w);
	ASSERT_EQ(planted.size(), 8u * 8u * 120u);
	const std::string name = dir.path() + "/forest.sve";
	const plainstring saved_pak = env_t::objfilename;
	env_t::objfilename = "pak.test/";
	ASSERT_TRUE(w.world().save(name.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	std::vector<size_t> chunks;
	for(int load = 0; load < 6; load++) {
		SCOPED_TRACE(load);
		ASSERT_TRUE(w.world().load(name.c_str()));
		EXPECT_EQ(trees_of(w), planted);
		chunks.push_back(freelist_t::chunk_count());
	}
	env_t::objfilename = saved_pak;
	EXPECT_EQ(chunks.back(), chunks[2]);
}


// Trees read into a list stand where adding them one by one in the file's
// order puts them: behind what the list held before, by their offsets
// among each other (equal offsets in the order read), before a cursor.
// Offsets spread far from the tile's middle, whose signed 8-bit
// differences wrap, make that order no sorting, and are read alike.
TEST_F(BaumOnMap, TreesReadIntoAListStandWhereAddingThemOneByOnePutsThem)
{
	load_kinds();
	temp_dir_t dir;
	test_world_t w(8, 8);
	const koord3d at = w.surface(koord(3, 2))->get_pos();
	struct row_t
	{
		int typ, xoff, yoff, id;
		bool operator==(const row_t &o) const { return typ == o.typ && xoff == o.xoff && yoff == o.yoff && id == o.id; }
	};
	auto rows_of = [](const objlist_t &list) {
		std::vector<row_t> rows;
		for(uint8 i = 0; i < list.get_top(); i++) {
			const obj_t *o = list.bei(i);
			const baum_t *t = dynamic_cast<const baum_t *>(o);
			rows.push_back({ (int)o->get_typ(), o->get_xoff(), o->get_yoff(), t ? (int)t->get_tree_id() : -1 });
		}
		return rows;
	};
	for(int n : { 1, 2, 3, 5, 8, 13, 40 }) {
		for(int held : { 0, 1, 3 }) {
			for(int spread : { 1, 45 }) {
				SCOPED_TRACE(std::to_string(n) + " trees, " + std::to_string(held) + " held, offsets spread by " +
					std::to_string(spread));
				// The file's order: that of a list the trees were added to with
				// other offsets, so that it differs from the order they take.
				objlist_t saved;
				for(int i = 0; i < n; i++) {
					baum_t *t = new baum_t(at, (uint8)(i % 2), 100 * i, 0);
					t->set_xoff((sint8)(((i * 5) % 7 - 3) * spread));
					t->set_yoff((sint8)(-((i * 3) % 4)));
					ASSERT_TRUE(saved.add(t));
				}
				saved.add(new zeiger_t(at, nullptr));
				for(uint8 i = 0; i < saved.get_top(); i++) {
					obj_t *o = saved.bei(i);
					if(o->get_typ() == obj_t::baum) {
						// Offsets changed after insertion, as a rotation does.
						o->set_yoff((sint8)(((i * 7) % 5 - 2) * spread));
					}
				}
				objlist_t back, expected;
				for(int i = 0; i < held; i++) {
					baum_t *t = new baum_t(at, 0, 0, 0);
					t->set_yoff((sint8)(i - 1));
					baum_t *u = new baum_t(at, 0, 0, 0);
					u->set_yoff((sint8)(i - 1));
					back.add(t);
					expected.add(u);
				}
				for(uint8 i = 0; i < saved.get_top(); i++) {
					const obj_t *o = saved.bei(i);
					if(const baum_t *t = dynamic_cast<const baum_t *>(o)) {
						baum_t *copy = new baum_t(at, t->get_tree_id(), 0, 0);
						copy->set_xoff(t->get_xoff());
						copy->set_yoff(t->get_yoff());
						expected.add(copy);
					}
					else {
						expected.add(new zeiger_t(at, nullptr));
					}
				}
				ASSERT_TRUE(write_then_read(dir.path() + "/list.sve", loadsave_t::binary, "0.120.7",
					[&](loadsave_t &f) { saved.rdwr(&f, at); }, [&](loadsave_t &f) { back.rdwr(&f, at); }));
				EXPECT_TRUE(rows_of(back) == rows_of(expected));
				EXPECT_EQ(back.get_capacity(), expected.get_capacity());
			}
		}
	}
}


// Offsets at the edges of the range within which the tree order is a plain
// sorting, and just past them, read as adding the trees one by one puts
// them: a tree just past an edge may stand before a tree earlier in the
// list but not before the last one, and reading must not take it for one
// that goes at the end.
TEST_F(BaumOnMap, TreesWithOffsetsAtTheEdgesOfTheOrderReadAsAddedOneByOne)
{
	load_kinds();
	temp_dir_t dir;
	test_world_t w(8, 8);
	const koord3d at = w.surface(koord(3, 2))->get_pos();
	struct offset_t
	{
		sint8 x, y;
	};
	struct case_t
	{
		const char *what;
		std::vector<offset_t> file;  // the trees' offsets in the file's order
	};
	const case_t cases[] = {
		{ "x just past the upper edge", { { 0, 0 }, { -64, 0 }, { 64, 0 } } },
		{ "y just past the lower edge", { { 0, 0 }, { 0, 63 }, { 0, -65 } } },
		{ "x just past the lower edge", { { 0, 0 }, { 63, 0 }, { -65, 0 } } },
		{ "y just past the upper edge", { { 0, 0 }, { 0, -64 }, { 0, 64 } } },
		{ "on the edges", { { 63, -64 }, { -64, -64 }, { 63, 63 }, { -64, 63 }, { 0, 0 } } },
		{ "the farthest offsets", { { 0, 0 }, { 127, -128 }, { -128, 127 }, { 0, 1 } } },
		{ "equal offsets", { { 3, -2 }, { 3, -2 }, { 3, -2 }, { 3, -2 } } },
		{ "a tree before the last", { { 0, 0 }, { 5, 1 }, { 7, 1 }, { -3, 2 } } },
	};
	auto rows_of = [](const objlist_t &list) {
		std::vector<std::tuple<int, int, int>> rows;
		for(uint8 i = 0; i < list.get_top(); i++) {
			const obj_t *o = list.bei(i);
			rows.emplace_back(o->get_xoff(), o->get_yoff(), (int)static_cast<const baum_t *>(o)->get_tree_id());
		}
		return rows;
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		// Offsets set after insertion, as a rotation does, give the file's
		// order.
		objlist_t saved, back, expected;
		for(size_t i = 0; i < c.file.size(); i++) {
			ASSERT_TRUE(saved.add(new baum_t(at, (uint8)(i % 2), 0, 0)));
		}
		for(uint8 i = 0; i < saved.get_top(); i++) {
			baum_t *t = static_cast<baum_t *>(saved.bei(i));
			t->set_xoff(c.file[i].x);
			t->set_yoff(c.file[i].y);
		}
		for(uint8 i = 0; i < saved.get_top(); i++) {
			const baum_t *t = static_cast<const baum_t *>(saved.bei(i));
			baum_t *copy = new baum_t(at, t->get_tree_id(), 0, 0);
			copy->set_xoff(t->get_xoff());
			copy->set_yoff(t->get_yoff());
			expected.add(copy);
		}
		ASSERT_TRUE(write_then_read(dir.path() + "/edges.sve", loadsave_t::binary, "0.120.7",
			[&](loadsave_t &f) { saved.rdwr(&f, at); }, [&](loadsave_t &f) { back.rdwr(&f, at); }));
		EXPECT_TRUE(rows_of(back) == rows_of(expected));
	}
}


// A list's trees read through the buffers, where a tree entry's type number
// and record are taken together, come back as read value by value: the same
// trees in the same places of the list, kinds that are gone replaced by one
// that grows there or the tree dropped, and the same storage. Trees beside
// other objects and lists that held objects before are read alike.
TEST_F(BaumOnMap, TreeListsReadThroughTheBuffersAsValueByValue)
{
	temp_dir_t dir;
	test_world_t w(8, 8);
	const koord3d at = w.surface(koord(3, 2))->get_pos();
	struct row_t
	{
		int typ, xoff, yoff, owner, id, birth;
		bool operator==(const row_t &o) const
		{
			return typ == o.typ && xoff == o.xoff && yoff == o.yoff && owner == o.owner && id == o.id && birth == o.birth;
		}
	};
	auto rows_of = [](const objlist_t &list) {
		std::vector<row_t> rows;
		for(uint8 i = 0; i < list.get_top(); i++) {
			const obj_t *o = list.bei(i);
			const baum_t *t = dynamic_cast<const baum_t *>(o);
			rows.push_back({ (int)o->get_typ(), o->get_xoff(), o->get_yoff(), (int)o->get_owner_nr(),
				t ? (int)t->get_tree_id() : -1, t ? (int)t->get_birth_month() : -1 });
		}
		return rows;
	};
	// The last one saves elms and oaks: an oak's name, as long as the elm's
	// just read, names no kind then.
	enum kinds_t { same, oak_gone_elm_grows, oak_gone_nothing_grows, oak_gone_beside_elms };
	auto saved_kinds = [](kinds_t kinds) {
		if(kinds == oak_gone_beside_elms) {
			read_nodes({ tree_kind("Elm", temperate_climate_bit, 3), tree_kind("Oak", temperate_climate_bit, 1) });
			baum_t::successfully_loaded();
		}
		else {
			load_kinds();
		}
	};
	struct case_t
	{
		const char *what;
		kinds_t kinds;
		int trees;
		bool cursor;   // a cursor among the trees
		int held;      // trees the list holds before
	};
	const case_t cases[] = {
		{ "one tree", same, 1, false, 0 },
		{ "a few trees", same, 5, false, 0 },
		{ "trees beside a cursor", same, 6, true, 0 },
		{ "trees into a list holding some", same, 5, false, 3 },
		{ "oaks replaced", oak_gone_elm_grows, 7, false, 0 },
		{ "a lone oak dropped", oak_gone_nothing_grows, 1, false, 0 },
		{ "oaks dropped among pines", oak_gone_nothing_grows, 7, false, 0 },
		{ "oaks dropped beside a cursor", oak_gone_nothing_grows, 9, true, 1 },
		{ "oaks dropped from a long run into a list holding trees", oak_gone_nothing_grows, 30, false, 4 },
		{ "oaks dropped among elms of a name as long", oak_gone_beside_elms, 9, false, 0 },
		{ "oaks dropped among elms beside a cursor into a list holding trees", oak_gone_beside_elms, 12, true, 2 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		clear_nature_registries();
		saved_kinds(c.kinds);
		objlist_t saved;
		for(int i = 0; i < c.trees; i++) {
			baum_t *t = new baum_t(at, (uint8)(i % 3 == 1 ? 1 : 0), 40 * i + 7, 0);
			t->set_xoff((sint8)((i * 5) % 9 - 4));
			t->set_yoff((sint8)((i * 3) % 7 - 3));
			t->set_owner_nr((uint8)(i % 4));
			ASSERT_TRUE(saved.add(t));
			if(c.cursor && i == c.trees / 2) {
				ASSERT_TRUE(saved.add(new zeiger_t(at, nullptr)));
			}
		}
		const std::string name = dir.path() + "/list.sve";
		std::vector<row_t> rows[2];
		uint8 capacity[2] = { 0, 0 };
		for(int buffered = 0; buffered < 2; buffered++) {
			if(c.kinds != same) {
				clear_nature_registries();
				saved_kinds(c.kinds);
			}
			objlist_t back;
			for(int i = 0; i < c.held; i++) {
				baum_t *t = new baum_t(at, 1, 0, 0);
				t->set_yoff((sint8)(i - 2));
				ASSERT_TRUE(back.add(t));
			}
			ASSERT_TRUE(write_then_read(name, loadsave_t::binary, "0.120.7", [&](loadsave_t &f) { saved.rdwr(&f, at); },
				[&](loadsave_t &f) {
					if(c.kinds != same) {
						clear_nature_registries();
						if(c.kinds == oak_gone_elm_grows) {
							read_nodes({ tree_kind("Pine", arctic_climate_bit, 2), tree_kind("Elm", ALL_CLIMATES, 3) });
						}
						else if(c.kinds == oak_gone_beside_elms) {
							read_nodes({ tree_kind("Elm", arctic_climate_bit, 3), tree_kind("Cactus", 0, 4) });
						}
						else {
							read_nodes({ tree_kind("Pine", arctic_climate_bit, 2), tree_kind("Cactus", 0, 4) });
						}
						baum_t::successfully_loaded();
					}
					f.set_buffered(buffered != 0);
					back.rdwr(&f, at);
					f.set_buffered(false);
				}));
			rows[buffered] = rows_of(back);
			capacity[buffered] = back.get_capacity();
			for(uint8 i = 0; i < back.get_top(); i++) {
				EXPECT_EQ(back.bei(i)->get_pos(), at);
				if(const baum_t *t = dynamic_cast<const baum_t *>(back.bei(i))) {
					EXPECT_NE(t->get_desc(), nullptr);
					EXPECT_TRUE(t->get_flag(obj_t::dirty));
				}
			}
		}
		EXPECT_TRUE(rows[1] == rows[0]);
		EXPECT_EQ(capacity[1], capacity[0]);
		int kept = c.held + (c.cursor ? 1 : 0);
		for(int i = 0; i < c.trees; i++) {
			// The oaks: kind 0 of Oak and Pine, kind 1 of Elm and Oak.
			const bool oak = c.kinds == oak_gone_beside_elms ? i % 3 == 1 : i % 3 != 1;
			kept += (c.kinds == oak_gone_nothing_grows || c.kinds == oak_gone_beside_elms) && oak ? 0 : 1;
		}
		EXPECT_EQ((int)rows[1].size(), kept);
	}
}


// A list's trees read in place take a kind found as the last kind without
// looking it up: that kind must be the one its name gives under the kinds
// loaded now. A list of oaks read while oaks are listed, then the same
// list read once the kinds were loaded anew, without oaks (the index the
// oaks had now another kind's) or with oaks at another index.
TEST_F(BaumOnMap, TreesReadInPlaceTakeTheirKindUnderTheKindsLoadedNow)
{
	temp_dir_t dir;
	test_world_t w(8, 8);
	const koord3d at = w.surface(koord(3, 2))->get_pos();
	struct case_t
	{
		const char *what;
		std::vector<const char *> kinds;   // kinds loaded anew (the first two arctic only)
		int oak_id;                        // -1: the oaks go, nothing else grows here
	};
	const case_t cases[] = {
		{ "oaks gone, their index another kind's", { "Elm", "Pine" }, -1 },
		{ "oaks at another index", { "Apple", "Beech", "Oak" }, 2 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		clear_nature_registries();
		load_kinds();
		ASSERT_EQ(baum_t::tree_list[0], oak());
		objlist_t saved;
		for(int i = 0; i < 6; i++) {
			baum_t *t = new baum_t(at, 0, 30 * i + 5, 0);
			t->set_yoff((sint8)(i - 3));
			ASSERT_TRUE(saved.add(t));
		}
		objlist_t before, after;
		ASSERT_TRUE(write_then_read(dir.file("oaks.sve"), loadsave_t::binary, "0.120.7",
			[&](loadsave_t &f) {
				saved.rdwr(&f, at);
				saved.rdwr(&f, at);
			},
			[&](loadsave_t &f) {
				f.set_buffered(true);
				// Oak the last kind found.
				before.rdwr(&f, at);
				clear_nature_registries();
				std::vector<pak_node_t> nodes;
				for(size_t k = 0; k < c.kinds.size(); k++) {
					nodes.push_back(tree_kind(c.kinds[k], k < 2 ? arctic_climate_bit : temperate_climate_bit, (int)k + 1));
				}
				read_nodes(nodes);
				baum_t::successfully_loaded();
				after.rdwr(&f, at);
				f.set_buffered(false);
			}));
		ASSERT_EQ(before.get_top(), 6);
		ASSERT_EQ(after.get_top(), c.oak_id < 0 ? 0 : 6);
		for(uint8 i = 0; i < after.get_top(); i++) {
			const baum_t *t = dynamic_cast<const baum_t *>(after.bei(i));
			ASSERT_NE(t, nullptr);
			EXPECT_EQ((int)t->get_tree_id(), c.oak_id);
			ASSERT_NE(t->get_desc(), nullptr);
			EXPECT_STREQ(t->get_desc()->get_name(), "Oak");
		}
	}
}


namespace {

// Every tree of the map as trees_of lists them, with its place in the tile.
std::vector<std::tuple<int, int, int, int, int, int>> placed_trees_of(test_world_t &w)
{
	return tree_rows_of<std::tuple<int, int, int, int, int, int>>(w, [](sint16 x, sint16 y, const baum_t &t) {
		return std::tuple<int, int, int, int, int, int>(x, y, t.get_tree_id(), t.get_birth_month(), t.get_xoff(), t.get_yoff());
	});
}

} // namespace


// A tree at its sowing age draws how many trees it wants and makes attempts
// until that many grew or failed, each one saee_baum's: two draws for the
// place within two tiles, then the planting of one tree of its kind (the
// map's edge, water, a climate without the kind, a building, a full tile
// and a label refuse it or let it grow as for any planting). Maps wider
// than tall and taller than wide tell the map's columns from its rows.
TEST_F(BaumOnMap, ASowingTreeMakesTheAttemptsOfSowingOneTreeAtATime)
{
	load_kinds();
	struct row_t
	{
		const char *what;
		koord at;
		sint16 width, height;
	};
	const row_t places[] = {
		{ "in a corner", koord(0, 0), 8, 8 },
		{ "at an edge", koord(3, 0), 8, 8 },
		{ "among water, desert, buildings, a label and a full tile", koord(3, 3), 8, 8 },
		{ "in the open", koord(6, 6), 8, 8 },
		{ "at the far side of a map wider than tall", koord(10, 5), 11, 7 },
		{ "at the far side of a map taller than wide", koord(5, 10), 7, 11 },
		{ "in the far corner of a map wider than tall", koord(10, 6), 11, 7 },
	};
	size_t sown_anywhere = 0, full_tile_trees = 0;
	for(const row_t &r : places) {
		SCOPED_TRACE(r.what);
		for(uint32 seed = 1; seed <= 6; seed++) {
			SCOPED_TRACE(seed);
			// The world as the sower leaves it: its sowing in its check, or its
			// attempts one by one.
			const auto sown = [&](bool by_check) {
				test_world_t w(r.width, r.height);
				for(sint16 x = 0; x < r.width; x++) {
					w.square(koord(x, 1))->set_climate(desert_climate);
				}
				w.set_water(koord(2, 4), 0, -2);
				w.set_water(koord(1, 5), 0, -2);
				w.surface(koord(2, 2))->obj_add(new test_obj_t(obj_t::gebaeude, "house"));
				w.surface(koord(4, 5))->obj_add(new test_obj_t(obj_t::gebaeude, "house"));
				w.surface(koord(4, 4))->obj_add(new test_obj_t(obj_t::label, "sign"));
				grund_t *full = w.surface(koord(5, 3));
				while(full->obj_count() < w.world().get_settings().get_max_no_of_trees_on_square()) {
					full->obj_add(new baum_t(full->get_pos(), oak()));
				}
				full_tile_trees = full->obj_count();
				grund_t *gr = w.surface(r.at);
				baum_t *sower = new baum_t(gr->get_pos(), 0, 512, 0);
				gr->obj_add(sower);
				setkelrand(seed, 0);
				if(by_check) {
					EXPECT_TRUE(sower->check_season(false));
				}
				else {
					const uint32 wanted = kelrand(w.world().get_settings().get_max_no_of_trees_on_square()) + 1;
					uint32 planted = 0, failed = 0;
					while(planted < wanted && failed < wanted) {
						if(sower->saee_baum()) {
							planted++;
						}
						else {
							failed++;
						}
					}
				}
				// The sower itself (four months older after its check) is left out.
				gr->obj_remove(sower);
				delete sower;
				return std::make_pair(placed_trees_of(w), get_random_seed());
			};
			const auto checked = sown(true);
			const auto one_by_one = sown(false);
			EXPECT_EQ(checked.first, one_by_one.first);
			EXPECT_EQ(checked.second, one_by_one.second);
			sown_anywhere += checked.first.size() - full_tile_trees;
		}
	}
	// Not every attempt failed.
	EXPECT_GT(sown_anywhere, 0u);
}
