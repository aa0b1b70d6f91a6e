// Cost of the world's parallel map pass on a 1024 x 1024 map: a band
// function that sums the corner heights of every tile (a light, memory-bound
// pass such as the image recalculation), with 1, 2, 4 and 8 threads, bands
// plain and chained. The reference is the same sum in one plain loop on the
// calling thread; the label gives each run's time as a ratio to it.
//
//   bench_world_xy_loop

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "dataobj/environment.h"
#include "kelworld.h"
#include "utils/log.h"

namespace {

constexpr sint32 map_side = 1024;

class bench_world_t : public karte_t
{
public:
	void sum_corners(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
	{
		sint64 sum = 0;
		for(sint16 y = y_min; y < y_max; y++) {
			for(sint16 x = x_min; x < x_max; x++) {
				sum += lookup_hgt_nocheck(koord(x, y)) + lookup_hgt_nocheck(koord((sint16)(x + 1), (sint16)(y + 1)));
			}
		}
		total += sum;
	}

	std::atomic<sint64> total{ 0 };
};

bench_world_t *make_world()
{
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	env_t::default_settings.set_size(map_side, map_side);
	bench_world_t *world = new bench_world_t();
	world->init_tiles();
	for(sint16 y = 0; y <= map_side; y++) {
		for(sint16 x = 0; x <= map_side; x++) {
			world->set_grid_hgt(koord(x, y), (sint8)((x * 7 + y * 3) & 15));
		}
	}
	return world;
}

bench_world_t *world = nullptr;
double reference_ns = 0;

double plain_loop_ns()
{
	const auto start = std::chrono::steady_clock::now();
	constexpr int rounds = 20;
	for(int i = 0; i < rounds; i++) {
		world->sum_corners(0, map_side, 0, map_side);
	}
	return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void ensure_world()
{
	if(world == nullptr) {
		world = make_world();
		reference_ns = plain_loop_ns();
	}
}

void BM_PlainLoop(benchmark::State &state)
{
	ensure_world();
	for(auto _ : state) {
		world->sum_corners(0, map_side, 0, map_side);
	}
	benchmark::DoNotOptimize(world->total.load());
}

void BM_WorldXyLoop(benchmark::State &state)
{
	ensure_world();
	env_t::num_threads = (uint8)state.range(0);
	const uint8 flags = state.range(1) ? karte_t::XY_LOOP_CHAINED : 0;
	const karte_t::xy_loop_func f = static_cast<karte_t::xy_loop_func>(&bench_world_t::sum_corners);
	world->world_xy_loop(f, flags);  // starts the workers outside the timing
	const auto start = std::chrono::steady_clock::now();
	for(auto _ : state) {
		world->world_xy_loop(f, flags);
	}
	const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count()
		/ (double)state.iterations();
	benchmark::DoNotOptimize(world->total.load());
	char label[64];
	snprintf(label, sizeof(label), "%s, %.2fx the plain loop's time", state.range(1) ? "chained" : "plain", ns / reference_ns);
	state.SetLabel(label);
}

} // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldXyLoop)->ArgsProduct({ { 1, 2, 4, 8 }, { 0, 1 } })->Unit(benchmark::kMicrosecond)->UseRealTime();
