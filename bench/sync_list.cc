// The world's frame list alone: many idlers that wake now and then among a
// few objects stepping every frame, one frame per iteration. The objects'
// steps are trivial, so the figure is the list's own cost per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "kelworld.h"

namespace {

// Idles a pseudo-random number of frames of 40 ticks, or steps every
// frame and now and then leaves the list to come back before the next frame.
struct bench_object_t : sync_steppable
{
	bench_object_t(uint32 seed, bool every_frame, std::vector<bench_object_t *> *left) :
		state(seed * 2654435761u + 1), every_frame(every_frame), left(left) {}

	sync_result sync_step(uint32 delta_t) override
	{
		ticks += delta_t;
		state = state * 1664525u + 1013904223u;
		if(every_frame) {
			sync_idle_ticks = 0;
			if((state >> 24) % 200 == 0) {
				left->push_back(this);
				return SYNC_REMOVE;
			}
			return SYNC_OK;
		}
		sync_idle_ticks = 40 * (20 + (state >> 16) % 70);
		return SYNC_OK;
	}

	uint32 state;
	bool every_frame;
	std::vector<bench_object_t *> *left;
	uint64 ticks = 0;
};


// Arguments: idlers, objects stepping every frame (spread evenly among them).
void BM_SyncListFrame(benchmark::State &state)
{
	const uint32 idlers = (uint32)state.range(0);
	const uint32 busy = (uint32)state.range(1);
	std::vector<std::unique_ptr<bench_object_t>> objects;
	std::vector<bench_object_t *> left;
	karte_t::sync_list_t list;
	const uint32 total = idlers + busy;
	const uint32 spacing = busy ? total / busy : 0;
	for(uint32 i = 0; i < total; i++) {
		const bool every_frame = busy && i % spacing == 0 && i / spacing < busy;
		objects.emplace_back(new bench_object_t(i, every_frame, &left));
		list.add(objects.back().get());
	}
	// Until the idlers' wakes are spread.
	for(int frame = 0; frame < 200; frame++) {
		list.sync_step(40);
		for(bench_object_t *o : left) {
			list.add(o);
		}
		left.clear();
	}
	for(auto _ : state) {
		list.sync_step(40);
		// Those that left come back at the end, as new objects do.
		for(bench_object_t *o : left) {
			list.add(o);
		}
		left.clear();
	}
	state.SetItemsProcessed((int64_t)state.iterations());
	uint64 ticks = 0;
	for(auto &o : objects) {
		ticks += o->ticks;
	}
	benchmark::DoNotOptimize(ticks);
	list.clear();
}

BENCHMARK(BM_SyncListFrame)->Args({ 160, 26 })->Args({ 650, 26 })->Args({ 2000, 100 })->Args({ 650, 0 });

} // namespace
