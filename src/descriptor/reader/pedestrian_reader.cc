// Reading PASS nodes into pedestrian kinds.

#include "pedestrian_reader.h"

#include "../../utils/log.h"
#include "../../vehicle/pedestrian.h"
#include "../pedestrian_desc.h"
#include "node_payload.h"

// Turns a pedestrian node into a descriptor in read_node(), by the layout its version names, and
// hands it to pedestrian_t in register_obj() once its children are read.
pedestrian_reader_t pedestrian_reader_t::the_instance;


obj_desc_t *pedestrian_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	if(!p.require(2, "pedestrian_reader_t::read_node()", 0)) {
		return nullptr;
	}
	// Fetched by offset before read_version(), because in a version 0 node the first word is the
	// chance itself.
	const uint16 first_word = p.get_uint16_at(0);
	const uint16 version = p.read_version();

	pedestrian_desc_t *desc = new pedestrian_desc_t();
	if(version == 0) {
		desc->chance = first_word;
	}
	else if(version == 1) {
		if(!p.require(4, "pedestrian_reader_t::read_node()", version)) {
			delete desc;
			return nullptr;
		}
		desc->chance = p.get_uint16();
		// Nodes written before animation end behind the chance; what they
		// lack keeps its default.
		if(p.get_remaining() >= 2) {
			desc->steps_per_frame = p.get_uint16();
		}
		// Tested anew, since the fields are optional in this order: a 6-byte node (version,
		// chance, steps) sets steps_per_frame but keeps the default offset.
		if(p.get_remaining() >= 2) {
			desc->offset = p.get_uint16();
		}
	}

	dbg->message("pedestrian_reader_t::read_node()", "version=%i, chance=%i", version, desc->chance);
	return desc;
}


void pedestrian_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<pedestrian_desc_t>(slot, "pedestrian", [](pedestrian_desc_t *ped) {
		return pedestrian_t::register_desc(ped);
	});
}


bool pedestrian_reader_t::successfully_loaded() const
{
	return pedestrian_t::successfully_loaded();
}
