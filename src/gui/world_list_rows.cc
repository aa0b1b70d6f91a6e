// The sort order, position button, tint and change check that the world's
// list windows share.

#include "world_list_rows.h"

#include "../display/kelgraph_text.h"
#include "../display/kelgraph_colors.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_prims.h"
#include "../display/viewport.h"
#include "../kelsys.h"
#include "../kelworld.h"
#include "components/gui_scrollpane.h"
#include "gui_theme.h"
#include "kelwin.h"

namespace world_list_rows {

system_color_t palette(uint32 n)
{
	// The mask keeps the index within 256 entries, so 256 wraps to entry 0.
	return specialcolormap_all_day[n & 0xFF];
}


bool main_view_shows(koord3d pos)
{
	const viewport_t *vp = karte_t::world ? karte_t::world->get_viewport() : nullptr;
	// An offset of even one pixel counts as not showing the place. The position is compared with
	// the map coordinate the viewport derives from pos, and without a world the answer is false.
	return vp != nullptr && vp->get_x_off() == 0 && vp->get_y_off() == 0 &&
	       vp->get_world_position() == vp->get_map2d_coord(pos);
}


void centre_main_view(koord3d pos)
{
	if(viewport_t *vp = karte_t::world ? karte_t::world->get_viewport() : nullptr) {
		vp->change_world_position(pos);
	}
}


void draw_pos_button(scr_rect area, bool pressed)
{
	const image_id img = gui_theme_t::pos_button_img[pressed ? 1 : 0];
	if(img != NO_IMAGE) {
		display_img_aligned(img, area, ALIGN_CENTER_H | ALIGN_CENTER_V, true);
	}
}


void tint_if_window_open(const void *object, scr_coord pos, scr_size size)
{
	// The null test comes first so that no window is looked up under magic 0.
	if(object && win_get_magic((ptrdiff_t)object)) {
		display_blend_wh_rgb(pos.x, pos.y, size.w, size.h, palette(240), 25);
	}
}


bool on_pos_button(sint32 x, sint32 y, sint16 h)
{
	const scr_size P = gui_theme_t::gui_pos_button_size;
	const sint32 hs = gui_theme_t::gui_hspace;
	// With a row 20 high and a button 14 high, top is 3 and y from 3 to 17 hits.
	const sint32 top = (h - P.h) / 2;
	return hs <= x && x <= hs + P.w && top <= y && y <= top + P.h;
}


bool mouse_on_row(scr_coord pos, sint16 width, sint16 h)
{
	const int mx = get_mouse_x(), my = get_mouse_y();
	// Takes screen coordinates, unlike on_pos_button. The far edges are excluded, so adjoining
	// rows never both claim the pointer.
	return mx >= pos.x && mx < pos.x + width && my >= pos.y && my < pos.y + h;
}


void fit_scroll_pane(gui_scrollpane_t &pane, scr_size window)
{
	// The 17 is the pane's offset of 16 below the button height plus one spare pixel. A window 200
	// high with a title bar of 16 and buttons of 14 leaves 153; one too small gives 0, not a
	// negative height.
	const sint32 h = window.h - gui_theme_t::gui_titlebar_height - gui_theme_t::gui_button_size.h - 17;
	pane.set_size(scr_size(window.w, (sint16)std::max<sint32>(0, h)));
}


sint16 row_height()
{
	return (sint16)std::max<sint32>(large_font_total_height, gui_theme_t::gui_pos_button_size.h);
}


sint16 row_pitch()
{
	// Drawing, hit testing and the scroll step all use this value, so they stay aligned.
	return (sint16)(large_font_total_height + 1);
}

} // namespace world_list_rows
