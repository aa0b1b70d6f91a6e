// Reading CRSS nodes into level-crossing kinds.

#include "crossing_reader.h"

#include "../../dataobj/crossing_logic.h"
#include "../../utils/log.h"
#include "../crossing_desc.h"
#include "node_payload.h"
#include "pak_sound_field.h"

// Turns the payload of a crossing node into a crossing_desc_t and offers it to crossing_logic_t.
// read_node takes the fields front to back, so the order of its reads is the node format. A node
// that is too short gives null, and a descriptor already made is deleted first. register_obj then
// decides by the first speed limit whether the kind is filed.
crossing_reader_t crossing_reader_t::the_instance;

namespace {

const char *const WHO = "crossing_reader_t::read_node()";

// Version word, two waytypes, two speed limits, two animation times, sound.
const uint32 FIXED_SIZE = 17;

}


obj_desc_t *crossing_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 version = p.read_version();

	// Version 0 nodes are just two waytypes in 16-bit words, 4 bytes in all; later versions store
	// them as bytes.
	if(version == 0) {
		dbg->error(WHO, "Old version of crossings cannot be used!");
		if(!p.require(4, WHO, version)) {
			return nullptr;
		}
		crossing_desc_t *desc = new crossing_desc_t();
		desc->waytype1 = p.get_uint16();
		desc->waytype2 = p.get_uint16();
		desc->sound = 0;
		desc->intro_date = 0;
		desc->retire_date = 0;
		return desc;
	}
	if(version > 2) {
		dbg->fatal(WHO, "Invalid version %d", version);
	}
	if(!p.require(FIXED_SIZE, WHO, version)) {
		return nullptr;
	}

	crossing_desc_t *desc = new crossing_desc_t();
	desc->waytype1 = p.get_uint8();
	desc->waytype2 = p.get_uint8();
	desc->maxspeed1 = p.get_uint16();
	desc->maxspeed2 = p.get_uint16();
	desc->open_animation_time = p.get_uint32();
	desc->closed_animation_time = p.get_uint32();
	const uint8 sound_byte = p.get_uint8();
	if(!read_pak_sound(p, sound_byte, desc->sound, nullptr)) {
		dbg->error(WHO, "sound name runs beyond the node; node ignored");
		delete desc;
		return nullptr;
	}
	if(version == 1) {
		// Always available.
		desc->intro_date = 0;
		desc->retire_date = 65535;
	}
	else {
		// The dates follow a sound field of varying length, so the size is checked from the
		// current position and not against FIXED_SIZE. At position 17, for example, the node must
		// have 21 bytes.
		if(!p.require(p.get_pos() + 4, WHO, version)) {
			delete desc;
			return nullptr;
		}
		desc->intro_date = p.get_uint16();
		desc->retire_date = p.get_uint16();
	}

	dbg->message(WHO, "version=%i, waytype1=%d, waytype2=%d, topspeed1=%i, topspeed2=%i, open_time=%i, close_time=%i, sound=%i",
		version, (int)desc->waytype1, (int)desc->waytype2, (int)desc->maxspeed1, (int)desc->maxspeed2,
		(int)desc->open_animation_time, (int)desc->closed_animation_time, (int)desc->sound);
	return desc;
}


void crossing_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<crossing_desc_t>(slot, "crossing", [](crossing_desc_t *desc) {
		// Old nodes have no speed limits: they are never offered.
		if(desc->get_maxspeed(0) != 0) {
			crossing_logic_t::register_desc(desc);
		}
		// A crossing that was left out still counts as accepted.
		return true;
	});
}
