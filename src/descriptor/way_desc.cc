// A way type's images for junctions, switches, slopes and diagonals, by
// season and side, and its checksum.

#include "way_desc.h"

#include "../network/checksum.h"


// Turns a direction set, slope or bend into an image in two steps: list_base picks the child with
// the flat list for the season and side, then a static helper or the direction bits themselves
// pick the slot in the list. Slopes lie one child above the flat list, diagonals two. A -1 from
// either step ends as NO_IMAGE. The static helpers also serve way objects, so their slot order
// binds both kinds of list.
int way_desc_t::junction_image_offset(ribi_t::ribi ribi)
{
	switch(ribi) {
		case ribi_t::northsoutheast: return 0;
		case ribi_t::northeastwest:  return 1;
		case ribi_t::northsouthwest: return 2;
		case ribi_t::southeastwest:  return 3;
		case ribi_t::all:            return 4;
		default:                     return -1;
	}
}


int way_desc_t::slope_image_index(slope_t::type slope)
{
	switch(slope) {
		case 4:  return 0;
		case 12: return 1;
		case 28: return 2;
		case 36: return 3;
		case 8:  return 4;
		case 24: return 5;
		case 56: return 6;
		case 72: return 7;
		default: return -1;
	}
}


int way_desc_t::diagonal_image_index(ribi_t::ribi ribi)
{
	switch(ribi) {
		case ribi_t::northeast: return 0;
		case ribi_t::southeast: return 1;
		case ribi_t::northwest: return 2;
		case ribi_t::southwest: return 3;
		default:                return -1;
	}
}


int way_desc_t::list_base(uint8 season, bool front) const
{
	if(front && !has_front_images) {
		return -1;
	}
	// Snow lists count only when the way has them, so a snow request on any other way gets the
	// normal lists.
	const bool snow = season != 0 && number_of_seasons != 0;
	if(number_of_seasons == 0) {
		return front ? 6 : 2;
	}
	if(front) {
		return snow ? 12 : 9;
	}
	return snow ? 6 : 2;
}


image_id way_desc_t::get_image_id(ribi_t::ribi ribi, uint8 season, bool front) const
{
	const imagelist_desc_t *list = get_list(list_base(season, front));
	return list ? list->get_image_id(ribi) : NO_IMAGE;
}


image_id way_desc_t::get_switch_image_id(ribi_t::ribi ribi, uint8 season, bool front, bool second) const
{
	const imagelist_desc_t *list = get_list(list_base(season, front));
	if(list == nullptr) {
		return NO_IMAGE;
	}
	if(list->get_count() > 16) {
		const int k = junction_image_offset(ribi);
		// The second position of a four-way junction is slot 16 + 5 + 4 = 25.
		return k < 0 ? NO_IMAGE : list->get_image_id((uint16)(16 + (second ? 5 : 0) + k));
	}
	return list->get_image_id(ribi);
}


image_id way_desc_t::get_slope_image_id(slope_t::type slope, uint8 season, bool front) const
{
	const int base = list_base(season, front);
	// A -1 must be passed on as it is: adding 1 would give child 0, which is the name and no image
	// list.
	const imagelist_desc_t *list = get_list(base < 0 ? -1 : base + 1);
	const int index = slope_image_index(slope);
	if(list == nullptr || index < 0) {
		return NO_IMAGE;
	}
	const image_id image = list->get_image_id((uint16)index);
	// Slope 8 has index 4 and may take slot 0, the image of slope 4, but in a list of more than 4
	// images the gap stays empty.
	if(image == NO_IMAGE && index >= 4 && list->get_count() <= 4) {
		return list->get_image_id((uint16)(index - 4));
	}
	return image;
}


image_id way_desc_t::get_diagonal_image_id(ribi_t::ribi ribi, uint8 season, bool front) const
{
	const int base = list_base(season, front);
	const imagelist_desc_t *list = get_list(base < 0 ? -1 : base + 2);
	const int index = diagonal_image_index(ribi);
	return list && index >= 0 ? list->get_image_id((uint16)index) : NO_IMAGE;
}


bool way_desc_t::has_double_slopes() const
{
	const imagelist_desc_t *back = get_list(3);
	if(back && back->get_count() > 4) {
		return true;
	}
	// Without front images this looks at child 3 again, which has just failed, so the answer is
	// false.
	const imagelist_desc_t *front = get_list(has_front_images ? (number_of_seasons == 0 ? 7 : 10) : 3);
	return front && front->get_count() > 4;
}


void way_desc_t::calc_checksum(checksum_t *chk) const
{
	obj_desc_transport_related_t::calc_checksum(chk);
	chk->input(max_weight);
	chk->input(styp);
	chk->input(has_double_slopes());
}
