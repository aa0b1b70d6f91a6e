/*
 * Points the global program and pakset paths at a temporary folder, and puts them back on
 * destruction.
 */
#include "support/sound_folder.h"

#include <cstdio>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "descriptor/sound_desc.h"
#include "sound/sound.h"
#include "support/audio_files.h"


sound_folder_t::sound_folder_t()
{
	// Chosen before the sound system starts, so that it starts on the silent driver.
	use_silent_audio_driver();
	EXPECT_TRUE(dr_init_sound());
	old_program_dir = env_t::program_dir;
	old_objfilename = env_t::objfilename;
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", dir.path().c_str());
	env_t::objfilename = "pak/";
	// mkdir makes one level at a time, so the parent comes first.
	mkdir(dir.file("pak").c_str(), 0700);
	mkdir(dir.file("pak/sound").c_str(), 0700);
	sound_desc_t::reset();
	sound_desc_t::init();
}


sound_folder_t::~sound_folder_t()
{
	sound_desc_t::reset();
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s", old_program_dir.c_str());
	env_t::objfilename = old_objfilename;
}


void sound_folder_t::add_wav(const std::string &name)
{
	EXPECT_TRUE(dir.write("pak/sound/" + name, make_wav(200, 1000)));
}
