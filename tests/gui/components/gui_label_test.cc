/*
 * Draws labels into a 320 by 100 frame buffer and checks which columns their ink covers. Expected
 * positions are not stored: ink_of draws a reference text alone with the same font, notes its
 * first and last ink column and clears the buffer, and the label's own extent is compared with
 * that. The fixture changes global settings such as the font name and the fraction separator in
 * SetUp and puts them back in TearDown. The last test goes through the window system instead,
 * moving the mouse and a fake clock to bring up a tooltip. Nothing here is compiled without
 * KEL_HAVE_GAME_FONT.
 */
#include "gui/components/gui_label.h"

#include <string>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "gui/gui_frame.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "gui/kelwin_display.h"
#include "kelsys.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "utils/kelstring.h"

#ifdef KEL_HAVE_GAME_FONT

namespace {

// first_ink and last_ink look for exactly this value, so a test has to draw in INK for its pixels
// to count.
const system_color_t INK = 0xF81F;
const system_color_t PAPER = 0x0000;

class gui_label_test_t : public display_test_t
{
protected:
	std::string saved_font;
	// If an assertion stops SetUp early, TearDown still runs and writes this default back.
	char saved_sep = '.';

	void SetUp() override
	{
		display_test_t::SetUp();
		// The name is copied into a std::string because fontname is overwritten below, and a null
		// pointer becomes "" since a std::string must not be built from null.
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		display_install_text_font_hooks();
		env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
		ASSERT_TRUE(open_display(320, 100));
		ASSERT_GT(display_load_font(env_t::fontname.c_str()), 0);
		display_set_clip_wh(0, 0, 320, 100);
		saved_sep = get_fraction_sep();
		fb_clear(PAPER);
	}
	void TearDown() override
	{
		set_fraction_sep(saved_sep);
		// Takes back the suffix the first test sets, which would otherwise reach the tests that
		// run later in the same process.
		set_large_amout("", 0);
		display_test_t::TearDown();
		env_t::fontname = saved_font.c_str();
	}

	// The leftmost and rightmost column holding ink, -1 without any.
	static int first_ink()
	{
		// Columns form the outer loop, so the first hit is the leftmost column whatever row it is
		// in.
		for(int x = 0; x < 320; x++) {
			for(int y = 0; y < 100; y++) {
				if(fb_pixel(x, y) == INK) {
					return x;
				}
			}
		}
		return -1;
	}
	static int last_ink()
	{
		for(int x = 319; x >= 0; x--) {
			for(int y = 0; y < 100; y++) {
				if(fb_pixel(x, y) == INK) {
					return x;
				}
			}
		}
		return -1;
	}
	// The ink of text drawn alone at x, left-aligned.
	static void ink_of(const char *text, int x, int *first, int *last)
	{
		fb_clear(PAPER);
		display_proportional_rgb((sint16)x, 10, text, ALIGN_LEFT, INK, false);
		*first = first_ink();
		*last = last_ink();
		// Leaves an empty buffer, so that a label drawn next is the only ink measured.
		fb_clear(PAPER);
	}
};


TEST_F(gui_label_test_t, a_money_label_puts_the_decimal_separator_at_its_position)
{
	set_fraction_sep(',');
	gui_label_t amount("1.234,56$", INK, gui_label_t::money);
	amount.set_pos(scr_coord(100, 10));
	amount.draw(scr_coord(0, 0));
	// the digits before the comma end at x, the comma starts there
	const int w_int = (int)display_calc_proportional_string_len_width("1.234", 5);
	int f, l;
	ink_of(",56$", 100, &f, &l);
	const int tail_last = l;
	ink_of("1.234", 100 - w_int, &f, &l);
	const int head_first = f;
	// ink_of has wiped the first drawing, so the label is drawn again before its extent is read.
	amount.draw(scr_coord(0, 0));
	EXPECT_EQ(first_ink(), head_first);
	EXPECT_EQ(last_ink(), tail_last);

	// with the large-money suffix and no separator the suffix is the anchor
	set_large_amout("M", 1000000.0);
	ink_of("M$", 100, &f, &l);
	gui_label_t large("12M$", INK, gui_label_t::money);
	large.set_pos(scr_coord(100, 10));
	large.draw(scr_coord(0, 0));
	// The right edge is enough to fix the anchor: M$ can only end where the reference does if it
	// starts at column 100, with 12 to its left.
	EXPECT_EQ(last_ink(), l);
}


TEST_F(gui_label_test_t, a_money_label_ends_a_dash_where_a_number_with_decimals_would_end)
{
	gui_label_t dash("-", INK, gui_label_t::money);
	dash.set_pos(scr_coord(100, 10));
	const int sep = gui_label_t::get_separator_width();
	EXPECT_EQ(sep, (int)proportional_string_width(",00$"));
	int f, l;
	// The dash has to end at 100 + sep, so it starts there less its own width. With a sep of 20
	// and a dash 5 wide it would start at 115.
	ink_of("-", 100 + sep - (int)proportional_string_width("-"), &f, &l);
	dash.draw(scr_coord(0, 0));
	EXPECT_EQ(last_ink(), l);
	EXPECT_EQ(first_ink(), f);
}


TEST_F(gui_label_test_t, a_label_is_as_wide_as_its_text_and_a_null_text_draws_nothing)
{
	gui_label_t label("A label text", INK);
	EXPECT_EQ(label.get_size().w, (sint16)proportional_string_width("A label text"));
	EXPECT_EQ(label.get_size().h, gui_theme_t::gui_label_size.h);
	// With false the text changes but the size stays as it was. The call without the argument fits
	// the width to the new text.
	label.set_text("Longer label text", false);
	EXPECT_EQ(label.get_size().w, (sint16)proportional_string_width("A label text"));
	label.set_text("Longer label text");
	EXPECT_EQ(label.get_size().w, (sint16)proportional_string_width("Longer label text"));

	gui_label_t empty(nullptr, INK);
	EXPECT_EQ(empty.get_text_pointer(), nullptr);
	// A null text has no width to measure, so the label takes the theme's button width and not 0.
	EXPECT_EQ(empty.get_size().w, gui_theme_t::gui_button_size.w);
	empty.draw(scr_coord(0, 0));
	EXPECT_EQ(first_ink(), -1);
}


// A window holding one label with a tooltip; the label has no text.
class tip_window_t : public gui_frame_t
{
public:
	gui_label_t label;
	tip_window_t() : gui_frame_t("Tips"), label(nullptr, INK)
	{
		label.set_pos(scr_coord(10, 10));
		// Gives the mouse a known area to hit: 10 to 59 across and 10 to 21 down, inside the
		// window's client area.
		label.set_size(scr_size(50, 12));
		label.set_tooltip("Help for nothing");
		add_component(&label);
		set_windowsize(scr_size(100, 60));
	}
};

// Kept at namespace scope so that the lambda without captures can return it.
gui_frame_t *menu_window = nullptr;

TEST_F(gui_label_test_t, a_label_without_text_still_shows_its_tooltip)
{
	gui_frame_t menu("");
	menu_window = &menu;
	win_game_services_t services;
	services.main_menu_window = []() { return menu_window; };
	win_set_game_services(services);
	const system_color_t saved_colour = env_t::tooltip_color;
	// The tooltip is drawn in INK, so first_ink can find its box.
	env_t::tooltip_color = INK;

	// a frame without a tooltip forgets an owner left by an earlier test
	dr_set_mouse_position(0, 90);
	win_display_flush(0);
	tip_window_t *w = new tip_window_t();
	create_win(100, 40, w, wt_info, wmagic_none);
	// The window stands at 100, 40, which puts the mouse at 20, 15 in the client area and so over
	// the label.
	dr_set_mouse_position(100 + 20, 40 + gui_theme_t::gui_titlebar_height + 15);
	fake_now = 1000;
	fb_clear(PAPER);
	win_display_flush(0);
	EXPECT_EQ(first_ink(), -1);
	// The flush at 1000 found the mouse over the label and drew nothing. One tick past the delay
	// the box has to be there.
	fake_now = 1000 + env_t::tooltip_delay + 1;
	fb_clear(PAPER);
	win_display_flush(0);
	const int shown_at = first_ink();
	// the box starts 16 pixels right of the mouse, as a box drawn there
	fb_clear(PAPER);
	// Only the left edge is compared, at 100 + 20 + 16 = 136, so the row and width of this
	// reference box do not matter.
	display_ddd_proportional_clip(100 + 20 + 16, 60, 40, 0, INK, INK, "", false);
	EXPECT_EQ(shown_at, first_ink());

	// The windows go while the services still know the menu. The pointer is cleared before the
	// local menu it points to ends.
	destroy_all_win(true);
	win_set_game_services(win_game_services_t());
	env_t::tooltip_color = saved_colour;
	menu_window = nullptr;
}

} // namespace

#endif
