// The scripted actions and per-step dumps of the multi-process network
// tests. Nothing here runs unless a test asks for it on the command line.

#include "network_test_hooks.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "network.h"
#include "network_cmd_chat.h"
#include "network_cmd_ingame.h"
#include "network_cmd_pakset.h"
#include "network_socket_list.h"
#include "network_world_digest.h"
#include "../kelconvoi.h"
#include "../kelmesg.h"
#include "../kelplan.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../dataobj/scenario.h"
#include "../ifc/window_services.h"
#include "../kelobj.h"
#include "../player/kelplay.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"
#include "../utils/sha1.h"

namespace {

struct action_t
{
	uint32 step;
	std::string what;
	std::string args;
};

std::vector<action_t> actions;
// Due actions that wait for something (see run()).
std::vector<action_t> waiting;
size_t next_action = 0;
uint32 quit_after = 0;
uint32 short_month_bits = 0;
FILE *dump = nullptr;
FILE *tiles = nullptr;
std::string compare_address, compare_report;

// How long an action waits for what it needs, in sync steps.
const uint32 WAIT_STEPS = 3000;
// How long a server that is to quit waits for its clients to leave.
const uint32 QUIT_WAIT_STEPS = 6000;

bool parse_tile(const char *text, koord &k)
{
	int x = 0, y = 0;
	if(!text || sscanf(text, "%d,%d", &x, &y) != 2) {
		return false;
	}
	k = koord((sint16)x, (sint16)y);
	return true;
}

// A click of the active company's tool at a tile, as the map's click does.
void click(karte_t *world, tool_t *tool, koord k)
{
	const planquadrat_t *square = world->access(k);
	const grund_t *gr = square ? square->get_kartenboden() : nullptr;
	if(gr == nullptr) {
		dbg->warning("network_test_hooks_t", "no ground at %d,%d", (int)k.x, (int)k.y);
		return;
	}
	player_t *player = world->get_active_player();
	if(const char *err = tool->check_pos(player, gr->get_pos())) {
		dbg->warning("network_test_hooks_t", "tool %d at %s: %s", (int)tool->get_id(), gr->get_pos().get_str(), err);
		return;
	}
	tool->flags = 0;
	bool suspended = false;
	const char *err = world->call_work(tool, player, gr->get_pos(), suspended);
	if(err && !suspended) {
		dbg->warning("network_test_hooks_t", "tool %d at %s: %s", (int)tool->get_id(), gr->get_pos().get_str(), err);
	}
	tool->flags = 0;
}

// The n-th run (from 0, row by row) of five flat land tiles in a row with
// neither ways nor buildings.
bool free_run(const karte_t *world, int n, koord &from, koord &to)
{
	const sint16 RUN = 5;
	const koord size = world->get_size();
	for(sint16 y = 1; y + 1 < size.y; y++) {
		for(sint16 x = 1; x + RUN < size.x; x++) {
			bool free = true;
			for(sint16 i = 0; i < RUN && free; i++) {
				const grund_t *gr = world->access(koord((sint16)(x + i), y))->get_kartenboden();
				free = gr && gr->get_typ() == grund_t::boden && gr->get_grund_hang() == slope_t::flat && !gr->hat_wege()
					&& gr->suche_obj(obj_t::gebaeude) == nullptr;
			}
			if(free) {
				if(n-- == 0) {
					from = koord(x, y);
					to = koord((sint16)(x + RUN - 1), y);
					return true;
				}
				x = (sint16)(x + RUN);
			}
		}
	}
	return false;
}

// Moves the first tree (row by row) one pixel on this instance alone: a
// difference that the checklist cannot see.
void nudge_first_tree(karte_t *world)
{
	const koord size = world->get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			grund_t *gr = world->access(koord(x, y))->get_kartenboden();
			if(obj_t *tree = gr ? gr->suche_obj(obj_t::baum) : nullptr) {
				tree->set_xoff((sint8)(tree->get_xoff() + 1));
				dbg->warning("network_test_hooks_t", "nudged the tree at %d,%d", (int)x, (int)y);
				return;
			}
		}
	}
	dbg->warning("network_test_hooks_t", "no tree to nudge");
}


// Runs an action; false when it must wait for a later step (a password for
// a company that this instance does not know yet, messages not posted yet).
bool run(karte_t *world, const action_t &a)
{
	if(a.what == "password") {
		int slot = -1;
		if(sscanf(a.args.c_str(), "%d", &slot) == 1 && slot >= 0 && slot < PLAYER_UNOWNED && world->get_player((uint8)slot) == nullptr
			&& world->get_sync_steps() < a.step + WAIT_STEPS) {
			// The company asked for comes at the step the server gives it,
			// later on a client that lags behind the server; the password
			// window is only there for a company that is.
			return false;
		}
	}
	if(a.what == "when_locked") {
		// The rest of the line once the company has a password here.
		int slot = -1, used = 0;
		if(sscanf(a.args.c_str(), "%d %n", &slot, &used) != 1 || slot < 0 || slot >= PLAYER_UNOWNED) {
			dbg->warning("network_test_hooks_t", "bad when_locked: %s", a.args.c_str());
			return true;
		}
		const player_t *company = world->get_player((uint8)slot);
		bool locked = false;
		if(company) {
			for(uint8 b : company->get_password_hash()) {
				locked |= b != 0;
			}
		}
		if(!locked && world->get_sync_steps() < a.step + WAIT_STEPS) {
			return false;
		}
		const std::string rest = a.args.substr((size_t)used);
		const size_t space = rest.find(' ');
		return run(world, action_t{ a.step, rest.substr(0, space), space == std::string::npos ? std::string() : rest.substr(space + 1) });
	}
	if(a.what == "messages" && world->get_sync_steps() < a.step + WAIT_STEPS) {
		// Waits for as many of the scenario's messages as asked for: the
		// script's queued calls post them, later on a loaded machine.
		const size_t wanted = (size_t)std::max(0, atoi(a.args.c_str()));
		size_t have = 0;
		for(const message_t::node *m : world->get_message()->get_list()) {
			have += m->get_type_shifted() == message_t::news_scenario;
		}
		if(have < wanted) {
			return false;
		}
	}
	dbg->warning("network_test_hooks_t", "step %u: %s %s", (unsigned)a.step, a.what.c_str(), a.args.c_str());
	if(a.what == "road") {
		char from[32] = { 0 }, to[32] = { 0 };
		koord k1, k2;
		int n = 0;
		if(sscanf(a.args.c_str(), "free %d", &n) == 1) {
			if(!free_run(world, n, k1, k2)) {
				dbg->warning("network_test_hooks_t", "no free land for a road");
				return true;
			}
		}
		else if(sscanf(a.args.c_str(), "%31s %31s", from, to) != 2 || !parse_tile(from, k1) || !parse_tile(to, k2)) {
			dbg->warning("network_test_hooks_t", "bad road: %s", a.args.c_str());
			return true;
		}
		// Kept: the tool stays selected as a menu's tool would.
		static tool_t *way_tool = nullptr;
		if(way_tool == nullptr) {
			way_tool = create_tool(GENERAL_TOOL | TOOL_BUILD_WAY);
			way_tool->default_param = "1";
		}
		world->set_tool(way_tool, world->get_active_player());
		click(world, way_tool, k1);
		click(world, way_tool, k2);
	}
	else if(a.what == "company") {
		const int slot = atoi(a.args.c_str());
		world->call_change_player_tool(karte_t::PLAYER_CMD_CREATE, (uint8)slot, 1, false);
	}
	else if(a.what == "chat") {
		network_send_server(new nwc_chat_t(a.args.c_str(), (sint8)world->get_active_player_nr(), env_t::nickname.c_str(), nullptr));
	}
	else if(a.what == "password") {
		// As the password window sets a company's password.
		int slot = -1, used = 0;
		player_t *company = sscanf(a.args.c_str(), "%d %n", &slot, &used) == 1 && slot >= 0 && slot < PLAYER_UNOWNED
			? world->get_player((uint8)slot) : nullptr;
		if(company == nullptr) {
			dbg->warning("network_test_hooks_t", "no company for a password: %s", a.args.c_str());
			return true;
		}
		const std::string text = a.args.substr((size_t)used);
		uint8 hash[20] = { 0 };
		SHA1 sha;
		sha.Input(text.c_str(), (unsigned)text.size());
		if(!sha.Result(hash)) {
			memset(hash, 0, sizeof(hash));
		}
		world->store_player_password_hash((uint8)slot, hash);
		company->unlock(false, true);
		network_send_server(new nwc_auth_player_t((uint8)slot, hash));
	}
	else if(a.what == "random") {
		kelrand(1000);
	}
	else if(a.what == "nudge") {
		nudge_first_tree(world);
	}
	else if(a.what == "scenario") {
		// As the scenario chooser starts one of the pakset's scenarios.
		const std::string folder = std::string(env_t::program_dir) + (env_t::objfilename.c_str() ? env_t::objfilename.c_str() : "") + "scenario/";
		scenario_t *scen = new scenario_t(world);
		if(const char *err = scen->init(folder.c_str(), a.args.c_str(), world)) {
			dbg->warning("network_test_hooks_t", "scenario %s: %s", a.args.c_str(), err);
			delete scen;
		}
	}
	else if(a.what == "eval") {
		// A line for the running scenario's script (nothing on a client).
		if(scenario_t *scen = world->get_scenario()) {
			const char *err = scen->eval_string(a.args.c_str());
			dbg->warning("network_test_hooks_t", "eval: %s", err ? err : "ok");
		}
	}
	else if(a.what == "new_year") {
		// The scenario's call at a year's change, queued as the world makes
		// it (nothing on a client).
		if(scenario_t *scen = world->get_scenario()) {
			scen->new_year();
		}
	}
	else if(a.what == "scenario_state") {
		scenario_t *scen = world->get_scenario();
		if(scen == nullptr) {
			dbg->warning("network_test_hooks_t", "no scenario");
			return true;
		}
		player_t *player = world->get_active_player();
		scen->goal_text.update(scen->get_script(), player);
		std::string goal = scen->goal_text.get_text() ? std::string(scen->goal_text.get_text()).substr(0, 40) : "(null)";
		for(char &c : goal) {
			c = c == '\n' || c == '\r' ? ' ' : c;
		}
		dbg->warning("network_test_hooks_t", "scenario at %u: state %d won %04x lost %04x rules %u goal [%s]",
			(unsigned)world->get_sync_steps(), (int)scen->get_what_scenario(), (unsigned)scen->get_won_mask(),
			(unsigned)scen->get_lost_mask(), (unsigned)scen->get_rules().get_count(), goal.c_str());
	}
	else if(a.what == "scenario_window") {
		const char *tab = window_services().get_scenario_info_tab();
		dbg->warning("network_test_hooks_t", "scenario window at %u: %s", (unsigned)world->get_sync_steps(), tab ? tab : "closed");
	}
	else if(a.what == "messages") {
		// Oldest first, as they were posted.
		std::vector<std::string> lines;
		for(const message_t::node *m : world->get_message()->get_list()) {
			if(m->get_type_shifted() == message_t::news_scenario) {
				char line[300];
				snprintf(line, sizeof(line), "scenario message [%s] colour %06x", m->msg, (unsigned)m->color);
				lines.push_back(line);
			}
		}
		for(size_t i = lines.size(); i-- > 0;) {
			dbg->warning("network_test_hooks_t", "%s", lines[i].c_str());
		}
	}
	else {
		dbg->warning("network_test_hooks_t", "unknown action %s", a.what.c_str());
	}
	return true;
}

}


bool network_test_hooks_t::load_actions(const char *file_name)
{
	FILE *f = file_name ? fopen(file_name, "r") : nullptr;
	if(f == nullptr) {
		dbg->warning("network_test_hooks_t::load_actions", "cannot read %s", file_name ? file_name : "(null)");
		return false;
	}
	char line[512];
	while(fgets(line, sizeof(line), f)) {
		line[strcspn(line, "\r\n")] = 0;
		if(char *hash = strchr(line, '#')) {
			*hash = 0;
		}
		unsigned step = 0;
		char what[32] = { 0 };
		int used = 0;
		if(sscanf(line, " %u %31s %n", &step, what, &used) < 2) {
			continue;
		}
		actions.push_back(action_t{ step, what, line + used });
	}
	fclose(f);
	// In step order; the order of the file within one step.
	for(size_t i = 1; i < actions.size(); i++) {
		for(size_t j = i; j > 0 && actions[j - 1].step > actions[j].step; j--) {
			std::swap(actions[j - 1], actions[j]);
		}
	}
	return true;
}


void network_test_hooks_t::set_quit_after(uint32 sync_step)
{
	quit_after = sync_step;
}


bool network_test_hooks_t::open_dump(const char *file_name)
{
	if(dump) {
		fclose(dump);
	}
	if(tiles) {
		fclose(tiles);
	}
	dump = file_name ? fopen(file_name, "w") : nullptr;
	tiles = dump ? fopen((std::string(file_name) + ".tiles").c_str(), "w") : nullptr;
	return dump != nullptr;
}


void network_test_hooks_t::set_month_bits(uint32 bits)
{
	short_month_bits = bits;
}


uint32 network_test_hooks_t::month_bits(uint32 settings_bits)
{
	return short_month_bits != 0 ? short_month_bits : settings_bits;
}


void network_test_hooks_t::set_pakset_comparison(const char *address, const char *report_file)
{
	compare_address = address ? address : "";
	compare_report = report_file ? report_file : "";
}


bool network_test_hooks_t::run_pakset_comparison()
{
	if(compare_address.empty()) {
		return false;
	}
	std::string html;
	network_compare_pakset_with_server(compare_address.c_str(), html);
	FILE *f = compare_report.empty() ? nullptr : fopen(compare_report.c_str(), "w");
	if(f == nullptr) {
		dbg->warning("network_test_hooks_t::run_pakset_comparison", "cannot write %s", compare_report.c_str());
		return true;
	}
	fputs(html.c_str(), f);
	fclose(f);
	return true;
}


void network_test_hooks_t::reset()
{
	compare_address.clear();
	compare_report.clear();
	actions.clear();
	waiting.clear();
	next_action = 0;
	quit_after = 0;
	short_month_bits = 0;
	if(dump) {
		fclose(dump);
		dump = nullptr;
	}
	if(tiles) {
		fclose(tiles);
		tiles = nullptr;
	}
}


bool network_test_hooks_t::is_active()
{
	return !actions.empty() || quit_after != 0 || dump != nullptr;
}


uint64 network_test_hooks_t::world_digest(const karte_t *world)
{
	return network_world_digest_t::compute(world, world->get_sync_steps()).whole;
}


namespace {

std::string dump_line_with(const karte_t *world, uint32 sync_step, uint64 digest)
{
	const checklist_t &chk = world->get_checklist_at(sync_step);
	char text[checklist_t::PRINT_SIZE + 64];
	text[0] = 0;
	chk.print(text, "chk", checklist_t::PRINT_SIZE);
	char line[sizeof(text) + 64];
	snprintf(line, sizeof(line), "%u %s month=%u digest=%016llx", (unsigned)sync_step, text,
		(unsigned)world->get_current_month(), (unsigned long long)digest);
	return line;
}

}


std::string network_test_hooks_t::dump_line(const karte_t *world, uint32 sync_step)
{
	return dump_line_with(world, sync_step, world_digest(world));
}


void network_test_hooks_t::after_sync_step(karte_t *world)
{
	const uint32 step = world->get_sync_steps();
	if(dump) {
		const network_world_digest_t::summary_t digest = network_world_digest_t::compute(world, step);
		fprintf(dump, "%s\n", dump_line_with(world, step, digest.whole).c_str());
		fflush(dump);
		if(tiles) {
			static const char hex[] = "0123456789abcdef";
			std::string line = std::to_string(step) + " " + std::to_string(digest.block_side) + " " + std::to_string(digest.blocks_x) + " ";
			for(const uint8 b : digest.blocks) {
				line += hex[b >> 4];
				line += hex[b & 15];
			}
			fprintf(tiles, "%s\n", line.c_str());
			fflush(tiles);
		}
	}
	// Actions that must wait are tried again at every step; the others do
	// not wait for them.
	for(auto it = waiting.begin(); it != waiting.end();) {
		it = run(world, *it) ? waiting.erase(it) : it + 1;
	}
	while(next_action < actions.size() && actions[next_action].step <= step) {
		if(!run(world, actions[next_action])) {
			waiting.push_back(actions[next_action]);
		}
		next_action++;
	}
	// A server ends once its clients are done too, however far behind it
	// they play on a loaded machine (for a while at most).
	// Nor does any instance end while an action still waits.
	const bool done = (waiting.empty() && (!env_t::server || socket_list_t::get_playing_clients() == 0))
		|| step >= quit_after + QUIT_WAIT_STEPS;
	if(quit_after != 0 && step >= quit_after && done) {
		dbg->message("network_test_hooks_t", "quitting after sync step %u", (unsigned)step);
		world->stop(true);
	}
}
