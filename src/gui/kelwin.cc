#include "kelwin.h"

#include "../dataobj/environment.h"
#include "../dataobj/koord.h"
#include "../descriptor/image.h"
#include "../descriptor/skin_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_colors.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../kelskin.h"
#include "../tpl/vector_tpl.h"
#include "gui_theme.h"

namespace {

// Index 0 is the bottom window.
vector_tpl<kelwin_t> wins(64);

// Gadget letters for a skin without the gadget's image.
const char *const gadget_texts[GADGET_NONE] = { "X", "?", "=", "<", ">", "s", "S", "#", "*" };

} // namespace


scr_coord win_get_pos(const gui_frame_t *gui)
{
	for(uint32 i = wins.get_count(); i-- > 0;) {
		if(wins[i].gui == gui) {
			return wins[i].pos;
		}
	}
	return scr_coord(-1, -1);
}


int display_gadget_box(int code, int x, int y, system_color_t light, system_color_t dark, bool pressed)
{
	const sint16 gs = gui_theme_t::gui_gadget_size.w;
	const sint16 H = gui_theme_t::gui_titlebar_height;
	if(pressed) {
		display_fillbox_wh_clip_rgb((sint16)x, (sint16)y, gs, H, light, false);
	}

	const skin_desc_t *skin = skinverwaltung_t::gadget;
	const image_t *img = skin != nullptr && code >= 0 && code < 0xFFFF ? skin->get_image((uint16)code) : nullptr;
	if(img != nullptr && img->imageid != NO_IMAGE) {
		// centred, whatever the image's own offset
		display_color_img(img->imageid, (sint16)(x + (gs - img->w) / 2 - img->x), (sint16)y, 0, false, false);
	}
	else {
		const char *text = code >= 0 && code < GADGET_NONE ? gadget_texts[code] : "#";
		display_proportional_clip_rgb((sint16)(x + 4), (sint16)(y + 4), text, ALIGN_LEFT, specialcolormap_all_day[240], false);
	}

	if(env_t::window_buttons_right) {
		display_vline_wh_clip_rgb((sint16)x, (sint16)(y + 1), (sint16)(H - 2), light, false);
		display_vline_wh_clip_rgb((sint16)(x - 1), (sint16)(y + 1), (sint16)(H - 2), dark, false);
	}
	else {
		display_vline_wh_clip_rgb((sint16)(x + gs), (sint16)(y + 1), (sint16)(H - 2), light, false);
		display_vline_wh_clip_rgb((sint16)(x + gs - 1), (sint16)(y + 1), (sint16)(H - 2), dark, false);
	}
	return gs;
}


void win_draw_window_title(scr_coord pos, scr_size size, system_color_t title_color, const char *text,
                           system_color_t text_color, koord3d welt_pos, uint16 pressed_gadgets, bool sticky,
                           bool goto_pushed, kelwin_gadget_flags_t &flags)
{
	const sint16 H = gui_theme_t::gui_titlebar_height;
	const clip_rect_t saved = display_get_clip_wh();
	display_set_clip_wh(pos.x, pos.y, size.w, size.h);

	const system_color_t light = display_blend_colors(title_color, specialcolormap_all_day[215], 25);
	const system_color_t dark = display_blend_colors(title_color, specialcolormap_all_day[240], 25);
	display_fillbox_wh_clip_rgb(pos.x, pos.y, size.w, H, title_color, false);
	display_fillbox_wh_clip_rgb((sint16)(pos.x + 1), pos.y, (sint16)(size.w - 2), 1, light, false);
	display_vline_wh_clip_rgb(pos.x, pos.y, H, light, false);
	display_fillbox_wh_clip_rgb((sint16)(pos.x + 1), (sint16)(pos.y + H - 1), (sint16)(size.w - 2), 1, dark, false);
	display_vline_wh_clip_rgb((sint16)(pos.x + size.w - 1), pos.y, H, dark, false);

	flags.gotopos = !(welt_pos == koord3d::invalid);

	// close, size, help, previous, next, goto position, sticky
	const bool right = env_t::window_buttons_right;
	const int gs = gui_theme_t::gui_gadget_size.w;
	const int step = right ? -gs : gs;
	int x = right ? pos.x + size.w - gs : pos.x;
	const struct {
		bool shown;
		int code;
		bool pushed;
	} row[] = {
		{ flags.close, GADGET_CLOSE, false },
		{ flags.size, GADGET_SIZE, false },
		{ flags.help, GADGET_HELP, false },
		{ flags.prev, GADGET_PREV, false },
		{ flags.next, GADGET_NEXT, false },
		{ flags.gotopos, GADGET_GOTOPOS, goto_pushed },
		{ flags.sticky, sticky ? GADGET_STICKY_PUSHED : GADGET_STICKY, false },
	};
	for(const auto &g : row) {
		if(!g.shown) {
			continue;
		}
		// the sticky gadget is pressed under its one code, whatever its state
		const int bit = g.code == GADGET_STICKY_PUSHED ? GADGET_STICKY : g.code;
		display_gadget_box(g.code, x, pos.y, light, dark, ((pressed_gadgets >> bit) & 1) != 0 || g.pushed);
		x += step;
	}

	const int text_x = right ? pos.x + 4 : x + 4;
	const sint16 text_y = (sint16)(pos.y + (H - large_font_ascent) / 2);
	const int width = display_proportional_clip_rgb((sint16)text_x, text_y, text, ALIGN_LEFT, text_color, false);
	if(flags.gotopos) {
		display_proportional_clip_rgb((sint16)(text_x + width + 8), text_y, koord(welt_pos.x, welt_pos.y).get_fullstr(),
		                              ALIGN_LEFT, text_color, false);
	}

	display_set_clip_wh(saved.x, saved.y, saved.w, saved.h);
}
