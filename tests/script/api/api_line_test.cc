// The script classes line_list_x, line_x, schedule_x and schedule_entry_x
// on a small world of the demo pakset: the road of company 0 along row 3
// from a depot at x = 1 to x = 6, bus stops A at (3, 3) and B at (5, 3),
// line A calling at both with one bus and line B without convoys.

#include "script_api_fixture.h"
#include "script/api/api.h"
#include "script/api/api_line.h"
#include "script/api_function.h"
#include "script/script.h"

#include "dataobj/schedule.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelsys.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/demo_bus_line.h"
#include "support/tempdir.h"
#include "utils/cbuffer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace script_api;

constexpr uint8 SCRIPT_COMPANY = 4;

// Adds further lines to the shared bus line, so that tests can compare a line in service with
// lines free to be changed or deleted. Scripts know them by number, and the C++ side checks the
// same lines through their handles.
class LineScriptTest : public demo_script_api_test_t {
protected:
	LineScriptTest() : demo_script_api_test_t("lines", 8, 8) {}

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(demo_script_api_test_t::SetUp());
		ASSERT_NO_FATAL_FAILURE(start_script_company_and_bus_line());
		line_b = company(0)->get_line_list().create_line(kelline_t::truckline, company(0));
		ASSERT_TRUE(line_b.is_bound());
		line_tram = company(0)->get_line_list().create_line(kelline_t::tramline, company(0));
		line_maglev = company(0)->get_line_list().create_line(kelline_t::maglevline, company(0));
		// This line exists just long enough to supply an id that no longer names a line. The id is
		// read before delete_line(), while the handle is still bound.
		linehandle_t gone = company(0)->get_line_list().create_line(kelline_t::truckline, company(0));
		gone_id = gone.get_id();
		company(0)->get_line_list().delete_line(gone);
	}

	// Defines the script globals for the stops and lines from the current handles. Changes to the
	// world that a script should find at its start belong before this call.
	void start_instance(bool scenario = true)
	{
		start_script(scenario, "line_a <- " + std::to_string(line_a.get_id()) + "; line_b <- " + std::to_string(line_b.get_id()) +
			"; line_tram <- " + std::to_string(line_tram.get_id()) + "; line_maglev <- " +
			std::to_string(line_maglev.get_id()) + "; line_gone <- " + std::to_string(gone_id) + "; halt_a <- " +
			std::to_string(halt_a.get_id()) + "; halt_b <- " + std::to_string(halt_b.get_id()));
	}

	// Turns a schedule into text, so that two schedules can be compared by content rather than by
	// pointer. The result is a string of its own, because the buffer ends with the function.
	static std::string schedule_text(const schedule_t *s)
	{
		cbuffer_t buf;
		s->sprintf_schedule(buf);
		return buf.get_str();
	}

	linehandle_t line_b, line_tram, line_maglev;
	uint16 gone_id = 0;
};

TEST_F(LineScriptTest, EveryLineAndScheduleMethodOnTheTestMap)
{
	// Money columns are kept in 1/100 and rounded half away from zero.
	line_a->book(149, kelline_t::LINE_REVENUE);
	line_a->book(150, kelline_t::LINE_OPERATIONS);
	line_a->book(-149, kelline_t::LINE_PROFIT);
	line_a->book(-150, kelline_t::LINE_WAYTOLL);
	line_a->book(-151, kelline_t::LINE_DISTANCE);
	start_instance();
	expect_golden("lines", run_file("lines"));

	// What the commands did to the world.
	EXPECT_STREQ(line_a->get_name(), "Express");
	// The two lines must end differently: line_a survives the script, while line_b is gone both as
	// a handle and from its company's list.
	EXPECT_TRUE(line_a.is_bound());
	EXPECT_FALSE(line_b.is_bound());
	EXPECT_FALSE(company(0)->get_line_list().get_line_list().is_contained(line_b));
}

TEST_F(LineScriptTest, StatisticsHaveTwelveMonthsAndMoveOnAtAMonthChange)
{
	line_a->book(-151, kelline_t::LINE_REVENUE);
	start_instance();
	EXPECT_EQ(eval("line_x(line_a).get_revenue()"), "[-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]");
	// The booked amount moves from index 0 to index 1, and the new current month starts at 0.
	line_a->new_month();
	EXPECT_EQ(eval("line_x(line_a).get_revenue()"), "[0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]");
	EXPECT_EQ(eval("line_x(line_a).get_capacity().len()"), "12");
}

TEST_F(LineScriptTest, CommandsCarryTheirToolsAndTexts)
{
	// This schedule belongs to the test, which frees it at the end. It must live until the table
	// below is built, since the expected text is derived from it as well.
	schedule_t *road = new truck_schedule_t();
	ASSERT_TRUE(road->append(demo->w.surface(koord(3, 3)), 20, 3));
	ASSERT_TRUE(road->append(demo->w.surface(koord(5, 3))));
	const std::string a = std::to_string(line_a.get_id());
	const std::string b = std::to_string(line_b.get_id());
	player_t *p = company(0);
	// The calls in the table merely describe commands and carry none out: line_b is used again
	// after its "delete" row. For the new schedule, the first four characters of the schedule text
	// are replaced by "0|1|" and the rest must match unchanged. Refused calls carry id 0, an empty
	// text and an error.
	struct {
		const char *what;
		call_tool_init call;
		uint16 id;
		std::string param;
		const char *error;
	} cases[] = {
		{"rename", line_set_name(line_a.get_rep(), "Express"), SIMPLE_TOOL | TOOL_RENAME, "l" + a + ",Express", nullptr},
		{"new schedule", line_change_schedule(line_b.get_rep(), p, road), SIMPLE_TOOL | TOOL_CHANGE_LINE,
		 "g," + b + ",0|1|" + schedule_text(road).substr(4), nullptr},
		{"no schedule", line_change_schedule(line_b.get_rep(), p, nullptr), 0, "", "Invalid schedule provided"},
		{"delete", line_delete(line_b.get_rep(), p), SIMPLE_TOOL | TOOL_CHANGE_LINE, "d," + b, nullptr},
		{"delete with convoys", line_delete(line_a.get_rep(), p), 0, "", "Cannot delete lines with associated convoys"},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(c.call.id, c.id) << c.what;
		// Building a std::string from a null pointer is undefined, so a missing text is read as an
		// empty one.
		const char *param = c.call.default_param.c_str();
		EXPECT_EQ(std::string(param ? param : ""), c.param) << c.what;
		// EXPECT_STREQ takes two null pointers as equal and a null pointer as different from any
		// string. A row with nullptr thus demands that no error was set.
		EXPECT_STREQ(c.call.error, c.error) << c.what;
	}
	EXPECT_EQ(line_set_name(line_a.get_rep(), "x").player, p);
	// The company passed in differs from the owner of line_b, which shows that the command carries
	// the given player rather than the line's owner.
	EXPECT_EQ(line_delete(line_b.get_rep(), company(SCRIPT_COMPANY)).player, company(SCRIPT_COMPANY));
	delete road;
}

TEST_F(LineScriptTest, AnotherCompanysScriptLeavesTheLinesAlone)
{
	start_instance(false);
	// Both schedules are saved as text before the script runs, since a pointer would follow a
	// later change and prove nothing.
	const std::string before_b = schedule_text(line_b->get_schedule());
	const std::string before_a = schedule_text(line_a->get_schedule());
	// Each command has its own try block, so a refusal by exception does not keep the next command
	// from being tried. The calls name company 0, the owner of the lines, although the script does
	// not run for it.
	run("local s = schedule_x(wt_road, [schedule_entry_x(coord3d(3, 3, 0), 0, 0)]);"
		"try { line_x(line_b).change_schedule(player_x(0), s) } catch(e) {}"
		"try { line_x(line_a).change_schedule(player_x(0), s) } catch(e) {}"
		"try { line_x(line_b).destroy(player_x(0)) } catch(e) {}"
		"try { line_x(line_a).set_name(\"Mine\") } catch(e) {}");
	ASSERT_TRUE(line_b.is_bound());
	EXPECT_EQ(schedule_text(line_b->get_schedule()), before_b);
	EXPECT_EQ(schedule_text(line_a->get_schedule()), before_a);
	EXPECT_STRNE(line_a->get_name(), "Mine");
	// The script still runs.
	EXPECT_EQ(eval("1 + 1"), "2");
}

TEST_F(LineScriptTest, AScheduleConvertsFromItsEntriesAtEveryUse)
{
	start_instance();
	run("sched <- schedule_x(wt_road, [schedule_entry_x(coord3d(3, 3, 0), 0, 0)])");
	HSQUIRRELVM vm = script->get_vm();
	sq_pushroottable(vm);
	// sq_get() replaces the key on top with the value found and leaves the root table beneath it.
	// That makes two slots, which the sq_pop(vm, 2) further down removes.
	sq_pushstring(vm, "sched", -1);
	ASSERT_TRUE(SQ_SUCCEEDED(sq_get(vm, -2)));
	schedule_t *s = param<schedule_t *>::get(vm, -1);
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->get_waytype(), road_wt);
	EXPECT_EQ(s->get_count(), 1u);
	sq_pop(vm, 2);
	// The entry is added in script after the native schedule was fetched. The next conversion must
	// bring the same object up to date, from one entry to two, and not return a stale copy.
	run("sched.entries.append(schedule_entry_x(coord3d(5, 3, 0), 50, 2))");
	sq_pushroottable(vm);
	sq_pushstring(vm, "sched", -1);
	ASSERT_TRUE(SQ_SUCCEEDED(sq_get(vm, -2)));
	// The conversion reads the entries through the same stack. Comparing the height before and
	// after shows that it leaves nothing behind, which would shift the later pops.
	const int top = sq_gettop(vm);
	EXPECT_EQ(param<schedule_t *>::get(vm, -1), s) << "one native schedule per instance";
	EXPECT_EQ(sq_gettop(vm), top);
	ASSERT_EQ(s->get_count(), 2u);
	EXPECT_EQ(s->entries[1].pos, koord3d(5, 3, 0));
	EXPECT_EQ(s->entries[1].minimum_loading, 50);
	EXPECT_EQ(s->entries[1].waiting_time_shift, 2);
	sq_pop(vm, 2);
	// Not a schedule_x: no schedule, no error left behind.
	sq_pushinteger(vm, 3);
	EXPECT_EQ(param<schedule_t *>::get(vm, -1), nullptr);
	sq_poptop(vm);
	// Drops the reference held by the root table. The pointer s belongs to the script instance and
	// must not be used beyond this point.
	run("sched = null");
}

TEST_F(LineScriptTest, AScheduleKeepsAtMostItsCapacityOfEntries)
{
	start_instance();
	// The 300 entries are meant to exceed the capacity. Even indices lie at x = 3 and odd ones at
	// x = 5, so index 253 must hold (5, 3, 0).
	run("big <- schedule_x(wt_road, []);"
		"for(local i = 0; i < 300; i++) { big.entries.append(schedule_entry_x(coord3d(i % 2 ? 5 : 3, 3, 0), 0, 0)) }");
	HSQUIRRELVM vm = script->get_vm();
	sq_pushroottable(vm);
	sq_pushstring(vm, "big", -1);
	ASSERT_TRUE(SQ_SUCCEEDED(sq_get(vm, -2)));
	schedule_t *s = param<schedule_t *>::get(vm, -1);
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->get_count(), schedule_t::MAX_ENTRIES);
	EXPECT_EQ(s->entries[253].pos, koord3d(5, 3, 0));
	sq_pop(vm, 2);
	// Handed to the line, the full schedule arrives whole.
	EXPECT_EQ(eval("line_x(line_b).change_schedule(player_x(0), big)"), "true");
	// The count is read from the line itself, so it covers the whole way from the script through
	// the command into the world, not just the conversion.
	EXPECT_EQ(line_b->get_schedule()->get_count(), schedule_t::MAX_ENTRIES);
}

TEST_F(LineScriptTest, EveryMethodRefusesWrongArguments)
{
	start_instance();
	expect_golden("arguments", run_file("arguments"));
	// Calls with wrong arguments must not delete a line, whatever messages they produce.
	ASSERT_TRUE(line_a.is_bound());
	ASSERT_TRUE(line_b.is_bound());
}

} // namespace
