// Reading TEXT nodes into texts.

#include "text_reader.h"

#include <cstring>

#include "../../utils/log.h"
#include "../text_desc.h"
#include "node_payload.h"

text_reader_t text_reader_t::the_instance;


obj_desc_t *text_reader_t::read_node(node_payload_t &p, obj_node_info_t &node)
{
	text_desc_t *desc = text_desc_t::create_uninitialised(node.size);
	memcpy(desc->get_buffer(), p.get_bytes(node.size), node.size);
	// The stored text always ends (a zero follows the bytes); a node that
	// lacks its own terminator is malformed but keeps its characters.
	if(node.size == 0 || memchr(desc->get_text(), 0, node.size) == nullptr) {
		dbg->error("text_reader_t::read_node()", "text node without terminating zero byte: \"%s\"", desc->get_text());
	}
	return desc;
}
