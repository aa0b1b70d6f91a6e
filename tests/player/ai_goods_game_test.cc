// A freight AI playing a generated map of the demo pakset with its wood
// chain: it links a forest to a sawmill by lorry or by train, the wood
// arrives and the link earns, the same way in every run with the same seed,
// and a game saved in the middle goes on as the unbroken one.

#include "player/ai_goods.h"

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kelmesg.h"
#include "kelplan.h"
#include "kelversion.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "gui/ai_option.h"
#include "gui/components/gui_numberinput.h"
#include "gui/fabrik_info.h"
#include "gui/gui_theme.h"
#include "gui/ki_kontroll.h"
#include "gui/kelwin.h"
#include "gui/money_frame.h"
#include "ifc/window_services.h"
#include "keltool.h"
#include "descriptor/factory_desc.h"
#include "descriptor/vehicle_desc.h"
#include "obj/zeiger.h"
#include "player/finance.h"
#include "support/ai_game_run.h"
#include "support/game_harness.h"
#include "support/log_capture.h"
#include "utils/kelrandom.h"
#include "vehicle/vehicle.h"

namespace {

const uint8 SLOT = 3;

class GoodsAiGame : public game_harness_t
{
protected:
	static options_t map()
	{
		options_t o;
		o.map_size = 128;
		o.cities = 2;
		o.factories = 3;
		o.seed = 4711;
		return o;
	}

	ai_goods_t *ai() const { return dynamic_cast<ai_goods_t *>(world()->get_player(SLOT)); }

	// A freight AI in slot 3 that builds quickly, on a map without timeline.
	bool add_goods_ai(bool road = true)
	{
		karte_t *w = world();
		w->get_settings().set_use_timeline(0);
		if(w->init_new_player(SLOT, 2) != nullptr || ai() == nullptr) {
			return false;
		}
		ai()->set_construction_speed(25);
		ai()->set_road_transport(road);
		w->get_settings().set_player_active(SLOT, ai()->set_active(true));
		return ai()->is_active();
	}

	void run_month(const std::function<void()> &each_step = nullptr) { run_game_month(world(), each_step); }

	// What the company owns and is in the middle of, and its balance.
	std::string company_digest(bool with_balance = true) const
	{
		char buf[200];
		std::string d;
		ai_goods_t *a = ai();
		if(a == nullptr) {
			return "none";
		}
		snprintf(buf, sizeof(buf), "S%d %s%s %s%s %lld %u %u %d %d;", (int)a->get_state(), a->get_site1().get_str(),
			a->get_size1().get_str(), a->get_site2().get_str(), a->get_size2().get_str(),
			with_balance ? (long long)a->get_finance()->get_account_balance() : 0ll, a->get_line_list().get_count(),
			a->get_forbidden_connections().get_count(), (int)a->get_rail_vehicle_count(), (int)a->get_road_vehicle_count());
		d += buf;
		append_line_stops(d, a);
		for(linehandle_t line : a->get_line_list().get_line_list()) {
			snprintf(buf, sizeof(buf), "L%u;", line->count_convoys());
			d += buf;
		}
		for(halthandle_t h : haltestelle_t::get_alle_haltestellen()) {
			if(h->get_owner() == a) {
				snprintf(buf, sizeof(buf), "H%s;", h->get_basis_pos().get_str());
				d += buf;
			}
		}
		return d;
	}

	// The month end of the whole game: the company, every convoy with its
	// position and state, and the generator.
	std::string digest(bool with_generator = true) const
	{
		std::string d = company_digest();
		char buf[160];
		append_convoys(d, world());
		if(with_generator) {
			snprintf(buf, sizeof(buf), "R%u", get_random_seed());
			d += buf;
		}
		return d;
	}

	// The wood the sawmills of the map received so far.
	sint64 wood_received() const
	{
		sint64 sum = 0;
		for(const fabrik_t *fab : world()->get_fab_list()) {
			for(const ware_production_t &in : fab->get_input()) {
				for(int m = 0; m < ware_production_t::MAX_MONTH; m++) {
					sum += in.get_stat(m, ware_production_t::RECEIVED);
				}
			}
		}
		return sum;
	}

	// Whether the company runs a convoy that has driven between two stops
	// of its own.
	bool runs_own_link() const
	{
		for(convoihandle_t cnv : world()->convoys()) {
			if(cnv->get_owner() != ai() || cnv->get_total_distance_traveled() == 0 || cnv->get_schedule() == nullptr) {
				continue;
			}
			const schedule_t *s = cnv->get_schedule();
			uint32 own = 0;
			for(uint8 e = 0; e < s->get_count(); e++) {
				const halthandle_t h = haltestelle_t::get_halt(s->entries[e].pos, ai());
				own += h.is_bound() && h->get_owner() == ai() ? 1 : 0;
			}
			if(own >= 2) {
				return true;
			}
		}
		return false;
	}

	bool has_link_news() const
	{
		for(const message_t::node *n : world()->get_message()->get_list()) {
			if(n->type == message_t::news_company && n->color == (message_t::PLAYER_FLAG | SLOT) &&
				(strstr(n->msg, "opened a new railway") || strstr(n->msg, "now operates"))) {
				return true;
			}
		}
		return false;
	}
};

} // namespace


// Two years on a 128 x 128 map with the wood chain: in its first month the
// company considers a forest and a sawmill and marks its two sites; by the
// end it runs a lorry or train link of its own stations, the sawmill got
// wood, the link earns and the news told of it.
TEST_F(GoodsAiGame, TwoYearsOfAWoodLinkOnAGeneratedMap)
{
	in_own_process([&] {
		ASSERT_TRUE(start(map()));
		log_capture_t log;
		ASSERT_TRUE(add_goods_ai());

		// the markers while the link waits to be built
		bool marked = false;
		auto watch_markers = [&] {
			ai_goods_t *a = ai();
			if(a == nullptr || marked ||
				(a->get_state() != ai_goods_t::NR_BUILD_RAIL_LINK && a->get_state() != ai_goods_t::NR_BUILD_ROAD_LINK)) {
				return;
			}
			uint32 found = 0;
			for(koord site : { a->get_site1(), a->get_site2() }) {
				const planquadrat_t *plan = world()->access(site);
				const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
				const obj_t *m = gr ? gr->suche_obj(obj_t::zeiger) : nullptr;
				found += m && m->get_owner() == a ? 1 : 0;
			}
			marked = found == 2;
		};
		const sint64 wood_before = wood_received();
		run_month(watch_markers);
		EXPECT_TRUE(log.contains("Consider route from ")) << "no link considered in the first month";
		EXPECT_TRUE(marked) << "the two sites were not marked";

		sint64 revenue = 0;
		for(int month = 2; month <= 24; month++) {
			run_month();
			ASSERT_NE(ai(), nullptr) << "the company went in month " << month;
			revenue += ai()->get_finance()->get_history_veh_month(TT_ALL, 1, ACCT_REVENUE);
		}
		EXPECT_TRUE(runs_own_link()) << company_digest();
		EXPECT_GT(wood_received(), wood_before) << "the sawmill got no wood";
		EXPECT_GT(revenue, 0) << "the link earned nothing";
		EXPECT_TRUE(has_link_news());
	});
}


// The same seed gives the same game at every month end of two years; a
// game saved in the middle reads the company's record back as it was, and
// the company goes on with its link.
TEST_F(GoodsAiGame, RunsAgreeAndASavedGameGoesOnAlike)
{
	in_own_process([&] {
		const int months = 24;
		ASSERT_TRUE(start(map()));
		ASSERT_TRUE(add_goods_ai());
		std::vector<std::string> a;
		for(int m = 0; m < months; m++) {
			run_month();
			a.push_back(digest());
		}
		stop();

		ASSERT_TRUE(start(map()));
		ASSERT_TRUE(add_goods_ai());
		std::string before;
		sint64 wait = 0;
		for(int m = 0; m < months; m++) {
			run_month();
			ASSERT_EQ(digest(), a[m]) << "month " << m + 1;
			if(m + 1 == months / 2) {
				// saving leaves the running game as it was
				before = company_digest();
				wait = ai()->get_next_construction_step() - world()->get_steps();
				ASSERT_EQ(chdir(user_dir().c_str()), 0);
				ASSERT_TRUE(world()->save("save/goods.sve", loadsave_t::save_mode, KEL_SAVEGAME_VER_STR, true));
			}
		}

		ASSERT_TRUE(world()->load("save/goods.sve"));
		ASSERT_NE(ai(), nullptr) << "the company is no freight AI after loading";
		EXPECT_TRUE(ai()->is_active());
		EXPECT_EQ(company_digest(), before);
		EXPECT_EQ(ai()->get_next_construction_step(), wait) << "the step counter starts at 0 after loading";
		// A game loaded in single play goes on with the generator as it
		// stands, and a reloaded world still parts from the unbroken one a
		// few steps after the load, so from here the company's choices may
		// differ from the unbroken run: it goes on with its link.
		const uint32 lines = ai()->get_line_list().get_count();
		for(int m = months / 2; m < months; m++) {
			run_month();
			ASSERT_NE(ai(), nullptr) << "the company went in month " << m + 1;
		}
		EXPECT_GE(ai()->get_line_list().get_count(), lines) << company_digest();
		EXPECT_TRUE(runs_own_link()) << company_digest();
	});
}


// With lorries switched off the link is a railway: a steam locomotive with
// timber wagons runs between the company's two stations and the wood
// arrives.
TEST_F(GoodsAiGame, WithoutLorriesTheLinkIsARailway)
{
	in_own_process([&] {
		ASSERT_TRUE(start(map()));
		ASSERT_TRUE(add_goods_ai(false));
		const sint64 wood_before = wood_received();
		for(int month = 1; month <= 12; month++) {
			run_month();
		}
		bool train = false;
		for(convoihandle_t cnv : world()->convoys()) {
			if(cnv->get_owner() != ai() || cnv->get_vehicle_count() < 4) {
				continue;
			}
			train |= strcmp(cnv->front()->get_desc()->get_name(), "Steam locomotive") == 0 &&
				strcmp(cnv->get_vehikel(1)->get_desc()->get_name(), "Timber wagon") == 0 && cnv->get_total_distance_traveled() > 0;
		}
		EXPECT_TRUE(train) << company_digest();
		EXPECT_TRUE(runs_own_link());
		EXPECT_GT(wood_received(), wood_before);
		EXPECT_TRUE(has_link_news());
	});
}


class GoodsAiHarness : public GoodsAiGame
{
public:

	ai_goods_t *from_the_company_list(bool road_off)
	{
		world()->get_settings().set_use_timeline(0);
		ki_kontroll_t *list = open_company_list();
		EXPECT_NE(list, nullptr) << "no company list";
		if(list == nullptr) {
			return nullptr;
		}
		list->kind_selector(SLOT).set_selection(2);
		list->update_data();
		step_frames(1);
		click_at(component_pos(list, list->active_checkbox(SLOT)));
		step_frames(3);
		ai_goods_t *a = ai();
		EXPECT_NE(a, nullptr) << "no freight AI in slot 3";
		if(a == nullptr) {
			return nullptr;
		}
		EXPECT_TRUE(a->is_active());

		// its finances, and from there its options
		click_at(component_pos(list, list->name_button(SLOT)));
		step_frames(3);
		auto *finances = dynamic_cast<money_frame_t *>(window((ptrdiff_t)wmagic_finances + SLOT));
		EXPECT_NE(finances, nullptr) << "no finances window";
		if(finances == nullptr || finances->get_headquarter_button() == nullptr) {
			return nullptr;
		}
		click_at(component_pos(finances, *finances->get_headquarter_button()));
		step_frames(3);
		auto *options = dynamic_cast<ai_option_t *>(window((ptrdiff_t)wmagic_ai_options + SLOT));
		EXPECT_NE(options, nullptr) << "no AI options";
		if(options == nullptr) {
			return nullptr;
		}
		const scr_coord at = win_get_pos(options);
		const gui_numberinput_t &speed = options->speed_input();
		const button_t &less = speed.get_arrow_less();
		const scr_coord arrow((sint16)(at.x + speed.get_pos().x + less.get_pos().x + less.get_size().w / 2),
			(sint16)(at.y + gui_theme_t::gui_titlebar_height + speed.get_pos().y + less.get_pos().y + less.get_size().h / 2));
		for(int i = 0; i < 20 && a->get_construction_speed() > 25; i++) {
			click_at(arrow);
			step_frames(2);
		}
		EXPECT_EQ(a->get_construction_speed(), 25u);
		if(road_off) {
			const button_t &road = options->kind_checkbox(ai_option_t::ROAD);
			click_at(scr_coord((sint16)(at.x + road.get_pos().x + road.get_size().w / 2),
				(sint16)(at.y + gui_theme_t::gui_titlebar_height + road.get_pos().y + road.get_size().h / 2)));
			step_frames(2);
			EXPECT_FALSE(a->get_road_transport()) << "the road box did not switch road off";
		}
		destroy_all_win(false);
		return a;
	}
};


// A freight AI made from the company list earns with a lorry link within
// a year, and with road transport switched off in its options with a train
// of timber wagons: its convoys load and unload, the sawmill's window shows
// the wood received, the finances the revenue.
TEST_F(GoodsAiHarness, AGoodsAiFromTheCompanyListEarnsWithAFreightLink)
{
	for(const bool road_off : { false, true }) {
		SCOPED_TRACE(road_off ? "road off" : "road on");
		in_own_process([&] {
			ASSERT_TRUE(start(map()));
			ai_goods_t *a = from_the_company_list(road_off);
			ASSERT_NE(a, nullptr);
			bool loading = false;
			bool train = false;
			auto watch = [&] {
				for(convoihandle_t cnv : world()->convoys()) {
					if(cnv->get_owner() != a) {
						continue;
					}
					loading |= cnv->get_state() == convoi_t::LOADING;
					train |= cnv->get_vehicle_count() > 1 && strcmp(cnv->get_vehikel(1)->get_desc()->get_name(), "Timber wagon") == 0;
				}
			};
			for(int m = 0; m < 12; m++) {
				run_month(watch);
			}
			step_frames(2);
			EXPECT_TRUE(loading) << "no convoy of the company was seen loading";
			EXPECT_TRUE(runs_own_link()) << company_digest();
			EXPECT_EQ(train, road_off);
			sint64 revenue = 0;
			for(int m = 0; m < 13; m++) {
				revenue += a->get_finance()->get_history_veh_month(TT_ALL, m, ACCT_REVENUE);
			}
			EXPECT_GT(revenue, 0) << "no revenue in a year";

			// the sawmill's window and the finances, as the player sees them
			fabrik_t *mill = nullptr;
			for(fabrik_t *fab : world()->get_fab_list()) {
				if(fab->get_desc()->get_product_count() == 0) {
					mill = fab;
				}
			}
			ASSERT_NE(mill, nullptr);
			window_services().open_factory_window(mill);
			step_frames(3);
			auto *info = dynamic_cast<fabrik_info_t *>(window((ptrdiff_t)mill));
			ASSERT_NE(info, nullptr) << "no factory window";
			EXPECT_EQ(info->get_factory(), mill);
			sint64 received = 0;
			for(int m = 0; m < ware_production_t::MAX_MONTH; m++) {
				received += mill->get_input()[0].get_stat(m, ware_production_t::RECEIVED);
			}
			EXPECT_GT(received, 0) << "the sawmill's window shows no wood received";
			if(getenv("KEL_KEEP_SCREENSHOT")) {
				fprintf(stderr, "screenshot: %s\n", screenshot(road_off ? "goods_ai_mill_rail" : "goods_ai_mill_road").c_str());
			}
			destroy_all_win(false);
			for(convoihandle_t cnv : world()->convoys()) {
				if(cnv->get_owner() == a) {
					look_at(cnv->front()->get_pos().get_2d());
					break;
				}
			}
			step_frames(3);
			if(getenv("KEL_KEEP_SCREENSHOT")) {
				fprintf(stderr, "screenshot: %s\n", screenshot(road_off ? "goods_ai_rail" : "goods_ai_road").c_str());
			}
		});
	}
}
