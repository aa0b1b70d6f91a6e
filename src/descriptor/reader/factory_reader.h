#ifndef DESCRIPTOR_READER_FACTORY_READER_H
#define DESCRIPTOR_READER_FACTORY_READER_H

// The readers of factory nodes and of their smoke, slot and field nodes.
// Only the factory itself is registered; the others live as its children.

#include "obj_reader.h"

class factory_desc_t;
class field_class_desc_t;
class field_group_desc_t;

// FACT nodes: a kind of industry with its building, smoke, goods slots and
// fields, which are the nodes of the readers below; only the factory itself
// is registered, with the factory registry.
class factory_reader_t : public obj_reader_t
{
public:
	static factory_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;
	bool successfully_loaded() const override;

	obj_type get_type() const override { return obj_factory; }
	const char *get_type_name() const override { return "factory"; }

private:
	factory_reader_t() { register_reader(); }
};


class factory_smoke_reader_t : public obj_reader_t
{
public:
	static factory_smoke_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;

	obj_type get_type() const override { return obj_fsmoke; }
	const char *get_type_name() const override { return "factory smoke"; }

private:
	factory_smoke_reader_t() { register_reader(); }
};


class factory_supplier_reader_t : public obj_reader_t
{
public:
	static factory_supplier_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;

	obj_type get_type() const override { return obj_fsupplier; }
	const char *get_type_name() const override { return "factory supplier"; }

private:
	factory_supplier_reader_t() { register_reader(); }
};


class factory_product_reader_t : public obj_reader_t
{
public:
	static factory_product_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;

	obj_type get_type() const override { return obj_fproduct; }
	const char *get_type_name() const override { return "factory product"; }

private:
	factory_product_reader_t() { register_reader(); }
};


// FFIE nodes. Old groups (version 1) have one built-in field class, made
// while the group is read; when the group is complete that class takes over
// the group's images.
class factory_field_group_reader_t : public obj_reader_t
{
public:
	static factory_field_group_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;

	obj_type get_type() const override { return obj_ffield; }
	const char *get_type_name() const override { return "factory field"; }

private:
	factory_field_group_reader_t() : pending_group(nullptr), pending_class(nullptr) { register_reader(); }

	// The old group being read and its built-in class.
	field_group_desc_t *pending_group;
	field_class_desc_t *pending_class;
};


class factory_field_class_reader_t : public obj_reader_t
{
public:
	static factory_field_class_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;

	obj_type get_type() const override { return obj_ffldclass; }
	const char *get_type_name() const override { return "factory field class"; }

private:
	factory_field_class_reader_t() { register_reader(); }
};

#endif
