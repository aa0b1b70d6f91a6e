#include "sound/audio_device.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "kelsys.h"
#include "sound/sound.h"
#include "support/audio_files.h"
#include "support/tempdir.h"

namespace {

bool on_silent_driver()
{
	const char *driver = SDL_GetCurrentAudioDriver();
	return driver && strcmp(driver, "dummy") == 0;
}


// Whether the channels finish within a few seconds, which they only do while
// the output mixes.
bool channels_finish()
{
	for(int i = 0; i < 1000 && Mix_Playing(-1) > 0; i++) {
		SDL_Delay(5);
	}
	return Mix_Playing(-1) == 0;
}


class AudioRestTest : public ::testing::Test
{
protected:
	temp_dir_t tmp;

	void SetUp() override
	{
		use_silent_audio_driver();
		ASSERT_TRUE(dr_init_sound());
		if(!on_silent_driver()) {
			GTEST_SKIP() << "the output only rests on the silent driver";
		}
		// Whatever an earlier test left: awake, and idle from now on.
		audio_device_wake();
	}

	int sample(const char *name, int frames)
	{
		EXPECT_TRUE(tmp.write(name, make_wav(frames, 8000)));
		return dr_load_sample(tmp.file(name).c_str());
	}
};


TEST_F(AudioRestTest, AnIdleOutputRestsAndASampleWakesItToPlay)
{
	const int click = sample("click.wav", 441);
	ASSERT_GE(click, 0);
	// Its silent first play ends first.
	ASSERT_TRUE(channels_finish());
	const uint32_t t = 50000;
	audio_device_rest_when_idle(t);
	audio_device_rest_when_idle(t + AUDIO_REST_AFTER - 1);
	EXPECT_FALSE(audio_device_is_resting());
	audio_device_rest_when_idle(t + AUDIO_REST_AFTER);
	ASSERT_TRUE(audio_device_is_resting());

	dr_play_sample(click, 255);
	EXPECT_FALSE(audio_device_is_resting());
	EXPECT_TRUE(channels_finish());

	// Rests again only after a whole idle time of its own.
	audio_device_rest_when_idle(t + 5 * AUDIO_REST_AFTER);
	EXPECT_FALSE(audio_device_is_resting());
	audio_device_rest_when_idle(t + 6 * AUDIO_REST_AFTER);
	EXPECT_TRUE(audio_device_is_resting());
	audio_device_wake();
}


TEST_F(AudioRestTest, AnOutputThatPlaysDoesNotRest)
{
	const int tone = sample("tone.wav", 44100 * 3);
	ASSERT_GE(tone, 0);
	dr_play_sample(tone, 0);
	ASSERT_GT(Mix_Playing(-1), 0);
	const uint32_t t = 90000;
	audio_device_rest_when_idle(t);
	audio_device_rest_when_idle(t + 2 * AUDIO_REST_AFTER);
	EXPECT_FALSE(audio_device_is_resting());
	// The time it played does not count as idle.
	Mix_HaltChannel(-1);
	audio_device_rest_when_idle(t + 3 * AUDIO_REST_AFTER);
	EXPECT_FALSE(audio_device_is_resting());
}


// Lets the output rest in a process of its own and then ends it, by closing
// the output or by exit alone; exits with 0 when neither waits forever for
// the mixing thread.
void rest_then_end(bool close_first, const char *driver)
{
	alarm(20);
	temp_dir_t out_dir;
	setenv("SDL_AUDIODRIVER", driver, 1);
	setenv("SDL_DISKAUDIOFILE", out_dir.file("out.raw").c_str(), 1);
	// As the system layer does at its start.
	if(SDL_Init(0) != 0) {
		exit(2);
	}
	atexit(SDL_Quit);
	if(!audio_device_acquire()) {
		exit(3);
	}
	audio_device_rest_when_idle(1000);
	audio_device_rest_when_idle(1000 + AUDIO_REST_AFTER);
	const bool rests = strcmp(driver, "dummy") == 0;
	if(audio_device_is_resting() != rests) {
		fprintf(stderr, "resting %d on '%s'\n", (int)audio_device_is_resting(), driver);
		exit(4);
	}
	if(close_first) {
		audio_device_release();
	}
	exit(0);
}


TEST(AudioRestEndTest, ARestingOutputClosesAndTheProgramEnds)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	struct {
		bool close_first;
		const char *driver;
	} cases[] = {
		{ true, "dummy" },
		{ false, "dummy" },
		// Heard through: never rests.
		{ false, "disk" },
	};
	for(const auto &c : cases) {
		EXPECT_EXIT(rest_then_end(c.close_first, c.driver), testing::ExitedWithCode(0), "")
			<< c.driver << " " << c.close_first;
	}
}


std::atomic<int> buffers_mixed{0};
bool end_keeps_audio = false;

// Runs after SDL's end: exits with 5 when it kept or ended the audio against
// `end_keeps_audio`, with 6 when it left any other part of SDL started.
void check_sdl_end()
{
	if((SDL_WasInit(SDL_INIT_AUDIO) != 0) != end_keeps_audio) {
		_exit(5);
	}
	if((SDL_WasInit(SDL_INIT_EVERYTHING) & ~(Uint32)SDL_INIT_AUDIO) != 0) {
		_exit(6);
	}
}


// The program's end in a process of its own: the output, resting or playing a
// long sample, is left to the process's end, then the music's part is given
// back, then the sample player's, and the process exits through SDL's end as
// the system layer has it.
// Exits with 0 when nothing waits forever and, on the silent driver, the
// mixing thread mixes nothing after the leave and SDL's end keeps the audio.
void leave_then_end(bool rest_first, const char *driver)
{
	alarm(20);
	temp_dir_t out_dir;
	setenv("SDL_AUDIODRIVER", driver, 1);
	setenv("SDL_DISKAUDIOFILE", out_dir.file("out.raw").c_str(), 1);
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	// Runs last, after SDL's end.
	atexit(check_sdl_end);
	// Video started twice, as the scale's reading and the display's start do.
	if(SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		exit(2);
	}
	atexit(dr_quit_sdl);
	// The sample player's part and the music's.
	if(!audio_device_acquire() || !audio_device_acquire()) {
		exit(3);
	}
	Mix_SetPostMix([](void *, Uint8 *, int) { buffers_mixed++; }, nullptr);
	const bool silent = strcmp(driver, "dummy") == 0;
	if(rest_first) {
		audio_device_rest_when_idle(1000);
		audio_device_rest_when_idle(1000 + AUDIO_REST_AFTER);
		if(!audio_device_is_resting()) {
			exit(4);
		}
	}
	else {
		const std::string wav = make_wav(44100 * 10, 8000);
		Mix_Chunk *tone = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), (int)wav.size()), 1);
		if(!tone || Mix_PlayChannel(-1, tone, 0) < 0) {
			exit(4);
		}
	}
	audio_device_leave_to_process_end();
	if(audio_device_left_to_process_end() != silent) {
		exit(7);
	}
	end_keeps_audio = silent;
	if(silent) {
		if(Mix_Playing(-1) != 0) {
			exit(8);
		}
		// A sample's start wakes the output; a left one stays held.
		audio_device_wake();
		const int mixed = buffers_mixed;
		SDL_Delay(100);
		if(buffers_mixed != mixed) {
			exit(9);
		}
	}
	// Both parts given back: nothing closes it, and nothing opens it again.
	audio_device_release();
	audio_device_release();
	if(silent && audio_device_acquire()) {
		exit(10);
	}
	exit(0);
}


TEST(AudioRestEndTest, AnOutputLeftToTheProcessEndIsHeldAndKeptOpenWhereNobodyHearsIt)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	struct {
		bool rest_first;
		const char *driver;
	} cases[] = {
		{ false, "dummy" },
		{ true, "dummy" },
		// Heard through: closed at the end as before.
		{ false, "disk" },
	};
	for(const auto &c : cases) {
		EXPECT_EXIT(leave_then_end(c.rest_first, c.driver), testing::ExitedWithCode(0), "")
			<< c.driver << " " << c.rest_first;
	}
}

}
