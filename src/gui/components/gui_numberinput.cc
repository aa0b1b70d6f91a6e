// The number field with its arrows, typing, keys and wheel. A typed
// number is cut to the 32-bit range instead of overflowing.

#include "gui_numberinput.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "../../dataobj/translator.h"
#include "../../utils/numparse.h"
#include "../../utils/palette.h"
#include "../../kelevent.h"
#include "../../kelsys.h"
#include "../gui_frame.h"
#include "../gui_theme.h"
#include "../kelwin.h"
#include "../kelwin_display.h"

namespace {

// Keeps a number and its text in step. The text field edits number_text directly, and
// infowin_event compares the parsed text with the value after passing an event on; arrows, wheel
// and up and down keys go through step_to instead. All these paths end in set_value, which decides
// whether an out-of-range number may stay, and listeners are told only after check_value accepts
// the result.
const size_t NUMBER_SIZE = 20;

// The number at the start of a text as atol reads it, but cut to the
// 32-bit range instead of overflowing on a long row of digits.
sint32 number_of(const char *text)
{
	return (sint32)parse_saturating(text, INT32_MIN, INT32_MAX);
}

} // namespace


// Must stay in ascending order, because the step searches stop at the first point that fits.
const sint32 gui_numberinput_t::percent[7] = { 0, 1, 5, 10, 20, 50, 100 };
// Static, so the text still exists after draw has handed it to the window code.
char gui_numberinput_t::tooltip[256];


gui_numberinput_t::gui_numberinput_t() :
	value(0), min_value(0), max_value(9999), step_mode(1), wrap(true), enabled(true)
{
	set_visible(true);
	set_focusable(true);
	pos = scr_coord(0, 0);
	size = scr_size(0, 0);
	number_text[0] = 0;
	text_field.alignment = 12;
	text_field.text_color = gui_theme_t::gui_color_edit_text;
	// The field works on this buffer itself, so NUMBER_SIZE has to match the length of
	// number_text.
	text_field.set_text(number_text, NUMBER_SIZE);
	text_field.attach_listener(this);
	arrow_less.init(button_t::repeat_arrow_left, nullptr);
	arrow_less.attach_listener(this);
	arrow_more.init(button_t::repeat_arrow_right, nullptr);
	arrow_more.attach_listener(this);
	// The layout reads the arrows' sizes, so it follows their init calls.
	set_size(scr_size(gui_theme_t::gui_button_size.w, gui_theme_t::gui_edit_size.h));
}


void gui_numberinput_t::init(sint32 v, sint32 min, sint32 max, sint32 mode, bool wrapping)
{
	// Limits come first, since set_value clamps against them.
	set_limits(min, max);
	set_value(v);
	step_mode = mode;
	wrap = wrapping;
}


// Leaves the stored value and text alone; get_value clamps to the new limits at once, the field
// follows at the next set_value.
void gui_numberinput_t::set_limits(sint32 min, sint32 max)
{
	min_value = min;
	max_value = max;
}


// Takes 64 bits so that callers can add a step to a value near the end of the 32-bit range without
// overflow.
sint32 gui_numberinput_t::clamped(sint64 v) const
{
	if(v <= min_value) {
		return min_value;
	}
	return (sint32)std::min<sint64>(v, max_value);
}


// With limits 10 to 100 and the focus here, typing the 5 of 50 keeps 5 as the raw value in the
// warning colour, while get_value gives 10. Without the focus in the top window, 5 becomes 10 in
// the field too.
void gui_numberinput_t::set_value(sint32 v)
{
	const sint32 in_range = clamped(v);
	value = in_range;
	// while typing, an intermediate value outside the limits stays
	gui_frame_t *top = win_get_top();
	if(!(top && top->get_focus() == this)) {
		v = in_range;
	}
	// Text that already means v is left as typed, such as 007 for 7; an empty field is filled.
	if(number_text[0] == 0 || (unsigned char)number_text[0] < 32 || number_of(number_text) != v) {
		std::snprintf(number_text, sizeof(number_text), "%d", (int)v);
		text_field.set_text(number_text, NUMBER_SIZE);
	}
	if(v == in_range) {
		text_field.text_color = enabled ? gui_theme_t::gui_color_edit_text : gui_theme_t::gui_color_edit_text_disabled;
	}
	else {
		text_field.text_color = specialcolormap_all_day[131];
	}
	value = v;
}


sint32 gui_numberinput_t::get_value() const
{
	return clamped(value);
}


sint32 gui_numberinput_t::get_text_value() const
{
	return number_of(number_text);
}


void gui_numberinput_t::enable(bool yesno)
{
	enabled = yesno;
	// a disabled input takes no steps from its arrows either
	arrow_less.enabled = yesno;
	arrow_more.enabled = yesno;
	// Setting the same value again refreshes the text colour for the new state.
	set_value(value);
}


sint32 gui_numberinput_t::get_prev_value() const
{
	const sint64 v = value, lo = min_value, hi = max_value;
	// Wrapping happens only from exactly the minimum; a typed value below it first goes to the
	// minimum.
	if(v <= lo) {
		return v == lo && wrap ? max_value : min_value;
	}
	sint64 s = step_mode;
	if(step_mode == step_range_percent) {
		s = std::max<sint64>(1, (hi - lo) / 100);
	}
	if(s > 0) {
		// A fixed step is subtracted without rounding to a multiple: 25 with step 10 gives 15.
		return clamped(v - s);
	}
	if(step_mode == step_power_of_two) {
		if(v <= 1) {
			return min_value;
		}
		sint64 a = 1;
		if(v > 2) {
			// Finds the largest power below v: 9 gives 8, and 8 gives 4.
			for(a = (sint64)1 << 30; a >= 2 && a >= v; a >>= 1) {
			}
		}
		return clamped(a);
	}
	if(step_mode == step_preset_percent) {
		const sint64 r = hi - lo, d = v - lo;
		// Searches down for the first point below the value. In a range of 0 to 200 the points are
		// 0, 2, 10, 20, 40, 100 and 200, so 30 steps down to 20. The product needs 64 bits for
		// wide ranges.
		for(int i = 6; i >= 0; i--) {
			const sint64 p = r * percent[i] / 100;
			if(p < d) {
				return (sint32)(lo + p);
			}
		}
		return min_value;
	}
	return value;
}


sint32 gui_numberinput_t::get_next_value() const
{
	const sint64 v = value, lo = min_value, hi = max_value;
	if(v >= hi) {
		return v == hi && wrap ? min_value : max_value;
	}
	if(step_mode > 0) {
		const sint64 s = step_mode;
		// Going up lands on a multiple of the step: 25 with step 10 gives 35 - 5 = 30, and a
		// minimum of 1 with step 100 leads to 100.
		return clamped((v + s) - (v + s) % s);
	}
	if(step_mode == step_range_percent) {
		return clamped(v + std::max<sint64>(1, (hi - lo) / 100));
	}
	if(step_mode == step_power_of_two) {
		sint64 a;
		if(v < 1) {
			a = 1;
		}
		else if(v == 1) {
			a = 2;
		}
		else if(v >= ((sint64)1 << 30)) {
			return max_value;
		}
		else {
			for(a = 2; a <= v; a <<= 1) {
			}
		}
		return clamped(a);
	}
	if(step_mode == step_preset_percent) {
		const sint64 r = hi - lo, d = v - lo;
		for(int i = 0; i < 7; i++) {
			const sint64 p = r * percent[i] / 100;
			if(p > d) {
				return (sint32)(lo + p);
			}
		}
		return max_value;
	}
	return value;
}


// Wheel and key handling use the result to tell whether the event did anything. With equal limits
// a wrapped step returns the same value, so nothing is reported.
bool gui_numberinput_t::step_to(sint32 v)
{
	if(v == value) {
		return false;
	}
	set_value(v);
	if(check_value(value)) {
		notify_listeners(value_t(value));
	}
	return true;
}


bool gui_numberinput_t::is_focusable()
{
	return enabled && gui_component_t::is_focusable();
}


void gui_numberinput_t::set_size(scr_size s)
{
	size = s;
	// The field gets the width the arrows leave: 72 of 100 with arrows of 14. The alignments then
	// run from left to right, each using the position set before it.
	text_field.set_size(scr_size((sint16)(s.w - arrow_less.get_size().w - arrow_more.get_size().w), s.h));
	arrow_less.align_to(&text_field, gui_component_t::ALIGN_CENTER_V);
	text_field.align_to(&arrow_less, gui_component_t::ALIGN_EXTERIOR_H | gui_component_t::ALIGN_LEFT);
	arrow_more.align_to(&text_field, gui_component_t::ALIGN_EXTERIOR_H | gui_component_t::ALIGN_LEFT |
	                                     gui_component_t::ALIGN_CENTER_V);
}


// The arrows call back here after infowin_event has passed them the mouse event.
bool gui_numberinput_t::action_triggered(gui_action_creator_t *source, value_t)
{
	if(source == &text_field) {
		set_value(number_of(number_text));
		if(check_value(value)) {
			notify_listeners(value_t(value));
		}
	}
	else if(source == &arrow_less) {
		step_to(get_prev_value());
	}
	else if(source == &arrow_more) {
		step_to(get_next_value());
	}
	return false;
}


bool gui_numberinput_t::infowin_event(const event_t *ev)
{
	// The arrows take the mouse only; a key's code 1 is control+A.
	const bool mouse = ev->ev_class >= EV_CLICK && ev->ev_class <= EV_REPEAT;
	if(mouse && ev->ev_code == MOUSE_LEFTBUTTON) {
		for(button_t *arrow : { &arrow_less, &arrow_more }) {
			// The press position chooses the arrow, so repeats stay with the arrow first pressed
			// even if the pointer moves off.
			if(arrow->getroffen(ev->cx, ev->cy)) {
				const event_t e = shifted_event(ev, arrow->get_pos().x, arrow->get_pos().y);
				return arrow->infowin_event(&e);
			}
		}
	}

	if(ev->ev_class == EV_CLICK && (ev->ev_code == MOUSE_WHEELDOWN || ev->ev_code == MOUSE_WHEELUP)) {
		if(step_to(ev->ev_code == MOUSE_WHEELDOWN ? get_prev_value() : get_next_value())) {
			return true;
		}
	}

	if(ev->ev_class == EV_KEYBOARD) {
		const uint32 c = ev->ev_code;
		bool to_field = false;
		if((c >= '0' && c <= '9') || c == 1 || c == 3 || c == 22 || c == 24 || c == KEL_KEY_BACKSPACE ||
		   c == KEL_KEY_DELETE || c == KEL_KEY_TAB || c == KEL_KEY_RIGHT || c == KEL_KEY_LEFT || c == KEL_KEY_HOME ||
		   c == KEL_KEY_END) {
			to_field = true;
		}
		else if(c == '-') {
			// A minus sign is refused where no negative number is allowed.
			if(min_value >= 0) {
				return false;
			}
			to_field = true;
		}
		else if(c == KEL_KEY_UP) {
			return step_to(get_next_value());
		}
		else if(c == KEL_KEY_DOWN) {
			return step_to(get_prev_value());
		}
		// Other keys stop here, which keeps letters out of the number.
		if(!to_field) {
			return false;
		}
	}

	const event_t e = shifted_event(ev, text_field.get_pos().x, text_field.get_pos().y);
	const bool answer = text_field.infowin_event(&e);
	// The field may have changed number_text during the call, so a new number is applied on each
	// keystroke rather than on a final confirmation.
	const sint32 typed = number_of(number_text);
	if(typed != value) {
		set_value(typed);
		if(check_value(value)) {
			notify_listeners(value_t(value));
		}
		return true;
	}
	return answer;
}


void gui_numberinput_t::draw(scr_coord offset)
{
	const scr_coord o = offset + pos;
	arrow_less.draw(o);
	// The focus belongs to the whole input, so the inner field has to be told to show it.
	text_field.display_with_focus(o, win_get_focus() == this);
	arrow_more.draw(o);

	if(getroffen(get_mouse_x() - offset.x, get_mouse_y() - offset.y)) {
		// A translation has to keep both %i in this order, minimum first.
		std::snprintf(tooltip, sizeof(tooltip), translator::translate("enter a value between %i and %i"),
		              (int)min_value, (int)max_value);
		win_set_tooltip(get_mouse_x() + 16, o.y + size.h + 12, tooltip, this);
	}
}
