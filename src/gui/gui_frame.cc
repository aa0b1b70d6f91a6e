// The base window: its size, resizing, title colour, transparency, events
// and drawing of the client area.

#include "gui_frame.h"

#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../display/clip.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_colors.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_prims.h"
#include "../kelevent.h"
#include "../player/kelplay.h"
#include "gui_theme.h"
#include "kelwin.h"

namespace {

sint16 at_least(int v, int minimum)
{
	return (sint16)(v < minimum ? minimum : v);
}

} // namespace


gui_frame_t::gui_frame_t(const char *name_par, const player_t *owner_par) :
	name(name_par),
	windowsize(200, 100),
	min_windowsize(0, 0),
	resize_mode(no_resize),
	owner(owner_par),
	dirty(true),
	opaque(true),
	shown_gone(false),
	transparent_percent(0),
	transparent_color(0)
{
	container.set_pos(scr_coord(0, gui_theme_t::gui_titlebar_height));
}


void gui_frame_t::set_transparent(uint8 percent, system_color_t colour)
{
	opaque = false;
	transparent_percent = percent;
	transparent_color = colour;
}


uint32 gui_frame_t::get_titlecolor() const
{
	if(owner != nullptr) {
		return specialcolormap_all_day[(owner->get_player_color1() + 1) & 255] | 0x800000u;
	}
	return env_t::default_window_title_color;
}


void gui_frame_t::set_windowsize(scr_size new_size)
{
	if(new_size == windowsize) {
		return;
	}
	// what the window covered so far
	const scr_coord pos = win_get_pos(this);
	mark_rect_dirty_wc(pos.x, pos.y, (sint16)(pos.x + windowsize.w), (sint16)(pos.y + windowsize.h));

	windowsize = scr_size(at_least(new_size.w, min_windowsize.w), at_least(new_size.h, min_windowsize.h));
	dirty = true;
}


void gui_frame_t::resize(const scr_coord delta)
{
	dirty = true;
	const scr_size old_size = windowsize;
	set_windowsize(scr_size(at_least(windowsize.w + delta.x, min_windowsize.w),
	                        at_least(windowsize.h + delta.y, min_windowsize.h)));
	// the next drag step is measured from the edge where it really is
	change_drag_start(windowsize.w - old_size.w, windowsize.h - old_size.h);
}


bool gui_frame_t::infowin_event(const event_t *ev)
{
	if(ev->ev_class == EV_WINDOW_MIN_SIZE) {
		set_windowsize(min_windowsize);
		resize(scr_coord(0, 0));
		return true;
	}
	if(ev->ev_class == EV_WINDOW_RESIZE) {
		const sint16 dx = (resize_mode & horizontal_resize) ? (sint16)(ev->mx - ev->cx) : 0;
		const sint16 dy = (resize_mode & vertical_resize) ? (sint16)(ev->my - ev->cy) : 0;
		resize(scr_coord(dx, dy));
		return true;
	}
	if(ev->ev_class == EV_WINDOW && (ev->ev_code == WIN_OPEN || ev->ev_code == WIN_CLOSE || ev->ev_code == WIN_TOP)) {
		dirty = true;
		container.clear_list_changed();
	}
	event_t ev2 = *ev;
	ev2.my -= gui_theme_t::gui_titlebar_height;
	ev2.cy -= gui_theme_t::gui_titlebar_height;
	return container.infowin_event(&ev2);
}


void gui_frame_t::draw(scr_coord pos, scr_size size)
{
	const sint16 H = gui_theme_t::gui_titlebar_height;
	if(opaque) {
		display_img_stretch(gui_theme_t::windowback, scr_rect(pos.x, (sint16)(pos.y + H), size.w, (sint16)(size.h - H)));
		if(dirty) {
			mark_rect_dirty_wc(pos.x, pos.y, (sint16)(pos.x + size.w), (sint16)(pos.y + H));
		}
	}
	else {
		if(dirty) {
			mark_rect_dirty_wc(pos.x, pos.y, (sint16)(pos.x + size.w), (sint16)(pos.y + size.h + H));
		}
		display_blend_wh_rgb((sint16)(pos.x + 1), (sint16)(pos.y + H), (sint16)(size.w - 2), (sint16)(size.h - H),
		                     transparent_color, transparent_percent);
	}
	dirty = false;

	const clip_rect_t saved = display_get_clip_wh();
	display_set_clip_wh((sint16)(pos.x + 1), (sint16)(pos.y + H), (sint16)(size.w - 2), (sint16)(size.h - H));
	container.draw(pos);
	display_set_clip_wh(saved.x, saved.y, saved.w, saved.h);

	if(gui_theme_t::gui_drop_shadows) {
		const system_color_t shadow = specialcolormap_all_day[240];
		// a window without title bar leaves that band empty: its shadow
		// starts where the window does
		const sint16 top = has_title() ? 0 : H;
		display_blend_wh_rgb((sint16)(pos.x + size.w), (sint16)(pos.y + top + 1), 2, (sint16)(size.h - top), shadow, 50);
		display_blend_wh_rgb((sint16)(pos.x + 1), (sint16)(pos.y + size.h), size.w, 2, shadow, 50);
	}
}


void gui_frame_t::rdwr_koord_record(loadsave_t *file, sint16 &x, sint16 &y)
{
	file->start_tag("koord");
	file->rdwr_short(x);
	file->rdwr_short(y);
	file->end_tag("koord");
}
