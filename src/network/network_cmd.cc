// Network commands: the base classes, their wire prefixes and the factory
// that turns a received packet into a command.

#include "network_cmd.h"

#include "network.h"
#include "network_cmd_chat.h"
#include "network_cmd_ingame.h"
#include "network_cmd_join.h"
#include "network_cmd_pakset.h"
#include "network_cmd_scenario.h"
#include "network_cmd_service.h"
#include "network_packet.h"
#include "network_socket_list.h"
#include "../kelworld.h"
#include "../dataobj/environment.h"
#include "../tpl/slist_tpl.h"
#include "../tpl/vector_tpl.h"
#include "../utils/log.h"


namespace {

// The length of the valid UTF-8 sequence (no overlong form, no surrogate,
// at most U+10FFFF) that starts at p, or 0.
size_t utf8_sequence_length(const unsigned char *p)
{
	const unsigned char c = p[0];
	if(c < 0x80) {
		return 1;
	}
	size_t n = 0;
	uint32 cp = 0, min = 0;
	if(c >= 0xC2 && c <= 0xDF) {
		n = 2; cp = c & 0x1F; min = 0x80;
	}
	else if(c >= 0xE0 && c <= 0xEF) {
		n = 3; cp = c & 0x0F; min = 0x800;
	}
	else if(c >= 0xF0 && c <= 0xF4) {
		n = 4; cp = c & 0x07; min = 0x10000;
	}
	else {
		return 0;
	}
	for(size_t i = 1; i < n; i++) {
		if((p[i] & 0xC0) != 0x80) {
			return 0;
		}
		cp = (cp << 6) | (p[i] & 0x3F);
	}
	if(cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
		return 0;
	}
	return n;
}

bool is_control(unsigned char c)
{
	return c < 0x20 || c == 0x7F;
}

} // namespace


namespace {

// The text with each control character and each byte that is no valid
// UTF-8 escaped (and the backslash doubled) or replaced by '?'.
std::string rewrite(const char *text, bool escape)
{
	static const char HEX[] = "0123456789abcdef";
	std::string out;
	const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
	while(*p) {
		const size_t n = is_control(*p) ? 0 : utf8_sequence_length(p);
		if(n == 0) {
			if(escape) {
				out += "\\x";
				out += HEX[*p >> 4];
				out += HEX[*p & 15];
			}
			else {
				out += '?';
			}
			p++;
		}
		else if(escape && *p == '\\') {
			out += "\\\\";
			p++;
		}
		else {
			out.append(reinterpret_cast<const char *>(p), n);
			p += n;
		}
	}
	return out;
}

} // namespace


std::string log_safe_text(const char *text)
{
	return text ? rewrite(text, true) : "(null)";
}


std::string without_control_characters(const char *text)
{
	return text ? rewrite(text, false) : std::string();
}


network_command_t::network_command_t(uint16 id_) :
	packet(new packet_t()),
	id(id_),
	our_client_id(network_get_client_id()),
	ready(false)
{
}


network_command_t::network_command_t() :
	packet(nullptr),
	id(0),
	our_client_id(0),
	ready(false)
{
}


network_command_t::~network_command_t()
{
	delete packet;
}


void network_command_t::rdwr()
{
	if(packet->is_saving()) {
		packet->set_id(id);
		ready = true;
	}
	packet->rdwr_long(our_client_id);
	dbg->message("network_command_t::rdwr", "%s packet_id=%d, client_id=%ld",
		packet->is_saving() ? "write" : "read", (int)id, (long)our_client_id);
}


void network_command_t::prepare_to_send()
{
	if(!ready && packet) {
		rdwr();
		packet->finish_header();
	}
}


bool network_command_t::send(int socket)
{
	prepare_to_send();
	if(packet == nullptr) {
		return false;
	}
	const uint32 i = socket_list_t::get_client_id(socket);
	if(i < socket_list_t::get_count() && !socket_list_t::get_client(i).flush_send_queue()) {
		dbg->warning("network_command_t::send", "send packet_id=%d to [%d] failed", (int)id, socket);
		return false;
	}
	// A copy, so that the command can be sent to several sockets and its
	// own packet keeps its content.
	packet_t out(*packet);
	out.send(socket, true);
	if(!out.is_ready()) {
		dbg->warning("network_command_t::send", "send packet_id=%d to [%d] failed", (int)id, socket);
		return false;
	}
	return true;
}


bool network_command_t::receive(packet_t *p)
{
	if(packet != p) {
		delete packet;
	}
	packet = p;
	ready = true;
	id = p->get_id();
	rdwr();
	return !p->has_failed() && !p->is_overflow();
}


packet_t *network_command_t::copy_packet() const
{
	return packet ? new packet_t(*packet) : nullptr;
}


int network_command_t::get_sender() const
{
	return packet ? packet->get_sender() : -1;
}


network_command_t *network_command_t::read_from_packet(packet_t *p)
{
	if(p == nullptr) {
		dbg->warning("network_command_t::read_from_packet", "error in packet");
		return nullptr;
	}
	if(p->has_failed() || p->is_overflow() || (p->is_loading() && p->get_version() >= 2)) {
		delete p;
		dbg->warning("network_command_t::read_from_packet", "error in packet");
		return nullptr;
	}
	network_command_t *nwc = nullptr;
	switch(p->get_id()) {
		case NWC_GAMEINFO:   nwc = new nwc_gameinfo_t(); break;
		case NWC_NICK:       nwc = new nwc_nick_t(); break;
		case NWC_JOIN:       nwc = new nwc_join_t(); break;
		case NWC_SYNC:       nwc = new nwc_sync_t(); break;
		case NWC_GAME:       nwc = new nwc_game_t(); break;
		case NWC_READY:      nwc = new nwc_ready_t(); break;
		case NWC_CHAT:       nwc = new nwc_chat_t(); break;
		case NWC_AUTH_PLAYER: nwc = new nwc_auth_player_t(); break;
		case NWC_TOOL:       nwc = new nwc_tool_t(); break;
		case NWC_CHECK:      nwc = new nwc_check_t(); break;
		case NWC_CHG_PLAYER: nwc = new nwc_chg_player_t(); break;
		case NWC_STEP:       nwc = new nwc_step_t(); break;
		case NWC_SERVICE:    nwc = new nwc_service_t(); break;
		case NWC_PAKSETINFO: nwc = new nwc_pakset_info_t(); break;
		case NWC_SCENARIO:   nwc = new nwc_scenario_t(); break;
		case NWC_SCENARIO_RULES: nwc = new nwc_scenario_rules_t(); break;
		default:
			// The other commands come with joining and the administration;
			// until then their ids are not understood.
			dbg->warning("network_command_t::read_from_socket", "received unknown packet id %d", (int)p->get_id());
			delete p;
			return nullptr;
	}
	if(!nwc->receive(p) || p->has_failed() || p->is_overflow()) {
		dbg->warning("network_command_t::read_from_packet", "error while reading cmd from packet");
		delete nwc;
		return nullptr;
	}
	return nwc;
}


namespace {

// Who may send which command. A server serves requests of clients by their
// state and refuses what only a server sends: those ids from a client are a
// forged world state or timing, and the sender is disconnected.
struct sender_rule_t
{
	uint8 server_accepts;   // bit per state of the peer's entry
	bool client_only_from_server;
	bool server_disconnects; // a client sending it is removed
};

constexpr uint8 S(uint8 state) { return (uint8)(1u << state); }
constexpr uint8 CONNECTED = S(socket_info_t::connected);
constexpr uint8 PLAYING = S(socket_info_t::playing);
constexpr uint8 ADMIN = S(socket_info_t::admin);

const sender_rule_t sender_rules[NWC_COUNT] = {
	/* 0 invalid           */ { 0, true, false },
	/* 1 NWC_GAMEINFO      */ { CONNECTED | PLAYING | ADMIN, true, false },
	/* 2 NWC_NICK          */ { CONNECTED | PLAYING, true, false },
	/* 3 NWC_CHAT          */ { PLAYING, true, false },
	/* 4 NWC_JOIN          */ { CONNECTED, true, false },
	/* 5 NWC_SYNC          */ { 0, true, true },
	/* 6 NWC_GAME          */ { 0, true, true },
	// Every instance reports its reload, the clients already playing too.
	/* 7 NWC_READY         */ { CONNECTED | PLAYING, true, false },
	/* 8 NWC_TOOL          */ { PLAYING, true, false },
	/* 9 NWC_CHECK         */ { 0, true, true },
	/* 10 NWC_PAKSETINFO   */ { CONNECTED, true, false },
	/* 11 NWC_SERVICE      */ { CONNECTED | ADMIN, true, false },
	// An administrator may set passwords and remove companies.
	/* 12 NWC_AUTH_PLAYER  */ { PLAYING | ADMIN, true, false },
	/* 13 NWC_CHG_PLAYER   */ { PLAYING | ADMIN, true, false },
	/* 14 NWC_SCENARIO     */ { PLAYING, true, false },
	/* 15 NWC_SCENARIO_RULES */ { 0, true, false },
	/* 16 NWC_STEP         */ { 0, true, true },
};

}


network_command_t::sender_verdict_t network_command_t::check_sender(uint16 id, uint8 peer_state, bool at_server, bool from_server_entry)
{
	if(id == NWC_INVALID || id >= NWC_COUNT) {
		return SENDER_ACCEPTED;
	}
	const sender_rule_t &rule = sender_rules[id];
	if(at_server) {
		if(rule.server_disconnects) {
			return SENDER_DISCONNECTED;
		}
		return peer_state < 8 && (rule.server_accepts & S(peer_state)) ? SENDER_ACCEPTED : SENDER_DROPPED;
	}
	// A client hears only its server.
	if(rule.client_only_from_server && !from_server_entry) {
		return SENDER_DISCONNECTED;
	}
	return SENDER_ACCEPTED;
}


// --- world commands -----------------------------------------------------------

network_world_command_t::network_world_command_t(uint16 id, uint32 sync_step_, uint32 map_counter_) :
	network_command_t(id),
	sync_step(sync_step_),
	map_counter(map_counter_)
{
}


void network_world_command_t::rdwr()
{
	network_command_t::rdwr();
	packet->rdwr_long(sync_step);
	packet->rdwr_long(map_counter);
}


namespace {

bool reloaded = false;
// The map counters of the worlds that syncs announced and this client has
// not loaded yet, oldest first: one that lags far behind the server may get
// the sync of a second join before it reloaded for the first.
vector_tpl<uint32> announced_map_counters;
uint32 reloaded_from_map_counter = 0;
uint32 reloaded_at_sync_step = 0;
// A client's commands of the announced world that came before its reload,
// in their order of arrival.
slist_tpl<network_world_command_t *> early_commands;

}


void network_world_command_t::reload_announced(uint32 new_map_counter)
{
	if(!announced_map_counters.is_contained(new_map_counter)) {
		announced_map_counters.append(new_map_counter);
	}
}


void network_world_command_t::world_reloaded(uint32 old_map_counter, uint32 step)
{
	reloaded = true;
	reloaded_from_map_counter = old_map_counter;
	reloaded_at_sync_step = step;
}


void network_world_command_t::forget_reload()
{
	reloaded = false;
	announced_map_counters.clear();
	while(!early_commands.empty()) {
		delete early_commands.remove_first();
	}
}


void network_world_command_t::queue_early_commands(karte_t *world)
{
	// This world is loaded now; the commands of worlds announced after it
	// wait on for their own reload.
	announced_map_counters.remove(world->get_map_counter());
	slist_tpl<network_world_command_t *> later;
	while(!early_commands.empty()) {
		network_world_command_t *cmd = early_commands.remove_first();
		if(cmd->map_counter == world->get_map_counter()) {
			world->command_queue_append(cmd);
		}
		else if(announced_map_counters.is_contained(cmd->map_counter)) {
			later.append(cmd);
		}
		else {
			delete cmd;
		}
	}
	while(!later.empty()) {
		early_commands.append(later.remove_first());
	}
}


bool network_world_command_t::execute(karte_t *world)
{
	if(reloaded && map_counter == reloaded_from_map_counter && map_counter != world->get_map_counter()
		&& sync_step <= reloaded_at_sync_step + 1) {
		dbg->message("network_world_command_t::execute", "command %d of the world before the reload dropped", (int)get_id());
		return true;
	}
	dbg->message("network_world_command_t::execute", "do_command %d at sync_step %d world now at %d",
		(int)get_id(), (int)sync_step, (int)world->get_sync_steps());
	if(sync_step >= world->get_sync_steps()) {
		const bool of_announced_world = !env_t::server && announced_map_counters.is_contained(map_counter);
		if(map_counter != world->get_map_counter() && !of_announced_world) {
			dbg->warning("network_world_command_t::execute", "wanted to execute(%d) from another world (mpc=%d)",
				(int)get_id(), (int)map_counter);
			if(env_t::server) {
				return true;
			}
		}
		if(of_announced_world && map_counter != world->get_map_counter()) {
			early_commands.append(this);
			return false;
		}
		world->command_queue_append(this);
		return false;
	}
	if(ignore_old_events()) {
		return true;
	}
	dbg->warning("network_world_command_t::execute", "wanted to execute(%d) in the past", (int)get_id());
	world->network_disconnect();
	return true;
}


// --- requests broadcast by the server ----------------------------------------

namespace {

slist_tpl<network_broadcast_world_command_t *> held_requests;
// The counter of the world before the last reload for a join, and the one
// after it: a request of the former is taken as one of the latter.
uint32 replaced_map_counter = 0;
uint32 replacing_map_counter = 0;
bool map_counter_replaced = false;

}


void network_broadcast_world_command_t::release_held(karte_t *world, uint32 old_map_counter, uint32 new_map_counter)
{
	replaced_map_counter = old_map_counter;
	replacing_map_counter = new_map_counter;
	map_counter_replaced = true;
	while(!held_requests.empty()) {
		network_broadcast_world_command_t *request = held_requests.remove_first();
		if(request->execute(world)) {
			delete request;
		}
	}
}


void network_broadcast_world_command_t::clear_held()
{
	while(!held_requests.empty()) {
		delete held_requests.remove_first();
	}
	map_counter_replaced = false;
}


void network_broadcast_world_command_t::rdwr()
{
	network_world_command_t::rdwr();
	packet->rdwr_bool(exec);
	if(packet->is_loading() && env_t::server && exec) {
		// Only the server sends approved copies.
		packet->set_failed();
	}
}


bool network_broadcast_world_command_t::execute(karte_t *world)
{
	if(exec) {
		return network_world_command_t::execute(world);
	}
	if(!env_t::server) {
		dbg->warning("network_broadcast_world_command_t::execute", "should not reach here!");
		return true;
	}
	if(nwc_join_t::pending_join_client != -1) {
		held_requests.append(this);
		return false;
	}
	if(map_counter_replaced && map_counter == replaced_map_counter && world->get_map_counter() == replacing_map_counter) {
		map_counter = replacing_map_counter;
	}
	if(map_counter != world->get_map_counter()) {
		dbg->warning("network_broadcast_world_command_t::execute", "wanted to execute(%d) from another world", (int)get_id());
		return true;
	}
	if(network_broadcast_world_command_t *copy = clone(world)) {
		copy->exec = true;
		copy->sync_step = world->get_sync_steps() + 1;
		network_send_all(copy, false, PLAYER_UNOWNED);
	}
	return true;
}
