#include "vehicle/movingobj.h"

#include <string>

#include <gtest/gtest.h>

#include "descriptor/groundobj_desc.h"
#include "support/log_capture.h"
#include "support/nature_fixture.h"
#include "utils/kelrandom.h"

namespace {

class Movingobj : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	static pak_node_t animal(const char *name, uint16 climates, uint16 chance)
	{
		pak_groundobj_t spec;
		spec.name = name;
		spec.climates = climates;
		spec.chance = chance;
		spec.speed_kmh = 8;
		return pak_groundobj_node(spec);
	}
};

} // namespace


TEST_F(Movingobj, AnimalsAreListedByNameAndDrawnFromTheirClimate)
{
	read_nodes({ animal("Sheep", temperate_climate_bit, 5), animal("Camel", desert_climate_bit, 3),
		animal("Gull", temperate_climate_bit | water_climate_bit, 0) });
	ASSERT_TRUE(movingobj_t::successfully_loaded());

	ASSERT_EQ(movingobj_t::movingobj_typen.get_count(), 3u);
	const char *order[] = { "Camel", "Gull", "Sheep" };
	for(uint16 i = 0; i < 3; i++) {
		EXPECT_STREQ(movingobj_t::movingobj_typen[i]->get_name(), order[i]);
		EXPECT_EQ(movingobj_t::desc_table.get(order[i])->get_index(), i);
	}

	EXPECT_EQ(movingobj_t::random_movingobj_for_climate(arctic_climate), nullptr);
	// The gull's chance is 0: water has nothing to draw from.
	EXPECT_EQ(movingobj_t::random_movingobj_for_climate(water_climate), nullptr);
	EXPECT_EQ(movingobj_t::random_movingobj_for_climate(MAX_CLIMATES), nullptr);
	setkelrand(5, 0);
	for(int i = 0; i < 20; i++) {
		EXPECT_STREQ(movingobj_t::random_movingobj_for_climate(desert_climate)->get_name(), "Camel");
		const char *t = movingobj_t::random_movingobj_for_climate(temperate_climate)->get_name();
		EXPECT_TRUE(std::string(t) == "Sheep" || std::string(t) == "Gull") << t;
	}

	read_nodes({ animal("Sheep", temperate_climate_bit, 9) });
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object movingobj::Sheep is overlaid!"), std::string::npos);
}

TEST_F(Movingobj, WithoutAnimalsOneEmptyEntry)
{
	log_capture_t log;
	ASSERT_TRUE(movingobj_t::successfully_loaded());
	EXPECT_TRUE(log.contains("No movingobj found - feature disabled"));
	ASSERT_EQ(movingobj_t::movingobj_typen.get_count(), 1u);
	EXPECT_EQ(movingobj_t::movingobj_typen[0], nullptr);
	EXPECT_EQ(movingobj_t::random_movingobj_for_climate(temperate_climate), nullptr);
}
