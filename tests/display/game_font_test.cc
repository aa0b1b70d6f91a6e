// The fonts the build makes for the game from the system's outline font:
// they must load through the game's own reader, cover the scripts the
// translations use, fit the glyph cell, and draw text as wide as measuring
// says. A picture of a sample line is written for a person to look at.
// Every character the program draws, the English and German texts and the
// symbols the windows draw beside them, is in the font: none falls back to
// the missing-glyph box.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "display/clip.h"
#include "display/font.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "kelsys_s2.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/tempdir.h"

#ifdef KEL_HAVE_GAME_FONT

namespace {

const char *const GAME_FONTS[] = { "prop.fnt", "cyr.bdf" };

std::string game_font_path(const char *name)
{
	return std::string(KEL_BINARY_DIR) + "/font/" + name;
}


// The translations of a language file (every second line after its name,
// without the comment lines).
std::vector<std::string> translations_of(const std::string &path)
{
	std::vector<std::string> lines;
	const std::string content = temp_dir_t::read(path);
	size_t at = 0;
	while(at < content.size()) {
		size_t end = content.find('\n', at);
		if(end == std::string::npos) {
			end = content.size();
		}
		lines.push_back(content.substr(at, end - at));
		at = end + 1;
	}
	std::vector<std::string> texts;
	for(size_t i = 1; i + 1 < lines.size();) {
		if(!lines[i].empty() && lines[i][0] == '#') {
			i++;
			continue;
		}
		texts.push_back(lines[i + 1]);
		i += 2;
	}
	return texts;
}


// The characters of a UTF-8 text that the current font lacks.
std::u32string missing_glyphs(const char *text)
{
	std::u32string missing;
	const char *p = text;
	uint8 len = 0, width = 0;
	while(uint32 c = get_next_char_with_metrics(p, len, width)) {
		if(c >= 32 && (c > 0xFFFF || !has_character((uint16)c))) {
			missing += (char32_t)c;
		}
	}
	return missing;
}


std::string code_points(const std::u32string &s)
{
	std::string out;
	char buf[16];
	for(char32_t c : s) {
		snprintf(buf, sizeof(buf), " U+%04X", (unsigned)c);
		out += buf;
	}
	return out;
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

TEST_F(game_font_draw_test_t, every_english_and_german_text_has_its_glyphs)
{
	for(const char *lang : { "en", "de" }) {
		int texts = 0;
		for(const std::string &text : translations_of(std::string(KEL_SOURCE_DIR) + "/text/" + lang + ".tab")) {
			const std::u32string missing = missing_glyphs(text.c_str());
			EXPECT_TRUE(missing.empty()) << lang << ".tab: \"" << text << "\" lacks" << code_points(missing);
			texts++;
		}
		EXPECT_GT(texts, 500) << lang;
	}
}


// The symbols the windows draw beside their texts.
TEST_F(game_font_draw_test_t, the_symbols_the_windows_draw_are_in_the_font)
{
	const struct {
		const char *where;
		const char *text;
	} symbols[] = {
		{ "stop window, no departures", "\xE2\x80\x94" },
		{ "temperatures and climates", "\xC2\xB0" },
		{ "money", "$ \xE2\x82\xAC \xC2\xA3" },
		{ "shortened texts", "..." },
		{ "German texts", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F" },
		{ "percentages and units", "% km/h kW t" },
	};
	for(const auto &s : symbols) {
		const std::u32string missing = missing_glyphs(s.text);
		EXPECT_TRUE(missing.empty()) << s.where << " lacks" << code_points(missing);
		// drawn, the text is as wide as its glyphs say: no box stands in
		uint32 width = 0;
		const char *p = s.text;
		uint8 len = 0, w = 0;
		while(get_next_char_with_metrics(p, len, w)) {
			width += w;
		}
		EXPECT_EQ(proportional_string_width(s.text), width) << s.where;
	}
}

} // namespace

#endif
