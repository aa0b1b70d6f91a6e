#ifndef TESTS_SUPPORT_BUILDING_SITE_H
#define TESTS_SUPPORT_BUILDING_SITE_H

// The fixture of tests that put buildings on a map: building kinds loaded
// from a pak beside the required objects and the factory paks' goods, a
// square test world, and the look-ups those tests share.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/tempdir.h"
#include "support/test_world.h"

class building_site_test_t : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;

	// Loads the nodes, sorts the buildings for a new game and makes a world
	// of size x size flat squares without textures.
	void open_site(std::vector<pak_node_t> nodes, sint16 size)
	{
		haltestelle_t::destroy_all();
		reset_factory_registries();
		load_factory_pak(dir, std::move(nodes));
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(size, size, o);
	}

	void TearDown() override
	{
		haltestelle_t::destroy_all();
		w.reset();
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
