// Conformance scripts: every tests/script/engine/*.nut runs and its printed
// output must equal the .expected file beside it.

#include "squirrel/sqscript_env.h"
#include "squirrel/squirrel/sqmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Returns the file stems, sorted because a directory iterator gives no fixed order and the test
// order should not change between runs. A missing directory makes the iterator throw.
std::vector<std::string> conformance_scripts()
{
	std::vector<std::string> names;
	for(const auto &e : fs::directory_iterator(fs::path(KEL_SOURCE_DIR) / "tests/script/engine")) {
		if(e.path().extension() == ".nut") {
			names.push_back(e.path().stem().string());
		}
	}
	std::sort(names.begin(), names.end());
	return names;
}

// Reads in binary mode so that line ends are compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string read_file(const fs::path &p)
{
	std::ifstream in(p, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

class ScriptConformance : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptConformance, PrintsTheExpectedOutput)
{
	fs::path dir = fs::path(KEL_SOURCE_DIR) / "tests/script/engine";
	fs::path expected = dir / (GetParam() + ".expected");
	// Fatal on purpose: read_file would turn a missing file into an empty string, and a script
	// that prints nothing would then pass.
	ASSERT_TRUE(fs::exists(expected)) << expected;
	sq_script_env_t env;
	bool ok = env.run_file((dir / (GetParam() + ".nut")).string());
	std::string report;
	for(const std::string &l : env.err_lines) {
		report += l;
	}
	// Not fatal, so the output is still compared after a failed run and shows how far the script
	// came.
	EXPECT_TRUE(ok) << env.last_error() << "\n" << report;
	EXPECT_EQ(read_file(expected), env.out);
}

// Test names may hold only letters, digits and underscores, so a stem `a-b` becomes `a_b`. Two
// stems that differ only in such characters would get the same name, which GoogleTest rejects. The
// cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Engine, ScriptConformance, ::testing::ValuesIn(conformance_scripts()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
	                         std::string n = info.param;
	                         std::replace_if(n.begin(), n.end(), [](char c) { return !isalnum((unsigned char)c); }, '_');
	                         return n;
                         });

} // namespace

namespace {

TEST(SqBaseLimits, SizesBeyondTheQuotaRaiseScriptErrors)
{
	// Declared before the scope and the environment, so it is destroyed after both and stays valid
	// while the environment is torn down.
	SQAllocAccount account;
	// 16 << 20 is 16777216 bytes. Two million elements pass that at nine bytes each.
	account.limit = SQUnsignedInteger(16) << 20;
	SQAllocScope scope(&account);
	sq_script_env_t env;
	struct {
		const char *code;
		const char *error_prefix;
	} cases[] = {
		{ "array(2000000)", "out of memory" },
		{ "array(2000000, 1)", "out of memory" },
		{ "[].resize(2000000)", "out of memory" },
		{ "local a = [1]; while(true) a.extend(a);", "out of memory" },
		{ "local s = \"x\"; while(true) s = s + s;", "not enough memory for a string of" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.code);
		// One environment serves all cases, so its collected output has to be emptied or the
		// prefix check would see the previous case.
		env.out.clear();
		// The script catches the error itself, so the run succeeds and the message arrives as
		// printed output. A case that raises nothing prints "no error" and fails the prefix check.
		std::string text = std::string("try { ") + c.code + "; print(\"no error\"); } catch(e) { print(e); }";
		EXPECT_TRUE(env.run_text(text)) << env.last_error();
		// rfind with position 0 only tries the start of the string, so a result of 0 means "starts
		// with".
		EXPECT_EQ(0u, env.out.rfind(c.error_prefix, 0)) << env.out;
	}
	// Holds over all cases together: a request beyond the quota is turned down, not granted and
	// reported afterwards.
	EXPECT_LE(account.peak, account.limit);
}

TEST(SqBaseLimits, NumbersIgnoreTheProcessLocale)
{
	// The same locale has different names on different systems. setlocale returns null for one
	// that is not installed, and the first that works is used.
	const char *locales[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "nl_NL.UTF-8" };
	const char *set = nullptr;
	for(const char *l : locales) {
		if(setlocale(LC_NUMERIC, l)) {
			set = l;
			break;
		}
	}
	if(!set) {
		GTEST_SKIP() << "no locale with a decimal comma installed";
	}
	sq_script_env_t env;
	// Covers printing and both conversions. Code that followed the locale would print "1,5" and
	// stop reading "2.25" at the dot.
	bool ok = env.run_text("print(1.5 + \" \" + \"2.25\".tofloat() + \" \" + \"1.5\".tointeger());");
	// The locale belongs to the whole process, so it is put back before anything else runs.
	setlocale(LC_NUMERIC, "C");
	EXPECT_TRUE(ok);
	EXPECT_EQ("1.5 2.25 1", env.out);
}

} // namespace
