// The script classes halt_list_x and halt_x on a small world of the demo
// pakset: the road of company 0 along row 3 from a depot at x = 1 to x = 6,
// bus stops A at (3, 3) and B at (5, 3) served by line A with one bus, a
// removed stop, and passengers waiting at A.

#include "script_code_text.h"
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

constexpr uint8 SCRIPT_COMPANY = 4;

class HaltScriptTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		coordinate_transform_t::set_rotation(0);
		demo = std::make_unique<demo_pak_world_t>(8, 8);
		ASSERT_TRUE(demo->loaded);
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
		ASSERT_EQ(world().init_new_player(SCRIPT_COMPANY, 1), nullptr);

		lay_demo_road(demo->w, 3, 6, company(0));
		halt_a = demo_bus_stop(demo->w, 3, 3, company(0));
		halt_b = demo_bus_stop(demo->w, 3, 5, company(0));
		line_a = start_demo_bus_line(demo->w, 3, {3, 5}, company(0)).line;
		ASSERT_TRUE(line_a.is_bound());
		halthandle_t gone = haltestelle_t::create(koord(6, 6), company(0));
		gone_id = gone.get_id();
		haltestelle_t::destroy(gone);

		// Two packets for the same destination, routed to different
		// targets, both travelling via B next.
		for(uint32 amount : {7u, 5u}) {
			ware_t w(goods_manager_t::passengers);
			w.set_menge(amount);
			w.set_zielpos(koord(6, 3));
			w.set_ziel(amount == 7 ? halt_b : halthandle_t());
			w.set_zwischenziel(halt_b);
			halt_a->add_ware_to_halt(w);
		}
	}

	void TearDown() override
	{
		script.reset();
		demo.reset();
		dr_chdir(saved_cwd);
		coordinate_transform_t::set_rotation(4);
	}

	karte_t &world() { return demo->w.world(); }
	player_t *company(uint8 nr) { return world().get_player(nr); }

	static std::string base_script(const char *name) { return std::string(KEL_BINARY_DIR) + "/script/" + name; }
	static std::string folder(const std::string &name)
	{
		return std::string(KEL_SOURCE_DIR) + "/tests/script/api/halts/" + name;
	}

	void start_instance(bool scenario = true)
	{
		script = std::make_unique<script_vm_t>(dir.path().c_str(), "script-halts.log");
		export_global_constants(script->get_vm());
		ASSERT_EQ(script->call_script(base_script("script_base.nut").c_str()), nullptr);
		ASSERT_EQ(script->call_script(base_script(scenario ? "scenario_base.nut" : "ai_base.nut").c_str()), nullptr);
		register_export_function(script->get_vm(), scenario);
		ASSERT_EQ(script->get_error(), nullptr);
		script->set_my_player(scenario ? PLAYER_UNOWNED : SCRIPT_COMPANY);
		run("halt_a <- " + std::to_string(halt_a.get_id()) + "; halt_b <- " + std::to_string(halt_b.get_id()) +
			"; halt_gone <- " + std::to_string(gone_id) + "; line_a <- " + std::to_string(line_a.get_id()));
		ASSERT_EQ(script->call_script(folder("format.nut").c_str()), nullptr);
	}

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

	void expect_golden(const std::string &name, const std::string &out)
	{
		const std::string expected = temp_dir_t::read(folder(name + ".expected"));
		EXPECT_EQ(expected, out) << name;
		if(expected != out) {
			// for a person to compare
			std::ofstream(std::string(KEL_BINARY_DIR) + "/halts_" + name + ".out") << out;
		}
	}

	temp_dir_t dir;
	std::unique_ptr<demo_pak_world_t> demo;
	std::unique_ptr<script_vm_t> script;
	halthandle_t halt_a, halt_b;
	linehandle_t line_a;
	uint16 gone_id = 0;
	char saved_cwd[4096] = "";
};

TEST_F(HaltScriptTest, EveryHaltMethodOnTheTestMap)
{
	halt_a->book(3, haltestelle_t::HALT_ARRIVED);
	halt_a->book(-2, haltestelle_t::HALT_WALKED);
	start_instance();
	expect_golden("halts", run_file("halts"));
	EXPECT_STREQ(halt_a->get_name(), "Central");
}

TEST_F(HaltScriptTest, StatisticsHaveTwelveMonthsAndMoveOnAtAMonthChange)
{
	halt_a->book(4, haltestelle_t::HALT_NOROUTE);
	start_instance();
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
	halthandle_t gone;
	gone.set_id(gone_id);
	EXPECT_STREQ(halt_set_name(gone, "x").error, "Invalid halt provided");
}

TEST_F(HaltScriptTest, AnotherCompanysScriptLeavesTheStopAlone)
{
	const std::string before = halt_a->get_name();
	start_instance(false);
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
	const struct {
		const char *setting;
		const char *pax, *mail, *freight;
	} cases[] = {
		{"separate_halt_capacities = 1\n", "32", "0", "64"},
		{"separate_halt_capacities = 0\n", "96", "96", "96"},
	};
	for(const auto &c : cases) {
		demo->w.configure(dir, c.setting);
		both->recalc_station_type();
		EXPECT_EQ(eval(stop + "(good_desc_x.passenger)"), c.pax) << c.setting;
		EXPECT_EQ(eval(stop + "(good_desc_x.mail)"), c.mail) << c.setting;
		EXPECT_EQ(eval(stop + "(good_desc_x(\"Coal\"))"), c.freight) << c.setting;
	}
}

TEST_F(HaltScriptTest, TheListLeavesRemovedStopsOut)
{
	halthandle_t late = haltestelle_t::create(koord(7, 7), company(0));
	start_instance();
	const std::string late_id = std::to_string(late.get_id());
	EXPECT_EQ(eval("(function() { local r = []; foreach(h in halt_list_x()) { r.append(h.id) } return r })()"),
		"[" + std::to_string(halt_a.get_id()) + ", " + std::to_string(halt_b.get_id()) + ", " + late_id + "]");
	haltestelle_t::destroy(late);
	EXPECT_EQ(eval("(function() { local n = 0; foreach(h in halt_list_x()) { n++ } return n })()"), "2");
	EXPECT_EQ(eval("halt_x(" + late_id + ").is_valid()"), "false");
	EXPECT_EQ(eval("halt_x(" + late_id + ").get_name()"), "! Invalid halt id " + late_id);
}

} // namespace
