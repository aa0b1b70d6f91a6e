// 1000 buses of the demo pakset on a 256 x 256 street grid (a street every
// 4th row and column, every junction a four-way crossing), each driving to
// and fro between two street tiles chosen at random: the world's frames
// and steps as the main loop runs them.
//
//   vehicle_step: time per bus per world frame (a sync step of 50 ms and
//                 every fourth frame a world step), CPU time of the process;
//   month:        the CPU time of a whole game month of that traffic.
//
// Run pinned for stable figures:  taskset -c 2 bench_road_vehicles

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "demo_bench.h"
#include "descriptor/ground_desc.h"
#include "descriptor/vehicle_desc.h"
#include "kelconvoi.h"
#include "kelplan.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "vehicle/vehicle.h"

namespace {

constexpr sint16 SIDE = 256;
constexpr sint16 GRID = 4;
constexpr int BUSES = 1000;

double cpu_seconds()
{
	timespec t;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
	return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

bool on_street(sint16 x, sint16 y)
{
	return x % GRID == 0 || y % GRID == 0;
}

struct traffic_t
{
	karte_t *world = nullptr;
	std::vector<convoi_t *> buses;
	uint64 frames = 0;

	bool make(std::string &error)
	{
		if(!demo_pakset(error)) {
			return false;
		}
		hausbauer_t::new_world();
		env_t::default_settings.set_size(SIDE, SIDE);
		env_t::default_settings.set_city_count(0);
		env_t::default_settings.set_factory_count(0);
		world = new karte_t();
		world->get_settings().set_size(SIDE, SIDE);
		world->get_settings().set_city_count(0);
		world->get_settings().set_factory_count(0);
		world->init_tiles();
		ground_desc_t::init_ground_textures(world);
		for(sint16 y = 0; y <= SIDE; y++) {
			for(sint16 x = 0; x <= SIDE; x++) {
				world->set_grid_hgt(koord(x, y), 0);
			}
		}
		const sint8 groundwater = (sint8)world->get_settings().get_groundwater();
		for(sint16 y = 0; y < SIDE; y++) {
			for(sint16 x = 0; x < SIDE; x++) {
				const koord k(x, y);
				world->set_water_hgt(k, groundwater);
				world->set_climate(k, temperate_climate);
				world->access(k)->kartenboden_setzen(new boden_t(koord3d(k, 0)));
			}
		}
		const way_desc_t *road = way_builder_t::get_desc("country_road");
		const vehicle_desc_t *bus = vehicle_builder_t::get_info("Bus");
		if(!road || !bus) {
			error = "the demo pakset lacks its road or its bus";
			return false;
		}
		player_t *company = world->get_player(0);
		for(sint16 y = 0; y < SIDE; y++) {
			for(sint16 x = 0; x < SIDE; x++) {
				if(!on_street(x, y)) {
					continue;
				}
				uint8 dirs = 0;
				if(y % GRID == 0) {
					dirs |= (x > 0 ? ribi_t::west : 0) | (x + 1 < SIDE ? ribi_t::east : 0);
				}
				if(x % GRID == 0) {
					dirs |= (y > 0 ? ribi_t::north : 0) | (y + 1 < SIDE ? ribi_t::south : 0);
				}
				strasse_t *s = new strasse_t();
				s->set_desc(road);
				world->access(koord(x, y))->get_kartenboden()->neuen_weg_bauen(s, (ribi_t::ribi)dirs, company);
			}
		}
		std::mt19937 random(4711);
		auto street_tile = [&]() {
			for(;;) {
				const sint16 x = (sint16)(random() % SIDE), y = (sint16)(random() % SIDE);
				if(on_street(x, y)) {
					return world->access(koord(x, y))->get_kartenboden();
				}
			}
		};
		for(int i = 0; i < BUSES; i++) {
			grund_t *from = street_tile();
			grund_t *to = street_tile();
			convoi_t *cnv = new convoi_t(company);
			vehicle_t *v = vehicle_builder_t::build(from->get_pos(), company, nullptr, bus);
			v->set_flag(obj_t::not_on_map);
			cnv->add_vehikel(v);
			schedule_t *plan = new truck_schedule_t();
			plan->append(from);
			plan->append(to);
			plan->finish_editing();
			cnv->set_schedule(plan);
			cnv->start();
			buses.push_back(cnv);
		}
		return true;
	}

	// The frames of the main loop: a sync step, and a world step every
	// fourth frame.
	void run_frames(uint32 n)
	{
		for(uint32 i = 0; i < n; i++) {
			world->sync_step(50, true, false);
			if(++frames % 4 == 0) {
				world->step();
			}
		}
	}
};

traffic_t *traffic()
{
	static traffic_t *t = nullptr;
	if(t == nullptr) {
		if(dbg == nullptr) {
			dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
		}
		t = new traffic_t();
		std::string error;
		if(!t->make(error)) {
			fprintf(stderr, "%s\n", error.c_str());
			exit(1);
		}
		// The buses leave their first stops and spread over the grid.
		t->run_frames(2000);
	}
	return t;
}

void vehicle_step(benchmark::State &state)
{
	traffic_t *t = traffic();
	constexpr uint32 FRAMES = 200;
	double cpu = 0;
	uint64 moving = 0;
	for(auto _ : state) {
		const double start = cpu_seconds();
		t->run_frames(FRAMES);
		cpu += cpu_seconds() - start;
		for(const convoi_t *c : t->buses) {
			moving += c->get_state() == convoi_t::DRIVING;
		}
	}
	const double steps = (double)state.iterations() * FRAMES * BUSES;
	state.counters["us_per_vehicle_step"] = cpu / steps * 1e6;
	state.counters["driving_share"] = (double)moving / ((double)state.iterations() * BUSES);
}

void month(benchmark::State &state)
{
	traffic_t *t = traffic();
	double cpu = 0;
	uint64 frames = 0;
	for(auto _ : state) {
		const uint32 m = t->world->get_current_month();
		const double start = cpu_seconds();
		const uint64 before = t->frames;
		while(t->world->get_current_month() == m) {
			t->run_frames(4);
		}
		cpu += cpu_seconds() - start;
		frames += t->frames - before;
	}
	state.counters["cpu_s_per_month"] = cpu / (double)state.iterations();
	state.counters["frames_per_month"] = (double)frames / (double)state.iterations();
}

BENCHMARK(vehicle_step)->Iterations(10)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(month)->Iterations(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
