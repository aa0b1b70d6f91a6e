#ifndef DESCRIPTOR_GOODS_DESC_H
#define DESCRIPTOR_GOODS_DESC_H

// The goods descriptor, passengers and mail included. Goods of the same
// category may be carried in each other's place.

#include "obj_desc.h"
#include "text_desc.h"

class checksum_t;

// One kind of freight, passengers and mail included (GOOD node): child 0
// the name, child 1 the credit text. Goods packets, stops, factories and
// vehicles refer to it by its index in the goods registry or by its
// category index.
class goods_desc_t : public obj_named_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_good; }

	// What a goods gets when its pak gives no weight or no colour.
	static const uint16 DEFAULT_WEIGHT = 100;
	static const uint8 NO_COLOR = 255;

	goods_desc_t() :
		base_value(0), value(0), catg(0), catg_index(0), goods_index(0),
		color(NO_COLOR), speed_bonus(0), weight_per_unit(DEFAULT_WEIGHT) {}

	// Value per unit as the pak gives it, and scaled by the world's
	// multiplier.
	uint16 get_base_value() const { return base_value; }
	uint16 get_value() const { return value; }

	// 0: special freight, a goods of its own; 1 to 31: goods of the same
	// category can be carried in each other's place.
	uint8 get_catg() const { return catg; }
	uint8 get_catg_index() const { return catg_index; }
	// The position in the registry's list.
	uint8 get_index() const { return goods_index; }
	// Palette index on the map.
	uint8 get_color() const { return color; }
	uint16 get_speed_bonus() const { return speed_bonus; }
	uint16 get_weight_per_unit() const { return weight_per_unit; }

	// The text of the unit its amounts are counted in, the text after the
	// name and the credit; empty without one.
	const char *get_mass() const
	{
		const text_desc_t *text = get_child<text_desc_t>(2);
		return text && text->get_text() ? text->get_text() : "";
	}

	// The translation key of the category: "special freight" or
	// "CATEGORY_01" to "CATEGORY_31".
	const char *get_catg_name() const;

	bool is_interchangeable(const goods_desc_t *other) const { return other && catg_index == other->catg_index; }

	// Base value, category, speed bonus and weight, in this order.
	void calc_checksum(checksum_t *chk) const;

private:
	uint16 base_value;
	uint16 value;
	uint8 catg;
	uint8 catg_index;
	uint8 goods_index;
	uint8 color;
	uint16 speed_bonus;
	uint16 weight_per_unit;

	friend class goods_reader_t;
	friend class goods_manager_t;
};

#endif
