/*
 * Loads the translator's texts from inside the build folder, because the path passed to it is
 * relative to the working directory.
 */
#include "support/program_languages.h"

#include <climits>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dataobj/translator.h"

bool load_program_languages()
{
	char old_cwd[PATH_MAX];
	if(getcwd(old_cwd, sizeof(old_cwd)) == nullptr || chdir(KEL_BINARY_DIR) != 0) {
		return false;
	}
	testing::internal::CaptureStderr();
	const bool loaded = translator::load("pak.demo/");
	testing::internal::GetCapturedStderr();
	// A failed return fails the test but leaves the result as loaded.
	if(chdir(old_cwd) != 0) {
		ADD_FAILURE() << "cannot return to " << old_cwd;
	}
	return loaded;
}
