// The passenger AI's costly actions on a 512 x 512 map of the demo pakset
// with 64 towns: the choice of a link in state 0 (the hub searches, the
// town or destination search with its route questions) and one city walk
// from a town's hub along the roads; and, for comparison, one simulation
// step of the same map; and the harbour and airport site searches around
// the towns. The label gives each action's share of a step.
//
//   bench_ai_passenger --benchmark_repetitions=5

#include "demo_bench.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "kelcity.h"
#include "kelintr.h"
#include "kelline.h"
#include "kelplan.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/ai_passenger.h"
#include "utils/log.h"

namespace {

// The map, its passenger AI in slot 3 and the time of one step, made once.
struct map_t
{
	karte_t *world = nullptr;
	ai_passenger_t *ai = nullptr;
	double step_seconds = 0;
};

map_t *the_map(std::string &error)
{
	static map_t *made = nullptr;
	if(made) {
		return made;
	}
	karte_t *world = demo_world(512, 33, 64, 12, error);
	if(world == nullptr) {
		return nullptr;
	}
	made = new map_t();
	made->world = world;
	made->world->init_new_player(3, 3);
	made->ai = dynamic_cast<ai_passenger_t *>(made->world->get_player(3));
	made->ai->set_active(true);
	made->step_seconds = seconds_per_step(made->world);
	return made;
}

void label_share(benchmark::State &state, const map_t *m, double seconds, const char *what)
{
	char label[160];
	snprintf(label, sizeof(label), "%s: %.3f ms, %.1f%% of one step (%.3f ms) of the map", what, seconds * 1000.0,
		100.0 * seconds / m->step_seconds, m->step_seconds * 1000.0);
	state.SetLabel(label);
}

// State 0 from scratch: the company forgets its last link, so every run
// draws a start town, finds its hub site and searches a destination.
void ai_choose_link(benchmark::State &state)
{
	std::string error;
	map_t *m = the_map(error);
	if(!m) {
		state.SkipWithError(error.c_str());
		return;
	}
	const clock_t t0 = clock();
	for(auto _ : state) {
		m->ai->set_state(ai_passenger_t::NR_CHOOSE_LINK);
		m->ai->set_next_construction_step(0);
		m->ai->step();
	}
	label_share(state, m, (double)(clock() - t0) / CLOCKS_PER_SEC / (double)state.iterations(), "state 0");
}

BENCHMARK(ai_choose_link)->Iterations(200)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// One walk over the roads of the largest town from its townhall road, with
// room for every stop; after the first walk the stops stand and the walk
// only checks them.
void ai_walk_city(benchmark::State &state)
{
	std::string error;
	map_t *m = the_map(error);
	if(!m) {
		state.SkipWithError(error.c_str());
		return;
	}
	const stadt_t *largest = nullptr;
	for(const stadt_t *c : m->world->get_cities()) {
		largest = !largest || c->get_inhabitants() > largest->get_inhabitants() ? c : largest;
	}
	grund_t *from = m->world->access(largest->get_townhall_road())->get_kartenboden();
	linehandle_t line = m->ai->get_line_list().create_line(kelline_t::truckline, m->ai);
	const clock_t t0 = clock();
	for(auto _ : state) {
		m->ai->walk_city(line, from, 1000);
	}
	char what[96];
	snprintf(what, sizeof(what), "walk_city in %s (%d citizens, %u stops)", largest->get_name(), (int)largest->get_inhabitants(),
		(unsigned)line->get_schedule()->get_count());
	label_share(state, m, (double)(clock() - t0) / CLOCKS_PER_SEC / (double)state.iterations(), what);
}

BENCHMARK(ai_walk_city)->Iterations(50)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The site searches of a ferry and an air link, each run around the towns
// in turn: the harbour search tests every tile of the town's area and its
// margin for a shore with open water in front, the airport search every
// 3 x 3 square there for free ground.
template<koord (*search)(karte_t *, const stadt_t *)>
void site_search(benchmark::State &state, const char *what)
{
	std::string error;
	map_t *m = the_map(error);
	if(!m) {
		state.SkipWithError(error.c_str());
		return;
	}
	const weighted_vector_tpl<stadt_t *> &cities = m->world->get_cities();
	uint32 next = 0;
	uint32 found = 0;
	const clock_t t0 = clock();
	for(auto _ : state) {
		const koord site = search(m->world, cities[next++ % cities.get_count()]);
		found += site != koord::invalid ? 1 : 0;
		benchmark::DoNotOptimize(site);
	}
	char label[96];
	snprintf(label, sizeof(label), "%s (a site for %u of %u searches)", what, (unsigned)found, (unsigned)state.iterations());
	label_share(state, m, (double)(clock() - t0) / CLOCKS_PER_SEC / (double)state.iterations(), label);
}

void ai_find_harbour_pos(benchmark::State &state)
{
	site_search<&ai_passenger_t::find_harbour_pos>(state, "find_harbour_pos");
}

void ai_find_airport_pos(benchmark::State &state)
{
	site_search<&find_airport_pos>(state, "find_airport_pos");
}

BENCHMARK(ai_find_harbour_pos)->Iterations(256)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(ai_find_airport_pos)->Iterations(256)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
	return demo_bench_main(argc, argv);
}
