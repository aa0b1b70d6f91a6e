// The shared audio output, opened by its first user and closed by its last.

#include "audio_device.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include "../kelsys.h"
#include "../utils/log.h"

namespace {

int references = 0;

// Enough channels that the sounds of a busy map rarely cut each other off.
const int MIXER_CHANNELS = 32;

// The mixer's device while it may rest; 0 when it never rests.
SDL_AudioDeviceID restable_device = 0;
// The device's lock is held by this thread, so its mixing thread waits.
bool resting = false;
// Since when nothing has played; only valid while idle_seen.
uint32_t idle_since = 0;
bool idle_seen = false;
// Held at the device's lock until the process ends; never closed.
bool left_to_process_end = false;


// The mixer opens its device itself and does not tell which it is: the one
// output device that plays. 0 when that is not exactly one.
SDL_AudioDeviceID find_mixer_device()
{
	SDL_AudioDeviceID found = 0;
	for(SDL_AudioDeviceID id = 1; id <= 64; id++) {
		if(SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) {
			if(found != 0) {
				return 0;
			}
			found = id;
		}
	}
	return found;
}


// The silent driver's thread sleeps a buffer's time and mixes again, some 43
// times a second; holding the device's lock makes it wait until the lock is
// given back. It must be given back before the device closes: closing waits
// for that thread.
void wake_at_exit()
{
	audio_device_wake();
}

}


bool audio_device_acquire()
{
	if(references > 0) {
		references++;
		return true;
	}
	if(left_to_process_end) {
		// Its mixing thread is held until the process ends.
		return false;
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
	restable_device = (driver && strcmp(driver, "dummy") == 0) ? find_mixer_device() : 0;
	resting = false;
	idle_seen = false;
	references = 1;
	return true;
}


void audio_device_release()
{
	if(references <= 0) {
		return;
	}
	if(--references == 0) {
		if(left_to_process_end) {
			// Closing would wait for the mixing thread, which waits for
			// the lock this thread holds.
			return;
		}
		audio_device_wake();
		restable_device = 0;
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


void audio_device_rest_when_idle(uint32_t now)
{
	if(references <= 0 || restable_device == 0 || resting || left_to_process_end) {
		return;
	}
	if(Mix_Playing(-1) > 0 || Mix_PlayingMusic()) {
		idle_seen = false;
		return;
	}
	if(!idle_seen) {
		idle_seen = true;
		idle_since = now;
		return;
	}
	if(now - idle_since < AUDIO_REST_AFTER) {
		return;
	}
	static bool exit_hook = false;
	if(!exit_hook) {
		// Registered after the system layer's own end of SDL, so it runs
		// before it.
		atexit(wake_at_exit);
		exit_hook = true;
	}
	SDL_LockAudioDevice(restable_device);
	resting = true;
}


void audio_device_wake()
{
	idle_seen = false;
	if(resting) {
		resting = false;
		SDL_UnlockAudioDevice(restable_device);
	}
}


bool audio_device_is_resting()
{
	return resting;
}


void audio_device_leave_to_process_end()
{
	if(references <= 0 || restable_device == 0 || left_to_process_end) {
		return;
	}
	Mix_HaltChannel(-1);
	Mix_HaltMusic();
	if(resting) {
		// The lock is held already; no wake may give it back now.
		resting = false;
	}
	else {
		SDL_LockAudioDevice(restable_device);
	}
	left_to_process_end = true;
	dr_keep_audio_at_exit();
}


bool audio_device_left_to_process_end()
{
	return left_to_process_end;
}
