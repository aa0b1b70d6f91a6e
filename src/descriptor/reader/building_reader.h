#ifndef DESCRIPTOR_READER_BUILDING_READER_H
#define DESCRIPTOR_READER_BUILDING_READER_H

// The readers of building and building tile nodes. Old kind and level
// numbers are converted before a building is registered.

#include "obj_reader.h"

class building_desc_t;

// BUIL nodes: buildings of every kind. Old paks number kinds and station
// levels differently; reading and registration convert them, then the
// building goes to the building registry.
class building_reader_t : public obj_reader_t
{
public:
	static building_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;
	bool successfully_loaded() const override;

	obj_type get_type() const override { return obj_building; }
	const char *get_type_name() const override { return "building"; }

	// The kind, waytype, goods and layout conversions of registration, for a
	// building just read (before it is registered).
	static void convert_old_types(building_desc_t *desc);

private:
	building_reader_t() { register_reader(); }
};


// TILE nodes: the images of one tile of a building. They live only as
// children of their building.
class tile_reader_t : public obj_reader_t
{
public:
	static tile_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;

	obj_type get_type() const override { return obj_tile; }
	const char *get_type_name() const override { return "tile"; }

private:
	tile_reader_t() { register_reader(); }
};

#endif
