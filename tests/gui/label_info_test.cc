// The label window: its width from the owner's name, the owner's edit sent
// through the rename tool (nothing for an unchanged text, nothing for
// another company), and a long text shown cut.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <string>

#include "display/kelgraph_text.h"
#include "gui/base_info.h"
#include "gui/label_info.h"
#include "info_windows_fixture.h"
#include "obj/label.h"
#include "utils/palette.h"

namespace {

// Puts a label of the company on one tile and gives the tile its text. The window takes its text
// from the tile, so tests change marked to change what the window shows.
class LabelInfoTest : public info_windows_test_t
{
protected:
	label_t *label = nullptr;
	grund_t *marked = nullptr;

	void SetUp() override
	{
		info_windows_test_t::SetUp();
		marked = w->surface(koord(6, 8));
		label = new label_t(marked->get_pos(), company, "Harbour");
		marked->obj_add(label);
		marked->set_text("Harbour");
	}

	label_info_t *open()
	{
		label_info_t *win = new label_info_t(label);
		// The label's address is the window's magic number, so a lookup by it tells whether the
		// window is still open.
		create_win(10, 10, win, wt_info, (ptrdiff_t)label);
		return win;
	}

	// A key through the window manager, to the top window.
	static void type(label_info_t *, uint32 code)
	{
		event_t k = test_events::key(code);
		check_pos_win(&k);
	}
};

} // namespace


TEST_F(LabelInfoTest, AWideCompanyNameWidensTheWindowBeyond290)
{
	const sint16 v = info_view_size().w;
	const std::string wide(60, 'W');
	const struct { std::string name; bool wider; } cases[] = {
		{ "Kel", false }, { wide, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		company->set_name(c.name.c_str());
		label_info_t win(label);
		const sint32 needed = (sint32)proportional_string_width(c.name.c_str()) + v + 30;
		// The wanted width is the name plus the view plus 30, and at least 290. This check first
		// makes sure that the font puts each name on the intended side of that limit.
		ASSERT_EQ(needed > 290, c.wider);
		EXPECT_EQ(win.get_windowsize().w, c.wider ? needed : 290);
		EXPECT_EQ(win.get_windowsize().h, info_view_size().h + 47);
		EXPECT_STREQ(win.get_owner_label().get_text_pointer(), company->get_name());
		EXPECT_STREQ(win.get_input().get_text(), "Harbour");
	}
}


TEST_F(LabelInfoTest, ReturnSendsAChangedTextOnlyForTheOwner)
{
	const uint16 rename = TOOL_RENAME | SIMPLE_TOOL;
	const struct {
		const char *name;
		player_t *active;
		// A zero in keys means that no key is pressed.
		uint32 keys[2];
		bool sends, closes;
		const char *text_after;
	} cases[] = {
		{ "owner renames", company, { 's', 0 }, true, true, "Harbours" },
		{ "owner types and takes it back", company, { 'x', KEL_KEY_BACKSPACE }, false, true, "Harbour" },
		{ "owner presses Return at once", company, { 0, 0 }, false, true, "Harbour" },
		{ "another company presses Return at once", other, { 0, 0 }, false, false, "Harbour" },
		{ "another company", other, { 's', 0 }, false, false, "Harbour" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The first case leaves "Harbours" behind, so each case starts by putting the text back.
		marked->set_text("Harbour");
		world().switch_active_player(c.active->get_player_nr(), true);
		label_info_t *win = open();
		// Sent commands add up over the cases, so the count is compared with its value before the
		// keys.
		const size_t before = sent(rename);
		// End moves the cursor behind the text, which is why an s makes "Harbours".
		type(win, KEL_KEY_END);
		for(uint32 k : c.keys) {
			if(k) {
				type(win, k);
			}
		}
		type(win, KEL_KEY_ENTER);
		EXPECT_EQ(sent(rename), before + (c.sends ? 1 : 0));
		EXPECT_EQ(win_get_magic((ptrdiff_t)label) == nullptr, c.closes);
		EXPECT_STREQ(marked->get_text(), c.text_after);
		// Return leaves the window open for another company, so it is closed here before the next
		// case opens its own.
		destroy_win((ptrdiff_t)label);
	}
	world().switch_active_player(0, true);
}


TEST_F(LabelInfoTest, ALongTextIsShownCut)
{
	// All characters are single bytes, so the cut falls at exactly 255 of the 300.
	const std::string long_text(300, 'a');
	marked->set_text(long_text.c_str());
	label_info_t win(label);
	EXPECT_EQ(std::string(win.get_input().get_text()), long_text.substr(0, 255));
}


TEST_F(LabelInfoTest, WindowDrawnForAPersonToLookAt)
{
	// pinned after looking at the picture
	EXPECT_EQ(picture_of(new label_info_t(label), (ptrdiff_t)label, "label_info.bmp"), 2855866435u);
}

#endif
