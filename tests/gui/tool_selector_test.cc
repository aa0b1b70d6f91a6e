// The toolbar window: its grid, pages, hit test, clicks and closing, and a
// picture of the demo pakset's menu bar with a toolbar window.

#include "gui/tool_selector.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "descriptor/reader/obj_reader.h"
#include "display/kelgraph.h"
#include "display/kelgraph_prims.h"
#include "display/kelgraph_text.h"
#include "gui/gui_theme.h"
#include "gui/help_frame.h"
#include "gui/kelwin.h"
#include "gui/kelwin_display.h"
#include "gui/window_services_gui.h"
#include "kelevent.h"
#include "dataobj/translator.h"
#include "kelmenu.h"
#include "kelskin.h"
#include "kelsys_s2.h"
#include "keltool.h"
#include "keltool_way.h"
#include "boden/grund.h"
#include "kelworld.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/log_capture.h"
#include "support/program_languages.h"
#include "support/required_objects.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "gui/gui_picture_fixture.h"

namespace {

// A tool of any id that can be selected and says whether it may be put
// away.
class test_tool_t : public tool_t
{
public:
	explicit test_tool_t(uint16 id) : tool_t(id) { icon = 1; }
	bool init(player_t *) override { return true; }
	bool exit(player_t *) override { exits++; return exit_result; }
	bool is_init_network_save() const override { return true; }
	bool exit_result = true;
	int exits = 0;
};


class ToolSelector : public display_test_t
{
protected:
	scr_size saved_iconsize;
	uint8 saved_max_width = 0, saved_max_height = 0;
	std::vector<std::unique_ptr<test_tool_t>> owned;

	void SetUp() override
	{
		display_test_t::SetUp();
		saved_iconsize = env_t::iconsize;
		saved_max_width = env_t::toolbar_max_width;
		saved_max_height = env_t::toolbar_max_height;
		env_t::iconsize = scr_size(32, 32);
		destroy_all_win(true);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		env_t::iconsize = saved_iconsize;
		env_t::toolbar_max_width = saved_max_width;
		env_t::toolbar_max_height = saved_max_height;
		display_test_t::TearDown();
	}

	test_tool_t *tool(uint16 id = 0x1001)
	{
		owned.push_back(std::make_unique<test_tool_t>(id));
		return owned.back().get();
	}

	void fill(tool_selector_t &sel, int n)
	{
		for(int i = 0; i < n; i++) {
			sel.add_tool_selector(tool());
		}
	}

	static event_t release(uint32 button, int x, int y)
	{
		event_t ev;
		ev.ev_class = EV_RELEASE;
		ev.ev_code = button;
		ev.mx = ev.cx = x;
		ev.my = ev.cy = y;
		return ev;
	}

	static event_t window_event(uint32 ev_class, uint32 code)
	{
		event_t ev;
		ev.ev_class = ev_class;
		ev.ev_code = code;
		return ev;
	}

	// Window coordinates of the middle of a cell.
	static int cell_x(int col) { return col * 32 + 16; }
	static int cell_y(int row) { return gui_theme_t::gui_titlebar_height + row * 32 + 16; }
};

} // namespace


TEST_F(ToolSelector, ToolsWrapIntoRowsThatFitTheScreenAndTheLimits)
{
	const struct {
		int screen_w, screen_h, tools, max_width, max_height;
		bool allow_break;
		int per_row, visible_rows;
	} cases[] = {
		// 10 icons wide: at most 8 per row, so 20 tools give rows of 7, 7, 6
		{ 320, 480, 20, 0, 0, true, 7, 12 },
		{ 320, 480, 5, 0, 0, true, 5, 12 },
		// a width limit below 3 counts as 3
		{ 1280, 480, 10, 2, 0, true, 3, 12 },
		{ 1280, 480, 10, 4, 0, true, 4, 12 },
		{ 1280, 480, 10, 0, 2, true, 10, 2 },
		// the menu bar keeps one row
		{ 320, 480, 20, 0, 0, false, 20, 12 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.screen_w << " wide, " << c.tools << " tools, limits " << c.max_width
		             << "/" << c.max_height);
		ASSERT_TRUE(open_display(c.screen_w, c.screen_h));
		env_t::toolbar_max_width = (uint8)c.max_width;
		env_t::toolbar_max_height = (uint8)c.max_height;
		tool_selector_t sel("Tools", "tools.txt", c.allow_break ? 3 : 0, c.allow_break);
		fill(sel, c.tools);
		EXPECT_EQ(sel.get_tools_per_row(), c.per_row);
		EXPECT_EQ(sel.get_visible_rows(), c.visible_rows);
		const int rows = std::min(c.visible_rows, (c.tools - 1) / c.per_row + 1);
		EXPECT_EQ(sel.get_windowsize().w, c.per_row * 32);
		EXPECT_EQ(sel.get_windowsize().h, rows * 32 + gui_theme_t::gui_titlebar_height);
		EXPECT_EQ(sel.get_end(), std::min(c.tools, c.per_row * c.visible_rows));
		close_display();
	}
}


// A configuration may give an icon size of 0: the grid counts cells of one
// pixel instead of dividing by zero.
TEST_F(ToolSelector, AnIconSizeOfZeroCountsAsOnePixel)
{
	ASSERT_TRUE(open_display(320, 200));
	const scr_size sizes[] = { scr_size(0, 0), scr_size(0, 32), scr_size(32, 0) };
	for(const scr_size &size : sizes) {
		SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
		env_t::iconsize = size;
		tool_selector_t sel("Tools", "", 1, true);
		fill(sel, 12);
		EXPECT_GE(sel.get_tools_per_row(), 1);
		EXPECT_GE(sel.get_visible_rows(), 1);
		EXPECT_TRUE(sel.is_hit(0, gui_theme_t::gui_titlebar_height));
		event_t ev = window_event(EV_WINDOW_NEXT, WIN_NEXT);
		sel.infowin_event(&ev);
		ev = release(MOUSE_LEFTBUTTON, 0, gui_theme_t::gui_titlebar_height);
		sel.infowin_event(&ev);
		sel.draw(scr_coord(0, 0), sel.get_windowsize());
	}
}


TEST_F(ToolSelector, AToolWithoutIconIsNotAddedTheSeparatorIs)
{
	ASSERT_TRUE(open_display(640, 480));
	tool_selector_t sel("Tools", "", 1, true);
	EXPECT_TRUE(sel.empty(nullptr));
	test_tool_t *hidden = tool();
	hidden->icon = NO_IMAGE;
	sel.add_tool_selector(hidden);
	EXPECT_EQ(sel.get_tools().get_count(), 0u);
	tool_dummy_t separator;
	tool_t *saved_dummy = tool_t::dummy;
	tool_t::dummy = &separator;
	sel.add_tool_selector(&separator);
	tool_t::dummy = saved_dummy;
	EXPECT_EQ(sel.get_tools().get_count(), 1u);
	EXPECT_TRUE(sel.empty(nullptr));
	sel.add_tool_selector(tool());
	EXPECT_FALSE(sel.empty(nullptr));

	sel.reset_tools();
	EXPECT_EQ(sel.get_tools().get_count(), 0u);
	EXPECT_EQ(sel.get_windowsize(), scr_size(80, gui_theme_t::gui_titlebar_height));
}


TEST_F(ToolSelector, PagesStepForwardAndBackAndStopAtBothEnds)
{
	// three visible rows of 7 on a screen of 10 x 6 icons
	ASSERT_TRUE(open_display(320, 192));
	tool_selector_t sel("Tools", "", 1, true);
	fill(sel, 20);
	EXPECT_EQ(sel.get_visible_rows(), 3);
	EXPECT_FALSE(sel.has_next());

	fill(sel, 30);   // 50 tools: rows of 8 (50 / 8 = 6, (50 + 6) / 7 = 8), 24 a page
	ASSERT_EQ(sel.get_tools_per_row(), 8);
	EXPECT_TRUE(sel.has_next());
	EXPECT_TRUE(sel.has_prev());
	const struct { uint32 code; int first, end; } steps[] = {
		{ WIN_NEXT, 24, 48 },
		{ WIN_NEXT, 48, 50 },
		{ WIN_NEXT, 48, 50 },   // past the last page: stays
		{ WIN_PREV, 24, 48 },
		{ WIN_PREV, 0, 24 },
		{ WIN_PREV, 0, 24 },    // before the first page: stays
	};
	for(const auto &s : steps) {
		const event_t ev = window_event(EV_WINDOW_NEXT, s.code);
		EXPECT_FALSE(sel.infowin_event(&ev));
		EXPECT_EQ(sel.get_first(), s.first);
		EXPECT_EQ(sel.get_end(), s.end);
	}
}


TEST_F(ToolSelector, EmptyCellsOfTheLastRowLetClicksThrough)
{
	ASSERT_TRUE(open_display(320, 480));
	tool_selector_t sel("Tools", "", 1, true);
	fill(sel, 20);   // rows of 7, 7 and 6
	const struct { int x, y; bool hit; } cases[] = {
		{ 5, 2, true },                       // the title bar
		{ cell_x(6), cell_y(0), true },
		{ cell_x(5), cell_y(2), true },       // the last tool
		{ cell_x(6), cell_y(2), false },      // the empty cell behind it
		{ cell_x(7), cell_y(0), false },      // right of the grid
		{ cell_x(0), cell_y(3), false },      // below it
		{ -1, cell_y(0), false },
		{ cell_x(0), -1, false },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(sel.is_hit(c.x, c.y), c.hit) << c.x << "," << c.y;
	}
}


TEST_F(ToolSelector, ClicksChooseAndPutAwayToolsClosingFallsBackToTheQueryTool)
{
	ASSERT_TRUE(open_display(320, 480));
	test_world_t w(4, 4);
	log_capture_t log;
	tool_t::init_menu();
	tool_t *query = tool_t::general_tool[0];
	karte_t &welt = w.world();
	auto selected = [&]() { return welt.get_tool(welt.get_active_player_nr()); };

	tool_selector_t sel("Tools", "", 1, true);
	test_tool_t *first = tool(0x1002), *general = tool(0x1003), *simple = tool(0x2003);
	sel.add_tool_selector(first);
	sel.add_tool_selector(general);
	sel.add_tool_selector(simple);

	// a left release on cell (1,0) chooses its tool; a release on an empty
	// cell of the columns is taken but chooses nothing
	event_t ev = release(MOUSE_LEFTBUTTON, cell_x(1), cell_y(0));
	EXPECT_TRUE(sel.infowin_event(&ev));
	EXPECT_EQ(selected(), general);
	ev = release(MOUSE_LEFTBUTTON, cell_x(1), cell_y(1));
	EXPECT_TRUE(sel.infowin_event(&ev));
	EXPECT_EQ(selected(), general);

	// a right release puts a selected tool away when its exit agrees
	ev = release(MOUSE_RIGHTBUTTON, cell_x(0), cell_y(0));
	sel.infowin_event(&ev);
	EXPECT_EQ(first->exits, 0);
	EXPECT_EQ(selected(), general);
	general->exit_result = false;
	ev = release(MOUSE_RIGHTBUTTON, cell_x(1), cell_y(0));
	sel.infowin_event(&ev);
	EXPECT_EQ(selected(), general);
	general->exit_result = true;
	sel.infowin_event(&ev);
	EXPECT_EQ(selected(), query);

	// closing the window: a selected general tool gives way to the query
	// tool, another tool stays
	ev = release(MOUSE_LEFTBUTTON, cell_x(2), cell_y(0));
	sel.infowin_event(&ev);
	ASSERT_EQ(selected(), simple);
	ev = window_event(EV_WINDOW, WIN_CLOSE);
	sel.infowin_event(&ev);
	EXPECT_EQ(selected(), simple);
	welt.set_tool(first, welt.get_active_player());
	ASSERT_EQ(selected(), first);
	sel.infowin_event(&ev);
	EXPECT_EQ(selected(), query);

	// the world keeps its selected tool to the end: one of this test's
	welt.set_tool(first, welt.get_active_player());
	tool_t::exit_menu();
}


TEST_F(ToolSelector, TheWindowOpensUnderItsMagicAndSurvivesClosing)
{
	ASSERT_TRUE(open_display(640, 480));
	tool_selector_t sel("Tools", "tools.txt", 3, true);
	fill(sel, 2);
	EXPECT_EQ(sel.get_rdwr_id(), 0x400C1u + 3);
	EXPECT_STREQ(sel.get_help_filename(), "tools.txt");
	EXPECT_FALSE(sel.is_window_open());
	sel.open_window();
	EXPECT_TRUE(sel.is_window_open());
	EXPECT_EQ(win_get_magic(0x400C1 + 3), &sel);
	sel.close_window();
	EXPECT_FALSE(sel.is_window_open());
	EXPECT_EQ(sel.get_tools().get_count(), 2u);
	sel.open_window();
	EXPECT_TRUE(sel.is_window_open());
}


#ifdef KEL_HAVE_GAME_FONT

namespace {

class ToolbarPicture : public gui_picture_test_t
{
protected:
	window_services_gui_t windows;
	win_game_services_t saved_services;
	scr_size saved_iconsize;

	void SetUp() override
	{
		screen_w = 800;
		screen_h = 300;
		gui_picture_test_t::SetUp();
		set_window_services(&windows);
		saved_services = win_get_game_services();
		saved_iconsize = env_t::iconsize;
		env_t::iconsize = scr_size(32, 32);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		exit_toolbars();
		// the registries take their builder tools back before the rest go
		reset_descriptor_registries();
		tool_t::exit_menu();
		set_window_services(nullptr);
		win_set_game_services(saved_services);
		help_frame_t::set_tool_table(nullptr);
		env_t::iconsize = saved_iconsize;
		gui_picture_test_t::TearDown();
	}

	// The tools, the demo pakset and its menus, as the start-up makes them.
	void load_demo_menus()
	{
		const std::string demo_folder = std::string(KEL_BINARY_DIR) + "/pak.demo/";
		log_capture_t log;
		// as the start-up does: the tools, then the paks whose registries
		// add builder tools, then the menu
		tool_t::init_menu();
		ASSERT_TRUE(obj_reader_t::load(demo_folder.c_str(), "Loading paks ..."));
		ASSERT_TRUE(obj_reader_t::finish_loading());
		init_toolbars(demo_folder.c_str());
		// the demo menu configuration names nothing that is not there
		EXPECT_FALSE(log.contains("wrong icon")) << log.text();
		EXPECT_FALSE(log.contains("wrong cursor")) << log.text();
		EXPECT_FALSE(log.contains("When parsing menuconf.tab")) << log.text();
	}
};

} // namespace


// Every key of the demo pakset's menus has a text in the keyboard help, in
// the program's own English: none is empty, none is a German key.
TEST_F(ToolbarPicture, TheKeyboardHelpNamesEveryKeyInEnglish)
{
	load_demo_menus();
	ASSERT_TRUE(load_program_languages());
	translator::set_language("en");

	const std::string page = help_frame_t::keys_page();
	int keys = 0;
	for(size_t at = page.find("<em>"); at != std::string::npos; at = page.find("<em>", at + 1)) {
		const size_t end = page.find("<br>", at);
		ASSERT_NE(end, std::string::npos);
		const std::string line = page.substr(at, end - at);
		const size_t dash = line.find("</em> - ");
		ASSERT_NE(dash, std::string::npos) << line;
		EXPECT_GT(line.size(), dash + 8) << line;
		for(const char *german : { "Abfrage", "Abriss", "Anheben", "Absenken", "Beenden", "[CTRL]" }) {
			EXPECT_EQ(line.find(german), std::string::npos) << line;
		}
		keys++;
	}
	EXPECT_EQ(keys, 16) << page;
	EXPECT_NE(page.find("<em>P</em> - Pause<br>"), std::string::npos) << page;
	EXPECT_NE(page.find("<em>Ctrl + X</em> - Quit<br>"), std::string::npos) << page;
}


// The demo pakset's menu bar, and its road and rail toolbars opened below it,
// as the start-up makes them.
TEST_F(ToolbarPicture, TheDemoMenuBarAndARoadToolbar)
{
	load_demo_menus();
	gui_frame_t *menu = toolbar_menu_bar_window();
	ASSERT_NE(menu, nullptr);
	EXPECT_EQ(win_get_game_services().main_menu_window(), menu);
	// the keyboard help lists the menu's hotkeys
	EXPECT_NE(help_frame_t::keys_page().find("<em>P</em>"), std::string::npos) << help_frame_t::keys_page();

	// toolbar 2 holds the roads of the pakset, slowest first
	ASSERT_GE(tool_t::toolbar_tool.get_count(), 3u);
	toolbar_t *roads = tool_t::toolbar_tool[2];
	EXPECT_STREQ(roads->get_title(), "Road tools");
	roads->init(nullptr);
	ASSERT_TRUE(roads->is_selected());
	tool_selector_t *road_window = dynamic_cast<tool_selector_t *>(roads->get_tool_selector());
	ASSERT_NE(road_window, nullptr);
	EXPECT_FALSE(road_window->get_tools().empty());

	// a toolbar is as wide as the wider of its icons and its title bar, so
	// that the title is not cut
	toolbar_t *rails = tool_t::toolbar_tool[3];
	EXPECT_STREQ(rails->get_title(), "Rail tools");
	rails->init(nullptr);
	tool_selector_t *rail_window = dynamic_cast<tool_selector_t *>(rails->get_tool_selector());
	ASSERT_NE(rail_window, nullptr);
	// where toolbars open depends on what opened before: both are put below
	// the menu bar, side by side
	win_set_pos(road_window, 0, env_t::iconsize.h);
	win_set_pos(rail_window, road_window->get_windowsize().w, env_t::iconsize.h);
	const int icons_width = rail_window->get_tools_per_row() * env_t::iconsize.w;
	const int title_width = 3 * gui_theme_t::gui_gadget_size.w + 8 + (int)proportional_string_width("Rail tools");
	EXPECT_EQ(rail_window->get_windowsize().w, std::max(icons_width, title_width));

	// the menu bar shows its entries in one row
	const tool_selector_t *bar = static_cast<tool_selector_t *>(menu);
	EXPECT_EQ(bar->get_tools_per_row(), (int)bar->get_tools().get_count());

	display_fillbox_wh_rgb(0, 0, (sint16)screen_w, (sint16)screen_h, 0x4208, true);
	win_display_flush(0.0);
	const std::string picture = picture_path("toolbars.bmp");
	EXPECT_EQ(dr_screenshot(picture.c_str(), 0, 0, screen_w, screen_h), 1);
	// pinned after looking at the picture
	// Without a company the depot tools show no icon; the sign kinds show
	// theirs (traffic light, one-way and private-way sign on roads, the
	// signal on rails), and the rail bar has the freight shed.
	EXPECT_EQ(fb_checksum(), 3724723278u);
}

#endif


#ifdef KEL_HAVE_GAME_FONT

// A toolbar open when the windows are saved comes back from its record id
// (0x400C1 + its index), filled again for the active company, at its place.
TEST_F(ToolbarPicture, AnOpenToolbarComesBackFromItsRecordId)
{
	load_demo_menus();
	toolbar_t *roads = tool_t::toolbar_tool[2];
	roads->init(nullptr);
	tool_selector_t *road_window = dynamic_cast<tool_selector_t *>(roads->get_tool_selector());
	ASSERT_NE(road_window, nullptr);
	ASSERT_TRUE(road_window->is_window_open());
	win_set_pos(road_window, 120, 90);
	const uint32 tools = road_window->get_tools().get_count();

	temp_dir_t dir;
	const std::string path = dir.file("toolbar.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "test/", "0.120.7"));
		ASSERT_TRUE(rdwr_all_win(&out));
		ASSERT_EQ(out.close(), nullptr);
	}
	destroy_all_win(true);
	ASSERT_FALSE(road_window->is_window_open());
	road_window->reset_tools();

	loadsave_t in;
	ASSERT_TRUE(in.rd_open(path.c_str()));
	rdwr_all_win(&in);
	EXPECT_EQ(win_get_magic(0x400C1 + 2), road_window);
	EXPECT_EQ(road_window->get_tools().get_count(), tools);
	EXPECT_EQ(win_get_pos(road_window), scr_coord(120, 90));
}


// The tool under the mouse shows its tooltip below its row; the empty cell
// behind the last tool shows none.
TEST_F(ToolbarPicture, TheToolUnderTheMouseShowsItsTooltip)
{
	load_demo_menus();
	const uint32 saved_delay = env_t::tooltip_delay;
	const system_color_t saved_colour = env_t::tooltip_color;
	const bool saved_show = env_t::show_tooltips;
	const uint32 saved_duration = env_t::tooltip_duration;
	env_t::show_tooltips = true;
	env_t::tooltip_delay = 0;
	env_t::tooltip_duration = 60000;
	// a colour nothing else on the screen has
	env_t::tooltip_color = 0xF81F;
	toolbar_t *roads = tool_t::toolbar_tool[2];
	roads->init(nullptr);
	tool_selector_t *road_window = dynamic_cast<tool_selector_t *>(roads->get_tool_selector());
	ASSERT_NE(road_window, nullptr);
	win_set_pos(road_window, 100, 60);
	const int count = (int)road_window->get_tools().get_count();
	ASSERT_GE(count, 2);
	const int per_row = road_window->get_tools_per_row();
	auto tooltip_pixels = [&](int mx, int my) {
		dr_set_mouse_position(mx, my);
		int n = 0;
		for(int frame = 0; frame < 3; frame++) {
			fb_clear(0x0841);
			win_display_flush(0.0);
			// past the delay of 0 ms
			fake_now += 10;
		}
		for(int y = 0; y < screen_h; y++) {
			for(int x = 0; x < screen_w; x++) {
				n += fb_pixel(x, y) == env_t::tooltip_color;
			}
		}
		return n;
	};
	const int top = 60 + gui_theme_t::gui_titlebar_height;
	// without a world only some tools have a text: the first of them
	int with_text = -1;
	for(int i = 0; i < count && with_text < 0; i++) {
		const char *tip = road_window->get_tools()[(uint32)i].tool->get_tooltip(nullptr);
		if(tip && *tip) {
			with_text = i;
		}
	}
	ASSERT_GE(with_text, 0);
	EXPECT_GT(tooltip_pixels(100 + (with_text % per_row) * 32 + 16, top + (with_text / per_row) * 32 + 16), 0)
		<< "no tooltip over tool " << with_text;
	if(count % per_row != 0) {
		// the empty cell behind the last tool of the last row
		const int row = (count - 1) / per_row;
		EXPECT_EQ(tooltip_pixels(100 + (count % per_row) * 32 + 16, top + row * 32 + 16), 0);
	}
	env_t::tooltip_delay = saved_delay;
	env_t::tooltip_color = saved_colour;
	env_t::show_tooltips = saved_show;
	env_t::tooltip_duration = saved_duration;
}

#endif


// A way tool shows its options over its icon while it is selected, from
// settings the menu bar's key does not hold: on the bar and selected, the
// bar has no key, and it has one again once another tool is chosen.
TEST_F(ToolbarPicture, ASelectedWayToolOnTheMenuBarLeavesItWithoutAKey)
{
	test_world_t w(4, 4);
	load_demo_menus();
	karte_t &welt = w.world();
	tool_selector_t *menu_bar = dynamic_cast<tool_selector_t *>(toolbar_menu_bar_window());
	ASSERT_NE(menu_bar, nullptr);
	toolbar_t *roads = tool_t::toolbar_tool[2];
	roads->init(nullptr);
	tool_selector_t *road_window = dynamic_cast<tool_selector_t *>(roads->get_tool_selector());
	ASSERT_NE(road_window, nullptr);
	ASSERT_FALSE(road_window->get_tools().empty());
	tool_t *road = road_window->get_tools()[0].tool;
	ASSERT_NE(dynamic_cast<tool_build_way_t *>(road), nullptr);
	tool_t *first = menu_bar->get_tools()[0].tool;
	destroy_win(road_window);
	menu_bar->reset_tools();
	menu_bar->add_tool_selector(first);
	menu_bar->add_tool_selector(road);
	ASSERT_EQ(menu_bar->get_tools().get_count(), 2u);
	// drawn once, so that the bar is no longer marked for a redraw
	display_flush_buffer_to([](void *, int, int, int, int) {}, nullptr);
	win_display_flush(0.0);

	const scr_coord pos(0, (sint16)-gui_theme_t::gui_titlebar_height);
	std::vector<uint64> key;
	EXPECT_TRUE(menu_bar->get_cells_key(pos, key));
	welt.set_tool(road, welt.get_active_player());
	ASSERT_TRUE(road->is_selected());
	EXPECT_FALSE(menu_bar->get_cells_key(pos, key));
	welt.set_tool(tool_t::general_tool[0], welt.get_active_player());
	ASSERT_FALSE(road->is_selected());
	EXPECT_TRUE(menu_bar->get_cells_key(pos, key));
}


// The menu bar drawn once and kept while it would draw the same shows at
// every frame what drawing it afresh shows: after its entry's toolbar opens
// and closes (the entry's highlight), after a window lay over it, after
// something else drew over it, and with nothing changed.
TEST_F(ToolbarPicture, TheMenuBarShowsAtEveryFrameWhatDrawingItAfreshShows)
{
	// a world, whose selected tools the bar highlights
	test_world_t w(4, 4);
	load_demo_menus();
	ASSERT_NE(toolbar_menu_bar_window(), nullptr);
	toolbar_t *roads = tool_t::toolbar_tool[2];
	const int M = env_t::iconsize.h;
	auto frame = [&]() {
		display_flush_buffer_to([](void *, int, int, int, int) {}, nullptr);
		win_display_flush(0.0);
	};
	auto bar = [&]() {
		std::vector<system_color_t> rows;
		for(int y = 0; y <= M; y++) {
			for(int x = 0; x < screen_w; x++) {
				rows.push_back(fb_pixel(x, y));
			}
		}
		return rows;
	};
	// Over a colour the bar never shows, so that nothing of the kept bar
	// can pass for the fresh one. The row below the bar, inside its clip,
	// belongs to the view, which this screen has not.
	auto afresh = [&]() {
		display_fillbox_wh_rgb(0, 0, (sint16)screen_w, (sint16)M, 0xF81F, false);
		frame();
		return bar();
	};
	auto road_window = [&]() { return dynamic_cast<tool_selector_t *>(roads->get_tool_selector()); };
	tool_selector_t *menu_bar = dynamic_cast<tool_selector_t *>(toolbar_menu_bar_window());
	ASSERT_NE(menu_bar, nullptr);
	// The slice view's tool, which writes the level over its icon; what
	// the steps change goes back as it was.
	tool_t *slice = tool_t::simple_tool[TOOL_SHOW_UNDERGROUND];
	ASSERT_NE(slice, nullptr);
	struct restore_t
	{
		tool_t *slice;
		image_id icon;
		const char *param;
		uint8 mode = grund_t::underground_mode;
		sint8 level = grund_t::underground_level;
		std::string font = large_font.fname;
		~restore_t()
		{
			slice->icon = icon;
			slice->default_param = param;
			grund_t::underground_mode = mode;
			grund_t::underground_level = level;
			display_load_font(font.c_str());
		}
	} restore{ slice, slice->icon, slice->default_param };
	temp_dir_t fonts;

	fb_clear(0x4208);
	frame();
	const struct {
		const char *what;
		std::function<void()> change;
	} steps[] = {
		{ "nothing changed", [] {} },
		{ "the road toolbar opened", [&] {
			 roads->init(nullptr);
			 ASSERT_TRUE(roads->is_selected());
			 win_set_pos(road_window(), 40, M + 40);
		 } },
		{ "the toolbar moved over the bar", [&] { win_set_pos(road_window(), 60, 0); } },
		{ "the toolbar moved away again", [&] { win_set_pos(road_window(), 60, M + 60); } },
		{ "the toolbar closed", [&] {
			 destroy_win(road_window());
			 ASSERT_FALSE(roads->is_selected());
		 } },
		{ "a box drawn over the bar", [&] { display_fillbox_wh_rgb(100, 4, 20, 10, 0x07E0, false); } },
		{ "a slice's level written over a tool of the bar", [&] {
			 // the bar's first tool and the slice tool, both on the screen
			 tool_t *first = menu_bar->get_tools()[0].tool;
			 slice->icon = first->icon;
			 slice->default_param = "C";
			 menu_bar->reset_tools();
			 menu_bar->add_tool_selector(first);
			 menu_bar->add_tool_selector(slice);
			 ASSERT_EQ(menu_bar->get_tools().get_count(), 2u);
			 grund_t::underground_mode = grund_t::ugm_level;
			 grund_t::underground_level = 3;
		 } },
		{ "the level's font loaded anew", [&] {
			 // a font whose digit is a filled box
			 ASSERT_TRUE(fonts.write("box.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 10 0 -2\nCHARS 1\nSTARTCHAR g\n"
			                                    "ENCODING 51\nDWIDTH 7 0\nBBX 6 8 0 0\nBITMAP\n"
			                                    "FC\nFC\nFC\nFC\nFC\nFC\nFC\nFC\nENDCHAR\nENDFONT\n"));
			 ASSERT_GT(display_load_font(fonts.file("box.bdf").c_str()), 0);
		 } },
	};
	for(const auto &step : steps) {
		SCOPED_TRACE(step.what);
		step.change();
		frame();
		const std::vector<system_color_t> first = bar();
		frame();
		const std::vector<system_color_t> second = bar();
		const std::vector<system_color_t> fresh = afresh();
		EXPECT_TRUE(first == fresh);
		EXPECT_TRUE(second == fresh);
	}
}
