#ifndef KELINTR_H
#define KELINTR_H

// Frame pacing during long work and the tick-count clock texts. Code that
// steps the world by hand must call intr_disable first, or the check
// steps it again by real time.

#include "keltypes.h"

class karte_t;
class main_view_t;

// Keeps the screen moving while the world computes: long computations call
// interrupt_check, which runs a frame of the world whenever a frame time has
// passed since the last one.

// The target frame length in milliseconds (truncated).
uint32 get_frame_time();
// Below 11 ms gives 10 ms, else at most 250 ms; returns the new value in
// sixteenths of a millisecond.
uint32 set_frame_time(uint32 ms);
// Shortens the frame by 1/16 ms (9/16 above 150 ms); false when it is at its
// shortest already.
bool reduce_frame_time();
// Lengthens the frame by 1/16 ms; false when it is at its longest.
bool increase_frame_time();

// The world whose frames interrupt_check runs and the view it draws; turns
// interrupt handling on.
void intr_set(karte_t *world, main_view_t *view);
void intr_set_last_time(uint32 time);
// The main loop's clock reading of its current pass, which the checks of
// fast forward use for a while instead of reading the clock themselves.
void intr_set_pass_time(uint32 now);
// When the next check will draw a frame (false: none until the game time
// moves or the checks are on again, or fast forward, whose frames are drawn
// in the loop's wakes nearest their times); a loop that idles may sleep until
// then.
bool intr_next_frame_time(uint32 &due);
// Fast forward: whether a frame time has passed at `now` since the last frame,
// or will pass within the little a frame may be drawn early (a frame is drawn
// at the next check after game time moved).
bool intr_frame_time_passed(uint32 now);
// When the next frame is due by the frame time, as fast forward counts it
// (false: the checks are off); the main loop runs fast forward's steps up to
// it in the frame's wake.
bool intr_fast_forward_frame_due(uint32 &due);
void intr_enable();
void intr_disable();
bool intr_is_enabled();

// How many of the next checks are known to find no frame due (set from the
// main loop's clock reading in fast forward); they return at once.
extern uint32 intr_quiet_checks;
// The check itself.
void interrupt_check_now(const char *label);

// Runs a frame when one is due; the label names the calling place.
inline void interrupt_check(const char *label = nullptr)
{
	if(intr_quiet_checks > 0) {
		intr_quiet_checks--;
		return;
	}
	interrupt_check_now(label);
}

// Draws one frame of the world and the windows (`flush_windows` of the window
// services, with the active company's cash).
void intr_refresh_display(bool dirty);

// The clock text of a tick count for schedules, in the layout of the date
// setting; valid until the next call.
const char *tick_to_string(sint32 ticks, bool show_full = true);

#endif
