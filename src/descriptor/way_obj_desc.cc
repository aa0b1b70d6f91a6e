// A way object's images for crossings, slopes and diagonals, and its checksum.

#include "way_obj_desc.h"

#include "../network/checksum.h"
#include "way_desc.h"


// Finds images in fixed child lists, front and back apart and without seasons, and leaves the
// choice of slot to the static helpers of way_desc_t, so the lists must keep the slot order of a
// way's lists. A missing list or an unsuitable direction or slope gives NO_IMAGE.
image_id way_obj_desc_t::image_of(uint32 child, uint16 index) const
{
	const imagelist_desc_t *list = get_child<imagelist_desc_t>(child);
	return list ? list->get_image_id(index) : NO_IMAGE;
}


image_id way_obj_desc_t::get_crossing_image_id(ribi_t::ribi ribi, bool second, bool front) const
{
	const imagelist_desc_t *list = get_child<imagelist_desc_t>(front ? 2 : 3);
	if(list == nullptr) {
		return NO_IMAGE;
	}
	if(list->get_count() >= 17) {
		const int k = way_desc_t::junction_image_offset(ribi);
		return k < 0 ? NO_IMAGE : list->get_image_id((uint16)(16 + (second ? 5 : 0) + k));
	}
	return list->get_image_id(ribi);
}


image_id way_obj_desc_t::slope_image_of(uint32 child, slope_t::type slope) const
{
	const imagelist_desc_t *list = get_child<imagelist_desc_t>(child);
	const int index = way_desc_t::slope_image_index(slope);
	if(list == nullptr || index < 0) {
		return NO_IMAGE;
	}
	const image_id image = list->get_image_id((uint16)index);
	// Here the single slope steps in whatever the length of the list, unlike for ways: slope 56
	// has index 6 and falls back to slot 2, the image of slope 28.
	if(image == NO_IMAGE && index >= 4) {
		return list->get_image_id((uint16)(index - 4));
	}
	return image;
}


image_id way_obj_desc_t::diagonal_image_of(uint32 child, ribi_t::ribi ribi) const
{
	const int index = way_desc_t::diagonal_image_index(ribi);
	return index < 0 ? NO_IMAGE : image_of(child, (uint16)index);
}


void way_obj_desc_t::calc_checksum(checksum_t *chk) const
{
	obj_desc_transport_related_t::calc_checksum(chk);
	chk->input(own_wtype);
}
