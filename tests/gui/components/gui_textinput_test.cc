/*
 * Types, edits, pastes and clicks in text fields through their event handler, then compares the
 * edited buffer, the cursor and anchor, the listener's log and the drawn pixels. The field works
 * directly on a buffer owned by the test, so results are read from that buffer. Cursor and anchor
 * are byte offsets into UTF-8 text and span the selection; when they are equal nothing is
 * selected. Key events and text events take separate paths, and both are covered. The drawing
 * tests need a loaded font and find the beam by its colour.
 */
#include "gui/components/gui_textinput.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "gui/gui_theme.h"
#include "kelevent.h"
#include "kelsys.h"
#include "support/display_fixture.h"
#include "support/value_log.h"
#include "support/frame_check.h"
#include "support/ui_events.h"

namespace {

using test_events::key;

using notes_t = value_log_t;

// The event holds just the pointer, so the text must stay alive until the event has been handled.
event_t typed(const char *s)
{
	event_t ev;
	ev.ev_class = EV_STRING;
	ev.ev_ptr = s;
	return ev;
}

class textinput_test_t : public ::testing::Test
{
protected:
	char buf[32] = {};
	gui_textinput_t field;
	notes_t notes;

	void SetUp() override
	{
		gui_theme_t::init_gui_defaults();
		// The clipboard is shared by the tests, so it is reset before and after each one.
		dr_copy("", 0);
		field.attach_listener(&notes);
	}
	void TearDown() override { dr_copy("", 0); }

	// Loads a text and hands the buffer to the field, which then has the whole text selected;
	// tests that need a plain cursor call set_cursor afterwards. The start text and its terminator
	// must fit in buf. A smaller size imitates a shorter field and counts the terminator.
	void edit(const char *start, size_t size = sizeof(buf))
	{
		std::strcpy(buf, start);
		field.set_text(buf, size);
	}
	void press(uint32 code, uint32 mod = 0)
	{
		const event_t ev = key(code, mod);
		field.infowin_event(&ev);
	}
	// Text events are answered with false even when their characters are inserted, unlike the keys
	// checked further down.
	void type(const char *s)
	{
		const event_t ev = typed(s);
		EXPECT_FALSE(field.infowin_event(&ev));
	}
};


TEST_F(textinput_test_t, the_first_character_replaces_the_whole_text)
{
	edit("abc");
	press('x');
	EXPECT_STREQ(buf, "x");
	EXPECT_EQ(field.get_cursor(), 1u);
	EXPECT_TRUE(field.is_text_changed());
}


TEST_F(textinput_test_t, cursor_keys_move_by_whole_characters_and_words)
{
	struct row_t { const char *text; size_t cursor; uint32 key; uint32 mod; size_t want; };
	const row_t rows[] = {
		{ "one two three", 1, KEL_KEY_RIGHT, KEY_MOD_CTRL, 4 },
		{ "one two three", 4, KEL_KEY_LEFT, KEY_MOD_CTRL, 0 },
		{ "one  two", 3, KEL_KEY_RIGHT, KEY_MOD_CTRL, 5 },   // over every space
		{ "one two", 7, KEL_KEY_RIGHT, KEY_MOD_CTRL, 7 },    // at the end nothing moves
		{ "one two", 6, KEL_KEY_LEFT, KEY_MOD_CTRL, 4 },
		{ "a\xC3\xA9z", 1, KEL_KEY_RIGHT, 0, 3 },            // over both bytes of é
		{ "a\xC3\xA9z", 3, KEL_KEY_LEFT, 0, 1 },
		{ "abc", 2, KEL_KEY_HOME, 0, 0 },
		{ "abc", 0, KEL_KEY_END, 0, 3 },
	};
	for(const row_t &r : rows) {
		edit(r.text);
		// Equal offsets drop the selection left by edit, so the key moves from a known place.
		field.set_cursor(r.cursor, r.cursor);
		press(r.key, r.mod);
		EXPECT_EQ(field.get_cursor(), r.want) << r.text << " from " << r.cursor;
		// Without shift the anchor follows the cursor, so moving leaves no selection behind.
		EXPECT_EQ(field.get_anchor(), r.want);
	}
}


TEST_F(textinput_test_t, shift_home_selects_and_a_character_replaces_the_selection)
{
	edit("hello");
	field.set_cursor(3, 3);
	press(KEL_KEY_HOME, KEY_MOD_SHIFT);
	EXPECT_EQ(field.get_cursor(), 0u);
	EXPECT_EQ(field.get_anchor(), 3u);
	// The selection runs from 0 to 3, so "hel" gives way to "J" and "lo" remains.
	press('J');
	EXPECT_STREQ(buf, "Jlo");
}


TEST_F(textinput_test_t, backspace_and_delete_remove_whole_characters)
{
	edit("a\xC3\xA9z");
	field.set_cursor(3, 3);
	// The two-byte character fills offsets 1 and 2; removing just one byte would leave broken
	// UTF-8. The cursor goes from 3 to 1.
	press(KEL_KEY_BACKSPACE);
	EXPECT_STREQ(buf, "az");
	EXPECT_EQ(field.get_cursor(), 1u);
	edit("a\xC3\xA9z");
	field.set_cursor(1, 1);
	press(KEL_KEY_DELETE);
	EXPECT_STREQ(buf, "az");
	// Delete at the end and backspace at the start have nothing to remove and must leave the text
	// alone.
	field.set_cursor(2, 2);
	press(KEL_KEY_DELETE);
	EXPECT_STREQ(buf, "az");
	field.set_cursor(0, 0);
	press(KEL_KEY_BACKSPACE);
	EXPECT_STREQ(buf, "az");
}


TEST_F(textinput_test_t, a_full_buffer_takes_no_more_characters)
{
	// Size 5 includes the terminator, so four bytes fill the field.
	edit("abcd", 5);
	field.set_cursor(4, 4);
	press('e');
	EXPECT_STREQ(buf, "abcd");
	type("\xC4\x91");
	EXPECT_STREQ(buf, "abcd");
	// room for one byte takes an ASCII character but no two-byte one
	edit("abc", 5);
	field.set_cursor(3, 3);
	// One byte is free and the first character needs two. The x behind it would fit but must not
	// slip in ahead of a character that was refused.
	type("\xC4\x91x");
	EXPECT_STREQ(buf, "abc") << "the first character that does not fit ends the insertion";
	// Here x takes the last free byte first, and what was inserted stays when the next character
	// is refused.
	type("x\xC4\x91");
	EXPECT_STREQ(buf, "abcx");
}


TEST_F(textinput_test_t, characters_from_u0100_on_arrive_as_text_and_key_codes_insert_nothing)
{
	edit("");
	// đ is U+0111 = 273, the code of the up key; ė is U+0117 = 279 (End)
	type("\xC4\x91\xC4\x97");
	EXPECT_STREQ(buf, "\xC4\x91\xC4\x97");
	EXPECT_EQ(field.get_cursor(), 4u);
	press(KEL_KEY_F1);
	press(KEL_KEY_F15);
	// As a character 277 would be U+0115, but a key event with a code this high is no text.
	press(277);
	EXPECT_STREQ(buf, "\xC4\x91\xC4\x97") << "function keys are no characters";
	// a Latin-1 key code is still a character
	press(0xE9);
	// The code is stored as UTF-8, so 0xE9 becomes the two bytes C3 A9.
	EXPECT_STREQ(buf, "\xC4\x91\xC4\x97\xC3\xA9");
}


TEST_F(textinput_test_t, paste_is_cut_to_whole_characters_that_fit)
{
	const char clip[] = "\xC3\xA9\xC3\xA9\xC3\xA9"; // three two-byte characters
	dr_copy(clip, std::strlen(clip));
	edit("ab", 8);              // room for 5 more bytes
	field.set_cursor(1, 1);
	// Control with 22 pastes. Of the 7 usable bytes "ab" takes 2, leaving 5: two characters use 4,
	// and the third is dropped whole, not halved. The cursor ends behind the inserted part, at 1 +
	// 4 = 5.
	press(22, KEY_MOD_CTRL);
	EXPECT_STREQ(buf, "a\xC3\xA9\xC3\xA9" "b");
	EXPECT_EQ(field.get_cursor(), 5u);
	EXPECT_EQ(field.get_anchor(), 5u);
	EXPECT_TRUE(field.is_text_changed());
}


TEST_F(textinput_test_t, cut_and_copy_take_the_selection)
{
	edit("one two");
	// Cursor 7 and anchor 4 select "two". Control with 24 cuts it; further down 3 copies and,
	// unlike the cut, leaves the text in place.
	field.set_cursor(7, 4);
	press(24, KEY_MOD_CTRL);
	EXPECT_STREQ(buf, "one ");
	field.set_cursor(0, 0);
	press(22, KEY_MOD_CTRL);
	EXPECT_STREQ(buf, "twoone ");
	field.set_cursor(0, 3);
	press(3, KEY_MOD_CTRL);
	field.set_cursor(7, 7);
	press(22, KEY_MOD_CTRL);
	EXPECT_STREQ(buf, "twoone two");
}


// A password field gives nothing to the clipboard: copying leaves it as it
// was, cutting only deletes the selection.
TEST_F(textinput_test_t, a_hidden_field_keeps_its_text_from_the_clipboard)
{
	char secret[32] = "hunter2";
	gui_hidden_textinput_t hidden;
	hidden.set_text(secret, sizeof(secret));
	dr_copy("before", 6);
	// Copying has to come first: the cut empties the field, and there would be nothing left to
	// copy.
	for(uint32 code : { 3u, 24u }) {
		hidden.set_cursor(7, 0);
		const event_t ev = key(code, KEY_MOD_CTRL);
		EXPECT_TRUE(hidden.infowin_event(&ev)) << code;
		// The ordinary field serves as a probe: pasting into it shows what the clipboard holds,
		// which must still be the earlier text.
		edit("");
		press(22, KEY_MOD_CTRL);
		EXPECT_STREQ(buf, "before") << code;
	}
	EXPECT_STREQ(secret, "");
}


TEST_F(textinput_test_t, return_and_focus_loss_report_a_changed_text)
{
	edit("abc");
	press(KEL_KEY_ENTER);
	EXPECT_TRUE(notes.seen.empty()) << "nothing edited";
	// Moving to the end drops the selection left by edit, so that d is appended instead of
	// replacing the text.
	press(KEL_KEY_END);
	press('d');
	press(KEL_KEY_ENTER);
	press(KEL_KEY_ENTER);
	// Two returns give one report, since the first one uses up the change.
	EXPECT_EQ(notes.seen, (std::vector<sint64>{ 1 }));
	press('e');
	event_t lost;
	lost.ev_class = EV_WINDOW;
	lost.ev_code = 4;
	EXPECT_TRUE(field.infowin_event(&lost));
	press(KEL_KEY_ENTER);
	// Losing the focus reports 0 but does not use up the change, so the next return still reports
	// 1 with nothing typed in between.
	EXPECT_EQ(notes.seen, (std::vector<sint64>{ 1, 0, 1 }));
}


TEST_F(textinput_test_t, keys_without_a_buffer_are_swallowed)
{
	gui_textinput_t empty;
	const event_t ev = key('a');
	EXPECT_TRUE(empty.infowin_event(&ev));
	const event_t s = typed("x");
	// Without a buffer the text event is still answered with false, as in an ordinary field.
	EXPECT_FALSE(empty.infowin_event(&s));
}


TEST_F(textinput_test_t, a_text_shortened_by_its_owner_keeps_the_cursor_inside)
{
	edit("abcdef");
	field.set_cursor(6, 6);
	// The owner ends the text at "ab" while the cursor is still at 6. The cursor must first be
	// pulled back to 2, so that backspace removes the b.
	buf[2] = 0;
	press(KEL_KEY_BACKSPACE);
	EXPECT_STREQ(buf, "a");
	// a buffer without terminator is never read past its size
	std::memset(buf, 'x', sizeof(buf));
	field.set_text(buf, 4);
	press(KEL_KEY_END);
	// With no terminator in the four bytes the length stops at 3, as the last byte is kept for
	// one.
	EXPECT_EQ(field.get_cursor(), 3u);
}


#ifdef KEL_HAVE_GAME_FONT

class textinput_drawing_test_t : public display_test_t
{
protected:
	std::string saved_font;

	void SetUp() override
	{
		display_test_t::SetUp();
		gui_theme_t::init_gui_defaults();
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		display_install_text_font_hooks();
		env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
		ASSERT_TRUE(open_display(320, 100));
		ASSERT_GT(display_load_font(env_t::fontname.c_str()), 0);
		display_set_clip_wh(0, 0, 320, 100);
		// Neither the text nor the background of these tests uses this colour, so a pixel of it
		// belongs to the beam.
		gui_theme_t::gui_color_edit_beam = 0xF81F;
	}
	void TearDown() override
	{
		display_test_t::TearDown();
		env_t::fontname = saved_font.c_str();
	}

	// The columns of row y in the beam's colour.
	static std::vector<int> beam_columns(int y)
	{
		std::vector<int> xs;
		for(int x = 0; x < 320; x++) {
			if(fb_pixel(x, y) == gui_theme_t::gui_color_edit_beam) {
				xs.push_back(x);
			}
		}
		return xs;
	}
};


TEST_F(textinput_drawing_test_t, a_long_text_scrolls_so_that_the_beam_stays_inside_the_field)
{
	char buf[64] = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz";
	gui_textinput_t field;
	field.set_text(buf, sizeof(buf));
	field.set_pos(scr_coord(10, 10));
	field.set_size(scr_size(60, large_font_total_height + 4));
	field.text_color = 0x0001;
	// A pixel row inside the field, below its top edge at 10, where the beam is crossed once.
	const int row = 10 + 2 + 1;
	struct row_t { size_t cursor; int want_x; };
	const row_t rows[] = {
		{ 0, 10 + 2 - 1 },        // at the start: no scrolling
		{ 52, 10 + 2 + 57 - 1 },  // at the end: scrolled so the beam is at the right edge
	};
	for(const row_t &r : rows) {
		fb_clear(0);
		field.set_cursor(r.cursor, r.cursor);
		field.display_with_cursor(scr_coord(0, 0), true, true);
		const std::vector<int> xs = beam_columns(row);
		// The beam is one column wide; the check also guards the access to xs[0].
		ASSERT_EQ(xs.size(), 1u) << r.cursor;
		EXPECT_EQ(xs[0], r.want_x) << r.cursor;
	}
	// without the focus no beam
	fb_clear(0);
	field.display_with_cursor(scr_coord(0, 0), false, false);
	EXPECT_TRUE(beam_columns(row).empty());
}


TEST_F(textinput_drawing_test_t, a_hidden_field_draws_one_star_per_character_and_its_beam_between_them)
{
	char buf[16] = "a\xC3\xA9" "c";
	gui_hidden_textinput_t field;
	field.set_text(buf, sizeof(buf));
	field.set_size(scr_size(200, large_font_total_height + 4));
	// Offset 3 counts bytes, 1 + 2, but the beam is placed by characters, behind two stars.
	field.set_cursor(3, 3); // after the second character
	field.text_color = 0x0001;
	fb_clear(0);
	field.display_with_cursor(scr_coord(0, 0), true, true);
	const int star = (int)proportional_string_width("*");
	const std::vector<int> xs = beam_columns(3);
	ASSERT_EQ(xs.size(), 1u);
	EXPECT_EQ(xs[0], 2 + 2 * star);
	// the text itself is nowhere drawn: the ink ends after three stars
	int last = -1;
	// Columns are scanned from left to right, so last ends as the rightmost text column. It must
	// lie within the third star, from 2 + 2 * star up to 2 + 3 * star.
	for(int x = 0; x < 320; x++) {
		for(int y = 0; y < 30; y++) {
			if(fb_pixel(x, y) == 0x0001) {
				last = x;
			}
		}
	}
	EXPECT_LT(last, 2 + 3 * star);
	EXPECT_GE(last, 2 + 2 * star);
}


TEST_F(textinput_drawing_test_t, a_release_puts_the_cursor_before_the_star_under_it)
{
	char buf[16] = "a\xC3\xA9" "cd";
	gui_hidden_textinput_t field;
	field.set_text(buf, sizeof(buf));
	field.set_size(scr_size(200, 20));
	const int star = (int)proportional_string_width("*");
	// The positions below are multiples of the star's width; with zero they would all fall on x =
	// 0.
	ASSERT_GT(star, 0);
	struct row_t { int x; size_t want; };
	// Stars hit by the mouse are turned back into byte offsets: two and a half stars in, the
	// characters before the third star take 1 + 2 = 3 bytes. Far to the right the offset stops at
	// the text's 5 bytes.
	const row_t rows[] = {
		{ star * 5 / 2, 3 },  // after the second character, both bytes of é
		{ 0, 0 },
		{ star * 9, 5 },       // beyond the stars: at the end
	};
	for(const row_t &r : rows) {
		event_t ev;
		ev.ev_class = EV_RELEASE;
		ev.ev_code = MOUSE_LEFTBUTTON;
		// Press and release share one position, so nothing is dragged over and cursor and anchor
		// must meet.
		ev.cx = ev.mx = r.x;
		ev.cy = ev.my = 5;
		EXPECT_TRUE(field.infowin_event(&ev));
		EXPECT_EQ(field.get_cursor(), r.want) << r.x;
		EXPECT_EQ(field.get_anchor(), r.want);
	}
}

#endif

} // namespace
