// The open windows in savegames and the rebuilding of all windows through
// "dlgpos.xml".

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "gui/gui_frame.h"
#include "gui/kelwin.h"
#include "gui/messagebox.h"
#include "gui/window_services_gui.h"
#include "kelmenu.h"
#include "kelworld.h"
#include "support/window_records.h"
#include "support/display_fixture.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/test_world.h"

namespace {

const uint32 PROBE_ID = 0x7701;
const uint32 CLOSER_ID = 0x7780;
const uint32 UNKNOWN_ID = 0x7799;

// A restorable window that keeps a name and a number in its record.
class saved_probe_t : public gui_frame_t
{
public:
	uint32 id;
	sint32 number = 0;
	explicit saved_probe_t(uint32 id_, sint32 n = 0) : gui_frame_t("probe"), id(id_), number(n)
	{
		set_windowsize(scr_size(90, 60));
	}
	uint32 get_rdwr_id() override { return id; }
	bool has_sticky() const override { return true; }
	void rdwr(loadsave_t *file) override
	{
		file->rdwr_long(number);
		if(file->is_loading() && id == CLOSER_ID) {
			// its object is gone: it goes away while it reads
			destroy_win(this);
		}
	}
};

// A window that is not written.
class plain_window_t : public gui_frame_t
{
public:
	plain_window_t() : gui_frame_t("plain") { set_windowsize(scr_size(50, 40)); }
};

struct shown_window_t
{
	uint32 id;
	sint32 number;
	scr_coord pos;
	bool sticky, rolled_up;
	bool operator==(const shown_window_t &) const = default;
};

std::ostream &operator<<(std::ostream &o, const shown_window_t &w)
{
	return o << "{0x" << std::hex << w.id << std::dec << " n=" << w.number << " at " << w.pos.x << "," << w.pos.y
	         << (w.sticky ? " sticky" : "") << (w.rolled_up ? " rolled" : "") << "}";
}

// The stack from the bottom, restorable windows only.
std::vector<shown_window_t> shown_windows()
{
	std::vector<shown_window_t> out;
	for(int i = 0; const kelwin_t *w = win_get_record(i); i++) {
		if(auto *p = dynamic_cast<saved_probe_t *>(w->gui)) {
			out.push_back({p->id, p->number, w->pos, w->sticky, w->rolled_up});
		}
	}
	return out;
}

kelwin_t *record_of(gui_frame_t *gui)
{
	for(int i = 0; const kelwin_t *w = win_get_record(i); i++) {
		if(w->gui == gui) {
			return const_cast<kelwin_t *>(w);
		}
	}
	return nullptr;
}

class SavedWindows : public display_test_t
{
protected:
	temp_dir_t dir;
	bool saved_second_closes = false;

	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(640, 480));
		saved_second_closes = env_t::second_open_closes_win;
		env_t::second_open_closes_win = false;
		destroy_all_win(true);
		win_set_restorer(PROBE_ID, PROBE_ID + 15, [](uint32 id) -> gui_frame_t * { return new saved_probe_t(id); });
		win_set_restorer(CLOSER_ID, CLOSER_ID, [](uint32 id) -> gui_frame_t * { return new saved_probe_t(id); });
	}

	void TearDown() override
	{
		destroy_all_win(true);
		win_set_restorer(PROBE_ID, PROBE_ID + 15, nullptr);
		win_set_restorer(CLOSER_ID, CLOSER_ID, nullptr);
		env_t::second_open_closes_win = saved_second_closes;
		display_test_t::TearDown();
	}

	saved_probe_t *open_probe(uint32 id, sint32 n, int x, int y, bool sticky = false, bool rolled = false)
	{
		auto *p = new saved_probe_t(id, n);
		EXPECT_GT(create_win(x, y, p, wt_info, (ptrdiff_t)(id + (uint32)n * 0x10000)), 0);
		kelwin_t *r = record_of(p);
		r->sticky = sticky;
		r->rolled_up = rolled;
		return p;
	}

	// Writes the open windows to a file, closes them all, and reads them back.
	bool save_and_restore(int mode, const char *version = "0.120.7")
	{
		const std::string path = dir.file("windows.sve");
		write_window_records(path, mode, version);
		destroy_all_win(true);
		const bool ok = read_window_records(path);
		return ok;
	}
};


TEST_F(SavedWindows, WindowsComeBackInPlaceAndOrderInEveryMode)
{
	const struct { const char *name; int mode; } modes[] = {
		{"binary", loadsave_t::binary}, {"xml", loadsave_t::xml}, {"xml gzip", loadsave_t::xml_zipped},
		{"bzip2", loadsave_t::bzip2},
	};
	for(const auto &m : modes) {
		SCOPED_TRACE(m.name);
		destroy_all_win(true);
		open_probe(PROBE_ID + 1, 1, 40, 50, true, true);
		// a window without an id between them is left out; the others keep
		// their order around it
		create_win(100, 100, new plain_window_t(), wt_info, wmagic_none);
		open_probe(PROBE_ID + 2, 2, 200, 120, false, false);
		open_probe(PROBE_ID + 3, 3, 300, 220, true, false);
		const std::vector<shown_window_t> before = shown_windows();

		ASSERT_TRUE(save_and_restore(m.mode));
		EXPECT_EQ(shown_windows(), before);
		EXPECT_EQ(win_get_open_count(), 3);
	}
}


TEST_F(SavedWindows, OldFilesAndEmptyStacksHoldNoWindowRecords)
{
	// no restorable window: the section is the end mark alone
	create_win(10, 40, new plain_window_t(), wt_info, wmagic_none);
	const std::string path = dir.file("empty.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "test/", "0.120.7"));
		rdwr_all_win(&out);
		ASSERT_EQ(out.close(), nullptr);
	}
	{
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(path.c_str()));
		uint32 mark = 0;
		in.rdwr_long(mark);
		EXPECT_EQ(mark, 0xFFFFFFFFu);
		uint8 more = 0;
		EXPECT_EQ(in.read(&more, 1), 0u);
	}

	// before version 102004 nothing is written or read
	open_probe(PROBE_ID, 4, 60, 60);
	const std::string old_path = dir.file("old.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(old_path.c_str(), loadsave_t::binary, "test/", "0.102.3"));
		rdwr_all_win(&out);
		uint32 tail = 0x12345678;
		out.rdwr_long(tail);
		ASSERT_EQ(out.close(), nullptr);
	}
	loadsave_t in;
	ASSERT_TRUE(in.rd_open(old_path.c_str()));
	const int open_before = win_get_open_count();
	EXPECT_TRUE(rdwr_all_win(&in));
	EXPECT_EQ(win_get_open_count(), open_before);
	uint32 tail = 0;
	in.rdwr_long(tail);
	EXPECT_EQ(tail, 0x12345678u);
}


TEST_F(SavedWindows, AnUnknownIdStopsTheSectionAndKeepsWhatCameBefore)
{
	open_probe(PROBE_ID + 1, 1, 40, 50);
	open_probe(UNKNOWN_ID, 2, 80, 90);
	open_probe(PROBE_ID + 3, 3, 120, 130);
	log_capture_t log;
	EXPECT_FALSE(save_and_restore(loadsave_t::binary));
	EXPECT_TRUE(log.contains("No idea how to restore magic 0x7799"));
	ASSERT_EQ(shown_windows().size(), 1u);
	EXPECT_EQ(shown_windows()[0].number, 1);
}


TEST_F(SavedWindows, AToolbarPastThePaksetsToolbarsStopsTheSection)
{
	ASSERT_LT(tool_t::toolbar_tool.get_count(), 5u);
	const std::string path = dir.file("toolbar.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "test/", "0.120.7"));
		uint32 id = PROBE_ID + 1;
		sint16 x = 40, y = 50;
		uint8 wt = wt_info;
		bool flag = false;
		sint32 number = 8;
		out.rdwr_long(id);
		out.rdwr_short(x);
		out.rdwr_short(y);
		out.rdwr_byte(wt);
		out.rdwr_bool(flag);
		out.rdwr_bool(flag);
		out.rdwr_long(number);
		uint32 toolbar = (uint32)wmagic_toolbar + 5;
		out.rdwr_long(toolbar);
		ASSERT_EQ(out.close(), nullptr);
	}
	log_capture_t log;
	loadsave_t in;
	ASSERT_TRUE(in.rd_open(path.c_str()));
	EXPECT_FALSE(rdwr_all_win(&in));
	EXPECT_TRUE(log.contains("No idea how to restore magic 0x400C6"));
	const std::vector<shown_window_t> expect = {{PROBE_ID + 1, 8, scr_coord(40, 50), false, false}};
	EXPECT_EQ(shown_windows(), expect);
}


TEST_F(SavedWindows, AWindowThatGoesAwayOrIsRefusedLendsNoFlagsAndTheRestStillReads)
{
	// the first probe is refused (its magic is open when it comes back), the
	// second closes itself while reading; the last must still come back
	// with its own flags and nobody else's
	open_probe(PROBE_ID, 0, 10, 40, true, true);
	open_probe(CLOSER_ID, 0, 20, 60, true, true);
	open_probe(PROBE_ID, 7, 30, 80, false, true);
	const std::string path = dir.file("refused.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::xml, "test/", "0.120.7"));
		rdwr_all_win(&out);
		ASSERT_EQ(out.close(), nullptr);
	}
	destroy_all_win(true);
	// holds the magic of the first record
	saved_probe_t *holder = new saved_probe_t(PROBE_ID, 99);
	ASSERT_GT(create_win(300, 300, holder, wt_info, (ptrdiff_t)PROBE_ID), 0);

	for(bool second_closes : {false, true}) {
		SCOPED_TRACE(second_closes);
		env_t::second_open_closes_win = second_closes;
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(path.c_str()));
		EXPECT_TRUE(rdwr_all_win(&in));
		EXPECT_EQ(in.close(), nullptr);
		const std::vector<shown_window_t> now = shown_windows();
		ASSERT_FALSE(now.empty());
		// the last record is opened under the same magic as the first: it
		// is refused or replaces the holder, and nothing else is on top
		for(const shown_window_t &w : now) {
			EXPECT_NE(w.id, CLOSER_ID);
		}
		if(second_closes) {
			// the first record closed the holder; the last opens in its own place
			const std::vector<shown_window_t> expect = {{PROBE_ID, 7, scr_coord(30, 80), false, true}};
			EXPECT_EQ(now, expect);
		}
		else {
			const std::vector<shown_window_t> expect = {{PROBE_ID, 99, scr_coord(300, 300), false, false}};
			EXPECT_EQ(now, expect);
		}
		destroy_all_win(true);
		holder = new saved_probe_t(PROBE_ID, 99);
		ASSERT_GT(create_win(300, 300, holder, wt_info, (ptrdiff_t)PROBE_ID), 0);
	}
}


TEST_F(SavedWindows, RebuildingKeepsPlaceOrderAndStickyWindowsAndReplacesTheFileWhole)
{
	const char *saved_user_dir = env_t::user_dir;
	char old_cwd[4096];
	ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
	const std::string user = dir.path() + "/";
	env_t::user_dir = user.c_str();

	// the old file is a link to a file of someone else's: a rebuild that
	// wrote through it would change that file
	ASSERT_TRUE(dir.write("other.txt", "not yours"));
	ASSERT_EQ(symlink(dir.file("other.txt").c_str(), dir.file("dlgpos.xml").c_str()), 0);

	open_probe(PROBE_ID + 1, 1, 40, 50, true, false);
	open_probe(PROBE_ID + 2, 2, 200, 120, false, true);
	open_probe(PROBE_ID + 3, 3, 100, 300, true, true);
	const std::vector<shown_window_t> before = shown_windows();
	const saved_probe_t *old_top = dynamic_cast<saved_probe_t *>(win_get_top());

	win_rebuild_all();

	EXPECT_EQ(shown_windows(), before);
	// sticky windows were closed and opened again too
	EXPECT_NE(win_get_top(), old_top);
	EXPECT_EQ(temp_dir_t::read(dir.file("other.txt")), "not yours");
	struct stat st;
	ASSERT_EQ(lstat(dir.file("dlgpos.xml").c_str(), &st), 0);
	EXPECT_TRUE(S_ISREG(st.st_mode));
	loadsave_t check;
	ASSERT_TRUE(check.rd_open(dir.file("dlgpos.xml").c_str()));
	EXPECT_TRUE(check.is_xml());
	EXPECT_TRUE(check.is_zipped());
	EXPECT_STREQ(check.get_pak_name(), "tem");
	check.close();
	// no temporary file is left beside it
	int files = 0;
	for(const auto &e : std::filesystem::directory_iterator(dir.path())) {
		(void)e;
		files++;
	}
	EXPECT_EQ(files, 2);

	env_t::user_dir = saved_user_dir;
	ASSERT_EQ(chdir(old_cwd), 0);
}


// A whole game with its windows.
class SavedWindowsInGame : public SavedWindows
{
protected:
	std::unique_ptr<test_world_t> w;
	bool saved_restore_ui = false;
	plainstring saved_pak;
	// Only the windows' savegame section: no other window opens.
	fake_window_services_t windows;

	void SetUp() override
	{
		SavedWindows::SetUp();
		saved_restore_ui = env_t::restore_UI;
		saved_pak = env_t::objfilename;
		env_t::objfilename = "pak.test/";
		env_t::restore_UI = true;
		windows.on_rdwr_windows = [](loadsave_t *file) { window_services_gui_t().rdwr_windows(file); };
		w = std::make_unique<test_world_t>(8, 8);
	}
	void TearDown() override
	{
		w.reset();
		env_t::restore_UI = saved_restore_ui;
		env_t::objfilename = saved_pak;
		SavedWindows::TearDown();
	}
};


TEST_F(SavedWindowsInGame, AStickyRolledUpWindowComesBackWithTheGame)
{
	open_probe(PROBE_ID, 5, 70, 80, true, true);
	const std::string path = dir.file("game.sve");
	ASSERT_TRUE(w->world().save(path.c_str(), loadsave_t::zipped, env_t::savegame_version_str, true));
	destroy_all_win(true);
	ASSERT_TRUE(w->world().load(path.c_str()));
	const std::vector<shown_window_t> expect = {{PROBE_ID, 5, scr_coord(70, 80), true, true}};
	EXPECT_EQ(shown_windows(), expect);
}


TEST_F(SavedWindowsInGame, ADamagedWindowSectionCostsTheWindowsNotTheWorld)
{
	open_probe(PROBE_ID + 5, 5, 70, 80, true, true);
	open_probe(PROBE_ID + 6, 6, 170, 180);
	const std::string path = dir.file("game.sve");
	ASSERT_TRUE(w->world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	const std::string good = temp_dir_t::read(path);
	destroy_all_win(true);

	// cut inside the second window's data: the first one was already open
	const std::string cut = good.substr(0, good.size() - 6);
	ASSERT_TRUE(dir.write("cut.sve", cut));
	log_capture_t log;
	EXPECT_TRUE(w->world().load(dir.file("cut.sve").c_str()));
	EXPECT_TRUE(shown_windows().empty());
	EXPECT_TRUE(log.contains("the open windows could not be restored"));
	ASSERT_EQ(win_get_open_count(), 1);
	auto *note = dynamic_cast<news_window *>(win_get_top());
	ASSERT_NE(note, nullptr);
	EXPECT_NE(std::string(note->get_text()).find("could not be restored"), std::string::npos);
}

} // namespace
