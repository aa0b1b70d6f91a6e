// The sort buttons and layout every world list window shares, and the
// answers of their rows to the mouse.

#include "world_list_frame.h"

#include <algorithm>

#include "../dataobj/translator.h"
#include "../display/kelgraph_images.h"
#include "../kelevent.h"
#include "../utils/kelassert.h"
#include "components/gui_scrollpane.h"
#include "gui_theme.h"
#include "kelwin.h"

using namespace world_list_rows;

// --- the window ---

world_list_frame_t::world_list_frame_t(const char *title_key, const char *const *texts, int modes, int *key,
	bool *descending) :
	gui_frame_t(translator::translate(title_key)),
	sort_label("hl_txt_sort", gui_theme_t::gui_color_text),
	sort_texts(texts),
	sort_modes(modes),
	sort_key_static(key),
	descending_static(descending),
	rows_pane(nullptr)
{
}


// Lists that passed no statics must override this getter, is_descending and set_sort together,
// because the buttons read and write the sort state only through these three.
int world_list_frame_t::get_sort_key() const
{
	KEL_ASSERT(sort_key_static, "a list without sort statics replaces get_sort_key");
	return *sort_key_static;
}


bool world_list_frame_t::is_descending() const
{
	KEL_ASSERT(descending_static, "a list without sort statics replaces is_descending");
	return *descending_static;
}


void world_list_frame_t::set_sort(int key, bool descending)
{
	KEL_ASSERT(sort_key_static && descending_static, "a list without sort statics replaces set_sort");
	*sort_key_static = key;
	*descending_static = descending;
}


// Reads the current sort state for the button texts, so the statics or the overrides must already
// give valid answers when a list calls this.
void world_list_frame_t::add_sort_buttons(scr_coord label_pos, sint16 buttons_y)
{
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 left = gui_theme_t::gui_frame_left;

	sort_label.set_pos(label_pos);
	add_component(&sort_label);
	sortedby.init(button_t::roundbox, key_text(), scr_coord(left, buttons_y), B);
	sortedby.attach_listener(this);
	add_component(&sortedby);
	sorteddir.init(button_t::roundbox, direction_text(is_descending()),
		scr_coord((sint16)(left + B.w + gui_theme_t::gui_hspace), buttons_y), B);
	sorteddir.attach_listener(this);
	add_component(&sorteddir);
}


const char *world_list_frame_t::key_text() const
{
	const int key = get_sort_key();
	// A stored key that this list has no text for falls back to the first text: with four modes,
	// key 7 shows text 0. The stored key itself stays unchanged.
	return sort_texts[key >= 0 && key < sort_modes ? key : 0];
}


void world_list_frame_t::show_sort()
{
	sortedby.set_text(key_text());
	sorteddir.set_text(direction_text(is_descending()));
}


void world_list_frame_t::add_sort_buttons_at_top()
{
	// The label's y stays within 0 to 2: a font 11 high gives 14 - 11 = 3, cut to 2, one of 13
	// gives 1, and one of 20 gives 0 instead of a negative position.
	add_sort_buttons(scr_coord(gui_theme_t::gui_frame_left, (sint16)std::min(2, std::max(0, 14 - large_font_total_height))),
		14);
}


void world_list_frame_t::add_rows_pane(gui_scrollpane_t &pane)
{
	// The buttons start at y 14, so 16 plus their height leaves two pixels between them and the
	// pane.
	pane.set_pos(scr_coord(0, (sint16)(gui_theme_t::gui_button_size.h + 16)));
	pane.get_vertical_bar().step = row_pitch();
	add_component(&pane);
	// Only the address is kept, so the pane must outlive its use here. It gets no size yet; the
	// next resize gives it one, which set_list_sizes triggers.
	rows_pane = &pane;
}


void world_list_frame_t::resize(const scr_coord delta)
{
	gui_frame_t::resize(delta);
	// Lists that never called add_rows_pane have no pane here and must lay out their own
	// components.
	if(rows_pane) {
		fit_scroll_pane(*rows_pane, get_windowsize());
	}
}


sint16 world_list_frame_t::rows_pane_min_height()
{
	// fit_scroll_pane takes off the title bar, the button height and 17, which leaves the pane 4 *
	// font + 4 pixels: exactly four rows of row_pitch. Change the 21 and that 17 together.
	return (sint16)(gui_theme_t::gui_titlebar_height + gui_theme_t::gui_button_size.h + 4 * large_font_total_height + 21);
}


sint16 world_list_frame_t::standard_width()
{
	return (sint16)(gui_theme_t::gui_frame_right + gui_theme_t::gui_frame_left + 4 * gui_theme_t::gui_button_size.w +
	                3 * gui_theme_t::gui_hspace);
}


sint16 world_list_frame_t::standard_height()
{
	// Tiles 64 wide or smaller give 56, tiles of 128 give 112.
	const sint16 R = (sint16)std::max<sint32>(56, base_tile_raster_width * 7 / 8);
	return (sint16)(R + gui_theme_t::gui_scrollbar_size.h + 208);
}


void world_list_frame_t::set_list_sizes(scr_size initial, scr_size minimum, resize_modes mode)
{
	set_windowsize(initial);
	set_min_windowsize(minimum);
	set_resizemode(mode);
	// A zero delta changes no size but runs the virtual resize, which fits the rows pane to the
	// size just set.
	resize(scr_coord(0, 0));
}


bool world_list_frame_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	if(comp == &sortedby) {
		// The modulo wraps the last key to the first: with three modes, 2 becomes 0. The direction
		// is passed on unchanged.
		set_sort((get_sort_key() + 1) % sort_modes, is_descending());
	}
	else if(comp == &sorteddir) {
		set_sort(get_sort_key(), !is_descending());
	}
	else if(!other_action(comp, value)) {
		// The list's own component needs no new row order, so neither the buttons nor the rows are
		// touched.
		return true;
	}
	show_sort();
	sort_changed();
	return true;
}


bool world_list_frame_t::infowin_event(const event_t *ev)
{
	// Runs for every event and again for every draw, so an override should return quickly when
	// nothing changed, as rebuild_rows does through its snapshot.
	update_rows();
	return gui_frame_t::infowin_event(ev);
}


void world_list_frame_t::draw(scr_coord pos, scr_size size)
{
	update_rows();
	gui_frame_t::draw(pos, size);
}


// --- row items ---

void world_list_item_t::draw_row_pos_button(scr_coord pos, sint16 width, sint16 h, bool selected)
{
	const scr_size P = gui_theme_t::gui_pos_button_size;
	bool pressed = false;
	// Ordinary rows skip the view query and are drawn unpressed, even if the view happens to show
	// their object.
	if(selected || win_get_magic((ptrdiff_t)object()) != nullptr || pos_button_held) {
		koord3d place;
		pressed = view_place(place) ? main_view_shows(place) : selected;
		if(pos_button_held) {
			// Drawing also ends the hold: once the pointer has left the row the flag is cleared,
			// and moving back does not press the button until a new event sets it.
			pos_button_held = mouse_on_row(pos, width, h);
			pressed |= pos_button_held;
		}
	}
	draw_pos_button(scr_rect((sint16)(pos.x + gui_theme_t::gui_hspace), (sint16)(pos.y + (h - P.h) / 2), P.w, P.h), pressed);
}


bool world_list_item_t::answer_row_event(const event_t *ev, sint16 h, answers_t answers)
{
	// Every event starts from a released button, keyboard events included; only the branches below
	// can set the hold again.
	pos_button_held = false;
	if(ev->ev_class == EV_KEYBOARD) {
		return false;
	}
	const bool on_button = on_pos_button(ev->mx, ev->my, h);
	if(ev->ev_class == EV_RELEASE && ((ev->ev_code == MOUSE_LEFTBUTTON && on_button) || ev->ev_code == MOUSE_RIGHTBUTTON)) {
		koord3d place;
		if(view_place(place)) {
			centre_main_view(place);
		}
		pos_button_held = answers.hold_after_centring;
	}
	else if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON) {
		open_window();
	}
	else {
		pos_button_held = on_button && (ev->button_state & answers.held_buttons) != 0;
	}
	return false;
}


// --- components that draw their rows ---

sint32 world_list_component_t::row_under(const event_t *ev, uint32 count)
{
	pressed_row = -1;
	// The sign is tested first because division rounds towards zero: with a pitch of 12, cy -3
	// would otherwise land on row 0.
	const sint32 row = ev->cy >= 0 ? ev->cy / row_pitch() : -1;
	return row < (sint32)count ? row : -1;
}


// Expects row_under to have run first for the same event, since this only ever sets pressed_row
// and never clears it. The row is not checked, so the caller has to deal with -1 itself.
world_list_component_t::row_request_t world_list_component_t::answer_row(const event_t *ev, sint32 row)
{
	const bool on_button = 1 <= ev->cx && ev->cx <= POS_BUTTON_CELL;
	if(ev->button_state != 0 && on_button) {
		pressed_row = row;
	}
	if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_RIGHTBUTTON) {
		return CENTRE_VIEW;
	}
	if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON) {
		return on_button ? CENTRE_VIEW : OPEN_WINDOW;
	}
	return NO_REQUEST;
}
