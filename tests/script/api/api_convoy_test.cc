// The script classes convoy_x and convoy_list_x on the hand-built test map:
// a road from the depot at (1, 3) to (5, 3), a bus stop at (3, 3), one bus
// line of company 0 with a bus started from the depot.

#include "world_tiles_fixture.h"

#include "kelintr.h"
#include "script/api/api_convoy.h"

#include <vector>

namespace {

using namespace script_api;

// Besides the world, each test gets one running convoy in `made`, together with its line. Convoy
// and line numbers are given out at run time, so the helpers build the script expressions from the
// live objects.
class ConvoyScriptTest : public WorldTilesScriptTest {
protected:
	void SetUp() override
	{
		WorldTilesScriptTest::SetUp();
		intr_disable();
		// The order matters: the stop stands on the road, and the bus line needs both the road and
		// its stops at x = 3 and x = 5.
		lay_demo_road(w(), 3, 5, company(0));
		stop = demo_bus_stop(w(), 3, 3, company(0));
		made = start_demo_bus_line(w(), 3, {3, 5}, company(0));
		// A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
		// made.cnv without checking it.
		ASSERT_NE(made.cnv, nullptr);
	}

	// The number behind the convoy's handle, which is what the script constructor convoy_x takes.
	std::string id(const convoi_t *cnv) { return std::to_string(cnv->self_handle().get_id()); }
	std::string cnv_expr() { return "convoy_x(" + id(made.cnv) + ")"; }
	std::string line_id() { return std::to_string(made.line.get_id()); }

	demo_bus_line_t made;
};

TEST_F(ConvoyScriptTest, ReadingMethodsShowTheConvoy)
{
	start_instance();
	const std::string c = cnv_expr();
	// The convoy stores its speed in an internal unit: 1280 here must read as 100 in the script.
	made.cnv->set_akt_speed(1280);
	const struct {
		std::string expr, expected;
	} cases[] = {
		{c + ".is_valid()", "true"},
		{"convoy_x(0).is_valid()", "false"},
		{c + ".needs_electrification()", "false"},
		{c + ".get_owner()", "player_x(0)"},
		{c + ".get_waytype() == wt_road", "true"},
		{c + ".get_vehicles().len()", "1"},
		{c + ".get_vehicles()[0].get_name()", "\"Bus\""},
		{c + ".get_speed()", "100"},
		{c + ".is_withdrawn()", "false"},
		{c + ".is_in_depot()", "false"},
		{c + ".get_home_depot()", "(1, 3, 0)"},
		{c + ".get_revenue().len()", "12"},
		{c + ".get_goods_catg_index().len()", "1"},
		{c + ".get_distance_traveled_total()", "0"},
		{c + ".get_line().id", line_id()},
		{c + ".get_schedule().waytype == wt_road", "true"},
		{c + ".get_schedule().entries.len()", "2"},
		{c + ".get_schedule().entries[1]", "(5, 3, 0)"},
		{"convoy_x(0).get_name()", "! Invalid convoi id 0"},
		{"convoy_x(60000).get_pos()", "! Invalid id 60000, too large"},
	};
	// The table covers two kinds of bad numbers: 0, which names no convoy, and 60000, which is
	// beyond the range of ids. Getters raise an error with different texts for them, while
	// is_valid simply answers false.
	for(const auto &k : cases) {
		EXPECT_EQ(eval(k.expr), k.expected) << k.expr;
	}
	// The name is compared with the live object since the convoy gets it at run time.
	EXPECT_EQ(eval(c + ".get_name()"), "\"" + std::string(made.cnv->get_name()) + "\"");
}

TEST_F(ConvoyScriptTest, EveryReadingMethodOnTheTestMap)
{
	// A bus of the line that stands on its stop with some load, another
	// line's convoy without vehicles, and the number of a deleted convoy.
	convoi_t *empty = new convoi_t(company(0));
	convoi_t *doomed = new convoi_t(company(0));
	// The number has to be read before destroy, because the object cannot be asked afterwards. The
	// script then uses it as a convoy that once existed.
	const uint16 gone = doomed->self_handle().get_id();
	doomed->destroy();
	made.cnv->set_akt_speed(640);
	// Starts from an empty history. The first three bookings move to the previous month with
	// new_month, so column 5 ends with 4 in the current month and 3 in the one before.
	made.cnv->init_financial_history();
	made.cnv->book(12345, 2);
	made.cnv->book(-2050, 3);
	made.cnv->book(3, 5);
	made.cnv->new_month();
	made.cnv->book(4, 5);
	start_instance();
	HSQUIRRELVM vm = script->get_vm();
	// Puts the run-time numbers into root table slots, so the fixed script file can refer to them
	// by name, as in "on_line <- 7; empty <- 8".
	const std::string setup = "on_line <- " + id(made.cnv) + "; empty <- " + id(empty) + "; gone <- " +
	                          std::to_string(gone) + "; line <- " + line_id() + "; stop <- " +
	                          std::to_string(stop.get_id());
	ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, setup.data(), (SQInteger)setup.size(), "setup", SQTrue)));
	sq_pushroottable(vm);
	ASSERT_TRUE(SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQFalse, SQTrue, 10000)));
	// The call was told to leave no result, so only the compiled function remains to be removed.
	sq_poptop(vm);
	const std::string golden = std::string(KEL_SOURCE_DIR) + "/tests/script/api/convoy/convoy";
	EXPECT_EQ(script->call_script((golden + ".nut").c_str()), nullptr) << script->get_error();
	std::string out = eval("out");
	// Takes off the quotes around the string: a text of 10 characters keeps the 8 in the middle.
	// Shorter than two, it is left alone, since size() - 2 would wrap around to a huge number.
	out = out.size() >= 2 ? out.substr(1, out.size() - 2) : out;
	const std::string expected = temp_dir_t::read(golden + ".expected");
	EXPECT_EQ(expected, out);
	if(expected != out) {
		std::ofstream(std::string(KEL_BINARY_DIR) + "/convoy_convoy.out") << out;
	}
	// This convoy has no vehicles and was made by the test alone, so the test also removes it.
	empty->destroy();
}

TEST_F(ConvoyScriptTest, MoneyColumnsAreRoundedAndMonthsRoll)
{
	start_instance();
	const std::string c = cnv_expr();
	const struct {
		sint64 stored, shown;
	} cases[] = {{149, 1}, {150, 2}, {-149, 0}, {-150, -1}, {-151, -1}};
	// Money is shown as (stored + 50) / 100, cut toward zero: 149 gives 1, 150 gives 2, -149 gives
	// 0 and -151 gives -1.
	for(const auto &k : cases) {
		// Bookings add up within a month, so without a fresh history the second case would see 149
		// + 150 = 299.
		made.cnv->init_financial_history();
		made.cnv->book(k.stored, 2);
		made.cnv->book(k.stored, 5);
		EXPECT_EQ(eval(c + ".get_revenue()[0]"), std::to_string(k.shown)) << k.stored;
		// Distance is no money: as stored.
		EXPECT_EQ(eval(c + ".get_traveled_distance()[0]"), std::to_string(k.stored)) << k.stored;
	}
	made.cnv->init_financial_history();
	made.cnv->book(700, 4);
	// Moves the 700 from index 0 to index 1, where the script shows it as 7. Index 0 is always the
	// running month.
	made.cnv->new_month();
	EXPECT_EQ(eval(c + ".get_profit()"), "[0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]");
	for(const char *getter : {"get_capacity", "get_transported_goods", "get_revenue", "get_cost", "get_profit",
	                          "get_traveled_distance", "get_way_tolls"}) {
		EXPECT_EQ(eval(c + "." + getter + "().len()"), "12") << getter;
	}
}

// These functions compute from their arguments alone. They can be called on the class itself and
// even on convoy_x(0), which names no convoy and whose getters would raise an error.
TEST_F(ConvoyScriptTest, SpeedConversionsNeedNoConvoy)
{
	start_instance();
	const struct {
		std::string expr, expected;
	} cases[] = {
		{"convoy_x.calc_max_speed(320, 1000, 100)", "100"},
		{"convoy_x.calc_max_speed(200, 1000, 100)", "73"},
		{"convoy_x.calc_max_speed(0, 1000, 100)", "0"},
		{"convoy_x.calc_max_speed(-5, 1000, 100)", "0"},
		{"convoy_x(0).calc_max_speed(320, 1000, 100)", "100"},
		{"convoy_x.speed_to_tiles_per_month(-100)", "0"},
	};
	// With 320 the result reaches the 100 given as the third argument, with 200 it stays at 73,
	// and a first argument of zero or less gives 0.
	for(const auto &k : cases) {
		EXPECT_EQ(eval(k.expr), k.expected) << k.expr;
	}
	const struct {
		sint16 bits;
		const char *tiles;
	} months[] = {{18, "320"}, {20, "1280"}, {21, "2560"}};
	// One more bit doubles the length of a month and so the tiles covered: 320 at 18 bits, four
	// times as much, 1280, at 20 and 2560 at 21.
	for(const auto &m : months) {
		world().get_settings().set_bits_per_month(m.bits);
		// Comes after the new setting, so that the clock starts again with the changed month
		// length before the script asks.
		world().reset_clock();
		EXPECT_EQ(eval("convoy_x(0).speed_to_tiles_per_month(100)"), m.tiles) << m.bits;
	}
}

TEST_F(ConvoyScriptTest, ConvoyWithoutVehiclesAndConvoyInDepot)
{
	convoi_t *empty = new convoi_t(company(0));
	start_instance();
	const std::string e = "convoy_x(" + id(empty) + ")";
	// A convoy without vehicles has no way type and no place, and the getters say so with -1,
	// empty lists or null; they raise no error.
	EXPECT_EQ(eval(e + ".get_waytype()"), "-1");
	EXPECT_EQ(eval(e + ".get_pos()"), "(-1, -1, -1)");
	EXPECT_EQ(eval(e + ".get_vehicles()"), "[]");
	EXPECT_EQ(eval(e + ".get_goods_catg_index()"), "[]");
	EXPECT_EQ(eval(e + ".is_in_depot()"), "true");
	EXPECT_EQ(eval(e + ".get_line()"), "null");
	EXPECT_EQ(eval(e + ".get_schedule()"), "null");
	empty->destroy();
	// The same expression as before: the script looks the number up again at each call and no
	// longer finds a convoy.
	EXPECT_EQ(eval(e + ".is_valid()"), "false");

	// A bus not yet started stands in its home depot.
	convoi_t *waiting = new convoi_t(company(0));
	// The bus is made at (2, 3) while the home depot is (1, 3). The position expected below is the
	// depot's, which shows that a waiting convoy does not report the place of its vehicle.
	road_bus_t *bus = new road_bus_t(ground(2, 3)->get_pos(), vehicle_builder_t::get_info("Bus"), company(0));
	// The bus was never placed on a tile, and the flag records that.
	bus->set_flag(obj_t::not_on_map);
	ASSERT_TRUE(waiting->add_vehikel(bus));
	waiting->set_home_depot(ground(1, 3)->get_pos());
	const std::string d = "convoy_x(" + id(waiting) + ")";
	EXPECT_EQ(eval(d + ".is_in_depot()"), "true");
	EXPECT_EQ(eval(d + ".get_pos()"), "(1, 3, 0)");
	EXPECT_EQ(eval(d + ".get_home_depot()"), "(1, 3, 0)");
	EXPECT_EQ(eval(d + ".get_waytype() == wt_road"), "true");
	waiting->destroy();
}

TEST_F(ConvoyScriptTest, ListsOfStopLineAndWorld)
{
	// A convoy without vehicles or line: it counts in the list of the world but not in that of the
	// line.
	convoi_t *second = new convoi_t(company(0));
	start_instance();
	const std::string first = id(made.cnv);
	const struct {
		std::string expr, expected;
	} cases[] = {
		{"world.get_convoy_list().get_count()", "2"},
		{"world.get_convoy_list()[0].id", first},
		{"world.get_convoy_list()[1].id", id(second)},
		{"world.get_convoy_list()[-1].is_valid()", "false"},
		{"world.get_convoy_list()[2].is_valid()", "false"},
		{"(function() { local s = []; foreach(i, c in world.get_convoy_list()) s.append(c.id); return s })()",
		 "[" + first + ", " + id(second) + "]"},
		{"(function() { local l = convoy_list_x(); l.line_id = " + line_id() + "; return l.get_count() })()", "1"},
		{"(function() { local l = convoy_list_x(); l.line_id = " + line_id() + "; return l[0].id })()", first},
		// A stop that names nothing: the line's list.
		{"(function() { local l = convoy_list_x(); l.halt_id = 999; l.line_id = " + line_id() +
		     "; return l.get_count() })()",
		 "1"},
		{"convoy_list_x().get_count()", "! Invalid convoy list."},
		{"convoy_list_x()[0]", "! Invalid convoy list."},
		{"(function() { foreach(c in convoy_list_x()) {} })()", "! Invalid convoy list."},
	};
	// In the world's list an index outside the range, -1 or 2 here, gives a convoy that is not
	// valid. A list with neither stop nor line set raises an error for counting, indexing and
	// looping alike.
	for(const auto &k : cases) {
		EXPECT_EQ(eval(k.expr), k.expected) << k.expr;
	}
	// The bus of the line serves the stop through its line, so the stop
	// registers no convoy of its own.
	EXPECT_EQ(eval("(function() { local l = convoy_list_x(); l.halt_id = " + std::to_string(stop.get_id()) +
	               "; return l.get_count() })()"),
	          std::to_string(stop->get_registered_convoys().get_count()));
	second->destroy();
}

// The functions behind the script methods only describe a tool call, so they are tested without a
// script instance, and the convoy stays as it is.
TEST_F(ConvoyScriptTest, CommandTexts)
{
	kelline_t *line = made.line.get_rep();
	const std::string c = id(made.cnv);
	const struct {
		call_tool_init call;
		std::string text;
		uint16 tool;
		const char *error;
	} cases[] = {
		{convoy_set_name(made.cnv, "Express"), "c" + c + ",Express", SIMPLE_TOOL | TOOL_RENAME, nullptr},
		{convoy_set_name(made.cnv, nullptr), "", 0, nullptr},
		{convoy_set_line(made.cnv, company(0), line), "l," + c + "," + line_id(), SIMPLE_TOOL | TOOL_CHANGE_CONVOI,
		 nullptr},
		{convoy_set_line(made.cnv, company(0), nullptr), "", 0, "Invalid line handle provided"},
		{convoy_generic_tool(made.cnv, company(0), 'w'), "w," + c, SIMPLE_TOOL | TOOL_CHANGE_CONVOI, nullptr},
		{convoy_generic_tool(made.cnv, company(0), 'x'), "x," + c, SIMPLE_TOOL | TOOL_CHANGE_CONVOI, nullptr},
		{convoy_generic_tool(made.cnv, company(0), 'q'), "", 0, "Invalid convoy tool called"},
	};
	// A null name gives tool 0 without an error text, whereas a missing line or an unknown letter
	// also says why.
	for(const auto &k : cases) {
		// A default text can be null, which must not reach the std::string constructor.
		EXPECT_EQ(std::string(k.call.default_param ? k.call.default_param.c_str() : ""), k.text) << k.text;
		EXPECT_EQ(k.call.id, k.tool) << k.text;
		EXPECT_STREQ(k.call.error, k.error) << k.text;
	}
}

TEST_F(ConvoyScriptTest, CommandsChangeTheOwnConvoy)
{
	// A second line of the same company for set_line.
	schedule_t *plan = new truck_schedule_t();
	ASSERT_TRUE(plan->append(ground(3, 3)));
	plan->finish_editing();
	// The schedule passed in stays the property of the caller, who deletes it right after; the
	// line goes on without it.
	linehandle_t other = company(0)->get_line_list().create_line(kelline_t::truckline, company(0), plan);
	delete plan;
	start_instance();
	const std::string c = cnv_expr();
	EXPECT_EQ(eval(c + ".set_name(\"Express\")"), "true");
	EXPECT_EQ(eval(c + ".get_name()"), "\"Express\"");
	// A number is no name, so the call ends up without a tool, as with a null name, and the old
	// name stays.
	EXPECT_EQ(eval(c + ".set_name(12)"), "! Called null tool");
	EXPECT_EQ(eval(c + ".get_name()"), "\"Express\"");

	EXPECT_EQ(eval(c + ".set_line(player_x(0), line_x(" + std::to_string(other.get_id()) + "))"), "true");
	EXPECT_EQ(made.cnv->get_line(), other);
	// A failed change must not take the convoy off the line it already has.
	EXPECT_EQ(eval(c + ".set_line(player_x(0), line_x(0))"), "! Invalid line handle provided");
	EXPECT_EQ(made.cnv->get_line(), other);

	EXPECT_EQ(eval(c + ".toggle_withdraw(player_x(0))"), "true");
	EXPECT_TRUE(made.cnv->get_withdraw());
	EXPECT_EQ(eval(c + ".is_withdrawn()"), "true");
	// The command switches the state over, so a second call takes the withdrawal back.
	EXPECT_EQ(eval(c + ".toggle_withdraw(player_x(0))"), "true");
	EXPECT_FALSE(made.cnv->get_withdraw());

	// A scenario acts for the company it names; none gives no tool.
	EXPECT_EQ(eval(c + ".toggle_withdraw(player_x(15))"), "! Called tool with player == null");
	EXPECT_FALSE(made.cnv->get_withdraw());

	// The handle is kept in place of the pointer: it can tell that the convoy is gone, while
	// made.cnv would then point to freed memory.
	const convoihandle_t handle = made.cnv->self_handle();
	EXPECT_EQ(eval(c + ".destroy(player_x(0))"), "true");
	// Out of the depot, the convoy goes in its next step.
	for(int i = 0; i < 4 && handle.is_bound(); i++) {
		world().sync_step(10, true, true);
		world().step();
	}
	EXPECT_FALSE(handle.is_bound());
	EXPECT_EQ(eval(c + ".is_valid()"), "false");
}

TEST_F(ConvoyScriptTest, AnotherCompanysScriptChangesNothing)
{
	ASSERT_EQ(world().init_new_player(4, 1), nullptr);
	schedule_t *plan = new truck_schedule_t();
	ASSERT_TRUE(plan->append(ground(3, 3)));
	plan->finish_editing();
	linehandle_t other = company(0)->get_line_list().create_line(kelline_t::truckline, company(0), plan);
	delete plan;
	start_instance(false);
	const std::string c = cnv_expr();
	// Copied into a string, so that a later change of the convoy's own name could not change the
	// expected value too.
	const std::string name = made.cnv->get_name();
	// The tools run and refuse; the company named in the call does not
	// matter, the script acts for its own.
	for(const std::string &call : std::vector<std::string>{
		    c + ".set_line(player_x(4), line_x(" + std::to_string(other.get_id()) + "))",
		    c + ".toggle_withdraw(player_x(4))", c + ".destroy(player_x(4))", c + ".toggle_withdraw(player_x(0))",
		    c + ".destroy(player_x(0))", c + ".set_name(\"Mine\")"}) {
		// "true" only means that the tool was run. Whether it had any effect is seen in the checks
		// after the loop.
		EXPECT_EQ(eval(call), "true") << call;
	}
	// Destroying takes effect in a later step, so the world has to run once before the convoy can
	// be said to have survived.
	world().sync_step(10, true, true);
	world().step();
	ASSERT_TRUE(made.cnv->self_handle().is_bound());
	EXPECT_EQ(made.cnv->get_line(), made.line);
	EXPECT_FALSE(made.cnv->get_withdraw());
	EXPECT_EQ(std::string(made.cnv->get_name()), name);
}

TEST_F(ConvoyScriptTest, WrongArgumentsAreScriptErrors)
{
	start_instance();
	const std::string c = cnv_expr();
	// Covers too few arguments, too many and ones of the wrong type, for methods, class functions
	// and lists. Only the error mark "! " is compared, not the wording.
	for(const std::string &call : std::vector<std::string>{
		    c + ".get_name(1)", c + ".set_name()", c + ".set_name(\"a\", 2)", c + ".get_revenue(1)",
		    c + ".set_line(player_x(0))", c + ".set_line(1, 2)", c + ".toggle_withdraw()", c + ".destroy(1)",
		    c + ".destroy(player_x(0), 1)", "convoy_x.calc_max_speed(1, 2)", "convoy_x.calc_max_speed(1, 2, \"x\")",
		    "convoy_x.speed_to_tiles_per_month()", "convoy_x.speed_to_tiles_per_month(1, 2)",
		    "world.get_convoy_list()[\"x\"]", "world.get_convoy_list().get_count(1)",
	    }) {
		const std::string r = eval(call);
		EXPECT_EQ(r.substr(0, 2), "! ") << call << " gave " << r;
	}
	// The instance goes on.
	EXPECT_EQ(eval(c + ".is_valid()"), "true");
	// The refused destroy calls, one with a number as company and one with an extra argument, must
	// not have removed the convoy.
	EXPECT_TRUE(made.cnv->self_handle().is_bound());
}

} // namespace
