#ifndef DESCRIPTOR_ROADSIGN_DESC_H
#define DESCRIPTOR_ROADSIGN_DESC_H

// The descriptor of signs and signals, whose kind is a set of flag bits.
// The left-traffic offset only moves the image and is not checksummed.

#include "imagelist_desc.h"
#include "obj_desc.h"
#include "skin_desc.h"

class checksum_t;
class tool_t;

// A kind of sign or signal on a way: one-way, choose and private-way signs,
// traffic lights and the rail signals. The kind is a set of flag bits.
//
// Children: 0 name, 1 credit text, 2 the sign's images (laid out by kind),
// 3 the cursor skin (image 0 the tool cursor, image 1 the icon).
class roadsign_desc_t : public obj_desc_transport_related_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_roadsign; }

	enum types {
		NONE                  = 0,
		ONE_WAY               = 1,
		CHOOSE_SIGN           = 2,
		PRIVATE_ROAD          = 4,
		SIGN_SIGNAL           = 8,
		SIGN_PRE_SIGNAL       = 16,
		ONLY_BACKIMAGE        = 32,
		SIGN_LONGBLOCK_SIGNAL = 64,
		END_OF_CHOOSE_AREA    = 128,
		SIGN_PRIORITY_SIGNAL  = 256
	};

	uint16 get_flags() const { return flags; }
	bool is_single_way() const { return (flags & ONE_WAY) != 0; }
	bool is_choose_sign() const { return (flags & CHOOSE_SIGN) != 0; }
	bool is_private_way() const { return (flags & PRIVATE_ROAD) != 0; }
	bool is_signal() const { return (flags & SIGN_SIGNAL) != 0; }
	bool is_pre_signal() const { return (flags & SIGN_PRE_SIGNAL) != 0; }
	bool is_longblock_signal() const { return (flags & SIGN_LONGBLOCK_SIGNAL) != 0; }
	bool is_end_choose_signal() const { return (flags & END_OF_CHOOSE_AREA) != 0; }
	bool is_priority_signal() const { return (flags & SIGN_PRIORITY_SIGNAL) != 0; }

	// Pixel offset of the image (base size) when traffic drives on the left.
	sint8 get_offset_left() const { return offset_left; }
	// Minimum speed in internal units (km/h * 1024 / 80); 0 for none.
	uint16 get_min_speed() const { return min_speed; }

	const imagelist_desc_t *get_images() const { return get_child<imagelist_desc_t>(2); }
	image_id get_image_id(uint16 i) const { return get_images() ? get_images()->get_image_id(i) : NO_IMAGE; }
	uint16 get_count() const { return get_images() ? get_images()->get_count() : 0; }
	const skin_desc_t *get_cursor() const { return get_child<skin_desc_t>(3); }

	// The tool that builds this sign, made by the sign registry; null when
	// the sign has no cursor to build it with.
	tool_t *get_builder() const { return builder; }
	void set_builder(tool_t *tool) { builder = tool; }

	// The transport-related fields, then flags and minimum speed. The left
	// offset only moves the image and is not part of it.
	void calc_checksum(checksum_t *chk) const;

private:
	tool_t *builder = nullptr;
	uint16 flags = 0;
	sint8 offset_left = 14;
	uint16 min_speed = 0;

	friend class roadsign_reader_t;
};

#endif
