// The class gui of scenario scripts (messages and the information window),
// and a script's tool command in a network game: the script waits,
// suspended, until its own command has run here.

#include "script_code_text.h"
#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "kelmesg.h"
#include "kelsys.h"
#include "keltool.h"
#include "kelworld.h"
#include "network/network.h"
#include "network/network_cmd_ingame.h"
#include "network/network_socket_list.h"
#include "player/kelplay.h"
#include "script/api/api.h"
#include "script/api_param.h"
#include "script/script.h"
#include "support/fake_window_services.h"
#include "support/script_eval.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *const ATTACH = "function get_map_file() { return \"<attach>\" }\n";

// The tool whose work answers its parameter text: a command whose result
// the test knows.
const std::string ERROR_TOOL = std::to_string(GENERAL_TOOL | TOOL_ERROR_MESSAGE);

class GuiTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
		saved_pak = env_t::objfilename;
		std::filesystem::create_directories(dir.file("prog/script"));
		for(const auto &entry : std::filesystem::directory_iterator(std::string(KEL_BINARY_DIR) + "/script")) {
			std::filesystem::copy(entry.path(), dir.file("prog/script/" + entry.path().filename().string()));
		}
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", dir.file("prog").c_str());
		env_t::objfilename = "pak/";
		saved_size_x = env_t::default_settings.get_size_x();
		saved_size_y = env_t::default_settings.get_size_y();
		env_t::default_settings.set_size(32, 24);
		script_api::coordinate_transform_t::set_rotation(0);
		world = std::make_unique<karte_t>();
		world->init_tiles();
		install_script_host();
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
		windows.on_open_scenario_info = [this](const char *tab) { opened_tabs.push_back(tab ? tab : ""); };
	}

	void TearDown() override
	{
		ai.reset();
		if(env_t::networkmode) {
			world->clear_command_queue();
			network_clear_received_commands();
			network_core_shutdown();
			env_t::networkmode = false;
			env_t::server = 0;
		}
		if(server_pair[1] >= 0) {
			close(server_pair[1]);
		}
		world.reset();
		dr_chdir(saved_cwd);
		env_t::default_settings.set_size(saved_size_x, saved_size_y);
		memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
		env_t::objfilename = saved_pak;
		script_api::coordinate_transform_t::set_rotation(4);
	}

	std::string folder() const { return dir.path() + "/prog/pak/scenario/"; }

	// Starts a scenario of that script on the world.
	scenario_t *start(const std::string &script)
	{
		const std::string name = "gui" + std::to_string(started++);
		std::filesystem::create_directories(folder() + name);
		EXPECT_TRUE(dir.write("prog/pak/scenario/" + name + "/scenario.nut", std::string(ATTACH) + script));
		scenario_t *scen = new scenario_t(world.get());
		if(const char *err = scen->init(folder().c_str(), name.c_str(), world.get())) {
			ADD_FAILURE() << err;
			delete scen;
			return nullptr;
		}
		return scen;
	}

	// The instance of a company's script (company 1), set up as its owner
	// does.
	script_vm_t *start_company_script(const std::string &script)
	{
		ai = std::make_unique<script_vm_t>(dir.path().c_str(), "script-ai.log");
		export_global_constants(ai->get_vm());
		const std::string base = dir.file("prog/script/");
		EXPECT_EQ(ai->call_script((base + "script_base.nut").c_str()), nullptr);
		EXPECT_EQ(ai->call_script((base + "ai_base.nut").c_str()), nullptr);
		register_export_function(ai->get_vm(), false);
		EXPECT_EQ(ai->get_error(), nullptr);
		ai->set_my_player(1);
		EXPECT_TRUE(dir.write("ai.nut", script));
		EXPECT_EQ(ai->call_script(dir.file("ai.nut").c_str()), nullptr);
		return ai.get();
	}

	// The text of an expression on the main VM: its value as a string
	// ("null" for null), or "! " and the error it raised.
	static std::string text(script_vm_t *script, const std::string &expr)
	{
		return script_code_text(script->get_vm(),
		                        "try { local v = (" + expr + "); return v == null ? \"null\" : \"\" + v } catch(e) { return \"! \" + e }",
		                        100000);
	}

	// A game call of a script function without arguments, on its thread.
	static const char *queued(script_vm_t *script, const char *function)
	{
		return script->call_function(script_vm_t::QUEUED, function);
	}

	// This program is the server of a network game without clients. Its
	// own commands come from its first socket, which must be a real one.
	void go_server()
	{
		env_t::networkmode = true;
		env_t::server = 13353;
		ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, server_pair), 0);
		socket_list_t::add_server(server_pair[0]);
		// The companies without a password are the server's own.
		nwc_auth_player_t::init_player_lock_server(world.get());
		network_set_client_id(0);
		world->network_game_set_pause(false, 5);
	}

	// The server's frame: requests are approved and queued, due commands
	// run. With `advance` the world moves to the next sync step first.
	void server_frame(bool advance)
	{
		if(advance) {
			world->network_game_set_pause(false, world->get_sync_steps() + 1);
		}
		sint32 lag = 0;
		world->process_network_commands(&lag);
	}

	// The messages of the world, newest first.
	std::vector<const message_t::node *> messages() const
	{
		std::vector<const message_t::node *> out;
		for(const message_t::node *n : world->get_message()->get_list()) {
			out.push_back(n);
		}
		return out;
	}

	size_t count_messages(const std::string &msg) const
	{
		size_t n = 0;
		for(const message_t::node *m : messages()) {
			n += msg == m->msg;
		}
		return n;
	}

	// The size of the queue of calls waiting for the script's thread.
	static SQInteger queue_size(script_vm_t *script)
	{
		HSQUIRRELVM vm = script->get_vm();
		const SQInteger top = sq_gettop(vm);
		SQInteger size = 0;
		sq_pushregistrytable(vm);
		sq_pushstring(vm, "queue", -1);
		if(SQ_SUCCEEDED(sq_rawget(vm, -2))) {
			size = sq_getsize(vm, -1);
		}
		sq_settop(vm, top);
		return size;
	}

	temp_dir_t dir;
	std::unique_ptr<karte_t> world;
	std::unique_ptr<script_vm_t> ai;
	fake_window_services_t windows;
	std::vector<std::string> opened_tabs;
	int started = 0;
	int server_pair[2] = {-1, -1};
	char saved_program_dir[sizeof(env_t::program_dir)];
	plainstring saved_pak;
	char saved_cwd[4096] = "";
	sint32 saved_size_x = 0, saved_size_y = 0;
};

} // namespace

// --- single game ---------------------------------------------------------------

TEST_F(GuiTest, OnlyAScenarioHasTheFunctionsOfGui)
{
	scenario_t *scen = start("");
	ASSERT_NE(scen, nullptr);
	script_vm_t *company = start_company_script("");
	// The class exists for both; for a company it stays empty, and a call
	// gives the engine's error for a missing member.
	EXPECT_EQ(text(company, "typeof gui"), "class");
	for(const char *f : {"open_info_win()", "open_info_win_at(\"goal\")", "open_info_win_client(\"goal\", 2)",
	                     "add_message_at(\"x\", coord(1, 1))", "add_message(player_x(0), \"x\")"}) {
		const std::string name = std::string(f).substr(0, std::string(f).find('('));
		EXPECT_EQ(text(company, std::string("gui.") + f), "! the index '" + name + "' does not exist") << f;
	}
	EXPECT_TRUE(opened_tabs.empty());
	EXPECT_EQ(text(scen->get_script(), "gui.open_info_win()"), "null");
	EXPECT_EQ(opened_tabs, std::vector<std::string>{""});
}

TEST_F(GuiTest, TheInformationWindowOpensHereAtOnceInASingleGame)
{
	scenario_t *scen = start("");
	ASSERT_NE(scen, nullptr);
	struct {
		const char *call;
		const char *tab;
	} cases[] = {
		{"gui.open_info_win()", ""},
		// Extra arguments are not checked here.
		{"gui.open_info_win(1, 2)", ""},
		{"gui.open_info_win_at(\"goal\")", "goal"},
		{"gui.open_info_win_at(\"\")", ""},
		{"gui.open_info_win_client(\"rules\", 2)", "rules"},
		{"gui.open_info_win_client(\"result\", 15)", "result"},
	};
	for(const auto &c : cases) {
		opened_tabs.clear();
		EXPECT_EQ(text(scen->get_script(), c.call), "null") << c.call;
		EXPECT_EQ(opened_tabs, std::vector<std::string>{c.tab}) << c.call;
	}
}

TEST_F(GuiTest, AddMessageAtPostsAScenarioNewsInTheActiveCompanysColour)
{
	scenario_t *scen = start("");
	ASSERT_NE(scen, nullptr);
	world->switch_active_player(1, true);
	ASSERT_EQ(world->get_active_player_nr(), 1);

	EXPECT_EQ(text(scen->get_script(), "gui.add_message_at(null, coord(3, 4))"), "null");
	EXPECT_TRUE(messages().empty());

	EXPECT_EQ(text(scen->get_script(), "gui.add_message_at(\"Look here\", coord(3, 4))"), "null");
	ASSERT_EQ(messages().size(), 1u);
	const message_t::node *m = messages().front();
	EXPECT_STREQ(m->msg, "Look here");
	EXPECT_EQ(m->type, message_t::news_scenario);
	EXPECT_EQ(m->color, message_t::PLAYER_FLAG + 1);
	EXPECT_EQ(m->pos, koord(3, 4));
	EXPECT_EQ(m->image, NO_IMAGE);

	// The position is the script's: on a turned map it names the same tile.
	script_api::coordinate_transform_t::set_rotation(1);
	EXPECT_EQ(text(scen->get_script(), "gui.add_message_at(\"Turned\", coord(3, 4))"), "null");
	ASSERT_EQ(messages().size(), 2u);
	EXPECT_EQ(messages().front()->pos, koord(32 - 1 - 4, 3));
	// Nothing of it is a command.
	EXPECT_EQ(network_get_received_command(), nullptr);
}

TEST_F(GuiTest, AddMessageRunsTheMessageToolForTheGivenOrTheActiveCompany)
{
	scenario_t *scen = start("");
	ASSERT_NE(scen, nullptr);
	world->switch_active_player(1, true);
	ASSERT_NE(world->get_player(0), nullptr);
	ASSERT_EQ(world->get_player(7), nullptr);
	struct {
		const char *call;
		const char *msg;
		uint32 color;
	} cases[] = {
		{"gui.add_message(player_x(0), \"For company 0\")", "For company 0", message_t::PLAYER_FLAG + 0},
		// No company in that slot: the active one.
		{"gui.add_message(player_x(7), \"For the active one\")", "For the active one", message_t::PLAYER_FLAG + 1},
		{"gui.add_message(player_x(0), \"50% done, 1,2,3\")", "50% done, 1,2,3", message_t::PLAYER_FLAG + 0},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(text(scen->get_script(), c.call), "true") << c.call;
		ASSERT_FALSE(messages().empty()) << c.call;
		const message_t::node *m = messages().front();
		EXPECT_STREQ(m->msg, c.msg) << c.call;
		EXPECT_EQ(m->type, message_t::news_scenario) << c.call;
		EXPECT_EQ(m->color, c.color) << c.call;
	}
	EXPECT_EQ(messages().size(), 3u);
	// Without a text there is no tool to call.
	EXPECT_EQ(text(scen->get_script(), "gui.add_message(player_x(0), null)"), "! Called null tool");
	EXPECT_EQ(messages().size(), 3u);
}

TEST_F(GuiTest, WrongArgumentsAreErrorsOfTheCall)
{
	scenario_t *scen = start("");
	ASSERT_NE(scen, nullptr);
	struct {
		const char *call;
		const char *error;
	} cases[] = {
		{"gui.open_info_win_at()", "! wrong number of parameters: 1 provided (instead 2) in call to open_info_win_at"},
		{"gui.open_info_win_at(\"a\", \"b\")", "! wrong number of parameters: 3 provided (instead 2) in call to open_info_win_at"},
		{"gui.open_info_win_client(\"goal\")", "! wrong number of parameters: 2 provided (instead 3) in call to open_info_win_client"},
		{"gui.open_info_win_client(\"goal\", \"2\")", "! parameter 2 has an invalid type 'string' ; expected: 'integer'"},
		{"gui.add_message_at(\"x\")", "! wrong number of parameters: 2 provided (instead 3) in call to add_message_at"},
		{"gui.add_message_at(\"x\", 5)", "! parameter 2 has an invalid type 'integer' ; expected: 'table|class|instance'"},
		{"gui.add_message(\"x\")", "! wrong number of parameters: 2 provided (instead 3) in call to add_message"},
		{"gui.add_message(5, \"x\")", "! parameter 1 has an invalid type 'integer' ; expected: 'table|class|instance'"},
		{"gui.add_message(player_x(0), \"x\", 1)", "! wrong number of parameters: 4 provided (instead 3) in call to add_message"},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(text(scen->get_script(), c.call), c.error) << c.call;
	}
	EXPECT_TRUE(opened_tabs.empty());
	EXPECT_TRUE(messages().empty());
}

TEST_F(GuiTest, TheTypeLogListsTheGuiSignatures)
{
	const uint8 level = env_t::verbose_debug;
	env_t::verbose_debug = 2;
	scenario_t *scen = start("");
	env_t::verbose_debug = level;
	ASSERT_NE(scen, nullptr);
	std::string gui_lines;
	const std::string log = temp_dir_t::read(dir.file("squirrel_types_scenario.awk"));
	size_t at = 0;
	while(at < log.size()) {
		const size_t end = log.find('\n', at);
		const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
		if(line.find("[\"gui::") != std::string::npos) {
			gui_lines += line;
		}
		at = end == std::string::npos ? log.size() : end + 1;
	}
	EXPECT_EQ(gui_lines, temp_dir_t::read(std::string(KEL_SOURCE_DIR) + "/tests/script/api/gui/types.golden"));
}

// --- network game -----------------------------------------------------------------

TEST_F(GuiTest, OnAServerAToolCommandSuspendsTheScriptUntilItHasRunHere)
{
	scenario_t *scen = start("result <- \"none\"; done <- false\n"
	                         "function go() {\n"
	                         "  result = command_x(" + ERROR_TOOL + ").work(player_x(0), coord3d(2, 3, 0), \"From the server\")\n"
	                         "  done = true\n"
	                         "}\n"
	                         "function nothing() {}\n");
	ASSERT_NE(scen, nullptr);
	script_vm_t *script = scen->get_script();
	go_server();

	EXPECT_TRUE(script_vm_t::is_call_suspended(queued(script, "go")));
	EXPECT_EQ(text(script, "done"), "false");
	// The request: the tool's text and the key of the waiting script.
	std::unique_ptr<network_command_t> request(network_get_received_command());
	ASSERT_TRUE(request);
	ASSERT_EQ(request->get_id(), NWC_TOOL);
	nwc_tool_t &tool = static_cast<nwc_tool_t &>(*request);
	EXPECT_STREQ(tool.get_default_param(), "From the server");
	EXPECT_EQ(tool.get_pos(), koord3d(2, 3, 0));
	EXPECT_FALSE(tool.is_init());
	EXPECT_EQ(network_get_received_command(), nullptr);
	network_send_server(request.release());

	// Approved for the next step: the script still waits, and calls that
	// come meanwhile wait behind it.
	server_frame(false);
	EXPECT_EQ(text(script, "done"), "false");
	EXPECT_TRUE(script_vm_t::is_call_suspended(queued(script, "nothing")));
	EXPECT_EQ(text(script, "done"), "false");

	// The command runs here; the script goes on with the tool's text at its
	// next call.
	server_frame(true);
	EXPECT_EQ(text(script, "done"), "false");
	queued(script, "nothing");
	EXPECT_EQ(text(script, "done"), "true");
	EXPECT_EQ(text(script, "result"), "From the server");
	EXPECT_EQ(queue_size(script), 0);
}

TEST_F(GuiTest, OnAServerAddMessageShowsItsMessageOnceWhenItsCommandHasRun)
{
	scenario_t *scen = start("result <- \"none\"; done <- false\n"
	                         "function go() { result = gui.add_message(player_x(7), \"To everybody\"); done = true }\n"
	                         "function only_here() { gui.add_message_at(\"Only here\", coord(1, 1)) }\n"
	                         "function nothing() {}\n");
	ASSERT_NE(scen, nullptr);
	script_vm_t *script = scen->get_script();
	world->switch_active_player(1, true);
	go_server();

	EXPECT_TRUE(script_vm_t::is_call_suspended(queued(script, "go")));
	// The call was made for the active company with the tool's own text;
	// the tool of the call is gone, the command keeps what it needs.
	std::unique_ptr<network_command_t> request(network_get_received_command());
	ASSERT_TRUE(request);
	ASSERT_EQ(request->get_id(), NWC_TOOL);
	const nwc_tool_t &tool = static_cast<const nwc_tool_t &>(*request);
	EXPECT_EQ(tool.get_tool_id(), SIMPLE_TOOL | TOOL_ADD_MESSAGE);
	EXPECT_STREQ(tool.get_default_param(), "10,To everybody");
	EXPECT_EQ(tool.get_player_nr(), 1);
	EXPECT_TRUE(tool.is_init());
	network_send_server(request.release());
	EXPECT_EQ(count_messages("To everybody"), 0u);

	server_frame(false);
	EXPECT_EQ(count_messages("To everybody"), 0u);
	server_frame(true);
	server_frame(true);
	EXPECT_EQ(count_messages("To everybody"), 1u);
	queued(script, "nothing");
	EXPECT_EQ(text(script, "done"), "true");
	// The result of the tool's init step: the message tool never stays
	// selected.
	EXPECT_EQ(text(script, "result"), "false");
	EXPECT_EQ(messages().front()->color, message_t::PLAYER_FLAG + 1);
	EXPECT_EQ(messages().front()->type, message_t::news_scenario);

	// add_message_at acts on this instance only and sends nothing.
	EXPECT_EQ(queued(script, "only_here"), nullptr);
	EXPECT_EQ(count_messages("Only here"), 1u);
	EXPECT_EQ(network_get_received_command(), nullptr);
}

TEST_F(GuiTest, OnAServerTheInformationWindowOpensThereForAnyCompany)
{
	scenario_t *scen = start("function for_two() { gui.open_info_win_client(\"goal\", 2) }\n"
	                         "function for_all() { gui.open_info_win_at(\"rules\") }\n");
	ASSERT_NE(scen, nullptr);
	script_vm_t *script = scen->get_script();
	go_server();
	struct {
		const char *function;
		const char *tab;
	} cases[] = {{"for_two", "goal"}, {"for_all", "rules"}};
	for(const auto &c : cases) {
		opened_tabs.clear();
		EXPECT_EQ(queued(script, c.function), nullptr) << c.function;
		for(int i = 0; i < 3; i++) {
			server_frame(i > 0);
		}
		EXPECT_EQ(opened_tabs, std::vector<std::string>{c.tab}) << c.function;
	}
}

TEST_F(GuiTest, AToolCallWhileTheScenarioIsAskedWhetherAToolIsAllowedFails)
{
	scenario_t *scen = start("refusals <- \"\"\n"
	                         "function is_tool_allowed(pl, tool_id, wt) {\n"
	                         "  try { gui.add_message(player_x(0), \"x\") } catch(e) { refusals += e + \"|\" }\n"
	                         "  try { command_x(" + ERROR_TOOL + ").work(player_x(0), coord3d(1, 1, 0), \"x\") }\n"
	                         "  catch(e) { refusals += e + \"|\" }\n"
	                         "  return true\n"
	                         "}\n");
	ASSERT_NE(scen, nullptr);
	go_server();
	EXPECT_TRUE(scen->is_tool_allowed(world->get_player(0), GENERAL_TOOL | TOOL_RAISE_LAND, -1));
	const std::string refusal = "Cannot call this tool from within `is_tool_allowed'.";
	EXPECT_EQ(text(scen->get_script(), "refusals"), refusal + "|" + refusal + "|");
	EXPECT_EQ(network_get_received_command(), nullptr);
}

TEST_F(GuiTest, AScriptWaitingForAnAnswerThatNeverComesStaysSuspendedAndItsQueueBounded)
{
	scenario_t *scen = start("done <- false; steps <- 0\n"
	                         "function go() { gui.add_message(player_x(0), \"lost\"); done = true }\n"
	                         "function step() { steps++ }\n"
	                         "function new_month() { steps++ }\n");
	ASSERT_NE(scen, nullptr);
	script_vm_t *script = scen->get_script();
	go_server();
	EXPECT_TRUE(script_vm_t::is_call_suspended(queued(script, "go")));
	// The request is lost on its way.
	delete network_get_received_command();
	const SQUnsignedInteger used = script->get_account().used;
	for(int i = 0; i < 2000; i++) {
		EXPECT_TRUE(script_vm_t::is_call_suspended(queued(script, i % 2 ? "step" : "new_month"))) << i;
		if(i % 50 == 0) {
			server_frame(true);
		}
	}
	EXPECT_EQ(text(script, "done"), "false");
	EXPECT_EQ(text(script, "steps"), "0");
	// Equal calls wait as one.
	EXPECT_EQ(queue_size(script), 2);
	EXPECT_LT(script->get_account().used, used + (64u << 10));
	EXPECT_EQ(sq_getvmstate(script->get_thread()), 2);
}

TEST_F(GuiTest, AToolUseTheScenarioRefusesInANetworkGameStillAnswersTheScript)
{
	// The scenario forbids renaming and the error tool to companies: the
	// script of company 1 gets what a single game gives, instead of
	// waiting for good.
	scenario_t *scen = start("function is_tool_allowed(pl, tool_id, wt) {\n"
	                         "  return tool_id != " + std::to_string(SIMPLE_TOOL | TOOL_RENAME) +
	                         " && tool_id != " + ERROR_TOOL + "\n"
	                         "}\n");
	ASSERT_NE(scen, nullptr);
	script_vm_t *company = start_company_script(
		"result <- \"none\"; done <- false\n"
		"function rename() { result = player_x(1).set_name(\"Renamed\"); done = true }\n"
		"function use() { result = command_x(" + ERROR_TOOL + ").work(player_x(1), coord3d(2, 3, 0), \"x\"); done = true }\n"
		"function nothing() {}\n");
	go_server();

	// Refused before anything travels: the call goes on at once.
	EXPECT_EQ(queued(company, "rename"), nullptr);
	EXPECT_EQ(text(company, "done"), "true");
	EXPECT_EQ(text(company, "result"), "true");
	EXPECT_EQ(network_get_received_command(), nullptr);

	// Refused by the server: the script hears the empty text when the
	// refusal has run here.
	EXPECT_EQ(text(company, "done = false"), "false");
	EXPECT_TRUE(script_vm_t::is_call_suspended(queued(company, "use")));
	for(int i = 0; i < 3; i++) {
		server_frame(i > 0);
	}
	queued(company, "nothing");
	EXPECT_EQ(text(company, "done"), "true");
	EXPECT_EQ(text(company, "result"), "");
}
