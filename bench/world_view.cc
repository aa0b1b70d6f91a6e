// Frames per second of the world view: a full-HD view of a 256 x 256 map
// of land, hills and water at every zoom step, drawn with 1 and 8 threads,
// beside one memcpy of the frame buffer.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelsys_s2.h"
#include "kelworld.h"
#include "boden/boden.h"
#include "boden/wasser.h"
#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "display/kelgraph_prims.h"
#include "display/main_view.h"
#include "display/viewport.h"
#include "obj/zeiger.h"
#include "pakwriter/goods_ground_nodes.h"
#include "utils/log.h"

namespace {

constexpr int SCREEN_W = 1920;
constexpr int SCREEN_H = 1080;
constexpr sint16 MAP = 256;

bool font_loaded = false;
const display_font_hooks_t bench_font = {
	[]() { font_loaded = false; },
	[](const char *) -> uint16 { font_loaded = true; return 256; },
	[]() { return font_loaded; },
	[]() -> sint16 { return 11; },
};

void load_grounds()
{
	char path[] = "/tmp/kel-bench-view-XXXXXX";
	const int fd = mkstemp(path);
	if(fd < 0) {
		abort();
	}
	close(fd);
	pak_node_t root = pak_root_node();
	pak_ground_set_t grounds;
	// The sea animates, as a pakset's usually does.
	grounds.water_stages = 4;
	for(pak_node_t &n : pak_ground_nodes(grounds)) {
		root.add_child(std::move(n));
	}
	if(!pak_writer_t::write_file(path, root)) {
		abort();
	}
	ground_desc_t::reset();
	obj_reader_t::read_file(path);
	unlink(path);
	ground_desc_t::successfully_loaded();
}

struct scene_t
{
	karte_t *world = nullptr;
	main_view_t *view = nullptr;

	scene_t()
	{
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		if(dbg == nullptr) {
			dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
		}
		const int flags[2] = { 0, 0 };
		dr_os_init(flags);
		display_set_font_hooks(&bench_font);
		kelgraph_init(SCREEN_W, SCREEN_H, 0);
		env_t::pak_tile_height_step = 8;
		load_grounds();
		display_set_base_raster_width(64);

		env_t::default_settings.set_size(MAP, MAP);
		env_t::default_settings.set_groundwater(0);
		world = new karte_t();
		world->get_settings().set_size(MAP, MAP);
		world->init_tiles();
		ground_desc_t::init_ground_textures(world);
		// rolling hills of flat steps and a sea in one corner
		for(sint16 y = 0; y <= MAP; y++) {
			for(sint16 x = 0; x <= MAP; x++) {
				const int h = ((x / 16 + y / 24) % 4) + 1;
				world->set_grid_hgt(koord(x, y), (sint8)(x + y < 60 ? -1 : h));
			}
		}
		for(sint16 y = 0; y < MAP; y++) {
			for(sint16 x = 0; x < MAP; x++) {
				const koord k(x, y);
				world->set_water_hgt(k, 0);
				grund_t *gr;
				const sint8 h = world->lookup_hgt(k);
				if(x + y < 60) {
					world->set_climate(k, water_climate);
					gr = new wasser_t(koord3d(k, 0));
				}
				else {
					world->set_climate(k, temperate_climate);
					// flat on its lowest corner
					sint8 low = h;
					for(koord c : { koord(1, 0), koord(0, 1), koord(1, 1) }) {
						low = std::min(low, world->lookup_hgt(k + c));
					}
					gr = new boden_t(koord3d(k, low), slope_t::flat);
				}
				world->access(k)->kartenboden_setzen(gr);
				world->widen_height_range(gr->get_hoehe());
			}
		}
		view = new main_view_t(world);
	}
};

scene_t &scene()
{
	static scene_t s;
	return s;
}

void BM_FrameCopy(benchmark::State &state)
{
	scene();
	std::vector<system_color_t> copy((size_t)SCREEN_W * SCREEN_H);
	for(auto _ : state) {
		memcpy(copy.data(), textur, copy.size() * sizeof(system_color_t));
		benchmark::DoNotOptimize(copy.data());
	}
	state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameCopy)->UseRealTime();

// Argument 0: the zoom step; argument 1: the drawing threads.
void BM_WorldView(benchmark::State &state)
{
	scene_t &s = scene();
	set_zoom_factor((int)state.range(0));
	env_t::num_threads = (uint8)state.range(1);
	viewport_t *vp = s.world->get_viewport();
	vp->metrics_updated();
	vp->change_world_position(koord(MAP / 2, MAP / 2), 0, 0);
	s.view->display(true);  // rezooms the images once
	for(auto _ : state) {
		s.view->display(true);
		benchmark::DoNotOptimize(textur);
	}
	state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	state.counters["tile"] = tile_raster_width;
}
BENCHMARK(BM_WorldView)->ArgsProduct({ benchmark::CreateDenseRange(0, ZOOM_STEPS - 1, 1), { 1, 8 } })->UseRealTime();

// Frames that redraw only what changed, at 64-pixel tiles, the view centred
// on `centre`: before each frame argument 0 squares near it are flagged
// changed and, when `water` asks for it, the water takes its next stage
// every other frame (as at ten frames a second and a stage every 250 ms or
// so); after each, a box is drawn over the view, as a window, the cursor
// or a tooltip is, so that the next frame copies it over again. With
// `hiding`, objects near the cursor are hidden and the cursor moves a
// square each frame along a row through the centre. Argument 1: the
// drawing threads.
void changed_frames(benchmark::State &state, koord centre, bool water, bool hiding = false)
{
	scene_t &s = scene();
	set_zoom_factor(3);
	env_t::num_threads = (uint8)state.range(1);
	viewport_t *vp = s.world->get_viewport();
	vp->metrics_updated();
	vp->change_world_position(centre, 0, 0);
	s.view->display(true);
	const int changed = (int)state.range(0);
	const uint16 stages = std::max<uint16>(ground_desc_t::water_animation_stages, 1);
	zeiger_t *cursor = nullptr;
	if(hiding) {
		env_t::hide_under_cursor = true;
		cursor = new zeiger_t(s.world->access(centre)->get_kartenboden()->get_pos(), nullptr);
		s.world->set_zeiger(cursor);
		s.view->display(true);
	}
	uint32 frame = 0, whole = 0;
	for(auto _ : state) {
		if(cursor) {
			const koord k((sint16)(centre.x - 8 + (int)(frame % 16)), centre.y);
			cursor->change_pos(s.world->access(k)->get_kartenboden()->get_pos());
		}
		for(int i = 0; i < changed; i++) {
			const koord k((sint16)(centre.x - 8 + (int)((frame * 7 + (uint32)i * 5) % 16)),
			              (sint16)(centre.y - 8 + (int)((frame * 3 + (uint32)i * 11) % 16)));
			s.world->access(k)->get_kartenboden()->set_flag(grund_t::dirty);
		}
		if(water) {
			const sint16 stage = (sint16)((frame / 2 + 1) % stages);
			wasser_t::change_stage = stage != wasser_t::stage;
			wasser_t::stage = stage;
		}
		s.view->display(false);
		display_fillbox_wh_rgb(600, 300, 400, 300, 0x7BEF, true);
		// The frame's end: its marks are sent (here to nowhere).
		display_flush_buffer_to([](void *, int, int, int, int) {}, nullptr);
		whole += s.view->drew_whole_view() ? 1 : 0;
		frame++;
		benchmark::DoNotOptimize(textur);
	}
	if(cursor) {
		env_t::hide_under_cursor = false;
		s.world->set_zeiger(nullptr);
		delete cursor;
	}
	state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	state.counters["whole_frames"] = (double)whole;
	if(water) {
		state.counters["water_stages"] = stages;
	}
}

// Against BM_WorldView's whole frames of zoom 3: the view's middle.
void BM_WorldViewChanged(benchmark::State &state)
{
	changed_frames(state, koord(MAP / 2, MAP / 2), false);
}
BENCHMARK(BM_WorldViewChanged)->ArgsProduct({ { 0, 8, 64 }, { 1, 8 } })->UseRealTime();
// A fixed number of frames, so that instruction counts compare.
BENCHMARK(BM_WorldViewChanged)->ArgsProduct({ { 0, 8 }, { 1 } })->Iterations(40)->UseRealTime();

// Over the coast of the sea in the map's corner, the coast across the
// middle of the view and the map's west edge in its upper left, the water
// animating.
void BM_WorldViewSeaAndEdge(benchmark::State &state)
{
	changed_frames(state, koord(20, 40), true);
}
BENCHMARK(BM_WorldViewSeaAndEdge)->ArgsProduct({ { 0, 8 }, { 1 } })->Iterations(40)->UseRealTime();

// The view's middle with hiding under the moving cursor.
void BM_WorldViewHiding(benchmark::State &state)
{
	changed_frames(state, koord(MAP / 2, MAP / 2), false, true);
}
BENCHMARK(BM_WorldViewHiding)->ArgsProduct({ { 0, 8 }, { 1, 8 } })->UseRealTime();
BENCHMARK(BM_WorldViewHiding)->ArgsProduct({ { 0 }, { 1 } })->Iterations(40)->UseRealTime();

} // namespace
