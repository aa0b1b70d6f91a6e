// Network packets: the header in front of a command's payload.

#include "network_packet.h"

#include <string.h>

#include "network.h"
#include "network_socket_list.h"
#include "../utils/log.h"


// Builds, sends and receives one message in a fixed buffer, with the inherited cursor encoding or
// decoding it. An outgoing packet starts its cursor behind the header space, collects payload, and
// gets its header when send() first runs. An incoming one has nothing to read until recv() or
// set_received() has accepted the header and the whole length. The count field carries progress
// between calls, so send() and recv() are repeated until ready is set; once error is set, neither
// does anything more.
packet_t::packet_t() :
	memory_rw_t(data, MAX_SIZE, true),
	size(0),
	version(VERSION),
	id(0),
	socket(-1),
	error(false),
	ready(false),
	count(0)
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
	ready(false),
	count(0)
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
	ready(false),
	count(0)
{
	// The header space and the payload the source has written; a finished
	// source has its header in front, which this copy writes anew.
	const uint32 n = other.size > 0 ? other.size : other.get_current_index();
	// size and count stay 0 here, so the copy can still take payload and is sent from its first
	// byte, however far the source had got.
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
	// The cursor is the total length and must be read before the rewind: 4 payload bytes leave it
	// at 10, and 10 goes into the header.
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


void packet_t::send(int s, bool block)
{
	if(error || is_overflow() || !is_saving()) {
		return;
	}
	if(size == 0) {
		finish_header();
		if(size == 0) {
			return;
		}
	}
	if(ready) {
		return;
	}
	uint16 sent = 0;
	if(!network_send_data(s, reinterpret_cast<const char *>(data) + count, (uint16)(size - count), sent, block ? 250 : 0)) {
		dbg->warning("packet_t::send", "error while sending to [%d]", s);
		error = true;
		return;
	}
	count = (uint16)(count + sent);
	if(count == size) {
		ready = true;
		dbg->message("packet_t::send", "sent %d bytes to socket[%d]; id=%d, size=%d", (int)count, s, (int)id, (int)size);
	}
	else {
		dbg->message("packet_t::send", "sent %d bytes to socket[%d]; id=%d, size=%d, left=%d",
			(int)count, s, (int)id, (int)size, (int)(size - count));
	}
}


void packet_t::recv()
{
	if(error || ready || is_saving()) {
		return;
	}
	uint16 received = 0;
	// Only the call that brings in the sixth byte decodes the header; later calls find count at 6
	// or more and go on with the payload.
	if(count < HEADER_SIZE) {
		if(!network_receive_data(socket, data + count, (uint16)(HEADER_SIZE - count), received, 0)) {
			error = true;
			return;
		}
		count = (uint16)(count + received);
		if(count < HEADER_SIZE) {
			return;
		}
		set_index(0);
		set_max_size(HEADER_SIZE);
		rdwr_header();
		if(size < HEADER_SIZE || size > MAX_SIZE) {
			dbg->warning("packet_t::recv", "packet from [%d] has wrong size (%d)", socket, (int)size);
			error = true;
			return;
		}
		if(error) {
			return;
		}
	}
	// A size of 6 means no payload: this read is skipped and the packet is ready at once.
	if(count < size) {
		if(!network_receive_data(socket, data + count, (uint16)(size - count), received, 0)) {
			error = true;
			return;
		}
		count = (uint16)(count + received);
	}
	if(count == size) {
		set_max_size(size);
		set_index(HEADER_SIZE);
		ready = true;
	}
}
