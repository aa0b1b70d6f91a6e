#ifndef DESCRIPTOR_READER_CITYCAR_READER_H
#define DESCRIPTOR_READER_CITYCAR_READER_H

// The reader of city-car nodes. Like every reader it decodes only through
// the payload, which never reads past the node.

#include "obj_reader.h"

// CCAR nodes: city-car kinds, registered with the city cars.
class citycar_reader_t : public obj_reader_t
{
public:
	static citycar_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;
	bool successfully_loaded() const override;

	obj_type get_type() const override { return obj_citycar; }
	const char *get_type_name() const override { return "citycar"; }

private:
	citycar_reader_t() { register_reader(); }
};

#endif
