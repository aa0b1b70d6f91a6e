// The script classes player_x, settings and command_x in script instances
// on a world with the demo pakset: once as the scenario (acting for no
// company of its own) and once as the script of company 4.

#include "script_api_fixture.h"
#include "script/api/api.h"
#include "script/api/api_command.h"
#include "script/api/api_player.h"
#include "script/api_function.h"
#include "script/script.h"

#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "kelsys.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/demo_bus_line.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace script_api;

constexpr uint8 SCRIPT_COMPANY = 4;

// Company 0 is the one the scripts name and company 4 the one that owns the company script. Having
// both in the world lets a test tell by the owner of a road or line for whom a command really
// acted.
class ScriptCommandsTest : public demo_script_api_test_t {
protected:
	ScriptCommandsTest() : demo_script_api_test_t("commands", 16, 16) {}

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(demo_script_api_test_t::SetUp());
		ASSERT_NE(world().get_player(0), nullptr);
		ASSERT_EQ(world().init_new_player(SCRIPT_COMPANY, 1), nullptr);
		// Known values that differ from what the scripts set: the scenario test expects traffic
		// level and industry increase to drop to 0, the company test expects the level to stay 5.
		settings_t &s = world().get_settings();
		s.set_starting_year(1930);
		s.set_starting_month(0);
		s.set_industry_increase_every(2000);
		s.set_traffic_level(5);
	}

	// Company 0: 250 in every month's cash, assets of 100, a margin of 25
	// per cent and counts of 7.
	void fill_accounts()
	{
		finance_t *f = company(0)->get_finance();
		f->set_account_balance(250);
		// Each pass writes the current month and then moves it back by one. The last
		// calc_finance_history below fills the month that is left, so all months show the same
		// cash.
		for(int month = 0; month < MAX_PLAYER_HISTORY_MONTHS - 1; month++) {
			f->calc_finance_history();
			f->roll_history_month();
		}
		// Set after the loop so that these amounts stay in the current month. Revenue of 10000
		// less 7500 running cost leaves 2500, which is the margin of 25 per cent.
		f->veh_month(TT_TRUCK, ACCT_REVENUE_PAX) = 10000;
		f->veh_month(TT_TRUCK, ACCT_RUNNING_COST) = -7500;
		f->veh_month(TT_TRUCK, ACCT_ASSETS) = 100;
		f->veh_month(TT_TRUCK, ACCT_TRANSPORTED_PAX) = 7;
		f->com_month(COMMON_CONVOYS) = 7;
		f->calc_finance_history();
	}

	// An instance set up as its owner does; the scenario acts for no company.
	void start_instance(bool scenario)
	{
		start_script(scenario, "", scenario ? "script-scenario.log" : "script-ai.log");
	}

	// What a file printed into `out`.
	std::string run_file(const std::string &name)
	{
		// EXPECT is used since a fatal gtest assertion cannot stand in a function that returns a
		// value.
		EXPECT_EQ(script->call_script(folder(name + ".nut").c_str()), nullptr) << script->get_error();
		// Drops only the opening quote that eval puts around a string; expect_golden takes off the
		// closing one.
		return eval("out").substr(1, std::string::npos);
	}

	// The companies' and settings' script, then, with money for both
	// companies, the commands' script.
	std::string run_both()
	{
		// This must run before the balances are raised, as it reads the small amounts from
		// fill_accounts. Its returned text is not used here; only that of the second script is
		// compared.
		run_file("companies");
		// The cast gives both items the same type, without which the braced list cannot be
		// deduced.
		for(uint8 nr : {(uint8)0, SCRIPT_COMPANY}) {
			company(nr)->get_finance()->set_account_balance(100000000);
		}
		return run_file("commands");
	}

	// Hides the base version, so the quote left over by run_file is removed for every comparison
	// in this class: abc" becomes abc. The text is taken by value because it is shortened here.
	void expect_golden(const std::string &name, std::string out)
	{
		// `out` comes quoted from text().
		if(!out.empty() && out.back() == '"') {
			out.pop_back();
		}
		// The class name is needed; without it the function would call itself.
		script_api_test_t::expect_golden(name, out);
	}

};

TEST_F(ScriptCommandsTest, EveryMethodAsTheScenario)
{
	fill_accounts();
	start_instance(true);
	expect_golden("scenario", run_both());
	// The road between the two ends, of company 0 (the scenario acts for it).
	for(sint16 x = 2; x <= 9; x++) {
		// Stops the test when a tile has no road, because the next line follows the pointer from
		// get_weg.
		ASSERT_TRUE(ground(x, 8)->hat_weg(road_wt)) << x;
		EXPECT_EQ(ground(x, 8)->get_weg(road_wt)->get_owner(), company(0)) << x;
	}
	EXPECT_EQ(company(0)->get_line_list().get_count(), 1u);
	EXPECT_EQ(world().get_settings().get_traffic_level(), 0);
	EXPECT_EQ(world().get_settings().get_industry_increase_every(), 0u);
}

TEST_F(ScriptCommandsTest, EveryMethodAsTheScriptOfCompanyFour)
{
	fill_accounts();
	start_instance(false);
	expect_golden("ai", run_both());
	// Whatever company the script names, it acts for its own.
	for(sint16 x = 2; x <= 9; x++) {
		ASSERT_TRUE(ground(x, 8)->hat_weg(road_wt)) << x;
		EXPECT_EQ(ground(x, 8)->get_weg(road_wt)->get_owner(), company(SCRIPT_COMPANY)) << x;
	}
	// The same script files as in the scenario test name company 0 as well, yet the line must end
	// up with company 4.
	EXPECT_EQ(company(0)->get_line_list().get_count(), 0u);
	EXPECT_EQ(company(SCRIPT_COMPANY)->get_line_list().get_count(), 1u);
	// Only the public service sets the traffic level.
	EXPECT_EQ(world().get_settings().get_traffic_level(), 5);
}

TEST_F(ScriptCommandsTest, EveryMethodRefusesWrongArguments)
{
	// With plenty of money on both accounts, a refusal cannot come from lack of funds.
	for(uint8 nr : {(uint8)0, SCRIPT_COMPANY}) {
		company(nr)->get_finance()->set_account_balance(100000000);
	}
	for(bool scenario : {true, false}) {
		start_instance(scenario);
		expect_golden(scenario ? "arguments_scenario" : "arguments_ai", run_file("arguments"));
	}
}

TEST_F(ScriptCommandsTest, CashIsShownInCurrencyUnits)
{
	start_instance(true);
	// The current cash keeps its cents; the monthly history rounds half
	// away from zero by adding 50 and truncating toward zero.
	struct {
		sint64 balance;
		double cash;
		const char *history;
	} cases[] = {
		{250, 2.5, "3"}, {-149, -1.49, "0"}, {-150, -1.5, "-1"}, {-151, -1.51, "-1"}, {149, 1.49, "1"},
		{0, 0.0, "0"},
	};
	// For the history, 250 gives (250 + 50) / 100 = 3, -149 gives -99 / 100 = 0 and -150 gives
	// -100 / 100 = -1.
	for(const auto &c : cases) {
		company(0)->get_finance()->set_account_balance(c.balance);
		HSQUIRRELVM vm = script->get_vm();
		const std::string code = "return player_x(0).get_current_cash()";
		// The number is fetched from the virtual machine itself, so it can be compared as a float
		// with a tolerance and not through the text that eval makes of it.
		ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, code.data(), (SQInteger)code.size(), "expr", SQTrue)));
		sq_pushroottable(vm);
		ASSERT_TRUE(SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQTrue, SQTrue, 10000)));
		SQFloat f = 0;
		EXPECT_TRUE(SQ_SUCCEEDED(sq_getfloat(vm, -1, &f)));
		// The call leaves its result on top of the compiled function. Both must go, or the stack
		// would grow with each case.
		sq_pop(vm, 2);
		EXPECT_NEAR(f, c.cash, 1e-6) << c.balance;
		EXPECT_EQ(eval("player_x(0).get_cash()[0]"), c.history) << c.balance;
	}
}

TEST_F(ScriptCommandsTest, StatisticsHaveTwentyFiveRowsForEveryColumn)
{
	// A company made this month, and columns beyond the accounts.
	company(SCRIPT_COMPANY)->get_finance()->set_account_balance(123456);
	for(sint32 tt : {-1, 0, 5, 10}) {
		// A transport type of -1 selects the common accounts, which have their own number of
		// columns. The casts give both limits the signed type of the counter.
		for(sint32 column = 0; column < (tt < 0 ? (sint32)COMMON_MAX : (sint32)ACCT_MAX); column++) {
			EXPECT_EQ(get_player_stat(company(SCRIPT_COMPANY), column, tt, true).get_count(), 25u) << column << "/" << tt;
			EXPECT_EQ(get_player_stat(company(SCRIPT_COMPANY), column, tt, false).get_count(), 25u) << column << "/" << tt;
		}
	}
	// (123456 + 50) / 100 is 1235: the first common column is the cash, rounded as in the script's
	// history.
	EXPECT_EQ(get_player_stat(company(SCRIPT_COMPANY), 0, -1, true)[0], 1235);
	// COMMON_MAX and ACCT_MAX are one past the last column. These, a negative column and a missing
	// company give an empty list and no zero rows.
	EXPECT_EQ(get_player_stat(company(SCRIPT_COMPANY), COMMON_MAX, -1, true).get_count(), 0u);
	EXPECT_EQ(get_player_stat(company(SCRIPT_COMPANY), ACCT_MAX, 0, true).get_count(), 0u);
	EXPECT_EQ(get_player_stat(company(SCRIPT_COMPANY), -1, 0, true).get_count(), 0u);
	EXPECT_EQ(get_player_stat(nullptr, 0, 0, true).get_count(), 0u);
}

TEST_F(ScriptCommandsTest, CommandsCarryTheirToolsAndTexts)
{
	const way_desc_t *road = way_builder_t::get_desc("country_road");
	const building_desc_t *stop = hausbauer_t::get_desc("BusStop");
	const building_desc_t *depot = hausbauer_t::get_desc("RoadDepot");
	// A missing description would be null and turn a valid case below into a "not provided" one,
	// so the test stops here first.
	ASSERT_TRUE(road && stop && depot);
	player_t *p = company(0);
	const koord3d a(1, 2, 0), b(3, 2, 0);
	// One row per call with everything it should carry. Refused building calls have tool 0, a null
	// text and an error, while a rename without a name has tool 0, an empty text and no error.
	// Slopes are padded to two characters, so 4 becomes " 4" and 72 stays "72". A line's text
	// holds 1 for road and 4 for air.
	struct {
		const char *what;
		call_tool_base_t call;
		uint16 id;
		const char *param;
		uint8 flags;
		const char *error;
	} cases[] = {
		{"straight way", command_build_way(p, a, b, road, true), GENERAL_TOOL | TOOL_BUILD_WAY, "country_road", 2, nullptr},
		{"way", command_build_way(p, a, b, road, false), GENERAL_TOOL | TOOL_BUILD_WAY, "country_road", 0, nullptr},
		{"no way", command_build_way(p, a, b, nullptr, false), 0, nullptr, 0, "No way provided"},
		{"depot", command_build_depot(p, a, depot), GENERAL_TOOL | TOOL_BUILD_DEPOT, "RoadDepot", 0, nullptr},
		{"stop as depot", command_build_depot(p, a, stop), 0, nullptr, 0, "No depot provided"},
		{"depot as stop", command_build_station(p, a, depot), GENERAL_TOOL | TOOL_BUILD_STATION, "RoadDepot", 0, nullptr},
		{"no stop", command_build_station(p, a, nullptr), 0, nullptr, 0, "No building provided"},
		{"no bridge", command_build_bridge(p, a, b, nullptr), 0, nullptr, 0, "No bridge provided"},
		{"no bridge end", command_build_bridge_at(p, a, nullptr), 0, nullptr, 0, "No bridge provided"},
		{"no sign", command_build_sign_at(p, a, nullptr), 0, nullptr, 0, "No sign provided"},
		{"slope 4", command_set_slope(p, a, my_slope_t(4)), GENERAL_TOOL | TOOL_SETSLOPE, " 4", 0, nullptr},
		{"slope 72", command_set_slope(p, a, my_slope_t(72)), GENERAL_TOOL | TOOL_SETSLOPE, "72", 0, nullptr},
		{"restore", command_restore_slope(p, a), GENERAL_TOOL | TOOL_RESTORESLOPE, "", 0, nullptr},
		{"rename company", player_set_name(p, "Rails"), SIMPLE_TOOL | TOOL_RENAME, "p0,Rails", 0, nullptr},
		{"rename at", command_rename(p, 'h', koord3d(4, 5, 1), "Stop"), SIMPLE_TOOL | TOOL_RENAME, "h4,5,1,Stop", 0,
		 nullptr},
		{"rename without name", command_rename(p, 'l', 7u, nullptr), 0, "", 0, nullptr},
		{"road line", player_create_line(p, road_wt), SIMPLE_TOOL | TOOL_CHANGE_LINE, "c,0,1,0,0|1|", 0, nullptr},
		{"air line", player_create_line(p, air_wt), SIMPLE_TOOL | TOOL_CHANGE_LINE, "c,0,4,0,0|4|", 0, nullptr},
		{"overhead line", player_create_line(p, overheadlines_wt), 0, nullptr, 0, "Invalid waytype provided"},
		{"power line", player_create_line(p, powerline_wt), 0, nullptr, 0, "Invalid waytype provided"},
		{"book", player_book_account(p, -2500), SIMPLE_TOOL | TOOL_CHANGE_PLAYER, "$,0,-2500", 0, nullptr},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(c.call.id, c.id) << c.what;
		// EXPECT_STREQ accepts two null pointers but tells null from an empty string, and the
		// table relies on that difference.
		EXPECT_STREQ(c.call.default_param.c_str(), c.param) << c.what;
		EXPECT_EQ(c.call.flags, c.flags) << c.what;
		EXPECT_STREQ(c.call.error, c.error) << c.what;
		// The call only names its tool by number; no tool object has been made yet.
		EXPECT_EQ(c.call.tool, nullptr) << c.what;
	}
	// The acting companies: the given one, the public service for money.
	EXPECT_EQ(command_restore_slope(p, a).player, p);
	EXPECT_EQ(player_book_account(p, 1).player, world().get_public_player());
}

TEST_F(ScriptCommandsTest, TheTypeLogsListEverySignature)
{
	for(const char *kind : {"scenario", "ai"}) {
		// The debug level is global. It is raised only while the instance starts, which is when
		// the type log is written, and put back before any check.
		const uint8 level = env_t::verbose_debug;
		env_t::verbose_debug = 2;
		start_instance(kind[0] == 's');
		env_t::verbose_debug = level;
		std::string log = temp_dir_t::read(dir.file(std::string("squirrel_types_") + kind + ".awk"));
		const std::string expected = temp_dir_t::read(folder(std::string("types_") + kind + ".expected"));
		EXPECT_EQ(log, expected) << kind;
		if(log != expected) {
			// On a mismatch the real log is left in the build directory, to be compared with the
			// expected file.
			std::ofstream(std::string(KEL_BINARY_DIR) + "/commands_types_" + kind + ".out") << log;
		}
	}
}

} // namespace
