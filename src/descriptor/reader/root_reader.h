#ifndef DESCRIPTOR_READER_ROOT_READER_H
#define DESCRIPTOR_READER_ROOT_READER_H

// The reader of the root node that holds a file's objects. The root
// itself is not kept.

#include "obj_reader.h"

// The ROOT node at the top of a file: an empty payload whose children are the
// objects of the file. The root descriptor itself is not kept.
class root_reader_t : public obj_reader_t
{
public:
	static root_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;

	obj_type get_type() const override { return obj_root; }
	const char *get_type_name() const override { return "root"; }

private:
	root_reader_t() { register_reader(); }
};

#endif
