#ifndef KELINTERACTION_H
#define KELINTERACTION_H

// The handler that turns the running game's input events into map
// actions. Windows see each event first; only what they leave reaches it.

#include "keltypes.h"

struct event_t;
class viewport_t;

// Turns the events of a running game into actions on the map once the
// windows have had their chance: scrolling with the right button (or the
// left one under the query tool), moving the map cursor, the selected
// tool's drag preview and its work on a left release, the keyboard
// shortcuts that are not window keys, wheel zoom, and the saves of a quit
// request. The world's main loop calls check_events once per frame.
class interaction_t
{
public:
	// Takes the viewport of the current world, which must exist.
	interaction_t();

	// Handles every pending event of this frame.
	void check_events();
	// Handles one event; true when the program is to quit.
	bool process_event(event_t &ev);

	// Scrolls the view by the mouse movement since the press and puts the
	// mouse back there.
	void move_view(const event_t &ev);
	// Moves the map cursor and lets the selected tool react.
	void move_cursor(const event_t &ev);
	// Keys, the tool call on a left release, wheel zoom.
	void interactive_event(const event_t &ev);

	bool is_dragging() const { return dragging; }

	// Shared by all handlers: the view is being scrolled with the left
	// button; the button state that last moved the cursor.
	static bool left_drag;
	static sint32 last_button_state;

private:
	// The quit request's saves.
	void save_on_quit();

	viewport_t *viewport;
	bool dragging;
};

#endif
