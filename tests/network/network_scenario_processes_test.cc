// A scenario in a network game of three processes on loopback: the server
// runs the demo scenario's script, two clients play it and have none of
// their own. They show the server's texts, apply the script's rule changes
// at the same sync step as the server, and learn who has won and lost.
//
// Like the other runs between processes it is left out of the test
// program's ordinary run and runs in the ctest case "network_multiprocess".

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/game_process.h"

namespace {

const uint32 LAST_STEP = 1100;

// The lines "<mark>STEP: ..." of a run's log files, by step.
std::map<uint32, std::string> lines_by_step(const game_process_t &run, const std::string &mark)
{
	std::map<uint32, std::string> states;
	const std::string text = run.log_files();
	for(size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
		const size_t colon = text.find(": ", at);
		const size_t end = text.find('\n', at);
		if(colon == std::string::npos || colon > end) {
			continue;
		}
		const std::string step = text.substr(at + mark.size(), colon - at - mark.size());
		if(step.empty() || step.find_first_not_of("0123456789") != std::string::npos) {
			continue;
		}
		states[(uint32)std::stoul(step)] = text.substr(colon + 2, end == std::string::npos ? std::string::npos : end - colon - 2);
	}
	return states;
}

std::map<uint32, std::string> scenario_states(const game_process_t &run)
{
	return lines_by_step(run, "scenario at ");
}

// The tab of the scenario's information window ("closed" while it is not
// open) by step.
std::map<uint32, std::string> scenario_windows(const game_process_t &run)
{
	return lines_by_step(run, "scenario window at ");
}

class NetworkProcessScenarioTest : public game_process_test_t
{
protected:
	game_process_t server{ "server" }, a{ "client A" }, b{ "client B" };
};

} // namespace


TEST_F(NetworkProcessScenarioTest, DISABLED_ClientsShowTheServersTextsRulesAndResult)
{
	// The rule comes and goes between steps 400 and 600; the road tool of
	// the clients is refused while it holds. Months are short: the demo is
	// won after its second.
	const std::string states =
		"300 scenario_state\n"
		"399 scenario_state\n"
		"401 scenario_state\n"
		"402 scenario_state\n"
		"599 scenario_state\n"
		"601 scenario_state\n"
		"602 scenario_state\n"
		"1050 scenario_state\n";
	// The information window before and after the win, and after the
	// server opened it on "goal" for company 2, which B makes and locks
	// with a password (A no longer plays it); the scenario's messages
	// after the server's script posted one for all and one for itself.
	const std::string windows =
		"300 scenario_window\n"
		"1050 scenario_window\n"
		"1080 scenario_window\n";
	server.write_actions(
		"5 scenario demo\n"
		"400 eval rules.forbid_tool(15, tool_build_way)\n"
		"600 eval rules.allow_tool(15, tool_build_way)\n"
		"1060 when_locked 2 eval gui.open_info_win_client(\"goal\", 2)\n"
		"1061 eval function new_year() { gui.add_message(player_x(0), \"To every instance\") }\n"
		"1062 new_year\n"
		"1063 eval gui.add_message_at(\"Only on the server\", coord(3, 3))\n1090 messages 2\n" + states + windows);
	a.write_actions("250 scenario_state\n" + states + windows + "450 road free 0\n1090 messages 1\n");
	// B locks its company long before the server's "goal" for it: B's word
	// reaches the server only after B has seen its company, and a client
	// lags behind the server by hundreds of steps on a loaded machine.
	b.write_actions(states + windows + "310 company 2\n320 password 2 secret\n650 road free 1\n1090 messages 1\n");
	const std::vector<std::string> months = { "-net_month_bits", "11", "-net_world_digest" };
	std::vector<std::string> args = { "-server", std::to_string(port), "-net_quit_after", std::to_string(LAST_STEP + 200) };
	args.insert(args.end(), months.begin(), months.end());
	server.start(args);
	ASSERT_TRUE(wait_until([&] { return game_server_answers(port) || !server.running(); })) << server.log();
	// The server steps once A plays; B's join after the scenario has started
	// makes A reload the world with it, so both clients play the scenario.
	const auto client_args = [&] {
		std::vector<std::string> c = { "-load", address(), "-net_quit_after", std::to_string(LAST_STEP) };
		c.insert(c.end(), months.begin(), months.end());
		return c;
	};
	a.start(client_args());
	ASSERT_TRUE(wait_until([&] { return last_step_of(a.dump()) > 10 || !a.running(); })) << a.log();
	ASSERT_TRUE(a.running()) << a.log();
	b.start(client_args());
	ASSERT_TRUE(a.wait()) << a.log();
	ASSERT_TRUE(b.wait()) << b.log();
	ASSERT_TRUE(server.wait()) << server.log();

	const auto on_server = scenario_states(server);
	ASSERT_FALSE(on_server.empty()) << server.log();
	EXPECT_NE(on_server.begin()->second.find("state 7"), std::string::npos) << on_server.begin()->second;
	// Not yet won at 300 (the second month begins at 324); the script's
	// answer may come steps later on a loaded machine, but before the end.
	ASSERT_TRUE(on_server.count(300));
	EXPECT_NE(on_server.at(300).find("won 0000 lost 0000"), std::string::npos) << on_server.at(300);
	EXPECT_NE(on_server.rbegin()->second.find("won 0001 lost fffe"), std::string::npos) << on_server.rbegin()->second;
	// The first step at which the server shows the win.
	uint32 server_won_at = UINT32_MAX;
	for(const auto &[step, state] : on_server) {
		if(state.find("won 0001 lost fffe") != std::string::npos) {
			server_won_at = std::min(server_won_at, step);
		}
	}
	for(game_process_t *client : { &a, &b }) {
		SCOPED_TRACE(client->name);
		const auto seen = scenario_states(*client);
		ASSERT_FALSE(seen.empty()) << client->log();
		for(const auto &[step, state] : seen) {
			EXPECT_NE(state.find("state 8"), std::string::npos) << step << ": " << state;
		}
		// The rule holds from the same step on every instance.
		for(const auto &[step, state] : seen) {
			const auto there = on_server.find(step);
			if(there == on_server.end()) {
				continue;
			}
			EXPECT_EQ(there->second.substr(there->second.find("rules"), 7), state.substr(state.find("rules"), 7)) << step;
		}
		auto rules_at = [&](uint32 step) {
			const auto it = seen.find(step);
			return it == seen.end() ? std::string() : it->second.substr(it->second.find("rules"), 7);
		};
		EXPECT_EQ(rules_at(399), "rules 2");
		EXPECT_EQ(rules_at(402), "rules 3");
		EXPECT_EQ(rules_at(599), "rules 3");
		EXPECT_EQ(rules_at(602), "rules 2");
		// The goal is the server's text once its answer came.
		const std::string last = seen.rbegin()->second;
		EXPECT_NE(last.find("goal [<h1>Goal</h1>"), std::string::npos) << last;
		// The win of company 0: every other company has lost, known to the
		// client once it passed the server's step of the win.
		EXPECT_NE(last.find("won 0001 lost fffe"), std::string::npos) << last;
		for(const auto &[step, state] : seen) {
			if(step > server_won_at) {
				EXPECT_NE(state.find("won 0001 lost fffe"), std::string::npos) << step << ": " << state;
			}
		}
	}
	// A's first look at the goal, before any answer (unless the win came
	// first: its window asked for every text).
	const auto a_seen = scenario_states(a);
	ASSERT_FALSE(a_seen.empty());
	if(a_seen.begin()->second.find("won 0000 lost 0000") != std::string::npos) {
		EXPECT_NE(a_seen.begin()->second.find("goal [Waiting for server response...]"), std::string::npos)
			<< a_seen.begin()->second;
	}
	// The rule applies at one step on the server and both clients alike:
	// the worlds agree at every step, the refused road included.
	EXPECT_GT(expect_same_dumps(server, a), (size_t)(LAST_STEP / 2));
	EXPECT_GT(expect_same_dumps(server, b), (size_t)(LAST_STEP / 2));
	for(const game_process_t *run : { &server, &a, &b }) {
		expect_no_desync(*run);
		EXPECT_EQ(run->log_files().find("in the past"), std::string::npos) << run->name;
		EXPECT_EQ(run->log_files().find("from another world"), std::string::npos) << run->name;
	}
	// The win opens the information window on "result" everywhere; the
	// server's "goal" for company 2 reaches only the server and B.
	const std::map<const game_process_t *, std::string> goal_shown = { { &server, "goal" }, { &a, "result" }, { &b, "goal" } };
	for(const auto &[run, after] : goal_shown) {
		SCOPED_TRACE(run->name);
		const auto tabs = scenario_windows(*run);
		const auto tab_at = [&](uint32 step) {
			const auto it = tabs.find(step);
			return it == tabs.end() ? std::string("(no line)") : it->second;
		};
		// A client learns the result when the server's word arrives, not
		// at a sync step: one that lags far behind the server has it
		// before its own step of the win. Its window opens with it.
		if(run != &server) {
			const auto states_seen = scenario_states(*run);
			const auto state = states_seen.find(300);
			ASSERT_NE(state, states_seen.end());
			const bool won = state->second.find("won 0000 lost 0000") == std::string::npos;
			EXPECT_EQ(tab_at(300), won ? "result" : "closed") << state->second;
		}
		// A window command runs where it arrives, not at a sync step: a
		// client lagging behind the server may get B's "goal" before its own
		// step 1050, so the win's "result" is looked at where no later
		// command comes.
		if(run != &b) {
			EXPECT_EQ(tab_at(1050), "result");
		}
		EXPECT_EQ(tab_at(1080), after);
		// The message for all once on every instance, the other only on
		// the server.
		const std::string log = run->log_files();
		EXPECT_EQ(count_of(log, "scenario message [To every instance]"), 1u);
		EXPECT_EQ(count_of(log, "scenario message [Only on the server]"), run == &server ? 1u : 0u);
	}
	// A's road, while the tool rule held, was refused by it (a rule without
	// a text); B's, after its removal, only by the park's area rule.
	const std::string a_log = a.log_files();
	const size_t a_road = a_log.find("step 450: road");
	ASSERT_NE(a_road, std::string::npos);
	const size_t a_refused = a_log.find("network_test_hooks_t:\ttool 4110 at", a_road);
	ASSERT_NE(a_refused, std::string::npos) << a_log.substr(a_road, 300);
	EXPECT_EQ(a_log.substr(a_refused, a_log.find('\n', a_refused) - a_refused).find("park"), std::string::npos);
	const std::string b_log = b.log_files();
	const size_t b_road = b_log.find("step 650: road");
	ASSERT_NE(b_road, std::string::npos);
	const size_t b_refused = b_log.find("network_test_hooks_t:\ttool 4110 at", b_road);
	ASSERT_NE(b_refused, std::string::npos) << b_log.substr(b_road, 300);
	EXPECT_NE(b_log.substr(b_refused, b_log.find('\n', b_refused) - b_refused).find("No roads in the park!"), std::string::npos);
}
