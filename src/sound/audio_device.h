#ifndef SOUND_AUDIO_DEVICE_H
#define SOUND_AUDIO_DEVICE_H

// The one audio output that the sample player and the music player share.
// Each of them holds at most one reference; the device is opened by the first
// reference and closed when the last one is given back. Main thread only.

#include <cstdint>

// Takes a reference, opening the device when none is held. False when no
// device can be opened (no sound hardware, an unknown driver): the caller then
// stays silent, and nothing is held.
bool audio_device_acquire();

// Gives back one reference; the last closes the device.
void audio_device_release();

bool audio_device_is_open();

// How long the output must have played nothing before it may rest, in ms.
const uint32_t AUDIO_REST_AFTER = 1000;

// Called regularly with the time in ms: when no sample and no music has
// played for AUDIO_REST_AFTER, an output that nobody hears (the silent
// driver of headless runs) stops mixing silence until the next sound. Other
// drivers keep running: a stalled hardware stream could click or stall the
// sound server.
void audio_device_rest_when_idle(uint32_t now);

// Lets a resting output mix again; called before a sample or a track starts,
// so that it plays within the next buffer.
void audio_device_wake();

bool audio_device_is_resting();

// Called when nothing but the process's end follows (after it only SDL's
// end, dr_quit_sdl, which then keeps the audio). An output nobody hears is
// then not closed: closing wakes its mixing thread, waits for it to end its
// buffer's sleep and then sleeps two buffers more for the drain, up to 70 ms
// of every headless exit. Its channels and music stop and its mixing thread
// is held at the device's lock, so it touches nothing while the process
// ends, which takes the thread with it. An output that is heard is closed at
// SDL's end as before, so that its last buffer plays out. A release after
// this closes nothing, and nothing opens the output again.
void audio_device_leave_to_process_end();

// Whether the output was left to the process's end.
bool audio_device_left_to_process_end();

#endif
