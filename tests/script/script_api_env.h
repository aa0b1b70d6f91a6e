#ifndef TESTS_SCRIPT_SCRIPT_API_ENV_H
#define TESTS_SCRIPT_SCRIPT_API_ENV_H

// A script VM as a script instance fills it before its own script: the
// global constants, then the installed base scripts. A world of 100 x 60
// tiles exists, and the script orientation is restored afterwards.

#include "squirrel/sqscript_env.h"

#include "dataobj/environment.h"
#include "kelworld.h"
#include "script/api/api.h"
#include "script/api_function.h"
#include "script/api_param.h"
#include "kelsys.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class ScriptApiTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		saved_size_x = env_t::default_settings.get_size_x();
		saved_size_y = env_t::default_settings.get_size_y();
		env_t::default_settings.set_size(100, 60);
		world = std::make_unique<karte_t>();
		world->init_tiles();
		script_api::coordinate_transform_t::set_rotation(0);
		env = std::make_unique<sq_script_env_t>();
		export_global_constants(env->v);
	}

	void TearDown() override
	{
		env.reset();
		world.reset();
		env_t::default_settings.set_size(saved_size_x, saved_size_y);
		script_api::coordinate_transform_t::set_rotation(4);
	}

	HSQUIRRELVM vm() { return env->v; }

	static std::string base_script(const char *name) { return std::string(KEL_BINARY_DIR) + "/script/" + name; }

	bool load_base_scripts()
	{
		return env->run_file(base_script("script_base.nut")) && env->run_file(base_script("scenario_base.nut"));
	}

	// Runs script text; on failure the test sees the engine's error.
	void run(const std::string &text)
	{
		ASSERT_TRUE(env->run_text(text)) << env->last_error() << "\n" << text;
	}

	// Evaluates an expression with the root table as `this` and leaves its
	// value on top of the stack.
	bool push_value(const std::string &expr)
	{
		const std::string text = "return (" + expr + ");";
		if(SQ_FAILED(sq_compilebuffer(vm(), text.data(), (SQInteger)text.size(), "expr", SQTrue))) {
			return false;
		}
		sq_pushroottable(vm());
		const bool ok = SQ_SUCCEEDED(sq_call_restricted(vm(), 1, SQTrue, SQTrue, 100000));
		sq_remove(vm(), ok ? -2 : -1);
		return ok;
	}

	SQInteger eval_int(const std::string &expr)
	{
		SQInteger i = -12345;
		if(!push_value(expr)) {
			ADD_FAILURE() << expr << ": " << env->last_error();
			return i;
		}
		if(SQ_FAILED(sq_getinteger(vm(), -1, &i))) {
			ADD_FAILURE() << expr << " is not a number";
		}
		sq_poptop(vm());
		return i;
	}

	// The error text of an expression that must fail.
	std::string eval_error(const std::string &expr)
	{
		if(push_value(expr)) {
			sq_poptop(vm());
			ADD_FAILURE() << expr << " did not fail";
			return "";
		}
		return env->last_error();
	}

	// The API type log that `exports` writes under `kind` (into a temporary
	// working folder, as the log goes to the current folder), with the
	// log level and the folder put back afterwards.
	static std::string type_log(const char *kind, const std::function<void()> &exports)
	{
		char cwd[4096];
		if(!dr_getcwd(cwd, sizeof(cwd))) {
			ADD_FAILURE() << "no working folder";
			return "";
		}
		const uint8 level = env_t::verbose_debug;
		temp_dir_t dir;
		if(dr_chdir(dir.path().c_str()) != 0) {
			ADD_FAILURE() << "cannot enter " << dir.path();
			return "";
		}
		env_t::verbose_debug = 2;
		script_api::start_squirrel_type_logging(kind);
		exports();
		script_api::end_squirrel_type_logging();
		env_t::verbose_debug = level;
		dr_chdir(cwd);
		return temp_dir_t::read(dir.file(std::string("squirrel_types_") + kind + ".awk"));
	}

	std::unique_ptr<karte_t> world;
	std::unique_ptr<sq_script_env_t> env;
	sint32 saved_size_x = 0;
	sint32 saved_size_y = 0;
};

#endif
