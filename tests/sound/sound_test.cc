/*
 * Tests the numbered sample list and its playback through SDL_mixer, looking at the result from
 * two sides. Most cases run on the silent driver and read the state of the mixer channels: which
 * play, at what volume and with which chunk. The last one writes the output to a file in a child
 * process and measures the peak there. Loading a sample already starts a silent play of it, so
 * cases that count channels halt them first or allow for that play.
 */
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/audio_files.h"
#include "support/tempdir.h"

namespace {

// The sample list outlives a single test, so `SetUp` initialises the sound again to empty it; that
// is why tests can expect their first load to return 0.
class SamplePlayerTest : public ::testing::Test
{
protected:
	temp_dir_t tmp;

	void SetUp() override
	{
		use_silent_audio_driver();
		ASSERT_TRUE(dr_init_sound());
	}

	// Returns the path of the written file. Uses EXPECT because gtest's fatal ASSERT macros work
	// only in functions returning void.
	std::string wav(const std::string &name, int frames, int amplitude = 8000)
	{
		EXPECT_TRUE(tmp.write(name, make_wav(frames, amplitude)));
		return tmp.file(name);
	}
};


TEST_F(SamplePlayerTest, LoadNumbersGoodFilesInOrderAndRefusesBadOnes)
{
	// Refused files use up no number: `second.wav` gets 1 although six bad files come between it
	// and `first.wav`.
	std::string good = make_wav(100, 1000);
	std::string bad_format = good;
	// The explicit length keeps the zero byte, at which a plain C string would end.
	bad_format.replace(20, 2, std::string("\x55\x00", 2)); // unknown sample encoding
	std::string huge_fmt = good;
	huge_fmt.replace(16, 4, std::string("\xF0\xFF\xFF\x7F", 4)); // fmt chunk far beyond the file

	struct {
		const char *name;
		std::string content;
		int expected; // -1: refused
	} cases[] = {
		{ "first.wav", good, 0 },
		{ "text.wav", "this is no sound\n", -1 },
		{ "empty.wav", "", -1 },
		{ "header_only.wav", good.substr(0, 12), -1 },
		{ "cut_fmt.wav", good.substr(0, 30), -1 },
		{ "bad_format.wav", bad_format, -1 },
		{ "huge_fmt.wav", huge_fmt, -1 },
		{ "second.wav", good, 1 },
	};
	for(const auto &c : cases) {
		ASSERT_TRUE(tmp.write(c.name, c.content));
		const std::string path = tmp.file(c.name);
		testing::internal::CaptureStdout();
		const int id = dr_load_sample(path.c_str());
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(id, c.expected) << c.name;
		const std::string expected_out = c.expected >= 0
			? "Load WAV (" + std::to_string(c.expected) + "): " + path + "\n"
			: "** Warning, unable to open wav file " + path + "\n";
		EXPECT_EQ(out, expected_out) << c.name;
	}
	EXPECT_EQ(dr_load_sample(tmp.file("missing.wav").c_str()), -1);
}


TEST_F(SamplePlayerTest, VolumeIsSetOnTheChannelBeforeItPlays)
{
	// Long enough to be still playing when looked at.
	const int id = dr_load_sample(wav("long.wav", 44100 * 20).c_str());
	ASSERT_EQ(id, 0);
	struct {
		int volume;
		// Volumes are clamped to 0..255, then scaled to 0..128 rounding down: 127 * 128 / 255
		// gives 63, and 1 gives 0.
		int mixer_volume;
	} cases[] = {
		{ 255, MIX_MAX_VOLUME },
		{ 127, 63 },
		{ 1, 0 },
		{ 0, 0 },
		{ 1000, MIX_MAX_VOLUME },
		{ -20, 0 },
	};
	for(const auto &c : cases) {
		// Ends the silent first play or the previous case's play, so that exactly one channel
		// plays below.
		Mix_HaltChannel(-1);
		dr_play_sample(id, c.volume);
		ASSERT_EQ(Mix_Playing(-1), 1) << c.volume;
		int ch = -1;
		for(int i = 0; i < Mix_AllocateChannels(-1); i++) {
			if(Mix_Playing(i)) {
				ch = i;
			}
		}
		EXPECT_EQ(Mix_Volume(ch, -1), c.mixer_volume) << c.volume;
		// The shared sample keeps its own volume for the next player.
		EXPECT_EQ(Mix_VolumeChunk(Mix_GetChunk(ch), -1), MIX_MAX_VOLUME) << c.volume;
	}
	Mix_HaltChannel(-1);
}


TEST_F(SamplePlayerTest, OverlapsItselfAndTakesOverTheOldestChannelWhenAllPlay)
{
	const int id = dr_load_sample(wav("long.wav", 44100 * 20).c_str());
	ASSERT_EQ(id, 0);
	const int channels = Mix_AllocateChannels(-1);
	// The silent first play still holds a channel, so the last of these plays already has to take
	// one over.
	for(int i = 0; i < channels; i++) {
		dr_play_sample(id, 200);
	}
	EXPECT_EQ(Mix_Playing(-1), channels);
	// Must be read before the next play, which makes the channel it takes the newest.
	const int oldest = Mix_GroupOldest(-1);
	ASSERT_GE(oldest, 0);
	dr_play_sample(id, 10);
	EXPECT_EQ(Mix_Playing(-1), channels);
	// 10 scales to 5 while the earlier plays at 200 scale to 100, so the volume shows which
	// channel was taken.
	EXPECT_EQ(Mix_Volume(oldest, -1), 10 * MIX_MAX_VOLUME / 255);
	Mix_HaltChannel(-1);
}


// Each new sample plays once at volume 0 as it is loaded, on a channel of
// its own; a file refused plays nothing.
TEST_F(SamplePlayerTest, ALoadedSampleIsPlayedOnceSilently)
{
	// Long enough to be still playing when looked at.
	const std::string path = wav("long.wav", 44100 * 20);
	ASSERT_TRUE(tmp.write("text.wav", "this is no sound\n"));
	// The same path loaded twice makes two samples with their own numbers and chunks.
	for(int id = 0; id < 2; id++) {
		ASSERT_EQ(dr_load_sample(path.c_str()), id);
		EXPECT_EQ(Mix_Playing(-1), id + 1);
	}
	EXPECT_EQ(dr_load_sample(tmp.file("text.wav").c_str()), -1);
	EXPECT_EQ(Mix_Playing(-1), 2);
	Mix_Chunk *seen[2] = { nullptr, nullptr };
	int n = 0;
	for(int ch = 0; ch < Mix_AllocateChannels(-1); ch++) {
		if(Mix_Playing(ch)) {
			EXPECT_EQ(Mix_Volume(ch, -1), 0) << ch;
			ASSERT_LT(n, 2);
			seen[n++] = Mix_GetChunk(ch);
		}
	}
	// One play of each sample.
	EXPECT_NE(seen[0], seen[1]);
	Mix_HaltChannel(-1);
}


TEST_F(SamplePlayerTest, UnknownNumbersPlayNothing)
{
	ASSERT_EQ(dr_load_sample(wav("a.wav", 44100 * 20).c_str()), 0);
	// Its silent first play.
	Mix_HaltChannel(-1);
	// Only 0 is loaded, so 1 is the first number past the end.
	for(int id : { -1, 1, 0xFFFF }) {
		dr_play_sample(id, 255);
		EXPECT_EQ(Mix_Playing(-1), 0) << id;
	}
}


TEST_F(SamplePlayerTest, InitialisingAgainEmptiesTheList)
{
	const std::string path = wav("a.wav", 1000);
	ASSERT_EQ(dr_load_sample(path.c_str()), 0);
	ASSERT_EQ(dr_load_sample(path.c_str()), 1);
	ASSERT_TRUE(dr_init_sound());
	dr_play_sample(1, 255);
	EXPECT_EQ(Mix_Playing(-1), 0);
	EXPECT_EQ(dr_load_sample(path.c_str()), 0);
}


// The peak of the samples the audio output received, in a process of its
// own that writes the output to a file. Exits with 0 when the peak lies
// within 1 % of `expected` (or is 0 when that is 0).
void play_to_disk_and_check_peak(int volume, int amplitude, int expected)
{
	temp_dir_t out_dir;
	const std::string out = out_dir.file("out.raw");
	// Set before the sound starts, as SDL picks its driver when audio is initialised.
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
	if(!dr_init_sound() || !out_dir.write("tone.wav", make_wav(4410, amplitude))) {
		fprintf(stderr, "no disk output\n");
		exit(2);
	}
	int freq = 0, channels = 0;
	Uint16 format = 0;
	Mix_QuerySpec(&freq, &format, &channels);
	// The peak is read as signed 16-bit samples, which any other format would garble.
	if(format != AUDIO_S16SYS) {
		fprintf(stderr, "output format %x\n", format);
		exit(3);
	}
	const int id = dr_load_sample(out_dir.file("tone.wav").c_str());
	dr_play_sample(id, volume);
	// Gives up after about ten seconds.
	for(int i = 0; i < 2000 && Mix_Playing(-1); i++) {
		SDL_Delay(5);
	}
	// Closing the output writes all that was mixed.
	Mix_CloseAudio();
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
	const std::string raw = temp_dir_t::read(out);
	int peak = 0;
	for(size_t i = 0; i + 1 < raw.size(); i += 2) {
		int16_t s;
		memcpy(&s, raw.data() + i, 2);
		peak = std::max(peak, std::abs((int)s));
	}
	// In whole numbers: an expected 7875 allows a difference of up to 78.
	const bool ok = expected == 0 ? peak == 0 : std::abs(peak - expected) * 100 <= expected;
	fprintf(stderr, "peak %d, expected %d, %zu bytes\n", peak, expected, raw.size());
	exit(ok ? 0 : 1);
}


TEST(SamplePlayerOutputTest, OutputIsScaledByTheVolume)
{
	// This style runs the test binary anew for the child, so it inherits no open audio or mixing
	// thread.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const int amplitude = 16000;
	struct {
		int volume;
		int expected_peak;
	} cases[] = {
		{ 255, amplitude },
		{ 127, amplitude * 63 / MIX_MAX_VOLUME },
		{ 0, 0 },
	};
	for(const auto &c : cases) {
		EXPECT_EXIT(play_to_disk_and_check_peak(c.volume, amplitude, c.expected_peak),
		            testing::ExitedWithCode(0), "") << c.volume;
	}
}

}
