// The program's own script AI, "bus_linker" from the program's "ai" folder,
// playing a generated map of the demo pakset for a year: it links two towns
// by a bus line of its own and earns, the same way in every run, and a
// loaded game hands its saved table back to it.

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dataobj/environment.h"
#include "gui/ai_selector.h"
#include "gui/components/gui_convoiinfo.h"
#include "gui/ki_kontroll.h"
#include "gui/kelwin.h"
#include "gui/loadsave_frame.h"
#include "gui/money_frame.h"
#include "gui/schedule_list.h"
#include "ifc/window_services.h"
#include "keltool.h"
#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kelversion.h"
#include "kelworld.h"
#include "player/finance.h"
#include "player/ai_scripted.h"
#include "player/kelplay.h"
#include "script/script.h"
#include "support/ai_game_run.h"
#include "support/game_harness.h"
#include "utils/kelrandom.h"
#include "vehicle/vehicle.h"

namespace {

const uint8 AI_SLOT = 4;

// The string value of `expr` on the script's main VM, or "" when it fails
// or is no string.
std::string script_text(script_vm_t *script, const std::string &expr)
{
	if(script == nullptr) {
		return "";
	}
	HSQUIRRELVM vm = script->get_vm();
	const std::string code = "return (" + expr + ");";
	std::string out;
	if(SQ_SUCCEEDED(sq_compilebuffer(vm, code.data(), (SQInteger)code.size(), "expr", SQTrue))) {
		sq_pushroottable(vm);
		if(SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQTrue, SQTrue, 100000))) {
			const SQChar *str = nullptr;
			if(SQ_SUCCEEDED(sq_getstring(vm, -1, &str)) && str) {
				out = str;
			}
			sq_poptop(vm);
		}
		sq_poptop(vm);
	}
	return out;
}

class OwnAiGame : public game_harness_t
{
protected:
	static options_t four_towns(uint32 seed = 4711)
	{
		options_t o;
		o.map_size = 96;
		o.cities = 4;
		o.seed = seed;
		return o;
	}

	// The company in the AI's slot with the program's own AI started, as
	// the AI chooser starts it.
	ai_scripted_t *start_ai()
	{
		karte_t *w = world();
		w->get_settings().set_use_timeline(0);
		EXPECT_EQ(w->init_new_player(AI_SLOT, 4), nullptr);
		ai_scripted_t *ai = dynamic_cast<ai_scripted_t *>(w->get_player(AI_SLOT));
		if(ai == nullptr) {
			ADD_FAILURE() << "no scripted company";
			return nullptr;
		}
		EXPECT_EQ(ai->init((std::string(env_t::program_dir) + "ai/").c_str(), "bus_linker"), nullptr);
		w->get_settings().set_player_active(AI_SLOT, ai->set_active(true));
		peak = 0;
		return ai;
	}

	ai_scripted_t *ai() const { return dynamic_cast<ai_scripted_t *>(world()->get_player(AI_SLOT)); }
	script_vm_t *script() const { return ai() ? ai()->get_script() : nullptr; }
	std::string text(const std::string &expr) const { return script_text(script(), expr); }
	// The last error the script met, or "".
	std::string error() const
	{
		if(script() == nullptr) {
			return "no script";
		}
		return script()->get_error() ? script()->get_error() : "";
	}

	// The most bytes the script's instance held, seen after each step.
	SQUnsignedInteger peak = 0;
	void watch_memory()
	{
		if(script()) {
			peak = std::max(peak, script()->get_account().peak);
		}
	}

	void run_month()
	{
		run_game_month(world(), [&] { watch_memory(); });
	}

	player_t *company() const { return world()->get_player(AI_SLOT); }

	// Clicks the file row named `name` of a chooser; false when it lists
	// none.
	bool click_row(savegame_frame_t *chooser, const std::string &name)
	{
		for(const savegame_frame_t::dir_entry_t &row : chooser->get_rows()) {
			if(row.kind == savegame_frame_t::dir_entry_t::ROW_FILE && std::string(row.file_button->get_text()) == name) {
				const scr_coord in_pane = component_pos(chooser, *row.file_button);
				const scr_coord pane = chooser->get_file_pane().get_pos();
				click_at(scr_coord((sint16)(in_pane.x + pane.x), (sint16)(in_pane.y + pane.y)));
				return true;
			}
		}
		return false;
	}

	// The lines of the script's log that start with the text.
	static std::vector<std::string> log_lines(const std::string &start)
	{
		std::ifstream in("script-ai-" + std::to_string(AI_SLOT) + ".log");
		std::vector<std::string> out;
		std::string line;
		const std::string mark = "bus_linker: " + start;
		while(std::getline(in, line)) {
			const size_t at = line.find(mark);
			if(at != std::string::npos) {
				out.push_back(line.substr(at + 12));
			}
		}
		return out;
	}

	// Steps the world as the main loop does until the script has been in
	// `phase` for `more` further steps; false when it never got there.
	bool run_into_phase(const char *phase, int more)
	{
		intr_disable();
		bool seen = false;
		for(uint32 i = 0; i < 20000; i++) {
			world()->sync_step(100, true, false);
			if(i % 2 == 1) {
				world()->step();
				if(!seen) {
					seen = text("state.phase") == phase;
				}
				else if(more-- == 0) {
					return true;
				}
			}
		}
		return false;
	}

	// What the company owns: its lines with their own stops, its depots
	// and its convoys that drove on a line.
	std::string holdings() const
	{
		player_t *p = company();
		std::string d = "lines";
		for(linehandle_t line : p->get_line_list().get_line_list()) {
			d += " " + std::to_string(own_stops(line, p));
		}
		uint32 depots = 0;
		for(depot_t *dep : depot_t::get_depot_list()) {
			depots += dep->get_owner() == p ? 1 : 0;
		}
		uint32 driven = 0;
		for(convoihandle_t cnv : world()->convoys()) {
			driven += cnv->get_owner() == p && cnv->get_line().is_bound() && cnv->get_total_distance_traveled() > 0;
		}
		return d + ", depots " + std::to_string(depots) + ", buses that drove " + std::to_string(driven);
	}

	// What two runs must agree on: the company's balance, lines and stops,
	// every convoy, every stop and the generator.
	std::string digest() const
	{
		return ai_game_digest(world(), false);
	}

	// The company's own stops on the line's schedule.
	static uint32 own_stops(linehandle_t line, player_t *p)
	{
		const schedule_t *s = line->get_schedule();
		uint32 own = 0;
		for(uint8 e = 0; e < s->get_count(); e++) {
			const halthandle_t h = haltestelle_t::get_halt(s->entries[e].pos, p);
			own += h.is_bound() && h->get_owner() == p ? 1 : 0;
		}
		return own;
	}
};

} // namespace


// A year on a map with four towns: one line of the company over two stops
// of its own, a depot, a bus that drove, passengers carried in some month
// and revenue; the script stays small and answers no error. The maps are
// chosen for what the AI meets on them: on the first all goes at once, on
// the second the way builder finds no road for the two nearest pairs, on
// the third the nearest pair's small town has no straight road among
// houses, on the fourth the road has to be built leg by leg.
TEST_F(OwnAiGame, AYearOfABusLineBetweenTwoTowns)
{
	in_own_process([&] {
		for(uint32 seed : {4711u, 1u, 2u, 10u}) {
			SCOPED_TRACE(seed);
			if(world()) {
				stop();
			}
			ASSERT_TRUE(start(four_towns(seed)));
			ASSERT_EQ(world()->get_cities().get_count(), 4u);
			start_ai();
			sint64 revenue = 0;
			sint64 carried = 0;
			for(int month = 1; month <= 12; month++) {
				run_month();
				ASSERT_NE(company(), nullptr) << "removed in month " << month;
				revenue += company()->get_finance()->get_history_veh_month(TT_ALL, 1, ACCT_REVENUE);
				for(linehandle_t line : company()->get_line_list().get_line_list()) {
					carried += line->get_finance_history(1, kelline_t::LINE_TRANSPORTED_GOODS);
				}
			}
			const std::string state = text("to_code(state)");
			EXPECT_EQ(error(), "") << state;
			player_t *p = company();
			ASSERT_EQ(p->get_line_list().get_line_list().get_count(), 1u) << state;
			const linehandle_t line = p->get_line_list().get_line_list()[0];
			EXPECT_GE(own_stops(line, p), 2u) << state;
			EXPECT_GT(carried, 0) << "the line carried nobody " << state;
			EXPECT_GT(revenue, 0) << state;

			uint32 depots = 0;
			for(depot_t *d : depot_t::get_depot_list()) {
				depots += d->get_owner() == p ? 1 : 0;
			}
			EXPECT_EQ(depots, 1u) << state;
			uint32 driven = 0;
			for(convoihandle_t cnv : world()->convoys()) {
				driven += cnv->get_owner() == p && cnv->get_line() == line && cnv->get_state() != convoi_t::INITIAL
					&& cnv->get_total_distance_traveled() > 0;
			}
			EXPECT_GE(driven, 1u) << state;
			EXPECT_LT(peak, (SQUnsignedInteger)8 << 20);
		}
	});
}

// The same seed gives the same game; a game saved in the middle of the
// year loads, the script gets its saved table back in "resume_game" and
// goes on without errors.
TEST_F(OwnAiGame, RunsAgreeAndALoadedGameGoesOn)
{
	in_own_process([&] {
		const int months = 5;
		std::vector<std::string> a;
		ASSERT_TRUE(start(four_towns()));
		start_ai();
		for(int m = 0; m < months; m++) {
			run_month();
			a.push_back(digest());
		}
		const std::string state_a = text("to_code(state)");
		stop();

		ASSERT_TRUE(start(four_towns()));
		start_ai();
		for(int m = 0; m < months; m++) {
			run_month();
			ASSERT_EQ(a[m], digest()) << "month " << m + 1;
		}
		const std::string state = text("to_code(state)");
		EXPECT_EQ(state, state_a);
		EXPECT_NE(state.find("phase = \"run\""), std::string::npos) << state;

		ASSERT_EQ(chdir(user_dir().c_str()), 0);
		ASSERT_TRUE(world()->save("save/own_ai.sve", loadsave_t::save_mode, KEL_SAVEGAME_VER_STR, true));
		ASSERT_TRUE(world()->load("save/own_ai.sve"));
		ASSERT_NE(ai(), nullptr);
		ASSERT_TRUE(ai()->has_script());
		EXPECT_STREQ(ai()->get_ai_name(), "bus_linker");
		// the table as "resume_game" took it back
		EXPECT_EQ(text("to_code(state)"), state);
		EXPECT_EQ(text("typeof(saved_state)"), "null");
		const uint32 lines = company()->get_line_list().get_line_list().get_count();
		const sint64 balance = company()->get_finance()->get_account_balance();
		for(int m = 0; m < 3; m++) {
			run_month();
		}
		EXPECT_EQ(error(), "");
		EXPECT_EQ(company()->get_line_list().get_line_list().get_count(), lines);
		EXPECT_EQ(text("state.phase"), "run");
		EXPECT_GT(company()->get_finance()->get_history_veh_month(TT_ALL, 1, ACCT_REVENUE), 0);
		EXPECT_NE(company()->get_finance()->get_account_balance(), balance);
	});
}

// A game saved while the AI builds, at each of its building phases and a
// step later (in the middle of a command's wait), goes on from the saved
// table to the same one line, with no second stop, depot or line.
TEST_F(OwnAiGame, AGameSavedWhileBuildingGoesOnToOneLine)
{
	in_own_process([&] {
		for(const char *phase : {"stops", "depot", "line", "bus"}) {
			for(int more : {0, 1}) {
				SCOPED_TRACE(std::string(phase) + " +" + std::to_string(more));
				if(world()) {
					stop();
				}
				ASSERT_TRUE(start(four_towns()));
				start_ai();
				ASSERT_TRUE(run_into_phase(phase, more)) << text("to_code(state)");
				const std::string state = text("to_code(state)");
				ASSERT_EQ(chdir(user_dir().c_str()), 0);
				ASSERT_TRUE(world()->save("save/own_ai.sve", loadsave_t::save_mode, KEL_SAVEGAME_VER_STR, true));
				ASSERT_TRUE(world()->load("save/own_ai.sve"));
				ASSERT_TRUE(ai() && ai()->has_script());
				EXPECT_EQ(text("to_code(state)"), state);
				for(int m = 0; m < 2; m++) {
					run_month();
				}
				EXPECT_EQ(error(), "");
				EXPECT_EQ(holdings(), "lines 2, depots 1, buses that drove 1") << text("to_code(state)");
			}
		}
	});
}

// The player chooses "Scripted AI's" for slot 4 in the player list and
// ticks its box; the AI chooser lists the program's own AI and a click
// starts it. Within twelve months its line window lists its bus line with
// both stops and its bus, which left its depot, and its finances show
// revenue. Saved with the disk button and loaded, it goes on; switched off
// and on in the player list, its script is loaded again and gets its table
// back in "resume_game".
TEST_F(OwnAiGame, ChosenInThePlayerListItEarnsAndReloads)
{
	in_own_process([&] {
		ASSERT_TRUE(start(four_towns()));
		world()->get_settings().set_use_timeline(0);
		ki_kontroll_t *list = open_company_list();
		ASSERT_NE(list, nullptr);
		list->kind_selector(AI_SLOT).set_selection(4);
		list->update_data();
		step_frames(1);
		ASSERT_TRUE(list->is_shown(&list->active_checkbox(AI_SLOT)));
		click_at(component_pos(list, list->active_checkbox(AI_SLOT)));
		step_frames(3);
		auto *chooser = dynamic_cast<ai_selector_t *>(window((ptrdiff_t)wmagic_ai_selector + AI_SLOT));
		ASSERT_NE(chooser, nullptr) << "no AI chooser";
		ASSERT_TRUE(click_row(chooser, "bus_linker")) << "the chooser does not list the program's AI";
		step_frames(3);
		ASSERT_NE(ai(), nullptr);
		ASSERT_TRUE(ai()->has_script());
		EXPECT_STREQ(ai()->get_ai_name(), "bus_linker");
		EXPECT_TRUE(ai()->is_active());
		EXPECT_EQ(window((ptrdiff_t)wmagic_ai_selector + AI_SLOT), nullptr) << "the chooser stays open";
		destroy_all_win(false);

		int month = 0;
		auto earning = [&] {
			return company()->get_line_list().get_count() == 1 && company()->get_finance()->get_history_veh_month(TT_ALL, 1, ACCT_REVENUE) > 0;
		};
		while(month < 12 && !earning()) {
			run_month();
			month++;
		}
		ASSERT_TRUE(earning()) << "no revenue within twelve months " << text("to_code(state)");
		step_frames(2);

		const linehandle_t line = company()->get_line_list().get_line_list()[0];
		window_services().open_line_window(company(), line);
		step_frames(3);
		auto *lines = dynamic_cast<schedule_list_gui_t *>(window((ptrdiff_t)wmagic_line_management + AI_SLOT));
		ASSERT_NE(lines, nullptr) << "no line window";
		EXPECT_EQ(lines->get_line(), line);
		EXPECT_EQ(lines->get_stop_rows().get_count(), 2u);
		ASSERT_EQ(lines->get_convoy_rows().get_count(), 1u);
		const convoihandle_t bus = lines->get_convoy_rows()[0]->get_convoy();
		ASSERT_TRUE(bus.is_bound());
		EXPECT_NE(bus->get_state(), convoi_t::INITIAL) << "the bus is still in its depot";
		EXPECT_GT(bus->get_total_distance_traveled(), 0);
		destroy_all_win(false);
		look_at(bus->front()->get_pos().get_2d());
		step_frames(2);
		if(getenv("KEL_KEEP_SCREENSHOT")) {
			fprintf(stderr, "screenshot: %s\n", screenshot("own_ai_bus_line").c_str());
		}

		list = open_company_list();
		ASSERT_NE(list, nullptr);
		click_at(component_pos(list, list->name_button(AI_SLOT)));
		step_frames(3);
		EXPECT_NE(dynamic_cast<money_frame_t *>(window((ptrdiff_t)wmagic_finances + AI_SLOT)), nullptr) << "no finances window";
		destroy_all_win(false);
		step_frames(1);

		// saved with the disk button and loaded
		ASSERT_TRUE(press_menu_bar_tool(tool_t::dialog_tool[DIALOG_SAVE]));
		for(const char c : std::string("ownai")) {
			key(c);
		}
		step_frames(1);
		key(SDLK_RETURN);
		step_frames(2);
		ASSERT_TRUE(std::filesystem::exists(user_dir() + "save/ownai.sve"));
		const std::string saved = text("to_code(state)");
		ASSERT_TRUE(press_menu_bar_tool(tool_t::dialog_tool[DIALOG_LOAD]));
		auto *load = dynamic_cast<loadsave_frame_t *>(window(wmagic_load));
		ASSERT_NE(load, nullptr);
		ASSERT_TRUE(click_row(load, "ownai"));
		step_frames(2);
		EXPECT_TRUE(world()->get_load_error().empty()) << world()->get_load_error();
		ASSERT_NE(ai(), nullptr);
		ASSERT_TRUE(ai()->has_script());
		EXPECT_EQ(text("to_code(state)"), saved);
		destroy_all_win(false);
		run_month();
		EXPECT_EQ(error(), "");
		EXPECT_EQ(company()->get_line_list().get_count(), 1u);

		// switched off and on again in the player list
		const script_vm_t *before = script();
		const std::string state = text("to_code(state)");
		list = open_company_list();
		ASSERT_NE(list, nullptr);
		click_at(component_pos(list, list->active_checkbox(AI_SLOT)));
		step_frames(2);
		EXPECT_FALSE(ai()->is_active());
		click_at(component_pos(list, list->active_checkbox(AI_SLOT)));
		step_frames(2);
		EXPECT_TRUE(ai()->is_active());
		EXPECT_NE(script(), before) << "the script was not loaded again";
		EXPECT_EQ(text("to_code(state)"), state);
		// the new instance's log
		const std::vector<std::string> resumed = log_lines("resume_game ");
		ASSERT_EQ(resumed.size(), 1u) << "the log shows no resume_game";
		EXPECT_EQ(resumed.back(), "resume_game " + state);
		destroy_all_win(false);
		run_month();
		EXPECT_EQ(error(), "");
		EXPECT_EQ(company()->get_line_list().get_count(), 1u);
	});
}

// Where it finds no two towns to link, the AI waits and looks again
// without a script error and without building.
TEST_F(OwnAiGame, WithoutTwoTownsItWaits)
{
	in_own_process([&] {
		for(sint32 towns : { 0, 1 }) {
			SCOPED_TRACE(towns);
			if(world()) {
				stop();
			}
			options_t o = four_towns();
			o.cities = towns;
			ASSERT_TRUE(start(o));
			start_ai();
			const sint64 balance = company()->get_finance()->get_account_balance();
			for(int m = 0; m < 3; m++) {
				run_month();
			}
			ASSERT_NE(company(), nullptr);
			EXPECT_EQ(error(), "");
			EXPECT_EQ(company()->get_line_list().get_count(), 0u);
			EXPECT_EQ(text("state.phase"), "idle") << text("to_code(state)");
			EXPECT_TRUE(ai()->has_script());
			EXPECT_EQ(company()->get_finance()->get_account_balance(), balance) << "it built something";
		}
	});
}
