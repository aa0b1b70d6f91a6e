#ifndef DESCRIPTOR_READER_TUNNEL_READER_H
#define DESCRIPTOR_READER_TUNNEL_READER_H

// The reader of tunnel nodes. The oldest nodes carry no data; their values
// follow from the name.

#include "obj_reader.h"

class tunnel_desc_t;

// TUNL nodes: tunnel types, registered with the tunnel builder and fed into
// the pakset checksum.
class tunnel_reader_t : public obj_reader_t
{
public:
	static tunnel_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;

	obj_type get_type() const override { return obj_tunnel; }
	const char *get_type_name() const override { return "tunnel"; }

private:
	tunnel_reader_t() { register_reader(); }

	// The oldest tunnel nodes carry no data: their costs and speed follow
	// from their name.
	static void convert_old_tunnel(tunnel_desc_t *desc);
};

#endif
