// The scroll bar's knob, arrows and track. It never consumes an event and
// never divides by an empty range.

#include "gui_scrollbar.h"

#include <algorithm>

#include "../../display/kelgraph_draw.h"
#include "../../display/kelgraph_text.h"
#include "../../kelevent.h"
#include "../gui_theme.h"


// Turns an amount, the visible part of it and a position into knob and track rectangles, and mouse
// events back into positions. User scrolling goes through move_to, which clamps, notifies
// listeners and then lays out again; set_knob lays out without notifying. reposition_buttons is
// the one place that computes the rectangles which infowin_event tests and draw paints, so it must
// run after a change of size, amounts or position.
scrollbar_t::scrollbar_t(type_t type) :
	step(large_font_total_height), orientation(type)
{
	set_visible(true);
	set_focusable(false);
	pos = scr_coord(0, 0);
	if(type == horizontal) {
		size = scr_size(40, gui_theme_t::gui_scrollbar_size.h);
		arrow_before.init(button_t::arrow_left, nullptr);
		arrow_after.init(button_t::arrow_right, nullptr);
	}
	else {
		size = scr_size(gui_theme_t::gui_scrollbar_size.w, 40);
		arrow_before.init(button_t::arrow_up, nullptr);
		arrow_after.init(button_t::arrow_down, nullptr);
	}
	reposition_buttons();
}


// Only the length follows the request; the thickness stays that of the theme.
void scrollbar_t::set_size(scr_size s)
{
	if(orientation == horizontal) {
		size.w = s.w;
	}
	else {
		size.h = s.h;
	}
	reposition_buttons();
}


// The last position shows the end of the content: 180 for 20 visible of 200. set_knob keeps
// visible at or below total, so this limit is not negative.
sint32 scrollbar_t::clamped(sint32 p) const
{
	if(p <= 0) {
		return 0;
	}
	return std::min(p, total_amount - visible_amount);
}


void scrollbar_t::set_knob(sint32 visible, sint32 total)
{
	// Keeps the relative place when the content grows or shrinks: 50 of 100 becomes 100 of 200.
	// This needs the old total, so it comes before the assignment.
	if(total != total_amount && total_amount != 0) {
		position = (sint32)((double)position * total / total_amount + 0.5);
	}
	total_amount = std::max<sint32>(total, 1);
	visible_amount = visible <= 1 ? 1 : std::min(visible, total_amount);
	position = clamped(position);
	reposition_buttons();
}


// Returns false and stays silent when clamping leaves the position unchanged, as at either end.
bool scrollbar_t::move_to(sint32 p)
{
	p = clamped(p);
	if(p == position) {
		return false;
	}
	position = p;
	// Listeners already see the new position, but the knob rectangle is still the old one until
	// the next line.
	notify_listeners(value_t(position));
	reposition_buttons();
	return true;
}


void scrollbar_t::scroll(sint32 delta)
{
	move_to(position + delta);
}


sint32 scrollbar_t::get_rounded_position() const
{
	// At the very end the exact position is kept, or the last part would stay out of view: with
	// step 16, 30 visible of 100, position 37 gives 32, but 70 stays 70 instead of 64.
	if(step_rounding && step > 0 && position + visible_amount != total_amount) {
		return position - position % step;
	}
	return position;
}


void scrollbar_t::reposition_buttons()
{
	const scr_size bar = gui_theme_t::gui_scrollbar_size;
	const bool h = orientation == horizontal;
	const sint32 length = h ? size.w : size.h;
	const sint32 a1 = h ? gui_theme_t::gui_arrow_left_size.w : gui_theme_t::gui_arrow_up_size.h;
	const sint32 a2 = h ? gui_theme_t::gui_arrow_right_size.w : gui_theme_t::gui_arrow_down_size.h;
	const sint32 min_knob = h ? gui_theme_t::gui_min_scrollbar_size.w : gui_theme_t::gui_min_scrollbar_size.h;

	const sint32 track = length - a1 - a2;
	position = clamped(position);
	// total_amount is at least 1 after set_knob; an owner that set it to 0
	// gets an empty knob rather than a division by zero
	const double share = total_amount > 0 ? (double)visible_amount / total_amount : 1.0;
	const sint16 k = (sint16)(sint32)(share * track + 0.5);
	// The minimum keeps the knob large enough to grab when the visible share is tiny.
	const sint32 knob = std::max<sint32>(min_knob, std::min<sint32>(track, k));
	const double start = total_amount > 0 ? (double)position / total_amount : 0.0;
	sint32 p = (sint32)(start * track + 0.5);
	// An enlarged knob would run past the track without this cap. On a track of 100 with 10
	// visible of 1000 and a minimum knob of 8, position 990 gives 99, cut to 92.
	p = p <= 0 ? 0 : std::min(p, track - knob);

	if(h) {
		arrow_before.set_pos(scr_coord(0, (sint16)((bar.h - gui_theme_t::gui_arrow_left_size.h) / 2)));
		arrow_after.set_pos(scr_coord((sint16)(length - gui_theme_t::gui_arrow_right_size.w),
		                              (sint16)((bar.h - gui_theme_t::gui_arrow_right_size.h) / 2)));
		track_rect = scr_rect((sint16)a1, 0, (sint16)track, bar.h);
		knob_rect = scr_rect((sint16)(a1 + p), 0, (sint16)knob, bar.h);
	}
	else {
		arrow_before.set_pos(scr_coord((sint16)((bar.w - gui_theme_t::gui_arrow_up_size.w) / 2), 0));
		arrow_after.set_pos(scr_coord((sint16)((bar.w - gui_theme_t::gui_arrow_down_size.w) / 2),
		                              (sint16)(length - gui_theme_t::gui_arrow_down_size.h)));
		track_rect = scr_rect(0, (sint16)a1, bar.w, (sint16)track);
		knob_rect = scr_rect(0, (sint16)(a1 + p), bar.w, (sint16)knob);
	}
	covers_all = total_amount <= visible_amount;
	// The bar shows itself again once the content outgrows the visible part.
	set_visible(!covers_all);
}


bool scrollbar_t::infowin_event(const event_t *ev)
{
	const bool h = orientation == horizontal;
	const bool shift = (ev->ev_key_mod & KEY_MOD_SHIFT) != 0;

	if(ev->ev_class == EV_CLICK && (ev->ev_code == MOUSE_WHEELDOWN || ev->ev_code == MOUSE_WHEELUP)) {
		// The wheel moves a vertical bar without shift and a horizontal one with it, so two bars
		// given the same event do not both scroll.
		if(h == shift) {
			scroll(ev->ev_code == MOUSE_WHEELDOWN ? step : -step);
		}
		return false;
	}
	if(!is_visible() || covers_all) {
		return false;
	}

	// cx and cy hold where the button went down, mx and my where the pointer is now.
	const sint32 press_along = h ? ev->cx : ev->cy;
	const sint32 knob_start = h ? knob_rect.x : knob_rect.y;
	const sint32 knob_end = knob_start + (h ? knob_rect.w : knob_rect.h);
	const bool left = ev->ev_code == MOUSE_LEFTBUTTON;

	if((ev->ev_class == EV_CLICK || ev->ev_class == EV_REPEAT) && left) {
		if(arrow_before.getroffen(ev->cx, ev->cy)) {
			arrow_before.pressed = true;
			scroll(-step);
		}
		else if(arrow_after.getroffen(ev->cx, ev->cy)) {
			arrow_after.pressed = true;
			scroll(step);
		}
		else if(!dragging_knob) {
			if(press_along < knob_start) {
				scroll(-visible_amount);
			}
			else if(press_along <= knob_end) {
				dragging_knob = true;
			}
			else {
				scroll(visible_amount);
			}
		}
	}

	const bool left_held = (ev->button_state & 1) != 0;
	if((ev->ev_class == EV_DRAG && left) || (dragging_knob && left_held)) {
		const sint32 track = h ? track_rect.w : track_rect.h;
		const bool on_knob = press_along >= knob_start && press_along <= knob_end;
		if((on_knob || dragging_knob) && track > 0) {
			const sint32 d = h ? ev->mx - ev->cx : ev->my - ev->cy;
			// Converts pixels to amount: on a track of 100 for a total of 400, a drag of 5 pixels
			// adds 20.
			const sint32 target = clamped(position + (sint32)((double)total_amount / track * d + 0.5));
			if(target != position) {
				move_to(target);
				// move_to has laid the knob out anew, so this is the distance it really moved. The
				// drag start is shifted by as much; otherwise the next event would count the same
				// pixels again.
				const sint32 moved = (h ? knob_rect.x : knob_rect.y) - knob_start;
				change_drag_start(h ? moved : 0, h ? 0 : moved);
			}
			dragging_knob = true;
		}
	}

	if(ev->ev_class == EV_RELEASE && left) {
		// The drag ends wherever the pointer is at release.
		dragging_knob = false;
		if(arrow_before.getroffen(ev->cx, ev->cy)) {
			arrow_before.pressed = false;
		}
		if(arrow_after.getroffen(ev->cx, ev->cy)) {
			arrow_after.pressed = false;
		}
	}
	return false;
}


void scrollbar_t::draw(scr_coord offset)
{
	// Mode 0 draws nothing, and mode 3 draws even a hidden bar, which then shows as a bare track
	// without arrows if all content fits.
	if(show_mode == 0 || (show_mode != 3 && !is_visible())) {
		return;
	}
	const scr_coord at = offset + pos;
	const bool h = orientation == horizontal;
	if(covers_all) {
		display_img_stretch(h ? gui_theme_t::h_scroll_back_tiles : gui_theme_t::v_scroll_back_tiles, scr_rect(at, size));
		return;
	}
	arrow_before.draw(at);
	arrow_after.draw(at);
	const scr_rect track(at + scr_coord(track_rect.x, track_rect.y), scr_size(track_rect.w, track_rect.h));
	const scr_rect knob(at + scr_coord(knob_rect.x, knob_rect.y), scr_size(knob_rect.w, knob_rect.h));
	// The track goes first, as the knob lies on top of it.
	display_img_stretch(h ? gui_theme_t::h_scroll_back_tiles : gui_theme_t::v_scroll_back_tiles, track);
	display_img_stretch(h ? gui_theme_t::h_scroll_knob_tiles : gui_theme_t::v_scroll_knob_tiles, knob);
}
