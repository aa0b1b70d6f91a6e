// Cost of the dirty-tile bookkeeping on a 1920 x 1080 frame buffer: marking
// the boxes of many drawn images, and one flush that merges the marks into
// rectangles, with and without the upload into the window's texture. Runs
// headless on SDL's dummy video driver unless another one is chosen.
//
//   bench_dirty_tiles

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "kelsys_s2.h"
#include "display/kelgraph.h"

namespace {

bool font_loaded = false;

const display_font_hooks_t bench_font = {
	[]() { font_loaded = false; },
	[](const char *) -> uint16 { font_loaded = true; return 256; },
	[]() { return font_loaded; },
	[]() -> sint16 { return 11; },
};

void open_screen()
{
	static bool open = false;
	if(!open) {
		setenv("SDL_VIDEODRIVER", "dummy", 0);
		const int flags[2] = { 0, 0 };
		dr_os_init(flags);
		display_set_font_hooks(&bench_font);
		kelgraph_init(1920, 1080, 0);
		open = true;
	}
}

// Boxes of 64 x 48 pixels, as images of a map are, spread over the screen.
void mark_boxes(int count)
{
	uint32 seed = 12345;
	for(int i = 0; i < count; i++) {
		seed = seed * 1103515245u + 12345u;
		const sint16 x = (sint16)((seed >> 8) % 1920);
		const sint16 y = (sint16)((seed >> 20) % 1080);
		mark_rect_dirty_wc(x, y, (sint16)(x + 63), (sint16)(y + 47));
	}
}


void BM_MarkBoxes(benchmark::State &state)
{
	open_screen();
	for(auto _ : state) {
		mark_boxes((int)state.range(0));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
	display_flush_buffer_to([](void *, int, int, int, int) {}, nullptr);
}
BENCHMARK(BM_MarkBoxes)->Arg(1000)->Arg(10000);


void BM_FlushMerge(benchmark::State &state)
{
	open_screen();
	int rects = 0;
	for(auto _ : state) {
		mark_boxes((int)state.range(0));
		display_flush_buffer_to([](void *ctx, int, int, int, int) { ++*static_cast<int *>(ctx); }, &rects);
	}
	benchmark::DoNotOptimize(rects);
}
BENCHMARK(BM_FlushMerge)->Arg(10)->Arg(100)->Arg(1000);


void BM_FlushUpload(benchmark::State &state)
{
	open_screen();
	for(auto _ : state) {
		mark_boxes((int)state.range(0));
		dr_flush();
	}
}
BENCHMARK(BM_FlushUpload)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}
