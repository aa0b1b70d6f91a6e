// A scenario that, at its start, sets up a bus line with its commands alone:
// the public service's two bus stops on a town's road, and for the first
// company a depot at the end of a short road of its own, a line with a
// schedule over both stops, and a bus bought in the depot, put on the line
// and started. Chosen from the start
// banner on a generated map with two towns, the bus leaves within a month,
// the line management window lists the line's stops and its bus, and the
// stops have carried passengers.

#include <gtest/gtest.h>

#include <string>

#include "dataobj/scenario.h"
#include "dataobj/schedule.h"
#include "gui/components/gui_convoiinfo.h"
#include "gui/halt_info.h"
#include "gui/halt_list_frame.h"
#include "gui/kelwin.h"
#include "gui/schedule_list.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "script/script.h"
#include "support/scenario_game_harness.h"
#include "support/script_eval.h"

namespace {

const char *const BUS_LINE_HEAD = R"(
function get_map_file() { return "<attach>" }
function get_api_version() { return "*" }
function get_short_description(pl) { return "Town bus" }
done <- false
)";

const char *const BUS_LINE_TAIL = R"(
function is_scenario_completed(pl)
{
	if(!done) {
		done = true
		setup_guarded()
	}
	return 0
}
)";

class ScenarioBusLineGameTest : public scenario_game_harness_t
{
};

} // namespace

TEST_F(ScenarioBusLineGameTest, TheScenariosBusLineCarriesPassengers)
{
	in_own_process([&] {
		options_t o;
		o.map_size = 64;
		o.cities = 2;
		o.seed = 7;
		ASSERT_TRUE(start(o));
		install_scenario("townbus", (std::string(BUS_LINE_HEAD) + town_bus_line_script() + BUS_LINE_TAIL).c_str());
		scenario_t *scen = start_from_banner("townbus");
		ASSERT_NE(scen, nullptr);
		wait_for_script(scen, "report.len() > 0 || failure != null ? 1 : 0", 3000);
		ASSERT_EQ(scen->get_error_text(), nullptr) << scen->get_error_text();
		ASSERT_EQ(script_int(scen->get_script(), "report.len() > 0 && failure == null ? 1 : 0"), 1)
			<< scen->get_script()->eval_string("throw failure");

		player_t *company = world()->get_player(0);
		const std::string report = scen->get_script()->eval_string("throw report");
		ASSERT_EQ(company->get_line_list().get_line_list().get_count(), 1u) << report;
		const linehandle_t line = company->get_line_list().get_line_list()[0];
		ASSERT_EQ(line->count_convoys(), 1u);
		const convoihandle_t bus = line->get_convoy(0);
		ASSERT_EQ(line->get_schedule()->get_count(), 2u);

		// A month of the game, as the main loop runs it.
		const uint32 month = world()->get_current_month();
		for(int frame = 0; frame < 40000 && world()->get_current_month() == month; frame++) {
			step_frames(1);
		}
		ASSERT_NE(world()->get_current_month(), month);
		ASSERT_TRUE(bus.is_bound());
		EXPECT_NE(bus->get_state(), convoi_t::INITIAL) << "the bus has left the depot";
		EXPECT_EQ(bus->get_line(), line);

		// The line management window lists the line's two stops and its bus.
		destroy_all_win(false);
		schedule_list_gui_t *lines = new schedule_list_gui_t(company);
		create_win(40, 40, lines, wt_info, (ptrdiff_t)wmagic_line_management + company->get_player_nr());
		lines->show_lineinfo(line);
		step_frames(3);
		ASSERT_EQ(lines->get_line(), line);
		ASSERT_EQ(lines->get_stop_rows().get_count(), 2u);
		EXPECT_EQ(lines->get_convoy_rows().get_count(), 1u);
		if(!lines->get_convoy_rows().empty()) {
			EXPECT_EQ(lines->get_convoy_rows()[0]->get_convoy(), bus);
		}
		EXPECT_FALSE(screenshot("game_scenario_bus_line.bmp").empty());

		// Passengers rode from the stops: the month that ended is in their
		// statistics.
		sint64 departed = 0;
		const halthandle_t first = lines->get_stop_rows()[0]->get_stop();
		for(const halt_list_stats_t *row : lines->get_stop_rows()) {
			const halthandle_t stop = row->get_stop();
			ASSERT_TRUE(stop.is_bound());
			departed += stop->get_finance_history(1, haltestelle_t::HALT_DEPARTED);
		}
		std::string stats;
		for(const halt_list_stats_t *row : lines->get_stop_rows()) {
			const halthandle_t stop = row->get_stop();
			for(int m = 0; m < 2; m++) {
				for(int c = 0; c < 7; c++) {
					stats += std::to_string(stop->get_finance_history((uint8)m, (uint8)c)) + " ";
				}
				stats += "| ";
			}
			stats += "\n";
		}
		EXPECT_GT(departed, 0) << "passengers left the stops\n" << stats << report << " line goods categories " << (int)line->get_goods_catg_index().get_count() << " bus goods categories " << (int)bus->get_goods_catg_index().get_count() << " bus at " << bus->get_pos().get_str() << " state " << (int)bus->get_state();
		destroy_all_win(false);
		create_win(40, 40, new halt_info_t(first), wt_info, (ptrdiff_t)wmagic_stop_info + first.get_id());
		step_frames(3);
		EXPECT_FALSE(screenshot("game_scenario_bus_stop.bmp").empty());
	});
}
