#ifndef TESTS_SUPPORT_SOUND_FOLDER_H
#define TESTS_SUPPORT_SOUND_FOLDER_H

#include <string>

#include "support/tempdir.h"
#include "utils/plainstring.h"

// For the lifetime of the object: a program folder with the pakset folder
// "pak/" whose "sound/" receives WAV files, the silent sound driver, and an
// empty sound registry switched on, so that descriptors that name sound
// files get real sample numbers. Restores the folders and empties the
// registry afterwards.
class sound_folder_t
{
public:
	sound_folder_t();
	~sound_folder_t();
	sound_folder_t(const sound_folder_t &) = delete;
	sound_folder_t &operator=(const sound_folder_t &) = delete;

	// Writes a short WAV file of this name into the sound folder.
	void add_wav(const std::string &name);

private:
	temp_dir_t dir;
	std::string old_program_dir;
	plainstring old_objfilename;
};

#endif
