// The script classes depot_x and label_x on a world of the demo pakset: a
// road depot of company 0 at (12, 40) with its road east to (15, 40), the
// squares west of it for labels, and an unowned label at (5, 40).

#include "script_api_fixture.h"
#include "script/api/api.h"
#include "script/api/api_depot_label.h"
#include "script/api_function.h"
#include "script/script.h"

#include "bauer/vehikelbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelintr.h"
#include "kelsys.h"
#include "keltool.h"
#include "keltool_command.h"
#include "kellinemgmt.h"
#include "dataobj/scenario.h"
#include "support/fake_window_services.h"
#include "kelworld.h"
#include "obj/label.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/demo_bus_line.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <memory>
#include <string>

namespace {

using namespace script_api;

// Runs script code against one small road depot and a few labels, then checks both the text that
// comes back and the state the game objects are left in. The first fixture builds road, depot and
// an unowned label; a test adds its convoys and labels in C++, starts an instance as the scenario
// or as company 4, and sends it code with eval or run_file. The second fixture attaches a scenario
// to the same world, so that its script is asked when the depot and line tools run. There the
// collected news texts and the script's note of its last question show what was decided.
constexpr uint8 AI_COMPANY = 4;
constexpr sint16 ROW = 40;
// The road covers the four squares from 12 to 15. Several script expressions below spell out
// depot_x(12, 40, 0) as text, so a change of these constants has to be carried over to them by
// hand.
constexpr sint16 DEPOT_X = 12;
constexpr sint16 LAST_X = 15;

class DepotLabelScriptTest : public demo_script_api_test_t {
protected:
	DepotLabelScriptTest() : demo_script_api_test_t("depots", 16, 44) {}

	// No script starts here: several tests place convoys or labels first, and each test chooses
	// whether a scenario or company 4 runs the code.
	void SetUp() override
	{
		// A fatal assertion only leaves the function it stands in. The wrapper makes this SetUp
		// stop too, instead of building on a world that is not ready.
		ASSERT_NO_FATAL_FAILURE(demo_script_api_test_t::SetUp());
		ASSERT_EQ(world().init_new_player(AI_COMPANY, 1), nullptr);
		world().get_settings().set_starting_year(1930);
		// The elements of a braced list in a range loop must have one type, so the 0 is cast to
		// match AI_COMPANY.
		for(uint8 nr : {(uint8)0, AI_COMPANY}) {
			company(nr)->get_finance()->set_account_balance(100000000);
		}
		const way_desc_t *road = way_builder_t::get_desc("country_road");
		ASSERT_NE(road, nullptr);
		for(sint16 x = DEPOT_X; x <= LAST_X; x++) {
			strasse_t *s = new strasse_t();
			s->set_desc(road);
			// The end squares connect inwards only: 12 gets east, 15 gets west, 13 and 14 get
			// both. No piece of the road points at a square without road.
			ground(x, ROW)->neuen_weg_bauen(s, x == DEPOT_X ? ribi_t::east : x == LAST_X ? ribi_t::west : ribi_t::eastwest,
				company(0));
		}
		// The square holds this same object, so a test that deletes the depot has to take it off
		// the square first and then clear the member.
		depot = new bare_depot_t<strassendepot_t>(ground(DEPOT_X, ROW)->get_pos(), road_wt);
		depot->set_owner(company(0));
		ground(DEPOT_X, ROW)->obj_add(depot);
		ASSERT_TRUE(ground(5, ROW)->obj_add(new label_t(ground(5, ROW)->get_pos(), nullptr, "Mine")));
	}

	// The scenario acts for no company of its own; the AI for company 4.
	void start_instance(bool scenario)
	{
		start_script(scenario);
	}

	// A convoy of one bus in the depot, with a schedule to the road's end
	// that lets it leave when started.
	convoihandle_t bus_in_depot()
	{
		// The checks in this function are EXPECT, because ASSERT returns without a value and
		// cannot be used in a function that returns a handle.
		const convoihandle_t cnv = depot->add_convoi(false);
		const vehicle_desc_t *bus = vehicle_builder_t::get_info("Bus");
		EXPECT_NE(bus, nullptr);
		vehicle_t *v = vehicle_builder_t::build(depot->get_pos(), company(0), nullptr, bus);
		EXPECT_TRUE(cnv->add_vehikel(v));
		schedule_t *plan = new truck_schedule_t();
		// The two stops, at x = 15 and x = 13, both lie on the road and outside the depot's own
		// square.
		EXPECT_TRUE(plan->append(ground(LAST_X, ROW)));
		EXPECT_TRUE(plan->append(ground(DEPOT_X + 1, ROW)));
		plan->finish_editing();
		cnv->set_schedule(plan);
		return cnv;
	}

	// Gives "12,40," and the depot's height, the position that follows the command letter in the
	// depot tool's text. The height is read from the depot, not assumed.
	std::string depot_text() const
	{
		return std::to_string(DEPOT_X) + "," + std::to_string(ROW) + "," + std::to_string(depot->get_pos().z);
	}

	depot_t *depot = nullptr;
};

TEST_F(DepotLabelScriptTest, EveryMethodAsTheScenario)
{
	start_instance(true);
	expect_golden("depots", run_file("depots"));
	// Three convoys were assembled, the first with two buses; none left
	// without a schedule.
	ASSERT_EQ(depot->convoi_count(), 3u);
	EXPECT_EQ(depot->get_convoi(0)->get_vehicle_count(), 2u);
	EXPECT_EQ(depot->get_convoi(1)->get_vehicle_count(), 1u);
	EXPECT_EQ(depot->get_convoi(0)->get_owner(), company(0));
	// Nothing in C++ puts a label on this square in this test, so finding one shows that the
	// script's command took effect in the world.
	const label_t *label = static_cast<const label_t *>(ground(3, ROW)->suche_obj(obj_t::label));
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->get_owner(), company(0));
	EXPECT_STREQ(ground(3, ROW)->get_text(), "Quay");
	EXPECT_EQ(ground(4, ROW)->suche_obj(obj_t::label), nullptr);
	EXPECT_STREQ(ground(5, ROW)->get_text(), "Mine");
}

TEST_F(DepotLabelScriptTest, EveryMethodRefusesWrongArguments)
{
	ASSERT_TRUE(ground(3, ROW)->obj_add(new label_t(ground(3, ROW)->get_pos(), company(0), "Harbour")));
	start_instance(true);
	expect_golden("arguments", run_file("arguments"));
}

// Calls the C++ functions directly and looks only at the commands they return. None of these
// commands is run, so the depot and the label stay as they are throughout.
TEST_F(DepotLabelScriptTest, CommandsCarryTheirToolsAndTexts)
{
	const convoihandle_t cnv = depot->add_convoi(false);
	// The convoy goes into the text by its number. For convoy 7 in a depot at height 0, appending
	// a bus gives "a,12,40,0,7,Bus"; without a convoy the number is 0, which asks for a new one.
	const std::string number = std::to_string(cnv.get_id());
	const vehicle_desc_t *bus = vehicle_builder_t::get_info("Bus");
	ASSERT_NE(bus, nullptr);
	label_t *label = new label_t(ground(3, ROW)->get_pos(), company(0), "Harbour");
	ASSERT_TRUE(ground(3, ROW)->obj_add(label));
	player_t *p = company(0);
	const uint16 change_depot = SIMPLE_TOOL | TOOL_CHANGE_DEPOT;
	const std::string at = depot_text();
	const std::string label_at = "3," + std::to_string(ROW) + "," + std::to_string(label->get_pos().z);
	// The last argument of depot_start_convoy decides between one and all, not a null convoy. Null
	// with false is an error, null with true gives the command "B" with number 0, and with true a
	// given convoy is ignored.
	struct {
		const char *what;
		// Keeps the base part only. What label_create adds for its click, such as start and end,
		// is therefore checked separately after the loop.
		call_tool_base_t call;
		uint16 id;
		std::string param;
		// Null means no message, which is not the same as success: renaming to null also has no
		// message, yet its id 0 shows that there is no tool to run.
		const char *error;
	} cases[] = {
		{"append", depot_append_vehicle(depot, p, cnv.get_rep(), bus), change_depot, "a," + at + "," + number + ",Bus",
		 nullptr},
		{"append to a new convoy", depot_append_vehicle(depot, p, nullptr, bus), change_depot, "a," + at + ",0,Bus",
		 nullptr},
		{"append nothing", depot_append_vehicle(depot, p, cnv.get_rep(), nullptr), 0, "",
		 "Invalid vehicle_desc_x provided"},
		{"start one", depot_start_convoy(depot, p, cnv.get_rep(), false), change_depot, "b," + at + "," + number, nullptr},
		{"start one that is gone", depot_start_convoy(depot, p, nullptr, false), 0, "", "Invalid convoy provided"},
		{"start all", depot_start_convoy(depot, p, nullptr, true), change_depot, "B," + at + ",0", nullptr},
		{"start all, given one", depot_start_convoy(depot, p, cnv.get_rep(), true), change_depot, "B," + at + ",0",
		 nullptr},
		{"rename label", label_set_text(label, "Harbour"), SIMPLE_TOOL | TOOL_RENAME, "m" + label_at + ",Harbour", nullptr},
		{"rename label to null", label_set_text(label, nullptr), 0, "", nullptr},
		{"label", label_create(koord(7, 9), p, "Pier"), GENERAL_TOOL | TOOL_MARKER, "Pier", nullptr},
		{"label without text", label_create(koord(7, 9), p, nullptr), 0, "", "Cannot create label with text == null"},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(c.call.id, c.id) << c.what;
		// A std::string must not be made from a null pointer, so a missing text is turned into an
		// empty one. The two count as equal here.
		EXPECT_EQ(std::string(c.call.default_param.c_str() ? c.call.default_param.c_str() : ""), c.param) << c.what;
		EXPECT_EQ(c.call.flags, 0) << c.what;
		// EXPECT_STREQ takes two null pointers as equal but tells null from an empty text, so a
		// command without an error must really carry null.
		EXPECT_STREQ(c.call.error, c.error) << c.what;
		EXPECT_EQ(c.call.tool, nullptr) << c.what;
	}
	// The depot's commands act for the named company, a rename for the
	// label's owner; a new label is one click at height 0 of the square.
	EXPECT_EQ(depot_start_convoy(depot, p, nullptr, true).player, p);
	EXPECT_EQ(label_set_text(label, "x").player, company(0));
	const call_tool_work made = label_create(koord(7, 9), p, "Pier");
	EXPECT_EQ(made.start, koord3d(7, 9, 0));
	EXPECT_EQ(made.end, koord3d::invalid);
	EXPECT_FALSE(made.twoclick);
	EXPECT_EQ(made.player, p);
}

// A convoy deleted after the script took it starts nothing: before the
// mend its command started every convoy of the depot.
TEST_F(DepotLabelScriptTest, StartingAConvoyThatIsGoneStartsNothing)
{
	intr_disable();
	const convoihandle_t first = bus_in_depot();
	const convoihandle_t second = bus_in_depot();
	const convoihandle_t gone = bus_in_depot();
	// The number is read while the convoy still exists; the script expression below names the
	// convoy by it after the deletion.
	const uint16 gone_id = gone.get_id();
	start_instance(true);
	const std::string gone_convoy = "convoy_x(" + std::to_string(gone_id) + ")";
	ASSERT_TRUE(depot->disassemble_convoi(gone, true));
	ASSERT_EQ(depot->convoi_count(), 2u);
	// An answer that begins with "! " is an error raised by the call. The two convoys that remain
	// must neither leave nor change state.
	EXPECT_EQ(eval("depot_x(12, 40, 0).start_convoy(player_x(0), " + gone_convoy + ")"), "! Invalid convoy provided");
	EXPECT_EQ(depot->convoi_count(), 2u);
	EXPECT_EQ(first->get_state(), convoi_t::INITIAL);
	EXPECT_EQ(second->get_state(), convoi_t::INITIAL);
	// One convoy by its own number, then the rest.
	EXPECT_EQ(eval("depot_x(12, 40, 0).start_convoy(player_x(0), convoy_x(" + std::to_string(second.get_id()) + "))"),
		"true");
	EXPECT_EQ(depot->convoi_count(), 1u);
	EXPECT_NE(second->get_state(), convoi_t::INITIAL);
	EXPECT_EQ(first->get_state(), convoi_t::INITIAL);
	// Of the three convoys one was deleted and one started, so this call has only the first left
	// to start and the count falls from 1 to 0.
	EXPECT_EQ(eval("depot_x(12, 40, 0).start_all_convoys(player_x(0))"), "true");
	EXPECT_EQ(depot->convoi_count(), 0u);
	EXPECT_NE(first->get_state(), convoi_t::INITIAL);
}

// The script of company 4 names company 0 in vain: the tools act for the
// script's own company, which owns neither the depot nor the label.
TEST_F(DepotLabelScriptTest, AnotherCompanysDepotAndLabelStayAsTheyAre)
{
	intr_disable();
	const convoihandle_t cnv = bus_in_depot();
	ASSERT_TRUE(ground(3, ROW)->obj_add(new label_t(ground(3, ROW)->get_pos(), company(0), "Harbour")));
	start_instance(false);
	const std::string convoy = "convoy_x(" + std::to_string(cnv.get_id()) + ")";
	// Reading another company's depot works. Only the commands that follow must have no effect.
	EXPECT_EQ(eval("depot_x(12, 40, 0).get_convoy_list()"), "[" + convoy + "]");
	// The answers of the commands are not compared. The test rests on the state of the depot, the
	// convoy and the label afterwards.
	eval("depot_x(12, 40, 0).append_vehicle(player_x(0), " + convoy + ", vehicle_desc_x(\"Bus\"))");
	// Number 0 asks for a new convoy, so the count of 1 checked below also shows that none was
	// added.
	eval("depot_x(12, 40, 0).append_vehicle(player_x(0), convoy_x(0), vehicle_desc_x(\"Bus\"))");
	eval("depot_x(12, 40, 0).start_convoy(player_x(0), " + convoy + ")");
	eval("depot_x(12, 40, 0).start_all_convoys(player_x(0))");
	eval("label_x(3, 40, 0).set_text(\"Taken\")");
	EXPECT_EQ(depot->convoi_count(), 1u);
	EXPECT_EQ(cnv->get_vehicle_count(), 1u);
	EXPECT_EQ(cnv->get_state(), convoi_t::INITIAL);
	EXPECT_STREQ(ground(3, ROW)->get_text(), "Harbour");
	EXPECT_EQ(eval("label_x(3, 40, 0).get_text()"), "\"Harbour\"");
}

TEST_F(DepotLabelScriptTest, AnInstanceWhoseObjectIsGoneFails)
{
	start_instance(true);
	// The slot in the root table keeps the instance alive for later calls. The rfind from position
	// 0 tests only how the answer begins, which leaves the height open.
	EXPECT_EQ(eval("::old_depot <- depot_x(12, 40, 0)").rfind("depot_x(12, 40", 0), 0u);
	EXPECT_EQ(eval("::old_label <- label_x(5, 40, 0)").rfind("label_x(5, 40", 0), 0u);
	// The depot leaves its square before it is deleted, so that the square does not keep a pointer
	// to a freed object. The label below goes the same way.
	ground(DEPOT_X, ROW)->obj_remove(depot);
	delete depot;
	depot = nullptr;
	obj_t *label = ground(5, ROW)->suche_obj(obj_t::label);
	ground(5, ROW)->obj_remove(label);
	delete label;
	// Each call goes through an instance made while its object existed. Only the error mark is
	// checked, not the wording.
	for(const char *call : {"old_depot.get_convoy_list()", "old_depot.start_all_convoys(player_x(0))",
			"old_depot.append_vehicle(player_x(0), convoy_x(0), vehicle_desc_x(\"Bus\"))", "old_label.get_text()",
			"old_label.set_text(\"Mine\")"}) {
		EXPECT_EQ(eval(call).rfind("! ", 0), 0u) << call;
	}
	EXPECT_EQ(ground(DEPOT_X, ROW)->get_depot(), nullptr);
	// The errors ended their own calls only; the instance still evaluates code.
	EXPECT_EQ(eval("\"still running\""), "\"still running\"");
}

// --- the scenario's answers ---------------------------------------------------

// The scenario below, attached to the depot's world, answers from its script
// whether a convoy may leave the depot and whether a schedule may be used.
const char *const RULES_SCENARIO = R"(
function get_map_file() { return "<attach>" }
function start() {}
refused <- 0
asked <- ""
function get_asked() { return asked }
function is_convoy_allowed(pl, convoy, depot)
{
	asked = pl + " " + convoy.id + " " + (depot instanceof depot_x) + " " + depot.x + "," + depot.y
	if(convoy.id == refused) {
		return "Not this bus"
	}
	if(convoy.id == refused + 1) {
		return ""
	}
	if(convoy.id == refused + 2) {
		throw "broken rule"
	}
	return null
}
function is_schedule_allowed(pl, schedule)
{
	asked = pl + " schedule of waytype " + schedule.waytype + " with " + schedule.entries.len() + " entries"
	return refused < 0 ? "No new lines" : null
}
)";

// Adds the scenario above to the depot's world and gives it a program directory of its own inside
// the temporary folder.
class DepotScenarioRulesTest : public DepotLabelScriptTest {
protected:
	void SetUp() override
	{
		DepotLabelScriptTest::SetUp();
		// The program directory and the pak name are global and outlive the test, so both are
		// saved before they are overwritten.
		memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
		saved_pak = env_t::objfilename;
		std::filesystem::create_directories(dir.file("prog/script"));
		// Once the program directory points into the temporary folder, the base scripts have to be
		// found there as well.
		for(const auto &entry : std::filesystem::directory_iterator(std::string(KEL_BINARY_DIR) + "/script")) {
			std::filesystem::copy(entry.path(), dir.file("prog/script/" + entry.path().filename().string()));
		}
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", dir.file("prog").c_str());
		env_t::objfilename = "pak/";
		install_script_host();
		const std::string folder = dir.path() + "/prog/pak/scenario/";
		std::filesystem::create_directories(folder + "rules");
		ASSERT_TRUE(dir.write("prog/pak/scenario/rules/scenario.nut", RULES_SCENARIO));
		scen = new scenario_t(&world());
		const char *err = scen->init(folder.c_str(), "rules", &world());
		ASSERT_EQ(err, nullptr) << err;
		// Records the news texts, so that tests can count messages and tell a refusal with a text
		// from a silent one.
		windows.on_show_news_window = [this](const char *text, koord, image_id, uint32, bool) { news.push_back(text); };
	}

	void TearDown() override
	{
		// The base class takes its part down while the paths still point into the temporary
		// folder; only then do the saved values return.
		DepotLabelScriptTest::TearDown();
		memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
		env_t::objfilename = saved_pak;
	}

	// What the script was last asked.
	std::string asked()
	{
		plainstring v;
		EXPECT_EQ(scen->get_script()->call_function(script_vm_t::FORCE, "get_asked", v), nullptr);
		return v.c_str() ? v.c_str() : "null";
	}

	// Sets the script's global on which both rules depend. A convoy number selects convoys
	// relative to it, and a negative number refuses every schedule.
	void set_refused(int id)
	{
		ASSERT_EQ(scen->get_script()->eval_string(("refused = " + std::to_string(id)).c_str()), nullptr);
	}

	// The depot window's "Start" for the convoy, issued here or by a peer.
	void press_start(convoihandle_t cnv, bool here)
	{
		tool_change_depot_t tool;
		const std::string text = "b," + depot_text() + "," + std::to_string(cnv.get_id());
		tool.default_param = text.c_str();
		// The flag marks a command issued on this instance. Without it the refusal works the same
		// but shows no news here.
		tool.flags = here ? TOOL_FLAG_LOCAL : 0;
		tool.init(company(0));
	}

	fake_window_services_t windows;
	std::vector<std::string> news;
	scenario_t *scen = nullptr;
	char saved_program_dir[sizeof(env_t::program_dir)];
	plainstring saved_pak;
};

TEST_F(DepotScenarioRulesTest, TheScriptDecidesWhichConvoyLeavesTheDepot)
{
	intr_disable();
	// The order of these four matters, because the script tells them apart by distance from the
	// refused number. If the first is 5, then 6 gets an empty text, 7 raises an error and 8 gets
	// null, so the numbers must be consecutive.
	const convoihandle_t refused = bus_in_depot();
	const convoihandle_t silent = bus_in_depot();
	const convoihandle_t broken = bus_in_depot();
	const convoihandle_t allowed = bus_in_depot();
	set_refused(refused.get_id());

	// Refused with a text: only the instance that pressed the button sees it.
	press_start(refused, false);
	EXPECT_TRUE(news.empty());
	press_start(refused, true);
	ASSERT_EQ(news.size(), 1u);
	EXPECT_EQ(news[0], "Not this bus");
	EXPECT_EQ(refused->get_state(), convoi_t::INITIAL);
	// The note holds the company's number, the convoy's number, whether the depot arrived as a
	// depot_x, and its square.
	EXPECT_EQ(asked(), "0 " + std::to_string(refused.get_id()) + " true 12,40");
	// Refused without a text: no message.
	press_start(silent, true);
	EXPECT_EQ(silent->get_state(), convoi_t::INITIAL);
	EXPECT_EQ(news.size(), 1u);
	// A failing rule allows; so does no answer.
	press_start(broken, true);
	EXPECT_NE(broken->get_state(), convoi_t::INITIAL);
	press_start(allowed, true);
	EXPECT_NE(allowed->get_state(), convoi_t::INITIAL);
	// The broken and the allowed convoy have left; the two refused ones remain.
	EXPECT_EQ(depot->convoi_count(), 2u);
	EXPECT_EQ(news.size(), 1u);
	// Without a convoy or a depot the answer is an empty text, a refusal without a message, and
	// not null, which would allow.
	EXPECT_EQ(scen->is_convoy_allowed(company(0), convoihandle_t(), depot), std::string(""));
	EXPECT_EQ(scen->is_convoy_allowed(company(0), refused, nullptr), std::string(""));
	// Starting all asks for each and keeps the refused ones, silently.
	EXPECT_FALSE(depot->start_all_convoys());
	EXPECT_EQ(depot->convoi_count(), 2u);
	EXPECT_EQ(news.size(), 1u);
}

TEST_F(DepotScenarioRulesTest, ARefusedScheduleMakesNoLine)
{
	// With -1 the rule refuses and no line is added; with 0 it allows and exactly one is.
	struct {
		int refused;
		uint32 lines;
	} cases[] = {{-1, 0}, {0, 1}};
	for(const auto &c : cases) {
		set_refused(c.refused);
		const uint32 before = company(0)->get_line_list().get_count();
		tool_change_line_t tool;
		// The schedule in this text reaches the script as waytype 1 with no entries, which is the
		// wording expected below.
		tool.default_param = "c,0,1,0,0|1|";
		tool.flags = TOOL_FLAG_LOCAL;
		tool.init(company(0));
		EXPECT_EQ(company(0)->get_line_list().get_count() - before, c.lines) << c.refused;
		// The script is asked in both cases, not only when it refuses.
		EXPECT_EQ(asked(), "0 schedule of waytype 1 with 0 entries") << c.refused;
	}
	ASSERT_EQ(news.size(), 1u);
	EXPECT_EQ(news[0], "No new lines");
	EXPECT_EQ(scen->is_schedule_allowed(company(0), nullptr), std::string(""));
}

// A server's script is never asked: its clients have none, and every
// instance must decide alike.
TEST_F(DepotScenarioRulesTest, OnANetworkServerTheScriptIsNotAsked)
{
	intr_disable();
	const convoihandle_t cnv = bus_in_depot();
	set_refused(-1);
	// Shows first that both rules do refuse outside a network game. Without this the null answers
	// further down would prove nothing.
	ASSERT_STREQ(scen->is_schedule_allowed(company(0), cnv->get_schedule()), "No new lines");
	set_refused(cnv.get_id());
	ASSERT_STREQ(scen->is_convoy_allowed(company(0), cnv, depot), "Not this bus");
	// These settings are global. The answers are stored and compared only after the old values are
	// back.
	const bool saved_mode = env_t::networkmode;
	const uint16 saved_server = env_t::server;
	env_t::networkmode = true;
	env_t::server = 13353;
	const char *convoy_answer = scen->is_convoy_allowed(company(0), cnv, depot);
	set_refused(-1);
	const char *schedule_answer = scen->is_schedule_allowed(company(0), cnv->get_schedule());
	env_t::networkmode = saved_mode;
	env_t::server = saved_server;
	// Null allows, although the script was set to refuse in both cases.
	EXPECT_EQ(convoy_answer, nullptr);
	EXPECT_EQ(schedule_answer, nullptr);
}

} // namespace
