#ifndef DESCRIPTOR_VEHICLE_DESC_H
#define DESCRIPTOR_VEHICLE_DESC_H

// The vehicle kind descriptor: costs, capacity, power and couplings. Its
// inherited maintenance stays 0; vehicles have running and fixed costs.

#include "goods_desc.h"
#include "imagelist_desc.h"
#include "obj_desc.h"
#include "skin_desc.h"

class checksum_t;

// A kind of rail car, road vehicle, ship or aircraft: costs, speed, capacity
// and goods, weight, power and gear, engine, sound, length, which vehicles
// may be coupled before and behind it, and its images in eight directions.
// The inherited maintenance stays 0: vehicles have running and fixed costs.
//
// Children: 0 name, 1 credit text, 2 the goods carried, 3 the smoke skin
// (none: no smoke), 4 the empty images by direction, 5 the loaded images (by
// direction, or [direction][goods set] with goods-specific sets), then
// `leader_count` allowed leaders, `trailer_count` allowed trailers (a null
// entry allows running first or last) and, with goods-specific sets, the
// goods of each set.
class vehicle_desc_t : public obj_desc_transport_related_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_vehicle; }

	enum engine_t {
		unknown   = 255,
		steam     = 0,
		diesel    = 1,
		electric  = 2,
		bio       = 3,
		sail      = 4,
		fuel_cell = 5,
		hydrogene = 6,
		battery   = 7
	};

	// Length units per tile.
	static const uint8 CARUNITS_PER_TILE = 16;

	uint16 get_capacity() const { return capacity; }
	uint16 get_loading_time() const { return loading_time; }
	// Empty weight in kilograms.
	uint32 get_weight() const { return weight; }
	// Engine power in kW; 0 for a vehicle without engine.
	uint32 get_power() const { return power; }
	uint16 get_running_cost() const { return running_cost; }
	uint32 get_fixed_cost() const { return fixed_cost; }
	// Gear factor on the power, 64 meaning 1.
	uint16 get_gear() const { return gear; }
	uint8 get_length() const { return len; }
	sint8 get_sound() const { return sound; }
	uint8 get_leader_count() const { return leader_count; }
	uint8 get_trailer_count() const { return trailer_count; }
	uint8 get_engine_type() const { return engine_type; }
	sint8 get_freight_image_type() const { return freight_image_type; }

	const goods_desc_t *get_freight_type() const { return get_child<goods_desc_t>(2); }
	const skin_desc_t *get_smoke() const { return get_child<skin_desc_t>(3); }

	// Allowed leader or trailer i; null for a "none" entry.
	const vehicle_desc_t *get_leader(uint8 i) const { return i < leader_count ? get_child<vehicle_desc_t>(6u + i) : nullptr; }
	const vehicle_desc_t *get_trailer(uint8 i) const
	{
		return i < trailer_count ? get_child<vehicle_desc_t>(6u + leader_count + i) : nullptr;
	}

	// The image for a direction (0..7) and, for a loaded vehicle, its goods.
	// The diagonal directions 4 to 7 fall back to direction - 4; goods
	// without an image set of their own take the first set; NO_IMAGE when
	// there is none.
	image_id get_image_id(uint8 dir, const goods_desc_t *goods) const;

	// Whether v may run behind this vehicle; with v null, whether this
	// vehicle may run last.
	bool can_lead(const vehicle_desc_t *v) const;
	// Whether this vehicle may run behind v; with v null, whether it may run
	// first.
	bool can_follow(const vehicle_desc_t *v) const;
	// Whether `back` may be coupled behind `front`.
	static bool can_couple(const vehicle_desc_t *front, const vehicle_desc_t *back)
	{
		return front->can_lead(back) && back->can_follow(front);
	}

	// The transport-related fields, the vehicle's numbers, then the names of
	// the goods and of every leader and trailer ("NULL" for none). Works
	// before references are resolved (the names of the references) and after.
	void calc_checksum(checksum_t *chk) const;

private:
	uint16 capacity = 0;
	uint16 loading_time = 0;
	uint32 weight = 0;
	uint32 power = 0;
	uint16 running_cost = 0;
	uint32 fixed_cost = 0;
	uint16 gear = 0;
	uint8 len = 0;
	sint8 sound = 0;
	uint8 leader_count = 0;
	uint8 trailer_count = 0;
	uint8 engine_type = 0;
	sint8 freight_image_type = 0;

	// Whether child i is an empty entry (or missing).
	bool is_none_entry(uint32 i) const { return get_child_desc(i) == nullptr; }

	friend class vehicle_reader_t;
};

#endif
