#ifndef TESTS_GUI_EDITOR_PICKERS_FIXTURE_H
#define TESTS_GUI_EDITOR_PICKERS_FIXTURE_H

// The map editor's pickers on a small world with trees, city buildings,
// attractions and factories of a test pakset: the pickers open through the
// window manager, and list rows, tabs and boxes are clicked where they are
// laid out. Needs KEL_HAVE_GAME_FONT.

#include <memory>
#include <string>
#include <vector>

#include "bauer/hausbauer.h"
#include "gui/citybuilding_edit.h"
#include "gui/extend_edit.h"
#include "keltool.h"
#include "kelworld.h"
#include "obj/baum.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/nature_fixture.h"
#include "support/required_objects.h"
#include "support/test_world.h"
#include "tool_options_fixture.h"

class editor_pickers_test_t : public tool_options_test_t
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	sint16 saved_raster = 0;

	// The translations of the pakset's objects, set before SetUp.
	std::string translations;

	void SetUp() override
	{
		tool_options_test_t::SetUp();
		if(!translations.empty()) {
			use_english(translations);
		}
		// the previews are laid out for tiles of this width
		saved_raster = display_set_base_raster_width(64);
		tool_t::init_menu();
		reset_factory_registries();
		clear_nature_registries();
	}

	// Loads the nodes (buildings, factories) and the trees, then makes the
	// world.
	void load(std::vector<pak_node_t> buildings, std::vector<pak_node_t> trees)
	{
		load_factory_pak(dir, std::move(buildings));
		if(!trees.empty()) {
			read_nodes(std::move(trees));
			ASSERT_TRUE(baum_t::successfully_loaded());
		}
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		w.reset();
		reset_factory_registries();
		clear_nature_registries();
		// the way tools registered with the road go before the menu's
		// tools, which would delete them a second time
		reset_descriptor_registries();
		tool_t::exit_menu();
		display_set_base_raster_width(saved_raster);
		tool_options_test_t::TearDown();
	}

	karte_t &welt() { return w->world(); }
	player_t *company() { return welt().get_active_player(); }
	tool_t *selected() { return welt().get_tool(company()->get_player_nr()); }
	bool query_selected()
	{
		return selected() != nullptr && selected() == tool_t::general_tool[TOOL_QUERY];
	}

	template<class T> T *open(T *win, ptrdiff_t magic)
	{
		create_win(10, 10, win, wt_info, magic);
		return win;
	}

	// A left click at a point of the window's client area.
	static void click_at(gui_frame_t *win, scr_coord p)
	{
		const scr_coord s = win_get_pos(win) + scr_coord(0, gui_theme_t::gui_titlebar_height) + p;
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, s.x, s.y, 1);
		check_pos_win(&press);
		event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, s.x, s.y, 0);
		check_pos_win(&release);
	}

public:
	// A flat tile of the base raster in one colour, so that a person sees
	// which preview shows which tile.
	static rle_image_t flat_tile(uint32 colour)
	{
		const int w = 64, h = 32;
		std::vector<uint32> px((size_t)(w * h), RLE_TRANSPARENT);
		for(int y = 0; y < h; y++) {
			const int half = y < h / 2 ? 2 * y + 2 : 2 * (h - y);
			for(int x = w / 2 - half; x < w / 2 + half; x++) {
				px[(size_t)(y * w + x)] = colour;
			}
		}
		return rle_encode(px, w, h);
	}

protected:

	// Draws the open picker with its title bar on a plain screen, writes
	// the screen as a BMP and returns its checksum.
	static uint32 picture(extend_edit_gui_t *win, const char *file)
	{
		win->set_windowsize(scr_size(440, 330));
		win->resize(scr_coord(0, 0));
		fb_clear(specialcolormap_all_day[166]);
		const scr_coord pos = win_get_pos(win);
		win->draw(pos, win->get_windowsize());
		kelwin_gadget_flags_t flags;
		flags.close = true;
		flags.help = win->get_help_filename() != nullptr;
		win_draw_window_title(pos, win->get_windowsize(), (system_color_t)win->get_titlecolor(), win->get_name(),
			env_t::front_window_text_color, win->get_weltpos(false), 0, false, false, flags);
		EXPECT_EQ(dr_screenshot(picture_path(file).c_str(), 0, 0, 640, 480), 1);
		return fb_checksum();
	}

	// Clicks row i of the picker's list.
	static void click_row(extend_edit_gui_t *win, int i)
	{
		const scr_coord tabs = win->get_tabs().get_pos();
		click_at(win, tabs + scr_coord(20, (sint16)(gui_tab_panel_t::header_vsize + 1 + i * large_font_total_height
			+ large_font_total_height / 2)));
		ASSERT_EQ(win->get_list().get_selection(), i);
	}

	// Clicks the header of tab i.
	static void click_tab(extend_edit_gui_t *win, int i)
	{
		const gui_tab_panel_t::tab_t &t = win->get_tabs().get_tab((uint32)i);
		click_at(win, win->get_tabs().get_pos() + scr_coord((sint16)(t.header_x + t.header_width / 2),
			(sint16)(gui_tab_panel_t::header_vsize / 2)));
	}

	// The texts of the list rows.
	static std::vector<std::string> rows(extend_edit_gui_t *win)
	{
		std::vector<std::string> out;
		for(uint32 i = 0; i < win->get_list().get_count(); i++) {
			out.push_back(win->get_list().get_element(i)->get_text());
		}
		return out;
	}

	// The row of the text, -1 when it is not listed.
	static int row_of(extend_edit_gui_t *win, const std::string &text)
	{
		const std::vector<std::string> r = rows(win);
		for(size_t i = 0; i < r.size(); i++) {
			if(r[i] == text) {
				return (int)i;
			}
		}
		return -1;
	}
};

#endif
