#ifndef TESTS_GUI_GUI_PICTURE_FIXTURE_H
#define TESTS_GUI_GUI_PICTURE_FIXTURE_H

// A headless display (320 x 200 unless a fixture asks for more) with the game's font and default theme,
// for windows and components that are drawn and looked at. Needs
// KEL_HAVE_GAME_FONT.

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "dataobj/environment.h"
#include "dataobj/translator.h"
#include "descriptor/reader/image_reader.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "display/kelgraph_text.h"
#include "gui/gui_theme.h"
#include "gui/gui_frame.h"
#include "gui/kelwin.h"
#include "kelskin.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/tempdir.h"
#include "support/view_look.h"
#include "utils/palette.h"

class gui_picture_test_t : public display_test_t
{
protected:
	std::string saved_font;
	system_color_t saved_title = 0, saved_front = 0, saved_bottom = 0;
	uint32 saved_title_rgb = 0, saved_front_rgb = 0, saved_bottom_rgb = 0;
	uint8 saved_darkness = 0;
	uint8 saved_show_month = 0;
	bool saved_ltr = false;
	bool saved_network = false;
	image_id base_count = 0;
	// the screen; a derived fixture may change it before SetUp
	int screen_w = 320, screen_h = 200;

	void SetUp() override
	{
		display_test_t::SetUp();
		saved_title = env_t::default_window_title_color;
		saved_front = env_t::front_window_text_color;
		saved_bottom = env_t::bottom_window_text_color;
		saved_title_rgb = env_t::default_window_title_color_rgb;
		saved_front_rgb = env_t::front_window_text_color_rgb;
		saved_bottom_rgb = env_t::bottom_window_text_color_rgb;
		saved_darkness = env_t::bottom_window_darkness;
		saved_show_month = env_t::show_month;
		saved_ltr = env_t::left_to_right_graphs;
		saved_network = env_t::networkmode;
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		display_install_text_font_hooks();
		env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
		ASSERT_TRUE(open_display(screen_w, screen_h));
		display_set_clip_wh(0, 0, (sint16)screen_w, (sint16)screen_h);
		skinverwaltung_t::reset();
		image_reader_t::forget_shared_images();
		ASSERT_TRUE(gui_theme_t::themes_init((std::string(KEL_BINARY_DIR) + "/themes/themes.tab").c_str(), false));
		base_count = get_image_count();
		destroy_all_win(true);
		dr_set_mouse_position(-100, -100);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		display_free_all_images_above(base_count);
		skinverwaltung_t::reset();
		gui_theme_t::init_gui_defaults();
		display_test_t::TearDown();
		env_t::fontname = saved_font.c_str();
		env_t::default_window_title_color = saved_title;
		env_t::front_window_text_color = saved_front;
		env_t::bottom_window_text_color = saved_bottom;
		env_t::default_window_title_color_rgb = saved_title_rgb;
		env_t::front_window_text_color_rgb = saved_front_rgb;
		env_t::bottom_window_text_color_rgb = saved_bottom_rgb;
		env_t::bottom_window_darkness = saved_darkness;
		env_t::show_month = saved_show_month;
		env_t::left_to_right_graphs = saved_ltr;
		env_t::networkmode = saved_network;
	}

	// Makes an English language current whose file holds `pairs` (key and
	// text lines after the language's name); the program and user folders
	// and the working directory are put back at once.
	void use_english(const std::string &pairs)
	{
		temp_dir_t program;
		std::filesystem::create_directories(std::filesystem::path(program.path()) / "text");
		ASSERT_TRUE(program.write("text/en.tab", "\xC2\xA7" "English\n" + pairs));
		char old_cwd[PATH_MAX];
		ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
		char old_program_dir[sizeof(env_t::program_dir)];
		memcpy(old_program_dir, env_t::program_dir, sizeof(old_program_dir));
		const char *old_user_dir = env_t::user_dir;
		const std::string folder = program.path() + "/";
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s", folder.c_str());
		env_t::user_dir = folder.c_str();
		testing::internal::CaptureStderr();
		const bool loaded = translator::load("pak/");
		translator::set_language("en");
		testing::internal::GetCapturedStderr();
		env_t::user_dir = old_user_dir;
		memcpy(env_t::program_dir, old_program_dir, sizeof(old_program_dir));
		ASSERT_EQ(chdir(old_cwd), 0);
		ASSERT_TRUE(loaded);
	}

	// Draws the window at its place, then its title bar with the help
	// gadget where it has a help page and the go-to gadget where it shows a
	// place.
	static void draw_with_title(gui_frame_t *win)
	{
		const scr_coord pos = win_get_pos(win);
		win->draw(pos, win->get_windowsize());
		kelwin_gadget_flags_t flags;
		flags.close = true;
		flags.help = win->get_help_filename() != nullptr;
		flags.gotopos = win->get_weltpos(false) != koord3d::invalid;
		win_draw_window_title(pos, win->get_windowsize(), (system_color_t)win->get_titlecolor(), win->get_name(),
			env_t::front_window_text_color, win->get_weltpos(false), 0, false, false, flags);
	}

	// The window drawn alone with its title bar on a plain 640 x 480
	// screen, written as a BMP for a person to look at; the checksum.
	static uint32 shown_picture(gui_frame_t *win, const char *file)
	{
		fb_clear(specialcolormap_all_day[166]);
		draw_with_title(win);
		EXPECT_EQ(dr_screenshot(picture_path(file).c_str(), 0, 0, 640, 480), 1);
		return fb_checksum();
	}

	// Opens a window at (10, 10) on a plain screen, draws its title bar and
	// itself, writes the top left `w` x `h` pixels to the picture file and
	// closes it again; the frame buffer's checksum.
	static uint32 window_picture(gui_frame_t *win, ptrdiff_t magic, const char *file, int w, int h)
	{
		create_win(10, 10, win, wt_info, magic);
		fb_clear(specialcolormap_all_day[166]);
		const scr_coord pos = win_get_pos(win);
		kelwin_gadget_flags_t flags;
		flags.close = true;
		flags.help = true;
		win_draw_window_title(pos, win->get_windowsize(), (system_color_t)win->get_titlecolor(), win->get_name(),
			env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
		win->draw(pos, win->get_windowsize());
		EXPECT_EQ(dr_screenshot(picture_path(file).c_str(), 0, 0, w, h), 1);
		const uint32 sum = fb_checksum();
		destroy_win(magic);
		return sum;
	}

	// Where pictures for a person go; the file is replaced.
	static std::string picture_path(const char *name)
	{
		const std::filesystem::path out = std::filesystem::path(KEL_BINARY_DIR) / "test-output";
		std::filesystem::create_directories(out);
		const std::string p = (out / name).string();
		std::filesystem::remove(p);
		return p;
	}
};

// A picture test of windows that show the world, on a 640 x 480 screen
// unless the fixture asks for another: the world view is drawn with the
// look the pictures were pinned with, the texts are their own keys whatever
// language an earlier test left, and the look the test found is put back
// afterwards.
class world_view_picture_test_t : public gui_picture_test_t
{
protected:
	look_t saved_look;

	world_view_picture_test_t()
	{
		screen_w = 640;
		screen_h = 480;
	}

	void SetUp() override
	{
		saved_look = look_t::save();
		look_t::use_pinned();
		gui_picture_test_t::SetUp();
		use_english("");
	}

	void TearDown() override
	{
		gui_picture_test_t::TearDown();
		saved_look.restore();
	}
};

#endif
