// The freight AI's costly planning on a 512 x 512 map of the demo pakset
// with 200 factories of its wood chain: the state-0 choice of a root
// consumer (the supply-tree walk over every sawmill with its route
// questions) and the state-2 search for two road stop sites and for two
// station strips between a forest and its sawmill; and, for comparison, one
// simulation step of the same map. The label gives each action's share of a
// step.
//
//   bench_ai_goods --benchmark_repetitions=5

#include "demo_bench.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "dataobj/environment.h"
#include "descriptor/factory_desc.h"
#include "kelcity.h"
#include "kelfab.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/ai_goods.h"
#include "utils/log.h"

namespace {

// The map, its freight AI in slot 3, a forest with its sawmill and the
// time of one step, made once.
struct map_t
{
	karte_t *world = nullptr;
	ai_goods_t *ai = nullptr;
	fabrik_t *forest = nullptr;
	fabrik_t *mill = nullptr;
	double step_seconds = 0;
};

map_t *the_map(std::string &error)
{
	static map_t *made = nullptr;
	if(made) {
		return made;
	}
	karte_t *world = demo_world(512, 33, 16, 200, error);
	if(world == nullptr) {
		return nullptr;
	}
	made = new map_t();
	made->world = world;
	made->world->init_new_player(3, 2);
	made->ai = dynamic_cast<ai_goods_t *>(made->world->get_player(3));
	for(fabrik_t *fab : made->world->get_fab_list()) {
		if(fab->get_desc()->get_product_count() == 0 && !fab->get_suppliers().empty()) {
			made->mill = fab;
			made->forest = fabrik_t::get_fab(fab->get_suppliers()[0]);
			break;
		}
	}
	if(made->mill == nullptr || made->forest == nullptr) {
		error = "the map has no forest delivering to a sawmill";
		return nullptr;
	}
	made->step_seconds = seconds_per_step(made->world);
	made->ai->set_active(true);
	return made;
}

void label_share(benchmark::State &state, const map_t *m, double seconds, const char *what)
{
	char label[200];
	snprintf(label, sizeof(label), "%s: %.3f ms, %.1f%% of one step (%.3f ms) of the map with %u factories", what,
		seconds * 1000.0, 100.0 * seconds / m->step_seconds, m->step_seconds * 1000.0,
		(unsigned)m->world->get_fab_list().get_count());
	state.SetLabel(label);
}

// State 0 from scratch: the company forgets its root, so every run walks
// the supply tree of every sawmill and draws a root.
void ai_goods_choose_root(benchmark::State &state)
{
	std::string error;
	map_t *m = the_map(error);
	if(!m) {
		state.SkipWithError(error.c_str());
		return;
	}
	const clock_t t0 = clock();
	for(auto _ : state) {
		m->ai->set_plan(nullptr, nullptr, nullptr, nullptr);
		m->ai->set_state(ai_goods_t::NR_CHOOSE_ROOT);
		m->ai->set_next_construction_step(0);
		m->ai->step();
	}
	label_share(state, m, (double)(clock() - t0) / CLOCKS_PER_SEC / (double)state.iterations(), "state 0");
}

BENCHMARK(ai_goods_choose_root)->Iterations(200)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The site search of state 2 between the forest and its sawmill: road stop
// sites (the candidate lists and a road route between them) for length 0,
// station strips of that many tiles otherwise.
void ai_goods_sites(benchmark::State &state)
{
	std::string error;
	map_t *m = the_map(error);
	if(!m) {
		state.SkipWithError(error.c_str());
		return;
	}
	const int length = (int)state.range(0);
	m->ai->set_road_descs(m->ai->vehikel_search(road_wt, 10, 60, m->forest->get_output()[0].get_typ(), false),
		way_builder_t::weg_search(road_wt, 50, 0, type_flat));
	const clock_t t0 = clock();
	bool found = false;
	for(auto _ : state) {
		found = m->ai->suche_platz1_platz2(m->forest, m->mill, length);
	}
	char what[120];
	snprintf(what, sizeof(what), "sites for %s, %d tiles apart%s", length == 0 ? "lorries" : "trains",
		(int)(std::abs(m->forest->get_pos().x - m->mill->get_pos().x) + std::abs(m->forest->get_pos().y - m->mill->get_pos().y)),
		found ? "" : " (none found)");
	label_share(state, m, (double)(clock() - t0) / CLOCKS_PER_SEC / (double)state.iterations(), what);
}

BENCHMARK(ai_goods_sites)->Arg(0)->Arg(3)->Iterations(50)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
	return demo_bench_main(argc, argv);
}
