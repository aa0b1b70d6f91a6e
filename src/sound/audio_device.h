#ifndef SOUND_AUDIO_DEVICE_H
#define SOUND_AUDIO_DEVICE_H

// The one audio output that the sample player and the music player share.
// Each of them holds at most one reference; the device is opened by the first
// reference and closed when the last one is given back. Main thread only.

// Takes a reference, opening the device when none is held. False when no
// device can be opened (no sound hardware, an unknown driver): the caller then
// stays silent, and nothing is held.
bool audio_device_acquire();

// Gives back one reference; the last closes the device.
void audio_device_release();

bool audio_device_is_open();

#endif
