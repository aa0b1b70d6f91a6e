// The script classes factory_list_x, factory_x and factory_production_x on a
// small world with its own factory kinds, built in this order:
//   "Mine"             at (2, 2), one output Coal (factor 1), delivering to the mill
//   "Mill"             at (6, 6), 2 x 2 tiles, input Coal (consumption 256),
//                      outputs Steel (factor 256) and Ore (factor 128)
//   "Coal Power Plant" at (12, 12), input Coal, outside every stop's catchment
// Stop A of company 0 and stop B of company 1 both cover the mill's square.

#include "script_code_text.h"
#include "script/api/api.h"
#include "script/api/api_factory.h"
#include "script/api_function.h"
#include "script/script.h"

#include "bauer/fabrikbauer.h"
#include "bauer/hausbauer.h"
#include "descriptor/factory_desc.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelplan.h"
#include "kelsys.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/tempdir.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace script_api;

// Checks what scripts read from and change in three factories, against golden files and against
// values worked out by hand. SetUp loads the factory kinds from a pak in a temporary folder,
// builds the factories and links two stops to the mill. Tests then book statistics or change
// settings in C++, and start_instance creates the VM that run, eval and run_file all need. Some
// tests also change the world while the instance is running and check that its next answers
// follow.
constexpr uint8 SCRIPT_COMPANY = 4;

std::vector<pak_node_t> factory_kinds()
{
	pak_factory_t f = producing_factory();
	f.pax_demand = 0;
	f.mail_demand = 0;
	std::vector<pak_node_t> n;
	n.push_back(factory_pak_node("Mine", f, {}, {pak_factory_product_node("Coal", 100, 1)}));
	// The factors of the two outputs differ, so an answer taken from the wrong slot shows up as
	// double or half the expected value.
	n.push_back(factory_pak_node("Mill", f, {pak_factory_supplier_node("Coal", 50, 0, 256)},
		{pak_factory_product_node("Steel", 80, 256), pak_factory_product_node("Ore", 60, 128)}, std::nullopt, 2, 2));
	n.push_back(factory_pak_node("Coal Power Plant", f, {pak_factory_supplier_node("Coal", 40, 0, 256)}, {}));
	return n;
}

class FactoryScriptTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The rotation is static and outlives a test. With 0 the coordinates a script names are
		// those of the world.
		coordinate_transform_t::set_rotation(0);
		folder.emplace(dir);
		// Stops and factory kinds are kept outside the world object, so what an earlier test left
		// has to go before the new pak is loaded.
		haltestelle_t::destroy_all();
		reset_factory_registries();
		load_factory_pak(dir, factory_kinds());
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 16, o);
		ASSERT_NE(world().get_player(1), nullptr);
		ASSERT_EQ(world().init_new_player(SCRIPT_COMPANY, 1), nullptr);
		// With 18 bits a month's base rate equals the factory's base production; the test of the
		// month length starts from this value.
		world().get_settings().set_bits_per_month(18);

		// The order of building matters, since factory_list_x gives the newest factory first and a
		// test expects exactly the reverse of these lines.
		mine = place("Mine", koord(2, 2), 100);
		mill = place("Mill", koord(6, 6), 120);
		plant = place("Coal Power Plant", koord(12, 12), 80);
		mine->add_lieferziel(mill->get_pos().get_2d());
		// The stops lie at (5, 5) and (8, 5). Both are entered by hand in the list of the mill's
		// square, so no station has to be built to cover it.
		for(uint8 nr : {0, 1}) {
			halthandle_t h = haltestelle_t::create(koord(5 + 3 * nr, 5), world().get_player(nr));
			w->square(koord(6, 6))->add_to_haltlist(h, true);
			(nr == 0 ? halt_a : halt_b) = h;
		}
	}

	void TearDown() override
	{
		// The script goes first, while the world it refers to still stands, then the stops and the
		// world. The pak's folder goes after the registries are emptied.
		script.reset();
		haltestelle_t::destroy_all();
		w.reset();
		reset_factory_registries();
		folder.reset();
		coordinate_transform_t::set_rotation(4);
	}

	karte_t &world() { return w->world(); }

	fabrik_t *place(const char *kind, koord k, sint32 production)
	{
		const factory_desc_t *desc = factory_builder_t::get_desc(kind);
		EXPECT_NE(desc, nullptr) << kind;
		// The height is 0, which reappears in the position of the rename command, "f6,6,0".
		fabrik_t *fab = new fabrik_t(koord3d(k, 0), world().get_player(0), desc, production);
		fab->build(0, false, false);
		world().add_fab(fab);
		return fab;
	}

	static std::string base_script(const char *name) { return std::string(KEL_BINARY_DIR) + "/script/" + name; }
	static std::string folder_file(const std::string &name)
	{
		return std::string(KEL_SOURCE_DIR) + "/tests/script/api/factories/" + name;
	}

	void start_instance(bool scenario = true)
	{
		// Replaces an instance that already runs, so one test can act first as company 4 and then
		// as the scenario.
		script = std::make_unique<script_vm_t>(dir.path().c_str(), "script-factories.log");
		export_global_constants(script->get_vm());
		ASSERT_EQ(script->call_script(base_script("script_base.nut").c_str()), nullptr);
		ASSERT_EQ(script->call_script(base_script(scenario ? "scenario_base.nut" : "ai_base.nut").c_str()), nullptr);
		register_export_function(script->get_vm(), scenario);
		// A failed registration is read from the instance here, not from a return value as with
		// the scripts above.
		ASSERT_EQ(script->get_error(), nullptr);
		script->set_my_player(scenario ? PLAYER_UNOWNED : SCRIPT_COMPANY);
		// The stops' numbers are known only at run time, so they are handed to the script files as
		// globals.
		run("halt_a <- " + std::to_string(halt_a.get_id()) + "; halt_b <- " + std::to_string(halt_b.get_id()));
		ASSERT_EQ(script->call_script(folder_file("format.nut").c_str()), nullptr);
	}

	void run(const std::string &code)
	{
		HSQUIRRELVM vm = script->get_vm();
		ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, code.data(), (SQInteger)code.size(), "code", SQTrue)));
		// The root table is the call's one argument and serves as `this`, so slots made with <-
		// become globals. The call removes this argument and leaves the compiled function, which
		// the last line pops.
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
		EXPECT_EQ(script->call_script(folder_file(name + ".nut").c_str()), nullptr) << script->get_error();
		std::string out = eval("out");
		// The size test keeps a lone quote from counting as both the opening and the closing one.
		if(out.size() >= 2 && out.front() == '"' && out.back() == '"') {
			out = out.substr(1, out.size() - 2);
		}
		return out;
	}

	void expect_golden(const std::string &name, const std::string &out)
	{
		const std::string expected = temp_dir_t::read(folder_file(name + ".expected"));
		EXPECT_EQ(expected, out) << name;
		if(expected != out) {
			// for a person to compare
			std::ofstream(std::string(KEL_BINARY_DIR) + "/factories_" + name + ".out") << out;
		}
	}

	// Declared first and so destroyed last, after the script and the world that were set up with
	// its files.
	temp_dir_t dir;
	std::optional<pak_test_folder_t> folder;
	std::unique_ptr<test_world_t> w;
	std::unique_ptr<script_vm_t> script;
	fabrik_t *mine = nullptr;
	fabrik_t *mill = nullptr;
	fabrik_t *plant = nullptr;
	halthandle_t halt_a, halt_b;
};

TEST_F(FactoryScriptTest, EveryFactoryMethodOnTheTestMap)
{
	// A value in every column of the running month, and slot values just
	// off whole units in the running month (input) and the month before
	// (output), so that each conversion shows.
	for(int col = 0; col < fabrik_t::MAX_FAB_STAT; col++) {
		mill->book_stat(1000 + 100 * col, col);
	}
	// Bookings add up. This one brings the column, which already holds 1000 + 100 * FAB_POWER from
	// the loop, to exactly 8192, a whole number of units. The next line does the same for 64.
	mill->book_stat(8192 - 1000 - 100 * fabrik_t::FAB_POWER, fabrik_t::FAB_POWER);
	mill->book_stat(64 - 1000 - 100 * fabrik_t::FAB_BOOST_PAX, fabrik_t::FAB_BOOST_PAX);
	ware_production_t &coal = mill->get_input()[0];
	ware_production_t &steel = mill->get_output()[0];
	for(int col = 0; col < ware_production_t::MAX_FAB_GOODS_STAT; col++) {
		// Amounts have 18 binary places. The first input value is 10 * 262144 + 3 = 2621443: a
		// column converted like the storage gives 10, an unconverted one shows the raw number. The
		// output lies 3 below a whole unit and must round up to it.
		coal.statistics[0][col] = ((sint64)(10 + col) << 18) + 3;
		steel.statistics[1][col] = ((sint64)(20 + col) << 18) - 3;
	}
	start_instance();
	expect_golden("factories", run_file("factories"));
}

TEST_F(FactoryScriptTest, EveryMethodRefusesWrongArguments)
{
	start_instance();
	expect_golden("arguments", run_file("arguments"));
}

TEST_F(FactoryScriptTest, ConversionsOfTheStatisticsAndFactors)
{
	// The three bookings give 8192 - 8192 - 12288 = -12288, and at 4096 to the unit the script
	// reads -3.
	mill->book_stat(8192, fabrik_t::FAB_POWER);
	mill->book_stat(-8192, fabrik_t::FAB_POWER);
	mill->book_stat(-4096 * 3, fabrik_t::FAB_POWER);
	// Boosts are given in percent of 256: 64 becomes 25, 256 becomes 100, and 1 falls to 0.
	mill->book_stat(64, fabrik_t::FAB_BOOST_PAX);
	mill->book_stat(256, fabrik_t::FAB_BOOST_MAIL);
	mill->book_stat(1, fabrik_t::FAB_BOOST_ELECTRIC);
	// Exactly 7.5 units, which round up to 8. The consumed amount below is one step less and gives
	// 7. The received amount is passed on unscaled.
	mill->get_input()[0].statistics[0][ware_production_t::STORAGE] = ((sint64)7 << 18) + ((sint64)1 << 17);
	mill->get_input()[0].statistics[0][ware_production_t::CONSUMED] = ((sint64)7 << 18) + ((sint64)1 << 17) - 1;
	mill->get_input()[0].statistics[0][ware_production_t::RECEIVED] = 12345;
	start_instance();
	// Factors are percentages of 256 as well: 256 gives 100, 128 gives 50, and the mine's factor
	// of 1 gives 0.
	const struct {
		const char *expr;
		const char *expected;
	} cases[] = {
		{"factory_x(6, 6).get_power()[0]", "-3"},
		{"factory_x(6, 6).get_boost_pax()[0]", "25"},
		{"factory_x(6, 6).get_boost_mail()[0]", "100"},
		{"factory_x(6, 6).get_boost_electric()[0]", "0"},
		{"factory_x(6, 6).input.Coal.get_storage()[0]", "8"},
		{"factory_x(6, 6).input.Coal.get_consumed()[0]", "7"},
		{"factory_x(6, 6).input.Coal.get_received()[0]", "12345"},
		{"factory_x(6, 6).output.Steel.get_production_factor()", "100"},
		{"factory_x(6, 6).output.Ore.get_production_factor()", "50"},
		{"factory_x(2, 2).output.Coal.get_production_factor()", "0"},
		{"factory_x(6, 6).input.Coal.get_consumption_factor()", "100"},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
	}
	// -3 MW: the shift rounds down.
	EXPECT_EQ(mill->get_stat(0, fabrik_t::FAB_POWER), -4096 * 3);
}

TEST_F(FactoryScriptTest, BaseRateFollowsTheMonthLength)
{
	mill->set_base_production(1000);
	start_instance();
	// Read back from the factory instead of assuming 1000, so the expected values follow what it
	// really holds.
	const sint32 p = mill->get_base_production();
	// Each further bit doubles the month: from 18 to 20 bits the rate is four times as high, at 16
	// bits a quarter.
	const struct {
		sint16 bits;
		sint64 steel;
	} cases[] = {
		{18, p},
		{20, (sint64)p * 4},
		{16, p / 4},
	};
	for(const auto &c : cases) {
		// Changed while the instance runs, so the rate must be worked out at each call.
		world().get_settings().set_bits_per_month(c.bits);
		EXPECT_EQ(eval("factory_x(6, 6).output.Steel.get_base_production()"), std::to_string(c.steel)) << c.bits;
		// Ore has half of Steel's factor and so half its rate; Coal is consumed at the full
		// factor.
		EXPECT_EQ(eval("factory_x(6, 6).output.Ore.get_base_production()"), std::to_string(c.steel / 2)) << c.bits;
		EXPECT_EQ(eval("factory_x(6, 6).input.Coal.get_base_consumption()"), std::to_string(c.steel)) << c.bits;
	}
}

TEST_F(FactoryScriptTest, TheListRunsNewestFirst)
{
	start_instance();
	EXPECT_EQ(eval("factory_list_x().get_count()"), "3");
	EXPECT_EQ(eval("(function() { local r = []; foreach(i, f in factory_list_x()) { r.append(i + \":\" + f.get_name()) } "
	               "return r })()"),
		"[\"0:Coal Power Plant\", \"1:Mill\", \"2:Mine\"]");
	// An index on either side of 0 to 2 gives null and raises no error.
	EXPECT_EQ(eval("factory_list_x()[3]"), "null");
	EXPECT_EQ(eval("factory_list_x()[-1]"), "null");
	EXPECT_EQ(eval("factory_list_x()[1]"), "factory_x(6, 6)");
	// Any tile of the building finds the factory; the object keeps its own
	// position, the list gives the main one.
	EXPECT_EQ(eval("factory_x(7, 7)"), "factory_x(7, 7)");
	EXPECT_EQ(eval("factory_x(7, 7).get_name()"), "\"Mill\"");
}

TEST_F(FactoryScriptTest, ARemovedFactoryFailsWithoutReadingIt)
{
	start_instance();
	// The instance is made on (7, 6), not on the mill's main square (6, 6), so the errors below
	// must name the instance's own position. The slot is fetched while the mill still exists.
	run("old <- factory_x(7, 6); slot <- old.output.Ore");
	ASSERT_TRUE(world().rem_fab(mill));
	mill = nullptr;
	// After the removal the slot's base production answers 0, while its storage and its factor
	// raise the error.
	const struct {
		const char *expr;
		const char *expected;
	} cases[] = {
		{"old.is_valid()", "false"},
		{"old.get_name()", "! no factory at position (7,6)"},
		{"old.get_production()", "! no factory at position (7,6)"},
		{"old.get_halt_list()", "! no factory at position (7,6)"},
		{"old.set_name(\"x\")", "! no factory at position (7,6)"},
		{"slot.get_base_production()", "0"},
		{"slot.get_storage()", "! no factory at position (7,6)"},
		{"slot.get_production_factor()", "! no factory at position (7,6)"},
		{"factory_x(6, 6)", "! No factory found at (6,6)"},
		{"factory_list_x().get_count()", "2"},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
	}
}

TEST_F(FactoryScriptTest, RenamingIsForThePublicServiceOnly)
{
	const call_tool_init call = factory_set_name(mill, "Old Mill");
	EXPECT_EQ(call.id, SIMPLE_TOOL | TOOL_RENAME);
	EXPECT_EQ(std::string(call.default_param.c_str()), "f6,6,0,Old Mill");
	EXPECT_EQ(call.player, world().get_public_player());
	// Without a text the command has id 0, so no tool is named.
	EXPECT_EQ(factory_set_name(mill, nullptr).id, 0);

	start_instance(false);
	// The answer is not compared; the unchanged name shows that company 4 had no effect, and the
	// sum after it that the instance still runs.
	eval("factory_x(6, 6).set_name(\"Mine now\")");
	EXPECT_STREQ(mill->get_name(), "Mill");
	EXPECT_EQ(eval("1 + 1"), "2");

	start_instance(true);
	// Called through another tile of the mill, yet it renames the factory as a whole.
	EXPECT_EQ(eval("factory_x(7, 7).set_name(\"Old Mill\")"), "true");
	EXPECT_STREQ(mill->get_name(), "Old Mill");
}

} // namespace
