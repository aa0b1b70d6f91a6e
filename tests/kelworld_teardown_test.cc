// The teardown before a load gives every tree back to the node pool once,
// and in the order the next world's squares take them in turn.

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "boden/grund.h"
#include "dataobj/environment.h"
#include "kelmap_rebuild.h"
#include "kelplan.h"
#include "kelseason.h"
#include "kelworld.h"
#include "obj/baum.h"
#include "obj/zeiger.h"
#include "support/map_objects.h"
#include "support/nature_fixture.h"
#include "support/test_world.h"
#include "utils/freelist.h"
#include "utils/kelrandom.h"

namespace {

// An object drawn before the trees (a label's priority), counting its
// destructors.
class counted_label_t : public test_obj_t
{
public:
	explicit counted_label_t(koord3d pos) : test_obj_t(obj_t::label, "label") { set_pos(pos); made++; }
	~counted_label_t() override { deleted++; }
	static inline size_t made = 0;
	static inline size_t deleted = 0;
};


class WorldTeardown : public ::testing::Test
{
protected:
	void SetUp() override
	{
		clear_nature_registries();
		saved_step = env_t::pak_tile_height_step;
		env_t::pak_tile_height_step = 16;
		setkelrand(1234, 0);
		read_nodes({ five_season_tree_kind("Oak", temperate_climate_bit, 1, 2000) });
		baum_t::successfully_loaded();
	}
	void TearDown() override
	{
		env_t::pak_tile_height_step = saved_step;
		clear_nature_registries();
	}

	sint16 saved_step = 16;
};


// The squares hold no trees, a tree alone, three trees, two trees and a
// marker, a marker alone, a label before two trees (the trees at the list's
// end, another object before them), a label alone, or a label, a tree and a
// marker, the trees taken from a class whose free nodes lie in address
// order, or shuffled as a world played a while leaves them (enough of them
// for the pool to mark its returns during the teardown). Afterwards each
// tree's node comes out again once, and within a slab in address order, and
// every other object was deleted once.
TEST_F(WorldTeardown, EveryTreeGoesBackOnceAndTheNextWorldTakesThemInAddressOrder)
{
	constexpr size_t TREE = sizeof(baum_t);
	const struct { const char *name; bool shuffled; } cases[] = {
		{ "free nodes in address order", false },
		{ "free nodes shuffled", true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		test_world_t w(96, 96);
		std::vector<void *> spare;
		for(int i = 0; i < 40000; i++) {
			spare.push_back(freelist_t::gimme_node(TREE));
		}
		std::sort(spare.begin(), spare.end(), [](void *a, void *b) { return (uintptr_t)a > (uintptr_t)b; });
		if(c.shuffled) {
			std::shuffle(spare.begin(), spare.end(), std::mt19937(9));
		}
		for(void *p : spare) {
			freelist_t::putback_node(TREE, p);
		}

		std::vector<const void *> trees;
		for(sint16 y = 0; y < 96; y++) {
			for(sint16 x = 0; x < 96; x++) {
				grund_t *gr = w.surface(koord(x, y));
				const int kind = (x + 3 * y) % 8;
				const int n = kind == 1 || kind == 7 ? 1 : kind == 2 ? 3 : kind == 3 || kind == 5 ? 2 : 0;
				if(kind >= 5) {
					ASSERT_TRUE(gr->obj_add(new counted_label_t(gr->get_pos())));
				}
				for(int i = 0; i < n; i++) {
					baum_t *t = new baum_t(gr->get_pos(), baum_t::find_tree("Oak"));
					ASSERT_TRUE(gr->obj_add(t));
					trees.push_back(t);
				}
				if(kind == 3 || kind == 4 || kind == 7) {
					ASSERT_TRUE(gr->obj_add(new zeiger_t(gr->get_pos(), nullptr)));
				}
			}
		}

		ASSERT_GT(counted_label_t::made, counted_label_t::deleted);

		// As a load tears the world down.
		season_squares_t::the_table().prepare(&w.world(), 0, 0, 0);
		map_rebuild_t::tearing_down = map_rebuild_t::season_table_empty = true;
		w.world().destroy();
		map_rebuild_t::tearing_down = map_rebuild_t::season_table_empty = false;
		EXPECT_EQ(counted_label_t::deleted, counted_label_t::made) << "labels not deleted";

		std::set<const void *> missing(trees.begin(), trees.end());
		ASSERT_EQ(missing.size(), trees.size());
		std::vector<void *> taken;
		std::vector<uintptr_t> came;
		while(!missing.empty() && taken.size() < spare.size() + trees.size()) {
			void *p = freelist_t::gimme_node(TREE);
			taken.push_back(p);
			if(missing.erase(p)) {
				came.push_back((uintptr_t)p);
			}
		}
		EXPECT_EQ(missing.size(), 0u) << "trees not given back";
		std::vector<void *> distinct = taken;
		std::sort(distinct.begin(), distinct.end());
		EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "a node handed out twice";
		size_t down = 0;
		for(size_t i = 1; i < came.size(); i++) {
			down += (came[i] >> 21) == (came[i - 1] >> 21) && came[i] < came[i - 1];
		}
		EXPECT_EQ(down, 0u) << "trees out of address order within a slab";
		for(void *p : taken) {
			freelist_t::putback_node(TREE, p);
		}
	}
}

} // namespace
