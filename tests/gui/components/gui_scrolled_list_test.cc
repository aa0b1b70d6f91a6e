/*
 * Checks selection, scrolling, sorting and sizing of a scrolled list, mostly by sending events and
 * reading back the selection, the scroll offset and what listeners heard. Both fixtures set the
 * global line height to F and restore it afterwards, so item positions are plain multiples of 12
 * whatever font is loaded. probe_item_t stands in for a text item where a test needs to see what
 * an item receives or to make it invalid. Most tests need no display. Removing invalid items
 * happens while drawing, so that test has a fixture that opens one.
 */
#include "gui/components/gui_scrolled_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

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

typedef gui_scrolled_list_t::const_text_scrollitem_t text_item_t;

using selections_t = value_log_t;

// An item that records the events it gets, may swallow them and may turn
// invalid.
class probe_item_t : public text_item_t
{
public:
	std::vector<event_t> got;
	// Returned from infowin_event. True tells the list that the item used the event, and the list
	// then keeps its listeners quiet.
	bool swallow = false;
	// Read through is_valid when the list is drawn, which is when items that answer false are
	// taken out.
	bool valid = true;
	probe_item_t(const char *t) : text_item_t(t, 0) {}
	bool infowin_event(const event_t *ev) override
	{
		got.push_back(*ev);
		return swallow;
	}
	bool is_valid() const override { return valid; }
};

const sint16 F = 12; // the line height the tests set

class scrolled_list_test_t : public ::testing::Test
{
protected:
	sint16 saved_height = 0;
	selections_t heard;

	void SetUp() override
	{
		saved_height = large_font_total_height;
		// The height is set before the theme defaults, here and in TearDown, so that defaults
		// which depend on it agree with it.
		large_font_total_height = F;
		gui_theme_t::init_gui_defaults();
	}
	void TearDown() override
	{
		large_font_total_height = saved_height;
		gui_theme_t::init_gui_defaults();
	}

	static void fill(gui_scrolled_list_t &list, int n)
	{
		static const char *names[] = { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j",
		                               "k", "l", "m", "n", "o", "p", "q", "r", "s", "t" };
		for(int i = 0; i < n; i++) {
			// The names start again at "a" after twenty items and with each call, so they do not
			// identify an item in a list filled twice.
			list.append_element(new text_item_t(names[i % 20], 0));
		}
	}
};


TEST_F(scrolled_list_test_t, a_release_selects_the_item_under_it_or_clears_the_selection_below_the_last)
{
	gui_scrolled_list_t list(gui_scrolled_list_t::listskin);
	ASSERT_EQ(list.get_border(), 2);
	fill(list, 3);
	list.set_size(scr_size(100, 100));
	list.attach_listener(&heard);
	// Mouse positions count from the list's edge, and its items begin half a border further in.
	const int h2 = 1; // half the border
	struct row_t { int content_y; sint32 want; };
	// The row is the content position divided by the line height: 25 / 12 is item 2, 11 is still
	// item 0, 12 is item 1. 36 would be item 3 of a list that has only 0 to 2, so the selection is
	// cleared.
	const row_t rows[] = {
		{ 2 * F + 1, 2 },
		{ 0, 0 },
		{ F - 1, 0 },
		{ F, 1 },
		{ 3 * F, -1 }, // below the last item
	};
	for(const row_t &r : rows) {
		heard.seen.clear();
		const event_t ev = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 10, r.content_y + h2);
		EXPECT_TRUE(list.infowin_event(&ev));
		EXPECT_EQ(list.get_selection(), r.want) << r.content_y;
		// Clearing the selection is reported too, as -1.
		EXPECT_EQ(heard.seen, std::vector<sint64>{ r.want }) << r.content_y;
	}

	// a press only reaches the items; the selection waits for the release
	list.set_selection(0);
	// The press is on the second item, which would move the selection from 0 to 1 if a press
	// counted.
	const event_t press = mouse(EV_CLICK, MOUSE_LEFTBUTTON, 10, F + 2);
	heard.seen.clear();
	EXPECT_FALSE(list.infowin_event(&press));
	EXPECT_EQ(list.get_selection(), 0);
	EXPECT_TRUE(heard.seen.empty());
}


TEST_F(scrolled_list_test_t, the_hit_item_gets_the_event_in_its_own_coordinates_and_may_keep_the_listeners_quiet)
{
	gui_scrolled_list_t list(gui_scrolled_list_t::windowback_skin);
	ASSERT_EQ(list.get_border(), 1);
	list.append_element(new text_item_t("first", 0));
	probe_item_t *probe = new probe_item_t("second");
	list.append_element(probe);
	list.set_size(scr_size(100, 100));
	list.attach_listener(&heard);

	// windowback: half the border is 0, so content y = mouse y
	probe->swallow = true;
	// F + 5 is 17, so the event hits the second item, which begins at 12. The item sees y as 17 -
	// 12 = 5, and x unchanged.
	const event_t ev = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 20, F + 5);
	EXPECT_TRUE(list.infowin_event(&ev));
	ASSERT_EQ(probe->got.size(), 1u);
	EXPECT_EQ(probe->got[0].mx, 20);
	EXPECT_EQ(probe->got[0].my, 5);
	EXPECT_EQ(probe->got[0].cy, 5);
	// Swallowing the release silences the listeners but does not stop the selection from moving.
	EXPECT_EQ(list.get_selection(), 1);
	EXPECT_TRUE(heard.seen.empty()) << "the item consumed the release";
}


TEST_F(scrolled_list_test_t, up_and_down_stop_at_the_ends_and_an_empty_list_keeps_no_selection)
{
	gui_scrolled_list_t list(gui_scrolled_list_t::listskin);
	fill(list, 3);
	list.set_size(scr_size(100, 100));
	list.attach_listener(&heard);

	const event_t down = key(KEL_KEY_DOWN), up = key(KEL_KEY_UP);
	for(int i = 0; i < 5; i++) {
		EXPECT_TRUE(list.infowin_event(&down));
	}
	// Starting without a selection, the first key selects item 0. At the end each further key
	// still reports the index, though it does not change.
	EXPECT_EQ(heard.seen, (std::vector<sint64>{ 0, 1, 2, 2, 2 }));
	heard.seen.clear();
	for(int i = 0; i < 4; i++) {
		EXPECT_TRUE(list.infowin_event(&up));
	}
	EXPECT_EQ(heard.seen, (std::vector<sint64>{ 1, 0, 0, 0 }));

	// no selection: up selects the first item as down does
	list.set_selection(-1);
	EXPECT_TRUE(list.infowin_event(&up));
	EXPECT_EQ(list.get_selection(), 0);

	// an empty list never reports an index of an item it does not have
	list.clear_elements();
	heard.seen.clear();
	EXPECT_TRUE(list.infowin_event(&up));
	EXPECT_EQ(list.get_selection(), -1);
	EXPECT_TRUE(list.infowin_event(&down));
	EXPECT_EQ(list.get_selection(), -1);
	// Each key is consumed and reported even in an empty list, with -1 for no selection.
	EXPECT_EQ(heard.seen, (std::vector<sint64>{ -1, -1 }));
	EXPECT_EQ(list.get_selected_item(), nullptr);
}


TEST_F(scrolled_list_test_t, show_selection_scrolls_only_for_an_item_out_of_view)
{
	gui_scrolled_list_t list(gui_scrolled_list_t::listskin);
	fill(list, 20); // 240 pixels of items
	list.set_size(scr_size(100, 60));
	struct row_t { sint32 index; sint32 want_offset; };
	// Each row starts from the offset the row before left, so their order matters. Item 15 begins
	// at 180, and less half the height of 60 the offset is 150. Item 14 covers 168 to 179, which
	// the view of 150 to 207 already shows. Item 19 would ask for 228 - 30 = 198, but the bar ends
	// at 240 - 58 = 182.
	const row_t rows[] = {
		{ 2, 0 },              // wholly visible
		{ 15, 15 * F - 30 },   // top at half the height
		{ 14, 15 * F - 30 },   // visible now: no scrolling
		{ 19, 240 - (60 - 2) }, // as far as the bar goes
		{ 0, 0 },
	};
	for(const row_t &r : rows) {
		list.show_selection(r.index);
		EXPECT_EQ(list.get_selection(), r.index);
		EXPECT_EQ(list.get_scroll_offset(), r.want_offset) << r.index;
		EXPECT_EQ(list.get_scrollbar().position, r.want_offset);
	}
	// an index that is no item's changes nothing
	list.show_selection(20);
	list.show_selection(-1);
	EXPECT_EQ(list.get_selection(), 0);
}


TEST_F(scrolled_list_test_t, sorting_keeps_the_selected_item_selected_at_its_new_index)
{
	gui_scrolled_list_t list(gui_scrolled_list_t::listskin);
	for(const char *t : { "pear", "apple", "zucchini", "fig" }) {
		list.append_element(new text_item_t(t, 0));
	}
	list.set_size(scr_size(100, 60));
	list.show_selection(0);
	list.sort(0);
	std::string order;
	for(uint32 i = 0; i < list.get_count(); i++) {
		order += list.get_element(i)->get_text();
		order += " ";
	}
	EXPECT_EQ(order, "apple fig pear zucchini ");
	// "pear" was selected at index 0 and is third after sorting. The selection follows the item,
	// not the index.
	EXPECT_EQ(list.get_selection(), 2);

	// from an offset on only: the first item stays where it is
	list.insert_element(new text_item_t("top", 0));
	EXPECT_EQ(list.get_selection(), 3) << "the selected item moved down with the insertion";
	list.insert_element(new text_item_t("b", 0));
	// Index 0 is left out of the sorting. A full sort would put "apple" before "b", and "top" now
	// goes between "pear" and "zucchini".
	list.sort(1);
	EXPECT_STREQ(list.get_element(0)->get_text(), "b");
	EXPECT_STREQ(list.get_element(1)->get_text(), "apple");
	EXPECT_STREQ(list.get_element(5)->get_text(), "zucchini");
	EXPECT_STREQ(list.get_selected_item()->get_text(), "pear");
}


TEST_F(scrolled_list_test_t, insertion_moves_a_selection_but_not_none_and_request_size_keeps_three_lines)
{
	gui_scrolled_list_t list(gui_scrolled_list_t::listskin);
	list.insert_element(new text_item_t("x", 0));
	// Without a selection there is nothing to move. Adding one to -1 would wrongly select the new
	// item.
	EXPECT_EQ(list.get_selection(), -1);

	fill(list, 2); // three items, 36 pixels
	EXPECT_EQ(list.get_total_height(), 3 * F);
	// The request of 200 is far more than three items need, so the height comes from the lines: 36
	// + 2 + 2 = 40.
	EXPECT_EQ(list.request_size(scr_size(80, 200)), scr_size(80, 3 * F + 2 + 2)) << "at least three lines";
	fill(list, 7); // ten items, 120 pixels
	// 500 is cut to the 120 pixels of items, while 50 is less than that and is kept. Both then get
	// the border of 2.
	EXPECT_EQ(list.request_size(scr_size(80, 500)), scr_size(80, 10 * F + 2));
	EXPECT_EQ(list.request_size(scr_size(80, 50)), scr_size(80, 50 + 2));
	// request_size does not just answer: the list now has the size that was returned.
	EXPECT_EQ(list.get_size(), scr_size(80, 52));
}


TEST_F(scrolled_list_test_t, the_scrollbar_sees_each_event_once)
{
	gui_scrolled_list_t list(gui_scrolled_list_t::listskin);
	fill(list, 20);
	list.set_size(scr_size(100, 60));
	const scrollbar_t &bar = list.get_scrollbar();
	ASSERT_TRUE(bar.is_visible());
	const scr_coord at = bar.get_pos();
	const sint32 step = bar.step;
	ASSERT_GT(step, 0);

	// one click on the down arrow: one step
	const scr_coord arrow = bar.get_arrow_after().get_pos();
	// The arrow's position is relative to the bar and the bar's to the list, so both are added to
	// get a point the list understands.
	const int ax = at.x + arrow.x + 3, ay = at.y + arrow.y + 3;
	const event_t click = mouse(EV_CLICK, MOUSE_LEFTBUTTON, ax, ay, 1);
	EXPECT_FALSE(list.infowin_event(&click));
	const event_t release = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, ax, ay, 0);
	list.infowin_event(&release);
	// If the event reached the bar twice, the offset would be two steps.
	EXPECT_EQ(list.get_scroll_offset(), step);

	// a knob dragged by d pixels moves by d pixels' worth of units
	const scr_rect knob = bar.get_knob_rect();
	const int kx = at.x + knob.x + 2, ky = at.y + knob.y + 2;
	const sint32 before = bar.position;
	const sint32 track = bar.get_track_rect().h;
	event_t press = mouse(EV_CLICK, MOUSE_LEFTBUTTON, kx, ky, 1);
	list.infowin_event(&press);
	event_t drag = mouse(EV_DRAG, MOUSE_LEFTBUTTON, kx, ky, 1);
	// Only the mouse position moves. The press point stays on the knob, which marks this as a drag
	// of the knob.
	drag.my = ky + 5;
	list.infowin_event(&drag);
	// One pixel is worth total / track units, and the 0.5 rounds the result. With 240 units on a
	// track of 30, 5 pixels would be 40 units.
	EXPECT_EQ(bar.position, before + (sint32)((double)bar.total_amount / track * 5 + 0.5));
	EXPECT_EQ(list.get_scroll_offset(), bar.position);

	// the wheel scrolls from anywhere over the list, once
	list.show_selection(0);
	const event_t wheel = mouse(EV_CLICK, MOUSE_WHEELDOWN, 10, 10);
	EXPECT_FALSE(list.infowin_event(&wheel));
	EXPECT_EQ(list.get_scroll_offset(), step);
	// Over the bar itself the turn could be handled both by the list and by the bar. It must still
	// add just one step.
	const event_t wheel_on_bar = mouse(EV_CLICK, MOUSE_WHEELDOWN, ax, at.y + 20);
	list.infowin_event(&wheel_on_bar);
	EXPECT_EQ(list.get_scroll_offset(), 2 * step);
}


// A list of an unknown kind is a broken invariant where assertions are on;
// elsewhere it is drawn as a list box.
TEST_F(scrolled_list_test_t, a_list_of_an_unknown_type)
{
#if !defined(NDEBUG) || defined(KEL_SANITIZE_BUILD)
	// The condition follows the builds in which the assertion is active. EXPECT_DEATH runs the
	// statement in a child process and looks for this text in its error output, so changing the
	// assertion's wording breaks the test.
	EXPECT_DEATH(gui_scrolled_list_t list((gui_scrolled_list_t::type)2), "type==listskin");
#else
	gui_scrolled_list_t list((gui_scrolled_list_t::type)2);
	// A border of 2 is that of listskin, while windowback_skin has 1.
	EXPECT_EQ(list.get_border(), 2);
#endif
}


class scrolled_list_drawing_test_t : public display_test_t
{
protected:
	sint16 saved_height = 0;

	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(200, 120));
		display_set_clip_wh(0, 0, 200, 120);
		saved_height = large_font_total_height;
		large_font_total_height = F;
		gui_theme_t::init_gui_defaults();
	}
	void TearDown() override
	{
		// The font height and the theme go back to their old values before the base class takes
		// down the display.
		large_font_total_height = saved_height;
		gui_theme_t::init_gui_defaults();
		display_test_t::TearDown();
	}
};


TEST_F(scrolled_list_drawing_test_t, drawing_removes_invalid_items_and_keeps_the_selected_one)
{
	gui_scrolled_list_t list(gui_scrolled_list_t::listskin);
	probe_item_t *a = new probe_item_t("a"), *b = new probe_item_t("b"), *c = new probe_item_t("c");
	probe_item_t *d = new probe_item_t("d");
	for(probe_item_t *p : { a, b, c, d }) {
		list.append_element(p);
	}
	list.set_size(scr_size(100, 60));
	// Selects c, which has both invalid items in front of it.
	list.set_selection(2);
	a->valid = false;
	b->valid = false;
	list.draw(scr_coord(0, 0));
	ASSERT_EQ(list.get_count(), 2u);
	EXPECT_EQ(list.get_element(0), c);
	// Two items before c are gone, so its index falls from 2 to 0 and the same item stays
	// selected.
	EXPECT_EQ(list.get_selection(), 0);
	EXPECT_EQ(list.get_total_height(), 2 * F);

	c->valid = false;
	list.draw(scr_coord(0, 0));
	// When the selected item itself is removed the selection is dropped. It does not pass to d,
	// although d now has index 0.
	EXPECT_EQ(list.get_selection(), -1);
	EXPECT_EQ(list.get_element(0), d);
}

} // namespace
