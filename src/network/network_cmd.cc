// Network commands: the base classes, their wire prefixes and the factory
// that turns a received packet into a command.

#include "network_cmd.h"

#include "network.h"
#include "network_cmd_ingame.h"
#include "network_packet.h"
#include "../kelworld.h"
#include "../dataobj/environment.h"
#include "../utils/log.h"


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
		case NWC_TOOL:       nwc = new nwc_tool_t(); break;
		case NWC_CHECK:      nwc = new nwc_check_t(); break;
		case NWC_CHG_PLAYER: nwc = new nwc_chg_player_t(); break;
		case NWC_STEP:       nwc = new nwc_step_t(); break;
		default:
			// The other commands come with joining, chat, passwords and the
			// administration; until then their ids are not understood.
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


bool network_world_command_t::execute(karte_t *world)
{
	dbg->message("network_world_command_t::execute", "do_command %d at sync_step %d world now at %d",
		(int)get_id(), (int)sync_step, (int)world->get_sync_steps());
	if(sync_step >= world->get_sync_steps()) {
		if(map_counter != world->get_map_counter()) {
			dbg->warning("network_world_command_t::execute", "wanted to execute(%d) from another world (mpc=%d)",
				(int)get_id(), (int)map_counter);
			if(env_t::server) {
				return true;
			}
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
