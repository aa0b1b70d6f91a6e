// The bounds-checked little-endian decoder of pak node payloads.

#include "node_payload.h"

#include "../../kelmem.h"
#include "../../utils/log.h"

namespace {

// What an empty payload hands out for zero bytes: a valid pointer.
const uint8 no_bytes = 0;

} // namespace


node_payload_t::node_payload_t(FILE *fp, const obj_node_info_t &node) :
	data(nullptr), owned(nullptr), size(node.size), pos(0), complete(true), overrun(false)
{
	// An empty node allocates nothing and leaves data null; inside() then refuses every read of
	// one byte or more.
	if(size) {
		owned = static_cast<uint8 *>(xmalloc(size));
		const size_t got = fread(owned, 1, size, fp);
		if(got != size) {
			// What is missing reads as zeros; the caller learns of it.
			for(size_t i = got; i < size; i++) {
				owned[i] = 0;
			}
			complete = false;
		}
		data = owned;
	}
}


// Null bytes force the size to 0, so data is never dereferenced. owned stays null because the
// buffer remains the caller's.
node_payload_t::node_payload_t(const uint8 *bytes, uint32 size) :
	data(bytes), owned(nullptr), size(bytes ? size : 0), pos(0), complete(true), overrun(false)
{
}


node_payload_t::~node_payload_t()
{
	guarded_free(owned);
}


bool node_payload_t::inside(uint32 at, uint32 n)
{
	// Subtracting avoids the wrap of at + n: with size 10, at 4 and n 0xFFFFFFFF the sum would be
	// 3 and pass, while n > 6 is refused.
	if(at > size || n > size - at) {
		overrun = true;
		return false;
	}
	return true;
}


uint8 node_payload_t::get_uint8()
{
	if(!inside(pos, 1)) {
		pos = size;
		return 0;
	}
	return data[pos++];
}


uint16 node_payload_t::get_uint16()
{
	// With one byte left, that byte is dropped too: pos goes to the end, so later reads in order
	// also give zeros instead of misaligned values.
	if(!inside(pos, 2)) {
		pos = size;
		return 0;
	}
	const uint16 v = le16(pos);
	pos += 2;
	return v;
}


uint32 node_payload_t::get_uint32()
{
	if(!inside(pos, 4)) {
		pos = size;
		return 0;
	}
	const uint32 v = le32(pos);
	pos += 4;
	return v;
}


bool node_payload_t::get_uint16_array(uint16 *out, uint32 count)
{
	// Halving the remainder keeps 2 * count from overflowing. Unlike the single reads, a refusal
	// leaves pos where it was.
	if(count > get_remaining() / 2) {
		overrun = true;
		return false;
	}
	for(uint32 i = 0; i < count; i++) {
		out[i] = le16(pos + 2 * i);
	}
	pos += 2 * count;
	return true;
}


const uint8 *node_payload_t::get_bytes(uint32 n)
{
	if(!inside(pos, n)) {
		pos = size;
		return nullptr;
	}
	const uint8 *at = data ? data + pos : &no_bytes;
	pos += n;
	return at;
}


uint8 node_payload_t::get_uint8_at(uint32 at)
{
	return inside(at, 1) ? data[at] : 0;
}


uint16 node_payload_t::get_uint16_at(uint32 at)
{
	return inside(at, 2) ? le16(at) : 0;
}


uint32 node_payload_t::get_uint32_at(uint32 at)
{
	return inside(at, 4) ? le32(at) : 0;
}


const uint8 *node_payload_t::get_bytes_at(uint32 at, uint32 n)
{
	if(!inside(at, n)) {
		return nullptr;
	}
	return data ? data + at : &no_bytes;
}


uint16 node_payload_t::read_version()
{
	// A payload too short for a version word counts as version 0 and is not marked overrun.
	if(size - pos < 2) {
		return 0;
	}
	const uint16 word = le16(pos);
	// 0x8003 gives version 3 and moves pos by 2; 0x0003 gives 0 and is read again as data.
	if(word & 0x8000) {
		pos += 2;
		return word & 0x7FFF;
	}
	return 0;
}


bool node_payload_t::require(uint32 needed, const char *reader_name, int version) const
{
	// Compares the whole size, not what remains, so needed includes bytes already read.
	if(size >= needed) {
		return true;
	}
	dbg->error("node_payload_t::require()", "%s node of version %d has %u bytes, but needs %u; node ignored",
		reader_name ? reader_name : "?", version, size, needed);
	return false;
}
