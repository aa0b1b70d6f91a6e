// Conformance scripts: every tests/script/engine/*.nut runs and its printed
// output must equal the .expected file beside it.

#include "squirrel/sqscript_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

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
	ASSERT_TRUE(fs::exists(expected)) << expected;
	sq_script_env_t env;
	bool ok = env.run_file((dir / (GetParam() + ".nut")).string());
	std::string report;
	for(const std::string &l : env.err_lines) {
		report += l;
	}
	EXPECT_TRUE(ok) << env.last_error() << "\n" << report;
	EXPECT_EQ(read_file(expected), env.out);
}

INSTANTIATE_TEST_SUITE_P(Engine, ScriptConformance, ::testing::ValuesIn(conformance_scripts()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
	                         std::string n = info.param;
	                         std::replace_if(n.begin(), n.end(), [](char c) { return !isalnum((unsigned char)c); }, '_');
	                         return n;
                         });

} // namespace
