// The tab headers, their scrolling arrows and switching between tabs. A
// panel holds at most 256 tabs.

#include "gui_tab_panel.h"

#include <algorithm>

#include "../../descriptor/image.h"
#include "../../descriptor/skin_desc.h"
#include "../../display/clip.h"
#include "../../display/kelgraph_draw.h"
#include "../../display/kelgraph_prims.h"
#include "../../display/kelgraph_text.h"
#include "../../kelevent.h"
#include "../../kelsys.h"
#include "../gui_theme.h"
#include "../kelwin_display.h"

// Shows one of several components below a row of headers, chosen by a click on a header or by Ctrl
// with the page keys. set_size() works out the width of each header and places each component
// below the row; add_tab() runs it again for the grown row. When overflows() holds, two arrows
// join the row, and their clicks come back through action_triggered() to move first_visible_tab.
// Hit testing, header drawing and tooltips all skip the tabs before that index, and their walks
// must agree on the header widths. Other events go to the active tab in its own coordinates.
sint16 gui_tab_panel_t::header_vsize = 18;

namespace {

const uint16 TEXT_FLAGS = 0x4004;
// The renderer's blend argument of an inactive header's image.
const uint32 INACTIVE_IMAGE_BLEND = 0x400000;

void hline(sint32 x, sint32 y, sint32 w, system_color_t c)
{
	display_fillbox_wh_clip_rgb((sint16)x, (sint16)y, (sint16)w, 1, c, true);
}

void vline(sint32 x, sint32 y, sint32 h, system_color_t c)
{
	display_vline_wh_clip_rgb((sint16)x, (sint16)y, (sint16)h, c, true);
}

} // namespace


gui_tab_panel_t::gui_tab_panel_t() : active_tab(0), first_visible_tab(0), headers_size(8, header_vsize)
{
	set_visible(true);
	set_focusable(false);
	pos = scr_coord(0, 0);
	size = scr_size(0, 0);
	scroll_left.init(button_t::arrow_left, nullptr);
	scroll_left.attach_listener(this);
	scroll_right.init(button_t::arrow_right, nullptr);
	scroll_right.attach_listener(this);
}


sint16 gui_tab_panel_t::content_width(const tab_t &t)
{
	// A tab without a title gets 20 pixels, and draw() centres its image on the tenth. Callers add
	// 8 for the edges.
	return t.title ? (sint16)proportional_string_width(t.title) : (sint16)20;
}


void gui_tab_panel_t::add_tab(gui_component_t *component, const char *title, const skin_desc_t *skin,
                              const char *tooltip)
{
	tab_t t;
	t.component = component;
	// A skin takes precedence: with one given, the title is dropped and the header shows the
	// image.
	t.title = skin ? nullptr : title;
	t.image = skin ? skin->get_image(0) : nullptr;
	t.tooltip = tooltip;
	t.header_x = 0;
	t.header_width = 0;
	tabs.append(t);
	// Runs the layout again at the same size, which places the new component and counts its
	// header.
	set_size(size);
}


void gui_tab_panel_t::clear()
{
	tabs.clear();
	active_tab = 0;
}


void gui_tab_panel_t::set_size(scr_size s)
{
	size = s;
	headers_size = scr_size(8, header_vsize);
	for(tab_t &t : tabs) {
		// Titles 30 and 42 wide give headers at 4 and 42 with widths 38 and 50, and a row of 8 +
		// 38 + 50 = 96.
		t.header_x = (sint16)(headers_size.w - 4);
		t.header_width = (sint16)(content_width(t) + 8);
		headers_size.w = (sint16)(headers_size.w + t.header_width);
		if(t.component) {
			t.component->set_pos(scr_coord(0, header_vsize));
			t.component->set_size(scr_size(s.w, (sint16)(s.h - header_vsize)));
		}
	}
	if(overflows()) {
		scroll_left.set_pos(scr_coord(0, 0));
		scroll_left.set_size(scr_size(gui_theme_t::gui_arrow_left_size.w, header_vsize));
		const sint16 rw = gui_theme_t::gui_arrow_right_size.w;
		scroll_right.set_pos(scr_coord((sint16)(s.w - rw), 0));
		scroll_right.set_size(scr_size(rw, header_vsize));
	}
}


gui_tab_panel_t::tab_t *gui_tab_panel_t::active_entry() const
{
	// a panel holds at most 256 tabs
	const uint32 i = (uint32)active_tab & 0xFF;
	// Covers a panel without tabs as well, so callers have to expect null.
	if(i >= tabs.get_count()) {
		return nullptr;
	}
	return const_cast<tab_t *>(&tabs.at(i));
}


gui_component_t *gui_tab_panel_t::get_aktives_tab() const
{
	const tab_t *t = active_entry();
	// Null means either no such tab or a tab without a component.
	return t ? t->component : nullptr;
}


bool gui_tab_panel_t::action_triggered(gui_action_creator_t *source, value_t)
{
	if(source == &scroll_right) {
		// Stops at the last tab: of 3 tabs, index 2 stays 2. Without tabs this gives -1, which the
		// limit below turns into 0.
		first_visible_tab = std::min<sint32>((sint32)tabs.get_count() - 1, first_visible_tab + 1);
	}
	else if(source == &scroll_left) {
		first_visible_tab = std::max<sint32>(0, first_visible_tab - 1);
	}
	// never below 0, also for a panel without tabs
	first_visible_tab = std::max<sint32>(0, first_visible_tab);
	return true;
}


bool gui_tab_panel_t::is_focusable()
{
	gui_component_t *c = get_aktives_tab();
	return c && c->is_focusable();
}


gui_component_t *gui_tab_panel_t::get_focus()
{
	gui_component_t *c = get_aktives_tab();
	return c ? c->get_focus() : nullptr;
}


scr_coord gui_tab_panel_t::get_focus_pos()
{
	gui_component_t *c = get_aktives_tab();
	return c ? c->get_focus_pos() + pos : pos;
}


bool gui_tab_panel_t::infowin_event(const event_t *ev)
{
	// the arrows take mouse events only
	const bool mouse = ev->ev_class >= EV_CLICK && ev->ev_class <= EV_REPEAT;
	if(overflows() && mouse && ev->ev_code == MOUSE_LEFTBUTTON) {
		for(button_t *arrow : { &scroll_left, &scroll_right }) {
			// Tested with cx, cy rather than mx, my. An event that an arrow takes never reaches
			// the headers or the tab.
			if(arrow->getroffen(ev->cx, ev->cy)) {
				const event_t e = shifted_event(ev, arrow->get_pos().x, arrow->get_pos().y);
				return arrow->infowin_event(&e);
			}
		}
	}

	const sint32 count = (sint32)tabs.get_count();
	gui_component_t *active = get_aktives_tab();
	bool no_hit_test = false;
	if(ev->ev_class == EV_KEYBOARD) {
		if(ev->ev_key_mod & KEY_MOD_CTRL) {
			if(ev->ev_code == KEL_KEY_PGDN) {
				// Wraps around: of 3 tabs, 2 is followed by 0, and page up leads from 0 back to 2.
				// Unlike a click on a header, the keys tell no listener.
				active_tab = active_tab + 1 < count ? active_tab + 1 : 0;
				return true;
			}
			if(ev->ev_code == KEL_KEY_PGUP) {
				active_tab = active_tab > 0 ? active_tab - 1 : std::max<sint32>(0, count - 1);
				return true;
			}
		}
		// keys belong to the focus, which lies in the shown tab wherever
		// the mouse rests
		no_hit_test = true;
	}
	// Window events concern the shown tab wherever the mouse is.
	if(ev->ev_class == EV_WINDOW || ev->ev_class == EV_WINDOW_RESIZE || ev->ev_class == EV_WINDOW_MIN_SIZE) {
		no_hit_test = true;
	}

	if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON && 0 < ev->my && ev->my < header_vsize - 1) {
		// The row starts further right when the arrows take up room. From 4, headers of 38 and 50
		// span 4 to 42 and 42 to 92, so mx 50 picks the second; the borders themselves belong to
		// no header.
		sint32 x = headers_size.w > size.w ? 14 : 4;
		for(sint32 i = first_visible_tab; i < count; i++) {
			const tab_t &t = tabs.at((uint32)i);
			if(x < ev->mx && ev->mx < x + t.header_width) {
				active_tab = i;
				notify_listeners(value_t(i));
				return true;
			}
			x += t.header_width;
		}
		// A release in the header row that misses all headers ends here and is not passed to the
		// tab.
		return false;
	}

	if(!active) {
		return false;
	}
	if(no_hit_test || active->getroffen(ev->mx, ev->my) || active->getroffen(ev->cx, ev->cy)) {
		const event_t e = shifted_event(ev, active->get_pos().x, active->get_pos().y);
		return active->infowin_event(&e);
	}
	return false;
}


void gui_tab_panel_t::draw(scr_coord offset)
{
	const sint32 X = offset.x + pos.x, Y = offset.y + pos.y, H = header_vsize;
	const system_color_t light = gui_theme_t::gui_highlight_color, dark = gui_theme_t::gui_shadow_color;
	const bool overflow = overflows();
	const bool wider = headers_size.w > size.w;

	sint32 xs = X;
	if(overflow) {
		scroll_left.draw(scr_coord((sint16)X, (sint16)Y));
		scroll_right.draw(scr_coord((sint16)X, (sint16)Y));
		hline(X, Y + H - 1, gui_theme_t::gui_arrow_left_size.w, light);
		xs = X + gui_theme_t::gui_arrow_left_size.w;
	}
	hline(xs, Y + H - 1, 4, light);

	// Keeps the headers clear of both arrows when the row is wider than the panel.
	const sint32 clip_w =
		wider ? size.w - gui_theme_t::gui_arrow_left_size.w - gui_theme_t::gui_arrow_right_size.w - 2 : size.w;
	const clip_rect_t old = display_get_clip_wh();
	// the headers stay within both their row and the clip of the caller
	const sint32 l = std::max<sint32>(old.x, xs), t = std::max<sint32>(old.y, Y);
	const sint32 r = std::min<sint32>(old.xx, xs + clip_w), b = std::min<sint32>(old.yy, Y + H);

	const sint16 F = large_font_total_height;
	sint32 o = xs + 8;
	sint32 i = 0;
	const tab_t *active = active_entry();
	for(const tab_t &tab : tabs) {
		const bool is_active = &tab == active;
		// Drawn before the skip below, so the content shows even when its header is scrolled away.
		// The header height is not added here, as set_size() put it into the component's position.
		if(is_active && tab.component) {
			tab.component->draw(scr_coord((sint16)X, (sint16)Y));
		}
		// The count must also advance for skipped tabs, hence the increment inside the test.
		if(i++ < first_visible_tab) {
			continue;
		}
		const sint32 w = content_width(tab);
		// Set and restored for each header, because the active component is drawn in the same loop
		// and needs the caller's clip.
		display_set_clip_wh((sint16)l, (sint16)t, (sint16)std::max(0, r - l), (sint16)std::max(0, b - t));
		const sint16 text_y = (sint16)(Y + (H - F) / 2);
		const image_t *img = tab.image;
		// Centres the image on o + 10: with o 12, img->x 2 and a width of 16 the result is 12, and
		// 12 + 2 + 8 is 22.
		const sint16 img_x = img ? (sint16)(o + 10 - img->x - img->w / 2) : 0;
		const sint16 img_y = img ? (sint16)(Y + 10 - img->y - img->h / 2) : 0;
		// The active header has no bottom line, so it opens into its content. The others get one
		// and start 2 pixels lower.
		if(is_active) {
			hline(o - 3, Y, w + 6, light);
			vline(o - 4, Y + 1, H - 2, light);
			vline(o + w + 3, Y + 1, H - 2, dark);
			if(tab.title) {
				display_text_proportional_len_clip_rgb((sint16)o, text_y, tab.title, TEXT_FLAGS,
				                                       gui_theme_t::gui_color_text_highlight, true);
			}
			else if(img) {
				display_base_img(img->imageid, img_x, img_y, 0, false, true);
			}
		}
		else {
			hline(o - 3, Y + 2, w + 6, light);
			hline(o - 4, Y + H - 1, w + 8, light);
			vline(o - 4, Y + 3, H - 4, light);
			vline(o + w + 3, Y + 3, H - 4, dark);
			if(tab.title) {
				display_text_proportional_len_clip_rgb((sint16)o, text_y, tab.title, TEXT_FLAGS,
				                                       gui_theme_t::gui_color_text, true);
			}
			else if(img) {
				display_rezoomed_img_blend(img->imageid, img_x, img_y, 0, INACTIVE_IMAGE_BLEND, false, true);
			}
		}
		display_set_clip_wh(old.x, old.y, old.w, old.h);
		o += w + 8;
	}
	// Continues the bottom line from the last header to the right edge.
	hline(o - 4, Y + H - 1, xs + size.w - (o - 4), light);

	// the tooltip of the header under the mouse
	const sint32 mx = get_mouse_x() - X, my = get_mouse_y() - Y;
	if(6 <= my && my - 5 < H) {
		sint32 x = 4;
		i = 0;
		for(const tab_t &tab : tabs) {
			if(i++ < first_visible_tab) {
				continue;
			}
			const sint32 w = content_width(tab);
			if(x < mx - 11 && mx - 11 < x + w + 8) {
				// No tooltip where the right arrow covers the header.
				if(tab.tooltip && !(wider && mx >= scroll_right.get_pos().x - 1)) {
					win_set_tooltip(get_mouse_x() + 16, Y + 12 + H, tab.tooltip, &tab, this);
				}
				break;
			}
			x += w + 8;
		}
	}
}
