#ifndef DESCRIPTOR_CROSSING_DESC_H
#define DESCRIPTOR_CROSSING_DESC_H

// The level-crossing descriptor for a pair of waytypes. The order of its
// fields in the checksum must not change: the pakset checksum depends on it.

#include "imagelist_desc.h"
#include "obj_desc.h"

class checksum_t;

// A kind of level crossing of two waytypes. The first waytype is the
// yielding way, whose vehicles wait while the crossing is closed; the second
// is the priority way, whose vehicles close it. Each way has its own speed
// limit (km/h).
//
// Children: 0 name, 1 credit text, then image lists by orientation o (0 or
// 1): 2 + o open back, 4 + o open front, 6 + o closed back, 8 + o closed
// front. In each list image 0 is the summer and image 1 the winter image.
class crossing_desc_t : public obj_desc_timelined_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_crossing; }

	// Waytype i (0 yielding, 1 priority). A value from a damaged file that is
	// no waytype at all reads as invalid_wt.
	waytype_t get_waytype(uint8 i) const { return as_waytype(i == 0 ? waytype1 : waytype2); }
	// Speed limit on way i, in the order of the waytypes.
	sint32 get_maxspeed(uint8 i) const { return i == 0 ? maxspeed1 : maxspeed2; }
	// The speed limit for vehicles of this waytype: the first limit when it is
	// the first waytype, else the second.
	sint32 get_maxspeed_on(waytype_t wt) const { return (sint32)wt == waytype1 ? maxspeed1 : maxspeed2; }

	// Sound played when the crossing closes; negative for none.
	sint8 get_sound() const { return sound; }
	uint32 get_closed_animation_time() const { return closed_animation_time; }
	uint32 get_open_animation_time() const { return open_animation_time; }

	const imagelist_desc_t *get_image_list(bool closed, bool front, uint8 orientation) const
	{
		return get_child<imagelist_desc_t>(2u + (closed ? 4u : 0u) + (front ? 2u : 0u) + (orientation & 1u));
	}
	const imagelist_desc_t *get_open_back_images(uint8 o) const { return get_image_list(false, false, o); }
	const imagelist_desc_t *get_open_front_images(uint8 o) const { return get_image_list(false, true, o); }
	const imagelist_desc_t *get_closed_back_images(uint8 o) const { return get_image_list(true, false, o); }
	const imagelist_desc_t *get_closed_front_images(uint8 o) const { return get_image_list(true, true, o); }

	// Waytypes, animation times (closing first), speed limits and dates, in
	// this order: the pakset checksum depends on it.
	void calc_checksum(checksum_t *chk) const;

private:
	static waytype_t as_waytype(sint32 v)
	{
		return (v >= (sint32)invalid_wt && v <= (sint32)any_wt) ? static_cast<waytype_t>(v) : invalid_wt;
	}

	// Stored as read: old nodes may hold any 16-bit number here.
	sint32 waytype1 = 0;
	sint32 waytype2 = 0;
	sint8 sound = -1;
	uint32 closed_animation_time = 0;
	uint32 open_animation_time = 0;
	sint32 maxspeed1 = 0;
	sint32 maxspeed2 = 0;

	friend class crossing_reader_t;
};

#endif
