#ifndef DESCRIPTOR_READER_PAYLOAD_AT_H
#define DESCRIPTOR_READER_PAYLOAD_AT_H

#include "../../keltypes.h"
#include "node_payload.h"

// Little-endian values at fixed offsets of a payload, for layouts that are
// tables of offsets per version. The reader checks the payload size for the
// layout (node_payload_t::require) before it reads.
struct payload_at_t
{
	const uint8 *d;

	explicit payload_at_t(const node_payload_t &p) : d(p.get_data()) {}

	uint8 u8(uint32 at) const { return d[at]; }
	uint16 u16(uint32 at) const { return (uint16)(d[at] | (d[at + 1] << 8)); }
	uint32 u32(uint32 at) const
	{
		return (uint32)d[at] | ((uint32)d[at + 1] << 8) | ((uint32)d[at + 2] << 16) | ((uint32)d[at + 3] << 24);
	}

	// The payload version: the low 15 bits of a first word with bit 15 set,
	// else 0.
	static uint16 version(const node_payload_t &p)
	{
		if(p.get_size() < 2) {
			return 0;
		}
		const uint16 word = (uint16)(p.get_data()[0] | (p.get_data()[1] << 8));
		return (word & 0x8000) ? (uint16)(word & 0x7FFF) : 0;
	}
};

#endif
