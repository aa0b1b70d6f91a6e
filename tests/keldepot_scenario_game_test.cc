// A scenario in the running game that keeps a bus in its depot: the player
// presses "Start" in the depot window, the scenario's script refuses, its
// message appears and the bus stays; allowed, the same button starts it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/scenario.h"
#include "dataobj/schedule.h"
#include "gui/depot_frame.h"
#include "gui/kelwin.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "script/script.h"
#include "support/game_harness.h"
#include "support/grass_band.h"

namespace {

// Lays an eight-square road with a depot on its west end, buys a bus through the depot command and
// gives it a stop at the east end, so that the script decides whether it leaves. The scenario is
// written to disk as a script and loaded from there. The start button is then pressed in two
// successive depot windows, before and after the script's function is replaced, and the depot's
// convoy count and the convoy's state show what happened.
class DepotScenarioGame : public game_harness_t
{
protected:
	grund_t *ground(koord k) const { return world()->lookup(surface(k)); }
};

// A text returned by is_convoy_allowed is the refusal and also the message searched for below;
// null, set later, lets the convoy go.
const char *const KEEPING_SCENARIO = R"(
function get_map_file() { return "<attach>" }
function get_api_version() { return "*" }
function get_short_description(pl) { return "Buses stay home" }
function is_scenario_completed(pl) { return 0 }
function is_convoy_allowed(pl, convoy, depot) { return "Buses stay in the depot today" }
)";

TEST_F(DepotScenarioGame, ARefusedStartShowsTheScenariosMessageAndTheBusStays)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		const int length = 8;
		const koord west = find_grass_band(world(), length, 0);
		ASSERT_NE(west, koord::invalid);
		auto at = [&](int dx) { return koord((sint16)(west.x + dx), west.y); };
		player_t *company = world()->get_player(0);
		for(int x = 0; x < length; x++) {
			strasse_t *s = new strasse_t();
			s->set_desc(way_builder_t::get_desc("country_road"));
			// Square 0 joins only east, square 7 only west and the squares between join both ways,
			// which makes one unbroken road.
			ground(at(x))->neuen_weg_bauen(s, (ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < length ? ribi_t::east : 0)),
				company);
		}
		depot_t *depot = dynamic_cast<depot_t *>(hausbauer_t::build_station_extension_depot(company,
			ground(at(0))->get_pos(), 1, hausbauer_t::get_desc("RoadDepot"), nullptr));
		ASSERT_NE(depot, nullptr);
		depot->call_depot_tool('a', convoihandle_t(), "Bus");
		ASSERT_EQ(depot->convoi_count(), 1u);
		const convoihandle_t cnv = depot->get_convoi(0);
		schedule_t *plan = new truck_schedule_t();
		ASSERT_TRUE(plan->append(ground(at(length - 1))));
		plan->finish_editing();
		ASSERT_TRUE(cnv->set_schedule(plan));

		const std::string folder = user_dir() + "own_scenarios/";
		std::filesystem::create_directories(folder + "keep");
		// The unnamed stream closes at the end of this statement, so the script is complete on
		// disk before init reads it.
		std::ofstream(folder + "keep/scenario.nut") << KEEPING_SCENARIO;
		scenario_t *scen = new scenario_t(world());
		const char *err = scen->init(folder.c_str(), "keep", world());
		if(err) {
			delete scen;
			FAIL() << err << "\n" << log_text();
		}
		destroy_all_win(false);
		depot->show_info();
		step_frames(2);
		depot_frame_t *frame = dynamic_cast<depot_frame_t *>(window((ptrdiff_t)depot));
		ASSERT_NE(frame, nullptr);
		frame->set_selected_convoy_index(0);
		click_at(component_pos(frame, frame->get_start_button()));
		step_frames(3);

		bool shown = false;
		// The refusal may stand inside a longer text, so each message is searched rather than
		// compared.
		for(const std::string &text : message_texts()) {
			shown = shown || text.find("Buses stay in the depot today") != std::string::npos;
		}
		EXPECT_TRUE(shown) << "the scenario's message is shown";
		EXPECT_EQ(depot->convoi_count(), 1u);
		EXPECT_EQ(cnv->get_state(), convoi_t::INITIAL);
		EXPECT_FALSE(screenshot("game_depot_start_refused.bmp").empty());

		// Once the scenario lets it go, the same button starts the bus.
		ASSERT_EQ(scen->get_script()->eval_string("is_convoy_allowed = function(pl, convoy, depot) { return null }"), nullptr);
		destroy_all_win(false);
		depot->show_info();
		step_frames(2);
		// The first window was closed by destroy_all_win and its pointer is stale, so the new
		// window is looked up under the depot's address and the convoy is selected again.
		frame = dynamic_cast<depot_frame_t *>(window((ptrdiff_t)depot));
		ASSERT_NE(frame, nullptr);
		frame->set_selected_convoy_index(0);
		click_at(component_pos(frame, frame->get_start_button()));
		step_frames(3);
		EXPECT_EQ(depot->convoi_count(), 0u);
		EXPECT_NE(cnv->get_state(), convoi_t::INITIAL);
	});
}

} // namespace
