// The scenario's rules: which tools a company may use, on which waytype and
// where, kept in a sorted list and asked by the tools before they work.

#include "scenario.h"

#include <algorithm>
#include <string>

#include "environment.h"
#include "loadsave.h"
#include "../network/network.h"
#include "../network/network_cmd_scenario.h"
#include "../kelconvoi.h"
#include "../keldepot.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../script/api_param.h"
#include "../script/script.h"
#include "../utils/cbuffer.h"

// Keeps tool bans and area bans as heap-allocated rules in one list sorted by type, player, tool
// and waytype, and answers whether a tool, a tile, a schedule or a convoy is allowed. The forbid
// and allow calls build a rule and pass it to call_forbid_tool, which sends it over the network or
// lets intern_forbid edit the list. Tool and tile queries search the list first and then ask the
// script, while schedule and convoy queries ask only the script. Where a query returns text, null
// means permission and an empty text is still a refusal.
scenario_t::forbidden_t::forbidden_t(forbid_type t, uint8 p, uint16 tool, sint16 wt) :
	type(t), player_nr(p), toolnr(tool), waytype(wt)
{
}


// The positions may be any two opposite corners, since each axis is sorted separately. Corners
// (8,2,5) and (3,6,1) become pos_nw (3,2), pos_se (8,6), hmin 1 and hmax 5. An allow call
// therefore matches a ban whose corners were given the other way round.
scenario_t::forbidden_t::forbidden_t(uint8 p, uint16 tool, sint16 wt, koord3d pos1, koord3d pos2, const char *message) :
	type(AREA_RULE), player_nr(p), toolnr(tool), waytype(wt)
{
	pos_nw = koord(std::min(pos1.x, pos2.x), std::min(pos1.y, pos2.y));
	pos_se = koord(std::max(pos1.x, pos2.x), std::max(pos1.y, pos2.y));
	hmin = std::min(pos1.z, pos2.z);
	hmax = std::max(pos1.z, pos2.z);
	error = message;
}


// The box is left out of the order, so area rules with the same four keys are neither less nor
// greater than each other and stand side by side. find_first depends on this order.
bool scenario_t::forbidden_t::operator<(const forbidden_t &o) const
{
	if(type != o.type) {
		return (sint32)type < (sint32)o.type;
	}
	if(player_nr != o.player_nr) {
		return player_nr < o.player_nr;
	}
	if(toolnr != o.toolnr) {
		return toolnr < o.toolnr;
	}
	return waytype < o.waytype;
}


// Area rules that tie under operator< can still differ here by their box. The message is not
// compared, so a ban on the same box with another text counts as a duplicate.
bool scenario_t::forbidden_t::operator==(const forbidden_t &o) const
{
	bool equal = type == o.type && player_nr == o.player_nr && waytype == o.waytype && toolnr == o.toolnr;
	if(equal && type == AREA_RULE) {
		equal = hmin == o.hmin && hmax == o.hmax && pos_nw == o.pos_nw && pos_se == o.pos_se;
	}
	return equal;
}


bool scenario_t::forbidden_t::contains(koord3d pos) const
{
	// Both ends belong to the box on all three axes.
	return pos_nw.x <= pos.x && pos.x <= pos_se.x && pos_nw.y <= pos.y && pos.y <= pos_se.y && hmin <= pos.z &&
	       pos.z <= hmax;
}


void scenario_t::forbidden_t::rotate90(sint16 y_size)
{
	if(type != AREA_RULE) {
		return;
	}
	// A corner is turned unless both its coordinates are negative.
	auto turn = [y_size](koord &k) {
		if(k.x >= 0 || k.y >= 0) {
			k = koord((sint16)(y_size - k.y), k.x);
		}
	};
	turn(pos_nw);
	turn(pos_se);
	// Turning reverses the order along the new x axis. With y_size 63, corners (10,20) and (15,30)
	// turn into (43,10) and (33,15); the swap yields (33,10) and (43,15), so contains() again
	// finds the smaller values in pos_nw.
	std::swap(pos_nw.x, pos_se.x);
}


// The order and width of these fields form the stored record and serve both loading and saving, so
// a change here changes the format.
void scenario_t::forbidden_t::rdwr(loadsave_t *file)
{
	uint8 t = (uint8)type;
	file->rdwr_byte(t);
	type = (forbid_type)t;
	file->rdwr_byte(player_nr);
	file->rdwr_short(toolnr);
	file->rdwr_short(waytype);
	file->rdwr_short(pos_nw.x);
	file->rdwr_short(pos_nw.y);
	file->rdwr_short(pos_se.x);
	file->rdwr_short(pos_se.y);
	file->rdwr_byte(hmin);
	file->rdwr_byte(hmax);
	const char *text = error.c_str();
	if(file->is_saving()) {
		file->rdwr_str(text);
	}
	else {
		// The loaded text arrives in a buffer that is freed below once error has taken it. The
		// pointer is reset first because it still refers to the storage of error.
		text = nullptr;
		file->rdwr_str(text);
		error = text;
		guarded_free(const_cast<char *>(text));
	}
}


// Returns the index of the first rule not less than the given one, or the count if there is none.
// With five rules of which two are less, mid 2 sets high to 2, then mids 0 or 1 raise low until
// both meet at 2.
uint32 scenario_t::find_first(const forbidden_t &rule) const
{
	uint32 low = 0;
	uint32 high = rule_list.get_count();
	while(low < high) {
		const uint32 mid = low + (high - low) / 2;
		if(*rule_list[mid] < rule) {
			low = mid + 1;
		}
		else {
			high = mid;
		}
	}
	return low;
}


// Takes ownership of rule: it ends up in the list or is deleted, so the caller must not use it
// afterwards. Allowing lifts only an exact match; naming part of a banned box changes nothing.
void scenario_t::intern_forbid(forbidden_t *rule, bool forbid)
{
	const uint32 count = rule_list.get_count();
	for(uint32 i = find_first(*rule); i < count && !(*rule < *rule_list[i]); i++) {
		if(*rule_list[i] == *rule) {
			// Read before the delete, because rule is gone when the flag is needed.
			const bool tool_rule = rule->type == forbidden_t::TOOL_RULE;
			delete rule;
			if(!forbid) {
				delete rule_list[i];
				rule_list.remove_at(i);
				rules_changed |= tool_rule;
			}
			return;
		}
	}
	if(!forbid) {
		delete rule;
		return;
	}
	// After the last rule that is not greater, so that equal keys keep the
	// order in which they came.
	uint32 at = find_first(*rule);
	while(at < count && !(*rule < *rule_list[at])) {
		at++;
	}
	rule_list.insert_at(at, rule);
	rules_changed |= rule->type == forbidden_t::TOOL_RULE;
}


// On a server the list is not changed by this call itself, so a query made straight afterwards
// still sees the old rules.
void scenario_t::call_forbid_tool(forbidden_t *rule, bool forbid)
{
	if(env_t::server && welt) {
		// Every instance applies the change at the same sync step: the
		// server's own request goes through its queue, whose approval
		// sends it to everyone.
		network_send_server(new nwc_scenario_rules_t(welt->get_sync_steps(), welt->get_map_counter(), rule, forbid));
		return;
	}
	intern_forbid(rule, forbid);
}


void scenario_t::forbid_tool(uint8 player_nr, uint16 tool_id)
{
	// Waytype -1 covers all waytypes, since rule_keys includes the -1 key in each query.
	call_forbid_tool(new forbidden_t(forbidden_t::TOOL_RULE, player_nr, tool_id, -1), true);
}


void scenario_t::allow_tool(uint8 player_nr, uint16 tool_id)
{
	call_forbid_tool(new forbidden_t(forbidden_t::TOOL_RULE, player_nr, tool_id, -1), false);
}


void scenario_t::forbid_way_tool(uint8 player_nr, uint16 tool_id, sint16 wt)
{
	call_forbid_tool(new forbidden_t(forbidden_t::TOOL_RULE, player_nr, tool_id, wt), true);
}


void scenario_t::allow_way_tool(uint8 player_nr, uint16 tool_id, sint16 wt)
{
	call_forbid_tool(new forbidden_t(forbidden_t::TOOL_RULE, player_nr, tool_id, wt), false);
}


void scenario_t::forbid_way_tool_rect(uint8 player_nr, uint16 tool_id, sint16 wt, koord pos1, koord pos2, const char *err)
{
	// The heights -128 and 127 span the whole sint8 range. The matching allow call must use the
	// same pair, or operator== would not find the rule.
	forbid_way_tool_cube(player_nr, tool_id, wt, koord3d(pos1, -128), koord3d(pos2, 127), err);
}


void scenario_t::allow_way_tool_rect(uint8 player_nr, uint16 tool_id, sint16 wt, koord pos1, koord pos2)
{
	allow_way_tool_cube(player_nr, tool_id, wt, koord3d(pos1, -128), koord3d(pos2, 127));
}


void scenario_t::forbid_way_tool_cube(uint8 player_nr, uint16 tool_id, sint16 wt, koord3d pos1, koord3d pos2,
                                      const char *err)
{
	call_forbid_tool(new forbidden_t(player_nr, tool_id, wt, pos1, pos2, err), true);
}


void scenario_t::allow_way_tool_cube(uint8 player_nr, uint16 tool_id, sint16 wt, koord3d pos1, koord3d pos2)
{
	call_forbid_tool(new forbidden_t(player_nr, tool_id, wt, pos1, pos2, nullptr), false);
}


void scenario_t::clear_rules()
{
	clear_rule_list();
	// Set even if the list was empty or held only area rules.
	rules_changed = true;
}


namespace {

// The keys asked, in order: every company on any waytype, every company on
// this waytype, this company on any waytype, this company on this waytype.
struct rule_key_t {
	uint8 player_nr;
	sint16 wt;
};

// Fills keys and returns how many are in use. Player 3 on waytype 2 gives four keys; player 3 with
// waytype -1 gives two; PLAYER_UNOWNED with -1 gives one.
uint32 rule_keys(uint8 player_nr, sint16 wt, rule_key_t keys[4])
{
	uint32 n = 0;
	keys[n++] = {PLAYER_UNOWNED, -1};
	if(wt != -1) {
		keys[n++] = {PLAYER_UNOWNED, wt};
	}
	if(player_nr != PLAYER_UNOWNED) {
		keys[n++] = {player_nr, -1};
		if(wt != -1) {
			keys[n++] = {player_nr, wt};
		}
	}
	return n;
}

} // namespace


bool scenario_t::is_tool_allowed(const player_t *player, uint16 tool_id, sint16 wt)
{
	if(!is_scripted()) {
		return true;
	}
	const uint8 player_nr = player ? player->get_player_nr() : PLAYER_UNOWNED;
	if(!rule_list.empty()) {
		rule_key_t keys[4];
		const uint32 n = rule_keys(player_nr, wt, keys);
		for(uint32 k = 0; k < n; k++) {
			const forbidden_t test(forbidden_t::TOOL_RULE, keys[k].player_nr, tool_id, keys[k].wt);
			const uint32 i = find_first(test);
			// find_first may return the count or a greater rule, hence both tests. One look is
			// enough, as tool rules with equal keys are equal and intern_forbid stores no
			// duplicates.
			if(i < rule_list.get_count() && *rule_list[i] == test) {
				return false;
			}
		}
	}
	if(what_scenario == SCRIPTED && script) {
		bool ok = true;
		if(script->call_function(script_vm_t::FORCE, "is_tool_allowed", ok, player_nr, tool_id, wt) != nullptr) {
			return true;
		}
		return ok;
	}
	return true;
}


namespace {

// Asks a rule function of the scenario script: its answer into the caller's
// own text (null: allowed); a call that fails allows.
template<class... A>
const char *ask_rule_script(script_vm_t *script, plainstring &answer, const char *function, const A &...args)
{
	// The returned pointer refers to this text, so it must outlive the call; the callers keep it
	// static, and their next query overwrites it.
	answer = nullptr;
	if(script->call_function(script_vm_t::FORCE, function, answer, args...) != nullptr) {
		return nullptr;
	}
	return answer.c_str();
}

} // namespace


const char *scenario_t::is_work_allowed_here(const player_t *player, uint16 tool_id, sint16 wt, koord3d pos)
{
	if(!is_scripted()) {
		return nullptr;
	}
	const uint8 player_nr = player ? player->get_player_nr() : PLAYER_UNOWNED;
	if(!rule_list.empty()) {
		rule_key_t keys[4];
		const uint32 n = rule_keys(player_nr, wt, keys);
		for(uint32 k = 0; k < n; k++) {
			const forbidden_t test(forbidden_t::AREA_RULE, keys[k].player_nr, tool_id, keys[k].wt);
			// Several boxes can share one key, so the whole run of equal keys is tried. The first
			// box containing the tile supplies the message, and rules for all companies come
			// before the company's own.
			for(uint32 i = find_first(test); i < rule_list.get_count() && !(test < *rule_list[i]); i++) {
				const forbidden_t &rule = *rule_list[i];
				if(rule.contains(pos)) {
					// A rule without a message must still refuse, and null would mean allowed.
					return rule.error.c_str() ? rule.error.c_str() : "";
				}
			}
		}
	}
	if(what_scenario == SCRIPTED && script) {
		static plainstring answer;
		return ask_rule_script(script, answer, "is_work_allowed_here", player_nr, tool_id, pos);
	}
	return nullptr;
}


const char *scenario_t::is_schedule_allowed(const player_t *player, const schedule_t *schedule)
{
	if(schedule == nullptr) {
		return "";
	}
	// A server and its clients decide alike without the script: the
	// clients have none, so the server does not ask it either.
	if((env_t::networkmode && env_t::server) || what_scenario != SCRIPTED || !script) {
		return nullptr;
	}
	static plainstring answer;
	const uint8 player_nr = player ? player->get_player_nr() : PLAYER_UNOWNED;
	return ask_rule_script(script, answer, "is_schedule_allowed", player_nr, schedule);
}


const char *scenario_t::is_convoy_allowed(const player_t *player, convoihandle_t cnv, depot_t *depot)
{
	if(depot == nullptr || !cnv.is_bound()) {
		return "";
	}
	if((env_t::networkmode && env_t::server) || what_scenario != SCRIPTED || !script) {
		return nullptr;
	}
	static plainstring answer;
	const uint8 player_nr = player ? player->get_player_nr() : PLAYER_UNOWNED;
	convoi_t *convoy = cnv.get_rep();
	// The depot goes as the map object it is: a depot_x.
	obj_t *depot_obj = depot;
	return ask_rule_script(script, answer, "is_convoy_allowed", player_nr, convoy, depot_obj);
}


bool scenario_check_convoy(karte_t *welt, player_t *player, convoihandle_t cnv, depot_t *depot, bool local)
{
	scenario_t *scen = welt ? welt->get_scenario() : nullptr;
	if(!scen || !scen->is_scripted()) {
		return true;
	}
	const char *refusal = scen->is_convoy_allowed(player, cnv, depot);
	if(!refusal) {
		return true;
	}
	// The refusal holds for everyone, but the message appears only for a local call and only if
	// there is text to show.
	if(local && *refusal) {
		open_error_msg_win(refusal);
	}
	return false;
}


void scenario_t::rotate90(sint16 y_size)
{
	for(forbidden_t *rule : rule_list) {
		rule->rotate90(y_size);
	}
}


const char *scenario_t::get_forbidden_text()
{
	static cbuffer_t buf;
	buf.clear();
	buf.append("<h1>Forbidden stuff:</h1><br>");
	uint32 i = 0;
	for(const forbidden_t *rule : rule_list) {
		buf.printf("[%u] Player = %d, Tool = %d", (unsigned)i++, rule->player_nr, rule->toolnr);
		if(rule->waytype != -1) {
			buf.printf(", Waytype = %d", rule->waytype);
		}
		if(rule->type == forbidden_t::AREA_RULE) {
			// This is the height pair set by forbid_way_tool_rect, so such rules are listed
			// without heights.
			if(rule->hmin == -128 && rule->hmax == 127) {
				buf.printf(", Rect = (%s) x ", rule->pos_nw.get_str());
				buf.printf("(%s)", rule->pos_se.get_str());
			}
			else {
				buf.printf(", Cube = (%s,%d) x ", rule->pos_nw.get_str(), rule->hmin);
				buf.printf("(%s,%d)", rule->pos_se.get_str(), rule->hmax);
			}
		}
		buf.append("<br>");
	}
	return buf.get_str();
}
