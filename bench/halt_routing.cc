// Goods routing between stops at scale: 5000 stops on a 256 x 256 world and
// 2000 passenger lines of 10 to 50 calls (one bus each), a quarter of whose
// calls go to 50 hub stops, so that hubs are shared by a hundred lines and
// more. Measured:
//   - a full rebuild: every stop's connections from its lines, then the
//     components of every category (what the background work does after a
//     change, and the world at once after loading);
//   - the full search (search_route) between fixed pseudo-random pairs;
//   - the resumable search from one origin to every target stop in turn.
// References: for the rebuild, walking every schedule entry the rebuild
// walks once with nothing else done (the least any rebuild must do); for
// the searches, a plain Dijkstra over the same connection lists with a
// std::priority_queue (changing vehicles only at transfer stops). The labels
// give each run's time and its ratio to the reference.
//
//   bench_halt_routing

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "demo_bench.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kelplan.h"
#include "kelware.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "vehicle/vehicle.h"

namespace {

constexpr int STOPS = 5000;
constexpr int LINES = 2000;
constexpr int HUBS = 50;
constexpr sint16 SIDE = 256;

// A bus that never drives: the lines only need what it carries.
class parked_bus_t : public vehicle_t
{
public:
	parked_bus_t(const vehicle_desc_t *desc, player_t *owner) : vehicle_t(koord3d(0, 0, 0), desc, owner)
	{
		set_flag(obj_t::not_on_map);
	}
	typ get_typ() const override { return obj_t::road_vehicle; }
	waytype_t get_waytype() const override { return road_wt; }
	bool can_enter_tile(const grund_t *, sint32 &, uint8) override { return true; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
};

struct network_t
{
	karte_t *world = nullptr;
	std::vector<halthandle_t> stops;
	std::vector<kelline_t *> lines;
	// Schedule entries each stop's rebuild walks.
	uint64 entries_walked = 0;
};

void load_demo_pakset()
{
	std::string error;
	if(!demo_pakset(error)) {
		fprintf(stderr, "%s\n", error.c_str());
		abort();
	}
}

network_t &network()
{
	static network_t net;
	if(net.world) {
		return net;
	}
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	load_demo_pakset();

	settings_t s;
	s.set_size(SIDE, SIDE);
	s.set_map_number(33);
	s.set_lakes(false);
	s.set_city_count(0);
	s.set_factory_count(0);
	s.set_no_trees(true);
	net.world = new karte_t();
	net.world->init(&s, nullptr);
	hausbauer_t::new_world();
	player_t *company = net.world->get_player(0);
	const building_desc_t *station = hausbauer_t::get_desc("TrainStation");
	const vehicle_desc_t *bus = vehicle_builder_t::get_info("Bus");
	if(!station || !bus) {
		abort();
	}

	// Stops on land tiles three apart, row by row.
	for(sint16 y = 1; y < SIDE - 1 && (int)net.stops.size() < STOPS; y += 3) {
		for(sint16 x = 1; x < SIDE - 1 && (int)net.stops.size() < STOPS; x += 3) {
			grund_t *gr = net.world->access(koord(x, y))->get_kartenboden();
			if(gr->is_water() || gr->get_grund_hang() != slope_t::flat) {
				continue;
			}
			halthandle_t halt = haltestelle_t::create(koord(x, y), company);
			if(!hausbauer_t::build_station_extension_depot(company, gr->get_pos(), 0, station, &halt)) {
				haltestelle_t::destroy(halt);
				continue;
			}
			net.stops.push_back(halt);
		}
	}

	std::mt19937 rng(2024);
	const int n = (int)net.stops.size();
	for(int l = 0; l < LINES; l++) {
		kelline_t *line = new kelline_t(company, kelline_t::truckline);
		schedule_t *schedule = line->get_schedule();
		schedule->entries.resize(255);
		const int calls = 10 + (int)(rng() % 41);
		for(int c = 0; c < calls; c++) {
			const int stop = rng() % 4 == 0 ? (int)(rng() % HUBS) * (n / HUBS) : (int)(rng() % n);
			schedule->entries.append(schedule_entry_t(net.stops[stop]->get_basis_pos3d(), 0, 0));
		}
		convoi_t *cnv = new convoi_t(company);
		cnv->add_vehikel(new parked_bus_t(bus, company));
		line->add_convoy(cnv->self_handle());
		line->recalc_catg_index();
		net.lines.push_back(line);
	}
	for(halthandle_t h : net.stops) {
		for(const linehandle_t &line : h->get_registered_lines()) {
			net.entries_walked += line->get_schedule()->get_count();
		}
	}
	return net;
}

double ms_since(std::chrono::steady_clock::time_point t0)
{
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void full_rebuild(network_t &net)
{
	for(halthandle_t h : net.stops) {
		h->rebuild_connections();
	}
	haltestelle_t::rebuild_connected_components();
}

// The reference for the rebuild: each stop walks each of its lines'
// schedules once, looking up the stop of every entry.
uint64 walk_schedules(network_t &net)
{
	uint64 sum = 0;
	for(halthandle_t h : net.stops) {
		for(const linehandle_t &line : h->get_registered_lines()) {
			for(const schedule_entry_t &e : line->get_schedule()->entries) {
				sum += haltestelle_t::get_halt(e.pos, line->get_owner()).get_id();
			}
		}
	}
	return sum;
}

void BM_FullRebuild(benchmark::State &state)
{
	network_t &net = network();
	double ms = 0;
	for(auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		full_rebuild(net);
		ms += ms_since(t0);
	}
	ms /= (double)state.iterations();

	const int reference_runs = 5;
	const auto t0 = std::chrono::steady_clock::now();
	for(int i = 0; i < reference_runs; i++) {
		benchmark::DoNotOptimize(walk_schedules(net));
	}
	const double reference_ms = ms_since(t0) / reference_runs;

	uint64 connections = 0;
	uint32 transfers = 0;
	for(halthandle_t h : net.stops) {
		connections += h->get_connections(0).get_count();
		transfers += h->is_transfer(0) ? 1 : 0;
	}
	char label[200];
	snprintf(label, sizeof(label), "%d stops, %d lines, %llu entries walked, %llu connections, %u transfer stops: %.1f ms, "
		"schedule walk %.1f ms, ratio %.2f", (int)net.stops.size(), LINES, (unsigned long long)net.entries_walked,
		(unsigned long long)connections, transfers, ms, reference_ms, ms / reference_ms);
	state.SetLabel(label);
	state.counters["rebuild_ms"] = ms;
	state.counters["ratio"] = ms / reference_ms;
}

// The least weight from the origin to every stop, changing vehicles only
// at transfer stops.
uint32 reference_search(halthandle_t origin, halthandle_t target, std::vector<uint32> &dist)
{
	std::fill(dist.begin(), dist.end(), UINT32_MAX);
	using item = std::pair<uint32, uint16>;
	std::priority_queue<item, std::vector<item>, std::greater<item>> open;
	dist[origin.get_id()] = 0;
	open.push({ 0, origin.get_id() });
	while(!open.empty()) {
		const auto [d, id] = open.top();
		open.pop();
		if(d > dist[id]) {
			continue;
		}
		halthandle_t h;
		h.set_id(id);
		if(h == target) {
			return d;
		}
		if(h != origin && !h->is_transfer(0)) {
			continue;
		}
		for(const haltestelle_t::connection_t &c : h->get_connections(0)) {
			const uint32 nd = d + c.weight;
			if(nd < dist[c.halt.get_id()]) {
				dist[c.halt.get_id()] = nd;
				open.push({ nd, c.halt.get_id() });
			}
		}
	}
	return UINT32_MAX;
}

std::vector<std::pair<int, int>> search_pairs(int n)
{
	std::mt19937 rng(77);
	std::vector<std::pair<int, int>> pairs;
	for(int i = 0; i < 1000; i++) {
		pairs.emplace_back((int)(rng() % n), (int)(rng() % n));
	}
	return pairs;
}

void BM_SearchRoute(benchmark::State &state)
{
	network_t &net = network();
	full_rebuild(net);
	const auto pairs = search_pairs((int)net.stops.size());
	ware_t packet(goods_manager_t::passengers);
	packet.set_menge(1);

	uint32 found = 0;
	double ms = 0;
	uint64 searches = 0;
	for(auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		for(const auto &[from, to] : pairs) {
			packet.set_zielpos(net.stops[to]->get_basis_pos());
			found += haltestelle_t::search_route(&net.stops[from], 1, false, packet, nullptr) ==
				haltestelle_t::HALT_ROUTE_FOUND;
		}
		ms += ms_since(t0);
		searches += pairs.size();
	}
	const double us = ms * 1000.0 / (double)searches;

	std::vector<uint32> dist(65536);
	const auto t0 = std::chrono::steady_clock::now();
	uint64 sum = 0;
	for(const auto &[from, to] : pairs) {
		sum += reference_search(net.stops[from], net.stops[to], dist);
	}
	benchmark::DoNotOptimize(sum);
	const double reference_us = ms_since(t0) * 1000.0 / (double)pairs.size();

	char label[160];
	snprintf(label, sizeof(label), "%.1f %% found: %.2f us per search, plain Dijkstra %.2f us, ratio %.2f",
		100.0 * found / (double)searches, us, reference_us, us / reference_us);
	state.SetLabel(label);
	state.counters["search_us"] = us;
	state.counters["ratio"] = us / reference_us;
}

// Routing the packets of one stop: one search from the origin continued
// for a target at every 10th stop.
void BM_ResumableSearch(benchmark::State &state)
{
	network_t &net = network();
	full_rebuild(net);
	const auto pairs = search_pairs((int)net.stops.size());
	ware_t packet(goods_manager_t::passengers);
	packet.set_menge(1);
	const int n = (int)net.stops.size();

	double ms = 0;
	uint64 searches = 0;
	for(auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		for(int o = 0; o < 20; o++) {
			halthandle_t origin = net.stops[pairs[o].first];
			for(int t = 0; t < n; t += 10) {
				packet.set_zielpos(net.stops[t]->get_basis_pos());
				origin->search_route_resumable(packet);
				searches++;
			}
		}
		ms += ms_since(t0);
	}
	const double us = ms * 1000.0 / (double)searches;

	// The reference routes the same packets with one full Dijkstra per
	// origin.
	std::vector<uint32> dist(65536);
	const auto t0 = std::chrono::steady_clock::now();
	for(int o = 0; o < 20; o++) {
		benchmark::DoNotOptimize(reference_search(net.stops[pairs[o].first], halthandle_t(), dist));
	}
	const double reference_us = ms_since(t0) * 1000.0 / (20.0 * ((n + 9) / 10));

	char label[160];
	snprintf(label, sizeof(label), "%.3f us per packet, one plain Dijkstra per origin %.3f us per packet, ratio %.2f", us,
		reference_us, us / reference_us);
	state.SetLabel(label);
	state.counters["packet_us"] = us;
	state.counters["ratio"] = us / reference_us;
}

} // namespace

BENCHMARK(BM_FullRebuild)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchRoute)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResumableSearch)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
