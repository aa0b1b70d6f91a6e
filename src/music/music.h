#ifndef MUSIC_MUSIC_H
#define MUSIC_MUSIC_H

// The platform's MIDI player: a list of loaded tracks of which one plays at
// a time, rendered through a General MIDI SoundFont. The end of a track is
// found by polling dr_midi_pos(); nothing is called back. Main thread only.
// The rest of the program plays music through the front end (kelsound.h).

// At most this many tracks are loaded at once.
const int MAX_MIDI_TRACKS = 128;

// Prepares an empty list of tracks and opens the audio output (also when the
// sample player never opened it). False when no audio device can be opened;
// every track then fails to load.
bool dr_init_midi();

// Loads a MIDI file as the next track, ready to play, and returns its index;
// negative when it cannot be loaded (no file, not music, no SoundFont, no
// audio, or MAX_MIDI_TRACKS loaded already).
int dr_load_midi(const char *path);

// Starts track `i` once from its beginning and remembers it as the track
// playing. Unknown indices start nothing.
void dr_play_midi(int i);

// Stops the track started last; nothing when none was started.
void dr_stop_midi();

// -1 when no track was started or the track started last has ended; 0 while
// it plays.
int dr_midi_pos();

// The music volume, 0 ... 255 (values outside are clamped); kept for the
// tracks started later.
void dr_set_midi_volume(int volume);

// Stops the track started last, frees all tracks and gives the audio output
// back.
void dr_destroy_midi();

#endif
