// A company script that calls every method of the AI's type log with bad
// arguments and with objects held across their deletion and the reuse of
// their handles: every call may fail in the script, none may harm the game.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "kelintr.h"
#include "kelsys.h"
#include "kelworld.h"
#include "obj/label.h"
#include "player/ai_scripted.h"
#include "script/api_param.h"
#include "script/script.h"
#include "support/demo_bus_line.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/script_eval.h"
#include "support/tempdir.h"

namespace {

const uint8 NR = 3;
const sint16 ROW = 3;

// Phases of the script: it collects what the world holds (0), deletes it
// through the API (2), and, after the test has made new objects in the
// freed handles, calls everything (4).
const char *const FUZZER = R"(
phase <- 0
calls <- 0
at <- -1
failed <- 0
held <- []
lines <- []
me <- player_x(3)

function collect() {
	foreach(c in world.get_convoy_list()) held.append(c)
	foreach(h in halt_list_x()) {
		held.append(h)
		foreach(l in h.get_line_list()) { lines.append(l); held.append(l); held.append(l.get_schedule()) }
	}
	for(local x = 0; x < 14; x++) {
		held.append(tile_x(x, ROW, 0))
		foreach(o in tile_object_list_x(x, ROW, 0)) held.append(o)
	}
	held.append(tile_x(6, 5, 0).find_object(mo_label))
}

// A call that may fail: the objects may be gone already.
function attempt(f) {
	try { f() } catch(e) {}
}

// How many held objects are gone.
function dead() {
	local n = 0
	foreach(h in held) {
		try { if(!h.is_valid()) n++ } catch(e) {}
	}
	return n
}

function remove_all() {
	foreach(c in world.get_convoy_list()) attempt(@() c.destroy(me))
	foreach(l in lines) attempt(@() l.destroy(me))
	attempt(@() tile_x(4, ROW, 0).remove_object(me, mo_building))
	attempt(@() tile_x(6, 5, 0).remove_object(me, mo_label))
	attempt(@() tile_x(12, ROW, 0).remove_object(me, mo_way))
}

// A value of the declared type that could be right.
function plausible(type) {
	switch(type) {
		case "integer": return 1
		case "bool": return true
		case "string": return "x"
		case "float": return 1.5
		case "player_x": return me
		case "coord3d": return coord3d(5, ROW, 0)
		case "coord": return coord(5, ROW)
		case "tile_x": return tile_x(5, ROW, 0)
		case "way_types": return wt_road
		case "dir": return 2
		case "slope": return 0
		case "map_objects": return mo_way
		case "time_x": return 1
	}
	if(type in getroottable()) {
		local cls = getroottable()[type]
		foreach(h in held) {
			if(typeof(h) == "instance" && h.getclass() == cls) return h
		}
	}
	return null
}

function make_pool() {
	local p = [ null, 0, -1, 1, 255, 65536, 2147483647, -2147483647 - 1, 9223372036854775807, -9223372036854775807 - 1,
		0.0, -1.5e300, "", "x", "\x01\xff", [], [1, 2], {}, { x = 1, y = 2 }, true, false,
		function() { return 1 }, convoy_x, coord(-1, -1), coord(1000000, 1000000), coord3d(-1, -1, -1),
		coord3d(0, 0, -128), coord3d(2, ROW, 0), tile_x(-5, 2, 0), player_x(-1), player_x(15), player_x(200),
		player_x(0), me, convoy_x(0), convoy_x(65535), halt_x(0), halt_x(65535), line_x(0), line_x(65535),
		::newthread(function() {}) ]
	p.extend(held)
	return p
}

function call(fn, args) {
	calls++
	try {
		fn.acall(args)
	}
	catch(e) {
		failed++
	}
}

function fuzz() {
	local pool = make_pool()
	foreach(entry in METHODS) {
		at++
		if(!(entry[0] in getroottable())) continue
		local cls = getroottable()[entry[0]]
		local fn = null
		try { fn = cls[entry[1]] } catch(e) { continue }
		if(typeof(fn) != "function" && typeof(fn) != "native function") continue
		local types = entry[2]
		// FUZZ_FROM and FUZZ_TO narrow the methods down to find a fault
		if("FROM" in getroottable() && (at < FROM || at > TO)) continue
		local good = [ null ]
		foreach(t in types) good.append(plausible(t))
		// the receivers: the class, a wrong one and everything held
		local receivers = [ cls, null, 7, coord(1, 1) ]
		receivers.extend(held)
		foreach(r in receivers) {
			good[0] = r
			call(fn, good)
			// one argument too few and one too many
			if(types.len() > 0) call(fn, good.slice(0, good.len() - 1))
			local more = clone good
			more.append(null)
			call(fn, more)
			foreach(bad in pool) {
				for(local i = 1; i <= types.len(); i++) {
					local args = clone good
					args[i] = bad
					call(fn, args)
				}
				if(types.len() == 0) call(fn, [ r, bad ])
			}
		}
	}
}

function step() {
	// the test moves it on from each odd phase
	if(phase == 0) { collect(); phase = 1 }
	else if(phase == 2) { remove_all(); phase = 3 }
	else if(phase == 4) { fuzz(); phase = 5 }
}
)";

// The methods of the type log as a script array of [class, method, [types]];
// its lines read export_types["class::method"] = "result(type, type)".
std::string methods_from_type_log()
{
	std::istringstream log(
		temp_dir_t::read(std::string(KEL_SOURCE_DIR) + "/tests/script/api/commands/types_ai.expected"));
	std::ostringstream out;
	out << "METHODS <- [\n";
	std::string line;
	while(std::getline(log, line)) {
		const size_t key = line.find("export_types[\"");
		const size_t colons = line.find("::", key);
		const size_t key_end = line.find("\"]", colons);
		const size_t open = line.find('(', key_end);
		const size_t close = line.rfind(')');
		if(key == std::string::npos || colons == std::string::npos || key_end == std::string::npos
			|| open == std::string::npos || close == std::string::npos || close < open) {
			continue;
		}
		out << "\t[\"" << line.substr(key + 14, colons - key - 14) << "\", \""
			<< line.substr(colons + 2, key_end - colons - 2) << "\", [";
		std::stringstream types(line.substr(open + 1, close - open - 1));
		std::string t;
		const char *sep = "";
		while(std::getline(types, t, ',')) {
			t.erase(0, t.find_first_not_of(' '));
			if(!t.empty()) {
				out << sep << "\"" << t << "\"";
				sep = ", ";
			}
		}
		out << "]],\n";
	}
	out << "]\n";
	return out.str();
}

class ScriptedAiFuzz : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(demo.loaded);
		memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
		saved_pak = env_t::objfilename;
		// the pakset a saved game names
		env_t::objfilename = "pak.demo/";
		// the base scripts the build puts beside the program
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", KEL_BINARY_DIR);
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
		install_script_host();
		intr_disable();
		script_api::coordinate_transform_t::set_rotation(0);
	}

	void TearDown() override
	{
		dr_chdir(saved_cwd);
		memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
		env_t::objfilename = saved_pak;
		script_api::coordinate_transform_t::set_rotation(4);
	}

	karte_t &world() { return demo.w.world(); }
	ai_scripted_t *ai() { return dynamic_cast<ai_scripted_t *>(world().get_player(NR)); }
	SQInteger value(const std::string &expr) { return ai() && ai()->get_script() ? script_int(ai()->get_script(), expr) : -12345; }

	// Company 3 running `script` as the AI "name".
	void start_company(const std::string &name, const std::string &script)
	{
		std::filesystem::create_directories(dir.file("addons/ai/" + name));
		ASSERT_TRUE(dir.write("addons/ai/" + name + "/ai.nut", script));
		ASSERT_EQ(world().init_new_player(NR, 4), nullptr);
		ASSERT_NE(ai(), nullptr);
		world().get_settings().set_player_active(NR, ai()->set_active(true));
		ASSERT_EQ(ai()->init("addons/ai/", name.c_str()), nullptr);
	}

	// The company's road along ROW from the depot at x = 1 to x = 12, two
	// stops, a line with a bus on it and a label.
	void build_holdings()
	{
		player_t *p = world().get_player(NR);
		lay_demo_road(demo.w, ROW, 12, p);
		demo_bus_stop(demo.w, ROW, 4, p);
		demo_bus_stop(demo.w, ROW, 10, p);
		start_demo_bus_line(demo.w, ROW, { 4, 10 }, p);
		grund_t *gr = demo.w.surface(koord(6, 5));
		gr->obj_add(new label_t(gr->get_pos(), p, "Sign"));
	}

	// Steps the company (and the world now and then) until the script's
	// phase is `phase`; false when it never gets there.
	bool run_to_phase(int phase, int steps)
	{
		for(int i = 0; i < steps && value("phase") != phase; i++) {
			// the method the script is at when the program falls over
			if(getenv("FUZZ_TRACE")) {
				fprintf(stderr, "at %d\n", (int)value("at"));
			}
			ai()->step();
			if(i % 16 == 0) {
				world().step();
			}
		}
		return value("phase") == phase;
	}

	// What went wrong, for the failure message.
	std::string why()
	{
		const char *err = ai() && ai()->get_script() ? ai()->get_script()->get_error() : nullptr;
		return "phase " + std::to_string(value("phase")) + " after " + std::to_string(value("calls")) + " calls: "
			+ (err ? err : "no error");
	}

	demo_pak_world_t demo{ 16, 8 };
	temp_dir_t dir;
	fake_window_services_t windows;
	char saved_program_dir[sizeof(env_t::program_dir)];
	char saved_cwd[4096] = "";
	plainstring saved_pak;
};

} // namespace


TEST_F(ScriptedAiFuzz, EveryMethodWithBadArgumentsAndDeadObjectsLeavesTheGameRunning)
{
	start_company("fuzz",
		"ROW <- " + std::to_string(ROW) + "\n" + (getenv("FUZZ_FROM") && getenv("FUZZ_TO") ? std::string("FROM <- ") + getenv("FUZZ_FROM") + "\nTO <- " + getenv("FUZZ_TO") + "\n" : std::string()) + methods_from_type_log() + FUZZER);
	ASSERT_FALSE(HasFatalFailure());
	build_holdings();
	ASSERT_GT(value("METHODS.len()"), 300);

	ASSERT_TRUE(run_to_phase(1, 50)) << why();
	const SQInteger held = value("held.len()");
	EXPECT_GT(held, 20);
	ASSERT_EQ(value("phase = 2"), 2);
	ASSERT_TRUE(run_to_phase(3, 50)) << why();
	for(int i = 0; i < 20; i++) {
		world().step();
	}
	// The convoy, the stop and the label the script held are gone; new ones
	// take their handles.
	player_t *p = world().get_player(NR);
	EXPECT_GE(value("dead()"), 3) << why();
	demo_bus_stop(demo.w, ROW, 4, p);
	demo_bus_stop(demo.w, ROW, 7, p);
	start_demo_bus_line(demo.w, ROW, { 7, 4 }, p);
	start_demo_bus_line(demo.w, ROW, { 4, 10 }, p);
	grund_t *gr = demo.w.surface(koord(6, 5));
	gr->obj_add(new label_t(gr->get_pos(), p, "Other"));

	ASSERT_EQ(value("phase = 4"), 4);
	ASSERT_TRUE(run_to_phase(5, 200000)) << why();
	EXPECT_GT(value("calls"), 100000) << why();
	EXPECT_GT(value("failed"), 0);

	// the game goes on with the company and saves (the test's own depot and
	// bus are no objects a game loads, so it is not loaded here)
	for(int i = 0; i < 50; i++) {
		world().step();
		ai()->step();
	}
	ASSERT_NE(ai(), nullptr);
	EXPECT_TRUE(ai()->has_script());
	const std::string path = dir.file("fuzz.sve");
	EXPECT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
}


// A script may remove another company, but not its own while it runs:
// that would free the script under its feet.
TEST_F(ScriptedAiFuzz, AScriptCannotRemoveItsOwnCompanyWhileItRuns)
{
	ASSERT_EQ(world().init_new_player(6, 3), nullptr);
	start_company("quitter", "self <- -1\nother <- -1\n"
		"function step() { self = world.remove_player(player_x(3)) ? 1 : 0; other = world.remove_player(player_x(6)) ? 1 : 0 }\n");
	ASSERT_FALSE(HasFatalFailure());
	ai()->step();
	ASSERT_NE(ai(), nullptr);
	EXPECT_EQ(value("self"), 0);
	EXPECT_EQ(value("other"), 1);
	EXPECT_EQ(world().get_player(6), nullptr);
	// outside its script the company goes as any other
	EXPECT_TRUE(world().change_player_tool(karte_t::PLAYER_CMD_REMOVE, NR, 0, true, true));
	EXPECT_EQ(world().get_player(NR), nullptr);
}


// A recursion without end is the script error of a too deep nesting, with
// a report of bounded size, on the thread that runs the events as on the
// main VM, and every time it happens.
TEST_F(ScriptedAiFuzz, RunawayRecursionIsAReportedScriptError)
{
	start_company("recursion", "depth <- 0\nfunction f(n) { depth = n; return f(n + 1) + 1 }\n"
		"function step() { f(0) }\nfunction force() { f(0) }\n");
	ASSERT_FALSE(HasFatalFailure());
	script_vm_t *script = ai()->get_script();
	const struct { const char *name; script_vm_t::call_type_t type; } calls[] = {
		{ "step", script_vm_t::QUEUED }, { "force", script_vm_t::FORCE }, { "force", script_vm_t::FORCEX },
		{ "step", script_vm_t::QUEUED },
	};
	int reports = 0, shown = 0;
	windows.on_show_script_error = [&](ptrdiff_t, const char *text, const char *) {
		shown += strstr(text, "stack overflow") != nullptr;
	};
	for(const auto &c : calls) {
		SCOPED_TRACE(testing::Message() << c.name << " " << (int)c.type);
		ASSERT_EQ(value("depth = 0"), 0);
		plainstring answer;
		if(c.type == script_vm_t::QUEUED) {
			for(int i = 0; i < 5000 && value("depth") < 16000; i++) {
				ai()->step();
			}
			ai()->step();
		}
		else {
			EXPECT_STREQ(script->call_function(c.type, c.name, answer), "Call function failed");
		}
		const char *error = script->get_error();
		ASSERT_NE(error, nullptr);
		EXPECT_NE(strstr(error, "stack overflow"), nullptr) << std::string(error).substr(0, 300);
		EXPECT_LT(strlen(error), 64000u);
		// shown again, as every script error is
		EXPECT_GT(shown, reports);
		reports = shown;
	}
}
