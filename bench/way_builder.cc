// The way builder's A* planning a 500-tile road across a generated
// 1000 x 1000 world (noise heights and lakes, no trees, no cities), then
// laying it. The reference is the vehicle route search (route_t::calc_route)
// of a road vehicle along the finished road between the same two tiles: the
// builder searches open land under its step rules, the vehicle only the road
// it has to follow. Each run prints the route length, the builder's search
// time and its ratio to the reference.
//
//   bench_way_builder

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "dataobj/route.h"
#include "descriptor/reader/obj_reader.h"
#include "ifc/test_driver.h"
#include "kelplan.h"
#include "kelworld.h"
#include "pakwriter/pak_writer.h"
#include "pakwriter/way_nodes.h"
#include "utils/kelrandom.h"
#include "utils/log.h"

namespace {

constexpr sint32 side = 1000;

class road_driver_t : public test_driver_t
{
public:
	bool check_next_tile(const grund_t *gr) const override { return gr->hat_weg(road_wt); }
	ribi_t::ribi get_ribi(const grund_t *gr) const override { return gr->get_weg_ribi(road_wt); }
	waytype_t get_waytype() const override { return road_wt; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
};

const way_desc_t *load_road()
{
	pak_way_t way;
	way.name = "bench road";
	way.fields.waytype = road_wt;
	way.fields.topspeed = 50;
	pak_node_t root = pak_root_node();
	root.add_child(pak_way_node(way));
	char name[] = "/tmp/kel-bench-way-XXXXXX";
	const int fd = mkstemp(name);
	if(fd < 0) {
		abort();
	}
	close(fd);
	if(!pak_writer_t::write_file(name, root)) {
		abort();
	}
	obj_reader_t::read_file(name);
	unlink(name);
	return way_builder_t::get_desc("bench road");
}

karte_t *make_world()
{
	settings_t s;
	s.set_size(side, side);
	s.set_map_number(33);
	s.set_lakes(true);
	s.set_city_count(0);
	s.set_factory_count(0);
	s.set_no_trees(true);
	karte_t *world = new karte_t();
	world->init(&s, nullptr);
	return world;
}

// A land row whose tiles 250 .. 750 all lie above the water, so that a
// route of about 500 tiles exists.
sint16 find_land_row(karte_t *world)
{
	for(sint16 y = 100; y < side - 100; y++) {
		bool land = true;
		for(sint16 x = 250; x <= 750 && land; x++) {
			land = !world->access(koord(x, y))->get_kartenboden()->is_water();
		}
		if(land) {
			return y;
		}
	}
	return side / 2;
}

void BM_PlanRoad500(benchmark::State &state)
{
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	karte_t *world = make_world();
	const way_desc_t *road = load_road();
	const sint16 y = find_land_row(world);
	const koord3d start = world->access(koord(250, y))->get_kartenboden()->get_pos();
	const koord3d ziel = world->access(koord(750, y))->get_kartenboden()->get_pos();

	double search_ns = 0;
	uint32 tiles = 0;
	for(auto _ : state) {
		way_builder_t builder(world->get_player(0));
		builder.init_builder(way_builder_t::strasse, road);
		builder.cost_limit = 100000;
		const auto t0 = std::chrono::steady_clock::now();
		builder.calc_route(start, ziel);
		search_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
		tiles = builder.get_count();
	}
	const double per_search_ms = search_ns / (double)state.iterations() / 1e6;

	// Lay the road once and time the vehicle search along it.
	way_builder_t builder(world->get_player(0));
	builder.init_builder(way_builder_t::strasse, road);
	builder.cost_limit = 100000;
	builder.calc_route(start, ziel);
	builder.build();
	road_driver_t driver;
	route_t vehicle_route;
	const int reference_runs = 20;
	const auto t0 = std::chrono::steady_clock::now();
	for(int i = 0; i < reference_runs; i++) {
		vehicle_route.calc_route(world, start, ziel, &driver, 50, 0);
	}
	const double reference_ms =
		std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / reference_runs;

	char label[160];
	snprintf(label, sizeof(label), "row %d: %u tiles, search %.2f ms, vehicle search along it %.3f ms (%u tiles), ratio %.1f", (int)y,
		(unsigned)tiles, per_search_ms, reference_ms, (unsigned)vehicle_route.get_count(), per_search_ms / reference_ms);
	state.SetLabel(label);
	state.counters["search_ms"] = per_search_ms;
	state.counters["tiles"] = tiles;

	delete world;
	karte_t::world = nullptr;
	way_builder_t::reset();
}

} // namespace

BENCHMARK(BM_PlanRoad500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);


