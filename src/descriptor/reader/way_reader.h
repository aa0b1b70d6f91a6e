#ifndef DESCRIPTOR_READER_WAY_READER_H
#define DESCRIPTOR_READER_WAY_READER_H

// The reader of way nodes. Way types become targets of references, since
// tunnels name their way.

#include "obj_reader.h"

// WAY nodes: way types, registered with the way builder, made targets of
// references (tunnels name their way) and fed into the pakset checksum.
class way_reader_t : public obj_reader_t
{
public:
	static way_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;
	bool successfully_loaded() const override;

	obj_type get_type() const override { return obj_way; }
	const char *get_type_name() const override { return "way"; }

private:
	way_reader_t() { register_reader(); }
};

#endif
