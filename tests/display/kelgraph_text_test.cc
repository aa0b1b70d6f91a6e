/*
 * Checks how text is measured and drawn, using a four-glyph font whose widths and pixels are
 * simple enough to work out by hand. The fixture writes that font to a temporary directory, names
 * it as the configured font and opens a 64 x 32 screen, so start-up itself loads it. Tests then
 * draw into the screen buffer and compare regions of it with pictures made of letters, or compare
 * returned widths with sums of glyph advances. The font name, clip rectangle and loaded font are
 * globals, so each test begins from the state that SetUp makes.
 */
#include "display/kelgraph_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <cstring>
#include <string>

#include <unistd.h>

#include "dataobj/environment.h"
#include "dataobj/translator.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_colors.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/tempdir.h"

namespace {

// Three distinct values, so that background, text and outline can be told apart in one picture.
const system_color_t BG = 0x0000;
const system_color_t INK = 0xFFFF;
const system_color_t OUT = 0x001F;

// Height 10, descent -2 (base line at row 8).
//  'A': 3 x 8 solid from row 0, advance 4
//  'B': 10 x 2 solid at rows 6-7, advance 11
//  U+00E9: 2 x 1 at row 7, advance 6
//  '.': 1 x 1 at row 7, advance 2
std::string test_bdf()
{
	std::string s = "STARTFONT 2.1\nFONTBOUNDINGBOX 16 10 0 -2\nCHARS 4\n";
	s += "STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 3 8 0 0\nBITMAP\n";
	// E0 is 1110 0000 in binary and a row is read from the left, so a box 3 wide takes exactly the
	// three set bits.
	for(int r = 0; r < 8; r++) {
		s += "E0\n";
	}
	s += "ENDCHAR\n";
	// Ten columns do not fit one byte, so each row is two bytes, FFC0. This is the glyph that
	// exercises the columns after the eighth.
	s += "STARTCHAR B\nENCODING 66\nDWIDTH 11 0\nBBX 10 2 0 0\nBITMAP\nFFC0\nFFC0\nENDCHAR\n";
	// 233 is the highest code in the font, which makes the loaded table 234 entries long (0 to
	// 233).
	s += "STARTCHAR e\nENCODING 233\nDWIDTH 6 0\nBBX 2 1 0 0\nBITMAP\nC0\nENDCHAR\n";
	s += "STARTCHAR d\nENCODING 46\nDWIDTH 2 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n";
	return s + "ENDFONT\n";
}

const char E_ACUTE[] = "\xC3\xA9";


// Order matters in SetUp: the font file, the font hooks and the font name must all be in place
// before open_display(), because the font is loaded while the display starts.
class text_test_t : public display_test_t
{
protected:
	temp_dir_t dir;
	std::string saved_font;

	void SetUp() override
	{
		display_test_t::SetUp();
		// A std::string must not be built from a null pointer, so an unset font name is kept as an
		// empty string.
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		ASSERT_TRUE(dir.write("t.bdf", test_bdf()));
		display_install_text_font_hooks();
		env_t::fontname = dir.file("t.bdf").c_str();
		ASSERT_TRUE(open_display(64, 32));
		ASSERT_GT(large_font.num_chars, 0);
		fb_clear(BG);
		display_set_clip_wh(0, 0, 64, 32);
	}

	void TearDown() override
	{
		display_test_t::TearDown();
		env_t::fontname = saved_font.c_str();
	}

	// In the pictures 'a' is INK, 'b' is OUT and '.' is the background, following the order of the
	// list. Each row ends with a newline.
	static std::string pic(int x, int y, int w, int h)
	{
		return fb_picture(x, y, w, h, BG, { INK, OUT });
	}
};


TEST_F(text_test_t, start_up_loads_the_configured_font)
{
	EXPECT_EQ(large_font.num_chars, 234);
	EXPECT_EQ(large_font_total_height, 10);
	EXPECT_EQ(large_font_ascent, 8);
	EXPECT_EQ(display_get_font_line_height(), 10);
	EXPECT_STREQ(large_font.fname, dir.file("t.bdf").c_str());
	EXPECT_TRUE(is_display_init());
	// loading the same name again does not read the file
	ASSERT_TRUE(dir.write("t.bdf", "garbage"));
	// The file now holds garbage, so 234 can only come from the font already loaded under this
	// name.
	EXPECT_EQ(display_load_font(dir.file("t.bdf").c_str()), 234);
	// a failing load keeps the current font and its name
	EXPECT_EQ(display_load_font(dir.file("missing.bdf").c_str()), 0);
	EXPECT_EQ(display_load_font(nullptr), 0);
	EXPECT_EQ(large_font.num_chars, 234);
	EXPECT_STREQ(large_font.fname, dir.file("t.bdf").c_str());
	EXPECT_STREQ(env_t::fontname.c_str(), dir.file("t.bdf").c_str());
}


TEST_F(text_test_t, widths_and_metrics)
{
	struct case_t { const char *text; size_t len; uint32 want; };
	const case_t cases[] = {
		{ "AB", 0x7FFF, 15 },
		{ "AB", 1, 4 },
		{ "AB", 0, 0 },
		{ "AB", (size_t)-1, 0 },
		{ "\xC3\xA9" "A", 1, 6 },   // the character crossing the limit counts
		{ "AZ", 0x7FFF, 12 },        // missing: glyph 0 (8)
		{ "A B", 0x7FFF, 4 + 5 + 11 },
	};
	for(const case_t &c : cases) {
		// The length limit counts bytes, not characters. The space has no glyph in the font
		// either, yet it measures 5, not the 8 of glyph 0.
		EXPECT_EQ(display_calc_proportional_string_len_width(c.text, c.len), c.want) << c.text << " " << c.len;
	}
	EXPECT_EQ(display_get_char_width('A'), 4);
	EXPECT_EQ(display_get_char_width(0x10000), 8);
	EXPECT_EQ(display_get_char_width('C'), 8);
	EXPECT_TRUE(has_character('A'));
	EXPECT_FALSE(has_character('C'));
	EXPECT_FALSE(has_character(60000));
	// bytes, each a signed code: both bytes of U+00E9 measure as glyph 0
	EXPECT_EQ(display_get_char_max_width(E_ACUTE), 8);
	EXPECT_EQ(display_get_char_max_width("AB"), 11);
	// The limit of 1 byte leaves only 'A', 4 wide; without it the wider 'B' decides, with 11.
	EXPECT_EQ(display_get_char_max_width("AB", 1), 4);

	// The literal is split because a hex escape takes every hex digit after it, and 'B' is one.
	// Byte offsets: 'A' at 0, U+00E9 at 1 and 2, 'B' at 3, the terminator at 4.
	const char text[] = "A\xC3\xA9" "B";
	EXPECT_EQ(get_next_char(text, 1), 3u);
	EXPECT_EQ(get_prev_char(text, 3), 1);
	EXPECT_EQ(get_prev_char(text, 0), 0);
	EXPECT_EQ(get_prev_char(text, -4), 0);
	const char *p = text;
	// Neither 9 is a result expected below, so an output left unwritten would show.
	uint8 len = 9, w = 9;
	EXPECT_EQ(get_next_char_with_metrics(p, len, w), 'A');
	EXPECT_EQ(get_next_char_with_metrics(p, len, w), 0xE9u);
	EXPECT_EQ(len, 2);
	EXPECT_EQ(w, 6);
	EXPECT_EQ(p, text + 3);
	EXPECT_EQ(get_prev_char_with_metrics(p, text, len, w), 0xE9u);
	EXPECT_EQ(p, text + 1);
	EXPECT_EQ(len, 2);
	EXPECT_EQ(w, 6);
	EXPECT_EQ(get_prev_char_with_metrics(p, text, len, w), 'A');
	// At the start of the text the backward step yields 0 and leaves the pointer where it is.
	EXPECT_EQ(get_prev_char_with_metrics(p, text, len, w), 0u);
	EXPECT_EQ(p, text);
	p = text + 3;
	EXPECT_EQ(get_next_char_with_metrics(p, len, w), 'B');
	// At the terminator the forward step yields 0 with length and width 0, and does not move past
	// it.
	EXPECT_EQ(get_next_char_with_metrics(p, len, w), 0u);
	EXPECT_EQ(len, 0);
	EXPECT_EQ(w, 0);
	EXPECT_EQ(p, text + 4);
}


TEST_F(text_test_t, fit_proportional)
{
	struct case_t { const char *text; sint16 w; sint16 e; size_t want; };
	const case_t cases[] = {
		{ "AAAA", 16, 0, 3 },   // strictly inside: 12 < 16, 16 is not
		{ "AAAA", 17, 0, 4 },
		{ "AAAA", 16, 3, 3 },   // 3 + 16 fails; the whole (16) is not narrower than 16
		{ "AAAA", 17, 3, 4 },   // the whole (16) is narrower than 17
		{ "AAAAA", 16, 3, 3 },  // 3 + 12 < 16 accepted; the whole is 20 >= 16
		{ "AAA", 13, 5, 3 },    // whole text 12 < 13
	};
	for(const case_t &c : cases) {
		// In the last case only one letter fits beside the 5 reserved pixels (5 + 4 < 13, but 5 +
		// 8 is not), yet all 3 are returned because the whole text needs no reserve.
		EXPECT_EQ(display_fit_proportional(c.text, c.w, c.e), c.want) << c.text << " " << c.w << " " << c.e;
	}
}


TEST_F(text_test_t, draws_glyph_rows_and_second_plane)
{
	// 'A' starts at x = 1 and its advance of 4 puts 'B' at x = 5. The rows of 'B' are 6 and 7 of
	// the glyph, so they land on y = 7 and 8. The length -1 draws to the end of the text.
	const int w = display_text_proportional_len_clip_rgb(1, 1, "AB", DT_CLIP | 4, INK, false, -1, 0);
	EXPECT_EQ(w, 15);
	EXPECT_EQ(pic(0, 0, 17, 10),
	          ".................\n"
	          ".aaa.............\n"
	          ".aaa.............\n"
	          ".aaa.............\n"
	          ".aaa.............\n"
	          ".aaa.............\n"
	          ".aaa.............\n"
	          ".aaa.aaaaaaaaaa..\n"
	          ".aaa.aaaaaaaaaa..\n"
	          ".................\n");
}


TEST_F(text_test_t, alignment_flags)
{
	struct case_t { uint16 flags; int start; };
	// The text is 4 wide: flag 8 centres it on x = 20 (20 - 2 = 18), and 12 makes it end there (20
	// - 4 = 16).
	const case_t cases[] = { { 0, 20 }, { 4, 20 }, { 8, 18 }, { 12, 16 } };
	for(const case_t &c : cases) {
		fb_clear(BG);
		const int w = display_text_proportional_len_clip_rgb(20, 0, "A", c.flags, INK, false, -1, 0);
		EXPECT_EQ(w, 4) << c.flags;
		EXPECT_EQ(fb_pixel(c.start, 0), INK) << c.flags;
		EXPECT_EQ(fb_pixel(c.start - 1, 0), BG) << c.flags;
		// The glyph covers 3 columns of its advance of 4, so the fourth stays background.
		EXPECT_EQ(fb_pixel(c.start + 3, 0), BG) << c.flags;
	}
}


TEST_F(text_test_t, clipping_at_every_edge)
{
	// the third character crosses the right edge at 10: only its columns 8 and 9
	display_set_clip_wh(2, 3, 8, 4);
	// The clip rectangle covers x 2 to 9 and y 3 to 6. Of the first letter, at x 0 to 2, one
	// column remains. The result is still 5 * 4 = 20: clipping does not shorten the returned
	// width.
	const int w = display_text_proportional_len_clip_rgb(0, 0, "AAAAA", DT_CLIP | 4, INK, false, -1, 0);
	EXPECT_EQ(w, 20);
	EXPECT_EQ(pic(0, 0, 14, 9),
	          "..............\n"
	          "..............\n"
	          "..............\n"
	          "..a.aaa.aa....\n"
	          "..a.aaa.aa....\n"
	          "..a.aaa.aa....\n"
	          "..a.aaa.aa....\n"
	          "..............\n"
	          "..............\n");
	// without the clip flag the text is cut to the screen only
	fb_clear(BG);
	// Two columns and five rows fall off the screen, leaving the glyph's last column in its last
	// three rows.
	display_text_proportional_len_clip_rgb(-2, -5, "A", 4, INK, false, -1, 0);
	EXPECT_EQ(pic(0, 0, 3, 4), "a..\na..\na..\n...\n");
	// the wide glyph's right plane at the right screen edge
	fb_clear(BG);
	// 'B' would cover x 56 to 65, so its last two columns are cut at 64. Its upper row is at y =
	// 25 + 6 = 31, the last screen row, and the lower one is lost.
	display_text_proportional_len_clip_rgb(56, 25, "B", 4, INK, false, -1, 0);
	EXPECT_EQ(pic(55, 30, 9, 2), ".........\n.aaaaaaaa\n");
	// nothing at all outside
	const uint32 before = fb_checksum();
	struct case_t { sint16 x, y; };
	const case_t outside[] = { { 64, 0 }, { 0, 32 }, { 0, -10 }, { -32000, 0 }, { 32000, 32000 } };
	for(const case_t &c : outside) {
		display_text_proportional_len_clip_rgb(c.x, c.y, "AB", 4, INK, false, -1, 0);
	}
	EXPECT_EQ(fb_checksum(), before);
	// Text that starts at the right screen edge returns 0, not its width of 15.
	EXPECT_EQ(display_text_proportional_len_clip_rgb(64, 0, "AB", 4, INK, false, -1, 0), 0);
	// length 0 draws nothing
	EXPECT_EQ(display_text_proportional_len_clip_rgb(0, 0, "AB", 4, INK, false, 0, 0), 0);
	EXPECT_EQ(fb_checksum(), before);
}


TEST_F(text_test_t, marks_the_text_rectangle)
{
	// The map has 4 x 2 tiles of 16 pixels. Marks left from earlier drawing must be dropped first,
	// or they would appear in the picture.
	dirty_forget();
	display_text_proportional_len_clip_rgb(18, 14, "AB", 4, INK, true, -1, 0);
	// x 18..32, y 14..23
	EXPECT_EQ(dirty_tiles(), ".##.\n.##.\n");
	dirty_forget();
	display_text_proportional_len_clip_rgb(18, 18, "A", 4, INK, true, -1, 0);
	EXPECT_EQ(dirty_tiles(), "....\n.#..\n");
}


TEST_F(text_test_t, ellipsis_without_ellipsis_width_and_centring)
{
	// no language: "..." is 0 wide, so the text is drawn whole
	const int w = display_proportional_ellipsis_rgb(scr_rect(10, 0, 8, 20), "AAAA", 8 | 2, INK, false);
	EXPECT_EQ(w, 16);
	// centred: 10 + (8 - 16) / 2 = 6; vertically: (20 - 10) / 2 = 5
	EXPECT_EQ(fb_pixel(6, 5), INK);
	EXPECT_EQ(fb_pixel(5, 5), BG);
	EXPECT_EQ(fb_pixel(6, 4), BG);
	fb_clear(BG);
	EXPECT_EQ(display_proportional_ellipsis_rgb(scr_rect(10, 3, 12, 20), "AAA", 0, INK, false), 12);
	EXPECT_EQ(fb_pixel(10, 3), INK);
}


TEST_F(text_test_t, multiline_outline_and_shadow)
{
	// The result is the width of the widest line, 4 + 11. Lines are 10 apart, so the 'B' of the
	// second line has its pixels at y = 16 and 17, from x = 4.
	EXPECT_EQ(display_multiline_text_rgb(0, 0, "A\nAB\n", INK), 15);
	EXPECT_EQ(fb_pixel(0, 0), INK);
	EXPECT_EQ(fb_pixel(0, 10), INK);
	EXPECT_EQ(fb_pixel(5, 16), INK);
	EXPECT_EQ(display_multiline_text_rgb(0, 0, "", INK), 0);
	EXPECT_EQ(display_multiline_text_rgb(0, 0, nullptr, INK), 0);

	fb_clear(BG);
	// y' = 5 + (12 - 10) / 2 = 6
	EXPECT_EQ(display_outline_proportional_rgb(10, 5, INK, OUT, "A", 0), 4);
	EXPECT_EQ(pic(9, 5, 5, 10),
	          "bbb..\n"
	          "baaa.\n"
	          "baaab\n"
	          "baaab\n"
	          "baaab\n"
	          "baaab\n"
	          "baaab\n"
	          "baaab\n"
	          ".aaab\n"
	          "..bbb\n");
	fb_clear(BG);
	EXPECT_EQ(display_shadow_proportional_rgb(10, 5, INK, OUT, "A", 0), 4);
	EXPECT_EQ(pic(9, 5, 5, 10),
	          ".....\n"
	          ".aaa.\n"
	          ".aaab\n"
	          ".aaab\n"
	          ".aaab\n"
	          ".aaab\n"
	          ".aaab\n"
	          ".aaab\n"
	          ".aaab\n"
	          "..bbb\n");
}


TEST_F(text_test_t, bevelled_label)
{
	const system_color_t box = 0x4208;
	// The frame colours are three quarters of the box colour plus one quarter of a light or dark
	// palette entry. The mask removes bits that the shift moves from one colour channel into the
	// next.
	const system_color_t q = (system_color_t)((box >> 2) & QUARTER_MASK[bitdepth]);
	const system_color_t light = (system_color_t)(q * 3 + ((specialcolormap_all_day[215] >> 2) & QUARTER_MASK[bitdepth]));
	const system_color_t dark = (system_color_t)(q * 3 + ((specialcolormap_all_day[240] >> 2) & QUARTER_MASK[bitdepth]));
	// half 5, top = 20 - 0 - 5 - 2 = 13, box (8, 13, 12, 14); text at (12, 15)
	display_ddd_proportional(10, 20, 12, 0, box, INK, "A", 0);
	const std::vector<system_color_t> legend = { INK, box, light, dark };
	// The light edge takes the top and left sides, including the lower left corner; the dark edge
	// takes the right and bottom, including the upper right corner.
	EXPECT_EQ(fb_picture(7, 12, 14, 16, BG, legend),
	          "..............\n"
	          ".cccccccccccd.\n"
	          ".cbbbbbbbbbbd.\n"
	          ".cbbbaaabbbbd.\n"
	          ".cbbbaaabbbbd.\n"
	          ".cbbbaaabbbbd.\n"
	          ".cbbbaaabbbbd.\n"
	          ".cbbbaaabbbbd.\n"
	          ".cbbbaaabbbbd.\n"
	          ".cbbbaaabbbbd.\n"
	          ".cbbbaaabbbbd.\n"
	          ".cbbbbbbbbbbd.\n"
	          ".cbbbbbbbbbbd.\n"
	          ".cbbbbbbbbbbd.\n"
	          ".cddddddddddd.\n"
	          "..............\n");
	// the clipped form cuts everything to the clip rectangle; text at
	// y + 1 - 5 = 16
	fb_clear(BG);
	display_set_clip_wh(0, 0, 12, 32);
	// The clip rectangle ends before x = 12, where the text starts, so only four columns of the
	// box remain and no letter.
	display_ddd_proportional_clip(10, 20, 12, 0, box, INK, "A", 0, 0);
	EXPECT_EQ(fb_picture(7, 12, 14, 6, BG, legend),
	          "..............\n"
	          ".cccc.........\n"
	          ".cbbb.........\n"
	          ".cbbb.........\n"
	          ".cbbb.........\n"
	          ".cbbb.........\n");
}


TEST_F(text_test_t, ellipsis_shortens_with_the_measured_dots)
{
	// a language whose "..." (three glyphs of 2) is measured as 6 pixels
	char old_cwd[PATH_MAX];
	ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
	char old_program_dir[sizeof(env_t::program_dir)];
	memcpy(old_program_dir, env_t::program_dir, sizeof(old_program_dir));
	temp_dir_t program;
	ASSERT_TRUE(std::filesystem::create_directories(program.file("text")));
	// The literal is split because 'E' is a hex digit and would otherwise become part of the
	// escape.
	ASSERT_TRUE(program.write("text/en.tab", "\xC2\xA7" "English\n"));
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
	testing::internal::CaptureStderr();
	const bool loaded = translator::load("pak/");
	translator::set_language("en");
	testing::internal::GetCapturedStderr();
	// The working directory and program_dir belong to the whole process. They are put back before
	// the ASSERT lines, since a failing ASSERT leaves the test at once.
	EXPECT_EQ(chdir(old_cwd), 0);
	memcpy(env_t::program_dir, old_program_dir, sizeof(old_program_dir));
	ASSERT_TRUE(loaded);
	ASSERT_NE(translator::get_lang(), nullptr);
	ASSERT_EQ(translator::get_lang()->ellipsis_width, 6);

	// 6 + 4 + 4 <= 14 and the whole (16) does not fit: "AA..."
	EXPECT_EQ(display_proportional_ellipsis_rgb(scr_rect(1, 0, 14, 10), "AAAA", 0, INK, false), 14);
	// Row 7 is the only one where both the letters and the dots have pixels.
	EXPECT_EQ(pic(0, 7, 16, 1), ".aaa.aaa.a.a.a..\n");
	// an area exactly as wide as the whole text: no dots
	fb_clear(BG);
	EXPECT_EQ(display_proportional_ellipsis_rgb(scr_rect(1, 0, 16, 10), "AAAA", 0, INK, false), 16);
	EXPECT_EQ(pic(0, 7, 18, 1), ".aaa.aaa.aaa.aaa..\n");
	// centred: o = (17 - 6 - 8) / 2 = 1
	fb_clear(BG);
	// Two letters are kept, as 6 + 12 would exceed 17. The result includes the centring offset of
	// 1, so it is the distance from the area's left edge to the end of the dots.
	EXPECT_EQ(display_proportional_ellipsis_rgb(scr_rect(1, 0, 17, 10), "AAAAA", 8, INK, false), 1 + 8 + 6);
	EXPECT_EQ(pic(0, 7, 18, 1), "..aaa.aaa.a.a.a...\n");
}

} // namespace
