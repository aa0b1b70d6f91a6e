// The MIDI player over SDL2 mixer: loading MIDI files, choosing a SoundFont
// and playing one track at a time.

#include "music.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include <SDL_mixer.h>

#include "../sound/audio_device.h"
#include "../utils/log.h"

// A loaded track is the checked content of its file. The synthesizer that
// renders it is made only when the track starts: each one holds a whole
// SoundFont (several megabytes), far too much to keep one per track.

namespace {

typedef std::vector<unsigned char> midi_data_t;

std::vector<midi_data_t> tracks;
bool holds_device = false;
// The index of the track started last; -1 when none.
int now_playing = -1;
// The synthesizer of the track started last.
Mix_Music *playing_music = nullptr;
// The mixer's music volume (0 ... MIX_MAX_VOLUME), given to every start.
int music_volume = MIX_MAX_VOLUME;

// Whether the synthesizer works (a SoundFont is there and loads); tried once
// when the first track is loaded after dr_init_midi().
enum { SYNTH_UNTRIED, SYNTH_WORKS, SYNTH_FAILS } synth_state = SYNTH_UNTRIED;

// Larger files are no music of ours.
const long MAX_MIDI_FILE_SIZE = 4 * 1024 * 1024;

// General MIDI SoundFonts in the order they are tried when the user names
// none with SDL_SOUNDFONTS.
const char *const soundfont_candidates[] = {
	"/usr/share/sounds/sf2/TimGM6mb.sf2",
	"/usr/share/sounds/sf2/default-GM.sf2",
	"/usr/share/sounds/sf2/FluidR3_GM.sf2",
};


bool is_file(const char *path)
{
	struct stat info;
	return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}


// The synthesizer reads its instruments from the SoundFonts named here: the
// list the user gives in SDL_SOUNDFONTS (paths separated by ":"), else the
// first candidate installed. Set explicitly either way, since the mixer
// would otherwise prefer a default of its own to the user's list.
void choose_soundfont()
{
	const char *user = getenv("SDL_SOUNDFONTS");
	if(user && *user) {
		Mix_SetSoundFonts(user);
		dbg->message("dr_init_midi()", "SoundFonts from SDL_SOUNDFONTS: %s", user);
		return;
	}
	for(const char *path : soundfont_candidates) {
		if(is_file(path)) {
			Mix_SetSoundFonts(path);
			dbg->message("dr_init_midi()", "SoundFont %s", path);
			return;
		}
	}
	Mix_SetSoundFonts(nullptr);
	dbg->warning("dr_init_midi()", "no General MIDI SoundFont found");
}


uint32_t get_be32(const unsigned char *p)
{
	return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}


// A standard MIDI file: a header chunk "MThd" of format 0, 1 or 2 with a
// time division, followed by chunks that all lie within the file, at least
// one of them a track "MTrk". The events are left to the synthesizer.
bool is_midi_file(const midi_data_t &data)
{
	const size_t size = data.size();
	if(size < 14 || memcmp(data.data(), "MThd", 4) != 0) {
		return false;
	}
	const uint32_t header_length = get_be32(&data[4]);
	if(header_length < 6 || header_length > size - 8) {
		return false;
	}
	const unsigned format = (data[8] << 8) | data[9];
	const unsigned division = (data[12] << 8) | data[13];
	if(format > 2 || division == 0) {
		return false;
	}
	size_t pos = 8 + header_length;
	int track_chunks = 0;
	while(pos < size) {
		if(size - pos < 8) {
			return false;
		}
		const uint32_t length = get_be32(&data[pos + 4]);
		if(length > size - pos - 8) {
			return false;
		}
		if(memcmp(&data[pos], "MTrk", 4) == 0) {
			track_chunks++;
		}
		pos += 8 + (size_t)length;
	}
	return track_chunks > 0;
}


bool read_file(const char *path, midi_data_t &data)
{
	FILE *file = fopen(path, "rb");
	if(!file) {
		return false;
	}
	bool ok = fseek(file, 0, SEEK_END) == 0;
	const long size = ok ? ftell(file) : -1;
	ok = size >= 0 && size <= MAX_MIDI_FILE_SIZE && fseek(file, 0, SEEK_SET) == 0;
	if(ok) {
		data.resize((size_t)size);
		ok = fread(data.data(), 1, data.size(), file) == data.size();
	}
	fclose(file);
	return ok;
}


// A synthesizer for the track; null when it cannot be made.
Mix_Music *make_music(const midi_data_t &data)
{
	SDL_RWops *source = SDL_RWFromConstMem(data.data(), (int)data.size());
	return source ? Mix_LoadMUSType_RW(source, MUS_MID, SDL_TRUE) : nullptr;
}


void release_playing_music()
{
	if(playing_music) {
		Mix_HaltMusic();
		Mix_FreeMusic(playing_music);
		playing_music = nullptr;
	}
}


bool synth_works()
{
	if(synth_state == SYNTH_UNTRIED) {
		// A file of one empty track.
		static const unsigned char empty_song[] = {
			'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
			'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00
		};
		Mix_Music *music = make_music(midi_data_t(empty_song, empty_song + sizeof(empty_song)));
		if(music) {
			Mix_FreeMusic(music);
			synth_state = SYNTH_WORKS;
		}
		else {
			dbg->warning("dr_load_midi()", "MIDI cannot be played: %s", Mix_GetError());
			synth_state = SYNTH_FAILS;
		}
	}
	return synth_state == SYNTH_WORKS;
}

}


bool dr_init_midi()
{
	release_playing_music();
	now_playing = -1;
	tracks.clear();
	synth_state = SYNTH_UNTRIED;
	if(!holds_device) {
		holds_device = audio_device_acquire();
	}
	if(holds_device) {
		choose_soundfont();
	}
	return holds_device;
}


int dr_load_midi(const char *path)
{
	if(!holds_device || !path || (int)tracks.size() >= MAX_MIDI_TRACKS) {
		return -1;
	}
	midi_data_t data;
	if(!read_file(path, data)) {
		dbg->warning("dr_load_midi()", "cannot read '%s'", path);
		return -1;
	}
	if(!is_midi_file(data)) {
		dbg->warning("dr_load_midi()", "'%s' is no MIDI file", path);
		return -1;
	}
	if(!synth_works()) {
		return -1;
	}
	tracks.push_back(std::move(data));
	return (int)tracks.size() - 1;
}


void dr_play_midi(int i)
{
	if(i < 0 || i >= (int)tracks.size()) {
		return;
	}
	release_playing_music();
	now_playing = i;
	playing_music = make_music(tracks[i]);
	if(!playing_music) {
		dbg->warning("dr_play_midi()", "cannot play track %d: %s", i, Mix_GetError());
		return;
	}
	Mix_VolumeMusic(music_volume);
	audio_device_wake();
	// Played once, not looped: the front end moves on when it has ended.
	if(Mix_PlayMusic(playing_music, 0) != 0) {
		dbg->warning("dr_play_midi()", "cannot play track %d: %s", i, Mix_GetError());
	}
}


void dr_stop_midi()
{
	if(now_playing >= 0) {
		Mix_HaltMusic();
	}
}


int dr_midi_pos()
{
	return (now_playing < 0 || !Mix_PlayingMusic()) ? -1 : 0;
}


void dr_set_midi_volume(int volume)
{
	if(volume < 0) {
		volume = 0;
	}
	else if(volume > 255) {
		volume = 255;
	}
	music_volume = volume * MIX_MAX_VOLUME / 255;
	if(holds_device) {
		Mix_VolumeMusic(music_volume);
	}
}


void dr_destroy_midi()
{
	release_playing_music();
	now_playing = -1;
	tracks.clear();
	synth_state = SYNTH_UNTRIED;
	if(holds_device) {
		audio_device_release();
		holds_device = false;
	}
}
