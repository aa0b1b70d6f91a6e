#ifndef DESCRIPTOR_READER_NODE_PAYLOAD_H
#define DESCRIPTOR_READER_NODE_PAYLOAD_H

// The checked decoder all pak data is read through. A read past the end
// gives zeros and marks the payload overrun; it never leaves the buffer.

#include <cstdio>

#include "../../keltypes.h"
#include "../obj_node_info.h"

// The one decoder of pak data: the payload of one pak node (read into
// memory in one piece), or a few bytes the loader read itself (a node
// header), decoded as little-endian values without padding. Every read is
// checked against the end: reading beyond it, in order or at an offset,
// gives zeros (or null for bytes) and marks the payload as overrun, so a
// decoder can never leave the buffer. Readers check the size against their
// layout first (require()) and refuse what is too short.
class node_payload_t
{
public:
	// Reads node.size bytes from the file. The loader has checked that the
	// file holds them.
	node_payload_t(FILE *fp, const obj_node_info_t &node);
	// Decodes `size` bytes the caller keeps alive while this decoder lives.
	node_payload_t(const uint8 *bytes, uint32 size);
	~node_payload_t();
	node_payload_t(const node_payload_t &) = delete;
	node_payload_t &operator=(const node_payload_t &) = delete;

	// False when the file ended before the payload did.
	bool is_complete() const { return complete; }
	uint32 get_size() const { return size; }
	uint32 get_pos() const { return pos; }
	uint32 get_remaining() const { return size - pos; }
	bool is_overrun() const { return overrun; }

	// In order, from the read position.
	uint8 get_uint8();
	sint8 get_sint8() { return (sint8)get_uint8(); }
	uint16 get_uint16();
	sint16 get_sint16() { return (sint16)get_uint16(); }
	uint32 get_uint32();
	sint32 get_sint32() { return (sint32)get_uint32(); }
	// `count` 16-bit words into `out`; false (and nothing read) when the
	// payload does not hold them all.
	bool get_uint16_array(uint16 *out, uint32 count);
	// The next `n` bytes, which are passed over; null when the payload does
	// not hold them all.
	const uint8 *get_bytes(uint32 n);

	// At a fixed offset from the start, for layouts that are tables of
	// offsets per version; the read position does not move.
	uint8 get_uint8_at(uint32 at);
	uint16 get_uint16_at(uint32 at);
	uint32 get_uint32_at(uint32 at);
	// The `n` bytes at offset `at`; null when they are not all inside.
	const uint8 *get_bytes_at(uint32 at, uint32 n);

	// The versioned-payload rule: when bit 15 of the first word is set, its
	// low 15 bits are the payload version; otherwise the version is 0 and
	// the word is already data (then it is not consumed). Call first.
	uint16 read_version();

	// True when the payload has at least `needed` bytes; otherwise logs that
	// the node of this reader and version is too short and is ignored.
	bool require(uint32 needed, const char *reader_name, int version) const;

private:
	const uint8 *data;
	uint8 *owned;
	uint32 size;
	uint32 pos;
	bool complete;
	bool overrun;

	// Whether `n` bytes lie at offset `at`; marks the overrun when not.
	bool inside(uint32 at, uint32 n);
	uint16 le16(uint32 at) const { return (uint16)(data[at] | (data[at + 1] << 8)); }
	uint32 le32(uint32 at) const
	{
		return (uint32)data[at] | ((uint32)data[at + 1] << 8) | ((uint32)data[at + 2] << 16) | ((uint32)data[at + 3] << 24);
	}
};

#endif
