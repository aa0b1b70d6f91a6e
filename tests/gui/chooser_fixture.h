#ifndef TESTS_GUI_CHOOSER_FIXTURE_H
#define TESTS_GUI_CHOOSER_FIXTURE_H

// The file choosers' setting: a 640 x 480 display with the game's font, a
// temporary folder as the working folder (the user folder the choosers'
// relative paths lie in), the user folder's name for the headings
// ("/user/"), and "pak.demo/" as the current pakset. Needs
// KEL_HAVE_GAME_FONT.

#include <string>

#include <unistd.h>

#include "dataobj/environment.h"
#include "gui/gui_picture_fixture.h"
#include "support/tempdir.h"
#include "utils/plainstring.h"

class chooser_test_t : public gui_picture_test_t
{
protected:
	temp_dir_t home;
	std::string saved_cwd;
	const char *saved_user_dir = nullptr;
	plainstring saved_pak;

	void SetUp() override
	{
		screen_w = 640;
		screen_h = 480;
		gui_picture_test_t::SetUp();
		char cwd[4096];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		saved_cwd = cwd;
		ASSERT_EQ(chdir(home.path().c_str()), 0);
		saved_user_dir = env_t::user_dir;
		env_t::user_dir = "/user/";
		saved_pak = env_t::objfilename;
		env_t::objfilename = "pak.demo/";
	}

	void TearDown() override
	{
		env_t::objfilename = saved_pak;
		env_t::user_dir = saved_user_dir;
		EXPECT_EQ(chdir(saved_cwd.c_str()), 0);
		gui_picture_test_t::TearDown();
	}
};

#endif
