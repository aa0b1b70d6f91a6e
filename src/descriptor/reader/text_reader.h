#ifndef DESCRIPTOR_READER_TEXT_READER_H
#define DESCRIPTOR_READER_TEXT_READER_H

// The reader of text nodes. Texts are never registered; they stay their
// parent's children.

#include "obj_reader.h"

// TEXT nodes: the payload is the text with its terminating zero byte. Texts
// are not registered; they stay in their parent's child array.
class text_reader_t : public obj_reader_t
{
public:
	static text_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;

	obj_type get_type() const override { return obj_text; }
	const char *get_type_name() const override { return "text"; }

private:
	text_reader_t() { register_reader(); }
};

#endif
