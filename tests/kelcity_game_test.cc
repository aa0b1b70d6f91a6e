// Cities in the running game on the demo pakset: the growth rules read at
// start-up, and a city that lives through saving and loading the game.

#include "kelcity.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "kelversion.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "utils/kelrandom.h"
#include "dataobj/loadsave.h"
#include "kelticker.h"
#include "gui/kelwin.h"
#include "support/frame_check.h"
#include "support/game_harness.h"

namespace {

class CityGame : public game_harness_t
{
protected:
	// The dry, level square nearest the map's centre with land all round;
	// invalid without one.
	koord dry_site_near_centre()
	{
		auto dry = [&](koord k) {
			for(sint16 y = -2; y <= 2; y++) {
				for(sint16 x = -2; x <= 2; x++) {
					const planquadrat_t *plan = world()->access(k + koord(x, y));
					const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
					if(gr == nullptr || gr->is_water() || gr->get_grund_hang() != slope_t::flat) {
						return false;
					}
				}
			}
			return true;
		};
		for(sint16 r = 0; r < 30; r++) {
			for(sint16 y = (sint16)(32 - r); y <= 32 + r; y++) {
				for(sint16 x = (sint16)(32 - r); x <= 32 + r; x++) {
					if(dry(koord(x, y))) {
						return koord(x, y);
					}
				}
			}
		}
		return koord::invalid;
	}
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


// A town founded in the default world grows into streets and houses
// around its townhall; the picture of it is pinned.
TEST_F(CityGame, AFoundedTownGrowsRoundItsTownhall)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		setkelrand(11, 0xFFFFFFFFu);
		const koord site = dry_site_near_centre();
		ASSERT_NE(site, koord::invalid);
		stadt_t *city = new stadt_t(world()->get_public_player(), site, 0);
		world()->add_city(city);
		ASSERT_TRUE(city->get_has_townhall());
		city->change_size(600, true);
		EXPECT_EQ(city->get_citizens(), 600);
		EXPECT_GT(city->get_buildings().get_count(), 10u);
		// The construction pits give way to the houses.
		const uint32 built = world()->get_ticks();
		for(int i = 0; i < 400 && world()->get_ticks() - built < 6000; i++) {
			step_frames(1);
		}
		world()->set_pause(true);
		destroy_all_win(false);
		ticker::clear_ticker();
		look_at(city->get_pos());
		const std::string picture = screenshot("game_grown_town.bmp");
		ASSERT_FALSE(picture.empty());
		EXPECT_EQ(fb_checksum(), 0xEBBC6205u) << std::hex << fb_checksum();
	});
}


// The people of a town founded in the running game set out: passengers and
// mail are generated as the game runs, and where they wanted to go shows on
// the town's destination map even without a stop to start from.
TEST_F(CityGame, AFoundedTownSendsOutPassengersAndMail)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		setkelrand(3, 0xFFFFFFFFu);
		const koord site = dry_site_near_centre();
		ASSERT_NE(site, koord::invalid);
		stadt_t *city = new stadt_t(world()->get_public_player(), site, 0);
		world()->add_city(city);
		city->change_size(300, true);
		city->set_citygrowth_enabled(false);
		ASSERT_GT(city->get_buildings().get_count(), 1u);
		auto generated = [&] {
			return city->get_current_month_value(stadt_t::HIST_PAS_GENERATED)
				+ city->get_current_month_value(stadt_t::HIST_MAIL_GENERATED);
		};
		const uint32 month = world()->get_current_month();
		const sint64 before = generated();
		for(int i = 0; i < 3000 && generated() == before; i++) {
			step_frames(1);
		}
		ASSERT_EQ(world()->get_current_month(), month);
		EXPECT_GT(generated(), before);
		// Nobody could travel: nothing counts as transported or walked.
		EXPECT_EQ(city->get_current_month_value(stadt_t::HIST_PAS_TRANSPORTED), 0);
		EXPECT_EQ(city->get_current_month_value(stadt_t::HIST_PAS_WALKED), 0);
		EXPECT_GT(city->get_pax_destinations_new().get_data_count(), 0u);
		EXPECT_GT(city->get_pax_destinations_new_change(), 0u);
	});
}
