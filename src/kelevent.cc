// Input events: translating the system layer's events, double and triple
// clicks, the auto-repeat of the held button and the queue of waiting events.

#include "kelevent.h"

#include "kelsys_s2.h"
#include "tpl/slist_tpl.h"

namespace {

// Owns the events put back or injected; freed at exit with what is left.
struct event_queue_t
{
	slist_tpl<event_t *> events;

	~event_queue_t() { clear(); }

	void clear()
	{
		while(!events.empty()) {
			delete events.remove_first();
		}
	}
};

event_queue_t &queue()
{
	// Local so that it is destroyed before the node pool it takes nodes from.
	static event_queue_t q;
	return q;
}

// A double or triple click waiting to be delivered (class EV_NONE: none).
event_t pending_meta_event;
// The class of the synthetic event delivered last by display_poll_event.
uint32 last_meta_class = EV_NONE;

// Where the last press or wheel step happened.
sint32 press_x = 0;
sint32 press_y = 0;

// The click chain: the previous click or release, its button and time, and
// the releases completed in the chain.
uint32 chain_class = EV_NONE;
uint32 chain_code = 0;
uint32 chain_time = 0;
uint8 chain_releases = 0;

sint32 buttons_held = 0;

// Auto-repeat of the held left button: time of the press or of the last
// repeat (0: none), and the delay to the next repeat.
uint32 repeat_time = 0;
uint32 repeat_delay = REPEAT_FIRST_DELAY;

uint32 last_key_mod = 0;


void end_chain()
{
	chain_class = EV_NONE;
	chain_code = 0;
	chain_time = 0;
	chain_releases = 0;
}


void translate_system_event(event_t *ev)
{
	switch(sys_event.type) {
		case SYS_EVENT_MOUSE: {
			buttons_held = sys_event.mb;
			static const uint32 release_button[] = { MOUSE_LEFTBUTTON, MOUSE_RIGHTBUTTON, MOUSE_MIDBUTTON };
			switch(sys_event.code) {
				case SYS_MOUSE_LEFTUP:
				case SYS_MOUSE_RIGHTUP:
				case SYS_MOUSE_MIDUP:
					ev->ev_class = EV_RELEASE;
					ev->ev_code = release_button[sys_event.code - SYS_MOUSE_LEFTUP];
					buttons_held &= ~(sint32)ev->ev_code;
					break;
				case SYS_MOUSE_LEFTDOWN:
				case SYS_MOUSE_RIGHTDOWN:
				case SYS_MOUSE_MIDDOWN:
					ev->ev_class = EV_CLICK;
					ev->ev_code = release_button[sys_event.code - SYS_MOUSE_LEFTDOWN];
					buttons_held |= (sint32)ev->ev_code;
					break;
				case SYS_MOUSE_WHEELUP:
					ev->ev_class = EV_CLICK;
					ev->ev_code = MOUSE_WHEELUP;
					break;
				case SYS_MOUSE_WHEELDOWN:
					ev->ev_class = EV_CLICK;
					ev->ev_code = MOUSE_WHEELDOWN;
					break;
				default:
					break;
			}
			if(ev->ev_class == EV_CLICK) {
				press_x = ev->mx;
				press_y = ev->my;
				ev->cx = press_x;
				ev->cy = press_y;
			}
			break;
		}
		case SYS_EVENT_KEY:
			ev->ev_class = EV_KEYBOARD;
			ev->ev_code = (uint32)sys_event.code;
			break;
		case SYS_EVENT_MOVE:
			if(sys_event.mb != 0) {
				ev->ev_class = EV_DRAG;
				ev->ev_code = (uint32)sys_event.mb;
			}
			else {
				ev->ev_class = EV_MOVE;
				ev->ev_code = 0;
			}
			break;
		case SYS_EVENT_STRING:
			ev->ev_class = EV_STRING;
			ev->ev_code = 0;
			ev->ev_ptr = reinterpret_cast<const char *>((uintptr_t)sys_event.code);
			break;
		case SYS_EVENT_SYSTEM:
			ev->ev_class = EV_SYSTEM;
			ev->ev_code = (uint32)sys_event.code;
			ev->new_width = sys_event.new_width;
			ev->new_height = sys_event.new_height;
			break;
		default:
			break;
	}
}


void apply_click_chain(const event_t *ev, uint32 now)
{
	if(ev->ev_class == EV_CLICK) {
		if(chain_class == EV_RELEASE && chain_code == ev->ev_code && now - chain_time <= DOUBLE_CLICK_TIME) {
			chain_class = EV_CLICK;
			chain_time = now;
		}
		else {
			chain_class = EV_CLICK;
			chain_code = ev->ev_code;
			chain_time = now;
			chain_releases = 0;
		}
	}
	else if(ev->ev_class == EV_RELEASE && chain_class == EV_CLICK && chain_code == ev->ev_code
	        && now - chain_time <= DOUBLE_CLICK_TIME) {
		chain_class = EV_RELEASE;
		chain_time = now;
		chain_releases++;
		if(chain_releases == 2) {
			pending_meta_event = *ev;
			pending_meta_event.ev_class = EV_DOUBLE_CLICK;
		}
		else if(chain_releases == 3) {
			pending_meta_event = *ev;
			pending_meta_event.ev_class = EV_TRIPLE_CLICK;
			chain_releases = 0;
		}
	}
	else if(ev->ev_class != EV_NONE && chain_class != EV_NONE) {
		end_chain();
	}
}


void apply_repeat(event_t *ev, uint32 now)
{
	if(ev->ev_class == EV_CLICK && ev->ev_code == MOUSE_LEFTBUTTON) {
		repeat_time = now;
		repeat_delay = REPEAT_FIRST_DELAY;
	}
	else if(buttons_held == (sint32)MOUSE_LEFTBUTTON && now - repeat_time > repeat_delay) {
		// Only an empty poll or a mouse movement gives way to the repeat: a
		// key, a text, a release or a system event that arrives while the
		// button is held must not be lost.
		if(ev->ev_class == EV_NONE || ev->ev_class == EV_MOVE || ev->ev_class == EV_DRAG) {
			ev->ev_class = EV_REPEAT;
			ev->ev_code = MOUSE_LEFTBUTTON;
			repeat_delay = REPEAT_DELAY;
			repeat_time = now;
		}
	}
	if(buttons_held == 0) {
		repeat_time = 0;
	}
}


// The next event from the queue or the pending slot; false when both are
// empty. `meta` tells whether it came from the pending slot.
bool take_waiting_event(event_t *ev, bool &meta)
{
	meta = false;
	event_queue_t &q = queue();
	if(!q.events.empty()) {
		event_t *queued = q.events.remove_first();
		*ev = *queued;
		delete queued;
		return true;
	}
	if(pending_meta_event.ev_class != EV_NONE) {
		*ev = pending_meta_event;
		pending_meta_event.ev_class = EV_NONE;
		meta = true;
		return true;
	}
	return false;
}

} // namespace


void fill_event(event_t *ev)
{
	*ev = event_t();
	ev->mx = sys_event.mx;
	ev->my = sys_event.my;
	ev->cx = press_x;
	ev->cy = press_y;
	ev->ev_key_mod = (uint32)sys_event.key_mod;
	last_key_mod = ev->ev_key_mod;

	translate_system_event(ev);

	const uint32 now = dr_time();
	apply_click_chain(ev, now);
	apply_repeat(ev, now);

	ev->button_state = buttons_held;
}


void display_poll_event(event_t *ev)
{
	bool meta;
	if(!take_waiting_event(ev, meta)) {
		GetEventsNoWait();
		fill_event(ev);
	}
	last_meta_class = meta ? ev->ev_class : EV_NONE;
	sys_event.type = SYS_EVENT_NONE;
	sys_event.code = 0;
}


void display_get_event(event_t *ev)
{
	bool meta;
	if(!take_waiting_event(ev, meta)) {
		GetEvents();
		fill_event(ev);
	}
	sys_event.type = SYS_EVENT_NONE;
	sys_event.code = 0;
}


void queue_event(event_t *ev)
{
	if(ev) {
		queue().events.append(ev);
	}
}


void change_drag_start(int dx, int dy)
{
	press_x += dx;
	press_y += dy;
}


int event_get_last_control_shift()
{
	return (int)(last_key_mod & (KEY_MOD_SHIFT | KEY_MOD_CTRL));
}


int last_meta_event_get_class()
{
	return (int)last_meta_class;
}


bool event_polls_make_input()
{
	return buttons_held != 0 || !queue().events.empty() || pending_meta_event.ev_class != EV_NONE;
}


void event_reset()
{
	queue().clear();
	pending_meta_event = event_t();
	last_meta_class = EV_NONE;
	press_x = press_y = 0;
	end_chain();
	buttons_held = 0;
	repeat_time = 0;
	repeat_delay = REPEAT_FIRST_DELAY;
	last_key_mod = 0;
}
