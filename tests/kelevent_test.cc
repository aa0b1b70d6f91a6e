/*
 * Drives the event layer with a clock set by hand and checks the class, code, position and button
 * state of what comes out. Input enters by two routes: SDL events that are pushed and then polled,
 * or system-layer codes turned into an event by a direct call. Both routes work on the same held
 * buttons, press position, click chain and queue, so the order of calls within a test matters. The
 * clock must be set before the call that is to see it, since chains and repeats depend on elapsed
 * time.
 */
#include "kelevent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelsys_s2.h"
#include "support/display_fixture.h"
#include "support/system_event.h"

namespace {

class Kelevent : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		// A fatal failure in SetUp makes GoogleTest skip the test body, so no test here runs
		// without its display.
		ASSERT_TRUE(open_display(320, 200));
	}

	// Every event delivered by polls until the first empty one.
	static std::vector<uint32> poll_all()
	{
		// The loop ends even with the left button held: fake_now stands still meanwhile, and after
		// one repeat the next needs more than 100 ms.
		std::vector<uint32> classes;
		for(;;) {
			event_t ev;
			display_poll_event(&ev);
			if(ev.ev_class == EV_NONE) {
				return classes;
			}
			classes.push_back(ev.ev_class);
		}
	}

	// The system layer's event as the event layer gets it.
	static event_t fill(uint64 type, uint64 code, sint32 mb = 0, sint32 x = 0, sint32 y = 0)
	{
		// A double click completed by this call is left for a later display_poll_event to deliver.
		return event_from_system(type, code, mb, x, y);
	}
};


enum action_t { LEFT_DOWN, LEFT_UP, RIGHT_DOWN, RIGHT_UP, MOVE, WHEEL };

struct step_t
{
	// Milliseconds from the start of the case, not from the step before.
	uint32 time;
	action_t action;
};


// A chain holds while each press or release comes at most 400 ms after the step before it. In the
// third case the gaps are 100, 400 and 400 ms, which still gives a double click; in the fourth the
// second press comes 501 - 100 = 401 ms after the release, which does not. A move or a step of
// another button also breaks the chain, and a triple click ends it, so the fourth click starts
// from one.
TEST_F(Kelevent, ClickChains)
{
	const uint32 C = EV_CLICK, R = EV_RELEASE, D = EV_DOUBLE_CLICK, T = EV_TRIPLE_CLICK, M = EV_MOVE;
	struct {
		const char *what;
		std::vector<step_t> steps;
		std::vector<uint32> classes;
	} cases[] = {
		{ "double click 300 ms apart", { { 0, LEFT_DOWN }, { 100, LEFT_UP }, { 300, LEFT_DOWN }, { 350, LEFT_UP } },
			{ C, R, C, R, D } },
		{ "triple, then a fourth click counts anew",
			{ { 0, LEFT_DOWN }, { 100, LEFT_UP }, { 300, LEFT_DOWN }, { 350, LEFT_UP }, { 500, LEFT_DOWN }, { 550, LEFT_UP },
			  { 700, LEFT_DOWN }, { 750, LEFT_UP }, { 800, LEFT_DOWN }, { 850, LEFT_UP } },
			{ C, R, C, R, D, C, R, T, C, R, C, R, D } },
		{ "400 ms between the steps is still a chain", { { 0, LEFT_DOWN }, { 100, LEFT_UP }, { 500, LEFT_DOWN }, { 900, LEFT_UP } },
			{ C, R, C, R, D } },
		{ "401 ms after the release is too late", { { 0, LEFT_DOWN }, { 100, LEFT_UP }, { 501, LEFT_DOWN }, { 550, LEFT_UP } },
			{ C, R, C, R } },
		{ "a move between the clicks", { { 0, LEFT_DOWN }, { 100, LEFT_UP }, { 150, MOVE }, { 300, LEFT_DOWN }, { 350, LEFT_UP } },
			{ C, R, M, C, R } },
		{ "left click, right release", { { 0, LEFT_DOWN }, { 50, RIGHT_UP }, { 100, LEFT_UP }, { 200, LEFT_DOWN }, { 250, LEFT_UP } },
			{ C, R, R, C, R } },
		{ "right double click", { { 0, RIGHT_DOWN }, { 50, RIGHT_UP }, { 100, RIGHT_DOWN }, { 150, RIGHT_UP } },
			{ C, R, C, R, D } },
		{ "left then right click", { { 0, LEFT_DOWN }, { 50, LEFT_UP }, { 100, RIGHT_DOWN }, { 150, RIGHT_UP } },
			{ C, R, C, R } },
	};
	for(const auto &c : cases) {
		drain_events();
		std::vector<uint32> got;
		for(const step_t &s : c.steps) {
			fake_now = 10000 + s.time;
			switch(s.action) {
				case LEFT_DOWN:  push(mouse_button(true, SDL_BUTTON_LEFT, 10, 10)); break;
				case LEFT_UP:    push(mouse_button(false, SDL_BUTTON_LEFT, 10, 10)); break;
				case RIGHT_DOWN: push(mouse_button(true, SDL_BUTTON_RIGHT, 10, 10)); break;
				case RIGHT_UP:   push(mouse_button(false, SDL_BUTTON_RIGHT, 10, 10)); break;
				case MOVE:       push(motion(12, 10, 0)); break;
				case WHEEL:      break;
			}
			// Polling after each step, before the clock moves on, lets a double or triple click be
			// collected right behind the release that completed it.
			for(uint32 cl : poll_all()) {
				got.push_back(cl);
			}
		}
		EXPECT_EQ(got, c.classes) << c.what;
	}
}


// One poll delivers one event, so four pushed events take five polls: the double click is an extra
// event made from the last release.
TEST_F(Kelevent, DoubleClickFollowsItsReleaseAndIsRecorded)
{
	fake_now = 5000;
	push(mouse_button(true, SDL_BUTTON_LEFT, 30, 40));
	push(mouse_button(false, SDL_BUTTON_LEFT, 30, 40));
	push(mouse_button(true, SDL_BUTTON_LEFT, 30, 40));
	push(mouse_button(false, SDL_BUTTON_LEFT, 31, 41));
	event_t ev;
	// The loop leaves the fourth event in ev, which is the release checked below.
	for(int i = 0; i < 4; i++) {
		display_poll_event(&ev);
		EXPECT_EQ(last_meta_event_get_class(), 0);
	}
	EXPECT_EQ(ev.ev_class, EV_RELEASE);
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_DOUBLE_CLICK);
	EXPECT_EQ(ev.ev_code, MOUSE_LEFTBUTTON);
	// The position is that of the last release, not of the presses at 30, 40. The shift by one
	// pixel does not break the chain.
	EXPECT_EQ(ev.mx, 31);
	EXPECT_EQ(ev.my, 41);
	EXPECT_EQ(last_meta_event_get_class(), (int)EV_DOUBLE_CLICK);
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_NONE);
	// The record lasts for one poll: even an empty one clears it.
	EXPECT_EQ(last_meta_event_get_class(), 0);
}


// The first repeat needs more than 400 ms since the press, later ones more than 100 ms since the
// last repeat. After the one at 401, a poll at 501 is still too early and 502 is due; 603 is 101
// ms later again.
TEST_F(Kelevent, HeldLeftButtonRepeats)
{
	struct {
		uint32 time;
		uint32 ev_class;
	} polls[] = {
		{ 399, EV_NONE }, { 400, EV_NONE }, { 401, EV_REPEAT },
		{ 450, EV_NONE }, { 501, EV_NONE }, { 502, EV_REPEAT }, { 603, EV_REPEAT },
	};
	fake_now = 0;
	event_t ev;
	push(mouse_button(true, SDL_BUTTON_LEFT, 10, 10));
	display_poll_event(&ev);
	ASSERT_EQ(ev.ev_class, EV_CLICK);
	for(const auto &p : polls) {
		fake_now = p.time;
		display_poll_event(&ev);
		EXPECT_EQ(ev.ev_class, p.ev_class) << p.time;
		if(ev.ev_class == EV_REPEAT) {
			EXPECT_EQ(ev.ev_code, MOUSE_LEFTBUTTON);
			EXPECT_EQ(ev.button_state, (sint32)MOUSE_LEFTBUTTON);
		}
	}
	// a drag that is due gives way to the repeat
	fake_now = 800;
	push(motion(20, 20, SDL_BUTTON_LMASK));
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_REPEAT);

	// after the release nothing repeats
	push(mouse_button(false, SDL_BUTTON_LEFT, 10, 10));
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_RELEASE);
	fake_now = 2000;
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_NONE);
}


TEST_F(Kelevent, RepeatNeverSwallowsAKeyOrASystemEvent)
{
	fake_now = 0;
	event_t ev;
	push(mouse_button(true, SDL_BUTTON_LEFT, 10, 10));
	display_poll_event(&ev);
	fake_now = 1000;
	// The repeat is long overdue at 1000 ms, yet the waiting key has to come first.
	push(key_down(SDLK_ESCAPE, 0));
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_KEYBOARD);
	EXPECT_EQ(ev.ev_code, 27u);
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_REPEAT) << "the repeat comes with the next poll";
}


TEST_F(Kelevent, LeftAndRightHeldGiveNoRepeat)
{
	fake_now = 0;
	EXPECT_EQ(fill(SYS_EVENT_MOUSE, SYS_MOUSE_LEFTDOWN, SYS_BUTTON_LEFT).ev_class, EV_CLICK);
	const event_t right = fill(SYS_EVENT_MOUSE, SYS_MOUSE_RIGHTDOWN, SYS_BUTTON_LEFT | SYS_BUTTON_RIGHT);
	EXPECT_EQ(right.ev_class, EV_CLICK);
	// Buttons are bits in the state: left is 1 and right is 2, so both held give 3.
	EXPECT_EQ(right.button_state, 3);
	fake_now = 1000;
	const event_t idle = fill(SYS_EVENT_NONE, 0);
	EXPECT_EQ(idle.ev_class, EV_NONE);
	EXPECT_EQ(idle.button_state, 3);
	// releasing the right button leaves the left one: it repeats again
	EXPECT_EQ(fill(SYS_EVENT_MOUSE, SYS_MOUSE_RIGHTUP, SYS_BUTTON_LEFT | SYS_BUTTON_RIGHT).ev_class, EV_RELEASE);
	// One millisecond after the right release is enough, so that release does not start the 400 ms
	// wait again.
	fake_now = 1001;
	EXPECT_EQ(fill(SYS_EVENT_NONE, 0).ev_class, EV_REPEAT);
}


TEST_F(Kelevent, PressPositionForDrags)
{
	fake_now = 0;
	// a wheel step sets the press position
	event_t ev = fill(SYS_EVENT_MOUSE, SYS_MOUSE_WHEELDOWN, 0, 30, 40);
	EXPECT_EQ(ev.ev_class, EV_CLICK);
	EXPECT_EQ(ev.ev_code, MOUSE_WHEELDOWN);
	EXPECT_EQ(ev.cx, 30);
	EXPECT_EQ(ev.cy, 40);

	// A new press replaces the position left by the wheel step.
	ev = fill(SYS_EVENT_MOUSE, SYS_MOUSE_LEFTDOWN, SYS_BUTTON_LEFT, 50, 60);
	EXPECT_EQ(ev.cx, 50);
	EXPECT_EQ(ev.cy, 60);
	ev = fill(SYS_EVENT_MOVE, SYS_MOUSE_MOVED, SYS_BUTTON_LEFT, 70, 65);
	EXPECT_EQ(ev.ev_class, EV_DRAG);
	EXPECT_EQ(ev.ev_code, MOUSE_LEFTBUTTON);
	EXPECT_EQ(ev.mx, 70);
	EXPECT_EQ(ev.cx, 50);
	EXPECT_EQ(ev.cy, 60);
	// a window moved under the held button carries the press position along
	change_drag_start(5, -5);
	ev = fill(SYS_EVENT_MOUSE, SYS_MOUSE_LEFTUP, SYS_BUTTON_LEFT, 90, 90);
	EXPECT_EQ(ev.ev_class, EV_RELEASE);
	// 50 + 5 and 60 - 5 both give 55. The release at 90, 90 leaves the press position alone.
	EXPECT_EQ(ev.cx, 55);
	EXPECT_EQ(ev.cy, 55);
	EXPECT_EQ(ev.button_state, 0);
	// With no button held the same system event is a move instead of a drag.
	EXPECT_EQ(fill(SYS_EVENT_MOVE, SYS_MOUSE_MOVED, 0, 1, 1).ev_class, EV_MOVE);
}


// For a drag the code is the mask of held buttons, here right 2 plus middle 4, which makes 6. An
// unknown mouse code yields no event, whereas a key code of 0 is still a keyboard event.
TEST_F(Kelevent, SystemLayerCodesBecomeClasses)
{
	struct {
		uint64 type, code;
		sint32 mb;
		uint32 ev_class, ev_code;
	} cases[] = {
		{ SYS_EVENT_MOUSE, SYS_MOUSE_MIDDOWN, SYS_BUTTON_MIDDLE, EV_CLICK, MOUSE_MIDBUTTON },
		{ SYS_EVENT_MOUSE, SYS_MOUSE_MIDUP, 0, EV_RELEASE, MOUSE_MIDBUTTON },
		{ SYS_EVENT_MOUSE, SYS_MOUSE_RIGHTDOWN, SYS_BUTTON_RIGHT, EV_CLICK, MOUSE_RIGHTBUTTON },
		{ SYS_EVENT_MOUSE, SYS_MOUSE_RIGHTUP, 0, EV_RELEASE, MOUSE_RIGHTBUTTON },
		{ SYS_EVENT_MOUSE, SYS_MOUSE_WHEELUP, 0, EV_CLICK, MOUSE_WHEELUP },
		{ SYS_EVENT_MOUSE, 0, 0, EV_NONE, 0 },
		{ SYS_EVENT_MOVE, SYS_MOUSE_MOVED, SYS_BUTTON_RIGHT | SYS_BUTTON_MIDDLE, EV_DRAG, 6 },
		{ SYS_EVENT_KEY, 273, 0, EV_KEYBOARD, 273 },
		{ SYS_EVENT_KEY, 0, 0, EV_KEYBOARD, 0 },
		{ SYS_EVENT_SYSTEM, SYS_SYSTEM_QUIT, 0, EV_SYSTEM, SYSTEM_QUIT },
		{ SYS_EVENT_IGNORE, 0, 0, EV_NONE, 0 },
	};
	for(const auto &c : cases) {
		// The gap is longer than the 400 ms chain limit, so no row joins a click chain with an
		// earlier one.
		fake_now += 1000;
		const event_t ev = fill(c.type, c.code, c.mb);
		EXPECT_EQ(ev.ev_class, c.ev_class) << c.type << "/" << c.code;
		EXPECT_EQ(ev.ev_code, c.ev_code) << c.type << "/" << c.code;
	}

	// The new size is not among the arguments of fill; it is read from the global sys_event, which
	// must be set first.
	sys_event.new_width = 800;
	sys_event.new_height = 592;
	const event_t resize = fill(SYS_EVENT_SYSTEM, SYS_SYSTEM_RESIZE);
	EXPECT_EQ(resize.ev_class, EV_SYSTEM);
	EXPECT_EQ(resize.ev_code, SYSTEM_RESIZE);
	EXPECT_EQ(resize.new_width, 800);
	EXPECT_EQ(resize.new_height, 592);
}


TEST_F(Kelevent, StringEventsCarryTheirText)
{
	event_t ev;
	push(text_input("\xC4\x91x"));
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_STRING);
	ASSERT_NE(ev.ev_ptr, nullptr);
	EXPECT_STREQ(ev.ev_ptr, "\xC4\x91x");

	// a typed đ (U+0111) is not the up arrow (273)
	push(text_input("\xC4\x91"));
	// The bytes C4 91 are the UTF-8 form of 0x111, which is 273 in decimal, the same number as the
	// up arrow's key code. Only the event class tells the two apart.
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_STRING);
	EXPECT_STREQ(ev.ev_ptr, "\xC4\x91");

	push(key_down(SDLK_UP, KMOD_LSHIFT));
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_KEYBOARD);
	EXPECT_EQ(ev.ev_code, KEL_KEY_UP);
	// ev still held the text pointer of the last string event, so the poll has to reset it for a
	// key.
	EXPECT_EQ(ev.ev_ptr, nullptr);
	EXPECT_EQ(ev.ev_key_mod, KEY_MOD_SHIFT);
	EXPECT_EQ(event_get_last_control_shift(), (int)KEY_MOD_SHIFT);
}


// Queued events go ahead of both the pending double click, although that was completed earlier,
// and the key waiting in SDL.
TEST_F(Kelevent, QueuedEventsComeFirst)
{
	fake_now = 0;
	// a release that completes a double click, then a peeked-at copy
	fill(SYS_EVENT_MOUSE, SYS_MOUSE_LEFTDOWN, SYS_BUTTON_LEFT);
	fill(SYS_EVENT_MOUSE, SYS_MOUSE_LEFTUP, 0);
	fill(SYS_EVENT_MOUSE, SYS_MOUSE_LEFTDOWN, SYS_BUTTON_LEFT);
	fill(SYS_EVENT_MOUSE, SYS_MOUSE_LEFTUP, 0);

	event_t *first = new event_t();
	first->ev_class = EV_KEYBOARD;
	first->ev_code = 'a';
	event_t *second = new event_t();
	second->ev_class = EV_KEYBOARD;
	second->ev_code = 'b';
	// The queue takes over events made with new; the test must not delete them.
	queue_event(first);
	queue_event(second);
	push(key_down(SDLK_ESCAPE, 0));

	event_t ev;
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_code, (uint32)'a');
	EXPECT_EQ(last_meta_event_get_class(), 0);
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_code, (uint32)'b');
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_DOUBLE_CLICK);
	display_get_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_KEYBOARD);
	EXPECT_EQ(ev.ev_code, 27u);
	EXPECT_EQ(last_meta_event_get_class(), (int)EV_DOUBLE_CLICK) << "display_get_event keeps the record";

	// peeking: a copy put back is the next event
	queue_event(new event_t(ev));
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_code, 27u);

	// events still queued are freed with the queue
	queue_event(new event_t());
}

}
