// Reading XREF nodes into references by name.

#include "xref_reader.h"

#include <cstring>

#include "../../utils/log.h"
#include "../xref_desc.h"
#include "node_payload.h"

xref_reader_t xref_reader_t::the_instance;


obj_desc_t *xref_reader_t::read_node(node_payload_t &payload, obj_node_info_t &node)
{
	if(payload.get_size() < 5) {
		// Without target tag and flag there is nothing to refer to: the child
		// stays empty.
		dbg->error("xref_reader_t::read_node()", "reference node of %u bytes is too short; ignored", node.size);
		return nullptr;
	}
	const obj_type type = (obj_type)payload.get_uint32();
	const bool fatal = payload.get_uint8() != 0;
	const uint32 length = payload.get_remaining();
	const char *name = reinterpret_cast<const char *>(payload.get_bytes(length));
	if(memchr(name, 0, length) == nullptr) {
		// Malformed, but the reference still counts with the characters it
		// has, so a mandatory one is still reported when it does not resolve.
		dbg->error("xref_reader_t::read_node()", "reference name without terminating zero byte");
	}
	return xref_desc_t::create(type, fatal, name, length);
}


void xref_reader_t::register_obj(obj_desc_t *&desc)
{
	xref_desc_t *xref = static_cast<xref_desc_t *>(desc);
	if(*xref->get_name() == 0 && !xref->is_fatal()) {
		// An empty optional reference: the child is simply absent.
		xref_desc_t::destroy(xref);
		desc = nullptr;
		return;
	}
	xref_to_resolve(xref->get_xref_type(), xref->get_name(), &desc, xref->is_fatal());
}
