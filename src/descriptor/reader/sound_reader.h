#ifndef DESCRIPTOR_READER_SOUND_READER_H
#define DESCRIPTOR_READER_SOUND_READER_H

// The reader of sound nodes. Only the sound's entry in the registry is
// kept, not the node.

#include "obj_reader.h"

// SOUN nodes: a sound file that fills one system sound. The descriptor is
// not kept; only its entry in the sound registry remains.
class sound_reader_t : public obj_reader_t
{
public:
	static sound_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;

	obj_type get_type() const override { return obj_sound; }
	const char *get_type_name() const override { return "sound"; }

private:
	sound_reader_t() { register_reader(); }
};

#endif
