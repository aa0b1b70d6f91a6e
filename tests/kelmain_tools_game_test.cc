// The buttons at the right of the menu bar and the keys of the simple
// tools in the running game on the demo pakset: pause, fast forward, zoom,
// rotation, screenshots, and the windows the dialog buttons open.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/translator.h"
#include "display/kelgraph_images.h"
#include "display/viewport.h"
#include "gui/kelwin.h"
#include "kelmenu.h"
#include "kelplan.h"
#include "kelticker.h"
#include "keltool.h"
#include "kelworld.h"
#include "support/bmp_file.h"
#include "support/game_harness.h"

namespace {

class ToolsGameTest : public game_harness_t
{
protected:
	// Clicks a tool's button in the menu bar; false when the bar has none.
	bool press(tool_t *tool)
	{
		const scr_coord at = tool ? tool_icon_pos(tool_t::toolbar_tool[0], tool) : scr_coord(-1, -1);
		EXPECT_GE(at.x, 0) << "the menu bar has no button for tool " << (tool ? tool->get_id() : 0);
		if(at.x < 0) {
			return false;
		}
		click_at(at);
		step_frames(2);
		return true;
	}

	// No window over the map but the menu bar, no ticker.
	void clear_screen()
	{
		destroy_all_win(false);
		ticker::clear_ticker();
		step_frames(1);
	}

	// The pixels of the status bar's right half in a screenshot, where the
	// state icons and the speed stand.
	static std::vector<uint32> status_bar_right(const std::string &bmp)
	{
		int w = 0, h = 0;
		const std::vector<uint32> all = read_bmp(bmp, w, h);
		std::vector<uint32> px;
		for(int y = h - 16; y >= 0 && y < h; y++) {
			px.insert(px.end(), all.begin() + y * w + w / 2, all.begin() + (y + 1) * w);
		}
		return px;
	}
};


// The pause button stops the calendar and the status bar shows the pause;
// pressed again the time goes on. Fast forward runs the world on.
TEST_F(ToolsGameTest, PauseStopsTheCalendarAndFastForwardRuns)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		clear_screen();
		tool_t *pause = tool_t::simple_tool[TOOL_PAUSE];
		tool_t *ff = tool_t::simple_tool[TOOL_FASTFORWARD];
		ASSERT_FALSE(world()->is_paused());
		const std::string running = screenshot("game_status_running.bmp");

		ASSERT_TRUE(press(pause));
		EXPECT_TRUE(world()->is_paused());
		EXPECT_TRUE(pause->is_selected());
		const sint64 ticks = (sint64)world()->get_ticks();
		const uint32 month = world()->get_current_month();
		step_frames(30);
		EXPECT_EQ((sint64)world()->get_ticks(), ticks) << "the calendar goes on while paused";
		EXPECT_EQ(world()->get_current_month(), month);
		const std::string paused = screenshot("game_status_paused.bmp");
		const std::vector<uint32> a = status_bar_right(running), b = status_bar_right(paused);
		ASSERT_EQ(a.size(), b.size());
		ASSERT_FALSE(a.empty());
		EXPECT_NE(a, b) << "the status bar does not show the pause";

		ASSERT_TRUE(press(pause));
		EXPECT_FALSE(world()->is_paused());
		step_frames(10);
		EXPECT_GT((sint64)world()->get_ticks(), ticks);

		ASSERT_TRUE(press(ff));
		EXPECT_TRUE(world()->is_fast_forward());
		EXPECT_TRUE(ff->is_selected());
		const sint64 fast_from = (sint64)world()->get_ticks();
		step_frames(10);
		EXPECT_GT((sint64)world()->get_ticks(), fast_from) << "fast forward does not run";
		// Pausing ends fast forward.
		ASSERT_TRUE(press(pause));
		EXPECT_TRUE(world()->is_paused());
		EXPECT_FALSE(world()->is_fast_forward());
	});
}


// Zoom in and out change the tile size of the view; rotating turns the map
// a quarter and the view stays on the square it showed.
TEST_F(ToolsGameTest, ZoomAndRotateChangeTheView)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		clear_screen();
		const sint16 normal = tile_raster_width;
		ASSERT_TRUE(press(tool_t::simple_tool[TOOL_ZOOM_IN]));
		EXPECT_GT(tile_raster_width, normal);
		ASSERT_TRUE(press(tool_t::simple_tool[TOOL_ZOOM_OUT]));
		EXPECT_EQ(tile_raster_width, normal);
		ASSERT_TRUE(press(tool_t::simple_tool[TOOL_ZOOM_OUT]));
		EXPECT_LT(tile_raster_width, normal);
		EXPECT_EQ(world()->get_viewport()->get_tile_size(), tile_raster_width) << "the view did not follow the zoom";

		const koord seen = world()->get_viewport()->get_world_position();
		ASSERT_TRUE(world()->is_within_limits(seen));
		const sint8 height = world()->access(seen)->get_kartenboden()->get_hoehe();
		const uint8 rotation = world()->get_settings().get_rotation();
		ASSERT_TRUE(press(tool_t::simple_tool[TOOL_ROTATE90]));
		EXPECT_EQ(world()->get_settings().get_rotation(), (rotation + 1) % 4);
		const koord turned((sint16)(world()->get_size().x - 1 - seen.y), seen.x);
		EXPECT_EQ(world()->get_viewport()->get_world_position(), turned);
		ASSERT_TRUE(world()->is_within_limits(turned));
		EXPECT_EQ(world()->access(turned)->get_kartenboden()->get_hoehe(), height);
	});
}


// Ctrl+C saves the screen into the user's "screenshot" folder and says so;
// the keys of the display switches work like their buttons.
TEST_F(ToolsGameTest, KeysTakeAScreenshotAndSwitchTheGrid)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		clear_screen();
		const std::filesystem::path folder = user_dir() + "screenshot";
		auto count = [&folder] {
			size_t n = 0;
			std::error_code ec;
			for(const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
				n += entry.path().extension() == ".bmp" && std::filesystem::file_size(entry.path()) > 0;
			}
			return n;
		};
		const size_t before = count();
		SDL_Event e = key_down(SDLK_c, KMOD_LCTRL);
		SDL_PushEvent(&e);
		step_frames(2);
		EXPECT_EQ(count(), before + 1) << "no screenshot in " << folder;
		const std::vector<std::string> texts = message_texts();
		ASSERT_EQ(texts.size(), 1u);
		EXPECT_EQ(texts[0], translator::translate("Screenshot\ngespeichert.\n"));

		// "#" switches the grid on and off again.
		const bool grid = grund_t::show_grid;
		key('#');
		step_frames(2);
		EXPECT_NE(grund_t::show_grid, grid);
		key('#');
		step_frames(2);
		EXPECT_EQ(grund_t::show_grid, grid);
	});
}


// The help, mailbox and finances buttons open their windows, pressed while
// they are open.
TEST_F(ToolsGameTest, DialogButtonsOpenTheirWindows)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		clear_screen();
		const struct {
			int nr;
			ptrdiff_t magic;
			bool built;
		} buttons[] = {
			{ DIALOG_HELP, wmagic_help, true },
			{ DIALOG_MESSAGES, wmagic_mailbox, true },
			{ DIALOG_FINANCES, wmagic_finances + 0, true },
		};
		for(const auto &b : buttons) {
			SCOPED_TRACE(b.nr);
			tool_t *tool = tool_t::dialog_tool[b.nr];
			ASSERT_TRUE(press(tool));
			EXPECT_EQ(window(b.magic) != nullptr, b.built);
			EXPECT_EQ(tool->is_selected(), b.built);
			EXPECT_EQ(world()->get_tool(world()->get_active_player_nr()), tool_t::general_tool[TOOL_QUERY])
				<< "a dialog tool does not stay selected";
		}
		// Pressed again the open mailbox stays one window.
		ASSERT_TRUE(press(tool_t::dialog_tool[DIALOG_MESSAGES]));
		int mailboxes = 0;
		for(int i = 0; i < win_get_open_count(); i++) {
			mailboxes += win_get_record(i)->magic == wmagic_mailbox;
		}
		EXPECT_EQ(mailboxes, 1);
	});
}

} // namespace
