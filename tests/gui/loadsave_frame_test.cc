// The savegame chooser on a temporary user folder: the rows' pakset and
// date, their order, the name it proposes, and the cache of the savegames'
// headers in "save/_cached.xml" (read once, checked against size and time,
// rewritten through a temporary file, dropped whole when damaged).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/loadsave_frame.h"

#include "dataobj/loadsave.h"
#include "kelmem.h"

namespace {

// A cache text as the stream writes it, from records of path, pakset,
// time and size.
struct record_t
{
	std::string path, pak;
	sint64 modified;
	sint64 size;
};

std::string cache_text(const std::vector<record_t> &records, bool closed = true)
{
	std::string t = "<?xml version=\"1.0\"?>\n<Kelvadore version=\"0.120.7.18\" pak=\"cache\">\n"
	                "<![CDATA[Automatically generated file.]]>\n";
	for(const record_t &r : records) {
		t += "<save_game_info>\n <![CDATA[" + r.path + "]]>\n <![CDATA[" + r.pak + "]]>\n <i64>" +
		     std::to_string(r.modified) + "</i64>\n <i32>" + std::to_string(r.size) + "</i32>\n</save_game_info>\n";
	}
	if(closed) {
		t += "<save_game_info>\n <![CDATA[]]>\n</save_game_info>\n</Kelvadore>\n";
	}
	return t;
}


TEST(SavegameCacheParse, ACompleteCacheGivesItsRecords)
{
	loadsave_frame_t::cache_t table;
	const std::string text =
		cache_text({ { "save/a.sve", "pak.demo", 1700000000, 1234 }, { "save/b.sve", "", -5, 0 },
		             { "save/a.sve", "pak.second", 1, 1 } });
	ASSERT_TRUE(loadsave_frame_t::parse_cache(text.data(), text.size(), table));
	ASSERT_EQ(table.get_count(), 2u);
	const sve_info_t *a = table.get("save/a.sve");
	ASSERT_NE(a, nullptr);
	EXPECT_STREQ(a->pak_name.c_str(), "pak.demo") << "the first record of a path counts";
	EXPECT_EQ(a->modified, 1700000000);
	EXPECT_EQ(a->size, 1234);
	EXPECT_FALSE(a->listed);
	// a text the stream split in two sections
	const std::string split = cache_text({ { "save/x]]]]><![CDATA[>y.sve", "p", 2, 3 } });
	ASSERT_TRUE(loadsave_frame_t::parse_cache(split.data(), split.size(), table));
	EXPECT_NE(table.get("save/x]]>y.sve"), nullptr);
	for(auto &n : table) {
		delete n.value;
	}
}


// Whatever is wrong with the file, the cache stays as it was: a damaged
// cache is worth nothing, and the headers are read again.
TEST(SavegameCacheParse, AnyDamageGivesNothing)
{
	const std::string good = cache_text({ { "save/a.sve", "pak.demo", 1700000000, 1234 } });
	std::string huge_path = cache_text({ { "save/" + std::string(5000, 'x') + ".sve", "p", 1, 1 } });
	std::string wrong_element = good;
	wrong_element.replace(wrong_element.find("<i64>"), 5, "<i16>");
	wrong_element.replace(wrong_element.find("</i64>"), 6, "</i16>");
	// the good file with another text as the time
	auto with_time = [&](const std::string &number) {
		std::string t = good;
		const size_t at = t.find("<i64>") + 5;
		t.replace(at, t.find("</i64>") - at, number);
		return t;
	};
	std::string wrong_record = good;
	wrong_record.replace(wrong_record.find("save_game_info"), 14, "save_game_data");
	const struct
	{
		const char *what;
		std::string text;
	} cases[] = {
		{ "empty", "" },
		{ "truncated in a record", good.substr(0, good.find("<i32>") + 7) },
		{ "without its closing record", cache_text({ { "save/a.sve", "p", 1, 1 } }, false) },
		{ "truncated in a text", good.substr(0, good.find("save/a") + 3) },
		{ "a wrong number element", wrong_element },
		{ "a wrong record element", wrong_record },
		{ "a huge path", huge_path },
		{ "a huge pakset text", cache_text({ { "save/a.sve", std::string(70000, 'p'), 1, 1 } }) },
		{ "a negative size", cache_text({ { "save/a.sve", "p", 1, -1 } }) },
		// the stream never writes one; read, it would cut the path short
		{ "a NUL byte in a path", cache_text({ { std::string("\0save/a.sve", 11), "p", 1, 1 } }) },
		{ "a size beyond 32 bits", cache_text({ { "save/a.sve", "p", 1, 5000000000LL } }) },
		{ "a number too long", with_time("99999999999999999999") },
		{ "letters in a number", with_time("12x") },
		{ "no digits", with_time("-") },
		{ "no text where the path stands", "<?xml?><K>\n<![CDATA[c]]>\n<save_game_info><i32>1</i32>" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		loadsave_frame_t::cache_t table;
		table.put("save/kept.sve", new sve_info_t("pak.demo", 10, 20));
		EXPECT_FALSE(loadsave_frame_t::parse_cache(c.text.data(), c.text.size(), table));
		EXPECT_EQ(table.get_count(), 1u);
		for(auto &n : table) {
			delete n.value;
		}
	}
}

} // namespace


#ifdef KEL_HAVE_GAME_FONT
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "dataobj/environment.h"
#include "gui/chooser_fixture.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "kelevent.h"
#include "kelversion.h"
#include "kelworld.h"
#include "support/frame_check.h"
#include "utils/palette.h"
#include "support/log_capture.h"
#include "support/tempdir.h"

namespace {

// The choosers' setting with an empty cache, delete buttons shown.
class LoadsaveFrameTest : public chooser_test_t
{
protected:
	bool saved_delete = false;
	const char *saved_version = nullptr;

	void SetUp() override
	{
		chooser_test_t::SetUp();
		saved_delete = env_t::show_delete_buttons;
		env_t::show_delete_buttons = true;
		saved_version = env_t::savegame_version_str;
		loadsave_frame_t::forget_cache();
	}

	void TearDown() override
	{
		loadsave_frame_t::forget_cache();
		env_t::savegame_version_str = saved_version;
		env_t::show_delete_buttons = saved_delete;
		chooser_test_t::TearDown();
	}

	// A savegame's header of a pakset, with the file's time set.
	static void savegame(const std::string &path, const char *pak, time_t modified)
	{
		std::filesystem::create_directories(std::filesystem::path(path).parent_path());
		loadsave_t file;
		ASSERT_TRUE(file.wr_open(path.c_str(), loadsave_t::zipped, pak, KEL_SAVEGAME_VER_STR));
		sint32 filler = 7;
		file.rdwr_long(filler);
		ASSERT_EQ(file.close(), nullptr);
		set_time(path, modified);
	}

	static void set_time(const std::string &path, time_t modified)
	{
		struct utimbuf t = { modified, modified };
		ASSERT_EQ(utime(path.c_str(), &t), 0);
	}

	// A chooser opened as the window manager opens it; the caller deletes it
	// (which writes the cache).
	static loadsave_frame_t *open_chooser(bool loading)
	{
		loadsave_frame_t *win = new loadsave_frame_t(loading);
		event_t ev;
		ev.ev_class = EV_WINDOW;
		ev.ev_code = WIN_OPEN;
		win->infowin_event(&ev);
		return win;
	}

	struct row_t
	{
		std::string name, info;
		bool operator==(const row_t &o) const { return name == o.name && info == o.info; }
	};
	static std::vector<row_t> rows(const loadsave_frame_t &win)
	{
		std::vector<row_t> v;
		for(const auto &r : win.get_rows()) {
			if(r.kind == savegame_frame_t::dir_entry_t::ROW_FILE) {
				v.push_back({ r.file_button->get_text(), r.info_label->get_text_pointer() });
			}
		}
		return v;
	}

	// The paths of the cache file as it stands on disk.
	static std::vector<std::string> cached_paths()
	{
		const std::string text = temp_dir_t::read(loadsave_frame_t::CACHE_FILE);
		loadsave_frame_t::cache_t table;
		EXPECT_TRUE(loadsave_frame_t::parse_cache(text.data(), text.size(), table)) << text;
		std::vector<std::string> v;
		for(auto &n : table) {
			v.push_back(n.key.c_str());
			delete n.value;
		}
		std::sort(v.begin(), v.end());
		return v;
	}

	static std::string local_time(time_t t)
	{
		char s[32];
		struct tm tm;
		strftime(s, sizeof(s), "%Y-%m-%d %H:%M", localtime_r(&t, &tm));
		return s;
	}
};


// The current pakset first, newest first within a pakset; a file that is
// no savegame still has its row, without a pakset.
TEST_F(LoadsaveFrameTest, RowsShowPaksetAndDateNewestFirst)
{
	const time_t day = 1780000000;
	savegame("save/old.sve", "pak.demo/", day);
	savegame("save/new.sve", "pak.demo/", day + 86400);
	savegame("save/alien.sve", "pak.other/", day + 2 * 86400);
	ASSERT_TRUE(home.write("save/junk.sve", "no savegame"));
	set_time("save/junk.sve", day);
	ASSERT_TRUE(home.write("save/notes.txt", "not listed"));
	loadsave_frame_t *win = open_chooser(true);
	EXPECT_STREQ(win->get_name(), "Laden");
	EXPECT_EQ(rows(*win), (std::vector<row_t>{ { "new", "pak.demo - " + local_time(day + 86400) },
	                                           { "old", "pak.demo - " + local_time(day) },
	                                           { "alien", "pak.other - " + local_time(day + 2 * 86400) },
	                                           { "junk", " - " + local_time(day) } }));
	EXPECT_EQ(win->get_section_count(), 1u);
	delete win;
}


TEST_F(LoadsaveFrameTest, TheCacheSavesReadingHeadersUntilAFileChanges)
{
	savegame("save/a.sve", "pak.demo/", 1780000000);
	savegame("save/b.sve", "pak.demo/", 1780000100);
	delete open_chooser(true);
	EXPECT_EQ(loadsave_frame_t::get_header_reads(), 2u);
	EXPECT_EQ(cached_paths(), (std::vector<std::string>{ "save/a.sve", "save/b.sve" }));

	// Opened again in this run, and in the next run from the file.
	delete open_chooser(false);
	EXPECT_EQ(loadsave_frame_t::get_header_reads(), 2u);
	loadsave_frame_t::forget_cache();
	loadsave_frame_t *win = open_chooser(true);
	EXPECT_EQ(loadsave_frame_t::get_header_reads(), 0u) << "the next run reads the cache file";
	EXPECT_EQ(rows(*win).size(), 2u);
	EXPECT_EQ(rows(*win)[0].info, "pak.demo - " + local_time(1780000100));
	delete win;

	// A changed time, and a changed size, read the header again.
	set_time("save/a.sve", 1780000200);
	delete open_chooser(true);
	EXPECT_EQ(loadsave_frame_t::get_header_reads(), 1u);
	{
		FILE *fp = fopen("save/b.sve", "ab");
		ASSERT_NE(fp, nullptr);
		fputc(0, fp);
		fclose(fp);
		set_time("save/b.sve", 1780000100);
	}
	delete open_chooser(true);
	EXPECT_EQ(loadsave_frame_t::get_header_reads(), 2u);

	// A file deleted outside the program is not in the next cache.
	loadsave_frame_t::forget_cache();
	ASSERT_EQ(remove("save/b.sve"), 0);
	delete open_chooser(true);
	EXPECT_EQ(cached_paths(), (std::vector<std::string>{ "save/a.sve" }));
}


// The cache is written beside the file and renamed over it: the old file
// stays whole until the new one is complete, and nothing is left behind.
TEST_F(LoadsaveFrameTest, TheCacheIsReplacedByRename)
{
	savegame("save/a.sve", "pak.demo/", 1780000000);
	delete open_chooser(true);
	struct stat before;
	ASSERT_EQ(stat(loadsave_frame_t::CACHE_FILE, &before), 0);
	savegame("save/b.sve", "pak.demo/", 1780000000);
	delete open_chooser(true);
	struct stat after;
	ASSERT_EQ(stat(loadsave_frame_t::CACHE_FILE, &after), 0);
	EXPECT_NE(before.st_ino, after.st_ino) << "a new file took the name";
	std::vector<std::string> names;
	for(const auto &e : std::filesystem::directory_iterator("save")) {
		names.push_back(e.path().filename().string());
	}
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{ "_cached.xml", "a.sve", "b.sve" }));
	loadsave_t file;
	ASSERT_TRUE(file.rd_open(loadsave_frame_t::CACHE_FILE));
	EXPECT_TRUE(file.is_xml());
	EXPECT_STREQ(file.get_pak_name(), "cache");
	file.close();
}


// A damaged cache file is set aside; the chooser opens and reads the
// headers.
TEST_F(LoadsaveFrameTest, ADamagedCacheFileGivesAnEmptyCache)
{
	savegame("save/a.sve", "pak.demo/", 1780000000);
	const struct
	{
		const char *what;
		std::string text;
	} cases[] = {
		{ "garbage", "garbage" },
		{ "truncated", cache_text({ { "save/a.sve", "pak.wrong", 1780000000, 1 } }).substr(0, 150) },
		{ "a negative size", cache_text({ { "save/a.sve", "pak.wrong", 1780000000, -3 } }) },
		{ "the stream's binary form", "Kelvadore 0.120.7.18-cache\n\x05\x00" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		loadsave_frame_t::forget_cache();
		std::filesystem::remove(loadsave_frame_t::CACHE_FILE);
		ASSERT_TRUE(home.write(loadsave_frame_t::CACHE_FILE, c.text));
		log_capture_t log;
		loadsave_frame_t *win = open_chooser(true);
		EXPECT_EQ(loadsave_frame_t::get_header_reads(), 1u);
		ASSERT_EQ(rows(*win).size(), 1u);
		EXPECT_EQ(rows(*win)[0].info.rfind("pak.demo - ", 0), 0u);
		EXPECT_TRUE(std::filesystem::exists(loadsave_frame_t::CACHE_READ_FILE)) << "set aside";
		delete win;
		EXPECT_EQ(cached_paths(), (std::vector<std::string>{ "save/a.sve" })) << "a sound cache is written";
	}
}


// The save chooser proposes the bare name of the game loaded from "save/".
TEST_F(LoadsaveFrameTest, TheSaveChooserProposesTheGamesName)
{
	const sint16 saved_x = env_t::default_settings.get_size_x(), saved_y = env_t::default_settings.get_size_y();
	env_t::default_settings.set_size(16, 16);
	karte_t *world = new karte_t();
	env_t::default_settings.set_size(saved_x, saved_y);
	env_t::previous_VUNK_data = true;
	world->get_settings().set_filename("save/Northport 1950.sve");
	loadsave_frame_t *save = open_chooser(false);
	EXPECT_STREQ(save->get_name(), "Speichern");
	EXPECT_STREQ(save->get_name_text(), "Northport 1950");
	EXPECT_FALSE(env_t::previous_VUNK_data);
	EXPECT_FALSE(save->get_standard_checkbox().pressed);
	delete save;
	loadsave_frame_t *load = open_chooser(true);
	EXPECT_STREQ(load->get_name_text(), "") << "the load chooser proposes nothing";
	delete load;
	delete world;
}


// The dates of the rows in UTC while it lives, so that pictures do not
// depend on the machine's zone.
struct utc_zone_t
{
	std::unique_ptr<scoped_env_t> tz = std::make_unique<scoped_env_t>("TZ", "UTC0");
	utc_zone_t() { tzset(); }
	~utc_zone_t()
	{
		tz.reset();
		tzset();
	}
};


// Both choosers drawn for a person to look at, pinned by checksums.
TEST_F(LoadsaveFrameTest, BothChoosersDrawnForAPersonToLookAt)
{
	const utc_zone_t utc;
	use_english("Load/Save\nLoad/Save\nLaden\nLoad game\nSpeichern\nSave game\nFilename\nFilename:\n"
	            "Files from:\nFiles from:\n");
	const time_t day = 1780000000;
	savegame("save/Northport 1950.sve", "pak.demo/", day);
	savegame("save/Ironville.sve", "pak.demo/", day + 3600);
	savegame("save/Elsewhere.sve", "pak.other/", day + 7200);
	struct
	{
		bool loading;
		const char *picture;
		uint32 checksum;
	} pictures[] = {
		{ true, "gui_load_chooser.bmp", 1257368722u },
		{ false, "gui_save_chooser.bmp", 252085015u },
	};
	for(const auto &p : pictures) {
		SCOPED_TRACE(p.picture);
		fb_clear(specialcolormap_all_day[166]);
		loadsave_frame_t *win = open_chooser(p.loading);
		const scr_coord pos(20, 20);
		const scr_size size(560, 300);
		win->set_windowsize(size);
		win->resize(scr_coord(0, 0));
		kelwin_gadget_flags_t flags;
		flags.close = true;
		flags.help = true;
		win_draw_window_title(pos, size, (system_color_t)win->get_titlecolor(), win->get_name(),
		                      env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
		win->draw(pos, size);
		EXPECT_EQ(dr_screenshot(picture_path(p.picture).c_str(), 0, 0, 640, 480), 1);
		// pinned after looking at the picture
		EXPECT_EQ(fb_checksum(), p.checksum);
		delete win;
	}
}

} // namespace

#endif
