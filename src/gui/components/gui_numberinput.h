#ifndef GUI_COMPONENTS_GUI_NUMBERINPUT_H
#define GUI_COMPONENTS_GUI_NUMBERINPUT_H

// One integer between a minimum and a maximum: a text field holding the
// number between a left (smaller) and a right (larger) repeating arrow. The
// value changes by typing, by the arrows, by the up and down keys and by
// the wheel, in steps of one of four rules, and may wrap from one end of the
// range to the other. Listeners get every accepted value within the limits
// as an integer. While the user types, the value may lie outside the limits;
// it is shown in a warning colour and not reported.

#include "../../keltypes.h"
#include "action_listener.h"
#include "gui_button.h"
#include "gui_component.h"
#include "gui_textinput.h"


class gui_numberinput_t : public gui_component_t, public gui_action_creator_t, public action_listener_t
{
public:
	// step_mode values besides a positive fixed step
	enum {
		step_range_percent = 0,  // 1 % of the range, at least 1
		step_power_of_two = -1,  // the neighbouring powers of two
		step_preset_percent = -2 // the points of `percent` of the range
	};

	gui_numberinput_t();
	~gui_numberinput_t() override {}

	void init(sint32 value, sint32 min, sint32 max, sint32 step_mode = 1, bool wrap = true);
	void set_limits(sint32 min, sint32 max);
	void set_value(sint32 v);
	// The value clamped to the limits.
	sint32 get_value() const;
	// The number in the field.
	sint32 get_text_value() const;
	bool check_value(sint32 v) const { return min_value <= v && v <= max_value; }

	// One step down or up from the current value; nothing changes.
	sint32 get_prev_value() const;
	sint32 get_next_value() const;

	void set_step_mode(sint32 m) { step_mode = m; }
	void set_wrapping(bool yesno) { wrap = yesno; }
	void enable(bool yesno);
	bool is_enabled() const { return enabled; }
	sint32 get_min_value() const { return min_value; }
	sint32 get_max_value() const { return max_value; }
	// The raw value, which may lie outside the limits while typing.
	sint32 get_raw_value() const { return value; }

	bool is_focusable() override;
	void set_size(scr_size size) override;
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;

	bool action_triggered(gui_action_creator_t *source, value_t value) override;

	const gui_textinput_t &get_text_field() const { return text_field; }
	const button_t &get_arrow_less() const { return arrow_less; }
	const button_t &get_arrow_more() const { return arrow_more; }

	// The points of step_preset_percent, in percent of the range.
	static const sint32 percent[7];
	// The tooltip of the number input drawn last.
	static char tooltip[256];

private:
	sint32 clamped(sint64 v) const;
	// Takes the value when it differs and reports it within the limits;
	// false when it is the value already.
	bool step_to(sint32 v);

	gui_textinput_t text_field;
	button_t arrow_less;
	button_t arrow_more;
	sint32 value;
	sint32 min_value;
	sint32 max_value;
	char number_text[20];
	sint32 step_mode;
	bool wrap : 1;
	bool enabled : 1;
};

#endif
