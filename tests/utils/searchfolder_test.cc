/*
 * Checks folder searches and path completion against real files in a temporary directory. SetUp
 * creates the files and records the order in which readdir returns them; the table of searches
 * filters that record by the expected names, so order is compared too. One searchfolder_t serves
 * the whole table, so names left over from an earlier search would fail the next case.
 */
#include "utils/searchfolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/tempdir.h"

namespace {

std::vector<std::string> results(const searchfolder_t &folder)
{
	std::vector<std::string> names;
	for(const char *name : folder) {
		names.push_back(name);
	}
	return names;
}


class SearchfolderTest : public ::testing::Test
{
protected:
	temp_dir_t tmp;
	std::vector<std::string> listing;   // the folder's own order

	void SetUp() override
	{
		ASSERT_FALSE(tmp.path().empty());
		// "sve" has no dot, so only the empty extension finds it; "..x.sve" is expected by no
		// case, not even that one.
		for(const char *name : { "a.sve", "B.SVE", "c.Sve", "xa.sve", "d.txt", "e.sve.bak", ".hidden.sve", "..x.sve", "sve" }) {
			ASSERT_TRUE(tmp.write(name, "x")) << name;
		}
		// A directory, yet expected among the results like a file.
		ASSERT_EQ(mkdir(tmp.file("f.sve").c_str(), 0700), 0);

		DIR *dir = opendir(tmp.path().c_str());
		ASSERT_NE(dir, nullptr);
		while(const dirent *entry = readdir(dir)) {
			listing.push_back(entry->d_name);
		}
		closedir(dir);
	}

	// The names of the listing that are in `wanted`, in the listing's order.
	std::vector<std::string> in_listing_order(const std::set<std::string> &wanted, const std::string &prefix)
	{
		std::vector<std::string> names;
		for(const std::string &name : listing) {
			if(wanted.count(name)) {
				names.push_back(prefix + name);
			}
		}
		return names;
	}
};


TEST_F(SearchfolderTest, FindsByEnding)
{
	const std::string dir = tmp.path() + "/";
	const std::set<std::string> all_sve = { "a.sve", "B.SVE", "c.Sve", "xa.sve", ".hidden.sve", "f.sve" };
	// The part after the last slash and the extension form one ending, compared without case: "a"
	// with "sve" finds a.sve and xa.sve. A dot in that part overrides the extension, so "*.txt"
	// finds d.txt despite "sve".
	struct {
		std::string path;
		const char *extension;
		bool prepend;
		std::set<std::string> expected;
	} cases[] = {
		{ dir, "sve", true, all_sve },
		{ dir, "sve", false, all_sve },
		{ dir, "SVE", false, all_sve },
		{ dir + "a", "sve", false, { "a.sve", "xa.sve" } },
		{ dir + "A", "sve", true, { "a.sve", "xa.sve" } },
		{ dir + "*.txt", "sve", false, { "d.txt" } },
		{ dir + "e.sve.bak", "sve", false, { "e.sve.bak" } },
		{ dir, "", false, { "a.sve", "B.SVE", "c.Sve", "xa.sve", "d.txt", "e.sve.bak", ".hidden.sve", "sve", "f.sve" } },
		{ dir, "bak", false, { "e.sve.bak" } },
		{ dir, "none", false, {} },
	};
	searchfolder_t folder;
	for(const auto &c : cases) {
		const std::string what = c.path.substr(dir.size()) + " / " + c.extension;
		const int n = folder.search(c.path, c.extension, false, c.prepend);
		const std::vector<std::string> expected = in_listing_order(c.expected, c.prepend ? dir : "");
		EXPECT_EQ(n, (int)expected.size()) << what;
		EXPECT_EQ(results(folder), expected) << what;
	}
}


TEST_F(SearchfolderTest, RelativePathsAndMissingFolders)
{
	searchfolder_t folder;
	EXPECT_EQ(folder.search(tmp.file("missing/"), "sve", false, true), 0);
	EXPECT_TRUE(results(folder).empty());

	// a path without a folder part searches the working directory
	char old[4096];
	ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
	ASSERT_EQ(chdir(tmp.path().c_str()), 0);
	const int n = folder.search("d", "txt", false, true);
	// The working directory is shared by the whole process, so it is restored before the results
	// are checked.
	ASSERT_EQ(chdir(old), 0);
	EXPECT_EQ(n, 1);
	// Without a folder part, prepending leaves the bare name.
	EXPECT_EQ(results(folder), std::vector<std::string>{ "d.txt" });
}


TEST(Searchfolder, Complete)
{
	// Only a dot after the last slash counts as an extension, so "games.d/test" is still
	// completed. A path ending in a slash stays as it is, but an empty one becomes ".sve".
	struct {
		const char *path;
		const char *completed;
	} cases[] = {
		{ "games/test", "games/test.sve" },
		{ "games/test.sve", "games/test.sve" },
		{ "games/", "games/" },
		{ "games.d/test", "games.d/test.sve" },
		{ "test", "test.sve" },
		{ "", ".sve" },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(searchfolder_t::complete(c.path, "sve"), c.completed) << c.path;
	}
}

}
