#include "gui/components/gui_textarea.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "gui/gui_theme.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "utils/cbuffer.h"

#ifdef KEL_HAVE_GAME_FONT

namespace {

const system_color_t PAPER = 0x0000;

class gui_textarea_test_t : public display_test_t
{
protected:
	std::string saved_font;
	system_color_t saved_text = 0;

	void SetUp() override
	{
		display_test_t::SetUp();
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		display_install_text_font_hooks();
		env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
		ASSERT_TRUE(open_display(400, 200));
		ASSERT_GT(display_load_font(env_t::fontname.c_str()), 0);
		display_set_clip_wh(0, 0, 400, 200);
		saved_text = gui_theme_t::gui_color_text;
		gui_theme_t::gui_color_text = 0xF81F;
		fb_clear(PAPER);
	}
	void TearDown() override
	{
		gui_theme_t::gui_color_text = saved_text;
		display_test_t::TearDown();
		env_t::fontname = saved_font.c_str();
	}

	static int L() { return large_font_total_height; }
	static int w(const char *s) { return (int)proportional_string_width(s); }

	// Per text line of the frame buffer (rows k * L to (k + 1) * L), the
	// columns from the first to the last pixel of text; -1, -1 for none.
	static std::vector<std::pair<int, int>> inked_lines(int lines)
	{
		std::vector<std::pair<int, int>> out;
		for(int k = 0; k < lines; k++) {
			int first = -1, last = -1;
			for(int y = k * L(); y < (k + 1) * L(); y++) {
				for(int x = 0; x < 400; x++) {
					if(fb_pixel(x, y) == gui_theme_t::gui_color_text) {
						if(first < 0 || x < first) {
							first = x;
						}
						last = std::max(last, x);
					}
				}
			}
			out.push_back({ first, last });
		}
		return out;
	}

	// The ink columns of a text drawn alone at x on the first line.
	static std::pair<int, int> ink_of(const char *text, int x = 0)
	{
		fb_clear(PAPER);
		display_proportional_rgb((sint16)x, 0, text, ALIGN_LEFT, gui_theme_t::gui_color_text, false);
		const auto r = inked_lines(1)[0];
		fb_clear(PAPER);
		return r;
	}
};


TEST_F(gui_textarea_test_t, a_text_area_has_one_line_per_newline_and_follows_its_buffer)
{
	cbuffer_t buf;
	gui_textarea_t empty(&buf);
	EXPECT_EQ(empty.get_size(), scr_size(11, 0));

	buf.append("First line\nThe second, longer line\n");
	gui_textarea_t area(&buf);
	EXPECT_EQ(area.get_size(), scr_size((sint16)(w("The second, longer line") + 10), (sint16)(2 * L())));

	// text added later: drawing grows the area
	buf.append("Third\n");
	area.draw(scr_coord(0, 0));
	EXPECT_EQ(area.get_size().h, 3 * L());
	const auto third = inked_lines(3)[2];
	EXPECT_EQ(third, ink_of("Third"));

	buf.clear();
	area.recalc_size();
	EXPECT_EQ(area.get_size(), scr_size(11, 0));
}


TEST_F(gui_textarea_test_t, an_overlong_word_is_split_where_the_width_is_first_reached)
{
	// a word of about 150 pixels in a 100-pixel area
	std::string word;
	while(w(word.c_str()) < 150) {
		word += "m";
	}
	cbuffer_t buf;
	buf.append(word.c_str());
	gui_fixedwidth_textarea_t area(&buf, 100);
	area.recalc_size();
	EXPECT_EQ(area.get_size(), scr_size(100, (sint16)(2 * L())));

	// the first line holds the characters up to the one that reaches 100
	size_t n = 0;
	while(w(word.substr(0, n).c_str()) < 100) {
		n++;
	}
	area.draw(scr_coord(0, 0));
	const auto lines = inked_lines(2);
	EXPECT_EQ(lines[0], ink_of(word.substr(0, n).c_str()));
	EXPECT_EQ(lines[1], ink_of(word.substr(n).c_str()));
}


TEST_F(gui_textarea_test_t, words_wrap_at_spaces_and_leading_spaces_take_no_room)
{
	cbuffer_t buf;
	buf.append("alpha beta gamma");
	const int width = w("alpha beta") + w(" ") / 2 + 1;
	gui_fixedwidth_textarea_t area(&buf, (sint16)width);
	area.recalc_size();
	EXPECT_EQ(area.get_size().h, 2 * L());
	area.draw(scr_coord(0, 0));
	auto lines = inked_lines(2);
	EXPECT_EQ(lines[0], ink_of("alpha beta"));
	EXPECT_EQ(lines[1], ink_of("gamma"));

	// a wrapped line does not start with the spaces that led to it
	buf.clear();
	buf.append("alpha beta    gamma");
	area.recalc_size();
	fb_clear(PAPER);
	area.draw(scr_coord(0, 0));
	EXPECT_EQ(area.get_size().h, 2 * L());
	lines = inked_lines(2);
	EXPECT_EQ(lines[1], ink_of("gamma"));

	// a newline ends the line
	buf.clear();
	buf.append("alpha\nbeta");
	area.recalc_size();
	EXPECT_EQ(area.get_size().h, 2 * L());
}


TEST_F(gui_textarea_test_t, a_reserved_area_narrows_the_lines_beside_it)
{
	cbuffer_t buf;
	buf.append("one two three four five six seven eight nine ten eleven twelve");
	gui_fixedwidth_textarea_t free_area(&buf, 200);
	free_area.recalc_size();
	gui_fixedwidth_textarea_t narrowed(&buf, 200);
	narrowed.set_reserved_area(scr_size(120, (sint16)(2 * L() - 1)));
	narrowed.recalc_size();
	EXPECT_GT(narrowed.get_size().h, free_area.get_size().h);
	narrowed.draw(scr_coord(0, 0));
	const auto lines = inked_lines(3);
	// the two lines that start above the reserved height stay within 80 pixels
	EXPECT_LT(lines[0].second, 80);
	EXPECT_LT(lines[1].second, 80);
	EXPECT_GT(lines[2].second, 80);

	// a negative area is ignored, a size keeps only the width
	narrowed.set_reserved_area(scr_size(-1, 5));
	EXPECT_EQ(narrowed.get_reserved_area(), scr_size(120, (sint16)(2 * L() - 1)));
	narrowed.set_size(scr_size(150, 999));
	EXPECT_EQ(narrowed.get_size(), scr_size(150, 0));
	narrowed.set_width(-5);
	EXPECT_EQ(narrowed.get_size().w, 150);
}


TEST_F(gui_textarea_test_t, without_room_for_one_character_every_line_still_takes_one)
{
	// a reserved area as wide as the component still moves on
	cbuffer_t text;
	text.append("abc def");
	gui_fixedwidth_textarea_t none(&text, 40);
	none.set_reserved_area(scr_size(40, 1000));
	none.recalc_size();
	EXPECT_EQ(none.get_size().h, 7 * L());
}

} // namespace

#endif
