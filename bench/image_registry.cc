// Cost of preparing images after a change: rescaling a pakset's worth of
// tile-sized images to a zoom step, and recolouring them for all 16
// company slots after a change of the night level. No window is needed.
//
//   bench_image_registry

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "descriptor/image.h"
#include "display/kelgraph.h"

namespace {

const int IMAGE_COUNT = 5000;
const int SIZE = 64;

// Tile images: a diamond of ground with company-coloured and translucent
// pixels here and there, run-length encoded.
std::vector<uint16> tile_data(int seed)
{
	std::vector<uint16> out;
	for(int r = 0; r < SIZE; r++) {
		const int half = r < SIZE / 2 ? r : SIZE - 1 - r;
		const int left = SIZE / 2 - 1 - half;
		const int n = 2 * (half + 1);
		out.push_back((uint16)left);
		out.push_back((uint16)n);
		for(int c = 0; c < n; c++) {
			const int v = (r * 31 + c * 17 + seed) & 0x7FFF;
			out.push_back((uint16)(c % 13 == 0 ? 0x8000 + (v & 15) : v));
		}
		if(r % 4 == 0) {
			out.push_back(0x8000);
			out.push_back(0x8002);
			out.push_back((uint16)(0x8020 + (seed % 16) * 31 + 15));
			out.push_back((uint16)(0x8020 + 40 * 31 + 7));
		}
		out.push_back(0);
	}
	return out;
}


std::vector<image_t *> &registered()
{
	static std::vector<image_t *> list;
	if(list.empty()) {
		for(int i = 0; i < IMAGE_COUNT; i++) {
			const std::vector<uint16> data = tile_data(i);
			image_t *img = image_t::create((uint32)data.size());
			memcpy(img->get_data(), data.data(), data.size() * sizeof(uint16));
			img->w = SIZE + 2;
			img->h = SIZE;
			img->x = (sint16)(i % 7);
			img->y = (sint16)(i % 5);
			img->zoomable = 1;
			register_image(img);
			list.push_back(img);
		}
		display_init_colors();
	}
	return list;
}


void set_step_quietly(int step)
{
	// The zoom change reports itself on standard error.
	fflush(stderr);
	const int saved = dup(2);
	FILE *null = freopen("/dev/null", "w", stderr);
	(void)null;
	set_zoom_factor(step);
	fflush(stderr);
	dup2(saved, 2);
	close(saved);
}


void BM_RezoomAll(benchmark::State &state)
{
	const std::vector<image_t *> &list = registered();
	const int step = (int)state.range(0);
	for(auto _ : state) {
		set_step_quietly(step == 3 ? 4 : 3);
		set_step_quietly(step);
		for(const image_t *img : list) {
			rezoom_img(img->imageid);
		}
	}
	state.SetItemsProcessed(state.iterations() * IMAGE_COUNT);
}
BENCHMARK(BM_RezoomAll)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);


void BM_RecolourAllCompanies(benchmark::State &state)
{
	const std::vector<image_t *> &list = registered();
	set_step_quietly(3);
	int level = 0;
	for(auto _ : state) {
		display_day_night_shift(level = (level + 1) % 5);
		for(const image_t *img : list) {
			rezoom_img(img->imageid);
			for(sint8 p = 0; p < MAX_PLAYER_COUNT; p++) {
				recode_img(img->imageid, p);
			}
		}
	}
	state.SetItemsProcessed(state.iterations() * IMAGE_COUNT * MAX_PLAYER_COUNT);
}
BENCHMARK(BM_RecolourAllCompanies)->Unit(benchmark::kMillisecond);

} // namespace
