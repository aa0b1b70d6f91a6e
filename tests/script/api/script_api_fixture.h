#ifndef TESTS_SCRIPT_API_SCRIPT_API_FIXTURE_H
#define TESTS_SCRIPT_API_SCRIPT_API_FIXTURE_H

// The bases of the script API fixtures: a script instance started as its
// owner starts one, over the scripts and golden files of one folder of
// tests/script/api/, and that on a world of the demo pakset. A fixture
// resets `script` in its TearDown, before its world goes.

#include "script_code_text.h"
#include "script/api/api.h"
#include "script/api_function.h"
#include "script/api_param.h"
#include "script/script.h"

#include "kelsys.h"
#include "kelworld.h"
#include "support/demo_bus_line.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

class script_api_test_t : public ::testing::Test {
protected:
	// The company an AI instance acts for in these fixtures.
	static constexpr uint8 AI_INSTANCE_COMPANY = 4;

	explicit script_api_test_t(const char *case_folder) : case_folder(case_folder) {}

	static std::string base_script(const char *name) { return std::string(KEL_BINARY_DIR) + "/script/" + name; }

	// A file of this fixture's folder.
	std::string folder(const std::string &name) const
	{
		return std::string(KEL_SOURCE_DIR) + "/tests/script/api/" + case_folder + "/" + name;
	}

	// The scenario's instance acts for no company, the AI's for company 4.
	// `globals` runs before the folder's "format.nut"; the log goes to
	// "script-<folder>.log" unless `log` names one.
	void start_script(bool scenario, const std::string &globals = "", const char *log = nullptr)
	{
		const std::string log_name = log ? std::string(log) : "script-" + case_folder + ".log";
		script = std::make_unique<script_vm_t>(dir.path().c_str(), log_name.c_str());
		export_global_constants(script->get_vm());
		ASSERT_EQ(script->call_script(base_script("script_base.nut").c_str()), nullptr);
		ASSERT_EQ(script->call_script(base_script(scenario ? "scenario_base.nut" : "ai_base.nut").c_str()), nullptr);
		register_export_function(script->get_vm(), scenario);
		ASSERT_EQ(script->get_error(), nullptr);
		script->set_my_player(scenario ? PLAYER_UNOWNED : AI_INSTANCE_COMPANY);
		if(!globals.empty()) {
			run(globals);
		}
		ASSERT_EQ(script->call_script(folder("format.nut").c_str()), nullptr);
	}

	// Runs code at the top level; it must compile and succeed.
	void run(const std::string &code)
	{
		HSQUIRRELVM vm = script->get_vm();
		ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, code.data(), (SQInteger)code.size(), "code", SQTrue)));
		sq_pushroottable(vm);
		ASSERT_TRUE(SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQFalse, SQTrue, 1000000)));
		sq_poptop(vm);
	}

	// The text of an expression's value, or "! " and the error.
	std::string eval(const std::string &expr)
	{
		return script_code_text(script->get_vm(), "return attempt(function() { return " + expr + " });");
	}

	// What a file printed into `out`, without the quotes.
	std::string run_file(const std::string &name)
	{
		EXPECT_EQ(script->call_script(folder(name + ".nut").c_str()), nullptr) << script->get_error();
		std::string out = eval("out");
		if(out.size() >= 2 && out.front() == '"' && out.back() == '"') {
			out = out.substr(1, out.size() - 2);
		}
		return out;
	}

	// A mismatch leaves the output in the build folder as
	// "<folder>_<name>.out", for a person to compare.
	void expect_golden(const std::string &name, const std::string &out)
	{
		const std::string expected = temp_dir_t::read(folder(name + ".expected"));
		EXPECT_EQ(expected, out) << name;
		if(expected != out) {
			std::ofstream(std::string(KEL_BINARY_DIR) + "/" + case_folder + "_" + name + ".out") << out;
		}
	}

	const std::string case_folder;
	temp_dir_t dir;
	std::unique_ptr<script_vm_t> script;
};

// A script API fixture on a world of the demo pakset of the given size, seen
// by the scripts unrotated; instances log into the temporary folder, which
// is the working folder while the test runs.
class demo_script_api_test_t : public script_api_test_t {
protected:
	demo_script_api_test_t(const char *case_folder, sint16 width, sint16 height) :
		script_api_test_t(case_folder), width(width), height(height)
	{
	}

	void SetUp() override
	{
		script_api::coordinate_transform_t::set_rotation(0);
		demo = std::make_unique<demo_pak_world_t>(width, height);
		ASSERT_TRUE(demo->loaded);
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
	}

	void TearDown() override
	{
		script.reset();
		demo.reset();
		dr_chdir(saved_cwd);
		script_api::coordinate_transform_t::set_rotation(4);
	}

	// The company of the scripts' own instance, and company 0's bus line
	// between its stops at (3,3) and (3,5) on a road along column 3.
	void start_script_company_and_bus_line()
	{
		ASSERT_EQ(world().init_new_player(AI_INSTANCE_COMPANY, 1), nullptr);
		lay_demo_road(demo->w, 3, 6, company(0));
		halt_a = demo_bus_stop(demo->w, 3, 3, company(0));
		halt_b = demo_bus_stop(demo->w, 3, 5, company(0));
		line_a = start_demo_bus_line(demo->w, 3, {3, 5}, company(0)).line;
		ASSERT_TRUE(line_a.is_bound());
	}
	halthandle_t halt_a, halt_b;
	linehandle_t line_a;

	karte_t &world() { return demo->w.world(); }
	test_world_t &w() { return demo->w; }
	grund_t *ground(sint16 x, sint16 y) { return demo->w.surface(koord(x, y)); }
	player_t *company(uint8 nr) { return world().get_player(nr); }

	const sint16 width;
	const sint16 height;
	std::unique_ptr<demo_pak_world_t> demo;
	char saved_cwd[4096] = "";
};

#endif
