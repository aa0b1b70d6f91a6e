#ifndef NETWORK_NETWORK_PACKET_H
#define NETWORK_NETWORK_PACKET_H

// One network message with its 6-byte header. A size outside 6..8192 or
// an unknown version marks the packet failed.

#include "memory_rw.h"

// One network message: a 6-byte header (size u16 including the header,
// version u16, command id u16) and the payload behind it, encoded by the
// bounded cursor the packet is.
class packet_t : public memory_rw_t
{
public:
	enum { MAX_SIZE = 8192, HEADER_SIZE = 6, VERSION = 1 };

	// An outgoing packet; the payload is written behind the header space.
	packet_t();
	// An incoming packet for a socket; it fails at once without one.
	explicit packet_t(int socket);
	// A new outgoing packet with the same header fields and the content of
	// `other` (the written bytes, or all of a finished or received one). It
	// starts unsent and finishes its own header when it is first sent.
	packet_t(const packet_t &other);
	packet_t &operator=(const packet_t &) = delete;

	// Reads or writes size, version and id at the cursor; a version of 2 or
	// more marks the packet failed.
	void rdwr_header();

	// Ends the payload of an outgoing packet and writes its header: the
	// packet accepts nothing more. Nothing for a failed or overflowed packet
	// or a finished one.
	void finish_header();

	// An incoming packet is complete with these bytes (header included), as
	// a socket would have delivered them: a size outside 6..8192 that does
	// not match the bytes, or a version of 2 or more, marks it failed. The
	// cursor then stands at the first payload byte.
	void set_received(const void *bytes, uint32 length);

	// Reads from the packet's socket whatever part of the packet has
	// arrived, without waiting; a later call goes on where this one ended.
	// A header outside 6..8192 bytes, a version of 2 or more or a socket
	// error marks the packet failed.
	void recv();
	// Sends the rest of the packet (finishing the header at the first
	// call). With block, it waits up to 250 ms each time the socket is
	// full; without, it sends what the socket takes now and keeps the
	// progress for the next call. Nothing for a failed or overflowed packet.
	void send(int socket, bool block);

	// The packet counts as coming from the server's own player: the socket
	// of the socket list's first entry when that is in use, else -1.
	void sent_by_server();

	// The encoded bytes of a finished outgoing or a received packet.
	const uint8 *get_data() const { return data; }

	uint16 get_size() const { return size; }
	uint16 get_version() const { return version; }
	uint16 get_id() const { return id; }
	void set_id(uint16 i) { id = i; }
	int get_sender() const { return socket; }
	bool has_failed() const { return error; }
	void set_failed() { error = true; }
	bool is_ready() const { return ready; }
	// Bytes sent or received so far.
	uint16 get_count() const { return count; }

private:
	uint8 data[MAX_SIZE];
	uint16 size;
	uint16 version;
	uint16 id;
	int socket;
	bool error;
	bool ready;
	uint16 count;
};

#endif
