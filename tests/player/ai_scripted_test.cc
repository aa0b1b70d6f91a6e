// Companies driven by fixture scripts the tests write into a temporary
// folder: their events, saving and loading with the game, reloading, and
// hostile scripts that must leave the game running.

#include "player/ai_scripted.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "kelintr.h"
#include "kelmesg.h"
#include "kelsys.h"
#include "kelworld.h"
#include "script/api_param.h"
#include "script/script.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/script_eval.h"
#include "support/tempdir.h"
#include "support/test_world.h"

namespace {

// Counts every event and hands the counts back from "save" as the code
// that restores them.
const char *const COUNTER = R"(
counts <- { start = 0, step = 0, new_month = 0, new_year = 0, resumed = 0 }
start_nr <- -1
resume_nr <- -1
function start(pl) { counts.start++; start_nr = pl }
function step() { counts.step++ }
function new_month() { counts.new_month++ }
function new_year() { counts.new_year++ }
function resume_game(pl) { counts.resumed++; resume_nr = pl }
function save() {
	local s = "counts <- {"
	foreach(k, v in counts) { s += " " + k + " = " + v + "," }
	return s + " }"
}
)";

class ScriptedAi : public ::testing::Test
{
protected:
	void SetUp() override
	{
		memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
		saved_network = env_t::networkmode;
		saved_server = env_t::server;
		saved_pak = env_t::objfilename;
		saved_user_dir = env_t::user_dir;
		env_t::objfilename = "pak.test/";
		env_t::user_dir = nullptr;
		std::filesystem::create_directories(dir.file("prog/script"));
		for(const auto &entry : std::filesystem::directory_iterator(std::string(KEL_BINARY_DIR) + "/script")) {
			std::filesystem::copy(entry.path(), dir.file("prog/script/" + entry.path().filename().string()));
		}
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", dir.file("prog").c_str());
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
		w = std::make_unique<test_world_t>(16, 16);
		install_script_host();
		intr_disable();
	}

	void TearDown() override
	{
		w.reset();
		dr_chdir(saved_cwd);
		memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
		env_t::networkmode = saved_network;
		env_t::server = saved_server;
		env_t::objfilename = saved_pak;
		env_t::user_dir = saved_user_dir;
		script_api::coordinate_transform_t::set_rotation(4);
	}

	karte_t &world() { return w->world(); }

	// An AI folder under "addons/ai/" (or the program's "ai/").
	void write_ai(const std::string &name, const std::string &script, bool program = false)
	{
		const std::string folder = program ? "prog/ai/" + name : "addons/ai/" + name;
		std::filesystem::create_directories(dir.file(folder));
		ASSERT_TRUE(dir.write(folder + "/ai.nut", script));
	}

	// A scripted company in slot 3, without script.
	ai_scripted_t *company(uint8 nr = 3)
	{
		EXPECT_EQ(world().init_new_player(nr, 4), nullptr);
		ai_scripted_t *ai = dynamic_cast<ai_scripted_t *>(world().get_player(nr));
		EXPECT_NE(ai, nullptr);
		if(ai) {
			world().get_settings().set_player_active(nr, ai->set_active(true));
		}
		return ai;
	}

	// A scripted company in slot 3 running the script of `name`.
	ai_scripted_t *started(const std::string &name, const std::string &script)
	{
		write_ai(name, script);
		ai_scripted_t *ai = company();
		if(ai == nullptr) {
			return nullptr;
		}
		log_capture_t log;
		const char *err = ai->init("addons/ai/", name.c_str());
		EXPECT_EQ(err, nullptr) << err << "\n" << log.text();
		return err ? nullptr : ai;
	}

	ai_scripted_t *ai_of(uint8 nr = 3) { return dynamic_cast<ai_scripted_t *>(world().get_player(nr)); }

	// Saves the game and loads it again.
	bool save_and_load(int mode = loadsave_t::binary, const std::string &name = "game.sve")
	{
		const std::string path = dir.file(name);
		if(!world().save(path.c_str(), mode, env_t::savegame_version_str, true)) {
			return false;
		}
		return world().load(path.c_str());
	}

	SQInteger value(const std::string &expr, uint8 nr = 3)
	{
		ai_scripted_t *ai = ai_of(nr);
		return ai && ai->get_script() ? script_int(ai->get_script(), expr) : -12345;
	}

	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	fake_window_services_t windows;
	char saved_program_dir[sizeof(env_t::program_dir)];
	char saved_cwd[4096] = "";
	bool saved_network = false;
	uint16 saved_server = 0;
	plainstring saved_pak;
	const char *saved_user_dir = nullptr;
};

} // namespace


// The company's life with a script: start, the events, a save and a load
// that bring the counts back and resume once, and no second start.
TEST_F(ScriptedAi, EventsReachTheScriptAndSurviveASaveAndALoad)
{
	ai_scripted_t *ai = started("counter", COUNTER);
	ASSERT_NE(ai, nullptr);
	EXPECT_EQ(ai->get_ai_id(), 4);
	EXPECT_EQ(world().get_settings().get_player_type(3), 4);
	EXPECT_STREQ(ai->get_name(), "player 2");
	EXPECT_STREQ(ai->get_ai_path(), "addons/ai/counter/");
	EXPECT_EQ(value("start_nr"), 3);
	EXPECT_STREQ(ai->init("addons/ai/", "counter"), "AI already initialized");
	EXPECT_EQ(value("counts.start"), 1);

	for(int i = 0; i < 3; i++) {
		ai->step();
	}
	EXPECT_TRUE(ai->new_month());
	ai->new_year();
	EXPECT_EQ(value("counts.step"), 3);
	EXPECT_EQ(value("counts.new_month"), 1);
	EXPECT_EQ(value("counts.new_year"), 1);

	const struct { int mode; const char *name; } modes[] = {
		{ loadsave_t::binary, "binary" }, { loadsave_t::xml, "xml" }, { loadsave_t::zipped, "zipped" },
	};
	int resumed = 0;
	for(const auto &m : modes) {
		SCOPED_TRACE(m.name);
		ASSERT_TRUE(save_and_load(m.mode, std::string(m.name) + ".sve"));
		resumed++;
		ai = ai_of();
		ASSERT_NE(ai, nullptr);
		ASSERT_TRUE(ai->has_script());
		EXPECT_STREQ(ai->get_ai_name(), "counter");
		EXPECT_EQ(value("counts.start"), 1);
		EXPECT_EQ(value("counts.step"), 3);
		EXPECT_EQ(value("counts.new_month"), 1);
		EXPECT_EQ(value("counts.resumed"), resumed);
		EXPECT_EQ(value("resume_nr"), 3);
	}
	ai->step();
	EXPECT_EQ(value("counts.step"), 4);
}


// Scripts that cannot start leave the company without script and unnamed.
TEST_F(ScriptedAi, AScriptThatCannotStartLeavesTheUnknownPlayer)
{
	const struct { const char *name; const char *script; } cases[] = {
		{ "broken", "function start( {" },
		{ "throws", "throw \"no\"" },
		{ "endless", "while(true) {}" },
		{ "missing", nullptr },
	};
	uint8 nr = 3;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		if(c.script) {
			write_ai(c.name, c.script);
		}
		ai_scripted_t *ai = company(nr++);
		ASSERT_NE(ai, nullptr);
		EXPECT_STREQ(ai->init("addons/ai/", c.name), "Loading ai script failed");
		EXPECT_FALSE(ai->has_script());
		EXPECT_STREQ(ai->get_name(), "The unknown AI player");
		// the company stays and takes part in the monthly accounts
		ai->step();
		EXPECT_TRUE(ai->new_month());
	}
}


// Only an active company steps; the year reaches every company; the
// company the accounts remove hears nothing of that month.
TEST_F(ScriptedAi, InactiveAndRemovedCompaniesHearOnlyWhatTheyShould)
{
	ai_scripted_t *ai = started("counter", COUNTER);
	ASSERT_NE(ai, nullptr);
	ai->set_active(false);
	ai->step();
	ai->new_year();
	EXPECT_EQ(value("counts.step"), 0);
	EXPECT_EQ(value("counts.new_year"), 1);

	ai->get_finance()->set_account_balance(-10);
	ai->book_convoi_number(1);
	EXPECT_FALSE(ai->new_month());
	EXPECT_EQ(value("counts.new_month"), 0);
}


// Where a loaded game's company finds its script, and when it runs none.
TEST_F(ScriptedAi, ALoadedCompanyFindsItsScriptOrRunsNone)
{
	// only in the program's folder: found there after the user's folder
	write_ai("shipped", COUNTER, true);
	ai_scripted_t *ai = company();
	ASSERT_NE(ai, nullptr);
	ASSERT_EQ(ai->init((std::string(env_t::program_dir) + "ai/").c_str(), "shipped"), nullptr);
	ai->step();
	ASSERT_TRUE(save_and_load());
	ai = ai_of();
	ASSERT_NE(ai, nullptr);
	ASSERT_TRUE(ai->has_script());
	EXPECT_EQ(std::string(ai->get_ai_path()), std::string(env_t::program_dir) + "ai/shipped/");
	EXPECT_EQ(value("counts.step"), 1);

	// a company that never had a script writes no data and loads none
	ASSERT_EQ(world().init_new_player(5, 4), nullptr);
	ASSERT_TRUE(save_and_load());
	ASSERT_NE(ai_of(5), nullptr);
	EXPECT_FALSE(ai_of(5)->has_script());
	EXPECT_STREQ(ai_of(5)->get_ai_name(), "");
}


// A savegame names the folder and brings script code: a name that leaves
// the AI folders, or data that tries to suspend, loads no script.
TEST_F(ScriptedAi, HostileSavegamesLoadNoScript)
{
	// "addons/ai/../../x" is the folder "x" beside "addons": the script
	// there must not run when a savegame names it.
	write_ai("../../x", COUNTER);
	const struct { const char *name; const char *save; const char *log; } cases[] = {
		{ "../../x", nullptr, "is no plain folder name" },
		{ "sleeper", "function save() { return \"sleep()\" }", "evaluating persistent ai data" },
		{ "spinner", "function save() { return \"while(true) {}\" }", "evaluating persistent ai data" },
		{ "bad code", "function save() { return \"this is { no code\" }", "evaluating persistent ai data" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		if(c.save) {
			write_ai(c.name, std::string(COUNTER) + c.save);
		}
		ai_scripted_t *ai = company();
		ASSERT_NE(ai, nullptr);
		ASSERT_EQ(ai->init("addons/ai/", c.name), nullptr);
		log_capture_t log;
		ASSERT_TRUE(save_and_load());
		ai = ai_of();
		ASSERT_NE(ai, nullptr);
		EXPECT_FALSE(ai->has_script());
		EXPECT_TRUE(log.contains(c.log)) << log.text();
		// the game goes on, saves and loads with the company
		for(int i = 0; i < 20; i++) {
			world().step();
		}
		ASSERT_TRUE(save_and_load());
		ASSERT_NE(ai_of(), nullptr);
		EXPECT_EQ(ai_of()->get_ai_id(), 4);
		world().remove_player(3);
	}
}


// On a network client the data is read and kept, and no script runs.
TEST_F(ScriptedAi, ANetworkClientRunsNoScript)
{
	ai_scripted_t *ai = started("counter", COUNTER);
	ASSERT_NE(ai, nullptr);
	ai->step();
	const std::string path = dir.file("company.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "pak/", env_t::savegame_version_str));
		ai->rdwr(&out);
		out.close();
	}
	env_t::networkmode = true;
	env_t::server = 0;
	ai_scripted_t client(3);
	{
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(path.c_str()));
		client.rdwr(&in);
		in.close();
	}
	EXPECT_FALSE(client.has_script());
	EXPECT_STREQ(client.get_ai_name(), "counter");
	client.finish_rd();
	client.step();

	// saved again there, the data is what it was; a single game runs it
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "pak/", env_t::savegame_version_str));
		client.rdwr(&out);
		out.close();
	}
	env_t::networkmode = false;
	ai_scripted_t single(3);
	{
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(path.c_str()));
		single.rdwr(&in);
		in.close();
	}
	ASSERT_TRUE(single.has_script());
	EXPECT_EQ(script_int(single.get_script(), "counts.step"), 1);
}


// Data of a megabyte and data holding the end of an XML text section come
// back whole in binary and XML games; data the loader would refuse warns.
TEST_F(ScriptedAi, LargeDataRoundTripsWholeAndOversizedDataWarns)
{
	// `make(n)` builds n bytes with "]]>" in them and across the parts a
	// savegame splits the data into
	const std::string maker = R"(
function make(n) {
	local s = "ab]]>"
	while(s.len() < n) { s = s + s + "]]>" + s.len() }
	return s.slice(0, n)
}
size <- 0
function save() { return "restored <- make(" + size + ") == make(" + size + ") ? \"" + make(size) + "\" : null" }
)";
	write_ai("big", std::string(COUNTER) + maker);
	const struct { int mode; const char *name; } modes[] = {
		{ loadsave_t::binary, "binary" }, { loadsave_t::xml, "xml" }, { loadsave_t::xml_zipped, "xml zipped" },
	};
	const int sizes[] = { 10, 32767 - 60, 32767 * 2, 1000000 };
	for(const auto &m : modes) {
		for(int size : sizes) {
			SCOPED_TRACE(testing::Message() << m.name << " " << size);
			ai_scripted_t *ai = company();
			ASSERT_NE(ai, nullptr);
			ASSERT_EQ(ai->init("addons/ai/", "big"), nullptr);
			ASSERT_EQ(script_int(ai->get_script(), "size = " + std::to_string(size)), size);
			ASSERT_TRUE(save_and_load(m.mode));
			ai = ai_of();
			ASSERT_NE(ai, nullptr);
			ASSERT_TRUE(ai->has_script());
			EXPECT_EQ(value("restored.len()"), size);
			EXPECT_EQ(value("restored == make(" + std::to_string(size) + ") ? 1 : 0"), 1);
			world().remove_player(3);
		}
	}

	// above the limit: saved whole, but the player is told it will not load
	ai_scripted_t *ai = company();
	ASSERT_NE(ai, nullptr);
	ASSERT_EQ(ai->init("addons/ai/", "big"), nullptr);
	script_int(ai->get_script(), "size = " + std::to_string(ai_scripted_t::MAX_PERSISTENT_DATA + 10));
	const uint32 before = world().get_message()->get_list().get_count();
	log_capture_t log;
	ASSERT_TRUE(world().save(dir.file("huge.sve").c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	ASSERT_EQ(world().get_message()->get_list().get_count(), before + 1);
	bool told = false;
	for(const message_t::node *n : world().get_message()->get_list()) {
		told = told || strstr(n->msg, "too large") != nullptr;
	}
	EXPECT_TRUE(told);
	ASSERT_TRUE(world().load(dir.file("huge.sve").c_str()));
	ASSERT_NE(ai_of(), nullptr);
	EXPECT_FALSE(ai_of()->has_script());
	EXPECT_TRUE(log.contains("above the limit")) << log.text();
}


// Reloading keeps the script's data; without a script the company loads
// afresh from its folder, and without a folder it says so.
TEST_F(ScriptedAi, ReloadCarriesTheDataAcross)
{
	ai_scripted_t *ai = started("counter", COUNTER);
	ASSERT_NE(ai, nullptr);
	ai->step();
	ai->step();
	script_vm_t *before = ai->get_script();
	EXPECT_EQ(ai->reload_script(), nullptr);
	EXPECT_NE(ai->get_script(), before);
	EXPECT_EQ(value("counts.step"), 2);
	EXPECT_EQ(value("counts.resumed"), 1);
	EXPECT_EQ(value("counts.start"), 1);

	// the file went bad: the running script stays
	before = ai->get_script();
	write_ai("counter", "function {");
	EXPECT_STREQ(ai->reload_script(), "Reloading ai script failed");
	EXPECT_EQ(ai->get_script(), before);
	EXPECT_EQ(value("counts.step"), 2);

	// data the new script cannot take
	write_ai("counter", "function save() { return \"\" }\nfunction resume_game(pl) {}\ncounts <- null\n");
	write_ai("counter", std::string(COUNTER) + "function save() { return \"nothing_here()\" }");
	EXPECT_EQ(ai->reload_script(), nullptr);
	EXPECT_STREQ(ai->reload_script(), "Reloading ai script data failed");
	EXPECT_TRUE(ai->has_script());

	// no script: an error without a folder; a company whose folder was
	// missing when the game loaded loads afresh with the saved data
	ai_scripted_t *bare = company(5);
	ASSERT_NE(bare, nullptr);
	EXPECT_STREQ(bare->reload_script(), "Reloading ai script failed");
	EXPECT_FALSE(bare->has_script());
	world().remove_player(3);
	ai = started("fresh", COUNTER);
	ASSERT_NE(ai, nullptr);
	ai->step();
	std::filesystem::rename(dir.file("addons/ai/fresh"), dir.file("addons/ai/away"));
	ASSERT_TRUE(save_and_load());
	ai = ai_of();
	ASSERT_NE(ai, nullptr);
	ASSERT_FALSE(ai->has_script());
	std::filesystem::rename(dir.file("addons/ai/away"), dir.file("addons/ai/fresh"));
	EXPECT_EQ(ai->reload_script(), nullptr);
	ASSERT_TRUE(ai->has_script());
	EXPECT_EQ(value("counts.step"), 1);
	EXPECT_EQ(value("counts.resumed"), 1);
}


// Scripts that loop, recurse, hoard memory or hand back nonsense: each
// gets its error, the company stays, and the game steps, saves and loads.
TEST_F(ScriptedAi, HostileScriptsLeaveTheGameRunning)
{
	// `error`: what the script's error holds after the steps ("?": not
	// looked at); `loads`: whether the loaded game runs the script again
	const struct { const char *name; const char *script; const char *error; bool loads; } cases[] = {
		{ "loop step", "function step() { while(true) {} }", nullptr, true },
		{ "loop start", "function start(pl) { while(true) {} }", nullptr, true },
		{ "loop save", "function save() { while(true) {} }", nullptr, true },
		{ "recursion", "depth <- 0\nfunction f(n) { depth = n; return f(n + 1) + 1 }\nfunction step() { f(0) }", "stack overflow", true },
		{ "array bomb", "keep <- []\nfunction step() { keep.append(array(1 << 25)) }", "out of memory", true },
		{ "table bomb", "t <- {}\nn <- 0\nfunction step() {\n"
		                "  for(local i = 0; i < 2000; i++) { t[n] <- \"some text to hold \" + n; n++ } }", "memory", true },
		{ "bad save", "function save() { return \"}}} {{{\" }", nullptr, false },
		{ "long save", "function save() { local s = \"x <- \\\"\"; while(s.len() < 100000) s += \"0123456789\"; return s + \"\\\"\" }", nullptr, true },
		{ "number save", "function save() { return 42 }", nullptr, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		write_ai(c.name, c.script);
		ai_scripted_t *ai = company();
		ASSERT_NE(ai, nullptr);
		ASSERT_EQ(ai->init("addons/ai/", c.name), nullptr);
		ASSERT_EQ(world().init_new_player(6, 3), nullptr);
		// the recursion needs more steps to reach the deepest nesting
		for(int i = 0; i < 300 || (i < 5000 && c.error && ai->get_script()->get_error() == nullptr); i++) {
			world().step();
			ai->step();
		}
		EXPECT_TRUE(ai->new_month());
		EXPECT_LE(ai->get_script()->get_account().used, (uint64)script_vm_t::MEMORY_LIMIT);
		const char *error = ai->get_script()->get_error();
		if(c.error == nullptr) {
			EXPECT_EQ(error, nullptr) << error;
		}
		else if(strcmp(c.error, "?") != 0) {
			ASSERT_NE(error, nullptr);
			EXPECT_NE(std::string(error).find(c.error), std::string::npos) << error;
		}
		const uint32 news = world().get_message()->get_list().get_count();
		ASSERT_TRUE(save_and_load());
		// a save that lost the data said so
		if(strcmp(c.name, "loop save") == 0) {
			EXPECT_EQ(world().get_message()->get_list().get_count(), news + 1);
		}
		ASSERT_NE(ai_of(), nullptr);
		EXPECT_EQ(ai_of()->get_ai_id(), 4);
		EXPECT_EQ(ai_of()->has_script(), c.loads);
		if(c.loads) {
			ai_of()->step();
		}
		ASSERT_NE(world().get_player(6), nullptr);
		world().remove_player(3);
		world().remove_player(6);
	}
}


// The allocation limit gives the script "out of memory", at once or after
// some steps, and the game goes on with the company.
TEST_F(ScriptedAi, TheMemoryLimitGivesOutOfMemory)
{
	const char *const bombs[] = { "array(1 << 25)", "array(1 << 20)" };
	for(const char *bomb : bombs) {
		SCOPED_TRACE(bomb);
		ai_scripted_t *ai = started("hoard", std::string("keep <- []\nfunction step() { keep.append(") + bomb + ") }\n");
		ASSERT_NE(ai, nullptr);
		for(int i = 0; i < 20; i++) {
			ai->step();
		}
		EXPECT_LE(ai->get_script()->get_account().used, (uint64)script_vm_t::MEMORY_LIMIT);
		ASSERT_NE(ai->get_script()->get_error(), nullptr);
		EXPECT_NE(std::string(ai->get_script()->get_error()).find("out of memory"), std::string::npos)
			<< ai->get_script()->get_error();
		EXPECT_TRUE(ai->new_month());
		ASSERT_TRUE(save_and_load());
		ASSERT_NE(ai_of(), nullptr);
		world().remove_player(3);
	}
}


// Only one plain folder name may come from a savegame.
TEST_F(ScriptedAi, OnlyPlainFolderNamesAreTaken)
{
	const struct { const char *name; bool plain; } cases[] = {
		{ "counter", true }, { "my ai 2", true }, { "", false }, { ".", false }, { "..", false },
		{ "../../x", false }, { "a/b", false }, { "a\\b", false }, { "/etc", false }, { "x..", false },
		{ "C:x", false },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(ai_scripted_t::is_plain_folder_name(c.name), c.plain) << c.name;
	}
	EXPECT_FALSE(ai_scripted_t::is_plain_folder_name(nullptr));
}


// Data that fits one text record is stored as older files hold it: the
// 16-bit length and the bytes, last in the company's record.
TEST_F(ScriptedAi, ShortDataKeepsTheRecordOfOlderFiles)
{
	ai_scripted_t *ai = started("short", "function save() { return \"x <- 12\" }");
	ASSERT_NE(ai, nullptr);
	const std::string path = dir.file("company.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "pak/", env_t::savegame_version_str));
		ai->rdwr(&out);
		out.close();
	}
	const std::string bytes = temp_dir_t::read(path);
	const std::string tail = std::string("\x07\x00", 2) + "x <- 12";
	ASSERT_GE(bytes.size(), tail.size());
	EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
	// and the name before it
	const std::string name = std::string("\x05\x00", 2) + "short";
	EXPECT_EQ(bytes.substr(bytes.size() - tail.size() - name.size(), name.size()), name);
}
