// A scenario whose goal text shows figures read through the script classes
// of towns, factories and stops, checked against the windows a player opens
// with the query tool; the figures must be read while the game is paused and
// after the goal text's cache went stale, or the two may be seconds apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bauer/goods_manager.h"
#include "dataobj/dynamic_string.h"
#include "dataobj/scenario.h"
#include "dataobj/translator.h"
#include "descriptor/factory_desc.h"
#include "descriptor/goods_desc.h"
#include "gui/city_info.h"
#include "gui/fabrik_info.h"
#include "gui/halt_info.h"
#include "gui/kelwin.h"
#include "gui/scenario_info.h"
#include "kelcity.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelsys.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "script/script.h"
#include "support/scenario_game_harness.h"
#include "support/script_eval.h"

namespace {

const char *const FIGURES_HEAD = R"(
function get_map_file() { return "<attach>" }
function get_api_version() { return "*" }
function get_short_description(pl) { return "Town figures" }
)";

const char *const FIGURES_TAIL = R"(
new_name <- "Goalton"
started <- false
built <- false

// The town with the most citizens this month, the first of equal ones.
function largest_town()
{
	local best = null
	local most = -1
	foreach(town in city_list_x()) {
		local citizens = town.get_citizens()[0]
		if(citizens > most) {
			best = town
			most = citizens
		}
	}
	return best
}

function start()
{
	local town = largest_town()
	if(town == null) {
		failure = "no town"
		return
	}
	town.set_name(new_name)
	town.set_citygrowth_enabled(false)
	started = true
}

// The passengers waiting at a stop: those that travel on to any stop.
function passengers_waiting(stop)
{
	local pax = good_desc_x("Passagiere")
	local n = 0
	foreach(next in halt_list_x()) {
		n += stop.get_freight_to_halt(pax, next)
	}
	return n
}

function get_goal_text(pl)
{
	local text = ""
	local town = largest_town()
	if(town != null) {
		text += "Largest town: " + town.get_name() + ", " + town.get_citizens()[0] + " citizens<br>"
	}
	foreach(fab in factory_list_x()) {
		text += "Factory " + fab.get_name() + ": production " + fab.get_production()[0] + "<br>"
		foreach(good, slot in fab.output) {
			text += "- output " + good + ": storage " + slot.get_storage()[0] + ", factor " + slot.get_production_factor()
				+ "%<br>"
		}
		foreach(good, slot in fab.input) {
			text += "- input " + good + ": storage " + slot.get_storage()[0] + ", in transit " + slot.get_in_transit()[0]
				+ ", factor " + slot.get_consumption_factor() + "%<br>"
		}
	}
	foreach(stop in halt_list_x()) {
		text += "Stop " + stop.get_name() + ": " + passengers_waiting(stop) + " passengers waiting<br>"
	}
	return text
}

function is_scenario_completed(pl)
{
	if(started && !built) {
		built = true
		setup_guarded()
	}
	return 0
}
)";

// The whole number in a window's text: its digits, the thousands
// separators left out; -1 without a digit.
long long digits_of(const std::string &text)
{
	long long n = -1;
	for(char c : text) {
		if(std::isdigit((unsigned char)c)) {
			n = (n < 0 ? 0 : n * 10) + (c - '0');
		}
	}
	return n;
}

// The fields of a line made of fixed pieces with a field between each two:
// pieces {"Stop ", ": ", " waiting"} take "Stop A: 3 waiting" apart into
// "A" and "3". Empty when the line is not of that form.
std::vector<std::string> fields_of(const std::string &line, const std::vector<std::string> &pieces)
{
	const std::string &head = pieces.front(), &tail = pieces.back();
	if(line.size() < head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
	   line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
		return {};
	}
	std::vector<std::string> out;
	size_t at = head.size();
	const size_t end = line.size() - tail.size();
	for(size_t i = 1; i + 1 < pieces.size(); i++) {
		const size_t next = line.find(pieces[i], at);
		if(next == std::string::npos || next > end) {
			return {};
		}
		out.push_back(line.substr(at, next - at));
		at = next + pieces[i].size();
	}
	if(at > end) {
		return {};
	}
	out.push_back(line.substr(at, end - at));
	return out;
}

// A whole number that makes up the whole text, else -1.
long long number_of(const std::string &text)
{
	const bool negative = !text.empty() && text[0] == '-';
	if(text.size() == (negative ? 1u : 0u) ||
	   !std::all_of(text.begin() + (negative ? 1 : 0), text.end(), [](char c) { return std::isdigit((unsigned char)c); })) {
		return -1;
	}
	return std::stoll(text);
}

class ScenarioTownFiguresGameTest : public scenario_game_harness_t
{
protected:
	// The goal tab of the information window, opened anew and clicked; its
	// lines.
	std::vector<std::string> goal_lines()
	{
		destroy_win(wmagic_scenario_info);
		step_frames(1);
		world()->get_scenario()->open_info_win();
		step_frames(2);
		scenario_info_t *info = dynamic_cast<scenario_info_t *>(window(wmagic_scenario_info));
		if(!info) {
			ADD_FAILURE() << "no information window";
			return {};
		}
		click_tab(info, info->get_tabs(), 1);
		EXPECT_EQ(info->get_active_tab(), 1) << "the goal tab is shown";
		return shown_lines(info->get_view(1));
	}

	// The window that the query tool opens on a square, drawn.
	template<class W> W *query(koord k, ptrdiff_t magic)
	{
		world()->set_tool(tool_t::general_tool[TOOL_QUERY], world()->get_player(0));
		look_at(k);
		click_at(surface(k));
		step_frames(3);
		return dynamic_cast<W *>(window(magic));
	}

	// The town window's city size, the first figure of its text.
	static long long shown_citizens(const city_info_t &win)
	{
		const std::string text = win.get_figures_text().get_str();
		const size_t from = text.find('\n');
		return from == std::string::npos ? -1 : digits_of(text.substr(from, text.find(" (", from) - from));
	}

	// The stop window's passengers waiting: the figure heading them in its
	// list of waiting goods, 0 without that heading.
	static long long shown_passengers(halt_info_t &win)
	{
		const std::string heading = std::string(" ") + translator::translate(goods_manager_t::passengers->get_name()) + " " +
			translator::translate("waiting");
		const std::string text = win.get_waiting_text().get_str();
		size_t start = 0;
		while(start < text.size()) {
			size_t end = text.find('\n', start);
			end = end == std::string::npos ? text.size() : end;
			const std::string line = text.substr(start, end - start);
			const size_t at = line.find(heading);
			if(at != std::string::npos && at + heading.size() == line.size() && !line.empty() && line[0] != ' ') {
				return digits_of(line.substr(0, at));
			}
			start = end + 1;
		}
		return 0;
	}

	// A production slot's figures, in the goal text or in a factory window:
	// goods, storage, goods on their way (inputs; -1 for outputs) and
	// factor in percent.
	struct slot_figures_t
	{
		std::string goods;
		long long storage, transit, factor;
		bool operator==(const slot_figures_t &o) const
		{
			return goods == o.goods && storage == o.storage && transit == o.transit && factor == o.factor;
		}
	};
	struct factory_figures_t
	{
		std::string name;
		long long production = -1;
		std::vector<slot_figures_t> slots;
	};

	// The factory window's production figure and its slots, outputs first.
	static factory_figures_t shown_factory(const fabrik_info_t &win)
	{
		factory_figures_t f;
		f.name = win.get_name();
		std::vector<std::string> lines;
		const std::string text = win.get_production_text().get_str();
		for(size_t start = 0; start <= text.size();) {
			const size_t end = std::min(text.find('\n', start), text.size());
			lines.push_back(text.substr(start, end - start));
			start = end + 1;
		}
		if(!lines.empty()) {
			f.production = digits_of(lines[0]);
		}
		// " - Wood 169/200t, Freight, 100%" for an output, " - Wood
		// 0/0/200t, 100%" or " - Wood 0/0(40)/200t, 100%" for an input.
		auto slot = [](const std::string &line, bool input) {
			slot_figures_t figures{ "", -1, -1, -1 };
			const size_t comma = line.find(", "), last = line.rfind(", ");
			if(line.compare(0, 3, " - ") != 0 || comma == std::string::npos || line.back() != '%') {
				return figures;
			}
			figures.factor = number_of(line.substr(last + 2, line.size() - last - 3));
			const std::string amounts = line.substr(3, comma - 3);
			const size_t space = amounts.rfind(' ');
			if(space == std::string::npos) {
				return figures;
			}
			figures.goods = amounts.substr(0, space);
			const std::string numbers = amounts.substr(space + 1);
			const size_t slash = numbers.find('/');
			figures.storage = number_of(numbers.substr(0, slash));
			if(input && slash != std::string::npos) {
				const std::string rest = numbers.substr(slash + 1);
				figures.transit = number_of(rest.substr(0, rest.find_first_of("(/")));
			}
			return figures;
		};
		const std::string outputs = translator::translate("Produktion"), inputs = translator::translate("Verbrauch");
		const std::string *section = nullptr;
		for(const std::string &line : lines) {
			if(line == outputs || line == inputs) {
				section = line == outputs ? &outputs : &inputs;
			}
			else if(section && line.compare(0, 3, " - ") == 0) {
				f.slots.push_back(slot(line, section == &inputs));
			}
		}
		return f;
	}

	// The factories of the goal text, in its order; the goods by their
	// translated names, as windows show them.
	static std::vector<factory_figures_t> goal_factories(const std::vector<std::string> &lines)
	{
		std::vector<factory_figures_t> out;
		for(const std::string &line : lines) {
			std::vector<std::string> v;
			if(!(v = fields_of(line, { "Factory ", ": production ", "" })).empty()) {
				out.push_back({ v[0], number_of(v[1]), {} });
			}
			else if(!out.empty() && !(v = fields_of(line, { "- output ", ": storage ", ", factor ", "%" })).empty()) {
				out.back().slots.push_back({ translator::translate(v[0].c_str()), number_of(v[1]), -1, number_of(v[2]) });
			}
			else if(!out.empty() &&
			        !(v = fields_of(line, { "- input ", ": storage ", ", in transit ", ", factor ", "%" })).empty()) {
				out.back().slots.push_back(
					{ translator::translate(v[0].c_str()), number_of(v[1]), number_of(v[2]), number_of(v[3]) });
			}
		}
		return out;
	}

	static std::string describe(const factory_figures_t &f)
	{
		std::string s = f.name + ": " + std::to_string(f.production);
		for(const slot_figures_t &slot : f.slots) {
			s += " | " + slot.goods + " " + std::to_string(slot.storage) + " " + std::to_string(slot.transit) + " " +
				std::to_string(slot.factor) + "%";
		}
		return s;
	}

	static stadt_t *city_named(const char *name)
	{
		for(stadt_t *city : karte_t::world->get_cities()) {
			if(std::string(city->get_name()) == name) {
				return city;
			}
		}
		return nullptr;
	}
};

} // namespace


TEST_F(ScenarioTownFiguresGameTest, GoalFiguresMatchTheWindowsAndTheRenamedTownStopsGrowing)
{
	in_own_process([&] {
		// Towns with room for two stops, and the wood chain.
		options_t o;
		o.map_size = 64;
		o.cities = 2;
		o.factories = 2;
		o.seed = 7;
		ASSERT_TRUE(start(o));
		ASSERT_GE(world()->get_cities().get_count(), 2u);
		// The town that the scenario is to rename: the largest by the size
		// its window shows. (A new map's towns grow before the first step;
		// their statistics must show that growth.)
		const stadt_t *largest = nullptr;
		for(const stadt_t *city : world()->get_cities()) {
			if(!largest || city->get_inhabitants() > largest->get_inhabitants()) {
				largest = city;
			}
		}
		install_scenario("townfigures", (std::string(FIGURES_HEAD) + town_bus_line_script() + FIGURES_TAIL).c_str());
		scenario_t *scen = start_from_banner("townfigures");
		ASSERT_NE(scen, nullptr);
		script_vm_t *script = scen->get_script();
		ASSERT_TRUE(wait_for_script(scen, "built && (report.len() > 0 || failure != null) ? 1 : 0", 3000))
			<< script->eval_string("throw failure");
		ASSERT_EQ(scen->get_error_text(), nullptr) << scen->get_error_text();
		ASSERT_EQ(script_int(script, "failure == null ? 1 : 0"), 1) << script->eval_string("throw failure");

		// The largest town carries the new name and may no longer grow.
		stadt_t *town = city_named("Goalton");
		ASSERT_NE(town, nullptr) << "no town renamed";
		EXPECT_EQ(town, largest);
		EXPECT_FALSE(town->get_citygrowth());

		// The goal text is kept for some seconds: with the information
		// window closed nothing asks for it, so that it is computed anew
		// when the window opens on the paused game. The game runs until
		// passengers wait.
		destroy_all_win(false);
		world()->set_pause(false);
		const uint32 closed_at = dr_time();
		auto waiting = [] {
			uint32 n = 0;
			for(const halthandle_t &stop : haltestelle_t::get_alle_haltestellen()) {
				n += stop->get_ware_summe(goods_manager_t::passengers);
			}
			return n;
		};
		for(int frame = 0; frame < 20000 && waiting() == 0; frame++) {
			step_frames(1);
		}
		ASSERT_GT(waiting(), 0u) << "no passengers wait";
		world()->set_pause(true);
		const uint32 fresh_ms = dynamic_string::FRESH_MS;
		while(dr_time() - closed_at <= fresh_ms + 200) {
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		}

		const std::vector<std::string> lines = goal_lines();
		ASSERT_FALSE(lines.empty());
		std::string all;
		for(const std::string &line : lines) {
			all += line + "\n";
		}
		const std::vector<std::string> head = fields_of(lines[0], { "Largest town: ", ", ", " citizens" });
		ASSERT_EQ(head.size(), 2u) << all;
		// The largest town now: the renamed one may have been overtaken.
		stadt_t *goal_town = city_named(head[0].c_str());
		ASSERT_NE(goal_town, nullptr) << all;
		for(const stadt_t *city : world()->get_cities()) {
			EXPECT_LE(city->get_inhabitants(), goal_town->get_inhabitants()) << city->get_name();
		}
		const long long goal_citizens = number_of(head[1]);
		std::map<std::string, long long> goal_waiting;
		for(size_t i = 1; i < lines.size(); i++) {
			const std::vector<std::string> stop = fields_of(lines[i], { "Stop ", ": ", " passengers waiting" });
			if(stop.size() == 2) {
				goal_waiting[stop[0]] = number_of(stop[1]);
			}
		}
		EXPECT_EQ(goal_waiting.size(), haltestelle_t::get_alle_haltestellen().get_count()) << all;
		EXPECT_FALSE(screenshot("game_scenario_town_goal.bmp").empty());

		// That town's window shows the same citizens; the renamed town's
		// window carries the new name.
		destroy_all_win(false);
		city_info_t *city_win = query<city_info_t>(goal_town->get_pos(), (ptrdiff_t)goal_town);
		ASSERT_NE(city_win, nullptr) << "no town window";
		EXPECT_STREQ(city_win->get_name(), goal_town->get_name());
		EXPECT_EQ(shown_citizens(*city_win), goal_citizens) << city_win->get_figures_text().get_str();
		destroy_all_win(false);
		city_win = query<city_info_t>(town->get_pos(), (ptrdiff_t)town);
		ASSERT_NE(city_win, nullptr) << "no window of the renamed town";
		EXPECT_STREQ(city_win->get_name_field().get_text(), "Goalton");
		EXPECT_STREQ(city_win->get_name(), "Goalton");
		const long long citizens = shown_citizens(*city_win);
		EXPECT_FALSE(screenshot("game_scenario_town_window.bmp").empty());

		// Each factory window shows the production and the slots the goal
		// names for it, factories in the list's order, newest first.
		const std::vector<factory_figures_t> goal_fabs = goal_factories(lines);
		ASSERT_EQ(goal_fabs.size(), world()->get_fab_list().get_count()) << all;
		bool forest = false, sawmill = false;
		size_t i = 0;
		for(fabrik_t *fab : world()->get_fab_list()) {
			forest |= std::string(fab->get_desc()->get_name()) == "Timber forest";
			sawmill |= std::string(fab->get_desc()->get_name()) == "Sawmill";
			destroy_all_win(false);
			fabrik_info_t *fab_win = query<fabrik_info_t>(fab->get_pos().get_2d(), (ptrdiff_t)fab);
			ASSERT_NE(fab_win, nullptr) << "no window of " << fab->get_name();
			const factory_figures_t shown = shown_factory(*fab_win);
			const factory_figures_t &goal = goal_fabs[i++];
			EXPECT_EQ(describe(shown), describe(goal)) << fab_win->get_production_text().get_str();
			// Read as figures, not as two failures alike.
			EXPECT_GT(shown.production, 0) << fab_win->get_production_text().get_str();
			EXPECT_FALSE(shown.slots.empty()) << fab_win->get_production_text().get_str();
			for(const slot_figures_t &slot : shown.slots) {
				EXPECT_GE(slot.storage, 0) << fab_win->get_production_text().get_str();
				EXPECT_GT(slot.factor, 0) << fab_win->get_production_text().get_str();
			}
		}
		EXPECT_TRUE(forest && sawmill) << "the map has the wood chain";

		// Each stop window shows the passengers the goal names for it.
		long long waiting_shown = 0;
		for(const halthandle_t &stop : haltestelle_t::get_alle_haltestellen()) {
			destroy_all_win(false);
			halt_info_t *stop_win =
				query<halt_info_t>(stop->get_basis_pos(), (ptrdiff_t)wmagic_stop_info + stop.get_id());
			ASSERT_NE(stop_win, nullptr) << "no window of " << stop->get_name();
			const std::string name = stop_win->get_name_field().get_text();
			ASSERT_EQ(goal_waiting.count(name), 1u) << name << " not in\n" << all;
			EXPECT_EQ(shown_passengers(*stop_win), goal_waiting[name]) << name << "\n" << stop_win->get_waiting_text().get_str();
			waiting_shown += shown_passengers(*stop_win);
		}
		EXPECT_GT(waiting_shown, 0);

		// Two months on, the town has not grown, while another one has.
		std::map<const stadt_t *, sint64> before;
		for(const stadt_t *city : world()->get_cities()) {
			before[city] = city->get_inhabitants();
		}
		destroy_all_win(false);
		world()->set_pause(false);
		const uint32 month = world()->get_current_month();
		for(int frame = 0; frame < 100000 && world()->get_current_month() < month + 2; frame++) {
			step_frames(1);
		}
		ASSERT_GE(world()->get_current_month(), month + 2);
		world()->set_pause(true);
		city_win = query<city_info_t>(town->get_pos(), (ptrdiff_t)town);
		ASSERT_NE(city_win, nullptr);
		EXPECT_STREQ(city_win->get_name(), "Goalton");
		EXPECT_EQ(shown_citizens(*city_win), citizens) << city_win->get_figures_text().get_str();
		bool grown = false;
		for(const stadt_t *city : world()->get_cities()) {
			grown |= city != town && city->get_inhabitants() > before[city];
		}
		EXPECT_TRUE(grown) << "two months are long enough for a town to grow";
	});
}
