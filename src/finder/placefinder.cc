// The search for a free rectangular site near a start position.

#include "placefinder.h"

#include "pos_list.h"
#include "../kelintr.h"
#include "../kelworld.h"

// Searches outward from a start position for the first area that the tests accept. find_place
// stores the wanted size in w and h, then hands start and each corner from a pos_list_wh_t to
// is_area_ok, which asks is_tile_ok tile by tile until one refuses. is_boundary_tile reads the
// stored size, so it means something only once find_place has set it.
bool placefinder_t::is_area_ok(koord pos, sint16 w_, sint16 h_, climate_bits cl) const
{
	if(welt == nullptr || !welt->is_within_limits(pos)) {
		return false;
	}
	// From the far corner back, as the subclasses' tile tests expect.
	for(sint16 y = (sint16)(h_ - 1); y >= 0; y--) {
		for(sint16 x = (sint16)(w_ - 1); x >= 0; x--) {
			if(!is_tile_ok(pos, koord(x, y), cl)) {
				return false;
			}
		}
	}
	return true;
}


bool placefinder_t::is_tile_ok(koord, koord, climate_bits) const
{
	return true;
}


bool placefinder_t::is_boundary_tile(koord d) const
{
	return d.x == 0 || d.x == w - 1 || d.y == 0 || d.y == h - 1;
}


koord placefinder_t::find_place(koord start, sint16 w_, sint16 h_, climate_bits cl, bool *rotate)
{
	sint16 search_radius = radius;
	if(search_radius < 1) {
		search_radius = welt ? (sint16)welt->get_size_max() : 0;
	}
	w = w_;
	h = h_;

	pos_list_wh_t psearch(search_radius, w, h);
	koord corner;

	if(rotate && w != h && *rotate) {
		if(is_area_ok(start, w, h, cl)) {
			*rotate = false;
			return start;
		}
		if(is_area_ok(start, h, w, cl)) {
			*rotate = true;
			return start;
		}
		pos_list_wh_t psearch_rot(search_radius, h, w);
		koord corner_rot;
		// Both orientations advance together, so neither is preferred at a greater distance. On
		// failure *rotate keeps its value.
		while(psearch.get_next_pos(corner) && psearch_rot.get_next_pos(corner_rot)) {
			if(is_area_ok(start + corner, w, h, cl)) {
				*rotate = false;
				return start + corner;
			}
			if(is_area_ok(start + corner_rot, h, w, cl)) {
				*rotate = true;
				return start + corner_rot;
			}
			interrupt_check("placefinder_t::find_place()");
		}
		return koord::invalid;
	}

	// Tested ahead of the list, which begins at (1 - w, 1 - h): for 2 x 3 that is (-1, -2), and
	// start itself would come sixth.
	if(is_area_ok(start, w, h, cl)) {
		return start;
	}
	while(psearch.get_next_pos(corner)) {
		if(is_area_ok(start + corner, w, h, cl)) {
			if(rotate) {
				*rotate = false;
			}
			return start + corner;
		}
		interrupt_check("placefinder_t::find_place()");
	}
	return koord::invalid;
}
