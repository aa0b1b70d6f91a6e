// Drawing and event handling of buttons of every kind. Listeners hear 0
// for a release, 1 for a repeat, a tile for a position button.

#include "gui_button.h"

#include "../../dataobj/translator.h"
#include "../../display/kelgraph_draw.h"
#include "../../display/kelgraph_prims.h"
#include "../../display/kelgraph_text.h"
#include "../../kelevent.h"
#include "../../kelsys.h"
#include "../../utils/palette.h"
#include "../gui_theme.h"
#include "../kelwin.h"
#include "../kelwin_display.h"

namespace {

// The frame colour of the focus rectangle and the default box colour.
system_color_t frame_colour() { return specialcolormap_all_day[215]; }

// Expects a kind already masked with type_mask: box_state (0x82) would fail the comparison, its
// masked kind 2 passes. update_focusability uses the answer to decide which buttons can take the
// keyboard focus.
bool is_text_kind(int kind) { return kind == button_t::checkbox || kind == button_t::box || kind == button_t::roundbox; }

} // namespace


// typ and text get values before init runs, because set_typ reads text for a check box and
// set_text reads typ.
button_t::button_t() :
	background_color(frame_colour()), text_color(0), pressed(false), enabled(true), tooltip(nullptr),
	translated_tooltip(nullptr), typ(box), no_translate(false), text(nullptr), translated_text(nullptr),
	target_pos(0, 0)
{
	set_visible(true);
	set_focusable(true);
	pos = scr_coord(0, 0);
	size = scr_size(0, 0);
	init(box, "", scr_coord(0, 0), scr_size(-1, -1));
}


// The order matters: set_text looks at typ and no_translate, so both are settled first, and an
// explicit size comes last to replace the one derived from theme or text. Only -1 for both width
// and height keeps the derived size. pressed, enabled and background_color are left as they were.
void button_t::init(type type_par, const char *text_par, scr_coord pos_par, scr_size size_par)
{
	tooltip = nullptr;
	translated_tooltip = nullptr;
	// Overwrites an earlier set_no_translate, so an owner showing file names calls that after init
	// and then sets the text.
	no_translate = type_par == pos_button;
	set_typ(type_par);
	set_text(text_par);
	set_pos(pos_par);
	if(size_par.w != -1 || size_par.h != -1) {
		set_size(size_par);
	}
}


// Resets text_color and, for the kinds listed, the size, so an owner's own values have to be set
// afterwards. The flags are masked off for the choice: square_state (0x81) and square_automatic
// (0x101) both give 1 and are laid out as check boxes.
void button_t::set_typ(type type_par)
{
	typ = type_par;
	text_color = gui_theme_t::gui_color_button_text;
	// Rows grow with the font: a theme height of 14 with a font height of 18 gives 18.
	const sint16 text_h = std::max<sint16>(gui_theme_t::gui_button_size.h, large_font_total_height);
	switch(typ & type_mask) {
		case checkbox:
			text_color = gui_theme_t::gui_color_checkbox_text;
			if(text && *text) {
				// Measures the existing label again; this works because typ already holds the new
				// kind.
				set_text(text);
			}
			else {
				set_size(scr_size(gui_theme_t::gui_checkbox_size.w,
				                  std::max<sint16>(gui_theme_t::gui_checkbox_size.h, large_font_total_height)));
			}
			break;
		case box:
			text_color = gui_theme_t::gui_color_colored_button_text;
			set_size(scr_size(gui_theme_t::gui_button_size.w, text_h));
			break;
		case roundbox: set_size(scr_size(gui_theme_t::gui_button_size.w, text_h)); break;
		case arrow_left:
		case repeat_arrow_left: set_size(gui_theme_t::gui_arrow_left_size); break;
		case arrow_right:
		case repeat_arrow_right: set_size(gui_theme_t::gui_arrow_right_size); break;
		case arrow_up: set_size(gui_theme_t::gui_arrow_up_size); break;
		case arrow_down: set_size(gui_theme_t::gui_arrow_down_size); break;
		case pos_button:
			set_size(gui_theme_t::gui_pos_button_size);
			// Stays set if set_typ later picks another kind; init works it out afresh.
			no_translate = true;
			break;
		default: break;
	}
	update_focusability();
}


// Stores the pointer without copying the characters, so the string has to outlive its use here.
void button_t::set_text(const char *text_par)
{
	if((typ & type_mask) == pos_button) {
		// the tile stays; a position button has no text to show
		text = nullptr;
		translated_text = nullptr;
		return;
	}
	text = text_par;
	translated_text = no_translate ? text : translator::translate(text);
	// A check box is as wide as its box, the gap and the translated label together, which makes
	// the label clickable too: 16 + 4 + 50 gives 70. Other kinds keep their size and have long
	// text cut when drawn.
	if((typ & type_mask) == checkbox && translated_text && *translated_text) {
		const sint16 w = (sint16)display_calc_proportional_string_len_width(translated_text, 0x7FFF);
		set_size(scr_size((sint16)(gui_theme_t::gui_checkbox_size.w + gui_theme_t::gui_hspace + w),
		                  std::max<sint16>(gui_theme_t::gui_checkbox_size.h, large_font_total_height)));
	}
}


void button_t::set_tooltip(const char *t)
{
	// Both pointers are cleared, as draw tests the translated one.
	if(!t) {
		tooltip = nullptr;
		translated_tooltip = nullptr;
		return;
	}
	tooltip = t;
	translated_tooltip = no_translate ? t : translator::translate(t);
}


// Looks the texts up again from the untranslated originals, which is why both versions are kept.
void button_t::translate_texts()
{
	if(no_translate) {
		return;
	}
	if(text) {
		translated_text = translator::translate(text);
	}
	if(tooltip) {
		translated_tooltip = translator::translate(tooltip);
	}
}


void button_t::update_focusability()
{
	set_focusable(is_text_kind(typ & type_mask));
}


bool button_t::is_focusable()
{
	// enabled is a public field written directly by windows, so it is checked at each query
	// instead of being folded into the stored focusable flag.
	return enabled && gui_component_t::is_focusable();
}


// A hit test with a side effect: when the point is outside, a button without flags (typ below
// 0x80) loses its pressed look. State and automatic buttons keep theirs, since there pressed is a
// lasting value.
bool button_t::getroffen(int x, int y)
{
	const bool hit = gui_component_t::getroffen(x, y);
	if(!hit && pressed && typ < state_flag) {
		pressed = false;
	}
	return hit;
}


bool button_t::infowin_event(const event_t *ev)
{
	// Does not return here, so the open event still runs through the checks below.
	if(ev->ev_class == EV_WINDOW && ev->ev_code == WIN_OPEN) {
		translate_texts();
	}
	if(ev->ev_class == EV_KEYBOARD) {
		if(ev->ev_code == ' ' && get_focus()) {
			notify_listeners(value_t(0));
			return true;
		}
		return false;
	}
	if(ev->ev_class == EV_WINDOW_RESIZE || !enabled) {
		return false;
	}

	// The far edges are exclusive: a width of 70 accepts x from 0 to 69.
	const bool origin_inside = ev->cx >= 0 && ev->cx < size.w && ev->cy >= 0 && ev->cy < size.h;
	const bool pointer_inside = ev->mx >= 0 && ev->mx < size.w && ev->my >= 0 && ev->my < size.h;
	const bool left_release = ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON;

	// For buttons without flags, pressed follows the mouse button while the pointer is inside. A
	// left release is let through even outside, so that pressed is updated before the next check
	// drops the event.
	if(typ < state_flag && origin_inside) {
		if(pointer_inside || left_release) {
			pressed = ev->button_state == 1;
		}
		else {
			return false;
		}
	}
	// Start and current position must both be inside. Dragging off before letting go cancels the
	// action, and a press begun elsewhere does not trigger this button.
	if(!origin_inside || !pointer_inside) {
		return false;
	}

	// The toggle happens on the press and the listeners are told on the release, so they already
	// find the new value in pressed.
	if(typ >= auto_flag && ev->ev_class == EV_CLICK) {
		if(ev->ev_code == MOUSE_LEFTBUTTON) {
			pressed = !pressed;
		}
		return true;
	}
	if(ev->ev_class == EV_REPEAT && ev->ev_code == MOUSE_LEFTBUTTON) {
		// The mask covers bits 3 to 6: kinds 1 to 7 give zero, 8 and above pass, and the flags
		// 0x80 and 0x100 do not count.
		if(typ & 0x78) {
			notify_listeners(value_t(1));
		}
	}
	else if(left_release) {
		if(typ == pos_button) {
			// The copy lives on the stack until notify_listeners returns; a listener that needs
			// the tile later must copy the koord, not keep the pointer.
			const koord k = target_pos;
			notify_listeners(value_t((const void *)&k));
		}
		else {
			notify_listeners(value_t(0));
		}
	}
	return true;
}


// For a 20 by 10 rectangle at (10, 10) and d = 1, the horizontal lines cover x 10 to 29 at y 9 and
// 20, the vertical ones y 10 to 19 at x 9 and 30.
void button_t::draw_focus_rect(scr_rect r, sint16 d)
{
	const system_color_t c = frame_colour();
	display_fillbox_wh_clip_rgb((sint16)(r.x - d + 1), (sint16)(r.y - d), (sint16)(r.w + 2 * d - 2), 1, c, false);
	display_fillbox_wh_clip_rgb((sint16)(r.x - d + 1), (sint16)(r.y + r.h + d - 1), (sint16)(r.w + 2 * d - 2), 1, c,
	                            false);
	display_vline_wh_clip_rgb((sint16)(r.x - d), (sint16)(r.y - d + 1), (sint16)(r.h + 2 * d - 2), c, false);
	display_vline_wh_clip_rgb((sint16)(r.x + r.w + d - 1), (sint16)(r.y - d + 1), (sint16)(r.h + 2 * d - 2), c,
	                          false);
}


namespace {

// One-pixel lines just outside the rectangle.
void draw_focus_frame(scr_rect r)
{
	// These are the same four lines that draw_focus_rect gives at distance 1.
	const system_color_t c = frame_colour();
	display_fillbox_wh_clip_rgb(r.x, (sint16)(r.y - 1), r.w, 1, c, false);
	display_fillbox_wh_clip_rgb(r.x, (sint16)(r.y + r.h), r.w, 1, c, false);
	display_vline_wh_clip_rgb((sint16)(r.x - 1), r.y, r.h, c, false);
	display_vline_wh_clip_rgb((sint16)(r.x + r.w), r.y, r.h, c, false);
}

// A box button's text inside the theme's margins (top left, bottom right),
// cut with an ellipsis, and the focus frame around the box.
void draw_box_content(scr_rect area, scr_coord tl, scr_coord br, const char *text, system_color_t colour, bool focused)
{
	if(text) {
		const scr_rect text_area((sint16)(area.x + tl.x), (sint16)(area.y + tl.y),
		                         (sint16)(area.w - tl.x - br.x), (sint16)(area.h - tl.y - br.y));
		display_proportional_ellipsis_rgb(text_area, text, 0x400A, colour, true);
	}
	if(focused) {
		draw_focus_frame(area);
	}
}

} // namespace


void button_t::draw(scr_coord offset)
{
	if(!is_visible()) {
		return;
	}
	const scr_rect area(offset + pos, size);
	const int index = image_index();
	const bool focused = win_get_focus() == this;

	// Disabled takes precedence over pressed, matching the order in image_index.
	system_color_t box_text = !enabled ? gui_theme_t::gui_color_button_text_disabled
	                          : pressed ? gui_theme_t::gui_color_button_text_selected
	                                    : text_color;

	switch(typ & type_mask) {
		case checkbox: {
			display_img_aligned(gui_theme_t::check_button_img[index], area, ALIGN_LEFT | ALIGN_CENTER_V, true);
			if(text) {
				const sint16 shift = (sint16)(gui_theme_t::gui_checkbox_size.w + gui_theme_t::gui_hspace);
				const scr_rect text_area((sint16)(area.x + shift), area.y, size.w, size.h);
				display_proportional_ellipsis_rgb(text_area, translated_text, 0x4006,
				                                  enabled ? text_color : gui_theme_t::gui_color_checkbox_text_disabled,
				                                  true);
			}
			// The frame encloses the check mark's square, leaving the label outside.
			if(focused) {
				const sint16 top = (sint16)(area.y + (size.h - gui_theme_t::gui_checkbox_size.w) / 2);
				draw_focus_frame(scr_rect(area.x, top, gui_theme_t::gui_checkbox_size.w, gui_theme_t::gui_checkbox_size.h));
			}
			break;
		}
		case box: {
			if(pressed) {
				box_text = gui_theme_t::gui_color_colored_button_text_selected;
			}
			display_img_stretch(gui_theme_t::button_tiles[index], area);
			// The owner's background_color is blended over the plain tiles. This set is indexed
			// with 0 or 1 only, so a disabled box uses the normal tile instead of image_index's 2.
			display_img_stretch_blend(gui_theme_t::button_color_tiles[enabled && pressed ? 1 : 0], area,
			                          background_color | 0x680000);
			draw_box_content(area, gui_theme_t::gui_color_button_text_offset, gui_theme_t::gui_color_button_text_offset_right,
			                 text ? translated_text : nullptr, box_text, focused);
			break;
		}
		case roundbox: {
			display_img_stretch(gui_theme_t::round_button_tiles[index], area);
			draw_box_content(area, gui_theme_t::gui_button_text_offset, gui_theme_t::gui_button_text_offset_right,
			                 text ? translated_text : nullptr, box_text, focused);
			break;
		}
		case arrow_left:
		case repeat_arrow_left: display_img_aligned(gui_theme_t::arrow_button_left_img[index], area, 10, true); break;
		case arrow_right:
		case repeat_arrow_right: display_img_aligned(gui_theme_t::arrow_button_right_img[index], area, 10, true); break;
		case arrow_up: display_img_aligned(gui_theme_t::arrow_button_up_img[index], area, 10, true); break;
		case arrow_down: display_img_aligned(gui_theme_t::arrow_button_down_img[index], area, 10, true); break;
		case pos_button: display_img_aligned(gui_theme_t::pos_button_img[index], area, 10, true); break;
		default: break;
	}

	// offset is subtracted because pos is relative to it. With a tooltip set, this call also lets
	// getroffen clear pressed once the mouse has left; the images above are already painted, so
	// the change shows at the next draw.
	if(translated_tooltip && getroffen(get_mouse_x() - offset.x, get_mouse_y() - offset.y)) {
		win_set_tooltip(get_mouse_x() + 16, area.y + area.h + 12, translated_tooltip, this);
	}
}
