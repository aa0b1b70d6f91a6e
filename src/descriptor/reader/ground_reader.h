#ifndef DESCRIPTOR_READER_GROUND_READER_H
#define DESCRIPTOR_READER_GROUND_READER_H

// The reader of ground image nodes. Grounds are not part of the pakset
// checksum.

#include "obj_reader.h"

// GRND nodes: an empty payload, the images in child 2. The grounds go into
// the named slots of ground_desc_t; they are neither reference targets nor
// part of the pakset checksum.
class ground_reader_t : public obj_reader_t
{
public:
	static ground_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;
	bool successfully_loaded() const override;

	obj_type get_type() const override { return obj_ground; }
	const char *get_type_name() const override { return "ground"; }

private:
	ground_reader_t() { register_reader(); }
};

#endif
