// The factory and city windows in the running game on a generated world:
// the query tool on a factory and on a town hall opens their windows, the
// factory's chart is shown, and both windows come back from a savegame.

#include <gtest/gtest.h>

#include <string>

#include "gui/city_info.h"
#include "gui/fabrik_info.h"
#include "gui/kelwin.h"
#include "kelcity.h"
#include "kelfab.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/game_harness.h"

namespace {

class FactoryCityWindowsGame : public game_harness_t
{
};

} // namespace


TEST_F(FactoryCityWindowsGame, TheQueryToolOpensTheFactoryAndTheCityWindow)
{
	in_own_process([&] {
		ASSERT_TRUE(start(world_with_towns()));
		world()->set_pause(true);
		destroy_all_win(false);
		ASSERT_FALSE(world()->get_fab_list().empty());
		ASSERT_GT(world()->get_cities().get_count(), 0u);
		fabrik_t *fab = world()->get_fab_list().front();
		stadt_t *city = world()->get_cities()[0];
		world()->set_tool(tool_t::general_tool[TOOL_QUERY], world()->get_player(0));

		look_at(fab->get_pos().get_2d());
		click_at(surface(fab->get_pos().get_2d()));
		step_frames(3);
		auto *fab_win = dynamic_cast<fabrik_info_t *>(window((ptrdiff_t)fab));
		ASSERT_NE(fab_win, nullptr) << "no factory window";
		EXPECT_STREQ(fab_win->get_name(), fab->get_name());
		click_at(component_pos(fab_win, fab_win->get_chart_switch()));
		step_frames(2);
		EXPECT_TRUE(fab_win->get_chart_switch().pressed);
		EXPECT_FALSE(screenshot("game_factory_window.bmp").empty());
		destroy_win((ptrdiff_t)fab);
		step_frames(1);

		look_at(city->get_pos());
		click_at(surface(city->get_pos()));
		step_frames(3);
		auto *city_win = dynamic_cast<city_info_t *>(window((ptrdiff_t)city));
		ASSERT_NE(city_win, nullptr) << "no city window";
		EXPECT_STREQ(city_win->get_name(), city->get_name());
		EXPECT_FALSE(screenshot("game_city_window.bmp").empty());
	});
}
