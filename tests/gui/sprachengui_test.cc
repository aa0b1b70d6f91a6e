// The language window and the font and number format of a language: the
// languages stand sorted by the bytes of their names in two columns, a
// language is enabled when one of the fonts it names loads, choosing one
// loads its font, and the number format follows its separators.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "dataobj/environment.h"
#include "dataobj/translator.h"
#include "gui/gui_picture_fixture.h"
#include "gui/sprachengui.h"
#include "support/log_capture.h"
#include "support/window_clicks.h"
#include "utils/kelstring.h"

namespace {

// A BDF font of one glyph.
std::string tiny_bdf()
{
	// The one glyph is code 65, the letter A. Each E0 row has its three leftmost bits set, which
	// fills the box width of 3, and eight such rows match its height of 8. The tests only need the
	// file to load, not to look like a letter.
	return "STARTFONT 2.1\nFONTBOUNDINGBOX 8 10 0 -2\nCHARS 1\n"
		"STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 3 8 0 0\nBITMAP\nE0\nE0\nE0\nE0\nE0\nE0\nE0\nE0\nENDCHAR\nENDFONT\n";
}

// Gives each test its own program folder with two loadable fonts and no languages. A test writes
// its languages with language(), then calls load(), and only then opens the window or sets the
// format. Paths, working directory and number format are process-wide, so TearDown puts them back
// for the tests that follow.
class SprachenguiTest : public gui_picture_test_t
{
protected:
	temp_dir_t program;
	// env_t::user_dir points into this string's buffer from SetUp to TearDown, so it must not be
	// changed or reassigned in between.
	std::string folder;
	char old_cwd[PATH_MAX];
	char old_program_dir[sizeof(env_t::program_dir)];
	const char *old_user_dir = nullptr;

	void SetUp() override
	{
		gui_picture_test_t::SetUp();
		ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
		// program_dir is an array overwritten in place, so its bytes are copied; user_dir is a
		// pointer, and keeping the old pointer is enough.
		memcpy(old_program_dir, env_t::program_dir, sizeof(old_program_dir));
		old_user_dir = env_t::user_dir;
		folder = program.path() + "/";
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s", folder.c_str());
		env_t::user_dir = folder.c_str();
		std::filesystem::create_directories(program.file("text"));
		std::filesystem::create_directories(program.file("font"));
		ASSERT_TRUE(program.write("font/first.bdf", tiny_bdf()));
		ASSERT_TRUE(program.write("font/second.bdf", tiny_bdf()));
	}

	void TearDown() override
	{
		// the number format of the program's default
		set_thousand_sep(',');
		set_thousand_sep_exponent(3);
		set_fraction_sep('.');
		set_large_amout("", 1e99);
		env_t::user_dir = old_user_dir;
		memcpy(env_t::program_dir, old_program_dir, sizeof(old_program_dir));
		// EXPECT, not ASSERT: a failure must not skip the base class's TearDown.
		EXPECT_EQ(chdir(old_cwd), 0);
		gui_picture_test_t::TearDown();
	}

	// Writes text/<code>.tab: the first line is the section sign in UTF-8 and the name, then come
	// pairs of a key line and a value line. An ASSERT that fails in here ends only this helper,
	// not the calling test.
	void language(const char *code, const std::string &name, const std::string &pairs)
	{
		ASSERT_TRUE(program.write(std::string("text/") + code + ".tab", "\xC2\xA7" + name + "\n" + pairs));
	}

	void load(const char *current)
	{
		testing::internal::CaptureStderr();
		ASSERT_TRUE(translator::load("pak/"));
		translator::set_language(current);
		testing::internal::GetCapturedStderr();
	}

	// Returns null for an unknown name. The tests dereference the result at once, so ask only for
	// names written with language().
	static const button_t *button_of(const sprachengui_t &w, const char *name)
	{
		for(const auto &entry : w.get_buttons()) {
			if(strcmp(entry.button->get_text(), name) == 0) {
				return entry.button;
			}
		}
		return nullptr;
	}
};

} // namespace


TEST_F(SprachenguiTest, LanguagesStandInByteOrderInTwoColumns)
{
	language("en", "English", "PROP_FONT_FILE\nfirst.bdf\n");
	language("de", "Deutsch", "PROP_FONT_FILE\nfirst.bdf\n");
	// The literal is split because c is a hex digit: unsplit, the escape would run on into the
	// word.
	language("fr", "\xC3\x89" "cole", "PROP_FONT_FILE\nfirst.bdf\n");
	language("it", "anglais", "PROP_FONT_FILE\nfirst.bdf\n");
	language("nl", "Ezel", "PROP_FONT_FILE\nfirst.bdf\n");
	load("en");

	log_capture_t log;
	{
		sprachengui_t w;
		// Upper case sorts before lower case (D is 0x44, a is 0x61) and the accented letter's
		// first byte 0xC3 comes last. English precedes Ezel because n is below z. Sorting by
		// language code would put the accented name third.
		const char *const order[] = { "Deutsch", "English", "Ezel", "anglais", "\xC3\x89" "cole" };
		ASSERT_EQ(w.get_buttons().get_count(), 5u);
		for(uint32 i = 0; i < 5; i++) {
			EXPECT_STREQ(w.get_buttons()[i].button->get_text(), order[i]) << i;
		}
		// three rows on the left, two on the right, row by row alike
		const auto &b = w.get_buttons();
		const sint16 left = b[0].button->get_pos().x, right = b[3].button->get_pos().x;
		EXPECT_LT(left, right);
		for(uint32 i = 0; i < 3; i++) {
			EXPECT_EQ(b[i].button->get_pos().x, left) << i;
		}
		EXPECT_EQ(b[4].button->get_pos().x, right);
		// The list runs down the left column first, so entry 3 starts the right column beside
		// entry 0.
		EXPECT_EQ(b[3].button->get_pos().y, b[0].button->get_pos().y);
		EXPECT_EQ(b[4].button->get_pos().y, b[1].button->get_pos().y);
		EXPECT_GT(b[1].button->get_pos().y, b[0].button->get_pos().y);
		EXPECT_TRUE(button_of(w, "English")->pressed);
		EXPECT_FALSE(button_of(w, "Deutsch")->pressed);
		EXPECT_EQ(w.get_windowsize().w, 220);
		// the window ends below the third row
		EXPECT_GE(w.get_windowsize().h, b[2].button->get_pos().y + b[2].button->get_size().h +
			gui_theme_t::gui_titlebar_height);
	}
}


TEST_F(SprachenguiTest, ALanguageNeedsOneFontOfItsListThatLoads)
{
	language("en", "English", "PROP_FONT_FILE\nfirst.bdf\n");
	// The list is separated by semicolons; its first font does not exist, so only going on to the
	// second enables the language.
	language("de", "Deutsch", "PROP_FONT_FILE\nmissing.bdf;second.bdf\n");
	// Names no font at all, and this test's font folder has no cyr.bdf either.
	language("fr", "Francais", "Key\nCle\n");
	language("it", "Italiano", "PROP_FONT_FILE\nmissing.bdf\n");
	load("en");

	// Copied, because a kept pointer could end up comparing the name with itself.
	const std::string before = env_t::fontname.c_str();
	// Declared outside the window's block so that the messages can still be checked after the
	// window is gone, and after load() so that loading adds none.
	log_capture_t log;
	{
		sprachengui_t w;
		// the probing leaves the font in use
		EXPECT_EQ(std::string(env_t::fontname.c_str()), before);
		EXPECT_TRUE(button_of(w, "English")->enabled);
		EXPECT_TRUE(button_of(w, "Deutsch")->enabled);
		EXPECT_FALSE(button_of(w, "Francais")->enabled);
		EXPECT_FALSE(button_of(w, "Italiano")->enabled);

		// choosing a language loads the font of its list that exists
		click_component(w, *button_of(w, "Deutsch"));
		EXPECT_EQ(translator::get_language(), translator::get_language("de"));
		EXPECT_STREQ(env_t::fontname.c_str(), "font/second.bdf");
		EXPECT_TRUE(button_of(w, "Deutsch")->pressed);
		EXPECT_FALSE(button_of(w, "English")->pressed);

		// a disabled one ignores the click
		click_component(w, *button_of(w, "Francais"));
		EXPECT_EQ(translator::get_language(), translator::get_language("de"));
	}
	EXPECT_TRUE(log.contains("no font found for Francais")) << log.text();
	EXPECT_TRUE(log.contains("no font found for Italiano")) << log.text();
	EXPECT_FALSE(log.contains("no font found for Deutsch")) << log.text();
	// closing keeps the chosen language's font
	EXPECT_STREQ(env_t::fontname.c_str(), "font/second.bdf");
}


TEST_F(SprachenguiTest, TheFontOfALanguageWithoutFontEntryIsCyr)
{
	ASSERT_TRUE(program.write("font/cyr.bdf", tiny_bdf()));
	language("en", "English", "Key\nKey\n");
	load("en");
	sprachengui_t::init_font_from_lang(true);
	EXPECT_STREQ(env_t::fontname.c_str(), "font/cyr.bdf");
	// without the flag the font stays
	ASSERT_NE(display_load_font(program.file("font/first.bdf").c_str()), 0);
	sprachengui_t::init_font_from_lang(false);
	// The full path proves the font was left alone: choosing by language would have stored the
	// relative font/cyr.bdf, as above.
	EXPECT_EQ(std::string(env_t::fontname.c_str()), program.file("font/first.bdf"));
}


TEST_F(SprachenguiTest, TheNumberFormatFollowsTheLanguage)
{
	// The third case groups by four digits from the right, so 1234567 becomes 123'4567. An
	// exponent of 0 gives the same groups of three as no entry.
	const struct {
		const char *pairs;
		const char *expected;
		char fraction;
	} cases[] = {
		{ "", "1,234,567.50", '.' },
		{ "SEP_THOUSAND\n.\nSEP_FRACTION\n,\n", "1.234.567,50", ',' },
		{ "SEP_THOUSAND\n'\nSEP_THOUSAND_EXPONENT\n4\n", "123'4567.50", '.' },
		{ "SEP_THOUSAND_EXPONENT\n0\n", "1,234,567.50", '.' },
	};
	for(const auto &c : cases) {
		std::filesystem::remove_all(program.file("text"));
		std::filesystem::create_directories(program.file("text"));
		language("en", "English", c.pairs);
		load("en");
		// Even with false, which leaves the font alone, the call takes over the language's
		// separators.
		sprachengui_t::init_font_from_lang(false);
		char text[NUMBER_TEXT_SIZE];
		// 1234567.5 is exact in binary, so the expected .50 does not depend on rounding.
		number_to_string(text, 1234567.5, 2);
		EXPECT_STREQ(text, c.expected) << c.pairs;
		EXPECT_EQ(get_fraction_sep(), c.fraction) << c.pairs;
	}
}

#endif
