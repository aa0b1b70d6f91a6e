#include "sound/audio_device.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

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

}
