// The tile route search on 1000 x 1000 maps against Boost Graph's
// astar_search on the same tiles and step costs:
//   - road: a street grid (a street every 4th row and column) over rolling
//     land with ramps, every other east-west street one-way eastwards;
//   - rail: a sparse net, a line every 50th row and column;
//   - sea: open water with a few islands (the water pruning and the
//     straightening of ship routes included);
// routes of 10, 100, 1000 and 2000 tiles between fixed pseudo-random pairs;
// the unreachable target on the street grid with "max_route_steps" at 100k
// and 1M; and 10,000 searches of 2 to 5 tiles on 1000 x 1000 against
// 128 x 128 (the cost of clearing the tile marker for each search).
//
// Boost searches a graph made once from the same grounds: a vertex per tile
// of the network, an edge per step our search may take (driver directions,
// neighbours, one-way rule), weighted by the driver's cost of the step, the
// Manhattan distance as heuristic. Boost knows no turn penalties: our search
// does that work on top. Each run prints µs per search, the p99, and nodes
// expanded per second (thread CPU time, so that other programs on the
// machine do not count); a table at the end gives our node rate over Boost's.
// Run pinned for stable figures:  taskset -c 2 bench_route_search
// With --route_digest it only prints a digest of every case's routes; with
// --route_profile=ours:road/1000:20 it only searches the first 20 pairs of
// that case (for cachegrind: the same work on every build).

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kelplan.h"
#include "kelworld.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "boden/wasser.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/route.h"
#include "ifc/test_driver.h"
#include "utils/log.h"

namespace {

enum map_kind_t { ROAD, RAIL, SEA };
const char *const kind_names[] = { "road", "rail", "sea" };

// --- drivers ---------------------------------------------------------------

class way_driver_t : public test_driver_t
{
public:
	explicit way_driver_t(waytype_t w) : wt(w) {}
	bool check_next_tile(const grund_t *gr) const override { return wt == water_wt ? gr->is_water() : gr->hat_weg(wt); }
	ribi_t::ribi get_ribi(const grund_t *gr) const override { return gr->get_weg_ribi(wt); }
	waytype_t get_waytype() const override { return wt; }
	// One per tile; driving up a ramp costs as much as 15 flat tiles more
	// on roads.
	uint32 get_cost(const grund_t *gr, const weg_t *, sint32, ribi_t::ribi from) const override
	{
		return wt == road_wt && ribi_type(gr->get_weg_hang()) == from && from != ribi_t::none ? 16 : 1;
	}
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
	waytype_t wt;
};

// --- the maps --------------------------------------------------------------

struct bench_map_t
{
	map_kind_t kind;
	sint16 side;
	std::unique_ptr<karte_t> world;
	way_driver_t driver{ road_wt };

	// Boost's graph of the same network.
	typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
		boost::property<boost::edge_weight_t, uint32>> graph_t;
	graph_t graph;
	std::vector<sint32> vertex_of;  // tile index -> vertex, -1 off the network
	std::vector<koord> tile_of;     // vertex -> tile

	bool on_net(koord k) const { return vertex_of[(size_t)k.y * side + k.x] >= 0; }
};

bench_map_t *current = nullptr;

// Corner height of corner column x: rolling land, one level up over the
// tiles 38 and back down over the tiles 102 of every 128 columns. The ramps
// lie between the north-south streets, which stay flat.
sint8 corner_height(sint32 x)
{
	const sint32 r = x % 128;
	return (sint8)(r >= 39 && r <= 102 ? 1 : 0);
}

void make_grounds(bench_map_t &m)
{
	karte_t &w = *m.world;
	const sint16 n = m.side;
	for(sint16 y = 0; y <= n; y++) {
		for(sint16 x = 0; x <= n; x++) {
			w.set_grid_hgt(koord(x, y), m.kind == ROAD ? corner_height(x) : 0);
		}
	}
	for(sint16 y = 0; y < n; y++) {
		for(sint16 x = 0; x < n; x++) {
			const koord k(x, y);
			w.set_water_hgt(k, -2);
			w.set_climate(k, temperate_climate);
			grund_t *gr;
			if(m.kind == SEA) {
				// Islands: a 12 x 12 block in every 100 x 100 field.
				const bool land = x % 100 >= 40 && x % 100 < 52 && y % 100 >= 40 && y % 100 < 52;
				if(land) {
					gr = new boden_t(koord3d(k, 0), slope_t::flat);
				}
				else {
					w.set_water_hgt(k, 0);
					w.set_climate(k, water_climate);
					gr = new wasser_t(koord3d(k, 0));
				}
			}
			else {
				const sint8 west = m.kind == ROAD ? corner_height(x) : 0;
				const sint8 east = m.kind == ROAD ? corner_height(x + 1) : 0;
				const slope_t::type s = east > west ? slope_t::east : east < west ? slope_t::west : slope_t::flat;
				gr = new boden_t(koord3d(k, std::min(west, east)), s);
			}
			w.access(k)->kartenboden_setzen(gr);
		}
	}
}

void build_ways(bench_map_t &m)
{
	const sint16 n = m.side;
	const sint16 spacing = m.kind == ROAD ? 4 : 50;
	for(sint16 y = 0; y < n; y++) {
		for(sint16 x = 0; x < n; x++) {
			const bool ew = y % spacing == 0, ns = x % spacing == 0;
			if(!ew && !ns) {
				continue;
			}
			ribi_t::ribi dirs = ribi_t::none;
			if(ew) {
				dirs |= (x > 0 ? ribi_t::west : 0) | (x + 1 < n ? ribi_t::east : 0);
			}
			if(ns) {
				dirs |= (y > 0 ? ribi_t::north : 0) | (y + 1 < n ? ribi_t::south : 0);
			}
			grund_t *gr = m.world->access(koord(x, y))->get_kartenboden();
			weg_t *way = m.kind == ROAD ? static_cast<weg_t *>(new strasse_t()) : new schiene_t();
			gr->neuen_weg_bauen(way, dirs, nullptr);
			// Every other east-west street is one-way eastwards between the
			// junctions.
			if(m.kind == ROAD && ew && !ns && y % (2 * spacing) == spacing) {
				way->set_ribi_maske(ribi_t::west);
			}
		}
	}
}

void build_graph(bench_map_t &m)
{
	const sint16 n = m.side;
	const waytype_t wt = m.driver.get_waytype();
	m.vertex_of.assign((size_t)n * n, -1);
	m.tile_of.clear();
	for(sint16 y = 0; y < n; y++) {
		for(sint16 x = 0; x < n; x++) {
			const grund_t *gr = m.world->access(koord(x, y))->get_kartenboden();
			if(m.driver.check_next_tile(gr)) {
				m.vertex_of[(size_t)y * n + x] = (sint32)m.tile_of.size();
				m.tile_of.push_back(koord(x, y));
			}
		}
	}
	m.graph = bench_map_t::graph_t(m.tile_of.size());
	for(size_t v = 0; v < m.tile_of.size(); v++) {
		const grund_t *gr = m.world->access(m.tile_of[v])->get_kartenboden();
		const ribi_t::ribi ribi = m.driver.get_ribi(gr);
		for(int r = 0; r < 4; r++) {
			const ribi_t::ribi d = ribi_t::nsew[r];
			grund_t *to = nullptr;
			if(!(ribi & d) || !gr->get_neighbour(to, wt, d) || !m.driver.check_next_tile(to)) {
				continue;
			}
			const weg_t *w = to->get_weg(wt);
			if(w && w->get_ribi() != w->get_ribi_unmasked() && w->get_ribi() == ribi_t::reverse_single(d)) {
				continue;
			}
			const sint32 u = m.vertex_of[(size_t)to->get_pos().y * n + to->get_pos().x];
			if(u >= 0) {
				boost::add_edge(v, (size_t)u, m.driver.get_cost(to, w, 1000, d), m.graph);
			}
		}
	}
}

bench_map_t &get_map(map_kind_t kind, sint16 side)
{
	if(current && current->kind == kind && current->side == side) {
		return *current;
	}
	delete current;
	current = nullptr;
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	bench_map_t *m = new bench_map_t();
	m->kind = kind;
	m->side = side;
	env_t::default_settings.set_size(side, side);
	env_t::default_settings.set_groundwater(-2);
	m->world.reset(new karte_t());
	m->world->get_settings().set_size(side, side);
	m->world->init_tiles();
	m->driver = way_driver_t(kind == ROAD ? road_wt : kind == RAIL ? track_wt : water_wt);
	make_grounds(*m);
	if(kind == SEA) {
		for(sint16 y = 0; y < side; y++) {
			for(sint16 x = 0; x < side; x++) {
				m->world->access(koord(x, y))->get_kartenboden()->calc_image();
			}
		}
	}
	else {
		build_ways(*m);
	}
	build_graph(*m);
	current = m;
	return *m;
}

// Pairs of network tiles about `length` tiles apart by Manhattan distance,
// the same on every run.
std::vector<std::pair<koord, koord>> make_pairs(const bench_map_t &m, sint32 length, int count)
{
	std::mt19937 rng(12345u + (uint32)length);
	std::vector<std::pair<koord, koord>> pairs;
	const sint32 n = m.side;
	const sint32 spacing = m.kind == ROAD ? 4 : m.kind == RAIL ? 50 : 1;
	int tries = 0;
	while((int)pairs.size() < count && tries++ < 1000000) {
		koord s, t;
		if(length > n) {
			// Longer than a side: between opposite corners (the farthest
			// tiles lie 1998 apart; the routes run about 2000 tiles with
			// their detours).
			const sint32 far = (n - 1) / spacing * spacing;
			s = koord((sint16)(rng() % 3 * spacing), (sint16)(rng() % 3 * spacing));
			t = koord((sint16)(far - rng() % 3 * spacing), (sint16)(far - rng() % 3 * spacing));
			if(rng() & 1) {
				s.x = (sint16)(far - s.x);
				t.x = (sint16)(far - t.x);
			}
			if(rng() & 1) {
				std::swap(s, t);
			}
		}
		else {
			s = koord((sint16)(rng() % n), (sint16)(rng() % n));
			const sint32 dx = (sint32)(rng() % (uint32)(length + 1));
			const sint32 dy = length - dx;
			const sint32 sx = rng() & 1 ? 1 : -1, sy = rng() & 1 ? 1 : -1;
			const sint32 tx = s.x + sx * dx;
			sint32 ty = s.y + sy * dy;
			// Snap the target onto a line of the net.
			ty -= ty % spacing;
			if(tx < 0 || ty < 0 || tx >= n || ty >= n) {
				continue;
			}
			t = koord((sint16)tx, (sint16)ty);
		}
		if(m.on_net(s) && m.on_net(t) && s != t) {
			pairs.push_back({ s, t });
		}
	}
	return pairs;
}

// --- the runs --------------------------------------------------------------

struct result_t
{
	double us_per_search = 0;
	double nodes_per_s = 0;
};
std::map<std::string, result_t> results;

// The time this thread has run, in µs: on a busy machine the wall clock
// would count the other programs too.
double cpu_us()
{
	timespec ts;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
	return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec * 1e-3;
}

koord3d pos3d(const bench_map_t &m, koord k)
{
	return m.world->access(k)->get_kartenboden()->get_pos();
}

void report(benchmark::State &state, const std::string &name, std::vector<double> &times_us, double nodes)
{
	double total = 0;
	for(double t : times_us) {
		total += t;
	}
	std::sort(times_us.begin(), times_us.end());
	const double p99 = times_us.empty() ? 0 : times_us[std::min(times_us.size() - 1, (size_t)(times_us.size() * 0.99))];
	const double mean = times_us.empty() ? 0 : total / (double)times_us.size();
	const double rate = total > 0 ? nodes / (total * 1e-6) : 0;
	state.counters["us/search"] = mean;
	state.counters["p99_us"] = p99;
	state.counters["nodes/s"] = rate;
	state.counters["nodes/search"] = times_us.empty() ? 0 : nodes / (double)times_us.size();
	results[name] = { mean, rate };
}

struct case_t
{
	map_kind_t kind;
	sint16 side;
	sint32 length;      // 0: unreachable target
	sint32 max_steps;
	int pairs;
	std::string name;
};

// The start and target pairs of a case: fixed pairs of its length, or for
// an unreachable target one search from corner to corner.
std::vector<std::pair<koord, koord>> case_pairs(const bench_map_t &m, const case_t &c)
{
	if(c.length > 0) {
		return make_pairs(m, c.length, c.pairs);
	}
	return { { koord(0, 0), koord((sint16)(m.side - 2), (sint16)(m.side - 2)) } };
}

void BM_ours(benchmark::State &state, const case_t *c)
{
	bench_map_t &m = get_map(c->kind, c->side);
	m.world->get_settings().set_max_route_steps(c->max_steps);
	const std::vector<std::pair<koord, koord>> pairs = case_pairs(m, *c);
	if(pairs.empty()) {
		state.SkipWithError("no pairs");
		return;
	}
	std::vector<double> times;
	double nodes = 0;
	size_t i = 0, found = 0;
	double tiles = 0;
	route_t route;
	for(auto _ : state) {
		const auto &p = pairs[i++ % pairs.size()];
		const koord3d t = pos3d(m, p.second);
		const double t0 = cpu_us();
		const route_t::route_result_t res = route.calc_route(m.world.get(), pos3d(m, p.first), t, &m.driver, 1000, 1);
		times.push_back(cpu_us() - t0);
		nodes += route_t::get_last_stats().expanded;
		found += res != route_t::ROUTE_NONE;
		tiles += res != route_t::ROUTE_NONE ? route.get_count() : 0;
		benchmark::DoNotOptimize(route.get_count());
	}
	state.counters["found"] = times.empty() ? 0 : (double)found / (double)times.size();
	state.counters["carry_hits"] = route_t::get_last_stats().carry_hits;
	state.counters["tiles"] = found ? tiles / (double)found : 0;
	report(state, "ours/" + c->name, times, nodes);
}

struct found_goal_t {};

class count_visitor_t : public boost::default_astar_visitor
{
public:
	count_visitor_t(size_t goal, double *examined) : goal(goal), examined(examined) {}
	template<class G> void examine_vertex(size_t u, const G &)
	{
		(*examined)++;
		if(u == goal) {
			throw found_goal_t();
		}
	}
	size_t goal;
	double *examined;
};

class manhattan_t : public boost::astar_heuristic<bench_map_t::graph_t, uint32>
{
public:
	manhattan_t(const bench_map_t &m, koord goal) : m(m), goal(goal) {}
	uint32 operator()(size_t v) const
	{
		const koord k = m.tile_of[v];
		return (uint32)(std::abs(k.x - goal.x) + std::abs(k.y - goal.y));
	}
	const bench_map_t &m;
	koord goal;
};

void BM_boost(benchmark::State &state, const case_t *c)
{
	bench_map_t &m = get_map(c->kind, c->side);
	const std::vector<std::pair<koord, koord>> pairs = case_pairs(m, *c);
	if(pairs.empty()) {
		state.SkipWithError("no pairs");
		return;
	}
	const size_t V = boost::num_vertices(m.graph);
	std::vector<size_t> pred(V);
	std::vector<uint32> dist(V);
	std::vector<double> times;
	double nodes = 0;
	size_t i = 0, found = 0;
	for(auto _ : state) {
		const auto &p = pairs[i++ % pairs.size()];
		const size_t s = (size_t)m.vertex_of[(size_t)p.first.y * m.side + p.first.x];
		const sint32 goal_v = m.vertex_of[(size_t)p.second.y * m.side + p.second.x];
		const size_t goal = goal_v >= 0 ? (size_t)goal_v : V;
		const double t0 = cpu_us();
		try {
			boost::astar_search(m.graph, s, manhattan_t(m, p.second),
				boost::predecessor_map(&pred[0]).distance_map(&dist[0]).visitor(count_visitor_t(goal, &nodes)));
		}
		catch(const found_goal_t &) {
			found++;
		}
		times.push_back(cpu_us() - t0);
	}
	state.counters["found"] = times.empty() ? 0 : (double)found / (double)times.size();
	report(state, "boost/" + c->name, times, nodes);
}

std::vector<case_t> cases;

// Every case's pairs searched once, folded into one digest of the results,
// routes (tiles), expanded nodes, pool use, pushes and carry hits: equal
// digests before and after a change to the search mean it still finds the
// same routes by the same expansions, which lockstep games rely on.
int print_route_digests()
{
	for(const case_t &c : cases) {
		bench_map_t &m = get_map(c.kind, c.side);
		m.world->get_settings().set_max_route_steps(c.max_steps);
		const std::vector<std::pair<koord, koord>> pairs = case_pairs(m, c);
		uint64 h = 14695981039346656037ull;
		auto fold = [&h](uint64 v) {
			for(int b = 0; b < 8; b++) {
				h = (h ^ ((v >> (8 * b)) & 0xff)) * 1099511628211ull;
			}
		};
		route_t route;
		size_t found = 0;
		double expanded = 0, carried = 0, pops = 0;
		for(const auto &p : pairs) {
			const route_t::route_result_t res = route.calc_route(m.world.get(), pos3d(m, p.first), pos3d(m, p.second), &m.driver, 1000, 1);
			const route_t::search_stats_t &st = route_t::get_last_stats();
			found += res != route_t::ROUTE_NONE;
			expanded += st.expanded;
			carried += st.carry_hits;
			pops += st.heap_pops;
			fold((uint64)res);
			fold(st.expanded);
			fold(st.nodes_used);
			fold(st.heap_pushes);
			fold(st.carry_hits);
			fold(st.route_cost);
			fold(route.get_count());
			for(uint32 i = 0; i < route.get_count(); i++) {
				const koord3d &k = route[i];
				fold((uint64)(uint16)k.x | (uint64)(uint16)k.y << 16 | (uint64)(uint8)k.z << 32);
			}
		}
		const double n = (double)pairs.size();
		printf("%-26s pairs %5zu found %5zu digest %016llx  per search: expanded %.0f carried %.0f popped %.0f\n",
			c.name.c_str(), pairs.size(), found, (unsigned long long)h, expanded / n, carried / n, pops / n);
	}
	return 0;
}

// The first `count` pairs of one case searched once each by ours or
// Boost's, for a profiler (cachegrind) to count the same work on every
// build: the figures divide by the nodes printed.
int run_profile_searches(const std::string &who, const std::string &name, int count)
{
	for(const case_t &c : cases) {
		if(c.name != name) {
			continue;
		}
		bench_map_t &m = get_map(c.kind, c.side);
		m.world->get_settings().set_max_route_steps(c.max_steps);
		const std::vector<std::pair<koord, koord>> pairs = case_pairs(m, c);
		double nodes = 0;
		route_t route;
		const size_t V = boost::num_vertices(m.graph);
		std::vector<size_t> pred(V);
		std::vector<uint32> dist(V);
		for(int i = 0; i < count && !pairs.empty(); i++) {
			const auto &p = pairs[(size_t)i % pairs.size()];
			if(who == "ours") {
				route.calc_route(m.world.get(), pos3d(m, p.first), pos3d(m, p.second), &m.driver, 1000, 1);
				nodes += route_t::get_last_stats().expanded;
				continue;
			}
			const size_t s = (size_t)m.vertex_of[(size_t)p.first.y * m.side + p.first.x];
			const sint32 goal_v = m.vertex_of[(size_t)p.second.y * m.side + p.second.x];
			try {
				boost::astar_search(m.graph, s, manhattan_t(m, p.second),
					boost::predecessor_map(&pred[0]).distance_map(&dist[0]).visitor(
						count_visitor_t(goal_v >= 0 ? (size_t)goal_v : V, &nodes)));
			}
			catch(const found_goal_t &) {
			}
		}
		printf("%s/%s searches %d nodes %.0f\n", who.c_str(), name.c_str(), count, nodes);
		return 0;
	}
	fprintf(stderr, "no case %s\n", name.c_str());
	return 1;
}

} // namespace


int main(int argc, char **argv)
{
	for(map_kind_t kind : { ROAD, RAIL, SEA }) {
		for(sint32 length : { 10, 100, 1000, 2000 }) {
			cases.push_back({ kind, 1000, length, 1000000, 200,
				std::string(kind_names[kind]) + "/" + std::to_string(length) });
		}
		if(kind == ROAD) {
			cases.push_back({ ROAD, 1000, 0, 100000, 1, "road/unreachable_100k" });
			cases.push_back({ ROAD, 1000, 0, 1000000, 1, "road/unreachable_1M" });
			cases.push_back({ ROAD, 1000, 3, 1000000, 10000, "road/short_1000x1000" });
		}
	}
	cases.push_back({ ROAD, 128, 3, 1000000, 10000, "road/short_128x128" });
	for(const case_t &c : cases) {
		benchmark::RegisterBenchmark(("ours/" + c.name).c_str(), BM_ours, &c)->Unit(benchmark::kMicrosecond);
		if(c.max_steps != 100000) {
			benchmark::RegisterBenchmark(("boost/" + c.name).c_str(), BM_boost, &c)->Unit(benchmark::kMicrosecond);
		}
	}
	for(int i = 1; i < argc; i++) {
		// --route_profile=ours|boost:<case>:<searches>
		const std::string arg = argv[i];
		if(arg.rfind("--route_profile=", 0) == 0) {
			const std::string spec = arg.substr(16);
			const size_t a = spec.find(':'), b = spec.rfind(':');
			int rc = 1;
			if(a != std::string::npos && b > a) {
				rc = run_profile_searches(spec.substr(0, a), spec.substr(a + 1, b - a - 1), atoi(spec.c_str() + b + 1));
			}
			else {
				fprintf(stderr, "usage: --route_profile=ours|boost:<case>:<searches>\n");
			}
			delete current;
			current = nullptr;
			return rc;
		}
		if(arg == "--route_digest") {
			const int rc = print_route_digests();
			delete current;
			current = nullptr;
			return rc;
		}
	}
	benchmark::Initialize(&argc, argv);
	if(benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	printf("\n%-26s %12s %12s %14s %14s %8s\n", "case", "ours us", "boost us", "ours nodes/s", "boost nodes/s", "rate x");
	for(const case_t &c : cases) {
		const auto o = results.find("ours/" + c.name);
		const auto b = results.find("boost/" + c.name);
		if(o == results.end()) {
			continue;
		}
		if(b == results.end()) {
			printf("%-26s %12.1f %12s %14.3g %14s %8s\n", c.name.c_str(), o->second.us_per_search, "-", o->second.nodes_per_s, "-", "-");
			continue;
		}
		printf("%-26s %12.1f %12.1f %14.3g %14.3g %8.2f\n", c.name.c_str(), o->second.us_per_search, b->second.us_per_search,
			o->second.nodes_per_s, b->second.nodes_per_s,
			b->second.nodes_per_s > 0 ? o->second.nodes_per_s / b->second.nodes_per_s : 0.0);
	}
	delete current;
	current = nullptr;
	return 0;
}
