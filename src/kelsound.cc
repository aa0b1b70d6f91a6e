// Sound effects and music for the rest of the program: volumes, mute
// switches, playing samples and the MIDI tracks with their titles.

#include "kelsound.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dataobj/environment.h"
#include "kelsys.h"
#include "music/music.h"
#include "sound/audio_device.h"
#include "sound/sound.h"
#include "utils/kelrandom.h"
#include "utils/kelstring.h"
#include "utils/log.h"

namespace {

last_system_sound_fn last_system_sound = nullptr;

// The index of the last loaded track; -1 while none is loaded.
int max_midi = -1;
// The current track; -1 until the music list is read.
int current_midi = -1;
// A change of track was asked for.
bool new_midi = false;
std::string midi_title[MAX_MIDI];

// Each line of "music.tab" is read with at most 255 characters.
const int MUSIC_LINE_SIZE = 256;


// Drops trailing blanks, control characters and bytes of 128 and above.
void trim_line_end(char *text)
{
	size_t len = strlen(text);
	while(len > 0) {
		const unsigned char c = (unsigned char)text[len - 1];
		if(c > 32 && c < 128) {
			break;
		}
		len--;
	}
	text[len] = 0;
}

}


void sound_set_global_volume(int volume)
{
	env_t::global_volume = (sint16)volume;
}


int sound_get_global_volume()
{
	return env_t::global_volume;
}


void sound_set_mute(bool mute)
{
	env_t::mute_sound = mute;
}


bool sound_get_mute()
{
	const uint16 last = last_system_sound ? last_system_sound() : NO_SOUND;
	return env_t::mute_sound || last == NO_SOUND;
}


void sound_set_last_system_sound_reader(last_system_sound_fn reader)
{
	last_system_sound = reader;
}


void sound_play(uint16 id, uint8 volume)
{
	if(id != NO_SOUND && !env_t::mute_sound) {
		dr_play_sample(id, (env_t::global_volume * volume) >> 8);
	}
}


bool midi_init(const char *base_dir)
{
	const std::string base = base_dir ? base_dir : "";
	const std::string list_name = base + "music" + "/" + "music.tab";
	FILE *file = dr_fopen(list_name.c_str(), "rb");
	if(!file) {
		dbg->warning("midi_init()", "can't open file '%s' for reading.", list_name.c_str());
		return false;
	}

	char name[MUSIC_LINE_SIZE];
	char title[MUSIC_LINE_SIZE];
	while(!feof(file)) {
		// A pair whose reading reached the end of the file is dropped, so
		// the last title needs its line end.
		if(!read_line(name, sizeof(name), file) || !read_line(title, sizeof(title), file) || feof(file)) {
			break;
		}
		trim_line_end(name);
		if(strlen(name) < 3) {
			continue;
		}
		if(max_midi >= MAX_MIDI - 1) {
			// The title table holds MAX_MIDI tracks; more would overrun it.
			dbg->warning("midi_init()", "'%s' lists more than %d tracks; the rest is ignored.", list_name.c_str(), MAX_MIDI);
			break;
		}
		const std::string path = base + name;
		printf("  Reading MIDI file '%s' - %s", path.c_str(), title);
		const int index = dr_load_midi(path.c_str());
		if(index < 0) {
			continue;
		}
		if(index >= MAX_MIDI) {
			dbg->warning("midi_init()", "'%s' lists more than %d tracks; the rest is ignored.", list_name.c_str(), MAX_MIDI);
			break;
		}
		max_midi = index;
		trim_line_end(title);
		midi_title[index] = title;
	}
	fclose(file);

	if(max_midi >= 0) {
		current_midi = 0;
	}
	return max_midi >= 0;
}


void midi_play(int no)
{
	if(no > max_midi) {
		dbg->warning("midi_play()", "MIDI index %d too high (total loaded: %d)", no, max_midi + 1);
	}
	else if(!midi_get_mute()) {
		dr_play_midi(no);
	}
}


void midi_stop()
{
	if(!midi_get_mute()) {
		dr_stop_midi();
	}
}


void midi_set_mute(bool mute)
{
	if(!mute && max_midi >= 0) {
		if(env_t::mute_midi) {
			env_t::mute_midi = false;
			midi_play(current_midi);
		}
		dr_set_midi_volume(env_t::midi_volume);
	}
	else {
		if(!env_t::mute_midi) {
			dr_stop_midi();
		}
		env_t::mute_midi = true;
	}
}


bool midi_get_mute()
{
	return env_t::mute_midi || max_midi == -1;
}


void sound_set_midi_volume(int volume)
{
	env_t::midi_volume = (sint16)volume;
	if(!midi_get_mute()) {
		dr_set_midi_volume(volume);
	}
}


int sound_get_midi_volume()
{
	return env_t::midi_volume;
}


void sound_set_shuffle_midi(bool shuffle)
{
	env_t::shuffle_midi = shuffle;
}


bool sound_get_shuffle_midi()
{
	return env_t::shuffle_midi;
}


const char *sound_get_midi_title(int index)
{
	if(index < 0 || index > max_midi) {
		return "Invalid MIDI index!";
	}
	return midi_title[index].c_str();
}


int get_current_midi()
{
	return current_midi;
}


void midi_next_track()
{
	new_midi = true;
}


void midi_last_track()
{
	// check_midi() adds one again.
	current_midi = (current_midi == 0) ? max_midi - 1 : current_midi - 2;
	new_midi = true;
}


void check_midi()
{
	// Called often enough to let an output that plays nothing rest.
	audio_device_rest_when_idle(dr_time());
	if(!new_midi && (midi_get_mute() || dr_midi_pos() >= 0)) {
		return;
	}
	if(env_t::shuffle_midi && max_midi > 1) {
		// Another track than the current one, each equally likely.
		int next = (int)kel_async_rand((uint32)max_midi);
		if(next >= current_midi) {
			next++;
		}
		current_midi = next;
	}
	else {
		current_midi++;
		if(current_midi > max_midi) {
			current_midi = 0;
		}
	}
	if(!midi_get_mute()) {
		midi_play(current_midi);
		dbg->message("check_midi()", "Playing MIDI %d", current_midi);
	}
	new_midi = false;
}


void close_midi()
{
	if(max_midi >= 0) {
		dr_destroy_midi();
	}
	// The back end has freed the tracks.
	max_midi = -1;
	current_midi = -1;
	new_midi = false;
}
