// The test program's entry. Each test process makes one folder for all its
// temporary files and points TMPDIR at it, so that whatever a test leaves
// goes when the process ends. Death tests that run a test again in a child
// process end that child with abort(): nothing in the child can remove what
// it made, but the child inherits TMPDIR and makes its files inside the
// parent's folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);

	const char *base = getenv("TMPDIR");
	std::string templ = std::string(base && *base ? base : "/tmp") + "/kelvadore-run-XXXXXX";
	std::vector<char> buf(templ.begin(), templ.end());
	buf.push_back(0);
	const char *root = mkdtemp(buf.data());
	if(root) {
		setenv("TMPDIR", root, 1);
	}

	const int result = RUN_ALL_TESTS();

	if(root) {
		std::error_code ec;
		std::filesystem::remove_all(root, ec);
	}
	return result;
}
