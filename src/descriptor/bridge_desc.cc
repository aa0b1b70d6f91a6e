// A bridge type's images: the straight, start and ramp images for a
// direction, slope and height, with snow images, and its checksum.

#include "bridge_desc.h"

#include "../network/checksum.h"
#include "ground_desc.h"


// Finds the image lists of a bridge and the slot in them for each deck, start and ramp. A slope
// becomes a column from 0 to 7, which is looked up in a table of single or double pieces;
// has_image_beyond decides beforehand whether the bridge has the high pieces. The name comes from
// the cursor skin, so a bridge without a cursor has none.
const char *bridge_desc_t::get_name() const
{
	const skin_desc_t *cursor = get_cursor();
	return cursor ? cursor->get_name() : nullptr;
}


const imagelist_desc_t *bridge_desc_t::get_images(bool front, bool snow) const
{
	uint32 child = (uint32)offset + (front ? 1 : 0);
	// The cursor skin sits between the normal and the snow pair, hence 3 and not 2. A bridge
	// without snow images falls back to its normal lists.
	if(snow && number_of_seasons != 0) {
		child += 3;
	}
	return get_child<imagelist_desc_t>(child);
}


bool bridge_desc_t::has_image_beyond(uint16 index, bool back_only) const
{
	for(int side = 0; side < (back_only ? 1 : 2); side++) {
		const imagelist_desc_t *list = get_images(side == 1);
		if(list && list->get_count() > index && list->get_image_id(index) != NO_IMAGE) {
			return true;
		}
	}
	return false;
}


sint32 bridge_desc_t::get_straight(ribi_t::ribi ribi, sint8 height) const
{
	const bool ns = (ribi & ribi_t::northsouth) != 0;
	// The north-south high deck in the back list decides for both directions.
	if(height > 1 && has_image_beyond(NS_Segment2, true)) {
		return ns ? NS_Segment2 : OW_Segment2;
	}
	return ns ? NS_Segment : OW_Segment;
}


namespace {

// The slot of a slope among the eight straight slopes: south, double
// south, east, double east, west, double west, north, double north.
int slope_column(slope_t::type slope)
{
	switch(slope) {
		case 4:  return 0;
		case 8:  return 1;
		case 12: return 2;
		case 24: return 3;
		case 28: return 4;
		case 56: return 5;
		case 36: return 6;
		case 72: return 7;
		default: return -1;
	}
}

// Indexed by slope_column, with img_t values as entries, so reordering img_t breaks these tables.
// A high piece lies 12 slots above its single one: slope 72 is column 7 and gives start 15, or 3
// from the single table.
const sint32 start_double[8] = { 2, 14, 5, 17, 4, 16, 3, 15 };
const sint32 start_single[8] = { 2, 2, 5, 5, 4, 4, 3, 3 };
const sint32 ramp_double[8] = { 7, 19, 8, 20, 9, 21, 6, 18 };
const sint32 ramp_single[8] = { 7, 7, 8, 8, 9, 9, 6, 6 };

} // namespace


sint32 bridge_desc_t::get_start(slope_t::type slope) const
{
	const int c = slope_column(slope);
	if(c < 0) {
		return -1;
	}
	return ground_desc_t::double_grounds && has_image_beyond(S_Start2, true) ? start_double[c] : start_single[c];
}


sint32 bridge_desc_t::get_ramp(slope_t::type slope) const
{
	const int c = slope_column(slope);
	if(c < 0) {
		return -1;
	}
	return ground_desc_t::double_grounds && has_double_ramp() ? ramp_double[c] : ramp_single[c];
}


bool bridge_desc_t::has_double_ramp() const
{
	return has_image_beyond(N_Rampe2, false);
}


bool bridge_desc_t::has_double_start() const
{
	return has_image_beyond(S_Start2, false);
}


void bridge_desc_t::calc_checksum(checksum_t *chk) const
{
	obj_desc_transport_related_t::calc_checksum(chk);
	chk->input(pillars_every);
	chk->input(pillars_asymmetric);
	chk->input(max_length);
	chk->input(max_height);
}
