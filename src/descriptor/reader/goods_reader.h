#ifndef DESCRIPTOR_READER_GOODS_READER_H
#define DESCRIPTOR_READER_GOODS_READER_H

// The reader of goods nodes. The goods get their indices only when the
// registry completes after all paks.

#include "obj_reader.h"

// GOOD nodes: the goods go into the goods registry and are the targets of
// the references of vehicles and factories.
class goods_reader_t : public obj_reader_t
{
public:
	static goods_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;
	bool successfully_loaded() const override;

	obj_type get_type() const override { return obj_good; }
	const char *get_type_name() const override { return "good"; }

private:
	goods_reader_t() { register_reader(); }
};

#endif
