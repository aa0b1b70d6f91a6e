// Reading the sound byte of crossing and vehicle nodes, with the sound file
// name that may follow it.

#include "pak_sound_field.h"

#include <cstring>

#include "../../utils/log.h"
#include "../sound_desc.h"
#include "node_payload.h"


bool read_pak_sound(node_payload_t &p, uint8 sound_byte, sint8 &sound, const char *who)
{
	if(sound_byte == 254) {
		const uint8 len = p.get_uint8();
		const uint8 *text = p.is_overrun() ? nullptr : p.get_bytes(len);
		if(text == nullptr) {
			sound = -1;
			return false;
		}
		char name[256];
		memcpy(name, text, len);
		name[len] = 0;
		sound = (sint8)sound_desc_t::get_sound_id(name);
		if(who) {
			dbg->message(who, "sound %s to %i", name, sound);
		}
		return true;
	}
	if(sound_byte <= 16) {
		sound = (sint8)sound_desc_t::compatible_sound_id[sound_byte % sound_desc_t::MAX_COMPATIBLE];
		if(who) {
			dbg->message(who, "old sound %i to %i", sound_byte, sound);
		}
		return true;
	}
	sound = (sint8)sound_byte;
	return true;
}
