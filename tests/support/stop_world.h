#ifndef TESTS_SUPPORT_STOP_WORLD_H
#define TESTS_SUPPORT_STOP_WORLD_H

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/tempdir.h"
#include "support/test_world.h"

// A world without textures over a pak of stations, vehicles and factories,
// for the suites of stops and their goods. The stops, the vehicle types and
// the factory registries start empty; the convoys a test lists in
// `convoys` are destroyed before the world goes.
class stop_world_test_t : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	std::vector<convoihandle_t> convoys;

	void make_world(std::vector<pak_node_t> nodes, sint16 width, sint16 height)
	{
		haltestelle_t::destroy_all();
		vehicle_builder_t::reset();
		reset_factory_registries();
		load_factory_pak(dir, std::move(nodes));
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(width, height, o);
	}

	void TearDown() override
	{
		for(convoihandle_t c : convoys) {
			if(c.is_bound()) {
				c->destroy();
			}
		}
		haltestelle_t::destroy_all();
		w.reset();
		vehicle_builder_t::reset();
		reset_factory_registries();
	}

	karte_t &world() { return w->world(); }
	player_t *company() { return world().get_player(0); }

	// The building kind of that name; a missing one fails the test.
	static const building_desc_t *desc(const char *name)
	{
		const building_desc_t *d = hausbauer_t::get_desc(name);
		EXPECT_NE(d, nullptr) << name;
		return d;
	}
};

#endif
