// Reading GRND nodes into grounds.

#include "ground_reader.h"

#include "../../utils/log.h"
#include "../ground_desc.h"

// Makes a ground descriptor from a node without payload; a size other than 0 is a fatal error.
ground_reader_t ground_reader_t::the_instance;


obj_desc_t *ground_reader_t::read_node(node_payload_t &, obj_node_info_t &node)
{
	if(node.size != 0) {
		const obj_tag_text_t tag(node.type);
		dbg->fatal("obj_reader_t::read_node()", "node of type %.4s must have size 0, but has size %u", tag.c_str(), node.size);
	}
	return new ground_desc_t();
}


void ground_reader_t::register_obj(obj_desc_t *&desc)
{
	// The descriptor goes straight to ground_desc_t, not through enter_named_desc as with goods or
	// crossings.
	ground_desc_t::register_desc(static_cast<ground_desc_t *>(desc));
}


bool ground_reader_t::successfully_loaded() const
{
	return ground_desc_t::successfully_loaded();
}
