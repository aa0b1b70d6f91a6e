#ifndef TESTS_SUPPORT_AUDIO_FILES_H
#define TESTS_SUPPORT_AUDIO_FILES_H

#include <string>

// Small sound files made by the tests themselves.

// A mono 16-bit PCM WAV file at 44100 Hz: `frames` frames of a square wave
// of peak `amplitude` with a period of 100 frames.
std::string make_wav(int frames, int amplitude);

// A standard MIDI file (format 0, 480 ticks per quarter note at 120 beats a
// minute) that plays one note for `ticks` ticks (480 ticks = 0.5 s).
std::string make_midi(int ticks);

// Sets SDL_AUDIODRIVER to "dummy" unless it is set already, so that the
// tests never need a sound card.
void use_silent_audio_driver();

#endif
