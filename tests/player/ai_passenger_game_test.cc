// Passenger AIs playing a generated map of the demo pakset: they link
// towns by bus and earn money, the same way in every run with the same
// seed, and go on alike after a save and a load.

#include "player/ai_passenger.h"

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "kelcity.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kelmesg.h"
#include "kelversion.h"
#include "kelworld.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "gui/ai_option.h"
#include "gui/components/gui_numberinput.h"
#include "gui/components/gui_convoiinfo.h"
#include "gui/gui_theme.h"
#include "gui/halt_list_frame.h"
#include "gui/ki_kontroll.h"
#include "gui/kelwin.h"
#include "gui/money_frame.h"
#include "gui/schedule_list.h"
#include "ifc/window_services.h"
#include "keltool.h"
#include "player/finance.h"
#include "support/ai_game_run.h"
#include "support/game_harness.h"
#include "utils/kelrandom.h"
#include "vehicle/vehicle.h"

namespace {

const uint8 AI_SLOTS[2] = { 2, 3 };

class PassengerAiGame : public game_harness_t
{
protected:
	options_t map(sint16 size, sint32 towns)
	{
		options_t o;
		o.map_size = size;
		o.cities = towns;
		o.seed = 4711;
		return o;
	}

	// Passenger AIs in slots 2 and 3 that build quickly.
	void add_passenger_ais()
	{
		karte_t *w = world();
		w->get_settings().set_use_timeline(0);
		for(uint8 nr : AI_SLOTS) {
			ASSERT_EQ(w->init_new_player(nr, 3), nullptr);
			ai_passenger_t *ai = dynamic_cast<ai_passenger_t *>(w->get_player(nr));
			ASSERT_NE(ai, nullptr);
			ai->set_construction_speed(25);
			w->get_settings().set_player_active(nr, ai->set_active(true));
		}
	}

	// One passenger AI in slot 3 that builds quickly, with the kinds of
	// transport given.
	ai_passenger_t *one_passenger_ai(bool road, bool ship, bool air)
	{
		karte_t *w = world();
		w->get_settings().set_use_timeline(0);
		EXPECT_EQ(w->init_new_player(3, 3), nullptr);
		ai_passenger_t *ai = dynamic_cast<ai_passenger_t *>(w->get_player(3));
		if(ai == nullptr) {
			ADD_FAILURE() << "no passenger AI";
			return nullptr;
		}
		ai->set_construction_speed(25);
		ai->set_road_transport(road);
		ai->set_ship_transport(ship);
		ai->set_air_transport(air);
		w->get_settings().set_player_active(3, ai->set_active(true));
		return ai;
	}

	void run_month(const std::function<void()> &each_step = nullptr) { run_game_month(world(), each_step); }

	// What two runs must agree on at a month end: companies and balances,
	// lines, convoys with position and state, stops and the generator.
	std::string digest() const
	{
		return ai_game_digest(world(), true);
	}

	// The month-end digests of `months` months.
	std::vector<std::string> run_months(int months)
	{
		std::vector<std::string> out;
		for(int m = 0; m < months; m++) {
			run_month();
			out.push_back(digest());
		}
		return out;
	}
};

} // namespace


// Two years on a 128 x 128 map with five towns: both AIs run a bus line
// of their own stops, their buses drive and earn, and neither goes
// bankrupt.
TEST_F(PassengerAiGame, TwoYearsOfBusLinesOnAGeneratedMap)
{
	in_own_process([&] {
		ASSERT_TRUE(start(map(128, 5)));
		ASSERT_GE(world()->get_cities().get_count(), 2u);
		add_passenger_ais();
		for(uint8 nr : AI_SLOTS) {
			ASSERT_TRUE(world()->get_player(nr)->is_active());
		}

		// how long each convoy has been without a route, in steps
		std::vector<uint32> no_route(65536, 0);
		uint32 worst_no_route = 0;
		const uint32 steps_per_month = (uint32)(world()->ticks_per_world_month() / 200);
		auto watch = [&] {
			for(convoihandle_t cnv : world()->convoys()) {
				uint32 &n = no_route[cnv.get_id()];
				n = cnv->get_state() == convoi_t::NO_ROUTE ? n + 1 : 0;
				worst_no_route = std::max(worst_no_route, n);
			}
		};
		sint64 revenue[2] = { 0, 0 };
		// whether the line check gave a busy line of an AI a further convoy:
		// every line starts with one
		bool line_grew = false;
		for(int month = 1; month <= 24; month++) {
			run_month(watch);
			for(uint8 nr : AI_SLOTS) {
				for(linehandle_t line : world()->get_player(nr)->get_line_list().get_line_list()) {
					line_grew |= line->get_linetype() != kelline_t::shipline && line->count_convoys() >= 2;
				}
			}
			for(int a = 0; a < 2; a++) {
				player_t *p = world()->get_player(AI_SLOTS[a]);
				ASSERT_NE(p, nullptr) << "company " << (int)AI_SLOTS[a] << " was removed in month " << month;
				// last month's revenue, booked when the month closed
				revenue[a] += p->get_finance()->get_history_veh_month(TT_ALL, 1, ACCT_REVENUE);
				if(month == 6) {
					EXPECT_GT(revenue[a], 0) << "company " << (int)AI_SLOTS[a] << " earned nothing in six months";
				}
			}
		}
		EXPECT_LT(worst_no_route, steps_per_month) << "a convoy went without a route for a month";
		EXPECT_TRUE(line_grew) << "no line got a second convoy";

		for(uint8 nr : AI_SLOTS) {
			player_t *p = world()->get_player(nr);
			ASSERT_NE(p, nullptr);
			bool bus_line = false;
			for(linehandle_t line : p->get_line_list().get_line_list()) {
				const schedule_t *s = line->get_schedule();
				uint32 own = 0;
				for(uint8 e = 0; e < s->get_count(); e++) {
					const halthandle_t h = haltestelle_t::get_halt(s->entries[e].pos, p);
					own += h.is_bound() && h->get_owner() == p ? 1 : 0;
				}
				bus_line |= line->get_linetype() == kelline_t::truckline && own >= 2;
			}
			EXPECT_TRUE(bus_line) << "company " << (int)nr;

			uint32 driving = 0;
			for(convoihandle_t cnv : world()->convoys()) {
				if(cnv->get_owner() == p && cnv->get_state() != convoi_t::INITIAL && cnv->get_total_distance_traveled() > 0) {
					driving++;
				}
			}
			EXPECT_GT(driving, 0u) << "company " << (int)nr;

			bool news = false;
			for(const message_t::node *n : world()->get_message()->get_list()) {
				news |= n->type == message_t::news_company && n->color == (message_t::PLAYER_FLAG | nr);
			}
			EXPECT_TRUE(news) << "company " << (int)nr;
		}
	});
}


// The same seed gives the same game at every month end; a game saved and
// loaded gives the companies back as they were saved, and they go on.
TEST_F(PassengerAiGame, RunsAgreeAndALoadedGameGoesOn)
{
	in_own_process([&] {
		const int months = 4;
		ASSERT_TRUE(start(map(64, 3)));
		add_passenger_ais();
		const std::vector<std::string> a = run_months(months);
		stop();

		ASSERT_TRUE(start(map(64, 3)));
		add_passenger_ais();
		const std::vector<std::string> b = run_months(months);
		for(int m = 0; m < months; m++) {
			ASSERT_EQ(a[m], b[m]) << "month " << m + 1;
		}

		// what each company is in the middle of, and what it owns
		auto company_state = [&](uint8 nr) {
			ai_passenger_t *ai = dynamic_cast<ai_passenger_t *>(world()->get_player(nr));
			if(ai == nullptr) {
				return std::string("none");
			}
			char buf[200];
			snprintf(buf, sizeof(buf), "%d %s %s %lld %u %d%d%d%d %lld %u %s %s", (int)ai->get_state(), ai->get_start_place().get_str(),
				ai->get_end_place().get_str(), (long long)(ai->get_next_construction_step() - world()->get_steps()),
				ai->get_construction_speed(), ai->get_road_transport(), ai->get_rail_transport(), ai->get_ship_transport(),
				ai->get_air_transport(), (long long)ai->get_finance()->get_account_balance(),
				ai->get_line_list().get_count(), ai->get_start_city() ? ai->get_start_city()->get_name() : "-",
				ai->get_end_city() ? ai->get_end_city()->get_name() : "-");
			return std::string(buf);
		};
		std::vector<std::string> before;
		for(uint8 nr : AI_SLOTS) {
			before.push_back(company_state(nr));
		}
		ASSERT_EQ(chdir(user_dir().c_str()), 0);
		ASSERT_TRUE(world()->save("save/ai.sve", loadsave_t::save_mode, KEL_SAVEGAME_VER_STR, true));
		ASSERT_TRUE(world()->load("save/ai.sve"));
		for(int i = 0; i < 2; i++) {
			EXPECT_EQ(company_state(AI_SLOTS[i]), before[i]);
			EXPECT_TRUE(world()->get_player(AI_SLOTS[i])->is_active());
		}
		const uint32 stops = haltestelle_t::get_alle_haltestellen().get_count();
		run_months(months);
		for(uint8 nr : AI_SLOTS) {
			EXPECT_NE(dynamic_cast<ai_passenger_t *>(world()->get_player(nr)), nullptr);
		}
		EXPECT_GE(haltestelle_t::get_alle_haltestellen().get_count(), stops);
	});
}


// Worlds the AI finds nothing to do in run through.
TEST_F(PassengerAiGame, BareWorldsRunThrough)
{
	const struct {
		sint16 size;
		sint32 towns;
	} cases[] = { { 64, 0 }, { 64, 1 }, { 16, 0 } };
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.size << " x " << c.size << " with " << c.towns << " towns");
		in_own_process([&] {
			ASSERT_TRUE(start(map(c.size, c.towns)));
			add_passenger_ais();
			run_months(2);
			for(uint8 nr : AI_SLOTS) {
				EXPECT_NE(world()->get_player(nr), nullptr);
			}
		});
	}
}


// The player makes a passenger AI from the company list, sets it to build
// at its fastest in its options, and after six months its bus line earns,
// shows in its line window with its stops and bus, and a save and a load
// keep the company a passenger AI that goes on building.
TEST_F(PassengerAiGame, APassengerAiFromTheCompanyListEarnsWithABusLine)
{
	in_own_process([&] {
		ASSERT_TRUE(start(map(128, 5)));
		world()->get_settings().set_use_timeline(0);
		ki_kontroll_t *list = open_company_list();
		ASSERT_NE(list, nullptr) << "no company list";
		list->kind_selector(2).set_selection(3);
		list->update_data();
		step_frames(1);
		ASSERT_TRUE(list->is_shown(&list->active_checkbox(2)));
		click_at(component_pos(list, list->active_checkbox(2)));
		step_frames(3);
		ai_passenger_t *ai = dynamic_cast<ai_passenger_t *>(world()->get_player(2));
		ASSERT_NE(ai, nullptr) << "no passenger AI in slot 2";
		EXPECT_TRUE(ai->is_active());
		EXPECT_TRUE(world()->get_settings().get_player_active(2));

		// its finances, and from there its options
		click_at(component_pos(list, list->name_button(2)));
		step_frames(3);
		auto *finances = dynamic_cast<money_frame_t *>(window((ptrdiff_t)wmagic_finances + 2));
		ASSERT_NE(finances, nullptr) << "no finances window";
		ASSERT_NE(finances->get_headquarter_button(), nullptr);
		click_at(component_pos(finances, *finances->get_headquarter_button()));
		step_frames(3);
		auto *options = dynamic_cast<ai_option_t *>(window((ptrdiff_t)wmagic_ai_options + 2));
		ASSERT_NE(options, nullptr) << "no AI options";
		// the speed's "less" arrow, pressed down to the lowest speed
		const gui_numberinput_t &speed = options->speed_input();
		const button_t &less = speed.get_arrow_less();
		const scr_coord at = win_get_pos(options);
		const scr_coord arrow((sint16)(at.x + speed.get_pos().x + less.get_pos().x + less.get_size().w / 2),
			(sint16)(at.y + gui_theme_t::gui_titlebar_height + speed.get_pos().y + less.get_pos().y + less.get_size().h / 2));
		for(int i = 0; i < 20 && ai->get_construction_speed() > 25; i++) {
			click_at(arrow);
			step_frames(2);
		}
		EXPECT_EQ(ai->get_construction_speed(), 25u);
		destroy_all_win(false);

		for(int m = 0; m < 6; m++) {
			run_month();
		}
		step_frames(2);
		sint64 revenue = 0;
		for(int m = 0; m < 7; m++) {
			revenue += ai->get_finance()->get_history_veh_month(TT_ALL, m, ACCT_REVENUE);
		}
		EXPECT_GT(revenue, 0) << "no revenue in six months";

		ASSERT_GT(ai->get_line_list().get_count(), 0u);
		const linehandle_t line = ai->get_line_list().get_line_list()[0];
		window_services().open_line_window(ai, line);
		step_frames(3);
		auto *lines = dynamic_cast<schedule_list_gui_t *>(window((ptrdiff_t)wmagic_line_management + 2));
		ASSERT_NE(lines, nullptr);
		EXPECT_GE(lines->get_stop_rows().get_count(), 2u);
		EXPECT_GE(lines->get_convoy_rows().get_count(), 1u);
		destroy_all_win(false);

		// a bus of the line on the map
		ASSERT_GT(line->count_convoys(), 0u);
		const convoihandle_t bus = line->get_convoy(0);
		EXPECT_NE(bus->get_state(), convoi_t::INITIAL);
		look_at(bus->front()->get_pos().get_2d());
		if(getenv("KEL_KEEP_SCREENSHOT")) {
			fprintf(stderr, "screenshot: %s\n", screenshot("ai_bus_line").c_str());
		}

		ASSERT_EQ(chdir(user_dir().c_str()), 0);
		ASSERT_TRUE(world()->save("save/ai_game.sve", loadsave_t::save_mode, KEL_SAVEGAME_VER_STR, true));
		const uint32 stops_before = (uint32)haltestelle_t::get_alle_haltestellen().get_count();
		ASSERT_TRUE(world()->load("save/ai_game.sve"));
		ai = dynamic_cast<ai_passenger_t *>(world()->get_player(2));
		ASSERT_NE(ai, nullptr) << "the company is no passenger AI after loading";
		EXPECT_TRUE(ai->is_active());
		EXPECT_EQ(ai->get_construction_speed(), 25u);
		for(int m = 0; m < 3; m++) {
			run_month();
		}
		EXPECT_GE(haltestelle_t::get_alle_haltestellen().get_count(), stops_before);
		EXPECT_NE(world()->get_player(2), nullptr);
	});
}


// A passenger AI without road transport on a generated map with towns on
// the shore: within two years it opens a ferry of one ship between two
// docks, fed by buses from the hubs, and the ship earns; the same seed
// gives the same game, and a game saved in the middle loads and goes on.
TEST_F(PassengerAiGame, WithoutRoadTransportAFerryLinksTwoTowns)
{
	in_own_process([&] {
		auto ferry_line = [&]() -> linehandle_t {
			vector_tpl<linehandle_t> ships;
			world()->get_player(3)->get_line_list().get_lines(kelline_t::shipline, &ships);
			return ships.empty() ? linehandle_t() : ships[0];
		};
		ASSERT_TRUE(start(map(128, 8)));
		ASSERT_NE(one_passenger_ai(false, true, false), nullptr);
		std::vector<std::string> first;
		int month = 0;
		for(; month < 24 && !ferry_line().is_bound(); month++) {
			run_month();
			first.push_back(digest());
		}
		const linehandle_t line = ferry_line();
		ASSERT_TRUE(line.is_bound()) << "no ferry in two years";
		ASSERT_EQ(line->count_convoys(), 1u);
		const schedule_t *plan = line->get_schedule();
		ASSERT_EQ(plan->get_count(), 2);
		EXPECT_EQ(plan->entries[0].minimum_loading, 0);
		EXPECT_EQ(plan->entries[1].minimum_loading, 90);
		player_t *ai = world()->get_player(3);
		uint32 docks = 0;
		for(halthandle_t h : haltestelle_t::get_alle_haltestellen()) {
			if(h->get_owner() == ai && (h->get_station_type() & haltestelle_t::dock)) {
				docks++;
				EXPECT_NE(std::string(h->get_name()).find("Dock"), std::string::npos) << h->get_name();
			}
		}
		EXPECT_EQ(docks, 2u);
		// the company's line window lists the ship line with its two docks
		// and its ship
		window_services().open_line_window(ai, line);
		step_frames(3);
		auto *lines = dynamic_cast<schedule_list_gui_t *>(window((ptrdiff_t)wmagic_line_management + 3));
		ASSERT_NE(lines, nullptr) << "no line window";
		ASSERT_EQ(lines->get_stop_rows().get_count(), 2u);
		for(const halt_list_stats_t *row : lines->get_stop_rows()) {
			ASSERT_TRUE(row->get_stop().is_bound());
			EXPECT_EQ(row->get_stop()->get_owner(), ai);
			EXPECT_NE(std::string(row->get_stop()->get_name()).find("Dock"), std::string::npos) << row->get_stop()->get_name();
		}
		ASSERT_EQ(lines->get_convoy_rows().get_count(), 1u);
		EXPECT_EQ(lines->get_convoy_rows()[0]->get_convoy(), line->get_convoy(0));
		destroy_all_win(false);
		// for a person to look at: the ship and its first dock
		look_at(plan->entries[0].pos.get_2d());
		step_frames(10);
		EXPECT_FALSE(screenshot("ai_ferry").empty());
		vector_tpl<linehandle_t> buses;
		ai->get_line_list().get_lines(kelline_t::truckline, &buses);
		EXPECT_FALSE(buses.empty()) << "feeder and city bus lines";

		// a save now, loaded, goes on
		ASSERT_EQ(chdir(user_dir().c_str()), 0);
		ASSERT_TRUE(world()->save("save/ferry.sve", loadsave_t::save_mode, KEL_SAVEGAME_VER_STR, true));
		ASSERT_TRUE(world()->load("save/ferry.sve"));
		ASSERT_TRUE(ferry_line().is_bound());
		sint64 revenue = 0;
		for(int m = 0; m < 12 && revenue <= 0; m++) {
			run_month();
			const linehandle_t l = ferry_line();
			ASSERT_TRUE(l.is_bound());
			revenue += l->get_finance_history(1, kelline_t::LINE_REVENUE);
		}
		EXPECT_GT(revenue, 0) << "the ferry earned nothing in a year";
		stop();

		// the same seed, the same game up to the ferry
		ASSERT_TRUE(start(map(128, 8)));
		ASSERT_NE(one_passenger_ai(false, true, false), nullptr);
		for(size_t m = 0; m < first.size(); m++) {
			run_month();
			ASSERT_EQ(digest(), first[m]) << "month " << m + 1;
		}
	});
}


// Without road and ship transport a passenger AI on a generated map links
// two towns by air: its aircraft take off and the line earns.
TEST_F(PassengerAiGame, WithoutRoadsAndShipsAnAirLineLinksTwoTowns)
{
	in_own_process([&] {
		ASSERT_TRUE(start(map(128, 8)));
		ai_passenger_t *ai = one_passenger_ai(false, false, true);
		ASSERT_NE(ai, nullptr);
		auto air_line = [&]() -> linehandle_t {
			vector_tpl<linehandle_t> lines;
			ai->get_line_list().get_lines(kelline_t::airline, &lines);
			return lines.empty() ? linehandle_t() : lines[0];
		};
		for(int m = 0; m < 24 && !air_line().is_bound(); m++) {
			run_month();
		}
		ASSERT_TRUE(air_line().is_bound()) << "no air line in two years";
		bool airborne = false;
		sint64 revenue = 0;
		for(int m = 0; m < 12 && (revenue <= 0 || !airborne); m++) {
			run_month([&] {
				const linehandle_t l = air_line();
				for(uint32 c = 0; l.is_bound() && c < l->count_convoys(); c++) {
					airborne |= l->get_convoy(c)->front()->is_flying();
				}
			});
			const linehandle_t l = air_line();
			ASSERT_TRUE(l.is_bound());
			revenue += l->get_finance_history(1, kelline_t::LINE_REVENUE);
		}
		EXPECT_TRUE(airborne) << "no aircraft took off";
		// for a person to look at: the first airport
		look_at(air_line()->get_schedule()->entries[0].pos.get_2d());
		step_frames(10);
		EXPECT_FALSE(screenshot("ai_airport").empty());
		EXPECT_GT(revenue, 0) << "the air line earned nothing in a year";
		EXPECT_GT(ai->get_finance()->get_history_veh_month(TT_AIR, 1, ACCT_REVENUE) +
			ai->get_finance()->get_history_veh_month(TT_AIR, 2, ACCT_REVENUE), 0) << "the finances show the air revenue";
	});
}
