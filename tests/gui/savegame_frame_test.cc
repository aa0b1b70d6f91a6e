// The file chooser base on temporary folders: sections and their headings,
// the order of rows, deleting, the name input with "Ok", Return and the
// "net:" addresses, and the path helpers.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui/savegame_frame.h"

#include "support/tempdir.h"

namespace {

// Checks the path helpers on plain strings first, then the file chooser through a small subclass
// that answers its questions from a map and records which of its actions were called. The chooser
// tests put files into temporary folders, build a chooser on them and call open(), since the list
// stays empty until that event arrives. They then click, type or call the action handler and
// compare the rows and the recorded paths. The tests of the typed and the proposed name need no
// list and skip open().
TEST(SavegameFramePaths, BasenameFilenameAndShortening)
{
	const struct
	{
		const char *path, *base, *name, *bare;
	} cases[] = {
		{ "save/abc.sve", "save/", "abc.sve", "abc" },
		{ "abc", "abc", "abc", "abc" },
		{ "a\\b\\c.tar.gz", "a\\b\\", "c.tar.gz", "c.tar" },
		{ "dir/.hidden", "dir/", ".hidden", "" },
		{ "dir/", "dir/", "", "" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.path);
		// The folder part runs up to and including the last slash or backslash. Without any
		// separator the whole path comes back, so "abc" gives "abc".
		EXPECT_EQ(savegame_frame_t::get_basename(c.path), c.base);
		EXPECT_EQ(savegame_frame_t::get_filename(c.path), c.name);
		// With false the last dot and what follows it go: "c.tar.gz" becomes "c.tar", and
		// ".hidden" becomes empty.
		EXPECT_EQ(savegame_frame_t::get_filename(c.path, false), c.bare);
	}

	const struct
	{
		const char *path;
		size_t max;
		const char *shortened;
	} shorten[] = {
		{ "abcdef", 6, "abcdef" },
		{ "abcdefghij", 8, "abc...ij" },   // 3 + 3 + 2
		{ "abcdefghij", 9, "abc...hij" },  // 3 + 3 + 3
		{ "abcdefghij", 3, "..." },
		{ "/home/player/.local/share/kelvadore/save/", 20, "/home/pla...re/save/" },
	};
	for(const auto &c : shorten) {
		SCOPED_TRACE(c.path);
		char out[64];
		// The three dots count towards the limit, and the front gets the larger half of the rest.
		// A limit of 20 leaves 17 characters, 9 from the front and 8 from the end; a limit of 3
		// leaves only the dots.
		savegame_frame_t::shorten_path(out, c.path, c.max);
		EXPECT_STREQ(out, c.shortened);
		// The limit does not count the closing zero, so the buffer needs at least max + 1 bytes.
		EXPECT_LE(strlen(out), c.max);
	}
}

} // namespace


#ifdef KEL_HAVE_GAME_FONT
#include <sys/stat.h>
#include <unistd.h>

#include "dataobj/environment.h"
#include "gui/chooser_fixture.h"
#include "gui/gui_theme.h"
#include "kelevent.h"
#include "support/ui_events.h"

namespace {

// A chooser whose rows say what the test tells it, and which records what
// the player chose.
class test_chooser_t : public savegame_frame_t
{
public:
	test_chooser_t(const char *first, bool deletable) : savegame_frame_t(".sve", false, first, deletable) {}

	std::map<std::string, std::string> infos;
	std::vector<std::string> items, deleted, oks;
	bool delete_closes = false;
	// While a row's action runs the test presses this button too.
	button_t *press_during_action = nullptr;

	using savegame_frame_t::add_path;

	// Looks the text up by file name without its folder, so equal names in two folders share one
	// text. The pointer leads into the member `info` and holds only until the next call.
	const char *get_info(const char *path) override
	{
		const auto it = infos.find(get_filename(path));
		info = it == infos.end() ? "" : it->second;
		return info.c_str();
	}
	// The second button is pressed before this method returns, while the chooser is still busy
	// with the first row.
	bool item_action(const char *path) override
	{
		items.push_back(path);
		if(press_during_action) {
			action_triggered(press_during_action, value_t(0));
		}
		return false;
	}
	// Only records the path and leaves the file on disk, so a row that disappears was taken out by
	// the chooser itself.
	bool del_action(const char *path) override
	{
		deleted.push_back(path);
		return delete_closes;
	}
	bool ok_action(const char *name) override
	{
		oks.push_back(name);
		return true;
	}

	// Fills the list as the window manager's open event does.
	void open()
	{
		event_t ev;
		ev.ev_class = EV_WINDOW;
		ev.ev_code = WIN_OPEN;
		infowin_event(&ev);
	}

	// The pointers lead into the chooser's own rows and hold only as long as the list is not
	// filled again. The delete test keeps them across a deletion, after which the row is hidden
	// but still there.
	std::vector<const dir_entry_t *> files() const
	{
		std::vector<const dir_entry_t *> v;
		for(const dir_entry_t &r : get_rows()) {
			if(r.kind == dir_entry_t::ROW_FILE) {
				v.push_back(&r);
			}
		}
		return v;
	}
	std::vector<std::string> names() const
	{
		std::vector<std::string> v;
		for(const dir_entry_t *r : files()) {
			// The button shows the file name without its ending, so "b.sve" reads "b".
			v.push_back(r->file_button->get_text());
		}
		return v;
	}

	// A left click (press and release) on a component of the file list.
	void click_row_button(const gui_component_t &comp)
	{
		// Adds up the pane's place in the window, the component's place in the pane and the title
		// bar, then goes 2 pixels inside. No scroll offset is added, so the list has to stand at
		// its top.
		const scr_coord at = get_file_pane().get_pos() + comp.get_pos() +
		                     scr_coord(2, (sint16)(gui_theme_t::gui_titlebar_height + 2));
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, at.x, at.y, MOUSE_LEFTBUTTON);
		infowin_event(&press);
		event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, at.x, at.y, 0);
		infowin_event(&release);
	}

private:
	std::string info;
};


// The choosers' setting with the folders "save/" and "other/".
class SavegameFrameTest : public chooser_test_t
{
protected:
	void SetUp() override
	{
		chooser_test_t::SetUp();
		mkdir("save", 0777);
		mkdir("other", 0777);
	}

	// A failed ASSERT leaves only this method; the test runs on but counts as failed.
	void touch(const std::string &name) { ASSERT_TRUE(home.write(name, "x")); }
};


TEST_F(SavegameFrameTest, SectionsShowTheirHeadingsOnlyWhenThereAreTwo)
{
	const struct
	{
		std::vector<std::string> files;
		uint32 sections;
		bool headings_shown;
	} cases[] = {
		{ {}, 0, false },
		{ { "save/a.sve", "save/b.sve", "save/notes.txt" }, 1, false },
		{ { "other/c.sve" }, 1, false },
		{ { "save/a.sve", "other/c.sve", "other/d.sve" }, 2, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.files.size());
		std::filesystem::remove_all("save");
		std::filesystem::remove_all("other");
		// Only "other" is made again, so no "save" folder exists when the chooser of a row is
		// built.
		mkdir("other", 0777);
		test_chooser_t win("save/", true);
		win.add_path("other/");
		for(const std::string &f : c.files) {
			touch(f);
		}
		EXPECT_TRUE(win.get_rows().empty()) << "the list waits for the window to open";
		win.open();
		EXPECT_EQ(win.get_section_count(), c.sections);
		bool first = true;
		int sections_seen = 0;
		for(const auto &row : win.get_rows()) {
			if(row.kind == savegame_frame_t::dir_entry_t::ROW_SECTION) {
				sections_seen++;
				// Remembers whether the rows that follow belong to the first section.
				first = sections_seen == 1;
				EXPECT_EQ(row.info_label->is_visible(), c.headings_shown);
				// Searching backwards from position 0 can only match at the very start, so this
				// tests for a prefix.
				EXPECT_EQ(std::string(row.info_label->get_text_pointer()).rfind("Files from: /user/", 0), 0u)
					<< row.info_label->get_text_pointer();
				continue;
			}
			// Deleting is offered in the first section listed. With files in both folders only
			// "a.sve" gets the button, but "c.sve" has it too when its folder is the only one with
			// files.
			EXPECT_EQ(row.del_button->is_visible(), first) << row.path;
			EXPECT_TRUE(row.file_button->is_visible());
		}
	}
}


// The rows of the current pakset stand first, each group sorted (here by
// name, the base's order), equal names in listing order.
TEST_F(SavegameFrameTest, RowsOfTheCurrentPaksetStandFirst)
{
	test_chooser_t win("save/", false);
	const std::map<std::string, std::string> infos = {
		{ "b.sve", "pak.demo - 2026-01-02 10:00" },
		{ "d.sve", "pak.other - 2026-01-02 10:00" },
		{ "a.sve", "pak.other - 2026-01-01 10:00" },
		{ "c.sve", "pak.demo - 2026-01-01 10:00" },
		{ "e.sve", "" },
	};
	for(const auto &i : infos) {
		touch("save/" + i.first);
	}
	// The texts go in before open(), because the rows are grouped by them as the list is filled.
	win.infos = infos;
	win.open();
	// "b" and "c" carry the current pakset and lead. "e" has an empty text and falls into the
	// second group with "a" and "d". The dates play no part in this order.
	EXPECT_EQ(win.names(), (std::vector<std::string>{ "b", "c", "a", "d", "e" }));
	for(const auto *row : win.files()) {
		EXPECT_FALSE(row->del_button->is_visible()) << "the chooser offers no deleting";
	}

	// Without a pakset every row is in the one group.
	env_t::objfilename = "";
	test_chooser_t plain("save/", false);
	plain.infos = infos;
	plain.open();
	EXPECT_EQ(plain.names(), (std::vector<std::string>{ "a", "b", "c", "d", "e" }));
}


TEST_F(SavegameFrameTest, DeletingARowClosesTheGap)
{
	for(const char *f : { "save/a.sve", "save/b.sve", "save/c.sve" }) {
		touch(f);
	}
	test_chooser_t win("save/", true);
	win.open();
	ASSERT_EQ(win.names(), (std::vector<std::string>{ "a", "b", "c" }));
	const auto rows = win.files();
	// The positions are copied before the click, since deleting moves the button of "c".
	const scr_coord b_pos = rows[1]->file_button->get_pos();
	const scr_coord c_pos = rows[2]->file_button->get_pos();
	// Without this check, two rows at the same place would let the later comparison pass although
	// nothing moved.
	ASSERT_GT(c_pos.y, b_pos.y);

	win.click_row_button(*rows[1]->del_button);
	EXPECT_EQ(win.deleted, (std::vector<std::string>{ "save/b.sve" }));
	EXPECT_FALSE(rows[1]->file_button->is_visible());
	EXPECT_FALSE(rows[1]->del_button->is_visible());
	EXPECT_FALSE(rows[1]->info_label->is_visible());
	EXPECT_EQ(rows[2]->file_button->get_pos(), b_pos) << "c moves up where b stood";

	// A click on a row while another row's action runs does nothing.
	win.press_during_action = rows[0]->del_button;
	win.click_row_button(*rows[2]->file_button);
	EXPECT_EQ(win.items, (std::vector<std::string>{ "save/c.sve" }));
	EXPECT_EQ(win.deleted.size(), 1u);
	// Cleared, or the next click would press a second button again.
	win.press_during_action = nullptr;
	win.click_row_button(*rows[0]->file_button);
	EXPECT_EQ(win.items.size(), 2u) << "the chooser is not left busy";
}


TEST_F(SavegameFrameTest, TheTypedNameGoesToOkWithFolderAndEnding)
{
	const struct
	{
		const char *typed, *chosen;
	} cases[] = {
		{ "mygame", "save/mygame.sve" },
		{ "net:host", "net:host" },
		{ "net:192.168.0.1:13353", "net:192.168.0.1:13353" },
		{ "", "save/.sve" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.typed);
		test_chooser_t win("save/", false);
		// Writes straight into the chooser's name buffer, so neither focus nor key handling plays
		// a part here.
		strcpy(const_cast<char *>(win.get_name_text()), c.typed);
		win.action_triggered(&win.get_ok_button(), value_t(0));
		// A name starting with "net:" passes unchanged. Any other gets the folder in front and the
		// ending behind, and an empty one becomes "save/.sve".
		EXPECT_EQ(win.oks, (std::vector<std::string>{ c.chosen }));
	}
}


// Return acts as "Ok" wherever the focus is; typing goes to the input.
TEST_F(SavegameFrameTest, ReturnAnywhereActsAsOk)
{
	touch("save/a.sve");
	test_chooser_t win("save/", false);
	win.open();
	for(const char c : std::string("net:x")) {
		// No click comes first: the input has to take the keys as soon as the window is open.
		const event_t key = test_events::key((uint32)c);
		win.infowin_event(&key);
	}
	EXPECT_STREQ(win.get_name_text(), "net:x");
	const event_t enter = test_events::key(KEL_KEY_ENTER);
	EXPECT_TRUE(win.infowin_event(&enter));
	EXPECT_EQ(win.oks, (std::vector<std::string>{ "net:x" }));

	// with the focus on a row's button
	const event_t tab = test_events::key(KEL_KEY_TAB);
	win.infowin_event(&tab);
	// Makes sure Tab really moved the focus, or the next Return would only repeat the case above.
	EXPECT_NE(win.get_focus(), &win.get_name_input());
	EXPECT_TRUE(win.infowin_event(&enter));
	EXPECT_EQ(win.oks.size(), 2u);
	// Return went to "Ok" and did not press the row's button that has the focus.
	EXPECT_TRUE(win.items.empty());
}


TEST_F(SavegameFrameTest, AProposedNameShowsBare)
{
	// 43 three-byte characters
	std::string euros;
	// Gives 129 bytes, 131 with "d/" in front. Of the 127 allowed, 125 remain for the characters,
	// which is 41 whole ones or 123 bytes, so the shown name ends at 125 bytes.
	for(int i = 0; i < 43; i++) {
		euros += "\xE2\x82\xAC";
	}
	const struct
	{
		std::string proposed, shown;
	} cases[] = {
		{ "save/abc.sve", "abc" },
		{ "elsewhere/abc.sve", "elsewhere/abc" },
		{ "abc", "kept" },
		{ std::string(136, 'x'), "kept" },
		// 131 bytes without the ending: cut to at most 127 bytes, at a
		// character boundary
		{ "d/" + euros + ".sve", "d/" + euros.substr(0, 123) },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.proposed);
		test_chooser_t win("save/", false);
		// A known text goes in first, so a proposal that is not taken shows as "kept". Both such
		// rows lack the ending ".sve".
		strcpy(const_cast<char *>(win.get_name_text()), "kept");
		win.set_filename(c.proposed.c_str());
		EXPECT_EQ(std::string(win.get_name_text()), c.shown);
		EXPECT_LE(strlen(win.get_name_text()), 127u);
	}
}

} // namespace

#endif
