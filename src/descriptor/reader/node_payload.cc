#include "node_payload.h"

#include "../../kelmem.h"
#include "../../utils/log.h"


node_payload_t::node_payload_t(FILE *fp, const obj_node_info_t &node) :
	data(nullptr), size(node.size), pos(0), complete(true), overrun(false)
{
	if(size) {
		data = static_cast<uint8 *>(xmalloc(size));
		const size_t got = fread(data, 1, size, fp);
		if(got != size) {
			// What is missing reads as zeros; the caller learns of it.
			for(size_t i = got; i < size; i++) {
				data[i] = 0;
			}
			complete = false;
		}
	}
}


node_payload_t::~node_payload_t()
{
	guarded_free(data);
}


bool node_payload_t::take(uint32 n)
{
	if(n > size - pos) {
		pos = size;
		overrun = true;
		return false;
	}
	return true;
}


uint8 node_payload_t::get_uint8()
{
	if(!take(1)) {
		return 0;
	}
	return data[pos++];
}


uint16 node_payload_t::get_uint16()
{
	if(!take(2)) {
		return 0;
	}
	const uint16 v = (uint16)(data[pos] | (data[pos + 1] << 8));
	pos += 2;
	return v;
}


uint32 node_payload_t::get_uint32()
{
	if(!take(4)) {
		return 0;
	}
	const uint32 v = (uint32)data[pos] | ((uint32)data[pos + 1] << 8) | ((uint32)data[pos + 2] << 16) | ((uint32)data[pos + 3] << 24);
	pos += 4;
	return v;
}


uint16 node_payload_t::read_version()
{
	if(size - pos < 2) {
		return 0;
	}
	const uint16 word = (uint16)(data[pos] | (data[pos + 1] << 8));
	if(word & 0x8000) {
		pos += 2;
		return word & 0x7FFF;
	}
	return 0;
}


bool node_payload_t::require(uint32 needed, const char *reader_name, int version) const
{
	if(size >= needed) {
		return true;
	}
	dbg->error("node_payload_t::require()", "%s node of version %d has %u bytes, but needs %u; node ignored",
		reader_name ? reader_name : "?", version, size, needed);
	return false;
}
