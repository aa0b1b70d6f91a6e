// One game year of an empty world in fast forward, headless, on maps of
// 512 x 512 and 1024 x 1024 tiles: the cost of the main loop, the frames of
// 100 ticks, the steps and the seasonal image pass over all squares when the
// snowline and the season move. The reference is the same year at normal
// speed (multiplier 16: 12 months of 2^20 ms); the label gives how many
// times faster fast forward ran it. Time is wall time: fast forward paces
// itself by idling between steps even at the highest setting, since its
// five-step rate cannot exceed 1000 while steps take less than a
// millisecond; the CPU column is the work itself.
//
//   bench_world_year

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "dataobj/environment.h"
#include "kelintr.h"
#include "kelworld.h"
#include "utils/log.h"

namespace {

void world_year(benchmark::State &state)
{
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	const sint32 side = (sint32)state.range(0);
	env_t::default_settings.set_size(side, side);
	env_t::default_settings.set_city_count(0);
	env_t::default_settings.set_bits_per_month(20);
	// Never idle between steps: run as fast as the machine can.
	env_t::max_acceleration = 32767;
	env_t::autosave = 0;
	karte_t *world = new karte_t();
	world->init_tiles();
	world->reset_clock();
	intr_set(world, nullptr);
	world->set_pause(false);
	world->set_fast_forward(true);

	uint32 steps = 0;
	double ms = 0;
	for(auto _ : state) {
		// The loop ends the program when it reaches its month; here only the
		// loop ends.
		env_t::quit_kelvadore = false;
		const uint32 before = world->get_steps();
		const auto start = std::chrono::steady_clock::now();
		world->interactive(world->get_current_month() + 12);
		ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
		steps += world->get_steps() - before;
	}
	const double years = (double)state.iterations();
	const double normal_ms = 12.0 * (double)(1u << 20);
	state.counters["steps_per_year"] = (double)steps / years;
	char label[96];
	snprintf(label, sizeof(label), "%.1f ms per game year, %.0fx normal speed", ms / years, normal_ms / (ms / years));
	state.SetLabel(label);
	env_t::quit_kelvadore = false;
	intr_set(nullptr, nullptr);
	delete world;
}

BENCHMARK(world_year)->Arg(512)->Arg(1024)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
