#ifndef KELSOUND_H
#define KELSOUND_H

// Sound effects and music as the rest of the program sees them: thin free
// functions over the platform's sample player (sound/sound.h) and MIDI player
// (music/music.h). Volumes, mute switches and the shuffle switch are user
// settings kept in the user environment. Main thread only.

#include "keltypes.h"

// The sample number meaning "no sound".
const uint16 NO_SOUND = 0xFFFF;

// At most this many music tracks are read from "music.tab".
const int MAX_MIDI = 128;

// --- sound effects ----------------------------------------------------------

void sound_set_global_volume(int volume);
int sound_get_global_volume();

void sound_set_mute(bool mute);
// True when sound effects are muted, or when no system sounds were loaded
// (the last of the 16 system sound numbers is NO_SOUND).
bool sound_get_mute();

// Plays sample `id` at `volume` (0 ... 255) scaled by the global volume;
// nothing for NO_SOUND or while sound effects are muted.
void sound_play(uint16 id, uint8 volume);

// The sound registry tells through this reader which sample number its last
// system sound has (NO_SOUND when it was not loaded). Without a reader no
// system sounds exist. Null removes the reader.
typedef uint16 (*last_system_sound_fn)();
void sound_set_last_system_sound_reader(last_system_sound_fn reader);

// --- music ------------------------------------------------------------------

// Reads base_dir + "music/music.tab", pairs of lines of a MIDI file name
// relative to base_dir and the track's title, and loads the tracks. True
// when at least one track is loaded; the current track is then 0.
bool midi_init(const char *base_dir);

// Starts track `no` unless the music is muted or no track is loaded; the
// current track number stays.
void midi_play(int no);
void midi_stop();

// Unmuting starts the current track again.
void midi_set_mute(bool mute);
// Muted, or no track loaded.
bool midi_get_mute();

void sound_set_midi_volume(int volume);
int sound_get_midi_volume();

void sound_set_shuffle_midi(bool shuffle);
bool sound_get_shuffle_midi();

// The title of track `index`, or "Invalid MIDI index!".
const char *sound_get_midi_title(int index);
int get_current_midi();

// Ask for the next or the previous track; check_midi() changes to it.
void midi_next_track();
void midi_last_track();

// Called regularly by the main loop: starts the next track when one was
// asked for or the current one has ended (in order, or at random with
// shuffle on).
void check_midi();

// Stops the music and frees the tracks; afterwards no track is loaded.
void close_midi();

#endif
