// The company colour window: the marks of colours other companies use, and
// a choice that changes the company and the slot's default colours.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include "company_windows_fixture.h"
#include "gui/farbengui.h"
#include "player/kelplay.h"

namespace {

using FarbenGui = company_windows_test_t;

} // namespace


// A company's colour is stored as the first of eight shades, 8 * k for button k: (80, 88) are
// buttons 10 and 11, (16, 40) are 2 and 5, and the window's own company with (0, 8) has 0 and 1.
// Marks go by column, so another company's secondary colour is not marked among the primary ones,
// and the company's own colours are pressed, not marked.
TEST_F(FarbenGui, UsedColoursAreMarkedAndCanStillBeChosen)
{
	world().get_public_player()->set_player_color(80, 88);
	other->set_player_color(16, 40);
	company->set_player_color(0, 8);
	farbengui_t *win = open(new farbengui_t(company), (ptrdiff_t)wmagic_player_color);
	for(int k = 0; k < farbengui_t::COLORS; k++) {
		EXPECT_STREQ(win->primary_button(k).get_text(), k == 2 || k == 10 ? "X" : "") << k;
		EXPECT_STREQ(win->secondary_button(k).get_text(), k == 5 || k == 11 ? "X" : "") << k;
		EXPECT_EQ(win->primary_button(k).pressed, k == 0) << k;
		EXPECT_EQ(win->secondary_button(k).pressed, k == 1) << k;
	}
	// The button shows the fifth of colour 3's eight shades.
	EXPECT_EQ(win->primary_button(3).background_color, specialcolormap_all_day[8 * 3 + 4]);

	click(win, win->primary_button(2));
	EXPECT_EQ(company->get_player_color1(), 16);
	EXPECT_EQ(other->get_player_color1(), 16);
	EXPECT_EQ(company->get_player_color2(), 8);
	click(win, win->secondary_button(27));
	EXPECT_EQ(company->get_player_color1(), 16);
	EXPECT_EQ(company->get_player_color2(), 8 * 27);
	for(int k = 0; k < farbengui_t::COLORS; k++) {
		EXPECT_EQ(win->primary_button(k).pressed, k == 2) << k;
		EXPECT_EQ(win->secondary_button(k).pressed, k == 27) << k;
	}
	// the slot's defaults are kept as colour numbers
	uint8 c1 = 0, c2 = 0;
	// The stored shades divided by eight: 16 gives 2 and 216 gives 27.
	env_t::default_settings.get_default_player_color(0, c1, c2);
	EXPECT_EQ(c1, 2);
	EXPECT_EQ(c2, 27);
	// Another slot must not pick up the choice.
	env_t::default_settings.get_default_player_color(3, c1, c2);
	EXPECT_NE(c1, 2);
}


TEST_F(FarbenGui, ThePictureIsPinned)
{
	other->set_player_color(16, 40);
	company->set_player_color(0, 8);
	farbengui_t *win = open(new farbengui_t(company), (ptrdiff_t)wmagic_player_color);
	EXPECT_EQ(picture_of(win, "company_colours.bmp"), 580211823u);
}

#endif
