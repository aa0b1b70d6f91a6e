// Calls of the script API from a script, on the demo pakset: each program
// loops n times over one call at a script's top level, and the figure is the
// time per call. The reference is the same loop calling a method of a
// class defined in script that returns a field, so the ratio tells what a
// native method costs beyond a script method call.
//
//   bench_script_api --benchmark_repetitions=5
//
// Descriptor calls:
//   good_desc_x.passenger.get_name()                   a member method
//   vehicle_desc_x.get_available_vehicles(wt_road)     a static list method
//     (one array of new instances, one name look-up per element)
// Settings, companies and commands, 10^6 calls a loop, against the engine's
// bare host call (a native closure adding two integers, no binding layer)
// and against the same read in native code:
//   settings.get_industry_increase_every()             a member of the settings
//   p.get_current_cash()                               p = player_x(0) made before
//   command_x(tool_raise_land)                         a new instance with its tool
//   t.is_water()                                       t = tile_x(3, 3, 0) made before
//   world.get_size()                                   a new coord instance
// Stops and factories, 10^4 calls a loop, against the script method:
//   h.get_name()                                       h = halt_x of a stop made before
//   factory_x(20, 20).get_production()                 a new factory_x of the sawmill
//     (its input and output tables) and an array of 12 months

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "dataobj/environment.h"
#include "bauer/fabrikbauer.h"
#include "demopak/demopak.h"
#include "descriptor/reader/obj_reader.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelplan.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "script/api/api.h"
#include "squirrel/sqstdlib/sqstdaux.h"
#include "squirrel/sqstdlib/sqstdio.h"
#include "squirrel/sqstdlib/sqstdmath.h"
#include "squirrel/sqstdlib/sqstdstring.h"
#include "squirrel/sqstdlib/sqstdsystem.h"

namespace {

const SQInteger N = 10000;

// The base scripts the build installs beside the program.
std::string base_script(const char *name)
{
	char exe[4096];
	const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	std::string dir = n > 0 ? std::string(exe, (size_t)n) : std::string("./");
	dir = dir.substr(0, dir.find_last_of('/'));
	return dir + "/script/" + name;
}

bool run_file(HSQUIRRELVM vm, const std::string &path)
{
	if(SQ_FAILED(sqstd_loadfile(vm, path.c_str(), SQTrue))) {
		return false;
	}
	sq_pushroottable(vm);
	const bool ok = SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQFalse, SQTrue, SQInteger(1) << 30));
	sq_poptop(vm);
	return ok;
}

// A world on the demo pakset and a VM filled as a scenario's is, with the
// descriptor classes; made once for all runs.
struct api_machine_t {
	HSQUIRRELVM vm = nullptr;
	karte_t *world = nullptr;
	std::string error;
	// the stop of the halt_x rows
	uint16 halt_id = 0;

	api_machine_t()
	{
		char folder[] = "/tmp/kel_script_api_XXXXXX";
		if(!mkdtemp(folder)) {
			error = "no temporary folder";
			return;
		}
		if(!write_demo_pakset(folder, error)) {
			return;
		}
		const std::string dir = std::string(folder) + "/";
		if(!obj_reader_t::load(dir.c_str(), "Loading paks ...") || !obj_reader_t::finish_loading()) {
			error = "cannot read the demo pakset";
			return;
		}
		env_t::default_settings.set_size(64, 64);
		world = new karte_t();
		world->init_tiles();
		// Flat land everywhere, for the tile calls.
		for(sint16 y = 0; y < 64; y++) {
			for(sint16 x = 0; x < 64; x++) {
				world->access(koord(x, y))->kartenboden_setzen(new boden_t(koord3d(x, y, 0)));
			}
		}
		// A named stop of company 0 and the demo pakset's sawmill at (20, 20).
		halthandle_t halt = haltestelle_t::create(koord(10, 10), world->get_player(0));
		halt->set_name("Central");
		halt_id = halt.get_id();
		const factory_desc_t *sawmill = factory_builder_t::get_desc("Sawmill");
		if(!sawmill) {
			error = "no sawmill in the demo pakset";
			return;
		}
		fabrik_t *fab = new fabrik_t(koord3d(20, 20, 0), world->get_player(0), sawmill, -1);
		fab->build(0, false, false);
		world->add_fab(fab);
		vm = sq_open(1024);
		sq_pushroottable(vm);
		sqstd_register_mathlib(vm);
		sqstd_register_stringlib(vm);
		sqstd_register_systemlib(vm);
		sq_poptop(vm);
		export_global_constants(vm);
		if(!run_file(vm, base_script("script_base.nut")) || !run_file(vm, base_script("scenario_base.nut"))) {
			error = "cannot run the base scripts in " + base_script("");
			return;
		}
		sq_pushroottable(vm);
		export_goods_desc(vm);
		export_factory(vm);
		export_halt(vm);
		export_player(vm, true);
		export_settings(vm);
		export_tiles(vm);
		export_world(vm);
		export_commands(vm);
		sq_pushstring(vm, "add", -1);
		sq_newclosure(vm, &bare_add, 0);
		sq_newslot(vm, -3, SQFalse);
		sq_poptop(vm);
		if(!world->get_player(0)) {
			error = "no company 0";
		}
	}

	// The engine's bare host call: no free variable, no conversion layer.
	static SQInteger bare_add(HSQUIRRELVM v)
	{
		SQInteger a = 0, b = 0;
		sq_getinteger(v, 2, &a);
		sq_getinteger(v, 3, &b);
		sq_pushinteger(v, a + b);
		return 1;
	}
};

api_machine_t &machine()
{
	static api_machine_t m;
	return m;
}

struct program_t {
	const char *name;
	const char *body;
	SQInteger calls = N;
	// Compared with the bare host call instead of the script method.
	bool against_host = false;
};

const SQInteger MILLION = 1000000;

const program_t programs[] = {
	{"script_method", "r = reference.get_name()"},
	{"good_desc_x.passenger.get_name", "r = good_desc_x.passenger.get_name()"},
	{"vehicle_desc_x.get_available_vehicles", "r = vehicle_desc_x.get_available_vehicles(wt_road)"},
	{"bare_host_call", "r = add(i, 1)", MILLION},
	{"settings.get_industry_increase_every", "r = settings.get_industry_increase_every()", MILLION, true},
	{"player_x.get_current_cash", "r = p.get_current_cash()", MILLION, true},
	{"command_x", "r = command_x(tool_raise_land)", MILLION, true},
	{"tile_x.is_water", "r = t.is_water()", MILLION, true},
	{"world.get_size", "r = world.get_size()", MILLION, true},
	{"halt_x.get_name", "r = h.get_name()"},
	{"factory_x.get_production", "r = factory_x(20, 20).get_production()"},
};
const program_t &host_call = programs[3];

// The loop of a program, compiled once: null when it does not compile.
bool compile(HSQUIRRELVM vm, const program_t &p, HSQOBJECT &closure)
{
	const std::string text =
		std::string("class reference_x { name = \"Passagiere\"; function get_name() { return name } }\n"
		            "local reference = reference_x(); local r = null; local p = player_x(0)\n"
		            "local t = tile_x(3, 3, 0); local h = halt_x(")
		+ std::to_string(machine().halt_id) + ")\nfor(local i = 0; i < " + std::to_string(p.calls) + "; i++) { "
		+ p.body + " }\n";
	if(SQ_FAILED(sq_compilebuffer(vm, text.data(), (SQInteger)text.size(), p.name, SQTrue))) {
		return false;
	}
	sq_getstackobj(vm, -1, &closure);
	sq_addref(vm, &closure);
	sq_poptop(vm);
	return true;
}

bool run_loop(HSQUIRRELVM vm, HSQOBJECT closure)
{
	sq_pushobject(vm, closure);
	sq_pushroottable(vm);
	const bool ok = SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQFalse, SQTrue, SQInteger(1) << 40));
	sq_poptop(vm);
	return ok;
}

// Seconds per call of a program, outside the benchmark's timing.
double seconds_per_call(HSQUIRRELVM vm, const program_t &p)
{
	HSQOBJECT closure;
	if(!compile(vm, p, closure)) {
		return 0;
	}
	const int runs = p.calls >= MILLION ? 2 : 20;
	const auto start = std::chrono::steady_clock::now();
	for(int i = 0; i < runs; i++) {
		run_loop(vm, closure);
	}
	const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
	sq_release(vm, &closure);
	return d.count() / (runs * (double)p.calls);
}

void script_call(benchmark::State &state, const program_t *p)
{
	api_machine_t &m = machine();
	if(!m.error.empty()) {
		state.SkipWithError(m.error.c_str());
		return;
	}
	HSQOBJECT closure;
	if(!compile(m.vm, *p, closure)) {
		state.SkipWithError("does not compile");
		return;
	}
	for(auto _ : state) {
		if(!run_loop(m.vm, closure)) {
			state.SkipWithError("the loop failed");
			break;
		}
	}
	sq_release(m.vm, &closure);
	state.counters["s/call"] = benchmark::Counter((double)state.iterations() * (double)p->calls,
	                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	state.counters["calls/s"] = benchmark::Counter((double)state.iterations() * (double)p->calls,
	                                               benchmark::Counter::kIsRate);
	if(p != &programs[0] && p != &host_call) {
		const double reference = seconds_per_call(m.vm, p->against_host ? host_call : programs[0]);
		const double own = seconds_per_call(m.vm, *p);
		char label[64];
		snprintf(label, sizeof(label), "%.2f x %s", reference > 0 ? own / reference : 0.0,
		         p->against_host ? "the bare host call" : "a script method call");
		state.SetLabel(label);
	}
}

// The same reads in native code, per call.
void native_read(benchmark::State &state, int what)
{
	api_machine_t &m = machine();
	if(!m.error.empty()) {
		state.SkipWithError(m.error.c_str());
		return;
	}
	karte_t *volatile world = m.world;
	for(auto _ : state) {
		for(SQInteger i = 0; i < 1000; i++) {
			if(what == 0) {
				benchmark::DoNotOptimize(world->get_settings().get_industry_increase_every());
			}
			else if(what == 1) {
				benchmark::DoNotOptimize(world->get_player(0)->get_account_balance_as_double());
			}
			else if(what == 2) {
				// What tile_x.is_water() reads: the ground of a position.
				const grund_t *gr = world->lookup(koord3d(3, 3, 0));
				benchmark::DoNotOptimize(gr ? gr->is_water() : false);
			}
			else {
				benchmark::DoNotOptimize(world->get_size());
			}
			benchmark::ClobberMemory();
		}
	}
	state.counters["s/call"] = benchmark::Counter((double)state.iterations() * 1000.0,
	                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(script_call, script_method, &programs[0])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(script_call, good_desc_x_passenger_get_name, &programs[1])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(script_call, vehicle_desc_x_get_available_vehicles, &programs[2])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(script_call, bare_host_call, &programs[3])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(script_call, settings_get_industry_increase_every, &programs[4])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(script_call, player_x_get_current_cash, &programs[5])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(script_call, command_x_tool_raise_land, &programs[6])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(native_read, settings_get_industry_increase_every, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(native_read, player_get_account_balance_as_double, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(script_call, tile_x_is_water, &programs[7])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(script_call, world_get_size, &programs[8])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(native_read, grund_is_water, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(native_read, karte_get_size, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(script_call, halt_x_get_name, &programs[9])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(script_call, factory_x_get_production, &programs[10])->Unit(benchmark::kMicrosecond);

} // namespace
