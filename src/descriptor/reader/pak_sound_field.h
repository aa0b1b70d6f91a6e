#ifndef DESCRIPTOR_READER_PAK_SOUND_FIELD_H
#define DESCRIPTOR_READER_PAK_SOUND_FIELD_H

// The sound byte shared by crossing and vehicle nodes. A file name that
// runs past the payload gives no sound.

#include "../../keltypes.h"

class node_payload_t;

// The sound byte of crossing and vehicle nodes. 254 means that a sound file
// name follows at the payload's read position (one length byte, then that
// many characters); the sound is then that file's sample. 0 to 16 are old
// system sound numbers, mapped through the compatible sounds. Other values
// stay as they are (negative: no sound).
//
// False when the name runs beyond the payload; the sound is then -1 (none).
// With `who` set, the conversions are logged under that name.
bool read_pak_sound(node_payload_t &p, uint8 sound_byte, sint8 &sound, const char *who);

#endif
