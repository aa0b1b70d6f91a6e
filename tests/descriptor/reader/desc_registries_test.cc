/*
 * Loads a small pakset, resets all descriptor registries and checks that nothing of it is left,
 * then loads it once more. The second load is the stricter check: an object left in a registry
 * that the list of expectations does not name could still be reported as doubled. The log object
 * keeps its text of doubled objects across tests, so that is cleared as well.
 */
#include "descriptor/reader/desc_registries.h"

#include <string>

#include <gtest/gtest.h>

#include "bauer/goods_manager.h"
#include "bauer/wegbauer.h"
#include "descriptor/ground_desc.h"
#include "kelskin.h"
#include "network/pakset_info.h"
#include "obj/baum.h"
#include "obj/groundobj.h"
#include "support/nature_fixture.h"
#include "support/required_objects.h"
#include "utils/log.h"
#include "vehicle/movingobj.h"
#include "vehicle/pedestrian.h"
#include "vehicle/private_car.h"

namespace {

// Only the log text is cleaned up here; the objects of the last load stay registered after the
// test.
class DescRegistries : public ::testing::Test
{
protected:
	void TearDown() override
	{
		dbg->clear_doubled_text();
	}

	// The required objects and one kind of every scenery registry.
	static void load_a_pakset()
	{
		load_required_objects();
		pak_citycar_t car;
		car.name = "Car";
		pak_pedestrian_t walker;
		walker.name = "Walker";
		pak_tree_t tree;
		tree.name = "Oak";
		pak_groundobj_t rock;
		rock.name = "Rock";
		pak_groundobj_t deer;
		deer.name = "Deer";
		// A ground object with a speed is registered in movingobj_t instead, so the two nodes of
		// one type serve two registries.
		deer.speed_kmh = 5;
		read_nodes({ pak_citycar_node(car), pak_pedestrian_node(walker), pak_tree_node(tree), pak_groundobj_node(rock),
			pak_groundobj_node(deer) });
	}
};


TEST_F(DescRegistries, ResetLeavesEveryRegistryAsInAFreshProgram)
{
	load_a_pakset();
	// Shows that the load filled the registries, as the checks for emptiness below would otherwise
	// pass without any reset.
	ASSERT_FALSE(goods_manager_t::desc_table.empty());
	ASSERT_NE(private_car_t::desc_table.get("Car"), nullptr);
	ASSERT_NE(movingobj_t::desc_table.get("Deer"), nullptr);
	ASSERT_FALSE(pakset_info_t::info.empty());

	reset_all_desc_registries();
	EXPECT_TRUE(goods_manager_t::desc_table.empty());
	// Besides the tables, single pointers into them must be cleared, or they would still point at
	// descriptors of the old pakset.
	EXPECT_EQ(goods_manager_t::load_passengers, nullptr);
	EXPECT_EQ(way_builder_t::weg_search(road_wt, 1000, 0, type_all), nullptr);
	EXPECT_EQ(ground_desc_t::outside, nullptr);
	EXPECT_EQ(skinverwaltung_t::biglogosymbol, nullptr);
	EXPECT_TRUE(private_car_t::desc_table.empty());
	EXPECT_TRUE(pedestrian_t::desc_table.empty());
	EXPECT_TRUE(baum_t::desc_table.empty());
	EXPECT_TRUE(groundobj_t::desc_table.empty());
	EXPECT_TRUE(movingobj_t::desc_table.empty());
	EXPECT_TRUE(pakset_info_t::info.empty());

	// Loading the same pakset again meets nothing of the first: nothing is
	// reported as overlaid.
	dbg->clear_doubled_text();
	// The same function is used for both loads, so every name comes up a second time.
	load_a_pakset();
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "");
	EXPECT_NE(private_car_t::desc_table.get("Car"), nullptr);
}

} // namespace
