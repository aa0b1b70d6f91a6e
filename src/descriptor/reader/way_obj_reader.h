#ifndef DESCRIPTOR_READER_WAY_OBJ_READER_H
#define DESCRIPTOR_READER_WAY_OBJ_READER_H

// The reader of way-object nodes. Like every reader it decodes only
// through the payload, which never reads past the node.

#include "obj_reader.h"

// WYOB nodes: way objects such as overhead lines, registered with the way
// objects' registry and fed into the pakset checksum.
class way_obj_reader_t : public obj_reader_t
{
public:
	static way_obj_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;
	bool successfully_loaded() const override;

	obj_type get_type() const override { return obj_wayobj; }
	const char *get_type_name() const override { return "way-object"; }

private:
	way_obj_reader_t() { register_reader(); }
};

#endif
