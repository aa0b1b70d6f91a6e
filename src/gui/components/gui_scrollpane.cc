// The scroll pane's clipping, bars and event forwarding. Keys and typed
// text go to the client wherever the mouse rests.

#include "gui_scrollpane.h"

#include "../../display/clip.h"
#include "../../kelevent.h"
#include "../gui_theme.h"


// Shows a client through a window of the pane's size and passes it events in its own coordinates.
// The scroll state lives in the two bars: drawing and event forwarding both subtract their rounded
// positions from the client's position. set_size() decides which bars are visible, then
// recalc_sliders() lays them out and records the client's extent. follow_client() compares that
// record with the current extent when drawing and after events that reach the client, and repeats
// the layout on a difference; the record starts at -1, -1, which no ordinary extent equals.
gui_scrollpane_t::gui_scrollpane_t(gui_component_t *client_par) :
	client(client_par), recorded_client_size(-1, -1), horizontal_bar(scrollbar_t::horizontal),
	vertical_bar(scrollbar_t::vertical), show_horizontal(false), show_vertical(true), size_corner(true)
{
	set_visible(true);
	set_focusable(false);
	pos = scr_coord(0, 0);
	size = scr_size(0, 0);
}


scr_size gui_scrollpane_t::client_extent() const
{
	if(!client) {
		return scr_size(0, 0);
	}
	const scr_coord p = client->get_pos();
	const scr_size s = client->get_size();
	// Measured from the pane's origin, so the client's own position counts: 200 by 100 at (10, 5)
	// gives 210 by 105.
	return scr_size((sint16)(p.x + s.w), (sint16)(p.y + s.h));
}


void gui_scrollpane_t::set_size(scr_size s)
{
	size = s;
	const scr_size extent = client_extent();
	// Visibility must be settled before recalc_sliders(), which reads it through bar_shown(). A
	// client exactly as large as the pane needs no bar.
	horizontal_bar.set_visible(show_horizontal && extent.w > size.w);
	vertical_bar.set_visible(show_vertical && extent.h > size.h);
	recalc_sliders(size);
}


void gui_scrollpane_t::recalc_sliders(scr_size s)
{
	const scr_size bar = gui_theme_t::gui_scrollbar_size;
	const scr_size extent = client_extent();
	horizontal_bar.set_pos(scr_coord(0, (sint16)(s.h - bar.h)));
	vertical_bar.set_pos(scr_coord((sint16)(s.w - bar.w), 0));

	// The bar always leaves the corner free, but its knob stands for what is really seen: in a
	// pane 200 wide with bars of 14 the bar is 186 long, and the visible amount is 200 without a
	// vertical bar and 186 with one.
	horizontal_bar.set_size(scr_size((sint16)(s.w - bar.w), bar.h));
	const sint32 h_visible = bar_shown(vertical_bar, show_vertical) ? s.w - bar.w : s.w;
	horizontal_bar.set_knob(h_visible, extent.w);

	if(bar_shown(horizontal_bar, show_horizontal)) {
		vertical_bar.set_size(scr_size(bar.w, (sint16)(s.h - bar.h)));
		vertical_bar.set_knob(s.h - bar.h, extent.h);
	}
	else {
		// size_corner shortens the bar to keep the corner free even without a horizontal bar; the
		// visible height stays the full s.h.
		vertical_bar.set_size(scr_size(bar.w, (sint16)(size_corner ? s.h - bar.h : s.h)));
		vertical_bar.set_knob(s.h, extent.h);
	}
	recorded_client_size = extent;
}


void gui_scrollpane_t::follow_client()
{
	if(!(client_extent() == recorded_client_size)) {
		recalc_sliders(size);
	}
}


void gui_scrollpane_t::set_scroll_position(sint32 x, sint32 y)
{
	horizontal_bar.position = x;
	horizontal_bar.reposition_buttons();
	vertical_bar.position = y;
	vertical_bar.reposition_buttons();
}


scr_rect gui_scrollpane_t::get_client()
{
	scr_rect r(pos, size);
	if(bar_shown(horizontal_bar, show_horizontal)) {
		r.h = (sint16)(r.h - gui_theme_t::gui_scrollbar_size.h);
	}
	if(bar_shown(vertical_bar, show_vertical)) {
		r.w = (sint16)(r.w - gui_theme_t::gui_scrollbar_size.w);
	}
	return r;
}


scr_coord gui_scrollpane_t::get_focus_pos()
{
	if(!client) {
		return pos;
	}
	const scr_coord f = client->get_focus_pos();
	// From the client's coordinates to those of the pane's parent: focus y 300 in a pane at 20,
	// scrolled by 250, gives 70.
	return scr_coord((sint16)(f.x + pos.x - get_scroll_x()), (sint16)(f.y + pos.y - get_scroll_y()));
}


namespace {

bool lies_in(const scrollbar_t &bar, sint32 x, sint32 y)
{
	const scr_coord p = bar.get_pos();
	const scr_size s = bar.get_size();
	return x >= p.x && x < p.x + s.w && y >= p.y && y < p.y + s.h;
}

// Scrolls a bar, now at `scrolled` with `visible` pixels in view, just so
// far that the span of `length` pixels from `start` shows.
void bring_into_view(scrollbar_t &bar, sint32 scrolled, sint32 visible, sint32 start, sint32 length)
{
	// A span already in view leaves the position alone. With 50 pixels visible from 100, a span of
	// 20 from 140 ends at 160, so the position becomes 110 and the span sits at the lower edge.
	if(start < scrolled) {
		bar.position = start;
	}
	else if(start + length > scrolled + visible) {
		bar.position = start + length - visible;
	}
	bar.reposition_buttons();
}

} // namespace


bool gui_scrollpane_t::infowin_event(const event_t *ev)
{
	const bool key = ev->ev_class == EV_KEYBOARD;
	scrollbar_t *const bars[2] = { &vertical_bar, &horizontal_bar };
	const bool shown[2] = { show_vertical, show_horizontal };
	// Keys and typed text belong to the client wherever the mouse rests;
	// a bar would drop them.
	if(ev->ev_class >= EV_CLICK) {
		for(int i = 0; i < 2; i++) {
			scrollbar_t &bar = *bars[i];
			// Either of the event's two points may lie in the bar. The first bar that matches ends
			// the handling, so the client does not see the event.
			if(bar_shown(bar, shown[i]) && (lies_in(bar, ev->mx, ev->my) || lies_in(bar, ev->cx, ev->cy))) {
				const event_t e = shifted_event(ev, bar.get_pos().x, bar.get_pos().y);
				return bar.infowin_event(&e);
			}
		}
	}

	// Shift turns the wheel to the horizontal bar. When the wanted bar is not shown, the event
	// goes on to the client.
	const bool is_wheel = ev->ev_class == EV_CLICK && (ev->ev_code == MOUSE_WHEELDOWN || ev->ev_code == MOUSE_WHEELUP);
	if(is_wheel) {
		const bool shift = (ev->ev_key_mod & KEY_MOD_SHIFT) != 0;
		if(!shift && bar_shown(vertical_bar, show_vertical)) {
			return vertical_bar.infowin_event(ev);
		}
		if(shift && bar_shown(horizontal_bar, show_horizontal)) {
			return horizontal_bar.infowin_event(ev);
		}
	}

	const bool mouse_inside = ev->mx >= 0 && ev->mx < size.w && ev->my >= 0 && ev->my < size.h;
	bool swallowed = false;
	// Classes below EV_CLICK pass wherever the mouse is, those up to EV_REPEAT only with the mouse
	// inside the pane, and higher ones not at all.
	if(client && (ev->ev_class < EV_CLICK || (ev->ev_class <= EV_REPEAT && mouse_inside))) {
		const scr_coord cp = client->get_pos();
		// With the client at 0 and scrolled by 40, a mouse y of 10 reaches it as 50.
		const event_t e = shifted_event(ev, cp.x - get_scroll_x(), cp.y - get_scroll_y());
		swallowed = client->infowin_event(&e);
	}

	const bool left_release_inside = ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON && mouse_inside;
	const bool tab = key && ev->ev_code == KEL_KEY_TAB;
	// Asked after the client has handled the event, because a click or the tab key may just have
	// moved the focus.
	gui_component_t *focus = client ? client->get_focus() : nullptr;
	if((left_release_inside || tab) && focus) {
		const scr_size bar = gui_theme_t::gui_scrollbar_size;
		const scr_coord f = client->get_focus_pos();
		const scr_size fs = focus->get_size();
		if(show_horizontal) {
			bring_into_view(horizontal_bar, get_scroll_x(), size.w - bar.w, f.x, fs.w);
		}
		if(show_vertical) {
			bring_into_view(vertical_bar, get_scroll_y(), show_horizontal || size_corner ? size.h - bar.h : size.h, f.y, fs.h);
		}
	}

	follow_client();
	return swallowed;
}


void gui_scrollpane_t::draw(scr_coord offset)
{
	// A new layout can move the bars, so it must come before the scroll positions and the visible
	// area are read.
	follow_client();
	const scr_rect area = get_client();
	const scr_coord at(offset + scr_coord(area.x, area.y));
	if(client) {
		const clip_rect_t saved = display_get_clip_wh();
		display_set_clip_wh(at.x, at.y, area.w, area.h);
		client->draw(scr_coord((sint16)(at.x - get_scroll_x()), (sint16)(at.y - get_scroll_y())));
		display_set_clip_wh(saved.x, saved.y, saved.w, saved.h);
	}
	// The bars do not scroll, and they lie outside the client's area, so they are drawn once the
	// caller's clip is back.
	const scr_coord bars_at = offset + pos;
	if(bar_shown(horizontal_bar, show_horizontal)) {
		horizontal_bar.draw(bars_at);
	}
	if(bar_shown(vertical_bar, show_vertical)) {
		vertical_bar.draw(bars_at);
	}
}
