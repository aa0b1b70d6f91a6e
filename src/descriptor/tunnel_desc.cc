// A tunnel type's portal images, the way built inside and its finance waytype.

#include "tunnel_desc.h"


// Finds a tunnel's portal images, inner way and finance waytype through child positions that
// depend on the stored season count. In the slope table a double slope has twice the index of its
// single one, so 4 and 8 both give column 1.
const sint8 tunnel_desc_t::slope_indices[81] = {
	-1, -1, -1, -1,  1, -1, -1, -1,  1, -1,  // 0..9
	-1, -1,  2, -1, -1, -1, -1, -1, -1, -1,  // 10..19
	-1, -1, -1, -1,  2, -1, -1, -1,  3, -1,  // 20..29
	-1, -1, -1, -1, -1, -1,  0, -1, -1, -1,  // 30..39
	-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 40..49
	-1, -1, -1, -1, -1, -1,  3, -1, -1, -1,  // 50..59
	-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 60..69
	-1, -1,  0, -1, -1, -1, -1, -1, -1, -1,  // 70..79
	-1                                       // 80
};


const imagelist_desc_t *tunnel_desc_t::get_portal_images(bool front, bool snow) const
{
	uint32 child = front ? 3 : 2;
	if(snow && number_of_seasons != 0) {
		// Moves back list 2 to 5 and front list 3 to 6.
		child += 3;
	}
	return get_child<imagelist_desc_t>(child);
}


const way_desc_t *tunnel_desc_t::get_way_desc() const
{
	// The way follows the snow lists: child 5 with 0 seasons, child 7 with 1.
	return with_way ? get_child<way_desc_t>(5u + 2u * number_of_seasons) : nullptr;
}


waytype_t tunnel_desc_t::get_finance_waytype() const
{
	const way_desc_t *way = get_way_desc();
	return way && way->get_styp() == type_tram ? tram_wt : get_waytype();
}
