#ifndef TESTS_SUPPORT_UI_EVENTS_H
#define TESTS_SUPPORT_UI_EVENTS_H

// The key and mouse events tests hand to windows and components directly,
// without the event layer in between (see system_event.h for that).

#include "kelevent.h"

namespace test_events {

// A key press with its modifier keys.
inline event_t key(uint32 code, uint32 mod = 0)
{
	event_t ev;
	ev.ev_class = EV_KEYBOARD;
	ev.ev_code = code;
	ev.ev_key_mod = mod;
	return ev;
}


// A mouse event at (x, y), pressed at the same place, with the buttons held
// after it.
inline event_t mouse(uint32 cls, uint32 code, int x, int y, sint32 state = 0)
{
	event_t ev;
	ev.ev_class = cls;
	ev.ev_code = code;
	ev.mx = ev.cx = x;
	ev.my = ev.cy = y;
	ev.button_state = state;
	return ev;
}


// A mouse event at (mx, my) whose press was at (cx, cy): a drag or a
// release away from where the button went down.
inline event_t mouse(uint32 cls, uint32 code, int cx, int cy, int mx, int my, sint32 state, uint32 mod = 0)
{
	event_t ev = mouse(cls, code, mx, my, state);
	ev.cx = cx;
	ev.cy = cy;
	ev.ev_key_mod = mod;
	return ev;
}

} // namespace test_events

#endif
