// Reading SOUN nodes into the sound registry.

#include "sound_reader.h"

#include <cstring>
#include <string>

#include "../../utils/log.h"
#include "../sound_desc.h"
#include "node_payload.h"

// Reads a sound node into a short-lived descriptor, enters it in the sound registry and frees it
// again.
sound_reader_t sound_reader_t::the_instance;


obj_desc_t *sound_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 version = p.read_version();
	if(version != 1 && version != 2) {
		dbg->fatal("sound_reader_t::read_node()", "version %i not supported. File corrupt?", version);
	}
	if(!p.require(version == 1 ? 4 : 6, "sound_reader_t::read_node()", version)) {
		return nullptr;
	}
	sound_desc_t *desc = new sound_desc_t();
	desc->nr = p.get_uint16();
	// The number is read in both versions. The word after it exists in version 2 only and is
	// merely tested for zero; the name's length comes from the bytes that remain.
	if(version == 2 && p.get_uint16() != 0) {
		const uint32 left = p.get_remaining();
		const char *name = reinterpret_cast<const char *>(p.get_bytes(left));
		// The search stops at the payload's end. Without a zero byte the name is not used and the
		// slot stays the number read above.
		if(memchr(name, 0, left) == nullptr) {
			dbg->error("sound_reader_t::read_node()", "sound file name without terminating zero byte; ignored");
		}
		else {
			// The slot is the number of this file's sample.
			desc->nr = (uint16)sound_desc_t::get_sound_id(name);
		}
	}
	return desc;
}


void sound_reader_t::register_obj(obj_desc_t *&desc)
{
	sound_desc_t *sound = static_cast<sound_desc_t *>(desc);
	// Registration and the log line both use the descriptor, so they must come before it is freed.
	sound_desc_t::register_desc(sound);
	dbg->message("sound_reader_t::read_node()", "sound %s registered at %i", sound->get_name() ? sound->get_name() : "", sound->get_sound_id());
	delete_child_array(sound);
	delete sound;
	desc = nullptr;
}
