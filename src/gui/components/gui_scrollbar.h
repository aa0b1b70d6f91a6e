#ifndef GUI_COMPONENTS_GUI_SCROLLBAR_H
#define GUI_COMPONENTS_GUI_SCROLLBAR_H

// A horizontal or vertical bar with two arrows, a track and a knob. It keeps
// a position within a range and reports every change of it, as an integer,
// to its listeners. It never consumes an event, so that its owner sees them
// too.

#include "../../display/scr_coord.h"
#include "action_listener.h"
#include "gui_button.h"
#include "gui_component.h"


class scrollbar_t : public gui_component_t, public gui_action_creator_t
{
public:
	enum type_t { vertical = 0, horizontal = 1 };

	explicit scrollbar_t(type_t type);
	~scrollbar_t() override {}

	void set_size(scr_size size) override;

	// A new range; the position is scaled to a changed total. No listener
	// is told.
	void set_knob(sint32 visible, sint32 total);

	// Moves by delta within the range; listeners hear of a change.
	void scroll(sint32 delta);

	// The layout of arrows, track and knob, which also clamps the position.
	void reposition_buttons();

	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;

	type_t get_orientation() const { return orientation; }
	bool is_covering_all() const { return covers_all; }
	scr_rect get_knob_rect() const { return knob_rect; }
	scr_rect get_track_rect() const { return track_rect; }
	const button_t &get_arrow_before() const { return arrow_before; }
	const button_t &get_arrow_after() const { return arrow_after; }

	// Owners read and set these; after setting `position` they call
	// reposition_buttons().
	sint32 show_mode = 3;
	sint32 position = 0;
	sint32 visible_amount = 10;
	sint32 total_amount = 20;
	sint32 step;
	bool step_rounding = false;

	// The position that users of the bar scroll by: with step_rounding a
	// multiple of step unless the end of the range is shown.
	sint32 get_rounded_position() const;

private:
	sint32 clamped(sint32 p) const;
	// Sets the position and tells the listeners, when it changed.
	bool move_to(sint32 p);

	type_t orientation;
	bool covers_all = false;
	bool dragging_knob = false;
	button_t arrow_before;
	button_t arrow_after;
	scr_rect knob_rect;
	scr_rect track_rect;
};

#endif
