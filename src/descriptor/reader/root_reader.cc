// Reading the ROOT node of a pak file.

#include "root_reader.h"

#include "../../utils/log.h"

root_reader_t root_reader_t::the_instance;


obj_desc_t *root_reader_t::read_node(node_payload_t &, obj_node_info_t &node)
{
	if(node.size != 0) {
		const obj_tag_text_t tag(node.type);
		dbg->fatal("obj_reader_t::read_node()", "node of type %.4s must have size 0, but has size %u", tag.c_str(), node.size);
	}
	return new obj_desc_t();
}


void root_reader_t::register_obj(obj_desc_t *&desc)
{
	// The objects below the root are registered already; only references
	// placed directly under the root keep its child array alive.
	delete_child_array(desc);
	delete desc;
	desc = nullptr;
}
