#ifndef DESCRIPTOR_READER_VEHICLE_READER_H
#define DESCRIPTOR_READER_VEHICLE_READER_H

// The reader of vehicle nodes in all their payload layouts. Counts a
// payload gives are cut to the children the node really has.

#include "obj_reader.h"

class vehicle_desc_t;

// VHCL nodes: vehicle kinds in twelve payload layouts, entered into the
// vehicle registry and made the target of references by name.
class vehicle_reader_t : public obj_reader_t
{
public:
	static vehicle_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;
	bool successfully_loaded() const override;

	obj_type get_type() const override { return obj_vehicle; }
	const char *get_type_name() const override { return "vehicle"; }

private:
	vehicle_reader_t() { register_reader(); }

	// Cuts the leader, trailer and goods image counts of the payload to the
	// node's children.
	static void clamp_child_lists(vehicle_desc_t *desc);
};

#endif
