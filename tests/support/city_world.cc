/*
 * Gives each city test freshly filled global registries and a map of its own. The building kinds
 * must be loaded before the map is made, and the map goes before the registries are reset. The
 * helpers call the builder directly and record a test failure if a building is missing.
 */
#include "support/city_world.h"

#include <vector>

#include "kelcity.h"
#include "kelhalt.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "descriptor/building_desc.h"
#include "obj/gebaeude.h"
#include "support/factory_paks.h"


void city_world_test_t::SetUp()
{
	saved_pak = env_t::objfilename;
	env_t::objfilename = "pak.test/";
	haltestelle_t::destroy_all();
	reset_factory_registries();
	std::vector<pak_node_t> nodes;
	nodes.push_back(uniform_building_node("Townhall", building_desc_t::townhall, 2, 1));
	nodes.push_back(uniform_building_node("House", building_desc_t::city_residential));
	nodes.push_back(uniform_building_node("HQ", building_desc_t::headquarter));
	load_factory_pak(dir, std::move(nodes));
	hausbauer_t::new_world();
	test_world_t::options_t o;
	o.textures = false;
	w = std::make_unique<test_world_t>(24, 20, o);
}


void city_world_test_t::TearDown()
{
	w.reset();
	haltestelle_t::destroy_all();
	reset_factory_registries();
	env_t::objfilename = saved_pak;
}


gebaeude_t *city_world_test_t::build(const char *desc, koord at)
{
	gebaeude_t *gb = hausbauer_t::build(nullptr, w->surface(at)->get_pos(), 0, hausbauer_t::get_desc(desc));
	EXPECT_NE(gb, nullptr) << desc;
	return gb;
}


stadt_t *city_world_test_t::found_without_townhall(koord at)
{
	// The city's constructor runs while the global list of townhalls is empty, so it finds none to
	// build. The copy restores the list for later cities.
	const hausbauer_t::building_list_t townhalls = hausbauer_t::townhalls;
	hausbauer_t::townhalls.clear();
	stadt_t *city = new stadt_t(world().get_public_player(), at, 0);
	hausbauer_t::townhalls = townhalls;
	return city;
}
