#ifndef DESCRIPTOR_SOUND_DESC_H
#define DESCRIPTOR_SOUND_DESC_H

// The sound node and the registry of sound samples. Names that would lead
// out of the sound folder are refused; main thread only.

#include "../keltypes.h"
#include "obj_desc.h"

// A SOUN node (child 0: the name, which is the sound file's name), and the
// static registry of sounds: file names to sample numbers, the 16 system
// sounds that the program and the menus play by number, and the ambient
// sounds. Main thread only.
class sound_desc_t : public obj_named_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_sound; }

	static const int NO_SOUND_ID = -1;
	static const int MAX_COMPATIBLE = 16;
	// The system sounds that SOUN nodes may fill.
	static const int MAX_NODE_COMPATIBLE = 9;

	// Sample numbers of the system sounds; -1 where none is loaded.
	static sint16 compatible_sound_id[MAX_COMPATIBLE];
	static sint16 beach_sound;
	static sint16 forest_sound;
	static sint16 climate_sounds[MAX_CLIMATES];

	// Switches the registry on, sets the sound folder to the program folder
	// + pakset folder + "sound/" and reads "sound.tab" there: the system
	// sounds by the keys sound[0] ... sound[15], then the ambient sounds.
	static void init();

	// The sample number of a sound file in the sound folder, loading it on
	// first use; -1 when it cannot be loaded (then a later request tries
	// again). Names that would leave the sound folder are refused.
	static sint16 get_sound_id(const char *name);

	// Loads the node's sound and enters it as its system sound. False with
	// sound off, for a file that does not load, or a slot beyond 8.
	static bool register_desc(sound_desc_t *desc);

	// Forgets every loaded name and system sound and switches the registry
	// off (tests).
	static void reset();

	sint16 get_sound_id() const { return sound_id; }
	uint16 get_compatible_number() const { return nr; }

private:
	sint16 sound_id = 0;
	uint16 nr = 0;

	friend class sound_reader_t;
};

#endif
