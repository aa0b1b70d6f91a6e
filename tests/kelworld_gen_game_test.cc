// A new game on the demo pakset: the world the new-world window makes has
// towns and the demo pakset's factory chain.

#include "kelworld.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kelcity.h"
#include "kelfab.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "dataobj/route.h"
#include "dataobj/translator.h"
#include "descriptor/building_desc.h"
#include "descriptor/factory_desc.h"
#include "descriptor/groundobj_desc.h"
#include "descriptor/tree_desc.h"
#include "descriptor/way_desc.h"
#include "ifc/test_driver.h"
#include "obj/baum.h"
#include "obj/gebaeude.h"
#include "obj/groundobj.h"
#include "support/game_harness.h"
#include "support/sha1_hex.h"
#include "utils/kelrandom.h"
#include "utils/sha1.h"
#include "vehicle/movingobj.h"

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


namespace {

// What a new map is made of, read back from the world: the corner heights,
// every square's water height and climate, every ground with its objects
// (the kind of each nature object, way and building tile), and the towns.
struct world_digest_t
{
	std::string digest;
	uint32 river_tiles = 0, road_tiles = 0, trees = 0, animals = 0, ground_objects = 0, towns = 0;
};

std::string object_text(const obj_t *obj)
{
	std::string t = std::to_string((int)obj->get_typ()) + ":" + std::to_string((int)obj->get_owner_nr()) + ":";
	switch(obj->get_typ()) {
		case obj_t::way: {
			const weg_t *way = static_cast<const weg_t *>(obj);
			t += std::string(way->get_desc()->get_name()) + ":" + std::to_string((int)way->get_ribi_unmasked());
			break;
		}
		case obj_t::baum: {
			const baum_t *tree = static_cast<const baum_t *>(obj);
			t += std::string(tree->get_desc()->get_name()) + ":" + std::to_string((int)tree->get_birth_month());
			break;
		}
		case obj_t::groundobj:
			t += static_cast<const groundobj_t *>(obj)->get_desc()->get_name();
			break;
		case obj_t::movingobj:
			t += static_cast<const movingobj_t *>(obj)->get_desc()->get_name();
			break;
		case obj_t::gebaeude: {
			const building_tile_desc_t *tile = static_cast<const gebaeude_t *>(obj)->get_tile();
			t += std::string(tile->get_desc()->get_name()) + ":" + std::to_string((int)tile->get_index());
			break;
		}
		default:
			t += obj->get_name();
			break;
	}
	return t + ";";
}

world_digest_t digest_of(const karte_t &w)
{
	world_digest_t out;
	SHA1 sha;
	auto add = [&sha](const std::string &text) { sha.Input(text.data(), text.size()); };
	const koord size = w.get_size();
	for(sint16 y = 0; y <= size.y; y++) {
		for(sint16 x = 0; x <= size.x; x++) {
			sha.Input((char)w.lookup_hgt_nocheck(koord(x, y)));
		}
	}
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const planquadrat_t *square = w.access_nocheck(koord(x, y));
			sha.Input((char)w.get_water_hgt_nocheck(koord(x, y)));
			sha.Input((char)square->get_climate_data());
			for(uint8 i = 0; i < square->get_boden_count(); i++) {
				const grund_t *gr = square->get_boden_bei(i);
				add(gr->get_pos().get_str() + std::string("/") + std::to_string((int)gr->get_typ()) + "/"
					+ std::to_string((int)gr->get_grund_hang()) + "/");
				for(uint8 n = 0; n < gr->obj_count(); n++) {
					const obj_t *obj = gr->obj_bei(n);
					add(object_text(obj));
					const weg_t *way = obj->get_typ() == obj_t::way ? static_cast<const weg_t *>(obj) : nullptr;
					out.river_tiles += way && way->get_waytype() == water_wt ? 1 : 0;
					out.road_tiles += way && way->get_waytype() == road_wt ? 1 : 0;
					out.trees += obj->get_typ() == obj_t::baum ? 1 : 0;
					out.animals += obj->get_typ() == obj_t::movingobj ? 1 : 0;
					out.ground_objects += obj->get_typ() == obj_t::groundobj ? 1 : 0;
				}
			}
		}
	}
	for(const stadt_t *city : w.get_cities()) {
		add(std::string(city->get_name()) + "@" + city->get_pos().get_str() + ":" + std::to_string(city->get_inhabitants()) + ":"
			+ std::to_string(city->get_buildings().get_count()) + ";");
		out.towns++;
	}
	out.digest = sha1_hex(sha);
	return out;
}

} // namespace


// A 256 x 256 map of the demo pakset from one map number and one seed, with
// rivers, forests, ground objects, animals, towns and the roads between
// them, is the same map whatever the number of threads that make it.
TEST_F(NewWorldGame, MapFromAFixedNumberIsPinnedAndAlikeOnAnyThreadCount)
{
	in_own_process([&] {
		options_t o;
		o.new_map = false;
		ASSERT_TRUE(start(o));
		settings_t s = env_t::default_settings;
		s.set_size(256, 256);
		s.set_map_number(4242);
		s.set_city_count(12);
		s.set_factory_count(0);
		s.set_tourist_attractions(0);
		s.set_no_trees(false);
		s.set_river_number(16);
		env_t::ground_object_probability = 10;
		env_t::moving_object_probability = 1000;
		env_t::intercity_road_length = 200;
		auto make = [&](uint8 threads) {
			env_t::num_threads = threads;
			settings_t copy = s;
			setkelrand(1234567, 0xFFFFFFFFu);
			world()->init(&copy, nullptr);
			return digest_of(*world());
		};

		const world_digest_t one = make(1);
		EXPECT_GT(one.river_tiles, 0u);
		EXPECT_GT(one.road_tiles, 0u);
		EXPECT_GT(one.trees, 0u);
		EXPECT_GT(one.animals, 0u);
		EXPECT_GT(one.ground_objects, 0u);
		EXPECT_GT(one.towns, 1u);
		// the roads between the towns keep their loading bar within its end
		EXPECT_EQ(log_text().find("too much progress"), std::string::npos);
		EXPECT_EQ(one.digest, "94a8f74946d8b3f4ca73682eaf79299d79ed4082");

		const world_digest_t four = make(4);
		EXPECT_EQ(four.digest, one.digest);
		// and again on one thread: nothing left over from the maps before
		EXPECT_EQ(make(1).digest, one.digest);
	});
}


// The world the program shows behind its banner at start-up has its town,
// named from the demo pakset's list of town names.
TEST_F(NewWorldGame, StartUpWorldHasItsTown)
{
	in_own_process([&] {
		options_t o;
		o.new_map = false;
		ASSERT_TRUE(start(o));
		ASSERT_EQ(world()->get_cities().get_count(), 1u);
		const stadt_t *town = world()->get_cities()[0];
		EXPECT_GT(town->get_buildings().get_count(), 1u) << town->get_name();
		bool listed = false;
		for(const plainstring &name : translator::get_city_name_list()) {
			listed |= strcmp(name.c_str(), town->get_name()) == 0;
		}
		EXPECT_TRUE(listed) << town->get_name();
		const grund_t *road = townhall_road(*world(), town);
		ASSERT_NE(road, nullptr);
		EXPECT_TRUE(road->hat_weg(road_wt));
		EXPECT_EQ(world()->get_settings().get_city_count(), 1);
	});
}


// A new map from the new-world window on the demo pakset has its rivers
// and deer, and the deer wander off once the game runs.
TEST_F(NewWorldGame, NewMapHasRiversAndDeerThatWander)
{
	in_own_process([&] {
		options_t o;
		o.map_size = 128;
		o.nature = true;
		o.seed = 1;
		ASSERT_TRUE(start(o));
		const koord size = world()->get_size();
		uint32 river_tiles = 0;
		std::vector<std::pair<const obj_t *, koord3d>> deer;
		for(sint16 y = 0; y < size.y; y++) {
			for(sint16 x = 0; x < size.x; x++) {
				const grund_t *gr = world()->access(koord(x, y))->get_kartenboden();
				river_tiles += gr->hat_weg(water_wt) ? 1 : 0;
				for(uint8 i = 0; i < gr->obj_count(); i++) {
					if(gr->obj_bei(i)->get_typ() == obj_t::movingobj) {
						deer.push_back({ gr->obj_bei(i), gr->obj_bei(i)->get_pos() });
						EXPECT_EQ(gr->get_typ(), grund_t::boden) << koord(x, y).get_str();
					}
				}
			}
		}
		EXPECT_GT(river_tiles, 0u);
		ASSERT_FALSE(deer.empty());
		// At their pace a deer crosses a tile in some seven seconds of game
		// time.
		step_frames(1000);
		uint32 moved = 0;
		for(const auto &d : deer) {
			moved += d.first->get_pos() != d.second ? 1 : 0;
		}
		EXPECT_GT(moved, 0u);
	});
}
