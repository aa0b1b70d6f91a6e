/*
 * Writes small factory paks into a temporary directory, loads them and checks which descriptions
 * the factory builder accepts and which it offers as producers, random consumers or turnable
 * supply trees. The registries are static, so the fixture empties them and seeds the random
 * generator before a test loads its nodes; after that factories and goods are looked up by name.
 * Goods names link the factories: a supplier slot for Coal makes each factory with a product slot
 * for Coal a possible supplier.
 */
#include "bauer/fabrikbauer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "support/factory_paks.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "utils/kelrandom.h"

namespace {

class FactoryBuilder : public ::testing::Test
{
protected:
	temp_dir_t dir;

	// Without the reset, a Pit or Colliery of the previous test would still be registered and turn
	// up in the lists. The fixed seed makes random picks repeat from run to run.
	void SetUp() override
	{
		reset_factory_registries();
		setkelrand(7, 0xFFFFFFFF);
	}
};

// The chance comes back as the distribution weight of the loaded description; the other fields
// keep their defaults.
pak_factory_t with_chance(uint16 chance)
{
	pak_factory_t f;
	f.chance = chance;
	return f;
}

// Keeps the order of the list, so a comparison with the result checks sorting as well as
// membership.
std::vector<std::string> names(const weighted_vector_tpl<const factory_desc_t *> &list)
{
	std::vector<std::string> out;
	for(const factory_desc_t *desc : list) {
		out.push_back(desc->get_name());
	}
	return out;
}

} // namespace


TEST_F(FactoryBuilder, ProducersAreTheFactoriesThatMayBeBuiltOrderedByName)
{
	log_capture_t log;
	// Only Pit and Colliery qualify: Closed has a chance of 0, Mine makes other goods and Works
	// merely consumes coal.
	load_factory_pak(dir, {
		factory_pak_node("Pit", with_chance(10), {}, { pak_factory_product_node("Coal", 10) }),
		factory_pak_node("Colliery", with_chance(30), {}, { pak_factory_product_node("Coal", 10), pak_factory_product_node("Coal", 5) }),
		factory_pak_node("Closed", with_chance(0), {}, { pak_factory_product_node("Coal", 10) }),
		factory_pak_node("Mine", with_chance(10), {}, { pak_factory_product_node("Ore", 10) }),
		factory_pak_node("Works", with_chance(10), { pak_factory_supplier_node("Coal", 1, 1, 1) }, {}),
	});
	const goods_desc_t *coal = goods_manager_t::get_info("Coal");
	weighted_vector_tpl<const factory_desc_t *> list;
	factory_builder_t::find_producer(list, coal, 0);
	EXPECT_EQ(names(list), (std::vector<std::string>{ "Colliery", "Pit" }));
	// 30 for Colliery plus 10 for Pit. The second coal slot of Colliery must not add its weight
	// again, which would give 70.
	EXPECT_EQ(list.get_sum_weight(), 40u);
	// A factory with two slots of the goods is listed once but counted twice.
	EXPECT_EQ(factory_builder_t::count_producers(coal, 0), 3);
	EXPECT_TRUE(log.contains("2 producer for good 'Coal' found."));

	// The list still holds the two coal producers here, so the empty result also shows that
	// find_producer clears what it is given.
	factory_builder_t::find_producer(list, goods_manager_t::get_info("Steel"), 0);
	EXPECT_TRUE(list.empty());
	EXPECT_TRUE(log.contains("no producer for good 'Steel' was found."));
	EXPECT_EQ(factory_builder_t::count_producers(nullptr, 0), 0);
}

TEST_F(FactoryBuilder, TimelineAndClimatesLimitTheChoice)
{
	pak_building_t old_building;
	old_building.name = "OldPlant";
	old_building.type = 4;
	// Dates count months as year * 12: the plant retires at 23400, so 1940 * 12 = 23280 is before
	// that and 1960 * 12 = 23520 after it.
	old_building.retire_date = 1950 * 12;
	old_building.climates = desert_climate_bit;
	// Dates and climates belong to the building, so this factory is put together around a building
	// of its own.
	pak_node_t old_plant = pak_factory_node(pak_factory_t(), pak_uniform_building_node(old_building, one_pixel_image()),
		pak_factory_smoke_node(0, 0, 0, 0, ""), { pak_factory_supplier_node("Coal", 1, 1, 1) }, {});
	load_factory_pak(dir, {
		std::move(old_plant),
		factory_pak_node("Coal Power Plant", pak_factory_t(), { pak_factory_supplier_node("Coal", 1, 1, 1) }, {}),
		factory_pak_node("Pit", pak_factory_t(), {}, { pak_factory_product_node("Coal", 10) }),
	});

	EXPECT_STREQ(factory_builder_t::get_random_consumer(false, desert_climate_bit, 1940 * 12)->get_name(), "OldPlant");
	EXPECT_EQ(factory_builder_t::get_random_consumer(false, desert_climate_bit, 1960 * 12), nullptr);
	// Two filters leave nothing here: OldPlant allows only the desert, and the power plant, which
	// does fit the climate, is held back by the false in the first argument.
	EXPECT_EQ(factory_builder_t::get_random_consumer(false, temperate_climate_bit, 0), nullptr);
	EXPECT_STREQ(factory_builder_t::get_random_consumer(true, temperate_climate_bit, 0)->get_name(), "Coal Power Plant");

	weighted_vector_tpl<const factory_desc_t *> list;
	factory_builder_t::find_producer(list, goods_manager_t::get_info("Coal"), 1940 * 12);
	EXPECT_EQ(names(list), (std::vector<std::string>{ "Pit" }));
}

TEST_F(FactoryBuilder, TreeRotatesOnlyWhenEveryPossibleSupplierRotates)
{
	load_factory_pak(dir, {
		factory_pak_node("Works", pak_factory_t(), { pak_factory_supplier_node("Ore", 1, 1, 1) }, {}),
		factory_pak_node("Mine", pak_factory_t(), { pak_factory_supplier_node("Coal", 1, 1, 1) }, { pak_factory_product_node("Ore", 10) }),
		// A 2 x 1 building with one layout cannot be turned.
		factory_pak_node("Pit", pak_factory_t(), {}, { pak_factory_product_node("Coal", 10) }, std::nullopt, 2, 1),
		factory_pak_node("Smelter", pak_factory_t(), { pak_factory_supplier_node("Steel", 1, 1, 1) }, {}),
		// Two factories supplying each other.
		factory_pak_node("Forge", pak_factory_t(), { pak_factory_supplier_node("Coal", 1, 1, 1) },
			{ pak_factory_product_node("Steel", 10) }, std::nullopt, 2, 1, 2),
	});
	// Checked from the end of the chain upwards: Pit fails by itself, Mine through its coal from
	// Pit, and Works through Mine, two steps away from the cause.
	EXPECT_FALSE(factory_builder_t::can_factory_tree_rotate(factory_builder_t::get_desc("Pit")));
	EXPECT_FALSE(factory_builder_t::can_factory_tree_rotate(factory_builder_t::get_desc("Mine")));
	EXPECT_FALSE(factory_builder_t::can_factory_tree_rotate(factory_builder_t::get_desc("Works")));
	// Forge has two layouts for its 2 x 1 building and could turn alone; its coal from Pit is what
	// stops it.
	EXPECT_FALSE(factory_builder_t::can_factory_tree_rotate(factory_builder_t::get_desc("Forge")));
	EXPECT_FALSE(factory_builder_t::can_factory_tree_rotate(nullptr));
}

TEST_F(FactoryBuilder, SupplyCirclesDoNotRecurseForever)
{
	load_factory_pak(dir, {
		factory_pak_node("CokeOven", pak_factory_t(), { pak_factory_supplier_node("Steel", 1, 1, 1) }, { pak_factory_product_node("Coal", 10) }),
		factory_pak_node("SteelMill", pak_factory_t(), { pak_factory_supplier_node("Coal", 1, 1, 1) }, { pak_factory_product_node("Steel", 10) }),
		factory_pak_node("Market", pak_factory_t(), { pak_factory_supplier_node("Steel", 1, 1, 1) }, {}),
	});
	// Market leads into the circle of CokeOven and SteelMill, while the next call starts inside
	// it. A factory met again has to end that branch without counting as unable to turn. A broken
	// guard shows up as endless recursion, not as a failed comparison.
	EXPECT_TRUE(factory_builder_t::can_factory_tree_rotate(factory_builder_t::get_desc("Market")));
	EXPECT_TRUE(factory_builder_t::can_factory_tree_rotate(factory_builder_t::get_desc("CokeOven")));
}

TEST_F(FactoryBuilder, LaterFactoryOfTheSameNameReplacesTheEarlier)
{
	log_capture_t log;
	load_factory_pak(dir, {
		factory_pak_node("Pit", with_chance(10), {}, { pak_factory_product_node("Coal", 10) }),
		factory_pak_node("Pit", with_chance(20), {}, { pak_factory_product_node("Ore", 10) }),
	});
	const factory_desc_t *desc = factory_builder_t::get_desc("Pit");
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(desc->get_distribution_weight(), 20);
	// Factory and building are replaced as a pair, so the surviving factory must point to the
	// building now registered under its name.
	EXPECT_EQ(desc->get_building(), hausbauer_t::get_desc("Pit"));
	EXPECT_EQ(factory_builder_t::desc_table.get_count(), 1u);
	// Overlaid objects are collected in a text of their own, apart from the log lines.
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object factory::Pit is overlaid!"), std::string::npos);
}

// Production divides by the productivity and by every slot's factor; a
// factory with one of them 0 is refused when it registers.
TEST_F(FactoryBuilder, FactoriesWithAZeroProductivityOrSlotFactorAreRefused)
{
	pak_factory_t idle;
	idle.productivity = 0;
	pak_factory_t idle_per_tile;
	// Not 0 as a number, yet refused for the same reason as a plain 0, so the check has to leave
	// the top bit out.
	idle_per_tile.productivity = 0x8000;
	log_capture_t log;
	// Works ends both its slots with a factor of 1, the smallest that still registers; NoUse and
	// NoYield have 0 in that place.
	load_factory_pak(dir, {
		factory_pak_node("Works", pak_factory_t(), { pak_factory_supplier_node("Ore", 10, 0, 1) }, { pak_factory_product_node("Steel", 10, 1) }),
		factory_pak_node("Idle", idle, {}, { pak_factory_product_node("Coal", 10) }),
		factory_pak_node("IdlePerTile", idle_per_tile, {}, { pak_factory_product_node("Coal", 10) }),
		factory_pak_node("NoUse", pak_factory_t(), { pak_factory_supplier_node("Ore", 10, 0, 0) }, { pak_factory_product_node("Steel", 10) }),
		factory_pak_node("NoYield", pak_factory_t(), {}, { pak_factory_product_node("Coal", 10, 0) }),
	});
	// A null reason marks a factory that must register; otherwise the text is the part of the log
	// message that names the zero value.
	const struct { const char *name; const char *reason; } cases[] = {
		{ "Works", nullptr },
		{ "Idle", "productivity" },
		{ "IdlePerTile", "productivity" },
		{ "NoUse", "consumption factor" },
		{ "NoYield", "production factor" },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(factory_builder_t::get_desc(c.name) != nullptr, c.reason == nullptr) << c.name;
		if(c.reason) {
			EXPECT_TRUE(log.contains(std::string("factory ") + c.name + " with a " + c.reason + " of 0 ignored")) << c.name;
		}
	}
}
