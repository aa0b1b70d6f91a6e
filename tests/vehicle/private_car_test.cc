#include "vehicle/private_car.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/citycar_desc.h"
#include "kelworld.h"
#include "support/log_capture.h"
#include "support/nature_fixture.h"

namespace {

class PrivateCar : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	static pak_node_t car(const char *name, uint16 chance, uint16 kmh, uint16 intro, uint16 retire)
	{
		pak_citycar_t spec;
		spec.name = name;
		spec.chance = chance;
		spec.speed_word = (uint16)(kmh * 16);
		spec.intro_month = intro;
		spec.retire_month = retire;
		return pak_citycar_node(spec);
	}

	static std::vector<std::string> timeline_names()
	{
		std::vector<std::string> names;
		for(const citycar_desc_t *desc : private_car_t::liste_timeline) {
			names.push_back(desc->get_name());
		}
		return names;
	}
};

} // namespace


TEST_F(PrivateCar, KindOfTheSameNameReplacesTheEarlierOneAndIsReportedOverlaid)
{
	log_capture_t log;
	read_nodes({ car("Car", 10, 50, pak_month(1900, 1), pak_month(2100, 1)) });
	read_nodes({ car("Car", 20, 60, pak_month(1900, 1), pak_month(2100, 1)) });

	ASSERT_EQ(private_car_t::desc_table.get_count(), 1u);
	EXPECT_EQ(private_car_t::desc_table.get("Car")->get_chance(), 20);
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object citycar::Car is overlaid!"), std::string::npos);
}

TEST_F(PrivateCar, WithoutKindsTheFeatureIsOffButLoadingSucceeds)
{
	log_capture_t log;
	EXPECT_TRUE(private_car_t::successfully_loaded());
	EXPECT_TRUE(log.contains("No citycars found - feature disabled"));

	karte_t world;
	private_car_t::build_timeline_list(&world);
	EXPECT_TRUE(private_car_t::list_empty());
}

TEST_F(PrivateCar, TimelineListHoldsTheKindsOfTheMonthOrderedByDateSpeedAndName)
{
	const uint16 y1900 = pak_month(1900, 1);
	read_nodes({
		car("Late", 1, 50, pak_month(1951, 1), pak_month(2100, 1)),
		car("Slow", 2, 30, y1900, pak_month(2100, 1)),
		car("Fast", 4, 90, y1900, pak_month(2100, 1)),
		car("Bravo", 8, 50, y1900, pak_month(2100, 1)),
		car("Alpha", 16, 50, y1900, pak_month(2100, 1)),
		car("Gone", 32, 50, pak_month(1899, 1), pak_month(1930, 1)),
		car("Early", 64, 120, pak_month(1890, 1), pak_month(1930, 2)),
	});
	ASSERT_EQ(private_car_t::desc_table.get_count(), 7u);

	karte_t world;
	ASSERT_EQ(world.get_current_month(), 1930u * 12);

	world.get_settings().set_use_timeline(0);
	private_car_t::build_timeline_list(&world);
	EXPECT_EQ(timeline_names(), (std::vector<std::string>{ "Early", "Gone", "Slow", "Alpha", "Bravo", "Fast", "Late" }));
	EXPECT_EQ(private_car_t::liste_timeline.get_sum_weight(), 127u);

	// In January 1930 "Gone" is retired and "Late" not yet introduced; the
	// list is rebuilt, not extended.
	world.get_settings().set_use_timeline(1);
	private_car_t::build_timeline_list(&world);
	EXPECT_EQ(timeline_names(), (std::vector<std::string>{ "Early", "Slow", "Alpha", "Bravo", "Fast" }));
	EXPECT_EQ(private_car_t::liste_timeline.get_sum_weight(), 64u + 2 + 16 + 8 + 4);
	EXPECT_FALSE(private_car_t::list_empty());
	// Each kind is drawn by its own chance.
	EXPECT_EQ(private_car_t::liste_timeline.at_weight(0)->get_name(), std::string("Early"));
	EXPECT_EQ(private_car_t::liste_timeline.at_weight(64)->get_name(), std::string("Slow"));
	EXPECT_EQ(private_car_t::liste_timeline.at_weight(66)->get_name(), std::string("Alpha"));
}
