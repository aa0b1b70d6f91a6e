// The new-world, climate, enlarge-map and height map windows drawn on a
// plain screen, written as BMPs for a person to look at and pinned.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chooser_fixture.h"
#include "dataobj/settings.h"
#include "gui/climates.h"
#include "gui/enlarge_map_frame_t.h"
#include "gui/load_relief_frame.h"
#include "gui/pakselector.h"
#include "gui/welt.h"
#include "heightmapimg/height_map_image.h"
#include "kelevent.h"
#include "gui/kelwin.h"
#include "utils/palette.h"
#include "support/frame_check.h"
#include "support/test_world.h"

namespace {

bool put(const temp_dir_t &dir, const std::string &name, const std::string &content)
{
	std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
	return dir.write(name, content);
}

class NewWorldPictureTest : public chooser_test_t
{
protected:
	static uint32 picture_of(gui_frame_t *win, ptrdiff_t magic, const char *file)
	{
		return window_picture(win, magic, file, 640, 480);
	}
};


// Pinned after looking at the pictures.
TEST_F(NewWorldPictureTest, TheFourWindowsAsAPersonSeesThem)
{
	settings_t s;
	s.set_size(256, 128);
	s.set_map_number(33);
	s.set_city_count(16);
	EXPECT_EQ(picture_of(new welt_gui_t(&s), wmagic_new_world, "gui_new_world.bmp"), 1441866857u);
	EXPECT_EQ(picture_of(new climate_gui_t(&s), wmagic_climates, "gui_climates.bmp"), 1861194884u);

	namespace hmi = height_map_image;
	ASSERT_TRUE(put(home, "maps/hills.ppm", hmi::ppm(4, 3, std::vector<uint32>(12, 0x404040))));
	load_relief_frame_t *chooser = new load_relief_frame_t(&s);
	event_t ev;
	ev.ev_class = EV_WINDOW;
	ev.ev_code = WIN_OPEN;
	chooser->infowin_event(&ev);
	EXPECT_EQ(picture_of(chooser, wmagic_load, "gui_load_relief.bmp"), 1277695272u);

	// the window shows the map's size only: no ground textures, whose
	// generation would depend on the worlds made before
	test_world_t::options_t plain;
	plain.textures = false;
	test_world_t world(16, 16, plain);
	enlarge_map_frame_t *enlarge = new enlarge_map_frame_t();
	enlarge->get_width_input().set_value(40);
	enlarge->action_triggered(&enlarge->get_width_input(), value_t(40));
	EXPECT_EQ(picture_of(enlarge, wmagic_enlarge_map, "gui_enlarge_map.bmp"), 1797443908u);
}

// Pinned after looking at the picture: the button for addons only where
// the user folder has them.
TEST_F(NewWorldPictureTest, ThePaksetChooserAsAPersonSeesIt)
{
	temp_dir_t program;
	for(const char *pak : { "pak64/", "pak.demo/" }) {
		ASSERT_TRUE(put(program, std::string(pak) + "ground.Outside.pak", "pak"));
	}
	std::filesystem::create_directories(std::filesystem::path(home.path()) / "addons" / "pak64");
	char saved_program_dir[sizeof(env_t::program_dir)];
	memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
	const std::string user = home.path() + "/";
	env_t::user_dir = user.c_str();
	env_t::objfilename = "";

	pakselector_t *chooser = new pakselector_t();
	chooser->fill_list();
	create_win(10, 10, chooser, wt_info, wmagic_none);
	fb_clear(specialcolormap_all_day[166]);
	chooser->draw(win_get_pos(chooser), chooser->get_windowsize());
	EXPECT_EQ(dr_screenshot(picture_path("gui_pakselector.bmp").c_str(), 0, 0, 640, 480), 1);
	EXPECT_EQ(fb_checksum(), 2578053040u);
	destroy_win(chooser);
	memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
}

} // namespace

#endif
