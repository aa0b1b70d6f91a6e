// Drawing the framed map preview. Only the pixels the owner holds are
// shown, whatever size is stated.

#include "gui_map_preview.h"

#include <algorithm>

#include "../../display/kelgraph_prims.h"
#include "../../utils/palette.h"


void gui_map_preview_t::draw(scr_coord offset)
{
	offset = offset + pos;
	display_ddd_box_clip_rgb((sint16)offset.x, (sint16)offset.y, (sint16)size.w, (sint16)size.w,
	                         specialcolormap_all_day[229], specialcolormap_all_day[233]);
	if(map_data == nullptr) {
		return;
	}
	// a stated size larger than the pixels held shows only what is there
	const sint32 w = std::min<sint32>(map_size.w, (sint32)map_data->get_width());
	const sint32 h = std::min<sint32>(map_size.h, (sint32)map_data->get_height());
	if(w <= 0 || h <= 0) {
		return;
	}
	for(sint32 row = 0; row < h; row++) {
		display_array_wh((sint16)(offset.x + 1), (sint16)(offset.y + 1 + row), (sint16)w, 1,
		                 &map_data->at(0, (uint32)row));
	}
}
