// A new game on the demo pakset: the world the new-world window makes has
// towns and the demo pakset's factory chain.

#include "kelworld.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "kelcity.h"
#include "kelfab.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/route.h"
#include "descriptor/factory_desc.h"
#include "ifc/test_driver.h"
#include "support/game_harness.h"

namespace {

class NewWorldGame : public game_harness_t
{
};

// Follows roads only, whoever built them.
class road_only_t : public test_driver_t
{
public:
	bool check_next_tile(const grund_t *gr) const override { return gr->hat_weg(road_wt); }
	ribi_t::ribi get_ribi(const grund_t *gr) const override { return gr->get_weg_ribi(road_wt); }
	waytype_t get_waytype() const override { return road_wt; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
	uint32 get_cost_upslope() const override { return 0; }
};

// The surface ground at the road in front of the town's townhall.
const grund_t *townhall_road(const karte_t &w, const stadt_t *city)
{
	const planquadrat_t *plan = w.access(city->get_townhall_road());
	return plan ? plan->get_kartenboden() : nullptr;
}

} // namespace


TEST_F(NewWorldGame, NewMapHasTownsAndFactoryChains)
{
	in_own_process([&] {
		options_t o;
		o.map_size = 128;
		o.cities = -1;
		o.factories = -1;
		o.attractions = -1;
		ASSERT_TRUE(start(o));
		ASSERT_GT(world()->get_cities().get_count(), 0u);
		// Every town has its townhall; the towns grew from there (one on a
		// cramped site may not have found room for a house).
		uint32 grown = 0;
		for(const stadt_t *city : world()->get_cities()) {
			EXPECT_GT(city->get_buildings().get_count(), 0u) << city->get_name();
			grown += city->get_buildings().get_count() > 1 ? 1 : 0;
		}
		EXPECT_GT(grown, 0u);
		EXPECT_EQ(world()->get_settings().get_city_count(), (sint32)world()->get_cities().get_count());
		// The sawmill takes the forests' wood: every forest built for it
		// delivers there.
		bool sawmill = false;
		for(const fabrik_t *fab : world()->get_fab_list()) {
			if(std::string(fab->get_desc()->get_name()) == "Timber forest") {
				ASSERT_FALSE(fab->get_lieferziele().empty());
				const fabrik_t *to = fabrik_t::get_fab(fab->get_lieferziele()[0]);
				ASSERT_NE(to, nullptr);
				EXPECT_STREQ(to->get_desc()->get_name(), "Sawmill");
			}
			sawmill |= std::string(fab->get_desc()->get_name()) == "Sawmill";
		}
		EXPECT_TRUE(sawmill);
		EXPECT_EQ(world()->get_settings().get_factory_count(), (sint32)world()->get_fab_list().get_count());
		// For a look at the new map by hand.
		if(getenv("KEL_KEEP_SCREENSHOT")) {
			fprintf(stderr, "screenshot: %s\n", screenshot("new_world").c_str());
		}
	});
}


// How many towns the first town of the new map reaches by road when the
// map is made again with intercity roads of at most `length` tiles; -1 when
// the map has fewer than three towns or the first has no road.
static int towns_joined_to_the_first(karte_t *world, sint32 length)
{
	env_t::intercity_road_length = length;
	world->init(&env_t::default_settings, nullptr);
	const karte_t &w = *world;
	const uint32 n = w.get_cities().get_count();
	const grund_t *first = n >= 3 ? townhall_road(w, w.get_cities()[0]) : nullptr;
	if(!first || !first->hat_weg(road_wt)) {
		return -1;
	}
	road_only_t driver;
	int joined = 0;
	for(uint32 i = 1; i < n; i++) {
		const grund_t *gr = townhall_road(w, w.get_cities()[i]);
		route_t route;
		joined += gr && route.calc_route(world, first->get_pos(), gr->get_pos(), &driver, 0, 0) != route_t::ROUTE_NONE;
	}
	return joined;
}


// Towns within the intercity road length are joined by road when the map is
// made; towns farther apart than that get no road between them.
TEST_F(NewWorldGame, NewMapJoinsItsTownsWithinTheRoadLength)
{
	in_own_process([&] {
		options_t o;
		o.map_size = 96;
		o.cities = 5;
		o.seed = 1;
		ASSERT_TRUE(start(o));
		EXPECT_GT(towns_joined_to_the_first(world(), 1000), 0);
		EXPECT_EQ(towns_joined_to_the_first(world(), 0), 0);
	});
}
