// The sound window: the scrollbars show and set the volumes, the mutes and
// the shuffle switch act through the sound layer, muting the music disables
// only the previous-track arrow, and the track label follows the music.

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "dataobj/environment.h"
#include "gui/sound_frame.h"
#include "kelsound.h"
#include "music/music.h"
#include "support/audio_files.h"
#include "support/tempdir.h"
#include "support/window_clicks.h"

namespace {

class SoundFrameTest : public testing::Test
{
protected:
	temp_dir_t tmp;
	sint16 global_volume = env_t::global_volume;
	sint16 midi_volume = env_t::midi_volume;
	bool mute_sound = env_t::mute_sound;
	bool mute_midi = env_t::mute_midi;
	bool shuffle_midi = env_t::shuffle_midi;

	void SetUp() override
	{
		use_silent_audio_driver();
		close_midi();
		env_t::mute_midi = false;
		env_t::shuffle_midi = false;
	}

	void TearDown() override
	{
		close_midi();
		dr_destroy_midi();
		env_t::global_volume = global_volume;
		env_t::midi_volume = midi_volume;
		env_t::mute_sound = mute_sound;
		env_t::mute_midi = mute_midi;
		env_t::shuffle_midi = shuffle_midi;
	}

	// Tracks "Track 0" ... of a long playing time, read by the music layer.
	void load_tracks(int count, const std::string &title_prefix = "Track ")
	{
		ASSERT_EQ(mkdir(tmp.file("music").c_str(), 0700), 0);
		ASSERT_TRUE(dr_init_midi());
		std::string list;
		for(int i = 0; i < count; i++) {
			const std::string name = "music/t" + std::to_string(i) + ".mid";
			ASSERT_TRUE(tmp.write(name, make_midi(480 * 120)));
			list += name + "\n" + title_prefix + std::to_string(i) + "\n";
		}
		ASSERT_TRUE(tmp.write("music/music.tab", list));
		ASSERT_TRUE(midi_init((tmp.path() + "/").c_str()));
	}
};

} // namespace


TEST_F(SoundFrameTest, WithoutMusicTheLabelSaysSo)
{
	sound_frame_t w;
	EXPECT_STREQ(w.get_song_name(), "Music playing disabled/not available");
	// no music counts as muted: the previous arrow is off, the next one not
	EXPECT_TRUE(w.get_music_mute().pressed);
	EXPECT_FALSE(w.get_previous().enabled);
	EXPECT_TRUE(w.get_next().enabled);
}


TEST_F(SoundFrameTest, TheScrollbarsShowAndSetTheVolumes)
{
	sound_set_global_volume(255);
	sound_set_midi_volume(0);
	sound_frame_t w;
	const scrollbar_t &sound = w.get_sound_volume();
	const scrollbar_t &music = w.get_music_volume();
	EXPECT_EQ(sound.position, 255);
	// the knob of 255 touches the right end of the track, that of 0 the left
	EXPECT_EQ(sound.get_knob_rect().x + sound.get_knob_rect().w, sound.get_track_rect().x + sound.get_track_rect().w);
	EXPECT_EQ(music.get_knob_rect().x, music.get_track_rect().x);

	w.action_triggered(&w.get_sound_volume(), value_t((sint64)0));
	EXPECT_EQ(sound_get_global_volume(), 0);
	w.action_triggered(&w.get_music_volume(), value_t((sint64)200));
	EXPECT_EQ(sound_get_midi_volume(), 200);
}


TEST_F(SoundFrameTest, MutingTheMusicDisablesOnlyThePreviousArrow)
{
	load_tracks(3);
	sound_frame_t w;
	EXPECT_STREQ(w.get_song_name(), "1 - Track 0");
	EXPECT_FALSE(w.get_music_mute().pressed);
	EXPECT_TRUE(w.get_previous().enabled);

	click_component(w, w.get_music_mute());
	EXPECT_TRUE(midi_get_mute());
	EXPECT_TRUE(w.get_music_mute().pressed);
	EXPECT_FALSE(w.get_previous().enabled);
	EXPECT_TRUE(w.get_next().enabled);

	click_component(w, w.get_music_mute());
	EXPECT_FALSE(midi_get_mute());
	EXPECT_TRUE(w.get_previous().enabled);

	// the arrows step through the tracks and the label follows at once
	click_component(w, w.get_next());
	EXPECT_EQ(get_current_midi(), 1);
	EXPECT_STREQ(w.get_song_name(), "2 - Track 1");
	click_component(w, w.get_previous());
	click_component(w, w.get_previous());
	EXPECT_EQ(get_current_midi(), 2);
	EXPECT_STREQ(w.get_song_name(), "3 - Track 2");
}


TEST_F(SoundFrameTest, TheSwitchesActThroughTheSoundLayer)
{
	sound_set_mute(false);
	sound_frame_t w;
	// without system sounds the effects count as muted whatever is asked
	click_component(w, w.get_sound_mute());
	EXPECT_EQ(w.get_sound_mute().pressed, sound_get_mute());

	sound_set_shuffle_midi(false);
	click_component(w, w.get_shuffle());
	EXPECT_TRUE(sound_get_shuffle_midi());
	EXPECT_TRUE(w.get_shuffle().pressed);
	click_component(w, w.get_shuffle());
	EXPECT_FALSE(sound_get_shuffle_midi());
	EXPECT_FALSE(w.get_shuffle().pressed);
}


TEST_F(SoundFrameTest, ALongTitleIsCutAtACharacter)
{
	// 2-byte characters: "1 - " plus the title crosses the 128 bytes in the
	// middle of one of them
	std::string title;
	for(int i = 0; i < 80; i++) {
		title += "\xC3\xA9";
	}
	load_tracks(1, title);
	sound_frame_t w;
	const std::string shown = w.make_song_name();
	EXPECT_LE(shown.size(), 127u);
	EXPECT_EQ(shown.compare(0, 4, "1 - "), 0);
	// only whole characters after the prefix
	EXPECT_EQ((shown.size() - 4) % 2, 0u);
	EXPECT_EQ(shown.size(), 126u);
}
