// A scenario that handles a company's bus through convoy_x in the running
// program: it finds the bus in the world's convoy list, renames it and
// withdraws it, and its information window lists the convoys it sees.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dataobj/dynamic_string.h"
#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "gui/banner.h"
#include "gui/kelwin.h"
#include "gui/scenario_frame.h"
#include "gui/scenario_info.h"
#include "kelconvoi.h"
#include "kelworld.h"
#include "support/scenario_game_harness.h"
#include "support/grass_band.h"
#include "support/harness_bus_line.h"

namespace {

const char *const CONVOY_SCENARIO =
	"function get_map_file() { return \"<attach>\" }\n"
	"function get_api_version() { return \"*\" }\n"
	"function get_short_description(pl) { return \"Convoys\" }\n"
	"done <- false\n"
	"function get_info_text(pl)\n"
	"{\n"
	"	local s = \"Convoys:\"\n"
	"	foreach(c in world.get_convoy_list()) {\n"
	"		s += \" \" + c.get_name() + \"/\" + c.get_line().get_schedule().entries.len()\n"
	"	}\n"
	"	return s\n"
	"}\n"
	"function is_scenario_completed(pl)\n"
	"{\n"
	"	if(!done && world.get_convoy_list().get_count() > 0) {\n"
	"		local c = world.get_convoy_list()[0]\n"
	"		c.set_name(\"Express\")\n"
	"		c.toggle_withdraw(c.get_owner())\n"
	"		done = true\n"
	"	}\n"
	"	return 0\n"
	"}\n";

class ScenarioConvoyGameTest : public scenario_game_harness_t
{
protected:
	static constexpr int LENGTH = 12;

	std::string info_text()
	{
		world()->get_scenario()->open_info_win();
		step_frames(2);
		scenario_info_t *info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		if(!info) {
			ADD_FAILURE() << "no information window";
			return "";
		}
		std::string all;
		for(const gui_flowtext_t::node_t &n : info->get_view(0).get_nodes()) {
			if(n.kind == gui_flowtext_t::node_t::word || n.kind == gui_flowtext_t::node_t::glued_word) {
				all += n.text.c_str();
				all += ' ';
			}
		}
		return all;
	}
};

} // namespace

TEST_F(ScenarioConvoyGameTest, TheScenarioRenamesAndWithdrawsTheBus)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		const koord west = find_grass_band(world(), LENGTH, 1);
		ASSERT_NE(west, koord::invalid);
		const convoihandle_t bus = build_harness_bus_line(world(), west, LENGTH, world()->get_player(0));
		ASSERT_TRUE(bus.is_bound());
		install_scenario("convoys", CONVOY_SCENARIO);
		scenario_t *scen = start_from_banner("convoys");
		ASSERT_NE(scen, nullptr);
		for(int frame = 0; frame < 400 && !bus->get_withdraw(); frame++) {
			step_frames(1);
		}
		ASSERT_EQ(scen->get_error_text(), nullptr) << scen->get_error_text();
		ASSERT_TRUE(bus.is_bound());
		EXPECT_TRUE(bus->get_withdraw());
		EXPECT_STREQ(bus->get_internal_name(), "Express");
		// An answer stays fresh for a while: the window opened anew after
		// the cache was emptied shows what the script sees now.
		destroy_win(wmagic_scenario_info);
		dynamic_string::clear_cache();
		const std::string text = info_text();
		EXPECT_NE(text.find("Convoys: Express/2"), std::string::npos) << text;
	});
}
