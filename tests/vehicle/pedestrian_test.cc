#include "vehicle/pedestrian.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/pedestrian_desc.h"
#include "support/log_capture.h"
#include "support/nature_fixture.h"

namespace {

class Pedestrian : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	static pak_node_t kind(const char *name, uint16 chance)
	{
		pak_pedestrian_t spec;
		spec.name = name;
		spec.chance = chance;
		return pak_pedestrian_node(spec);
	}
};

} // namespace


TEST_F(Pedestrian, ListHoldsEveryKindByNameWithItsChance)
{
	read_nodes({ kind("b", 1), kind("C", 2), kind("a", 4), kind("B", 8) });
	read_nodes({ kind("a", 16) });
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object pedestrian::a is overlaid!"), std::string::npos);

	EXPECT_TRUE(pedestrian_t::successfully_loaded());
	// Loading again rebuilds the list instead of adding to it.
	EXPECT_TRUE(pedestrian_t::successfully_loaded());

	std::vector<std::string> names;
	for(const pedestrian_desc_t *desc : pedestrian_t::list) {
		names.push_back(desc->get_name());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "B", "C", "a", "b" }));
	EXPECT_EQ(pedestrian_t::list.get_sum_weight(), 8u + 2 + 16 + 1);
	EXPECT_EQ(pedestrian_t::list.at_weight(10)->get_name(), std::string("a"));
}

TEST_F(Pedestrian, WithoutKindsTheFeatureIsOff)
{
	log_capture_t log;
	EXPECT_TRUE(pedestrian_t::successfully_loaded());
	EXPECT_TRUE(log.contains("No pedestrians found - feature disabled"));
	EXPECT_TRUE(pedestrian_t::list.empty());
}
