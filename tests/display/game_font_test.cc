// The fonts the build makes for the game from the system's outline font:
// they must load through the game's own reader, cover the scripts the
// translations use, fit the glyph cell, and draw text as wide as measuring
// says. A picture of a sample line is written for a person to look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dataobj/environment.h"
#include "display/clip.h"
#include "display/font.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "kelsys_s2.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"

#ifdef KEL_HAVE_GAME_FONT

namespace {

const char *const GAME_FONTS[] = { "prop.fnt", "cyr.bdf" };

std::string game_font_path(const char *name)
{
	return std::string(KEL_BINARY_DIR) + "/font/" + name;
}

uint8 screen_width(const font_t &f, uint32 code)
{
	return code < f.num_chars ? f.screen_width[code] : FONT_NO_GLYPH;
}


TEST(game_font, loads_with_the_scripts_translations_need)
{
	for(const char *name : GAME_FONTS) {
		SCOPED_TRACE(name);
		font_t f{};
		ASSERT_TRUE(load_font(&f, game_font_path(name).c_str()));

		// a Unicode font (more than the 256 codes of the older formats)
		EXPECT_GT(f.num_chars, 256);
		// a line fits the glyph cell and is not much taller than the
		// 11-pixel size it was made at
		EXPECT_GE(f.height, 11);
		EXPECT_LE(f.height, 16);
		EXPECT_LT(f.descent, 0);

		// Latin, accented Latin, Greek, Cyrillic, the euro sign
		for(uint32 code : { (uint32)'A', (uint32)'g', (uint32)'0', (uint32)'%', 0xE9u, 0x0151u, 0x03A9u, 0x0416u, 0x20ACu }) {
			const uint8 w = screen_width(f, code);
			EXPECT_NE(w, FONT_NO_GLYPH) << std::hex << code;
			EXPECT_GT(w, 0) << std::hex << code;
			EXPECT_LE(f.char_data[code * FONT_GLYPH_BYTES + FONT_GLYPH_WIDTH], 16) << std::hex << code;
		}
		// a proportional font: "i" is narrower than "W"
		EXPECT_LT(screen_width(f, 'i'), screen_width(f, 'W'));

		delete[] f.screen_width;
		delete[] f.char_data;
	}
}


class game_font_draw_test_t : public display_test_t
{
protected:
	std::string saved_font;

	void SetUp() override
	{
		display_test_t::SetUp();
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		display_install_text_font_hooks();
		env_t::fontname = game_font_path("prop.fnt").c_str();
		ASSERT_TRUE(open_display(320, 48));
		fb_clear(0);
		display_set_clip_wh(0, 0, 320, 48);
	}

	void TearDown() override
	{
		display_test_t::TearDown();
		env_t::fontname = saved_font.c_str();
	}
};


TEST_F(game_font_draw_test_t, drawn_text_is_as_wide_as_measured)
{
	ASSERT_GT(large_font.num_chars, 256);
	const char *sample = "Kelvadore: Stra\xC3\x9F" "e \xE2\x82\xAC 12,50 \xD0\x96\xD0\xB4 \xCE\xA9";
	const int width = display_proportional_rgb(4, 4, sample, ALIGN_LEFT, 0xFFFF, false);
	EXPECT_EQ((uint32)width, proportional_string_width(sample));

	// Ink lies within the measured width and the line height.
	int ink = 0, leftmost = 320, rightmost = -1;
	for(int y = 0; y < 48; y++) {
		for(int x = 0; x < 320; x++) {
			if(fb_pixel(x, y) != 0) {
				ink++;
				EXPECT_GE(y, 4);
				EXPECT_LT(y, 4 + large_font_total_height);
				leftmost = std::min(leftmost, x);
				rightmost = std::max(rightmost, x);
			}
		}
	}
	EXPECT_GT(ink, 100);
	EXPECT_GE(leftmost, 4);
	EXPECT_LT(rightmost, 4 + width);

	// For a person to look at.
	const std::filesystem::path out = std::filesystem::path(KEL_BINARY_DIR) / "test-output";
	std::filesystem::create_directories(out);
	const std::string picture = (out / "game_font.bmp").string();
	std::filesystem::remove(picture);
	EXPECT_EQ(dr_screenshot(picture.c_str(), 0, 0, 320, 48), 1);
}

} // namespace

#endif
