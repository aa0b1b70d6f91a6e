#include "gui/components/gui_flowtext.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_text.h"
#include "gui/gui_theme.h"
#include "kelevent.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"

namespace {

// The node list as text: one entry per node, words with their text in
// quotes ("W'x'" a word, "G'x'" a glued word), tags by kind.
std::string describe(const gui_flowtext_t &ft)
{
	static const char *const kinds[] = { "W", "G", "BR", "A", "/A", "H", "/H", "EM", "/EM", "I", "/I", "ST", "/ST" };
	std::string out;
	for(const gui_flowtext_t::node_t &n : ft.get_nodes()) {
		if(!out.empty()) {
			out += ' ';
		}
		out += kinds[n.kind];
		if(n.kind == gui_flowtext_t::node_t::word || n.kind == gui_flowtext_t::node_t::glued_word) {
			out += "'" + std::string(n.text.c_str()) + "'";
		}
	}
	return out;
}

std::vector<std::string> targets(const gui_flowtext_t &ft)
{
	std::vector<std::string> out;
	for(const gui_flowtext_t::hyperlink_t &l : ft.get_links()) {
		out.push_back(l.param.c_str());
	}
	return out;
}


TEST(gui_flowtext_parse_test, markup_becomes_words_and_switches)
{
	struct {
		const char *text;
		const char *nodes;
		std::vector<std::string> links;
	} cases[] = {
		// an unknown tag is ignored: the letter before it is glued to the next
		{ "x<b>y", "G'x' W'y'", {} },
		// the blank after a closing tag stays and starts the next word
		{ "<em>x</em> y", "EM G'x' /EM W' y'", {} },
		{ "&lt;b&gt;", "G'<' G'b' W'>'", {} },
		{ "&ht;", "W'>'", {} },
		{ "&#65;", "W'A'", {} },
		// numeric entities are code points, written as UTF-8
		{ "&#233;t&#8364;", "G'\xC3\xA9' G't' W'\xE2\x82\xAC'", {} },
		{ "&#128512;", "W'\xF0\x9F\x98\x80'", {} },
		{ "&#0;&#55296;&#99999999999;", "G'\xEF\xBF\xBD' G'\xEF\xBF\xBD' W'\xEF\xBF\xBD'", {} },
		// the entity's end is the next ";", none: the text ends
		{ "&#65 and more", "W'A'", {} },
		{ "& x", "W'&' W'x'", {} },
		{ "&#x41;", "G'&' W'#x41;'", {} },
		{ "a&", "G'a' W'&'", {} },
		{ "&l", "G'&' W'l'", {} },
		{ "<p>x</p>", "BR G'x' BR", {} },
		{ "a<br/>b", "G'a' BR W'b'", {} },
		{ "a <br>\n  b", "W'a' BR W'b'", {} },
		{ "<h1>T</h1>", "H G'T' /H", {} },
		{ "<H1>x", "W'x'", {} },
		{ "<h2>x</h2> y", "G'x' W'y'", {} },
		{ "<i>x</i><strong>y</strong>", "I G'x' /I ST G'y' /ST", {} },
		{ "<img src=x>y", "I W'y'", {} },
		{ "<a href='keys.txt'>k</a>", "A G'k' /A", { "keys.txt" } },
		{ "<a href=\"x.txt\">one two</a> z", "A W'one' G'two' /A W' z'", { "x.txt" } },
		{ "<a  href = two words>x</a>", "A G'x' /A", { "two words" } },
		{ "<a>x</a>", "A G'x' /A", { "" } },
		{ "<a hreff=\"y\">x</a>", "A G'x' /A", { "f=" } },
		{ "</a>  x", "W'x'", {} },
		// an unclosed link has no entry
		{ "<a href='k.txt'>x", "A W'x'", {} },
		{ "<title>Unnamed</title>", "", {} },
		{ "<title>T</title>  after", "W'after'", {} },
		// unterminated tags and titles end the text
		{ "ab<em", "G'ab'", {} },
		{ "<title>abc", "", {} },
		{ "x\tand\ny", "W'x' W'and' W'y'", {} },
		// CJK without blanks is cut into glued pieces of about two characters
		{ "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87",
		  "G'\xE6\x97\xA5\xE6\x9C\xAC' G'\xE8\xAA\x9E\xE3\x81\xAE' W'\xE6\x96\x87'", {} },
		{ "\xE6\x97\xA5\xE3\x80\x82\xE6\x9C\xAC", "G'\xE6\x97\xA5\xE3\x80\x82' W'\xE6\x9C\xAC'", {} },
		// the ideographic space ends a word and is passed, leaving it glued
		{ "ab\xE3\x80\x80" "cd", "G'ab' W'cd'", {} },
		{ "", "", {} },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text);
		gui_flowtext_t ft;
		ft.set_text(c.text);
		EXPECT_EQ(describe(ft), c.nodes);
		EXPECT_EQ(targets(ft), c.links);
	}
}


TEST(gui_flowtext_parse_test, title_null_text_and_replacing)
{
	gui_flowtext_t ft;
	EXPECT_STREQ(ft.get_title(), "");
	ft.set_text("<title>First page</title>x");
	EXPECT_STREQ(ft.get_title(), "First page");
	// a text without a title keeps the last one
	ft.set_text("<a href='a.txt'>y</a>");
	EXPECT_STREQ(ft.get_title(), "First page");
	EXPECT_EQ(describe(ft), "A G'y' /A");
	ft.set_text(nullptr);
	EXPECT_EQ(describe(ft), "W'(null)'");
	EXPECT_TRUE(ft.get_links().empty());

	// a long title is cut to 127 bytes, not inside a character
	std::string long_title = "<title>a";
	for(int i = 0; i < 100; i++) {
		long_title += "\xC3\xA9";
	}
	ft.set_text((long_title + "</title>").c_str());
	EXPECT_EQ(strlen(ft.get_title()), 127u);
	ft.set_text((std::string("<title>a") + std::string(200, 'b') + "\xC3\xA9</title>").c_str());
	EXPECT_EQ(strlen(ft.get_title()), 127u);
}


// However long a run of letters, each word fits the work buffer and the
// words together are the run.
TEST(gui_flowtext_parse_test, long_words_are_cut_into_pieces_that_fit)
{
	const std::string runs[] = { std::string(1500, 'x'), [] {
		std::string s;
		for(int i = 0; i < 400; i++) {
			s += "\xC3\xA9";
		}
		return s;
	}(), [] {
		std::string s;
		for(int i = 0; i < 300; i++) {
			s += "\xF0\x9F\x98\x80";
		}
		return s;
	}() };
	for(const std::string &run : runs) {
		gui_flowtext_t ft;
		ft.set_text(run.c_str());
		std::string joined;
		for(const gui_flowtext_t::node_t &n : ft.get_nodes()) {
			EXPECT_LE(strlen(n.text.c_str()), 511u);
			EXPECT_GT(strlen(n.text.c_str()), 0u);
			joined += n.text.c_str();
		}
		EXPECT_EQ(joined, run);
		EXPECT_GT(ft.get_nodes().get_count(), 1u);
	}
	// a tag longer than the buffer is cut, the text after it still read
	gui_flowtext_t ft;
	ft.set_text(("<a href='" + std::string(2000, 'q') + "'>x</a>").c_str());
	ASSERT_EQ(ft.get_links().get_count(), 1u);
	EXPECT_LE(strlen((*ft.get_links().begin()).param.c_str()), 511u);
	EXPECT_EQ(describe(ft).substr(0, 8), "A G'x' /");
}


#ifdef KEL_HAVE_GAME_FONT

class gui_flowtext_test_t : public display_test_t, public action_listener_t
{
protected:
	std::string saved_font;
	std::vector<std::string> clicked;

	void SetUp() override
	{
		display_test_t::SetUp();
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		display_install_text_font_hooks();
		env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
		ASSERT_TRUE(open_display(400, 300));
		ASSERT_GT(display_load_font(env_t::fontname.c_str()), 0);
		display_set_clip_wh(0, 0, 400, 300);
		gui_theme_t::init_gui_defaults();
	}
	void TearDown() override
	{
		display_test_t::TearDown();
		env_t::fontname = saved_font.c_str();
	}

	bool action_triggered(gui_action_creator_t *, value_t v) override
	{
		clicked.push_back(static_cast<const char *>(v.p));
		return true;
	}

	static int H() { return large_font_total_height; }
	static int w(const char *s) { return (int)proportional_string_width(s); }
	static int S() { return w(" "); }

	static event_t click_at(int x, int y, uint32 button = MOUSE_LEFTBUTTON)
	{
		event_t ev;
		ev.ev_class = EV_CLICK;
		ev.ev_code = button;
		ev.cx = ev.mx = x;
		ev.cy = ev.my = y;
		return ev;
	}
};


TEST_F(gui_flowtext_test_t, sizes_of_empty_short_wrapped_and_overlong_texts)
{
	gui_flowtext_t ft;
	ft.set_size(scr_size(100, 0));
	// no nodes: the width and one line
	ft.set_text("<title>Unnamed</title>");
	EXPECT_EQ(ft.get_preferred_size(), scr_size(100, (sint16)H()));
	EXPECT_EQ(ft.get_text_size(), scr_size(100, (sint16)H()));

	// words wrap where the next one would reach the width
	ft.set_text("aaaa bbbb cccc dddd eeee ffff gggg");
	const int word = w("aaaa") + S();
	const int per_line = (100 - 1) / word;  // x + w must stay below 100
	const int lines = (7 + per_line - 1) / per_line;
	EXPECT_EQ(ft.get_preferred_size().h, lines * H());

	// a word wider than the component at a line start is not wrapped
	const std::string wide(60, 'm');
	ft.set_text((wide + " x").c_str());
	const int wide_w = w(wide.c_str()) + S();
	ASSERT_GT(wide_w, 100);
	EXPECT_EQ(ft.get_text_size().w, wide_w);
	EXPECT_EQ(ft.get_preferred_size().w, 100);
	EXPECT_EQ(ft.get_text_size().h, 2 * H());

	// line breaks, empty lines and the heading's extra rows
	ft.set_text("a<br><br>b");
	EXPECT_EQ(ft.get_preferred_size().h, 3 * H());
	ft.set_text("<h1>T</h1>b");
	EXPECT_EQ(ft.get_preferred_size().h, 2 * H() + 2);
}


TEST_F(gui_flowtext_test_t, a_click_on_a_link_names_its_target)
{
	gui_flowtext_t ft;
	ft.attach_listener(this);
	ft.set_size(scr_size(300, 0));
	ft.set_text("go <a href='keys.txt'>keys</a> or <a href=\"other.txt\">there</a>");
	ft.get_preferred_size();
	ASSERT_EQ(ft.get_links().get_count(), 2u);
	const gui_flowtext_t::hyperlink_t &first = *ft.get_links().begin();
	const int go = w("go") + S();
	EXPECT_EQ(first.tl, scr_coord((sint16)go, 0));
	EXPECT_EQ(first.br, scr_coord((sint16)(go + w("keys")), (sint16)H()));

	struct {
		int x, y;
		uint32 button;
		std::vector<std::string> got;
	} cases[] = {
		{ go + 1, 2, MOUSE_LEFTBUTTON, { "keys.txt" } },
		{ go - 1, 2, MOUSE_LEFTBUTTON, {} },
		{ go + 1, H(), MOUSE_LEFTBUTTON, {} },
		{ go + 1, 2, MOUSE_RIGHTBUTTON, {} },
		{ go + w("keys") + S() + w("or") + S() + 2, H() - 1, MOUSE_LEFTBUTTON, { "other.txt" } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.x);
		clicked.clear();
		const event_t ev = click_at(c.x, c.y, c.button);
		EXPECT_TRUE(ft.infowin_event(&ev));
		EXPECT_EQ(clicked, c.got);
	}
}


// A link over three lines is hit from its start to the right edge on the
// first line, on the whole middle line and up to its end on the last.
TEST_F(gui_flowtext_test_t, a_link_over_several_lines_is_hit_on_each)
{
	gui_flowtext_t ft;
	ft.attach_listener(this);
	ft.set_size(scr_size(120, 0));
	ft.set_text("start <a href='long.txt'>aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii</a> end");
	ft.get_preferred_size();
	ASSERT_EQ(ft.get_links().get_count(), 1u);
	const gui_flowtext_t::hyperlink_t &l = *ft.get_links().begin();
	ASSERT_GE(l.br.y - l.tl.y, 3 * H());
	struct {
		int x, y;
		bool hit;
	} cases[] = {
		{ l.tl.x, l.tl.y, true },
		{ l.tl.x - 1, l.tl.y, false },
		{ 119, l.tl.y + 1, true },
		{ 120, l.tl.y + 1, false },
		{ 0, l.tl.y + H() + 1, true },
		{ 119, l.br.y - H() - 1, true },
		{ 0, l.br.y - 1, true },
		{ l.br.x - 1, l.br.y - 1, true },
		{ l.br.x, l.br.y - 1, false },
		{ 0, l.br.y, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
		clicked.clear();
		const event_t ev = click_at(c.x, c.y);
		ft.infowin_event(&ev);
		EXPECT_EQ(clicked.size(), c.hit ? 1u : 0u);
	}
}


// A listener may replace the text from within the click; the target it got
// stays readable for the whole call.
TEST_F(gui_flowtext_test_t, a_listener_may_replace_the_text_during_the_click)
{
	struct replacing_t : action_listener_t
	{
		gui_flowtext_t *ft = nullptr;
		std::string seen;
		bool action_triggered(gui_action_creator_t *, value_t v) override
		{
			ft->set_text("<a href='second.txt'>new page</a>");
			seen = static_cast<const char *>(v.p);
			return true;
		}
	} listener;
	gui_flowtext_t ft;
	listener.ft = &ft;
	ft.attach_listener(&listener);
	ft.set_size(scr_size(300, 0));
	ft.set_text("<a href='first_page_with_a_long_name.txt'>old</a>");
	ft.get_preferred_size();
	const event_t ev = click_at(2, 2);
	EXPECT_TRUE(ft.infowin_event(&ev));
	EXPECT_EQ(listener.seen, "first_page_with_a_long_name.txt");
	EXPECT_EQ(targets(ft), std::vector<std::string>{ "second.txt" });
}


TEST_F(gui_flowtext_test_t, drawing_uses_the_theme_colours_and_marks_only_when_moved)
{
	const system_color_t paper = 0x0000;
	gui_theme_t::gui_color_text = 0xF800;
	gui_theme_t::gui_color_text_title = 0x07E0;
	gui_theme_t::gui_color_text_highlight = 0x001F;
	gui_theme_t::gui_color_text_strong = 0xFFE0;
	gui_theme_t::gui_color_text_shadow = 0x8410;
	fb_clear(paper);
	gui_flowtext_t ft;
	ft.set_size(scr_size(380, 0));
	ft.set_text("<h1>Head</h1>plain <em>em</em> <st>strong</st> <a href='x.txt'>link</a><br><i>shade</i>");
	ft.set_pos(scr_coord(4, 4));
	dirty_forget();
	ft.draw(scr_coord(0, 0));
	// the first drawing marks the text's rectangle
	EXPECT_NE(dirty_tiles().find('#'), std::string::npos);

	auto has = [&](system_color_t c, int y0, int y1) {
		for(int y = y0; y < y1; y++) {
			for(int x = 0; x < 400; x++) {
				if(fb_pixel(x, y) == c) {
					return true;
				}
			}
		}
		return false;
	};
	const int line2 = 4 + H() + 2;
	EXPECT_TRUE(has(gui_theme_t::gui_color_text_title, 4, 4 + H()));
	EXPECT_TRUE(has(gui_theme_t::gui_color_text_shadow, 4, 4 + H() + 1));
	EXPECT_TRUE(has(gui_theme_t::gui_color_text, line2, line2 + H()));
	EXPECT_TRUE(has(gui_theme_t::gui_color_text_highlight, line2, line2 + H()));
	EXPECT_TRUE(has(gui_theme_t::gui_color_text_strong, line2, line2 + H()));
	EXPECT_TRUE(has(gui_theme_t::gui_color_text_title, line2, line2 + H()));
	// the link's underline is a full row below its word
	const gui_flowtext_t::hyperlink_t &l = *ft.get_links().begin();
	const int uy = 4 + l.br.y - 1;
	for(int x = 4 + l.tl.x; x < 4 + l.tl.x + w("link"); x++) {
		EXPECT_EQ(fb_pixel(x, uy), gui_theme_t::gui_color_text_title) << x;
	}

	// drawn again at the same place: nothing marked; moved: marked again
	dirty_forget();
	ft.draw(scr_coord(0, 0));
	EXPECT_EQ(dirty_tiles().find('#'), std::string::npos);
	ft.draw(scr_coord(0, 20));
	EXPECT_NE(dirty_tiles().find('#'), std::string::npos);
	gui_theme_t::init_gui_defaults();
}

#endif

} // namespace
