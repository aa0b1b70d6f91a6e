// Cost of creating a new 512 x 512 and 1024 x 1024 world with karte_t::init
// (noise heights, grounds, smoothing, lakes, climates, beaches and
// transitions; no pakset, so grounds choose no textures), with 1 and 4
// threads. The reference is evaluating the height noise once per grid point
// on one thread; the label gives each run's time as a ratio to it.
//
//   bench_world_create

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "dataobj/environment.h"
#include "kelworld.h"
#include "utils/kelrandom.h"
#include "utils/log.h"

namespace {

settings_t map_settings(sint32 side)
{
	settings_t s;
	s.set_size(side, side);
	s.set_map_number(33);
	s.set_lakes(true);
	s.set_city_count(0);
	s.set_factory_count(0);
	s.set_no_trees(true);
	return s;
}

double noise_reference_ns(sint32 side)
{
	setkelrand(0xFFFFFFFFu, 33);
	init_perlin_map(side, side);
	const auto start = std::chrono::steady_clock::now();
	double sum = 0;
	for(sint32 y = 0; y <= side; y++) {
		for(sint32 x = 0; x <= side; x++) {
			sum += perlin_noise_2D(x, y, 0.6);
		}
	}
	benchmark::DoNotOptimize(sum);
	exit_perlin_map();
	return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void BM_CreateWorld(benchmark::State &state)
{
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	const sint32 side = (sint32)state.range(0);
	env_t::num_threads = (uint8)state.range(1);
	const double reference = noise_reference_ns(side);
	karte_t *world = new karte_t();
	double total_ns = 0;
	for(auto _ : state) {
		settings_t s = map_settings(side);
		const auto start = std::chrono::steady_clock::now();
		world->init(&s, nullptr);
		total_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
	}
	delete world;
	karte_t::world = nullptr;
	char label[80];
	snprintf(label, sizeof(label), "%.1fx the noise of every grid point", total_ns / (double)state.iterations() / reference);
	state.SetLabel(label);
}

} // namespace

BENCHMARK(BM_CreateWorld)->Args({ 512, 1 })->Args({ 512, 4 })->Args({ 1024, 1 })->Args({ 1024, 4 })
	->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
