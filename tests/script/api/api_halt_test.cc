// The script classes halt_list_x and halt_x on a small world of the demo
// pakset: the road of company 0 along row 3 from a depot at x = 1 to x = 6,
// bus stops A at (3, 3) and B at (5, 3) served by line A with one bus, a
// removed stop, and passengers waiting at A.

#include "script_api_fixture.h"
#include "script/api/api.h"
#include "script/api/api_halt.h"
#include "script/script.h"

#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "kelhalt.h"
#include "kelsys.h"
#include "kelware.h"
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

// Each test gets its own world. A test first changes that world from C++, then calls
// start_instance(), and from there compares what the script reports, or what it did, with the
// native objects.
class HaltScriptTest : public demo_script_api_test_t {
protected:
	HaltScriptTest() : demo_script_api_test_t("halts", 8, 8) {}

	void SetUp() override
	{
		// A fatal assertion inside a called function returns from that function alone, so the
		// wrapper is needed to stop here. Without it the lines below could use handles that were
		// never set.
		ASSERT_NO_FATAL_FAILURE(demo_script_api_test_t::SetUp());
		ASSERT_NO_FATAL_FAILURE(start_script_company_and_bus_line());
		// Creating a stop and destroying it again yields an id that once named a stop. The id has
		// to be read before destroy(), while the handle still refers to the stop.
		halthandle_t gone = haltestelle_t::create(koord(6, 6), company(0));
		gone_id = gone.get_id();
		haltestelle_t::destroy(gone);

		// Two packets for the same destination, routed to different
		// targets, both travelling via B next.
		for(uint32 amount : {7u, 5u}) {
			ware_t w(goods_manager_t::passengers);
			w.set_menge(amount);
			w.set_zielpos(koord(6, 3));
			// The packet of 7 is bound for B itself, while the packet of 5 carries an unbound
			// target. Both keep the same destination tile and the same next stop, so they differ
			// in amount and target alone.
			w.set_ziel(amount == 7 ? halt_b : halthandle_t());
			w.set_zwischenziel(halt_b);
			halt_a->add_ware_to_halt(w);
		}
	}

	// Puts the ids into the script as plain numbers, for example "halt_a <- 1", so scripts build
	// their own halt_x from them. The text is assembled at the call, so the handles must be set up
	// by then.
	void start_instance(bool scenario = true)
	{
		start_script(scenario, "halt_a <- " + std::to_string(halt_a.get_id()) + "; halt_b <- " + std::to_string(halt_b.get_id()) +
			"; halt_gone <- " + std::to_string(gone_id) + "; line_a <- " + std::to_string(line_a.get_id()));
	}

	uint16 gone_id = 0;
};

TEST_F(HaltScriptTest, EveryHaltMethodOnTheTestMap)
{
	halt_a->book(3, haltestelle_t::HALT_ARRIVED);
	halt_a->book(-2, haltestelle_t::HALT_WALKED);
	start_instance();
	expect_golden("halts", run_file("halts"));
	// No C++ code here gives the stop this name. It has to come from the script that just ran,
	// which shows that a command from the script reached the world.
	EXPECT_STREQ(halt_a->get_name(), "Central");
}

TEST_F(HaltScriptTest, StatisticsHaveTwelveMonthsAndMoveOnAtAMonthChange)
{
	halt_a->book(4, haltestelle_t::HALT_NOROUTE);
	start_instance();
	// The current month is at index 0. After new_month() the 4 stands at index 1 and a fresh 0
	// takes its place, with the length still twelve.
	EXPECT_EQ(eval("halt_x(halt_a).get_noroute()"), "[4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]");
	halt_a->new_month();
	EXPECT_EQ(eval("halt_x(halt_a).get_noroute()"), "[0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]");
}

TEST_F(HaltScriptTest, RenameCarriesTheToolAndText)
{
	const call_tool_init named = halt_set_name(halt_a, "Central");
	EXPECT_EQ(named.id, SIMPLE_TOOL | TOOL_RENAME);
	EXPECT_EQ(std::string(named.default_param.c_str()), "h" + std::to_string(halt_a.get_id()) + ",Central");
	EXPECT_EQ(named.player, company(0));
	EXPECT_EQ(named.error, nullptr);
	// A handle rebuilt from the id of the destroyed stop refers to nothing. The call must then
	// answer with an error text instead of a usable command.
	halthandle_t gone;
	gone.set_id(gone_id);
	EXPECT_STREQ(halt_set_name(gone, "x").error, "Invalid halt provided");
}

TEST_F(HaltScriptTest, AnotherCompanysScriptLeavesTheStopAlone)
{
	// The name is copied into a string, so the later comparison does not depend on the buffer
	// behind get_name().
	const std::string before = halt_a->get_name();
	start_instance(false);
	// The catch accepts a refusal by exception as well as a silent one. What counts is the
	// unchanged name, and the sum afterwards shows that the instance still answers.
	run("try { halt_x(halt_a).set_name(\"Mine\") } catch(e) {}");
	EXPECT_EQ(std::string(halt_a->get_name()), before);
	EXPECT_EQ(eval("1 + 1"), "2");
}

TEST_F(HaltScriptTest, EveryMethodRefusesWrongArguments)
{
	start_instance();
	expect_golden("arguments", run_file("arguments"));
	EXPECT_TRUE(halt_a.is_bound());
}

TEST_F(HaltScriptTest, ConnectionIsUndecidedWhileTheComponentsAreRebuilt)
{
	start_instance();
	// Rebuilding the connections of both stops without the components opens the interval in which
	// the answer is -1, neither yes nor no. Calling rebuild_connected_components() earlier would
	// close it before the first check.
	halt_a->rebuild_connections();
	halt_b->rebuild_connections();
	// Connections known, components not yet flooded.
	EXPECT_EQ(eval("halt_x(halt_a).is_connected(halt_x(halt_b), good_desc_x.passenger)"), "-1");
	haltestelle_t::rebuild_connected_components();
	EXPECT_EQ(eval("halt_x(halt_a).is_connected(halt_x(halt_b), good_desc_x.passenger)"), "1");
	// The bus carries no coal: no connections for it.
	EXPECT_EQ(eval("halt_x(halt_a).is_connected(halt_x(halt_b), good_desc_x(\"Coal\"))"), "0");
	// A number beyond the handle table counts as no stop.
	EXPECT_EQ(eval("halt_x(halt_a).is_connected(halt_x(65535), good_desc_x.passenger)"), "0");
}

TEST_F(HaltScriptTest, CapacitiesAreSeparateOnlyWithTheSetting)
{
	// A stop with a passenger building of 32 and a freight building of 64.
	lay_demo_road(demo->w, 6, 3, company(0));
	halthandle_t both = demo_bus_stop(demo->w, 6, 2, company(0));
	ASSERT_NE(hausbauer_t::build_station_extension_depot(company(0), demo->w.surface(koord(3, 6))->get_pos(), 0,
		hausbauer_t::get_desc("LorryStop"), &both), nullptr);
	start_instance();
	const std::string stop = "halt_x(" + std::to_string(both.get_id()) + ").get_capacity";
	// With separate capacities each class sees its own building: 32 for passengers, 64 for
	// freight, and 0 for mail, which neither building serves. With the setting off, each class
	// sees the sum, 32 + 64 = 96.
	const struct {
		const char *setting;
		const char *pax, *mail, *freight;
	} cases[] = {
		{"separate_halt_capacities = 1\n", "32", "0", "64"},
		{"separate_halt_capacities = 0\n", "96", "96", "96"},
	};
	for(const auto &c : cases) {
		demo->w.configure(dir, c.setting);
		// The stop is recalculated after every change of the setting and before its capacities are
		// read, so that each case is measured under its own setting.
		both->recalc_station_type();
		EXPECT_EQ(eval(stop + "(good_desc_x.passenger)"), c.pax) << c.setting;
		EXPECT_EQ(eval(stop + "(good_desc_x.mail)"), c.mail) << c.setting;
		EXPECT_EQ(eval(stop + "(good_desc_x(\"Coal\"))"), c.freight) << c.setting;
	}
}

TEST_F(HaltScriptTest, TheListLeavesRemovedStopsOut)
{
	// This stop is created after the one from SetUp() was destroyed. The expected list is
	// therefore A, B and this one, with no entry for the removed stop.
	halthandle_t late = haltestelle_t::create(koord(7, 7), company(0));
	start_instance();
	const std::string late_id = std::to_string(late.get_id());
	EXPECT_EQ(eval("(function() { local r = []; foreach(h in halt_list_x()) { r.append(h.id) } return r })()"),
		"[" + std::to_string(halt_a.get_id()) + ", " + std::to_string(halt_b.get_id()) + ", " + late_id + "]");
	// The script keeps the number after the stop is gone. A halt_x built from it can still be made
	// and asked: is_valid() gives false and get_name() returns a text starting with "!" instead of
	// raising an error.
	haltestelle_t::destroy(late);
	EXPECT_EQ(eval("(function() { local n = 0; foreach(h in halt_list_x()) { n++ } return n })()"), "2");
	EXPECT_EQ(eval("halt_x(" + late_id + ").is_valid()"), "false");
	EXPECT_EQ(eval("halt_x(" + late_id + ").get_name()"), "! Invalid halt id " + late_id);
}

} // namespace
