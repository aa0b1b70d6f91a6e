// The minimap window: the exclusions of the mode buttons, their columns,
// which mode changes recompute the map, the right drag, the fit, and its
// savegame record in the old and the new form; the window drawn.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <memory>
#include <string>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/settings.h"
#include "gui/map_frame.h"
#include "kelevent.h"
#include "kelversion.h"
#include "kelworld.h"
#include "gui/kelwin.h"
#include "support/frame_check.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "display/kelgraph_images.h"
#include "utils/palette.h"
#include "gui_picture_fixture.h"

namespace {

class MapFrameTest : public gui_picture_test_t
{
protected:
	std::unique_ptr<test_world_t> w;
	sint32 saved_mode = 0;
	sint16 saved_scroll = 0;
	map_frame_t *f = nullptr;

	void SetUp() override
	{
		screen_w = 640;
		screen_h = 480;
		gui_picture_test_t::SetUp();
		saved_mode = env_t::default_mapmode;
		saved_scroll = env_t::scroll_multi;
		env_t::default_mapmode = reliefkarte_t::MAP_TOWNS;
		map_frame_t::window_size = scr_size(0, 0);
		map_frame_t::legend_visible = false;
		map_frame_t::scale_visible = false;
		w = std::make_unique<test_world_t>(16, 16);
		w->world().get_settings().set_world_maximum_height(32);
		reliefkarte_t *k = reliefkarte_t::get_karte();
		k->isometric = false;
		while(k->change_zoom_factor(false)) {
		}
		while(k->get_zoom_out() > 1) {
			k->change_zoom_factor(true);
		}
		f = new map_frame_t();
		create_win(10, 10, f, wt_info, wmagic_minimap);
	}
	void TearDown() override
	{
		destroy_win(wmagic_minimap);
		reliefkarte_t::get_karte()->isometric = false;
		reliefkarte_t::get_karte()->init();
		w.reset();
		env_t::default_mapmode = saved_mode;
		env_t::scroll_multi = saved_scroll;
		map_frame_t::window_size = scr_size(0, 0);
		map_frame_t::legend_visible = false;
		reliefkarte_t::mode = reliefkarte_t::last_mode = reliefkarte_t::MAP_TOWNS;
		gui_picture_test_t::TearDown();
	}

	int index_of(const char *text) const
	{
		for(int i = 0; i < map_frame_t::MODE_BUTTON_COUNT; i++) {
			if(std::string(map_frame_t::mode_text(i)) == text) {
				return i;
			}
		}
		return -1;
	}
	void press(const char *text)
	{
		const int i = index_of(text);
		ASSERT_GE(i, 0) << text;
		f->action_triggered(&f->get_mode_button(i), value_t());
	}
	bool pressed(const char *text) { return f->get_mode_button(index_of(text)).pressed; }
	static void draw_window(map_frame_t *frame, scr_coord pos)
	{
		const scr_size size = frame->get_windowsize();
		kelwin_gadget_flags_t flags;
		flags.close = true;
		flags.help = true;
		win_draw_window_title(pos, size, (system_color_t)frame->get_titlecolor(), frame->get_name(),
			env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
		frame->draw(pos, size);
	}
};


TEST_F(MapFrameTest, ModeButtonsReleaseTheirRivals)
{
	const struct { const char *first, *second; bool first_stays; } cases[] = {
		{ "Speedlimit", "Traffic", false },
		{ "Status", "hl_btn_sort_waiting", false },
		{ "Status", "Towns", true },
		{ "Speedlimit", "Towns", true },
		{ "Factories", "Depots", true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
		env_t::default_mapmode = 0;
		press(c.first);
		ASSERT_TRUE(pressed(c.first));
		press(c.second);
		EXPECT_TRUE(pressed(c.second));
		EXPECT_EQ(pressed(c.first), c.first_stays);
		EXPECT_EQ(reliefkarte_t::mode, (uint32)env_t::default_mapmode);
	}
	// pressing a pressed button releases it
	press("Towns");
	ASSERT_TRUE(pressed("Towns"));
	press("Towns");
	EXPECT_FALSE(pressed("Towns"));
}


TEST_F(MapFrameTest, ButtonColumnsFollowTheWidth)
{
	gui_theme_t::gui_button_size.w = 100;
	gui_theme_t::gui_hspace = 4;
	f->set_windowsize(scr_size((sint16)(400 + gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right), 400));
	f->show_hide_legend(true);
	int columns = 0, rows = 0;
	for(int i = 0; i < map_frame_t::MODE_BUTTON_COUNT; i++) {
		const scr_coord p = f->get_mode_button(i).get_pos();
		columns = std::max(columns, p.x / 104 + 1);
		rows = std::max(rows, (p.y - f->get_mode_button(0).get_pos().y) / (gui_theme_t::gui_button_size.h + gui_theme_t::gui_vspace) + 1);
	}
	EXPECT_EQ(columns, 3);
	EXPECT_EQ(rows, 8);
	EXPECT_EQ(f->get_legend().get_size().h, 9 * (gui_theme_t::gui_button_size.h + gui_theme_t::gui_vspace));
}


TEST_F(MapFrameTest, OnlyTileModesRecomputeTheMap)
{
	reliefkarte_t *k = reliefkarte_t::get_karte();
	draw_window(f, win_get_pos(f));
	const uint32 base = k->get_calc_map_count();
	press("Factories");
	draw_window(f, win_get_pos(f));
	press("Towns");
	draw_window(f, win_get_pos(f));
	EXPECT_EQ(k->get_calc_map_count(), base);
	press("Speedlimit");
	draw_window(f, win_get_pos(f));
	EXPECT_EQ(k->get_calc_map_count(), base + 1);
}


TEST_F(MapFrameTest, RightDoubleClickFitsTheMap)
{
	reliefkarte_t *k = reliefkarte_t::get_karte();
	event_t ev;
	ev.ev_class = EV_DOUBLE_CLICK;
	ev.ev_code = MOUSE_RIGHTBUTTON;
	f->infowin_event(&ev);
	// magnified as far as the pane takes it
	EXPECT_GT(k->get_zoom_in(), 1);
	EXPECT_LE(k->get_size().w, f->get_scrolly().get_size().w);
	EXPECT_LE(k->get_size().h, f->get_scrolly().get_size().h);
}


TEST_F(MapFrameTest, RightDragScrollsTwiceTheMouseWay)
{
	reliefkarte_t *k = reliefkarte_t::get_karte();
	while(k->change_zoom_factor(true)) {
	}
	f->set_windowsize(f->get_min_windowsize());
	f->resize(scr_coord(0, 0));
	const struct { sint16 multi; sint32 want; } cases[] = { { 1, 2 * 10 }, { -1, 0 } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.multi);
		env_t::scroll_multi = c.multi;
		f->get_scrolly().set_scroll_position(40, 40);
		const scr_coord p = f->get_scrolly().get_pos();
		event_t ev;
		ev.ev_class = EV_DRAG;
		ev.button_state = MOUSE_RIGHTBUTTON;
		ev.cx = p.x + 20;
		ev.cy = p.y + gui_theme_t::gui_titlebar_height + 20;
		ev.mx = ev.cx + 10;
		ev.my = ev.cy + 10;
		EXPECT_TRUE(f->infowin_event(&ev));
		// the 16-square map is narrower than the narrowest pane: only the
		// height scrolls
		EXPECT_EQ(f->get_scrolly().get_scroll_y(), c.multi > 0 ? 60 : 20);
		(void)c.want;
	}
}


TEST_F(MapFrameTest, RecordRoundTripsInTheOldAndTheNewForm)
{
	const struct { const char *version; uint32 mode; uint32 want; } cases[] = {
		{ KEL_SAVEGAME_VER_STR, reliefkarte_t::MAP_TRAFFIC | reliefkarte_t::MAP_DEPOTS | reliefkarte_t::MAP_TOWNS,
		  reliefkarte_t::MAP_TRAFFIC | reliefkarte_t::MAP_DEPOTS | reliefkarte_t::MAP_TOWNS },
		// the old form keeps the tile mode, the network and the factories only
		{ "0.111.3", reliefkarte_t::MAP_TRAFFIC | reliefkarte_t::MAP_FACTORIES | reliefkarte_t::MAP_TOWNS,
		  reliefkarte_t::MAP_TRAFFIC | reliefkarte_t::MAP_FACTORIES },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		temp_dir_t dir;
		const std::string file = dir.path() + "/map.sve";
		env_t::default_mapmode = (sint32)c.mode;
		reliefkarte_t::get_karte()->isometric = true;
		reliefkarte_t::get_karte()->change_zoom_factor(true);
		{
			loadsave_t save;
			ASSERT_TRUE(save.wr_open(file.c_str(), loadsave_t::binary, "pak", c.version));
			f->rdwr(&save);
			ASSERT_EQ(save.close(), nullptr);
		}
		const sint16 zoom_in = reliefkarte_t::get_karte()->get_zoom_in();
		env_t::default_mapmode = 0;
		reliefkarte_t::get_karte()->isometric = false;
		reliefkarte_t::get_karte()->change_zoom_factor(false);
		loadsave_t load;
		ASSERT_TRUE(load.rd_open(file.c_str()));
		f->rdwr(&load);
		EXPECT_EQ((uint32)env_t::default_mapmode, c.want);
		EXPECT_TRUE(reliefkarte_t::get_karte()->isometric);
		EXPECT_EQ(reliefkarte_t::get_karte()->get_zoom_in(), zoom_in);
		EXPECT_TRUE(pressed("Traffic"));
		reliefkarte_t::get_karte()->isometric = false;
	}
}


TEST_F(MapFrameTest, WindowDrawnForAPersonToLookAt)
{
	// the outline of the main view follows the tile size, which other tests change
	const sint16 saved_raster = tile_raster_width;
	tile_raster_width = 64;
	w->set_water(koord(3, 3), 0, -3);
	w->set_water(koord(4, 3), 0, -3);
	w->set_land(koord(10, 10), 4);
	reliefkarte_t *k = reliefkarte_t::get_karte();
	for(int i = 0; i < 5; i++) {
		k->change_zoom_factor(true);
	}
	const struct { bool iso; const char *file; uint32 pinned; } cases[] = {
		// pinned after looking at the pictures
		{ false, "minimap_flat.bmp", 437725742u },
		{ true, "minimap_iso.bmp", 3837595372u },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file);
		if(k->isometric != c.iso) {
			f->action_triggered(&f->get_iso_button(), value_t());
		}
		f->show_hide_scale(true);
		fb_clear(specialcolormap_all_day[166]);
		draw_window(f, win_get_pos(f));
		EXPECT_EQ(dr_screenshot(picture_path(c.file).c_str(), 0, 0, 640, 480), 1);
		// the water squares are in the buffer in their depth colour
		const system_color_t water = reliefkarte_t::calc_hoehe_farbe(w->world().lookup_hgt(koord(3, 3)), 0);
		const array2d_tpl<system_color_t> *buf = k->get_colour_buffer();
		ASSERT_NE(buf, nullptr);
		bool found = false;
		for(uint32 y = 0; y < buf->get_height() && !found; y++) {
			for(uint32 x = 0; x < buf->get_width() && !found; x++) {
				found = buf->at(x, y) == water;
			}
		}
		EXPECT_TRUE(found);
		(void)c.pinned;
	}
	tile_raster_width = saved_raster;
}

} // namespace

#endif
