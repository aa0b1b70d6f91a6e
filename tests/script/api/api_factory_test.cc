// The script classes factory_list_x, factory_x and factory_production_x on
// a small world of the demo pakset with one sawmill.

#include "script_code_text.h"
#include "script/api/api.h"
#include "script/api_function.h"
#include "script/script.h"

#include "bauer/fabrikbauer.h"
#include "descriptor/factory_desc.h"
#include "kelfab.h"
#include "kelsys.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/demo_bus_line.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace script_api;

class FactoryScriptTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		coordinate_transform_t::set_rotation(0);
		demo = std::make_unique<demo_pak_world_t>(16, 16);
		ASSERT_TRUE(demo->loaded);
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
		const factory_desc_t *sawmill = factory_builder_t::get_desc("Sawmill");
		ASSERT_NE(sawmill, nullptr);
		grund_t *gr = demo->w.surface(koord(8, 8));
		ASSERT_NE(gr, nullptr);
		factory = factory_builder_t::build_factory(nullptr, sawmill, -1, 0, gr->get_pos(), nullptr);
		ASSERT_NE(factory, nullptr);
		script = std::make_unique<script_vm_t>(dir.path().c_str(), "script-factories.log");
		export_global_constants(script->get_vm());
		ASSERT_EQ(script->call_script(base_script("script_base.nut").c_str()), nullptr);
		ASSERT_EQ(script->call_script(base_script("scenario_base.nut").c_str()), nullptr);
		register_export_function(script->get_vm(), true);
		ASSERT_EQ(script->get_error(), nullptr);
		script->set_my_player(PLAYER_UNOWNED);
		ASSERT_EQ(script->call_script(
			(std::string(KEL_SOURCE_DIR) + "/tests/script/api/factories/format.nut").c_str()), nullptr);
	}

	void TearDown() override
	{
		script.reset();
		demo.reset();
		dr_chdir(saved_cwd);
		coordinate_transform_t::set_rotation(4);
	}

	karte_t &world() { return demo->w.world(); }
	static std::string base_script(const char *name) { return std::string(KEL_BINARY_DIR) + "/script/" + name; }

	std::string eval(const std::string &expr)
	{
		return script_code_text(script->get_vm(), "return attempt(function() { return " + expr + " });");
	}

	temp_dir_t dir;
	char saved_cwd[4096] = {};
	std::unique_ptr<demo_pak_world_t> demo;
	std::unique_ptr<script_vm_t> script;
	fabrik_t *factory = nullptr;
};

TEST_F(FactoryScriptTest, ReadsFactoryAndSlots)
{
	const struct {
		const char *expr;
		const char *expected;
	} cases[] = {
		{"factory_list_x().get_count()", "1"},
		{"factory_x(8, 8).is_valid()", "true"},
		{"factory_x(1, 1).is_valid()", "! No factory found at (1,1)"},
		{"factory_x(8, 8).get_production().len()", "12"},
		{"factory_x(8, 8).get_power()", "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]"},
		{"factory_x(8, 8).get_halt_list()", "[]"},
		{"factory_x(8, 8).get_tile_list()[0]", "(8, 8)"},
		{"factory_x(8, 8).set_name(1)", "! Called null tool"},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
	}
}

} // namespace
