#ifndef DESCRIPTOR_READER_GROUNDOBJ_READER_H
#define DESCRIPTOR_READER_GROUNDOBJ_READER_H

// The reader of ground object nodes. Static objects and animals go to
// different registries.

#include "obj_reader.h"

// GOBJ nodes: kinds of static ground objects (speed 0) and of wandering
// animals (any other speed), each registered with its own registry.
class groundobj_reader_t : public obj_reader_t
{
public:
	static groundobj_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;
	bool successfully_loaded() const override;

	obj_type get_type() const override { return obj_groundobj; }
	const char *get_type_name() const override { return "groundobj"; }

private:
	groundobj_reader_t() { register_reader(); }
};

#endif
