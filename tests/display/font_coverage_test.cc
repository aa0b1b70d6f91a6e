// The font the build makes has every character the program draws: the
// characters of every English and German text, and the symbols the windows
// draw on purpose. Drawn, none of them falls back to the missing-glyph box.

// Only with the game's font; without it the program draws with no font.
#ifdef KEL_HAVE_GAME_FONT

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "support/display_fixture.h"
#include "support/tempdir.h"

namespace {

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


class FontCoverage : public display_test_t
{
protected:
	std::string saved_font;

	void SetUp() override
	{
		display_test_t::SetUp();
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		display_install_text_font_hooks();
		env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
		ASSERT_TRUE(open_display(320, 24));
		ASSERT_GT(large_font.num_chars, 0);
	}

	void TearDown() override
	{
		display_test_t::TearDown();
		env_t::fontname = saved_font.c_str();
	}
};

} // namespace


TEST_F(FontCoverage, EveryEnglishAndGermanTextHasItsGlyphs)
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
TEST_F(FontCoverage, TheSymbolsTheWindowsDrawAreInTheFont)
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

#endif
