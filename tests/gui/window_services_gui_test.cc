// The window manager's window services: what the game asks becomes windows
// opened, closed and coloured.

#include "gui/window_services_gui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "kelworld.h"
#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "display/kelgraph.h"
#include "gui/gui_theme.h"
#include "gui/help_frame.h"
#include "gui/kelwin.h"
#include "gui/components/reliefkarte.h"
#include "gui/messagebox.h"
#include "support/display_fixture.h"
#include "support/grounds_fixture.h"
#include "support/test_world.h"

namespace {

class WindowServicesGui : public display_test_t
{
protected:
	window_services_gui_t services;

	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(640, 480));
		destroy_all_win(true);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		display_test_t::TearDown();
	}

	static const kelwin_t *top() { return win_get_record(win_get_open_count() - 1); }
};

// The window layer, counting the squares the map pass's worker threads
// tell the minimap of, and those of them it is shown for: the threads'
// bands would paint its one buffer together.
class painting_watch_t : public window_services_gui_t
{
public:
	void update_minimap_pixel(koord k) override
	{
		if(std::this_thread::get_id() != main_thread) {
			off_main++;
			painted_off_main += reliefkarte_t::is_visible ? 1 : 0;
		}
		window_services_gui_t::update_minimap_pixel(k);
	}
	const std::thread::id main_thread = std::this_thread::get_id();
	std::atomic<int> off_main{ 0 };
	std::atomic<int> painted_off_main{ 0 };
};


TEST_F(WindowServicesGui, TextsOpenTheirWindowsAndAnObjectsWindowsCloseByItsAddress)
{
	services.show_info_window("Spielstand wurde\ngeladen!\n", true);
	ASSERT_EQ(win_get_open_count(), 1);
	EXPECT_GT(top()->frames_left, 0) << "a timed window";
	EXPECT_EQ(win_get_pos(top()->gui), scr_coord(display_get_width() / 2 - 128, 40));

	services.show_tool_error("Blocked");
	ASSERT_EQ(win_get_open_count(), 2);
	EXPECT_GT(top()->frames_left, 0) << "a timed window";

	const int owner = 0;
	create_win(new news_window("owned", 0), wt_info, (ptrdiff_t)&owner);
	ASSERT_NE(win_get_magic((ptrdiff_t)&owner), nullptr);
	services.close_windows_of(&owner);
	EXPECT_EQ(win_get_magic((ptrdiff_t)&owner), nullptr);
	EXPECT_EQ(win_get_open_count(), 2);

	// A script's second report goes into the window of its first.
	const ptrdiff_t script = 4711;
	services.show_script_error(script, "<st>first</st>", "Script error occurred");
	services.show_script_error(script, "<st>second</st>", "Script error occurred");
	EXPECT_EQ(win_get_open_count(), 3);
	EXPECT_NE(dynamic_cast<help_frame_t *>(win_get_magic(script)), nullptr);

	services.destroy_all_windows();
	EXPECT_EQ(win_get_open_count(), 0);
}


TEST_F(WindowServicesGui, TheThemesTextColoursAreTheThemesOwn)
{
	const struct
	{
		window_services_t::theme_text_t which;
		system_color_t expected;
	} cases[] = {
		{ window_services_t::THEME_TEXT, gui_theme_t::gui_color_text },
		{ window_services_t::THEME_HIGHLIGHT, gui_theme_t::gui_color_text_highlight },
		{ window_services_t::THEME_MINUS, gui_theme_t::gui_color_text_minus },
		{ window_services_t::THEME_UNUSED, gui_theme_t::gui_color_text_unused },
	};
	for(const auto &c : cases) {
		system_color_t colour = 0;
		EXPECT_TRUE(services.theme_text_color(c.which, colour));
		EXPECT_EQ(colour, c.expected) << (int)c.which;
	}
}



// A hidden minimap stays hidden whatever the world tells it: a recomputed
// buffer would make the world paint squares for nobody. A shown one is
// recomputed after many squares changed and after the map grew.
TEST_F(WindowServicesGui, TheWorldsMinimapCallsKeepAHiddenMinimapHidden)
{
	test_world_t w(16, 16);
	reliefkarte_t *karte = reliefkarte_t::get_karte();
	const struct {
		const char *what;
		std::function<void()> call;
	} cases[] = {
		{ "many squares changed", [&] { services.minimap_recalc(); } },
		{ "the map grew", [&] { services.minimap_enlarging(false); services.minimap_enlarging(true); } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		for(bool shown : { false, true }) {
			SCOPED_TRACE(shown);
			karte->init();
			karte->wanted_offset = scr_coord(0, 0);
			karte->wanted_size = karte->get_size();
			if(shown) {
				karte->calc_map();
			}
			const uint32 before = karte->get_calc_map_count();
			c.call();
			EXPECT_EQ(reliefkarte_t::is_visible, shown);
			EXPECT_EQ(karte->get_calc_map_count(), before + (shown ? 1 : 0));
			if(!shown) {
				// the next draw of a window opened later recomputes it
				EXPECT_TRUE(karte->is_recalc_pending());
			}
		}
	}
	// while the map grows nothing is painted
	karte->calc_map();
	services.minimap_enlarging(false);
	EXPECT_FALSE(reliefkarte_t::is_visible);
	services.minimap_enlarging(true);
	EXPECT_TRUE(reliefkarte_t::is_visible);
	karte->init();
}


TEST_F(WindowServicesGui, AChangedSquareIsPaintedOnTheShownMinimapOnly)
{
	test_world_t w(16, 16);
	reliefkarte_t *karte = reliefkarte_t::get_karte();
	// one map pixel per square, as other tests may have left it otherwise
	karte->isometric = false;
	while(karte->change_zoom_factor(false)) {
	}
	while(karte->get_zoom_out() > 1) {
		karte->change_zoom_factor(true);
	}
	karte->set_mode(reliefkarte_t::MAP_TOWNS);
	karte->init();
	karte->wanted_offset = scr_coord(0, 0);
	karte->wanted_size = karte->get_size();
	karte->calc_map();
	// a colour no square has: painting the square again replaces it
	const system_color_t mark = 0x1234;
	for(bool shown : { true, false }) {
		SCOPED_TRACE(shown);
		reliefkarte_t::is_visible = true;
		karte->set_relief_farbe(koord(3, 3), mark);
		reliefkarte_t::is_visible = shown;
		services.update_minimap_pixel(koord(3, 3));
		EXPECT_EQ(karte->get_colour_buffer()->at(3, 3) == mark, !shown);
	}
	karte->init();
}


TEST_F(WindowServicesGui, AMinimapShownWhileAMapIsMadeOrGrownOnThreadsIsPaintedOnTheMainThreadOnly)
{
	const uint8 saved_threads = env_t::num_threads;
	const bool saved_double = ground_desc_t::double_grounds;
	const settings_t saved_defaults = env_t::default_settings;
	ground_desc_t::double_grounds = false;
	load_required_grounds();
	painting_watch_t watch;
	set_window_services(&watch);
	env_t::num_threads = 4;
	reliefkarte_t *karte = reliefkarte_t::get_karte();
	const auto show = [&] {
		karte->wanted_offset = scr_coord(0, 0);
		karte->wanted_size = karte->get_size();
		karte->calc_map();
		ASSERT_TRUE(reliefkarte_t::is_visible);
	};
	{
		settings_t s;
		s.set_size(48, 40);
		s.set_map_number(33);
		s.set_groundwater(-2);
		s.set_lakes(true);
		s.set_city_count(0);
		s.set_factory_count(0);
		s.set_no_trees(true);
		karte_t welt;
		settings_t first = s;
		welt.init(&first, nullptr);
		// A new game with the minimap open: its grounds are made on the
		// threads.
		show();
		watch.off_main = 0;
		settings_t again = s;
		again.set_map_number(34);
		welt.init(&again, nullptr);
		EXPECT_GT(watch.off_main.load(), 0);
		EXPECT_EQ(watch.painted_off_main.load(), 0);
		// The map grown with the minimap open (its new squares are made on
		// the main thread) is shown whole again.
		show();
		settings_t bigger = welt.get_settings();
		bigger.set_size(80, 56);
		welt.enlarge_map(&bigger, nullptr);
		EXPECT_EQ(watch.painted_off_main.load(), 0);
		EXPECT_TRUE(reliefkarte_t::is_visible);
		karte->init();
	}
	set_window_services(nullptr);
	karte_t::world = nullptr;
	ground_desc_t::world = nullptr;
	env_t::num_threads = saved_threads;
	ground_desc_t::double_grounds = saved_double;
	env_t::default_settings = saved_defaults;
}

} // namespace
