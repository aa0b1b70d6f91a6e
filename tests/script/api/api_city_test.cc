// The script classes city_list_x and city_x on a small world of the demo
// pakset with two cities: "Alderby" at (3, 4) and "Brookham" at (12, 10).

#include "script_api_fixture.h"
#include "script/api/api.h"
#include "script/api/api_city.h"
#include "script/api_function.h"
#include "script/script.h"

#include "kelcity.h"
#include "kelsys.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/demo_bus_line.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace script_api;

// gtest builds a new fixture object for each test, so a test may rename or remove a city without
// changing what the next test finds.
class CityScriptTest : public demo_script_api_test_t {
protected:
	CityScriptTest() : demo_script_api_test_t("cities", 16, 16) {}

	void SetUp() override
	{
		// A fatal failure inside the base SetUp only leaves that function. The wrapper makes this
		// one return too, instead of adding cities to a world that was not set up.
		ASSERT_NO_FATAL_FAILURE(demo_script_api_test_t::SetUp());
		first = add_city(koord(3, 4), "Alderby");
		second = add_city(koord(12, 10), "Brookham");
		for(int row = 0; row < stadt_t::MAX_CITY_HISTORY_ROWS; row++) {
			for(int col = 0; col < stadt_t::MAX_CITY_HISTORY; col++) {
				// Each cell gets its own number, so a mixed-up row or column shows in the output:
				// row 2, column 3 holds 1203 for the month and -1203 for the year. The sign tells
				// the two tables apart.
				first->set_month_value(row, (stadt_t::city_history_t)col, 1000 + 100 * row + col);
				first->set_year_value(row, (stadt_t::city_history_t)col, -(1000 + 100 * row + col));
			}
		}
	}

	// The caller gets a plain pointer that nothing clears. A test that removes the city from the
	// world has to stop using it.
	stadt_t *add_city(koord pos, const char *name)
	{
		stadt_t *city = new stadt_t(world().get_public_player(), pos, 0);
		city->set_name(name);
		world().add_city(city);
		return city;
	}

	void start_instance(bool scenario = true)
	{
		start_script(scenario);
	}

	stadt_t *first = nullptr;
	stadt_t *second = nullptr;
};

TEST_F(CityScriptTest, EveryCityMethodOnTheTestMap)
{
	start_instance();
	expect_golden("cities", run_file("cities"));
}

TEST_F(CityScriptTest, EveryMethodRefusesWrongArguments)
{
	start_instance();
	expect_golden("arguments", run_file("arguments"));
}

TEST_F(CityScriptTest, CommandsCarryTheirToolsAndTexts)
{
	// 34 % 16 is 2, so the city stands at (12, 2) and the growth command must read "g12,2,1".
	stadt_t *at = add_city(koord(12, 34 % 16), "Cliffton");
	const std::string y = std::to_string(34 % 16);
	struct {
		const char *what;
		call_tool_base_t call;
		uint16 id;
		std::string param;
	} cases[] = {
		{"growth on", city_set_citygrowth(at, true), SIMPLE_TOOL | TOOL_CHANGE_CITY, "g12," + y + ",1"},
		{"growth off", city_set_citygrowth(at, false), SIMPLE_TOOL | TOOL_CHANGE_CITY, "g12," + y + ",0"},
		{"rename second", city_set_name(second, "New"), SIMPLE_TOOL | TOOL_RENAME, "t1,New"},
		{"size", city_change_size(first, -1000000), GENERAL_TOOL | TOOL_CHANGE_CITY_SIZE, "-1000000"},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(c.call.id, c.id) << c.what;
		// c_str() may give null, and a std::string must not be built from a null pointer.
		const char *param = c.call.default_param.c_str();
		EXPECT_EQ(std::string(param ? param : ""), c.param) << c.what;
		EXPECT_EQ(c.call.error, nullptr) << c.what;
	}
	EXPECT_EQ(city_set_name(first, "x").player, world().get_public_player());
	EXPECT_EQ(city_set_citygrowth(first, true).player, world().get_public_player());
	// Unlike renaming, the size tool works on a map position, so the call carries the ground under
	// the city as its start and no end.
	const call_tool_work size = city_change_size(first, 5);
	EXPECT_EQ(size.player, world().get_public_player());
	EXPECT_EQ(size.start, demo->w.surface(koord(3, 4))->get_pos());
	EXPECT_EQ(size.end, koord3d::invalid);
	EXPECT_FALSE(size.twoclick);
	// Without a name there is nothing to run, which the call shows by tool number 0.
	EXPECT_EQ(city_set_name(first, nullptr).id, 0);
}

TEST_F(CityScriptTest, TheCommandsChangeTheCityAsThePublicService)
{
	start_instance();
	EXPECT_EQ(eval("city_x(3, 4).set_name(\"Ashford\")"), "true");
	EXPECT_STREQ(first->get_name(), "Ashford");
	EXPECT_EQ(eval("city_x(12, 10).set_citygrowth_enabled(false)"), "true");
	EXPECT_FALSE(second->get_citygrowth());
	EXPECT_TRUE(first->get_citygrowth());
	EXPECT_EQ(eval("city_x(12, 10).set_citygrowth_enabled(1)"), "true");
	EXPECT_TRUE(second->get_citygrowth());
	// Shrinking by far more than the population stops at one citizen; the city does not vanish.
	EXPECT_EQ(eval("city_x(3, 4).change_size(-1000000)"), "null");
	EXPECT_EQ(first->get_citizens(), 1);
}

TEST_F(CityScriptTest, AnotherCompanysScriptCannotRenameACity)
{
	ASSERT_EQ(world().init_new_player(4, 1), nullptr);
	start_instance(false);
	// The result is left unchecked on purpose: only the unchanged name below counts.
	eval("city_x(3, 4).set_name(\"Mine\")");
	EXPECT_STREQ(first->get_name(), "Alderby");
}

TEST_F(CityScriptTest, ARemovedCityIsAnsweredByTheNearestOneUntilNoneIsLeft)
{
	start_instance();
	ASSERT_EQ(eval("city_x(3, 4).get_name()"), "\"Alderby\"");
	ASSERT_TRUE(world().remove_city(first));
	first = nullptr;
	// The script object looks its city up by position at each call, so (3, 4) now finds the city
	// at (12, 10).
	EXPECT_EQ(eval("city_x(3, 4).get_name()"), "\"Brookham\"");
	ASSERT_TRUE(world().remove_city(second));
	second = nullptr;
	EXPECT_EQ(eval("city_x(3, 4).is_valid()"), "false");
	// With no city left, is_valid still answers, while the getters raise a script error, which
	// eval marks with a leading "! ".
	EXPECT_EQ(eval("city_x(3, 4).get_name()").substr(0, 2), "! ");
	EXPECT_EQ(eval("city_x(3, 4).get_citizens()").substr(0, 2), "! ");
	EXPECT_EQ(eval("city_list_x()[0]"), "null");
}

TEST_F(CityScriptTest, APositionKeepsItsScriptCoordinatesAcrossARotation)
{
	start_instance();
	for(uint8 rotation = 0; rotation < 4; rotation++) {
		coordinate_transform_t::set_rotation(rotation);
		// k is a copy because koord_w2sq rewrites its argument in place.
		koord k = first->get_pos();
		coordinate_transform_t::koord_w2sq(k);
		const std::string pos = std::to_string(k.x) + ", " + std::to_string(k.y);
		EXPECT_EQ(eval("city_list_x()[0].get_pos()"), "(" + pos + ")") << (int)rotation;
		EXPECT_EQ(eval("city_x(" + pos + ").get_name()"), "\"Alderby\"") << (int)rotation;
	}
	// The rotation is static and would outlive this test. The loop uses only EXPECT checks, so
	// this line is reached even after a mismatch.
	coordinate_transform_t::set_rotation(0);
}

} // namespace
