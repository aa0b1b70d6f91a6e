#ifndef DESCRIPTOR_FACTORY_DESC_H
#define DESCRIPTOR_FACTORY_DESC_H

// The factory descriptor with its supplier and product slots, smoke and
// fields. Slot factors of 0 are refused by the registry, since production
// divides by them.

#include "../dataobj/koord.h"
#include "../keltypes.h"
#include "../tpl/weighted_vector_tpl.h"
#include "building_desc.h"
#include "goods_desc.h"
#include "obj_desc.h"
#include "skin_desc.h"

class checksum_t;

// One kind of field a factory may lay out around itself (FFCL node); child
// 0 the field images: the seasons in the order of the year, then the snow
// image when there is one.
class field_class_desc_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_ffldclass; }

	field_class_desc_t() : snow_image(0), production(0), capacity(0), spawn_weight(0) {}

	const skin_desc_t *get_images() const { return get_child<skin_desc_t>(0); }
	uint8 has_snow_image() const { return snow_image; }
	// Production and storage one field adds to its factory.
	uint16 get_field_production() const { return production; }
	uint16 get_storage_capacity() const { return capacity; }
	uint16 get_spawn_weight() const { return spawn_weight; }

	void calc_checksum(checksum_t *chk) const;

private:
	uint8 snow_image;
	uint16 production;
	uint16 capacity;
	uint16 spawn_weight;

	friend class factory_field_class_reader_t;
	friend class factory_field_group_reader_t;
};


// The fields of a factory (FFIE node): how many, how often a new one is
// laid out, and the classes they are drawn from (its children).
class field_group_desc_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_ffield; }

	field_group_desc_t() : probability(0), max_fields(0), min_fields(0), start_fields(0), field_classes(0) {}

	// Chance in 1/10000 per production step of adding a field.
	uint16 get_probability() const { return probability; }
	uint16 get_max_fields() const { return max_fields; }
	uint16 get_min_fields() const { return min_fields; }
	uint16 get_start_fields() const { return start_fields; }
	uint16 get_field_class_count() const { return field_classes; }
	const field_class_desc_t *get_field_class(uint16 i) const
	{
		return i < field_classes ? get_child<field_class_desc_t>(i) : nullptr;
	}

	// Class index -> spawn weight, for the random choice of a new field's
	// class; filled by init_field_class_indices().
	const weighted_vector_tpl<uint16> &get_field_class_indices() const { return field_class_indices; }

	// Rebuilds the weighted class list from the classes' spawn weights. A
	// group without classes keeps its list.
	void init_field_class_indices();

	void calc_checksum(checksum_t *chk) const;

private:
	uint16 probability;
	uint16 max_fields;
	uint16 min_fields;
	uint16 start_fields;
	uint16 field_classes;
	weighted_vector_tpl<uint16> field_class_indices;

	friend class factory_field_group_reader_t;
};


// Where a factory's smoke rises (FSMO node); child 0 the smoke skin.
class factory_smoke_desc_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_fsmoke; }

	const skin_desc_t *get_images() const { return get_child<skin_desc_t>(0); }
	// Tile of the source inside the building, in layout 0.
	koord get_pos_off() const { return pos_off; }
	// Pixel offset of the cloud on that tile.
	koord get_xy_off() const { return xy_off; }

private:
	koord pos_off;
	koord xy_off;

	friend class factory_smoke_reader_t;
};


// One goods a factory consumes (FSUP node); child 0 the goods.
class factory_supplier_desc_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_fsupplier; }

	factory_supplier_desc_t() : capacity(0), supplier_count(0), consumption(0) {}

	// Null when the goods reference did not resolve.
	const goods_desc_t *get_input_type() const { return get_child<goods_desc_t>(0); }
	uint16 get_capacity() const { return capacity; }
	// Suppliers to connect for this goods; 0: as many as needed.
	uint16 get_supplier_count() const { return supplier_count; }
	uint16 get_consumption() const { return consumption; }

	void calc_checksum(checksum_t *chk) const;

private:
	uint16 capacity;
	uint16 supplier_count;
	uint16 consumption;

	friend class factory_supplier_reader_t;
};


// One goods a factory produces (FPRO node); child 0 the goods.
class factory_product_desc_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_fproduct; }

	factory_product_desc_t() : capacity(0), factor(256) {}

	// Null when the goods reference did not resolve.
	const goods_desc_t *get_output_type() const { return get_child<goods_desc_t>(0); }
	uint16 get_capacity() const { return capacity; }
	// Production factor, 256 = 100 %.
	uint16 get_factor() const { return factor; }

	void calc_checksum(checksum_t *chk) const;

private:
	uint16 capacity;
	uint16 factor;

	friend class factory_product_reader_t;
};


// One kind of industry (FACT node). Children: 0 the building, 1 the smoke,
// then the supplier slots, the product slots and, when it has fields, the
// field group. Its name is its building's.
class factory_desc_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_factory; }

	enum site_t : uint32 { land = 0, water = 1, city = 2, river = 3, shore = 4, forest = 5 };

	// Demands of this value are derived by the factory itself.
	static const uint16 DEFAULT_DEMAND = 65535;

	factory_desc_t() :
		placement(land), productivity(0), range(0), chance(0), map_colour(0), supplier_count(0), product_count(0),
		fields(0), level(0), electricity_producer(false), expand_probability(0), expand_minimum(0), expand_range(0),
		expand_times(0), electric_boost(0), pax_boost(0), mail_boost(0), electric_demand(0), pax_demand(0),
		mail_demand(0), sound_id(-1), sound_interval(0xFFFFFFFF)
	{}

	// A chance p in 1/10000 per try, as the chance of at least one success
	// in 256 tries; in fixed point so that every instance computes the same.
	static uint16 rescale_probability(uint16 p);

	const char *get_name() const;
	// Null for a factory read without its building.
	const building_desc_t *get_building() const { return get_child<building_desc_t>(0); }
	const factory_smoke_desc_t *get_smoke() const { return get_child<factory_smoke_desc_t>(1); }

	uint16 get_supplier_count() const { return supplier_count; }
	uint16 get_product_count() const { return product_count; }
	// Null beyond the count and for a slot missing from the file.
	const factory_supplier_desc_t *get_supplier(uint16 i) const
	{
		return i < supplier_count ? get_child<factory_supplier_desc_t>(2u + i) : nullptr;
	}
	const factory_product_desc_t *get_product(uint16 i) const
	{
		return i < product_count ? get_child<factory_product_desc_t>(2u + supplier_count + i) : nullptr;
	}
	const field_group_desc_t *get_field_group() const
	{
		return fields ? get_child<field_group_desc_t>(2u + supplier_count + product_count) : nullptr;
	}
	// Whether a product slot makes this goods.
	bool is_producer_of(const goods_desc_t *goods) const;
	bool is_consumer_only() const { return product_count == 0; }

	site_t get_placement() const { return placement; }
	uint16 get_productivity() const { return productivity; }
	uint16 get_range() const { return range; }
	uint16 get_distribution_weight() const { return chance; }
	uint8 get_map_colour() const { return map_colour; }
	uint16 get_level() const { return level; }
	bool is_electricity_producer() const { return electricity_producer; }

	uint16 get_expand_probability() const { return expand_probability; }
	uint16 get_expand_minimum() const { return expand_minimum; }
	uint16 get_expand_range() const { return expand_range; }
	uint16 get_expand_times() const { return expand_times; }
	uint16 get_electric_boost() const { return electric_boost; }
	uint16 get_pax_boost() const { return pax_boost; }
	uint16 get_mail_boost() const { return mail_boost; }
	uint16 get_electric_demand() const { return electric_demand; }
	uint16 get_pax_demand() const { return pax_demand; }
	uint16 get_mail_demand() const { return mail_demand; }

	// -1 for no sound.
	sint16 get_sound() const { return sound_id; }
	// Milliseconds between sounds, 0xFFFFFFFF for none.
	uint32 get_sound_interval_ms() const { return sound_interval; }

	// Feeds the factory with its slots, its fields and its building. The
	// sound is not part of it.
	void calc_checksum(checksum_t *chk) const;

private:
	site_t placement;
	uint16 productivity;
	uint16 range;
	uint16 chance;
	uint8 map_colour;
	uint16 supplier_count;
	uint16 product_count;
	uint8 fields;
	uint16 level;
	bool electricity_producer;
	uint16 expand_probability;
	uint16 expand_minimum;
	uint16 expand_range;
	uint16 expand_times;
	uint16 electric_boost;
	uint16 pax_boost;
	uint16 mail_boost;
	uint16 electric_demand;
	uint16 pax_demand;
	uint16 mail_demand;
	sint16 sound_id;
	uint32 sound_interval;

	friend class factory_reader_t;
	friend class factory_builder_t;
};

#endif
