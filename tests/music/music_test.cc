/*
 * Checks loading, playing, volume and shutdown of MIDI tracks through the dr_ functions, with
 * SDL_mixer asked directly where its state matters. The player is state shared by the whole
 * process, so the fixture initialises it before each test and destroys it afterwards, and track
 * indices begin at 0 again. A load returns the index that dr_play_midi takes; the end of a track
 * shows only by polling dr_midi_pos, which is 0 during play and negative otherwise.
 */
#include "music/music.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include <unistd.h>

#include "support/audio_files.h"
#include "support/tempdir.h"

namespace {

class MidiPlayerTest : public ::testing::Test
{
protected:
	temp_dir_t tmp;

	void SetUp() override
	{
		use_silent_audio_driver();
		// A fatal failure here skips the test body, but TearDown still runs.
		ASSERT_TRUE(dr_init_midi());
	}

	void TearDown() override
	{
		dr_destroy_midi();
	}

	std::string midi(const std::string &name, int ticks)
	{
		EXPECT_TRUE(tmp.write(name, make_midi(ticks)));
		return tmp.file(name);
	}

	// Polls until the track started last has ended; false when it plays on
	// far beyond its length.
	static bool wait_for_end()
	{
		// At most 3000 waits of 10 ms, about 30 seconds; a track still at 0 after that gives
		// false.
		for(int i = 0; i < 3000 && dr_midi_pos() == 0; i++) {
			SDL_Delay(10);
		}
		return dr_midi_pos() < 0;
	}
};


TEST_F(MidiPlayerTest, LoadTakesMidiFilesAndRefusesOthers)
{
	// Offsets follow the standard MIDI layout: the header length in bytes 4 to 7, the format in 8
	// and 9, the division in 12 and 13, then the first track chunk at 14 with its length in 18 to
	// 21. Numbers are big-endian, so 7, 9 and 21 are low bytes.
	const std::string good = make_midi(96);
	std::string format3 = good;
	format3[9] = 3;
	std::string no_division = good;
	no_division[12] = no_division[13] = 0;
	std::string long_header = good;
	long_header[7] = 0x7F; // header chunk reaching past the end
	std::string long_track = good;
	long_track[21] = 0x7F; // track chunk reaching past the end
	std::string no_track = good.substr(0, 14) + "XTRA" + std::string("\0\0\0\0", 4);

	// Binary pieces carry an explicit length, since a plain literal would end at its first zero
	// byte. The chunk length in huge.mid, 0x00400000, matches the 4194304 bytes that follow, so
	// its size is what gets it refused.
	struct {
		const char *name;
		std::string content;
		bool loads;
	} cases[] = {
		{ "first.mid", good, true },
		{ "text.mid", "no music here\n", false },
		{ "empty.mid", "", false },
		{ "sample.mid", make_wav(100, 100), false },
		{ "tag_only.mid", "MThd", false },
		{ "header_only.mid", good.substr(0, 14), false },
		{ "format3.mid", format3, false },
		{ "no_division.mid", no_division, false },
		{ "long_header.mid", long_header, false },
		{ "long_track.mid", long_track, false },
		{ "cut_track.mid", good.substr(0, good.size() - 2), false },
		{ "cut_chunk_head.mid", good + "MTr", false },
		{ "no_track.mid", no_track, false },
		{ "huge.mid", good + "XTRA" + std::string("\x00\x40\x00\x00", 4) + std::string(0x400000, '\0'), false },
		{ "with_extra_chunk.mid", good + "XTRA" + std::string("\0\0\0\2ab", 6), true },
	};
	// Counts successful loads only: a refused file must not use up an index, so
	// with_extra_chunk.mid gets 1 despite the refusals before it.
	int next = 0;
	for(const auto &c : cases) {
		ASSERT_TRUE(tmp.write(c.name, c.content));
		const int index = dr_load_midi(tmp.file(c.name).c_str());
		if(c.loads) {
			EXPECT_EQ(index, next++) << c.name;
		}
		else {
			EXPECT_LT(index, 0) << c.name;
		}
	}
	EXPECT_LT(dr_load_midi(tmp.file("missing.mid").c_str()), 0);
	EXPECT_LT(dr_load_midi(nullptr), 0);
}


TEST_F(MidiPlayerTest, TrackPlaysOnceAndItsEndIsSeenByPolling)
{
	ASSERT_EQ(dr_load_midi(midi("short.mid", 96).c_str()), 0);
	EXPECT_EQ(dr_midi_pos(), -1) << "nothing started yet";
	dr_stop_midi();
	EXPECT_EQ(dr_midi_pos(), -1);

	dr_play_midi(0);
	EXPECT_EQ(dr_midi_pos(), 0);
	EXPECT_TRUE(wait_for_end());
	// Not looped: it stays ended.
	SDL_Delay(50);
	EXPECT_EQ(dr_midi_pos(), -1);

	// Started again, it plays again.
	dr_play_midi(0);
	EXPECT_EQ(dr_midi_pos(), 0);
	dr_stop_midi();
	EXPECT_EQ(dr_midi_pos(), -1);
}


TEST_F(MidiPlayerTest, UnknownIndicesStartNothing)
{
	// Long enough that the track cannot end by itself before the last check.
	ASSERT_EQ(dr_load_midi(midi("long.mid", 480 * 60).c_str()), 0);
	for(int i : { -1, 1, 1000 }) {
		dr_play_midi(i);
		EXPECT_EQ(dr_midi_pos(), -1) << i;
	}
	dr_play_midi(0);
	dr_play_midi(1);
	EXPECT_EQ(dr_midi_pos(), 0) << "an unknown index leaves the playing track alone";
}


TEST_F(MidiPlayerTest, HoldsAtMost128Tracks)
{
	const std::string path = midi("a.mid", 96);
	// Loading the same file repeatedly gives a new index each time.
	for(int i = 0; i < MAX_MIDI_TRACKS; i++) {
		ASSERT_EQ(dr_load_midi(path.c_str()), i);
	}
	EXPECT_LT(dr_load_midi(path.c_str()), 0);
	dr_play_midi(MAX_MIDI_TRACKS - 1);
	EXPECT_EQ(dr_midi_pos(), 0);
}


TEST_F(MidiPlayerTest, VolumeScalesTo0To255AndHoldsForLaterTracks)
{
	ASSERT_EQ(dr_load_midi(midi("long.mid", 480 * 60).c_str()), 0);
	// Volumes scale to the mixer's 0 to 128, rounded down: 127 * 128 / 255 is 63.7 and gives 63.
	// Values outside 0 to 255 count as the nearer limit.
	struct {
		int volume;
		int mixer_volume;
	} cases[] = {
		{ 255, MIX_MAX_VOLUME },
		{ 127, 63 },
		{ 0, 0 },
		{ 999, MIX_MAX_VOLUME },
		{ -1, 0 },
		{ 64, 32 },
	};
	for(const auto &c : cases) {
		dr_set_midi_volume(c.volume);
		// Passing -1 to Mix_VolumeMusic reads the volume without changing it.
		EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer_volume) << c.volume;
	}
	dr_play_midi(0);
	EXPECT_EQ(Mix_VolumeMusic(-1), 32);
}


TEST_F(MidiPlayerTest, DestroyStopsAndForgetsAllTracks)
{
	const std::string path = midi("long.mid", 480 * 60);
	ASSERT_EQ(dr_load_midi(path.c_str()), 0);
	dr_play_midi(0);
	dr_destroy_midi();
	EXPECT_EQ(dr_midi_pos(), -1);
	EXPECT_FALSE(Mix_PlayingMusic());
	ASSERT_TRUE(dr_init_midi());
	// Index 0 was valid before the destroy, so silence here shows that the track list was emptied.
	dr_play_midi(0);
	EXPECT_EQ(dr_midi_pos(), -1);
	EXPECT_EQ(dr_load_midi(path.c_str()), 0);
}


TEST_F(MidiPlayerTest, WithoutTheSoundFontNoTrackLoads)
{
	// The synthesizer library keeps SoundFonts loaded by earlier tests of the
	// same process, so the check runs in a freshly started child.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const std::string path = midi("a.mid", 96);
	const std::string missing = tmp.file("missing.sf2");
	// The second load runs after the inner block has ended the changed setting; its success shows
	// that the first failed for want of the SoundFont, not because of the MIDI file. The exit code
	// carries the result to the parent process.
	EXPECT_EXIT(
		{
			bool ok;
			{
				scoped_env_t env("SDL_SOUNDFONTS", missing.c_str());
				ok = dr_init_midi() && dr_load_midi(path.c_str()) < 0;
			}
			ok = ok && dr_init_midi() && dr_load_midi(path.c_str()) == 0;
			_exit(ok ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");
}

}
