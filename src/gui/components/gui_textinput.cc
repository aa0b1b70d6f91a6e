// Editing, selection, clipboard and input-method text of the text field.
// It never reads past the owner's buffer, even one without a terminator.

#include "gui_textinput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../../dataobj/translator.h"
#include "../../display/clip.h"
#include "../../display/kelgraph_draw.h"
#include "../../display/kelgraph_prims.h"
#include "../../display/kelgraph_text.h"
#include "../../kelevent.h"
#include "../../kelsys.h"
#include "../../unicode.h"
#include "../../utils/log.h"
#include "../gui_theme.h"
#include "../kelwin.h"

namespace {

// Edits a single-line UTF-8 text in a buffer the owner provides and draws it. Events change the
// text, the cursor and the anchor, whose span is the selection; drawing later works out the scroll
// offset from them. Typed keys and text events reach the buffer through insert_character() and
// insert_bytes(), while pasting writes to it directly. Because the owner may change the buffer
// between calls, clamp_positions() has to run before the positions are used as indices. Edits are
// collected in text_changed until Return or a focus loss reports them. The hidden variant replaces
// the painting and some of the events and leaves the rest to the base class.
const uint16 TEXT_FLAGS = 0x4004;

// Only the blank separates words, so punctuation belongs to the word it touches.
bool is_space(char c) { return c == ' '; }

sint16 width_of(const char *text, size_t bytes)
{
	return (sint16)display_calc_proportional_string_len_width(text, bytes);
}

} // namespace


gui_textinput_t::gui_textinput_t() :
	text_color(gui_theme_t::gui_color_edit_text), alignment(4), text(nullptr), composition_start(0),
	composition_length(0), buffer_size(0), cursor(0), anchor(0), scroll_x(0), text_changed(false), blink_start(0),
	had_focus(false)
{
	set_visible(true);
	set_focusable(true);
	pos = scr_coord(0, 0);
	size = scr_size(0, 0);
}


// The buffer and its size must be set before text_length() can place the cursor. Clearing
// text_changed drops an edit of the previous buffer that was not yet reported.
void gui_textinput_t::set_text(char *buffer, size_t size_par)
{
	text = buffer;
	buffer_size = size_par;
	cursor = text_length();
	anchor = 0;
	text_changed = false;
}


size_t gui_textinput_t::text_length() const
{
	if(!text || buffer_size == 0) {
		return 0;
	}
	// never read past the owner's buffer, even when it lost its terminator
	const void *end = std::memchr(text, 0, buffer_size);
	// Without a terminator the last byte is left out of the length: 8 bytes with no zero count as
	// 7, and clamp_positions() can then put the terminator at index 7.
	return end ? (size_t)((const char *)end - text) : buffer_size - 1;
}


void gui_textinput_t::clamp_positions()
{
	// A length of buffer_size - 1 means either a full buffer or one without a terminator. Writing
	// the zero changes nothing in the first case and ends the text in the second, so that loops
	// running up to the zero stop inside the buffer.
	const size_t len = text_length();
	if(text && buffer_size > 0 && len == buffer_size - 1) {
		text[len] = 0;
	}
	cursor = std::min(cursor, len);
	anchor = std::min(anchor, len);
}


void gui_textinput_t::restart_blink()
{
	blink_start = dr_time();
}


// Compares x with the middle of each character, corrected by the scroll offset. With characters 8
// pixels wide and no scrolling, x = 5 gives offset 0 and x = 6 the offset behind the first
// character. An x to the right of the text gives its end.
size_t gui_textinput_t::calc_cursor_pos(int x)
{
	if(!text) {
		return 0;
	}
	const char *p = text;
	sint32 sum = 0;
	while(*p) {
		const char *here = p;
		uint8 bytes = 0, width = 0;
		if(get_next_char_with_metrics(p, bytes, width) == 0 || bytes == 0) {
			break;
		}
		if(sum + width / 2 >= x + scroll_x - 1) {
			return (size_t)(here - text);
		}
		sum += width;
	}
	return (size_t)(p - text);
}


bool gui_textinput_t::remove_selection()
{
	if(!text || cursor == anchor) {
		return false;
	}
	clamp_positions();
	const size_t start = std::min(cursor, anchor);
	const size_t end = std::max(cursor, anchor);
	const size_t len = text_length();
	// The extra byte moves the terminator along. In "abcdef" with the selection from 1 to 4, the 3
	// bytes "ef" and zero move to index 1, leaving "aef".
	std::memmove(text + start, text + end, len - end + 1);
	cursor = anchor = start;
	text_changed = true;
	return true;
}


// Works all or nothing, so a multi-byte character is never cut. It does not replace a selection
// but only collapses it, so callers remove the selection first.
bool gui_textinput_t::insert_bytes(const char *bytes, size_t n)
{
	const size_t len = text_length();
	// One byte stays free for the terminator: with 8 bytes and a length of 5, two more fit and
	// three are refused.
	if(n == 0 || len + n >= buffer_size) {
		return false;
	}
	std::memmove(text + cursor + n, text + cursor, len - cursor + 1);
	std::memcpy(text + cursor, bytes, n);
	cursor += n;
	anchor = cursor;
	return true;
}


bool gui_textinput_t::insert_character(uint32 code, const char *own_bytes, size_t own_length)
{
	if(code < 128) {
		const char c = (char)code;
		return insert_bytes(&c, 1);
	}
	// The key holds the code in upper-case hexadecimal, so code 228 looks up "CHRE4".
	char key[16];
	std::snprintf(key, sizeof(key), "CHR%X", (unsigned)code);
	const char *translated = translator::translate(key);
	// Getting the key itself back, as the same pointer or an equal string, counts as having no
	// translation.
	if(translated != key && std::strcmp(translated, key) != 0) {
		return insert_bytes(translated, std::strlen(translated));
	}
	if(own_bytes) {
		return insert_bytes(own_bytes, own_length);
	}
	// Key presses bring no bytes of their own, so the low 16 bits of the code are encoded here;
	// that takes at most 3 bytes.
	utf8 encoded[4];
	const size_t n = utf16_to_utf8((utf16)(code & 0xFFFF), encoded);
	return insert_bytes((const char *)encoded, n);
}


// Tells the system where text is being entered, so the cursor's place in the text is corrected by
// the scroll offset. composition_x adds the distance into the composition string and is 0 when the
// field has just got the focus.
void gui_textinput_t::notify_input_position(sint32 composition_x)
{
	const gui_frame_t *top = win_get_top();
	const scr_coord window = top ? win_get_pos(top) : scr_coord(0, 0);
	const sint32 cursor_x = text ? width_of(text, cursor) - scroll_x : 0;
	dr_notify_input_pos(window.x + pos.x + cursor_x + composition_x,
	                    window.y + pos.y + gui_theme_t::gui_titlebar_height);
}


// The composition is kept apart from the text and only drawn at the cursor; the buffer changes
// when an EV_STRING event arrives. An empty string, a missing buffer or a field without focus just
// ends the old composition.
void gui_textinput_t::set_composition_status(const char *str, size_t start, size_t length)
{
	composition.clear();
	if(!str || !*str || win_get_focus() != this || !text) {
		return;
	}
	clamp_positions();
	remove_selection();
	composition.append(str);
	const size_t n = composition.len();
	composition_start = std::min(start, n);
	// Keeps the marked part inside the string: with 6 bytes, a start of 4 and a length of 5, the
	// length becomes 2.
	composition_length = std::min(length, n - composition_start);
	notify_input_position(width_of(composition.get_str(), composition_start));
}


bool gui_textinput_t::infowin_event(const event_t *ev)
{
	if(ev->ev_class == EV_KEYBOARD) {
		if(!text) {
			dbg->message("gui_textinput_t::infowin_event", "called but text is NULL");
			return true;
		}
		clamp_positions();
		// Measured before any edit, so it is stale once a selection has been removed; pasting
		// therefore measures again.
		const size_t len = text_length();
		const bool ctrl = (ev->ev_key_mod & KEY_MOD_CTRL) != 0;
		const bool shift = (ev->ev_key_mod & KEY_MOD_SHIFT) != 0;
		const uint32 code = ev->ev_code;
		bool consumed = true;
		bool moved = false;

		switch(code) {
			case 1:
				if(ctrl) {
					cursor = len;
					anchor = 0;
				}
				break;
			case 3:
				if(ctrl && cursor != anchor) {
					const size_t start = std::min(cursor, anchor);
					dr_copy(text + start, std::max(cursor, anchor) - start);
				}
				break;
			case 22:
				if(ctrl) {
					remove_selection();
					const size_t now = text_length();
					// The removed selection already counts as free space. A 16-byte buffer with 10
					// bytes left in it has room for 5, one being kept for the terminator.
					const size_t room = buffer_size > now + 1 ? buffer_size - now - 1 : 0;
					const size_t n = dr_paste(text + cursor, room);
					cursor += n;
					anchor = cursor;
					text_changed = true;
				}
				break;
			case 24:
				if(ctrl && cursor != anchor) {
					const size_t start = std::min(cursor, anchor);
					// Copying must come first, since the removal closes the gap and collapses the
					// range.
					dr_copy(text + start, std::max(cursor, anchor) - start);
					remove_selection();
					text_changed = true;
				}
				break;
			case KEL_KEY_BACKSPACE:
				if(len > 0) {
					text_changed = true;
				}
				// A selection is deleted as a whole; only without one does the character before
				// the cursor go. Stepping with utf8_get_prev_char() removes all bytes of a
				// multi-byte character.
				if(!remove_selection() && cursor > 0) {
					const size_t prev = utf8_get_prev_char(text, cursor);
					std::memmove(text + prev, text + cursor, len - cursor + 1);
					cursor = anchor = prev;
				}
				break;
			case KEL_KEY_DELETE:
				if(len > 0) {
					text_changed = true;
				}
				if(!remove_selection() && cursor < len) {
					const size_t next = utf8_get_next_char(text, cursor);
					std::memmove(text + cursor, text + next, len - next + 1);
				}
				break;
			case KEL_KEY_TAB:
				// Selects the whole text, yet leaves the key unconsumed so that the caller can
				// still act on it.
				cursor = len;
				anchor = 0;
				consumed = false;
				break;
			case KEL_KEY_ENTER:
				if(text_changed) {
					// Cleared before the listeners run, so a later focus loss does not report the
					// same edit again.
					text_changed = false;
					notify_listeners(value_t(1));
				}
				cursor = len;
				anchor = 0;
				consumed = false;
				break;
			case KEL_KEY_ESCAPE: return false;
			case KEL_KEY_UP:
			case KEL_KEY_DOWN: break;
			case KEL_KEY_RIGHT:
				if(cursor < len) {
					if(ctrl) {
						// Skips the rest of the word and then the blanks, landing on the next
						// word: in "ab  cd" from 0 to 4. Going bytewise is fine because a blank
						// never occurs inside a multi-byte UTF-8 character.
						while(cursor < len && !is_space(text[cursor])) {
							cursor++;
						}
						while(cursor < len && is_space(text[cursor])) {
							cursor++;
						}
					}
					else {
						cursor = utf8_get_next_char(text, cursor);
					}
				}
				moved = true;
				break;
			case KEL_KEY_LEFT:
				if(cursor > 0) {
					if(ctrl) {
						// The reverse order, blanks first, lands on the start of a word: in "ab
						// cd" from 6 to 4, and from there to 0.
						while(cursor > 0 && is_space(text[cursor - 1])) {
							cursor--;
						}
						while(cursor > 0 && !is_space(text[cursor - 1])) {
							cursor--;
						}
					}
					else {
						cursor = utf8_get_prev_char(text, cursor);
					}
				}
				moved = true;
				break;
			case KEL_KEY_HOME:
				cursor = 0;
				moved = true;
				break;
			case KEL_KEY_END:
				cursor = len;
				moved = true;
				break;
			default:
				// Function keys and the other key codes from 256 on are no
				// characters; typed characters of those code points come as
				// text events.
				if(code >= 32 && !(code >= KEL_KEY_F1 && code <= KEL_KEY_END)) {
					remove_selection();
					text_changed = true;
					insert_character(code, nullptr, 0);
				}
				break;
		}
		// With shift the anchor stays behind and the selection grows or shrinks; without it the
		// selection collapses.
		if(moved && !shift) {
			anchor = cursor;
		}
		restart_blink();
		return consumed;
	}

	if(ev->ev_class == EV_STRING) {
		// The arriving text takes the place of the composition, which must not be drawn beside it.
		composition.clear();
		if(text && ev->ev_ptr) {
			clamp_positions();
			remove_selection();
			const char *s = ev->ev_ptr;
			size_t at = 0;
			while(s[at]) {
				const size_t next = utf8_get_next_char(s, at);
				// Without progress the loop would never end.
				if(next <= at) {
					break;
				}
				size_t n = next - at;
				const utf32 code = utf8_decoder_t::decode((const utf8 *)s + at, n);
				// Going character by character lets each one be translated. The first that does
				// not fit ends the loop, and those before it stay. The byte count is taken from
				// next - at because decode() may have changed n.
				if(!insert_character(code, s + at, next - at)) {
					break;
				}
				text_changed = true;
				at = next;
			}
		}
		return false;
	}

	if(ev->ev_class == EV_WINDOW && ev->ev_code == 4) {
		if(text_changed) {
			notify_listeners(value_t(0));
		}
		return true;
	}

	// Left-button events outside the field are passed on. The test looks at cx and cy, while a
	// drag places the cursor by mx, which may lie beyond the edge.
	const bool mouse = ev->ev_class == EV_CLICK || ev->ev_class == EV_DRAG || ev->ev_class == EV_DOUBLE_CLICK ||
	                   ev->ev_class == EV_TRIPLE_CLICK;
	if(!mouse || ev->ev_code != MOUSE_LEFTBUTTON || ev->cx < 0 || ev->cx > size.w || ev->cy < 0 || ev->cy > size.h) {
		return false;
	}
	clamp_positions();
	switch(ev->ev_class) {
		case EV_CLICK:
			// Turns the field's pixel into one of the text: the scrolled part is added and the 2
			// pixels of left margin are taken off, so cx = 12 with a scroll of 30 gives 40.
			cursor = anchor = text ? display_fit_proportional(text, (sint16)(ev->cx + scroll_x - 2)) : 0;
			restart_blink();
			return true;
		// Only the cursor moves; the anchor stays where the click put it.
		case EV_DRAG:
			if(text) {
				cursor = display_fit_proportional(text, (sint16)(ev->mx + scroll_x - 1));
			}
			restart_blink();
			return true;
		case EV_DOUBLE_CLICK:
			if(text) {
				const size_t len = text_length();
				// Widens both ends to the blanks around them: in "foo bar" with both at 5, the
				// anchor goes to 4 and the cursor to 7.
				while(anchor > 0 && !is_space(text[anchor - 1])) {
					anchor--;
				}
				while(cursor < len && !is_space(text[cursor])) {
					cursor++;
				}
			}
			return false;
		default:
			if(text) {
				cursor = text_length();
				anchor = 0;
			}
			return false;
	}
}


void gui_textinput_t::draw(scr_coord offset)
{
	display_with_focus(offset, win_get_focus() == this);
}


void gui_textinput_t::display_with_focus(scr_coord offset, bool focused)
{
	// The change of focus is noticed while drawing. Remembering the last state makes text input
	// start and stop once per change rather than with each redraw.
	if(focused != had_focus) {
		if(focused) {
			blink_start = dr_time();
			dr_start_textinput();
			notify_input_position(0);
		}
		else {
			dr_stop_textinput();
		}
		had_focus = focused;
	}
	// The beam shows for 512 ticks and hides for the next 512; restart_blink() begins a new
	// visible phase, so it is seen right after a key or click.
	const bool cursor_visible = focused && ((dr_time() - blink_start) & 512) == 0;
	display_with_cursor(offset, focused, cursor_visible);
}


void gui_textinput_t::display_with_cursor(scr_coord offset, bool focused, bool cursor_visible)
{
	const sint16 x = (sint16)(offset.x + pos.x), y = (sint16)(offset.y + pos.y);
	const sint16 w = size.w, h = size.h;
	const sint16 F = large_font_total_height;
	display_img_stretch(gui_theme_t::editfield, scr_rect(x, y, w, h));
	if(!text) {
		return;
	}
	clamp_positions();

	// T is the width of the text, V the room for it and P the cursor's place in it. Without focus
	// P is 0, which scrolls a long text back to its start.
	const sint32 T = width_of(text, 0x7FFF);
	const sint32 V = w - 3;
	const sint32 P = focused ? width_of(text, cursor) : 0;
	if(T > V) {
		// A short right-aligned text leaves a negative offset behind, which must go once the text
		// has outgrown the field.
		if(scroll_x < 0) {
			scroll_x = 0;
		}
		// Scrolls just far enough to show the cursor: with V = 100 and P = 250 the offset becomes
		// 150, and moving back to P = 120 makes it 120.
		if(P - scroll_x > V) {
			scroll_x = (sint16)(P - V);
		}
		else if(P < scroll_x) {
			scroll_x = (sint16)P;
		}
		// After deletions no gap may stay at the right: with T = 200, V = 100 and an offset of
		// 150, it falls to 100.
		if(scroll_x + V > T) {
			scroll_x = (sint16)(T - V);
		}
	}
	else {
		// A negative offset pushes the text to the right: T = 40 and V = 97 give -57.
		scroll_x = alignment == 12 ? (sint16)(T - V) : 0;
	}

	const clip_rect_t old = display_get_clip_wh();
	const sint16 l = std::max<sint16>(old.x, (sint16)(x + 1));
	const sint16 t = std::max<sint16>(old.y, (sint16)(y + 1));
	const sint16 r = std::min<sint16>(old.xx, (sint16)(x + w - 1));
	const sint16 b = std::min<sint16>(old.yy, (sint16)(y + h - 1));
	// Leaves before the clip is changed, so there is nothing to restore.
	if(r <= l || b <= t) {
		return;
	}
	display_set_clip_wh(l, t, (sint16)(r - l), (sint16)(b - t));

	const sint16 tx = (sint16)(x + 2 - scroll_x);
	const sint16 ty = (sint16)(y + ((h - F) >> 1));
	// The text is drawn in two parts, split at the cursor, so that the composition fits between
	// them.
	display_text_proportional_len_clip_rgb(tx, ty, text, TEXT_FLAGS, text_color, true, (sint32)cursor);
	sint16 after = (sint16)(tx + width_of(text, cursor));
	if(composition.len() != 0) {
		const char *c = composition.get_str();
		const sint16 cw = width_of(c, composition.len());
		display_text_proportional_len_clip_rgb(after, ty, c, TEXT_FLAGS, text_color, true, -1);
		display_direct_line_rgb(after, (sint16)(ty + F), (sint16)(after + cw), (sint16)(ty + F - 1), text_color);
		if(composition_length > 0) {
			const sint16 sx = (sint16)(after + width_of(c, composition_start));
			const sint16 sw = width_of(c + composition_start, composition_length);
			display_fillbox_wh_clip_rgb(sx, ty, sw, F, gui_theme_t::gui_color_edit_background_selected, true);
			display_text_proportional_len_clip_rgb(sx, ty, c + composition_start, TEXT_FLAGS,
			                                       gui_theme_t::gui_color_edit_text_selected, true,
			                                       (sint32)composition_length);
		}
		after = (sint16)(after + cw);
	}
	display_text_proportional_len_clip_rgb(after, ty, text + cursor, TEXT_FLAGS, text_color, true, -1);

	if(focused) {
		// The selected part is painted over the finished text, and the beam comes last so the
		// selection's background cannot cover it.
		if(cursor != anchor) {
			const size_t start = std::min(cursor, anchor);
			const size_t n = std::max(cursor, anchor) - start;
			const sint16 sx = (sint16)(tx + width_of(text, start));
			display_fillbox_wh_clip_rgb(sx, ty, width_of(text + start, n), F,
			                            gui_theme_t::gui_color_edit_background_selected, true);
			display_text_proportional_len_clip_rgb(sx, ty, text + start, TEXT_FLAGS,
			                                       gui_theme_t::gui_color_edit_text_selected, true, (sint32)n);
		}
		if(cursor_visible) {
			display_fillbox_wh_clip_rgb((sint16)(tx + P - 1), ty, 1, F, gui_theme_t::gui_color_edit_beam, true);
		}
	}
	display_set_clip_wh(old.x, old.y, old.w, old.h);
}


bool gui_hidden_textinput_t::infowin_event(const event_t *ev)
{
	// a hidden text never goes to the clipboard: copying does nothing, and
	// cutting only deletes the selection
	if(ev->ev_class == EV_KEYBOARD && (ev->ev_key_mod & KEY_MOD_CTRL) != 0 && (ev->ev_code == 3 || ev->ev_code == 24)) {
		if(text && ev->ev_code == 24) {
			clamp_positions();
			if(remove_selection()) {
				text_changed = true;
			}
		}
		// Both keys are consumed even when nothing was deleted, so the base class never gets to
		// copy the text.
		return true;
	}
	if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON && ev->cx >= 0 && ev->cx <= size.w &&
	   ev->cy >= 0 && ev->cy <= size.h) {
		if(text) {
			clamp_positions();
			const sint32 star = (sint32)proportional_string_width("*");
			size_t count = 0;
			for(size_t at = 0; text[at]; at = utf8_get_next_char(text, at)) {
				count++;
			}
			// All stars are equally wide, so a division finds the character: with 6-pixel stars,
			// cx = 20 gives 3. The result is capped at the number of characters, and a star width
			// of 0 puts the cursor at the end instead of dividing by it.
			const size_t want = star > 0 ? std::min<size_t>(count, (size_t)(ev->cx / star)) : count;
			size_t at = 0;
			// Characters may take several bytes, so the count of stars has to be walked into a
			// byte offset.
			for(size_t i = 0; i < want; i++) {
				at = utf8_get_next_char(text, at);
			}
			cursor = anchor = at;
		}
		restart_blink();
		return true;
	}
	return gui_textinput_t::infowin_event(ev);
}


// Draws neither selection nor composition and does not scroll. The focus needs no look here, since
// cursor_visible is already false without it.
void gui_hidden_textinput_t::display_with_cursor(scr_coord offset, bool, bool cursor_visible)
{
	const sint16 x = (sint16)(offset.x + pos.x), y = (sint16)(offset.y + pos.y);
	const sint16 F = large_font_total_height;
	display_img_stretch(gui_theme_t::editfield, scr_rect(x, y, size.w, size.h));
	if(!text) {
		return;
	}
	clamp_positions();
	const clip_rect_t old = display_get_clip_wh();
	const sint16 l = std::max<sint16>(old.x, (sint16)(x + 1));
	const sint16 r = std::min<sint16>(old.xx, (sint16)(x + size.w - 1));
	// A field outside the old clip would give a negative width, so it is held at 0.
	display_set_clip_wh(l, old.y, (sint16)std::max(0, r - l), old.h);
	const sint16 ty = (sint16)(y + ((size.h - F) >> 1));
	sint16 sx = (sint16)(x + 2);
	sint16 beam = sx;
	for(size_t at = 0; text[at]; at = utf8_get_next_char(text, at)) {
		if(at == cursor) {
			beam = sx;
		}
		sx = (sint16)(sx + display_text_proportional_len_clip_rgb(sx, ty, "*", TEXT_FLAGS, text_color, true, -1));
	}
	// The loop ends before the terminator's offset, so a cursor at the end of the text gets its
	// place behind the last star here.
	if(cursor >= text_length()) {
		beam = sx;
	}
	if(cursor_visible) {
		display_fillbox_wh_clip_rgb(beam, ty, 1, F, gui_theme_t::gui_color_edit_beam, true);
	}
	display_set_clip_wh(old.x, old.y, old.w, old.h);
}
