#ifndef KELEVENT_H
#define KELEVENT_H

// Input events. The event layer turns the system layer's last event into an
// event_t, remembers where the mouse button went down (for drags), adds
// double and triple clicks and the auto-repeat of the held left button, and
// keeps a queue of events that were put back or injected. Every consumer of
// input reads events only through display_poll_event or display_get_event.

#include "keltypes.h"

enum event_class_t : uint32 {
	EV_NONE            = 0,
	EV_KEYBOARD        = 1,
	EV_STRING          = 2,
	EV_CLICK           = 3,
	EV_DOUBLE_CLICK    = 4,
	EV_TRIPLE_CLICK    = 5,
	EV_RELEASE         = 6,
	EV_MOVE            = 7,
	EV_DRAG            = 8,
	EV_REPEAT          = 9,
	// made by the window manager
	EV_WINDOW          = 10,
	EV_WINDOW_RESIZE   = 11,
	EV_WINDOW_MIN_SIZE = 12,
	EV_WINDOW_NEXT     = 13,
	EV_SYSTEM          = 254,
	EV_IGNORE          = 255
};

// Button codes of clicks and releases, bits of `button_state`.
const uint32 MOUSE_LEFTBUTTON  = 1;
const uint32 MOUSE_RIGHTBUTTON = 2;
const uint32 MOUSE_MIDBUTTON   = 4;
const uint32 MOUSE_WHEELUP     = 8;
const uint32 MOUSE_WHEELDOWN   = 16;

// Codes of EV_SYSTEM.
const uint32 SYSTEM_QUIT = 1;
const uint32 SYSTEM_RESIZE = 2;
// All windows are closed and opened again where they were.
const uint32 SYSTEM_RELOAD_WINDOWS = 3;

// Modifier bits.
const uint32 KEY_MOD_SHIFT = 1;
const uint32 KEY_MOD_CTRL = 2;   // control or command

// Key codes of EV_KEYBOARD besides the code points of typed characters. They
// are stored in hotkey files and must not change.
const uint32 KEL_KEY_CTRL_A = 1;    // up to 26 for control + Z
const uint32 KEL_KEY_BACKSPACE = 8;
const uint32 KEL_KEY_TAB = 9;
const uint32 KEL_KEY_ENTER = 13;
const uint32 KEL_KEY_PAUSE = 16;
const uint32 KEL_KEY_ESCAPE = 27;
const uint32 KEL_KEY_PGDN = 60;
const uint32 KEL_KEY_PGUP = 62;
const uint32 KEL_KEY_DELETE = 127;
const uint32 KEL_KEY_F1 = 256;      // up to 270 for F15
const uint32 KEL_KEY_F15 = 270;
const uint32 KEL_KEY_UP = 273;
const uint32 KEL_KEY_DOWN = 274;
const uint32 KEL_KEY_RIGHT = 275;
const uint32 KEL_KEY_LEFT = 276;
const uint32 KEL_KEY_HOME = 278;
const uint32 KEL_KEY_END = 279;

struct event_t
{
	uint32 ev_class;
	// the key code; the button of a click or release; the buttons held for
	// a drag; for EV_SYSTEM the system code
	uint32 ev_code;
	// EV_STRING: the UTF-8 text, owned by the system layer (null otherwise)
	const char *ev_ptr;
	sint32 mx, my;          // mouse position in frame-buffer pixels
	sint32 cx, cy;          // position of the last press or wheel step
	sint32 new_width;       // EV_SYSTEM SYSTEM_RESIZE: the new size
	sint32 new_height;
	sint32 button_state;    // buttons held after this event
	uint32 ev_key_mod;

	event_t() :
		ev_class(EV_NONE), ev_code(0), ev_ptr(nullptr), mx(0), my(0), cx(0), cy(0),
		new_width(0), new_height(0), button_state(0), ev_key_mod(0) {}
};

// A copy of the event with its mouse and press positions moved by
// (-dx, -dy): how a component hands an event on to a child at an offset.
inline event_t shifted_event(const event_t *ev, sint32 dx, sint32 dy)
{
	event_t e = *ev;
	e.mx -= dx;
	e.my -= dy;
	e.cx -= dx;
	e.cy -= dy;
	return e;
}

// The next event without waiting: the first queued event, else a pending
// double or triple click, else the next system event (class EV_NONE when
// there is none).
void display_poll_event(event_t *ev);
// The same, but waits for a system event when nothing is queued or pending.
void display_get_event(event_t *ev);
// Appends an event made with new to the queue, which takes it over.
void queue_event(event_t *ev);
// Translates sys_event into an event; adds the click chain and the repeat.
void fill_event(event_t *ev);
// Moves the remembered press position, for windows or knobs moved under a
// held button.
void change_drag_start(int dx, int dy);
// The modifier bits (0..3) of the last translated event.
int event_get_last_control_shift();
// The class of the double or triple click just delivered by
// display_poll_event, or 0.
int last_meta_event_get_class();

// Time window of the click chain and the repeat delays in milliseconds.
const uint32 DOUBLE_CLICK_TIME = 400;
const uint32 REPEAT_FIRST_DELAY = 400;
const uint32 REPEAT_DELAY = 100;

// Whether a poll may find an event though no input came: while a mouse
// button is held (the left one's repeats are made at the polls) or events
// wait in the queue or the pending slot. A caller that sleeps until input
// wakes it must then still look at the input every so often.
bool event_polls_make_input();

// Forgets the queue, the pending click, the chain and the buttons held, as
// at program start.
void event_reset();

#endif
