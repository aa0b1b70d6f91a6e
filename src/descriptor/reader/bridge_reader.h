#ifndef DESCRIPTOR_READER_BRIDGE_READER_H
#define DESCRIPTOR_READER_BRIDGE_READER_H

// The reader of bridge nodes. A bridge is registered under the name of its
// cursor skin.

#include "obj_reader.h"

// BRDG nodes: bridge types, registered with the bridge builder under the
// name of their cursor skin and fed into the pakset checksum.
class bridge_reader_t : public obj_reader_t
{
public:
	static bridge_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;

	obj_type get_type() const override { return obj_bridge; }
	const char *get_type_name() const override { return "bridge"; }

private:
	bridge_reader_t() { register_reader(); }
};

#endif
