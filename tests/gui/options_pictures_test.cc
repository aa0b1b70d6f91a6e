// The options menu and the sound, display settings, language and jump-to
// windows drawn on a plain screen, written as BMPs for a person to look at
// and pinned.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include "boden/grund.h"
#include <climits>
#include <cstring>
#include <unistd.h>
#include <string>

#include "gui/gui_picture_fixture.h"
#include "dataobj/environment.h"
#include "gui/colors.h"
#include "gui/jump_frame.h"
#include "gui/kelwin.h"
#include "gui/optionen.h"
#include "gui/sound_frame.h"
#include "gui/sprachengui.h"
#include "kelintr.h"
#include "kelsound.h"
#include "support/view_look.h"
#include "support/frame_check.h"
#include "support/test_world.h"
#include "utils/palette.h"

namespace {

class OptionsPictureTest : public gui_picture_test_t
{
protected:
	void SetUp() override
	{
		screen_w = 640;
		screen_h = 640;
		gui_picture_test_t::SetUp();
	}

	static uint32 picture_of(gui_frame_t *win, ptrdiff_t magic, const char *file)
	{
		return window_picture(win, magic, file, 640, 640);
	}
};


// Pinned after looking at the pictures.
TEST_F(OptionsPictureTest, TheWindowsAsAPersonSeesThem)
{
	use_english("PROP_FONT_FILE\nprop.fnt\n");
	test_world_t::options_t flat;
	flat.textures = false;
	test_world_t world(64, 64, flat);

	EXPECT_EQ(picture_of(new optionen_gui_t(), wmagic_options, "gui_options.bmp"), 247544235u);

	close_midi();
	const sint16 volume = env_t::global_volume, midi = env_t::midi_volume;
	sound_set_global_volume(255);
	sound_set_midi_volume(128);
	EXPECT_EQ(picture_of(new sound_frame_t(), wmagic_sound, "gui_sound.bmp"), 122899412u);
	env_t::global_volume = volume;
	env_t::midi_volume = midi;

	// the display switches as the program starts, whatever other tests left
	const look_t look = look_t::save();
	look_t::use_pinned();
	const uint32 frame_time = get_frame_time();
	set_frame_time(50);
	const uint8 names = env_t::show_names;
	const sint16 scroll = env_t::scroll_multi;
	const uint8 mode = grund_t::underground_mode;
	env_t::show_names = 1 | 2;
	env_t::scroll_multi = 2;
	grund_t::underground_mode = 0;
	EXPECT_EQ(picture_of(new color_gui_t(), wmagic_display_options, "gui_display_settings.bmp"), 329052569u);
	env_t::show_names = names;
	env_t::scroll_multi = scroll;
	grund_t::underground_mode = mode;
	set_frame_time(frame_time);
	look.restore();

	// the program's own fonts are there to be probed
	char saved_program_dir[sizeof(env_t::program_dir)];
	memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", KEL_BINARY_DIR);
	const char *saved_user_dir = env_t::user_dir;
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	env_t::user_dir = cwd;
	EXPECT_EQ(picture_of(new sprachengui_t(), wmagic_language, "gui_language.bmp"), 4266379261u);
	memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
	env_t::user_dir = saved_user_dir;
	EXPECT_EQ(chdir(cwd), 0);
	EXPECT_EQ(picture_of(new jump_frame_t(), wmagic_jump, "gui_jump.bmp"), 134688229u);
}

} // namespace

#endif
