// One game year of an empty world at the highest fast-forward setting,
// headless, through the real main loop: the event polling of the SDL dummy
// driver, the interrupt checks, the frames of 100 ticks, the steps and the
// seasonal image pass over all squares when the snowline and the season
// move. The figure is the CPU time per game year against the goal (64 x 64:
// 0.04 s, 512 x 512: 0.5 s; another game of the genre runs the year on an
// empty 64 x 64 map in 0.04 to 0.08 s on the machine the goal was set on).
// Fast forward paces itself by idling between steps even at the highest
// setting (its five-step rate cannot exceed 1000 while steps take less
// than a millisecond), so the wall time is longer than the CPU time; the
// label gives both, and the world's default month length.
//
//   bench_world_year --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <unistd.h>

#include "bauer/hausbauer.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "demo_bench.h"
#include "display/kelgraph.h"
#include "kelinteraction.h"
#include "kelintr.h"
#include "kelsys_s2.h"
#include "kelworld.h"
#include "network/network_test_hooks.h"
#include "utils/kelrandom.h"
#include "utils/log.h"

namespace {

double cpu_seconds()
{
	timespec t;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
	return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}


struct year_run_t
{
	double cpu = 0;
	double wall = 0;
	uint32 steps = 0;
};

// Runs the main loop of the world through one game year per iteration in
// fast forward, with an input handler on the dummy driver.
year_run_t run_years(benchmark::State &state, karte_t *world)
{
	interaction_t *events = new interaction_t();
	world->set_eventmanager(events);
	intr_set(world, nullptr);
	world->set_pause(false);
	world->set_fast_forward(true);
	year_run_t run;
	for(auto _ : state) {
		// The loop ends the program when it reaches its month; here only the
		// loop ends.
		env_t::quit_kelvadore = false;
		const uint32 before = world->get_steps();
		const double cpu_start = cpu_seconds();
		const auto start = std::chrono::steady_clock::now();
		world->interactive(world->get_current_month() + 12);
		run.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		run.cpu += cpu_seconds() - cpu_start;
		run.steps += world->get_steps() - before;
	}
	env_t::quit_kelvadore = false;
	world->set_eventmanager(nullptr);
	intr_set(nullptr, nullptr);
	delete events;
	return run;
}

void world_year(benchmark::State &state)
{
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	const sint32 side = (sint32)state.range(0);
	const double goal = side <= 64 ? 0.04 : 0.5;
	const settings_t saved = env_t::default_settings;
	env_t::default_settings.set_size(side, side);
	env_t::default_settings.set_city_count(0);
	// The highest setting: never idle for the sake of the rate.
	env_t::max_acceleration = 32767;
	env_t::autosave = 0;
	karte_t *world = new karte_t();
	world->init_tiles();
	world->reset_clock();
	const year_run_t run = run_years(state, world);
	const double cpu = run.cpu, wall = run.wall;
	const double years = (double)state.iterations();
	state.counters["steps_per_year"] = (double)run.steps / years;
	state.counters["cpu_s_per_year"] = cpu / years;
	char label[128];
	snprintf(label, sizeof(label), "%.4f s CPU per game year, %.2fx the goal of %.2f s; wall %.3f s; 2^%d ticks a month",
		cpu / years, cpu / years / goal, goal, wall / years, (int)world->ticks_per_world_month_bits());
	state.SetLabel(label);
	delete world;
	env_t::default_settings = saved;
}

BENCHMARK(world_year)->Arg(64)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();


// FNV-1a of the world's binary savegame; 0 if it cannot be written.
uint64 savegame_hash(karte_t *world)
{
	char folder[] = "/tmp/kel_world_year_save_XXXXXX";
	if(!mkdtemp(folder)) {
		return 0;
	}
	const std::string path = std::string(folder) + "/year.sve";
	if(!env_t::objfilename || !*env_t::objfilename) {
		env_t::objfilename = "pak.demo/";
	}
	world->save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true);
	uint64 hash = 14695981039346656037ull;
	if(FILE *f = fopen(path.c_str(), "rb")) {
		unsigned char buffer[65536];
		size_t n;
		while((n = fread(buffer, 1, sizeof(buffer), f)) > 0) {
			for(size_t i = 0; i < n; i++) {
				hash = (hash ^ buffer[i]) * 1099511628211ull;
			}
		}
		fclose(f);
	}
	remove(path.c_str());
	rmdir(folder);
	return hash;
}

// One game year of a 512 x 512 world as a new game makes it: karte_t::init
// with 16 cities and the factory chains of the demo pakset, then the same
// paced-off main loop as above. The label gives what the world holds when
// the year starts.
void populated_world_year(benchmark::State &state)
{
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	std::string error;
	if(!demo_pakset(error)) {
		state.SkipWithError(error.c_str());
		return;
	}
	const sint32 side = (sint32)state.range(0);
	const settings_t saved = env_t::default_settings;
	env_t::max_acceleration = 32767;
	env_t::autosave = 0;
	hausbauer_t::new_world();
	settings_t s = env_t::default_settings;
	s.set_size(side, side);
	s.set_map_number(33);
	s.set_city_count(16);
	s.set_factory_count(12);
	// A new game goes on from wherever the synchronised generator stands, so
	// every repetition starts it where a fresh process does: the same world
	// each time, not one shaped by the years run before it.
	setkelrand(5489u, 0xFFFFFFFFu);
	karte_t *world = new karte_t();
	world->init(&s, nullptr);
	const uint32 cities = world->get_cities().get_count();
	const uint32 factories = world->get_fab_list().get_count();
	sint64 citizens = 0;
	for(const stadt_t *city : world->get_cities()) {
		citizens += city->get_inhabitants();
	}
	// The fresh world for a run of the whole game on it ("-load ... -until").
	if(const char *keep = getenv("KEL_YEAR_WORLD_FILE")) {
		if(!env_t::objfilename || !*env_t::objfilename) {
			env_t::objfilename = "pak.demo/";
		}
		world->save(keep, loadsave_t::binary, env_t::savegame_version_str, true);
	}
	const year_run_t run = run_years(state, world);
	const double cpu = run.cpu, wall = run.wall;
	const double years = (double)state.iterations();
	state.counters["cpu_s_per_year"] = cpu / years;
	// The year of this world before trees and animals were map objects took
	// 0.20 s of CPU on the machine the goal was set on; the goal is 0.3 s.
	constexpr double reference = 0.20;
	constexpr double goal = 0.3;
	state.counters["ratio_to_reference"] = cpu / years / reference;
	// The world's digest and the bytes of its binary savegame at the end:
	// a change that only saves time leaves both as they were.
	const uint64 digest = network_test_hooks_t::world_digest(world);
	const uint64 save_hash = savegame_hash(world);
	char label[320];
	snprintf(label, sizeof(label), "%.1f ms CPU per game year, %.2fx the reference of %.2f s (goal <= %.1f s); wall %.3f s; %u cities, %lld citizens, %u factories at the start; digest %016llx, savegame %016llx",
		cpu / years * 1000.0, cpu / years / reference, reference, goal, wall / years, (unsigned)cities, (long long)citizens, (unsigned)factories,
		(unsigned long long)digest, (unsigned long long)save_hash);
	state.SetLabel(label);
	delete world;
	env_t::default_settings = saved;
}

BENCHMARK(populated_world_year)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	const int flags[2] = { 0, 0 };
	if(!dr_os_init(flags)) {
		fprintf(stderr, "cannot start SDL video\n");
		return 1;
	}
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
