#ifndef BENCH_DEMO_BENCH_H
#define BENCH_DEMO_BENCH_H

// What the benchmarks on maps of the demo pakset share: the pakset written
// to a temporary folder and read once, and a main that runs with SDL's
// dummy drivers.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bauer/hausbauer.h"
#include "dataobj/environment.h"
#include "demopak/demopak.h"
#include "descriptor/reader/obj_reader.h"
#include "kelcity.h"
#include "kelsys_s2.h"
#include "keltool.h"
#include "kelworld.h"
#include "utils/log.h"

// Writes and reads the demo pakset on the first call; false (with the
// reason in error) when that failed, then and on every later call. The
// pakset is read whole, so its temporary folder goes when the program
// ends rather than piling up under /tmp run after run.
inline bool demo_pakset(std::string &error)
{
	static int state = 0;
	static char folder[] = "/tmp/kel_bench_demo_XXXXXX";
	if(state == 0) {
		state = -1;
		if(!mkdtemp(folder)) {
			error = "no temporary folder";
			return false;
		}
		std::atexit([] { std::error_code ec; std::filesystem::remove_all(folder, ec); });
		if(!write_demo_pakset(folder, error)) {
			return false;
		}
		const std::string dir = std::string(folder) + "/";
		if(!obj_reader_t::load(dir.c_str(), "Loading paks ...") || !obj_reader_t::finish_loading()) {
			error = "cannot read the demo pakset";
			return false;
		}
		stadt_t::cityrules_init(dir.c_str());
		state = 1;
	}
	if(state < 0 && error.empty()) {
		error = "the demo pakset could not be read";
	}
	return state > 0;
}

// A new map of the demo pakset (size x size, that map number, towns and
// factories) with the general tools; null (and the reason) when the
// pakset could not be read.
inline karte_t *demo_world(sint16 size, uint32 map_number, sint32 cities, sint32 factories, std::string &error)
{
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	if(!demo_pakset(error)) {
		return nullptr;
	}
	tool_t::init_menu();
	env_t::autosave = 0;
	hausbauer_t::new_world();
	settings_t s = env_t::default_settings;
	s.set_size(size, size);
	s.set_map_number(map_number);
	s.set_city_count(cities);
	s.set_factory_count(factories);
	karte_t *world = new karte_t();
	world->init(&s, nullptr);
	return world;
}

// The CPU seconds of one step of the world (a sync step of 100 ms and a
// world step), averaged over 400.
inline double seconds_per_step(karte_t *world)
{
	const int steps = 400;
	const clock_t t0 = clock();
	for(int i = 0; i < steps; i++) {
		world->sync_step(100, true, false);
		world->step();
	}
	return (double)(clock() - t0) / CLOCKS_PER_SEC / steps;
}

// The benchmarks' main: SDL with dummy drivers, then every benchmark.
inline int demo_bench_main(int argc, char **argv)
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

#endif
