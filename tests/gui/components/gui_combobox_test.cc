/*
 * Drives a combo box with made-up mouse and key events and checks its selection, its text field,
 * the geometry of its drop-down list and the values its listener hears. The box turns clicks on
 * its arrows and the up and down keys into steps through the entries, while a click elsewhere
 * opens the list, where a release on an entry chooses it. Both fixtures overwrite the global font
 * height with F, rerun the theme defaults so that the expected pixels can be computed, and put the
 * old height back afterwards. The second fixture also opens a display, because the direction in
 * which the list opens depends on the top window.
 */
#include "gui/components/gui_combobox.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "gui/gui_frame.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "kelevent.h"
#include "support/display_fixture.h"
#include "support/value_log.h"
#include "support/ui_events.h"

namespace {

using test_events::mouse;
using test_events::key;

typedef gui_scrolled_list_t::const_text_scrollitem_t text_item_t;

using selections_t = value_log_t;

// An entry whose name the user may change.
class name_item_t : public text_item_t
{
public:
	std::string name;
	// The base gets a null text because name is not constructed yet while the base constructor
	// runs; the body then points text into name.
	explicit name_item_t(const char *n) : text_item_t(nullptr, 0), name(n) { text = name.c_str(); }
	bool is_editable() const override { return true; }
	void set_text(const char *t) override
	{
		name = t;
		// Assigning to name may move its buffer, so text has to be fetched again or it would
		// dangle.
		text = name.c_str();
	}
};

// Height of one text line in pixels. List heights follow from it: five entries take 5 * 12 + 2 =
// 62.
const sint16 F = 12;

class combobox_test_t : public ::testing::Test
{
protected:
	sint16 saved_height = 0;
	// Collects the values the box reports. It outlives the boxes built inside a loop, so such
	// tests clear it for each round.
	selections_t heard;

	void SetUp() override
	{
		saved_height = large_font_total_height;
		large_font_total_height = F;
		// Has to follow the change of the font height, so that the defaults are set up with F in
		// place.
		gui_theme_t::init_gui_defaults();
	}
	void TearDown() override
	{
		large_font_total_height = saved_height;
		gui_theme_t::init_gui_defaults();
	}

	// A combo box at (10, 10) of 120 x 16 with n entries.
	void build(gui_combobox_t &box, int n)
	{
		// There are eight names, so n must not exceed 8.
		static const char *names[] = { "zero", "one", "two", "three", "four", "five", "six", "seven" };
		for(int i = 0; i < n; i++) {
			box.append_element(new text_item_t(names[i], 0));
		}
		box.set_pos(scr_coord(10, 10));
		box.set_size(scr_size(120, 16));
		box.attach_listener(&heard);
	}
	// A left click (press and release) at a position relative to the box.
	static bool click(gui_combobox_t &box, int x, int y)
	{
		// Both halves are needed: the press is sent first and its result ignored, and the answer
		// to the release is what the caller gets.
		const event_t press = mouse(EV_CLICK, MOUSE_LEFTBUTTON, x, y, 1);
		box.infowin_event(&press);
		const event_t release = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, x, y, 0);
		return box.infowin_event(&release);
	}
	static void click_arrow(gui_combobox_t &box, const button_t &arrow)
	{
		// Arrow positions are already relative to the box, so the click lands two pixels inside
		// the arrow without any conversion.
		EXPECT_TRUE(click(box, arrow.get_pos().x + 2, arrow.get_pos().y + 2));
	}
};


TEST_F(combobox_test_t, the_arrows_step_through_the_entries_and_wrap_when_asked)
{
	// start is the selection before the click, with -1 for none; want is both the selection
	// afterwards and the single value reported. Of five entries, next from 4 gives 0 when wrapping
	// and 4 when not. Without a selection, prev gives 4 when wrapping but 0 when not.
	struct row_t { sint32 start; bool wrap; bool next; sint32 want; };
	const row_t rows[] = {
		{ 4, true, true, 0 },
		{ 4, false, true, 4 }, // stays, and still reports
		{ -1, true, false, 4 },
		{ -1, false, false, 0 },
		{ -1, true, true, 0 },
		{ 2, true, false, 1 },
		{ 0, false, false, 0 },
	};
	for(const row_t &r : rows) {
		gui_combobox_t box;
		build(box, 5);
		box.set_wrapping(r.wrap);
		box.set_selection(r.start);
		heard.seen.clear();
		click_arrow(box, r.next ? box.get_arrow_next() : box.get_arrow_prev());
		EXPECT_EQ(box.get_selection(), r.want) << r.start << (r.next ? " next" : " prev") << " wrap " << r.wrap;
		EXPECT_EQ(heard.seen, std::vector<sint64>{ r.want });
		EXPECT_FALSE(box.is_open()) << "the arrows never open the list";
		EXPECT_STREQ(box.get_edit_text(), box.get_element(r.want)->get_text());
	}
}


TEST_F(combobox_test_t, stepping_in_an_empty_box_selects_nothing)
{
	for(bool wrap : { true, false }) {
		gui_combobox_t box;
		build(box, 0);
		box.set_wrapping(wrap);
		heard.seen.clear();
		const event_t up = key(KEL_KEY_UP), down = key(KEL_KEY_DOWN);
		EXPECT_TRUE(box.infowin_event(&up));
		EXPECT_TRUE(box.infowin_event(&down));
		click_arrow(box, box.get_arrow_next());
		EXPECT_EQ(box.get_selection(), -1);
		// Two keys and one click make three steps, and each reports -1 even though there is
		// nothing to select.
		EXPECT_EQ(heard.seen, (std::vector<sint64>{ -1, -1, -1 })) << wrap;
		EXPECT_STREQ(box.get_edit_text(), "");
	}
}


TEST_F(combobox_test_t, the_layout_puts_the_field_between_the_arrows)
{
	gui_combobox_t box;
	build(box, 3);
	const button_t &prev = box.get_arrow_prev(), &next = box.get_arrow_next();
	const gui_textinput_t &field = box.get_text_field();
	// the arrows in the box's coordinates, the field in the parent's
	EXPECT_EQ(prev.get_pos().x, 0);
	EXPECT_EQ(field.get_pos().x, 10 + prev.get_size().w + gui_theme_t::gui_hspace / 2);
	// Two whole gui_hspace are taken off the width, but the gaps beside the field use only a half
	// each. The right arrow therefore ends short of the box's edge, which is why the last check is
	// an upper limit and not an equality.
	EXPECT_EQ(field.get_size(), scr_size((sint16)(120 - prev.get_size().w - next.get_size().w - 2 * gui_theme_t::gui_hspace),
	                                     (sint16)(16 - gui_theme_t::gui_vspace / 2)));
	// Subtracting 10, the box's own x, turns the field's position into box coordinates, in which
	// the arrow is placed.
	EXPECT_EQ(next.get_pos().x, field.get_pos().x - 10 + field.get_size().w + gui_theme_t::gui_hspace / 2);
	EXPECT_LE(next.get_pos().x + next.get_size().w, 120);
}


TEST_F(combobox_test_t, a_click_opens_the_list_a_release_on_an_entry_chooses_and_closes)
{
	gui_combobox_t box;
	build(box, 5);
	box.set_selection(1);

	EXPECT_TRUE(click(box, 50, 5));
	ASSERT_TRUE(box.is_open());
	gui_scrolled_list_t &list = box.get_drop_list();
	EXPECT_TRUE(list.is_visible());
	EXPECT_EQ(list.get_pos(), scr_coord(10, (sint16)(10 + box.get_text_field().get_size().h)));
	EXPECT_EQ(list.get_size().h, 5 * F + 2) << "as high as its entries";
	// While the list is open the box itself grows to cover it; otherwise clicks on the entries
	// would fall outside the box's area.
	EXPECT_EQ(box.get_size().h, list.get_size().h + (16 + gui_theme_t::gui_vspace) / 2);
	// Neither set_selection nor opening the list is reported to the listener.
	EXPECT_TRUE(heard.seen.empty());

	// the list sees the event shifted by the field's height; entry 3 lies
	// at content y 3F..4F-1
	const int shift = gui_theme_t::gui_edit_size.h + gui_theme_t::gui_vspace / 2;
	// Without the shift this is 1 + 36 + 4 = 41: one pixel for the top edge, three rows of 12, and
	// four pixels into entry 3.
	const int y = 1 + 3 * F + 4 + shift;
	// The hit test takes the parent's coordinates, hence the added 10, while the click below is
	// relative to the box. Checking first makes sure that the click really meets the list.
	ASSERT_TRUE(list.getroffen(10 + 30, 10 + y));
	EXPECT_TRUE(click(box, 30, y));
	EXPECT_EQ(box.get_selection(), 3);
	EXPECT_FALSE(box.is_open());
	EXPECT_FALSE(list.is_visible());
	EXPECT_EQ(box.get_size(), scr_size(120, 16));
	EXPECT_EQ(heard.seen, std::vector<sint64>{ 3 }) << "a choice from the list is told once";
	EXPECT_STREQ(box.get_edit_text(), "three");
}


TEST_F(combobox_test_t, a_release_outside_the_open_list_closes_it_and_keys_step_and_close)
{
	gui_combobox_t box;
	build(box, 5);
	box.set_selection(2);
	click(box, 50, 5);
	ASSERT_TRUE(box.is_open());

	// outside: closed, not consumed, nothing chosen
	const event_t outside = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 200, 300);
	EXPECT_FALSE(box.infowin_event(&outside));
	EXPECT_FALSE(box.is_open());
	EXPECT_EQ(box.get_selection(), 2);
	EXPECT_TRUE(heard.seen.empty());

	// closed: up and down step without opening
	const event_t down = key(KEL_KEY_DOWN), up = key(KEL_KEY_UP);
	EXPECT_TRUE(box.infowin_event(&down));
	EXPECT_TRUE(box.infowin_event(&down));
	EXPECT_TRUE(box.infowin_event(&up));
	// Starting from entry 2, down gives 3, down again 4, and up returns to 3.
	EXPECT_EQ(heard.seen, (std::vector<sint64>{ 3, 4, 3 }));
	EXPECT_FALSE(box.is_open());

	// open: Return closes and is consumed, Tab closes and is not
	for(uint32 k : { KEL_KEY_ENTER, KEL_KEY_TAB }) {
		click(box, 50, 5);
		ASSERT_TRUE(box.is_open());
		const event_t e = key(k);
		EXPECT_EQ(box.infowin_event(&e), k == KEL_KEY_ENTER);
		EXPECT_FALSE(box.is_open());
	}

	// a key after a click on an arrow still steps
	click_arrow(box, box.get_arrow_prev());
	heard.seen.clear();
	EXPECT_TRUE(box.infowin_event(&down));
	EXPECT_EQ(heard.seen, std::vector<sint64>{ 3 });
}


TEST_F(combobox_test_t, typing_edits_only_an_editable_entry_and_return_renames_it)
{
	gui_combobox_t box;
	name_item_t *editable = new name_item_t("Line 1");
	box.append_element(new text_item_t("fixed", 0));
	box.append_element(editable);
	box.set_pos(scr_coord(0, 0));
	box.set_size(scr_size(120, 16));

	// no selection: an empty field that takes nothing
	const event_t x = key('x');
	box.infowin_event(&x);
	EXPECT_STREQ(box.get_edit_text(), "");

	// a fixed entry: typing does nothing and is not consumed
	box.set_selection(0);
	// The same key event is reused; whether it is consumed depends on the selected entry being
	// editable.
	EXPECT_FALSE(box.infowin_event(&x));
	EXPECT_STREQ(box.get_edit_text(), "fixed");

	// the editable one: the first character replaces the selected name
	box.set_selection(1);
	EXPECT_STREQ(box.get_edit_text(), "Line 1");
	for(char c : std::string("Mine")) {
		const event_t k = key((uint32)c);
		EXPECT_TRUE(box.infowin_event(&k));
	}
	EXPECT_STREQ(box.get_edit_text(), "Mine");
	EXPECT_EQ(editable->name, "Line 1") << "renamed only on Return";
	const event_t enter = key(KEL_KEY_ENTER);
	// The entry's name changes only in set_text, so the new value shows that Return handed the
	// typed text over.
	box.infowin_event(&enter);
	EXPECT_EQ(editable->name, "Mine");
}


// A window of a given height as the top window, so that the box knows where
// the window ends.
class short_window_t : public gui_frame_t
{
public:
	explicit short_window_t(sint16 h) : gui_frame_t("short") { set_windowsize(scr_size(200, h)); }
};

class combobox_window_test_t : public display_test_t
{
protected:
	sint16 saved_height = 0;
	sint16 saved_titlebar = 0;
	selections_t heard;

	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(320, 240));
		display_set_clip_wh(0, 0, 320, 240);
		// Windows left from before would otherwise count when the box looks for the top window.
		destroy_all_win(true);
		saved_height = large_font_total_height;
		large_font_total_height = F;
		gui_theme_t::init_gui_defaults();
		saved_titlebar = gui_theme_t::gui_titlebar_height;
	}
	void TearDown() override
	{
		destroy_all_win(true);
		large_font_total_height = saved_height;
		gui_theme_t::init_gui_defaults();
		// Assigned after the defaults have been rerun, so that the saved value is the one that
		// stays.
		gui_theme_t::gui_titlebar_height = saved_titlebar;
		display_test_t::TearDown();
	}
};


TEST_F(combobox_window_test_t, near_the_bottom_of_the_window_the_list_opens_upward)
{
	struct row_t { sint16 window_h; bool upward; };
	// The box covers y 40 to 56 and a full list needs 62 pixels, so opening downward would reach
	// about 118. That fits into a window of 220 but not into one of 100.
	const row_t rows[] = { { 220, false }, { 100, true } };
	for(const row_t &r : rows) {
		destroy_all_win(true);
		ASSERT_GE(create_win(0, 0, new short_window_t(r.window_h), wt_info, wmagic_none), 0);
		gui_combobox_t box;
		for(const char *t : { "a", "b", "c", "d", "e" }) {
			box.append_element(new text_item_t(t, 0));
		}
		box.set_pos(scr_coord(10, 40));
		box.set_size(scr_size(120, 16));
		// A release alone is enough to open the list; no press has to come before it.
		const event_t release = mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 50, 5);
		EXPECT_TRUE(box.infowin_event(&release));
		ASSERT_TRUE(box.is_open());
		EXPECT_EQ(box.is_opening_upward(), r.upward) << r.window_h;
		const gui_scrolled_list_t &list = box.get_drop_list();
		if(r.upward) {
			// Put the other way round, the list's lower edge lies at 40 + gui_vspace / 4, slightly
			// overlapping the top of the box.
			EXPECT_EQ(list.get_pos().y, 40 + gui_theme_t::gui_vspace / 4 - list.get_size().h);
		}
		else {
			EXPECT_GT(list.get_pos().y, 40);
		}
	}
}


TEST_F(combobox_window_test_t, a_name_changed_elsewhere_replaces_the_typed_one_at_the_next_drawing)
{
	gui_combobox_t box;
	name_item_t *entry = new name_item_t("Depot");
	box.append_element(entry);
	box.set_size(scr_size(120, 16));
	box.set_selection(0);
	const event_t k = key('Q');
	box.infowin_event(&k);
	EXPECT_STREQ(box.get_edit_text(), "Q");
	entry->set_text("Yard");
	// Drawing is the moment at which the box notices that the entry's text has changed; the field
	// then takes "Yard" and the pending "Q" is lost.
	box.draw(scr_coord(0, 0));
	EXPECT_STREQ(box.get_edit_text(), "Yard");
	// Selecting can write a pending edit back to the entry, as the end of this test shows, so this
	// proves that no "Q" was still waiting.
	box.set_selection(0);
	EXPECT_EQ(entry->name, "Yard") << "the typed name was dropped";

	// an edit left behind is kept when another entry is selected
	box.append_element(new text_item_t("other", 0));
	for(char c : std::string("Shed")) {
		const event_t t = key((uint32)c);
		box.infowin_event(&t);
	}
	// Leaving the entry stores the edit without Return. The result is "Shed" and not "YardShed",
	// since the first character typed replaced the whole name.
	box.set_selection(1);
	EXPECT_EQ(entry->name, "Shed");
	EXPECT_STREQ(box.get_edit_text(), "other");
}

} // namespace
