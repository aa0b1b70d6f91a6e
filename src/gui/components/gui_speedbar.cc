// Drawing the segmented gauge. Lengths are computed in 64 bits, so large
// values never wrap.

#include "gui_speedbar.h"

#include <algorithm>

#include "../../display/kelgraph_prims.h"
#include "../../utils/palette.h"


// Paints the values as segments along one axis, each running from just past the previous one to
// its own share of the base, and fills the rest with the empty colour. New values go to the front
// of the list, where draw() begins, so a value that does not reach beyond those added after it
// stays hidden.
void gui_speedbar_t::add_color_value(const sint32 *value, system_color_t colour)
{
	values.insert({colour, value});
}


void gui_speedbar_t::draw(scr_coord offset)
{
	offset = offset + pos;
	const system_color_t empty = specialcolormap_all_day[229];
	// 64 bits: a large value times the bar's length must not wrap
	auto part = [this](sint32 v, sint32 length) {
		const sint64 b = base;
		// With base 100 and length 60, a value of 25 gives 15, and 150 is cut to the base and
		// gives 60.
		return (sint32)((sint64)std::min<sint64>(b, v) * length / b);
	};
	if(vertical) {
		sint32 to = size.h;
		for(const info_t &i : values) {
			const sint32 from = size.h - part(*i.value, size.h);
			if(from < to) {
				display_fillbox_wh_clip_rgb((sint16)offset.x, (sint16)(offset.y + from), (sint16)size.w,
				                            (sint16)(to - from), i.colour, true);
				// Leaves one pixel unpainted between two segments.
				to = from - 1;
			}
		}
		if(to >= 1) {
			display_fillbox_wh_clip_rgb((sint16)offset.x, (sint16)offset.y, (sint16)size.w, (sint16)to, empty, true);
		}
	}
	else {
		sint32 from = 0;
		for(const info_t &i : values) {
			const sint32 to = part(*i.value, size.w);
			if(from < to) {
				display_fillbox_wh_clip_rgb((sint16)(offset.x + from), (sint16)offset.y, (sint16)(to - from),
				                            (sint16)size.h, i.colour, true);
				from = to + 1;
			}
		}
		if(from < size.w) {
			display_fillbox_wh_clip_rgb((sint16)(offset.x + from), (sint16)offset.y, (sint16)(size.w - from),
			                            (sint16)size.h, empty, true);
		}
	}
}
