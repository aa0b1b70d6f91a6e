// Cities in the running game on the demo pakset: the growth rules read at
// start-up, and a city that lives through saving and loading the game.

#include "kelcity.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "kelversion.h"
#include "kelworld.h"
#include "dataobj/loadsave.h"
#include "support/game_harness.h"

namespace {

class CityGame : public game_harness_t
{
};

} // namespace


TEST_F(CityGame, ACityOfASavedGameIsThereAfterLoading)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		// The pakset's rules are in force from the start.
		EXPECT_GT(stadt_t::house_rules.get_count(), 0u);
		EXPECT_GT(stadt_t::road_rules.get_count(), 0u);

		stadt_t *city = new stadt_t(world()->get_public_player(), koord(20, 24), 0);
		world()->add_city(city);
		city->set_name("Harbourside");
		city->set_counters(120, 30, 25);
		city->book(44, stadt_t::HIST_PAS_TRANSPORTED);
		const sint32 inhabitants = city->get_inhabitants();
		ASSERT_EQ(chdir(user_dir().c_str()), 0);
		ASSERT_TRUE(world()->save("save/city.sve", loadsave_t::save_mode, KEL_SAVEGAME_VER_STR, true));
		stop();

		options_t reload;
		reload.args = { "-load", "city.sve" };
		ASSERT_TRUE(start(reload));
		EXPECT_TRUE(world()->get_load_error().empty()) << world()->get_load_error();
		ASSERT_EQ(world()->get_cities().get_count(), 1u);
		const stadt_t *back = world()->get_cities()[0];
		EXPECT_STREQ(back->get_name(), "Harbourside");
		EXPECT_EQ(back->get_pos(), koord(20, 24));
		EXPECT_EQ(back->get_owner(), world()->get_public_player());
		EXPECT_EQ(back->get_inhabitants(), inhabitants);
		EXPECT_EQ(back->get_current_month_value(stadt_t::HIST_PAS_TRANSPORTED), 44);
		EXPECT_EQ(world()->get_settings().get_city_count(), 1);
	});
}
