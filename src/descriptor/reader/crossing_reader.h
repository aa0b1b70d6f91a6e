#ifndef DESCRIPTOR_READER_CROSSING_READER_H
#define DESCRIPTOR_READER_CROSSING_READER_H

// The reader of level-crossing nodes. Like every reader it decodes only
// through the payload, which never reads past the node.

#include "obj_reader.h"

// CRSS nodes: level-crossing kinds, filed with the crossing registry.
class crossing_reader_t : public obj_reader_t
{
public:
	static crossing_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;

	obj_type get_type() const override { return obj_crossing; }
	const char *get_type_name() const override { return "crossing"; }

private:
	crossing_reader_t() { register_reader(); }
};

#endif
