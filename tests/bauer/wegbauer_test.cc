#include "bauer/wegbauer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/way_desc_double.h"
#include "utils/log.h"

TEST(WayBuilderRegistry, LookupByNameAndMonth)
{
	static way_desc_double_t road("wegbauer-test-road", 1930 * 12, 1960 * 12);
	ASSERT_TRUE(way_builder_t::register_desc(&road));

	EXPECT_EQ(way_builder_t::get_desc("wegbauer-test-road"), &road);
	EXPECT_EQ(way_builder_t::get_desc("wegbauer-test-no-road"), nullptr);
	EXPECT_EQ(way_builder_t::get_desc(nullptr), nullptr);

	const struct { uint16 month; bool found; } cases[] = {
		{ 0, true },
		{ 1930 * 12 - 1, false },
		{ 1930 * 12, true },
		{ 1960 * 12 - 1, true },
		{ 1960 * 12, false },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(way_builder_t::get_desc("wegbauer-test-road", c.month) != nullptr, c.found) << c.month;
	}
}

TEST(WayBuilderRegistry, ALaterTypeOfTheSameNameReplacesTheEarlier)
{
	static way_desc_double_t first("wegbauer-test-twice", 1900 * 12, 2000 * 12);
	static way_desc_double_t second("wegbauer-test-twice", 1950 * 12, 2000 * 12);
	dbg->clear_doubled_text();
	way_builder_t::register_desc(&first);
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "");
	way_builder_t::register_desc(&second);
	EXPECT_EQ(way_builder_t::get_desc("wegbauer-test-twice"), &second);
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "Object way::wegbauer-test-twice is overlaid!<br>");
	dbg->clear_doubled_text();
}
