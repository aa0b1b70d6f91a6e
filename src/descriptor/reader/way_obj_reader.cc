// Reading WYOB nodes into way-object types.

#include "way_obj_reader.h"

#include "../../obj/wayobj.h"
#include "../../utils/log.h"
#include "../way_obj_desc.h"
#include "node_payload.h"

// Decodes a way-object payload field by field in its stored order, then enters the finished
// descriptor into the registry of wayobj_t.
way_obj_reader_t way_obj_reader_t::the_instance;


obj_desc_t *way_obj_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	// The top bit is masked off, so 0x8001 reads as version 1. A payload under two bytes gives
	// version 0, which the next test rejects.
	const uint16 version = p.get_size() >= 2 ? (uint16)(p.get_uint16() & 0x7FFF) : 0;
	if(version != 1) {
		dbg->fatal("way_obj_reader_t::read_node()", "Invalid version %d", version);
	}
	// The 20 bytes include the version word: 2 + 3 * 4 + 2 * 2 + 2 * 1.
	if(!p.require(20, "way_obj_reader_t::read_node()", version)) {
		return nullptr;
	}

	way_obj_desc_t *desc = new way_obj_desc_t();
	desc->axle_load = 9999;
	desc->price = (sint32)p.get_uint32();
	desc->maintenance = (sint32)p.get_uint32();
	desc->topspeed = (sint32)p.get_uint32();
	desc->intro_date = p.get_uint16();
	desc->retire_date = p.get_uint16();
	desc->wtyp = p.get_uint8();
	desc->own_wtype = p.get_uint8();

	// Dates count months from year 0, so 22801 prints as 2/1900.
	dbg->message("way_obj_reader_t::read_node()",
		"version=%d price=%d maintenance=%d topspeed=%d wtype=%d own_wtype=%d intro=%i/%i, retire=%i/%i",
		version, desc->price, desc->maintenance, desc->topspeed, desc->wtyp, desc->own_wtype,
		desc->intro_date % 12 + 1, desc->intro_date / 12, desc->retire_date % 12 + 1, desc->retire_date / 12);
	return desc;
}


void way_obj_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<way_obj_desc_t>(slot, "wayobj", [](way_obj_desc_t *desc) {
		return wayobj_t::register_desc(desc);
	});
}


bool way_obj_reader_t::successfully_loaded() const
{
	return wayobj_t::successfully_loaded();
}
