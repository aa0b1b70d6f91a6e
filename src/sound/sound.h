#ifndef SOUND_SOUND_H
#define SOUND_SOUND_H

// The platform's sample player: WAV sound effects, numbered in the order
// they were loaded. Main thread only. The rest of the program plays samples
// through the sound front end (kelsound.h).

// Prepares an empty list of samples and opens the audio output. False when
// no audio device can be opened; sound then stays off and every further call
// does nothing.
bool dr_init_sound();

// Loads a WAV file as the next sample and returns its number (0, 1, ...);
// -1 when the file cannot be opened or decoded, or sound is off. The new
// sample is played once at volume 0.
int dr_load_sample(const char *path);

// Plays sample `id` at `volume` / 255 of full volume (0 ... 255; values
// outside are clamped). The same sample may play several times at once.
// Unknown numbers play nothing.
void dr_play_sample(int id, int volume);

#endif
