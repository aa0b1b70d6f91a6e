// Trains waiting at signals repeat the signal's check at every step of the
// simulation. This measures one such check per waiting train:
//   - a plain signal before an occupied block (the block reservation only:
//     the reference the others are compared with);
//   - a choose signal before a station of P platforms, every one taken:
//     the reservation through to the end of the route fails, then the
//     search for a free platform ("max_choose_route_steps" deep) finds none;
//   - a long-block signal whose block ends at the end of the route, with a
//     schedule of E entries along a line without signals: one route search
//     per entry after the next one.
// Each prints µs per check and its ratio to the plain signal.
//
//   bench_rail_signals

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "bauer/vehikelbauer.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "demopak/demopak.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/roadsign_desc.h"
#include "obj/roadsign.h"
#include "obj/signal.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/pak_writer.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "vehicle/rail_vehicle.h"

namespace {

constexpr sint16 SIDE = 256;

struct bench_world_t
{
	karte_t *world = nullptr;
	player_t *owner = nullptr;
	convoi_t *blocker = nullptr;
	const vehicle_desc_t *loco = nullptr;
	double plain_us = 0;
};

bench_world_t &bench()
{
	static bench_world_t b;
	if(b.world) {
		return b;
	}
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	char tmpl[] = "/tmp/kel-bench-rail-XXXXXX";
	const std::string folder = std::string(mkdtemp(tmpl)) + "/";
	std::string error;
	if(!write_demo_pakset(folder, error)) {
		fprintf(stderr, "%s\n", error.c_str());
		abort();
	}
	pak_node_t root = pak_root_node();
	const struct { const char *name; uint16 flags; } kinds[] = {
		{ "BenchPlain", roadsign_desc_t::SIGN_SIGNAL },
		{ "BenchChoose", roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::CHOOSE_SIGN },
		{ "BenchLong", roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_LONGBLOCK_SIGNAL },
	};
	for(const auto &k : kinds) {
		pak_roadsign_t s;
		s.name = k.name;
		s.flags = k.flags;
		s.waytype = (uint8)track_wt;
		root.add_child(pak_roadsign_node(s));
	}
	if(!pak_writer_t::write_file(folder + "bench_signals.pak", root)) {
		abort();
	}
	obj_reader_t::load(folder.c_str(), "");
	if(!obj_reader_t::finish_loading()) {
		abort();
	}
	std::error_code ec;
	std::filesystem::remove_all(folder, ec);

	env_t::default_settings.set_size(SIDE, SIDE);
	b.world = new karte_t();
	b.world->get_settings().set_size(SIDE, SIDE);
	b.world->init_tiles();
	for(sint16 y = 0; y < SIDE; y++) {
		for(sint16 x = 0; x < SIDE; x++) {
			// Land: stops do not join grounds of the water climate.
			b.world->set_climate(koord(x, y), temperate_climate);
			b.world->access_nocheck(koord(x, y))->kartenboden_setzen(new boden_t(koord3d(koord(x, y), 0)));
		}
	}
	b.owner = b.world->get_player(0);
	b.loco = vehicle_builder_t::get_info("Steam locomotive");
	if(!b.loco) {
		abort();
	}
	b.blocker = new convoi_t(b.owner);
	return b;
}

grund_t *ground(koord k)
{
	return bench().world->access(k)->get_kartenboden();
}

schiene_t *track(koord k)
{
	return static_cast<schiene_t *>(ground(k)->get_weg(track_wt));
}

// Track along a path, joined to what is there.
void lay(const std::vector<koord> &path)
{
	for(const koord k : path) {
		if(!ground(k)->get_weg(track_wt)) {
			ground(k)->neuen_weg_bauen(new schiene_t(), ribi_t::none, bench().owner);
		}
	}
	for(size_t i = 0; i < path.size(); i++) {
		ribi_t::ribi r = ribi_t::none;
		if(i > 0) {
			r |= ribi_type(path[i - 1] - path[i]);
		}
		if(i + 1 < path.size()) {
			r |= ribi_type(path[i + 1] - path[i]);
		}
		track(path[i])->set_ribi((ribi_t::ribi)(track(path[i])->get_ribi_unmasked() | r));
	}
}

std::vector<koord> row(sint16 y, sint16 x0, sint16 x1)
{
	std::vector<koord> tiles;
	for(sint16 x = x0; x <= x1; x++) {
		tiles.push_back(koord(x, y));
	}
	return tiles;
}

void place_signal(koord k, const char *kind)
{
	grund_t *gr = ground(k);
	signal_t *s = new signal_t(nullptr, gr->get_pos(), ribi_t::eastwest, roadsign_t::desc_table.get(kind));
	gr->obj_add(s);
	s->finish_rd();
}

// A waiting one-engine train on a route over the tiles, standing on its
// first tile.
convoi_t *waiting_train(const std::vector<koord> &tiles, const std::vector<koord> &entries)
{
	bench_world_t &b = bench();
	convoi_t *cnv = new convoi_t(b.owner);
	rail_vehicle_t *v = rail_vehicle_t::build(ground(tiles.front())->get_pos(), b.loco, b.owner, nullptr);
	v->set_flag(obj_t::not_on_map);
	cnv->add_vehikel(v);
	schedule_t *s = new train_schedule_t();
	for(const koord k : entries) {
		s->append(ground(k));
	}
	s->finish_editing();
	cnv->set_schedule(s);
	cnv->set_state(convoi_t::WAITING_FOR_CLEARANCE);
	route_t *r = cnv->get_route();
	for(const koord k : tiles) {
		r->append(ground(k)->get_pos());
	}
	v->initialise_journey(0, true);
	return cnv;
}

// One check of the signal at route index 3, as a waiting train repeats it;
// the plain signal's last run is the reference of the others.
void run_check(benchmark::State &state, convoi_t *cnv, bool reference = false)
{
	rail_vehicle_t *v = static_cast<rail_vehicle_t *>(cnv->front());
	bool clear = false;
	const auto begin = std::chrono::steady_clock::now();
	for(auto _ : state) {
		sint32 restart = -1;
		clear = v->is_signal_clear(3, restart);
		benchmark::DoNotOptimize(restart);
	}
	const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count()
		/ (double)std::max<benchmark::IterationCount>(1, state.iterations());
	if(reference) {
		bench().plain_us = us;
	}
	state.counters["clear"] = clear ? 1 : 0;
	state.counters["us_per_check"] = us;
	state.counters["x_plain"] = us / bench().plain_us;
}


// A plain signal at x = 4 of row 2 before a block held at x = 12.
void BM_PlainSignalOccupied(benchmark::State &state)
{
	static convoi_t *cnv = nullptr;
	if(!cnv) {
		lay(row(2, 1, 40));
		place_signal(koord(4, 2), "BenchPlain");
		track(koord(12, 2))->reserve(bench().blocker->self_handle(), ribi_t::none);
		cnv = waiting_train(row(2, 1, 40), { koord(40, 2) });
	}
	run_check(state, cnv, true);
}
BENCHMARK(BM_PlainSignalOccupied)->Unit(benchmark::kMicrosecond);

// A choose signal at x = 4 of row y before a station of `platforms`
// platforms of 4 tiles, reached from a ladder at x = 10; every platform is
// held by another train.
void BM_ChooseSignalAllPlatformsTaken(benchmark::State &state)
{
	const sint16 platforms = (sint16)state.range(0);
	static std::vector<std::pair<sint16, convoi_t *>> made;
	convoi_t *cnv = nullptr;
	for(auto &m : made) {
		if(m.first == platforms) {
			cnv = m.second;
		}
	}
	if(!cnv) {
		const sint16 x0 = (sint16)(20 + 20 * made.size());
		const sint16 y0 = 10;
		lay(row(y0, x0, (sint16)(x0 + 14)));
		std::vector<koord> ladder;
		for(sint16 j = 0; j < platforms; j++) {
			ladder.push_back(koord((sint16)(x0 + 10), (sint16)(y0 + 2 * j)));
			if(j + 1 < platforms) {
				ladder.push_back(koord((sint16)(x0 + 10), (sint16)(y0 + 2 * j + 1)));
			}
		}
		lay(ladder);
		halthandle_t halt = haltestelle_t::create(koord((sint16)(x0 + 11), y0), bench().owner);
		for(sint16 j = 0; j < platforms; j++) {
			const sint16 y = (sint16)(y0 + 2 * j);
			lay(row(y, (sint16)(x0 + 10), (sint16)(x0 + 14)));
			for(sint16 x = (sint16)(x0 + 11); x <= x0 + 14; x++) {
				halt->add_grund(ground(koord(x, y)), false);
			}
			track(koord((sint16)(x0 + 12), y))->reserve(bench().blocker->self_handle(), ribi_t::none);
		}
		place_signal(koord((sint16)(x0 + 3), y0), "BenchChoose");
		cnv = waiting_train(row(y0, x0, (sint16)(x0 + 14)), { koord((sint16)(x0 + 14), y0) });
		made.push_back({ platforms, cnv });
	}
	run_check(state, cnv);
}
BENCHMARK(BM_ChooseSignalAllPlatformsTaken)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// A long-block signal at x = 4 of row y, the route ending at x = 30, and a
// schedule of `entries` waypoints 30 tiles apart on along the row without
// a signal: every entry after the current one is searched.
void BM_LongBlockSignalLookAhead(benchmark::State &state)
{
	const sint16 entries = (sint16)state.range(0);
	static std::vector<std::pair<sint16, convoi_t *>> made;
	convoi_t *cnv = nullptr;
	for(auto &m : made) {
		if(m.first == entries) {
			cnv = m.second;
		}
	}
	if(!cnv) {
		const sint16 y = (sint16)(150 + 4 * made.size());
		lay(row(y, 1, (sint16)(1 + 30 * entries)));
		place_signal(koord(4, y), "BenchLong");
		std::vector<koord> stops;
		for(sint16 e = 1; e <= entries; e++) {
			stops.push_back(koord((sint16)(1 + 30 * e), y));
		}
		cnv = waiting_train(row(y, 1, 31), stops);
		made.push_back({ entries, cnv });
	}
	run_check(state, cnv);
}
BENCHMARK(BM_LongBlockSignalLookAhead)->Arg(2)->Arg(5)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace
