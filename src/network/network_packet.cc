// Network packets: the header in front of a command's payload.

#include "network_packet.h"

#include <string.h>

#include "network_socket_list.h"
#include "../utils/log.h"


packet_t::packet_t() :
	memory_rw_t(data, MAX_SIZE, true),
	size(0),
	version(VERSION),
	id(0),
	socket(-1),
	error(false),
	ready(false)
{
	set_index(HEADER_SIZE);
}


packet_t::packet_t(int s) :
	memory_rw_t(data, MAX_SIZE, false),
	size(0),
	version(0),
	id(0),
	socket(s),
	error(s == -1),
	ready(false)
{
	set_max_size(0);
}


packet_t::packet_t(const packet_t &other) :
	memory_rw_t(data, MAX_SIZE, true),
	size(0),
	version(other.version),
	id(other.id),
	socket(-1),
	error(other.error),
	ready(other.ready)
{
	// The header space and the payload the source has written; a finished
	// source has its header in front, which this copy writes anew.
	const uint32 n = other.size > 0 ? other.size : other.get_current_index();
	memcpy(data, other.data, n);
	set_index(n);
}


void packet_t::rdwr_header()
{
	rdwr_short(size);
	rdwr_short(version);
	rdwr_short(id);
	if(version >= 2) {
		error = true;
	}
}


void packet_t::finish_header()
{
	if(error || is_overflow() || size > 0 || !is_saving()) {
		return;
	}
	size = (uint16)get_current_index();
	set_index(0);
	set_max_size(HEADER_SIZE);
	rdwr_header();
	set_index(size);
	set_max_size(size);
}


void packet_t::set_received(const void *bytes, uint32 length)
{
	if(error || ready || is_saving()) {
		return;
	}
	if(length < HEADER_SIZE || length > MAX_SIZE) {
		dbg->warning("packet_t::set_received", "packet from [%d] has wrong size (%d)", socket, (int)length);
		error = true;
		return;
	}
	memcpy(data, bytes, length);
	set_index(0);
	set_max_size(HEADER_SIZE);
	rdwr_header();
	if(size < HEADER_SIZE || size != length) {
		dbg->warning("packet_t::set_received", "packet from [%d] has wrong size (%d)", socket, (int)size);
		error = true;
		return;
	}
	set_max_size(size);
	set_index(HEADER_SIZE);
	ready = true;
}


void packet_t::sent_by_server()
{
	socket = socket_list_t::get_server_socket();
}
