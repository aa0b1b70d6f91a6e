// Layout, drawing and clicks of the image grid. The entries belong to the
// window; the list only draws them and reports clicks by index.

#include "gui_image_list.h"

#include <cstdio>

#include "../../utils/palette.h"
#include "../../display/kelgraph_draw.h"
#include "../../display/kelgraph_images.h"
#include "../../display/kelgraph_prims.h"
#include "../../display/kelgraph_text.h"
#include "../../kelevent.h"
#include "../../kelsys.h"

namespace {

// Maps between entry indices and grid cells that start 4 pixels inside the component. index_at
// turns a position into an index, which draw uses for the hover frame and infowin_event for
// clicks, while draw walks the cells with a running corner. Both orders follow use_rows, so a
// change to one needs the same change in the other.
const uint16 TEXT_FLAGS = 0x4004;

} // namespace


gui_image_list_t::gui_image_list_t(vector_tpl<image_data_t *> *entries_par) :
	grid(16, 16), use_rows(true), player_nr(0), entries(entries_par)
{
	set_visible(true);
	set_focusable(false);
	pos = scr_coord(0, 0);
	size = scr_size(0, 0);
}


// With a 16x16 grid, a 72x40 list at the origin has 4 columns and 2 rows. The point (40, 22) gives
// xr 36 and yr 18, so column 2, row 1: index 6 when filling rows, 5 when filling columns.
sint32 gui_image_list_t::index_at(scr_coord offset, sint32 x, sint32 y) const
{
	const sint32 xr = x - offset.x - pos.x - 4;
	const sint32 yr = y - offset.y - pos.y - 4;
	// Negative distances must go before the division, which rounds towards zero and would put -3
	// into cell 0. The grid test keeps the divisors above zero.
	if(xr < 0 || yr < 0 || xr >= size.w - 8 || yr >= size.h - 8 || grid.w <= 0 || grid.h <= 0 || !entries) {
		return -1;
	}
	const sint32 c = xr / grid.w, r = yr / grid.h;
	const sint32 index = use_rows ? r * columns() + c : c * rows() + r;
	if(index < 0 || (uint32)index >= entries->get_count()) {
		return -1;
	}
	const image_data_t *entry = (*entries)[(uint32)index];
	return entry && entry->image != NO_IMAGE ? index : -1;
}


void gui_image_list_t::recalc_size()
{
	const sint32 cols = columns() > 0 ? columns() : 1;
	const sint32 n = entries ? (sint32)entries->get_count() : 0;
	// Rounds up: 10 entries in 4 columns take 3 lines, with a 16 pixel grid 56 pixels including
	// the margins.
	sint32 lines = (n + cols - 1) / cols;
	if(lines < 1) {
		lines = 1;
	}
	size.h = (sint16)(lines * grid.h + 8);
}


// index_at subtracts the list's position, so the negated position is passed as offset to cancel
// it. Clicks that hit no image are left unconsumed.
bool gui_image_list_t::infowin_event(const event_t *ev)
{
	if((ev->ev_class == EV_CLICK || ev->ev_class == EV_DOUBLE_CLICK) && ev->ev_code == MOUSE_LEFTBUTTON) {
		// positions arrive relative to the list
		const sint32 index = index_at(scr_coord((sint16)-pos.x, (sint16)-pos.y), ev->mx, ev->my);
		if(index >= 0) {
			notify_listeners(value_t(index));
			return true;
		}
	}
	return false;
}


void gui_image_list_t::draw(scr_coord offset)
{
	if(!entries || entries->empty() || grid.w <= 0 || grid.h <= 0) {
		return;
	}
	const sint32 x0 = offset.x + pos.x + 4, y0 = offset.y + pos.y + 4;
	const sint32 gw = grid.w, gh = grid.h;
	const sint32 hovered = index_at(offset, get_mouse_x(), get_mouse_y());
	const sint32 cols = columns(), row_count = rows();
	sint32 cx = x0, cy = y0;
	for(uint32 i = 0; i < entries->get_count(); i++) {
		const image_data_t *e = (*entries)[i];
		if(e && e->count >= 0) {
			if(e->lcolor != NO_BAR) {
				display_fillbox_wh_clip_rgb((sint16)(cx + 1), (sint16)(cy + gh - 5), (sint16)(gw / 2 - 1), 4, e->lcolor,
				                            true);
			}
			if(e->rcolor != NO_BAR) {
				// The right bar takes the odd pixel: for a width of 17 the left one covers pixels
				// 1 to 7 and this one 8 to 15.
				display_fillbox_wh_clip_rgb((sint16)(cx + gw / 2), (sint16)(cy + gh - 5), (sint16)(gw - gw / 2 - 1), 4,
				                            e->rcolor, true);
			}
			if((sint32)i == hovered) {
				display_ddd_box_clip_rgb((sint16)cx, (sint16)cy, (sint16)gw, (sint16)gh, specialcolormap_all_day[233],
				                         specialcolormap_all_day[229]);
			}
			if(e->image != NO_IMAGE) {
				sint16 x, y, w, h;
				display_get_base_image_offset(e->image, &x, &y, &w, &h);
				// Subtracting x and y cancels the image's own offsets; the bottom then rests just
				// above the bars, whatever the image's height.
				display_base_img(e->image, (sint16)(cx + 2 - x), (sint16)(cy + gh - 6 - y - h), (sint8)player_nr, false,
				                 true);
			}
			if(e->count > 0) {
				char number[16];
				std::snprintf(number, sizeof(number), "%d", (int)e->count);
				// Nine copies around the final place form an outline, so the number itself has to
				// be drawn after them.
				for(sint32 dy = -3; dy <= -1; dy++) {
					for(sint32 dx = 1; dx <= 3; dx++) {
						display_text_proportional_len_clip_rgb((sint16)(cx + dx), (sint16)(cy + dy), number, TEXT_FLAGS,
						                                       specialcolormap_all_day[240], true);
					}
				}
				display_text_proportional_len_clip_rgb((sint16)(cx + 2), (sint16)(cy - 2), number, TEXT_FLAGS,
				                                       specialcolormap_all_day[215], true);
			}
		}
		// hidden and empty entries take their cell too
		if(use_rows) {
			cx += gw;
			// With no full column the step always reaches this limit, and the entries run down in
			// a single column.
			if(cx >= x0 + cols * gw) {
				cx = x0;
				cy += gh;
			}
		}
		else {
			cy += gh;
			if(cy >= y0 + row_count * gh) {
				cy = y0;
				cx += gw;
			}
		}
	}
}
