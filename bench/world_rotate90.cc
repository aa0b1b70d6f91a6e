// Cost of turning a 1024 x 1024 map of flat land by a quarter (squares and
// water heights in the parallel pass, the height grid in blocks, ground
// texts re-filed), with 1, 2, 4 and 8 threads. The reference is a memcpy of
// the bytes the turn moves (the square array, the water heights and the
// height grid); the label gives each run's time as a ratio to it.
//
//   bench_world_rotate90

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "boden/boden.h"
#include "dataobj/environment.h"
#include "kelworld.h"
#include "utils/log.h"

namespace {

constexpr sint32 map_side = 1024;

karte_t *world = nullptr;
double reference_ns = 0;

void ensure_world()
{
	if(world) {
		return;
	}
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	env_t::default_settings.set_size(map_side, map_side);
	world = new karte_t();
	world->init_tiles();
	for(sint16 y = 0; y < map_side; y++) {
		for(sint16 x = 0; x < map_side; x++) {
			world->access_nocheck(koord(x, y))->kartenboden_setzen(new boden_t(koord3d(koord(x, y), 0)));
		}
	}

	const size_t tiles = (size_t)map_side * map_side;
	const size_t bytes = tiles * sizeof(planquadrat_t) + tiles + (size_t)(map_side + 1) * (map_side + 1);
	std::vector<char> from(bytes, 1), to(bytes);
	constexpr int rounds = 20;
	const auto start = std::chrono::steady_clock::now();
	for(int i = 0; i < rounds; i++) {
		from[(size_t)i] = (char)i;
		memcpy(to.data(), from.data(), bytes);
		benchmark::DoNotOptimize(to.data());
	}
	reference_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_Rotate90(benchmark::State &state)
{
	ensure_world();
	env_t::num_threads = (uint8)state.range(0);
	world->rotate90();  // starts the workers outside the timing
	const auto start = std::chrono::steady_clock::now();
	for(auto _ : state) {
		world->rotate90();
	}
	const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count()
		/ (double)state.iterations();
	char label[64];
	snprintf(label, sizeof(label), "%.1fx the memcpy of the moved bytes", ns / reference_ns);
	state.SetLabel(label);
}

} // namespace

BENCHMARK(BM_Rotate90)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
