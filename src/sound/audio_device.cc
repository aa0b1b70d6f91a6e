// The shared audio output, opened by its first user and closed by its last.

#include "audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "../utils/log.h"

namespace {

int references = 0;

// Enough channels that the sounds of a busy map rarely cut each other off.
const int MIXER_CHANNELS = 32;

}


bool audio_device_acquire()
{
	if(references > 0) {
		references++;
		return true;
	}
	if(SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
		dbg->warning("audio_device_acquire()", "no audio: %s", SDL_GetError());
		return false;
	}
	if(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
		dbg->warning("audio_device_acquire()", "cannot open the audio device: %s", Mix_GetError());
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		return false;
	}
	Mix_AllocateChannels(MIXER_CHANNELS);
	const char *driver = SDL_GetCurrentAudioDriver();
	dbg->message("audio_device_acquire()", "audio through '%s'", driver ? driver : "?");
	references = 1;
	return true;
}


void audio_device_release()
{
	if(references <= 0) {
		return;
	}
	if(--references == 0) {
		Mix_HaltChannel(-1);
		Mix_HaltMusic();
		Mix_CloseAudio();
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
	}
}


bool audio_device_is_open()
{
	return references > 0;
}
