// The sample player over SDL2 mixer: loading WAV files and playing them.

#include "sound.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <SDL_mixer.h>

#include "audio_device.h"

namespace {

std::vector<Mix_Chunk *> samples;
bool holds_device = false;


void free_samples()
{
	if(!samples.empty()) {
		Mix_HaltChannel(-1);
		for(Mix_Chunk *chunk : samples) {
			Mix_FreeChunk(chunk);
		}
		samples.clear();
	}
}


// Only RIFF WAVE files are handed to the decoder: the mixer would also take
// other formats, and samples are outside input.
bool is_wav_file(const char *path)
{
	unsigned char head[12];
	FILE *file = fopen(path, "rb");
	if(!file) {
		return false;
	}
	const size_t n = fread(head, 1, sizeof(head), file);
	fclose(file);
	return n == 12 && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "WAVE", 4) == 0;
}


// A channel that is free, else the one playing longest. Only this thread
// starts channels, so a free channel stays free until we use it.
int pick_channel()
{
	const int channels = Mix_AllocateChannels(-1);
	for(int ch = 0; ch < channels; ch++) {
		if(!Mix_Playing(ch)) {
			return ch;
		}
	}
	const int oldest = Mix_GroupOldest(-1);
	if(oldest >= 0) {
		Mix_HaltChannel(oldest);
	}
	return oldest;
}

}


bool dr_init_sound()
{
	puts("Sound system Initialise");
	free_samples();
	if(!holds_device) {
		holds_device = audio_device_acquire();
	}
	puts("Wave File database");
	if(!holds_device) {
		return false;
	}
	puts("Sound system Initialisation complete");
	return true;
}


int dr_load_sample(const char *path)
{
	Mix_Chunk *chunk = (holds_device && path && is_wav_file(path)) ? Mix_LoadWAV(path) : nullptr;
	if(!chunk) {
		printf("** Warning, unable to open wav file %s\n", path ? path : "");
		return -1;
	}
	const int id = (int)samples.size();
	samples.push_back(chunk);
	printf("Load WAV (%d): %s\n", id, path);
	// Played once where nobody hears it, as every new sample is: a sample
	// whose first play starts its player late then plays at once when it
	// is first heard. The mixer decodes the whole file on loading, so here
	// it only holds a channel silently for the sample's length; the first
	// sound to want that channel takes it over.
	dr_play_sample(id, 0);
	return id;
}


void dr_play_sample(int id, int volume)
{
	if(!holds_device || id < 0 || id >= (int)samples.size()) {
		return;
	}
	if(volume < 0) {
		volume = 0;
	}
	else if(volume > 255) {
		volume = 255;
	}
	const int ch = pick_channel();
	if(ch < 0) {
		return;
	}
	// The volume belongs to the channel, not to the shared chunk, and is set
	// before the start so that no sound begins at the previous level.
	Mix_Volume(ch, volume * MIX_MAX_VOLUME / 255);
	audio_device_wake();
	Mix_PlayChannel(ch, samples[id], 0);
}
