/*
 * Checks the help window from its static text helpers up to the drawn browser. The tests without a
 * fixture call those helpers directly or scan the installed pages, the GUI sources and the demo
 * menu. The fixture tests write pages and language files into a temporary program folder, load a
 * language where they need one, and then read back the window's index, page text, name and size.
 * The tool table, the program and user folders and the font are global state, so the fixture sets
 * them up and puts them back. Pages and language must be in place before a window that shows them
 * is made.
 */
#include "gui/help_frame.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "dataobj/translator.h"
#include "descriptor/reader/image_reader.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "kelevent.h"
#include "kelmem.h"
#include "kelskin.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/tempdir.h"
#include "utils/cbuffer.h"

namespace {

// Keeps the order and the repeats of get_links(), so a comparison with an expected list checks
// both as well.
std::vector<std::string> targets(const gui_flowtext_t &ft)
{
	std::vector<std::string> out;
	for(const gui_flowtext_t::hyperlink_t &l : ft.get_links()) {
		out.push_back(l.param.c_str());
	}
	return out;
}

// The words of a text, one blank between them.
std::string words(const gui_flowtext_t &ft)
{
	std::string out;
	for(const gui_flowtext_t::node_t &n : ft.get_nodes()) {
		// Glued words get a blank in front like ordinary ones, so the result does not show where
		// words touched. Line breaks and other nodes leave no trace, which lets a search run
		// across several lines of a page.
		if(n.kind == gui_flowtext_t::node_t::word || n.kind == gui_flowtext_t::node_t::glued_word) {
			const char *t = n.text.c_str();
			// Blanks at the start of a node's text are dropped, or they would add to the one blank
			// put between words.
			while(*t == ' ') {
				t++;
			}
			out += (out.empty() ? "" : " ") + std::string(t);
		}
	}
	return out;
}


TEST(help_frame_names_test, titles_and_plain_names)
{
	// The end tag stands 1100 characters after the start, and the table expects that to count as
	// no title. The string must outlive the table, which holds only a pointer into it.
	const std::string far_end = "<title>" + std::string(1100, 'x') + "</title>";
	// Runs of white space become one blank, leading ones vanish and inner tags are left out:
	// "\n\tLead\n\nand" gives "Lead and". If either the start or the end tag is missing, the title
	// is empty.
	struct {
		const char *text;
		const char *title;
	} titles[] = {
		{ "<title>Simple</title>", "Simple" },
		{ "before <title>Two\nwords</title>", "Two words" },
		{ "<title>\n\tLead\n\nand</title>", "Lead and" },
		{ "<title>A <em>tag</em> inside</title>", "A tag inside" },
		{ "<title>No end", "" },
		{ "no title</title>", "" },
		{ far_end.c_str(), "" },
	};
	for(const auto &t : titles) {
		EXPECT_EQ(help_frame_t::extract_title(t.text), t.title) << t.text;
	}
	EXPECT_EQ(help_frame_t::extract_title(nullptr), "");

	// A plain name is a non-empty stem followed by ".txt", without a slash or backslash. Dots
	// inside the stem are allowed, as in "a.b.txt", yet "..txt" is refused, and "x.txt.bak" shows
	// that the ending must come last.
	struct {
		const char *name;
		bool plain;
	} names[] = {
		{ "general.txt", true },
		{ "keys.txt", true },
		{ "a.b.txt", true },
		{ "../../x.txt", false },
		{ "/etc/passwd", false },
		{ "a/b.txt", false },
		{ "a\\b.txt", false },
		{ "..txt", false },
		{ "x.txt.bak", false },
		{ ".txt", false },
		{ "", false },
		{ nullptr, false },
	};
	for(const auto &n : names) {
		EXPECT_EQ(help_frame_t::is_plain_help_name(n.name), n.plain) << (n.name ? n.name : "null");
	}
}


// Hotkey tools and toolbars as the tools would list them.
class tool_table_fixture_t : public help_tool_table_t
{
public:
	struct hotkey_t
	{
		uint16 key;
		// May be null; the line of the page then ends after the dash.
		const char *tooltip;
	};
	struct toolbar_t
	{
		const char *title;
		// Null for a toolbar without a help page, which then adds nothing to the index.
		const char *help;
	};
	// Tests fill both lists directly, also while the table is installed, and the getters read them
	// at the time of the call. The index is not checked, so callers must stay below the matching
	// count. The texts are borrowed pointers and must outlive the table.
	std::vector<hotkey_t> hotkeys;
	std::vector<toolbar_t> toolbars;

	uint32 get_hotkey_count() const override { return (uint32)hotkeys.size(); }
	uint16 get_hotkey(uint32 i) const override { return hotkeys[i].key; }
	const char *get_hotkey_tooltip(uint32 i) const override { return hotkeys[i].tooltip; }
	uint32 get_toolbar_count() const override { return (uint32)toolbars.size(); }
	const char *get_toolbar_title(uint32 i) const override { return toolbars[i].title; }
	const char *get_toolbar_help_file(uint32 i) const override { return toolbars[i].help; }
};

// This is the untranslated header. The German picture test uses the same text as the key of its
// translation, so a change here has to be made there too.
const char KEYS_HEADER[] = "<title>Keyboard Help</title>\n<h1><strong>Keyboard Help</strong></h1><p>\n";


TEST(help_frame_keys_test, the_keyboard_help_lists_every_hotkey_tool)
{
	tool_table_fixture_t table;
	// Codes 1 to 26 are Ctrl with a letter, so 1 gives A and 26 gives Z. Function keys start at
	// 256, so 269 is F14 (269 - 255). Other characters appear as UTF-8: 233 becomes the bytes C3
	// A9. The signs < and > must be escaped, or the page's own parser would take them for tags.
	struct {
		uint16 key;
		const char *tooltip;
		const char *line;
	} cases[] = {
		{ 1, "Ctrl tool", "<em>[CTRL] + A</em> - Ctrl tool<br>\n" },
		{ 26, "Last ctrl", "<em>[CTRL] + Z</em> - Last ctrl<br>\n" },
		{ 27, "Escape", "<em>ESC</em> - Escape<br>\n" },
		{ 60, "Smaller", "<em>&lt;</em> - Smaller<br>\n" },
		{ 62, "Larger", "<em>&gt;</em> - Larger<br>\n" },
		{ 'a', "Letter", "<em>a</em> - Letter<br>\n" },
		{ 233, "Accent", "<em>\xC3\xA9</em> - Accent<br>\n" },
		{ 256, "First", "<em>F1</em> - First<br>\n" },
		{ 269, "Last", "<em>F14</em> - Last<br>\n" },
		{ 278, "Home", "<em>[HOME]</em> - Home<br>\n" },
		{ 279, "End", "<em>[END]</em> - End<br>\n" },
		{ 8364, "Euro", "<em>\xE2\x82\xAC</em> - Euro<br>\n" },
		{ 'q', nullptr, "<em>q</em> - <br>\n" },
	};
	// The expected page grows in step with the table, so the comparison also fixes that the lines
	// keep the order of the tools.
	std::string expected = KEYS_HEADER;
	for(const auto &c : cases) {
		table.hotkeys.push_back({ c.key, c.tooltip });
		expected += c.line;
	}

	// without the tools' table: the header alone
	help_frame_t::set_tool_table(nullptr);
	EXPECT_EQ(help_frame_t::keys_page(), KEYS_HEADER);
	help_frame_t::set_tool_table(&table);
	EXPECT_EQ(help_frame_t::keys_page(), expected);
	// The table is a local of this test, so it must not stay installed after the test ends.
	help_frame_t::set_tool_table(nullptr);

	// the page reads as one line per tool
	gui_flowtext_t ft;
	help_frame_t::set_tool_table(&table);
	ft.set_text(help_frame_t::keys_page().c_str());
	help_frame_t::set_tool_table(nullptr);
	EXPECT_STREQ(ft.get_title(), "Keyboard Help");
	uint32 breaks = 0;
	for(const gui_flowtext_t::node_t &n : ft.get_nodes()) {
		breaks += n.kind == gui_flowtext_t::node_t::line_break;
	}
	// One break for each tool and one from the header: 13 rows make 14. An unescaped "<" in a key
	// would upset this count or the text around it.
	EXPECT_EQ(breaks, 1 + (uint32)std::size(cases));
}


#ifdef KEL_HAVE_GAME_FONT

// A program folder with help pages and language files in a temporary
// directory, a display of the game font and the default theme values.
class help_frame_test_t : public display_test_t
{
protected:
	temp_dir_t program;
	temp_dir_t user;
	// env_t::user_dir points into this string while a test runs, so it must not be changed or
	// destroyed before TearDown() puts the old pointer back.
	std::string user_dir;
	std::string saved_font;
	char old_cwd[PATH_MAX];
	// env_t::program_dir is an array that SetUp() overwrites, so its content is copied. For
	// env_t::user_dir, a mere pointer, keeping the old pointer is enough.
	char old_program_dir[sizeof(env_t::program_dir)];
	const char *old_user_dir = nullptr;
	tool_table_fixture_t table;

	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
		memcpy(old_program_dir, env_t::program_dir, sizeof(old_program_dir));
		old_user_dir = env_t::user_dir;
		// The folder ends in "/" here and in user_dir below.
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
		user_dir = user.path() + "/";
		env_t::user_dir = user_dir.c_str();

		// The font name can hold a null pointer, from which a std::string must not be built; it is
		// saved as an empty text instead.
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		// The hooks and the font name must be set before open_screen(), which loads the font that
		// env_t::fontname names at that moment.
		display_install_text_font_hooks();
		env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
		open_screen(1024, 768);
		gui_theme_t::init_gui_defaults();
		help_frame_t::set_tool_table(nullptr);
	}

	void TearDown() override
	{
		// Windows go first, while the display, the font and the tool table they may use are still
		// there. Only then are the table detached and the display closed.
		destroy_all_win(true);
		help_frame_t::set_tool_table(nullptr);
		gui_theme_t::init_gui_defaults();
		display_test_t::TearDown();
		env_t::fontname = saved_font.c_str();
		EXPECT_EQ(chdir(old_cwd), 0);
		memcpy(env_t::program_dir, old_program_dir, sizeof(old_program_dir));
		env_t::user_dir = old_user_dir;
	}

	// A test may call this again to go on with a screen of another size; the font is loaded and
	// the clip set to the full screen each time. A failed ASSERT leaves only this helper, as in
	// put() and use_language(): the test is marked as failed but runs on.
	void open_screen(int w, int h)
	{
		ASSERT_TRUE(open_display(w, h));
		ASSERT_GT(display_load_font(env_t::fontname.c_str()), 0);
		display_set_clip_wh(0, 0, (sint16)w, (sint16)h);
	}

	// The name is relative to the program folder and may contain folders, which are made as
	// needed: "text/en/a/b.txt" creates text, en and a.
	void put(const std::string &name, const std::string &content)
	{
		const std::filesystem::path p = std::filesystem::path(program.path()) / name;
		std::filesystem::create_directories(p.parent_path());
		ASSERT_TRUE(program.write(name, content)) << name;
	}

	// Loads the languages written so far and makes `code` current.
	void use_language(const char *code)
	{
		// What the loader writes to stderr is caught and dropped, to keep the test output
		// readable.
		testing::internal::CaptureStderr();
		ASSERT_TRUE(translator::load("pak/"));
		translator::set_language(code);
		testing::internal::GetCapturedStderr();
		// The test returns to the directory saved in SetUp(), whatever directory loading has left
		// it in.
		ASSERT_EQ(chdir(old_cwd), 0);
	}

	static std::string loaded(const char *file)
	{
		// load_text() hands its buffer to the caller, who frees it with guarded_free() once it is
		// copied. A null result reads "<null>", so it differs from a page with empty text.
		char *text = help_frame_t::load_text(file);
		const std::string out = text ? text : "<null>";
		guarded_free(text);
		return out;
	}

	// A left click in window coordinates, sent to the window.
	static void click(gui_frame_t &win, int x, int y)
	{
		event_t ev;
		ev.ev_class = EV_CLICK;
		ev.ev_code = MOUSE_LEFTBUTTON;
		ev.mx = ev.cx = x;
		ev.my = ev.cy = y;
		// The event goes straight to the window and not through the window manager, so this also
		// works for a window that was never opened with create_win().
		win.infowin_event(&ev);
	}

	// Clicks on link `target` of a text shown in a pane at pane_x.
	static void click_link(gui_frame_t &win, const gui_flowtext_t &ft, int pane_x, const char *target)
	{
		// The first link with this target is taken and hit one pixel inside its top left corner.
		// The point adds up the pane, the text's place in it and the link's place in the text:
		// with pane 0, text at x 10 and link at x 30, the click lands at x 41. The title bar
		// counts towards y only.
		for(const gui_flowtext_t::hyperlink_t &l : ft.get_links()) {
			if(strcmp(l.param.c_str(), target) == 0) {
				click(win, pane_x + ft.get_pos().x + l.tl.x + 1,
				      gui_theme_t::gui_titlebar_height + ft.get_pos().y + l.tl.y + 1);
				// The click may load a new page into this very text and so replace the links being
				// walked; the loop must not go on after it.
				return;
			}
		}
		// Without this, a page that lacks the link would let a test pass that expects the click to
		// change nothing.
		ADD_FAILURE() << "no link to " << target;
	}

	// The width the page text was fitted to in a window without an index.
	static int fitted_width(const help_frame_t &win)
	{
		// The window is wider than its text by both side frames and the scrollbar, so these are
		// taken off again to compare with the widths the fitting tries.
		return win.get_windowsize().w - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right
		     - gui_theme_t::gui_scrollbar_size.w;
	}

	// A page of n words.
	static std::string page_of(int n)
	{
		std::string text = "<title>Long</title>";
		for(int i = 0; i < n; i++) {
			// The blank after each word gives the text a place to break, so the page gets taller
			// with n and shorter with a greater width.
			text += "word" + std::to_string(i % 10) + " ";
		}
		return text;
	}
};


TEST_F(help_frame_test_t, pages_are_found_in_the_language_then_its_base_then_english)
{
	put("text/de_ch.tab", "\xC2\xA7" "Schweiz\n");
	put("text/de_ch/ch.txt", "ch");
	put("text/de_ch/both.txt", "de_ch");
	put("text/en/both.txt", "en");
	put("text/de/base.txt", "de");
	put("text/en/english.txt", "only english");
	put("text/en/empty.txt", "");
	// what hostile names would reach
	put("x.txt", "outside");
	// This file and the others named here really exist, so a refusal of "a/b.txt", "../../x.txt"
	// or "noext" comes from the name and not from a missing file.
	put("text/en/a/b.txt", "below");
	put("text/en/noext", "no ending");
	use_language("de");
	// Only de_ch has a language file, so asking for "de" ends at de_ch. Its base folder text/de
	// can still supply pages.
	ASSERT_STREQ(translator::get_lang()->iso.c_str(), "de_ch");

	// The mode tells where a page was found: 1 in the language or its base, 2 in English, 0
	// nowhere. both.txt exists in de_ch and en, and de_ch wins. empty.txt is found and opened,
	// with mode 2, but load_text() still gives null for it.
	struct {
		const char *file;
		int mode;
		const char *text;
	} cases[] = {
		{ "ch.txt", 1, "ch" },
		{ "both.txt", 1, "de_ch" },
		{ "base.txt", 1, "de" },
		{ "english.txt", 2, "only english" },
		{ "empty.txt", 2, "<null>" },
		{ "missing.txt", 0, "<null>" },
		{ "../../x.txt", 0, "<null>" },
		{ "/etc/passwd", 0, "<null>" },
		{ "a/b.txt", 0, "<null>" },
		{ "noext", 0, "<null>" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file);
		// -1 is not a mode the table expects, so a call that leaves the variable untouched fails
		// the comparison.
		int mode = -1;
		FILE *f = help_frame_t::has_helpfile(c.file, mode);
		EXPECT_EQ(mode, c.mode);
		EXPECT_EQ(f != nullptr, c.mode != 0);
		// The open file belongs to the caller, who has to close it.
		if(f) {
			fclose(f);
		}
		EXPECT_EQ(loaded(c.file), c.text);
	}
}


TEST_F(help_frame_test_t, single_byte_pages_are_converted_to_utf8)
{
	// The literal is split because a hex escape takes in all hex digits that follow it; "\xA7De"
	// would be read as one overlong character.
	put("text/de.tab", "\xC2\xA7" "Deutsch\n");
	// The Latin-2 font entry is what makes this a Latin-2 language, which the test asserts before
	// it relies on it.
	put("text/cs.tab", "Cesky\nPROP_FONT_FILE\nprop-latin2.fnt\n");
	// F6 followed by "n" is not valid UTF-8, so this page has to be taken as single-byte text. The
	// next page is valid UTF-8 already and must come back unchanged.
	put("text/en/latin1.txt", "sch\xF6n");
	put("text/en/utf8.txt", "sch\xC3\xB6n \xC3\xB8");
	put("text/en/b248.txt", "\xF8" "x");
	use_language("de");
	EXPECT_EQ(loaded("latin1.txt"), "sch\xC3\xB6n");
	EXPECT_EQ(loaded("utf8.txt"), "sch\xC3\xB6n \xC3\xB8");
	// 248 alone marks a single-byte page only in a Latin-2 language
	EXPECT_EQ(loaded("b248.txt"), "\xF8" "x");
	use_language("cs");
	ASSERT_TRUE(translator::get_lang()->is_latin2_based);
	// F8 is U+0159 in Latin-2, which is C5 99 in UTF-8. F6 is the same letter in Latin-1 and
	// Latin-2, so latin1.txt reads alike in both languages.
	EXPECT_EQ(loaded("b248.txt"), "\xC5\x99" "x");
	EXPECT_EQ(loaded("latin1.txt"), "sch\xC3\xB6n");
}


TEST_F(help_frame_test_t, index_lines_mark_english_pages_and_leave_out_missing_ones)
{
	// After the line with its name, a language file holds pairs of lines, a text and its
	// translation: here "Help" becomes "Hilfe".
	put("text/de.tab", "\xC2\xA7" "Deutsch\nHelp\nHilfe\n");
	put("text/de/both.txt", "<title>Beide</title>");
	put("text/en/both.txt", "<title>Both</title>");
	put("text/en/english.txt", "<title>English</title>");
	put("text/de/untitled.txt", "no title here");
	put("text/de/latin.txt", "<title>Gr\xF6\xDF" "e</title>");
	use_language("de");
	// A line has one "+" for each level of depth, then the link, with "*" before the title of a
	// page found only in English. A given title is translated and wins over the page's own, so
	// "Help" for both.txt gives "Hilfe" and not "Beide". A page without a title shows its file
	// name, and a missing or unnamed file adds nothing.
	struct {
		const char *title;
		const char *file;
		bool native_only;
		int depth;
		const char *line;
	} cases[] = {
		{ nullptr, "both.txt", false, 0, "<a href=\"both.txt\">Beide</a><br>\n" },
		{ nullptr, "english.txt", false, 1, "+<a href=\"english.txt\">*English</a><br>\n" },
		{ nullptr, "english.txt", true, 0, "" },
		{ "Help", "both.txt", true, 2, "++<a href=\"both.txt\">Hilfe</a><br>\n" },
		{ nullptr, "untitled.txt", false, 0, "<a href=\"untitled.txt\">untitled.txt</a><br>\n" },
		{ nullptr, "latin.txt", false, 0, "<a href=\"latin.txt\">Gr\xC3\xB6\xC3\x9F" "e</a><br>\n" },
		{ nullptr, "missing.txt", false, 0, "" },
		{ "Help", "", false, 0, "" },
		{ "Help", nullptr, false, 0, "" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file ? c.file : "null");
		cbuffer_t buf;
		help_frame_t::add_helpfile(buf, c.title, c.file, c.native_only, c.depth);
		EXPECT_STREQ(buf.get_str(), c.line);
	}
}


// The browser in German: its index lists the German pages, marks the
// English-only page with "*", and leaves out an English-only page that is
// wanted only in the language; the toolbars add their help pages.
TEST_F(help_frame_test_t, the_browser_index_follows_the_language_and_the_toolbars)
{
	put("text/de.tab", "\xC2\xA7" "Deutsch\nHelp\nHilfe\nRail tools\nSchienen\n");
	put("text/de/kelvadore.txt", "<title>Allgemein</title><p>Willkommen</p>");
	put("text/de/window.txt", "<title>Fenster</title>");
	// This page and bridges.txt exist only in English and must stay out of the index, while
	// mainmenu.txt, also only in English, must appear with its mark.
	put("text/en/mouse.txt", "<title>Mouse</title>");
	put("text/en/mainmenu.txt", "<title>Menu</title>");
	put("text/en/railtools.txt", "<title>Rails</title>");
	put("text/en/signal_spacing.txt", "<title>Spacing</title>");
	put("text/en/bridges.txt", "<title>Bridges</title>");
	put("text/en/list.txt", "<title>Lists</title>");
	use_language("de");
	// The order differs on purpose from that of the index, where railtools.txt comes before
	// list.txt. The toolbar without a help page must add no entry.
	table.toolbars = { { "Lists", "list.txt" }, { "None", nullptr }, { "Rail tools", "railtools.txt" } };
	help_frame_t::set_tool_table(&table);

	help_frame_t help("kelvadore.txt");
	ASSERT_TRUE(help.has_index());
	// keys.txt is listed although no such file was written, as its page is generated.
	// signal_spacing.txt follows the rail tools as an entry below them.
	const std::vector<std::string> expected = { "kelvadore.txt", "keys.txt", "window.txt", "mainmenu.txt",
	                                            "railtools.txt", "signal_spacing.txt", "list.txt" };
	EXPECT_EQ(targets(help.get_index_text()), expected);
	const std::string index = words(help.get_index_text());
	// The search text has the form words() makes: the "+" of the depth stands as a word of its own
	// before the marked title. "Schienen" shows that a toolbar's title is translated even where
	// its page is English.
	EXPECT_NE(index.find("*Menu"), std::string::npos) << index;
	EXPECT_NE(index.find("+ *set signal spacing"), std::string::npos) << index;
	EXPECT_NE(index.find("*Schienen"), std::string::npos) << index;
	EXPECT_EQ(index.find("Mouse"), std::string::npos) << index;
	EXPECT_EQ(index.find("Bridges"), std::string::npos) << index;

	EXPECT_STREQ(help.get_name(), "Hilfe - Allgemein");
	EXPECT_EQ(words(help.get_page_text()), "Willkommen");
}


TEST_F(help_frame_test_t, links_open_pages_and_the_keyboard_help_in_the_same_window)
{
	put("text/en/kelvadore.txt", "<title>General</title>See <a href='window.txt'>windows</a>.");
	put("text/en/window.txt", "<title>Windows</title>Back <a href=\"general.txt\">home</a>.");
	put("text/en/about.txt", "<title>About</title>");
	table.hotkeys = { { 1, "First tool" }, { 'x', "Second tool" }, { 256, "Third tool" } };
	help_frame_t::set_tool_table(&table);

	// The window is made with new and handed to create_win(); the test never deletes it and leaves
	// that to destroy_all_win() in TearDown().
	help_frame_t *help = new help_frame_t("kelvadore.txt");
	create_win(help, wt_info, wmagic_help);
	EXPECT_STREQ(help->get_name(), "Help - General");

	// the index pane lies at the left edge
	click_link(*help, help->get_index_text(), 0, "keys.txt");
	EXPECT_STREQ(help->get_helpfile(), "keys.txt");
	EXPECT_STREQ(help->get_page_text().get_title(), "Keyboard Help");
	// words() leaves out the line breaks, so the lines of three tools read as one run of text.
	EXPECT_NE(words(help->get_page_text()).find("[CTRL] + A - First tool x - Second tool F1 - Third tool"),
	          std::string::npos) << words(help->get_page_text());

	// "general.txt" is "about.txt" where there is one
	help_frame_t::open_help_on("general.txt");
	// The same window is still registered under wmagic_help and is the only one open, so the page
	// changed in place and no second window was made.
	EXPECT_EQ(win_get_magic(wmagic_help), help);
	EXPECT_EQ(win_get_open_count(), 1);
	EXPECT_STREQ(help->get_page_text().get_title(), "About");
	// With about.txt gone, the next request for general.txt must look at the disk again and fall
	// back to kelvadore.txt, whose title is "General".
	std::filesystem::remove(std::filesystem::path(program.path()) / "text/en/about.txt");
	help->set_helpfile("general.txt", false);
	EXPECT_STREQ(help->get_page_text().get_title(), "General");

	// A page that does not exist leaves the window open and gives it an error name and text of its
	// own.
	help->set_helpfile("missing.txt", false);
	EXPECT_STREQ(help->get_name(), "Help - Error");
	EXPECT_EQ(words(help->get_page_text()), "Help text not found");
}


// Link targets that are not plain names of existing help pages open
// nothing, whatever lies where they point; this matters for texts from
// servers, scripts and scenarios shown in the text form.
TEST_F(help_frame_test_t, hostile_link_targets_open_nothing)
{
	put("x.txt", "<title>Outside</title>");
	put("text/x.txt", "<title>Outside</title>");
	put("text/en/a/b.txt", "<title>Below</title>");
	put("text/en/good.txt", "<title>Good</title>");
	// Made without a page, the window has no index and so its text starts at the left edge, which
	// is why the clicks below use pane 0.
	help_frame_t *win = new help_frame_t();
	create_win(win, wt_info, wmagic_none);
	EXPECT_FALSE(win->has_index());
	EXPECT_STREQ(win->get_name(), "Unnamed");

	// The first four are refused for their form, even where a file lies at the end of the path.
	// "missing.txt" is a plain name without a page, and the last target is empty.
	const char *const hostile[] = { "../../x.txt", "../x.txt", "/etc/passwd", "a/b.txt", "missing.txt", "" };
	std::string text = "<title>Server</title>";
	for(const char *target : hostile) {
		text += std::string("<a href='") + target + "'>link</a><br>";
	}
	text += "<a href='good.txt'>good</a>";
	for(const char *target : hostile) {
		SCOPED_TRACE(target);
		// The text is set anew for each target, so every click starts from the same page and an
		// unchanged name and empty help file show that nothing was opened.
		win->set_text(text.c_str());
		click_link(*win, win->get_page_text(), 0, target);
		EXPECT_STREQ(win->get_name(), "Server");
		EXPECT_STREQ(win->get_helpfile(), "");
	}
	// The counter-check: the same kind of click does open a page that exists, so the results above
	// do not come from clicks that missed their links.
	click_link(*win, win->get_page_text(), 0, "good.txt");
	EXPECT_STREQ(win->get_name(), "Good");
	EXPECT_STREQ(win->get_helpfile(), "good.txt");
}


TEST_F(help_frame_test_t, the_page_width_grows_from_220_to_620_while_the_page_is_taller_than_400)
{
	help_frame_t win;
	win.set_text("<title>Short</title>A short page.", true);
	EXPECT_EQ(fitted_width(win), 220);
	EXPECT_STREQ(win.get_name(), "Short");

	// the height of a text at a width, measured apart
	auto height_at = [](const std::string &text, int width) {
		gui_flowtext_t ft;
		ft.set_text(text.c_str());
		// The width has to be set before the height is asked for, since the height follows from
		// the lines broken at that width.
		ft.set_size(scr_size((sint16)width, 0));
		return (int)ft.get_preferred_size().h;
	};
	const std::string medium = page_of(260);
	// These two bounds make sure the search has to stop somewhere between the narrowest and the
	// widest page; without them the checks below could fail merely because of the font.
	ASSERT_GT(height_at(medium, 220), 400);
	ASSERT_LE(height_at(medium, 620), 400);
	win.set_text(medium.c_str(), true);
	const int w = fitted_width(win);
	// Widths go up in steps of 40 from 220, and the first one that fits is kept. If w were 300,
	// the page would have to be at most 400 high at 300 and still taller than that at 260.
	EXPECT_EQ((w - 220) % 40, 0);
	EXPECT_GT(w, 220);
	EXPECT_LT(w, 620);
	EXPECT_LE(height_at(medium, w), 400);
	EXPECT_GT(height_at(medium, w - 40), 400);

	win.set_text(page_of(2000).c_str(), true);
	// 2000 words do not fit at any step, so the width ends at its limit and the height at the
	// screen's less 64: 768 - 64 = 704.
	EXPECT_EQ(fitted_width(win), 620);
	EXPECT_EQ(win.get_windowsize().h, display_get_height() - 64);

	// a page that is never shorter leaves the search early
	const std::string tall = "<title>Tall</title>" + [] {
		std::string s;
		for(int i = 0; i < 60; i++) {
			s += "x<br>";
		}
		return s;
	}();
	// Sixty lines of one letter break at the same places at any of these widths. The first step,
	// from 220 to 260, gains nothing, so the search ends there and not at 620.
	win.set_text(tall.c_str(), true);
	EXPECT_EQ(fitted_width(win), 260);
}


TEST_F(help_frame_test_t, the_window_never_grows_beyond_the_screen)
{
	open_screen(320, 200);
	help_frame_t win;
	win.set_text(page_of(3000).c_str(), true);
	// The screen's limits win over the page's: 288 wide, although a long page would otherwise
	// reach 620, and 136 high.
	EXPECT_EQ(win.get_windowsize(), scr_size(320 - 32, 200 - 64));

	put("text/en/kelvadore.txt", page_of(3000));
	help_frame_t browser("kelvadore.txt");
	// With an index the width has the same upper limit, but the height is only checked from below:
	// it must not drop under the window's own minimum.
	EXPECT_LE(browser.get_windowsize().w, 320 - 32);
	EXPECT_GE(browser.get_windowsize().h, browser.get_min_windowsize().h);
}


// The installed help pages: every language has the general page, every
// page has a title, and every link leads to a page of that language or of
// English, or to a generated page.
TEST(help_pages_test, the_installed_pages_are_complete_and_their_links_lead_somewhere)
{
	const std::filesystem::path text = std::filesystem::path(KEL_BINARY_DIR) / "text";
	for(const char *lang : { "en", "de" }) {
		EXPECT_TRUE(std::filesystem::exists(text / lang / "kelvadore.txt")) << lang;
	}
	// Counted so that the test cannot pass by finding nothing to check.
	int pages = 0;
	for(const auto &folder : std::filesystem::directory_iterator(text)) {
		// Files lying beside the language folders are not pages and are passed over.
		if(!folder.is_directory()) {
			continue;
		}
		for(const auto &file : std::filesystem::directory_iterator(folder.path())) {
			const std::string name = file.path().filename().string();
			SCOPED_TRACE(folder.path().filename().string() + "/" + name);
			EXPECT_TRUE(help_frame_t::is_plain_help_name(name.c_str()));
			const std::string content = temp_dir_t::read(file.path().string());
			gui_flowtext_t ft;
			ft.set_text(content.c_str());
			EXPECT_STRNE(ft.get_title(), "");
			// extract_title() and the text parser read the title separately, and both must come to
			// the same result on real pages.
			EXPECT_EQ(help_frame_t::extract_title(content.c_str()), ft.get_title());
			for(const std::string &target : targets(ft)) {
				// keys.txt is made at run time and general.txt stands for another page, so neither
				// needs a file. Any other target may be in the page's own folder or in English,
				// the same fallback the window uses.
				const bool generated = target == "keys.txt" || target == "general.txt";
				EXPECT_TRUE(generated || std::filesystem::exists(folder.path() / target)
				            || std::filesystem::exists(text / "en" / target)) << target;
			}
			pages++;
		}
	}
	EXPECT_GE(pages, 4);
}


// The pages describe the game as it is: none says that a tool or window
// is not in this version, and the pages on placing depots, stops, signals,
// bridges, lines and network games are there in both languages.
TEST(help_pages_test, the_pages_tell_what_the_game_does_today)
{
	namespace fs = std::filesystem;
	const fs::path text = fs::path(KEL_BINARY_DIR) / "text";
	const char *const not_yet[] = {
		"not carried out", "does not carry", "this version does not", "are not in this version",
		"noch nicht aus", "noch nicht über die Menüleiste", "gibt es in dieser Version noch nicht", "führt es noch nicht",
	};
	// Only these two languages are searched, as the phrases are English and German.
	for(const char *lang : { "en", "de" }) {
		for(const auto &file : fs::directory_iterator(text / lang)) {
			const std::string content = temp_dir_t::read(file.path().string());
			for(const char *phrase : not_yet) {
				EXPECT_EQ(content.find(phrase), std::string::npos) << lang << "/" << file.path().filename().string()
					<< " says \"" << phrase << "\"";
			}
		}
		// where the how-to of each part of the network stands, and a word
		// that shows it is there
		const struct { const char *page; const char *en; const char *de; } topics[] = {
			{ "depot.txt", "end of one of your ways", "Ende eines Ihrer" },
			{ "roadtools.txt", "Placing a depot", "Ein Depot bauen" },
			{ "station.txt", "Building stops", "Haltestellen bauen" },
			{ "signals.txt", "Placing a signal", "Ein Signal aufstellen" },
			{ "bridges.txt", "A tunnel", "Ein Tunnel" },
			{ "schedule.txt", "Full load", "Full load" },
			{ "linemanagement.txt", "Setting up a line", "Eine Linie einrichten" },
			{ "server.txt", "Chatting", "Chatten" },
		};
		// Phrases are compared byte for byte, so each must stand in its page in the same case and
		// without a line break inside it. Rewording a heading means changing the table as well.
		for(const auto &t : topics) {
			const std::string content = temp_dir_t::read((text / lang / t.page).string());
			EXPECT_NE(content.find(strcmp(lang, "en") == 0 ? t.en : t.de), std::string::npos) << lang << "/" << t.page;
		}
	}
}


// The help page name ("name.txt", lower case, digits and '_') that starts
// at `at` in `text`, or "" when none does.
static std::string help_page_at(const std::string &text, size_t at)
{
	size_t end = at;
	// The cast keeps bytes above 127 from reaching islower() and isdigit() as negative values, for
	// which they are not defined.
	while(end < text.size() && (islower((unsigned char)text[end]) || isdigit((unsigned char)text[end]) || text[end] == '_')) {
		end++;
	}
	// An empty stem is ruled out first, which also keeps a start beyond the end of the text away
	// from compare(). For "list.txt" the scan stops at the dot, after 4 characters, and the name
	// returned is 4 + 4 long.
	if(end == at || text.compare(end, 4, ".txt") != 0) {
		return "";
	}
	return text.substr(at, end + 4 - at);
}


// Every page a window's or a toolbar's "?" opens, and every page the index
// lists for the windows and toolbars that exist, is there in English and in
// German: the windows name theirs in the source, the demo pakset's menu
// configuration names the toolbars'.
TEST(help_pages_test, every_page_the_windows_and_toolbars_open_exists_in_both_languages)
{
	namespace fs = std::filesystem;
	// The list starts with fixed names, and the two scans below add to it. A page named twice is
	// just looked up twice.
	std::vector<std::string> wanted = { "kelvadore.txt", "window.txt", "mouse.txt", "mainmenu.txt",
		"inspection_tool.txt", "removal_tool.txt", "map.txt" };

	// The scan compares source text exactly, so an override is only found when it is written in
	// this one-line form.
	const std::string named = "get_help_filename() const override { return \"";
	int windows = 0;
	for(const auto &file : fs::recursive_directory_iterator(fs::path(KEL_SOURCE_DIR) / "src" / "gui")) {
		const std::string text = temp_dir_t::read(file.path().string());
		for(size_t at = text.find(named); at != std::string::npos; at = text.find(named, at + 1)) {
			const std::string page = help_page_at(text, at + named.size());
			// The name must fill the whole literal up to the closing quote and semicolon; anything
			// else after it is not counted.
			if(!page.empty() && text.compare(at + named.size() + page.size(), 2, "\";") == 0) {
				wanted.push_back(page);
				windows++;
			}
		}
	}
	EXPECT_GE(windows, 2);  // the new-world and the message windows at least

	// "toolbar[0][n]=toolbar[m],icon,,title,help.txt"
	const std::string menuconf = temp_dir_t::read(std::string(KEL_BINARY_DIR) + "/pak.demo/config/menuconf.tab");
	int toolbars = 0;
	// The leading "=" picks the toolbar named as the value and skips the one in the key at the
	// start of the line.
	for(size_t at = menuconf.find("=toolbar["); at != std::string::npos; at = menuconf.find("=toolbar[", at + 1)) {
		// the help page is the fourth field after the toolbar's own
		size_t field = at;
		for(int commas = 0; commas < 4 && field != std::string::npos; commas++) {
			// In "=toolbar[m],icon,,title,help.txt" the four commas are those after "]", after
			// "icon", after the empty field and after "title"; the name starts right behind the
			// last. Starting at field + 1 lets the empty field count. A newline met first ends the
			// search, so a short entry never borrows fields from the next line.
			const size_t comma = menuconf.find_first_of(",\n", field + 1);
			field = comma != std::string::npos && menuconf[comma] == ',' ? comma : std::string::npos;
		}
		if(field != std::string::npos) {
			const std::string page = help_page_at(menuconf, field + 1);
			if(!page.empty()) {
				wanted.push_back(page);
				toolbars++;
			}
		}
	}
	// An exact count, so it has to be changed when the demo menu gains or loses a toolbar with a
	// help page.
	EXPECT_EQ(toolbars, 5);

	const fs::path text = fs::path(KEL_BINARY_DIR) / "text";
	for(const std::string &page : wanted) {
		for(const char *lang : { "en", "de" }) {
			// Unlike the link check, this accepts no fallback to English: each page must exist in
			// both folders.
			EXPECT_TRUE(fs::exists(text / lang / page)) << lang << "/" << page;
		}
	}
}


// The help browser on the program's own general page, in the default
// theme, for a person to look at.
class help_frame_picture_test_t : public help_frame_test_t
{
protected:
	void SetUp() override
	{
		help_frame_test_t::SetUp();
		// This comes after the base SetUp(), which points the program folder at the temporary one;
		// the base TearDown() restores the original.
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", KEL_BINARY_DIR);
		open_screen(640, 400);
		// Skins and shared images are dropped before the theme is read, so the picture does not
		// mix in images loaded earlier.
		skinverwaltung_t::reset();
		image_reader_t::forget_shared_images();
		ASSERT_TRUE(gui_theme_t::themes_init((std::string(KEL_BINARY_DIR) + "/themes/themes.tab").c_str(), false));
	}
	void TearDown() override
	{
		// The base class also closes the windows, but only after the skins have been reset here,
		// so they have to be closed first.
		destroy_all_win(true);
		skinverwaltung_t::reset();
		help_frame_test_t::TearDown();
	}
};


TEST_F(help_frame_picture_test_t, the_general_page_in_the_browser)
{
	// The whole screen gets one colour first, because the checksum covers all of it. A change to
	// the page's text, the font or the theme therefore changes the checksum too.
	fb_clear(specialcolormap_all_day[166]);
	help_frame_t help("general.txt");
	EXPECT_STREQ(help.get_name(), "Help - Kelvadore");
	const scr_coord pos(8, 8);
	const scr_size size = help.get_windowsize();
	EXPECT_LE(size.w, 640 - 32);
	kelwin_gadget_flags_t flags;
	flags.close = flags.sticky = true;
	// The window was never opened with create_win(), so the title bar is drawn by hand, at the
	// same position and size as the content that follows.
	win_draw_window_title(pos, size, (system_color_t)help.get_titlecolor(), help.get_name(),
	                      env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
	help.draw(pos, size);

	const std::filesystem::path out = std::filesystem::path(KEL_BINARY_DIR) / "test-output";
	std::filesystem::create_directories(out);
	const std::string picture = (out / "help_browser.bmp").string();
	// A picture from an earlier run is removed, so that a file found afterwards is from this one.
	std::filesystem::remove(picture);
	EXPECT_EQ(dr_screenshot(picture.c_str(), 0, 0, 640, 400), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 2455246265u);
}


// The same in German, from a program folder with a German language file.
TEST_F(help_frame_picture_test_t, the_general_page_in_german)
{
	// The theme is already loaded from the build folder by now; only the help pages and the
	// language are read from the temporary folder, hence the copy of the text folder alone.
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
	std::filesystem::copy(std::filesystem::path(KEL_BINARY_DIR) / "text", std::filesystem::path(program.path()) / "text",
	                      std::filesystem::copy_options::recursive);
	// A language file has one text per line, so the line breaks inside the keyboard header are
	// written as a backslash and an "n", in the key as well as in the translation.
	put("text/de.tab", "\xC2\xA7" "Deutsch\nHelp\nHilfe\n<title>Keyboard Help</title>\\n<h1><strong>Keyboard Help</strong></h1><p>\\n\n"
	                   "<title>Tastaturhilfe</title>\\n<h1><strong>Tastaturhilfe</strong></h1><p>\\n\n");
	// Loaded only after the language file is written and before the window is made, since the
	// window takes its name and index from the current language.
	use_language("de");
	fb_clear(specialcolormap_all_day[166]);
	help_frame_t help("general.txt");
	EXPECT_STREQ(help.get_name(), "Hilfe - Kelvadore");
	EXPECT_NE(words(help.get_index_text()).find("Tastaturhilfe Maus Fenster"), std::string::npos);
	const scr_coord pos(8, 8);
	const scr_size size = help.get_windowsize();
	kelwin_gadget_flags_t flags;
	flags.close = flags.sticky = true;
	win_draw_window_title(pos, size, (system_color_t)help.get_titlecolor(), help.get_name(),
	                      env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
	help.draw(pos, size);

	const std::filesystem::path out = std::filesystem::path(KEL_BINARY_DIR) / "test-output";
	std::filesystem::create_directories(out);
	const std::string picture = (out / "help_browser_de.bmp").string();
	std::filesystem::remove(picture);
	EXPECT_EQ(dr_screenshot(picture.c_str(), 0, 0, 640, 400), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 3401477691u);
}

#endif

} // namespace
