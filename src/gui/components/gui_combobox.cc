// The combo box's field, arrows and drop-down list. The arrows react to
// the mouse only; keys step through the entries directly.

#include "gui_combobox.h"

#include <cstring>

#include "../../display/kelgraph_text.h"
#include "../../kelevent.h"
#include "../../utils/kelstring.h"
#include "../../utils/log.h"
#include "../gui_frame.h"
#include "../gui_theme.h"
#include "../kelwin.h"

namespace {

// Focus loss as the container sends it.
const uint32 FOCUS_LOST = 4;

bool is_wheel(const event_t *ev)
{
	// A turn of the wheel arrives as a click with its own button code, so code testing for clicks
	// must also look at the code.
	return ev->ev_class == EV_CLICK && (ev->ev_code == MOUSE_WHEELDOWN || ev->ev_code == MOUSE_WHEELUP);
}

bool is_mouse(const event_t *ev)
{
	// A range test: it holds only while the mouse classes lie together between EV_CLICK and
	// EV_REPEAT in the event numbering.
	return ev->ev_class >= EV_CLICK && ev->ev_class <= EV_REPEAT;
}

typedef gui_scrolled_list_t::const_text_scrollitem_t text_item_t;

// To the right of the other component, centred on it vertically.
const uint16 BESIDE_CENTRED =
	gui_component_t::ALIGN_EXTERIOR_H | gui_component_t::ALIGN_LEFT | gui_component_t::ALIGN_CENTER_V;

} // namespace


// Until set_max_size is called, the field and its open list together are limited to ten text
// lines.
gui_combobox_t::gui_combobox_t() :
	closed_size(0, 0), drop_list(gui_scrolled_list_t::listskin), opens_upward(false), box_closed(true),
	selection_changed(false), wrap(true), max_size(0, (sint16)(10 * large_font_total_height))
{
	set_visible(true);
	set_focusable(true);
	pos = scr_coord(0, 0);
	size = scr_size(0, 0);
	edit_text[0] = 0;
	shown_name[0] = 0;
	arrow_prev.init(button_t::arrow_left, nullptr, scr_coord(0, 2));
	arrow_next.init(button_t::arrow_right, nullptr);
	drop_list.set_visible(false);
	drop_list.attach_listener(this);
	text_field.attach_listener(this);
	// Has to come after both name buffers are emptied, because it compares and copies them.
	reset_selected_item_name();
}


void gui_combobox_t::set_size(scr_size s)
{
	closed_size = s;
	size = s;
	const sint16 hspace = gui_theme_t::gui_hspace, vspace = gui_theme_t::gui_vspace;
	// The field gets what the two arrows and two gaps leave over.
	text_field.set_size(scr_size((sint16)(s.w - arrow_prev.get_size().w - arrow_next.get_size().w - 2 * hspace),
	                             (sint16)(s.h - vspace / 2)));
	if(opens_upward) {
		drop_list.set_pos(scr_coord(pos.x, (sint16)(pos.y + vspace / 4 - drop_list.get_size().h)));
	}
	else {
		drop_list.set_pos(scr_coord(pos.x, (sint16)(pos.y + s.h - vspace / 2)));
	}
	// The order matters: the left arrow is placed first, the field is aligned to it, and the right
	// arrow to the field.
	arrow_prev.set_pos(scr_coord(0, (sint16)((s.h - gui_theme_t::gui_pos_button_size.h) / 2)));
	// Adding pos turns the arrow's own coordinates into the parent's, in which the field lies; the
	// next call takes pos off again for the right arrow.
	text_field.align_to(&arrow_prev, BESIDE_CENTRED,
	                    scr_coord((sint16)(pos.x + hspace / 2), pos.y));
	arrow_next.align_to(&text_field, BESIDE_CENTRED,
	                    scr_coord((sint16)(hspace / 2 - pos.x), (sint16)-pos.y));
}


void gui_combobox_t::set_pos(scr_coord p)
{
	pos = p;
	// Only the list moves along here. The field takes its place from pos in set_size, so a move is
	// complete once that has run again.
	drop_list.set_pos(scr_coord(p.x, (sint16)(p.y + text_field.get_size().h)));
}


void gui_combobox_t::set_max_size(scr_size s)
{
	max_size = s;
	// The limit covers field and list together, so the closed height is taken off.
	drop_list.request_size(scr_size(size.w, (sint16)(s.h - closed_size.h)));
	if(drop_list.is_visible()) {
		size = scr_size(drop_list.get_size().w, (sint16)(closed_size.h + drop_list.get_size().h));
		drop_list.adjust_scrollbar();
	}
}


gui_scrolled_list_t::scrollitem_t *gui_combobox_t::selected_entry() const
{
	return drop_list.get_selected_item();
}


void gui_combobox_t::rename_selected_item()
{
	gui_scrolled_list_t::scrollitem_t *entry = selected_entry();
	if(!entry || !entry->is_valid() || !entry->is_editable()) {
		return;
	}
	text_item_t *item = dynamic_cast<text_item_t *>(entry);
	const char *t = entry->get_text();
	// Renames only if the entry still has the name last shown, so a name changed elsewhere is not
	// overwritten, and only if the user typed something different. 127 is the buffer size without
	// the terminator.
	if(item && t && std::strncmp(t, shown_name, 127) == 0 && std::strncmp(t, edit_text, 127) != 0) {
		item->set_text(edit_text);
	}
}


void gui_combobox_t::set_selection(sint32 index)
{
	// Must run before the selection moves, since it renames whatever entry is selected at that
	// moment.
	rename_selected_item();
	if(!drop_list.is_visible() || selection_changed) {
		drop_list.set_selection(index);
	}
	else {
		drop_list.show_selection(index);
	}
	reset_selected_item_name();
}


void gui_combobox_t::reset_selected_item_name()
{
	gui_scrolled_list_t::scrollitem_t *entry = selected_entry();
	if(!entry) {
		edit_text[0] = 0;
		// nothing selected: an empty field that takes no typing
		text_field.set_text(edit_text, 0);
		// An index that no longer leads to an entry becomes -1, so listeners and callers see
		// "none".
		drop_list.set_selection(-1);
	}
	else if(entry->is_valid()) {
		const char *t = entry->get_text();
		if(!t) {
			t = "";
		}
		// If the entry still has the shown name the field is left alone, which spares text being
		// typed.
		if(std::strncmp(t, shown_name, sizeof(shown_name)) != 0) {
			tstrncpy(edit_text, t, sizeof(edit_text));
			text_field.set_text(edit_text, sizeof(edit_text));
		}
	}
	// From here on both buffers agree; a later difference between them means that the user edited
	// the text.
	tstrncpy(shown_name, edit_text, sizeof(shown_name));
}


void gui_combobox_t::close_box()
{
	// Reports a choice made in the list but not yet told to the listeners.
	if(selection_changed) {
		notify_listeners(value_t(drop_list.get_selection()));
		selection_changed = false;
	}
	drop_list.set_visible(false);
	// Restores the closed size, so hit tests no longer cover the area of the list.
	size = closed_size;
	box_closed = true;
}


bool gui_combobox_t::action_triggered(gui_action_creator_t *source, value_t v)
{
	if(source == &drop_list) {
		dbg->message("gui_combobox_t::infowin_event()", "scroll selected %i", (int)v.i);
		// Set before set_selection, which reads it to treat this as a choice from the list.
		// Listeners are not told here but on the release or on closing.
		selection_changed = true;
		set_selection((sint32)v.i);
	}
	else if(source == &text_field) {
		rename_selected_item();
	}
	return false;
}


sint32 gui_combobox_t::prev_index(sint32 s) const
{
	// Signed on purpose: the selection may be -1, which an unsigned comparison would take for a
	// huge index. With five entries, 3 leads to 2, and 0 to 4 when wrapping or to 0 when not.
	const sint32 count = (sint32)drop_list.get_count();
	if(s > 0) {
		return s - 1;
	}
	return wrap ? count - 1 : 0;
}


sint32 gui_combobox_t::next_index(sint32 s) const
{
	const sint32 count = (sint32)drop_list.get_count();
	// No selection (-1) leads to the first entry; the last of five, index 4, leads to 0 when
	// wrapping and otherwise stays.
	if(s < count - 1) {
		return s + 1;
	}
	return wrap ? 0 : count - 1;
}


void gui_combobox_t::step_to(sint32 index)
{
	set_selection(index);
	// The index is read back from the list because set_selection may have ended with none. Without
	// wrapping, a step at the end reports the same index again.
	notify_listeners(value_t(drop_list.get_selection()));
}


void gui_combobox_t::open_box()
{
	box_closed = false;
	const sint16 vspace = gui_theme_t::gui_vspace;
	drop_list.set_visible(true);
	drop_list.set_pos(scr_coord(pos.x, (sint16)(pos.y + text_field.get_size().h)));
	// The height is only requested; what the list really took is read back next and used for all
	// the placing.
	drop_list.request_size(scr_size(size.w, (sint16)(max_size.h - closed_size.h)));
	const scr_size ls = drop_list.get_size();
	size = scr_size(ls.w, (sint16)(ls.h + (closed_size.h + vspace) / 2));

	// Lower edge of the open list in window coordinates: a list of 120, half a gap of 2, position
	// 100, field 14 and title bar 16 give 252, so a window 240 high makes it open upwards.
	const sint32 bottom = ls.h + vspace / 2 + pos.y + text_field.get_size().h + gui_theme_t::gui_titlebar_height;
	gui_frame_t *top = win_get_top();
	if(top && bottom > top->get_windowsize().h) {
		opens_upward = true;
		drop_list.set_pos(scr_coord(pos.x, (sint16)(pos.y + vspace / 4 - ls.h)));
	}
	else {
		opens_upward = false;
	}
	gui_scrolled_list_t::scrollitem_t *entry = selected_entry();
	drop_list.show_selection(entry && entry->is_valid() ? drop_list.get_selection() : 0);
}


// Tries the arrows first (closed box only), then the left button, the keys and the loss of focus;
// what remains goes to the text field.
bool gui_combobox_t::infowin_event(const event_t *ev)
{
	const bool left_release = ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON;

	if(!drop_list.is_visible()) {
		dbg->message("event", "%d,%d", (int)ev->cx, (int)ev->cy);
		// Only the mouse works the arrows: a key carries the last press
		// position too, and must still step through the entries.
		if(is_mouse(ev)) {
			if(arrow_prev.getroffen(ev->cx, ev->cy)) {
				dbg->message("event", "HOWDY!");
				arrow_prev.pressed = (ev->button_state & 1) != 0;
				if(left_release) {
					arrow_prev.pressed = false;
					step_to(prev_index(drop_list.get_selection()));
				}
				// Any mouse event over an arrow ends here, so a click on it cannot open the list
				// as well.
				return true;
			}
			if(arrow_next.getroffen(ev->cx, ev->cy)) {
				arrow_next.pressed = (ev->button_state & 1) != 0;
				if(left_release) {
					arrow_next.pressed = false;
					step_to(next_index(drop_list.get_selection()));
				}
				return true;
			}
		}
	}
	else if(is_wheel(ev)) {
		// While the list is open it gets the wheel wherever the pointer is.
		drop_list.infowin_event(ev);
		return true;
	}

	const bool left_button = (ev->ev_class == EV_CLICK || ev->ev_class == EV_RELEASE || ev->ev_class == EV_DRAG ||
	                          ev->ev_class == EV_REPEAT) &&
	                         ev->ev_code == MOUSE_LEFTBUTTON;
	if(left_button) {
		if(box_closed) {
			if(!drop_list.is_visible()) {
				if(ev->cx < 0 || ev->cx > size.w || ev->cy < 0 || ev->cy > size.h) {
					return false;
				}
				// Opening waits for the release; if the press opened the list, the release of the
				// same click would already act on it.
				if(left_release) {
					open_box();
					return true;
				}
			}
			return false;
		}
		if(!drop_list.is_visible()) {
			return true;
		}
		event_t e = *ev;
		// Shifts the event into the list's coordinates. For a list of height 120 opened upwards
		// with a gap of 4, cy -100 becomes 22.
		const sint32 dy = opens_upward ? drop_list.get_size().h + gui_theme_t::gui_vspace / 2
		                               : -(gui_theme_t::gui_edit_size.h + gui_theme_t::gui_vspace / 2);
		e.my += dy;
		e.cy += dy;
		// The hit test wants the parent's coordinates, hence pos plus the unshifted event.
		if(drop_list.getroffen(pos.x + ev->cx, pos.y + ev->cy)) {
			const sint32 before = drop_list.get_selection();
			// the choice is told once, on the release below
			if(drop_list.infowin_event(&e) && drop_list.get_selection() != before) {
				selection_changed = true;
			}
			// The flag is cleared before close_box, which would otherwise report the same choice a
			// second time.
			if(selection_changed && left_release) {
				notify_listeners(value_t(drop_list.get_selection()));
				selection_changed = false;
				close_box();
			}
			return true;
		}
		// A release outside the list closes it but is passed on as not consumed; presses and drags
		// outside are swallowed.
		if(left_release) {
			close_box();
			return false;
		}
		return true;
	}

	if(ev->ev_class == EV_KEYBOARD) {
		if(ev->ev_code == KEL_KEY_UP) {
			step_to(prev_index(drop_list.get_selection()));
			return true;
		}
		if(ev->ev_code == KEL_KEY_DOWN) {
			step_to(next_index(drop_list.get_selection()));
			return true;
		}
		if(!box_closed && (ev->ev_code == KEL_KEY_ENTER || ev->ev_code == KEL_KEY_TAB)) {
			close_box();
			// Tab closes the list too but is not consumed, so the caller can still act on it.
			return ev->ev_code == KEL_KEY_ENTER;
		}
	}

	if(ev->ev_class == EV_WINDOW && (ev->ev_code == FOCUS_LOST || ev->ev_code == WIN_CLOSE)) {
		dbg->message("gui_combobox_t::infowin_event()", "close");
		text_field.infowin_event(ev);
		return true;
	}

	gui_scrolled_list_t::scrollitem_t *entry = selected_entry();
	// A fixed entry takes no typing, so the event is handed back.
	if(entry && !entry->is_editable()) {
		return false;
	}
	return text_field.infowin_event(ev);
}


void gui_combobox_t::draw(scr_coord offset)
{
	gui_scrolled_list_t::scrollitem_t *entry = selected_entry();
	if(entry && entry->is_valid() && entry->is_editable()) {
		const char *t = entry->get_text();
		if(std::strncmp(t ? t : "", shown_name, sizeof(shown_name)) != 0) {
			// renamed elsewhere: the typed name gives way
			reset_selected_item_name();
		}
	}
	// The field shows the focus only when the entry could be edited or none is selected.
	const bool focused = win_get_focus() == this && (!entry || entry->is_editable());
	text_field.display_with_focus(offset, focused);
	if(drop_list.is_visible()) {
		drop_list.draw(offset);
	}
	else {
		// The arrows are kept in the box's own coordinates and need pos added; the field and the
		// list already include it.
		arrow_prev.draw(offset + pos);
		arrow_next.draw(offset + pos);
	}
}
