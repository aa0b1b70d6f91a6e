// The scenario's commands: texts asked of the server's script and its
// answers, won and lost, the information window, and rule changes.
//
// nwc_scenario_t::init sits with the scenario's script host, which can
// register functions in a script.

#include "network_cmd_scenario.h"

#include <cstring>

#include "network.h"
#include "network_packet.h"
#include "network_socket_list.h"
#include "../dataobj/dynamic_string.h"
#include "../dataobj/environment.h"
#include "../kelsys.h"
#include "../kelworld.h"
#include "../utils/log.h"

namespace {

// Requests answered per client in the current second.
struct request_window_t {
	uint32 start_ms = 0;
	uint32 count = 0;
	// Set with the first dropped request of a window, so that a flood of requests writes one log
	// line, not one for each.
	bool warned = false;
};

vector_tpl<request_window_t> request_windows;

// The text fields of a command are refused beyond this length.
bool too_long(const plainstring &text, uint32 max)
{
	// A null text passes, and so does one of exactly max characters.
	return text.c_str() && strlen(text.c_str()) > max;
}

// A packet that holds bytes behind the command is not one of ours.
void refuse_trailing_bytes(packet_t *packet)
{
	// Meaningful only after all fields have been read, so it has to be the last step of loading. A
	// packet that overflowed is left alone.
	if(packet->is_loading() && !packet->is_overflow() && packet->get_current_index() != packet->get_size()) {
		packet->set_failed();
	}
}

} // namespace


nwc_scenario_t::nwc_scenario_t() :
	network_command_t(NWC_SCENARIO),
	what(0),
	won(0),
	lost(0)
{
}


void nwc_scenario_t::rdwr()
{
	network_command_t::rdwr();
	packet->rdwr_short(what);
	packet->rdwr_short(won);
	packet->rdwr_short(lost);
	packet->rdwr_str(function);
	packet->rdwr_str(result);
	if(packet->is_loading()) {
		refuse_trailing_bytes(packet);
		// The range test relies on CALL_SCRIPT being the lowest and OPEN_SCEN_WIN the highest
		// command value; a new command has to lie between them or move the bound.
		if(what < CALL_SCRIPT || what > OPEN_SCEN_WIN || too_long(function, MAX_FUNCTION_LENGTH)) {
			packet->set_failed();
		}
	}
}


void nwc_scenario_t::reset_request_limits()
{
	request_windows.clear();
}


bool nwc_scenario_t::take_request(uint32 client_id)
{
	// The list is indexed by client id and grows on demand: client 5 on an empty list creates
	// entries 0 to 5.
	while(request_windows.get_count() <= client_id) {
		request_windows.append(request_window_t());
	}
	request_window_t &w = request_windows[client_id];
	const uint32 now = dr_time();
	// A window starts with its first request and lasts 1000 ms. The unsigned difference stays
	// right when the timer wraps: from 4294967000 to 500 it is 796, so the window is still open.
	if(w.count == 0 || (uint32)(now - w.start_ms) >= 1000) {
		w.start_ms = now;
		w.count = 0;
		w.warned = false;
	}
	if(w.count >= MAX_REQUESTS_PER_SECOND) {
		if(!w.warned) {
			dbg->warning("nwc_scenario_t::execute", "client %u asks for more than %u scenario texts a second; dropped",
				(unsigned)client_id, (unsigned)MAX_REQUESTS_PER_SECOND);
			w.warned = true;
		}
		// A dropped request is not counted and does not lengthen the window, so the client is
		// served again as soon as the second is over.
		return false;
	}
	w.count++;
	return true;
}


bool nwc_scenario_t::record_result(const char *function, const char *result, uint32 client_id)
{
	// Id 0 is refused because execute treats it as the server itself, which needs no answer over
	// the network.
	if(client_id == 0 || !socket_list_t::is_valid_client_id(client_id)) {
		return false;
	}
	socket_info_t &client = socket_list_t::get_client(client_id);
	if(!client.is_active() || client.socket < 0) {
		return false;
	}
	nwc_scenario_t answer;
	answer.what = CALL_SCRIPT_ANSWER;
	answer.function = function;
	answer.result = result;
	answer.prepare_to_send();
	// Queued, so that a peer that reads slowly never holds up the server.
	client.send_queue_append(answer.copy_packet());
	return true;
}


bool nwc_scenario_t::execute(karte_t *world)
{
	scenario_t *scen = world ? world->get_scenario() : nullptr;
	if(scen == nullptr || !scen->is_scripted()) {
		return true;
	}
	const bool at_server = env_t::server != 0;
	// Away from a server the sender is not looked up; 0 then merely fills the variable.
	const uint32 sender = at_server ? socket_list_t::get_client_id(get_sender()) : 0;
	switch(what) {
		case OPEN_SCEN_WIN:
		case UPDATE_WON_LOST:
			// Only the server decides these; on a server they are its own.
			if(at_server && sender != 0) {
				dbg->warning("nwc_scenario_t::execute", "client %u may not send scenario command %d; ignored",
					(unsigned)sender, (int)what);
				return true;
			}
			if(what == OPEN_SCEN_WIN) {
				scen->open_info_win(function.c_str());
			}
			else if(!at_server) {
				scen->update_won_lost(won, lost);
			}
			return true;

		case CALL_SCRIPT:
		case CALL_SCRIPT_ANSWER:
			if(!at_server) {
				// On a client, only an answer that names its function is stored; a CALL_SCRIPT
				// that arrives there does nothing.
				if(what == CALL_SCRIPT_ANSWER && function.c_str()) {
					dynamic_string::record_result(function.c_str(), result.c_str());
				}
				return true;
			}
			if(sender == 0 || !socket_list_t::is_valid_client_id(sender) || function.c_str() == nullptr) {
				return true;
			}
			// Comes after the id has been checked, so the list of windows grows only for valid
			// clients, and before the script host is asked, so a dropped request costs no script
			// work.
			if(!take_request(sender)) {
				return true;
			}
			{
				// A forced request of a client is served from the cache while
				// its answer is fresh: no client decides how often the
				// script runs.
				const char *text = scen->answer_text_request(function.c_str(), sender);
				record_result(function.c_str(), text, sender);
			}
			return true;

		default:
			return true;
	}
}


// --- rule changes ---------------------------------------------------------------

namespace {

void rdwr_rule(packet_t *packet, scenario_t::forbidden_t &rule)
{
	// The kind travels as a byte and is checked before it becomes the enum, so rule.type never
	// holds an unknown value.
	uint8 kind = (uint8)rule.type;
	packet->rdwr_byte(kind);
	packet->rdwr_byte(rule.player_nr);
	packet->rdwr_short(rule.toolnr);
	packet->rdwr_short(rule.waytype);
	packet->rdwr_short(rule.pos_nw.x);
	packet->rdwr_short(rule.pos_nw.y);
	packet->rdwr_short(rule.pos_se.x);
	packet->rdwr_short(rule.pos_se.y);
	packet->rdwr_byte(rule.hmin);
	packet->rdwr_byte(rule.hmax);
	packet->rdwr_str(rule.error);
	if(packet->is_loading()) {
		if(kind != scenario_t::forbidden_t::TOOL_RULE && kind != scenario_t::forbidden_t::AREA_RULE) {
			dbg->warning("nwc_scenario_rules_t::rdwr", "rule of unknown kind %d", (int)kind);
			packet->set_failed();
			// The packet has already failed; this only gives the rule a defined kind for the
			// assignment below.
			kind = scenario_t::forbidden_t::TOOL_RULE;
		}
		rule.type = (scenario_t::forbidden_t::forbid_type)kind;
	}
}

} // namespace


nwc_scenario_rules_t::nwc_scenario_rules_t(uint32 sync_step, uint32 map_counter, scenario_t::forbidden_t *rule_,
                                           bool forbid_) :
	network_broadcast_world_command_t(NWC_SCENARIO_RULES, sync_step, map_counter),
	rule(rule_),
	forbid(forbid_)
{
}


nwc_scenario_rules_t::nwc_scenario_rules_t() :
	network_broadcast_world_command_t(),
	rule(nullptr),
	forbid(true)
{
}


nwc_scenario_rules_t::~nwc_scenario_rules_t()
{
	delete rule;
}


void nwc_scenario_rules_t::rdwr()
{
	network_broadcast_world_command_t::rdwr();
	if(packet->is_loading()) {
		// Reading into a command that already holds a rule must not leak the old one.
		delete rule;
		rule = new scenario_t::forbidden_t();
		rule->player_nr = 255;
		forbid = true;
	}
	else if(rule == nullptr) {
		// Without a rule there is nothing to write, and a packet lacking these fields could not be
		// read at the other end.
		packet->set_failed();
		return;
	}
	rdwr_rule(packet, *rule);
	packet->rdwr_bool(forbid);
	if(packet->is_loading()) {
		refuse_trailing_bytes(packet);
	}
}


network_broadcast_world_command_t *nwc_scenario_rules_t::clone(karte_t *)
{
	const uint32 sender = socket_list_t::get_client_id(get_sender());
	// Sender 0 is the server itself. For any other the null result means that no command is made
	// from the request.
	if(sender != 0) {
		dbg->warning("nwc_scenario_rules_t::clone", "client %u may not change the scenario's rules; refused",
			(unsigned)sender);
		return nullptr;
	}
	if(rule == nullptr) {
		return nullptr;
	}
	// The new command gets its own copy of the rule: each command deletes its rule in the
	// destructor, so a shared pointer would be deleted twice.
	return new nwc_scenario_rules_t(sync_step, map_counter, new scenario_t::forbidden_t(*rule), forbid);
}


void nwc_scenario_rules_t::do_command(karte_t *world)
{
	scenario_t *scen = world ? world->get_scenario() : nullptr;
	if(scen == nullptr || !scen->is_scripted() || rule == nullptr) {
		return;
	}
	scen->intern_forbid(rule, forbid);
	// The rule has been handed to the scenario. Clearing the pointer keeps the destructor from
	// deleting it, and a second call would return at the test above.
	rule = nullptr;
}
