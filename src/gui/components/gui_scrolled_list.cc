// The scrolled list of items and its text item. The list owns its items;
// each event reaches its scrollbar at most once.

#include "gui_scrolled_list.h"

#include <algorithm>
#include <cstring>

#include "../../display/clip.h"
#include "../../display/kelgraph_draw.h"
#include "../../display/kelgraph_prims.h"
#include "../../display/kelgraph_text.h"
#include "../../kelevent.h"
#include "../../utils/kelassert.h"
#include "../../utils/log.h"
#include "../gui_theme.h"
#include "../kelwin.h"

namespace {

// Keeps a column of items of varying height, draws the part that the scroll position leaves in
// view and turns mouse and key events into a selected index for the listeners. The scroll position
// `offset` is a copy of the scrollbar's: action_triggered() brings it when the bar reports a move,
// while set_size() and show_selection() read it back themselves. `total_height` is a running sum
// that appending, inserting, clearing and the removal in draw() keep up, so that the bar can be
// laid out without a walk over the items. The selection is an index, therefore whatever changes
// the order of the items must shift it or look it up again.
const uint16 TEXT_FLAGS = 0x4004;

// The wheel arrives as a click with codes of its own.
bool is_wheel(const event_t *ev)
{
	return ev->ev_class == EV_CLICK && (ev->ev_code == MOUSE_WHEELDOWN || ev->ev_code == MOUSE_WHEELUP);
}

} // namespace


// ---- the text item ----

sint16 gui_scrolled_list_t::const_text_scrollitem_t::get_height() const
{
	return large_font_total_height;
}


// The selection bar is painted first so that the text lies over it. An item with a null text can
// still show the bar, but returns 0.
sint16 gui_scrolled_list_t::const_text_scrollitem_t::draw(scr_coord pos, sint16 width, bool selected, bool focus)
{
	system_color_t c = get_color();
	if(selected) {
		// For an item 100 pixels wide the bar is 95 wide and starts 3 in, which leaves 2 free on
		// the right. It begins one row above the item and is one row taller, so it ends with the
		// item's last row.
		display_fillbox_wh_clip_rgb((sint16)(pos.x + 3), (sint16)(pos.y - 1), (sint16)(width - 5),
		                            (sint16)(get_height() + 1),
		                            focus ? gui_theme_t::gui_color_list_background_selected_f
		                                  : gui_theme_t::gui_color_list_background_selected_nf,
		                            true);
		c = focus ? gui_theme_t::gui_color_list_text_selected_focus : gui_theme_t::gui_color_list_text_selected_nofocus;
	}
	const char *t = get_text();
	if(!t) {
		return 0;
	}
	return (sint16)display_text_proportional_len_clip_rgb((sint16)(pos.x + 7), pos.y, t, TEXT_FLAGS, c, true);
}


// Equal texts must give false both ways, as std::stable_sort needs a strict order. A null text
// counts as an empty one.
bool gui_scrolled_list_t::const_text_scrollitem_t::compare(const scrollitem_t *a, const scrollitem_t *b)
{
	const const_text_scrollitem_t *ta = dynamic_cast<const const_text_scrollitem_t *>(a);
	const const_text_scrollitem_t *tb = dynamic_cast<const const_text_scrollitem_t *>(b);
	KEL_ASSERT(ta != nullptr && tb != nullptr, "a != NULL && b != NULL");
	// without the check (release builds) other items sort by their texts too
	const char *sa = a->get_text(), *sb = b->get_text();
	return std::strcmp(sa ? sa : "", sb ? sb : "") < 0;
}


// The order comes from compare() alone, so it makes no difference which text item is asked. Items
// with equal texts keep their order, and a `from` past the end leaves the list as it is.
bool gui_scrolled_list_t::const_text_scrollitem_t::sort(vector_tpl<scrollitem_t *> &list, uint32 from, void *) const
{
	if(from < list.get_count()) {
		std::stable_sort(list.begin() + from, list.end(), compare);
	}
	return true;
}


// ---- the list ----

gui_scrolled_list_t::gui_scrolled_list_t(type t) :
	list_type(t), selection(-1), border(0), offset(0), scrollbar(scrollbar_t::vertical), total_height(0)
{
	KEL_ASSERT(t == windowback_skin || t == listskin, "gui_scrolled_list_t: type==listskin");
	// Where the assertion is compiled out, an unknown type becomes listskin, so that the border
	// and the background in draw() agree.
	if(t != windowback_skin && t != listskin) {
		list_type = listskin;
	}
	border = list_type == listskin ? 2 : 1;
	set_visible(true);
	set_focusable(true);
	pos = scr_coord(0, 0);
	size = scr_size(0, 0);
	scrollbar.attach_listener(this);
	scrollbar.show_mode = 3;
	// Comes last because adjust_scrollbar() reads the size and the border set above.
	clear_elements();
}


gui_scrolled_list_t::~gui_scrolled_list_t()
{
	// The vector holds plain pointers, so the items have to be deleted one by one.
	for(scrollitem_t *item : items) {
		delete item;
	}
	items.clear();
}


void gui_scrolled_list_t::clear_elements()
{
	for(scrollitem_t *item : items) {
		delete item;
	}
	items.clear();
	total_height = 0;
	selection = -1;
	// Reset by hand, since set_knob() tells no listener and action_triggered() would not bring the
	// new position.
	offset = 0;
	adjust_scrollbar();
}


// The item must not be null. Its height is added here and subtracted again when draw() removes it,
// so it has to stay the same while the item is in the list.
void gui_scrolled_list_t::append_element(scrollitem_t *item)
{
	items.append(item);
	total_height += item->get_height();
	adjust_scrollbar();
}


void gui_scrolled_list_t::insert_element(scrollitem_t *item)
{
	items.insert_at(0, item);
	// Every item moves down by one: selection 2 becomes 3, while -1 stays "none".
	if(selection >= 0) {
		selection++;
	}
	total_height += item->get_height();
	adjust_scrollbar();
}


// set_selection() takes any number, so the index is checked against the count here.
gui_scrolled_list_t::scrollitem_t *gui_scrolled_list_t::get_selected_item() const
{
	return selection >= 0 && (uint32)selection < items.get_count() ? items[(uint32)selection] : nullptr;
}


void gui_scrolled_list_t::sort(uint32 from, void *param)
{
	if(items.get_count() < 2) {
		return;
	}
	if(selection >= (sint32)items.get_count()) {
		selection = -1;
	}
	// Remembers the item itself, because its index is stale after sorting. Items before `from` do
	// not move, so a selection there stays right and needs no search.
	scrollitem_t *selected = selection >= 0 && (uint32)selection >= from ? items[(uint32)selection] : nullptr;
	if(from < items.get_count()) {
		items[from]->sort(items, from, param);
	}
	if(selected) {
		for(uint32 i = from; i < items.get_count(); i++) {
			if(items[i] == selected) {
				show_selection((sint32)i);
				break;
			}
		}
	}
}


void gui_scrolled_list_t::show_selection(sint32 index)
{
	if(index < 0 || (uint32)index >= items.get_count()) {
		return;
	}
	sint32 top = 0;
	for(sint32 i = 0; i < index; i++) {
		top += items[(uint32)i]->get_height();
	}
	dbg->message("gui_scrolled_list_t::show_selection()", "sel=%d, offset=%d, size.h=%d", (int)top, (int)offset,
	             (int)size.h);
	// With items 10 high, a list 50 high and offset 0, index 12 has top 120 and bottom 130. That
	// is past 50, so the position becomes 120 - 25 = 95 and the item starts halfway down the list.
	const sint32 bottom = top + items[(uint32)index]->get_height();
	if(top < offset || bottom > offset + size.h) {
		scrollbar.position = std::max<sint32>(0, top - size.h / 2);
		scrollbar.reposition_buttons();
		// Read back only after reposition_buttons(), which may have clamped the position; rounding
		// to steps may change it further.
		offset = scrollbar.get_rounded_position();
	}
	selection = index;
}


scr_size gui_scrolled_list_t::request_size(scr_size wish)
{
	const sint32 h = std::max<sint32>(std::min<sint32>(wish.h, total_height), 3 * large_font_total_height + 2) + border;
	const scr_size s(wish.w, (sint16)h);
	set_size(s);
	return s;
}


void gui_scrolled_list_t::set_size(scr_size s)
{
	size = s;
	adjust_scrollbar();
	// The new layout may have moved the position without telling the list, so it is read after
	// adjust_scrollbar().
	offset = scrollbar.get_rounded_position();
}


void gui_scrolled_list_t::adjust_scrollbar()
{
	const sint16 bar_w = gui_theme_t::gui_scrollbar_size.w;
	scrollbar.set_pos(scr_coord((sint16)(size.w - bar_w), 0));
	scrollbar.set_size(scr_size(bar_w, (sint16)(size.h + border - 1)));
	scrollbar.set_knob(size.h - border, total_height);
}


bool gui_scrolled_list_t::action_triggered(gui_action_creator_t *, value_t v)
{
	offset = (sint32)v.i;
	return true;
}


bool gui_scrolled_list_t::infowin_event(const event_t *ev)
{
	const sint32 W = size.w, H = size.h;
	const sint32 S = gui_theme_t::gui_scrollbar_size.w;
	const sint32 h2 = border / 2;

	// Each event reaches the scrollbar at most once: an arrow click is one
	// step and a dragged knob follows the mouse exactly.
	const scr_coord bp = scrollbar.get_pos();
	const scr_size bs = scrollbar.get_size();
	const bool over_bar = ev->mx >= bp.x && ev->mx < bp.x + bs.w && ev->my >= bp.y && ev->my < bp.y + bs.h;
	bool bar_had_it = false;
	if(scrollbar.is_visible() && over_bar) {
		const event_t e = shifted_event(ev, bp.x, bp.y);
		scrollbar.infowin_event(&e);
		bar_had_it = true;
	}

	// the item area
	if(ev->mx <= W - S + 2 && h2 <= ev->my && ev->my < H - h2 && h2 <= ev->mx && ev->mx < W - S + 2 - h2) {
		// Distance from the top of the first item. With h2 1, offset 40 and my 30 it is 69; items
		// 14 high then give hit 4, which spans 56 to 69, and that item sees the event at its own y
		// 13.
		const sint32 content_y = ev->my - h2 + offset;
		sint32 hit = -1;
		bool item_took_it = false;
		if(content_y >= 0) {
			sint32 before = 0;
			for(uint32 i = 0; i < items.get_count(); i++) {
				const sint32 h = items[i]->get_height();
				if(before + h > content_y) {
					hit = (sint32)i;
					const event_t e = shifted_event(ev, h2, h2 - offset + before);
					item_took_it = items[i]->infowin_event(&e);
					break;
				}
				before += h;
			}
		}
		if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON) {
			// A release below the last item leaves hit at -1, which clears the selection, and
			// listeners hear of that too.
			selection = hit;
			// An item that consumed the release is still selected, but the listeners are not told.
			if(!item_took_it) {
				notify_listeners(value_t(selection));
			}
			return true;
		}
	}

	if(ev->ev_class == EV_KEYBOARD && (ev->ev_code == KEL_KEY_UP || ev->ev_code == KEL_KEY_DOWN)) {
		// The keys stop at both ends instead of wrapping. From no selection, up and down both lead
		// to item 0. Listeners are told even when the index stays the same.
		const sint32 last = (sint32)items.get_count() - 1;
		if(last < 0) {
			// nothing to select: never an index into an empty list
			selection = -1;
		}
		else if(ev->ev_code == KEL_KEY_UP) {
			selection = std::max<sint32>(selection - 1, 0);
		}
		else {
			selection = std::min<sint32>(selection + 1, last);
		}
		show_selection(selection);
		notify_listeners(value_t(selection));
		return true;
	}

	// A wheel event away from the bar is handed on here, so the list also scrolls with the mouse
	// over its items. bar_had_it keeps one over the bar from scrolling twice.
	if(!bar_had_it && scrollbar.is_visible() && (over_bar || is_wheel(ev))) {
		const event_t e = shifted_event(ev, bp.x, bp.y);
		scrollbar.infowin_event(&e);
	}
	return false;
}


void gui_scrolled_list_t::draw(scr_coord at)
{
	const sint16 x = (sint16)(at.x + pos.x), y = (sint16)(at.y + pos.y);
	const sint16 W = size.w, H = size.h;
	// With H 50 and border 2 the bar appears from a total height of 52. Without it the items get
	// the whole width.
	const bool bar_shown = offset > 0 || total_height - border >= H;
	const sint16 item_w = (sint16)(bar_shown ? W - gui_theme_t::gui_scrollbar_size.w : W);

	display_img_stretch(list_type == listskin ? gui_theme_t::listbox : gui_theme_t::windowback,
	                    scr_rect(x, y, item_w, H));

	// the items stay inside the list and inside whatever clips the list
	const clip_rect_t old = display_get_clip_wh();
	const sint16 l = std::max<sint16>(old.x, (sint16)(x + 1));
	const sint16 t = std::max<sint16>(old.y, (sint16)(y + 1));
	const sint16 r = std::min<sint16>(old.xx, (sint16)(x + item_w - 1));
	const sint16 b = std::min<sint16>(old.yy, (sint16)(y + H - 1));
	// Where the list lies outside the caller's clip the differences are negative, and the limit of
	// 0 makes the clip empty.
	display_set_clip_wh(l, t, (sint16)std::max(0, r - l), (sint16)std::max(0, b - t));

	const bool focus = win_get_focus() == this;
	// Kept in 32 bits and negative for items scrolled out above; the clip cuts off what lies
	// outside.
	sint32 top = y + 2 - offset;
	bool removed = false;
	for(uint32 i = 0; i < items.get_count();) {
		scrollitem_t *item = items[i];
		if(!item->is_valid()) {
			// The next item slides into slot i, so the loop goes on without i++. The height is
			// still read from the removed item, hence the delete comes after it.
			items.remove_at(i);
			total_height -= item->get_height();
			delete item;
			if(selection == (sint32)i) {
				selection = -1;
			}
			else if(selection > (sint32)i) {
				// Selection 5 becomes 4 when item 2 goes, so the same item stays selected.
				// Listeners are not told.
				selection--;
			}
			removed = true;
			continue;
		}
		const sint16 h = item->get_height();
		item->draw(scr_coord(x, (sint16)top), item_w, (sint32)i == selection, focus);
		top += h;
		i++;
	}
	display_set_clip_wh(old.x, old.y, old.w, old.h);
	if(removed) {
		adjust_scrollbar();
	}

	if(bar_shown) {
		scrollbar.draw(scr_coord(x, y));
	}
}
