#ifndef DESCRIPTOR_CITYCAR_DESC_H
#define DESCRIPTOR_CITYCAR_DESC_H

// The descriptor of a city car kind. Speeds are in internal units, km/h
// * 1024 / 80.

#include "imagelist_desc.h"
#include "obj_desc.h"

class checksum_t;

// A kind of private car that cities put on their roads (CCAR node):
// children 0 name, 1 credit text, 2 the image list by direction index
// (0 south, 1 west, 2 south-west, 3 south-east, 4 north, 5 east,
// 6 north-east, 7 north-west). Speeds are internal units, km/h * 1024 / 80.
class citycar_desc_t : public obj_desc_timelined_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_citycar; }

	// The slowest a city car may be: 1.25 km/h.
	static const uint16 MIN_SPEED = 16;

	citycar_desc_t() : chance(0), speed(0) {}

	// Weight with which this kind is picked among the kinds of the date.
	uint16 get_chance() const { return chance; }
	// Top speed in internal units.
	uint16 get_speed() const { return speed; }

	const imagelist_desc_t *get_images() const { return get_child<imagelist_desc_t>(2); }
	// The image for a direction index; none where the list has none (there
	// is no fallback to the opposite direction).
	const image_t *get_image(uint8 dir) const
	{
		const imagelist_desc_t *list = get_images();
		return list ? list->get_image(dir) : nullptr;
	}
	image_id get_image_id(uint8 dir) const
	{
		const image_t *image = get_image(dir);
		return image ? image->imageid : NO_IMAGE;
	}

	// Dates, chance and speed, in this order.
	void calc_checksum(checksum_t *chk) const;

private:
	uint16 chance;
	uint16 speed;

	friend class citycar_reader_t;
};

#endif
