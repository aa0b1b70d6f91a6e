#ifndef DESCRIPTOR_READER_NODE_PAYLOAD_H
#define DESCRIPTOR_READER_NODE_PAYLOAD_H

#include <cstdio>

#include "../../keltypes.h"
#include "../obj_node_info.h"

// The payload of one pak node, read into memory in one piece and decoded
// from there: little-endian values without padding. Reading beyond the end
// gives zeros and marks the payload as overrun, so a decoder can never leave
// the buffer; readers check the size against their layout first
// (require()) and refuse what is too short.
class node_payload_t
{
public:
	// Reads node.size bytes from the file. The loader has checked that the
	// file holds them.
	node_payload_t(FILE *fp, const obj_node_info_t &node);
	~node_payload_t();
	node_payload_t(const node_payload_t &) = delete;
	node_payload_t &operator=(const node_payload_t &) = delete;

	// False when the file ended before the payload did.
	bool is_complete() const { return complete; }
	uint32 get_size() const { return size; }
	const uint8 *get_data() const { return data; }
	uint32 get_pos() const { return pos; }
	uint32 get_remaining() const { return size - pos; }
	bool is_overrun() const { return overrun; }

	uint8 get_uint8();
	sint8 get_sint8() { return (sint8)get_uint8(); }
	uint16 get_uint16();
	sint16 get_sint16() { return (sint16)get_uint16(); }
	uint32 get_uint32();
	sint32 get_sint32() { return (sint32)get_uint32(); }

	// The versioned-payload rule: when bit 15 of the first word is set, its
	// low 15 bits are the payload version; otherwise the version is 0 and
	// the word is already data (then it is not consumed). Call first.
	uint16 read_version();

	// True when the payload has at least `needed` bytes; otherwise logs that
	// the node of this reader and version is too short and is ignored.
	bool require(uint32 needed, const char *reader_name, int version) const;

private:
	uint8 *data;
	uint32 size;
	uint32 pos;
	bool complete;
	bool overrun;

	bool take(uint32 n);
};

#endif
