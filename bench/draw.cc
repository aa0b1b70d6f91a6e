// Frames per second of drawing a full 1920 x 1080 screen of 64-pixel tiles
// with each image drawer, beside a plain copy of the same frame buffer: the
// distance between the two is what the drawers cost above memory bandwidth.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "descriptor/image.h"
#include "display/kelgraph.h"
#include "display/kelgraph_draw.h"
#include "display/kelgraph_images.h"
#include "display/kelgraph_translucent.h"
#include "kelsys_s2.h"
#include "pakwriter/rle_image.h"

namespace {

constexpr int SCREEN_W = 1920;
constexpr int SCREEN_H = 1080;
constexpr int TILE = 64;

bool font_loaded = false;
const display_font_hooks_t bench_font = {
	[]() { font_loaded = false; },
	[](const char *) -> uint16 { font_loaded = true; return 256; },
	[]() { return font_loaded; },
	[]() -> sint16 { return 11; },
};

struct screen_t
{
	image_id opaque = NO_IMAGE;
	image_id translucent = NO_IMAGE;

	screen_t()
	{
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		const int flags[2] = { 0, 0 };
		dr_os_init(flags);
		display_set_font_hooks(&bench_font);
		kelgraph_init(SCREEN_W, SCREEN_H, 0);
		opaque = make_tile(false);
		translucent = make_tile(true);
	}

	// A ground-like tile: a diamond of opaque pixels, or every other pixel
	// translucent, so both kinds of runs are drawn.
	static image_id make_tile(bool translucent)
	{
		std::vector<uint32> px((size_t)TILE * TILE, RLE_TRANSPARENT);
		for(int y = TILE / 2; y < TILE; y++) {
			const int half = (y < TILE * 3 / 4 ? y - TILE / 2 : TILE - 1 - y) * 2 + 1;
			for(int x = TILE / 2 - half; x < TILE / 2 + half; x++) {
				if(x >= 0 && x < TILE) {
					const uint16 c = (uint16)(0x1234 + x * 7 + y * 3) & 0x7FFF;
					px[(size_t)y * TILE + x] = translucent && (x & 1) ? (uint32)(RLE_FIRST_TRANSLUCENT + (c & 0x7F00)) : c;
				}
			}
		}
		const rle_image_t enc = rle_encode(px, TILE, TILE);
		image_t *img = image_t::create((uint32)enc.data.size());
		memcpy(img->get_data(), enc.data.data(), enc.data.size() * sizeof(uint16));
		img->x = enc.x;
		img->y = enc.y;
		img->w = enc.w;
		img->h = enc.h;
		img->zoomable = 1;
		register_image(img);
		return img->imageid;
	}
};

screen_t &screen()
{
	static screen_t s;
	return s;
}

template<class F> void draw_screen(benchmark::State &state, F draw)
{
	screen();
	for(auto _ : state) {
		for(int y = -TILE / 2; y < SCREEN_H; y += TILE / 4) {
			for(int x = (y / (TILE / 4)) & 1 ? -TILE / 2 : 0; x < SCREEN_W; x += TILE) {
				draw((sint16)x, (sint16)y);
			}
		}
		benchmark::DoNotOptimize(textur);
	}
	state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

double thread_seconds()
{
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// One frame of a drawer, in seconds of CPU time.
template<class F> double frame_seconds(F draw)
{
	const double start = thread_seconds();
	for(int y = -TILE / 2; y < SCREEN_H; y += TILE / 4) {
		for(int x = (y / (TILE / 4)) & 1 ? -TILE / 2 : 0; x < SCREEN_W; x += TILE) {
			draw((sint16)x, (sint16)y);
		}
	}
	benchmark::DoNotOptimize(textur);
	return thread_seconds() - start;
}

// The label of a drawer's ratio to the opaque drawing: the fastest of 30
// frames each (CPU time), drawn in turn so that both see the same load.
template<class F> void label_ratio_to_opaque(benchmark::State &state, F draw)
{
	auto opaque = [](sint16 x, sint16 y) { display_img_aux(screen().opaque, x, y, 0, 0, 0); };
	double best_drawer = 1e9, best_opaque = 1e9;
	for(int i = 0; i < 30; i++) {
		best_opaque = std::min(best_opaque, frame_seconds(opaque));
		best_drawer = std::min(best_drawer, frame_seconds(draw));
	}
	char label[96];
	snprintf(label, sizeof(label), "%.2fx the opaque drawing (%.3f / %.3f ms)", best_drawer / best_opaque,
		best_drawer * 1e3, best_opaque * 1e3);
	state.SetLabel(label);
}

void BM_FrameCopy(benchmark::State &state)
{
	screen();
	std::vector<system_color_t> copy((size_t)SCREEN_W * SCREEN_H);
	for(auto _ : state) {
		memcpy(copy.data(), textur, copy.size() * sizeof(system_color_t));
		benchmark::DoNotOptimize(copy.data());
	}
	state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameCopy);

void BM_DrawNormal(benchmark::State &state)
{
	draw_screen(state, [](sint16 x, sint16 y) { display_img_aux(screen().opaque, x, y, 0, 0, 0); });
}
BENCHMARK(BM_DrawNormal);

void BM_DrawTranslucentRuns(benchmark::State &state)
{
	auto draw = [](sint16 x, sint16 y) { display_img_aux(screen().translucent, x, y, 0, 0, 0); };
	draw_screen(state, draw);
	label_ratio_to_opaque(state, draw);
}
BENCHMARK(BM_DrawTranslucentRuns);

void BM_DrawTranslucentRunsEightWide(benchmark::State &state)
{
	// as on processors without AVX2
	const bool wide = translucent_mix_wide;
	translucent_mix_wide = false;
	draw_screen(state, [](sint16 x, sint16 y) { display_img_aux(screen().translucent, x, y, 0, 0, 0); });
	translucent_mix_wide = wide;
}
BENCHMARK(BM_DrawTranslucentRunsEightWide);

void BM_DrawRecoloured(benchmark::State &state)
{
	draw_screen(state, [](sint16 x, sint16 y) { display_color_img(screen().opaque, x, y, 1, 0, 0); });
}
BENCHMARK(BM_DrawRecoloured);

void BM_DrawBlended(benchmark::State &state)
{
	// colour in bits 0..15, 50 % strength in bits 21..22
	draw_screen(state, [](sint16 x, sint16 y) {
		display_rezoomed_img_blend(screen().opaque, x, y, 0, 0x1F | (2u << 21), 0, 0);
	});
}
BENCHMARK(BM_DrawBlended);

void BM_DrawAlpha(benchmark::State &state)
{
	// The tile is its own mask: its red channel gives opacities from clear
	// to opaque across each row.
	auto draw = [](sint16 x, sint16 y) {
		display_rezoomed_img_alpha(screen().opaque, screen().opaque, 1, x, y, 0, 0, 0, 0);
	};
	draw_screen(state, draw);
	label_ratio_to_opaque(state, draw);
}
BENCHMARK(BM_DrawAlpha);

void BM_DrawWithDirtyMarking(benchmark::State &state)
{
	draw_screen(state, [](sint16 x, sint16 y) { display_img_aux(screen().opaque, x, y, 0, 0, 1); });
}
BENCHMARK(BM_DrawWithDirtyMarking);

} // namespace
