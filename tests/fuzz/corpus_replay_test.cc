// Replays the committed corpus of every fuzz target through the target's
// own entry, built with the normal compiler (fuzz-replay/<target> beside the
// test program), so that an input that once crashed a target and was kept
// in its corpus keeps being checked by the test command.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

const fs::path fuzz_folder = fs::path(KEL_SOURCE_DIR) / "fuzz";

// The names of the fuzz targets: every fuzz/<target>.cc.
std::vector<std::string> fuzz_targets()
{
	std::vector<std::string> names;
	std::error_code ec;
	for(const fs::directory_entry &e : fs::directory_iterator(fuzz_folder, ec)) {
		if(e.is_regular_file(ec) && e.path().extension() == ".cc") {
			names.push_back(e.path().stem().string());
		}
	}
	std::sort(names.begin(), names.end());
	return names;
}


// The files of a target's corpus folder in byte order of their names;
// none when the target has no committed corpus (which fails the replay).
std::vector<std::string> corpus_of(const std::string &target)
{
	std::vector<std::string> files;
	std::error_code ec;
	for(const fs::directory_entry &e : fs::directory_iterator(fuzz_folder / "corpus" / target, ec)) {
		if(e.is_regular_file(ec)) {
			files.push_back(e.path().string());
		}
	}
	std::sort(files.begin(), files.end());
	return files;
}


// The replay program of a target, built beside the test program.
std::string replay_program(const std::string &target)
{
	std::error_code ec;
	const fs::path self = fs::read_symlink("/proc/self/exe", ec);
	return (self.parent_path() / "fuzz-replay" / target).string();
}


// The last lines of a text, where a crash report or the input that caused
// it stands.
std::string tail_of(const std::string &text, size_t lines = 40)
{
	size_t at = text.size();
	for(size_t n = 0; n <= lines && at > 0; n++) {
		at = text.rfind('\n', at - 1);
		if(at == std::string::npos) {
			return text;
		}
	}
	return text.substr(at + 1);
}


class FuzzCorpusReplay : public ::testing::TestWithParam<std::string>
{
};

} // namespace


TEST_P(FuzzCorpusReplay, EveryCorpusInputRunsThroughTheTarget)
{
	const std::string target = GetParam();
	const std::vector<std::string> inputs = corpus_of(target);
	// A target without inputs would pass here while checking nothing.
	ASSERT_FALSE(inputs.empty()) << "fuzz/corpus/" << target << "/ holds no inputs";
	const std::string program = replay_program(target);
	ASSERT_TRUE(fs::exists(program)) << program << " was not built";
	temp_dir_t work;
	const program_run_t run = run_program(program, inputs, work.path(), work.path());
	EXPECT_EQ(run.status, 0) << target << " did not replay its corpus:\n" << tail_of(run.err);
	if(run.status == 0) {
		EXPECT_NE(run.err.find("replayed " + std::to_string(inputs.size()) + " inputs"), std::string::npos)
			<< tail_of(run.err);
	}
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusReplay, ::testing::ValuesIn(fuzz_targets()),
	[](const ::testing::TestParamInfo<std::string> &info) {
		// Test names take letters, digits and underscores only.
		std::string name = info.param;
		for(char &c : name) {
			if(!isalnum((unsigned char)c)) {
				c = '_';
			}
		}
		return name;
	});


// A corpus folder whose name matches no target would never be replayed.
TEST(FuzzCorpus, EveryCorpusFolderBelongsToATarget)
{
	const std::vector<std::string> targets = fuzz_targets();
	std::error_code ec;
	for(const fs::directory_entry &e : fs::directory_iterator(fuzz_folder / "corpus", ec)) {
		if(e.is_directory(ec)) {
			const std::string name = e.path().filename().string();
			EXPECT_TRUE(std::find(targets.begin(), targets.end(), name) != targets.end())
				<< "fuzz/corpus/" << name << "/ has no fuzz/" << name << ".cc";
		}
	}
}
