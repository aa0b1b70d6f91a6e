/*
 * Loads the installed base scripts into a VM and checks that they offer what the native side
 * expects: classes that can be opened by name and constructors that store their arguments in a
 * fixed order. The first test builds a new VM for each kind of instance, while the second works on
 * the fixture's VM after loading the scenario set.
 */
#include "script/script_api_env.h"

#include "script/api_class.h"

namespace {

using BaseScriptsTest = ScriptApiTest;

TEST_F(BaseScriptsTest, EveryKindOfInstanceLoadsItsBaseScripts)
{
	for(const char *second : {"scenario_base.nut", "ai_base.nut"}) {
		// A new VM per kind keeps definitions from one set from hiding a gap in the other. The
		// global constants go in first, before any base script runs.
		env = std::make_unique<sq_script_env_t>();
		export_global_constants(vm());
		ASSERT_TRUE(env->run_file(base_script("script_base.nut"))) << env->last_error();
		ASSERT_TRUE(env->run_file(base_script(second))) << second << ": " << env->last_error();
		ASSERT_TRUE(env->run_file(base_script("script_compat.nut"))) << env->last_error();
		EXPECT_TRUE(env->err_lines.empty());
		run("compat(\"120.0\")");
	}
}

TEST_F(BaseScriptsTest, TheClassesTheApiOpensByName)
{
	ASSERT_TRUE(load_base_scripts()) << env->last_error();
	const char *classes[] = {"coord", "coord3d", "player_x", "city_x", "factory_x", "square_x", "tile_x",
	                         "factory_production_x", "convoy_x", "halt_x", "line_x", "schedule_entry_x",
	                         "dir", "slope", "settings", "rules", "debug", "world", "convoy_list_x",
	                         "line_list_x", "extend_get", "factory_list_x"};
	// The root table stays on the stack for the whole loop, and each class opened is closed again
	// before the next name.
	sq_pushroottable(vm());
	for(const char *name : classes) {
		EXPECT_EQ(script_api::begin_class(vm(), name), 0) << name;
		script_api::end_class(vm());
	}
	sq_poptop(vm());

	// Constructors store their arguments in this order.
	struct {
		// Distinct arguments make a swapped order visible: coord(3, 4) gives 3 * 10 + 4 = 34,
		// where swapped slots would give 43.
		const char *expr;
		SQInteger value;
	} cases[] = {
		{"coord(3, 4).x * 10 + coord(3, 4).y", 34},
		{"coord3d(1, 2, 3).z + coord3d(1, 2, 3).y * 10", 23},
		{"coord3d(1, 2, 3) instanceof coord ? 1 : 0", 1},
		{"player_x(7).nr", 7},
		{"city_x(5, 6).y", 6},
		{"factory_x(5, 6).x", 5},
		{"square_x(5, 6).y", 6},
		{"tile_x(1, 2, 3).z", 3},
		{"factory_production_x(1, 2, \"Coal\", 9).index", 9},
		{"convoy_x(11).id + halt_x(12).id + line_x(13).id", 36},
		{"schedule_entry_x(coord3d(1, 2, 3), 50, 7).wait", 7},
		{"world.getbase() == extend_get ? 1 : 0", 1},
		{"\"use_world\" in convoy_list_x ? 1 : 0", 1},
		{"convoy_list_x().halt_id == null && convoy_list_x().line_id == null && convoy_list_x().use_world == null ? 1 : 0", 1},
		{"\"player_id\" in line_list_x ? 1 : 0", 1},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(eval_int(c.expr), c.value) << c.expr;
	}

	sq_pushroottable(vm());
	// Exports into the root table on top of the stack; afterwards the last error must still be
	// null.
	export_simple(vm());
	sq_poptop(vm());
	sq_getlasterror(vm());
	EXPECT_EQ(sq_gettype(vm(), -1), OT_NULL) << env->last_error();
	sq_poptop(vm());
}

} // namespace
