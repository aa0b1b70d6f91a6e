#ifndef DESCRIPTOR_BRIDGE_DESC_H
#define DESCRIPTOR_BRIDGE_DESC_H

// The bridge type descriptor read from a pak. Its image children are
// counted from an offset that depends on the node version.

#include "../dataobj/ribi.h"
#include "imagelist_desc.h"
#include "obj_desc.h"
#include "skin_desc.h"

class tool_t;

// A bridge type (BRDG node): costs, speed, the waytype it carries, its
// pillars, its length and height limits, and the images of its pieces.
//
// The image children are counted from `offset`: nodes from version 8 on
// start with the name and the credit text, older ones directly with the
// images. offset + 0 the back images, + 1 the front images, + 2 the cursor
// skin, whose name is the bridge's name, + 3 and + 4 the snow back and front
// images when the bridge has snow images.
class bridge_desc_t : public obj_desc_transport_related_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_bridge; }

	// The image slots of the back and front lists: decks running north-south
	// and east-west, starts on the south, north, west and east slopes, ramps
	// rising north, south, east and west, pillars under the two decks; then
	// the same for double heights (high decks, starts and ramps on double
	// slopes, pillars).
	enum img_t {
		NS_Segment, OW_Segment, S_Start, N_Start, W_Start, O_Start, N_Rampe, S_Rampe, O_Rampe, W_Rampe, NS_Pillar, OW_Pillar,
		NS_Segment2, OW_Segment2, S_Start2, N_Start2, W_Start2, O_Start2, N_Rampe2, S_Rampe2, O_Rampe2, W_Rampe2, NS_Pillar2, OW_Pillar2
	};

	bridge_desc_t() : builder(nullptr), pillars_every(0), pillars_asymmetric(false), offset(0), max_length(0), max_height(0), number_of_seasons(0) {}

	// The name of the cursor skin, under which the bridge is registered.
	const char *get_name() const;
	const skin_desc_t *get_cursor() const { return get_child<skin_desc_t>((uint32)(offset + 2)); }

	// The back (or front) image list, the snow one when `snow` is asked and
	// the bridge has snow images; null when missing.
	const imagelist_desc_t *get_images(bool front, bool snow = false) const;

	// The image slots of the pieces (img_t values, -1 for none). The high
	// deck is used above height 1 when the bridge has it. The starts and
	// ramps on double slopes are used only where the ground textures have
	// double slopes (ground_desc_t::double_grounds) and the bridge has those
	// images; otherwise double slopes take the single-slope pieces.
	sint32 get_straight(ribi_t::ribi ribi, sint8 height) const;
	static sint32 get_pillar(ribi_t::ribi ribi) { return (ribi & ribi_t::northsouth) ? NS_Pillar : OW_Pillar; }
	sint32 get_start(slope_t::type slope) const;
	sint32 get_ramp(slope_t::type slope) const;
	sint32 get_end(bool on_slope, slope_t::type ground_slope, slope_t::type way_slope) const
	{
		return on_slope ? get_start(ground_slope) : get_ramp(way_slope);
	}
	bool has_double_ramp() const;
	bool has_double_start() const;

	uint8 get_pillar_every() const { return pillars_every; }
	bool get_pillar_asymmetric() const { return pillars_asymmetric; }
	uint8 get_max_length() const { return max_length; }
	uint8 get_max_height() const { return max_height; }
	uint8 get_number_of_seasons() const { return number_of_seasons; }
	sint32 get_offset() const { return offset; }

	// The build tool that the bridge builder made, or null.
	tool_t *get_builder() const { return builder; }
	void set_builder(tool_t *tool) { builder = tool; }

	// The transport-related fields, then the pillar distance, the asymmetry
	// and the length and height limits.
	void calc_checksum(checksum_t *chk) const;

private:
	tool_t *builder;
	uint8 pillars_every;
	bool pillars_asymmetric;
	sint32 offset;
	uint8 max_length;
	uint8 max_height;
	uint8 number_of_seasons;

	// Whether the back or the front list holds more than `index` images and
	// a valid image at `index`.
	bool has_image_beyond(uint16 index, bool back_only) const;

	friend class bridge_reader_t;
};

#endif
