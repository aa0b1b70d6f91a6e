/*
 * Evaluates script expressions against the scenario and string exports and compares the returned
 * text, or the rules left in the world's scenario, with expected values. The fixture loads the
 * base scripts and then registers the exports in the root table, so the cases make calls as a
 * script would. Formatting cases read their result from the VM stack, while rule cases also look
 * at the native rule list. The last case compares the logged signatures with a golden file.
 */
#include "script/script_api_env.h"

#include "dataobj/scenario.h"
#include "kelsys.h"
#include "script/api_function.h"
#include "support/tempdir.h"
#include "utils/kelstring.h"

#include <string>

namespace {

using namespace script_api;

class ApiScenarioTest : public ScriptApiTest {
protected:
	void SetUp() override
	{
		ScriptApiTest::SetUp();
		ASSERT_TRUE(load_base_scripts()) << env->last_error();
		// The exports register into the table on top of the stack, so the root table stays pushed
		// until both are done.
		sq_pushroottable(vm());
		export_scenario(vm());
		export_string_methods(vm());
		sq_poptop(vm());
		// Turns a thrown script error into a plain return value, so a failing call can be checked
		// like any other expression.
		run("function attempt(f) { try { f(); return \"ok\" } catch(e) { return \"error\" } }");
	}

	// Relies on push_value leaving one value on the stack when it succeeds; the failure path
	// therefore returns without popping.
	std::string eval_string(const std::string &expr)
	{
		if(!push_value(expr)) {
			ADD_FAILURE() << expr << ": " << env->last_error();
			return "";
		}
		const char *s = nullptr;
		// The text is copied before the pop because the pointer belongs to the VM's string.
		std::string out = SQ_SUCCEEDED(sq_getstring(vm(), -1, &s)) && s ? s : "<not a string>";
		sq_poptop(vm());
		return out;
	}
};

TEST_F(ApiScenarioTest, TheNumberAndTextHelpersFormatLikeTheGame)
{
	// A null text marks expr as a condition that must hold. 16777217 is 2^24 + 1, which single
	// precision cannot hold, hence the expected 16,777,216.
	struct case_t {
		const char *expr;
		const char *text;
	} cases[] = {
		{"integer_to_string(0)", "0"},
		{"integer_to_string(-1234)", "-1,234"},
		{"integer_to_string(999)", "999"},
		{"double_to_string(-1234.5, 1)", "-1,234.5"},
		{"double_to_string(7, 3)", "7.000"},
		{"double_to_string(16777217, 0)", "16,777,216"},
		// Mended: a huge precision is clamped, values without digits have
		// a fixed text.
		{"double_to_string(1e300, 400)", "inf"},
		{"double_to_string(-1e300, 2)", "-inf"},
		{"double_to_string(sqrt(-1.0), 2)", "nan"},
		{"double_to_string(1.5, 400)", "1.5000000000"},
		{"double_to_string(3e38, 0).len() < 80", nullptr},
		{"money_to_string(-5)", "-5$"},
		{"money_to_string(0)", "0$"},
		{"get_month_name(12)", "January"},
		{"get_month_name(9)", "Oktober"},
		{"get_month_name(-1)", "April"},
		{"translate(5)", "(null)"},
		{"translate(\"\")", ""},
		{"coord_to_string(coord(-1, 3))", "koord invalid"},
		{"coord_to_string(coord(4, 3))", "4,3"},
		{"coord3d_to_string(coord3d(4, 3, -2))", "4,3,-2"},
	};
	for(const case_t &c : cases) {
		if(c.text) {
			EXPECT_EQ(eval_string(c.expr), c.text) << c.expr;
		}
		else {
			EXPECT_EQ(eval_int(std::string("(") + c.expr + ") ? 1 : 0"), 1) << c.expr;
		}
	}
}

TEST_F(ApiScenarioTest, GroupsOfFourWithAPointSeparator)
{
	set_thousand_sep('.');
	set_thousand_sep_exponent(4);
	EXPECT_EQ(eval_string("integer_to_string(123456789)"), "1.2345.6789");
	EXPECT_EQ(eval_string("money_to_string(123456789)"), "1.2345.6789$");
	// The separator settings outlive this test, and other cases expect commas between groups of
	// three.
	set_thousand_sep(',');
	set_thousand_sep_exponent(3);
}

TEST_F(ApiScenarioTest, RulesReachTheWorldsScenario)
{
	// The corners are given crossed: (9,2) and (3,7) are stored as minimum (3,2) and maximum
	// (9,7).
	run("rules.forbid_way_tool_rect(0, 4100, 1, coord(9, 2), coord(3, 7), \"keep off\")");
	run("rules.forbid_tool(15, 4097)");
	EXPECT_EQ(eval_string("debug.get_forbidden_text()"),
	          "<h1>Forbidden stuff:</h1><br>"
	          "[0] Player = 15, Tool = 4097<br>"
	          "[1] Player = 0, Tool = 4100, Waytype = 1, Rect = (3,2) x (9,7)<br>");
	// Tool 4097 is listed before 4100 although it was added later, so the rectangle is at index 1.
	// The reference must not be used after the allow calls below remove the rule.
	const scenario_t::forbidden_t &rule = *world->get_scenario()->get_rules()[1];
	EXPECT_EQ(rule.hmin, -128);
	EXPECT_EQ(rule.hmax, 127);
	EXPECT_STREQ(rule.error.c_str(), "keep off");
	run("rules.allow_tool(15, 4097)");
	run("rules.allow_way_tool_rect(0, 4100, 1, coord(3, 7), coord(9, 2))");
	EXPECT_EQ(world->get_scenario()->get_rules().get_count(), 0u);
	run("rules.forbid_way_tool_cube(2, 4097, 2, coord3d(1, 2, 3), coord3d(4, 5, 0), \"c\")");
	run("rules.forbid_way_tool(1, 4097, 3)");
	run("rules.clear()");
	EXPECT_EQ(eval_string("debug.get_forbidden_text()"), "<h1>Forbidden stuff:</h1><br>");
	EXPECT_EQ(eval_string("load_language_file(5)"), "(null)");
}

TEST_F(ApiScenarioTest, WrongArgumentsFailAndTheScriptGoesOn)
{
	const char *const calls[] = {
		"integer_to_string()", "integer_to_string(1, 2)", "integer_to_string(\"x\")",
		"double_to_string(1.0)", "double_to_string(1.0, 2, 3)", "double_to_string(\"x\", 2)",
		"money_to_string()", "money_to_string(1, 2)", "money_to_string(null)",
		"coord_to_string()", "coord_to_string(coord(1, 1), 2)", "coord_to_string(5)",
		"coord3d_to_string()", "coord3d_to_string(5)", "get_month_name()", "get_month_name(\"x\")",
		"translate()", "translate(\"a\", \"b\")", "load_language_file()",
		"rules.forbid_tool(0)", "rules.forbid_tool(0, 1, 2)", "rules.forbid_tool(\"x\", 1)",
		"rules.forbid_way_tool(0, 1)", "rules.forbid_way_tool(0, 1, \"w\")",
		"rules.forbid_way_tool_rect(0, 1, 1, coord(1, 1), coord(2, 2))",
		"rules.forbid_way_tool_rect(0, 1, 1, coord(1, 1), 5, \"m\")",
		"rules.allow_way_tool_cube(0, 1, 1, coord3d(1, 1, 1))", "rules.clear(1)",
		"debug.get_forbidden_text(1)",
	};
	for(const char *call : calls) {
		EXPECT_EQ(eval_string(std::string("attempt(function() { ") + call + " })"), "error") << call;
	}
	// No refused call may have left a rule behind.
	EXPECT_EQ(world->get_scenario()->get_rules().get_count(), 0u);
	EXPECT_EQ(eval_string("integer_to_string(1)"), "1");
}

TEST_F(ApiScenarioTest, TheTypeLogOfTheScenarioFunctions)
{
	// SetUp has already exported once, before logging began, so the exports are repeated inside
	// the callback.
	const std::string log = type_log("scenario", [this] {
		sq_pushroottable(vm());
		export_scenario(vm());
		export_string_methods(vm());
		sq_poptop(vm());
	});
	EXPECT_EQ(log, temp_dir_t::read(std::string(KEL_SOURCE_DIR) + "/tests/script/api/squirrel_types_scenario.golden"));
}

} // namespace
