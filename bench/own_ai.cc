// The program's own script AI ("bus_linker" in the program's "ai" folder)
// at its busiest: from its start on a 96 x 96 map of the demo pakset with
// four towns until its first bus runs (choosing the towns, the road, the
// stop, depot and line searches), one "step" call after every world step.
// Each call should stay within the 10000 instructions a queued call is
// given (an idle script saves up to four calls' worth more); the AI sleeps
// before that. The counters give
// the instructions of the busiest call and the mean, the calls that ran out
// of budget, and the time of the calls.
//
//   bench_own_ai --benchmark_repetitions=5

#include "demo_bench.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <unistd.h>

#include "dataobj/environment.h"
#include "kelintr.h"
#include "kelworld.h"
#include "player/ai_scripted.h"
#include "script/script.h"
#include "squirrel/squirrel/sqvm.h"

namespace {

const uint8 SLOT = 4;
const SQInteger QUEUED_BUDGET = 10000;

// The program's folder holds the base scripts and the "ai" folder.
void set_program_dir()
{
	char exe[1024];
	const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	std::string dir = n > 0 ? std::string(exe, (size_t)n) : std::string("./");
	dir = dir.substr(0, dir.find_last_of('/') + 1);
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s", dir.c_str());
}

// The script's phase, "" when it cannot be read.
std::string phase(script_vm_t *script)
{
	HSQUIRRELVM vm = script->get_vm();
	const char code[] = "return state.phase;";
	std::string out;
	if(SQ_SUCCEEDED(sq_compilebuffer(vm, code, (SQInteger)sizeof(code) - 1, "phase", SQTrue))) {
		sq_pushroottable(vm);
		if(SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQTrue, SQTrue, 1000))) {
			const SQChar *s = nullptr;
			if(SQ_SUCCEEDED(sq_getstring(vm, -1, &s)) && s) {
				out = s;
			}
			sq_poptop(vm);
		}
		sq_poptop(vm);
	}
	return out;
}

void own_ai_planning_step(benchmark::State &state)
{
	set_program_dir();
	SQInteger ops_max = 0;
	double ops_sum = 0;
	double calls = 0;
	double over_10000 = 0;
	double seconds_max = 0;
	double seconds_sum = 0;
	for(auto _ : state) {
		state.PauseTiming();
		std::string error;
		delete karte_t::world;
		karte_t *world = demo_world(96, 4711, 4, 0, error);
		if(world == nullptr) {
			state.SkipWithError(error.c_str());
			return;
		}
		intr_disable();
		world->get_settings().set_use_timeline(0);
		world->init_new_player(SLOT, 4);
		ai_scripted_t *ai = dynamic_cast<ai_scripted_t *>(world->get_player(SLOT));
		const char *err = ai ? ai->init((std::string(env_t::program_dir) + "ai/").c_str(), "bus_linker") : "no company";
		if(err) {
			state.SkipWithError(err);
			return;
		}
		// Inactive, the company sends no "step" of its own: the calls below
		// are the only ones.
		ai->set_active(false);
		script_vm_t *script = ai->get_script();
		state.ResumeTiming();
		for(int i = 0; i < 20000 && phase(script) != "run"; i++) {
			state.PauseTiming();
			world->sync_step(100, true, false);
			world->step();
			state.ResumeTiming();
			const SQInteger ops_before = script->get_thread()->ops_total;
			const auto t0 = std::chrono::steady_clock::now();
			script->call_function(script_vm_t::QUEUED, "step");
			const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
			const SQInteger used = script->get_thread()->ops_total - ops_before;
			ops_max = std::max(ops_max, used);
			ops_sum += (double)used;
			over_10000 += used >= QUEUED_BUDGET ? 1 : 0;
			seconds_max = std::max(seconds_max, d.count());
			seconds_sum += d.count();
			calls++;
		}
		if(phase(script) != "run") {
			state.SkipWithError("the AI did not get its bus running");
			return;
		}
	}
	state.counters["ops_max"] = (double)ops_max;
	state.counters["ops_mean"] = calls > 0 ? ops_sum / calls : 0;
	state.counters["over_10000"] = over_10000;
	state.counters["calls"] = calls / (double)state.iterations();
	state.counters["ms_max"] = seconds_max * 1000.0;
	state.counters["us_mean"] = calls > 0 ? seconds_sum / calls * 1e6 : 0;
}

BENCHMARK(own_ai_planning_step)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
	return demo_bench_main(argc, argv);
}
