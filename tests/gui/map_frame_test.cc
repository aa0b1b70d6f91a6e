// The minimap window: the exclusions of the mode buttons, their columns,
// which mode changes recompute the map, the selectors of the network, the
// industry list, the right drag, the fit, and its savegame record in the
// old and the new form; the window drawn.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <memory>
#include <string>

#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/settings.h"
#include "gui/map_frame.h"
#include "kelevent.h"
#include "kelversion.h"
#include "kelworld.h"
#include "gui/kelwin.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/frame_check.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "display/kelgraph_images.h"
#include "display/kelgraph_text.h"
#include "utils/palette.h"
#include "gui_picture_fixture.h"

namespace {

// Shared set-up for the tests: a 16 x 16 world and the window f, opened under wmagic_minimap. The
// tests never delete f; they close it with destroy_win and, where they need a fresh one, assign a
// new window to f. Much of what is tested lives in statics and in the one map object that
// get_karte returns, so it outlives a window and has to be put back by hand.
class MapFrameTest : public gui_picture_test_t
{
protected:
	std::unique_ptr<test_world_t> w;
	sint32 saved_mode = 0;
	sint16 saved_scroll = 0;
	map_frame_t *f = nullptr;

	void SetUp() override
	{
		// The same 640 x 480 that the screenshots below copy, set before the base SetUp runs.
		screen_w = 640;
		screen_h = 480;
		gui_picture_test_t::SetUp();
		// Tests overwrite both settings, so their values are kept here for TearDown.
		saved_mode = env_t::default_mapmode;
		saved_scroll = env_t::scroll_multi;
		env_t::default_mapmode = reliefkarte_t::MAP_TOWNS;
		// These statics keep their values from window to window; they are reset before f is
		// constructed so that the order of the tests does not matter.
		map_frame_t::window_size = scr_size(0, 0);
		map_frame_t::legend_visible = false;
		map_frame_t::scale_visible = false;
		map_frame_t::directory_visible = false;
		map_frame_t::filter_factory_list = true;
		w = std::make_unique<test_world_t>(16, 16);
		w->world().get_settings().set_world_maximum_height(32);
		reliefkarte_t *k = reliefkarte_t::get_karte();
		k->isometric = false;
		// Brings the zoom to a known step whatever the last test left: first out until
		// change_zoom_factor refuses, then in again until the reduction is back at 1.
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
		// The window is closed while the world it shows still exists; w goes last of the three.
		destroy_win(wmagic_minimap);
		reliefkarte_t::get_karte()->isometric = false;
		reliefkarte_t::get_karte()->init();
		w.reset();
		env_t::default_mapmode = saved_mode;
		env_t::scroll_multi = saved_scroll;
		map_frame_t::window_size = scr_size(0, 0);
		map_frame_t::legend_visible = false;
		map_frame_t::scale_visible = false;
		map_frame_t::directory_visible = false;
		map_frame_t::filter_factory_list = true;
		reliefkarte_t::mode = reliefkarte_t::last_mode = reliefkarte_t::MAP_TOWNS;
		gui_picture_test_t::TearDown();
	}

	// Looks a button up by its text, so the tests do not depend on the order of the modes. Gives
	// -1 when no button has that text.
	int index_of(const char *text) const
	{
		for(int i = 0; i < map_frame_t::MODE_BUTTON_COUNT; i++) {
			if(std::string(map_frame_t::mode_text(i)) == text) {
				return i;
			}
		}
		return -1;
	}
	// Delivers the button's action straight to the window, without a mouse event. The ASSERT
	// leaves only this helper: after an unknown text the calling test runs on with a recorded
	// failure.
	void press(const char *text)
	{
		const int i = index_of(text);
		ASSERT_GE(i, 0) << text;
		f->action_triggered(&f->get_mode_button(i), value_t());
	}
	// The text must belong to a button, as the index is used here without a check for -1.
	bool pressed(const char *text) { return f->get_mode_button(index_of(text)).pressed; }
	// Draws the title bar and then the contents at pos, without going through the window list, so
	// a test decides exactly when a drawing happens.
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
	// first_stays tells whether the first button may remain pressed beside the second. Speedlimit
	// gives way to Traffic, for example, while Speedlimit and Towns are shown together.
	const struct { const char *first, *second; bool first_stays; } cases[] = {
		{ "Speedlimit", "Traffic", false },
		{ "Status", "hl_btn_sort_waiting", false },
		{ "Status", "Towns", true },
		{ "Speedlimit", "Towns", true },
		{ "Factories", "Depots", true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
		// Starts each pair with no mode on. Otherwise Towns, still pressed after the third pair,
		// would be released by the press in the fourth.
		env_t::default_mapmode = 0;
		press(c.first);
		ASSERT_TRUE(pressed(c.first));
		press(c.second);
		EXPECT_TRUE(pressed(c.second));
		EXPECT_EQ(pressed(c.first), c.first_stays);
		// The mode is held twice, in the setting and in the map; a press has to leave both equal.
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
	// With these sizes a column takes 100 + 4 = 104 pixels. The 400 pixels inside the frame hold
	// three columns, which end at 2 * 104 + 100 = 308; a fourth would end at 412.
	gui_theme_t::gui_button_size.w = 100;
	gui_theme_t::gui_hspace = 4;
	f->set_windowsize(scr_size((sint16)(400 + gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right), 400));
	f->show_hide_legend(true);
	int columns = 0, rows = 0;
	for(int i = 0; i < map_frame_t::MODE_BUTTON_COUNT; i++) {
		const scr_coord p = f->get_mode_button(i).get_pos();
		// Turns a position into a column number: x = 0 gives 1, x = 104 gives 2, x = 208 gives 3.
		// The largest one found is the number of columns.
		columns = std::max(columns, p.x / 104 + 1);
		// Measured from the first button, so the offset of the whole block drops out.
		rows = std::max(rows, (p.y - f->get_mode_button(0).get_pos().y) / (gui_theme_t::gui_button_size.h + gui_theme_t::gui_vspace) + 1);
	}
	EXPECT_EQ(columns, 3);
	EXPECT_EQ(rows, 8);
	// One row pitch more than the 8 rows of buttons.
	EXPECT_EQ(f->get_legend().get_size().h, 9 * (gui_theme_t::gui_button_size.h + gui_theme_t::gui_vspace));
}


TEST_F(MapFrameTest, OnlyTileModesRecomputeTheMap)
{
	reliefkarte_t *k = reliefkarte_t::get_karte();
	// Drawn once before the count is taken, so a calculation still due from opening the window is
	// not charged to the presses below.
	draw_window(f, win_get_pos(f));
	const uint32 base = k->get_calc_map_count();
	press("Factories");
	draw_window(f, win_get_pos(f));
	press("Towns");
	draw_window(f, win_get_pos(f));
	// Both modes have been switched and drawn by now, and the tiles were not calculated again for
	// either.
	EXPECT_EQ(k->get_calc_map_count(), base);
	press("Speedlimit");
	draw_window(f, win_get_pos(f));
	// Exactly one more: the tile mode costs a single calculation, not one for the press and
	// another for the drawing.
	EXPECT_EQ(k->get_calc_map_count(), base + 1);
}


TEST_F(MapFrameTest, TheSelectorsOfferWhatTheGameHasAndSetTheFilters)
{
	// a company counts once it runs a convoy this year
	w->world().get_player(0)->get_finance()->com_year(COMMON_CONVOYS) = 1;
	// The window from SetUp was opened before the company had a convoy, so a new one is opened
	// with the figure in place.
	destroy_win(wmagic_minimap);
	f = new map_frame_t();
	create_win(10, 10, f, wt_info, wmagic_minimap);
	reliefkarte_t *k = reliefkarte_t::get_karte();

	EXPECT_EQ(f->get_company_choices().get_count(), 2u);
	// The list holds player numbers, with -1 in front for no restriction. Item 1 is therefore
	// player 0, and the item index must not be taken for the player number.
	EXPECT_EQ(f->get_company_choices()[0], -1);
	EXPECT_EQ(f->get_company_choices()[1], 0);
	const vector_tpl<const goods_desc_t *> &freight = f->get_freight_choices();
	// An ASSERT, because the next lines read items 0 to 3.
	ASSERT_GE(freight.get_count(), 4u);
	EXPECT_EQ(freight[0], nullptr);
	EXPECT_EQ(freight[1], goods_manager_t::passengers);
	EXPECT_EQ(freight[2], goods_manager_t::mail);
	EXPECT_EQ(freight[3], goods_manager_t::none);
	EXPECT_EQ(f->get_linetype_selector().count_elements(), 9u);
	EXPECT_EQ(std::string(f->get_linetype_selector().get_element(2)->get_text()), "Train");

	// Does by hand the two steps of a user's choice: the box takes the selection, then the window
	// is told of it with the same index.
	const auto choose = [this](gui_combobox_t &box, sint32 i) {
		box.set_selection(i);
		f->action_triggered(&box, value_t(i));
	};
	// The three boxes map their index differently: company item 1 becomes player 0, line type item
	// 2 stays 2, and freight item 2 becomes the goods at that place of the list, mail.
	choose(f->get_company_selector(), 1);
	choose(f->get_linetype_selector(), 2);
	choose(f->get_freight_selector(), 2);
	f->action_triggered(&f->get_free_capacity_button(), value_t());
	EXPECT_EQ(k->company_filter, 0);
	EXPECT_EQ(k->linetype_filter, 2);
	EXPECT_EQ(k->freight_filter, goods_manager_t::mail);
	EXPECT_TRUE(k->colour_by_load);
	EXPECT_TRUE(f->get_free_capacity_button().pressed);
	// Nothing has been drawn since the choices, so the recalculation they asked for is still
	// waiting.
	EXPECT_TRUE(k->is_recalc_pending());
}


TEST_F(MapFrameTest, TheIndustryListShowsEachNameAndColourOnce)
{
	temp_dir_t dir;
	pak_test_folder_t folder(dir);
	// The registries are global: they are emptied here so that only the kinds below are counted,
	// and again at the end of the test.
	reset_factory_registries();
	const std::string long_name = "Northern Steel and Iron Works of the Valley";
	// Five kinds give three entries: MineA and MineB share both their translated name and colour
	// 40 and become one, and Rare drops out for its chance of 0.
	const struct { const char *name; uint8 colour; uint16 chance; } kinds[] = {
		{ "MineA", 40, 100 }, { "MineB", 40, 100 }, { "Works", 50, 100 }, { long_name.c_str(), 60, 100 },
		// never placed: not listed
		{ "Rare", 70, 0 },
	};
	std::vector<pak_node_t> nodes;
	for(const auto &kind : kinds) {
		pak_factory_t fk;
		fk.map_colour = kind.colour;
		fk.chance = kind.chance;
		nodes.push_back(factory_pak_node(kind.name, fk, {}, {}));
	}
	load_factory_pak(dir, std::move(nodes));
	// The text alternates key and translation; both mine keys become "Mine".
	use_english("MineA\nMine\nMineB\nMine\n");

	// The narrowest window gives the narrowest columns, so the long name has to be cut.
	f->set_windowsize(f->get_min_windowsize());
	f->action_triggered(&f->get_directory_button(), value_t());
	EXPECT_TRUE(map_frame_t::directory_visible);
	EXPECT_TRUE(f->get_directory_button().pressed);
	// only the factories the map has: none
	EXPECT_TRUE(f->get_filter_factory_button().pressed);
	EXPECT_EQ(map_frame_t::get_factory_legend().get_count(), 0u);

	f->action_triggered(&f->get_filter_factory_button(), value_t());
	EXPECT_FALSE(map_frame_t::filter_factory_list);
	const vector_tpl<map_frame_t::legend_entry_t> &legend = map_frame_t::get_factory_legend();
	ASSERT_EQ(legend.get_count(), 3u);
	int mines = 0;
	bool long_cut = false;
	for(const map_frame_t::legend_entry_t &e : legend) {
		mines += e.text == "Mine";
		EXPECT_NE(e.colour, specialcolormap_all_day[70]);
		// Colour 60 belongs to the long name alone, so the entry is found by colour, its text
		// having been shortened.
		if(e.colour == specialcolormap_all_day[60]) {
			// cut to the column with ".." after at least 12 bytes
			long_cut = e.text.size() >= 14 && e.text.size() < long_name.size() &&
			           e.text.compare(e.text.size() - 2, 2, "..") == 0 && long_name.compare(0, 12, e.text, 0, 12) == 0;
		}
	}
	EXPECT_EQ(mines, 1);
	EXPECT_TRUE(long_cut);

	// each entry is a box in its colour before its name, row by row
	fb_clear(specialcolormap_all_day[166]);
	const scr_coord pos = win_get_pos(f);
	draw_window(f, pos);
	EXPECT_EQ(dr_screenshot(picture_path("minimap_industry.bmp").c_str(), 0, 0, 640, 480), 1);
	const scr_size ind = gui_theme_t::gui_indicator_size;
	// Top of the first box: window position, title bar, start of the directory, the filter button
	// with its gap, then half of what the text line is higher than the box.
	const int top = pos.y + gui_theme_t::gui_titlebar_height + f->get_directory().get_pos().y +
	                f->get_filter_factory_button().get_size().h + gui_theme_t::gui_vspace +
	                (large_font_total_height - ind.h) / 2;
	// Samples the middle of the box, away from its edges.
	EXPECT_EQ(fb_pixel(pos.x + gui_theme_t::gui_frame_left + ind.w / 2, top + ind.h / 2), legend[0].colour);

	f->action_triggered(&f->get_directory_button(), value_t());
	EXPECT_FALSE(map_frame_t::directory_visible);
	reset_factory_registries();
	use_english("");
}


TEST_F(MapFrameTest, RightDoubleClickFitsTheMap)
{
	// A zoom_in of -1 stands for no fixed value: the magnification then has to be above 1 and the
	// map still fit the pane.
	const struct { sint16 w, h; sint16 zoom_in, zoom_out; } cases[] = {
		// magnified as far as the pane takes it
		{ 16, 16, -1, 1 },
		// even at 1:16 higher than the pane: it ends there
		{ 16, 4096, 1, 16 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.h);
		// The window is closed before its world is replaced, and a new one is opened on the new
		// world.
		destroy_win(wmagic_minimap);
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(c.w, c.h, o);
		f = new map_frame_t();
		create_win(10, 10, f, wt_info, wmagic_minimap);
		reliefkarte_t *k = reliefkarte_t::get_karte();
		event_t ev;
		ev.ev_class = EV_DOUBLE_CLICK;
		ev.ev_code = MOUSE_RIGHTBUTTON;
		EXPECT_TRUE(f->infowin_event(&ev));
		// For the tall map, 4096 squares at 1:16 are still 256 pixels high, yet the reduction
		// stops at 16.
		EXPECT_EQ(k->get_zoom_out(), c.zoom_out);
		if(c.zoom_in > 0) {
			EXPECT_EQ(k->get_zoom_in(), c.zoom_in);
		}
		else {
			EXPECT_GT(k->get_zoom_in(), 1);
			EXPECT_LE(k->get_size().w, f->get_scrolly().get_size().w);
			EXPECT_LE(k->get_size().h, f->get_scrolly().get_size().h);
		}
	}
}


TEST_F(MapFrameTest, RightDragScrollsTwiceTheMouseWay)
{
	reliefkarte_t *k = reliefkarte_t::get_karte();
	// Magnified as far as it goes, so that the map is higher than the pane and there is something
	// to scroll.
	while(k->change_zoom_factor(true)) {
	}
	f->set_windowsize(f->get_min_windowsize());
	f->resize(scr_coord(0, 0));
	// from 40, the mouse 10 pixels down: twice that way, or back against it
	const struct { sint16 multi; sint32 want_y; } cases[] = { { 1, 40 + 2 * 10 }, { -1, 40 - 2 * 10 } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.multi);
		env_t::scroll_multi = c.multi;
		// Set again for each case, since the drag before has moved it.
		f->get_scrolly().set_scroll_position(40, 40);
		const scr_coord p = f->get_scrolly().get_pos();
		event_t ev;
		ev.ev_class = EV_DRAG;
		ev.button_state = MOUSE_RIGHTBUTTON;
		ev.cx = p.x + 20;
		// Window coordinates include the title bar while the pane's position does not, so its
		// height is added; the extra 20 puts the point inside the pane.
		ev.cy = p.y + gui_theme_t::gui_titlebar_height + 20;
		ev.mx = ev.cx + 10;
		ev.my = ev.cy + 10;
		EXPECT_TRUE(f->infowin_event(&ev));
		// the 16-square map is narrower than the narrowest pane: only the
		// height scrolls
		EXPECT_EQ(f->get_scrolly().get_scroll_y(), c.want_y);
	}
}


TEST_F(MapFrameTest, RecordRoundTripsInTheOldAndTheNewForm)
{
	// want is what has to be left of mode after saving and loading: the old version loses
	// MAP_TOWNS, the new one loses nothing.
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
		// One step in before saving and one step out before loading, so the stored zoom differs
		// from the one in force when the record is read.
		reliefkarte_t::get_karte()->change_zoom_factor(true);
		{
			// Writes in its own block, so the file is closed before it is opened again for
			// reading.
			loadsave_t save;
			ASSERT_TRUE(save.wr_open(file.c_str(), loadsave_t::binary, "pak", c.version));
			f->rdwr(&save);
			ASSERT_EQ(save.close(), nullptr);
		}
		const sint16 zoom_in = reliefkarte_t::get_karte()->get_zoom_in();
		// Mode, projection and zoom are all changed, so the values checked below can only come
		// from the file.
		env_t::default_mapmode = 0;
		reliefkarte_t::get_karte()->isometric = false;
		reliefkarte_t::get_karte()->change_zoom_factor(false);
		loadsave_t load;
		ASSERT_TRUE(load.rd_open(file.c_str()));
		f->rdwr(&load);
		EXPECT_EQ((uint32)env_t::default_mapmode, c.want);
		EXPECT_TRUE(reliefkarte_t::get_karte()->isometric);
		EXPECT_EQ(reliefkarte_t::get_karte()->get_zoom_in(), zoom_in);
		// The buttons have to follow the loaded mode, not just the setting.
		EXPECT_TRUE(pressed("Traffic"));
		reliefkarte_t::get_karte()->isometric = false;
	}
}


TEST_F(MapFrameTest, RecordedSelectionsComeBackAndAMissingOneGivesAll)
{
	temp_dir_t dir;
	const std::string file = dir.path() + "/map.sve";
	w->world().get_player(0)->get_finance()->com_year(COMMON_CONVOYS) = 1;
	destroy_win(wmagic_minimap);
	f = new map_frame_t();
	create_win(10, 10, f, wt_info, wmagic_minimap);
	// Item 1 is player 0, which has its place in the list thanks to the convoy entered above.
	f->get_company_selector().set_selection(1);
	f->action_triggered(&f->get_company_selector(), value_t(1));
	f->get_linetype_selector().set_selection(3);
	f->action_triggered(&f->get_linetype_selector(), value_t(3));
	f->action_triggered(&f->get_directory_button(), value_t());
	{
		loadsave_t save;
		ASSERT_TRUE(save.wr_open(file.c_str(), loadsave_t::binary, "pak", KEL_SAVEGAME_VER_STR));
		f->rdwr(&save);
		ASSERT_EQ(save.close(), nullptr);
	}
	// the company no longer runs convoys: its item is gone
	w->world().get_player(0)->get_finance()->com_year(COMMON_CONVOYS) = 0;
	destroy_win(wmagic_minimap);
	// The static outlives the closed window; without this the directory would be open already and
	// loading it would prove nothing.
	map_frame_t::directory_visible = false;
	f = new map_frame_t();
	create_win(10, 10, f, wt_info, wmagic_minimap);
	loadsave_t load;
	ASSERT_TRUE(load.rd_open(file.c_str()));
	f->rdwr(&load);
	reliefkarte_t *k = reliefkarte_t::get_karte();
	// The stored company finds no item, so the box falls back to item 0 and the filter to -1. The
	// line type stored beside it is kept, so one missing choice does not discard the rest.
	EXPECT_EQ(f->get_company_selector().get_selection(), 0);
	EXPECT_EQ(k->company_filter, -1);
	EXPECT_EQ(f->get_linetype_selector().get_selection(), 3);
	EXPECT_EQ(k->linetype_filter, 3);
	EXPECT_TRUE(map_frame_t::directory_visible);
	EXPECT_TRUE(f->get_directory_button().pressed);
}


TEST_F(MapFrameTest, WindowDrawnForAPersonToLookAt)
{
	// texts are their keys, whatever language another test left
	use_english("");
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
	f->show_hide_legend(true);
	f->show_hide_scale(true);
	const struct { bool iso; const char *file; uint32 pinned; } cases[] = {
		// pinned after looking at the pictures
		{ false, "minimap_flat.bmp", 2364600651u },
		{ true, "minimap_iso.bmp", 1179644649u },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file);
		// The button toggles, so it is pressed only when the state differs: SetUp leaves the flat
		// view, the first case needs no press and the second needs one.
		if(k->isometric != c.iso) {
			f->action_triggered(&f->get_iso_button(), value_t());
		}
		// The checksum is taken over the frame buffer, so what an earlier drawing left must be
		// wiped first.
		fb_clear(specialcolormap_all_day[166]);
		draw_window(f, win_get_pos(f));
		EXPECT_EQ(dr_screenshot(picture_path(c.file).c_str(), 0, 0, 640, 480), 1);
		// Compared after the picture is written, and with EXPECT, so a mismatch still leaves the
		// file to look at.
		EXPECT_EQ(fb_checksum(), c.pinned);
		// the water squares are in the buffer in their depth colour
		const system_color_t water = reliefkarte_t::calc_hoehe_farbe(w->world().lookup_hgt(koord(3, 3)), 0);
		const array2d_tpl<system_color_t> *buf = k->get_colour_buffer();
		ASSERT_NE(buf, nullptr);
		bool found = false;
		// Both loops test found, so the search ends at the first square in the water colour.
		for(uint32 y = 0; y < buf->get_height() && !found; y++) {
			for(uint32 x = 0; x < buf->get_width() && !found; x++) {
				found = buf->at(x, y) == water;
			}
		}
		EXPECT_TRUE(found);
	}
	tile_raster_width = saved_raster;
}

} // namespace

#endif
