#include "kelsys.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <unistd.h>

#include "support/tempdir.h"

namespace {

bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}


// Changes the working directory for the lifetime of the object.
class scoped_cwd_t
{
public:
	explicit scoped_cwd_t(const std::string &dir)
	{
		ok = getcwd(old, sizeof(old)) != nullptr && chdir(dir.c_str()) == 0;
	}
	~scoped_cwd_t()
	{
		if(ok && chdir(old) != 0) {
			ADD_FAILURE() << "cannot return to " << old;
		}
	}
	bool ok;
private:
	char old[4096];
};


TEST(Kelsys, FilesAndFolders)
{
	temp_dir_t tmp;
	ASSERT_FALSE(tmp.path().empty());
	const std::string sub = tmp.file("sub");

	EXPECT_EQ(dr_mkdir(sub.c_str()), 0);
	EXPECT_EQ(dr_mkdir(sub.c_str()), -1); // exists already
	struct stat st;
	ASSERT_EQ(dr_stat(sub.c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));

	const std::string a = sub + "/a.txt", b = sub + "/b.txt";
	ASSERT_TRUE(tmp.write("sub/a.txt", "new"));
	ASSERT_TRUE(tmp.write("sub/b.txt", "old content"));
	ASSERT_EQ(dr_stat(b.c_str(), &st), 0);
	EXPECT_EQ(st.st_size, 11);

	// renaming over an existing file replaces it
	EXPECT_EQ(dr_rename(a.c_str(), b.c_str()), 0);
	EXPECT_FALSE(exists(a));
	EXPECT_EQ(temp_dir_t::read(b), "new");

	// a rename that fails leaves the target as it was
	EXPECT_NE(dr_rename(a.c_str(), b.c_str()), 0);
	EXPECT_EQ(temp_dir_t::read(b), "new");

	EXPECT_EQ(dr_remove(b.c_str()), 0);
	EXPECT_NE(dr_remove(b.c_str()), 0);
	EXPECT_NE(dr_stat(b.c_str(), &st), 0);

	// no trash here: deleting reports failure as true
	EXPECT_FALSE(dr_cantrash());
	ASSERT_TRUE(tmp.write("sub/c.txt", "x"));
	EXPECT_FALSE(dr_movetotrash((sub + "/c.txt").c_str()));
	EXPECT_FALSE(exists(sub + "/c.txt"));
	EXPECT_TRUE(dr_movetotrash((sub + "/c.txt").c_str()));

	EXPECT_EQ(dr_fopen((sub + "/none").c_str(), "rb"), nullptr);
	EXPECT_EQ(dr_mkdir(nullptr), -1);
	EXPECT_NE(dr_rename(nullptr, b.c_str()), 0);
}


TEST(Kelsys, WorkingDirectory)
{
	temp_dir_t tmp;
	char buf[4096];
	{
		scoped_cwd_t cwd("/");
		ASSERT_TRUE(cwd.ok);
		EXPECT_EQ(dr_chdir(tmp.path().c_str()), 0);
		EXPECT_EQ(dr_getcwd(buf, sizeof(buf)), buf);
		EXPECT_EQ(std::string(buf), tmp.path());
		EXPECT_EQ(dr_getcwd(buf, 2), nullptr); // does not fit
		EXPECT_NE(dr_chdir(tmp.file("missing").c_str()), 0);
	}
}


TEST(Kelsys, GzopenReadsPlainAndCompressedFiles)
{
	temp_dir_t tmp;
	ASSERT_TRUE(tmp.write("plain.txt", "plain text\n"));
	char buf[64] = {};
	gzFile f = dr_gzopen(tmp.file("plain.txt").c_str(), "rb");
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(gzread(f, buf, sizeof(buf) - 1), 11);
	EXPECT_STREQ(buf, "plain text\n");
	gzclose(f);

	f = dr_gzopen(tmp.file("packed.gz").c_str(), "wb");
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(gzputs(f, "packed"), 6);
	gzclose(f);
	EXPECT_NE(temp_dir_t::read(tmp.file("packed.gz")), "packed");
	memset(buf, 0, sizeof(buf));
	f = dr_gzopen(tmp.file("packed.gz").c_str(), "rb");
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(gzread(f, buf, sizeof(buf) - 1), 6);
	EXPECT_STREQ(buf, "packed");
	gzclose(f);

	EXPECT_EQ(dr_gzopen(tmp.file("missing").c_str(), "rb"), nullptr);
}


TEST(Kelsys, UserDirectory)
{
	temp_dir_t tmp;
	struct {
		const char *home;     // below tmp, null: unset
		const char *xdg;      // below tmp, or absolute when starting with '!', null: unset
		const char *expected; // below tmp
	} cases[] = {
		{ "/home", nullptr, "/home/.local/share/kelvadore/" },
		{ "/home/", nullptr, "/home/.local/share/kelvadore/" },
		{ "/home", "/data", "/data/kelvadore/" },
		{ nullptr, "/data/", "/data/kelvadore/" },
		{ "/home", "!relative/data", "/home/.local/share/kelvadore/" }, // not absolute: ignored
		{ "/home", "!", "/home/.local/share/kelvadore/" },              // empty: ignored
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.expected);
		const std::string home = c.home ? tmp.path() + c.home : "";
		std::string xdg;
		if(c.xdg) {
			xdg = c.xdg[0] == '!' ? std::string(c.xdg + 1) : tmp.path() + c.xdg;
		}
		if(c.home) {
			dr_mkdir(home.c_str());
		}
		scoped_env_t set_home("HOME", c.home ? home.c_str() : nullptr);
		scoped_env_t set_xdg("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);
		const char *dir = dr_query_homedir();
		ASSERT_NE(dir, nullptr);
		EXPECT_EQ(std::string(dir), tmp.path() + c.expected);
		struct stat st;
		ASSERT_EQ(stat(dir, &st), 0);
		EXPECT_TRUE(S_ISDIR(st.st_mode));
		EXPECT_EQ(st.st_mode & 077, 0u); // private to the user
		// an existing folder is fine, and the buffer stays the same
		EXPECT_EQ(dr_query_homedir(), dir);
		EXPECT_EQ(std::string(dir), tmp.path() + c.expected);
	}
}


class KelsysLocale : public ::testing::Test
{
protected:
	// The locale variables of the environment are the test's own.
	scoped_env_t lc_all { "LC_ALL", nullptr };
	scoped_env_t lc_messages { "LC_MESSAGES", nullptr };
	scoped_env_t lang { "LANG", nullptr };

	static void expect_c_numbers()
	{
		EXPECT_STREQ(localeconv()->decimal_point, ".");
		char buf[32];
		snprintf(buf, sizeof(buf), "%.2f", 1234.5);
		EXPECT_STREQ(buf, "1234.50");
		EXPECT_EQ(strtod("2.5", nullptr), 2.5);
	}

	static bool locale_exists(const char *name)
	{
		const bool ok = setlocale(LC_ALL, name) != nullptr;
		setlocale(LC_ALL, "C");
		return ok;
	}
};


TEST_F(KelsysLocale, CodeOfTheCLocales)
{
	struct { const char *lc_all; const char *code; } cases[] = {
		{ "C", "c" }, { "C.UTF-8", "c" }, { "POSIX", "c" },
	};
	for(const auto &c : cases) {
		if(!locale_exists(c.lc_all)) {
			continue;
		}
		SCOPED_TRACE(c.lc_all);
		setenv("LC_ALL", c.lc_all, 1);
		const char *code = dr_get_locale_string();
		ASSERT_NE(code, nullptr);
		EXPECT_STREQ(code, c.code);
		expect_c_numbers();
	}
}


// Categories set apart give a composite name for all of them; the language
// is the one of the messages.
TEST_F(KelsysLocale, MessagesCategoryDecides)
{
	if(!locale_exists("C.UTF-8")) {
		GTEST_SKIP() << "no C.UTF-8 locale";
	}
	setenv("LANG", "POSIX", 1);
	setenv("LC_MESSAGES", "C.UTF-8", 1);
	const char *code = dr_get_locale_string();
	ASSERT_NE(code, nullptr);
	EXPECT_STREQ(code, "c");
	expect_c_numbers();
}


TEST_F(KelsysLocale, GermanLocaleGivesDe)
{
	const char *names[] = { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro", "de_AT.UTF-8", "de_CH.UTF-8" };
	const char *found = nullptr;
	for(const char *n : names) {
		if(locale_exists(n)) {
			found = n;
			break;
		}
	}
	if(!found) {
		GTEST_SKIP() << "no German locale installed";
	}
	setenv("LC_ALL", found, 1);
	const char *code = dr_get_locale_string();
	ASSERT_NE(code, nullptr);
	EXPECT_STREQ(code, "de");
	expect_c_numbers();
}


TEST(Kelsys, PasteInsertsWholeCharacters)
{
	// "a" (1 byte), "é" (2 bytes), "€" (3 bytes), then a lone lead byte and "A"
	const std::string clip = "a\xC3\xA9\xE2\x82\xAC\xC3" "A";
	struct { size_t room; size_t inserted; } cases[] = {
		{ 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 3 }, { 5, 3 }, { 6, 6 }, { 7, 7 }, { 8, 8 }, { 100, 8 },
	};
	dr_copy(clip.data(), clip.size());
	for(const auto &c : cases) {
		SCOPED_TRACE(::testing::Message() << "room " << c.room);
		char text[32] = "XYZ";
		EXPECT_EQ(dr_paste(text, c.room), c.inserted);
		EXPECT_EQ(std::string(text), clip.substr(0, c.inserted) + "XYZ");
	}
}


TEST(Kelsys, EmptyAndOverlongClipboard)
{
	char text[16] = "keep";
	dr_copy("abc", 0);
	EXPECT_EQ(dr_paste(text, 10), 0u);
	EXPECT_STREQ(text, "keep");
	dr_copy(nullptr, 5);
	EXPECT_EQ(dr_paste(text, 10), 0u);
	EXPECT_EQ(dr_paste(nullptr, 10), 0u);

	// 4094 bytes and a two-byte character: only the whole characters that fit
	// in 4095 bytes are kept
	std::string big(4094, 'b');
	big += "\xC3\xA9";
	dr_copy(big.data(), big.size());
	std::string buf(8192, '\0');
	EXPECT_EQ(dr_paste(buf.data(), 8000), 4094u);
	EXPECT_EQ(buf.substr(0, 4095), std::string(4094, 'b') + '\0');

	std::string exact(4095, 'c');
	dr_copy(exact.data(), exact.size());
	buf.assign(8192, '\0');
	EXPECT_EQ(dr_paste(buf.data(), 8000), 4095u);
	dr_copy("", 0);
}


// The directory name is full of characters the shell would act on; none of
// them may have an effect, and the script gets exactly the one flag.
TEST(Kelsys, DownloadScriptGetsNoShellInterpretation)
{
	temp_dir_t tmp;
	const std::string script =
		"#!/bin/sh\n"
		"printf '%s\\n' \"$0\" \"$#\" \"$1\" > \"$(dirname -- \"$0\")/record.txt\"\n"
		"exit 3\n";
	const char *names[] = { "pak dir $(touch injected) `touch tick`; touch semi", "-n" };
	scoped_cwd_t cwd(tmp.path());
	ASSERT_TRUE(cwd.ok);
	for(const char *name : names) {
		SCOPED_TRACE(name);
		ASSERT_EQ(dr_mkdir(tmp.file(name).c_str()), 0);
		ASSERT_TRUE(tmp.write(std::string(name) + "/get_pak.sh", script));
	}

	const std::string dir = tmp.file(names[0]);
	EXPECT_TRUE(dr_download_pakset((dir + "/").c_str(), true));
	EXPECT_EQ(temp_dir_t::read(dir + "/record.txt"), dir + "/get_pak.sh\n1\n1\n");
	EXPECT_TRUE(dr_download_pakset(dir.c_str(), false));
	EXPECT_EQ(temp_dir_t::read(dir + "/record.txt"), dir + "/get_pak.sh\n1\n0\n");

	// a relative folder that looks like a shell option
	EXPECT_TRUE(dr_download_pakset(names[1], true));
	EXPECT_EQ(temp_dir_t::read(tmp.file("-n/record.txt")), "./-n/get_pak.sh\n1\n1\n");

	for(const char *f : { "injected", "tick", "semi" }) {
		EXPECT_FALSE(exists(tmp.file(f))) << f;
		EXPECT_FALSE(exists(dir + "/" + f)) << f;
	}

	// a missing script ends the shell with an error; the chooser comes next anyway
	EXPECT_TRUE(dr_download_pakset(tmp.file("nowhere").c_str(), true));
}



// Sets the process mask for the lifetime of the object.
class scoped_umask_t
{
public:
	explicit scoped_umask_t(mode_t mask) : old(umask(mask)) {}
	~scoped_umask_t() { umask(old); }
private:
	mode_t old;
};

mode_t permissions_of(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}


TEST(KelsysReplaceFile, CompleteFileReplacesTheOld)
{
	temp_dir_t tmp;
	const std::string file = tmp.file("settings.xml");
	const std::string text = "new content";
	ASSERT_EQ(dr_replace_file(file.c_str(), text.data(), text.size()), 0);
	EXPECT_EQ(temp_dir_t::read(file), text);

	ASSERT_TRUE(tmp.write("settings.xml", "old content that is longer"));
	ASSERT_EQ(dr_replace_file(file.c_str(), "x", 1), 0);
	EXPECT_EQ(temp_dir_t::read(file), "x");
	EXPECT_FALSE(exists(file + ".tmp"));

	// the old file stays readable until the new one is committed
	dr_file_replacer_t out;
	const int fd = out.open(file.c_str());
	ASSERT_GE(fd, 0);
	EXPECT_TRUE(out.is_pending());
	EXPECT_EQ(std::string(out.temp_path()), file + ".tmp");
	ASSERT_EQ(write(fd, "yz", 2), 2);
	EXPECT_EQ(temp_dir_t::read(file), "x");
	ASSERT_EQ(close(fd), 0);
	EXPECT_EQ(out.commit(), 0);
	EXPECT_FALSE(out.is_pending());
	EXPECT_EQ(temp_dir_t::read(file), "yz");
	EXPECT_FALSE(exists(file + ".tmp"));
}


TEST(KelsysReplaceFile, FailureLeavesTheOldFile)
{
	temp_dir_t tmp;
	const std::string file = tmp.file("game.sve");
	const std::string temp = file + ".tmp";
	const std::string old = "previous game";
	struct {
		const char *what;
		void (*prepare)(const std::string &file, const std::string &temp);
		bool temp_stays;   // what stands at the temporary name is not ours
		const char *needs;
	} cases[] = {
		{ "temporary file cannot be made", [](const std::string &, const std::string &t) { ASSERT_EQ(dr_mkdir(t.c_str()), 0); }, true, "/" },
		{ "writing fails", [](const std::string &, const std::string &t) { ASSERT_EQ(symlink("/dev/full", t.c_str()), 0); }, false, "/dev/full" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		if(!exists(c.needs)) {
			continue;
		}
		ASSERT_TRUE(tmp.write("game.sve", old));
		c.prepare(file, temp);
		errno = 0;
		EXPECT_EQ(dr_replace_file(file.c_str(), "new", 3), -1);
		EXPECT_NE(errno, 0);
		EXPECT_EQ(temp_dir_t::read(file), old);
		EXPECT_EQ(exists(temp), c.temp_stays);
		rmdir(temp.c_str());
	}

	// abandoned, or never finished: the temporary file goes, the old file stays
	for(bool explicitly : { true, false }) {
		SCOPED_TRACE(explicitly ? "abandoned" : "destroyed");
		{
			dr_file_replacer_t out;
			const int fd = out.open(file.c_str());
			ASSERT_GE(fd, 0);
			ASSERT_EQ(write(fd, "half", 4), 4);
			close(fd);
			if(explicitly) {
				out.abandon();
				EXPECT_FALSE(out.is_pending());
				EXPECT_EQ(out.commit(), -1);
			}
		}
		EXPECT_EQ(temp_dir_t::read(file), old);
		EXPECT_FALSE(exists(temp));
	}

	// the rename fails (a folder in the way): error, and no temporary file left
	const std::string folder = tmp.file("folder");
	ASSERT_EQ(dr_mkdir(folder.c_str()), 0);
	ASSERT_TRUE(tmp.write("folder/inside", "x"));
	EXPECT_EQ(dr_replace_file(folder.c_str(), "new", 3), -1);
	EXPECT_EQ(temp_dir_t::read(folder + "/inside"), "x");
	EXPECT_FALSE(exists(folder + ".tmp"));

	EXPECT_EQ(dr_replace_file(tmp.file("no/such/folder").c_str(), "new", 3), -1);
	EXPECT_EQ(dr_replace_file(nullptr, "new", 3), -1);
}


TEST(KelsysReplaceFile, Permissions)
{
	scoped_umask_t mask(022);
	temp_dir_t tmp;
	const std::string file = tmp.file("file");
	ASSERT_EQ(dr_replace_file(file.c_str(), "a", 1), 0);
	EXPECT_EQ(permissions_of(file), 0644u);
	ASSERT_EQ(dr_replace_file(file.c_str(), "a", 1, dr_file_replacer_t::SECRET_FILE), 0);
	EXPECT_EQ(permissions_of(file), 0600u);

	// a temporary file left over by an earlier run is narrowed before the
	// secret is written into it
	const std::string secret = tmp.file("secret");
	ASSERT_TRUE(tmp.write("secret.tmp", "stale"));
	ASSERT_EQ(chmod((secret + ".tmp").c_str(), 0666), 0);
	dr_file_replacer_t out;
	const int fd = out.open(secret.c_str(), dr_file_replacer_t::SECRET_FILE);
	ASSERT_GE(fd, 0);
	EXPECT_EQ(permissions_of(secret + ".tmp"), 0600u);
	ASSERT_EQ(write(fd, "hash", 4), 4);
	close(fd);
	ASSERT_EQ(out.commit(), 0);
	EXPECT_EQ(permissions_of(secret), 0600u);
	EXPECT_EQ(temp_dir_t::read(secret), "hash");
}

}
