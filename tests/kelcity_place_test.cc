// The sites of new cities: free areas in climates with a townhall, kept
// apart by the minimum city distance, the same for the same seed.

#include "kelcity.h"

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "dataobj/environment.h"
#include "descriptor/building_desc.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "support/factory_paks.h"
#include "support/log_capture.h"
#include "support/pak_world_fixture.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"

namespace {

class CityPlacement : public pak_world_test_t
{
protected:
	// A flat temperate world; the townhall allows the given climates.
	void make(sint16 size, uint16 townhall_climates = ALL_CLIMATES)
	{
		// The old world goes first: its end clears the world pointer.
		w.reset();
		reset_factory_registries();
		pak_building_t b;
		b.name = "Townhall";
		b.type = building_desc_t::townhall;
		b.size_x = 2;
		b.size_y = 1;
		b.climates = townhall_climates;
		std::vector<pak_node_t> nodes;
		nodes.push_back(pak_uniform_building_node(b, one_pixel_image()));
		load_factory_pak(dir, std::move(nodes));
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(size, size, o);
	}

	std::vector<koord> place(sint32 count, uint32 distance, uint32 seed)
	{
		w->configure(dir, ("minimum_city_distance = " + std::to_string(distance) + "\n").c_str());
		EXPECT_EQ(w->world().get_settings().get_minimum_city_distance(), distance);
		setkelrand(seed, 0xFFFFFFFF);
		vector_tpl<koord> *sites = stadt_t::random_place(count, 0, 0);
		std::vector<koord> out(sites->begin(), sites->end());
		delete sites;
		return out;
	}
};

} // namespace


// Any two sites are at least the minimum distance apart (Manhattan), and
// every site has room for a 5 x 5 town centre. Distances below 2 place
// cities without dividing by zero.
TEST_F(CityPlacement, SitesKeepTheMinimumDistance)
{
	make(96);
	for(uint32 distance : { 0u, 1u, 2u, 7u, 16u, 33u, 200u }) {
		for(uint32 seed : { 1u, 2u, 99u }) {
			SCOPED_TRACE("distance " + std::to_string(distance) + " seed " + std::to_string(seed));
			const std::vector<koord> sites = place(40, distance, seed);
			EXPECT_FALSE(sites.empty());
			for(size_t i = 0; i < sites.size(); i++) {
				EXPECT_TRUE(sites[i].x >= 0 && sites[i].y >= 0 && sites[i].x + 5 < 96 && sites[i].y + 5 < 96) << sites[i].get_str();
				for(size_t j = i + 1; j < sites.size(); j++) {
					const int d = abs(sites[i].x - sites[j].x) + abs(sites[i].y - sites[j].y);
					EXPECT_GE(d, (int)(distance < 2 ? 2 : distance)) << sites[i].get_str() << " " << sites[j].get_str();
				}
			}
		}
	}
}


// The same seed gives the same sites; another seed other ones.
TEST_F(CityPlacement, SameSeedSameSites)
{
	make(96);
	const std::vector<koord> a = place(12, 16, 5);
	const std::vector<koord> b = place(12, 16, 5);
	const std::vector<koord> c = place(12, 16, 6);
	EXPECT_EQ(a.size(), 12u);
	EXPECT_EQ(a, b);
	EXPECT_NE(a, c);
}


// A small map holds fewer cities than asked for and says so; without a
// townhall for the map's climates there is no site at all.
TEST_F(CityPlacement, FewerSitesThanWanted)
{
	struct case_t
	{
		const char *what;
		uint16 climates;
		sint32 wanted;
		size_t at_most;
		bool warned;
	};
	const case_t cases[] = {
		{ "crowded map", ALL_CLIMATES, 30, 8, true },
		{ "no townhall in any climate", 0, 3, 0, false },
		{ "townhalls only in a climate the map lacks", arctic_climate_bit, 3, 0, true },
		{ "as many as fit", ALL_CLIMATES, 1, 1, false },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		make(24, c.climates);
		log_capture_t log;
		const std::vector<koord> sites = place(c.wanted, 10, 3);
		EXPECT_LE(sites.size(), c.at_most);
		if(c.at_most > 0) {
			EXPECT_FALSE(sites.empty());
		}
		EXPECT_EQ(log.contains("Not enough places found!"), c.warned);
	}
}
