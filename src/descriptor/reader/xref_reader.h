#ifndef DESCRIPTOR_READER_XREF_READER_H
#define DESCRIPTOR_READER_XREF_READER_H

// The reader of reference nodes. A reference marked fatal that does not
// resolve is a fatal error once all paks are read.

#include "obj_reader.h"

// XREF nodes: uint32 target tag, uint8 fatal flag (non-zero: the reference
// must resolve), then the target's name with its terminating zero byte.
class xref_reader_t : public obj_reader_t
{
public:
	static xref_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;

	obj_type get_type() const override { return obj_xref; }
	const char *get_type_name() const override { return "reference"; }

private:
	xref_reader_t() { register_reader(); }
};

#endif
