/*
 * Checks how sound files get their ids and how system sounds are mapped to them. Samples,
 * sound.tab and pak files are written into a temporary program folder, then sound_desc_t::init(),
 * get_sound_id() or the sound node reader is run on them. The tests look at the resulting slots,
 * where -1 means no sound, and at the log. All of this works on global tables, and loading samples
 * depends on init() having been called first.
 */
#include "descriptor/sound_desc.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "descriptor/reader/obj_reader.h"
#include "kelsound.h"
#include "sound/sound.h"
#include "support/audio_files.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/tempdir.h"

namespace {

// A program folder with a pakset folder "pak/" whose "sound/" holds WAV
// files.
class sound_desc_test_t : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::string old_program_dir;
	plainstring old_objfilename;

	// The folder settings and sound tables are global, so the old settings are kept for TearDown()
	// and the tables are reset before a test starts.
	void SetUp() override
	{
		use_silent_audio_driver();
		ASSERT_TRUE(dr_init_sound());
		old_program_dir = env_t::program_dir;
		old_objfilename = env_t::objfilename;
		// program_dir ends with a slash and objfilename is relative to it, so samples are looked
		// up under pak/sound/ in the temporary directory.
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", dir.path().c_str());
		env_t::objfilename = "pak/";
		mkdir(dir.file("pak").c_str(), 0700);
		mkdir(dir.file("pak/sound").c_str(), 0700);
		sound_desc_t::reset();
	}

	void TearDown() override
	{
		sound_desc_t::reset();
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s", old_program_dir.c_str());
		env_t::objfilename = old_objfilename;
	}

	void wav(const std::string &name) { ASSERT_TRUE(dir.write("pak/sound/" + name, make_wav(200, 1000))); }
	void tab(const std::string &text) { ASSERT_TRUE(dir.write("pak/sound/sound.tab", text)); }

	void read_pak(pak_node_t node)
	{
		pak_node_t root = pak_root_node();
		root.add_child(std::move(node));
		const std::string path = write_pak(dir, "sound.pak", root);
		obj_reader_t::read_file(path.c_str());
	}
};

TEST_F(sound_desc_test_t, sound_tab_fills_system_and_ambient_sounds)
{
	wav("click.wav");
	wav("money.wav");
	wav("beaches.wav");
	wav("desert.wav");
	tab("sound[3]=   click.wav\nsound[15]=money.wav\nsound[4]=missing.wav\n");
	log_capture_t log;
	sound_desc_t::init();
	// Ids follow the order of loading: click.wav 0, money.wav 1, beaches.wav 2, desert.wav 3. The
	// missing file uses up no id, and its slot 4 stays at -1 like slot 0, which sound.tab does not
	// name.
	EXPECT_EQ(sound_desc_t::compatible_sound_id[3], 0);
	EXPECT_EQ(sound_desc_t::compatible_sound_id[15], 1);
	EXPECT_EQ(sound_desc_t::compatible_sound_id[4], -1);
	EXPECT_EQ(sound_desc_t::compatible_sound_id[0], -1);
	EXPECT_EQ(sound_desc_t::beach_sound, 2);
	EXPECT_EQ(sound_desc_t::forest_sound, -1);
	EXPECT_EQ(sound_desc_t::climate_sounds[desert_climate], 3);
	EXPECT_EQ(sound_desc_t::climate_sounds[arctic_climate], -1);
	EXPECT_TRUE(log.contains("assigned system sound 3 to sound click.wav (id=0)"));
	EXPECT_TRUE(log.contains("sound \"missing.wav\" not found"));
	// The last system sound is what tells the front end that sounds exist.
	sound_set_mute(false);
	EXPECT_FALSE(sound_get_mute());
}

TEST_F(sound_desc_test_t, without_system_sounds_the_front_end_stays_silent)
{
	sound_desc_t::init();
	// No sound.tab was written, so there is no system sound and the request to unmute has no
	// effect.
	sound_set_mute(false);
	EXPECT_TRUE(sound_get_mute());
}

TEST_F(sound_desc_test_t, a_file_is_loaded_once_and_retried_when_missing)
{
	sound_desc_t::init();
	// The sample is written after init(), so get_sound_id() has to load it on demand.
	wav("horn.wav");
	log_capture_t log;
	const sint16 id = sound_desc_t::get_sound_id("horn.wav");
	EXPECT_GE(id, 0);
	EXPECT_EQ(sound_desc_t::get_sound_id("horn.wav"), id);
	EXPECT_EQ(log.count("successfully loaded sound horn.wav"), 1);
	EXPECT_TRUE(log.contains("successfully retrieved sound horn.wav internal id"));

	// A failed load is not remembered: the same name gives an id as soon as the file exists.
	EXPECT_EQ(sound_desc_t::get_sound_id("late.wav"), -1);
	wav("late.wav");
	EXPECT_GE(sound_desc_t::get_sound_id("late.wav"), 0);

	EXPECT_EQ(sound_desc_t::get_sound_id(""), -1);
	EXPECT_EQ(sound_desc_t::get_sound_id(nullptr), -1);
}

TEST_F(sound_desc_test_t, names_that_leave_the_sound_folder_are_refused)
{
	sound_desc_t::init();
	// The file really exists one folder above the samples, so -1 for "../outside.wav" comes from
	// the name and not from a missing file.
	ASSERT_TRUE(dir.write("pak/outside.wav", make_wav(200, 1000)));
	for(const char *name : { "../outside.wav", "sub/../../outside.wav", "/etc/passwd", "..\\outside.wav" }) {
		EXPECT_EQ(sound_desc_t::get_sound_id(name), -1) << name;
	}
}

TEST_F(sound_desc_test_t, sound_nodes_fill_their_slot)
{
	sound_desc_t::init();
	wav("a.wav");
	wav("b.wav");
	wav("c.wav");
	{
		log_capture_t log;
		read_pak(pak_sound_node("a.wav", 7));
		EXPECT_EQ(sound_desc_t::compatible_sound_id[7], 0);
		EXPECT_TRUE(log.contains("sound a.wav registered at 0"));
	}
	{
		log_capture_t log;
		read_pak(pak_sound_node("b.wav", 9));
		EXPECT_TRUE(log.contains("failed to register sound b.wav internal id 1"));
		EXPECT_EQ(sound_desc_t::compatible_sound_id[9], -1);
	}
	// Version 2: the slot is the sample number of the named file (a.wav: 0).
	read_pak(pak_sound_node("c.wav", 5, 2, "a.wav"));
	// c.wav is the third sample loaded and has id 2. It goes into slot 0, the id of a.wav, and the
	// stored slot 5 stays at -1.
	EXPECT_EQ(sound_desc_t::compatible_sound_id[0], 2);
	EXPECT_EQ(sound_desc_t::compatible_sound_id[5], -1);
	// Version 2 without a file keeps the stored slot.
	read_pak(pak_sound_node("b.wav", 4, 2));
	EXPECT_EQ(sound_desc_t::compatible_sound_id[4], 1);
}

TEST_F(sound_desc_test_t, with_sound_off_nodes_register_nothing)
{
	wav("a.wav");
	log_capture_t log;
	// init() has not been called since the reset, so no sample is loaded. The log still reports
	// "registered at 0", so the slot has to be checked as well.
	read_pak(pak_sound_node("a.wav", 2));
	EXPECT_EQ(sound_desc_t::compatible_sound_id[2], -1);
	EXPECT_TRUE(log.contains("sound a.wav registered at 0"));
	EXPECT_FALSE(log.contains("successfully loaded"));
}

TEST_F(sound_desc_test_t, bad_sound_nodes)
{
	pak_node_t unversioned(obj_sound);
	unversioned.put_u16(1).put_u16(0).add_child(pak_text_node("a.wav"));
	EXPECT_DEATH(read_pak(std::move(unversioned)),
		fatal_pattern("sound_reader_t::read_node()", "version 0 not supported. File corrupt?"));

	// Short payloads and an unterminated file name are refused or ignored.
	sound_desc_t::init();
	wav("a.wav");
	pak_node_t short_node(obj_sound);
	short_node.put_version(2).put_u16(3).add_child(pak_text_node("a.wav"));
	pak_node_t open_name(obj_sound);
	open_name.put_version(2).put_u16(3).put_u16(1).put_bytes("a.wav", 5).add_child(pak_text_node("a.wav"));
	log_capture_t log;
	read_pak(std::move(short_node));
	EXPECT_EQ(sound_desc_t::compatible_sound_id[3], -1);
	read_pak(std::move(open_name));
	EXPECT_TRUE(log.contains("without terminating zero byte"));
	// The unterminated name is ignored and the stored slot 3 is used. Had the name counted, the id
	// would have gone into slot 0, the id of a.wav.
	EXPECT_EQ(sound_desc_t::compatible_sound_id[3], 0);
}

} // namespace
