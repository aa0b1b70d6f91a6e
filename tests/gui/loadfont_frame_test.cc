// The font and theme choosers: which fonts the Unicode filter lets through,
// the preview with Cancel returning to the font and size in use before, the
// size limits, the theme names on the buttons, and the chooser surviving
// the rebuild of all windows with its size and filter.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <cstring>
#include <filesystem>
#include <string>

#include "chooser_fixture.h"
#include "dataobj/environment.h"
#include "display/kelgraph_text.h"
#include "gui/loadfont_frame.h"
#include "gui/themeselector.h"
#include "kelevent.h"

namespace {

namespace fs = std::filesystem;

// A BDF font: its header lines in the given order, then glyphs of 'A' and
// 'B' (`chars` is only what the header claims).
std::string bdf(const std::string &header)
{
	// The caller's header comes after FONTBOUNDINGBOX and before the first glyph, in the order
	// given, which is what lets a test put CHARS ahead of CHARSET_REGISTRY.
	std::string s = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 10 0 -2\n" + header;
	// Each glyph is 3 pixels wide and 2 high: a row byte E0 is binary 11100000, so its three
	// leftmost pixels are set.
	for(int c : { 65, 66 }) {
		s += "STARTCHAR g\nENCODING " + std::to_string(c) + "\nDWIDTH 4 0\nBBX 3 2 0 0\nBITMAP\nE0\nE0\nENDCHAR\n";
	}
	return s + "ENDFONT\n";
}

// Gives each test its own program folder with empty "font" and "themes" folders, and puts back the
// globals the choosers write to. The choosers keep their undo state in static members, so a test
// that left them set would change how the next chooser starts.
class FontChooserTest : public chooser_test_t
{
protected:
	temp_dir_t program;
	char saved_program_dir[sizeof(env_t::program_dir)];
	// Taken when the fixture is constructed, so before SetUp; the folder and the theme are saved
	// in SetUp.
	uint8 saved_size = env_t::fontsize;
	plainstring saved_theme;

	void SetUp() override
	{
		screen_w = 800;
		screen_h = 600;
		chooser_test_t::SetUp();
		memcpy(saved_program_dir, env_t::program_dir, sizeof(saved_program_dir));
		// The slash at the end belongs to the value, since paths are formed by appending to it.
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
		fs::create_directories(program.file("font"));
		fs::create_directories(program.file("themes"));
		saved_theme = env_t::default_theme;
		// An empty name means that no choice is pending. With a name left here, the next chooser
		// would keep the filter as it stands and not derive it from the language.
		loadfont_frame_t::old_fontname.clear();
		loadfont_frame_t::use_unicode = false;
		themeselector_t::undo.clear();
	}

	void TearDown() override
	{
		// The windows go first and the event queue is emptied after them, so that whatever closing
		// them leaves in the queue or in the static members is cleared too.
		destroy_all_win(true);
		take_rebuild_events();
		loadfont_frame_t::old_fontname.clear();
		loadfont_frame_t::use_unicode = false;
		themeselector_t::undo.clear();
		env_t::default_theme = saved_theme;
		env_t::fontsize = saved_size;
		memcpy(env_t::program_dir, saved_program_dir, sizeof(saved_program_dir));
		chooser_test_t::TearDown();
	}

	// Takes the queued events; whether a rebuild of all windows was among them.
	static bool take_rebuild_events()
	{
		// Empties the queue up to EV_NONE and drops every other event on the way, so a second call
		// right after it returns false. TearDown calls it for the emptying alone.
		bool rebuild = false;
		for(;;) {
			event_t ev;
			display_poll_event(&ev);
			if(ev.ev_class == EV_NONE) {
				return rebuild;
			}
			rebuild |= ev.ev_class == EV_SYSTEM && ev.ev_code == SYSTEM_RELOAD_WINDOWS;
		}
	}

	// Returns the full path, in the form in which the choosers list it and env_t::fontname holds
	// it.
	std::string font(const std::string &name, const std::string &content)
	{
		EXPECT_TRUE(program.write("font/" + name, content));
		return program.file("font/" + name);
	}

	// The path must match exactly, folder included. The result points into the chooser's own rows,
	// so it must not be used once they are rebuilt or the chooser is gone; nullptr means that the
	// file has no row.
	static const savegame_frame_t::dir_entry_t *row_of(const savegame_frame_t &chooser, const std::string &path)
	{
		for(const auto &row : chooser.get_rows()) {
			if(row.kind == savegame_frame_t::dir_entry_t::ROW_FILE && row.path == path) {
				return &row;
			}
		}
		return nullptr;
	}
};

} // namespace


TEST_F(FontChooserTest, TheUnicodeFilterWantsAFullUnicodeBdf)
{
	// The filter wants more than 6000 claimed characters, so 6001 passes and 6000 does not, and
	// the count must follow the charset line: "late.bdf" claims 7000 too early. Keywords and the
	// extension match in either case. Without the filter the extension decides, whatever the
	// content.
	const struct {
		const char *name;
		std::string content;
		bool without_filter, with_filter;
	} cases[] = {
		{ "full.bdf", bdf("CHARSET_REGISTRY \"ISO10646\"\nCHARS 6001\n"), true, true },
		{ "lower.bdf", bdf("charset_registry \"ISO10646\"\nchars 6001\n"), true, true },
		{ "few.bdf", bdf("CHARSET_REGISTRY \"ISO10646\"\nCHARS 6000\n"), true, false },
		{ "late.bdf", bdf("CHARS 7000\nCHARSET_REGISTRY \"ISO10646\"\n"), true, false },
		{ "latin.bdf", bdf("CHARSET_REGISTRY \"ISO8859\"\nCHARS 7000\n"), true, false },
		{ "nochars.bdf", bdf("CHARSET_REGISTRY \"ISO10646\"\n"), true, false },
		{ "UPPER.BDF", bdf("CHARSET_REGISTRY \"ISO10646\"\nCHARS 9000\n"), true, true },
		{ "old.fnt", "not looked at", true, false },
		{ "readme.txt", "text", false, false },
		{ "nodot", "text", false, false },
	};
	for(const auto &c : cases) {
		const std::string path = font(c.name, c.content);
		EXPECT_EQ(loadfont_frame_t::is_listed_font(path.c_str(), false), c.without_filter) << c.name;
		EXPECT_EQ(loadfont_frame_t::is_listed_font(path.c_str(), true), c.with_filter) << c.name;
	}
	EXPECT_FALSE(loadfont_frame_t::is_listed_font(program.file("font/missing.bdf").c_str(), false));

	// the listing follows the filter, sorted by path
	loadfont_frame_t::use_unicode = true;
	// A pending name keeps the constructor from deriving the filter from the language, which would
	// undo the line above.
	loadfont_frame_t::old_fontname = "pending";
	loadfont_frame_t *chooser = new loadfont_frame_t();
	create_win(chooser, wt_info, wmagic_font);
	std::string listed;
	for(const auto &row : chooser->get_rows()) {
		if(row.kind == savegame_frame_t::dir_entry_t::ROW_FILE) {
			listed += savegame_frame_t::get_filename(row.path.c_str()) + " ";
		}
	}
	// Three of the ten files written remain. The order ignores case: by byte value "UPPER.BDF"
	// would come first.
	EXPECT_EQ(listed, "full.bdf lower.bdf UPPER.BDF ");
}


TEST_F(FontChooserTest, CancelReturnsToTheFontAndSizeBeforeTheChooser)
{
	const std::string a = font("a.bdf", bdf("CHARS 2\n"));
	const std::string b = font("b.bdf", bdf("CHARS 2\n"));
	const std::string before = env_t::fontname.c_str();
	// Set before the chooser is constructed, because Cancel returns to the size in use at that
	// time.
	env_t::fontsize = 11;

	loadfont_frame_t *chooser = new loadfont_frame_t();
	create_win(chooser, wt_info, wmagic_font);
	ASSERT_NE(row_of(*chooser, a), nullptr);
	ASSERT_NE(row_of(*chooser, b), nullptr);
	EXPECT_EQ(loadfont_frame_t::old_fontname, before);

	// Two previews in a row show that Cancel goes back to the font before the chooser and not to
	// the previous preview, which would be a.bdf.
	chooser->action_triggered(row_of(*chooser, a)->file_button, value_t(0));
	EXPECT_EQ(std::string(env_t::fontname.c_str()), a);
	chooser->action_triggered(row_of(*chooser, b)->file_button, value_t(0));
	EXPECT_EQ(std::string(env_t::fontname.c_str()), b);
	// a preview keeps the window open
	EXPECT_TRUE(win_is_open(chooser));
	chooser->get_fontsize_input().set_value(14);
	chooser->action_triggered(&chooser->get_fontsize_input(), value_t(14));
	EXPECT_EQ(env_t::fontsize, 14);

	EXPECT_TRUE(chooser->cancel());
	EXPECT_EQ(std::string(env_t::fontname.c_str()), before);
	EXPECT_EQ(env_t::fontsize, 11);
	EXPECT_TRUE(loadfont_frame_t::old_fontname.empty());
}


TEST_F(FontChooserTest, TheSizeIsHeldBetweenSixAndNineteen)
{
	// This chooser is never handed to the window manager, so it can live on the stack.
	loadfont_frame_t chooser;
	gui_numberinput_t &size = chooser.get_fontsize_input();
	const struct { sint32 typed, held; } cases[] = { { 5, 6 }, { 6, 6 }, { 12, 12 }, { 19, 19 }, { 20, 19 } };
	for(const auto &c : cases) {
		// The limits act within set_value itself, with no action_triggered needed: 5 becomes 6 and
		// 20 becomes 19.
		size.set_value(c.typed);
		EXPECT_EQ(size.get_value(), c.held) << c.typed;
	}
}


TEST_F(FontChooserTest, TheFilterStartsOnForLanguagesWrittenBeyondU2E7F)
{
	// The translation of "Cancel" decides. E2 B9 BF decodes to 2000 + E40 + 3F = 2E7F, the last
	// code that leaves the filter off; the last case is U+53D6 followed by U+6D88.
	const struct { const char *cancel; bool on; } cases[] = {
		{ "Abbrechen", false },
		{ "\xE2\xB9\xBF", false },  // U+2E7F
		{ "\xE2\xBA\x80", true },   // U+2E80
		{ "\xE5\x8F\x96\xE6\xB6\x88", true },
	};
	for(const auto &c : cases) {
		use_english(std::string("Cancel\n") + c.cancel + "\n");
		// Needed in each pass: a name left by the chooser of the pass before would count as a
		// pending choice and freeze the filter.
		loadfont_frame_t::old_fontname.clear();
		loadfont_frame_t chooser;
		EXPECT_EQ(loadfont_frame_t::use_unicode, c.on) << c.cancel;
		EXPECT_EQ(chooser.get_unicode_checkbox().pressed, c.on) << c.cancel;
	}
	// while a choice is pending the filter keeps its state
	loadfont_frame_t::old_fontname = "pending";
	// The language of the last case is still loaded and would switch the filter on, so a filter
	// that stays off shows that the pending name prevailed.
	loadfont_frame_t::use_unicode = false;
	loadfont_frame_t pending;
	EXPECT_FALSE(loadfont_frame_t::use_unicode);
	use_english("");
}


TEST_F(FontChooserTest, TheRebuildKeepsTheChoosersSizeAndFilter)
{
	font("a.bdf", bdf("CHARS 2\n"));
	loadfont_frame_t *chooser = new loadfont_frame_t();
	create_win(chooser, wt_info, wmagic_font);
	chooser->set_windowsize(scr_size(500, 300));
	// Read back from the window, as the size it takes need not be exactly the one asked for.
	const scr_size size = chooser->get_windowsize();
	// the checkbox toggles itself, then tells the window
	chooser->get_unicode_checkbox().pressed = true;
	chooser->action_triggered(&chooser->get_unicode_checkbox(), value_t(0));
	EXPECT_TRUE(loadfont_frame_t::use_unicode);

	// The old pointer is not to be used after this, so the new window is looked up by its magic
	// number. It keeps the filter because old_fontname is still set.
	win_rebuild_all();
	auto *rebuilt = dynamic_cast<loadfont_frame_t *>(win_get_magic(wmagic_font));
	ASSERT_NE(rebuilt, nullptr);
	EXPECT_EQ(rebuilt->get_windowsize(), size);
	EXPECT_TRUE(rebuilt->get_unicode_checkbox().pressed);
	// the font to return to outlives the rebuild
	EXPECT_FALSE(loadfont_frame_t::old_fontname.empty());
}


TEST_F(FontChooserTest, ThemesShowTheirNamesAndCancelReturnsToTheOldTheme)
{
	// Blanks and tabs around the name are cut off while the space inside it stays. A theme without
	// a name line and a missing file both give an empty name.
	ASSERT_TRUE(program.write("themes/b.tab", "name =  \tDark night \t\ngui_titlebar_height = 16\n"));
	ASSERT_TRUE(program.write("themes/a.tab", "gui_titlebar_height = 16\n"));
	// It has a name line, yet gets no row because of its extension.
	ASSERT_TRUE(program.write("themes/readme.txt", "name = not a theme\n"));
	EXPECT_EQ(themeselector_t::theme_name(program.file("themes/b.tab").c_str()), "Dark night");
	EXPECT_EQ(themeselector_t::theme_name(program.file("themes/a.tab").c_str()), "");
	EXPECT_EQ(themeselector_t::theme_name(program.file("themes/missing.tab").c_str()), "");

	const std::string before = env_t::default_theme.c_str();
	themeselector_t *chooser = new themeselector_t();
	create_win(chooser, wt_info, wmagic_themes);
	EXPECT_EQ(themeselector_t::undo, before);
	const auto *a = row_of(*chooser, program.file("themes/a.tab"));
	const auto *b = row_of(*chooser, program.file("themes/b.tab"));
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_STREQ(a->file_button->get_text(), "");
	EXPECT_STREQ(b->file_button->get_text(), "Dark night");
	EXPECT_EQ(*b->info_text, "");
	EXPECT_EQ(row_of(*chooser, program.file("themes/readme.txt")), nullptr);

	chooser->action_triggered(b->file_button, value_t(0));
	EXPECT_EQ(std::string(env_t::default_theme.c_str()), program.file("themes/b.tab"));
	// The rebuild asked for by the choice is still waiting in the queue, so the chooser is the
	// same window and can be cancelled.
	EXPECT_TRUE(chooser->cancel());
	EXPECT_EQ(std::string(env_t::default_theme.c_str()), before);
	EXPECT_TRUE(themeselector_t::undo.empty());
	// every choice asks for the rebuild of all windows
	EXPECT_TRUE(take_rebuild_events());
}

// Pinned after looking at the pictures.
TEST_F(FontChooserTest, TheChoosersAsAPersonSeesThem)
{
	// the program folder named relative to the working folder, so that the
	// paths the font rows show are the same in every run
	fs::create_directories(home.file("font"));
	fs::create_directories(home.file("themes"));
	// Any text will do here: an .fnt file is listed by its extension, and no row is pressed, so
	// neither font is chosen.
	ASSERT_TRUE(home.write("font/small.fnt", "a font of the program's own format"));
	ASSERT_TRUE(home.write("font/wide.fnt", "another one"));
	ASSERT_TRUE(home.write("themes/b.tab", "name = Dark night\ngui_titlebar_height = 16\n"));
	ASSERT_TRUE(home.write("themes/a.tab", "name = Daylight\ngui_titlebar_height = 16\n"));
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "./");
	// The size field shows this number, so it has to be fixed for the checksum to hold.
	env_t::fontsize = 11;
	loadfont_frame_t *fonts = new loadfont_frame_t();
	create_win(10, 10, fonts, wt_info, wmagic_font);
	EXPECT_EQ(shown_picture(fonts, "gui_font_chooser.bmp"), 877959983u);
	// The theme chooser opens at the same position, so the font chooser is closed first.
	destroy_win(wmagic_font);
	themeselector_t *themes = new themeselector_t();
	create_win(10, 10, themes, wt_info, wmagic_themes);
	EXPECT_EQ(shown_picture(themes, "gui_theme_chooser.bmp"), 1674669711u);
	destroy_win(wmagic_themes);
}

#endif
