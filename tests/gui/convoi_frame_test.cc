// The convoy list and its filter window: the filters bit by bit, the sorts
// (strict orders, convoys without vehicles too), the rows under the mouse,
// the filter window's layout, its name field and goods items, the settings
// kept across windows, and the pictures of both windows.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <algorithm>
#include <string>
#include <vector>

#include "bauer/goods_manager.h"
#include "convoi_windows_fixture.h"
#include "descriptor/goods_desc.h"
#include "gui/convoi_filter_frame.h"
#include "gui/convoi_frame.h"
#include "support/frame_check.h"
#include "utils/palette.h"

namespace {

// Real list and filter windows are opened over a handful of convoys, worked by clicks and keys or
// by direct calls to sort_list(), and checked through the list's contents. Sort order, chosen
// goods and name text are static and outlast a window, so the fixture saves the sort settings and
// clears the rest around a test. Convoys made here are noted in made, whose order the tests also
// use to pick one out. Where sorting is not the subject, names are sorted before comparing, so the
// list's own order does not matter.
class ConvoiFrameTest : public convoi_windows_test_t
{
protected:
	int saved_sortby = 0;
	bool saved_reverse = false;

	void SetUp() override
	{
		convoi_windows_test_t::SetUp();
		saved_sortby = convoi_frame_t::sortby;
		saved_reverse = convoi_frame_t::sortreverse;
		convoi_frame_t::sortby = 0;
		convoi_frame_t::sortreverse = false;
		convoi_filter_frame_t::active_ware.clear();
		convoi_filter_frame_t::name_filter_text[0] = 0;
	}

	void TearDown() override
	{
		// Windows go before the convoys they show. The bound check is needed because a test may
		// already have destroyed a convoy, leaving its handle in made.
		destroy_all_win(true);
		for(convoihandle_t c : made) {
			if(c.is_bound()) {
				c->destroy();
			}
		}
		made.clear();
		convoi_filter_frame_t::active_ware.clear();
		convoi_filter_frame_t::name_filter_text[0] = 0;
		convoi_frame_t::sortby = saved_sortby;
		convoi_frame_t::sortreverse = saved_reverse;
		convoi_windows_test_t::TearDown();
	}

	convoihandle_t add(const char *name, std::vector<const char *> vehicles)
	{
		convoihandle_t c = convoy(name, vehicles);
		made.push_back(c);
		return c;
	}

	// A convoy being assembled: no vehicle, no schedule, in its depot.
	convoihandle_t empty(const char *name)
	{
		// The raw pointer is not kept: the handle in made is what TearDown() uses to destroy the
		// convoy.
		convoi_t *cnv = new convoi_t(company);
		cnv->set_name(name, false);
		made.push_back(cnv->self_handle());
		return cnv->self_handle();
	}

	// A bus, a plane, a mail cart pulled by an engine, an empty convoy, and
	// a bus of the other company.
	void four_convoys()
	{
		// The bus has to come first, since the state checks take it as made[0].
		add("Bus", { "Bus" });
		add("Plane", { "Plane" });
		add("Mail", { "Engine", "Mailcart" });
		empty("Empty");
		// Belongs to the other company and must not turn up in any expected list. It goes into
		// made by hand because add() has no argument for the owner.
		made.push_back(convoy("Foreign", { "Bus" }, { 5, 9 }, other));
	}

	convoi_frame_t *open_list()
	{
		// The window number includes the player number. The filter window's number is formed the
		// same way, which lets the tests look it up with win_get_magic().
		return open(new convoi_frame_t(company), (ptrdiff_t)wmagic_convoy_list + company->get_player_nr());
	}

	static std::vector<std::string> names(const convoi_frame_t *list)
	{
		// Keeps the order of the list, so sort tests can compare it directly; the others pass it
		// through sorted().
		std::vector<std::string> v;
		for(convoihandle_t c : list->get_list()) {
			v.push_back(c->get_internal_name());
		}
		return v;
	}

	static std::vector<std::string> sorted(std::vector<std::string> v)
	{
		std::sort(v.begin(), v.end());
		return v;
	}

	std::vector<convoihandle_t> made;
};


TEST_F(ConvoiFrameTest, EachFilterBitListsTheConvoysItShould)
{
	four_convoys();
	convoi_frame_t *list = open_list();
	ASSERT_EQ(sorted(names(list)), (std::vector<std::string>{ "Bus", "Empty", "Mail", "Plane" }));
	click(list, list->get_filter_switch());
	ASSERT_TRUE(list->is_filter_on());
	// An empty goods list stands for no goods chosen: with the goods group on, it lets nothing
	// through.
	const slist_tpl<const goods_desc_t *> no_goods;
	slist_tpl<const goods_desc_t *> passengers;
	passengers.append(goods_manager_t::passengers);

	struct row_t { uint32 flags; const char *name; bool with_passengers; std::vector<std::string> listed; };
	// Bits 0x2, 0x4, 0x8 and 0x10 switch on the name, type, goods and special groups; higher bits
	// are the choices within type and special. A convoy needs one matching choice per enabled
	// group, so 0x10 alone lists nothing. For 0x8 | 0x4 | 0x20 with passengers, goods leaves Bus
	// and Plane, type leaves Bus, Empty and Mail, and just Bus is in both.
	const std::vector<row_t> rows = {
		{ 0, nullptr, false, { "Bus", "Empty", "Mail", "Plane" } },
		{ 0x2, "la", false, { "Plane" } },
		{ 0x2, "Xyz", false, {} },
		// the type test needs a vehicle to classify: the empty convoy passes
		{ 0x4, nullptr, false, { "Empty" } },
		{ 0x4 | 0x20, nullptr, false, { "Bus", "Empty", "Mail" } },
		{ 0x4 | 0x100, nullptr, false, { "Empty", "Plane" } },
		{ 0x4 | 0x40 | 0x80 | 0x8000 | 0x10000 | 0x20000 | 0x40000, nullptr, false, { "Empty" } },
		{ 0x10, nullptr, false, {} },
		{ 0x10 | 0x200, nullptr, false, {} },
		{ 0x10 | 0x4000, nullptr, false, {} },
		{ 0x10 | 0x1000, nullptr, false, { "Empty" } },
		{ 0x10 | 0x400, nullptr, false, { "Empty" } },
		{ 0x10 | 0x2000, nullptr, false, { "Bus", "Empty", "Mail", "Plane" } },
		{ 0x10 | 0x800, nullptr, false, { "Bus", "Empty", "Mail", "Plane" } },
		{ 0x10 | 0x80000, nullptr, false, {} },
		{ 0x8, nullptr, false, {} },
		{ 0x8, nullptr, true, { "Bus", "Plane" } },
		// every enabled group must pass
		{ 0x8 | 0x4 | 0x20, nullptr, true, { "Bus" } },
		{ 0x8 | 0x10 | 0x1000, nullptr, true, {} },
	};
	for(const row_t &r : rows) {
		// Calls the list directly with the flags, so the result depends on the filter itself and
		// not on the filter window's buttons.
		list->sort_list(r.name, r.flags, r.with_passengers ? &passengers : &no_goods);
		EXPECT_EQ(sorted(names(list)), r.listed) << std::hex << r.flags;
	}

	// the state tests
	convoihandle_t bus = made[0];
	struct state_row_t { convoi_t::states state; uint32 flags; bool listed; };
	// Pairs on either side of a limit: waiting two months counts as stuck for 0x4000, waiting one
	// month does not. INITIAL matches the depot choice 0x1000 and DRIVING does not.
	const std::vector<state_row_t> states = {
		{ convoi_t::NO_ROUTE, 0x10 | 0x200, true },
		{ convoi_t::WAITING_FOR_CLEARANCE_TWO_MONTHS, 0x10 | 0x4000, true },
		{ convoi_t::CAN_START_TWO_MONTHS, 0x10 | 0x4000, true },
		{ convoi_t::WAITING_FOR_CLEARANCE_ONE_MONTH, 0x10 | 0x4000, false },
		{ convoi_t::INITIAL, 0x10 | 0x1000, true },
		{ convoi_t::DRIVING, 0x10 | 0x1000, false },
	};
	for(const state_row_t &r : states) {
		bus->set_state(r.state);
		list->sort_list(nullptr, r.flags, &no_goods);
		const std::vector<std::string> v = names(list);
		// Counts the bus alone, because other convoys may pass the same flags; the empty one is
		// listed for 0x1000 whatever state the bus is in.
		EXPECT_EQ(std::count(v.begin(), v.end(), "Bus"), r.listed ? 1 : 0) << (int)r.state;
	}

	// with the filter off every convoy of the company is listed again
	click(list, list->get_filter_switch());
	EXPECT_EQ(sorted(names(list)), (std::vector<std::string>{ "Bus", "Empty", "Mail", "Plane" }));
}


TEST_F(ConvoiFrameTest, EverySortIsAStrictOrderAndEmptyConvoysComeFirstByType)
{
	add("b-bus", { "Bus" });
	empty("a-empty");
	add("c-plane", { "Plane" });
	empty("d-empty");
	add("e-mail", { "Mailcart" });
	add("f-bus", { "Bus" });
	// Two buses and two empty convoys are in the set on purpose: they tie when sorted by type,
	// which exercises the equal cases below.
	std::vector<convoihandle_t> all = made;

	for(int by = 0; by < 4; by++) {
		for(bool reverse : { false, true }) {
			convoi_frame_t::sortby = by;
			convoi_frame_t::sortreverse = reverse;
			for(convoihandle_t a : all) {
				// std::sort needs a strict weak order, and its behaviour is undefined without one.
				// The loops check the four rules on every triple: nothing precedes itself, no two
				// precede each other, and both equality and precedence carry over. Six convoys
				// give 216 triples for each of the 8 settings.
				EXPECT_FALSE(convoi_frame_t::compare_convois(a, a)) << by;
				for(convoihandle_t b : all) {
					EXPECT_FALSE(convoi_frame_t::compare_convois(a, b) && convoi_frame_t::compare_convois(b, a)) << by;
					for(convoihandle_t c : all) {
						// Equal means that neither comes before the other, the sense in which a
						// sort sees a tie.
						const auto equal = [](convoihandle_t x, convoihandle_t y) {
							return !convoi_frame_t::compare_convois(x, y) && !convoi_frame_t::compare_convois(y, x);
						};
						if(equal(a, b) && equal(b, c)) {
							EXPECT_TRUE(equal(a, c)) << by << " " << a->get_name() << " " << c->get_name();
						}
						if(convoi_frame_t::compare_convois(a, b) && convoi_frame_t::compare_convois(b, c)) {
							EXPECT_TRUE(convoi_frame_t::compare_convois(a, c)) << by;
						}
					}
				}
			}
		}
	}

	convoi_frame_t::sortby = 2;
	convoi_frame_t::sortreverse = false;
	convoi_frame_t *list = open_list();
	const std::vector<std::string> by_type = names(list);
	ASSERT_EQ(by_type.size(), 6u);
	// The two empty convoys may stand in either order within the first two places, so they are
	// sorted before comparing.
	EXPECT_EQ(sorted({ by_type[0], by_type[1] }), (std::vector<std::string>{ "a-empty", "d-empty" }));
	// road vehicles before aircraft
	EXPECT_EQ(by_type.back(), "c-plane");

	// The field is set directly and takes effect with the click, which flips the direction and
	// sorts again.
	convoi_frame_t::sortby = 0;
	click(list, list->get_direction_button());
	EXPECT_TRUE(convoi_frame_t::sortreverse);
	EXPECT_EQ(names(list), (std::vector<std::string>{ "f-bus", "e-mail", "d-empty", "c-plane", "b-bus", "a-empty" }));
	EXPECT_STREQ(list->get_direction_button().get_text(), "cl_btn_sort_desc");
	click(list, list->get_sort_button());
	// The sort button steps through 0, 1, 2, 3 and back to 0, so the two clicks further down pass
	// over 2 to reach 3.
	EXPECT_EQ(convoi_frame_t::sortby, 1);
	EXPECT_STREQ(list->get_sort_button().get_text(), "cl_btn_sort_income");
	click(list, list->get_sort_button());
	click(list, list->get_sort_button());
	EXPECT_EQ(convoi_frame_t::sortby, 3);
	std::vector<uint16> ids;
	for(convoihandle_t c : list->get_list()) {
		ids.push_back(c.get_id());
	}
	// The direction is still reversed from the earlier click, so the ids must fall; read from the
	// back they rise.
	EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));
	click(list, list->get_sort_button());
	EXPECT_EQ(convoi_frame_t::sortby, 0);
}


TEST_F(ConvoiFrameTest, ReleasesSelectRowsOnlyBelowTheButtonsAndAGoneConvoyLeavesTheList)
{
	// The names fix the rows: sorted by name, this convoy takes the upper one.
	convoihandle_t first = add("A first", { "Bus" });
	convoihandle_t second = add("B second", { "Bus" });
	convoi_frame_t *list = open_list();
	draw(list);
	const scr_coord at = win_get_pos(list);
	const ptrdiff_t first_window = (ptrdiff_t)wmagic_convoy_info + first.get_id();
	const ptrdiff_t second_window = (ptrdiff_t)wmagic_convoy_info + second.get_id();

	struct row_t { sint16 y; ptrdiff_t opens; };
	// y counts from the top of the window. 47 is the last point above the rows and 48 the first
	// inside; 86 and 88 lie on either side of the border between the two rows, and 140 is below
	// the second. An opens value of 0 means that neither window may appear.
	const std::vector<row_t> rows = {
		{ 30, 0 }, { 47, 0 }, { 48, first_window }, { 86, first_window }, { 88, second_window }, { 140, 0 },
	};
	for(const row_t &r : rows) {
		// Both windows are closed first, so one found afterwards was opened by this click.
		destroy_win(first_window);
		destroy_win(second_window);
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, at.x + 60, at.y + r.y, 1);
		check_pos_win(&press);
		event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, at.x + 60, at.y + r.y, 0);
		check_pos_win(&release);
		EXPECT_EQ(win_get_magic(first_window) != nullptr, r.opens == first_window) << r.y;
		EXPECT_EQ(win_get_magic(second_window) != nullptr, r.opens == second_window) << r.y;
	}
	destroy_win(first_window);
	destroy_win(second_window);

	first->destroy();
	// The list still counts the destroyed convoy here; its entry is dropped at the next draw. Code
	// reading the list between the two has to expect a handle that is no longer bound.
	ASSERT_EQ(list->get_list().get_count(), 2u);
	draw(list);
	ASSERT_EQ(list->get_list().get_count(), 1u);
	EXPECT_EQ(list->get_list()[0], second);
}


TEST_F(ConvoiFrameTest, TheScrollBarShowsOnlyWhileTheRowsDoNotFit)
{
	convoi_frame_t *list = open_list();
	const sint16 h = list->get_windowsize().h;
	// Whole rows that fit below the buttons; integer division drops a partly visible one. Exactly
	// this many must not bring up the bar, one more must.
	const sint32 fit = (h - convoi_frame_t::ROWS_TOP) / convoi_frame_t::ROW_HEIGHT;
	for(sint32 i = 0; i < fit; i++) {
		add("Bus", { "Bus" });
	}
	// Refills the list at once, without waiting for a draw, so the bar's state belongs to the
	// convoys just added.
	list->sort_list();
	EXPECT_FALSE(list->is_scrollbar_shown());
	add("One more", { "Bus" });
	draw(list);
	EXPECT_TRUE(list->is_scrollbar_shown());
	EXPECT_EQ(list->get_scrollbar().get_pos().x, list->get_windowsize().w - gui_theme_t::gui_scrollbar_size.w);
}


TEST_F(ConvoiFrameTest, TheFilterWindowFollowsItsListAndKeepsGoodsAndNameButNotFlags)
{
	add("Bus one", { "Bus" });
	add("Plane two", { "Plane" });
	convoi_frame_t *list = open_list();
	const ptrdiff_t filter_magic = (ptrdiff_t)wmagic_convoy_filter + company->get_player_nr();
	click(list, list->get_filter_switch());
	click(list, list->get_filter_settings_button());
	// The cast gives null both when no window has this number and when it is of another type, so
	// the assert covers both.
	convoi_filter_frame_t *filter = dynamic_cast<convoi_filter_frame_t *>(win_get_magic(filter_magic));
	ASSERT_NE(filter, nullptr);
	// The draw comes before the check so that the button shows whether the filter window is open.
	draw(list);
	EXPECT_TRUE(list->get_filter_settings_button().pressed);

	// only the special filter's main box: nothing is listed
	click(filter, filter->get_filter_button(11));
	EXPECT_EQ(filter->get_filter_flags(), 0x10u);
	EXPECT_TRUE(list->get_list().empty());
	// A second click clears the box again and both convoys return, which the name steps below
	// start from.
	click(filter, filter->get_filter_button(11));
	EXPECT_EQ(list->get_list().get_count(), 2u);

	// a name typed while its box is clear changes nothing until it is checked
	click(filter, filter->get_name_input());
	// The click gives the name field the focus, so the keys that follow go there.
	for(char ch : std::string("Plane")) {
		key((uint32)ch);
	}
	key(KEL_KEY_ENTER);
	EXPECT_STREQ(convoi_filter_frame_t::name_filter_text, "Plane");
	EXPECT_EQ(list->get_list().get_count(), 2u);
	// Button 0 is the main box of the name filter; checking it puts the text typed earlier to use.
	click(filter, filter->get_filter_button(0));
	ASSERT_EQ(list->get_list().get_count(), 1u);
	EXPECT_STREQ(list->get_list()[0]->get_internal_name(), "Plane two");

	// the goods: invert with nothing pressed presses every item
	ASSERT_FALSE(filter->get_items().empty());
	click(filter, filter->get_invert_button());
	for(const auto *item : filter->get_items()) {
		EXPECT_TRUE(item->pressed);
	}
	EXPECT_EQ(convoi_filter_frame_t::active_ware.get_count(), filter->get_items().get_count());
	click(filter, filter->get_none_button());
	EXPECT_TRUE(convoi_filter_frame_t::active_ware.empty());
	// Inverting a full selection empties it, the counterpart to inverting an empty one above.
	click(filter, filter->get_all_button());
	click(filter, filter->get_invert_button());
	EXPECT_TRUE(convoi_filter_frame_t::active_ware.empty());
	// Leaves all goods chosen, the state that the reopened windows below are expected to show.
	click(filter, filter->get_invert_button());

	// the list's button closes it and opens it again with the same flags
	click(list, list->get_filter_settings_button());
	EXPECT_EQ(win_get_magic(filter_magic), nullptr);
	click(list, list->get_filter_settings_button());
	filter = dynamic_cast<convoi_filter_frame_t *>(win_get_magic(filter_magic));
	ASSERT_NE(filter, nullptr);
	// The flags come back from the list, which stays open; goods and name come from the static
	// fields. That is why closing the list as well, further down, loses the flags but not the
	// other two.
	EXPECT_TRUE(filter->get_filter_button(0).pressed);
	EXPECT_STREQ(filter->get_name_input().get_text(), "Plane");
	for(const auto *item : filter->get_items()) {
		EXPECT_TRUE(item->pressed);
	}

	// closing the list closes the filter window; a new list starts with no
	// flags, the goods and the name stay
	destroy_win(list);
	EXPECT_EQ(win_get_magic(filter_magic), nullptr);
	list = open_list();
	EXPECT_FALSE(list->is_filter_on());
	EXPECT_EQ(list->get_filter_flags(), 0u);
	click(list, list->get_filter_settings_button());
	filter = dynamic_cast<convoi_filter_frame_t *>(win_get_magic(filter_magic));
	ASSERT_NE(filter, nullptr);
	for(int i = 0; i < convoi_filter_frame_t::FILTER_BUTTONS; i++) {
		EXPECT_FALSE(filter->get_filter_button(i).pressed) << i;
	}
	EXPECT_STREQ(filter->get_name_input().get_text(), "Plane");
	EXPECT_FALSE(convoi_filter_frame_t::active_ware.empty());
}


TEST_F(ConvoiFrameTest, TheNameFieldIsHalfTheWidthLessEighteenUpTo142)
{
	convoi_frame_t *list = open_list();
	convoi_filter_frame_t *filter =
		open(new convoi_filter_frame_t(company, list, 0), (ptrdiff_t)wmagic_convoy_filter + company->get_player_nr());
	struct row_t { sint16 width; sint16 field; };
	// Half of 255 is 127, less 18 gives 109; 317 gives 158 - 18 = 140. At 320 it is exactly 142,
	// and 400 would give 182 but is held at 142.
	const std::vector<row_t> rows = { { 255, 109 }, { 317, 140 }, { 320, 142 }, { 400, 142 } };
	for(const row_t &r : rows) {
		filter->set_windowsize(scr_size(r.width, filter->get_windowsize().h));
		// A resize by nothing makes the window lay itself out for the size just set.
		filter->resize(scr_coord(0, 0));
		EXPECT_EQ(filter->get_name_input().get_size().w, r.field) << r.width;
		EXPECT_EQ(filter->get_filter_button(1).get_pos().x, r.width / 2) << r.width;
		// Odd widths round differently: at 255 the right column starts at 127 while the goods pane
		// is 128 wide.
		EXPECT_EQ(filter->get_goods_pane().get_size().w, (r.width + 1) / 2) << r.width;
	}
}


TEST_F(ConvoiFrameTest, GoodsOfCategoryZeroGetAnItemEachOtherCategoriesOneItem)
{
	convoi_frame_t *list = open_list();
	// Built on the stack and never opened as a window; the items are there once the constructor is
	// done.
	convoi_filter_frame_t filter(company, list, 0);
	std::vector<const goods_desc_t *> expected;
	// The expected order is part of the check: first the goods of category 0 in registry order,
	// then one good for each further category.
	for(const goods_desc_t *g : goods_manager_t::goods) {
		if(g != goods_manager_t::none && g->get_catg() == 0) {
			expected.push_back(g);
		}
	}
	for(uint8 c = 1; c < goods_manager_t::get_max_catg_index(); c++) {
		const goods_desc_t *g = goods_manager_t::get_info_catg(c);
		// Category 0 goods were already added one by one, so an index that leads to one of them is
		// skipped to avoid a duplicate.
		if(g->get_catg() != 0) {
			expected.push_back(g);
		}
	}
	std::vector<const goods_desc_t *> items;
	for(const auto *item : filter.get_items()) {
		items.push_back(item->get_goods());
	}
	EXPECT_EQ(items, expected);
	EXPECT_FALSE(std::count(items.begin(), items.end(), goods_manager_t::none));
}


TEST_F(ConvoiFrameTest, TheListAndItsFilterWindowArePinned)
{
	add("Bus one", { "Bus" });
	add("Plane two", { "Plane" });
	empty("Assembling");
	convoi_frame_t *list = open_list();
	// Placed at x 400 to stand beside the list instead of over it. The flags check the name, type
	// and road boxes, so the picture includes pressed buttons.
	convoi_filter_frame_t *filter = open(new convoi_filter_frame_t(company, list, 0x2 | 0x4 | 0x20),
		(ptrdiff_t)wmagic_convoy_filter + company->get_player_nr(), scr_coord(400, 40));
	// The checksum takes in the background too, so the screen needs a fixed colour wherever no
	// window covers it.
	fb_clear(specialcolormap_all_day[166]);
	// The casts give both pointers the common base type, without which the braced list has no
	// single element type.
	for(gui_frame_t *win : { (gui_frame_t *)list, (gui_frame_t *)filter }) {
		const scr_coord pos = win_get_pos(win);
		win->draw(pos, win->get_windowsize());
		kelwin_gadget_flags_t flags;
		flags.close = true;
		flags.help = true;
		// The title bar is drawn by a call of its own, with the close and help gadgets set by
		// hand, since the windows are painted here directly and not by the window manager.
		win_draw_window_title(pos, win->get_windowsize(), (system_color_t)win->get_titlecolor(), win->get_name(),
			env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
	}
	EXPECT_EQ(dr_screenshot(picture_path("convoi_list_windows.bmp").c_str(), 0, 0, 800, 600), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 2121696076u);
}

} // namespace

#endif
