// A new game on the demo pakset: the world the new-world window makes has
// towns and the demo pakset's factory chain.

#include "kelworld.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "kelcity.h"
#include "kelfab.h"
#include "descriptor/factory_desc.h"
#include "support/game_harness.h"

namespace {

class NewWorldGame : public game_harness_t
{
};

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
