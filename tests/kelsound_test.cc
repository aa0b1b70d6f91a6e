/*
 * Checks the music list, track changes, muting, volumes and sample playback against SDL_mixer, and
 * the same calls with no usable audio device. The music tests write small MIDI files and a list
 * into a temporary directory, have midi_init read them, then alternate requests with check_midi
 * and look at the current index, the player position and the log. The settings in env_t, the dbg
 * pointer and the mixer are shared by the whole process, so the fixtures save, set and restore
 * what they touch. The run without a device ends its process, so it lives in a death test.
 */
#include "kelsound.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "dataobj/environment.h"
#include "music/music.h"
#include "sound/sound.h"
#include "support/audio_files.h"
#include "support/tempdir.h"
#include "utils/log.h"

namespace {

// The sound settings of the user environment, restored after each test.
struct saved_sound_settings_t
{
	// The initialisers copy the settings when the object is built, so it has to exist before a
	// test changes any. As a fixture member it is built before SetUp runs and destroyed after
	// TearDown.
	sint16 global_volume = env_t::global_volume;
	sint16 midi_volume = env_t::midi_volume;
	bool mute_sound = env_t::mute_sound;
	bool mute_midi = env_t::mute_midi;
	bool shuffle_midi = env_t::shuffle_midi;

	~saved_sound_settings_t()
	{
		env_t::global_volume = global_volume;
		env_t::midi_volume = midi_volume;
		env_t::mute_sound = mute_sound;
		env_t::mute_midi = mute_midi;
		env_t::shuffle_midi = shuffle_midi;
	}
};


// Sends the program's log to a file for the lifetime of the object.
class log_capture_t
{
public:
	// Members are initialised in the order of their declaration, so the old logger and level are
	// stored before the body replaces them.
	explicit log_capture_t(const std::string &path) :
		path(path), old_log(dbg), old_level(env_t::verbose_debug),
		log(path.c_str(), true, true, false, nullptr, nullptr)
	{
		env_t::verbose_debug = 3;
		dbg = &log;
	}

	// The body runs before the member log is destroyed, so dbg never points to a dead logger.
	~log_capture_t()
	{
		dbg = old_log;
		env_t::verbose_debug = old_level;
	}

	// Returns everything logged since the capture began, so a message found here may come from an
	// earlier step of the same test.
	std::string text() const { return temp_dir_t::read(path); }

private:
	std::string path;
	log_t *old_log;
	uint8 old_level;
	log_t log;
};


// The order of the members matters: tmp is declared first and so destroyed last, after everything
// that uses its files.
class MusicTest : public ::testing::Test
{
protected:
	temp_dir_t tmp;
	std::string base;
	saved_sound_settings_t saved;
	std::unique_ptr<log_capture_t> log;

	void SetUp() override
	{
		// Has to come before dr_init_midi, because SDL picks its audio driver when audio is
		// initialised.
		use_silent_audio_driver();
		// The slash is needed because listed names are put straight behind this path, as in base +
		// "music/a.mid".
		base = tmp.path() + "/";
		ASSERT_EQ(mkdir(tmp.file("music").c_str(), 0700), 0);
		log = std::make_unique<log_capture_t>(tmp.file("test.log"));
		env_t::mute_midi = false;
		env_t::shuffle_midi = false;
		ASSERT_TRUE(dr_init_midi());
	}

	void TearDown() override
	{
		close_midi();
		dr_destroy_midi();
		// The log goes last, so that messages from closing the music still reach the file.
		log.reset();
	}

	void write_list(const std::string &content)
	{
		ASSERT_TRUE(tmp.write("music/music.tab", content));
	}

	// `count` tracks "music/tN.mid" of `ticks` ticks each, titled "Track N",
	// listed in "music.tab" and read.
	void load_tracks(int count, int ticks)
	{
		// A failed ASSERT in here leaves only this helper; the calling test runs on with the
		// failure recorded.
		std::string list;
		for(int i = 0; i < count; i++) {
			const std::string name = "music/t" + std::to_string(i) + ".mid";
			ASSERT_TRUE(tmp.write(name, make_midi(ticks)));
			list += name + "\nTrack " + std::to_string(i) + "\n";
		}
		write_list(list);
		ASSERT_EQ(midi_init(base.c_str()), count > 0);
	}

	std::vector<std::string> titles() const
	{
		std::vector<std::string> out;
		// Asks for one index more than MAX_MIDI, so a list that took too many tracks shows up as a
		// vector that is too long.
		for(int i = 0; i < MAX_MIDI + 1; i++) {
			const std::string title = sound_get_midi_title(i);
			if(title == "Invalid MIDI index!") {
				break;
			}
			out.push_back(title);
		}
		return out;
	}
};

// About a minute: plays on for as long as a test looks at it.
const int LONG_TRACK = 480 * 120;


TEST_F(MusicTest, ListIsReadInPairsOfNameAndTitle)
{
	ASSERT_TRUE(tmp.write("music/a.mid", make_midi(96)));
	ASSERT_TRUE(tmp.write("music/b.mid", make_midi(96)));
	ASSERT_TRUE(tmp.write("music/not_midi.mid", "text"));
	const std::string long_title(300, 'x');

	// Trailing blanks, control characters and bytes from 128 up are cut from both lines of a pair,
	// so "T\xC3\xA9" becomes "T". A title counts only if its line is ended, and a pair whose file
	// can't be loaded takes no index: "Second" then becomes track 0.
	struct {
		const char *what;
		std::string list;
		std::vector<std::string> titles;
	} cases[] = {
		{ "plain pairs", "music/a.mid\nFirst\nmusic/b.mid\nSecond\n", { "First", "Second" } },
		{ "comments anywhere", "# list\nmusic/a.mid\n# between\nFirst\n#\nmusic/b.mid\nSecond\n# end", { "First", "Second" } },
		{ "trailing blanks and line ends", "music/a.mid \t\r\nFirst title \t \r\n", { "First title" } },
		{ "trailing bytes of 128 and above", "music/a.mid\xC3\xA9\nT\xC3\xA9\n", { "T" } },
		{ "name of 2 characters skipped", "ab\nShort\nmusic/a.mid\nFirst\n", { "First" } },
		{ "unloadable files skipped", "music/none.mid\nGone\nmusic/not_midi.mid\nText\nmusic/b.mid\nSecond\n", { "Second" } },
		{ "last title without line end dropped", "music/a.mid\nFirst\nmusic/b.mid\nSecond", { "First" } },
		{ "name without title dropped", "music/a.mid\nFirst\nmusic/b.mid\n", { "First" } },
		{ "overlong title cut", "music/a.mid\n" + long_title + "\n", { std::string(255, 'x') } },
		{ "empty list", "", {} },
	};
	for(const auto &c : cases) {
		ASSERT_TRUE(dr_init_midi());
		write_list(c.list);
		EXPECT_EQ(midi_init(base.c_str()), !c.titles.empty()) << c.what;
		EXPECT_EQ(titles(), c.titles) << c.what;
		// Reading selects track 0 without playing it. With no usable track the index is -1 and the
		// music counts as muted.
		EXPECT_EQ(get_current_midi(), c.titles.empty() ? -1 : 0) << c.what;
		EXPECT_EQ(midi_get_mute(), c.titles.empty()) << c.what;
		close_midi();
	}
}


TEST_F(MusicTest, ReadingPrintsEveryTrackWithItsPath)
{
	ASSERT_TRUE(tmp.write("music/a.mid", make_midi(96)));
	write_list("music/a.mid\nFirst  \n");
	testing::internal::CaptureStdout();
	ASSERT_TRUE(midi_init(base.c_str()));
	// The title is printed with its two trailing blanks, although the stored title is trimmed.
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "  Reading MIDI file '" + base + "music/a.mid' - First  \n");
}


TEST_F(MusicTest, MissingListWarnsAndKeepsTheMusicOff)
{
	EXPECT_FALSE(midi_init(base.c_str()));
	EXPECT_NE(log->text().find("can't open file '" + base + "music/music.tab' for reading."), std::string::npos);
	EXPECT_TRUE(midi_get_mute());
	EXPECT_EQ(get_current_midi(), -1);
	EXPECT_STREQ(sound_get_midi_title(0), "Invalid MIDI index!");

	midi_play(0);
	EXPECT_NE(log->text().find("MIDI index 0 too high (total loaded: 0)"), std::string::npos);
	// With an empty list there is no track to move on to, so the index has to stay -1.
	check_midi();
	EXPECT_EQ(get_current_midi(), -1);
	EXPECT_EQ(dr_midi_pos(), -1);
	// Unmuting without music sets the mute flag.
	midi_set_mute(false);
	EXPECT_TRUE(env_t::mute_midi);
}


TEST_F(MusicTest, ListStopsAfter128TracksWithAWarning)
{
	// The case without a warning must come first: the log keeps the text of earlier cases, so a
	// warning from the longer list would still be found. Of 130 listed tracks, 0 to 127 are kept.
	struct {
		int listed;
		bool warned;
	} cases[] = {
		{ MAX_MIDI, false },
		{ MAX_MIDI + 2, true },
	};
	for(const auto &c : cases) {
		ASSERT_TRUE(dr_init_midi());
		load_tracks(c.listed, 96);
		const std::vector<std::string> read = titles();
		ASSERT_EQ(read.size(), (size_t)MAX_MIDI) << c.listed;
		EXPECT_EQ(read.back(), "Track 127");
		EXPECT_EQ(log->text().find("more than 128 tracks") != std::string::npos, c.warned) << c.listed;
		close_midi();
	}
}


TEST_F(MusicTest, TracksChangeInOrderForwardsAndBackwards)
{
	load_tracks(3, LONG_TRACK);
	midi_play(0);
	// Starting at track 0 of 3, going forwards wraps from 2 to 0 and going backwards wraps from 0
	// to 2.
	struct {
		void (*ask)();
		int current;
	} steps[] = {
		{ midi_next_track, 1 },
		{ midi_next_track, 2 },
		{ midi_next_track, 0 },
		{ midi_last_track, 2 },
		{ midi_last_track, 1 },
		{ midi_last_track, 0 },
	};
	for(const auto &s : steps) {
		s.ask();
		// The new track is expected after this call, not right after the request.
		check_midi();
		EXPECT_EQ(get_current_midi(), s.current);
		// A position of 0 stands for a playing track here, and -1 for silence.
		EXPECT_EQ(dr_midi_pos(), 0) << "track " << s.current << " started";
		EXPECT_NE(log->text().find("Playing MIDI " + std::to_string(s.current)), std::string::npos);
	}
	// Nothing asked for and the track plays on: no change.
	check_midi();
	EXPECT_EQ(get_current_midi(), 0);
}


TEST_F(MusicTest, ShuffleWithTwoTracksKeepsTheOrder)
{
	sound_set_shuffle_midi(true);
	load_tracks(2, LONG_TRACK);
	// Track 0 is current after loading and a track may not follow itself, which leaves just one
	// choice at each step.
	for(int expected : { 1, 0, 1, 0 }) {
		midi_next_track();
		check_midi();
		EXPECT_EQ(get_current_midi(), expected);
	}
}


TEST_F(MusicTest, ShuffleNeverRepeatsATrackAndReachesAllOthers)
{
	sound_set_shuffle_midi(true);
	load_tracks(4, LONG_TRACK);
	std::set<int> seen;
	// Starting from the current track means the first draw is checked for a repeat too. It is not
	// put into the set, so reaching four also needs a return to it.
	int previous = get_current_midi();
	// If each draw is even among the three other tracks, the odds of missing a given one 60 times
	// are (2/3)^60, about 3 in 100 billion.
	for(int i = 0; i < 60; i++) {
		midi_next_track();
		check_midi();
		const int current = get_current_midi();
		ASSERT_GE(current, 0);
		ASSERT_LE(current, 3);
		ASSERT_NE(current, previous);
		seen.insert(current);
		previous = current;
	}
	EXPECT_EQ(seen.size(), 4u);
}


TEST_F(MusicTest, EndOfTrackStartsTheNextOne)
{
	for(bool shuffle : { false, true }) {
		ASSERT_TRUE(dr_init_midi());
		sound_set_shuffle_midi(shuffle);
		load_tracks(3, 96);
		midi_play(get_current_midi());
		ASSERT_EQ(dr_midi_pos(), 0);
		// Polls until the short track has ended. The limit of 3000 rounds of 10 ms, about 30
		// seconds, turns a track that never ends into a failure instead of a hang.
		for(int i = 0; i < 3000 && get_current_midi() == 0; i++) {
			check_midi();
			SDL_Delay(10);
		}
		const int next = get_current_midi();
		if(shuffle) {
			EXPECT_TRUE(next == 1 || next == 2) << next;
		}
		else {
			EXPECT_EQ(next, 1);
		}
		EXPECT_EQ(dr_midi_pos(), 0) << "the next track plays, shuffle " << shuffle;
		close_midi();
	}
}


TEST_F(MusicTest, MuteStopsTheMusicAndUnmuteStartsTheCurrentTrack)
{
	load_tracks(3, LONG_TRACK);
	midi_play(0);
	midi_next_track();
	check_midi();
	ASSERT_EQ(get_current_midi(), 1);

	midi_set_mute(true);
	EXPECT_TRUE(midi_get_mute());
	EXPECT_EQ(dr_midi_pos(), -1);
	// A silent track is not an ended one.
	check_midi();
	EXPECT_EQ(get_current_midi(), 1);
	midi_play(1);
	EXPECT_EQ(dr_midi_pos(), -1);
	// A change asked for moves on but starts nothing.
	midi_next_track();
	check_midi();
	EXPECT_EQ(get_current_midi(), 2);
	EXPECT_EQ(dr_midi_pos(), -1);

	// Unmuting starts track 2, which was chosen during the silence, not track 1, which played when
	// the mute began.
	midi_set_mute(false);
	EXPECT_FALSE(midi_get_mute());
	EXPECT_EQ(dr_midi_pos(), 0);
	EXPECT_EQ(get_current_midi(), 2);

	midi_stop();
	EXPECT_EQ(dr_midi_pos(), -1);
}


TEST_F(MusicTest, TrackBeyondTheListWarnsAndStartsNothing)
{
	load_tracks(3, LONG_TRACK);
	// Three tracks have the indices 0 to 2, so 3 is the first one out of range.
	midi_play(3);
	EXPECT_NE(log->text().find("MIDI index 3 too high (total loaded: 3)"), std::string::npos);
	EXPECT_EQ(dr_midi_pos(), -1);
	EXPECT_STREQ(sound_get_midi_title(3), "Invalid MIDI index!");
	EXPECT_STREQ(sound_get_midi_title(-1), "Invalid MIDI index!");
	EXPECT_STREQ(sound_get_midi_title(2), "Track 2");
}


TEST_F(MusicTest, MusicVolumeReachesThePlayerOnlyWhileMusicIsOn)
{
	load_tracks(1, LONG_TRACK);
	sound_set_midi_volume(64);
	// Passing -1 only queries the volume. The range 0 to 255 is mapped to the mixer's 0 to 128: 64
	// * 128 / 255 is 32.1, cut to 32, and 255 gives the full 128.
	EXPECT_EQ(Mix_VolumeMusic(-1), 32);

	midi_set_mute(true);
	sound_set_midi_volume(255);
	EXPECT_EQ(sound_get_midi_volume(), 255);
	EXPECT_EQ(Mix_VolumeMusic(-1), 32);

	// Unmuting hands the stored volume over.
	midi_set_mute(false);
	EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
}


class SoundEffectsTest : public ::testing::Test
{
protected:
	temp_dir_t tmp;
	saved_sound_settings_t saved;
	int sample = -1;

	void SetUp() override
	{
		use_silent_audio_driver();
		ASSERT_TRUE(dr_init_sound());
		// The sample has to outlast the checks, because Mix_Playing counts only channels that are
		// still sounding.
		ASSERT_TRUE(tmp.write("long.wav", make_wav(44100 * 20, 8000)));
		sample = dr_load_sample(tmp.file("long.wav").c_str());
		// The cases use 0 as the sound id, so loading must give that number afresh in each test.
		ASSERT_EQ(sample, 0);
		env_t::mute_sound = false;
	}

	void TearDown() override
	{
		Mix_HaltChannel(-1);
		sound_set_last_system_sound_reader(nullptr);
	}
};


TEST_F(SoundEffectsTest, PlayScalesTheVolumeByTheGlobalVolume)
{
	// The volume is scaled twice, cutting fractions each time. For 255 at a global volume of 128,
	// 255 * 128 / 256 gives 127, and 127 * 128 / 255 gives 63. A global volume of 0 still occupies
	// a channel, unlike the cases marked -1.
	struct {
		uint16 id;
		int global_volume;
		uint8 volume;
		bool muted;
		int mixer_volume; // -1: nothing plays
	} cases[] = {
		{ 0, 128, 255, false, 127 * MIX_MAX_VOLUME / 255 },
		{ 0, 255, 255, false, 254 * MIX_MAX_VOLUME / 255 },
		{ 0, 127, 128, false, 63 * MIX_MAX_VOLUME / 255 },
		{ 0, 0, 255, false, 0 },
		{ NO_SOUND, 255, 255, false, -1 },
		{ 0, 255, 255, true, -1 },
	};
	for(const auto &c : cases) {
		// Stops the sound of the previous case, so that the count of one below belongs to this
		// case.
		Mix_HaltChannel(-1);
		sound_set_global_volume(c.global_volume);
		sound_set_mute(c.muted);
		sound_play(c.id, c.volume);
		if(c.mixer_volume < 0) {
			EXPECT_EQ(Mix_Playing(-1), 0) << c.global_volume << " " << (int)c.volume;
			continue;
		}
		ASSERT_EQ(Mix_Playing(-1), 1);
		// The mixer chooses the channel, so the one in use has to be searched for. Both calls with
		// -1 only read values.
		for(int ch = 0; ch < Mix_AllocateChannels(-1); ch++) {
			if(Mix_Playing(ch)) {
				EXPECT_EQ(Mix_Volume(ch, -1), c.mixer_volume) << c.global_volume << " " << (int)c.volume;
			}
		}
	}
}


TEST_F(SoundEffectsTest, MuteAlsoWhenNoSystemSoundsAreLoaded)
{
	// Sound counts as muted if the flag is set, no reader is installed or the reader returns
	// NO_SOUND; 7 is just some other id.
	struct {
		last_system_sound_fn reader;
		bool mute_flag;
		bool muted;
	} cases[] = {
		{ nullptr, false, true },
		{ [] { return NO_SOUND; }, false, true },
		{ [] { return (uint16)7; }, false, false },
		{ [] { return (uint16)7; }, true, true },
	};
	for(const auto &c : cases) {
		sound_set_last_system_sound_reader(c.reader);
		sound_set_mute(c.mute_flag);
		EXPECT_EQ(sound_get_mute(), c.muted) << (c.reader != nullptr) << c.mute_flag;
	}
}


// Everything a running game calls, with an audio driver that does not exist.
void run_without_audio_device()
{
	temp_dir_t dir;
	// Set before audio is first initialised here. The function always ends in exit, so the changed
	// variable stays in this process.
	setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
	if(mkdir(dir.file("music").c_str(), 0700) != 0
	   || !dir.write("a.wav", make_wav(100, 1000))
	   || !dir.write("music/a.mid", make_midi(96))
	   || !dir.write("music/music.tab", "music/a.mid\nTitle\n")) {
		// Exit code 2 marks a failed preparation and 1 a wrong result, so only 0 passes the test.
		exit(2);
	}
	const std::string base = dir.path() + "/";
	env_t::mute_sound = false;
	env_t::mute_midi = false;
	bool ok = !dr_init_sound();
	ok = ok && dr_load_sample(dir.file("a.wav").c_str()) == -1;
	// Calls whose result is not looked at only have to return without ending the process.
	dr_play_sample(0, 255);
	sound_play(0, 255);
	ok = ok && !dr_init_midi();
	ok = ok && !midi_init(base.c_str());
	ok = ok && midi_get_mute();
	midi_play(0);
	midi_set_mute(false);
	sound_set_midi_volume(200);
	midi_next_track();
	for(int i = 0; i < 10; i++) {
		check_midi();
	}
	ok = ok && dr_midi_pos() == -1;
	midi_stop();
	close_midi();
	exit(ok ? 0 : 1);
}


TEST(SoundWithoutDeviceTest, GameGoesOnSilently)
{
	// This style runs the test binary anew for the child, so audio opened by earlier tests in the
	// parent is not carried over.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(run_without_audio_device(), testing::ExitedWithCode(0), "");
}

}
