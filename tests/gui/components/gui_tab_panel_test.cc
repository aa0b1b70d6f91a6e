/*
 * Feeds hand-made mouse, key and window events to a tab panel and checks which tab it shows, what
 * it reports and what its pages receive. The fixture hangs recording pages into a panel, sizes it
 * and then connects a log as its listener. A test sends events through infowin_event and compares
 * the returned flag, the pages' copies and the logged tab numbers. The last part needs a display
 * and a loaded font, because there the header widths follow from the pixel widths of the titles.
 */
#include "gui/components/gui_tab_panel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "gui/gui_theme.h"
#include "kelevent.h"
#include "support/display_fixture.h"
#include "support/value_log.h"
#include "support/ui_events.h"

namespace {

using test_events::mouse;
using test_events::key;

using tabs_heard_t = value_log_t;

// A page that records its events.
class page_t : public gui_component_t
{
public:
	// Events are stored by value, in the coordinates the panel handed over, so they can be checked
	// after the call.
	std::vector<event_t> got;
	bool focusable_page = false;
	// Takes every event it is given. The same click and plain key get false from a panel without
	// tabs.
	bool infowin_event(const event_t *ev) override
	{
		got.push_back(*ev);
		return true;
	}
	bool is_focusable() override { return focusable_page; }
	void draw(scr_coord) override {}
};

// Tabs without a title or skin have headers of 20 + 8 pixels.
const sint16 W = 28;

class tab_panel_test_t : public ::testing::Test
{
protected:
	page_t pages[3];
	tabs_heard_t heard;
	void SetUp() override { gui_theme_t::init_gui_defaults(); }

	// Lends the fixture's pages to the panel, which is a local of the test and so is destroyed
	// before them. The size is set once the tabs are in, so that the layout covers them, and the
	// listener comes last so that the set-up leaves nothing in the log.
	void build(gui_tab_panel_t &panel, sint16 width, int n = 3)
	{
		for(int i = 0; i < n; i++) {
			panel.add_tab(&pages[i], nullptr, nullptr, nullptr);
		}
		panel.set_size(scr_size(width, 100));
		panel.attach_listener(&heard);
	}
	// Sends a lone left release, with no click before it, and hands back the panel's answer.
	static bool release(gui_tab_panel_t &panel, int x, int y)
	{
		const event_t ev = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, x, y);
		return panel.infowin_event(&ev);
	}
};


TEST_F(tab_panel_test_t, headers_are_laid_out_and_pages_sized_below_them)
{
	gui_tab_panel_t panel;
	build(panel, 200);
	for(uint32 i = 0; i < 3; i++) {
		// The row starts 4 pixels in: with W = 28 the headers begin at 4, 32 and 60.
		EXPECT_EQ(panel.get_tab(i).header_x, 4 + (sint16)i * W);
		EXPECT_EQ(panel.get_tab(i).header_width, W);
		EXPECT_EQ(pages[i].get_pos(), scr_coord(0, gui_tab_panel_t::header_vsize));
		EXPECT_EQ(pages[i].get_size(), scr_size(200, (sint16)(100 - gui_tab_panel_t::header_vsize)));
	}
	// The 4-pixel margin counts on both sides: 8 + 3 * 28 = 92.
	EXPECT_EQ(panel.get_headers_size(), scr_size(8 + 3 * W, gui_tab_panel_t::header_vsize));
}


TEST_F(tab_panel_test_t, a_release_in_the_header_row_selects_the_tab_under_it)
{
	gui_tab_panel_t panel;
	build(panel, 200);
	struct row_t { int x, y; bool consumed; sint32 want; };
	// The rows run in order on one panel, so a miss must keep what an earlier row selected: the
	// release at x = 4 + 28 = 32 wants tab 1 because the row before chose it. One pixel past a
	// border hits again: 5 is in the first header, 61 in the third.
	const row_t rows[] = {
		{ 40, 0, false, 0 },      // the top row is not part of the headers
		{ 40, 17, true, 0 },      // nor the base line: it goes to the page below
		{ 40, 1, true, 1 },
		{ 40, 16, true, 1 },
		{ 4 + W, 8, false, 1 },   // the border between two headers hits neither
		{ 5, 8, true, 0 },
		{ 4 + 3 * W + 10, 8, false, 0 }, // beyond the last header
		{ 4 + 2 * W + 1, 8, true, 2 },
	};
	for(const row_t &r : rows) {
		heard.seen.clear();
		const bool was_header = r.y > 0 && r.y < gui_tab_panel_t::header_vsize - 1;
		const sint32 before = panel.get_active_tab_index();
		EXPECT_EQ(release(panel, r.x, r.y), r.consumed && was_header) << r.x << "," << r.y;
		EXPECT_EQ(panel.get_active_tab_index(), r.want) << r.x << "," << r.y;
		// A hit is reported even when its tab is already shown, as with the second release on tab
		// 1.
		if(was_header && r.consumed) {
			EXPECT_EQ(heard.seen, std::vector<sint64>{ r.want });
		}
		else {
			EXPECT_TRUE(heard.seen.empty());
			EXPECT_EQ(panel.get_active_tab_index(), before);
		}
	}
	// no release between or beyond the headers reached a page
	EXPECT_TRUE(pages[2].got.empty());
}


TEST_F(tab_panel_test_t, other_events_reach_the_shown_page_in_its_own_coordinates)
{
	gui_tab_panel_t panel;
	build(panel, 200);
	panel.set_active_tab_index(1);
	const event_t click = mouse(EV_CLICK, MOUSE_LEFTBUTTON, 30, 50, 1);
	EXPECT_TRUE(panel.infowin_event(&click));
	ASSERT_EQ(pages[1].got.size(), 1u);
	// The page lies below the headers, so y shrinks by their height, while x stays because the
	// page starts at column 0.
	EXPECT_EQ(pages[1].got[0].my, 50 - gui_tab_panel_t::header_vsize);
	EXPECT_EQ(pages[1].got[0].cx, 30);
	EXPECT_TRUE(pages[0].got.empty());

	// keys and window notices go to the page wherever the mouse is
	const event_t k = key('a');
	EXPECT_TRUE(panel.infowin_event(&k));
	event_t open;
	open.ev_class = EV_WINDOW;
	// This position is outside the panel, so the event can get through by its class alone.
	open.mx = open.my = -50;
	EXPECT_TRUE(panel.infowin_event(&open));
	EXPECT_EQ(pages[1].got.size(), 3u);

	// the mouse outside the page: nothing
	const event_t away = mouse(EV_CLICK, MOUSE_LEFTBUTTON, 30, 500, 1);
	EXPECT_FALSE(panel.infowin_event(&away));
	EXPECT_EQ(pages[1].got.size(), 3u);

	// the focus is the shown page's
	EXPECT_FALSE(panel.is_focusable());
	// The panel has to ask the page at each call: the same question gets a new answer without any
	// call to the panel in between.
	pages[1].focusable_page = true;
	EXPECT_TRUE(panel.is_focusable());
	EXPECT_EQ(panel.get_focus(), &pages[1]);
}


TEST_F(tab_panel_test_t, control_page_keys_switch_tabs_round_without_a_report)
{
	gui_tab_panel_t panel;
	build(panel, 200);
	const event_t next = key(KEL_KEY_PGDN, KEY_MOD_CTRL), prev = key(KEL_KEY_PGUP, KEY_MOD_CTRL);
	std::vector<sint32> got;
	for(const event_t *e : { &next, &next, &next, &prev, &prev }) {
		EXPECT_TRUE(panel.infowin_event(e));
		got.push_back(panel.get_active_tab_index());
	}
	// Three steps forward go 0, 1, 2 and round to 0; two steps back go round to 2 and then to 1.
	EXPECT_EQ(got, (std::vector<sint32>{ 1, 2, 0, 2, 1 }));
	EXPECT_TRUE(heard.seen.empty());
	// without control the key is the page's
	const event_t plain = key(KEL_KEY_PGDN);
	EXPECT_TRUE(panel.infowin_event(&plain));
	EXPECT_EQ(panel.get_active_tab_index(), 1);
	// A count of one also shows that the control keys sent while page 1 was shown did not reach
	// it.
	EXPECT_EQ(pages[1].got.size(), 1u);
}


TEST_F(tab_panel_test_t, scrolled_headers_start_after_the_arrow_and_the_arrows_stay_in_range)
{
	gui_tab_panel_t panel;
	build(panel, 60); // 92 pixels of headers
	// The arrows matter once the headers are wider than the panel, so the test stops here if they
	// would fit.
	ASSERT_GT(panel.get_headers_size().w, 60);
	const button_t &left = panel.get_scroll_left(), &right = panel.get_scroll_right();
	EXPECT_EQ(left.get_pos(), scr_coord(0, 0));
	EXPECT_EQ(right.get_pos(), scr_coord((sint16)(60 - gui_theme_t::gui_arrow_right_size.w), 0));
	EXPECT_EQ(right.get_size().h, gui_tab_panel_t::header_vsize);

	// A full click on an arrow: press and release at the same point, 3 pixels inside the button.
	// The result is the answer to the release.
	auto press = [&](const button_t &b) {
		const int x = b.get_pos().x + 3, y = b.get_pos().y + 3;
		const event_t down = mouse(EV_CLICK, MOUSE_LEFTBUTTON, x, y, 1);
		const event_t up = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, x, y, 0);
		panel.infowin_event(&down);
		return panel.infowin_event(&up);
	};
	std::vector<sint32> firsts;
	for(const button_t *b : { &right, &right, &right, &right, &left, &left, &left }) {
		EXPECT_TRUE(press(*b));
		firsts.push_back(panel.get_first_visible_tab());
	}
	// Four presses to the right stop at 2, the last tab, and three to the left stop at 0.
	EXPECT_EQ(firsts, (std::vector<sint32>{ 1, 2, 2, 2, 1, 0, 0 }));
	EXPECT_TRUE(heard.seen.empty()) << "the arrows choose no tab";

	// with tab 1 first, a click at x = 15 selects it
	panel.set_first_visible_tab(1);
	// Unscrolled, x = 15 would lie in the header of tab 0 (4 to 31), so getting tab 1 proves that
	// the hit test follows the scrolling.
	EXPECT_TRUE(release(panel, 15, 8));
	EXPECT_EQ(panel.get_active_tab_index(), 1);
	EXPECT_EQ(heard.seen, std::vector<sint64>{ 1 });
}


TEST_F(tab_panel_test_t, a_panel_without_tabs_passes_nothing_on)
{
	gui_tab_panel_t panel;
	panel.set_size(scr_size(100, 80));
	panel.attach_listener(&heard);
	EXPECT_FALSE(panel.is_focusable());
	EXPECT_EQ(panel.get_focus(), nullptr);
	EXPECT_EQ(panel.get_aktives_tab(), nullptr);
	const event_t click = mouse(EV_CLICK, MOUSE_LEFTBUTTON, 30, 40, 1);
	EXPECT_FALSE(panel.infowin_event(&click));
	EXPECT_FALSE(release(panel, 10, 8));
	const event_t next = key(KEL_KEY_PGDN, KEY_MOD_CTRL), prev = key(KEL_KEY_PGUP, KEY_MOD_CTRL);
	// The control keys are consumed even with nothing to switch to, and the index stays 0 instead
	// of stepping to 1 or -1.
	EXPECT_TRUE(panel.infowin_event(&next));
	EXPECT_TRUE(panel.infowin_event(&prev));
	EXPECT_EQ(panel.get_active_tab_index(), 0);
	const event_t k = key('a');
	EXPECT_FALSE(panel.infowin_event(&k));
	EXPECT_TRUE(heard.seen.empty());

	// clearing forgets the tabs, not the shifted headers
	page_t p;
	panel.add_tab(&p, nullptr);
	panel.set_active_tab_index(0);
	panel.set_first_visible_tab(0);
	panel.clear();
	EXPECT_EQ(panel.get_count(), 0u);
}


#ifdef KEL_HAVE_GAME_FONT

class tab_panel_font_test_t : public display_test_t
{
protected:
	std::string saved_font;

	void SetUp() override
	{
		display_test_t::SetUp();
		gui_theme_t::init_gui_defaults();
		// The name may be null, and a std::string must not be built from a null pointer, so that
		// case is kept as an empty text.
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		display_install_text_font_hooks();
		env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
		ASSERT_TRUE(open_display(320, 100));
		ASSERT_GT(display_load_font(env_t::fontname.c_str()), 0);
	}
	// Puts the font name back, since it is static and would carry over into later tests.
	void TearDown() override
	{
		display_test_t::TearDown();
		env_t::fontname = saved_font.c_str();
	}

	// A text of letters exactly `width` pixels wide in the current font.
	static std::string text_of_width(int width)
	{
		// Builds up the widths that letters can add up to: reachable[w] says that some text is w
		// pixels wide, best[w] holds the first one found. With letters of 6 and 7 pixels, 20 is
		// reached as 6, 13, 20. Going upward settles a width before it is extended.
		std::vector<std::string> best(width + 1);
		std::vector<bool> reachable(width + 1, false);
		reachable[0] = true;
		for(int w = 0; w <= width; w++) {
			if(!reachable[w]) {
				continue;
			}
			for(char c = 'a'; c <= 'z'; c++) {
				const int cw = display_get_char_width((uint8)c);
				// A character without width would add nothing, and a sum beyond the target would
				// index past the vectors.
				if(cw > 0 && w + cw <= width && !reachable[w + cw]) {
					reachable[w + cw] = true;
					best[w + cw] = best[w] + c;
				}
			}
		}
		// If no combination fits, the empty text makes the caller's width assertion fail before
		// any layout is checked.
		return reachable[width] ? best[width] : std::string();
	}
};


TEST_F(tab_panel_font_test_t, titles_30_40_and_50_pixels_wide_give_headers_at_4_42_and_90)
{
	const std::string t30 = text_of_width(30), t40 = text_of_width(40), t50 = text_of_width(50);
	ASSERT_EQ(proportional_string_width(t30.c_str()), 30u);
	ASSERT_EQ(proportional_string_width(t40.c_str()), 40u);
	ASSERT_EQ(proportional_string_width(t50.c_str()), 50u);
	page_t pages[3];
	gui_tab_panel_t panel;
	panel.add_tab(&pages[0], t30.c_str());
	panel.add_tab(&pages[1], t40.c_str());
	panel.add_tab(&pages[2], t50.c_str(), nullptr, "the third");
	panel.set_size(scr_size(300, 60));
	// A header is its title plus 8 pixels, and the next one follows directly: 4 + 38 = 42, 42 + 48
	// = 90, 90 + 58 = 148. The right margin of 4 brings the total to 152.
	const sint16 want_x[3] = { 4, 42, 90 }, want_w[3] = { 38, 48, 58 };
	for(uint32 i = 0; i < 3; i++) {
		EXPECT_EQ(panel.get_tab(i).header_x, want_x[i]);
		EXPECT_EQ(panel.get_tab(i).header_width, want_w[i]);
	}
	EXPECT_EQ(panel.get_headers_size().w, 152);
}

#endif

} // namespace
