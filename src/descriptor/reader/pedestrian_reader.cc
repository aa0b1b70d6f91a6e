#include "pedestrian_reader.h"

#include "../../network/checksum.h"
#include "../../network/pakset_info.h"
#include "../../utils/log.h"
#include "../../vehicle/pedestrian.h"
#include "../pedestrian_desc.h"
#include "node_payload.h"

pedestrian_reader_t pedestrian_reader_t::the_instance;


obj_desc_t *pedestrian_reader_t::read_node(FILE *fp, obj_node_info_t &node)
{
	node_payload_t p(fp, node);
	if(!p.is_complete() || !p.require(2, "pedestrian_reader_t::read_node()", 0)) {
		return nullptr;
	}
	const uint16 first_word = p.get_data()[0] | (p.get_data()[1] << 8);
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
		if(p.get_remaining() >= 2) {
			desc->offset = p.get_uint16();
		}
	}

	dbg->message("pedestrian_reader_t::read_node()", "version=%i, chance=%i", version, desc->chance);
	return desc;
}


void pedestrian_reader_t::register_obj(obj_desc_t *&desc)
{
	pedestrian_desc_t *ped = static_cast<pedestrian_desc_t *>(desc);
	if(ped->get_name() == nullptr) {
		// Kinds are found by name; one without a name could never be saved.
		dbg->error("pedestrian_reader_t::register_obj()", "pedestrian without a name ignored");
		delete_child_array(ped);
		delete ped;
		desc = nullptr;
		return;
	}
	pedestrian_t::register_desc(ped);

	checksum_t *chk = new checksum_t();
	ped->calc_checksum(chk);
	pakset_info_t::append(ped->get_name(), get_type(), chk);
}


bool pedestrian_reader_t::successfully_loaded() const
{
	return pedestrian_t::successfully_loaded();
}
