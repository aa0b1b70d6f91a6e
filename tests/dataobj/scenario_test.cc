/*
 * Starts scenario scripts on a small world in a temporary folder and checks what the engine makes
 * of their answers: won and lost masks, refused starts, forbidden tools, savegame records and
 * cached texts. The fixture points process-wide settings, the clock and the working folder at test
 * values in SetUp and puts them back in TearDown. Most tests write a script through start(), drive
 * the scenario with step() and then read script globals back with script_int. The record fixture
 * adds helpers that write a scenario's record alone to a file and read it into a fresh scenario.
 * Script texts go through a cache shared by all scenarios, so tests clear it where leftovers would
 * count.
 */
#include "dataobj/scenario.h"

#include "dataobj/dynamic_string.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "kelsys.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "script/api_param.h"
#include "script/script.h"
#include "support/fake_window_services.h"
#include "support/script_eval.h"
#include "kelsys.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The time handed to the engine. It moves when a test adds to it and is not reset between tests,
// so tests may rely on differences but not on its absolute value.
uint32 fake_now = 100000;
uint32 fake_clock()
{
	return fake_now;
}

// The minimum a script needs to start: the answer "<attach>" takes the world that is already there
// instead of loading a map. A script without a usable get_map_file is refused with "No scenario
// map specified".
const char *const ATTACH = "function get_map_file() { return \"<attach>\" }\n";

// Scenario folders in a temporary folder, started on a small world; the
// program folder is the build's, which holds the base scripts.
class ScenarioTest : public ::testing::Test {
protected:
	// Everything global is saved before it is changed, since these settings outlive the fixture
	// and would reach the tests that run next in the same process.
	void SetUp() override
	{
		memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
		saved_pak = env_t::objfilename;
		// A program folder of its own: the build's base scripts, and the
		// scenarios in the folder of the pakset "pak/".
		std::filesystem::create_directories(dir.file("prog/script"));
		// The base scripts are copied rather than used in place, so the scenario folders can live
		// under the same program folder without writing into the build.
		for(const auto &entry : std::filesystem::directory_iterator(std::string(KEL_BINARY_DIR) + "/script")) {
			std::filesystem::copy(entry.path(), dir.file("prog/script/" + entry.path().filename().string()));
		}
		// The folder name ends in a slash, and snprintf keeps it within the fixed-size array.
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", dir.file("prog").c_str());
		env_t::objfilename = "pak/";
		saved_size_x = env_t::default_settings.get_size_x();
		saved_size_y = env_t::default_settings.get_size_y();
		// Set before the world is constructed, so that a world made from the default settings gets
		// 32 by 24 tiles.
		env_t::default_settings.set_size(32, 24);
		world = std::make_unique<karte_t>();
		world->init_tiles();
		install_script_host();
		dr_set_clock(&fake_clock);
		// The scripts' logs go to the temporary folder.
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		// Changed only after the old folder has been stored in saved_cwd; TearDown needs it to
		// find its way back.
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
		// A null tab name is recorded as an empty string, because building a std::string from null
		// is undefined.
		windows.on_open_scenario_info = [this](const char *tab) { opened_tabs.push_back(tab ? tab : ""); };
	}

	// The world goes first, while the settings, the clock and the window hooks it was run with are
	// still in place. The working folder is changed back here as well, before the fixture's
	// members, the temporary folder among them, are destroyed.
	void TearDown() override
	{
		world.reset();
		dr_chdir(saved_cwd);
		dr_set_clock(nullptr);
		// The keys of this cache, such as "get_info_text(0)", name a function and a company but no
		// scenario. An entry left behind would answer for the next test's script.
		dynamic_string::clear_cache();
		env_t::default_settings.set_size(saved_size_x, saved_size_y);
		memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
		env_t::objfilename = saved_pak;
		script_api::coordinate_transform_t::set_rotation(4);
	}

	// Ends in a slash, so a scenario name can be appended directly. It is the same place that
	// write_scenario reaches with a path relative to the temporary folder.
	std::string folder() const { return dir.path() + "/prog/pak/scenario/"; }

	// An ASSERT in this helper leaves the helper alone, not the calling test; a failed write is
	// recorded and the test then goes on to init().
	void write_scenario(const std::string &name, const std::string &script)
	{
		std::filesystem::create_directories(folder() + name);
		ASSERT_TRUE(dir.write("prog/pak/scenario/" + name + "/scenario.nut", script));
	}

	// Starts a scenario; on success the world holds it.
	scenario_t *start(const std::string &name, const std::string &script, const char **err = nullptr)
	{
		write_scenario(name, script);
		// Allocated on the heap because a successful init() hands the scenario to the world. From
		// then on the tests use the returned pointer without deleting it, and it is good until the
		// world gets another scenario.
		scenario_t *scen = new scenario_t(world.get());
		const char *e = scen->init(folder().c_str(), name.c_str(), world.get());
		if(err) {
			*err = e;
		}
		// On failure the world has not taken the scenario, so it is deleted here. The caller still
		// reads the error text afterwards, which means that text must not belong to the scenario.
		if(e) {
			EXPECT_EQ(scen->get_what_scenario(), scenario_t::INACTIVE);
			delete scen;
			return nullptr;
		}
		EXPECT_EQ(world->get_scenario(), scen);
		return scen;
	}

	temp_dir_t dir;
	// Held by pointer so that SetUp can build it after the settings are changed and TearDown can
	// destroy it before they are restored.
	std::unique_ptr<karte_t> world;
	fake_window_services_t windows;
	// Tab names in the order they were opened, filled by the hook set in SetUp.
	std::vector<std::string> opened_tabs;
	// Sized from the original array, which lets both memcpy calls move the whole buffer.
	char saved_program_dir[sizeof(env_t::program_dir)];
	plainstring saved_pak;
	char saved_cwd[4096] = "";
	sint32 saved_size_x = 0, saved_size_y = 0;
};

// --- lifecycle -----------------------------------------------------------------

TEST_F(ScenarioTest, AWinnerMakesEveryOtherCompanyLoseAndIsNotAskedAgain)
{
	// The script counts the questions per company in an array of two slots. A question for a
	// company above 1 would index past its end and raise a script error.
	scenario_t *scen = start("win", std::string(ATTACH) + R"(
asked <- [0, 0]
function is_scenario_completed(pl) { asked[pl]++; return pl == 0 ? 100 : 0 }
)");
	ASSERT_NE(scen, nullptr);
	ASSERT_NE(world->get_player(0), nullptr);
	ASSERT_NE(world->get_player(1), nullptr);
	scen->step();
	EXPECT_EQ(scen->get_won_mask(), 0x0001);
	// All sixteen bits less the winner's: 0xFFFF without 0x0001 is 0xFFFE.
	EXPECT_EQ(scen->get_lost_mask(), 0xFFFE);
	scen->step();
	// Two steps but one question each: the first step decided both companies, and a decided
	// company is left out of the second.
	EXPECT_EQ(script_int(scen->get_script(), "asked[0]"), 1);
	EXPECT_EQ(script_int(scen->get_script(), "asked[1]"), 1);
	EXPECT_EQ(scen->get_completion(0), 100);
	EXPECT_EQ(scen->get_completion(1), -1);
	// Bit 15 is set in the lost mask, yet the completion reads 0 and not -1. The mask and the
	// completion figure therefore cannot be derived from one another for every company number.
	EXPECT_EQ(scen->get_completion(15), 0);
}

// Company 1 gives the answer under test and company 0 answers 0. An answer of -5 becomes -1 and
// sets just bit 1 of the lost mask. An answer of 150 becomes 100, wins, and makes the rest lose:
// 0xFFFF less 0x0002 is 0xFFFD. An answer of 40 decides nothing.
TEST_F(ScenarioTest, CompletionAnswersAreClampedAndNegativeOnesLose)
{
	struct case_t {
		sint32 answer;
		sint32 completion;
		uint16 won, lost;
	} cases[] = {
		{-5, -1, 0, 0x0002},
		{150, 100, 0x0002, 0xFFFD},
		{40, 40, 0, 0},
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.answer);
		// The answer is part of the folder name, as in "c-5", so the cases do not share a script.
		// Each case also needs a new scenario, because won and lost bits stay set once decided.
		scenario_t *scen = start("c" + std::to_string(c.answer), std::string(ATTACH) +
		                                                            "function is_scenario_completed(pl) { return pl == 1 ? " +
		                                                            std::to_string(c.answer) + " : 0 }\n");
		ASSERT_NE(scen, nullptr);
		scen->step();
		EXPECT_EQ(scen->get_completion(1), c.completion);
		EXPECT_EQ(scen->get_won_mask(), c.won);
		EXPECT_EQ(scen->get_lost_mask(), c.lost);
		// Company 0's figure follows from the expected masks: in the 150 case its lost bit is set
		// and it reads -1, in the other two it keeps its own answer 0.
		EXPECT_EQ(scen->get_completion(0), (c.won & 1) ? 100 : ((c.lost & 1) ? -1 : 0));
	}
}

TEST_F(ScenarioTest, ASuspendedAnswerArrivesThroughTheCallback)
{
	// Two sleeps are needed. Company 1's question in the same step already resumes the thread
	// once, so with a single sleep the answer would arrive within the first step and nothing would
	// be seen pending.
	scenario_t *scen = start("slow", std::string(ATTACH) + R"(
function is_scenario_completed(pl) { if(pl == 0) { sleep(); sleep(); return 100 } return 0 }
)");
	ASSERT_NE(scen, nullptr);
	// 7 is a marker that the script never returns. Finding it unchanged after the step shows that
	// a suspended call does not overwrite the last known completion.
	world->get_player(0)->set_scenario_completion(7);
	scen->step();
	EXPECT_EQ(world->get_player(0)->get_scenario_completion(), 7);
	EXPECT_EQ(scen->get_won_mask(), 0);
	// Company 1's call resumed the thread, which sleeps again; the next
	// step's call resumes it once more, and the late answer wins.
	scen->step();
	EXPECT_EQ(scen->get_won_mask(), 0x0001);
	EXPECT_EQ(scen->get_completion(0), 100);
}

TEST_F(ScenarioTest, AttachKeepsTheWorldAndItsSavegameName)
{
	world->get_settings().set_filename("mine.sve");
	// The bare pointer is kept to show that attaching neither replaces the world nor makes a new
	// one.
	karte_t *before = world.get();
	scenario_t *scen = start("attach", ATTACH);
	ASSERT_NE(scen, nullptr);
	EXPECT_EQ(karte_t::world, before);
	EXPECT_STREQ(world->get_settings().get_filename(), "mine.sve");
	EXPECT_EQ(scen->get_what_scenario(), scenario_t::SCRIPTED);
	// eval_string returns null on success. It runs in the scenario's own instance, so the new
	// global can be read back through get_script().
	EXPECT_EQ(scen->eval_string("x <- 5"), nullptr);
	EXPECT_EQ(script_int(scen->get_script(), "x"), 5);
}

// A missing file, a syntax error and a throwing script share one text; a missing get_map_file and
// a throwing one share the second. Paths that leave the folder or are absolute give the same text
// as a map that does not exist. In none of the cases may the world's scenario pointer change.
TEST_F(ScenarioTest, StartFailuresGiveTheirTextsAndLeaveTheWorldAlone)
{
	struct case_t {
		const char *name;
		const char *script;  // null: no scenario.nut
		const char *error;
	} cases[] = {
		{"nofile", nullptr, "Loading scenario script failed"},
		{"broken", "function (", "Loading scenario script failed"},
		{"throws", "throw \"no\"", "Loading scenario script failed"},
		{"nomap", "x <- 1", "No scenario map specified"},
		{"badmap", "function get_map_file() { throw 1 }", "No scenario map specified"},
		{"outside", "function get_map_file() { return \"../other/map.sve\" }", "Could not load scenario map!"},
		{"absolute", "function get_map_file() { return \"/tmp/map.sve\" }", "Could not load scenario map!"},
		{"missing", "function get_map_file() { return \"map.sve\" }", "Could not load scenario map!"},
	};
	scenario_t *before = world->get_scenario();
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		// Made for the case without a script too, so that what is missing there is scenario.nut
		// and not the folder.
		std::filesystem::create_directories(folder() + c.name);
		const char *err = nullptr;
		// start() always writes a script, so the case without one calls init() itself. That
		// scenario lives on the stack, which works because a failed init() leaves the world
		// without a pointer to it.
		if(c.script) {
			EXPECT_EQ(start(c.name, c.script, &err), nullptr);
		}
		else {
			scenario_t scen(world.get());
			err = scen.init(folder().c_str(), c.name, world.get());
			EXPECT_EQ(scen.get_what_scenario(), scenario_t::INACTIVE);
		}
		ASSERT_NE(err, nullptr);
		EXPECT_STREQ(err, c.error);
		EXPECT_EQ(world->get_scenario(), before);
	}
}

TEST_F(ScenarioTest, AFailingBaseScriptStopsTheStart)
{
	// This second program folder holds nothing but a broken base script. The scenario itself stays
	// in the fixture's folder and is valid, so the failure can be put down to the base script.
	// TearDown restores program_dir.
	temp_dir_t program;
	std::filesystem::create_directories(program.file("script"));
	ASSERT_TRUE(program.write("script/script_base.nut", "this is not a script"));
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
	const char *err = nullptr;
	EXPECT_EQ(start("base", ATTACH, &err), nullptr);
	EXPECT_STREQ(err, "Loading scenario script failed");
}

TEST_F(ScenarioTest, TextFilesFallBackAndAreCachedUntilTheNextScenario)
{
	scenario_t *scen = start("texts", ATTACH);
	ASSERT_NE(scen, nullptr);
	std::filesystem::create_directories(folder() + "texts/en");
	// The length of 11 is passed explicitly because the text has a zero byte inside: 6 letters,
	// the zero and 4 more. Read as a C string, the result ends after "folder".
	ASSERT_TRUE(dir.write("prog/pak/scenario/texts/plain.txt", std::string("folder\0rest", 11)));
	EXPECT_STREQ(scen->load_language_file("plain.txt").c_str(), "folder");
	// Added afterwards where it would be found first: the cache answers.
	ASSERT_TRUE(dir.write("prog/pak/scenario/texts/en/plain.txt", "english"));
	EXPECT_STREQ(scen->load_language_file("plain.txt").c_str(), "folder");
	EXPECT_STREQ(scen->load_language_file(nullptr).c_str(), "(null)");
	EXPECT_STREQ(scen->load_language_file("gone.txt").c_str(), "");
	ASSERT_TRUE(dir.write("prog/pak/secret.txt", "secret"));
	// Seen from the scenario's folder this path leads to the file written just before. It exists,
	// so the empty answer comes from the path and not from a missing file.
	EXPECT_STREQ(scen->load_language_file("../../secret.txt").c_str(), "");
	// Constructing another scenario is enough to empty the file cache; it is never started. The
	// old scenario then looks again and finds the file in "en" ahead of the one in its main
	// folder.
	scenario_t next(world.get());
	EXPECT_STREQ(scen->load_language_file("plain.txt").c_str(), "english");
}

TEST_F(ScenarioTest, TheCalendarAndTheWorldStepReachTheScript)
{
	// The script's counters tell the two callbacks apart: two months and one year must arrive as 2
	// and 1, so a year that also counted as a month would show.
	scenario_t *scen = start("calendar", std::string(ATTACH) + R"(
months <- 0; years <- 0
function new_month() { months++ }
function new_year() { years++ }
)");
	ASSERT_NE(scen, nullptr);
	scen->new_month();
	scen->new_month();
	scen->new_year();
	EXPECT_EQ(script_int(scen->get_script(), "months"), 2);
	EXPECT_EQ(script_int(scen->get_script(), "years"), 1);
}

TEST_F(ScenarioTest, WinningOpensTheResultTabForTheActiveCompany)
{
	// The script lets any company win and puts the company number into its result text. "won 0"
	// therefore shows for which company the text was asked.
	scenario_t *scen = start("result", std::string(ATTACH) +
	                                       "function is_scenario_completed(pl) { return 100 }\n"
	                                       "function get_result_text(pl) { return \"won \" + pl }\n");
	ASSERT_NE(scen, nullptr);
	scen->step();
	// An ASSERT, because back() on an empty vector is undefined.
	ASSERT_FALSE(opened_tabs.empty());
	EXPECT_EQ(opened_tabs.back(), "result");
	EXPECT_STREQ(scen->result_text.get_text(), "won 0");
}

// --- hostile scripts -------------------------------------------------------------

TEST_F(ScenarioTest, HostileScriptsAreStoppedAndTheGameGoesOn)
{
	// The scripts loop without end, recurse without end or hoard memory, each in a different
	// callback. All of them must still start, even the one whose start() never returns, so a
	// stopped callback does not count as a failed start.
	struct case_t {
		const char *name;
		const char *script;
	} cases[] = {
		{"loopstart", "function start() { while(true) {} }"},
		{"loopstep", "function is_scenario_completed(pl) { while(true) {} }"},
		{"recursion", "function f(n) { return f(n + 1) + 1 }\nfunction is_scenario_completed(pl) { return f(0) }"},
		{"bigarray", "keep <- []\nfunction is_scenario_completed(pl) { keep.append(array(1 << 25)); return 0 }"},
		{"table", "t <- {}\nn <- 0\nfunction is_scenario_completed(pl) {\n"
		          "  for(local i = 0; i < 2000; i++) { t[n] <- \"some text to hold \" + n; n++ }\n  return 0 }"},
		{"loopsave", "function save() { while(true) {} }"},
		{"looptool", "function is_tool_allowed(pl, t, w) { while(true) {} }"},
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		scenario_t *scen = start(c.name, std::string(ATTACH) + c.script);
		ASSERT_NE(scen, nullptr);
		// Company 15 makes the rule hold for all companies, which is why the question for player 0
		// below is refused. The rule is kept by the engine and must go on working when the script
		// no longer answers.
		scen->forbid_tool(15, 7);
		// One call of the "table" script adds 2000 entries, so it takes many steps to bring the
		// account near its limit.
		for(int i = 0; i < 600; i++) {
			scen->step();
		}
		// The account may pass the limit by up to 8 MiB (8 << 20 bytes).
		EXPECT_LE(scen->get_script()->get_account().used, script_vm_t::MEMORY_LIMIT + (8u << 20));
		EXPECT_FALSE(scen->is_tool_allowed(world->get_player(0), 7, -1));
		// In the "looptool" case the script never gives a verdict on tool 8. The tool stays
		// allowed, so a missing answer does not forbid anything.
		EXPECT_TRUE(scen->is_tool_allowed(world->get_player(0), 8, -1));
		const std::string file = dir.file(std::string(c.name) + ".sve");
		// Saving calls the script's save() as well; in the "loopsave" case that call never
		// finishes, and the file must be written all the same.
		EXPECT_TRUE(world->save(file.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	}
}

TEST_F(ScenarioTest, AnInstanceAboveItsAccountIsStoppedWithOneError)
{
	std::vector<std::string> errors;
	windows.on_show_script_error = [&](ptrdiff_t, const char *text, const char *) { errors.push_back(text); };
	scenario_t *scen = start("grow", std::string(ATTACH) + R"(
t <- {}
n <- 0
function is_scenario_completed(pl) {
	for(local i = 0; i < 2000; i++) { t[n] <- "0123456789012345678901234567890123456789" + n; n++ }
	return 0
}
)");
	ASSERT_NE(scen, nullptr);
	// The bound of 2000 steps turns an instance that is never stopped into a failed assertion
	// below instead of an endless test.
	for(int i = 0; i < 2000 && !scen->get_script()->is_stopped(); i++) {
		scen->step();
	}
	ASSERT_TRUE(scen->get_script()->is_stopped());
	// Counted after the stop: ten more steps must add no message, so a stopped instance is not
	// reported again at each call.
	const size_t shown = errors.size();
	for(int i = 0; i < 10; i++) {
		scen->step();
	}
	// The stop is reported once; the engine's refusal of the request that
	// found the account full may come before it.
	EXPECT_EQ(errors.size(), shown);
	ASSERT_GE(errors.size(), 1u);
	EXPECT_NE(errors.back().find("out of memory"), std::string::npos);
	EXPECT_NE(std::string(scen->get_error_text()).find("out of memory"), std::string::npos);
}

// --- the savegame record -----------------------------------------------------------

const char *const SAVING = R"(
function get_map_file() { return "<attach>" }
state <- 0; saves <- 0; resumed <- 0
function save() { saves++; return "state <- " + state + "; saves <- " + saves }
function resume_game() { resumed++ }
function get_info_text(pl) { return "info of " + pl }
)";

// Works on the scenario's record by itself, outside a full savegame, so its bytes can be compared
// and written by hand.
class ScenarioRecordTest : public ScenarioTest {
protected:
	// Writes the record alone into a file of that savegame version.
	std::string write_record(scenario_t *scen, const char *version = nullptr)
	{
		// The counter is shared with write_raw, which gives each file of a test its own name, and
		// an earlier record stays readable after later ones.
		const std::string file = dir.file("record" + std::to_string(files++) + ".sve");
		loadsave_t out;
		EXPECT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "pak/", version ? version : env_t::savegame_version_str));
		// A null scenario gives a file without a record. Its size tells where the record starts in
		// other files.
		if(scen) {
			EXPECT_EQ(scen->rdwr(&out), nullptr);
		}
		EXPECT_EQ(out.close(), nullptr);
		return file;
	}

	// Reads a record into the world's fresh scenario: its error text.
	const char *read_record(const std::string &file, scenario_t *&scen)
	{
		// The world receives the scenario before the record is read, because reading runs script
		// code. The caller gets the pointer through the reference and does not own it.
		scen = new scenario_t(world.get());
		world->set_scenario(scen);
		loadsave_t in;
		EXPECT_TRUE(in.rd_open(file.c_str()));
		const char *err = scen->rdwr(&in);
		in.close();
		return err;
	}

	// A record of state 7 written field by field; `rest` writes what follows
	// the name.
	template<class F>
	std::string write_raw(const char *name, F rest)
	{
		const std::string file = dir.file("raw" + std::to_string(files++) + ".sve");
		loadsave_t out;
		EXPECT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "pak/", env_t::savegame_version_str));
		// Order and widths must follow scenario_t::rdwr: state in two bytes, rotation in one, two
		// masks of two bytes each, then the name. A change to the layout has to be repeated here.
		uint16 state = 7, won = 0, lost = 0;
		uint8 rotation = 0;
		out.rdwr_short(state);
		out.rdwr_byte(rotation);
		out.rdwr_short(won);
		out.rdwr_short(lost);
		// rdwr_str works on a pointer variable, hence the copy of the parameter.
		const char *n = name;
		out.rdwr_str(n);
		rest(out);
		EXPECT_EQ(out.close(), nullptr);
		return file;
	}

	int files = 0;
};

TEST_F(ScenarioRecordTest, ARunningScenarioComesBackWithItsStateRulesAndTexts)
{
	scenario_t *scen = start("saved", SAVING);
	ASSERT_NE(scen, nullptr);
	// Changes a global after the start, so the value 42 can only come back through the text
	// returned by save(), not by running the script file again.
	scen->eval_string("state <- 42");
	scen->forbid_way_tool_rect(0, 4100, 1, koord(9, 2), koord(3, 7), "keep off");
	scen->forbid_tool(15, 4097);
	// 0x0004 is 1 << 2, the lost bit of company 2; it is checked after loading as completion -1.
	scen->update_won_lost(0, 0x0004);
	// Puts one computed text into the cache, so the record has a cache entry to carry.
	scen->info_text.update(scen->get_script(), world->get_player(0), true);
	const std::string file = write_record(scen);
	// Writing the record calls save() once. It counts first and then returns "state <- 42; saves
	// <- 1", which explains why the loaded instance also has saves at 1 without having saved.
	EXPECT_EQ(script_int(scen->get_script(), "saves"), 1);
	const std::string golden_rules = scen->get_forbidden_text();

	scenario_t *loaded = nullptr;
	ASSERT_EQ(read_record(file, loaded), nullptr);
	EXPECT_EQ(loaded->get_what_scenario(), scenario_t::SCRIPTED);
	EXPECT_FALSE(loaded->is_load_failed());
	EXPECT_STREQ(loaded->get_scenario_name(), "saved");
	EXPECT_EQ(loaded->get_lost_mask(), 0x0004);
	EXPECT_EQ(loaded->get_won_mask(), 0);
	EXPECT_EQ(loaded->get_forbidden_text(), golden_rules);
	ASSERT_NE(loaded->get_script(), nullptr);
	EXPECT_EQ(script_int(loaded->get_script(), "state"), 42);
	EXPECT_EQ(script_int(loaded->get_script(), "saves"), 1);
	// resume_game ran once for the load, whereas a fresh start leaves this counter at 0.
	EXPECT_EQ(script_int(loaded->get_script(), "resumed"), 1);
	EXPECT_EQ(loaded->get_completion(2), -1);
	// The saved text is shown before the script is asked again.
	EXPECT_STREQ(dynamic_string::fetch_result("get_info_text(0)", nullptr, nullptr, false), "info of 0");
	EXPECT_FALSE(loaded->is_tool_allowed(world->get_player(3), 4097, -1));

	// Written again, the record has the same bytes but for the save count.
	loaded->eval_string("saves <- 0");
	const std::string again = write_record(loaded);
	// Equal bytes need the second save() to return the same text. That is why the counter was set
	// back to 0: it becomes 1 again during the write.
	EXPECT_EQ(temp_dir_t::read(again), temp_dir_t::read(file));
}

TEST_F(ScenarioRecordTest, TheBytesOfARecord)
{
	// A file without a record, whose length is cut off the front of the others. This holds as long
	// as the pak name and version, and with them the header, are the same.
	const std::string empty = temp_dir_t::read(write_record(nullptr));
	scenario_t none(world.get());
	const std::string inactive = temp_dir_t::read(write_record(&none)).substr(empty.size());
	// An inactive scenario writes its two-byte state 0 and nothing more.
	EXPECT_EQ(inactive, std::string("\0\0", 2));

	dynamic_string::clear_cache();
	scenario_t *scen = start("bytes", std::string(ATTACH) + "function save() { return \"a <- 1\" }");
	ASSERT_NE(scen, nullptr);
	// The corners have heights 3 and 0 in that order, but the record holds 0 and then 3: heights
	// are sorted into low and high.
	scen->forbid_way_tool_cube(2, 0x1004, 1, koord3d(1, 2, 3), koord3d(4, 5, 0), "m");
	// Enters a text without asking the script, so the record ends in exactly one known cache
	// entry.
	dynamic_string::record_result("get_goal_text(0)", "g");
	const std::string bytes = temp_dir_t::read(write_record(scen)).substr(empty.size());
	// The length is given because the literal is full of zero bytes; its summands follow the rows
	// and make 70. Numbers are little-endian, tool 0x1004 being 04 10, and a string has a two-byte
	// length and no terminator. The literals are split after the escapes because in "\x00bytes"
	// the b would be read as another hex digit.
	const std::string golden = std::string(
		"\x07\x00"                          // state
		"\x00"                              // rotation
		"\x00\x00\x00\x00"                  // won, lost
		"\x05\x00" "bytes"                  // name
		"\x06\x00" "a <- 1"                 // data
		"\x01\x00\x00\x00"                  // one rule
		"\x02\x02\x04\x10\x01\x00"          // area, company 2, tool, waytype
		"\x01\x00\x02\x00\x04\x00\x05\x00"  // corners
		"\x00\x03"                          // heights
		"\x01\x00" "m"                      // message
		"\x01\x00\x00\x00"                  // one cached text
		"\x10\x00" "get_goal_text(0)" "\x01\x00" "g", 2 + 1 + 4 + 7 + 8 + 4 + 6 + 8 + 2 + 3 + 4 + 18 + 3);
	EXPECT_EQ(bytes, golden);
}

TEST_F(ScenarioRecordTest, AnOldRecordHasNoTextCache)
{
	scenario_t *scen = start("old", SAVING);
	ASSERT_NE(scen, nullptr);
	// Fills the cache first; otherwise the sizes would differ merely by the count, and there would
	// be no text to miss after loading.
	scen->info_text.update(scen->get_script(), world->get_player(0), true);
	const std::string old_file = write_record(scen, "0.120.2");
	const std::string new_file = write_record(scen, "0.120.3");
	EXPECT_LT(temp_dir_t::read(old_file).size(), temp_dir_t::read(new_file).size());
	// Without this the text asked for above would still be in the cache, and the last check could
	// not tell whether the old record had brought it.
	dynamic_string::clear_cache();
	scenario_t *loaded = nullptr;
	ASSERT_EQ(read_record(old_file, loaded), nullptr);
	EXPECT_EQ(loaded->get_what_scenario(), scenario_t::SCRIPTED);
	EXPECT_EQ(dynamic_string::fetch_result("get_info_text(0)", nullptr, nullptr, false), nullptr);
}

TEST_F(ScenarioRecordTest, PrivatePaksComeFirst)
{
	scenario_t *scen = start("both", SAVING);
	ASSERT_NE(scen, nullptr);
	const std::string file = write_record(scen);
	char cwd[4096];
	ASSERT_NE(dr_getcwd(cwd, sizeof(cwd)), nullptr);
	std::filesystem::create_directories(dir.file("home/addons/pak/scenario/both"));
	// The same script with one more global. Whether "addon" exists after loading tells which of
	// the two folders the script came from.
	ASSERT_TRUE(dir.write("home/addons/pak/scenario/both/scenario.nut", std::string(SAVING) + "addon <- 1\n"));
	// The addons folder is looked up from the working folder, so the test moves there.
	ASSERT_EQ(dr_chdir(dir.file("home").c_str()), 0);
	const bool before = env_t::default_settings.get_with_private_paks();
	for(bool private_paks : {true, false}) {
		SCOPED_TRACE(private_paks);
		env_t::default_settings.set_with_private_paks(private_paks);
		scenario_t *loaded = nullptr;
		EXPECT_EQ(read_record(file, loaded), nullptr);
		ASSERT_NE(loaded->get_script(), nullptr);
		EXPECT_EQ(script_int(loaded->get_script(), "(\"addon\" in getroottable()) ? 1 : 0"), private_paks ? 1 : 0);
	}
	// TearDown restores the map size but not this setting, so the test puts it back itself.
	env_t::default_settings.set_with_private_paks(before);
	dr_chdir(cwd);
}

TEST_F(ScenarioRecordTest, HostileRecordsEndInTheirErrors)
{
	write_scenario("ok", SAVING);
	// Two zero counts, for rules and for cached texts, complete a record whose earlier part is
	// under test.
	auto no_rules = [](loadsave_t &out) {
		uint32 zero = 0;
		out.rdwr_long(zero);
		out.rdwr_long(zero);
	};
	// There are two outcomes. With `refused`, rdwr returns an error and the scenario ends inactive
	// without rules. With `load_failed`, rdwr succeeds and the scenario stays scripted, but it is
	// marked as not properly loaded.
	struct case_t {
		const char *what;
		std::string file;
		bool refused;
		bool load_failed;
	};
	std::vector<case_t> cases;
	cases.push_back({"name leaving the folder", write_raw("../../x", [&](loadsave_t &out) {
		const char *data = nullptr;
		out.rdwr_str(data);
		uint32 one = 1;
		out.rdwr_long(one);
		scenario_t::forbidden_t rule(scenario_t::forbidden_t::TOOL_RULE, 15, 4097, -1);
		rule.rdwr(&out);
		uint32 zero = 0;
		out.rdwr_long(zero);
	}), false, true});
	for(const char *bad : {"", ".", "..", "a/b", "a\\b", "/abs"}) {
		cases.push_back({bad, write_raw(bad, [&](loadsave_t &out) {
			const char *data = nullptr;
			out.rdwr_str(data);
			no_rules(out);
		}), false, true});
	}
	// The saved data must run through in one go. A sleep in it counts as failure, and the
	// assignment behind the sleep must not happen later either.
	cases.push_back({"data that sleeps", write_raw("ok", [&](loadsave_t &out) {
		const char *data = "sleep(); state <- 9";
		out.rdwr_str(data);
		no_rules(out);
	}), false, true});
	cases.push_back({"data that fails", write_raw("ok", [&](loadsave_t &out) {
		const char *data = "throw \"bad\"";
		out.rdwr_str(data);
		no_rules(out);
	}), false, true});
	cases.push_back({"endless data", write_raw("ok", [&](loadsave_t &out) {
		const char *data = "while(true) {}";
		out.rdwr_str(data);
		no_rules(out);
	}), false, true});
	// The file ends after the count. The reader must stop there and not make room for 0xFFFFFFFF
	// rules first.
	cases.push_back({"huge rule count", write_raw("ok", [&](loadsave_t &out) {
		const char *data = nullptr;
		out.rdwr_str(data);
		uint32 many = 0xFFFFFFFF;
		out.rdwr_long(many);
	}), true, false});
	cases.push_back({"rules beyond the end", write_raw("ok", [&](loadsave_t &out) {
		const char *data = nullptr;
		out.rdwr_str(data);
		uint32 some = 1000;
		out.rdwr_long(some);
	}), true, false});
	cases.push_back({"cache beyond the end", write_raw("ok", [&](loadsave_t &out) {
		const char *data = nullptr;
		out.rdwr_str(data);
		uint32 zero = 0, some = 5000;
		out.rdwr_long(zero);
		out.rdwr_long(some);
	}), true, false});
	cases.push_back({"huge cache count", write_raw("ok", [&](loadsave_t &out) {
		const char *data = nullptr;
		out.rdwr_str(data);
		uint32 zero = 0, many = 0xFFFFFFFF;
		out.rdwr_long(zero);
		out.rdwr_long(many);
	}), true, false});
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		scenario_t *loaded = nullptr;
		const char *err = read_record(c.file, loaded);
		if(c.refused) {
			ASSERT_NE(err, nullptr);
			EXPECT_STREQ(err, "Loading scenario failed.");
			EXPECT_EQ(loaded->get_what_scenario(), scenario_t::INACTIVE);
			EXPECT_TRUE(loaded->get_rules().empty());
		}
		else {
			EXPECT_EQ(err, nullptr);
			EXPECT_EQ(loaded->get_what_scenario(), scenario_t::SCRIPTED);
			EXPECT_EQ(loaded->is_load_failed(), c.load_failed);
			// There is no instance where the name was refused. Where the data failed there is one,
			// but resume_game was not called and state still has the script's own 0.
			if(loaded->get_script()) {
				EXPECT_EQ(script_int(loaded->get_script(), "resumed"), 0);
				EXPECT_EQ(script_int(loaded->get_script(), "state"), 0);
			}
		}
	}
	// The first record again, for its rule: the script is gone because of the name, yet the rules
	// after it were read and still forbid the tool.
	scenario_t *loaded = nullptr;
	EXPECT_EQ(read_record(cases[0].file, loaded), nullptr);
	EXPECT_EQ(loaded->get_script(), nullptr);
	EXPECT_FALSE(loaded->is_tool_allowed(world->get_player(0), 4097, -1));
}

// --- script-computed texts ------------------------------------------------------

const char *const TEXTS = R"(
function get_map_file() { return "<attach>" }
calls <- 0
slow <- false
answer <- "first"
function get_info_text(pl) { calls++; return "info " + pl }
function get_goal_text(pl) { if(slow) { sleep() } return answer }
)";

TEST_F(ScenarioTest, TextsAreAskedOncePerFreshnessPeriodAndCompany)
{
	scenario_t *scen = start("texts", TEXTS);
	ASSERT_NE(scen, nullptr);
	script_vm_t *script = scen->get_script();
	player_t *p0 = world->get_player(0);
	player_t *p1 = world->get_player(1);
	// The advances add up. In the second row the answer is 10000 old and is used again; in the
	// third it is 20001 old and the script is asked anew. Force asks regardless of age. Player 1
	// has an entry of its own, and a null player is asked for as company 15.
	struct case_t {
		uint32 advance;
		player_t *player;
		bool force;
		SQInteger calls;
		const char *text;
	} cases[] = {
		{0, p0, false, 1, "info 0"},
		{10000, p0, false, 1, "info 0"},
		{10001, p0, false, 2, "info 0"},
		{0, p0, true, 3, "info 0"},
		{0, p1, false, 4, "info 1"},
		{0, p1, false, 4, "info 1"},
		{0, nullptr, false, 5, "info 15"},
	};
	dynamic_string info("get_info_text");
	for(const case_t &c : cases) {
		fake_now += c.advance;
		info.update(script, c.player, c.force);
		EXPECT_EQ(script_int(script, "calls"), c.calls) << c.advance;
		EXPECT_STREQ(info.get_text(), c.text);
	}
}

TEST_F(ScenarioTest, ASuspendedTextShowsTheLastAnswerUntilTheNewOneArrives)
{
	scenario_t *scen = start("slowtext", TEXTS);
	ASSERT_NE(scen, nullptr);
	script_vm_t *script = scen->get_script();
	player_t *p0 = world->get_player(0);
	scen->goal_text.update(script, p0, true);
	EXPECT_STREQ(scen->goal_text.get_text(), "first");
	// Cleared by hand, so that a later true can only stem from a new answer.
	scen->goal_text.text_changed = false;
	scen->eval_string("slow <- true; answer <- \"second\"");
	scen->goal_text.update(script, p0, true);
	EXPECT_STREQ(scen->goal_text.get_text(), "first");
	EXPECT_FALSE(scen->goal_text.text_changed);
	// The next queued call resumes the thread; the callback stores the
	// answer, which the waiting text takes.
	scen->step();
	EXPECT_STREQ(scen->goal_text.get_text(), "second");
	EXPECT_TRUE(scen->goal_text.text_changed);
}

// Asking again while the last call still sleeps: the new call first lets
// the sleeping one finish, whose answer replaces the cache's entry, and
// then sleeps itself; its waiting text is noted in the new entry.
TEST_F(ScenarioTest, ATextAskedAgainWhileItsCallSleepsTakesTheAnswersInTurn)
{
	scenario_t *scen = start("slowtwice", TEXTS);
	ASSERT_NE(scen, nullptr);
	script_vm_t *script = scen->get_script();
	player_t *p0 = world->get_player(0);
	scen->goal_text.update(script, p0, true);
	scen->eval_string("slow <- true; answer <- \"second\"");
	scen->goal_text.update(script, p0, true);
	EXPECT_STREQ(scen->goal_text.get_text(), "first");
	scen->goal_text.update(script, p0, true);
	EXPECT_STREQ(scen->goal_text.get_text(), "second");
	// The script reads `answer` after its sleep, so the call already pending returns the value set
	// here and not the one from when it was made.
	scen->eval_string("answer <- \"third\"");
	scen->step();
	EXPECT_STREQ(scen->goal_text.get_text(), "third");
}

TEST_F(ScenarioTest, OnlyTheServersTextFunctionsAreComputedFromKeys)
{
	scenario_t *scen = start("keys", TEXTS);
	ASSERT_NE(scen, nullptr);
	script_vm_t *script = scen->get_script();
	// A key must be a listed function with a plain company number from 0 to 15 in brackets: 15
	// passes, while 16, a negative number and "2x" do not. TEXTS has no is_scenario_completed, and
	// the key still gets the answer "0".
	struct case_t {
		const char *key;
		bool ok;
		const char *result;
	} cases[] = {
		{"get_info_text(", false, nullptr},
		{"get_info_text", false, nullptr},
		{"get_info_text(2)", true, "info 2"},
		{"get_info_text( -3)", false, nullptr},
		{"get_info_text(15)", true, "info 15"},
		{"get_info_text(16)", false, nullptr},
		{"get_info_text(2x)", false, nullptr},
		{"get_debug_text(0)", false, nullptr},
		{"is_scenario_completed(0)", true, "0"},
		{"print(0)", false, nullptr},
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.key);
		plainstring result;
		EXPECT_EQ(dynamic_string::call_script(c.key, script, result), c.ok);
		// EXPECT_STREQ tells null from an empty string, so a refused key must leave the result
		// null.
		EXPECT_STREQ(result.c_str(), c.result);
	}
}

// --- the demo scenario of the game --------------------------------------------------

TEST_F(ScenarioTest, TheDemoScenarioIsWonByCompanyZeroAfterTwoMonths)
{
	std::filesystem::create_directories(folder());
	std::filesystem::copy(std::string(KEL_BINARY_DIR) + "/pak.demo/scenario/demo", folder() + "demo",
	                      std::filesystem::copy_options::recursive);
	// Not started through start(), which would write its own scenario.nut over the copied one.
	scenario_t *scen = new scenario_t(world.get());
	ASSERT_EQ(scen->init(folder().c_str(), "demo", world.get()), nullptr);
	scen->step();
	EXPECT_EQ(scen->get_won_mask(), 0);
	EXPECT_FALSE(scen->is_tool_allowed(world->get_player(1), TOOL_FOREST | GENERAL_TOOL, -1));
	// The tile (45,45) lies outside this 32 by 24 world, so the answer rests on the coordinates of
	// the rule, not on a tile. The same tile is free for company 1, and x = 12 is free for company
	// 0.
	const char *refusal = scen->is_work_allowed_here(world->get_player(0), TOOL_BUILD_WAY | GENERAL_TOOL, road_wt,
	                                                 koord3d(45, 45, 0));
	ASSERT_NE(refusal, nullptr);
	EXPECT_STREQ(refusal, "No roads in the park!");
	EXPECT_EQ(scen->is_work_allowed_here(world->get_player(0), TOOL_BUILD_WAY | GENERAL_TOOL, road_wt, koord3d(12, 45, 0)),
	          nullptr);
	EXPECT_EQ(scen->is_work_allowed_here(world->get_player(1), TOOL_BUILD_WAY | GENERAL_TOOL, road_wt, koord3d(45, 45, 0)),
	          nullptr);
	scen->update_scenario_texts();
	EXPECT_STREQ(scen->description_text.get_text(), "Demo scenario: keep going for two months");
	EXPECT_NE(std::string(scen->info_text.get_text()).find("Demo scenario"), std::string::npos);
	// Each month is followed by a step because completion is asked in step(): 40 after the first
	// month, a win after the second.
	scen->new_month();
	scen->step();
	EXPECT_EQ(scen->get_completion(0), 40);
	scen->new_month();
	scen->step();
	EXPECT_EQ(scen->get_won_mask(), 0x0001);
	EXPECT_EQ(scen->get_completion(1), -1);
	ASSERT_FALSE(opened_tabs.empty());
	EXPECT_EQ(opened_tabs.back(), "result");
	EXPECT_NE(std::string(scen->result_text.get_text()).find("Won!"), std::string::npos);
}

} // namespace
