// The factory window: renaming through the tool (only a committed change,
// never an empty or unchanged name), the chart switch, the position buttons
// rebuilt when the connections change, the details button, and record 194.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <cstring>
#include <string>

#include "dataobj/loadsave.h"
#include "display/viewport.h"
#include "factory_city_fixture.h"
#include "gui/fabrik_info.h"
#include "gui/kelwin.h"
#include "gui/kelwin_internal.h"
#include "support/tempdir.h"

namespace {

// Drives a factory's window with simulated clicks, keys and direct action calls, then checks what
// comes out: rename commands counted by the recording scenario, component positions, the map view
// and the saved window record. An opened window is registered under its factory's address, which
// is how the tests close it or find it again after reloading. Tests that need just the constructed
// layout build the window on the stack. A typed name lives in the window's edit buffer until a
// commit sends this command, while a rename or a new connection from the world discards it.
const uint16 rename_tool = TOOL_RENAME | SIMPLE_TOOL;

class FabrikInfoTest : public factory_city_test_t
{
protected:
	fabrik_t *works = nullptr;

	void SetUp() override
	{
		factory_city_test_t::SetUp();
		works = place("Works", koord(10, 10));
	}

	// The window is allocated with new and closed through destroy_win or destroy_all_win, so
	// callers must not use the pointer after either call.
	fabrik_info_t *open(fabrik_t *fab)
	{
		fabrik_info_t *win = new fabrik_info_t(fab, building_of(fab));
		create_win(10, 10, win, wt_info, (ptrdiff_t)fab);
		return win;
	}


	static void lose_focus(gui_textinput_t &field)
	{
		event_t e;
		e.ev_class = EV_WINDOW;
		e.ev_code = 4;
		field.infowin_event(&e);
	}
};

} // namespace


TEST_F(FabrikInfoTest, TheTitleFollowsTypingAndTheRenameGoesOutOnlyWhenCommitted)
{
	enum commit_t { NONE, RETURN, FOCUS_LOST, CLOSE };
	// Five backspaces remove the five letters of "Works", and an empty name sends no rename even
	// though it differs from the old one.
	const struct { const char *name; std::vector<uint32> keys; commit_t commit; bool sends; const char *after; } cases[] = {
		{ "typed, left open", { 's' }, NONE, false, "Works" },
		{ "Return", { 's' }, RETURN, true, "Workss" },
		{ "leaving the field", { 'x' }, FOCUS_LOST, true, "Worksx" },
		{ "closing the window", { 'y' }, CLOSE, true, "Worksy" },
		{ "typed and taken back", { 'x', KEL_KEY_BACKSPACE }, RETURN, false, "Works" },
		{ "emptied", { KEL_KEY_BACKSPACE, KEL_KEY_BACKSPACE, KEL_KEY_BACKSPACE, KEL_KEY_BACKSPACE, KEL_KEY_BACKSPACE },
		  CLOSE, false, "Works" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The previous case may have renamed the factory, and even the one left open commits its
		// "Workss" when it is closed at the end of the loop; a null name brings the default back.
		works->set_name(nullptr);
		ASSERT_STREQ(works->get_name(), "Works");
		fabrik_info_t *win = open(works);
		gui_textinput_t &field = win->get_name_field();
		click(win, field);
		// The click lands in the middle of the field, so End puts the caret behind the last
		// letter, where the model string below appends and deletes.
		key_to(win, KEL_KEY_END);
		const size_t before = sent(rename_tool);
		std::string typed = "Works";
		for(uint32 k : c.keys) {
			key_to(win, k);
			// Models the edit by hand: x and then backspace give "Worksx" and "Works". The empty
			// check keeps size() - 1 from wrapping round.
			typed = k == KEL_KEY_BACKSPACE ? typed.substr(0, typed.empty() ? 0 : typed.size() - 1) : typed + (char)k;
			// the title is the edit buffer itself
			EXPECT_EQ(std::string(win->get_name()), typed);
		}
		EXPECT_STREQ(works->get_name(), "Works") << "nothing is sent while typing";
		switch(c.commit) {
			case RETURN: key_to(win, KEL_KEY_ENTER); break;
			case FOCUS_LOST: lose_focus(field); break;
			case CLOSE: destroy_win(win); break;
			case NONE: break;
		}
		EXPECT_EQ(sent(rename_tool), before + (c.sends ? 1 : 0));
		EXPECT_STREQ(works->get_name(), c.after);
		// Goes by the magic because win is already gone in the cases that closed it.
		destroy_win((ptrdiff_t)works);
	}
}


TEST_F(FabrikInfoTest, ARenameElsewhereReplacesThePendingEdit)
{
	fabrik_info_t *win = open(works);
	click(win, win->get_name_field());
	key_to(win, KEL_KEY_END);
	key_to(win, 'z');
	ASSERT_STREQ(win->get_name(), "Worksz");
	// This renames the factory directly, without the tool, so the window has to learn of it from
	// the game's refresh.
	works->set_name("Steelworks");
	EXPECT_STREQ(win->get_name(), "Steelworks");
	EXPECT_STREQ(win->get_name_field().get_text(), "Steelworks");
	const size_t before = sent(rename_tool);
	// Closing commits a pending edit, so an equal count shows that "Worksz" was dropped and that
	// "Steelworks" is taken as the unchanged name.
	destroy_win(win);
	EXPECT_EQ(sent(rename_tool), before);
}


TEST_F(FabrikInfoTest, ShowingTheChartGrowsTheWindowByItsHeightAndMovesTheRestBySixLess)
{
	fabrik_info_t *win = open(works);
	const scr_size size = win->get_windowsize();
	const scr_size min_size = win->get_min_windowsize();
	const sint16 pane_y = win->get_connections_pane().get_pos().y;
	const sint16 switch_y = win->get_chart_switch().get_pos().y;
	const sint16 h = win->get_chart().get_size().h;
	// Keeps the shift of h - 6 positive. For a chart 100 high, the window grows by 100 while the
	// controls and the minimum height move by 94.
	ASSERT_GT(h, 6);

	win->action_triggered(&win->get_chart_switch(), value_t(0));
	EXPECT_TRUE(win->get_chart_switch().pressed);
	EXPECT_EQ(win->get_windowsize().h, size.h + h);
	EXPECT_EQ(win->get_min_windowsize().h, min_size.h + h - 6);
	EXPECT_EQ(win->get_connections_pane().get_pos().y, pane_y + h - 6);
	EXPECT_EQ(win->get_chart_switch().get_pos().y, switch_y + h - 6);

	win->action_triggered(&win->get_chart_switch(), value_t(0));
	EXPECT_FALSE(win->get_chart_switch().pressed);
	EXPECT_EQ(win->get_windowsize(), size);
	EXPECT_EQ(win->get_min_windowsize(), min_size);
	EXPECT_EQ(win->get_connections_pane().get_pos().y, pane_y);
	EXPECT_EQ(win->get_chart_switch().get_pos().y, switch_y);
}


TEST_F(FabrikInfoTest, ANewConsumerRebuildsThePositionButtonsAtTheNextFrame)
{
	fabrik_t *mine = place("Mine", koord(3, 3));
	fabrik_info_t *win = open(mine);
	EXPECT_EQ(win->get_consumer_button_count(), 0u);
	click(win, win->get_name_field());
	key_to(win, 'q');
	mine->add_lieferziel(works->get_pos().get_2d());
	EXPECT_EQ(win->get_consumer_button_count(), 0u) << "not before the window is drawn";
	// The window notices the changed connections in draw(), so this call plays the part of the
	// next frame.
	win->draw(win_get_pos(win), win->get_windowsize());
	ASSERT_EQ(win->get_consumer_button_count(), 1u);
	EXPECT_EQ(win->consumer_button(0).get_targetpos(), works->get_pos().get_2d());
	// the first line after the consumers' heading
	EXPECT_EQ(win->consumer_button(0).get_pos().y, large_font_total_height);
	EXPECT_STREQ(win->get_name(), "Mine") << "the edit is replaced by the factory's name";
}


TEST_F(FabrikInfoTest, PositionButtonsStartOnTheLineAfterTheirHeading)
{
	fabrik_t *mine = place("Mine", koord(3, 3));
	fabrik_t *plant = place("Coal Power Plant", koord(20, 3));
	works->add_supplier(mine->get_pos().get_2d());
	works->add_lieferziel(plant->get_pos().get_2d());
	const sint16 L = large_font_total_height;
	{
		fabrik_info_t win(works, building_of(works));
		ASSERT_EQ(win.get_consumer_button_count(), 1u);
		ASSERT_EQ(win.get_supplier_button_count(), 1u);
		EXPECT_EQ(win.consumer_button(0).get_pos().y, L);
		// heading, one consumer, empty line, heading
		EXPECT_EQ(win.supplier_button(0).get_pos().y, 4 * L);
	}
	// Without consumers their heading and the empty line vanish too, and the supplier moves up
	// from 4 * L to L.
	works->rem_lieferziel(plant->get_pos().get_2d());
	fabrik_info_t win(works, building_of(works));
	ASSERT_EQ(win.get_supplier_button_count(), 1u);
	EXPECT_EQ(win.supplier_button(0).get_pos().y, L);
}


TEST_F(FabrikInfoTest, APositionButtonCentresTheViewOnItsTile)
{
	fabrik_t *mine = place("Mine", koord(3, 3));
	works->add_supplier(mine->get_pos().get_2d());
	fabrik_info_t *win = open(works);
	ASSERT_EQ(win->get_supplier_button_count(), 1u);
	viewport_t *view = world().get_viewport();
	// Parks the view away from the mine at (3,3), so that a jump there can be told from no move at
	// all.
	view->change_world_position(koord3d(20, 20, 0));
	const koord target = mine->get_pos().get_2d();
	const koord k = target;
	// The button's value carries the address of a koord, so k has to stay alive during the call.
	win->action_triggered(const_cast<button_t *>(&win->supplier_button(0)), value_t((const void *)&k));
	EXPECT_EQ(view->get_world_position(), view->get_map2d_coord(koord3d(target, world().max_hgt(target))));
	// values 0 and 1 are not positions
	view->change_world_position(koord3d(20, 20, 0));
	win->action_triggered(const_cast<button_t *>(&win->supplier_button(0)), value_t(1));
	EXPECT_EQ(view->get_world_position(), view->get_map2d_coord(koord3d(20, 20, 0)));
}


TEST_F(FabrikInfoTest, TheDetailsButtonAppearsWheneverTheKeyIsTranslated)
{
	const struct { const char *name; std::string pairs; bool shown; } cases[] = {
		{ "no translation", "", false },
		{ "a translation", "factory_Works_details\nSmelts ore.\n", true },
		{ "one beginning with f", "factory_Works_details\nfine steel.\n", true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Set before the window is built, as each case makes a new one to see its own
		// translations.
		use_english(c.pairs);
		fabrik_info_t win(works, building_of(works));
		EXPECT_EQ(win.has_details(), c.shown);
		if(c.shown) {
			EXPECT_EQ(win.get_details_opener().get_pos().y, win.get_chart_switch().get_pos().y);
		}
	}
}


TEST_F(FabrikInfoTest, TheWindowRecordKeepsItsLayoutNameAndChartBits)
{
	fabrik_info_t *win = open(works);
	win->action_triggered(&win->get_chart_switch(), value_t(0));
	factory_chart_t &chart = win->get_chart();
	// The chart ignores a toggle that belongs to the tab not shown, so each tab is made active
	// before its toggles are triggered.
	chart.access_tabs().set_active_tab_index(1);
	chart.action_triggered(&chart.production_toggle(0), value_t(0));
	chart.action_triggered(&chart.reference_toggle(4), value_t(0));
	chart.access_tabs().set_active_tab_index(0);
	chart.action_triggered(&chart.goods_toggle(5), value_t(0));
	win->resize(scr_coord(30, 20));
	const scr_size size = win->get_windowsize();

	const std::string file = write_windows();
	// With every window closed, the one found below can only come from the record. The world
	// stays, so the factory's address is still its magic.
	destroy_all_win(true);
	read_windows(file);

	auto *back = dynamic_cast<fabrik_info_t *>(win_get_magic((ptrdiff_t)works));
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->get_factory(), works);
	EXPECT_EQ(back->get_windowsize(), size);
	EXPECT_STREQ(back->get_name(), "Works");
	EXPECT_TRUE(back->get_chart_switch().pressed);
	factory_chart_t &c2 = back->get_chart();
	EXPECT_EQ(c2.get_tabs().get_active_tab_index(), 0);
	EXPECT_TRUE(c2.goods_toggle(5).pressed);
	EXPECT_FALSE(c2.goods_toggle(4).pressed);
	EXPECT_TRUE(c2.production_toggle(0).pressed);
	EXPECT_FALSE(c2.production_toggle(1).pressed);
	EXPECT_TRUE(c2.reference_toggle(4).pressed);
}


TEST_F(FabrikInfoTest, ARecordWhoseFactoryIsGoneOpensNothing)
{
	open(works);
	fabrik_t *mine = place("Mine", koord(3, 3));
	open(mine);
	const std::string file = write_windows();
	destroy_all_win(true);
	// Read before the removal, so the lookup below need not touch the removed factory.
	const koord works_pos = works->get_pos().get_2d();
	world().rem_fab(works);
	ASSERT_EQ(fabrik_t::get_fab(works_pos), nullptr);
	read_windows(file);
	// only the window after it, which is still read in step
	EXPECT_EQ(win_get_open_count(), 1);
	EXPECT_NE(dynamic_cast<fabrik_info_t *>(win_get_magic((ptrdiff_t)mine)), nullptr);
}


TEST_F(FabrikInfoTest, WindowDrawnForAPersonToLookAt)
{
	fabrik_info_t *win = open(works);
	win->action_triggered(&win->get_chart_switch(), value_t(0));
	// pinned after looking at the picture
	EXPECT_EQ(picture_of(win, "fabrik_info.bmp"), 3440843323u);
}

#endif
