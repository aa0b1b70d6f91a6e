// Cost of generating the ground textures when a world is created: the
// textured tiles of every climate and slope and the transition masks, for a
// pakset without and with double-height grounds (64-pixel tiles). Each
// iteration frees the previous generation first, as a new world does.
//
//   bench_ground_textures

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "kelworld.h"
#include "pakwriter/goods_ground_nodes.h"
#include "utils/log.h"

namespace {

void load_grounds(bool double_grounds)
{
	char path[] = "/tmp/kel-bench-grounds-XXXXXX";
	const int fd = mkstemp(path);
	if(fd < 0) {
		abort();
	}
	close(fd);
	pak_ground_set_t set;
	set.double_grounds = double_grounds;
	set.full_climate = double_grounds;
	pak_node_t root = pak_root_node();
	for(pak_node_t &n : pak_ground_nodes(set)) {
		root.add_child(std::move(n));
	}
	if(!pak_writer_t::write_file(path, root)) {
		abort();
	}
	ground_desc_t::reset();
	ground_desc_t::double_grounds = true;
	obj_reader_t::read_file(path);
	unlink(path);
	ground_desc_t::successfully_loaded();
}


void BM_GenerateGroundTextures(benchmark::State &state)
{
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	env_t::pak_tile_height_step = 8;
	load_grounds(state.range(0) != 0);
	karte_t world;
	for(auto _ : state) {
		ground_desc_t::init_ground_textures(&world);
	}
	state.SetLabel(state.range(0) ? "double grounds" : "single grounds");
}

} // namespace

BENCHMARK(BM_GenerateGroundTextures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
