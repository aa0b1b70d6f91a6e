#ifndef DESCRIPTOR_PEDESTRIAN_DESC_H
#define DESCRIPTOR_PEDESTRIAN_DESC_H

// The pedestrian kind descriptor, animated or still. A still kind has only
// frame 0.

#include "imagelist_desc.h"
#include "obj_desc.h"

class checksum_t;

// A kind of pedestrian (PASS node): children 0 name, 1 credit text, 2 the
// images. A kind that is not animated has an image list by direction index
// (0 to 7 as for vehicles); an animated one a two-dimensional list
// [direction][frame].
class pedestrian_desc_t : public obj_named_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_pedestrian; }

	// The distance of the walking line from the tile edge, in 1/256 of a
	// tile, when the pak gives none.
	static const uint16 DEFAULT_OFFSET = 20;

	pedestrian_desc_t() : chance(0), steps_per_frame(0), offset(DEFAULT_OFFSET) {}

	uint16 get_chance() const { return chance; }
	// 0: not animated; otherwise the steps one animation frame lasts.
	uint16 get_steps_per_frame() const { return steps_per_frame; }
	uint16 get_offset() const { return offset; }

	// The still images by direction; null for an animated kind.
	const imagelist_desc_t *get_image_list() const { return steps_per_frame ? nullptr : get_child<imagelist_desc_t>(2); }
	// The frames by direction; null for a kind that is not animated.
	const imagelist2d_desc_t *get_animation() const { return steps_per_frame ? get_child<imagelist2d_desc_t>(2) : nullptr; }

	// The number of frames of a direction; 0 for a kind that is not animated.
	uint16 get_frames(uint8 dir) const
	{
		const imagelist2d_desc_t *anim = get_animation();
		const imagelist_desc_t *frames = anim ? anim->get_list(dir) : nullptr;
		return frames ? frames->get_count() : 0;
	}

	// The image of a direction and frame; a kind that is not animated has
	// only frame 0. None where the lists have none.
	const image_t *get_image(uint8 dir, uint16 frame = 0) const
	{
		if(steps_per_frame == 0) {
			const imagelist_desc_t *list = get_image_list();
			return list && frame == 0 ? list->get_image(dir) : nullptr;
		}
		const imagelist2d_desc_t *anim = get_animation();
		return anim ? anim->get_image(dir, frame) : nullptr;
	}
	image_id get_image_id(uint8 dir, uint16 frame = 0) const
	{
		const image_t *image = get_image(dir, frame);
		return image ? image->imageid : NO_IMAGE;
	}

	// The chance.
	void calc_checksum(checksum_t *chk) const;

private:
	uint16 chance;
	uint16 steps_per_frame;
	uint16 offset;

	friend class pedestrian_reader_t;
};

#endif
