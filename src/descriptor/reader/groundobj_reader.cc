// Reading GOBJ nodes into kinds of ground objects and animals.

#include "groundobj_reader.h"

#include "../../obj/groundobj.h"
#include "../../utils/log.h"
#include "../../vehicle/movingobj.h"
#include "../groundobj_desc.h"
#include "node_payload.h"

// Reads standing objects and animals from one node type and one layout. read_node converts the
// speed, and register_obj uses it to choose between groundobj_t and movingobj_t, so both
// registries must be complete for loading to succeed.
groundobj_reader_t groundobj_reader_t::the_instance;


obj_desc_t *groundobj_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 version = p.read_version();
	if(version != 1) {
		dbg->fatal("groundobj_reader_t::read_node()", "version %i not supported!", version);
	}
	// The version word and the fields up to the 32-bit cost add up to 16 bytes.
	if(!p.require(16, "groundobj_reader_t::read_node()", version)) {
		return nullptr;
	}

	groundobj_desc_t *desc = new groundobj_desc_t();
	desc->climates = p.get_uint16();
	desc->chance = p.get_uint16();
	desc->number_of_seasons = p.get_uint8();
	desc->trees_on_top = p.get_uint8() != 0;
	// A stored 50 becomes 640, which the message below turns back into 50. Even 1 gives 12, so a
	// speed of 0 comes from a stored 0 alone.
	desc->speed = (sint32)(((uint32)p.get_uint16() * 1024) / 80);
	desc->waytype = p.get_uint16();
	desc->cost = p.get_sint32();
	desc->index = 0;

	dbg->message("groundobj_reader_t::read_node()", "version=%i, climates=$%X, seasons=%i, chance=%i, speed=%i, ways=%i, cost=%d, trees_on_top=%i",
		version, desc->climates, desc->number_of_seasons, desc->chance, (desc->speed * 5 + 31) / 64,
		desc->waytype, desc->cost, desc->trees_on_top ? 1 : 0);
	return desc;
}


void groundobj_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<groundobj_desc_t>(slot, "groundobj", [](groundobj_desc_t *obj) {
		// Any speed other than 0 makes it a moving object.
		return obj->get_speed() != 0 ? movingobj_t::register_desc(obj) : groundobj_t::register_desc(obj);
	});
}


bool groundobj_reader_t::successfully_loaded() const
{
	// Both lists are built whatever the first one reports.
	const bool statics = groundobj_t::successfully_loaded();
	const bool moving = movingobj_t::successfully_loaded();
	return statics && moving;
}
